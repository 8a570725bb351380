/*
 * Shows the match schemes, lets the player pick one for the next match, and creates custom ones
 * kept in a JSON file. On entering the tree the file is read into the Schemes service and into
 * _custom, then the list is filled from the service, so loading has to come before filling.
 * Picking a row updates the details; creating a scheme checks the fields, merges the new record
 * with what is on disk, writes the file and refills the list. _ids ties each list row to a scheme
 * id.
 */
#include "ui/editors/scheme_editor.hpp"
#include "ui/editors/editor_frame.hpp"

#include <algorithm>
#include <charconv>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/input/input_map.hpp"
#include "engine/io/files.hpp"
#include "engine/io/json_file.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "ui/zorps_theme.hpp"

namespace zorps {

namespace {

// Strips spaces and tabs at the ends only; those inside a name stay.
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

// A whole number within [lo, hi] (clamped), or nothing when the text is not one.
std::optional<int> whole_seconds(std::string_view text, int lo, int hi) {
    const std::string t = trimmed(text);
    long long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be a number, so "45s", "4.5" and "+45" are refused; from_chars takes a
    // minus sign but no plus.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        // A number too big even for long long still has a clear direction, so it goes to the
        // nearer limit. This error needs digits to have been read, so front() has a character to
        // look at.
        if (ec == std::errc::result_out_of_range) return t.front() == '-' ? lo : hi;
        return std::nullopt;
    }
    // Clamped while still a long long; narrowing to int first could turn a large value into a
    // wrong one within the range.
    return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

// The caption is a separate label named after the field: "TurnTime" gets "TurnTimeCaption".
LineEdit* add_field(Control& parent, const char* caption, const char* name, std::string text) {
    parent.add_child(std::make_unique<Label>(caption, std::string(name) + "Caption"));
    LineEdit* field = parent.add_child(std::make_unique<LineEdit>(name));
    field->set_text(std::move(text));
    return field;
}

}  // namespace

// Makes a lower-case id with single underscores: "MyScheme 2" becomes "my_scheme_2". ASCII letters
// and digits are kept and any other byte ends a word, so a name without them gives an empty id,
// which callers must refuse. An id already in this form comes back unchanged; _read_file() relies
// on that to check keys.
std::string SchemeEditor::make_id(std::string_view name) {
    std::vector<std::string> words;
    std::string word;
    char prev = 0;
    const auto end_word = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        // A moved-from string has no promised content, so it is emptied before the next word
        // starts.
        word.clear();
    };
    for (const char c : name) {
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        if (!lower && !upper && !digit) {
            end_word();
        } else {
            // Only a step from lower to upper case splits: "bigBang" gives "big_bang", but
            // "ABCDef" stays one word, "abcdef".
            if (upper && prev >= 'a' && prev <= 'z') end_word();
            word += upper ? static_cast<char>(c - 'A' + 'a') : c;
        }
        // Holds the character as typed, not its lowered form; otherwise the case step above would
        // be found inside runs of capitals.
        prev = c;
    }
    end_word();
    std::string id;
    for (const std::string& w : words) {
        if (!id.empty()) id += '_';
        id += w;
    }
    return id;
}

bool SchemeEditor::is_builtin_id(std::string_view id) {
    return std::any_of(std::begin(BUILTIN_IDS), std::end(BUILTIN_IDS), [&](const char* b) { return id == b; });
}

std::filesystem::path SchemeEditor::file_path() { return user_data_dir() / FILE_NAME; }

SchemeEditor::SchemeEditor() : Control("SchemeEditor") {
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    const EditorFrame frame = EditorFrame::build(*this, "Scheme Editor", "SchemeList", 300.0, "DetailScroll", "Detail");
    _list = frame.list;
    _list->item_selected.connect(handle(), [this](int row) {
        // Picking the row already shown does nothing, which also stops a repeat if selecting a row
        // from code raises this signal.
        if (row != _selected) select_scheme(row);
    });
    VBoxContainer* column = frame.column;
    _title = column->add_child(std::make_unique<Label>("", "Title"));
    _title->add_theme_font_size_override("font_size", 24);
    _summary = column->add_child(std::make_unique<Label>("", "Summary"));
    _use = column->add_child(std::make_unique<CheckButton>("Use for the next match", "Use"));
    column->add_child(std::make_unique<Label>("New scheme", "NewCaption"));
    _name = add_field(*column, "Name", "SchemeName", "");
    _name->set_max_length(40);
    // The two times side by side keep the create button in view in a short window.
    auto* times = column->add_child(std::make_unique<HBoxContainer>("Times"));
    times->add_theme_constant_override("separation", 12.0);
    auto* turn = times->add_child(std::make_unique<VBoxContainer>("TurnColumn"));
    auto* retreat = times->add_child(std::make_unique<VBoxContainer>("RetreatColumn"));
    for (VBoxContainer* c : {turn, retreat}) c->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    _turn = add_field(*turn, "Turn time (s)", "TurnTime", std::to_string(TURN_DEFAULT));
    _turn->set_max_length(4);
    _retreat = add_field(*retreat, "Retreat time (s)", "RetreatTime", std::to_string(RETREAT_DEFAULT));
    _retreat->set_max_length(3);
    _create = column->add_child(std::make_unique<Button>("Create Scheme", "Create"));

    auto footer = std::make_unique<HBoxContainer>("Footer");
    _back = footer->add_child(std::make_unique<Button>("Back", "Back"));
    _status = footer->add_child(std::make_unique<Label>("", "Status"));
    _status->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    _status->set_autowrap(true);
    // Goes in after the frame's body, which puts the footer at the bottom of the screen.
    frame.outer->add_child(std::move(footer));

    _use->toggled.connect(handle(), [this](bool on) { _use_toggled(on); });
    _create->pressed.connect(handle(), [this] { create_scheme(); });
    _back->pressed.connect(handle(), [this] { _back_to_menu(); });
}

void SchemeEditor::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<SchemeEditor>(); });
}

// The service must know the custom schemes before the list is filled, because _fill_list() asks it
// for the ids. Focus is left to the next process() call.
void SchemeEditor::enter_tree() {
    Control::enter_tree();
    set_theme(ZorpsTheme::make_theme());
    ZorpsTheme::apply_large_buttons(*this);
    _load_custom();
    _fill_list();
    _focus_pending = true;
}

void SchemeEditor::process(double) {
    if (!_focus_pending) return;
    // Cleared first, so focus is moved once per entry and not pulled back to the first button on
    // every frame.
    _focus_pending = false;
    ZorpsTheme::focus_first_button(*this);
}

void SchemeEditor::unhandled_input(const InputEvent& event) {
    if (tree() == nullptr || !tree()->extension<InputMap>().event_is_action_pressed(event, "ui_cancel")) return;
    // Marked as handled before leaving, so the same key press is not acted on elsewhere too.
    tree()->set_input_as_handled();
    _back_to_menu();
}

// Has three outcomes: a missing file gives an empty list, an unreadable one gives nothing and
// fills in the error, and otherwise the usable entries come back in file order. A bad entry is
// skipped with a warning and does not spoil the rest.
std::optional<std::vector<std::pair<std::string, SchemeRecord>>> SchemeEditor::_read_file(
    std::string& error, std::vector<std::pair<std::string, Lacks>>* lacks) const {
    const std::filesystem::path path = file_path();
    JsonFileStatus status = JsonFileStatus::Ok;
    std::optional<nlohmann::ordered_json> j = read_json_file_ordered(path, &status);
    if (status == JsonFileStatus::Missing) return std::vector<std::pair<std::string, SchemeRecord>>{};
    if (!j || !j->is_object()) {
        // Kept for the player rather than overwritten by the next save.
        engine_log(LogLevel::Warning, "schemes", "custom_schemes.json is not a JSON object; kept as .bad");
        if (keep_bad_file(path))
            error = "custom_schemes.json could not be read; it was kept as custom_schemes.json.bad.";
        else
            error = "custom_schemes.json could not be read, nor set aside; it is left as it is.";
        return std::nullopt;
    }
    std::vector<std::pair<std::string, SchemeRecord>> out;
    for (auto it = j->begin(); it != j->end(); ++it) {
        const std::string& id = it.key();
        // A key must equal the id made from it: "my_scheme" passes, while "My Scheme" would give
        // "my_scheme" and is skipped.
        if (!it.value().is_object() || make_id(id) != id || id.empty()) {
            engine_log(LogLevel::Warning, "schemes", "custom scheme '" + id + "' is not a scheme; skipped");
            continue;
        }
        if (is_builtin_id(id)) {
            engine_log(LogLevel::Warning, "schemes", "custom scheme '" + id + "' would replace a built-in; skipped");
            continue;
        }
        SchemeRecord s;
        from_json(it.value(), s);
        // The key decides the id, whatever the entry itself says.
        s.id = id;
        clamp_scheme_ranges(s);
        if (lacks != nullptr) {
            const nlohmann::ordered_json& entry = it.value();
            // Absent keys are noted here because the finished record no longer shows whether a
            // value came from the file; select_scheme() needs to know.
            lacks->emplace_back(id, Lacks{!entry.contains("turn_time"), !entry.contains("retreat_time"),
                                          !entry.contains("sudden_death")});
        }
        out.emplace_back(id, std::move(s));
    }
    return out;
}

// Keeps the service and _custom in step, replacing an entry with the same id or adding a new one
// at the end. The service is served first, as the record is moved from afterwards.
void SchemeEditor::_put_custom(const std::string& id, SchemeRecord scheme) {
    if (Schemes* schemes = services::schemes(*this)) schemes->set_scheme(id, scheme);
    const auto it = std::find_if(_custom.begin(), _custom.end(), [&](const auto& e) { return e.first == id; });
    if (it != _custom.end())
        it->second = std::move(scheme);
    else
        _custom.emplace_back(id, std::move(scheme));
}

// When the file cannot be read, the reason goes to the status label and schemes already held in
// _custom stay.
void SchemeEditor::_load_custom() {
    std::string error;
    _lacks.clear();
    auto read = _read_file(error, &_lacks);
    if (!read) {
        _status->set_text(error);
        return;
    }
    for (auto& [id, s] : *read) _put_custom(id, std::move(s));
}

// Rows are added in the order of _ids, so a row number is also an index into it. Nothing else ties
// a row to its scheme, and two schemes may share a display name. Ends by selecting the first row,
// if there is one.
void SchemeEditor::_fill_list() {
    _selected = -1;
    _list->clear();
    const Schemes* schemes = services::schemes(*this);
    _ids = schemes ? schemes->list_ids() : std::vector<std::string>{};
    for (const std::string& id : _ids) {
        // The player reads names; the row stands for its id.
        const std::string name = schemes->get_scheme(id).display_name;
        const int row = _list->add_item(name.empty() ? id : name);
        _list->item_button(row)->set_custom_minimum_size({0.0, ZorpsTheme::LARGE_BUTTON_HEIGHT});
    }
    _selected = -1;
    if (!_ids.empty()) select_scheme(0);
}

void SchemeEditor::select_scheme(int index) {
    const Schemes* schemes = services::schemes(*this);
    if (schemes == nullptr || index < 0 || index >= static_cast<int>(_ids.size())) return;
    // Set before the list is told, so the item_selected handler finds the same row and does not
    // call back in here.
    _selected = index;
    _list->select(index);
    const std::string& id = _ids[static_cast<std::size_t>(index)];
    const SchemeRecord s = schemes->get_scheme(id);
    Lacks lacks;
    if (const auto it = std::find_if(_lacks.begin(), _lacks.end(), [&](const auto& e) { return e.first == id; });
        it != _lacks.end())
        lacks = it->second;
    // A key absent from the file is shown with its MISSING_ value in place of the one in the
    // record; the record itself is not changed.
    const int turn = lacks.turn_time ? MISSING_TURN : s.turn_time;
    const int retreat = lacks.retreat_time ? MISSING_RETREAT : s.retreat_time;
    const bool sudden_death = lacks.sudden_death ? MISSING_SUDDEN_DEATH : s.sudden_death;
    _title->set_text(s.display_name.empty() ? id : s.display_name);
    _summary->set_text("Turn time: " + std::to_string(turn) + "s\nRetreat: " + std::to_string(retreat) +
                       "s\nAmmo entries: " + std::to_string(s.ammo.size()) +
                       "\nSudden death: " + (sudden_death ? "On" : "Off"));
    const Game* game = services::game(*this);
    _use->set_pressed(game != nullptr && game->current_scheme_id == id, false);
}

void SchemeEditor::_use_toggled(bool on) {
    // Only switching on picks a scheme. Switching off leaves the match's current scheme as it was.
    if (!on || _selected < 0 || _selected >= static_cast<int>(_ids.size())) return;
    if (Game* game = services::game(*this)) game->current_scheme_id = _ids[static_cast<std::size_t>(_selected)];
}

// Returns true only when the file was written. The checks come first and change nothing but the
// status text; after them the scheme is usable in this session even if saving fails.
bool SchemeEditor::create_scheme() {
    const std::string display = trimmed(_name->text());
    if (display.empty()) {
        _status->set_text("Give the scheme a name.");
        return false;
    }
    const std::string id = make_id(display);
    if (id.empty()) {
        _status->set_text("Use letters or digits in the scheme's name.");
        return false;
    }
    if (is_builtin_id(id)) {
        _status->set_text("\"" + display + "\" is a built-in scheme's name; pick another.");
        return false;
    }
    const std::optional<int> turn = whole_seconds(_turn->text(), TURN_MIN, TURN_MAX);
    const std::optional<int> retreat = whole_seconds(_retreat->text(), RETREAT_MIN, RETREAT_MAX);
    if (!turn || !retreat) {
        _status->set_text("Turn and retreat times are whole seconds.");
        return false;
    }
    const Schemes* schemes = services::schemes(*this);
    // Starts from "intermediate", so what the form does not ask for, such as the ammo, has values;
    // without the service a default record is used.
    SchemeRecord s = schemes ? schemes->get_scheme("intermediate") : SchemeRecord{};
    s.id = id;
    s.display_name = display;
    s.turn_time = *turn;
    s.retreat_time = *retreat;
    clamp_scheme_ranges(s);
    // The new record carries every key.
    std::erase_if(_lacks, [&](const auto& e) { return e.first == id; });

    // What is on disk now may hold schemes this screen has not seen; they stay. A file that
    // cannot be read is set aside first, and when even that fails nothing is written over it.
    std::string error;
    // Must come before the existence check: reading may set a bad file aside, and only then does a
    // file still being there mean that it could not be moved.
    const bool readable = _read_file(error).has_value();
    const bool still_there = file_exists(file_path());
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (readable) {
        JsonFileStatus status = JsonFileStatus::Ok;
        // Read again as raw JSON, because the parsed list drops skipped entries and they would
        // vanish from the file on writing.
        if (auto disk = read_json_file_ordered(file_path(), &status); disk && disk->is_object()) out = std::move(*disk);
        // Kept entries are written back within range too.
        for (auto it = out.begin(); it != out.end(); ++it) {
            // Entries that are not objects cannot be read as schemes and are written back
            // untouched.
            if (!it.value().is_object()) continue;
            SchemeRecord kept;
            from_json(it.value(), kept);
            kept.id = it.key();
            // Only entries that the clamp changed are rewritten; the others keep their JSON as it
            // stands.
            if (clamp_scheme_ranges(kept)) to_json(it.value(), kept);
        }
    } else if (still_there) {
        _put_custom(id, s);
        _status->set_text(error + " The new scheme lasts until you quit.");
        _fill_list();
        return false;
    }
    _put_custom(id, s);
    for (const auto& [cid, rec] : _custom) {
        // For other schemes the copy on disk wins over the one in memory; only the new id
        // overwrites. If "a" is on disk and "a" and "b" are in memory, creating "b" leaves "a" as
        // read and writes "b". After a bad file was set aside, out is empty and all of _custom is
        // written.
        if (cid != id && out.contains(cid)) continue;
        nlohmann::ordered_json j;
        to_json(j, rec);
        out[cid] = std::move(j);
    }
    const bool written = write_json_file(file_path(), out);
    if (!written)
        _status->set_text("Couldn't write custom_schemes.json; the new scheme lasts until you quit.");
    else if (!readable)
        _status->set_text(error + " Saved custom scheme.");
    else
        _status->set_text("Saved custom scheme.");
    // Refills even when writing failed, since the new scheme is in the service by now. This moves
    // the selection back to the first row but leaves the status text.
    _fill_list();
    return written;
}

void SchemeEditor::_back_to_menu() {
    if (Game* game = services::game(*this)) game->open_main_menu();
}

}  // namespace zorps
