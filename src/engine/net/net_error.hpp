#pragma once

#include <string>

namespace zorps {

// The transports' own failure codes; 0 is success. Callers show net_error_text() or the number.
enum class NetError : int {
    OK = 0,
    FAILED = 1,             // the library refused without saying why
    ALREADY_IN_USE = 2,     // the port is taken
    CANT_CREATE = 3,        // no socket or host could be made
    CANT_RESOLVE = 4,       // the address does not name a host
    INVALID_PARAMETER = 5,  // an empty address, a port out of range, a URL that is not ws or wss
    UNAVAILABLE = 6,        // this build has no such transport
    NO_UDP = 7,             // a browser page has no UDP, so no ENet
};

inline int net_error_code(NetError e) { return static_cast<int>(e); }
// A short sentence for a code, also for codes this build does not know.
std::string net_error_text(int code);

}  // namespace zorps
