/*
 * Turns the command-line words into an AppOptions, an error line or a request for help. The words
 * are scanned once from left to right, and the first bad one ends the scan with an error. Two
 * words end it early and hand everything after them on unread: --server to the server, and a bare
 * -- to the game. An option given twice keeps its last value.
 */
#include "app/app_options.hpp"

#include <charconv>

namespace zorps {

namespace {
// The whole text must be a number: "12x" stops at the x and fails, as do an empty text, "+5" and a
// value too large for an int. A minus sign passes, so callers check the range. `out` may already
// be changed when this returns false.
bool parse_int(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

const char* app_usage() {
    return "usage: zorps [--headless] [--quit-after N] [--user-data DIR] [--screenshot FILE] [-- ARGS...]\n"
           "       zorps [--user-data DIR] [--quit-after N] --server [--ws|--enet] [--port N|--port=N] [--bind ADDR]\n"
           "       (the dedicated server on 127.0.0.1 unless --bind says otherwise; ZORPS_PORT overrides its port)\n"
           "       an option's value may also follow an equals sign: --user-data=DIR;\n"
           "       a value never starts with -- (write ./--name for such a folder or file)";
}

AppOptionsResult parse_app_options(const std::vector<std::string>& args) {
    AppOptions opt;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--server") {
            // The server reads the rest itself, ignoring what it does not know.
            opt.server = true;
            // Options for the process itself must come before --server: "--quit-after 10 --server
            // --port 7000" sets the frame count here and passes on "--port" and "7000".
            opt.headless = true;
            opt.server_args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (arg == "--") {
            opt.user_args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        // "--name=value" is "--name value" in one word.
        std::string name = arg;
        std::optional<std::string> inline_value;
        // Only the first equals sign splits, so --user-data=a=b names the folder "a=b".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        // A word starting with "--" is the next option, never this one's value, so a missing
        // value cannot swallow a flag.
        auto value = [&]() -> const std::string* {
            if (inline_value) return inline_value->starts_with("--") ? nullptr : &*inline_value;
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return nullptr;
            // Taking the next word also moves the scan past it, so an option may call this only
            // once.
            return &args[++i];
        };
        auto no_value = [&]() -> std::optional<AppOptionsResult> {
            if (!inline_value) return std::nullopt;
            return AppOptionsResult{std::nullopt, "zorps: " + name + " takes no value"};
        };
        if (name == "--help" || name == "-h") {
            if (auto bad = no_value()) return *bad;
            // Both options and error stay empty here, so the caller has to look at show_help
            // first.
            return {std::nullopt, "", true};
        }
        if (name == "--headless") {
            if (auto bad = no_value()) return *bad;
            opt.headless = true;
        } else if (name == "--quit-after") {
            const std::string* v = value();
            // "-5" has a single dash, so it gets through value() and parse_int and is turned down
            // by the range check.
            if (!v || !parse_int(*v, opt.quit_after_frames) || opt.quit_after_frames < 0)
                return {std::nullopt, "zorps: --quit-after needs a frame count (a whole number, 0 or more)"};
        } else if (name == "--user-data") {
            const std::string* v = value();
            if (!v || v->empty()) return {std::nullopt, "zorps: --user-data needs a folder"};
            opt.user_data_dir = *v;
        } else if (name == "--screenshot") {
            const std::string* v = value();
            if (!v || v->empty()) return {std::nullopt, "zorps: --screenshot needs a file name"};
            opt.screenshot_path = *v;
        } else {
            return {std::nullopt, "zorps: unknown argument '" + arg + "' (try --help)"};
        }
    }
    return {opt, ""};
}

}  // namespace zorps
