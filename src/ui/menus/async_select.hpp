#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/task.hpp"
#include "engine/core/vec2.hpp"
#include "engine/ui/control.hpp"
#include "modes/match_terms_record.hpp"

namespace zorps {

class Button;
class CheckButton;
class Label;
class LineEdit;
class OptionButton;
class PanelContainer;
class VBoxContainer;

// Async Play: the signed-in user's asynchronous matches, the terms offered to an opponent, a new
// one-against-one match, and joining by invite code after agreeing to the match's terms. Every
// wait is a task of the screen, so a reply that arrives after the screen was left is never seen.
class AsyncSelect : public Control {
public:
    // The panel as wide as the window allows; its texts wrap to it.
    static constexpr Vec2 PANEL_SIZE{800.0, 0.0};
    static constexpr const char* SCENE_PATH = "scenes/menus/async_select";

    AsyncSelect();
    static void register_screen();

    void enter_tree() override;
    void ready() override;
    void process(double dt) override;
    void unhandled_input(const InputEvent& event) override;

    // The terms the controls offer now.
    MatchTermsRecord current_terms() const;
    // The config a new match is created with, drawn from a generator seeded at `seed`.
    nlohmann::json make_config(std::uint64_t seed) const;

    const std::string& status_text() const;
    const std::string& terms_text() const;
    const std::string& pending_invite() const { return _pending_invite; }
    bool dialog_open() const;
    const std::string& dialog_body() const;
    OptionButton* scheme_choice() const { return _scheme; }
    OptionButton* power_choice() const { return _power; }
    CheckButton* sudden_death_toggle() const { return _sudden_death; }
    LineEdit* invite_field() const { return _invite; }
    Button* create_button() const { return _create; }
    Button* join_button() const { return _join; }
    Button* refresh_button() const { return _refresh; }
    Button* back_button() const { return _back; }
    Button* agree_button() const { return _agree; }
    Button* cancel_button() const { return _cancel; }
    VBoxContainer* match_list() const { return _list; }

private:
    void _load_defaults();
    void _refresh_terms_line();
    void _set_status(const std::string& text);
    void _click();
    // After a create or join the status keeps its news (the invite code) unless the list fails.
    Task<void> _refresh_list(bool keep_status = false);
    Task<void> _create_match();
    Task<void> _look_up();
    Task<void> _join_agreed();
    void _close_dialog();

    Label* _status = nullptr;
    OptionButton* _scheme = nullptr;
    OptionButton* _power = nullptr;
    CheckButton* _sudden_death = nullptr;
    Label* _terms = nullptr;
    Button* _create = nullptr;
    LineEdit* _invite = nullptr;
    Button* _join = nullptr;
    Button* _refresh = nullptr;
    VBoxContainer* _list = nullptr;
    Button* _back = nullptr;
    PanelContainer* _dialog = nullptr;
    Label* _dialog_body = nullptr;
    Button* _agree = nullptr;
    Button* _cancel = nullptr;
    std::string _pending_invite;
    bool _focus_pending = false;
};

}  // namespace zorps
