/*
 * Builds a scrolling column of setting controls and moves values between them and the shared
 * Settings object. The constructor makes the controls and connects their signals; entering the
 * tree fills the scheme list, then loads the stored values. Data flows back through _apply_all,
 * run by a slider move or Save, while a list choice only renews the hint. Both lists are read by
 * row number, so their rows must stay in step with SCHEME_CHOICES and the preset names.
 */
#include "ui/menus/options_screen.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/input/input_map.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/v_box_container.hpp"
#include "modes/match_terms.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/settings.hpp"
#include "ui/menus/centred_panel.hpp"
#include "ui/zorps_theme.hpp"

namespace zorps {

namespace {

// Label and slider fill one row of the two-column grid, which takes ownership of both. Steps of
// 0.05 from 0 to 1 give 21 positions.
HSlider* add_volume_row(GridContainer& grid, const char* caption) {
    auto label = std::make_unique<Label>(caption, std::string(caption) + "Label");
    grid.add_child(std::move(label));
    auto slider = std::make_unique<HSlider>(caption);
    slider->set_min(0.0);
    slider->set_max(1.0);
    slider->set_step(0.05);
    slider->set_custom_minimum_size({220.0, 24.0});
    slider->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    return grid.add_child(std::move(slider));
}

}  // namespace

OptionsScreen::OptionsScreen() : Control("OptionsScreen") {
    const CentredPanel frame = CentredPanel::build(*this, "Options", true);
    VBoxContainer* column = frame.column;
    _scroll = frame.scroll;

    auto grid = std::make_unique<GridContainer>(2, "Rows");
    grid->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    _master = add_volume_row(*grid, "Master");
    _music = add_volume_row(*grid, "Music");
    _sfx = add_volume_row(*grid, "Sfx");
    grid->add_child(std::make_unique<Label>("Display", "DisplayLabel"));
    _fullscreen = grid->add_child(std::make_unique<CheckButton>("Fullscreen", "Fullscreen"));
    // The match-term rows follow the layout's own.
    grid->add_child(std::make_unique<Label>("Default scheme", "DefaultSchemeLabel"));
    _scheme = grid->add_child(std::make_unique<OptionButton>("DefaultScheme"));
    grid->add_child(std::make_unique<Label>("Default blast power", "DefaultPowerLabel"));
    _power = grid->add_child(std::make_unique<OptionButton>("DefaultPower"));
    // Row numbers must match what MatchTerms::nearest_preset_index returns, because _load_terms
    // selects by that index.
    for (const std::string& name : MatchTerms::power_preset_names()) _power->add_item(name);
    _rows = column->add_child(std::move(grid));

    auto hint = std::make_unique<Label>("", "Hint");
    hint->set_autowrap(true);
    hint->set_custom_minimum_size({320.0, 0.0});
    hint->add_theme_font_size_override("font_size", 14);
    _hint = column->add_child(std::move(hint));
    _save = column->add_child(std::make_unique<Button>("Save", "Save"));
    _status = column->add_child(std::make_unique<Label>("", "Status"));
    _back = column->add_child(std::make_unique<Button>("Back", "Back"));


    for (HSlider* s : {_master, _music, _sfx}) s->value_changed.connect(handle(), [this](double) { _apply_all(); });
    _scheme->item_selected.connect(handle(), [this](int) { _refresh_hint(); });
    _power->item_selected.connect(handle(), [this](int) { _refresh_hint(); });
    _save->pressed.connect(handle(), [this] { _save_settings(); });
    _back->pressed.connect(handle(), [this] { _back_to_menu(); });
}

void OptionsScreen::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<OptionsScreen>(); });
}

void OptionsScreen::enter_tree() {
    Control::enter_tree();
    set_theme(ZorpsTheme::make_theme());
    ZorpsTheme::apply_large_buttons(*this, 44.0);
    // Filled once only, so entering the tree again does not double the rows. Without the schemes
    // service a row shows the bare id.
    if (_scheme->item_count() == 0) {
        const Schemes* schemes = services::schemes(*this);
        for (const char* id : SCHEME_CHOICES)
            _scheme->add_item(schemes ? schemes->get_scheme(id).display_name : std::string(id));
    }
    // Loading follows the filling above, since _load_terms selects a row that has to exist.
    _load_values();
    _load_terms();
    _fit_scroll();
    _focus_pending = true;
}

void OptionsScreen::process(double) {
    _fit_scroll();
    if (!_focus_pending) return;
    // Cleared before the call, so focus is placed once per entry and later frames leave the user's
    // own choice alone.
    _focus_pending = false;
    ZorpsTheme::focus_first_button(*this);
}

void OptionsScreen::unhandled_input(const InputEvent& event) {
    if (tree() == nullptr || !tree()->extension<InputMap>().event_is_action_pressed(event, "ui_cancel")) return;
    tree()->set_input_as_handled();
    _back_to_menu();
}

// Runs each frame, so the panel follows a resized window. With 80 taken off each side length, a
// 1280 by 720 window gives 560 by 640, and 600 by 400 gives 520 by 320.
void OptionsScreen::_fit_scroll() {
    const Vec2 window = tree() != nullptr ? Viewport::of(*tree()).size() : Vec2{1280.0, 720.0};
    const Vec2 want{std::clamp(window.x - 80.0, 360.0, 560.0), std::clamp(window.y - 80.0, 280.0, 640.0)};
    if (_scroll->custom_minimum_size() != want) _scroll->set_custom_minimum_size(want);
}

// Sets the sliders without their signal. With it, the first one would run _apply_all and store the
// other controls' not yet loaded values over the settings about to be read.
void OptionsScreen::_load_values() {
    const Settings* settings = services::settings(*this);
    if (settings == nullptr) return;
    _master->set_value_no_signal(settings->master_volume);
    _music->set_value_no_signal(settings->music_volume);
    _sfx->set_value_no_signal(settings->sfx_volume);
    _fullscreen->set_pressed(settings->fullscreen, false);
}

// A stored id that is not among the choices, or no settings at all, falls back to row 0.
void OptionsScreen::_load_terms() {
    const Settings* settings = services::settings(*this);
    int scheme_index = 0;
    int power_index = 0;
    if (settings != nullptr) {
        for (int i = 0; i < 4; ++i)
            if (settings->default_scheme_id == SCHEME_CHOICES[i]) scheme_index = i;
        power_index = MatchTerms::nearest_preset_index(settings->default_damage_scale, settings->default_blast_scale);
    }
    _scheme->select(scheme_index);
    _power->select(power_index);
    _refresh_hint();
}

// An out-of-range scheme row counts as the first choice, and no power selection counts as
// Standard.
MatchTermsRecord OptionsScreen::terms_from_controls() const {
    MatchTermsRecord terms = MatchTerms::defaults();
    const int s = _scheme->selected();
    terms.scheme_id = s >= 0 && s < 4 ? SCHEME_CHOICES[s] : SCHEME_CHOICES[0];
    const PowerScales scales =
        MatchTerms::preset_values(_power->selected() >= 0 ? _power->item_text(_power->selected()) : "Standard");
    terms.damage_scale = scales.damage_scale;
    terms.blast_scale = scales.blast_scale;
    return MatchTerms::normalize(terms);
}

// Reads the controls rather than Settings, so a new choice shows before it is applied.
void OptionsScreen::_refresh_hint() {
    const Schemes* schemes = services::schemes(*this);
    const MatchTermsRecord terms = terms_from_controls();
    const std::string summary = schemes ? MatchTerms::summary(terms, *schemes) : terms.scheme_id;
    _hint->set_text("Default offer: " + summary + "\nUsed when hosting unless you change terms on the Async screen.");
}

// Copies every control, so a slider move also commits the switch and both lists as they stand. The
// scales become those of the selected preset, even if the stored ones lay between presets. apply()
// comes last, once all fields hold the new values.
void OptionsScreen::_apply_all() {
    Settings* settings = services::settings(*this);
    if (settings == nullptr) return;
    settings->master_volume = _master->value();
    settings->music_volume = _music->value();
    settings->sfx_volume = _sfx->value();
    settings->fullscreen = _fullscreen->is_pressed();
    const MatchTermsRecord terms = terms_from_controls();
    settings->default_scheme_id = terms.scheme_id;
    settings->default_damage_scale = terms.damage_scale;
    settings->default_blast_scale = terms.blast_scale;
    settings->apply();
}

// Applies first so that the file gets what the controls show. With no settings service _apply_all
// does nothing and the failure text appears.
void OptionsScreen::_save_settings() {
    _apply_all();
    const Settings* settings = services::settings(*this);
    // Only a write that reached the disk may say so.
    if (settings != nullptr && settings->save_settings())
        _status->set_text("Settings saved.");
    else
        _status->set_text("Couldn't save settings.");
    _refresh_hint();
}

// Applies nothing on the way out: a switch or list change made since the last slider move or Save
// never reaches Settings.
void OptionsScreen::_back_to_menu() {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx("ui_click");
    if (Game* game = services::game(*this)) game->open_main_menu();
}

}  // namespace zorps
