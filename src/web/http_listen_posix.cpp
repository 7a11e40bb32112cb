#include "http_listen.hpp"

namespace korvel {

bool listenReusesAddress() {
    return true;
}

}  // namespace korvel
