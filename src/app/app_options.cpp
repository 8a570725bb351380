#include "app/app_options.hpp"

#include <charconv>

namespace zorps {

namespace {
bool parse_int(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

const char* app_usage() {
    return "usage: zorps [--headless] [--quit-after N] [--user-data DIR] [--screenshot FILE] [-- ARGS...]";
}

AppOptionsResult parse_app_options(const std::vector<std::string>& args) {
    AppOptions opt;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* flag) -> const std::string* {
            if (i + 1 >= args.size()) return nullptr;
            (void)flag;
            return &args[++i];
        };
        if (a == "--") {
            opt.user_args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (a == "--help" || a == "-h") return {std::nullopt, "", true};
        if (a == "--headless") {
            opt.headless = true;
        } else if (a == "--quit-after") {
            const std::string* v = value("--quit-after");
            if (!v || !parse_int(*v, opt.quit_after_frames) || opt.quit_after_frames < 0)
                return {std::nullopt, "zorps: --quit-after needs a frame count (a whole number, 0 or more)"};
        } else if (a == "--user-data") {
            const std::string* v = value("--user-data");
            if (!v || v->empty()) return {std::nullopt, "zorps: --user-data needs a folder"};
            opt.user_data_dir = *v;
        } else if (a == "--screenshot") {
            const std::string* v = value("--screenshot");
            if (!v || v->empty()) return {std::nullopt, "zorps: --screenshot needs a file name"};
            opt.screenshot_path = *v;
        } else {
            return {std::nullopt, "zorps: unknown argument '" + a + "' (try --help)"};
        }
    }
    return {opt, ""};
}

}  // namespace zorps
