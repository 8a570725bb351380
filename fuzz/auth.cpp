// zorps_auth.cfg, the saved sign-in, read by the web service client as it starts. Its check of a
// loaded token goes to a loopback address where nothing answers.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "services/zorps_api.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    const std::filesystem::path file = fuzz::scratch_dir() / ZorpsAPI::AUTH_FILE;
    fuzz::write_bytes(file, data, size);
    SceneTree tree;
    ZorpsAPI::Options options;
    options.auth_file = file;
    options.api_base = "http://127.0.0.1:9/zorps/api";
    auto* api = tree.root().add_child(std::make_unique<ZorpsAPI>(options));
    (void)api->is_logged_in();
    tree.root().remove_child(api);
    std::error_code ec;
    std::filesystem::remove(file.string() + ".bad", ec);
    return 0;
}
