#include "services/look_record.hpp"

#include "services/record_json.hpp"

namespace zorps {

namespace {

template <typename Json>
void read_look(const Json& j, LookRecord& look) {
    using record_json::read;
    constexpr std::string_view tag = "teams";
    constexpr std::string_view what = "creature look";
    look = LookRecord{};
    read(j, "body_id", look.body_id, tag, what);
    read(j, "eyes", look.eyes, tag, what);
    read(j, "mouth", look.mouth, tag, what);
    read(j, "hat", look.hat, tag, what);
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const LookRecord& look) {
    j = nlohmann::ordered_json::object();
    j["body_id"] = look.body_id;
    j["eyes"] = look.eyes;
    j["mouth"] = look.mouth;
    j["hat"] = look.hat;
}

void to_json(nlohmann::json& j, const LookRecord& look) {
    nlohmann::ordered_json o;
    to_json(o, look);
    j = nlohmann::json(o);
}

void from_json(const nlohmann::json& j, LookRecord& look) { read_look(j, look); }
void from_json(const nlohmann::ordered_json& j, LookRecord& look) { read_look(j, look); }

}  // namespace zorps
