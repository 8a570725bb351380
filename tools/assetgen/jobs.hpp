#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zorps::assetgen {

struct Context {
    std::filesystem::path root;  // the folder that receives assets/...
    std::string speech_program;  // espeak-ng found on the PATH, or empty for synthesised chirps

    std::filesystem::path path(const std::string& relative) const { return root / relative; }
};

// One independent piece of output. Jobs share nothing, so they may run on any thread in any order
// and still write the same bytes.
struct Job {
    std::string name;
    std::function<bool(const Context&)> run;
};

void add_creature_jobs(std::vector<Job>& jobs);
void add_explosion_jobs(std::vector<Job>& jobs);
void add_crate_jobs(std::vector<Job>& jobs);
void add_theme_jobs(std::vector<Job>& jobs);
void add_sfx_jobs(std::vector<Job>& jobs);
void add_music_jobs(std::vector<Job>& jobs);
void add_voice_jobs(std::vector<Job>& jobs);
void add_map_jobs(std::vector<Job>& jobs);
void add_brand_jobs(std::vector<Job>& jobs);

// Folder of the art pack under assets/: explosion frames and crate pictures live there.
inline constexpr const char* ART_PACK_DIR = "assets/artpack";

}  // namespace zorps::assetgen
