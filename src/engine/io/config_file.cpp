/*
 * Reads and writes settings as TOML, held in memory as ordered JSON: an object of sections, each
 * an object of keys, with keys outside any section under the name "". Reading empties overlong
 * strings, checks encoding and nesting on the raw text, and only then hands it to toml11, whose
 * tables are put back in text order. The held values are replaced only when all of that succeeds.
 * Writing goes the other way, with nested tables written inline and broken UTF-8 replaced.
 */
#include "engine/io/config_file.hpp"

#include <toml.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/real_text.hpp"
#include "engine/io/files.hpp"

namespace zorps {
namespace {

using Value = ConfigFile::Value;

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF). TOML text must be; the parser itself reads past the end of its buffer when a quoted
// name holds a broken sequence.
bool is_utf8(std::string_view text) {
    // The lead byte gives the length and the top bits, and each continuation byte adds six more.
    // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC, above the three-byte minimum of 0x800. C0
    // 80 yields 0, below the two-byte minimum of 0x80, and is refused as overlong.
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07, min = 0x10000;
        else return false;
        if (i + static_cast<std::size_t>(extra) >= n) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// --- bounds: the parser recurses into every list, inline table and dotted key -------------

// Where the string starting at text[i] (a quote) ends, one past its closing quote(s).
std::size_t string_end(std::string_view text, std::size_t i) {
    // The scans below rely on this to keep brackets, dots and # inside a string from being taken
    // for structure. An unclosed string ends with the text or, in the single-line form, just past
    // the line break.
    const std::size_t n = text.size();
    const char quote = text[i];
    // Two quotes followed by anything else are an empty string; the single-line path stops at once
    // and returns i + 2.
    const bool multi = i + 2 < n && text[i + 1] == quote && text[i + 2] == quote;
    if (multi) {
        const char closing[] = {quote, quote, quote, '\0'};
        std::size_t j = i + 3;
        while (j < n) {
            // Only double-quoted strings have escapes; in single quotes a backslash is an ordinary
            // character. Skipping two bytes keeps an escaped quote from closing the string, and
            // may carry j past the end, hence the min on return.
            if (quote == '"' && text[j] == '\\') { j += 2; continue; }
            if (text.compare(j, 3, closing) == 0) break;
            ++j;
        }
        return std::min(n, j + 3);
    }
    std::size_t j = i + 1;
    while (j < n && text[j] != quote && text[j] != '\n') {
        if (quote == '"' && text[j] == '\\') ++j;
        ++j;
    }
    return std::min(n, j + 1);
}

// One pass over the text, skipping strings and comments: false when lists and inline tables
// nest deeper than MAX_NESTING or a key or header has more than MAX_KEY_PARTS dotted parts.
bool within_bounds(std::string_view text) {
    std::vector<char> open;  // '[' or '{' of each enclosing list or table
    bool in_key = true;      // at a key or a header, where dots part names
    int key_parts = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            // A quoted name counts as one key part, whatever dots it holds.
            i = string_end(text, i);
            continue;
        }
        if (c == '#') {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        // Inside a list that spans lines, a line break starts no new key, so the dot in an item
        // such as 1.5 is not counted.
        if (c == '\n' && open.empty()) {
            in_key = true;
            key_parts = 1;
        } else if (c == '[' || c == '{') {
            // A header's brackets open no list.
            const bool header = c == '[' && open.empty() && in_key;
            // Both opening brackets of [[a.b]] arrive with nothing open and in_key still true, so
            // neither is pushed. In x = [[1]] the = has already cleared in_key, and both are.
            if (!header) {
                if (static_cast<int>(open.size()) >= ConfigFile::MAX_NESTING) return false;
                open.push_back(c);
                in_key = c == '{';
                key_parts = 1;
            }
        } else if (c == ']' || c == '}') {
            // A header's closing brackets find the stack empty and pop nothing. A closer of the
            // wrong kind leaves the stack alone, so it cannot lower the depth.
            if (!open.empty() && open.back() == (c == ']' ? '[' : '{')) open.pop_back();
            in_key = false;
        } else if (c == ',' && !open.empty() && open.back() == '{') {
            // In an inline table a comma leads to another key; in a list it leads to another
            // value, so in_key stays false there.
            in_key = true;
            key_parts = 1;
        } else if (c == '=') {
            in_key = false;
        } else if (c == '.' && in_key) {
            // Counting starts at 1, so a.b.c meets two dots and reaches 3.
            if (++key_parts > ConfigFile::MAX_KEY_PARTS) return false;
        }
        ++i;
    }
    return true;
}

// The text with every string longer than MAX_VALUE_BYTES emptied, each logged by its line;
// nullopt when there is none. Comments are passed over as the parser would.
std::optional<std::string> without_long_strings(std::string_view text) {
    // Stays unset until the first overlong string, which spares a copy of ordinary text.
    std::optional<std::string> out;
    std::size_t copied = 0;  // text before this is already in `out`
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == '\n') ++line;
        if (c != '"' && c != '\'') {
            ++i;
            continue;
        }
        const std::size_t end = string_end(text, i);
        const std::string_view literal = text.substr(i, end - i);
        // The length includes the quotes.
        if (literal.size() > ConfigFile::MAX_VALUE_BYTES) {
            if (!out) out.emplace();
            // Takes the text since the last cut, then puts two quotes in the literal's place. A
            // line a = "..." becomes a = "", and copying resumes after the closing quote.
            out->append(text.substr(copied, i - copied));
            out->append("\"\"");
            copied = end;
            engine_log(LogLevel::Warning, "config",
                       "line " + std::to_string(line) + ": a value of " + std::to_string(literal.size()) +
                           " bytes is longer than the " + std::to_string(ConfigFile::MAX_VALUE_BYTES) +
                           " allowed; read as empty");
        }
        // Line breaks inside multi-line strings count too, or later warnings would name too low a
        // line.
        line += static_cast<int>(std::count(literal.begin(), literal.end(), '\n'));
        i = end;
    }
    if (out) out->append(text.substr(copied));
    return out;
}

// --- reading: toml11 values to ordered JSON, tables in the order they stand in the text ----

Value from_toml(const toml::value& v);

// Where the value starts in the text, for ordering; values the parser made without a place
// (implicit tables) go first. Read from the parse region directly: the library's own location
// counts lines from the text's start on every call.
std::size_t text_offset(const toml::value& v) {
    const auto* region = dynamic_cast<const toml::detail::region*>(toml::detail::get_region(v));
    if (region == nullptr) return 0;
    return static_cast<std::size_t>(region->first() - region->begin());
}

Value table_from_toml(const toml::table& table) {
    std::vector<std::pair<std::size_t, std::pair<const std::string*, const toml::value*>>> entries;
    entries.reserve(table.size());
    // The library's table keeps no text order, so entries are sorted by offset. Sorting pointers
    // avoids copying keys and whole subtrees, and they stay valid because the table does not
    // change here.
    for (const auto& [k, val] : table) entries.push_back({text_offset(val), {&k, &val}});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Keys of a table are distinct, so they are appended without the ordered map's search.
    Value out = Value::object();
    auto& members = out.get_ref<Value::object_t&>();
    members.reserve(entries.size());
    for (const auto& [offset, kv] : entries) members.emplace_back(*kv.first, from_toml(*kv.second));
    return out;
}

// Calls itself for lists and, through table_from_toml, for tables; the depth stays bounded because
// parse runs within_bounds first. Integers and reals keep separate types, so 1 and 1.0 are still
// told apart when written back.
Value from_toml(const toml::value& v) {
    switch (v.type()) {
        case toml::value_t::boolean: return v.as_boolean();
        case toml::value_t::integer: return static_cast<std::int64_t>(v.as_integer());
        case toml::value_t::floating: return static_cast<double>(v.as_floating());
        case toml::value_t::string: return v.as_string().str;
        case toml::value_t::array: {
            Value out = Value::array();
            for (const auto& e : v.as_array()) out.push_back(from_toml(e));
            return out;
        }
        case toml::value_t::table: return table_from_toml(v.as_table());
        default: {
            // Dates and times are kept as their text.
            std::ostringstream s;
            s << v;
            return s.str();
        }
    }
}

// --- writing ----------------------------------------------------------------------------

// Appends s as a TOML basic string; bytes that are not valid UTF-8 become U+FFFD, so the
// file always parses again.
void append_string(std::string& out, std::string_view s) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\f': out += "\\f"; break;
                case '\r': out += "\\r"; break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        out += "\\u00";
                        out += HEX[c >> 4];
                        out += HEX[c & 15];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        // Length and lowest code point of a lead byte.
        std::size_t len = 0;
        std::uint32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
        // The length is checked before any continuation byte is read, so a sequence cut off at the
        // end is not read past.
        bool ok = len != 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // These tests have to agree with is_utf8, or parse would refuse a file written here.
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte only, so a good character after a broken lead survives: E2 41
            // gives U+FFFD and then A.
            ++i;
        }
    }
    out += '"';
}

void append_key(std::string& out, std::string_view key) {
    // Any other key is quoted, the empty one included. A key such as a.b has to be, since bare it
    // would be read as b inside a table a.
    const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
               ch == '-';
    });
    if (bare) out += key;
    else append_string(out, key);
}

void append_real(std::string& out, double d) {
    // TOML spells these as words, which the ".0" added below would break.
    if (std::isnan(d)) { out += "nan"; return; }
    if (std::isinf(d)) { out += d < 0 ? "-inf" : "inf"; return; }
    const std::string text = format_real(d);
    // If the text is "2" it ends up as "2.0", so from_toml gets a floating value back and not an
    // integer.
    out += text;
    // TOML needs a point or an exponent to read it back as a real.
    if (text.find_first_of(".eE") == std::string::npos) out += ".0";
}

// Returns false when a null had to be dropped.
bool append_value(std::string& out, const Value& v) {
    bool clean = true;
    switch (v.type()) {
        case Value::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
        case Value::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
        case Value::value_t::number_unsigned: {
            // TOML integers are 64-bit signed; larger ones are kept as reals.
            const auto u = v.get<std::uint64_t>();
            // As a double, a value above INT64_MAX can lose its low digits: 2^63 + 1 becomes 2^63.
            if (u <= static_cast<std::uint64_t>(INT64_MAX)) out += std::to_string(u);
            else append_real(out, static_cast<double>(u));
            break;
        }
        case Value::value_t::number_float: append_real(out, v.get<double>()); break;
        case Value::value_t::string: append_string(out, v.get_ref<const std::string&>()); break;
        case Value::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                // TOML has no null. Dropping one moves the later items up: [1, null, 2] is written
                // as [1, 2].
                if (e.is_null()) { clean = false; continue; }
                if (!first) out += ", ";
                first = false;
                // The call stands to the left of && so that it runs even when clean is already
                // false; the other way round, items after a dropped null would be missing from the
                // output.
                clean = append_value(out, e) && clean;
            }
            out += ']';
            break;
        }
        case Value::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [k, e] : v.items()) {
                if (e.is_null()) { clean = false; continue; }
                out += first ? " " : ", ";
                first = false;
                append_key(out, k);
                out += " = ";
                clean = append_value(out, e) && clean;
            }
            // Produces { a = 1, b = 2 }, or {} when no member was written.
            out += first ? "}" : " }";
            break;
        }
        // Types with no TOML form become an empty string, so the text around them still parses.
        default: out += "\"\""; clean = false; break;
    }
    return clean;
}

}  // namespace

// On false the values held before stay in place, since parse replaces them only at its end.
// Whether the file exists is asked only once reading has failed, to tell Missing from Unreadable.
bool ConfigFile::load(const std::filesystem::path& path, Status* status) {
    auto set = [status](Status s) {
        if (status != nullptr) *status = s;
    };
    const auto text = read_text_file(path);
    if (!text) {
        set(path_exists(path) ? Status::Unreadable : Status::Missing);
        return false;
    }
    if (parse(*text)) {
        set(Status::Ok);
        return true;
    }
    engine_log(LogLevel::Warning, "config", "could not parse " + path.string());
    set(Status::Invalid);
    return false;
}

bool ConfigFile::parse(std::string_view text) {
    // Must live until the method returns, because text may become a view into it.
    const std::optional<std::string> shortened = without_long_strings(text);
    if (shortened) text = *shortened;
    if (!is_utf8(text)) {
        engine_log(LogLevel::Warning, "config", "syntax error: the text is not UTF-8");
        return false;
    }
    // Has to come before toml::parse, whose recursion goes as deep as the text nests.
    if (!within_bounds(text)) {
        engine_log(LogLevel::Warning, "config", "syntax error: lists or names nested too deep");
        return false;
    }
    try {
        std::istringstream in{std::string(text)};
        const toml::value doc = toml::parse(in, "config");
        // Loose keys first, as section "", then the sections; appended without searching.
        Value all = table_from_toml(doc.as_table());
        Value root = Value::object();
        Value loose = Value::object();
        auto& sections = root.get_ref<Value::object_t&>();
        auto& loose_keys = loose.get_ref<Value::object_t&>();
        // Only tables become sections; any other top-level value, an array of tables included, is
        // a loose key. Reading x = 1, then [a] with y = 2, gives { "": { x: 1 }, a: { y: 2 } }.
        for (auto& [k, v] : all.get_ref<Value::object_t&>()) {
            if (v.is_object()) sections.emplace_back(k, std::move(v));
            else loose_keys.emplace_back(k, std::move(v));
        }
        if (!loose.empty()) {
            // The sections are already collected, so putting "" in front of them takes a new
            // object.
            Value ordered = Value::object();
            auto& members = ordered.get_ref<Value::object_t&>();
            members.reserve(sections.size() + 1);
            members.emplace_back("", std::move(loose));
            for (auto& [k, v] : sections) members.emplace_back(k, std::move(v));
            root = std::move(ordered);
        }
        // Comes last, so a failure above leaves the earlier values untouched. The old contents are
        // replaced, not merged.
        _root = std::move(root);
        return true;
    } catch (const std::exception& e) {
        std::string msg = e.what();
        // Keeps the first line of a message that may span several; without a line break, find
        // gives npos and the whole message stays.
        msg = msg.substr(0, msg.find('\n'));
        engine_log(LogLevel::Warning, "config", "syntax error: " + msg);
        return false;
    } catch (...) {
        engine_log(LogLevel::Warning, "config", "syntax error");
        return false;
    }
}

std::string ConfigFile::to_text() const {
    std::string out;
    bool clean = true;
    // Writes one key per line. A table within a section becomes an inline table, so [a.b] read
    // from a file is saved as b = { ... } under [a].
    auto keys = [&](const Value& section) {
        for (const auto& [k, v] : section.items()) {
            if (v.is_null()) continue;
            append_key(out, k);
            out += " = ";
            clean = append_value(out, v) && clean;
            out += '\n';
        }
    };
    // Keys outside a section must come before the first header.
    if (const auto it = _root.find(""); it != _root.end()) keys(*it);
    for (const auto& [name, section] : _root.items()) {
        // Already written above, where it is looked up by name because set_value may have added it
        // after other sections.
        if (name.empty()) continue;
        if (!out.empty()) out += '\n';
        out += '[';
        // Quoting keeps a section name that contains a dot as one name: ["a.b"], not b inside a.
        append_key(out, name);
        out += "]\n";
        keys(section);
    }
    if (!clean) engine_log(LogLevel::Warning, "config", "empty values were left out of the saved file");
    return out;
}

bool ConfigFile::save(const std::filesystem::path& path, unsigned mode) const {
    return write_file_atomic(path, to_text(), mode);
}

bool ConfigFile::has_section(std::string_view section) const {
    // Also true for a section whose keys have all been erased.
    return _root.find(section) != _root.end();
}

bool ConfigFile::has_section_key(std::string_view section, std::string_view key) const {
    return lookup(section, key) != nullptr;
}

std::vector<std::string> ConfigFile::sections() const {
    std::vector<std::string> out;
    // The section "" is listed too when it exists.
    for (const auto& [k, v] : _root.items()) out.push_back(k);
    return out;
}

std::vector<std::string> ConfigFile::section_keys(std::string_view section) const {
    std::vector<std::string> out;
    const auto it = _root.find(section);
    if (it == _root.end()) return out;
    for (const auto& [k, v] : it->items()) out.push_back(k);
    return out;
}

void ConfigFile::erase_section(std::string_view section) {
    const auto it = _root.find(section);
    if (it != _root.end()) _root.erase(it);
}

// The section stays when its last key goes, and to_text still writes the header of a named one.
void ConfigFile::erase_section_key(std::string_view section, std::string_view key) {
    const auto it = _root.find(section);
    if (it == _root.end()) return;
    const auto k = it->find(key);
    if (k != it->end()) it->erase(k);
}

void ConfigFile::set_value(std::string_view section, std::string_view key, Value value) {
    // Null means erase, so it is not stored and does not create a missing section.
    if (value.is_null()) {
        erase_section_key(section, key);
        return;
    }
    // A missing section is added at the end and starts as null, which the next line turns into an
    // object. Setting a key that exists keeps its place in the order.
    Value& s = _root[std::string(section)];
    if (!s.is_object()) s = Value::object();
    s[std::string(key)] = std::move(value);
}

std::optional<ConfigFile::Value> ConfigFile::find_value(std::string_view section, std::string_view key) const {
    const Value* v = lookup(section, key);
    if (v == nullptr) return std::nullopt;
    // Returns a copy, which later changes to the file's values do not touch.
    return *v;
}

// Gives null when the section or the key is missing. The pointer leads into _root, so it must not
// be kept across parse, set_value or an erase.
const ConfigFile::Value* ConfigFile::lookup(std::string_view section, std::string_view key) const {
    const auto s = _root.find(section);
    if (s == _root.end() || !s->is_object()) return nullptr;
    const auto k = s->find(key);
    if (k == s->end()) return nullptr;
    return &*k;
}

// Only logs; the caller has to supply the default that the message announces. Section window, key
// width and read "99999" give "[window] width 99999 is out of range; using the default".
void ConfigFile::log_out_of_range(std::string_view section, std::string_view key, const std::string& read) const {
    engine_log(LogLevel::Warning, "config",
               "[" + std::string(section) + "] " + std::string(key) + " " + read + " is out of range; using the default");
}

void ConfigFile::log_wrong_type(std::string_view section, std::string_view key) const {
    engine_log(LogLevel::Warning, "config",
               "[" + std::string(section) + "] " + std::string(key) + " has the wrong type; using the default");
}

}  // namespace zorps
