#pragma once

#include <memory>

namespace zorps {

class Theme;

// The plain grey looks every control falls back on: readable, with a visible focus frame.
std::unique_ptr<Theme> make_default_theme();

}  // namespace zorps
