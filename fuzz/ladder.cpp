// deathmatch_progress.cfg, read as the ladder screen shows which ranks are open, then written
// as a won rank moves the progress on.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_support.hpp"
#include "modes/deathmatch_mode.hpp"
#include "services/team_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    const std::filesystem::path file = fuzz::scratch_dir() / DeathmatchMode::PROGRESS_FILE;
    fuzz::write_bytes(file, data, size);
    const int highest = DeathmatchMode::highest_unlocked();
    for (int rank = 1; rank <= DeathmatchMode::MAX_RANK; ++rank) (void)DeathmatchMode::is_unlocked(rank);
    (void)DeathmatchMode::teams_for_rank(highest, TeamRecord{});
    fuzz::write_bytes(file, data, size);
    (void)DeathmatchMode::complete_rank(highest);
    std::error_code ec;
    std::filesystem::remove(file.string() + ".bad", ec);
    return 0;
}
