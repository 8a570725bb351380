#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene/node.hpp"
#include "engine/scene/task.hpp"

namespace zorps {

// Node "Cutscenes": the loading curtain. In the web build it asks the hosting page to show one
// of three loading clips while a match is built and to take it away; elsewhere it only notes
// when a clip would have started.
class Cutscenes : public Node {
public:
    static constexpr const char* NAME = "Cutscenes";
    static constexpr int CLIP_COUNT = 3;
    static constexpr double MATCH_HOLD_SEC = 9.5;

    Cutscenes();

    // The clip played: `preferred` when 0 or more (held to 0..2), else a random one.
    int play_loading(int preferred = -1);
    void stop_loading();
    // In the web build, waits until `min_seconds` have passed since the last play_loading (since
    // the program started before any); elsewhere returns at once.
    Task<void> await_minimum(double min_seconds = MATCH_HOLD_SEC);

    std::int64_t last_start_msec() const { return _start_msec; }
    // Milliseconds since the program started; the tree's clock unless a test sets its own.
    void set_clock(std::function<std::int64_t()> clock) { _clock = std::move(clock); }
    std::int64_t now_msec() const;

    static std::string play_script(int clip);
    static std::string stop_script();

private:
    bool is_web() const;
    void page_eval(const std::string& script);

    std::int64_t _start_msec = 0;
    std::function<std::int64_t()> _clock;
};

}  // namespace zorps
