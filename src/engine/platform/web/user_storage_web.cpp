/*
 * Keeps the user-data folder in the browser's IndexedDB through an IDBFS mount. Mounting sets the
 * folder, installs a hook on committed files and starts an asynchronous read; the page then calls
 * back into C++, which runs the waiting callback whether or not the read worked. Later commits
 * under the folder reach the page's write-back function, where saves arriving during a running
 * write-back are merged into one further pass.
 */
#include "engine/platform/web/user_storage_web.hpp"

#include <emscripten.h>

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"

namespace zorps {

namespace {

std::function<void()>& pending_ready() {
    static std::function<void()> ready;
    return ready;
}

// Mounts and reads back; the answer comes through zorps_storage_loaded. Write-backs are queued:
// one runs at a time, and one more follows when saves came in meanwhile. Module.zorpsSyncs counts
// the finished write-backs (the page's tests wait on it).
EM_JS(void, zorps_mount_idbfs, (const char* dir), {
    var path = UTF8ToString(dir);
    try {
        FS.mkdir(path);
    } catch (e) {
    }
    try {
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        console.warn("zorps: no IndexedDB storage", e);
        _zorps_storage_loaded(0);
        return;
    }
    Module.zorpsSyncs = 0;
    Module.zorpsSyncBusy = false;
    Module.zorpsSyncAgain = false;
    Module.zorpsSync = function() {
        // Three saves during one write-back set the same flag, so a single further pass covers
        // them all.
        if (Module.zorpsSyncBusy) {
            Module.zorpsSyncAgain = true;
            return;
        }
        Module.zorpsSyncBusy = true;
        FS.syncfs(false, function(err) {
            Module.zorpsSyncBusy = false;
            if (err) console.warn("zorps: saving to IndexedDB failed", err);
            Module.zorpsSyncs++;
            if (Module.zorpsSyncAgain) {
                Module.zorpsSyncAgain = false;
                Module.zorpsSync();
            }
        });
    };
    FS.syncfs(true, function(err) {
        if (err) console.warn("zorps: reading IndexedDB failed", err);
        _zorps_storage_loaded(err ? 0 : 1);
    });
});

EM_JS(void, zorps_sync_idbfs, (), {
    if (Module.zorpsSync) Module.zorpsSync();
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zorps_storage_loaded(int ok) {
    if (!ok) engine_log(LogLevel::Warning, "storage", "browser storage unavailable; saves last for this page only");
    // Taken out of the shared slot before the call, so the callback does not run from a slot that
    // its own work could refill.
    auto ready = std::move(pending_ready());
    if (ready) ready();
}

void mount_browser_user_data(const std::string& dir, std::function<void()> ready) {
    set_user_data_dir(dir);
    const std::filesystem::path root = std::filesystem::path(dir).lexically_normal();
    set_file_commit_hook([root](const std::filesystem::path& written) {
        // Compared by path component: with root /user, /user/a.sav uses up the root and syncs,
        // while /user2/a.sav differs at the second component and does not.
        const std::filesystem::path p = written.lexically_normal();
        const auto mismatch = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
        if (mismatch.first == root.end()) zorps_sync_idbfs();
    });
    // Must be stored before mounting, since a refused mount reports back within the call itself.
    pending_ready() = std::move(ready);
    zorps_mount_idbfs(dir.c_str());
}

}  // namespace zorps
