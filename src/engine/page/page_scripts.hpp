#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/tree_extension.hpp"

namespace zorps {

// Script evaluation in the web page that hosts the game. Outside a browser there is no page.
class PageScripts {
public:
    virtual ~PageScripts() = default;
    // Whether a hosting page exists (the web build).
    virtual bool is_web() const = 0;
    // Evaluates `script` in the page's global context; its value as text, or nothing when there
    // is no page or the script failed.
    virtual std::optional<std::string> eval(const std::string& script) = 0;
};

// The desktop and the server: no page, every evaluation gives nothing.
class DesktopPageScripts final : public PageScripts {
public:
    bool is_web() const override { return false; }
    std::optional<std::string> eval(const std::string& /*script*/) override { return std::nullopt; }
};

// A stand-in page for tests: keeps every script and answers through `responder` (nothing when
// none is set).
class RecordingPageScripts final : public PageScripts {
public:
    using Responder = std::function<std::optional<std::string>(const std::string& script)>;

    explicit RecordingPageScripts(bool web = true) : _web(web) {}
    bool is_web() const override { return _web; }
    std::optional<std::string> eval(const std::string& script) override {
        scripts.push_back(script);
        return responder ? responder(script) : std::nullopt;
    }

    // Scripts that contain `needle`.
    std::vector<std::string> matching(std::string_view needle) const {
        std::vector<std::string> out;
        for (const auto& s : scripts)
            if (s.find(needle) != std::string::npos) out.push_back(s);
        return out;
    }

    std::vector<std::string> scripts;
    Responder responder;

private:
    bool _web;
};

// The page of a tree (`tree.extension<PageHost>()`); a desktop page until the platform or a test
// installs another.
class PageHost : public TreeExtension {
public:
    PageHost() : _page(std::make_unique<DesktopPageScripts>()) {}
    PageScripts& page() { return *_page; }
    const PageScripts& page() const { return *_page; }
    // Null installs the desktop page. Returns the page now in use.
    template <typename T>
    T* set_page(std::unique_ptr<T> page) {
        T* raw = page.get();
        if (page) {
            _page = std::move(page);
        } else {
            _page = std::make_unique<DesktopPageScripts>();
        }
        return raw;
    }

private:
    std::unique_ptr<PageScripts> _page;
};

// A key fit to embed in page script text: only a-z, 0-9 and _ survive, so nothing in a key can
// end the quoted text it is placed in.
std::string clean_script_key(std::string_view key);

}  // namespace zorps
