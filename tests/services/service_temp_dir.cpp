/*
 * Puts a non-empty folder where the atomic writer's temporary file belongs, making writes fail.
 */
#include "service_temp_dir.hpp"

#include "engine/io/files.hpp"

namespace zorps::testing {

void block_atomic_write(const std::filesystem::path& target) {
    const auto tmp = atomic_temp_path(target);
    std::filesystem::create_directories(tmp / "occupied");
}

}  // namespace zorps::testing
