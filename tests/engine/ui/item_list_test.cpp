/*
 * Checks how an ItemList keeps its single selection under keys, clicks and direct calls. The
 * fixture builds a list of three rows with the middle one disabled and records each index the list
 * reports in picked, so a test can compare the state of the list with what listeners were told.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/item_list.hpp"
#include "gui_fixture.hpp"

namespace zorps::test {
namespace {

class ItemListTest : public GuiFixture {
protected:
    ItemList* make_list() {
        auto* list = layer->emplace_child<ItemList>("List");
        list->set_rect({{100, 100}, {400, 300}});
        list->add_item("Alpha");
        list->add_item("Beta", true);
        list->add_item("Gamma");
        // Tied to the probe's handle, as the lambda writes into this fixture.
        list->item_selected.connect(probe->handle(), [this](int i) { picked.push_back(i); });
        layout();
        return list;
    }
    std::vector<int> picked;
};

TEST_F(ItemListTest, AcceptOnAFocusedRowSelectsItAndADisabledRowIsSkipped) {
    ItemList* list = make_list();
    list->item_button(0)->grab_focus();
    tap_key(key::RETURN);
    EXPECT_EQ(list->selected(), 0);
    tap_key(key::DOWN);
    EXPECT_TRUE(list->item_button(2)->has_focus()) << "focus passes over the disabled row";
    tap_key(key::RETURN);
    EXPECT_EQ(list->selected(), 2);
    EXPECT_FALSE(list->item_button(0)->is_pressed()) << "one row shows selected";
    EXPECT_TRUE(list->item_button(2)->is_pressed());
    EXPECT_EQ(picked, (std::vector<int>{0, 2}));
}

TEST_F(ItemListTest, ADisabledRowKeepsTheSelectionAndClearingEmptiesIt) {
    ItemList* list = make_list();
    list->select(2);
    // Row 1 is disabled, so the selection stays at 2.
    list->select(1);
    EXPECT_EQ(list->selected(), 2);
    // With three rows, 7 is out of range and clears the selection to -1.
    list->select(7);
    EXPECT_EQ(list->selected(), -1);
    list->select(0);
    list->clear();
    EXPECT_EQ(list->item_count(), 0);
    EXPECT_EQ(list->selected(), -1);
    // Losing the selection is reported too, so a listener has to expect -1 as an index.
    EXPECT_EQ(picked.back(), -1);
}

TEST_F(ItemListTest, ClickingARowSelectsIt) {
    ItemList* list = make_list();
    const Rect2 r = list->item_button(2)->canvas_rect();
    click(r.center());
    EXPECT_EQ(list->selected(), 2);
}

}  // namespace
}  // namespace zorps::test
