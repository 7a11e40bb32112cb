// The configuration record and its XML file "KorvelHTTP.config.xml" in the current directory.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvel {

struct ProgCfg {
    std::int32_t httpPort = 80;
    std::string srcHost = "127.0.0.1";  // UTF-8
    std::int32_t srcPort = 5021;
    std::string progVer;  // never stored in the file
    bool operator==(const ProgCfg&) const = default;
};

inline const ProgCfg defaultProgCfg{};

inline constexpr std::string_view cfgFileName = "KorvelHTTP.config.xml";

// Raised when an existing configuration file does not yield exactly one record.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The file's full path for a given directory: the directory, the separator, the file name.
std::string cfgFilePathIn(const std::string& directory);

// The file's full path in the current directory, read anew at each call.
std::string cfgFilePath();

// The element for a record (progVer left out), as an indented XML document.
std::string xpProgCfgWrite(const ProgCfg& cfg);

// The record of a document's root element, progVer empty; raises ConfigError saying what is
// wrong.
ProgCfg xpProgCfgRead(std::string document);

// Reads the file, or writes the default one when it is missing (a failed write is not
// reported) and returns the defaults.
ProgCfg loadProgCfg();

}  // namespace korvel
