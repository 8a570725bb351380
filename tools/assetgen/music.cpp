// Music: three loops ("menu", "battle", "campaign") and three stings ("victory", "defeat",
// "fight_fanfare"), written as note lists and played by a few small instruments. Loops are mixed
// on a ring, so a note that rings past the end continues at the start: the loop point is
// seamless and the last sample runs straight into the first.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tools/assetgen/audio.hpp"
#include "tools/assetgen/jobs.hpp"

namespace zorps::assetgen {

namespace {

// Composes each piece as notes timed in beats, then turns them into samples. The song functions
// fill a Song through line and drums; render places each note on the time axis, adds up what play
// returns for it and finishes the mix; the job saves the result in the format the file name asks
// for. Each job builds its own Song, so jobs share just the constant tables. The order of the
// notes matters too, since a note's index is part of its noise seed.
enum Inst { LEAD, BASS, PAD, PLUCK, KICK, SNARE, HAT, BRASS, FLUTE, CRASH };

// Times are in beats from the start of the piece, and vel is a plain factor on the samples. KICK,
// SNARE, HAT and CRASH ignore midi, so the pitch written for them is a placeholder, though its
// length still counts.
struct Note {
    double beat, len, midi;
    Inst inst;
    double vel;
};

// The file name does double duty: its ending picks the format and the whole name seeds the noise,
// so renaming a piece also changes its drum sounds.
struct Song {
    const char* file;
    double bpm;
    double beats;  // loop length, or the written length of a sting
    bool loop;
    std::vector<Note> notes;

    // Adds "C5/1 E5/0.5 r/0.5 C4+E4+G4/2" from `at`; returns the beat after the last one.
    double line(Inst inst, double at, const std::string& text, double vel = 1.0) {
        std::istringstream in(text);
        std::string tok;
        while (in >> tok) {
            const auto slash = tok.find('/');
            // A token without a slash lasts one beat. The length moves the position once per
            // token, so the notes of a chord start together and a rest just leaves a gap.
            const double len = slash == std::string::npos ? 1.0 : std::stod(tok.substr(slash + 1));
            const std::string pitches = tok.substr(0, slash);
            if (pitches != "r") {
                std::istringstream ps(pitches);
                std::string p;
                while (std::getline(ps, p, '+')) notes.push_back({at, len, parse_pitch(p), inst, vel});
            }
            at += len;
        }
        return at;
    }

    // A drum pattern over one bar of 16 steps ('x' loud, 'o' soft), repeated `bars` times.
    void drums(Inst inst, double at, int bars, const std::string& steps, double vel = 1.0) {
        for (int b = 0; b < bars; ++b)
            for (std::size_t i = 0; i < steps.size(); ++i) {
                // A bar is 4 beats and a step a quarter beat: step 8 of the second bar falls at 4
                // + 2 = 6. A pattern shorter than 16 steps leaves the rest of its bar silent.
                if (steps[i] == 'x') notes.push_back({at + b * 4.0 + i * 0.25, 0.25, 60, inst, vel});
                if (steps[i] == 'o') notes.push_back({at + b * 4.0 + i * 0.25, 0.25, 60, inst, vel * 0.55});
            }
    }

    static double parse_pitch(const std::string& p) {
        // Semitones above C, because octave numbers change at C: A4 and B4 lie above G4.
        static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        if (p.empty() || p[0] < 'A' || p[0] > 'G') return 60;
        int n = base[p[0] - 'A'];
        std::size_t i = 1;
        if (i < p.size() && p[i] == '#') ++n, ++i;
        if (i < p.size() && p[i] == 'b') --n, ++i;
        const int octave = i < p.size() ? std::atoi(p.c_str() + i) : 4;
        // MIDI puts C4 at 60, hence the added octave. "Bb2" gives 11 - 1 + 12 * 3 = 46, and "A4"
        // gives 9 + 12 * 5 = 69.
        return n + 12 * (octave + 1);
    }
};

// One note's samples, starting at its onset and including its release tail.
std::vector<float> play(const Note& n, double beat_seconds, std::uint64_t seed) {
    const double gate = n.len * beat_seconds;
    const double f = midi_hz(n.midi);
    // release shapes the decay after the gate closes. tail is a minimum length, which lets a
    // struck sound ring on after a short written note.
    double release = 0.08, tail = 0.0;
    switch (n.inst) {
        case PAD: release = 0.35; break;
        case PLUCK: release = 0.05; tail = 0.3; break;
        case KICK: tail = 0.3; break;
        case SNARE: tail = 0.25; break;
        case HAT: tail = 0.08; break;
        case CRASH: tail = 1.2; break;
        case FLUTE: release = 0.12; break;
        case BRASS: release = 0.1; break;
        default: break;
    }
    // A kick from drums at 120 bpm has a gate of 0.125 s; with the release that makes 0.205 s, so
    // its tail of 0.3 s wins.
    const double total = std::max(gate + release, tail);
    const auto count = static_cast<std::size_t>(total * RATE) + 1;
    std::vector<float> out(count);
    // The oscillators are given no time, so their phase has to carry over from one sample to the
    // next. They must therefore outlive the loop body, and a fresh set per note keeps notes
    // independent.
    Osc a, b, c;
    Svf filt, filt2;
    Noise noise(seed);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / RATE;
        // Gate envelope with a soft attack and an exponential release; continuous everywhere.
        auto gated = [&](double attack) {
            // The attack goes on rising after the gate closes, so a note shorter than its attack
            // has no jump.
            const double on = t < attack ? t / attack : 1.0;
            // By the end of the release this is down to exp(-1 / 0.3), about 0.036; the closing
            // fade removes the remainder.
            return t <= gate ? on : on * std::exp(-(t - gate) / (release * 0.3));
        };
        double v = 0.0;
        switch (n.inst) {
            case LEAD: {
                // The vibrato grows in between 0.12 and 0.3 s, so each note starts on its true
                // pitch.
                const double vib = 1.0 + 0.004 * std::sin(TAU * 5.5 * t) * smoothstep(0.12, 0.3, t);
                const double x = a.square(f * vib, RATE, 0.35) * 0.6 + b.saw(f * 1.003, RATE) * 0.25;
                v = filt.run(x, 2800.0, 0.8, RATE).low * gated(0.006) * (0.75 + 0.25 * std::exp(-t / 0.15));
                break;
            }
            case BASS: {
                const double x = a.tri(f, RATE) * 0.8 + b.saw(f, RATE) * 0.3;
                v = filt.run(x, 700.0, 0.9, RATE).low * gated(0.004);
                break;
            }
            case PAD: {
                // Two saws detuned by 0.4 percent either way drift against each other, about 1.8
                // times a second at 220 Hz, over a triangle an octave below.
                const double x = a.saw(f * 0.996, RATE) + b.saw(f * 1.004, RATE) + 0.5 * c.tri(f * 0.5, RATE);
                v = filt.run(x, 1100.0, 0.7, RATE).low * gated(0.12) * 0.3;
                break;
            }
            case PLUCK:
                // The pluck dies away by itself; the last factor also damps it quickly once the
                // written length is over.
                v = (a.tri(f, RATE) + 0.3 * b.square(f * 2.0, RATE, 0.5)) * env_ad(t, 0.002, 0.11) *
                    (t <= gate ? 1.0 : std::exp(-(t - gate) / 0.02));
                break;
            case KICK:
                // The pitch drops from 155 Hz towards 45 Hz with a time constant of 30 ms, which
                // gives the thump.
                v = a.sine(45.0 + 110.0 * std::exp(-t / 0.03), RATE) * env_ad(t, 0.0015, 0.11);
                break;
            case SNARE:
                v = filt.run(noise.next(), 1900.0, 0.9, RATE).band * env_ad(t, 0.001, 0.07) * 1.6 +
                    a.sine(190.0, RATE) * env_ad(t, 0.001, 0.04) * 0.5;
                break;
            case HAT:
                v = filt.run(noise.next(), 7500.0, 0.7, RATE).high * env_ad(t, 0.0008, 0.018) * 0.5;
                break;
            case CRASH:
                v = filt.run(noise.next(), 5000.0, 0.6, RATE).high * env_ad(t, 0.002, 0.35) * 0.5;
                break;
            case BRASS: {
                const double vib = 1.0 + 0.005 * std::sin(TAU * 5.0 * t) * smoothstep(0.2, 0.4, t);
                const double x = a.saw(f * vib, RATE) + 0.6 * b.saw(f * 1.005 * vib, RATE);
                // The filter opens from 900 Hz to about 3300 Hz in the first 0.08 s, then settles
                // towards 2720 Hz, so the attack is the brightest part.
                const double bright = 900.0 + 2600.0 * smoothstep(0.0, 0.08, t) * (0.7 + 0.3 * std::exp(-t / 0.3));
                v = filt.run(x, bright, 1.1, RATE).low * gated(0.02) * 0.6;
                break;
            }
            case FLUTE: {
                const double vib = 1.0 + 0.005 * std::sin(TAU * 5.0 * t) * smoothstep(0.15, 0.4, t);
                const double breath = filt2.run(noise.next(), f * 2.0, 2.0, RATE).band * 0.15;
                v = (a.sine(f * vib, RATE) + 0.18 * b.tri(f * 2.0 * vib, RATE) + breath) * gated(0.03);
                break;
            }
        }
        out[i] = static_cast<float>(v * n.vel);
    }
    // Every note ends exactly at silence, however its envelope decays.
    const std::size_t fade = std::min<std::size_t>(count, 220);
    // Counts back from the end: the last sample is multiplied by 0, the one 110 places earlier by
    // one half. A note under 220 samples is faded over its whole length.
    for (std::size_t i = 0; i < fade; ++i) out[count - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    return out;
}

Wave render(const Song& s) {
    const double beat_seconds = 60.0 / s.bpm;
    // The loop length is rounded once, and each onset below from its own beat, so rounding errors
    // do not add up. 32 beats at 120 bpm make 16 s. A loop needs a length above zero, as it is the
    // divisor of the wrap.
    const auto length = static_cast<std::size_t>(std::llround(s.beats * beat_seconds * RATE));
    // A sting gets 1.5 s of extra room for notes that ring past its written length; the longest
    // fixed tail is 1.2 s.
    std::vector<double> mix(s.loop ? length : length + static_cast<std::size_t>(1.5 * RATE), 0.0);
    const std::uint64_t base_seed = Rng::hash(s.file);
    for (std::size_t k = 0; k < s.notes.size(); ++k) {
        const Note& n = s.notes[k];
        // Each note has its own seed, so repeated drum hits differ. Inserting a note shifts the
        // seeds of those after it.
        const std::vector<float> v = play(n, beat_seconds, base_seed + k);
        const auto start = static_cast<std::size_t>(std::llround(n.beat * beat_seconds * RATE));
        for (std::size_t i = 0; i < v.size(); ++i) {
            std::size_t at = start + i;
            // The sample at length + 10 is added at position 10, and a note longer than the loop
            // simply goes round again.
            if (s.loop) at %= length;
            else if (at >= mix.size()) break;
            mix[at] += v[i];
        }
    }
    Wave w;
    if (!s.loop) {
        // Trim the silent tail of a sting, then let it die away.
        std::size_t end = mix.size();
        while (end > 1 && std::fabs(mix[end - 1]) < 1e-4) --end;
        mix.resize(end);
    }
    w.samples.assign(mix.begin(), mix.end());
    normalise(w, 0.8);
    // Loops are left out, as a fade would put a dip at the seam.
    if (!s.loop) fade_ends(w, 0.002, 0.06);
    return w;
}

// ---- The pieces ---------------------------------------------------------------------------

Song menu_song() {
    Song s{"menu_theme.wav", 120, 32, true, {}};
    s.line(LEAD, 0,
           "E5/0.5 G5/0.5 C6/1 B5/0.5 G5/0.5 A5/1 "
           "A5/0.5 C6/0.5 E6/1 D6/0.5 C6/0.5 A5/1 "
           "F5/0.5 A5/0.5 C6/1 A5/0.5 F5/0.5 G5/1 "
           "G5/0.5 B5/0.5 D6/1 C6/0.5 B5/0.5 G5/1 "
           "E5/0.5 G5/0.5 C6/1 E6/1 D6/0.5 C6/0.5 "
           "C6/0.5 A5/0.5 E5/1 A5/0.5 C6/0.5 E6/1 "
           "F6/0.5 E6/0.5 C6/0.5 A5/0.5 D6/0.5 C6/0.5 B5/1 "
           "C6/1.5 G5/0.5 E5/1 r/1",
           0.55);
    const char* roots[] = {"C3", "A2", "F2", "G2", "C3", "A2", "F2", "C3"};
    const char* fifths[] = {"G3", "E3", "C3", "D3", "G3", "E3", "C3", "G3"};
    for (int bar = 0; bar < 8; ++bar) {
        std::string b = std::string(roots[bar]) + "/1 " + fifths[bar] + "/0.5 " + roots[bar] + "/0.5 " + roots[bar] +
                        "/1 " + fifths[bar] + "/1";
        // The seventh bar moves from F to G half-way, which one root per bar cannot express.
        if (bar == 6) b = "F2/1 C3/1 G2/1 D3/1";
        s.line(BASS, bar * 4.0, b, 0.8);
    }
    const char* chords[] = {"C4+E4+G4", "A3+C4+E4", "F3+A3+C4", "G3+B3+D4",
                            "C4+E4+G4", "A3+C4+E4", "F3+A3+C4", "C4+E4+G4"};
    for (int bar = 0; bar < 8; ++bar) {
        std::string arp;
        std::istringstream cs(chords[bar]);
        std::string p;
        std::vector<std::string> tones;
        while (std::getline(cs, p, '+')) tones.push_back(p);
        // Eight half-beats over three tones give 0 1 2 0 1 2 0 1, and each bar starts again on the
        // first tone.
        for (int k = 0; k < 8; ++k) arp += tones[k % 3] + "/0.5 ";
        s.line(PLUCK, bar * 4.0, arp, 0.22);
    }
    s.drums(KICK, 0, 8, "x.......x.......", 0.7);
    s.drums(SNARE, 0, 8, "....x.......x...", 0.35);
    s.drums(HAT, 0, 8, "..o...o...o...o.", 0.5);
    return s;
}

Song battle_song() {
    Song s{"battle_theme.wav", 140, 32, true, {}};
    s.line(LEAD, 0,
           "A4/0.5 C5/0.5 E5/0.5 A5/0.5 G5/0.5 E5/0.5 C5/0.5 E5/0.5 "
           "D5/0.5 E5/0.5 C5/1 r/0.5 A4/0.5 C5/0.5 D5/0.5 "
           "F5/0.5 E5/0.5 C5/0.5 A4/0.5 C5/1 F5/1 "
           "G5/1 F5/0.5 E5/0.5 D5/1 B4/1 "
           "A5/0.5 G5/0.5 E5/0.5 A5/0.5 C6/0.5 B5/0.5 A5/0.5 E5/0.5 "
           "G5/0.5 A5/0.5 E5/1 r/0.5 E5/0.5 G5/0.5 A5/0.5 "
           "F5/0.5 A5/0.5 C6/0.5 A5/0.5 F5/1 A5/1 "
           "G#5/1 B5/1 E5/1 G#4/1",
           0.5);
    const char* roots[] = {"A2", "A2", "F2", "G2", "A2", "A2", "F2", "E2"};
    for (int bar = 0; bar < 8; ++bar) {
        const std::string r = roots[bar];
        std::string up = r;
        // Raises the octave digit in the text, "A2" to "A3". This needs a root that ends in a
        // single digit below 9.
        up.back() = static_cast<char>(up.back() + 1);
        s.line(BASS, bar * 4.0, r + "/0.5 " + r + "/0.5 " + up + "/0.5 " + r + "/0.5 " + r + "/0.5 " + up + "/0.5 " + r +
                                    "/0.5 " + up + "/0.5",
               0.85);
    }
    const char* chords[] = {"A3+C4+E4", "A3+C4+E4", "F3+A3+C4", "G3+B3+D4",
                            "A3+C4+E4", "A3+C4+E4", "F3+A3+C4", "E3+G#3+B3"};
    for (int bar = 0; bar < 8; ++bar) s.line(PAD, bar * 4.0, std::string(chords[bar]) + "/4", 0.5);
    s.drums(KICK, 0, 8, "x...x...x...x.x.", 0.8);
    s.drums(SNARE, 0, 8, "....x.......x..o", 0.45);
    s.drums(HAT, 0, 8, "xoxoxoxoxoxoxoxo", 0.35);
    return s;
}

Song campaign_song() {
    Song s{"campaign_hub.mp3", 100, 32, true, {}};
    s.line(FLUTE, 0,
           "A5/2 C6/1 A5/1 G5/3 E5/1 F5/1.5 A5/0.5 D6/2 D6/1 C6/1 Bb5/2 "
           "A5/1 C6/1 F6/2 E6/2 G5/2 Bb5/1 D6/1 F6/1 D6/1 E6/3 C6/1",
           0.45);
    const char* roots[] = {"F2", "C3", "D3", "Bb2", "F2", "C3", "Bb2", "C3"};
    const char* chords[] = {"F3+A3+C4", "E3+G3+C4", "D3+F3+A3", "D3+F3+Bb3",
                            "F3+A3+C4", "E3+G3+C4", "D3+F3+Bb3", "E3+G3+C4"};
    for (int bar = 0; bar < 8; ++bar) {
        s.line(BASS, bar * 4.0, std::string(roots[bar]) + "/2 " + roots[bar] + "/2", 0.7);
        // Each chord fills its bar and its release overlaps the next one; the release of the last
        // bar wraps round to the first.
        s.line(PAD, bar * 4.0, std::string(chords[bar]) + "/4", 0.6);
    }
    s.drums(KICK, 0, 8, "x.......x.......", 0.5);
    s.drums(HAT, 0, 8, "o.o.o.o.o.o.o.o.", 0.3);
    return s;
}

Song victory_sting() {
    Song s{"victory_sting.wav", 120, 8, false, {}};
    // The pickup notes are 0.33 + 0.33 + 0.34, exactly one beat, so the G5 meets the chords, bass
    // and crash that enter at beat 1.
    s.line(BRASS, 0, "G4/0.33 C5/0.33 E5/0.34 G5/1 E5/0.5 G5/2.5", 0.7);
    s.line(BRASS, 1, "C4+E4/1 C4+E4/0.5 C4+E4+G4/2.5", 0.45);
    s.line(BASS, 0, "r/1 C3/1 G2/0.5 C3/2.5", 0.8);
    s.drums(SNARE, 0, 1, "xoxx", 0.6);
    s.line(CRASH, 1, "C4/1", 0.8);
    s.line(CRASH, 2.5, "C4/1", 0.6);
    return s;
}

Song defeat_sting() {
    Song s{"defeat_sting.wav", 90, 7, false, {}};
    s.line(BRASS, 0, "E4/1 D#4/1 D4/1 C#4/3", 0.6);
    // The chord changes at beat 3, together with the final C#4, the low A1 and the single kick.
    s.line(PAD, 0, "A3+C4/3 A2+E3+G3/3", 0.5);
    s.line(BASS, 0, "A2/3 A1/3", 0.7);
    s.line(KICK, 3, "C4/1", 0.5);
    return s;
}

Song fight_fanfare() {
    Song s{"fight_fanfare.wav", 140, 5, false, {}};
    s.line(BRASS, 0, "C5/0.25 C5/0.25 C5/0.25 G5/1.25 F5/0.25 G5/0.25 C6/2", 0.7);
    // Starts after the three quick C5 notes, which take 0.75 beats. Its last chord then falls at
    // 0.75 + 1.25 + 0.5 = 2.5, with the top C6 and the crash.
    s.line(BRASS, 0.75, "E4+G4/1.25 F4+A4/0.5 E4+G4+C5/2", 0.4);
    s.line(BASS, 0, "C3/0.25 C3/0.25 C3/0.25 C2/1.25 F2/0.5 C2/2", 0.8);
    s.drums(SNARE, 0, 1, "xxx.", 0.6);
    s.line(KICK, 0.75, "C4/1.25 C4/0.5 C4/1", 0.8);
    s.line(CRASH, 2.5, "C4/1", 0.8);
    return s;
}

struct Piece {
    const char* name;
    Song (*make)();
};

// These names label the jobs; the output name comes from the Song, so "campaign" writes
// campaign_hub.mp3.
const Piece PIECES[] = {
    {"menu", menu_song},         {"battle", battle_song},        {"campaign", campaign_song},
    {"victory", victory_sting}, {"defeat", defeat_sting},       {"fight_fanfare", fight_fanfare},
};

}  // namespace

void add_music_jobs(std::vector<Job>& jobs) {
    for (const Piece& p : PIECES) {
        // The notes are composed when the job runs, on its worker thread, and a false from the
        // save marks the job as failed.
        jobs.push_back({std::string("music ") + p.name, [p](const Context& ctx) {
                            const Song s = p.make();
                            const auto path = ctx.path(std::string("assets/audio/music/") + s.file);
                            // The file's name says how the track is stored.
                            if (std::string_view(s.file).ends_with(".mp3")) return save_mp3(path, render(s));
                            return save_wav(path, render(s));
                        }});
    }
}

}  // namespace zorps::assetgen
