/*
 * Turns a ladder rank into a match set-up and keeps the player's progress in a small config file.
 * Nothing is cached: each query opens and parses the file again, and complete_rank reads it,
 * raises the stored number and saves it back. What a failed read means depends on the caller:
 * queries fall back to rank 1, while a save is refused when the file exists but could not be read.
 * The team builder takes its numbers from rank_config.
 */
#include "modes/deathmatch_mode.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/io/config_file.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"

namespace zorps {

namespace {

// Both integers go to every pattern; one with a single %d simply ignores the second, as printf
// allows. Text past 63 characters is cut.
std::string format_rank(const char* pattern, int a, int b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

enum class ProgressRead { Loaded, Missing, Unreadable, Corrupt };

// The progress file as it stands. A file that exists but cannot be read is reported apart
// from one that is broken: the first is left alone, the second kept as .bad and restarted.
ProgressRead read_progress(ConfigFile& cfg) {
    const auto path = user_data_path(DeathmatchMode::PROGRESS_FILE);
    if (!path || !std::filesystem::exists(*path)) return ProgressRead::Missing;
    const auto text = read_text_file(*path, 1u << 20);
    if (!text) {
        engine_log(LogLevel::Warning, "ladder", "cannot read " + path->string() + "; playing from rank 1");
        return ProgressRead::Unreadable;
    }
    if (!cfg.parse(*text)) {
        engine_log(LogLevel::Warning, "ladder", path->string() + " is not a valid progress file; kept aside");
        keep_bad_file(*path);
        // Drops whatever the failed parse may have left, so complete_rank starts from an empty
        // config.
        cfg.clear();
        return ProgressRead::Corrupt;
    }
    return ProgressRead::Loaded;
}

int stored_rank(const ConfigFile& cfg) {
    const auto v = cfg.find_value("progress", "highest_rank");
    if (!v || !v->is_number()) return 1;
    const double r = v->get<double>();
    if (!(r >= 1.0)) return 1;  // also NaN
    // Compared as a double before the cast, since converting an out-of-range double to int is
    // undefined: 1e12 gives MAX_RANK, 3.7 gives 3.
    return r >= DeathmatchMode::MAX_RANK ? DeathmatchMode::MAX_RANK : static_cast<int>(r);
}

}  // namespace

int DeathmatchMode::highest_unlocked() {
    ConfigFile cfg;
    if (read_progress(cfg) != ProgressRead::Loaded) return 1;
    return stored_rank(cfg);
}

bool DeathmatchMode::is_unlocked(int rank) { return rank <= highest_unlocked(); }

bool DeathmatchMode::complete_rank(int rank) {
    ConfigFile cfg;
    const ProgressRead state = read_progress(cfg);
    if (state == ProgressRead::Unreadable) return false;  // never write over a file we could not read
    const int current = state == ProgressRead::Loaded ? stored_rank(cfg) : 1;
    // Replaying an old rank can't lower progress: with 7 stored, clearing 3 gives max(7, 4) = 7.
    // Clearing 10 stays at 10.
    const int next = std::max(current, std::min(MAX_RANK, rank + 1));
    cfg.set_value("progress", "highest_rank", next);
    const auto path = user_data_path(PROGRESS_FILE);
    if (!path || !cfg.save(*path)) {
        engine_log(LogLevel::Warning, "ladder", "could not save the ladder progress");
        return false;
    }
    return true;
}

LadderRank DeathmatchMode::rank_config(int rank) {
    const int r = std::clamp(rank, 1, MAX_RANK);
    LadderRank out;
    out.rank = r;
    out.title = format_rank("Rank %d", r, 0);
    // Integer division makes these climb in steps: rank 5 gives difficulty 3 and two teams of
    // three; rank 10 gives difficulty 5 and four teams of five.
    out.ai_difficulty = std::clamp(1 + (r - 1) / 2, 1, 5);
    out.enemy_count = 1 + (r - 1) / 3;
    out.enemy_zorps = 1 + (r - 1) / 2;
    out.scheme_id = r < 4 ? "beginner" : (r < 8 ? "intermediate" : "pro");
    return out;
}

std::vector<TeamRecord> DeathmatchMode::teams_for_rank(int rank, const TeamRecord& player_team) {
    const LadderRank cfg = rank_config(rank);
    std::vector<TeamRecord> teams;
    TeamRecord player = player_team;
    player.id = 0;
    player.is_ai = false;
    if (player.zorp_names.empty())
        player.zorp_names = {"Blobbo"};
    else if (player.zorp_names.size() > 2)
        player.zorp_names.resize(2);
    teams.push_back(std::move(player));
    for (int n = 1; n <= cfg.enemy_count; ++n) {
        TeamRecord enemy;
        enemy.id = n;
        enemy.name = format_rank("Rank %d Lab %d", rank, n);
        enemy.color_index = n;
        for (int z = 1; z <= cfg.enemy_zorps; ++z) enemy.zorp_names.push_back(format_rank("Rank %d-%d", rank, z));
        enemy.is_ai = true;
        enemy.ai_difficulty = cfg.ai_difficulty;
        enemy.special_weapon = "culture_sheep";
        teams.push_back(std::move(enemy));
    }
    return teams;
}

}  // namespace zorps
