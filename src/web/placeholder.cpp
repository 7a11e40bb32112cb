#include "http_server.hpp"
#include "module_resources.hpp"

namespace korvel {

// Placeholders until the web server lands.
void httpStart(ProgCfg, InfoHolderPtr, TerminatorData) {}
std::string getModuleFileVersion() { return "0.6"; }

}  // namespace korvel
