#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorps::web {

struct UserRow {
    std::int64_t id = 0;
    std::string email;
    std::string display_name;
    std::string role = "user";
    std::string password_hash;  // argon2id string from crypto_pwhash_str
};

// A browser sign-in: pending until a user confirms it on the sign-in page, then taken once.
struct SigninRow {
    std::string code;
    std::int64_t expires_at = 0;  // Unix seconds
    std::int64_t user_id = 0;     // 0 while pending
};

// An asynchronous match. The JSON columns hold text this service wrote itself (validated and
// re-dumped on the way in), so replies splice them in without parsing them again.
struct MatchRow {
    std::string uid;
    std::string invite_code;
    std::string status = "open";  // "open", "playing", "finished"
    std::int64_t host_user_id = 0;
    std::int64_t guest_user_id = 0;
    int turn_index = 0;
    int active_team_id = 0;
    std::optional<int> winner_team_id;
    std::string game_version;
    std::string config_json = "{}";
    std::string teams_json = "[]";
    std::string checkpoint_state;  // "" when there is no checkpoint yet
    std::string checkpoint_terrain;
    std::string base_state;        // "" when there is no base checkpoint
    std::string base_terrain;
    std::string pending_replay;    // "" or {"action": ..., "actor_user_id": n}
    std::int64_t updated_at = 0;
    std::int64_t version = 0;  // raised by every update
};

struct RoomRow {
    std::string id;
    std::string room_json;  // the published record with "id" and "address"
    std::string owner_addr;
    std::int64_t updated_at = 0;
};

struct LogEntryRow {
    std::string session, version, os;
    int mode = 0;
    std::int64_t t = 0;
    std::string level, tag, msg;
};

// Everything the web service keeps. One implementation stores it in SQLite; a server database can
// stand behind the same calls. Every call is safe from several threads at once.
class Storage {
public:
    virtual ~Storage() = default;

    // nullopt when the e-mail is taken.
    virtual std::optional<std::int64_t> add_user(const UserRow& user) = 0;
    virtual std::optional<UserRow> user_by_email(const std::string& email) = 0;
    virtual std::optional<UserRow> user_by_id(std::int64_t id) = 0;

    // Sign-in tokens are kept only as their hashes.
    virtual void add_token(const std::string& token_hash, std::int64_t user_id, std::int64_t now) = 0;
    virtual std::optional<std::int64_t> user_for_token(const std::string& token_hash) = 0;

    virtual void add_signin(const SigninRow& row) = 0;
    virtual std::optional<SigninRow> signin(const std::string& code) = 0;
    // Only while it is pending and unexpired; false otherwise.
    virtual bool confirm_signin(const std::string& code, std::int64_t user_id, std::int64_t now) = 0;
    virtual void remove_signin(const std::string& code) = 0;
    virtual void remove_expired_signins(std::int64_t now) = 0;

    virtual bool add_match(const MatchRow& row) = 0;  // false when the uid or invite code is taken
    virtual std::optional<MatchRow> match_by_uid(const std::string& uid) = 0;
    virtual std::optional<MatchRow> match_by_invite(const std::string& invite_code) = 0;
    // The user's matches, newest first, without their checkpoints.
    virtual std::vector<MatchRow> matches_of(std::int64_t user_id, int limit) = 0;
    // Writes the row, with its version raised by one, only while the stored version is still the
    // row's, so two submissions racing each other cannot both pass the turn check.
    virtual bool update_match(const MatchRow& row) = 0;

    virtual bool add_room(const RoomRow& row, int max_rooms, int max_per_owner) = 0;
    virtual std::optional<RoomRow> room(const std::string& id) = 0;
    virtual void update_room(const RoomRow& row) = 0;
    virtual std::vector<RoomRow> rooms_since(std::int64_t cutoff, int limit) = 0;
    virtual void remove_rooms_before(std::int64_t cutoff) = 0;

    // Keeps at most `keep` entries, dropping the oldest.
    virtual void add_log_entries(const std::vector<LogEntryRow>& entries, int keep) = 0;
    virtual std::int64_t log_entry_count() = 0;
};

}  // namespace zorps::web
