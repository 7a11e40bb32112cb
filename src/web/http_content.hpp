// The body of every answer the web server builds, and what the answer is made of.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace korvel {

enum class ContentKind { HTMLTxt, JSTxt, JSONTxt, PNGContent };

struct HTMLContent {
    ContentKind kind = ContentKind::HTMLTxt;
    std::shared_ptr<const std::string> bytes;  // shared by every answer of a prepared value
    // Kept by the server until the answer has been written or has failed: what waits for the
    // answer to go out (the end of the program, for the answer to a stop request).
    std::shared_ptr<const void> keptUntilSent;
};

HTMLContent makeContent(ContentKind kind, std::string bytes);

// The Content-Type of a kind.
std::string_view toContentType(ContentKind kind);

// The body: the held bytes unchanged.
std::string_view toMessage(const HTMLContent& content);

// Every answer that a route builds goes out with this status. The server's own answers to a
// request that it cannot serve (malformed, too large, failed) and its refusal of a connection
// past the caps carry their error status instead (web/http_server.cpp).
inline constexpr unsigned answerStatus = 200;

}  // namespace korvel
