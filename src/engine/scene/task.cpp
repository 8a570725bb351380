#include "engine/scene/task.hpp"

#include <cstdio>
#include <stdexcept>

namespace zorps {

// A coroutine that throws ends there; the main loop goes on.
void report_task_exception(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "task ended by exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "task ended by unknown exception\n");
    }
}

}  // namespace zorps
