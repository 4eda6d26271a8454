// The shared store: PostgreSQL, for several server processes on one or more
// machines. Every change is one transaction; a level row is locked while a
// like or time changes its counts, so concurrent servers keep them exact.
// Values are always bound parameters.
#include <pqxx/pqxx>
#include "pg_pool.h"
#include "store.h"

namespace zs {

namespace {

const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players(player TEXT PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS levels(
  seq BIGSERIAL PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  author TEXT NOT NULL,
  level_hash TEXT NOT NULL UNIQUE,
  body BYTEA NOT NULL,
  likes BIGINT NOT NULL DEFAULT 0,
  clears BIGINT NOT NULL DEFAULT 0,
  best_frames BIGINT NOT NULL DEFAULT -1);
CREATE INDEX IF NOT EXISTS levels_by_likes ON levels(likes DESC, seq DESC);
CREATE INDEX IF NOT EXISTS levels_by_clears ON levels(clears DESC, seq DESC);
CREATE TABLE IF NOT EXISTS likes(
  level_seq BIGINT NOT NULL REFERENCES levels(seq),
  player TEXT NOT NULL,
  PRIMARY KEY(level_seq, player));
CREATE TABLE IF NOT EXISTS times(
  level_seq BIGINT NOT NULL REFERENCES levels(seq),
  player TEXT NOT NULL,
  frames BIGINT NOT NULL,
  deaths INT NOT NULL,
  run BYTEA NOT NULL,
  run_hash TEXT NOT NULL,
  at TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp(),
  PRIMARY KEY(level_seq, player));
CREATE UNIQUE INDEX IF NOT EXISTS times_by_run ON times(level_seq, run_hash);
CREATE INDEX IF NOT EXISTS times_by_rank ON times(level_seq, frames, at, player);
CREATE TABLE IF NOT EXISTS check_jobs(
  id BIGSERIAL PRIMARY KEY,
  body BYTEA NOT NULL,
  state TEXT NOT NULL DEFAULT 'queued',
  kind INT NOT NULL DEFAULT 0,
  reason TEXT NOT NULL DEFAULT '',
  frames BIGINT NOT NULL DEFAULT -1,
  deaths INT NOT NULL DEFAULT 0,
  created TIMESTAMPTZ NOT NULL DEFAULT now());
CREATE INDEX IF NOT EXISTS check_jobs_queued ON check_jobs(id) WHERE state = 'queued';
)";

std::string bytes(const pqxx::field& f) { return pqxx::binarystring(f).str(); }

std::string like_pattern(const std::string& q) {
  std::string p = "%";
  for (char c : q) {
    if (c == '%' || c == '_' || c == '\\') p += '\\';
    p += c;
  }
  return p + "%";
}

class PgStore : public Store {
 public:
  explicit PgStore(const std::string& url) : pool_(url, 8) {
    pool_.with([](pqxx::connection& c) {
      pqxx::work w(c);
      w.exec("SELECT pg_advisory_xact_lock(20270103)");  // one server makes the schema at a time
      w.exec(kSchema);
      w.commit();
    });
  }

  Outcome add_level(const NewLevel& l) override {
    Outcome out = Outcome::Done;
    pool_.with([&](pqxx::connection& c) {
      pqxx::work w(c);
      w.exec_params("INSERT INTO players(player, name) VALUES($1, $2) ON CONFLICT DO NOTHING", l.author,
                    default_player_name(l.author));
      const pqxx::result r = w.exec_params(
          "INSERT INTO levels(id, name, author, level_hash, body, clears, best_frames) VALUES($1,$2,$3,$4,$5,1,$6) "
          "ON CONFLICT (level_hash) DO NOTHING RETURNING seq",
          l.id, l.name, l.author, l.level_hash, pqxx::binarystring(l.body.data(), l.body.size()), l.frames);
      if (r.empty()) {
        out = Outcome::Duplicate;
        return;
      }
      w.exec_params("INSERT INTO times(level_seq, player, frames, deaths, run, run_hash) VALUES($1,$2,$3,$4,$5,$6)",
                    r[0][0].as<int64_t>(), l.author, l.frames, l.deaths,
                    pqxx::binarystring(l.proof.data(), l.proof.size()), l.proof_hash);
      w.commit();
    });
    return out;
  }

  std::vector<LevelSummary> list_levels(Sort sort, const std::string& query, int page) override {
    const char* order = sort == Sort::Likes ? "l.likes DESC, l.seq DESC"
                        : sort == Sort::Clears ? "l.clears DESC, l.seq DESC"
                                               : "l.seq DESC";
    const std::string sql =
        std::string("SELECT l.id, l.name, coalesce(p.name, ''), l.likes, l.clears, l.best_frames FROM levels l "
                    "LEFT JOIN players p ON p.player = l.author "
                    "WHERE $1 = '' OR l.name ILIKE $2 ESCAPE '\\' OR p.name ILIKE $2 ESCAPE '\\' ORDER BY ") +
        order + " LIMIT $3 OFFSET $4";
    std::vector<LevelSummary> out;
    pool_.with([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      for (const auto& row : w.exec_params(sql, query, like_pattern(query), kPageSize,
                                           static_cast<int64_t>(kPageSize) * (page - 1)))
        out.push_back(LevelSummary{row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>(),
                                   row[3].as<int64_t>(), row[4].as<int64_t>(), row[5].as<int64_t>()});
    });
    return out;
  }

  std::optional<std::string> level_body(const std::string& id) override {
    std::optional<std::string> out;
    pool_.with([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      const pqxx::result r = w.exec_params("SELECT body FROM levels WHERE id=$1", id);
      if (!r.empty()) out = bytes(r[0][0]);
    });
    return out;
  }

  Outcome set_like(const std::string& id, const std::string& player, bool on) override {
    Outcome out = Outcome::Done;
    pool_.with([&](pqxx::connection& c) {
      pqxx::work w(c);
      const pqxx::result lv = w.exec_params("SELECT seq FROM levels WHERE id=$1 FOR UPDATE", id);
      if (lv.empty()) {
        out = Outcome::NotFound;
        return;
      }
      const int64_t seq = lv[0][0].as<int64_t>();
      w.exec_params("INSERT INTO players(player, name) VALUES($1, $2) ON CONFLICT DO NOTHING", player,
                    default_player_name(player));
      const pqxx::result r =
          on ? w.exec_params("INSERT INTO likes(level_seq, player) VALUES($1,$2) ON CONFLICT DO NOTHING", seq, player)
             : w.exec_params("DELETE FROM likes WHERE level_seq=$1 AND player=$2", seq, player);
      if (r.affected_rows() > 0) w.exec_params("UPDATE levels SET likes = likes + $1 WHERE seq=$2", on ? 1 : -1, seq);
      w.commit();
    });
    return out;
  }

  TimeOutcome add_time(const std::string& id, const std::string& player, int64_t frames, int deaths,
                       const std::string& run, const std::string& run_hash) override {
    TimeOutcome out;
    pool_.with([&](pqxx::connection& c) {
      out = TimeOutcome{};
      pqxx::work w(c);
      const pqxx::result lv = w.exec_params("SELECT seq FROM levels WHERE id=$1 FOR UPDATE", id);
      if (lv.empty()) return;
      const int64_t seq = lv[0][0].as<int64_t>();
      const pqxx::result same =
          w.exec_params("SELECT player FROM times WHERE level_seq=$1 AND run_hash=$2", seq, run_hash);
      if (!same.empty() && same[0][0].as<std::string>() != player) {
        out.outcome = Outcome::Duplicate;
        return;
      }
      w.exec_params("INSERT INTO players(player, name) VALUES($1, $2) ON CONFLICT DO NOTHING", player,
                    default_player_name(player));
      const pqxx::binarystring run_bytes(run.data(), run.size());
      const pqxx::result mine = w.exec_params("SELECT frames FROM times WHERE level_seq=$1 AND player=$2", seq, player);
      if (mine.empty()) {
        w.exec_params("INSERT INTO times(level_seq, player, frames, deaths, run, run_hash) VALUES($1,$2,$3,$4,$5,$6)",
                      seq, player, frames, deaths, run_bytes, run_hash);
        w.exec_params("UPDATE levels SET clears = clears + 1 WHERE seq=$1", seq);
        out.improved = true;
      } else if (frames < mine[0][0].as<int64_t>()) {
        w.exec_params("UPDATE times SET frames=$1, deaths=$2, run=$3, run_hash=$4, at=clock_timestamp() "
                      "WHERE level_seq=$5 AND player=$6",
                      frames, deaths, run_bytes, run_hash, seq, player);
        out.improved = true;
      }
      w.exec_params("UPDATE levels SET best_frames = (SELECT min(frames) FROM times WHERE level_seq=$1) WHERE seq=$1",
                    seq);
      const pqxx::result rank = w.exec_params(
          "SELECT count(*) FROM times t, times me WHERE me.level_seq=$1 AND me.player=$2 AND t.level_seq=$1 AND "
          "(t.frames < me.frames OR (t.frames = me.frames AND (t.at < me.at OR (t.at = me.at AND t.player < me.player))))",
          seq, player);
      out.rank = static_cast<int>(rank[0][0].as<int64_t>()) + 1;
      w.commit();
      out.outcome = Outcome::Done;
    });
    return out;
  }

  std::optional<std::vector<BoardRow>> board(const std::string& id, int page) override {
    std::optional<std::vector<BoardRow>> out;
    pool_.with([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      const pqxx::result lv = w.exec_params("SELECT seq FROM levels WHERE id=$1", id);
      if (lv.empty()) return;
      out.emplace();
      for (const auto& row : w.exec_params(
               "SELECT coalesce(p.name, ''), t.frames, t.deaths FROM times t LEFT JOIN players p ON p.player = t.player "
               "WHERE t.level_seq=$1 ORDER BY t.frames, t.at, t.player LIMIT $2 OFFSET $3",
               lv[0][0].as<int64_t>(), kBoardSize, static_cast<int64_t>(kBoardSize) * (page - 1)))
        out->push_back(BoardRow{kBoardSize * (page - 1) + static_cast<int>(out->size()) + 1, row[0].as<std::string>(), row[1].as<int64_t>(),
                                row[2].as<int>()});
    });
    return out;
  }

  std::optional<std::string> run_at(const std::string& id, int rank) override {
    std::optional<std::string> out;
    pool_.with([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      const pqxx::result r = w.exec_params(
          "SELECT t.run FROM times t JOIN levels l ON l.seq = t.level_seq WHERE l.id=$1 "
          "ORDER BY t.frames, t.at, t.player LIMIT 1 OFFSET $2",
          id, rank - 1);
      if (!r.empty()) out = bytes(r[0][0]);
    });
    return out;
  }

  void set_player_name(const std::string& player, const std::string& name) override {
    pool_.with([&](pqxx::connection& c) {
      pqxx::work w(c);
      w.exec_params("INSERT INTO players(player, name) VALUES($1,$2) ON CONFLICT(player) DO UPDATE SET name=excluded.name",
                    player, name);
      w.commit();
    });
  }

  std::string player_name(const std::string& player) override {
    std::string out = default_player_name(player);
    pool_.with([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      const pqxx::result r = w.exec_params("SELECT name FROM players WHERE player=$1", player);
      if (!r.empty()) out = r[0][0].as<std::string>();
    });
    return out;
  }

 private:
  PgPool pool_;
};

}  // namespace

std::unique_ptr<Store> open_postgres_store(const std::string& url) { return std::make_unique<PgStore>(url); }

}  // namespace zs
