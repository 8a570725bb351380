/*
 * Builds the team editing screen and moves data between its fields and the roster held by the
 * Teams service. The constructor makes the widgets and connects them, and enter_tree picks the
 * starting row and fills the list. Showing a team goes from _load_team to _load_look to
 * _redraw_preview. _selected is an index into the roster, _zorp_index one into that team's saved
 * names, and _drafts holds unsaved typing by team id. Fields must be stashed before another team
 * is loaded over them, and _save_team puts them into the roster, writes it out and reloads the
 * screen from it.
 */
#include "ui/editors/team_editor.hpp"
#include "ui/editors/editor_frame.hpp"

#include <algorithm>
#include <memory>
#include <set>

#include "engine/input/input_map.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/teams.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "ui/zorps_theme.hpp"

namespace zorps {

namespace {

// Strips the six ASCII blanks at both ends, so " Blob \t" gives "Blob". Text made of blanks alone
// gives an empty string, which parse_names drops and _save_team refuses as a team name.
std::string trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// Gives the text that the names field shows for a saved team. _stash_draft compares the field with
// this same text, so another separator in one place would make untouched teams look edited.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

// The node name is the text with "Caption" added, so "Name" gives "NameCaption". The parent takes
// ownership and the returned pointer is only borrowed.
Label* add_caption(Control& parent, const char* text) {
    return parent.add_child(std::make_unique<Label>(text, std::string(text) + "Caption"));
}

}  // namespace

// Splits at commas first, then makes repeated names unique. The result is never empty, which
// _save_team relies on when it falls back to creature 0.
std::vector<std::string> TeamEditor::parse_names(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The test is <= so that empty text and a trailing comma still give one last part. In "a," the
    // second round starts at 2, the size of the text, takes an empty part, drops it and leaves
    // through the break.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        std::string part = trimmed(text.substr(start, end - start));
        if (!part.empty()) parts.push_back(std::move(part));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (parts.empty()) return {"Zorp A", "Zorp B", "Zorp C", "Zorp D"};
    // Looks and matches tell creatures apart by name, so a repeat is numbered.
    std::vector<std::string> out;
    // Holds all typed names before numbering starts, so a number typed further on is respected
    // too. "Blob, Blob, Blob 2" becomes "Blob", "Blob 3", "Blob 2": the second Blob skips 2
    // because the third part has it.
    std::set<std::string> taken(parts.begin(), parts.end());
    std::set<std::string> used;
    for (const std::string& p : parts) {
        std::string name = p;
        // A number the player typed himself is not given to another creature.
        for (int n = 2; used.count(name) != 0 || (name != p && taken.count(name) != 0); ++n)
            name = p + " " + std::to_string(n);
        used.insert(name);
        out.push_back(std::move(name));
    }
    return out;
}

// The widgets belong to their parents in the tree and the members only point at them. No team is
// read here; the fields stay unfilled until enter_tree.
TeamEditor::TeamEditor() : Control("TeamEditor") {
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    const EditorFrame frame = EditorFrame::build(*this, "Edit Teams", "TeamList", 280.0, "EditorScroll", "Editor");
    _list = frame.list;
    // Loading a team selects its row, which comes back here as the one already shown.
    _list->item_selected.connect(handle(), [this](int row) {
        if (row != _selected) select_team(row);
    });
    VBoxContainer* column = frame.column;
    add_caption(*column, "Name");
    _name = column->add_child(std::make_unique<LineEdit>("Name"));
    _name->set_max_length(40);
    add_caption(*column, "Zorps (comma separated)");
    _names = column->add_child(std::make_unique<LineEdit>("ZorpNames"));
    _names->set_max_length(200);
    _ai = column->add_child(std::make_unique<CheckButton>("Computer plays this team", "AI"));
    add_caption(*column, "Special");
    _special = column->add_child(std::make_unique<OptionButton>("Special"));
    // This entry has to come first: entry 0 is what _load_team selects for an unknown weapon and
    // what _save_team stores when no entry is selected.
    _add_special("Holy Hand Culture", "holy_hand_culture");
    _add_special("Flamethrower", "flamethrower");

    // The look section, right after Special.
    auto rule = std::make_unique<Panel>("Separator");
    rule->set_custom_minimum_size({0.0, 2.0});
    column->add_child(std::move(rule));
    add_caption(*column, "Zorp look");
    _zorp_picker = column->add_child(std::make_unique<OptionButton>("ZorpPicker"));
    auto body_row = std::make_unique<HBoxContainer>("BodyRow");
    body_row->add_child(std::make_unique<Label>("Body", "BodyCaption"));
    _body_prev = body_row->add_child(std::make_unique<Button>("<", "BodyPrev"));
    _body = body_row->add_child(std::make_unique<OptionButton>("Body"));
    for (const char* hero : {"Hero 1", "Hero 2", "Hero 3"}) _body->add_item(hero);
    _body->select(0);
    _body_next = body_row->add_child(std::make_unique<Button>(">", "BodyNext"));
    column->add_child(std::move(body_row));
    auto preview = std::make_unique<Control>("Preview");
    preview->set_custom_minimum_size({PREVIEW_W, PREVIEW_H});
    preview->set_size_flags_horizontal(size_flags::SHRINK_CENTER);
    // The creature stands at a fixed spot in this small area, and clipping cuts off whatever
    // reaches past its edges.
    preview->set_clip_contents(true);
    _preview_area = column->add_child(std::move(preview));

    // Two by two, so that the column fits beside the list in a narrow window.
    auto buttons = std::make_unique<GridContainer>(2, "Buttons");
    buttons->add_theme_constant_override("h_separation", 8.0);
    buttons->add_theme_constant_override("v_separation", 8.0);
    _colour = buttons->add_child(std::make_unique<Button>("Team Colour", "TeamColour"));
    _save = buttons->add_child(std::make_unique<Button>("Save", "Save"));
    _add = buttons->add_child(std::make_unique<Button>("Add", "Add"));
    _delete = buttons->add_child(std::make_unique<Button>("Delete Team", "DeleteTeam"));
    for (Button* b : {_colour, _save, _add, _delete}) b->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    column->add_child(std::move(buttons));

    auto footer = std::make_unique<HBoxContainer>("Footer");
    _status = footer->add_child(std::make_unique<Label>("", "Status"));
    // The status text takes the spare width, which pushes Back to the far end of the row.
    _status->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    _back = footer->add_child(std::make_unique<Button>("Back", "Back"));
    frame.outer->add_child(std::move(footer));

    _zorp_picker->item_selected.connect(handle(), [this](int i) { select_zorp(i); });
    // The index is not needed, as _redraw_preview reads the selected body from the list itself.
    _body->item_selected.connect(handle(), [this](int) { _redraw_preview(); });
    _body_prev->pressed.connect(handle(), [this] { step_body(-1); });
    _body_next->pressed.connect(handle(), [this] { step_body(1); });
    _save->pressed.connect(handle(), [this] { _save_team(); });
    _colour->pressed.connect(handle(), [this] { _cycle_colour(); });
    _add->pressed.connect(handle(), [this] { _add_team(); });
    _delete->pressed.connect(handle(), [this] { _delete_team(); });
    _back->pressed.connect(handle(), [this] { _back_to_menu(); });
}

// The factory makes a new editor on each call, so selection and drafts do not carry over from an
// earlier one.
void TeamEditor::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<TeamEditor>(); });
}

// The visible entry and its id are added together because both lists are read with the same index.
// An id already there is skipped, so enter_tree can run again without doubling entries.
void TeamEditor::_add_special(std::string label, std::string id) {
    if (std::find(_special_ids.begin(), _special_ids.end(), id) != _special_ids.end()) return;
    _special->add_item(std::move(label));
    _special_ids.push_back(std::move(id));
}

// An entry outside the list, such as -1 for nothing selected, gives an empty string instead of an
// out-of-range read.
std::string TeamEditor::special_id(int entry) const {
    return entry >= 0 && entry < static_cast<int>(_special_ids.size()) ? _special_ids[static_cast<std::size_t>(entry)]
                                                                       : std::string();
}

// The four weapons added here follow the two from the constructor and become entries 2 to 5. They
// must be in place before _fill_list, which looks up the team's weapon among them.
void TeamEditor::enter_tree() {
    Control::enter_tree();
    set_theme(ZorpsTheme::make_theme());
    _add_special("Air Strike", "air_strike");
    _add_special("Spore Cluster", "spore_cluster");
    _add_special("Dynamite", "dynamite");
    _add_special("Petrol Bomb", "petrol_bomb");
    ZorpsTheme::apply_large_buttons(*this);
    const Teams* teams = services::teams(*this);
    if (const Game* game = services::game(*this); game && teams && game->editor_team_index >= 0 &&
                                                  game->editor_team_index < static_cast<int>(teams->teams.size()))
        _selected = game->editor_team_index;
    // Without a valid team asked for by Game, _selected is still -1 on first entry and is clamped
    // to row 0 in here.
    _fill_list();
    _focus_pending = true;
}

// Gives the focus once, on the first frame after enter_tree, and does nothing on later frames.
void TeamEditor::process(double) {
    if (!_focus_pending) return;
    _focus_pending = false;
    ZorpsTheme::focus_first_button(*this);
}

void TeamEditor::unhandled_input(const InputEvent& event) {
    if (tree() == nullptr || !tree()->extension<InputMap>().event_is_action_pressed(event, "ui_cancel")) return;
    tree()->set_input_as_handled();
    _back_to_menu();
}

// Points at the roster's own record, not a copy, so it must not be kept across a call that adds or
// removes teams. It is null when there is no service or _selected fits no team.
const TeamRecord* TeamEditor::_team() const {
    const Teams* teams = services::teams(*this);
    if (teams == nullptr || _selected < 0 || _selected >= static_cast<int>(teams->teams.size())) return nullptr;
    return &teams->teams[static_cast<std::size_t>(_selected)];
}

// Rebuilds the rows in roster order, so that a row number is also a team index. It then loads the
// selected team without stashing, so callers that want to keep typed text must stash it first.
void TeamEditor::_fill_list() {
    _list->clear();
    const Teams* teams = services::teams(*this);
    if (teams == nullptr) return;
    const int n = static_cast<int>(teams->teams.size());
    for (const TeamRecord& team : teams->teams) {
        const int row = _list->add_item(team.name.empty() ? std::string("Unnamed Team") : team.name);
        _list->item_button(row)->set_custom_minimum_size({0.0, ZorpsTheme::LARGE_BUTTON_HEIGHT});
    }
    if (n == 0) {
        _selected = -1;
        return;
    }
    // Pulls the index back into the roster: with four teams, -1 becomes 0 and 4 becomes 3.
    _selected = std::clamp(_selected, 0, n - 1);
    _load_team(_selected);
}

void TeamEditor::select_team(int index) {
    const Teams* teams = services::teams(*this);
    if (teams == nullptr || index < 0 || index >= static_cast<int>(teams->teams.size())) return;
    // Must run before _load_team, while _selected still names the team the fields belong to. The
    // other way round, the old team's typing would be lost.
    _stash_draft();
    _load_team(index);
}

// Keeps a draft only while the fields differ from the saved record. When they match again, the old
// draft is erased so that it cannot come back over the saved values. Drafts are keyed by id
// because deleting a team shifts the indices after it.
void TeamEditor::_stash_draft() {
    const TeamRecord* team = _team();
    if (team == nullptr) return;
    Draft d{_name->text(), _names->text(), _ai->is_pressed(), _special->selected()};
    // Follows the rule of _load_team: no weapon counts as holy_hand_culture and an unlisted id as
    // entry 0. Otherwise a team that was only looked at would seem changed.
    int saved_special = 0;
    for (int i = 0; i < static_cast<int>(_special_ids.size()); ++i)
        if (_special_ids[static_cast<std::size_t>(i)] ==
            (team->special_weapon.empty() ? std::string("holy_hand_culture") : team->special_weapon))
            saved_special = i;
    // The names are compared as raw text, so "A,B" typed over "A, B" already counts as a change.
    const bool changed = d.name != team->name || d.names != joined(team->zorp_names) || d.is_ai != team->is_ai ||
                         d.special != saved_special;
    if (changed)
        _drafts[team->id] = std::move(d);
    else
        _drafts.erase(team->id);
}

// Fills the fields from the saved record first and then lays the team's draft, if there is one,
// over them.
void TeamEditor::_load_team(int index) {
    // Set before _list->select, so that the list's handler sees the row as the one already shown
    // and does not call select_team again.
    _selected = index;
    const TeamRecord* team = _team();
    if (team == nullptr) return;
    _list->select(index);
    _name->set_text(team->name);
    _names->set_text(joined(team->zorp_names));
    _ai->set_pressed(team->is_ai, false);
    _special->select(0);
    const std::string weapon = team->special_weapon.empty() ? std::string("holy_hand_culture") : team->special_weapon;
    for (int i = 0; i < static_cast<int>(_special_ids.size()); ++i)
        if (_special_ids[static_cast<std::size_t>(i)] == weapon) _special->select(i);
    if (const auto it = _drafts.find(team->id); it != _drafts.end()) {
        _name->set_text(it->second.name);
        _names->set_text(it->second.names);
        _ai->set_pressed(it->second.is_ai, false);
        _special->select(std::clamp(it->second.special, 0, _special->item_count() - 1));
    }
    _colour->add_theme_color_override("font_color", Teams::get_color(*team).lightened(0.25));
    // The picker lists the saved names, not those in a draft, since _zorp_index and the looks
    // refer to the saved record.
    _zorp_picker->clear();
    for (const std::string& n : team->zorp_names) _zorp_picker->add_item(n);
    const int count = static_cast<int>(team->zorp_names.size());
    // The place in the team is kept when switching teams, as far as it fits: index 3 on a team of
    // two becomes 1. A team without creatures gets index 0 and an empty picker selection.
    _zorp_index = count > 0 ? std::clamp(_zorp_index, 0, count - 1) : 0;
    _zorp_picker->select(count > 0 ? _zorp_index : -1);
    _load_look();
}

void TeamEditor::select_zorp(int index) {
    const TeamRecord* team = _team();
    if (team == nullptr || index < 0 || index >= static_cast<int>(team->zorp_names.size())) return;
    _zorp_index = index;
    _zorp_picker->select(index);
    _load_look();
}

void TeamEditor::_load_look() {
    const TeamRecord* team = _team();
    int body = 1;
    if (team != nullptr) {
        const std::string name = _zorp_index < static_cast<int>(team->zorp_names.size())
                                     ? team->zorp_names[static_cast<std::size_t>(_zorp_index)]
                                     : std::string();
        // The editor shows the body that was chosen and saved; the match's own read gives the
        // team body, so the saved choice does not yet reach the field.
        const auto it = team->zorp_looks.find(name);
        body = it != team->zorp_looks.end() ? it->second.body_id : Teams::get_zorp_look(*team, name, _zorp_index).body_id;
    }
    // Body ids count from 1 and list entries from 0, so id 3 is entry 2. An id outside 1 to 3 is
    // clamped to the nearest entry.
    _body->select(std::clamp(body - 1, 0, 2));
    _redraw_preview();
}

void TeamEditor::step_body(int delta) {
    const int n = _body->item_count();
    if (n <= 0) return;
    // In C++ the remainder of a negative number is negative, so n is added before the second %.
    // Stepping back from entry 0 of 3 gives -1, then 2, then 2, the last body.
    _body->select(((_body->selected() + delta) % n + n) % n);
    _redraw_preview();
}

// Builds a new creature for each change instead of altering the old one. The old one is hidden at
// once because queue_free removes it only later, and both would show until then.
void TeamEditor::_redraw_preview() {
    if (ZorpActor* old = _preview.get()) {
        old->hide();
        old->queue_free();
    }
    const TeamRecord* team = _team();
    auto z = std::make_unique<ZorpActor>("PreviewZorp");
    ZorpActor::Identity who{.team_id = team ? team->id : 0, .team_color = team ? Teams::get_color(*team) : colors::WHITE};
    if (team && _zorp_index < static_cast<int>(team->zorp_names.size()))
        who.zorp_name = team->zorp_names[static_cast<std::size_t>(_zorp_index)];
    z->set_identity(std::move(who));
    z->set_position({PREVIEW_W * 0.5, 70.0});
    LookRecord look;
    // With no body selected the sum is 0, which is raised to 1, the lowest body id.
    look.body_id = std::max(1, _body->selected() + 1);
    z->apply_look(look);
    ZorpActor* shown = _preview_area->add_child(std::move(z));
    shown->configure_menu_mascot();
    _preview = shown;
}

// A null sfx means a silent message. The text is shown whether or not there is an audio bus.
void TeamEditor::_status_text(std::string text, const char* sfx) {
    _status->set_text(std::move(text));
    if (sfx != nullptr)
        if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx(sfx);
}

void TeamEditor::_save_team() {
    Teams* teams = services::teams(*this);
    if (teams == nullptr || _team() == nullptr) return;
    const std::string name = trimmed(_name->text());
    if (name.empty()) {
        _status_text("Give your team a name.", "ui_click");
        return;
    }
    // The edits are made on a copy that replaces the roster entry in one go further down. The old
    // names are kept beside it, as they are needed to hand looks on by position.
    TeamRecord team = *_team();
    const std::vector<std::string> old_names = team.zorp_names;
    team.name = name;
    team.zorp_names = parse_names(_names->text());
    team.is_ai = _ai->is_pressed();
    team.special_weapon = special_id(_special->selected());
    if (team.special_weapon.empty()) team.special_weapon = special_id(0);

    // Looks are kept by name: a creature keeps its own look when its name stays, and a renamed
    // one takes the look of the creature that stood in its place.
    std::map<std::string, LookRecord> looks;
    // With saved names "Ann, Bob" changed to "Ann, Cid", Ann keeps her look and Cid takes Bob's.
    // Typed as "Bob, Ann", both are found by name and only trade places. Looks of names that are
    // gone are not carried over.
    for (std::size_t i = 0; i < team.zorp_names.size(); ++i) {
        const std::string& n = team.zorp_names[i];
        if (auto it = team.zorp_looks.find(n); it != team.zorp_looks.end())
            looks[n] = it->second;
        else if (i < old_names.size())
            if (auto old = team.zorp_looks.find(old_names[i]); old != team.zorp_looks.end()) looks[n] = old->second;
    }
    team.zorp_looks = std::move(looks);
    // A shorter list of names can leave the index past its end; 0 is valid because parse_names
    // gives at least one name.
    if (_zorp_index >= static_cast<int>(team.zorp_names.size())) _zorp_index = 0;
    const std::string chosen = team.zorp_names[static_cast<std::size_t>(_zorp_index)];
    const int index = _selected;
    teams->teams[static_cast<std::size_t>(index)] = team;
    LookRecord look;
    look.body_id = _body->selected() + 1;
    // Comes after the record is stored, since it works on the roster entry and that entry must
    // already have the new names.
    teams->set_zorp_look(index, chosen, look);
    // Must go before _fill_list, or _load_team would put the typed text back over the saved one.
    // After the reload the field shows the names as stored, so "Blob, Blob" turns into "Blob, Blob
    // 2".
    _drafts.erase(team.id);
    const bool written = teams->save_teams();
    _status_text(written ? "Team saved." : "Couldn't write the team file; your changes last until you quit.",
                 "ui_click");
    _fill_list();
}

void TeamEditor::_cycle_colour() {
    Teams* teams = services::teams(*this);
    if (teams == nullptr || _team() == nullptr) return;
    // _load_team refills all the fields to show the new colour, so unsaved typing is stashed first
    // and comes back as a draft.
    _stash_draft();
    teams->cycle_color(_selected);
    _load_team(_selected);
    _status_text("Colour updated.", "ui_click");
}

// Stashes the current team, since _fill_list reloads it before the new one is selected. The new
// team is taken to be the last in the roster.
void TeamEditor::_add_team() {
    Teams* teams = services::teams(*this);
    if (teams == nullptr) return;
    _stash_draft();
    teams->add_team("New Culture");
    _fill_list();
    select_team(static_cast<int>(teams->teams.size()) - 1);
    _status_text("New team created \u2014 rename it and Save.", "ui_whoosh");
    _name->grab_focus();
    // With the whole name selected, the first key typed replaces "New Culture".
    _name->select_all();
}

void TeamEditor::_delete_team() {
    Teams* teams = services::teams(*this);
    const TeamRecord* team = _team();
    if (teams == nullptr || team == nullptr) return;
    if (teams->teams.size() <= 2) {
        _status_text("Need at least two teams.", "ui_click");
        return;
    }
    // Name and id are copied now because `team` points into the roster and must not be read after
    // remove_team.
    const std::string name = team->name.empty() ? std::string("Team") : team->name;
    const int id = team->id;
    if (!teams->remove_team(_selected)) {
        _status_text("Couldn't delete that team.", nullptr);
        return;
    }
    _drafts.erase(id);
    // The next team has moved into the freed index and becomes the selected one. When the last of
    // four is deleted, index 3 is clamped to 2.
    _selected = std::clamp(_selected, 0, static_cast<int>(teams->teams.size()) - 1);
    // Asking for more slots than teams would top the roster up again with a filler team.
    if (Game* game = services::game(*this))
        game->ensure_active_team_slots(std::min(game->local_match_team_count, static_cast<int>(teams->teams.size())));
    _status_text("Deleted " + name + ".", "ui_whoosh");
    // Reloads without stashing on purpose: the fields still hold the deleted team's text, which
    // would otherwise become a draft of the team now at that index.
    _fill_list();
}

// Clears the team asked for, so that the next visit does not start on it.
void TeamEditor::_back_to_menu() {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx("ui_click");
    if (Game* game = services::game(*this)) {
        game->editor_team_index = -1;
        game->open_main_menu();
    }
}

}  // namespace zorps
