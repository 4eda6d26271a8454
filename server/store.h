// What the server keeps: levels as uploaded, likes and times per player key
// hash, players' shown names. Two kinds: SQLite, one file in the data
// folder, and PostgreSQL, shared by several server processes. Every change
// is one transaction, so a server killed at any moment leaves each level,
// like or time either wholly there or not at all.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zs {

// The storage cannot be reached or failed: the request fails, the server goes on.
struct StoreUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Sort { New, Likes, Clears };

struct NewLevel {
  std::string id, name, author, level_hash, body;
  // The proof, kept as the author's own time on the board.
  std::string proof, proof_hash;
  int64_t frames = 0;
  int deaths = 0;
};

struct LevelSummary {
  std::string id, name, author;
  int64_t likes = 0, clears = 0, best_frames = -1;
};

struct BoardRow {
  int rank = 0;
  std::string name;
  int64_t frames = 0;
  int deaths = 0;
};

enum class Outcome { Done, Duplicate, NotFound };

struct TimeOutcome {
  Outcome outcome = Outcome::NotFound;
  bool improved = false;  // faster than the player's time before (or the first)
  int rank = 0;           // the player's place on the board now
};

inline constexpr int kPageSize = 20;
inline constexpr int kBoardSize = 100;

class Store {
 public:
  virtual ~Store() = default;
  // Duplicate when a level of the same layout (level_hash) is stored.
  virtual Outcome add_level(const NewLevel& level) = 0;
  virtual std::vector<LevelSummary> list_levels(Sort sort, const std::string& query, int page) = 0;
  virtual std::optional<std::string> level_body(const std::string& id) = 0;
  // On or off; one like per player.
  virtual Outcome set_like(const std::string& id, const std::string& player, bool on) = 0;
  // A proven run of the level: kept when it is the player's first or faster
  // than their best. Duplicate when the same run is on the board already.
  virtual TimeOutcome add_time(const std::string& id, const std::string& player, int64_t frames, int deaths,
                               const std::string& run, const std::string& run_hash) = 0;
  // The board a page at a time (kBoardSize a page, from 1).
  virtual std::optional<std::vector<BoardRow>> board(const std::string& id, int page) = 0;
  virtual std::optional<std::string> run_at(const std::string& id, int rank) = 0;
  virtual void set_player_name(const std::string& player, const std::string& name) = 0;
  virtual std::string player_name(const std::string& player) = 0;
};

// The SQLite store in `dir`/levels.db (WAL mode).
std::unique_ptr<Store> open_sqlite_store(const std::string& dir);
// The PostgreSQL store at `url` (postgresql://...); the schema is made when missing.
std::unique_ptr<Store> open_postgres_store(const std::string& url);

// The name shown for a player who never set one.
std::string default_player_name(const std::string& player_hash);

}  // namespace zs
