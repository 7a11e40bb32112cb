#include "http_listen.hpp"

namespace korvel {

bool listenReusesAddress() {
    return false;
}

}  // namespace korvel
