#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "engine/scene/tree_extension.hpp"

namespace zorps {

// Opens an address in the system browser (`tree.extension<UrlOpener>()`): only https, or http to
// this machine, and through the desktop's opener program started directly, never through a shell.
// Tests replace `launch` to see what would be opened.
class UrlOpener : public TreeExtension {
public:
    using Launch = std::function<bool(const std::string& url)>;

    UrlOpener();

    // False when the address is refused or the opener cannot start.
    bool open(const std::string& url);
    static bool url_may_open(const std::string& url);

    Launch launch;
    // Reaps opener processes that have ended.
    void frame_step(SceneTree& tree, double dt) override;

private:
    bool spawn_opener(const std::string& url);
    std::vector<pid_t> _children;
};

}  // namespace zorps
