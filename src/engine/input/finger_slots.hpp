#pragma once

#include <algorithm>
#include <cstdint>
#include <map>

namespace zorps {

// Touch indices for the platform's finger ids: a new finger takes the lowest index no finger
// holds, so the first finger down is always 0; the index is free again once it is lifted.
class FingerSlots {
public:
    int index(std::int64_t id, bool release) {
        auto it = _fingers.find(id);
        int index = 0;
        if (it != _fingers.end()) {
            index = it->second;
        } else {
            while (std::any_of(_fingers.begin(), _fingers.end(), [&](const auto& f) { return f.second == index; }))
                ++index;
            _fingers[id] = index;
        }
        if (release) _fingers.erase(id);
        return index;
    }

private:
    std::map<std::int64_t, int> _fingers;
};

}  // namespace zorps
