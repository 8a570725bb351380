#pragma once

#include <functional>
#include <string>

namespace zorps {

// Keeps the user-data folder `dir` in the browser's IndexedDB (Emscripten's IDBFS): mounts it,
// reads what an earlier visit stored, makes it the user-data folder, then calls `ready` (also when
// the browser refused the storage: the folder then lives only as long as the page). After every
// atomic write into the folder its content is written back, one write-back at a time.
void mount_browser_user_data(const std::string& dir, std::function<void()> ready);

}  // namespace zorps
