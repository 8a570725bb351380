// A campaign mission file, read as the campaign lists and starts its missions.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/io/paths.hpp"
#include "fuzz/fuzz_support.hpp"
#include "modes/campaign.hpp"
#include "services/team_record.hpp"

// Puts the input as a mission file under a scratch resource root, lists the missions and loads
// each again by its listed id to build its teams. The root is set up on the first call alone;
// later calls write to the same file name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    static const std::filesystem::path root = [] {
        const std::filesystem::path r = fuzz::scratch_dir() / "res";
        std::filesystem::create_directories(r / Campaign::MISSIONS_DIR);
        set_resource_roots({r});
        return r;
    }();
    fuzz::write_bytes(root / Campaign::MISSIONS_DIR / "m01_fuzz.json", data, size);
    for (const MissionRecord& m : Campaign::list_missions()) {
        Campaign campaign;
        campaign.mission = Campaign::load_mission(m.id);
        (void)campaign.teams_for_mission(TeamRecord{});
    }
    return 0;
}
