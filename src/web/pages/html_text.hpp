// Escaping of texts that come from outside the program for HTML text and attribute values.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// Appends `text` with &, <, >, " and ' written as character references, safe in HTML text
// and in attribute values quoted either way.
void appendHtmlEscaped(std::string& out, std::string_view text);
std::string htmlEscape(std::string_view text);

}  // namespace korvel
