/*
 * Keeps users, tokens, sign-ins, matches, rooms and the client log in one SQLite database. open()
 * makes the connection and the tables; each later call takes _mutex, prepares a Statement, binds
 * its values in the order of the question marks and copies the rows out. The Statement is created
 * after the lock and so is finalized before the lock is released. Lookups report a missing row as
 * nullopt, while several of the void calls drop the result of their statement.
 */
#include "webservice/sqlite_storage.hpp"

#include <sqlite3.h>

#include <cstdio>

namespace zorps::web {

namespace {

// Runs on every open. foreign_keys has to, because SQLite keeps that setting per connection and
// not in the file. IF NOT EXISTS leaves a table that is already there as it is, so a column added
// here does not reach an existing database. AUTOINCREMENT hands out user ids from 1 up, which
// leaves 0 free to mean "nobody yet" in signins.user_id and matches.guest_user_id; those columns
// carry no REFERENCES, since 0 would break it.
constexpr const char* SCHEMA = R"sql(
PRAGMA journal_mode=WAL;
PRAGMA foreign_keys=ON;
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  role TEXT NOT NULL DEFAULT 'user',
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL DEFAULT (strftime('%s','now')));
CREATE TABLE IF NOT EXISTS tokens (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS signins (
  code TEXT PRIMARY KEY,
  expires_at INTEGER NOT NULL,
  user_id INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS matches (
  uid TEXT PRIMARY KEY,
  invite_code TEXT NOT NULL UNIQUE,
  status TEXT NOT NULL,
  host_user_id INTEGER NOT NULL,
  guest_user_id INTEGER NOT NULL DEFAULT 0,
  turn_index INTEGER NOT NULL DEFAULT 0,
  active_team_id INTEGER NOT NULL DEFAULT 0,
  winner_team_id INTEGER,
  game_version TEXT NOT NULL DEFAULT '',
  config_json TEXT NOT NULL,
  teams_json TEXT NOT NULL,
  checkpoint_state TEXT NOT NULL DEFAULT '',
  checkpoint_terrain TEXT NOT NULL DEFAULT '',
  base_state TEXT NOT NULL DEFAULT '',
  base_terrain TEXT NOT NULL DEFAULT '',
  pending_replay TEXT NOT NULL DEFAULT '',
  updated_at INTEGER NOT NULL,
  version INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS matches_host ON matches(host_user_id);
CREATE INDEX IF NOT EXISTS matches_guest ON matches(guest_user_id);
CREATE TABLE IF NOT EXISTS rooms (
  id TEXT PRIMARY KEY,
  room_json TEXT NOT NULL,
  owner_addr TEXT NOT NULL,
  updated_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS client_log (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  session TEXT NOT NULL, version TEXT NOT NULL, os TEXT NOT NULL, mode INTEGER NOT NULL,
  t INTEGER NOT NULL, level TEXT NOT NULL, tag TEXT NOT NULL, msg TEXT NOT NULL);
)sql";

// One prepared statement; values only ever go in through bind().
class Statement {
public:
    // A failed prepare leaves _stmt null. bind() then does nothing and step() and run() return
    // false, so callers see a failure without checking the constructor.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "webservice: cannot prepare a statement: %s\n", sqlite3_errmsg(db));
            _stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const std::string& v) {
        // SQLite numbers parameters from 1, so _arg goes up before use, while result columns count
        // from 0. SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be bound.
        // The explicit length keeps any zero bytes inside it.
        if (_stmt) sqlite3_bind_text(_stmt, ++_arg, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(std::int64_t v) {
        if (_stmt) sqlite3_bind_int64(_stmt, ++_arg, v);
        return *this;
    }
    Statement& bind(int v) { return bind(static_cast<std::int64_t>(v)); }
    Statement& bind(const std::optional<int>& v) {
        if (!v) {
            // The position must advance for an empty value too, or every later value would land
            // one parameter early.
            if (_stmt) sqlite3_bind_null(_stmt, ++_arg);
            return *this;
        }
        return bind(*v);
    }
    // True while a row is there to read.
    bool step() { return _stmt && sqlite3_step(_stmt) == SQLITE_ROW; }
    // Runs to the end; true when it succeeded.
    bool run() {
        if (!_stmt) return false;
        int rc;
        while ((rc = sqlite3_step(_stmt)) == SQLITE_ROW) {
        }
        // A broken UNIQUE or PRIMARY KEY rule ends the loop with another code, which is how the
        // add calls learn of duplicates.
        return rc == SQLITE_DONE;
    }
    std::string text(int col) const {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its size. SQL NULL gives a null pointer here and becomes "", so only is_null()
        // can tell the two apart.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, col))) : std::string();
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(_stmt, col); }
    bool is_null(int col) const { return sqlite3_column_type(_stmt, col) == SQLITE_NULL; }

private:
    sqlite3_stmt* _stmt = nullptr;
    int _arg = 0;
};

constexpr const char* MATCH_COLUMNS =
    "uid, invite_code, status, host_user_id, guest_user_id, turn_index, active_team_id, winner_team_id, "
    "game_version, config_json, teams_json, checkpoint_state, checkpoint_terrain, base_state, base_terrain, "
    "pending_replay, updated_at, version";

// Needs a Statement already standing on a row, and columns in exactly the order of MATCH_COLUMNS.
// matches_of() writes its own list in the same order, so a new column has to go into both lists
// and into the indexes here.
MatchRow read_match(const Statement& s) {
    MatchRow m;
    m.uid = s.text(0);
    m.invite_code = s.text(1);
    m.status = s.text(2);
    m.host_user_id = s.integer(3);
    m.guest_user_id = s.integer(4);
    m.turn_index = static_cast<int>(s.integer(5));
    m.active_team_id = static_cast<int>(s.integer(6));
    // integer() would turn NULL into 0, making a match without a winner look as if team 0 had won.
    if (!s.is_null(7)) m.winner_team_id = static_cast<int>(s.integer(7));
    m.game_version = s.text(8);
    m.config_json = s.text(9);
    m.teams_json = s.text(10);
    m.checkpoint_state = s.text(11);
    m.checkpoint_terrain = s.text(12);
    m.base_state = s.text(13);
    m.base_terrain = s.text(14);
    m.pending_replay = s.text(15);
    m.updated_at = s.integer(16);
    m.version = s.integer(17);
    return m;
}

// Unlike read_match(), takes the step itself, so callers pass a Statement that is bound but not
// yet stepped.
std::optional<UserRow> read_user(Statement& s) {
    if (!s.step()) return std::nullopt;
    UserRow u;
    u.id = s.integer(0);
    u.email = s.text(1);
    u.display_name = s.text(2);
    u.role = s.text(3);
    u.password_hash = s.text(4);
    return u;
}

}  // namespace

std::unique_ptr<SqliteStorage> SqliteStorage::open(const std::string& path, std::string* why) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the message and must be closed;
        // it is null only when memory ran out. The message is copied first, because closing frees
        // it.
        if (why) *why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    // When another connection holds the file's lock, statements retry for up to two seconds before
    // failing. Set before the schema runs, so that making the tables waits as well.
    sqlite3_busy_timeout(db, 2000);
    char* err = nullptr;
    if (sqlite3_exec(db, SCHEMA, nullptr, nullptr, &err) != SQLITE_OK) {
        if (why) *why = err ? err : "cannot make the tables";
        // The message from sqlite3_exec is allocated by SQLite and must be released with its own
        // function, after the copy into why.
        sqlite3_free(err);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<SqliteStorage>(new SqliteStorage(db));
}

// sqlite3_close refuses while statements are open. None can be left here, since each one lives
// only within a single call.
SqliteStorage::~SqliteStorage() { sqlite3_close(_db); }

std::optional<std::int64_t> SqliteStorage::add_user(const UserRow& u) {
    std::lock_guard lock(_mutex);
    Statement s(_db, "INSERT INTO users (email, display_name, role, password_hash) VALUES (?, ?, ?, ?)");
    if (!s.bind(u.email).bind(u.display_name).bind(u.role).bind(u.password_hash).run()) return std::nullopt;
    // The row id belongs to the connection, so it is read while the lock is held; otherwise
    // another thread's insert could replace it.
    return sqlite3_last_insert_rowid(_db);
}

std::optional<UserRow> SqliteStorage::user_by_email(const std::string& email) {
    std::lock_guard lock(_mutex);
    Statement s(_db, "SELECT id, email, display_name, role, password_hash FROM users WHERE email = ?");
    s.bind(email);
    return read_user(s);
}

std::optional<UserRow> SqliteStorage::user_by_id(std::int64_t id) {
    std::lock_guard lock(_mutex);
    Statement s(_db, "SELECT id, email, display_name, role, password_hash FROM users WHERE id = ?");
    s.bind(id);
    return read_user(s);
}

// The user must exist: with foreign keys on, an unknown user_id makes the insert fail, and nothing
// is reported to the caller.
void SqliteStorage::add_token(const std::string& token_hash, std::int64_t user_id, std::int64_t now) {
    std::lock_guard lock(_mutex);
    Statement(_db, "INSERT INTO tokens (token_hash, user_id, created_at) VALUES (?, ?, ?)")
        .bind(token_hash).bind(user_id).bind(now).run();
}

std::optional<std::int64_t> SqliteStorage::user_for_token(const std::string& token_hash) {
    std::lock_guard lock(_mutex);
    Statement s(_db, "SELECT user_id FROM tokens WHERE token_hash = ?");
    s.bind(token_hash);
    if (!s.step()) return std::nullopt;
    return s.integer(0);
}

void SqliteStorage::add_signin(const SigninRow& row) {
    std::lock_guard lock(_mutex);
    Statement(_db, "INSERT INTO signins (code, expires_at, user_id) VALUES (?, ?, ?)")
        .bind(row.code).bind(row.expires_at).bind(row.user_id).run();
}

std::optional<SigninRow> SqliteStorage::signin(const std::string& code) {
    std::lock_guard lock(_mutex);
    Statement s(_db, "SELECT code, expires_at, user_id FROM signins WHERE code = ?");
    s.bind(code);
    if (!s.step()) return std::nullopt;
    return SigninRow{s.text(0), s.integer(1), s.integer(2)};
}

// The check and the change are one UPDATE, so of two confirmations for the same code only the
// first finds user_id = 0 and the second gets false. A code with expires_at 1000 can be confirmed
// at 999 but not at 1000, the moment from which remove_expired_signins() deletes it.
bool SqliteStorage::confirm_signin(const std::string& code, std::int64_t user_id, std::int64_t now) {
    std::lock_guard lock(_mutex);
    Statement s(_db, "UPDATE signins SET user_id = ? WHERE code = ? AND user_id = 0 AND expires_at > ?");
    if (!s.bind(user_id).bind(code).bind(now).run()) return false;
    // An UPDATE that matches no row still succeeds, so the count decides. It is per connection and
    // must be read under the same lock.
    return sqlite3_changes(_db) == 1;
}

void SqliteStorage::remove_signin(const std::string& code) {
    std::lock_guard lock(_mutex);
    Statement(_db, "DELETE FROM signins WHERE code = ?").bind(code).run();
}

void SqliteStorage::remove_expired_signins(std::int64_t now) {
    std::lock_guard lock(_mutex);
    Statement(_db, "DELETE FROM signins WHERE expires_at <= ?").bind(now).run();
}

// Stores version 0 whatever m.version holds. The 17 question marks take the 17 binds in column
// order, so a new column needs its place in both.
bool SqliteStorage::add_match(const MatchRow& m) {
    std::lock_guard lock(_mutex);
    Statement s(_db,
                "INSERT INTO matches (uid, invite_code, status, host_user_id, guest_user_id, turn_index, "
                "active_team_id, winner_team_id, game_version, config_json, teams_json, checkpoint_state, "
                "checkpoint_terrain, base_state, base_terrain, pending_replay, updated_at, version) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
    return s.bind(m.uid).bind(m.invite_code).bind(m.status).bind(m.host_user_id).bind(m.guest_user_id)
        .bind(m.turn_index).bind(m.active_team_id).bind(m.winner_team_id).bind(m.game_version)
        .bind(m.config_json).bind(m.teams_json).bind(m.checkpoint_state).bind(m.checkpoint_terrain)
        .bind(m.base_state).bind(m.base_terrain).bind(m.pending_replay).bind(m.updated_at).run();
}

// Takes the lock itself. std::mutex cannot be locked twice by one thread, so the callers must not
// hold it.
std::optional<MatchRow> SqliteStorage::match_where(const char* column, const std::string& value) {
    std::lock_guard lock(_mutex);
    // `column` is one of two fixed names chosen by the callers below, never request text.
    const std::string sql = std::string("SELECT ") + MATCH_COLUMNS + " FROM matches WHERE " + column + " = ?";
    Statement s(_db, sql.c_str());
    s.bind(value);
    if (!s.step()) return std::nullopt;
    return read_match(s);
}

std::optional<MatchRow> SqliteStorage::match_by_uid(const std::string& uid) { return match_where("uid", uid); }
std::optional<MatchRow> SqliteStorage::match_by_invite(const std::string& code) {
    return match_where("invite_code", code);
}

std::vector<MatchRow> SqliteStorage::matches_of(std::int64_t user_id, int limit) {
    std::lock_guard lock(_mutex);
    // Five empty strings stand in for columns 11 to 15, the checkpoints and the pending replay,
    // which keeps updated_at at 16 and version at 17 for read_match(). Rows from here must not go
    // to update_match(), which would write those blanks over the stored data. Matches with equal
    // updated_at come newest row first.
    Statement s(_db,
                "SELECT uid, invite_code, status, host_user_id, guest_user_id, turn_index, active_team_id, "
                "winner_team_id, game_version, config_json, teams_json, '', '', '', '', '', updated_at, version "
                "FROM matches WHERE host_user_id = ? OR guest_user_id = ? "
                "ORDER BY updated_at DESC, rowid DESC LIMIT ?");
    s.bind(user_id).bind(user_id).bind(limit);
    std::vector<MatchRow> out;
    while (s.step()) out.push_back(read_match(s));
    return out;
}

// For example, two callers both read version 3. The first write matches and stores 4; the second
// still looks for version 3, changes no row and gets false. m itself keeps its old version, so a
// caller reads the match again before another update. The invite code, host, game version and
// config are not written, so changes to them in m are lost.
bool SqliteStorage::update_match(const MatchRow& m) {
    std::lock_guard lock(_mutex);
    Statement s(_db,
                "UPDATE matches SET status = ?, guest_user_id = ?, turn_index = ?, active_team_id = ?, "
                "winner_team_id = ?, teams_json = ?, checkpoint_state = ?, checkpoint_terrain = ?, base_state = ?, "
                "base_terrain = ?, pending_replay = ?, updated_at = ?, version = version + 1 "
                "WHERE uid = ? AND version = ?");
    if (!s.bind(m.status).bind(m.guest_user_id).bind(m.turn_index).bind(m.active_team_id).bind(m.winner_team_id)
             .bind(m.teams_json).bind(m.checkpoint_state).bind(m.checkpoint_terrain).bind(m.base_state)
             .bind(m.base_terrain).bind(m.pending_replay).bind(m.updated_at).bind(m.uid).bind(m.version).run())
        return false;
    return sqlite3_changes(_db) == 1;
}

// Counting and inserting under one lock keeps two threads from both taking the last place. With
// max_rooms 100, a room is added while 99 are stored and refused at 100. False also covers an id
// that is already taken, so the caller cannot tell the reasons apart.
bool SqliteStorage::add_room(const RoomRow& r, int max_rooms, int max_per_owner) {
    std::lock_guard lock(_mutex);
    {
        Statement all(_db, "SELECT COUNT(*) FROM rooms");
        if (all.step() && all.integer(0) >= max_rooms) return false;
        Statement mine(_db, "SELECT COUNT(*) FROM rooms WHERE owner_addr = ?");
        mine.bind(r.owner_addr);
        if (mine.step() && mine.integer(0) >= max_per_owner) return false;
    }
    return Statement(_db, "INSERT INTO rooms (id, room_json, owner_addr, updated_at) VALUES (?, ?, ?, ?)")
        .bind(r.id).bind(r.room_json).bind(r.owner_addr).bind(r.updated_at).run();
}

std::optional<RoomRow> SqliteStorage::room(const std::string& id) {
    std::lock_guard lock(_mutex);
    Statement s(_db, "SELECT id, room_json, owner_addr, updated_at FROM rooms WHERE id = ?");
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return RoomRow{s.text(0), s.text(1), s.text(2), s.integer(3)};
}

// Leaves owner_addr as stored, so the count per owner in add_room() stays with the address that
// made the room. An id that no longer exists changes nothing.
void SqliteStorage::update_room(const RoomRow& r) {
    std::lock_guard lock(_mutex);
    Statement(_db, "UPDATE rooms SET room_json = ?, updated_at = ? WHERE id = ?")
        .bind(r.room_json).bind(r.updated_at).bind(r.id).run();
}

// The cutoff itself counts as recent, matching remove_rooms_before(): with cutoff 1000, a room
// updated at 1000 is listed and kept, while one from 999 is neither.
std::vector<RoomRow> SqliteStorage::rooms_since(std::int64_t cutoff, int limit) {
    std::lock_guard lock(_mutex);
    Statement s(_db,
                "SELECT id, room_json, owner_addr, updated_at FROM rooms WHERE updated_at >= ? "
                "ORDER BY updated_at DESC LIMIT ?");
    s.bind(cutoff).bind(limit);
    std::vector<RoomRow> out;
    while (s.step()) out.push_back(RoomRow{s.text(0), s.text(1), s.text(2), s.integer(3)});
    return out;
}

void SqliteStorage::remove_rooms_before(std::int64_t cutoff) {
    std::lock_guard lock(_mutex);
    Statement(_db, "DELETE FROM rooms WHERE updated_at < ?").bind(cutoff).run();
}

void SqliteStorage::add_log_entries(const std::vector<LogEntryRow>& entries, int keep) {
    std::lock_guard lock(_mutex);
    // One transaction spares a commit for every entry and makes the new entries and the trimming
    // visible to other connections together. The lock keeps this connection's other calls out of
    // it.
    sqlite3_exec(_db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& e : entries) {
        Statement(_db, "INSERT INTO client_log (session, version, os, mode, t, level, tag, msg) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(e.session).bind(e.version).bind(e.os).bind(e.mode).bind(e.t).bind(e.level).bind(e.tag)
            .bind(e.msg).run();
    }
    // With the highest seq at 120 and keep at 100, rows up to 20 go and 21 to 120 stay. Gaps in
    // seq can only leave fewer than keep. A batch longer than keep loses its own first entries
    // too. On an empty table MAX is NULL, the comparison is never true and nothing is deleted.
    Statement(_db, "DELETE FROM client_log WHERE seq <= (SELECT MAX(seq) FROM client_log) - ?")
        .bind(static_cast<std::int64_t>(keep)).run();
    sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
}

std::int64_t SqliteStorage::log_entry_count() {
    std::lock_guard lock(_mutex);
    Statement s(_db, "SELECT COUNT(*) FROM client_log");
    return s.step() ? s.integer(0) : 0;
}

}  // namespace zorps::web
