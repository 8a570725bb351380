// zorps-assetgen: draws and synthesises the game's resources into <out>/assets/.
// The same inputs give the same bytes on every run: every random draw is seeded by the
// resource's name and nothing records the time.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tools/assetgen/jobs.hpp"

namespace {

using zorps::assetgen::Context;
using zorps::assetgen::Job;

// Turns the command line into one list of jobs and runs it on a pool of threads. The step table
// feeds the help text, the check of --only and the filling of the list. That list is complete
// before the first thread starts and stays unchanged while they run, so workers read it without a
// lock. The exit code is 2 for a bad command line, 1 for a failed job or stamp and 0 otherwise.
struct Step {
    const char* name;
    void (*add)(std::vector<Job>&);
};

// The order of the rows is the order of the jobs, whatever order --only names them in.
const Step STEPS[] = {
    {"creatures", zorps::assetgen::add_creature_jobs}, {"explosion", zorps::assetgen::add_explosion_jobs},
    {"crates", zorps::assetgen::add_crate_jobs},       {"themes", zorps::assetgen::add_theme_jobs},
    {"sfx", zorps::assetgen::add_sfx_jobs},            {"music", zorps::assetgen::add_music_jobs},
    {"voices", zorps::assetgen::add_voice_jobs},       {"maps", zorps::assetgen::add_map_jobs},
    {"brand", zorps::assetgen::add_brand_jobs},
};

void usage() {
    std::fprintf(stderr,
                 "usage: zorps-assetgen --out DIR [--only STEP[,STEP...]] [--no-speech] [--jobs N] [--stamp FILE]\n"
                 "steps:");
    for (const Step& s : STEPS) std::fprintf(stderr, " %s", s.name);
    std::fprintf(stderr, "\n");
}

// Returns the first executable match in PATH order, or an empty string when PATH is unset or
// nothing matches.
std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        if (dir.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(dir) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out;
    std::filesystem::path stamp;
    std::set<std::string> only;
    bool speech = true;
    // hardware_concurrency may return 0 when the count is unknown; the max lifts that to one
    // worker. The cap of 16 is for this default, while --jobs can ask for up to 64.
    unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i past the value it takes, so the loop does not read it as an option. With nothing
        // left it returns false, and a trailing "--out" falls through to the bad argument branch.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--out" && value(v)) {
            out = v;
        } else if (arg == "--stamp" && value(v)) {
            stamp = v;
        } else if (arg == "--only" && value(v)) {
            std::stringstream ss(v);
            std::string name;
            // "sfx,,maps" yields an empty name, which is refused as unknown. An empty list adds no
            // name, and that later selects all steps.
            while (std::getline(ss, name, ',')) {
                const bool known = std::any_of(std::begin(STEPS), std::end(STEPS),
                                               [&](const Step& s) { return name == s.name; });
                if (!known) {
                    std::fprintf(stderr, "zorps-assetgen: unknown step '%s'\n", name.c_str());
                    usage();
                    return 2;
                }
                only.insert(name);
            }
        } else if (arg == "--no-speech") {
            speech = false;
        } else if (arg == "--jobs" && value(v)) {
            const int n = std::atoi(v.c_str());
            workers = static_cast<unsigned>(std::clamp(n, 1, 64));
        } else {
            std::fprintf(stderr, "zorps-assetgen: bad argument '%s'\n", arg.c_str());
            usage();
            return 2;
        }
    }
    if (out.empty()) {
        usage();
        return 2;
    }

    Context ctx;
    ctx.root = out;
    if (speech) ctx.speech_program = find_on_path("espeak-ng");

    std::vector<Job> jobs;
    for (const Step& s : STEPS)
        if (only.empty() || only.count(s.name) != 0) s.add(jobs);

    const auto started = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    std::mutex failed_mutex;
    std::vector<std::string> failed;
    auto worker = [&]() {
        for (;;) {
            // Hands each index to one worker. The counter runs past the end once per worker: 3
            // jobs and 2 workers leave it at 5.
            const std::size_t k = next.fetch_add(1);
            if (k >= jobs.size()) return;
            // A job that returns false does not stop the rest, so one run reports all such
            // failures.
            if (!jobs[k].run(ctx)) {
                std::lock_guard<std::mutex> lock(failed_mutex);
                failed.push_back(jobs[k].name);
            }
        }
    };
    std::vector<std::thread> pool;
    const unsigned n = std::min<unsigned>(workers, static_cast<unsigned>(std::max<std::size_t>(1, jobs.size())));
    for (unsigned t = 0; t < n; ++t) pool.emplace_back(worker);
    // Once the workers are joined, the failure list can be read without its mutex.
    for (std::thread& t : pool) t.join();

    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (!failed.empty()) {
        // Failures are recorded in whatever order the threads reach them; sorting makes the report
        // repeatable.
        std::sort(failed.begin(), failed.end());
        for (const std::string& f : failed) std::fprintf(stderr, "zorps-assetgen: failed: %s\n", f.c_str());
        return 1;
    }
    std::printf("zorps-assetgen: %zu jobs in %lld ms (speech: %s)\n", jobs.size(), static_cast<long long>(ms.count()),
                ctx.speech_program.empty() ? "synthesised" : "espeak-ng");
    // Reached when no job has failed, so a failed run leaves an earlier stamp as it was.
    if (!stamp.empty()) {
        std::FILE* f = std::fopen(stamp.c_str(), "wb");
        if (f == nullptr || std::fclose(f) != 0) {
            std::fprintf(stderr, "zorps-assetgen: cannot write stamp %s\n", stamp.c_str());
            return 1;
        }
    }
    return 0;
}
