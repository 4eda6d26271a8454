// The embedded store: one SQLite file in WAL mode, every change one
// transaction, synchronous=FULL so that an acknowledged change survives the
// server being killed and the machine losing power. Every statement is
// prepared with its values bound: no client text is ever part of the SQL.
#include <sqlite3.h>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include "store.h"

namespace zs {

namespace {

const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players(player TEXT PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS levels(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  author TEXT NOT NULL,
  level_hash TEXT NOT NULL UNIQUE,
  body BLOB NOT NULL,
  likes INTEGER NOT NULL DEFAULT 0,
  clears INTEGER NOT NULL DEFAULT 0,
  best_frames INTEGER NOT NULL DEFAULT -1);
CREATE INDEX IF NOT EXISTS levels_by_likes ON levels(likes DESC, seq DESC);
CREATE INDEX IF NOT EXISTS levels_by_clears ON levels(clears DESC, seq DESC);
CREATE TABLE IF NOT EXISTS likes(
  level_seq INTEGER NOT NULL REFERENCES levels(seq),
  player TEXT NOT NULL,
  PRIMARY KEY(level_seq, player));
CREATE TABLE IF NOT EXISTS times(
  level_seq INTEGER NOT NULL REFERENCES levels(seq),
  player TEXT NOT NULL,
  frames INTEGER NOT NULL,
  deaths INTEGER NOT NULL,
  run BLOB NOT NULL,
  run_hash TEXT NOT NULL,
  at INTEGER NOT NULL,
  PRIMARY KEY(level_seq, player));
CREATE UNIQUE INDEX IF NOT EXISTS times_by_run ON times(level_seq, run_hash);
CREATE INDEX IF NOT EXISTS times_by_rank ON times(level_seq, frames, at, player);
)";

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class SqliteStore;

// One prepared statement, its values bound in order, reset when it goes.
class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) fail();
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& bind(const std::string& v) {
    if (sqlite3_bind_text(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) fail();
    return *this;
  }
  Stmt& blob(const std::string& v) {
    if (sqlite3_bind_blob(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) fail();
    return *this;
  }
  Stmt& bind(int64_t v) {
    if (sqlite3_bind_int64(s_, ++n_, v) != SQLITE_OK) fail();
    return *this;
  }
  // True while there is a row.
  bool step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail();
    return false;
  }
  void run() {
    while (step()) {
    }
  }
  int64_t integer(int col) const { return sqlite3_column_int64(s_, col); }
  std::string text(int col) const {
    const void* p = sqlite3_column_blob(s_, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s_, col))) : "";
  }

 private:
  [[noreturn]] void fail() const { throw StoreUnavailable(std::string("storage: ") + sqlite3_errmsg(db_)); }
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
  int n_ = 0;
};

sqlite3* open_db(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StoreUnavailable("cannot open " + path + ": " + why);
  }
  sqlite3_busy_timeout(db, 5000);
  return db;
}

// One connection writes (one writer at a time is SQLite's rule); reads go
// to a few connections of their own, which WAL lets read while a write
// waits for its fsync.
constexpr int kReaders = 4;

class SqliteStore : public Store {
 public:
  explicit SqliteStore(const std::string& dir) {
    const std::string path = dir + "/levels.db";
    db_ = open_db(path);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
    exec(kSchema);
    for (auto& r : readers_) {
      r.db = open_db(path);
      sqlite3_exec(r.db, "PRAGMA query_only=ON", nullptr, nullptr, nullptr);
    }
  }
  ~SqliteStore() override {
    for (auto& r : readers_) sqlite3_close(r.db);
    sqlite3_close(db_);
  }

  Outcome add_level(const NewLevel& l) override {
    std::lock_guard lock(m_);
    Tx tx(*this);
    if (Stmt(db_, "SELECT 1 FROM levels WHERE level_hash=?").bind(l.level_hash).step()) return Outcome::Duplicate;
    ensure_player(l.author);
    Stmt(db_, "INSERT INTO levels(id, name, author, level_hash, body, clears, best_frames) VALUES(?,?,?,?,?,1,?)")
        .bind(l.id).bind(l.name).bind(l.author).bind(l.level_hash).blob(l.body).bind(l.frames).run();
    const int64_t seq = sqlite3_last_insert_rowid(db_);
    Stmt(db_, "INSERT INTO times(level_seq, player, frames, deaths, run, run_hash, at) VALUES(?,?,?,?,?,?,?)")
        .bind(seq).bind(l.author).bind(l.frames).bind(static_cast<int64_t>(l.deaths)).blob(l.proof)
        .bind(l.proof_hash).bind(now_ms()).run();
    tx.commit();
    return Outcome::Done;
  }

  std::vector<LevelSummary> list_levels(Sort sort, const std::string& query, int page) override {
    // The order is one of three fixed texts, never the client's.
    const char* order = sort == Sort::Likes ? "l.likes DESC, l.seq DESC"
                        : sort == Sort::Clears ? "l.clears DESC, l.seq DESC"
                                               : "l.seq DESC";
    const std::string sql =
        std::string("SELECT l.id, l.name, coalesce(p.name, ''), l.likes, l.clears, l.best_frames FROM levels l "
                    "LEFT JOIN players p ON p.player = l.author "
                    "WHERE ?1 = '' OR l.name LIKE ?2 ESCAPE '\\' OR p.name LIKE ?2 ESCAPE '\\' ORDER BY ") +
        order + " LIMIT ?3 OFFSET ?4";
    Reader& rd = reader();
    std::lock_guard lock(rd.m);
    Stmt s(rd.db, sql.c_str());
    s.bind(query).bind(like_pattern(query)).bind(int64_t{kPageSize}).bind(int64_t{kPageSize} * (page - 1));
    std::vector<LevelSummary> out;
    while (s.step())
      out.push_back(LevelSummary{s.text(0), s.text(1), s.text(2), s.integer(3), s.integer(4), s.integer(5)});
    return out;
  }

  std::optional<std::string> level_body(const std::string& id) override {
    Reader& rd = reader();
    std::lock_guard lock(rd.m);
    Stmt s(rd.db, "SELECT body FROM levels WHERE id=?");
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return s.text(0);
  }

  Outcome set_like(const std::string& id, const std::string& player, bool on) override {
    std::lock_guard lock(m_);
    Tx tx(*this);
    const auto seq = level_seq(db_, id);
    if (!seq) return Outcome::NotFound;
    ensure_player(player);
    if (on) Stmt(db_, "INSERT OR IGNORE INTO likes(level_seq, player) VALUES(?,?)").bind(*seq).bind(player).run();
    else Stmt(db_, "DELETE FROM likes WHERE level_seq=? AND player=?").bind(*seq).bind(player).run();
    if (sqlite3_changes(db_) > 0)
      Stmt(db_, "UPDATE levels SET likes = likes + ? WHERE seq=?").bind(int64_t{on ? 1 : -1}).bind(*seq).run();
    tx.commit();
    return Outcome::Done;
  }

  TimeOutcome add_time(const std::string& id, const std::string& player, int64_t frames, int deaths,
                       const std::string& run, const std::string& run_hash) override {
    std::lock_guard lock(m_);
    Tx tx(*this);
    TimeOutcome r;
    const auto seq = level_seq(db_, id);
    if (!seq) return r;
    {
      Stmt same(db_, "SELECT player FROM times WHERE level_seq=? AND run_hash=?");
      same.bind(*seq).bind(run_hash);
      if (same.step() && same.text(0) != player) {
        r.outcome = Outcome::Duplicate;
        return r;
      }
    }
    ensure_player(player);
    std::optional<int64_t> best;
    {
      Stmt mine(db_, "SELECT frames FROM times WHERE level_seq=? AND player=?");
      mine.bind(*seq).bind(player);
      if (mine.step()) best = mine.integer(0);
    }
    if (!best) {
      Stmt(db_, "INSERT INTO times(level_seq, player, frames, deaths, run, run_hash, at) VALUES(?,?,?,?,?,?,?)")
          .bind(*seq).bind(player).bind(frames).bind(static_cast<int64_t>(deaths)).blob(run).bind(run_hash)
          .bind(now_ms()).run();
      Stmt(db_, "UPDATE levels SET clears = clears + 1 WHERE seq=?").bind(*seq).run();
      r.improved = true;
    } else if (frames < *best) {
      Stmt(db_, "UPDATE times SET frames=?, deaths=?, run=?, run_hash=?, at=? WHERE level_seq=? AND player=?")
          .bind(frames).bind(static_cast<int64_t>(deaths)).blob(run).bind(run_hash).bind(now_ms()).bind(*seq)
          .bind(player).run();
      r.improved = true;
    }
    Stmt(db_, "UPDATE levels SET best_frames = (SELECT min(frames) FROM times WHERE level_seq=?1) WHERE seq=?1")
        .bind(*seq).run();
    Stmt rank(db_,
              "SELECT count(*) FROM times t, times me WHERE me.level_seq=?1 AND me.player=?2 AND t.level_seq=?1 AND "
              "(t.frames < me.frames OR (t.frames = me.frames AND (t.at < me.at OR (t.at = me.at AND t.player < me.player))))");
    rank.bind(*seq).bind(player);
    rank.step();
    r.rank = static_cast<int>(rank.integer(0)) + 1;
    tx.commit();
    r.outcome = Outcome::Done;
    return r;
  }

  std::optional<std::vector<BoardRow>> board(const std::string& id, int page) override {
    Reader& rd = reader();
    std::lock_guard lock(rd.m);
    const auto seq = level_seq(rd.db, id);
    if (!seq) return std::nullopt;
    Stmt s(rd.db,
           "SELECT coalesce(p.name, ''), t.frames, t.deaths FROM times t LEFT JOIN players p ON p.player = t.player "
           "WHERE t.level_seq=? ORDER BY t.frames, t.at, t.player LIMIT ? OFFSET ?");
    const int64_t from = int64_t{kBoardSize} * (page - 1);
    s.bind(*seq).bind(int64_t{kBoardSize}).bind(from);
    std::vector<BoardRow> out;
    while (s.step())
      out.push_back(BoardRow{static_cast<int>(from + static_cast<int64_t>(out.size())) + 1, s.text(0), s.integer(1), static_cast<int>(s.integer(2))});
    return out;
  }

  std::optional<std::string> run_at(const std::string& id, int rank) override {
    Reader& rd = reader();
    std::lock_guard lock(rd.m);
    const auto seq = level_seq(rd.db, id);
    if (!seq) return std::nullopt;
    Stmt s(rd.db, "SELECT run FROM times WHERE level_seq=? ORDER BY frames, at, player LIMIT 1 OFFSET ?");
    s.bind(*seq).bind(static_cast<int64_t>(rank - 1));
    if (!s.step()) return std::nullopt;
    return s.text(0);
  }

  void set_player_name(const std::string& player, const std::string& name) override {
    std::lock_guard lock(m_);
    Stmt(db_, "INSERT INTO players(player, name) VALUES(?,?) ON CONFLICT(player) DO UPDATE SET name=excluded.name")
        .bind(player).bind(name).run();
  }

  std::string player_name(const std::string& player) override {
    Reader& rd = reader();
    std::lock_guard lock(rd.m);
    Stmt s(rd.db, "SELECT name FROM players WHERE player=?");
    s.bind(player);
    return s.step() ? s.text(0) : default_player_name(player);
  }

 private:
  // A write transaction, rolled back unless committed.
  class Tx {
   public:
    explicit Tx(SqliteStore& s) : s_(s) { s_.exec("BEGIN IMMEDIATE"); }
    ~Tx() {
      if (!done_) sqlite3_exec(s_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
      s_.exec("COMMIT");
      done_ = true;
    }

   private:
    SqliteStore& s_;
    bool done_ = false;
  };

  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string why = err ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      throw StoreUnavailable("storage: " + why);
    }
  }

  static std::optional<int64_t> level_seq(sqlite3* db, const std::string& id) {
    Stmt s(db, "SELECT seq FROM levels WHERE id=?");
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return s.integer(0);
  }

  void ensure_player(const std::string& player) {
    Stmt(db_, "INSERT OR IGNORE INTO players(player, name) VALUES(?,?)").bind(player).bind(default_player_name(player)).run();
  }

  // The query as a LIKE pattern that matches it anywhere, its own % _ and \ taken literally.
  static std::string like_pattern(const std::string& q) {
    std::string p = "%";
    for (char c : q) {
      if (c == '%' || c == '_' || c == '\\') p += '\\';
      p += c;
    }
    return p + "%";
  }

  struct Reader {
    sqlite3* db = nullptr;
    std::mutex m;
  };
  Reader& reader() { return readers_[static_cast<size_t>(next_reader_++) % readers_.size()]; }

  sqlite3* db_ = nullptr;
  std::mutex m_;
  std::array<Reader, kReaders> readers_;
  std::atomic<unsigned> next_reader_{0};
};

}  // namespace

std::string default_player_name(const std::string& player_hash) { return "player-" + player_hash.substr(0, 6); }

std::unique_ptr<Store> open_sqlite_store(const std::string& dir) { return std::make_unique<SqliteStore>(dir); }

}  // namespace zs
