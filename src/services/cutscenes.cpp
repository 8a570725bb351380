/*
 * Starts and stops a loading clip by running small scripts in the hosting page. play_loading notes
 * the time, and await_minimum later measures from it how long the curtain must still stay, so
 * play_loading has to come first for the wait to cover the clip. Outside the web build no script
 * is sent and the wait ends at once.
 */
#include "services/cutscenes.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/random.hpp"
#include "engine/page/page_scripts.hpp"
#include "engine/scene/awaitables.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

namespace {
constexpr const char* CLIP_OBJECT =
    "(typeof ZORPS_htmlCutscene!=='undefined'&&ZORPS_htmlCutscene)||(typeof window!=='undefined'&&"
    "window.ZORPS_htmlCutscene)";
}  // namespace

Cutscenes::Cutscenes() : Node(NAME) {}

std::int64_t Cutscenes::now_msec() const {
    if (_clock) return _clock();
    const SceneTree* t = tree();
    return t ? static_cast<std::int64_t>(t->now_msec()) : 0;
}

bool Cutscenes::is_web() const {
    SceneTree* t = tree();
    return t && t->extension<PageHost>().page().is_web();
}

void Cutscenes::page_eval(const std::string& script) {
    if (SceneTree* t = tree()) t->extension<PageHost>().page().eval(script);
}

std::string Cutscenes::play_script(int clip) {
    return std::string("(function(){try{var c=") + CLIP_OBJECT + ";if(c&&c.play){c.play(" + std::to_string(clip) +
           ");}}catch(e){}})();";
}

std::string Cutscenes::stop_script() {
    return std::string("(function(){try{var c=") + CLIP_OBJECT + ";if(c&&c.stop){c.stop();}}catch(e){}})();";
}

int Cutscenes::play_loading(int preferred) {
    // Never from a match's seeded generators: the clip must not shift their draws.
    int clip = preferred >= 0 ? preferred : cosmetic_random().randi_range(0, CLIP_COUNT - 1);
    // Holds a preferred clip within range: 7 becomes 2.
    clip = std::clamp(clip, 0, CLIP_COUNT - 1);
    _start_msec = now_msec();
    if (is_web()) page_eval(play_script(clip));
    return clip;
}

void Cutscenes::stop_loading() {
    if (is_web()) page_eval(stop_script());
}

Task<void> Cutscenes::await_minimum(double min_seconds) {
    if (!is_web()) co_return;
    // An infinite minimum would otherwise keep the caller waiting forever.
    if (!std::isfinite(min_seconds)) co_return;
    const double elapsed = static_cast<double>(now_msec() - _start_msec) / 1000.0;
    const double left = std::max(0.0, min_seconds - elapsed);
    // With a minimum of 9.5 s and 4 s gone, it waits 5.5 s; a rest of 0.05 s or less is skipped.
    if (left > 0.05) co_await wait_seconds(*tree(), left);
}

}  // namespace zorps
