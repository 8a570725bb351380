#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/node_ref.hpp"
#include "engine/ui/control.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps {

class Button;
class ItemList;
class CheckButton;
class Label;
class LineEdit;
class OptionButton;
class VBoxContainer;
struct TeamRecord;

// Edit Teams: the roster on the left, the selected team's name, creatures, computer flag,
// special weapon, colour and creature bodies on the right, with a live preview of the creature.
class TeamEditor : public Control {
public:
    static constexpr const char* SCENE_PATH = "scenes/editors/team_editor";
    static constexpr double PREVIEW_W = 120.0;
    static constexpr double PREVIEW_H = 90.0;

    TeamEditor();
    static void register_screen();

    // The creature names typed as "a, b, c": blanks trimmed, empty parts dropped, "Zorp A" to
    // "Zorp D" when nothing is left, and a repeated name numbered ("Blob", "Blob 2").
    static std::vector<std::string> parse_names(std::string_view text);

    void enter_tree() override;
    void process(double dt) override;
    void unhandled_input(const InputEvent& event) override;

    // --- what the player drives ---
    void select_team(int index);
    void select_zorp(int index);
    void step_body(int delta);

    int selected_team() const { return _selected; }
    int selected_zorp() const { return _zorp_index; }
    ItemList* team_list() const { return _list; }
    LineEdit* name_field() const { return _name; }
    LineEdit* names_field() const { return _names; }
    CheckButton* ai_toggle() const { return _ai; }
    OptionButton* special_list() const { return _special; }
    OptionButton* zorp_picker() const { return _zorp_picker; }
    OptionButton* body_list() const { return _body; }
    Button* body_prev() const { return _body_prev; }
    Button* body_next() const { return _body_next; }
    Button* save_button() const { return _save; }
    Button* colour_button() const { return _colour; }
    Button* add_button() const { return _add; }
    Button* delete_button() const { return _delete; }
    Button* back_button() const { return _back; }
    Label* status_label() const { return _status; }
    Control* preview_area() const { return _preview_area; }
    ZorpActor* preview() const { return _preview.get(); }
    // The weapon id of a Special entry.
    std::string special_id(int entry) const;

private:
    // Typing not yet saved, kept per team id so that looking at another team loses nothing.
    struct Draft {
        std::string name;
        std::string names;
        bool is_ai = false;
        int special = 0;
    };

    void _fill_list();
    void _load_team(int index);
    void _load_look();
    void _redraw_preview();
    void _stash_draft();
    void _save_team();
    void _cycle_colour();
    void _add_team();
    void _delete_team();
    void _back_to_menu();
    void _status_text(std::string text, const char* sfx);
    void _add_special(std::string label, std::string id);
    const TeamRecord* _team() const;

    ItemList* _list = nullptr;
    LineEdit* _name = nullptr;
    LineEdit* _names = nullptr;
    CheckButton* _ai = nullptr;
    OptionButton* _special = nullptr;
    std::vector<std::string> _special_ids;
    OptionButton* _zorp_picker = nullptr;
    OptionButton* _body = nullptr;
    Button* _body_prev = nullptr;
    Button* _body_next = nullptr;
    Control* _preview_area = nullptr;
    NodeRef<ZorpActor> _preview;
    Button* _save = nullptr;
    Button* _colour = nullptr;
    Button* _add = nullptr;
    Button* _delete = nullptr;
    Button* _back = nullptr;
    Label* _status = nullptr;

    int _selected = -1;
    int _zorp_index = 0;
    std::map<int, Draft> _drafts;
    bool _focus_pending = false;
};

}  // namespace zorps
