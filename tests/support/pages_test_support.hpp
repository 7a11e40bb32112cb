// Shared helpers of the page builder tests: the real templates read from the source tree and
// split, and small records to build pages from.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/korvel_defs.hpp"
#include "web/pages/text2tree.hpp"

namespace korvel::test {

// The bytes of resources/<name>.html as stored, byte-order mark included.
std::string templateFileBytes(std::string_view name);

// The bytes as the loader hands them over: a leading UTF-8 byte-order mark removed.
std::string templateBytes(std::string_view name);

// The split template, read and split once per test run.
const TemplateForest& templateForest(std::string_view name);

// A reception time on a fixed day, in UTC.
UtcTime utcAt(int hour, int minute);

KorvelParam received(int hour, int minute, char mark, std::string value);

// The default record with UTC as its zone.
CurInfo defaultInfo();

// How often `needle` occurs in `text`.
std::size_t countOf(std::string_view text, std::string_view needle);

}  // namespace korvel::test
