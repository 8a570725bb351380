// The zorps' voice lines: spoken by espeak-ng when it is installed, else chirped by a small
// synthesiser. espeak-ng is started with an argument vector (never through a shell) with one
// fixed voice and fixed settings, so a line sounds the same on every build.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/assetgen/audio.hpp"
#include "tools/assetgen/jobs.hpp"

// Turns a fixed table of phrases into jobs, each of which writes one WAV file under the voice
// folder. A job first tries the speech program named in its context: the program writes a
// temporary WAV, which is read back, decoded, trimmed and saved. If no program is set, or that
// path yields nothing usable, the same line is synthesised from its word count and key instead.
// Speech trouble therefore changes how a line sounds, and a job reports failure only when the
// final save does.
extern char** environ;

namespace zorps::assetgen {

namespace {

// The key does more than name the output file: chirp_line also seeds its random pitches from it
// and searches it for words such as "victory" or "drown" to pick the pitch slope. Renaming a key
// can therefore change its chirp.
struct Line {
    const char* key;
    // Spoken in full by the engine; the chirp uses only its number of words.
    const char* text;
};

// Cheerful laboratory creatures with a British turn of phrase.
const Line LINES[] = {
    {"voice_fire_1", "Fire in the dish!"},
    {"voice_fire_2", "Spores away!"},
    {"voice_fire_3", "Tally ho!"},
    {"voice_fire_4", "Have some of that!"},
    {"voice_fire_5", "Mind your heads!"},
    {"voice_fire_6", "For science!"},
    {"voice_fire_7", "Right, here goes!"},
    {"voice_fire_8", "Special delivery!"},
    {"voice_fire_9", "Bottoms up!"},
    {"voice_fire_10", "Catch, old bean!"},
    {"voice_fire_11", "Incoming, chaps!"},
    {"voice_fire_12", "Take that, germ!"},
    {"voice_hurt_1", "Ow!"},
    {"voice_hurt_2", "Blimey!"},
    {"voice_hurt_3", "Oi, that stings!"},
    {"voice_hurt_4", "Crikey!"},
    {"voice_hurt_5", "That smarts!"},
    {"voice_hurt_6", "Ooh, my membrane!"},
    {"voice_hurt_7", "Not the face!"},
    {"voice_hurt_8", "Cheeky!"},
    {"voice_hurt_9", "Ouch, rude!"},
    {"voice_hurt_10", "Yowch!"},
    {"voice_victory_1", "Jolly good show!"},
    {"voice_victory_2", "Top of the petri dish!"},
    {"voice_victory_3", "Smashing!"},
    {"voice_victory_4", "Cracking work, team!"},
    {"voice_victory_5", "Tea and medals all round!"},
    {"voice_victory_6", "Brilliant!"},
    {"voice_victory_7", "Victory is ours!"},
    {"voice_victory_8", "Splendid, simply splendid!"},
    {"voice_drown_1", "Glub glub!"},
    {"voice_drown_2", "I can't swim!"},
    {"voice_drown_3", "Help, I'm dissolving!"},
    {"voice_drown_4", "Too much water!"},
    {"voice_drown_5", "Blub!"},
    {"voice_drown_6", "Man overboard!"},
    {"voice_death_1", "Goodbye, cruel dish!"},
    {"voice_death_2", "I'm done for!"},
    {"voice_death_3", "Tell mum I tried!"},
    {"voice_death_4", "Oh, bother!"},
    {"voice_death_5", "Not like this!"},
    {"voice_death_6", "Farewell, chaps!"},
    {"voice_death_7", "Pop goes the zorp!"},
    {"voice_death_8", "See you in the sample jar!"},
    {"voice_death_9", "Curses!"},
    {"voice_death_10", "I regret nothing!"},
    {"voice_ready_1", "Ready!"},
    {"voice_ready_2", "Right then!"},
    {"voice_ready_3", "My turn!"},
    {"voice_ready_4", "Here we go!"},
    {"voice_ready_5", "Chin up, lads!"},
    {"voice_ready_6", "Let's have at it!"},
    {"voice_miss_1", "Drat, missed!"},
    {"voice_miss_2", "Whoops!"},
    {"voice_miss_3", "Close enough!"},
    {"voice_miss_4", "Rubbish aim!"},
    {"voice_miss_5", "Next time!"},
    {"voice_miss_6", "Oh, fiddlesticks!"},
};

// The audio service counts a voice older than 2.5 s as stuck and cuts it.
constexpr double LONGEST_LINE = 2.2;

// Returns an empty vector when the file cannot be opened, so the caller relies on decoding to
// reject it.
std::vector<std::uint8_t> read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs espeak-ng into `wav_path`; false when it cannot be started or fails.
bool speak(const std::string& program, const std::string& text, const std::filesystem::path& wav_path) {
    std::vector<std::string> args = {program, "-v", "en-gb", "-p", "80", "-s", "170", "-w", wav_path.string(), text};
    // These pointers refer into the strings of `args`, so `args` must not grow or change until the
    // spawn is done. The list must end in a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Discards the program's standard output; its error messages still reach our stderr.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does no PATH search, so `program` must be a usable path. It returns the error
    // number itself, which is why strerror is given rc and not errno.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "assetgen: cannot start %s: %s\n", program.c_str(), std::strerror(rc));
        return false;
    }
    int status = 0;
    // Waits for the child, so the WAV is finished before the caller reads it, and reaps it. A
    // signal can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // The exit code means something only after a normal exit; a child killed by a signal counts as
    // a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Trims the silence around speech, steadies its level and ends it cleanly.
bool tidy_speech(Wave& w) {
    const float threshold = 0.02f;
    std::size_t a = 0, b = w.samples.size();
    while (a < b && std::fabs(w.samples[a]) < threshold) ++a;
    while (b > a && std::fabs(w.samples[b - 1]) < threshold) --b;
    // Under 50 ms of sound is treated as no speech. An all-silent wave ends with a equal to b and
    // is rejected here too, which sends write_line to the chirp.
    if (b - a < static_cast<std::size_t>(0.05 * w.rate)) return false;
    // Keeps 15 ms either side of the detected speech, since soft onsets and tails fall below the
    // threshold. Both ends are clamped to the recording.
    const auto margin = static_cast<std::size_t>(0.015 * w.rate);
    a = a > margin ? a - margin : 0;
    b = std::min(w.samples.size(), b + margin);
    w.samples = std::vector<float>(w.samples.begin() + static_cast<std::ptrdiff_t>(a),
                                   w.samples.begin() + static_cast<std::ptrdiff_t>(b));
    const auto longest = static_cast<std::size_t>(LONGEST_LINE * w.rate);
    // Cut before the fade, so that the fade falls on the end that is kept.
    if (w.samples.size() > longest) w.samples.resize(longest);
    normalise(w, 0.85);
    fade_ends(w, 0.004, 0.03);
    return true;
}

// Without a speech engine: one squeaky syllable per word, rising for happy lines and falling for sad.
Wave chirp_line(const Line& line) {
    const std::string text = line.text;
    // Starts at one and adds one per run of spaces, so "Fire in the dish!" gives 4. It is never
    // zero, which the division by `words` and the index `words - 1` below depend on.
    int words = 1;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == ' ' && text[i - 1] != ' ') ++words;
    const std::string key = line.key;
    // Keys matching neither group, such as the hurt lines, keep a level pitch.
    double slope = 0.0;
    if (key.find("victory") != std::string::npos || key.find("ready") != std::string::npos ||
        key.find("fire") != std::string::npos)
        slope = 0.35;
    if (key.find("death") != std::string::npos || key.find("drown") != std::string::npos ||
        key.find("miss") != std::string::npos)
        slope = -0.35;
    Rng rng(key);
    const double syllable = 0.16;
    Wave w;
    // Each word takes 0.16 s plus a 0.08 s tail: three words give 0.56 s. The cap only bites from
    // 14 words on.
    w.samples.resize(static_cast<std::size_t>(std::min(LONGEST_LINE, syllable * words + 0.08) * w.rate));
    Osc src;
    Svf f1, f2;
    std::vector<double> pitches, vowels;
    for (int k = 0; k < words; ++k) {
        // Pitch and vowel are drawn alternately, so changing the order of the draws changes the
        // chirps.
        pitches.push_back(rng.range(480.0, 720.0));
        vowels.push_back(rng.range(650.0, 1100.0));
    }
    for (std::size_t i = 0; i < w.samples.size(); ++i) {
        const double t = static_cast<double>(i) / w.rate;
        // The tail lies past the last syllable, so the index is held there. With three words at t
        // = 0.5, 3 becomes 2 and u is 1.125, which the gate below silences.
        const int k = std::min(words - 1, static_cast<int>(t / syllable));
        const double u = (t - k * syllable) / syllable;
        // Glides across the whole line, not per word: a 600 Hz syllable pitch with slope 0.35
        // would reach 810 Hz at the end of the last word. A 7 Hz wobble of 6% is added on top.
        const double f0 = pitches[k] * (1.0 + slope * t / (syllable * words)) * (1.0 + 0.06 * std::sin(TAU * 7.0 * t));
        const double x = src.saw(f0, w.rate);
        // Two resonances, the upper at 2.6 times the lower and quieter, give the buzz a vowel-like
        // colour.
        const double v = f1.run(x, vowels[k], 5.0, w.rate).band + 0.6 * f2.run(x, vowels[k] * 2.6, 7.0, w.rate).band;
        // The 1.15 closes the gate at about 87% of the syllable, leaving a short gap that
        // separates the words.
        const double gate = u < 1.0 ? std::sin(PI * clamp01(u * 1.15)) : 0.0;
        w.samples[i] = static_cast<float>(v * gate);
    }
    normalise(w, 0.8);
    fade_ends(w, 0.003, 0.02);
    return w;
}

bool write_line(const Context& ctx, const Line& line) {
    const std::filesystem::path out = ctx.path(std::string("assets/audio/sfx/voice/") + line.key + ".wav");
    if (!ctx.speech_program.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(out.parent_path(), ec);
        // The key in the name gives each line its own temporary file, for example
        // ".voice_fire_1.speech.tmp", so jobs for different lines do not share one.
        const std::filesystem::path raw = out.parent_path() / (std::string(".") + line.key + ".speech.tmp");
        const bool spoke = speak(ctx.speech_program, line.text, raw);
        std::optional<Wave> w = spoke ? decode_wav(read_all(raw)) : std::nullopt;
        // Removed whether or not speech worked, and only after it has been read. The error code
        // overload keeps a missing file from throwing.
        std::filesystem::remove(raw, ec);
        if (w && tidy_speech(*w)) return save_wav(out, *w);
        std::fprintf(stderr, "assetgen: espeak-ng gave no speech for %s; chirping it instead\n", line.key);
    }
    return save_wav(out, chirp_line(line));
}

}  // namespace

// Only queues the work, in table order. Each lambda copies its Line, whose pointers refer to
// string literals, so the jobs can run long after this returns.
void add_voice_jobs(std::vector<Job>& jobs) {
    for (const Line& l : LINES)
        jobs.push_back({std::string("voice ") + l.key, [l](const Context& ctx) { return write_line(ctx, l); }});
}

}  // namespace zorps::assetgen
