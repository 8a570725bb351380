#include "ui/hud/top_bar.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/label.hpp"
#include "engine/ui/text_layout.hpp"

namespace zorps {

namespace {

constexpr int CLOCK_SIZE = 36;
// The font steps tried before anything is cut: a share of each readout's own size.
constexpr double SHRINK_STEPS[] = {1.0, 0.9, 0.8, 0.7};
constexpr int SMALLEST_FONT = 10;
constexpr const char* ELLIPSIS = "\u2026";

Label* readout(Control& parent, const char* name, int size) {
    auto* l = parent.emplace_child<Label>("", name);
    l->add_theme_font_size_override("font_size", size);
    l->set_vertical_alignment(VAlign::CENTER);
    return l;
}

std::vector<std::string> split(const std::string& text, const std::string& sep) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = text.find(sep, at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + sep.size();
    }
    return parts;
}

std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to, const std::string& sep) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += (i == from ? "" : sep) + parts[i];
    return out;
}

double widest_line(const std::string& text, int size) {
    double w = 0.0;
    for (const std::string& line : TextLayout::split_lines(text)) w = std::max(w, TextLayout::measure(line, size).x);
    return std::ceil(w);
}

// The text on two lines broken at one of its separators, the break that keeps the wider line
// narrowest; the text itself when it has no separator.
std::string two_lines(const std::string& text, const std::string& sep, int size) {
    const std::vector<std::string> parts = split(text, sep);
    if (parts.size() < 2) return text;
    std::string best = text;
    double best_w = std::numeric_limits<double>::max();
    for (std::size_t cut = 1; cut < parts.size(); ++cut) {
        const std::string candidate = join(parts, 0, cut, sep) + "\n" + join(parts, cut, parts.size(), sep);
        const double w = widest_line(candidate, size);
        if (w < best_w) {
            best_w = w;
            best = candidate;
        }
    }
    return best;
}

// Each line cut to `width` with an ellipsis, a whole character at a time.
std::string cut_to(const std::string& text, int size, double width) {
    std::string out;
    bool first = true;
    for (std::string line : TextLayout::split_lines(text)) {
        if (TextLayout::measure(line, size).x > width) {
            while (!line.empty() && TextLayout::measure(line + ELLIPSIS, size).x > width)
                line.erase(TextLayout::prev_char(line, line.size()));
            line += ELLIPSIS;
        }
        if (!first) out += '\n';
        first = false;
        out += line;
    }
    return out;
}

// Each "name numbers" item of the health summary with its name cut to `keep` characters.
std::string shorter_names(const std::string& summary, std::size_t keep) {
    std::vector<std::string> items = split(summary, TopBar::HEALTH_SEPARATOR);
    for (std::string& item : items) {
        const std::size_t space = item.rfind(' ');
        if (space == std::string::npos) continue;
        std::string name = item.substr(0, space);
        std::size_t end = 0;
        for (std::size_t n = 0; n < keep && end < name.size(); ++n) end = TextLayout::next_char(name, end);
        name = name.substr(0, end);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        item = name + item.substr(space);
    }
    return join(items, 0, items.size(), TopBar::HEALTH_SEPARATOR);
}

}  // namespace

TopBar::TopBar() : Panel("TopBar") {
    // Readouts only: a click on the strip still reaches the map and the tools.
    set_mouse_filter(MouseFilter::IGNORE);
    _clock = readout(*this, "Clock", CLOCK_SIZE);
    _clock->set_horizontal_alignment(HAlign::CENTER);
    _active = readout(*this, "Active", 22);
    _weapon = readout(*this, "Weapon", 20);
    _map = readout(*this, "Map", 15);
    _health = readout(*this, "Health", 16);
    _slots[0] = {_active, "", 22, 200.0};
    _slots[1] = {_weapon, "", 20, 260.0};
    _slots[2] = {_map, "", 15, 160.0};
    _slots[3] = {_health, "", 16, 0.0};
    set_width(_width);
}

void TopBar::set_clock(const std::string& text) {
    _clock->set_text(text);
    fit();
}

void TopBar::set_active(const std::string& text) {
    _slots[0].full = text;
    fit();
}

void TopBar::set_weapon(const std::string& text) {
    _slots[1].full = text;
    fit();
}

void TopBar::set_map(const std::string& text) {
    _slots[2].full = text;
    fit();
}

void TopBar::set_health(const std::string& text) {
    _slots[3].full = text;
    fit();
}

void TopBar::set_width(double width) {
    _width = std::max(width, 2.0 * PAD_X + CLOCK_MIN_W);
    set_custom_minimum_size({_width, HEIGHT});
    set_size({_width, HEIGHT});
    fit();
}

void TopBar::fit() {
    const double inner_h = HEIGHT - 2.0 * PAD_Y;
    const double clock_w = std::max(CLOCK_MIN_W, widest_line(_clock->text(), CLOCK_SIZE));
    const double room = _width - 2.0 * PAD_X - clock_w - 4.0 * GAP;

    struct Shown {
        std::string text;
        int size = 0;
        double w = 0.0;
    };
    Shown shown[4];
    // What each readout shows at a font step, with or without the two-line forms and minimums.
    const auto lay = [&](double scale, bool wrap_map, bool wrap_health, bool minimums) {
        double total = 0.0;
        for (int i = 0; i < 4; ++i) {
            const Slot& s = _slots[i];
            Shown& out = shown[i];
            out.size = std::max(SMALLEST_FONT, static_cast<int>(std::lround(s.size * scale)));
            out.text = s.full;
            if (i == 2 && wrap_map) out.text = two_lines(s.full, MAP_SEPARATOR, out.size);
            if (i == 3 && wrap_health) out.text = two_lines(s.full, HEALTH_SEPARATOR, out.size);
            // Two lines only where two lines fit the strip's height.
            if (TextLayout::split_lines(out.text).size() > 1 && 2.0 * TextLayout::line_height(out.size) > inner_h)
                out.text = s.full;
            out.w = widest_line(out.text, out.size);
            if (minimums) out.w = std::max(out.w, s.min_w);
            total += out.w;
        }
        return total;
    };

    bool fits = false;
    struct Stage {
        bool wrap_map, wrap_health, minimums;
    };
    constexpr Stage STAGES[] = {{false, false, true}, {true, false, true}, {true, true, true}, {true, true, false}};
    for (const Stage& st : STAGES) {
        if (lay(1.0, st.wrap_map, st.wrap_health, st.minimums) <= room) {
            fits = true;
            break;
        }
    }
    for (std::size_t k = 1; !fits && k < std::size(SHRINK_STEPS); ++k)
        fits = lay(SHRINK_STEPS[k], true, true, false) <= room;
    if (!fits) {
        // Still too wide at the smallest step: the health summary keeps what it can of the room
        // (every team stays in view), the other three share the rest by their widths.
        const double others = shown[0].w + shown[1].w + shown[2].w;
        const double health_w = std::min(shown[3].w, std::max(room * 0.5, room - others));
        const double left = std::max(0.0, room - health_w);
        for (int i = 0; i < 3; ++i) {
            const double share = others > 0.0 ? left * shown[i].w / others : 0.0;
            shown[i].text = cut_to(shown[i].text, shown[i].size, share);
            shown[i].w = std::min(shown[i].w, share);
        }
        // The teams' names grow shorter before anything of a team's numbers goes.
        const int hs = shown[3].size;
        const bool two = 2.0 * TextLayout::line_height(hs) <= inner_h;
        for (std::size_t keep = 9; keep > 0 && widest_line(shown[3].text, hs) > health_w; --keep) {
            const std::string shorter = shorter_names(_slots[3].full, keep);
            shown[3].text = two ? two_lines(shorter, HEALTH_SEPARATOR, hs) : shorter;
        }
        shown[3].text = cut_to(shown[3].text, hs, health_w);
        shown[3].w = health_w;
    }

    double x = PAD_X;
    _clock->set_position({x, PAD_Y});
    _clock->set_size({clock_w, inner_h});
    x += clock_w + GAP;
    for (int i = 0; i < 4; ++i) {
        Label* l = _slots[i].label;
        l->add_theme_font_size_override("font_size", shown[i].size);
        l->set_text(shown[i].text);
        // The last readout takes what is left of the strip.
        const double w = i == 3 ? std::max(shown[i].w, _width - PAD_X - x) : shown[i].w;
        l->set_custom_minimum_size({0.0, 0.0});
        l->set_position({x, PAD_Y});
        l->set_size({w, inner_h});
        x += w + GAP;
    }
}

}  // namespace zorps
