/*
 * Checks that hasNoHideConsole is true only when some argument equals "--NoHideConsole" exactly,
 * anywhere in the list and even when repeated; another letter case, a single dash or an appended
 * value does not count.
 */
#include "core/command_line.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(CommandLineTest, OnlyTheExactOptionKeepsTheConsole) {
    using V = std::vector<std::string>;
    EXPECT_FALSE(hasNoHideConsole(V{}));
    EXPECT_TRUE(hasNoHideConsole(V{"--NoHideConsole"}));
    EXPECT_TRUE(hasNoHideConsole(V{"x", "--NoHideConsole"}));
    EXPECT_TRUE(hasNoHideConsole(V{"--NoHideConsole", "--NoHideConsole"}));
    EXPECT_FALSE(hasNoHideConsole(V{"--nohideconsole"}));
    EXPECT_FALSE(hasNoHideConsole(V{"-NoHideConsole"}));
    EXPECT_FALSE(hasNoHideConsole(V{"--NoHideConsole=1"}));
}

}  // namespace
}  // namespace korvel
