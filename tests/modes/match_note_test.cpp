#include "modes/world_label.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/node.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/text_layout.hpp"
#include "modes/training_mode.hpp"

namespace zorps {
namespace {

// The briefing and every lesson tip keep their box and wrap their words inside it.
TEST(WorldLabel, KeepsItsBoxAndWrapsInsideIt) {
    struct Case {
        std::string name;
        std::string text;
        Rect2 rect;
        int font_size;
    };
    std::vector<Case> cases{
        {"CampaignBriefing",
         "Spore Patrol\nClear the ridge of every enemy culture before the tide turns, then hold the high ground "
         "until the reinforcements land.",
         {{22.0, 22.0}, {680.0, 74.0}},
         18},
    };
    for (const TrainingMode::LessonRecord& l : TrainingMode::LESSONS)
        cases.push_back({"TrainingTip", std::string(l.title) + "\n" + std::string(l.tip), {{22.0, 22.0}, {620.0, 72.0}},
                         20});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Node parent("Parent");
        Label* label = WorldLabel{c.name, c.text, c.rect, c.font_size, Color{1.0, 1.0, 0.7}}.add_to(parent);
        EXPECT_EQ(label->position(), c.rect.position);
        EXPECT_EQ(label->size(), c.rect.size);
        for (const std::string& line : label->lines())
            EXPECT_LE(TextLayout::measure(line, c.font_size).x, c.rect.size.x) << line;
    }
}

}  // namespace
}  // namespace zorps
