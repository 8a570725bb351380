// What the host of an online match sends its clients while the match runs, as a client takes it
// from the network service: a state message (JSON, as the frame decoder hands it on) or a list of
// them, each a snapshot of the whole match, a terrain edit or a blast. A frame runs after each;
// then the match is set back.
#include <cstddef>
#include <cstdint>

#include "fuzz/running_match.hpp"

namespace {

using Side = zorps::fuzz::RunningMatch::Side;
constexpr int RESTART_EVERY = 5000;
constexpr std::size_t MAX_MESSAGES = 64;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zorps::fuzz::RunningMatch::shared(RESTART_EVERY, Side::CLIENT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    fuzz::RunningMatch* m = &fuzz::RunningMatch::shared(RESTART_EVERY, Side::CLIENT);
    const nlohmann::json input = nlohmann::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    const nlohmann::json messages = input.is_array() ? input : nlohmann::json::array({input});
    for (std::size_t i = 0; i < messages.size() && i < MAX_MESSAGES && m->usable(); ++i) {
        m->net->match_state_received.emit(messages[i]);
        m->tree.step(1);
    }
    if (m->usable()) m->reset();
    return 0;
}
