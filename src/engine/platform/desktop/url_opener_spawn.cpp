// The desktop's way to the system browser: its opener program, started directly, never through
// a shell; the browser build's is the page's own window.open.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/platform/url_opener.hpp"

extern char** environ;

namespace zorps {

bool UrlOpener::spawn_opener(const std::string& url) {
    std::string program = "xdg-open";
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        engine_log(LogLevel::Warning, "browser", "cannot start xdg-open");
        return false;
    }
    _children.push_back(pid);
    return true;
}

void UrlOpener::frame_step(SceneTree&, double) {
    std::erase_if(_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace zorps
