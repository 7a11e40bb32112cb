#include "web/http_content.hpp"

namespace korvel {

HTMLContent makeContent(ContentKind kind, std::string bytes) {
    return {kind, std::make_shared<const std::string>(std::move(bytes)), nullptr};
}

std::string_view toContentType(ContentKind kind) {
    switch (kind) {
        case ContentKind::HTMLTxt:
            return "text/html; charset=UTF-8";
        case ContentKind::JSTxt:
            return "text/javascript; charset=UTF-8";
        case ContentKind::JSONTxt:
            return "application/json";
        case ContentKind::PNGContent:
            return "image/png";
    }
    return "application/octet-stream";
}

std::string_view toMessage(const HTMLContent& content) {
    return content.bytes ? std::string_view(*content.bytes) : std::string_view{};
}

}  // namespace korvel
