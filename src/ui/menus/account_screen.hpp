#pragma once

#include <string>

#include "engine/scene/task.hpp"
#include "engine/ui/control.hpp"

namespace zorps {

class Button;
class Label;
class LineEdit;
struct ApiResult;

// Account: sign up, log in with e-mail and password, sign in through the browser, see who is
// signed in, log out. All the work is ZorpsAPI's; the screen shows its state and forwards input.
// Replies that arrive after the screen was left are never seen: every wait is a task of the screen.
class AccountScreen : public Control {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/account";
    static constexpr double POLL_EVERY_SEC = 2.0;
    // A browser sign-in nobody completes stops being polled after this long.
    static constexpr double POLL_LIMIT_SEC = 300.0;

    AccountScreen();
    static void register_screen();

    void enter_tree() override;
    void ready() override;
    void process(double dt) override;
    void unhandled_input(const InputEvent& event) override;

    const std::string& status_text() const;
    const std::string& pending_code() const { return _code; }
    LineEdit* name_field() const { return _name; }
    LineEdit* email_field() const { return _email; }
    LineEdit* password_field() const { return _password; }
    Button* login_button() const { return _login; }
    Button* signup_button() const { return _signup; }
    Button* browser_button() const { return _browser; }
    Button* logout_button() const { return _logout; }
    Button* back_button() const { return _back; }

private:
    void _refresh_status();
    void _set_status(const std::string& text);
    void _click();
    Task<void> _check_me();
    Task<void> _log_in();
    Task<void> _sign_up();
    Task<void> _browser_sign_in();
    Task<void> _poll_loop(std::string code);
    Task<void> _poll_once(std::string code);
    void _stop_polling();

    Label* _status = nullptr;
    LineEdit* _name = nullptr;
    LineEdit* _email = nullptr;
    LineEdit* _password = nullptr;
    Button* _login = nullptr;
    Button* _signup = nullptr;
    Button* _browser = nullptr;
    Button* _logout = nullptr;
    Button* _back = nullptr;
    std::string _code;
    int _poll_generation = 0;  // a new browser sign-in ends the loop of the previous one
    bool _focus_pending = false;
};

}  // namespace zorps
