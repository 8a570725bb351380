#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/signal.hpp"
#include "engine/ui/panel_container.hpp"

namespace zorps {

class Button;
class ScrollContainer;

// The weapon picker of a match: every weapon and tool of the catalogue as a button, in one
// column per catalogue panel ("F1" … "F10", "UTIL"), four columns to a row, with the stock the
// team has left. It keeps every pointer press that lands on it from the map. It holds no match
// state: the stock comes from the ammo provider the HUD hands it.
class WeaponPanel : public PanelContainer {
public:
    using AmmoProvider = std::function<int(const std::string&)>;

    static constexpr const char* PANEL_IDS[] = {"F1", "F2", "F3", "F4", "F5", "F6",
                                                "F7", "F8", "F9", "F10", "UTIL"};
    static constexpr int COLUMNS = 4;

    WeaponPanel();

    // A button was pressed (after "ui_click"); disabled buttons cannot be pressed.
    Signal<const std::string&> weapon_selected;

    void set_ammo_provider(AmmoProvider provider) { _ammo = std::move(provider); }
    const AmmoProvider& ammo_provider() const { return _ammo; }
    // Relabels, enables and tints every button from the provider; nothing without one.
    void refresh_ammo();

    // "%s   EMPTY", "%s   ∞", "%s   ×%d", or the bare name while no count is known.
    static std::string ammo_label(const std::string& name, std::optional<int> count);
    // The tooltip of a button before any refresh: from the tribute name and the notes.
    static std::string build_tooltip(const std::string& display_name, const std::string& tribute,
                                     const std::string& notes);

    // Build order: panel by panel, catalogue order within each.
    const std::vector<std::pair<std::string, Button*>>& weapon_buttons() const { return _buttons; }
    Button* weapon_button(const std::string& id) const;
    Button* close_button() const { return _close; }
    ScrollContainer* scroll() const { return _scroll; }
    // The panel ids that got a column, in grid order.
    const std::vector<std::string>& columns() const { return _columns; }

    void enter_tree() override;

private:
    void build();

    AmmoProvider _ammo;
    std::vector<std::pair<std::string, Button*>> _buttons;
    std::vector<std::string> _columns;
    Button* _close = nullptr;
    ScrollContainer* _scroll = nullptr;
    bool _built = false;
};

}  // namespace zorps
