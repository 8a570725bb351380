// The game's command line, its words separated by NUL bytes: read as the program starts, then,
// for the dedicated server, the words after --server as the server reads them with a ZORPS_PORT
// taken from the first word.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_options.hpp"
#include "fuzz/fuzz_support.hpp"
#include "server/server_main.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    fuzz::scratch_dir();
    std::vector<std::string> args;
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(std::move(word));
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (size > 0) args.push_back(std::move(word));
    const AppOptionsResult r = parse_app_options(args);
    if (r.options.has_value() == !r.error.empty() && !r.show_help) __builtin_trap();  // exactly one of them
    if (!r.options || !r.options->server) return 0;
    const ServerArgs server = parse_server_args(r.options->server_args);
    const int port = choose_server_port(server, args.empty() ? nullptr : args.front().c_str());
    if (port < 1 || port > 65535) __builtin_trap();
    return 0;
}
