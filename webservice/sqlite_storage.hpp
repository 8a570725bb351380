#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "webservice/storage.hpp"

struct sqlite3;

namespace zorps::web {

// Storage in one SQLite file (":memory:" for a throw-away one). One connection, one lock: every
// statement is prepared with bound parameters, never assembled from request text.
class SqliteStorage : public Storage {
public:
    // nullptr, with `why` set, when the file cannot be opened or its tables made.
    static std::unique_ptr<SqliteStorage> open(const std::string& path, std::string* why = nullptr);
    ~SqliteStorage() override;

    std::optional<std::int64_t> add_user(const UserRow& user) override;
    std::optional<UserRow> user_by_email(const std::string& email) override;
    std::optional<UserRow> user_by_id(std::int64_t id) override;
    void add_token(const std::string& token_hash, std::int64_t user_id, std::int64_t now) override;
    std::optional<std::int64_t> user_for_token(const std::string& token_hash) override;
    void add_signin(const SigninRow& row) override;
    std::optional<SigninRow> signin(const std::string& code) override;
    bool confirm_signin(const std::string& code, std::int64_t user_id, std::int64_t now) override;
    void remove_signin(const std::string& code) override;
    void remove_expired_signins(std::int64_t now) override;
    bool add_match(const MatchRow& row) override;
    std::optional<MatchRow> match_by_uid(const std::string& uid) override;
    std::optional<MatchRow> match_by_invite(const std::string& invite_code) override;
    std::vector<MatchRow> matches_of(std::int64_t user_id, int limit) override;
    bool update_match(const MatchRow& row) override;
    bool add_room(const RoomRow& row, int max_rooms, int max_per_owner) override;
    std::optional<RoomRow> room(const std::string& id) override;
    void update_room(const RoomRow& row) override;
    std::vector<RoomRow> rooms_since(std::int64_t cutoff, int limit) override;
    void remove_rooms_before(std::int64_t cutoff) override;
    void add_log_entries(const std::vector<LogEntryRow>& entries, int keep) override;
    std::int64_t log_entry_count() override;

private:
    explicit SqliteStorage(sqlite3* db) : _db(db) {}
    std::optional<MatchRow> match_where(const char* column, const std::string& value);

    sqlite3* _db;
    std::mutex _mutex;
};

}  // namespace zorps::web
