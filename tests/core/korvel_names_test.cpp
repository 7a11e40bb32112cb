/*
 * Checks the short name and the membership flag that getParamShortName and vtForItms give for each
 * value-type code, and the numbers behind the named vt constants. One table drives the per-code
 * check. A second test sweeps all 256 codes to count names and members, and pins a few names byte
 * by byte.
 */
#include "core/korvel_names.hpp"

#include <gtest/gtest.h>

#include <set>

namespace korvel {
namespace {

// One expected row: a code, the exact name getParamShortName must return for it, and whether
// vtForItms must accept it.
struct NameRow {
    int code;
    const char* name;
    bool forItms;
};

// The whole vocabulary of the codes 0 to 42.
const NameRow kNames[] = {
    {0, "Синхр", true},   {1, "№1", false},     {2, "№2", false},     {3, "Заб", false},
    {4, "Откл", true},    {5, "Зенит", true},   {6, "Азим", true},    {7, "Темп", true},
    {8, "Гамм", true},    {9, "Обор", true},    {10, "Rпл", true},    {11, "Вибр", true},
    {12, "Давл", true},   {13, "ДавлВ", true},  {14, "Резис", true},  {15, "Uбатт", true},
    {16, "Rгр", true},    {17, "Uбтт", false},  {18, "ТипОп", false}, {19, "ОтклТ", false},
    {20, "КоррО", false}, {21, "КоррЗ", false}, {22, "КоррА", false}, {23, "Магн!", true},
    {24, "Вибр!", true},  {25, "№25", true},    {26, "Ампл", true},   {27, "Rнапр", true},
    {28, "№28", true},    {29, "Стат", true},   {30, "№30", false},   {31, "ДМК", false},
    {32, "МП", true},     {33, "КЗам", false},  {34, "УзПол", false}, {35, "№35", false},
    {36, "Gx", true},     {37, "Gy", true},     {38, "Gz", true},     {39, "Bx", true},
    {40, "By", true},     {41, "Bz", true},     {42, "КДС", true},    {43, "№43", false},
    {200, "№200", false}, {255, "№255", false},
};

TEST(KorvelNamesTest, EveryCodeHasItsNameAndMembership) {
    for (const auto& row : kNames) {
        // The int is cast to ValueType so that codes past 42, such as 200 and 255, go through the
        // same calls; the streamed code tells which row failed.
        const auto code = static_cast<ValueType>(row.code);
        EXPECT_EQ(getParamShortName(code), row.name) << row.code;
        EXPECT_EQ(vtForItms(code), row.forItms) << row.code;
    }
}

TEST(KorvelNamesTest, CountsAndBytes) {
    int named = 0, inSet = 0;
    // Walks every code a byte can hold, so the totals also cover codes that the table leaves out.
    for (int c = 0; c < 256; ++c) {
        const auto& n = getParamShortName(static_cast<ValueType>(c));
        // rfind at position 0 matches only a prefix at the very start, so this counts the names
        // that do not begin with these three bytes.
        if (n.rfind("\xE2\x84\x96", 0) != 0) ++named;
        if (vtForItms(static_cast<ValueType>(c))) ++inSet;
    }
    // Totals over all 256 codes, so a name or membership changed for any code, listed or not,
    // breaks them.
    EXPECT_EQ(named, 37);
    EXPECT_EQ(inSet, 29);
    EXPECT_EQ(getParamShortName(0), "\xD0\xA1\xD0\xB8\xD0\xBD\xD1\x85\xD1\x80");
    EXPECT_EQ(getParamShortName(10), "\x52\xD0\xBF\xD0\xBB");
    EXPECT_EQ(getParamShortName(1), "\xE2\x84\x96\x31");
    EXPECT_EQ(getParamShortName(255).size(), 6u);
}

TEST(KorvelNamesTest, ConstantsHaveTheirCodes) {
    EXPECT_EQ(vtSynhr, 0);
    EXPECT_EQ(vtZab, 3);
    EXPECT_EQ(vtOtkl, 4);
    EXPECT_EQ(vtZen, 5);
    EXPECT_EQ(vtAz, 6);
    EXPECT_EQ(vtComErr, 25);
    EXPECT_EQ(vtStatica, 29);
    EXPECT_EQ(vtEnd, 30);
    EXPECT_EQ(vtDevErr, 35);
    EXPECT_EQ(vtMovingCode, 42);
}

}  // namespace
}  // namespace korvel
