/*
 * Picks what a creature says on an event: a random line of text and, separately, a random voice
 * key. Both go through one table that ties an event name to its lines and its number of voices.
 * They are two independent draws, so the text and the voice of one event need not belong together.
 */
#include "services/teams.hpp"

#include "engine/core/random.hpp"

#include <span>

namespace zorps {

namespace {

// Lines can be added or removed without touching a count, because the table's span takes its
// length from the array.
constexpr std::string_view HURT[] = {
    "Ow, my membrane!",           "I say, that smarts!",       "Steady on, old bean!",
    "Right in the nucleus!",      "Blimey, that stung!",       "Mind the cytoplasm!",
    "Ruddy cheek!",               "That's torn my cell wall!", "Good grief, my flagellum!",
    "Oof, not the mitochondria!", "Dash it all, that hurt!",   "Most ungentlemanly!",
    "I'll need a plaster for that!", "Crikey, I'm leaking!",   "Frightfully rude, that!",
};

constexpr std::string_view FIRE[] = {
    "Tally-ho!",                "Have a whiff of this!",       "Special delivery, chaps!",
    "One lump or two?",         "Straight from the lab!",      "Catch this, you rotter!",
    "Fresh out of the incubator!", "Take that, you blighter!", "Pip pip, here it comes!",
    "Sterilise this!",          "A little something for you!", "With my compliments!",
    "Bottoms up!",              "Chocks away!",                "Splendid shot incoming!",
    "Do duck, old sport!",      "Culture shock!",              "Rather spiffing, this one!",
};

constexpr std::string_view DROWN[] = {
    "Help, I can't swim!",   "Fetch a lifebuoy!",      "I've gone all soggy!",
    "Glub... oh, bother!",   "Not the briny deep!",    "Too much water, chaps!",
    "Someone pull the plug!", "I'm being diluted!",    "Call the coastguard!",
};

constexpr std::string_view DEATH[] = {
    "Tell Mother I was brave!", "Cheerio, chaps!",        "Jolly good innings...",
    "Off to the autoclave!",    "Back to the petri dish...", "Rather a poor show!",
    "So long, old friends!",    "Mind my specimens!",     "Ta-ta for now!",
    "Hardly cricket, that!",    "Bury me in agar!",       "My culture lives on!",
    "Well, that's torn it!",    "Goodbye, cruel lab!",
};

constexpr std::string_view VICTORY[] = {
    "Hip hip hooray!",        "Tea and medals all round!", "Top-hole, chaps!",
    "A triumph of science!",  "Jolly well done, us!",      "Crumpets for everyone!",
    "The lab is ours!",       "What a splendid rout!",     "Three cheers for the colony!",
    "Absolutely smashing!",
};

constexpr std::string_view MISS[] = {
    "The wind took it!",        "Meant to do that!",             "Merely a warning shot!",
    "Sun in my eyes!",          "Sighting round, old chap!",     "Instruments need calibrating!",
    "Just testing the range!",  "Blasted draught!",              "My spectacles fogged up!",
    "A controlled experiment!",
};

constexpr std::string_view READY[] = {
    "Right-ho, my turn!",  "Onwards, chaps!",         "Lab coats on, lads!",
    "Stiff upper lip!",    "Let's have at them!",     "Jolly good, off we go!",
    "Look lively, colony!", "For king and colony!",   "Chin up, forward march!",
};

struct SpeechEvent {
    // Matched exactly, case included, and also built into the voice key, so renaming an event
    // changes the keys asked for.
    std::string_view event;
    // A view of one of the arrays above, which last as long as the program.
    std::span<const std::string_view> lines;
    // The highest number a voice key may end in. It is set by hand and is not the number of lines:
    // "hurt" has 15 lines and 10 voices.
    int voice_count;
};

// The one bank, "british_lab".
constexpr SpeechEvent BRITISH_LAB[] = {
    {"hurt", HURT, 10},   {"fire", FIRE, 12}, {"drown", DROWN, 6}, {"death", DEATH, 10},
    {"victory", VICTORY, 8}, {"miss", MISS, 6}, {"ready", READY, 6},
};

// The bank name is ignored, so each bank, known or not, gets these lines. An unknown event gives
// null, which both callers handle.
const SpeechEvent* find_event(std::string_view /*bank*/, std::string_view event) {
    for (const SpeechEvent& e : BRITISH_LAB) {
        if (e.event == event) return &e;
    }
    return nullptr;
}

}  // namespace

std::string Teams::speech_line(std::string_view bank, std::string_view event) {
    const SpeechEvent* e = find_event(bank, event);
    // An unknown event gives a visible "..." rather than an empty text. The check for no lines
    // also keeps the draw below from getting the range 0 to -1.
    if (!e || e->lines.empty()) return "...";
    // Both ends can be drawn, hence the minus one: 15 lines give 0 to 14. Nothing remembers the
    // last pick, so a line may come twice in a row.
    const int pick = cosmetic_random().randi_range(0, static_cast<int>(e->lines.size()) - 1);
    return std::string(e->lines[static_cast<std::size_t>(pick)]);
}

// Unlike the text, a missing voice is an empty key, which the caller can test for.
std::string Teams::speech_voice_key(std::string_view bank, std::string_view event) {
    const SpeechEvent* e = find_event(bank, event);
    if (!e || e->voice_count <= 0) return "";
    // Voices count from 1, so "hurt" gives "voice_hurt_1" up to "voice_hurt_10".
    const int n = cosmetic_random().randi_range(1, e->voice_count);
    return "voice_" + std::string(e->event) + "_" + std::to_string(n);
}

}  // namespace zorps
