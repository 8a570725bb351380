#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/control.hpp"
#include "services/scheme_record.hpp"

namespace zorps {

class Button;
class ItemList;
class CheckButton;
class Label;
class LineEdit;
class VBoxContainer;

// Scheme Editor: lists the schemes, shows the selected one, chooses it for the next match, and
// makes custom schemes (a copy of "intermediate" with its own name, turn and retreat time) kept
// in custom_schemes.json of the user-data folder.
class SchemeEditor : public Control {
public:
    static constexpr const char* SCENE_PATH = "scenes/editors/scheme_editor";
    static constexpr const char* FILE_NAME = "custom_schemes.json";
    static constexpr const char* BUILTIN_IDS[5] = {"beginner", "intermediate", "pro", "full_zorpage", "training"};
    static constexpr int TURN_MIN = SchemeRanges::TURN_MIN, TURN_MAX = SchemeRanges::TURN_MAX, TURN_DEFAULT = 45;
    static constexpr int RETREAT_MIN = SchemeRanges::RETREAT_MIN, RETREAT_MAX = SchemeRanges::RETREAT_MAX,
                         RETREAT_DEFAULT = 5;
    // What the summary shows for a key the stored scheme lacks.
    static constexpr int MISSING_TURN = 45, MISSING_RETREAT = 8;
    static constexpr bool MISSING_SUDDEN_DEATH = false;

    SchemeEditor();
    static void register_screen();

    // Lower-case words joined by "_": a word ends at anything that is not an ASCII letter or
    // digit and before an upper-case letter that follows a lower-case one. "Fast Fight" and
    // "FastFight" give "fast_fight".
    static std::string make_id(std::string_view name);
    static bool is_builtin_id(std::string_view id);
    static std::filesystem::path file_path();

    void enter_tree() override;
    void process(double dt) override;
    void unhandled_input(const InputEvent& event) override;

    void select_scheme(int index);
    // What the create button does; true when the scheme was made and written.
    bool create_scheme();

    const std::vector<std::string>& listed_ids() const { return _ids; }
    ItemList* scheme_list() const { return _list; }
    int selected() const { return _selected; }
    Label* title_label() const { return _title; }
    Label* summary_label() const { return _summary; }
    CheckButton* use_toggle() const { return _use; }
    LineEdit* name_field() const { return _name; }
    LineEdit* turn_field() const { return _turn; }
    LineEdit* retreat_field() const { return _retreat; }
    Button* create_button() const { return _create; }
    Button* back_button() const { return _back; }
    Label* status_label() const { return _status; }
    const std::vector<std::pair<std::string, SchemeRecord>>& custom_schemes() const { return _custom; }

private:
    // The summary keys a stored scheme lacks; a record cannot tell them from its defaults.
    struct Lacks {
        bool turn_time = false;
        bool retreat_time = false;
        bool sudden_death = false;
    };

    // The custom schemes on disk, their values brought into range; nothing when the file is
    // missing. An unreadable file or one that is not a JSON object is kept as .bad, and `error`
    // says so. `lacks` (when given) gets the summary keys each scheme's entry is without.
    std::optional<std::vector<std::pair<std::string, SchemeRecord>>> _read_file(
        std::string& error, std::vector<std::pair<std::string, Lacks>>* lacks = nullptr) const;
    void _load_custom();
    void _fill_list();
    void _use_toggled(bool on);
    void _back_to_menu();
    void _put_custom(const std::string& id, SchemeRecord scheme);

    ItemList* _list = nullptr;
    std::vector<std::string> _ids;
    std::vector<std::pair<std::string, Lacks>> _lacks;
    Label* _title = nullptr;
    Label* _summary = nullptr;
    CheckButton* _use = nullptr;
    LineEdit* _name = nullptr;
    LineEdit* _turn = nullptr;
    LineEdit* _retreat = nullptr;
    Button* _create = nullptr;
    Button* _back = nullptr;
    Label* _status = nullptr;
    int _selected = -1;
    std::vector<std::pair<std::string, SchemeRecord>> _custom;
    bool _focus_pending = false;
};

}  // namespace zorps
