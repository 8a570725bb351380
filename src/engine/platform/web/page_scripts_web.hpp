#pragma once

#include "engine/page/page_scripts.hpp"

namespace zorps {

// The hosting page of the browser build: scripts run in its global scope. A script that throws
// gives nothing; the exception stays in the page.
class BrowserPageScripts final : public PageScripts {
public:
    bool is_web() const override { return true; }
    std::optional<std::string> eval(const std::string& script) override;
};

}  // namespace zorps
