#include "modes/match_note.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/viewport.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/text_layout.hpp"
#include "modes/training_mode.hpp"

namespace zorps {
namespace {

// The briefing and every lesson tip keep their box and wrap their words inside it, on a plate
// in screen space that stays inside the window, whatever its size.
TEST(MatchNote, KeepsItsBoxWrapsInsideItAndSitsOnAPlateInsideTheWindow) {
    struct Case {
        std::string name;
        std::string text;
        Vec2 size;
        int font_size;
    };
    std::vector<Case> cases{
        {"CampaignBriefing",
         "Spore Patrol\nClear the ridge of every enemy culture before the tide turns, then hold the high ground "
         "until the reinforcements land.",
         {680.0, 74.0},
         18},
    };
    for (const TrainingMode::LessonRecord& l : TrainingMode::LESSONS)
        cases.push_back({"TrainingTip", std::string(l.title) + "\n" + std::string(l.tip), {620.0, 72.0}, 20});
    for (const Vec2 window : {Vec2{1280.0, 720.0}, Vec2{800.0, 600.0}, Vec2{1920.0, 1080.0}, Vec2{720.0, 1280.0}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            SCOPED_TRACE(window.x);
            SceneTree tree;
            Viewport::of(tree).set_size(window);
            Node* match = tree.root().emplace_child<Node>("Match");
            Label* label = MatchNote{c.name, c.text, c.size, c.font_size, Color{1.0, 1.0, 0.7}}.add_to(*match);
            tree.step(1);
            GuiSystem::of(tree).layout_now();
            EXPECT_EQ(label->name(), c.name);
            EXPECT_EQ(label->size(), c.size);
            for (const std::string& line : label->lines())
                EXPECT_LE(TextLayout::measure(line, c.font_size).x, c.size.x) << line;
            EXPECT_LE(TextLayout::line_height(c.font_size) * static_cast<double>(label->lines().size()), c.size.y + 0.5)
                << "the text fits its box's height";
            // Drawn on the screen, not in the world: a canvas layer holds it, and its plate around it.
            ASSERT_NE(dynamic_cast<CanvasLayer*>(label->parent()->parent()), nullptr);
            const Rect2 plate = static_cast<Control*>(label->parent())->canvas_rect();
            EXPECT_TRUE(plate.encloses(label->canvas_rect()));
            EXPECT_GE(plate.position.x, 0.0);
            EXPECT_GE(plate.position.y, 0.0);
            EXPECT_LE(plate.end().x, window.x);
            EXPECT_LE(plate.end().y, window.y);
            EXPECT_NEAR(plate.center().x, window.x * 0.5, 1.0);
        }
    }
}

}  // namespace
}  // namespace zorps
