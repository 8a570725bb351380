/*
 * Builds the weapon panel in a bare scene tree and checks its labels, tooltips, layout, ammo
 * display, keyboard focus and mouse handling. The fixture binds the menu keys and adds a canvas
 * layer; build() then puts a catalogue in the tree, creates the panel and runs the layout. Tests
 * read button texts and rectangles, or send input through the tree and listen to weapon_selected.
 * Ammo counts come from a provider callback and appear once refresh_ammo() is called.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/scroll_container.hpp"
#include "services/weapons.hpp"
#include "weapons/weapon_panel.hpp"

namespace zorps {
namespace {

// Sets the fields the panel's texts and columns are built from and leaves the rest of the record
// at its defaults.
WeaponRecord row(const char* id, const char* panel, const char* name, const char* tribute, const char* notes) {
    WeaponRecord r;
    r.id = id;
    r.panel = panel;
    r.display_name = name;
    r.quorls_name = tribute;
    r.notes = notes;
    return r;
}

class WeaponPanelTest : public ::testing::Test {
protected:
    // The keys do nothing in a bare tree until their actions are bound. There is no binding for
    // left, so a test that walks left has to add one.
    void SetUp() override {
        InputMap& map = tree.extension<InputMap>();
        for (const auto& [action, k] : std::vector<std::pair<const char*, std::int32_t>>{
                 {"ui_accept", key::RETURN}, {"ui_down", key::DOWN}, {"ui_right", key::RIGHT}, {"ui_up", key::UP}}) {
            map.add_action(action);
            map.action_add_binding(action, InputBinding::key(k));
        }
        layer = tree.root().emplace_child<CanvasLayer>("HUD", 40);
    }
    // The order matters. The panel is not handed the catalogue, so it must already be in the tree
    // when the panel is made; the step and the layout pass come last, so that positions and sizes
    // are settled before a test reads them.
    void build(std::unique_ptr<Weapons> catalogue) {
        tree.root().add_child(std::move(catalogue));
        panel = layer->emplace_child<WeaponPanel>();
        tree.step(1);
        GuiSystem::of(tree).layout_now();
    }
    void tap(std::int32_t k) {
        tree.dispatch_input(InputEvent::key(k, true));
        tree.dispatch_input(InputEvent::key(k, false));
    }

    SceneTree tree;
    // The tree owns both nodes; these pointers are borrowed and valid as long as it is.
    CanvasLayer* layer = nullptr;
    WeaponPanel* panel = nullptr;
};

TEST_F(WeaponPanelTest, LabelsFollowTheCount) {
    // No count at all leaves the bare name, which differs from a count of 0; a negative count
    // means unlimited.
    EXPECT_EQ(WeaponPanel::ammo_label("Grenade", std::nullopt), "Grenade");
    EXPECT_EQ(WeaponPanel::ammo_label("Grenade", 0), "Grenade   EMPTY");
    EXPECT_EQ(WeaponPanel::ammo_label("Grenade", -1), "Grenade   \u221e");
    EXPECT_EQ(WeaponPanel::ammo_label("Grenade", 3), "Grenade   \u00d73");
}

TEST_F(WeaponPanelTest, BuildTooltipsComeFromTributeNameAndNotes) {
    // Tribute and notes are trimmed, and a blank one counts as absent. The weapon's name is used
    // when both are blank.
    EXPECT_EQ(WeaponPanel::build_tooltip("Grenade", "", " Timed lob "), "Timed lob");
    EXPECT_EQ(WeaponPanel::build_tooltip("Grenade", "", "  "), "Grenade");
    EXPECT_EQ(WeaponPanel::build_tooltip("Grenade", " Pineapple ", ""), "Pineapple");
    EXPECT_EQ(WeaponPanel::build_tooltip("Grenade", "Pineapple", "Timed lob"), "Pineapple \u2014 Timed lob");
}

TEST_F(WeaponPanelTest, TheCatalogueFillsElevenColumnsInThreeRows) {
    build(std::make_unique<Weapons>());
    EXPECT_EQ(panel->columns(), (std::vector<std::string>{"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
                                                          "F10", "UTIL"}));
    const Weapons* w = tree.root().get_node<Weapons>("Weapons");
    std::size_t total = 0;
    // Counted from the catalogue itself, so adding a weapon does not break this test.
    for (const char* p : WeaponPanel::PANEL_IDS) total += w->panel_weapons(p).size();
    EXPECT_EQ(panel->weapon_buttons().size(), total);
    // Columns fill the rows of four: F5 starts the second row under F1, F9 the third.
    auto column_rect = [&](const char* id) {
        return dynamic_cast<Control*>(panel->find_child(std::string("Panel") + id))->rect();
    };
    EXPECT_DOUBLE_EQ(column_rect("F5").position.x, column_rect("F1").position.x);
    EXPECT_GT(column_rect("F5").position.y, column_rect("F4").position.y);
    // Eleven columns in rows of four make 4 + 4 + 3, so UTIL ends the row that F9 starts.
    EXPECT_DOUBLE_EQ(column_rect("UTIL").position.y, column_rect("F9").position.y);
    EXPECT_GE(column_rect("F1").size.x, 220.0);
    // Four columns of at least 220 need 880, which leaves room for the gaps within 980.
    EXPECT_GE(panel->size().x, 980.0);
    EXPECT_GE(panel->size().y, 480.0);
}

TEST_F(WeaponPanelTest, AnEmptyPanelLeavesNoGap) {
    build(std::make_unique<Weapons>(std::vector<WeaponRecord>{row("a", "F1", "Alpha", "", "First"),
                                                             row("c", "F3", "Gamma", "", ""),
                                                             row("u", "UTIL", "Jet", "", "")}));
    EXPECT_EQ(panel->columns(), (std::vector<std::string>{"F1", "F3", "UTIL"}));
    auto* f3 = dynamic_cast<Control*>(panel->find_child("PanelF3"));
    auto* f1 = dynamic_cast<Control*>(panel->find_child("PanelF1"));
    EXPECT_DOUBLE_EQ(f3->position().y, f1->position().y);
    // F2 has no weapons and gets no column. An empty one kept in place would push F3 away by far
    // more than 20.
    EXPECT_LT(f3->position().x - f1->rect().end().x, 20.0);
}

TEST_F(WeaponPanelTest, RefreshLabelsDisablesTintsAndRetitles) {
    // The rows cover the tooltip's cases: tribute with notes, neither, a weapon without a name,
    // and notes alone.
    build(std::make_unique<Weapons>(std::vector<WeaponRecord>{row("a", "F1", "Alpha", "Tribute", "First shot"),
                                                             row("b", "F1", "Beta", "", ""),
                                                             row("c", "F2", "", "", "  "),
                                                             row("d", "F2", "Delta", "", "Lobbed")}));
    EXPECT_EQ(panel->weapon_button("a")->tooltip_text(), "Tribute \u2014 First shot");
    panel->refresh_ammo();  // no provider yet: nothing changes
    EXPECT_EQ(panel->weapon_button("a")->text(), "Alpha");

    std::map<std::string, int> stock{{"a", 0}, {"b", 2}, {"c", -1}, {"d", 3}};
    // The lambda reads stock by reference, so a later change to the map is seen at the next
    // refresh_ammo(), not before. Stock has to outlive the last refresh.
    panel->set_ammo_provider([&](const std::string& id) { return stock[id]; });
    panel->refresh_ammo();
    Button* a = panel->weapon_button("a");
    EXPECT_EQ(a->text(), "Alpha   EMPTY");
    EXPECT_TRUE(a->disabled());
    EXPECT_EQ(a->modulate(), (Color{0.55, 0.55, 0.55, 0.5}));
    // An empty weapon's tooltip drops both tribute and notes and falls back to the name.
    EXPECT_EQ(a->tooltip_text(), "Alpha \u2014 EMPTY (no ammo)");
    EXPECT_EQ(panel->weapon_button("b")->text(), "Beta   \u00d72");
    EXPECT_EQ(panel->weapon_button("b")->tooltip_text(), "Beta \u2014 \u00d72");
    // Without a display name the id stands in, and the blank notes are ignored in the tooltip
    // below.
    EXPECT_EQ(panel->weapon_button("c")->text(), "c   \u221e");
    EXPECT_EQ(panel->weapon_button("c")->modulate(), (Color{0.85, 1.0, 0.75, 1.0}));
    EXPECT_EQ(panel->weapon_button("c")->tooltip_text(), "c \u2014 unlimited");
    // Notes alone lead the tooltip, followed by the count; without notes, as for b, the name comes
    // first.
    EXPECT_EQ(panel->weapon_button("d")->tooltip_text(), "Lobbed \u2014 \u00d73 left");
    EXPECT_FALSE(panel->weapon_button("d")->disabled());

    std::vector<std::string> chosen;
    panel->weapon_selected.connect([&](const std::string& id) { chosen.push_back(id); });
    // The button is disabled, so this press must not emit; d alone ends up in the list.
    a->press();
    panel->weapon_button("d")->press();
    EXPECT_EQ(chosen, (std::vector<std::string>{"d"}));

    // Restocking has to undo both the disabling and the tint.
    stock["a"] = 1;
    panel->refresh_ammo();
    EXPECT_FALSE(a->disabled());
    EXPECT_EQ(a->modulate(), colors::WHITE);
}

TEST_F(WeaponPanelTest, KeysWalkFromCloseIntoTheGridAndChoose) {
    build(std::make_unique<Weapons>(std::vector<WeaponRecord>{row("a", "F1", "Alpha", "", ""),
                                                             row("b", "F1", "Beta", "", ""),
                                                             row("c", "F2", "Gamma", "", "")}));
    std::vector<std::string> chosen;
    panel->weapon_selected.connect([&](const std::string& id) { chosen.push_back(id); });
    panel->close_button()->grab_focus();
    tap(key::DOWN);
    // Which weapon gets the focus is left open; the choice made with return shows that it was a
    // weapon button.
    Control* f = GuiSystem::of(tree).focus_owner();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f, panel->close_button());
    tap(key::RETURN);
    ASSERT_EQ(chosen.size(), 1u);
    // Across to the next column and down within it.
    panel->weapon_button("a")->grab_focus();
    tap(key::DOWN);
    EXPECT_TRUE(panel->weapon_button("b")->has_focus());
    // Back up to a before going right, so that c, at the top of the next column, is level with the
    // focus.
    tap(key::UP);
    tap(key::RIGHT);
    EXPECT_TRUE(panel->weapon_button("c")->has_focus());
    tap(key::RETURN);
    EXPECT_EQ(chosen.back(), "c");
}

TEST_F(WeaponPanelTest, PressesOnThePanelNeverReachTheMapAndCloseHides) {
    build(std::make_unique<Weapons>(std::vector<WeaponRecord>{row("a", "F1", "Alpha", "", "")}));
    // Counts the events that no control has taken, which is what the map behind the panel would
    // receive.
    struct Probe : Node {
        int seen = 0;
        void unhandled_input(const InputEvent&) override { ++seen; }
    };
    auto* probe = tree.root().emplace_child<Probe>();
    const Rect2 r = panel->canvas_rect();
    // Six units in from the bottom right corner, on the panel itself but clear of its buttons.
    const Vec2 blank = r.end() - Vec2{6.0, 6.0};
    tree.dispatch_input(InputEvent::mouse_button(1, true, blank));
    tree.dispatch_input(InputEvent::mouse_button(1, false, blank));
    EXPECT_EQ(probe->seen, 0);
    const Vec2 close = panel->close_button()->canvas_rect().center();
    tree.dispatch_input(InputEvent::mouse_button(1, true, close));
    tree.dispatch_input(InputEvent::mouse_button(1, false, close));
    EXPECT_FALSE(panel->visible());
}

}  // namespace
}  // namespace zorps
