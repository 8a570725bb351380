/*
 * Builds the asynchronous match screen and runs its service calls as coroutines. The constructor
 * lays out the controls with a hidden agreement dialog over them, and ready() fills the choices
 * before it asks for the match list. Creating a match reads the controls through current_terms().
 * Joining takes two steps that share _pending_invite: _look_up() shows the terms of a match and
 * keeps its code, then _join_agreed() takes that code and joins. After a successful create or join
 * the list is fetched again while the status keeps its message.
 */
#include "ui/menus/async_select.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "engine/core/random.hpp"
#include "engine/core/strings.hpp"
#include "engine/input/input_map.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/v_box_container.hpp"
#include "modes/match_terms.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/settings.hpp"
#include "services/zorps_api.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/maps/map_themes.hpp"
#include "ui/menus/centred_panel.hpp"
#include "ui/menus/options_screen.hpp"
#include "ui/zorps_theme.hpp"

namespace zorps {

namespace {

using json = nlohmann::json;

// Works byte by byte. The cast to unsigned char is needed because toupper() is undefined for
// negative values, which a plain char may hold outside ASCII.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A missing key, a null or a parent that is no object gives the fallback. Strings come back
// without quotes, which dump() would add, and other types come back as their JSON text, so a
// turn_index of 3 reads "3".
std::string text_or(const json& obj, const char* key, const std::string& fallback) {
    if (!obj.is_object()) return fallback;
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Returns a reference into `obj`, which must outlive it, or to one static empty object. As a
// failed lookup still gives an object, calls can be nested, "match" and then "config", with no
// check in between.
const json& object_or_empty(const json& obj, const char* key) {
    static const json empty = json::object();
    if (!obj.is_object()) return empty;
    const auto it = obj.find(key);
    return it != obj.end() && it->is_object() ? *it : empty;
}

}  // namespace

AsyncSelect::AsyncSelect() : Control("AsyncSelect") {
    VBoxContainer* column = CentredPanel::build(*this, "ASYNC MATCHES", false, PANEL_SIZE).column;
    _status = column->add_child(std::make_unique<Label>("", "Status"));
    _status->set_autowrap(true);
    column->add_child(std::make_unique<Label>("Match terms (offered to opponent — change or keep defaults)", "TermsHeading"));

    auto* terms_row = column->add_child(std::make_unique<HBoxContainer>("TermsControls"));
    _scheme = terms_row->add_child(std::make_unique<OptionButton>("Scheme"));
    _power = terms_row->add_child(std::make_unique<OptionButton>("Power"));
    // The item text doubles as the key: current_terms() hands it back to preset_values(). The
    // order matters too, since _load_defaults() selects by preset index.
    for (const std::string& name : MatchTerms::power_preset_names()) _power->add_item(name);
    _sudden_death = terms_row->add_child(std::make_unique<CheckButton>("Sudden death", "SuddenDeath"));
    _sudden_death->set_pressed(true, false);
    _terms = column->add_child(std::make_unique<Label>("", "Terms"));
    _terms->set_autowrap(true);

    auto* actions = column->add_child(std::make_unique<HBoxContainer>("Actions"));
    _create = actions->add_child(std::make_unique<Button>("Create 1v1", "Create"));
    _invite = actions->add_child(std::make_unique<LineEdit>("Invite"));
    _invite->set_placeholder("Invite code");
    _invite->set_custom_minimum_size({220.0, 40.0});
    _join = actions->add_child(std::make_unique<Button>("Join", "Join"));
    _refresh = actions->add_child(std::make_unique<Button>("Refresh", "Refresh"));

    auto* scroll = column->add_child(std::make_unique<ScrollContainer>("Matches"));
    // A row names the uid, the terms and the invite: wider than the panel, it scrolls sideways
    // rather than widening the panel past the screen.
    scroll->set_custom_minimum_size({0.0, 260.0});
    _list = scroll->add_child(std::make_unique<VBoxContainer>("Rows"));
    _list->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    _back = column->add_child(std::make_unique<Button>("Back", "Back"));

    // The layer covers the whole screen even while the dialog is hidden, so it must ignore the
    // mouse or it would stand between the pointer and the controls beneath.
    auto* over = add_child(std::make_unique<CenterContainer>("DialogLayer"));
    over->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    over->set_mouse_filter(MouseFilter::IGNORE);
    _dialog = over->add_child(std::make_unique<PanelContainer>("AgreeDialog"));
    auto* box = _dialog->add_child(std::make_unique<VBoxContainer>("Column"));
    box->add_child(std::make_unique<Label>("Agree to match terms?", "Title"));
    _dialog_body = box->add_child(std::make_unique<Label>("", "Body"));
    _dialog_body->set_custom_minimum_size({520.0, 0.0});
    _dialog_body->set_autowrap(true);
    auto* buttons = box->add_child(std::make_unique<HBoxContainer>("Buttons"));
    _agree = buttons->add_child(std::make_unique<Button>("Agree & join", "Agree"));
    _cancel = buttons->add_child(std::make_unique<Button>("Cancel", "Cancel"));
    _dialog->set_visible(false);

    // Each of the three term controls rewrites the offer line, so the text follows what
    // current_terms() would return.
    _scheme->item_selected.connect(handle(), [this](int) { _refresh_terms_line(); });
    _power->item_selected.connect(handle(), [this](int) { _refresh_terms_line(); });
    _sudden_death->toggled.connect(handle(), [this](bool) { _refresh_terms_line(); });
    _create->pressed.connect(handle(), [this] { start(_create_match()); });
    _join->pressed.connect(handle(), [this] { start(_look_up()); });
    _refresh->pressed.connect(handle(), [this] { start(_refresh_list()); });
    _agree->pressed.connect(handle(), [this] { start(_join_agreed()); });
    _cancel->pressed.connect(handle(), [this] { _close_dialog(); });
    _back->pressed.connect(handle(), [this] {
        _click();
        if (Game* game = services::game(*this)) game->open_main_menu();
    });
}

void AsyncSelect::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<AsyncSelect>(); });
}

// Theme and button sizes are applied to the controls built so far. Match rows come later and are
// sized in _refresh_list(). Focus waits for the next process() call.
void AsyncSelect::enter_tree() {
    Control::enter_tree();
    set_theme(ZorpsTheme::make_theme());
    ZorpsTheme::apply_large_buttons(*this, 48.0);
    _focus_pending = true;
}

// The choices must be filled and selected before the terms line is written, because that line is
// read back from the controls. A user who is not signed in still gets the filled controls, but no
// list is requested.
void AsyncSelect::ready() {
    _load_defaults();
    _refresh_terms_line();
    const ZorpsAPI* api = services::zorps_api(*this);
    if (api == nullptr || !api->is_logged_in()) {
        _set_status("Sign in on Account first.");
        return;
    }
    start(_refresh_list());
}

void AsyncSelect::process(double) {
    if (!_focus_pending) return;
    _focus_pending = false;
    ZorpsTheme::focus_first_button(*this);
}

// Cancel peels off one layer at a time: with the dialog open it closes the dialog, and the next
// press leaves the screen. Leaving emits the Back button's own signal, so the click sound and the
// way to the main menu stay in one place.
void AsyncSelect::unhandled_input(const InputEvent& event) {
    if (tree() == nullptr || !tree()->extension<InputMap>().event_is_action_pressed(event, "ui_cancel")) return;
    tree()->set_input_as_handled();
    if (dialog_open()) return _close_dialog();
    _back->pressed.emit();
}

// Items are added in the order of SCHEME_CHOICES, so an item's index is also its index in that
// array; current_terms() depends on this. Without the Schemes service the ids themselves serve as
// names.
void AsyncSelect::_load_defaults() {
    const Schemes* schemes = services::schemes(*this);
    for (int i = 0; i < 4; ++i) {
        const char* id = OptionsScreen::SCHEME_CHOICES[i];
        _scheme->add_item(schemes != nullptr ? schemes->get_scheme(id).display_name : id, i);
    }
    const Settings* settings = services::settings(*this);
    // The first scheme stays selected when there are no settings or the saved id is not among the
    // four choices.
    int scheme_index = 0;
    int power_index = MatchTerms::nearest_preset_index(1.0, 1.15);
    if (settings != nullptr) {
        const MatchTermsRecord saved = MatchTerms::from_settings(*settings);
        for (int i = 0; i < 4; ++i)
            if (saved.scheme_id == OptionsScreen::SCHEME_CHOICES[i]) scheme_index = i;
        // Saved scales need not equal a preset, so the nearest one is selected. What the screen
        // then offers are that preset's scales, not the saved numbers.
        power_index = MatchTerms::nearest_preset_index(saved.damage_scale, saved.blast_scale);
    }
    _scheme->select(scheme_index);
    _power->select(power_index);
    _sudden_death->set_pressed(MatchTerms::defaults().sudden_death, false);
}

// Starts from the saved settings, or the defaults without them, so that fields with no control
// here, such as zorp_health, still carry a value. The controls then overwrite scheme, scales and
// sudden death, and normalize() runs last so that it sees the final mix.
MatchTermsRecord AsyncSelect::current_terms() const {
    const Settings* settings = services::settings(*this);
    MatchTermsRecord terms = settings != nullptr ? MatchTerms::from_settings(*settings) : MatchTerms::defaults();
    const int s = _scheme->selected();
    // An index outside 0 to 3, as when nothing is selected, falls back to "intermediate".
    terms.scheme_id = s >= 0 && s < 4 ? OptionsScreen::SCHEME_CHOICES[s] : "intermediate";
    const int p = _power->selected();
    const PowerScales scales = MatchTerms::preset_values(p >= 0 ? _power->item_text(p) : "Standard");
    terms.damage_scale = scales.damage_scale;
    terms.blast_scale = scales.blast_scale;
    terms.sudden_death = _sudden_death->is_pressed();
    return MatchTerms::normalize(terms);
}

// One generator supplies seed, theme and weather in that order, so the same source, controls,
// settings and theme list repeat the same config. An extra draw placed between them would change
// what follows it.
json AsyncSelect::make_config(std::uint64_t seed_source) const {
    const MatchTermsRecord terms = current_terms();
    RandomNumberGenerator rng(seed_source);
    const std::uint32_t seed = rng.randi();
    std::vector<std::string> themes = MapThemes::theme_ids();
    // The theme is drawn as an index, so the list is sorted to keep the result independent of the
    // order theme_ids() returns. With three themes the draw runs from 0 to 2; an empty list takes
    // "classic" and uses no draw.
    std::sort(themes.begin(), themes.end());
    const std::string theme = themes.empty() ? "classic" : themes[static_cast<std::size_t>(rng.randi_range(0, static_cast<int>(themes.size()) - 1))];
    const std::string weather = MapLayouts::pick_weather(rng);
    // The layout follows from the match seed itself and not from a further draw of `rng`.
    const LayoutRecord& layout = MapLayouts::pick_from_seed(seed);
    json terms_json;
    to_json(terms_json, terms);
    // The terms go out twice, as single keys and as a whole under "terms". Both come from the same
    // normalized record, so a field changed in one place must be changed in the other.
    return json{{"seed", seed},
                {"scheme_id", terms.scheme_id.empty() ? std::string("intermediate") : terms.scheme_id},
                {"map_theme", theme},
                {"layout_id", layout.id.empty() ? std::string("twin_shores") : layout.id},
                {"weather", weather},
                {"damage_scale", terms.damage_scale},
                {"blast_scale", terms.blast_scale},
                {"sudden_death", terms.sudden_death},
                {"zorp_health", terms.zorp_health},
                {"terms", terms_json}};
}

const std::string& AsyncSelect::status_text() const { return _status->text(); }
const std::string& AsyncSelect::terms_text() const { return _terms->text(); }
bool AsyncSelect::dialog_open() const { return _dialog->visible(); }
const std::string& AsyncSelect::dialog_body() const { return _dialog_body->text(); }

void AsyncSelect::_refresh_terms_line() {
    const Schemes* schemes = services::schemes(*this);
    const MatchTermsRecord terms = current_terms();
    _terms->set_text("Offering: " + (schemes != nullptr ? MatchTerms::summary(terms, *schemes) : terms.scheme_id));
}

void AsyncSelect::_set_status(const std::string& text) { _status->set_text(text); }

void AsyncSelect::_click() {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx("ui_click");
}

// With `keep_status` neither the loading text nor the count is written, but an error still
// replaces the status.
Task<void> AsyncSelect::_refresh_list(bool keep_status) {
    ZorpsAPI* api = services::zorps_api(*this);
    if (api == nullptr) co_return;
    if (!keep_status) _set_status("Loading…");
    const ApiResult r = co_await api->list_matches();
    // Old rows stay on screen during the wait and go once a reply is in, even a failed one, which
    // leaves the list empty. Clearing and refilling happen without another wait in between, so two
    // overlapping refreshes do not mix their rows.
    for (const auto& row : _list->children()) row->queue_free();
    if (!r.ok()) {
        _set_status(r.error_or("Could not load matches"));
        co_return;
    }
    // Anything but an array counts as no matches. The conditional yields a temporary json value,
    // and binding it to a const reference keeps it alive for the rest of the coroutine.
    const json& matches = r["matches"].is_array() ? r["matches"] : json::array();
    char line[64];
    std::snprintf(line, sizeof line, "%d match(es)", static_cast<int>(matches.size()));
    if (!keep_status) _set_status(line);
    const Schemes* schemes = services::schemes(*this);
    for (const json& m : matches) {
        if (!m.is_object()) continue;
        const MatchTermsRecord terms = MatchTerms::merge_from_config(object_or_empty(m, "config"));
        const std::string uid = text_or(m, "uid", "");
        const std::string text = uid + " · " + text_or(m, "status", "") + " · turn " + text_or(m, "turn_index", "0") +
                                 " · " + (schemes != nullptr ? MatchTerms::summary(terms, *schemes) : terms.scheme_id) +
                                 " · invite " + text_or(m, "invite_code", "");
        auto* row = _list->add_child(std::make_unique<Button>(text, "Row"));
        row->set_alignment(HAlign::LEFT);
        // `uid` is captured by value because the handler runs long after the loop and the reply
        // are gone.
        row->pressed.connect(handle(), [this, uid] {
            _click();
            if (Game* game = services::game(*this)) game->start_async_match(uid);
        });
    }
    ZorpsTheme::apply_large_buttons(*_list, 48.0);
}

// The offered terms are saved as the new defaults before the request, so they are remembered even
// when the create fails or there is no API service.
Task<void> AsyncSelect::_create_match() {
    ZorpsAPI* api = services::zorps_api(*this);
    _click();
    _set_status("Creating…");
    const MatchTermsRecord terms = current_terms();
    if (Settings* settings = services::settings(*this)) {
        settings->default_scheme_id = terms.scheme_id;
        settings->default_damage_scale = terms.damage_scale;
        settings->default_blast_scale = terms.blast_scale;
        settings->save_settings();
    }
    if (api == nullptr) co_return;
    RandomNumberGenerator seeder;
    seeder.randomize();
    // Two 32-bit draws fill the 64-bit source: 1 and 2 as high and low halves give
    // 0x0000000100000002. There is no wait since `terms` was read, so make_config() sees the same
    // controls that were just saved.
    const ApiResult r = co_await api->create_match(make_config((static_cast<std::uint64_t>(seeder.randi()) << 32) | seeder.randi()));
    if (!r.ok()) {
        _set_status(r.error_or("Create failed"));
        co_return;
    }
    _set_status("Created. Invite: " + text_or(object_or_empty(r.data, "match"), "invite_code", "") +
                " — opponent must agree to terms to join.");
    start(_refresh_list(true));
}

Task<void> AsyncSelect::_look_up() {
    _click();
    // The code is trimmed and put in capitals before use, so " ab12 " is looked up as "AB12".
    // Input of nothing but blanks ends below without a request.
    const std::string code = upper(trim_whitespace(_invite->text()));
    if (code.empty()) {
        _set_status("Enter an invite code.");
        co_return;
    }
    ZorpsAPI* api = services::zorps_api(*this);
    if (api == nullptr) co_return;
    _set_status("Looking up match terms…");
    const ApiResult r = co_await api->peek_match(code);
    if (!r.ok()) {
        _set_status(r.error_or("Match not found"));
        co_return;
    }
    const MatchTermsRecord terms = MatchTerms::merge_from_config(object_or_empty(object_or_empty(r.data, "match"), "config"));
    const Schemes* schemes = services::schemes(*this);
    // The code is kept only after the lookup succeeded, and it is the normalized one rather than
    // the field's text, so editing the field while the dialog is open does not change which match
    // is joined.
    _pending_invite = code;
    _dialog_body->set_text("Invite " + code + "\n" + (schemes != nullptr ? MatchTerms::summary(terms, *schemes) : terms.scheme_id) +
                           "\n\nJoining accepts these rules for the whole match.");
    _dialog->set_visible(true);
}

Task<void> AsyncSelect::_join_agreed() {
    _click();
    _dialog->set_visible(false);
    // The code moves to a local before the wait and the member is cleared, so a new lookup can set
    // its own code meanwhile. After a failed join the player has to look the match up again.
    const std::string code = _pending_invite;
    _pending_invite.clear();
    ZorpsAPI* api = services::zorps_api(*this);
    if (api == nullptr) co_return;
    _set_status("Joining…");
    const ApiResult r = co_await api->join_match(code);
    if (!r.ok()) {
        _set_status(r.error_or("Join failed"));
        co_return;
    }
    const Schemes* schemes = services::schemes(*this);
    // The terms reported come from the join reply, not from the text the dialog showed.
    const MatchTermsRecord terms = MatchTerms::merge_from_config(object_or_empty(object_or_empty(r.data, "match"), "config"));
    _set_status("Joined. Terms: " + (schemes != nullptr ? MatchTerms::summary(terms, *schemes) : terms.scheme_id));
    start(_refresh_list(true));
}

// Hiding the dialog also forgets the code, so no invite stays pending once the player has
// declined.
void AsyncSelect::_close_dialog() {
    _dialog->set_visible(false);
    _pending_invite.clear();
}

}  // namespace zorps
