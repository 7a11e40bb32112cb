// The page templates as stored: byte-order marks, line ends, and the forests that the page
// builders address by position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_utf.hpp"
#include "support/pages_test_support.hpp"

namespace korvel {
namespace {

using test::countOf;
using test::templateBytes;
using test::templateFileBytes;
using test::templateForest;

// The forest's shape: a top-level node without children as ".", one with children as its
// children in brackets; below the top level a leaf shows its label in quotes and a node with
// children shows them in parentheses.
std::string shape(const TemplateForest& forest, int depth = 0) {
    // Example: nodes {"<a>", {{"Title", {}}}} and {"<b>", {}} give ["Title"] . because top-level
    // labels and the labels of nodes with children are never printed, only the leaves below the
    // top level.
    std::string out;
    for (const auto& node : forest) {
        if (!out.empty()) out += ' ';
        if (node.children.empty() && depth == 0) {
            out += '.';
        } else if (node.children.empty()) {
            out += '"';
            out += node.label;
            out += '"';
        } else {
            // Brackets mark depth 0 and parentheses every deeper level, so ("Name") inside [...]
            // is a second-level node whose only child is the leaf "Name".
            out += depth == 0 ? '[' : '(';
            out += shape(node.children, depth + 1);
            out += depth == 0 ? ']' : ')';
        }
    }
    return out;
}

// One stored template: its name for the support loaders, whether the file must begin with the
// three UTF-8 byte-order-mark bytes, and the text that shape() must give for its forest.
struct TemplateCase {
    const char* name;
    bool byteOrderMark;
    const char* shape;
};

class TemplateFileTest : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateFileTest, ByteOrderMarkWhereTheTemplateNeedsIt) {
    const std::string bytes = templateFileBytes(GetParam().name);
    // compare returns 0 only when the first three bytes are exactly the mark; a file shorter than
    // three bytes compares unequal and counts as having none.
    EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0, GetParam().byteOrderMark);
}

TEST_P(TemplateFileTest, LinesEndWithCrLf) {
    const std::string bytes = templateFileBytes(GetParam().name);
    // This stops the test before size() - 2 underflows on an empty file.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // Both directions are checked, so a lone LF and a lone CR each fail; the i > 0 and i + 1 <
    // size guards keep the neighbour reads inside the string at either end.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
        }
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
        }
    }
}

TEST_P(TemplateFileTest, IsUtf8) {
    EXPECT_TRUE(decodeUtf8(templateBytes(GetParam().name)).has_value());
}

// Builders address pieces by index, so a marker added or moved in a file shifts every later
// position; the shape pins the node count and every stored leaf label for each template.
TEST_P(TemplateFileTest, ForestHasThePositionsItsPageUses) {
    EXPECT_EQ(shape(templateForest(GetParam().name)), GetParam().shape);
}

// Leaf labels keep the file's own CRLF line ends, hence the \r\n inside the expected shapes;
// PRIEMPG and TFDIAGR are the files stored without a byte-order mark. The last argument names each
// instance after its template, so a failure reads as .../PRIEMPG.
INSTANTIATE_TEST_SUITE_P(
    Templates, TemplateFileTest,
    ::testing::Values(
        TemplateCase{
            "BIGDIGITPG", true,
            R"(["Title"] ["small"] [("Name") ("Dost") ("Time") ("Val") "</td></tr></table>)"
            "\r\n"
            R"("] [")"
            "<span style=\"position: absolute; top: 0px; left: 0px; color: #F77; "
            "font-family: Arial, sans-serif; font-size: xx-large; font-weight: "
            "bold;\">Корвела недоступна</span>\r\n"
            R"("] .)"},
        TemplateCase{"INFOPG", true,
                     R"(["Title"] . [("httpPort") ("srcHost") ("srcPort") ("cfgpath") ")"
                     "</p>\r\n<hr>\r\n<p align=\"right\"><a href=\"/stop\" "
                     "target=\"_self\">Остановить HTTP Server</a></p>\r\n<p align=\"right\">( "
                     "Останов сервера возможен только с адреса 127.0.0.1 )</p>\r\n"
                     R"("] .)"},
        TemplateCase{"PRIEMPG", false,
                     R"(["Документ без названия"] [("0") ("00:09") ("Синхр") ("&nbsp;") ("9") ")"
                     "</td>\r\n  </tr>\r\n"
                     R"("] [")"
                     "<span style=\"position: absolute; top: 0px; left: 0px; color: #F77; "
                     "font-family: Arial, Helvetica, sans-serif; font-size: x-large; "
                     "font-weight: bold;\">Корвела недоступна</span>\r\n"
                     R"("] .)"},
        TemplateCase{"SHTDWNPG", true, R"(["Title"] .)"},
        TemplateCase{"STOPPINGPG", true, R"(["Title"] .)"},
        TemplateCase{"TFDIAGR", false, R"(["Title"] .)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Node labels by position, for the checks of their markup below.
std::string_view label(std::string_view name, std::size_t i) {
    // at() throws std::out_of_range for a missing position, so a template with fewer nodes fails
    // the test instead of being read past its end.
    return templateForest(name).at(i).label;
}
std::string_view childLabel(std::string_view name, std::size_t i, std::size_t j) {
    return templateForest(name).at(i).children.at(j).label;
}

// The content of the viewport setting in a page head; empty when it has none.
std::string_view viewportContent(std::string_view head) {
    const std::string_view name = R"(<meta name="viewport" content=")";
    // Only the first viewport tag counts, and only in this exact spelling, with name before
    // content and double quotes.
    const auto at = head.find(name);
    if (at == head.npos) return {};
    const auto start = at + name.size();
    // For content="width=device-width, initial-scale=1"> the slice runs from just after the
    // opening quote up to the next quote; with no closing quote, find gives npos and substr takes
    // the rest of the head.
    return head.substr(start, head.find('"', start) - start);
}

TEST(BigDigitTemplateTest, HeadReloadsEverySecondAndDeclaresUtf8) {
    const auto head = label("BIGDIGITPG", 0);
    EXPECT_NE(head.find(R"(<meta http-equiv="refresh" content="1">)"), head.npos);
    EXPECT_NE(head.find(R"(content="text/html; charset=utf-8")"), head.npos);
    // The head ends by opening the title and node 1 starts by closing it, so the title text goes
    // between node 0 and node 1, in the slot of node 0's leaf.
    EXPECT_TRUE(head.ends_with("<title>"));
    EXPECT_TRUE(label("BIGDIGITPG", 1).starts_with("</title>"));
}

TEST(BigDigitTemplateTest, StyleSheetGivesTheClassesTheirLook) {
    // Node 1's only leaf is the text "small", and the .descr rule's "font-size: small;" may run
    // across that slot, so the style text is rejoined around it before searching.
    const std::string style =
        std::string(label("BIGDIGITPG", 1)) + "small" + std::string(label("BIGDIGITPG", 2));
    EXPECT_NE(style.find(".descr { color: #0F0; font-family: Arial, sans-serif; font-size: small; "
                         "font-weight: lighter; text-align: center; }"),
              style.npos);
    EXPECT_NE(style.find(".bigVal { color: #0F0; font-family: Arial, sans-serif; font-size: 48px; "
                         "font-weight: bold; text-align: left; }"),
              style.npos);
    EXPECT_NE(style.find(".linetable { float: left; margin-right: 5px;"), style.npos);
    EXPECT_NE(style.find("background-color: #000000"), style.npos);
    // Node 2 ends by opening the absolutely placed span, its children's blocks go inside, and node
    // 3's label closes it.
    EXPECT_TRUE(label("BIGDIGITPG", 2)
                    .ends_with("<span style=\"position: absolute; top: 0px; left: 0px;\">\r\n"));
    EXPECT_EQ(label("BIGDIGITPG", 3), "</span>\r\n");
    EXPECT_EQ(label("BIGDIGITPG", 4), "</body>\r\n</html>\r\n");
}

TEST(BigDigitTemplateTest, BlockPiecesOpenAndCloseTheCellsInOrder) {
    // c(j) is the j-th child of node 2: four pieces with one leaf slot each, then the closing
    // leaf. Each piece ends by opening the cell its slot fills, and piece 4 closes the last cell,
    // the row and the table.
    const auto c = [](std::size_t j) { return childLabel("BIGDIGITPG", 2, j); };
    EXPECT_TRUE(c(0).starts_with(R"(<table class="linetable">)"));
    EXPECT_NE(c(0).find("width: 45px"), c(0).npos);
    EXPECT_TRUE(c(0).ends_with(R"(<td class="descr">)"));
    EXPECT_TRUE(c(1).starts_with("</td>"));
    EXPECT_TRUE(c(1).ends_with(R"(<td class="descr">)"));
    EXPECT_TRUE(c(2).ends_with(R"(<td class="descr">)"));
    EXPECT_TRUE(c(3).ends_with(R"(<td class="bigVal" style="width: 90px;">)"));
    EXPECT_EQ(countOf(c(3), "</table>"), 1u);
    EXPECT_EQ(c(4), "</td></tr></table>\r\n");
}

TEST(BigDigitTemplateTest, LaidOutAtTheDeviceWidth) {
    EXPECT_EQ(viewportContent(label("BIGDIGITPG", 0)), "width=device-width, initial-scale=1");
}

// Every page that a phone may open is laid out at the device's width, not at a desktop's.
TEST(PhoneLayoutTemplateTest, HeadsSetTheViewportToTheDeviceWidth) {
    // Streaming the name makes a failure say which template it is; the two stop pages are not
    // checked here.
    for (const char* name : {"BIGDIGITPG", "INFOPG", "PRIEMPG", "TFDIAGR"})
        EXPECT_EQ(viewportContent(label(name, 0)), "width=device-width, initial-scale=1") << name;
}

// Below 720 px the table's text shrinks with the window (36 px at 720 px, never under 12 px),
// so that the headings fit side by side, and at every width a long value breaks anywhere inside
// its cell; what is still too wide scrolls sideways inside the table's span instead of widening
// the page.
TEST(PhoneLayoutTemplateTest, ParameterTableFitsANarrowScreen) {
    const auto table = label("PRIEMPG", 1);
    // At 240 px wide, 5vw is exactly 12 px, which is why the second rule pins 12 px from that
    // width down.
    EXPECT_NE(table.find("@media (max-width: 720px) { table { font-size: 5vw; } }"), table.npos);
    EXPECT_NE(table.find("@media (max-width: 240px) { table { font-size: 12px; } }"), table.npos);
    EXPECT_NE(table.find("td:nth-child(3) { word-break: break-word; overflow-wrap: anywhere; }"),
              table.npos);
    EXPECT_NE(table.find(R"(<span style="position: absolute; top: 0px; left: 0px; width: 100%; )"
                         R"(overflow-x: auto;">)"),
              table.npos);
}

TEST(CircleTemplateTest, XhtmlHeadLaidOutLikeTheBigDigitPage) {
    const auto head = label("TFDIAGR", 0);
    EXPECT_TRUE(
        head.starts_with(R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN")"));
    EXPECT_NE(head.find(R"(content="text/html; charset=utf-8")"), head.npos);
    EXPECT_EQ(head.find("refresh"), head.npos);
    // The check compares against the big-digit page's viewport rather than a literal, so the two
    // heads must stay alike if either one changes.
    EXPECT_EQ(viewportContent(head), viewportContent(label("BIGDIGITPG", 0)));
    EXPECT_TRUE(head.ends_with("<title>"));
    const auto rest = label("TFDIAGR", 1);
    // The title slot is followed by a fixed suffix, so the page title is the slot's text plus that
    // suffix.
    EXPECT_TRUE(rest.starts_with(".  Круг отклонителя</title>"));
    EXPECT_NE(rest.find(R"(<script type="text/javascript" src="ToolfaceDiagr.js"></script>)"),
              rest.npos);
    EXPECT_TRUE(rest.ends_with("</html>\r\n"));
}

// INFOPG has four top-level nodes; node 1 has no child, so nothing is written between its closing
// "<h1>" and node 2's "</h1>", and the heading stays empty.
TEST(InfoTemplateTest, NoRefreshAndAnEmptyHeadingBlock) {
    const auto head = label("INFOPG", 0);
    EXPECT_EQ(head.find("refresh"), head.npos);
    EXPECT_NE(head.find(R"(content="text/html; charset=utf-8")"), head.npos);
    EXPECT_TRUE(label("INFOPG", 1).ends_with("<h1>"));
    EXPECT_TRUE(label("INFOPG", 2).starts_with("</h1>"));
    EXPECT_EQ(label("INFOPG", 3), "</body>\r\n</html>\r\n");
}

TEST(InfoTemplateTest, StyleSheetColours) {
    const auto style = label("INFOPG", 1);
    EXPECT_NE(style.find("a { color: #0C7; font-weight: bold; }"), style.npos);
    EXPECT_NE(style.find("h1 { color: #0F0; text-align: center; }"), style.npos);
    EXPECT_NE(style.find("p { color: #0F0; }"), style.npos);
    EXPECT_NE(style.find("table { color: #0F0; }"), style.npos);
    EXPECT_NE(style.find("td { padding-right: 20px; }"), style.npos);
    EXPECT_NE(style.find("background-color: #000000"), style.npos);
}

TEST(InfoTemplateTest, LogoDescriptionLinksAndNoteInOrder) {
    const std::string body(label("INFOPG", 2));
    const std::vector<std::string> inOrder = {
        R"(<img src="dorix.png" width="93" height="67" alt=")",
        "Сервер предназначен для обесечения возможности отображения основных данных Revidid в "
        "браузерах локальной сети куста. В том числе, и на мобильных устройствах.",
        R"(<a href="/tf" target="_self">Переход на  страницу круговой диаграммы отклонителей</a>)",
        R"(<a href="/priem" target="_self"></a><a href="/" target="_self">Переход на  страницу )"
        "отображения зенита, азимута и 4-х отклонителей</a>",
        R"(<a href="/priem" target="_self"></a><a href="/priem" target="_self">Переход на )"
        "страницу отображения параметров таблицей (10 последних)</a>",
        R"(<a href="/priem?s=20" target="_self">Переход на страницу отображения параметров )"
        "таблицей (20 последних)</a>",
        "Примечание: В конце адреса страницы отображения данных таблицей (/priem) можно указать "
        "кол-во отображаемых последних строк с данными /priem?s=20 - выводить 20 строк. "
        "Указывать нужно до перехода к опросу, иначе не удастся изменить строку адреса в "
        "браузере.",
    };
    // Each search starts where the previous piece ended, so the pieces must appear in this order
    // without overlap; ASSERT stops at the first missing piece, which the message prints.
    std::size_t at = 0;
    for (const auto& piece : inOrder) {
        const auto found = body.find(piece, at);
        ASSERT_NE(found, body.npos) << piece;
        at = found + piece.size();
    }
    // Every link opens in the same tab: the count of "<a " tags must equal the count of
    // target="_self" attributes.
    EXPECT_EQ(countOf(body, "<a "), countOf(body, R"(target="_self")"));
}

TEST(InfoTemplateTest, SettingsPiecesCarryTheirCaptions) {
    // b(j) is the j-th child of node 2: the first three pieces each end by opening the value cell
    // that their slot fills, and b(3) ends with the caption placed before the last slot.
    const auto b = [](std::size_t j) { return childLabel("INFOPG", 2, j); };
    EXPECT_TRUE(b(0).starts_with("<hr>"));
    EXPECT_NE(b(0).find("<p>Настройки сервера:</p>"), b(0).npos);
    EXPECT_TRUE(b(0).ends_with("<tr><td>Номер порта HTTP (для браузеров) :</td><td>"));
    EXPECT_TRUE(b(1).ends_with("<tr><td>Адрес компьютера Revidid в сети :</td><td>"));
    EXPECT_TRUE(b(2).ends_with("<tr><td>Порт по которому Корвела передаёт данные :</td><td>"));
    EXPECT_TRUE(b(3).starts_with("</td></tr>\r\n</table>"));
    EXPECT_NE(b(3).find("<p>Настройки загружаются из файла, находящегося в текущем каталоге во "
                        "время запуска сервера.</p>"),
              b(3).npos);
    EXPECT_TRUE(b(3).ends_with("<p>Текущий файл конфигурации : "));
}

TEST(PriemTemplateTest, XhtmlHeadWithTwoSecondRefresh) {
    const auto head = label("PRIEMPG", 0);
    EXPECT_TRUE(
        head.starts_with(R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN")"));
    // find is case-sensitive, so this matches the upper-case REFRESH spelling and the XHTML
    // self-closing tag exactly.
    EXPECT_NE(head.find(R"(<meta http-equiv="REFRESH" content="2" />)"), head.npos);
    EXPECT_NE(head.find("charset=utf-8"), head.npos);
    EXPECT_TRUE(head.ends_with("<title>"));
}

TEST(PriemTemplateTest, TableHeaderAndRowClasses) {
    const auto table = label("PRIEMPG", 1);
    EXPECT_TRUE(table.starts_with("</title>"));
    for (const char* heading :
         {"<th>Время</th>", "<th>Параметр</th>", "<th>Значение</th>", "<th>Дост</th>"})
        EXPECT_NE(table.find(heading), table.npos) << heading;
    EXPECT_TRUE(table.ends_with("</tr>\r\n"));
    EXPECT_NE(table.find("font-size: 36px; color: #CCC;"), table.npos);
    // The row's class suffix comes from its first slot and selects one of these .inclin-N rules.
    EXPECT_NE(table.find(".inclin-0 { color: #999999; text-decoration: underline; }"), table.npos);
    EXPECT_NE(table.find(".inclin-4 { color: #00FF00; font-weight: bold; }"), table.npos);
    EXPECT_NE(table.find(".inclin-28 { color: #006666; }"), table.npos);
    EXPECT_NE(table.find(".inclin-29 { color: #009900; }"), table.npos);
    EXPECT_NE(table.find("th { color: #333; background-color: #666; }"), table.npos);
}

TEST(PriemTemplateTest, RowPieces) {
    const auto r = [](std::size_t j) { return childLabel("PRIEMPG", 1, j); };
    // Joined with the stored leaf labels, a row reads   <tr class="inclin-0">, then four cells
    // holding 00:09 and the next three slots, closed by the leaf after the five children.
    EXPECT_EQ(r(0), R"(  <tr class="inclin-)");
    EXPECT_EQ(r(1), "\">\r\n    <td>");
    EXPECT_EQ(r(2), "</td>\r\n    <td>");
    EXPECT_EQ(r(3), "</td>\r\n    <td>");
    EXPECT_EQ(r(4), "</td>\r\n    <td>");
    // Node 2 closes the table and the span around it; its leaf is a second, absolutely placed
    // span.
    EXPECT_EQ(label("PRIEMPG", 2), "</table>\r\n</span>\r\n");
}

TEST(StopTemplatesTest, OnlyTheStoppingPageRefreshes) {
    EXPECT_NE(label("STOPPINGPG", 0)
                  .find(R"(<meta http-equiv="refresh" content="1;URL=/server_was_shutdown">)"),
              std::string_view::npos);
    EXPECT_EQ(label("SHTDWNPG", 0).find("refresh"), std::string_view::npos);
    EXPECT_NE(label("STOPPINGPG", 1).find("<h1>Сервер останавливается ...</h1>"),
              std::string_view::npos);
    EXPECT_NE(label("SHTDWNPG", 1).find("<h1>Сервер останавлен.</h1>"), std::string_view::npos);
    for (const char* name : {"STOPPINGPG", "SHTDWNPG"}) {
        const auto tail = label(name, 1);
        EXPECT_NE(tail.find("h1 { color: #0F0; text-align: center; }"), tail.npos);
        EXPECT_NE(tail.find("p { color: #0F0; text-align: center; }"), tail.npos);
        EXPECT_NE(tail.find("background-color: #000000"), tail.npos);
        EXPECT_TRUE(tail.ends_with("</html>\r\n"));
    }
}

}  // namespace
}  // namespace korvel
