#include "wits0_read.hpp"

namespace korvel {

// Placeholder until the data-source reader lands: the thread ends at once.
void witsReadThread(ProgCfg, InfoHolderPtr, TerminatorData) {}

}  // namespace korvel
