// Speedrun timing: the timer over a level (the level's time as the records
// count it, the whole journey's, the deaths, a bar of progress along the
// level), splits of a full run from level one to the credits (the best
// split of each level kept in speedrun.ini, the sum of best shown, a split
// log per run in splits/), and a LiveSplit Server client that makes the
// external timer follow the game's own time: start, split at each goal, game
// time set from the records' count, game time paused (the game drives it),
// reset when the run is given up.
//
// It reads what the records count and draws over the view; it changes
// nothing a frame simulates. Runs made with an assist or in practice keep no
// best splits.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "state/save_files.h"

namespace zt {

class World;

inline constexpr const char* kSpeedrunFile = save_files::kSpeedrun;
inline constexpr const char* kSplitsDir = save_files::kSplits;
inline constexpr int kLiveSplitDefaultPort = 16834;

// "HOST:PORT" (a name or IPv4 address, a port from 1 to 65535); nullopt for
// anything else.
struct HostPort {
  std::string host;
  int port = 0;
};
std::optional<HostPort> parse_host_port(const std::string& text);

// Game time as LiveSplit reads it: H:MM:SS.mmm.
std::string livesplit_time(double seconds);

// A connection to a LiveSplit Server: one line a command. A server that is
// not there is said once on standard error; the game goes on without it.
class LiveSplitClient {
 public:
  explicit LiveSplitClient(HostPort where);
  ~LiveSplitClient();
  LiveSplitClient(const LiveSplitClient&) = delete;
  LiveSplitClient& operator=(const LiveSplitClient&) = delete;
  void send(const std::string& command);
  bool connected() const { return fd_ >= 0; }

 private:
  bool connect_now();
  HostPort where_;
  int fd_ = -1;
  bool said_ = false;
};

// Installs the timer in the game's world (after the records). `livesplit`:
// the server to follow the game, or none.
void install_speedrun(World& w, std::optional<HostPort> livesplit);

// What the timer shows, for tests.
struct SpeedrunView {
  bool running = false, finished = false;
  double journey = 0;                 // seconds
  std::vector<double> splits;         // each level's segment, in seconds
  double sum_of_best = 0;
};
SpeedrunView speedrun_view(World& w);

}  // namespace zt
