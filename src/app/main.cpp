/*
 * Parses the arguments and runs the game: help exits with 0, a bad command line with 2, anything
 * else with the code run_game returns.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_options.hpp"
#include "app/app_start.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const zorps::AppOptionsResult parsed = zorps::parse_app_options(args);
    if (parsed.show_help) {
        std::puts(zorps::app_usage());
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "%s\n%s\n", parsed.error.c_str(), zorps::app_usage());
        return 2;
    }
    return zorps::run_game(*parsed.options);
}
