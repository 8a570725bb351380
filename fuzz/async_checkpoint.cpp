// The checkpoint of an asynchronous match as the other player's visit left it, applied to a match
// in play as a visit resumes it: its state record (JSON), then the line "--png--" and the terrain
// picture, which travels as Base64 of the PNG; or the line "--b64--" and that Base64 text as it
// came. A few frames then run on what was applied.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/base64.hpp"
#include "engine/core/json_util.hpp"
#include "fuzz/running_match.hpp"

namespace {

constexpr int RESTART_EVERY = 5000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zorps::fuzz::RunningMatch::shared(RESTART_EVERY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    fuzz::RunningMatch* m = &fuzz::RunningMatch::shared(RESTART_EVERY);
    fuzz::Halves parts = fuzz::split_at(data, size, "\n--png--\n");
    std::string terrain;
    if (parts.second.empty()) {
        parts = fuzz::split_at(data, size, "\n--b64--\n");
        terrain.assign(parts.second);
    } else {
        terrain = base64_encode(parts.second);
    }
    const nlohmann::json state = nlohmann::json::parse(parts.first, nullptr, false);
    AsyncSnapshot::import_checkpoint(*m->mc, state, terrain);
    AsyncSnapshot::restore_turn_machine(*m->mc, state.is_object() ? state : nlohmann::json::object(),
                                        m->mc->mode_host().match_scheme());
    m->tree.step(3);
    // What was applied is written again as the next visit would send it.
    (void)json_dump(AsyncSnapshot::export_checkpoint(*m->mc));
    if (m->usable()) m->reset();
    return 0;
}
