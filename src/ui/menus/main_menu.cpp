#include "ui/menus/main_menu.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/input/input_map.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_loader.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/texture_rect.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/teams.hpp"
#include "services/zorps_api.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/maps/map_pool.hpp"
#include "ui/brand_float_driver.hpp"
#include "ui/brand_motion.hpp"
#include "ui/menu_backdrop.hpp"
#include "ui/zorps_theme.hpp"

namespace zorps {

namespace {

constexpr const char* CAMPAIGN_SELECT = "scenes/menus/campaign_select";
constexpr const char* TRAINING_SELECT = "scenes/menus/training_select";
constexpr const char* DEATHMATCH_SELECT = "scenes/menus/deathmatch_select";
constexpr const char* ACCOUNT = "scenes/menus/account";
constexpr const char* ASYNC_SELECT = "scenes/menus/async_select";
constexpr const char* OPTIONS = "scenes/menus/options";
constexpr const char* TEAM_EDITOR = "scenes/editors/team_editor";
constexpr const char* SCHEME_EDITOR = "scenes/editors/scheme_editor";
constexpr const char* MAP_EDITOR = "scenes/editors/map_editor";

constexpr Color HEADING_COLOR{0.75, 0.95, 0.55, 0.9};

bool signed_in_to_web_service(const Node& from) {
    const ZorpsAPI* api = services::zorps_api(from);
    return api && api->is_logged_in();
}

}  // namespace

MainMenu::Layout MainMenu::layout_for(Vec2 window) {
    const double w = window.x;
    const double h = window.y;
    const double aspect = w / std::max(1.0, h);
    Layout l;
    l.narrow = aspect < 1.25 || w < 900.0;
    l.margin_side = l.narrow ? 18.0 : 32.0;
    l.margin_top = l.narrow ? 16.0 : 28.0;
    l.margin_bottom = l.narrow ? 12.0 : 22.0;
    l.button_height = h < 640.0 ? 48.0 : (l.narrow ? 52.0 : 56.0);
    l.tagline_font = l.narrow ? 15 : 18;
    l.tagline_shown = h > 520.0;
    l.hint_shown = h > 480.0;
    l.parade_shown = w >= 720.0 && !(w < 860.0 && aspect < 1.05);
    return l;
}

double MainMenu::logo_width_for(Vec2 window) {
    if (window.y < 560.0) return 240.0;
    return window.x >= 900.0 ? 420.0 : 280.0;
}

double MainMenu::parade_label_room(int n, Vec2 pane) {
    n = std::max(n, 1);
    const double spacing = std::min(96.0, pane.x / (n + 0.55));
    // Two neighbours drift toward each other by at most 8 px each.
    return std::max(24.0, spacing - 2.0 * PARADE_DRIFT - 2.0);
}

Vec2 MainMenu::parade_point(int i, int n, Vec2 pane, double t) {
    n = std::max(n, 1);
    const double spacing = std::min(96.0, pane.x / (n + 0.55));
    const double first_x = pane.x * 0.5 - spacing * (n - 1) * 0.5;
    const double base_y = std::clamp(pane.y * 0.58, 70.0, std::max(70.0, pane.y - 40.0));
    return {first_x + i * spacing + PARADE_DRIFT * std::sin(t + i), base_y + 7.0 * std::sin(1.5 * t + 1.3 * i)};
}

MainMenu::MainMenu() : Control("MainMenu"), _battle(*this) { _build_frame(); }

void MainMenu::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<MainMenu>(); });
}

void MainMenu::_build_frame() {
    _backdrop = MenuBackdrop::add_to(*this);

    auto frame = std::make_unique<MarginContainer>("SafeArea");
    frame->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    frame->set_mouse_filter(MouseFilter::IGNORE);
    auto main = std::make_unique<VBoxContainer>("Main");

    auto brand = std::make_unique<VBoxContainer>("Brand");
    auto holder = std::make_unique<Control>("LogoHolder");
    holder->set_mouse_filter(MouseFilter::IGNORE);
    holder->set_size_flags_horizontal(size_flags::SHRINK_CENTER);
    holder->hide();
    _logo_holder = brand->add_child(std::move(holder));
    auto title = std::make_unique<Label>("ZORPS", "Title");
    title->set_horizontal_alignment(HAlign::CENTER);
    title->add_theme_font_size_override("font_size", 64);
    title->add_theme_color_override("font_color", Color{0.75, 1.0, 0.45});
    _title = brand->add_child(std::move(title));
    auto tagline = std::make_unique<Label>("Tiny blobs. Big bangs.", "Tagline");
    tagline->set_horizontal_alignment(HAlign::CENTER);
    tagline->add_theme_color_override("font_color", Color{0.85, 0.95, 0.8, 0.85});
    _tagline = brand->add_child(std::move(tagline));
    main->add_child(std::move(brand));

    auto hint = std::make_unique<Label>("", "Hint");
    hint->set_horizontal_alignment(HAlign::CENTER);
    hint->add_theme_font_size_override("font_size", 15);
    hint->add_theme_color_override("font_color", Color{0.8, 0.9, 0.75, 0.8});
    _hint = main->add_child(std::move(hint));

    auto body = std::make_unique<HBoxContainer>("Body");
    body->set_size_flags_vertical(size_flags::EXPAND_FILL);
    auto pane = std::make_unique<ScrollContainer>("MenuPane");
    pane->set_horizontal_enabled(false);
    pane->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    pane->set_size_flags_vertical(size_flags::EXPAND_FILL);
    pane->set_stretch_ratio(1.25);
    auto column = std::make_unique<VBoxContainer>("Column");
    column->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    _column = pane->add_child(std::move(column));
    _menu_pane = body->add_child(std::move(pane));
    auto parade = std::make_unique<Control>("ParadePane");
    parade->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    parade->set_size_flags_vertical(size_flags::EXPAND_FILL);
    parade->set_mouse_filter(MouseFilter::IGNORE);
    parade->set_clip_contents(true);
    _parade_pane = body->add_child(std::move(parade));
    main->add_child(std::move(body));

    frame->add_child(std::move(main));
    _frame = add_child(std::move(frame));
}

std::vector<ZorpActor*> MainMenu::parade_figures() const {
    std::vector<ZorpActor*> out;
    for (const auto& f : _figures)
        if (f) out.push_back(f.get());
    return out;
}

std::vector<Label*> MainMenu::parade_labels() const {
    std::vector<Label*> out;
    for (const auto& l : _figure_labels)
        if (l) out.push_back(l.get());
    return out;
}

void MainMenu::enter_tree() {
    Control::enter_tree();
    set_theme(ZorpsTheme::make_theme());
    Game* game = services::game(*this);
    _battle_team_count = std::clamp(game ? game->local_match_team_count : 2, 2, Game::MAX_MATCH_TEAMS);
    if (game) game->ensure_active_team_slots(_battle_team_count);
    _setup_logo();
    if (!_signals_connected && tree() != nullptr) {
        _signals_connected = true;
        GuiSystem::of(*tree()).visible_area_changed.connect(handle(), [this] {
            run_layout();
            _apply_large_buttons();
        });
        if (Teams* teams = services::teams(*this)) teams->teams_changed.connect(handle(), [this] { _refresh_roster(); });
    }
    run_layout();
    build_page(Page::HOME, false);
    _spawn_parade();
    if (AudioBus* bus = services::audio_bus(*this)) {
        bus->stop_all_sfx();
        bus->unlock_web_audio();
        bus->play_music("menu");
    }
    // A browser may start the page's audio a moment after the gesture that opened the menu.
    if (services::is_web_build(*this) && tree() != nullptr) {
        tree()->create_timer(*this, WEB_AUDIO_RETRY_SEC, [this] {
            if (!is_inside_tree()) return;
            if (AudioBus* bus = services::audio_bus(*this)) {
                bus->unlock_web_audio();
                bus->play_music("menu");
            }
        });
    }
    _focus_pending = true;
    if (tree() != nullptr)
        if (MapPool* pool = services::find<MapPool>(*tree(), MapPool::NAME)) pool->request_idle_refill(this);
}

void MainMenu::exit_tree() {
    _figures.clear();
    _figure_labels.clear();
    Control::exit_tree();
}

Vec2 MainMenu::_window_size() const {
    return tree() != nullptr ? GuiSystem::of(*tree()).window_size() : GuiSystem::DESIGN_SIZE;
}

void MainMenu::run_layout() {
    const Vec2 window = _window_size();
    if (window.x < 8.0 || window.y < 8.0) return;
    _layout = layout_for(window);
    _frame->set_margins(_layout.margin_side, _layout.margin_top, _layout.margin_side, _layout.margin_bottom);
    if (_logo != nullptr) _title->hide();
    _tagline->add_theme_font_size_override("font_size", _layout.tagline_font);
    _tagline->set_visible(_layout.tagline_shown);
    _hint->set_visible(_layout.hint_shown);
    _size_logo(window);
    _parade_pane->set_visible(_layout.parade_shown);
    _parade_pane->set_custom_minimum_size({_layout.parade_shown ? 200.0 : 0.0, 0.0});
    _menu_pane->set_stretch_ratio(_layout.parade_shown ? 1.25 : 1.0);
    if (_layout.parade_shown && tree() != nullptr) tree()->call_deferred(*this, [this] { _layout_parade(); });
}

void MainMenu::_setup_logo() {
    if (!resource_exists(BrandMotion::LOGO_PATH)) {
        _logo_holder->hide();
        _title->show();
        BrandMotion::attach_text_float(_title, 1.05);
        return;
    }
    if (_logo == nullptr) {
        auto logo = std::make_unique<TextureRect>("Logo");
        logo->set_stretch_mode(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
        logo->set_expand(true);
        logo->set_mouse_filter(MouseFilter::IGNORE);
        _logo = _logo_holder->add_child(std::move(logo));
    }
    _logo->set_texture(load_resource_texture(BrandMotion::LOGO_PATH));
    _logo_holder->show();
    _title->hide();
    _size_logo(_window_size());
    BrandMotion::attach_float(_logo, 1.0);
}

void MainMenu::_size_logo(Vec2 window) {
    if (_logo == nullptr || !_logo->texture()) return;
    const double w = logo_width_for(window);
    const double h = w * _logo->texture()->height() / std::max(1, _logo->texture()->width());
    _logo_holder->set_custom_minimum_size({w, h + 14.0});
    _logo->set_custom_minimum_size({w, h});
    _logo->set_rect({{0.0, 7.0}, {w, h}});
    _logo->set_pivot_offset({w * 0.5, h * 0.5});
    if (tree() != nullptr)
        tree()->call_deferred(*this, [this] {
            if (_logo == nullptr) return;
            if (auto* driver = _logo->get_node<BrandFloatDriver>(BrandFloatDriver::NAME)) driver->capture_base();
        });
}

void MainMenu::process(double) {
    if (_focus_pending) {
        _focus_pending = false;
        _focus_first();
    }
    _layout_parade();
}

void MainMenu::unhandled_input(const InputEvent& event) {
    if (tree() == nullptr || _page == Page::HOME) return;
    const InputMap& map = tree()->extension<InputMap>();
    if (!map.event_is_action_pressed(event, "ui_cancel") && !map.event_is_action_pressed(event, "skip_go")) return;
    tree()->set_input_as_handled();
    show_page(_page == Page::BATTLE ? Page::PLAY : Page::HOME);
}

// --- pages ---

void MainMenu::show_page(Page page, bool with_sound) {
    if (_busy) return;
    const bool may_spin = page == Page::PLAY || page == Page::ONLINE || page == Page::MORE;
    if (with_sound && may_spin && BrandMotion::should_spin(0.22)) {
        _arm_busy();
        const NodeHandlePtr me = handle();
        BrandMotion::spin_out(this, true, 1.0, [this, me, page] {
            if (!me->node) return;
            _busy = false;
            if (is_inside_tree()) build_page(page, true);
        });
        return;
    }
    build_page(page, with_sound);
}

void MainMenu::build_page(Page page, bool with_sound) {
    _page = page;
    for (const auto& child : _column->children()) {
        if (auto* c = dynamic_cast<Control*>(child.get())) c->hide();
        child->queue_free();
    }
    _heading = nullptr;
    switch (page) {
        case Page::HOME: _build_home(); break;
        case Page::PLAY: _build_play(); break;
        case Page::BATTLE: _battle.build_battle(); break;
        case Page::ONLINE: _build_online(); break;
        case Page::MORE: _build_more(); break;
        case Page::QUICK_DIFF: _battle.build_quick_diff(); break;
    }
    _apply_large_buttons();
    if (page != Page::QUICK_DIFF) _focus_first();
    if (with_sound) _whoosh();
}

std::vector<Button*> MainMenu::_menu_buttons() const {
    std::vector<Button*> out;
    for (const auto& child : _column->children()) {
        if (child->is_queued_for_deletion()) continue;
        if (auto* b = dynamic_cast<Button*>(child.get())) out.push_back(b);
        if (dynamic_cast<HBoxContainer*>(child.get()) == nullptr) continue;
        for (const auto& inner : child->children())
            if (auto* b = dynamic_cast<Button*>(inner.get()); b && !inner->is_queued_for_deletion()) out.push_back(b);
    }
    return out;
}

std::vector<std::string> MainMenu::button_texts() const {
    std::vector<std::string> out;
    for (const Button* b : _menu_buttons()) out.push_back(b->text());
    return out;
}

Button* MainMenu::find_button(std::string_view prefix) const {
    for (Button* b : _menu_buttons())
        if (std::string_view(b->text()).substr(0, prefix.size()) == prefix) return b;
    return nullptr;
}

void MainMenu::_add_heading(const std::string& text) {
    auto heading = std::make_unique<Label>(text, "Heading");
    heading->add_theme_font_size_override("font_size", _layout.narrow ? 15 : 17);
    heading->add_theme_color_override("font_color", HEADING_COLOR);
    _heading = _column->add_child(std::move(heading));
}

Button* MainMenu::_add_button(const std::string& text, HBoxContainer* row) {
    auto b = std::make_unique<Button>(text);
    b->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    b->set_custom_minimum_size({0.0, _layout.button_height});
    if (row == nullptr) return _column->add_child(std::move(b));
    // Half a column: a long caption takes a second line rather than more width.
    b->set_autowrap(true);
    return row->add_child(std::move(b));
}

HBoxContainer* MainMenu::_add_row() {
    auto row = std::make_unique<HBoxContainer>("Row");
    row->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    row->add_theme_constant_override("separation", ROW_SEPARATION);
    return _column->add_child(std::move(row));
}

void MainMenu::_set_hint(const std::string& text) { _hint->set_text(text); }

void MainMenu::_build_home() {
    _add_heading("MAIN MENU");
    const auto page_button = [this](const char* text, Page target) {
        _add_button(text)->pressed.connect(handle(), [this, target] {
            _unlock_audio();
            show_page(target);
        });
    };
    page_button("Quick Game", Page::QUICK_DIFF);
    page_button("Play", Page::PLAY);
    page_button("Online", Page::ONLINE);
    page_button("More", Page::MORE);
    _set_hint("Quick Game \u2014 pick a difficulty, then fight");
}

void MainMenu::_build_play() {
    _add_heading("PLAY");
    _add_button("Custom Battle")->pressed.connect(handle(), [this] {
        _unlock_audio();
        _click();
        show_page(Page::BATTLE);
    });
    _add_button("Campaign")->pressed.connect(handle(), [this] { go_to_screen(CAMPAIGN_SELECT, 0.6); });
    _add_button("Training")->pressed.connect(handle(), [this] { go_to_screen(TRAINING_SELECT, 0.6); });
    _add_button("Deathmatch")->pressed.connect(handle(), [this] { go_to_screen(DEATHMATCH_SELECT, 0.6); });
    _add_button("Back")->pressed.connect(handle(), [this] { show_page(Page::HOME); });
    _set_hint("Custom Battle for team count, sides, and arena");
}

void MainMenu::_build_online() {
    _add_heading("ONLINE");
    _add_button("Multiplayer")->pressed.connect(handle(), [this] { go_to_screen({}, 0.7, true); });
    _add_button("Async Play")->pressed.connect(handle(), [this] {
        go_to_screen(signed_in_to_web_service(*this) ? ASYNC_SELECT : ACCOUNT, 0.5);
    });
    _add_button("Account")->pressed.connect(handle(), [this] { go_to_screen(ACCOUNT, 0.4); });
    _add_button("Back")->pressed.connect(handle(), [this] { show_page(Page::HOME); });
    _set_hint("Async needs a free Zorps account");
}

void MainMenu::_build_more() {
    _add_heading("MORE");
    _add_roster_strip();
    // In pairs, so that the page stands whole under the logo in a 1280 x 720 window.
    HBoxContainer* row = _add_row();
    _add_button("Edit Teams", row)->pressed.connect(handle(), [this] { _open_team_editor(-1); });
    _add_button("Options", row)->pressed.connect(handle(), [this] {
        _click();
        if (Game* game = services::game(*this)) game->go_to(OPTIONS);
    });
    row = _add_row();
    const auto editor = [this, row](const char* text, const char* path) {
        _add_button(text, row)->pressed.connect(handle(), [this, path] {
            if (Game* game = services::game(*this)) game->mode = Game::Mode::EDITOR;
            go_to_screen(path, 0.45);
        });
    };
    editor("Scheme Editor", SCHEME_EDITOR);
    editor("Map Editor", MAP_EDITOR);
    row = _add_row();
    // A page has nothing to quit to.
    if (!services::is_web_build(*this)) {
        _add_button("Quit", row)->pressed.connect(handle(), [this] {
            if (SceneTree* t = tree()) t->quit();
        });
    }
    _add_button("Back", row)->pressed.connect(handle(), [this] { show_page(Page::HOME); });
    _set_hint("Tinker here \u2014 most people never need this page");
}

void MainMenu::_open_team_editor(int roster_index) {
    Game* game = services::game(*this);
    if (game) {
        game->mode = Game::Mode::EDITOR;
        game->editor_team_index = roster_index;
    }
    go_to_screen(TEAM_EDITOR, 0.45);
}

// --- departures and the busy flag ---

void MainMenu::go_to_screen(const std::string& path, double spin_chance, bool lobby) {
    _click();
    if (_busy) return;
    _arm_busy();
    const NodeHandlePtr me = handle();
    BrandMotion::spin_out(this, false, spin_chance, [this, me, path, lobby] {
        if (!me->node) return;
        _busy = false;
        if (!is_inside_tree()) return;
        Game* game = services::game(*this);
        if (game == nullptr) return;
        if (lobby)
            game->open_lobby();
        else
            game->go_to(path);
    });
}

void MainMenu::_arm_busy() {
    _busy = true;
    // Each arming has its own timer; an older one may clear a newer arming early, which only
    // shortens the guard.
    if (SceneTree* t = tree()) t->create_timer(*this, BUSY_SECONDS, [this] { _busy = false; });
}

// --- small helpers ---

void MainMenu::_apply_large_buttons() { ZorpsTheme::apply_large_buttons(*_column, _layout.button_height); }

void MainMenu::_focus_first() { ZorpsTheme::focus_first_button(*_column); }

void MainMenu::_click() const {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx("ui_click");
}

void MainMenu::_whoosh() const {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx("ui_whoosh");
}

void MainMenu::_unlock_audio() const {
    if (AudioBus* bus = services::audio_bus(*this)) bus->unlock_web_audio();
}

}  // namespace zorps
