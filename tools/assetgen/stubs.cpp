/*
 * Supplies voice and map job functions that add nothing.
 */
#include "tools/assetgen/jobs.hpp"
namespace zorps::assetgen {
void add_voice_jobs(std::vector<Job>&) {}
void add_map_jobs(std::vector<Job>&) {}
}
