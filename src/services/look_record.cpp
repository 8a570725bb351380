/*
 * Reads and writes a creature look as JSON through one shared key list, so saving and loading
 * cannot drift apart. The list is a template because writing passes a const record and reading a
 * mutable one.
 */
#include "services/look_record.hpp"

#include "services/record_json.hpp"

namespace zorps {

namespace {

constexpr std::string_view TAG = "teams";
constexpr std::string_view WHAT = "creature look";

// Every key of a look, in file order.
template <typename Record, typename Visit>
void fields(Record& look, Visit&& visit) {
    visit("body_id", look.body_id);
    visit("eyes", look.eyes);
    visit("mouth", look.mouth);
    visit("hat", look.hat);
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const LookRecord& look) {
    j = record_json::write_fields(look, [](auto& r, auto&& visit) { fields(r, visit); });
}

void to_json(nlohmann::json& j, const LookRecord& look) {
    // Builds on the ordered writer so the keys are listed once; the plain json type then sorts
    // them by name.
    nlohmann::ordered_json o;
    to_json(o, look);
    j = nlohmann::json(o);
}

void from_json(const nlohmann::json& j, LookRecord& look) {
    record_json::read_fields(j, look, [](auto& r, auto&& visit) { fields(r, visit); }, TAG, WHAT);
}
void from_json(const nlohmann::ordered_json& j, LookRecord& look) {
    record_json::read_fields(j, look, [](auto& r, auto&& visit) { fields(r, visit); }, TAG, WHAT);
}

}  // namespace zorps
