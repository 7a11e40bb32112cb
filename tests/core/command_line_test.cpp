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

TEST(CommandLineTest, InfoPageUrlLeavesOutPort80) {
    EXPECT_EQ(infoPageUrl(80), "http://127.0.0.1/info");
    EXPECT_EQ(infoPageUrl(8080), "http://127.0.0.1:8080/info");
    EXPECT_EQ(infoPageUrl(0), "http://127.0.0.1:0/info");
    EXPECT_EQ(infoPageUrl(-1), "http://127.0.0.1:-1/info");
}

}  // namespace
}  // namespace korvel
