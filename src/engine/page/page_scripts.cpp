/*
 * Builds a copy of a key from its permitted characters alone: "Ab-c_1" becomes "bc_1".
 */
#include "engine/page/page_scripts.hpp"

namespace zorps {

std::string clean_script_key(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') out.push_back(c);
    }
    return out;
}

}  // namespace zorps
