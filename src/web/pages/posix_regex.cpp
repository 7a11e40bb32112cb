// Boost.Regex, header-only, in its POSIX extended syntax.
#include "web/pages/posix_regex.hpp"

#include <boost/regex.hpp>

#include <locale>
#include <stdexcept>
#include <string>

namespace korvel {
namespace {

namespace rc = boost::regex_constants;

// Boost's extended syntax still reads "\w", "\d", "\s" and their capitals as class shortcuts
// inside a bracket expression, where POSIX has the backslash stand for itself: these traits
// give the letter after a backslash no class meaning, so "[^\w]" is every byte but "\" and
// "w". Outside a bracket expression POSIX leaves such escapes undefined.
class PosixTraits : public boost::cpp_regex_traits<char> {
  public:
    rc::escape_syntax_type escape_syntax_type(char c) const {
        const rc::escape_syntax_type t = boost::cpp_regex_traits<char>::escape_syntax_type(c);
        return t == rc::escape_type_class || t == rc::escape_type_not_class
                   ? rc::escape_type_identity
                   : t;
    }
};

// Ranges compare byte values, as in the "C" locale, whatever the program's locale.
constexpr rc::syntax_option_type syntax = (rc::extended & ~rc::collate) | rc::nosubs;

}  // namespace

struct PosixExtendedRegex::Compiled {
    boost::basic_regex<char, PosixTraits> re;
};

PosixExtendedRegex::PosixExtendedRegex(std::string_view source) {
    if (source.find_first_of(std::string_view("\n\0", 2)) != std::string_view::npos)
        throw std::invalid_argument("a regular expression with a newline or a NUL byte");
    auto compiled = std::make_unique<Compiled>();
    compiled->re.imbue(std::locale::classic());
    try {
        compiled->re.assign(source.data(), source.data() + source.size(), syntax);
    } catch (const boost::regex_error& e) {
        throw std::invalid_argument(std::string("a regular expression that does not compile: ") +
                                    e.what());
    }
    compiled_ = std::move(compiled);
}

PosixExtendedRegex::~PosixExtendedRegex() = default;

bool PosixExtendedRegex::foundIn(std::string_view bytes) const {
    // The source holds no newline, and "." and non-matching lists match none, so a match lies
    // within one line: the text is searched line by line, which gives "^" and "$" their
    // newline-sensitive meaning too. Boost's matcher keeps its backtracking states on the
    // heap, not on the stack, so a long line needs no deep stack. It gives up with
    // std::runtime_error once the search of a line has taken more steps than the greater of
    // S * S * N and the lesser of N * N and 100,000,000, for an expression of S bytes and a
    // line of N bytes.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find_first_of(std::string_view("\n\0", 2), start);
        const std::string_view piece = bytes.substr(start, end - start);
        if (boost::regex_search(piece.begin(), piece.end(), compiled_->re, boost::match_any))
            return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

}  // namespace korvel
