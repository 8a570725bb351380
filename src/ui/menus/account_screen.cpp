/*
 * Shows the account state and runs log-in, sign-up and browser sign-in as coroutines started from
 * button handlers. Each one fetches the API service, sets a progress text, awaits the reply and
 * then shows either the signed-in state or an error. Browser sign-in goes on with a timed loop
 * that starts single polls. _code and _poll_generation are shared by these tasks and decide
 * whether a loop or a late reply still counts.
 */
#include "ui/menus/account_screen.hpp"

#include <cstdio>
#include <memory>

#include "engine/core/strings.hpp"
#include "engine/input/input_map.hpp"
#include "engine/platform/url_opener.hpp"
#include "engine/scene/awaitables.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/zorps_api.hpp"
#include "ui/menus/centred_panel.hpp"
#include "ui/zorps_theme.hpp"

namespace zorps {

namespace {

constexpr const char* SIGNED_OUT_TEXT = "Not signed in. Use email or Google (opens browser; game polls for completion).";

LineEdit* add_field(VBoxContainer& column, const char* name, const char* placeholder) {
    auto* field = column.add_child(std::make_unique<LineEdit>(name));
    field->set_placeholder(placeholder);
    field->set_custom_minimum_size({520.0, 40.0});
    return field;
}

}  // namespace

AccountScreen::AccountScreen() : Control("AccountScreen") {
    VBoxContainer* column = CentredPanel::build(*this, "ACCOUNT").column;
    // The column owns the widgets; the members are plain pointers to them, valid as long as those
    // children exist.
    _status = column->add_child(std::make_unique<Label>(SIGNED_OUT_TEXT, "Status"));
    _status->set_custom_minimum_size({520.0, 0.0});
    _status->set_autowrap(true);
    _name = add_field(*column, "DisplayName", "Display name (signup)");
    _email = add_field(*column, "Email", "Email");
    _password = add_field(*column, "Password", "Password");
    _password->set_secret(true);

    auto* row = column->add_child(std::make_unique<HBoxContainer>("Buttons"));
    _login = row->add_child(std::make_unique<Button>("Log in", "LogIn"));
    _signup = row->add_child(std::make_unique<Button>("Sign up", "SignUp"));
    _browser = row->add_child(std::make_unique<Button>("Google sign-in", "BrowserSignIn"));
    _logout = row->add_child(std::make_unique<Button>("Log out", "LogOut"));
    _back = column->add_child(std::make_unique<Button>("Back", "Back"));

    _login->pressed.connect(handle(), [this] {
        _click();
        start(_log_in());
    });
    _signup->pressed.connect(handle(), [this] {
        _click();
        start(_sign_up());
    });
    _browser->pressed.connect(handle(), [this] {
        _click();
        start(_browser_sign_in());
    });
    _logout->pressed.connect(handle(), [this] {
        if (ZorpsAPI* api = services::zorps_api(*this)) api->clear_auth();
        _set_status(SIGNED_OUT_TEXT);
    });
    _back->pressed.connect(handle(), [this] {
        _click();
        if (Game* game = services::game(*this)) game->open_main_menu();
    });
}

void AccountScreen::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<AccountScreen>(); });
}

void AccountScreen::enter_tree() {
    Control::enter_tree();
    set_theme(ZorpsTheme::make_theme());
    ZorpsTheme::apply_large_buttons(*this, 48.0);
    // Focus is left to the first process call, which clears the flag, so it is set once per entry
    // into the tree.
    _focus_pending = true;
}

void AccountScreen::ready() {
    if (ZorpsAPI* api = services::zorps_api(*this))
        api->auth_changed.connect(handle(), [this](const UserRecord&) { _refresh_status(); });
    // Shows what is known locally at once; _check_me then asks the server and refreshes the text
    // when the reply is in.
    _refresh_status();
    start(_check_me());
}

void AccountScreen::process(double) {
    if (!_focus_pending) return;
    _focus_pending = false;
    ZorpsTheme::focus_first_button(*this);
}

void AccountScreen::unhandled_input(const InputEvent& event) {
    if (tree() == nullptr || !tree()->extension<InputMap>().event_is_action_pressed(event, "ui_cancel")) return;
    // The event is marked as handled before the back signal, because that signal opens the main
    // menu and this screen may lose its tree. Emitting the button's own signal gives cancel the
    // same click and route as a tap.
    tree()->set_input_as_handled();
    _back->pressed.emit();
}

const std::string& AccountScreen::status_text() const { return _status->text(); }

void AccountScreen::_set_status(const std::string& text) { _status->set_text(text); }

void AccountScreen::_click() {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx("ui_click");
}

void AccountScreen::_refresh_status() {
    const ZorpsAPI* api = services::zorps_api(*this);
    if (!api || !api->is_logged_in()) return _set_status(SIGNED_OUT_TEXT);
    char buf[1024];
    // snprintf cuts the text at the buffer's size, so very long names are shortened rather than
    // overrunning it.
    std::snprintf(buf, sizeof buf, "Signed in as %s <%s>\nRole: %s", api->user.display_name().c_str(),
                  api->user.email().c_str(), api->user.role().c_str());
    _set_status(buf);
}

Task<void> AccountScreen::_check_me() {
    ZorpsAPI* api = services::zorps_api(*this);
    if (!api) co_return;
    // The result is not looked at: _refresh_status reads the login state from the API whether the
    // call worked or not.
    co_await api->refresh_me();
    _refresh_status();
}

Task<void> AccountScreen::_log_in() {
    ZorpsAPI* api = services::zorps_api(*this);
    if (!api) co_return;
    _set_status("Logging in…");
    // The e-mail is trimmed because stray spaces are easily typed or pasted around it; the
    // password is sent exactly as entered.
    const ApiResult r = co_await api->login(trim_whitespace(_email->text()), _password->text());
    if (r.ok()) {
        _refresh_status();
    } else {
        _set_status(r.error_or("Login failed"));
    }
}

Task<void> AccountScreen::_sign_up() {
    ZorpsAPI* api = services::zorps_api(*this);
    if (!api) co_return;
    _set_status("Creating account…");
    const ApiResult r =
        co_await api->register_account(trim_whitespace(_email->text()), _password->text(),
                                       trim_whitespace(_name->text()));
    if (r.ok()) {
        _refresh_status();
    } else {
        _set_status(r.error_or("Signup failed"));
    }
}

Task<void> AccountScreen::_browser_sign_in() {
    ZorpsAPI* api = services::zorps_api(*this);
    if (!api) co_return;
    _set_status("Starting Google sign-in…");
    const ApiResult r = co_await api->start_google_session();
    if (!r.ok()) {
        _set_status(r.error_or("Google unavailable"));
        co_return;
    }
    const auto& code = r["code"];
    const auto& url = r["auth_url"];
    // A reply without a text code leaves _code empty, and the loop started below then ends at its
    // first tick without polling.
    _code = code.is_string() ? code.get<std::string>() : std::string();
    if (url.is_string() && !url.get_ref<const std::string&>().empty() && tree())
        tree()->extension<UrlOpener>().open(url.get<std::string>());
    _set_status("Complete Google sign-in in the browser (code " + _code + ")…");
    start(_poll_loop(_code));
}

// Takes the code by value, since the coroutine outlives the call and _code can be cleared or
// replaced while it waits.
Task<void> AccountScreen::_poll_loop(std::string code) {
    // Raising the counter retires any older loop: if that one started as 1 and this one makes it
    // 2, the older sees the mismatch after its next wait and returns.
    const int generation = ++_poll_generation;
    double waited = 0.0;
    while (tree()) {
        co_await wait_seconds(*tree(), POLL_EVERY_SEC);
        waited += POLL_EVERY_SEC;
        // Checked after the wait, because sign-in may have finished, expired or been started again
        // in the meantime.
        if (generation != _poll_generation || _code.empty()) co_return;
        // With a tick of 2 s and a limit of 300 s, the ticks at 2 to 300 s each poll, 150 in all,
        // and the one at 302 s gives up.
        if (waited > POLL_LIMIT_SEC) {
            _stop_polling();
            _set_status("Google sign-in timed out — try again.");
            co_return;
        }
        // A tick polls even while an earlier poll still waits for its reply.
        start(_poll_once(code));
    }
}

Task<void> AccountScreen::_poll_once(std::string code) {
    ZorpsAPI* api = services::zorps_api(*this);
    if (!api) co_return;
    const ApiResult r = co_await api->poll_google_session(code);
    if (code != _code) co_return;  // an answer for a sign-in that has ended
    // Only "done" and "expired" end the sign-in. Any other status, or a reply without one, changes
    // nothing and leaves the next try to the loop.
    const auto& status = r["status"];
    const std::string s = status.is_string() ? status.get<std::string>() : std::string();
    if (s == "done" && r.ok()) {
        // Polling stops before the session is accepted. Polls can overlap, and clearing _code
        // first makes a second "done" for the same code fail the comparison above, so the session
        // is taken once.
        _stop_polling();
        if (r.has("token")) api->accept_session(r.data);
        _refresh_status();
    } else if (s == "expired") {
        _stop_polling();
        _set_status("Google session expired — try again.");
    }
}

// Clearing the code turns away replies still on their way; raising the generation ends the loop at
// its next tick.
void AccountScreen::_stop_polling() {
    _code.clear();
    ++_poll_generation;
}

}  // namespace zorps
