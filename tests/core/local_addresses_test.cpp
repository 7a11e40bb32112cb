/*
 * Checks that infoPageUrl builds the local info address, leaving the port out only for 80 and
 * writing any other int as given, zero and negatives included.
 */
#include "core/local_addresses.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(LocalAddressesTest, InfoPageUrlLeavesOutPort80) {
    EXPECT_EQ(infoPageUrl(80), "http://127.0.0.1/info");
    EXPECT_EQ(infoPageUrl(8080), "http://127.0.0.1:8080/info");
    EXPECT_EQ(infoPageUrl(0), "http://127.0.0.1:0/info");
    EXPECT_EQ(infoPageUrl(-1), "http://127.0.0.1:-1/info");
}

}  // namespace
}  // namespace korvel
