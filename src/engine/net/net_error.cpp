/*
 * Turns a transport's failure code into a short phrase to show, with a numbered fallback for
 * values outside NetError.
 */
#include "engine/net/net_error.hpp"

namespace zorps {

std::string net_error_text(int code) {
    switch (static_cast<NetError>(code)) {
        case NetError::OK: return "no error";
        case NetError::FAILED: return "the network layer failed";
        case NetError::ALREADY_IN_USE: return "the port is already in use";
        case NetError::CANT_CREATE: return "could not open a network socket";
        case NetError::CANT_RESOLVE: return "the address could not be resolved";
        case NetError::INVALID_PARAMETER: return "the address or port is not valid";
        case NetError::UNAVAILABLE: return "this transport is not available";
        case NetError::NO_UDP: return "UDP is not available in a browser";
    }
    // Reached when no case matches: 42 gives "network error 42". The cast above is valid for any
    // int, as the enum's underlying type is int.
    return "network error " + std::to_string(code);
}

}  // namespace zorps
