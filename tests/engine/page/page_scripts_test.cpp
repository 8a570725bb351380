/*
 * Checks the filter for script keys, the pages that run scripts and the host that holds the
 * current page. The filter drops characters outside its set and neither escapes them nor changes
 * case, so "Menu" becomes "enu". The recording page counts as a web page, which lets the host be
 * tested without a browser.
 */
#include "engine/page/page_scripts.hpp"

#include <gtest/gtest.h>

namespace zorps {
namespace {

TEST(PageScripts, CleanKeyKeepsOnlyLowercaseDigitsAndUnderscore) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"voice_fire_12", "voice_fire_12"},
        {"explode');alert(1);//", "explodealert1"},
        {"a\\'b\"c`d${e}", "abcde"},
        {"Menu", "enu"},
        {"line\nbreak</script>", "linebreakscript"},
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(clean_script_key(r.in), r.out) << r.in;
}

TEST(PageScripts, DesktopHasNoPage) {
    DesktopPageScripts page;
    EXPECT_FALSE(page.is_web());
    EXPECT_FALSE(page.eval("1+1").has_value());
}

TEST(PageScripts, RecordingPageKeepsScriptsAndAnswers) {
    RecordingPageScripts page;
    // An empty optional stands for a script without an answer; the page records the script either
    // way.
    page.responder = [](const std::string& s) -> std::optional<std::string> {
        if (s == "state") return "running";
        return std::nullopt;
    };
    EXPECT_EQ(page.eval("state"), "running");
    EXPECT_FALSE(page.eval("other").has_value());
    EXPECT_EQ(page.scripts.size(), 2u);
    EXPECT_EQ(page.matching("oth").size(), 1u);
}

TEST(PageScripts, HostStartsOnTheDesktopPage) {
    PageHost host;
    EXPECT_FALSE(host.page().is_web());
    auto* rec = host.set_page(std::make_unique<RecordingPageScripts>());
    EXPECT_TRUE(host.page().is_web());
    host.page().eval("x");
    EXPECT_EQ(rec->scripts.size(), 1u);
    // A null pointer brings the desktop page back. The template argument is spelled out because
    // nullptr gives nothing to deduce it from.
    host.set_page<RecordingPageScripts>(nullptr);
    EXPECT_FALSE(host.page().is_web());
}

}  // namespace
}  // namespace zorps
