#include "progression/speedrun.h"
#ifndef _WIN32
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include "progression/runs.h"
#include "runtime/save_area.h"
#include "runtime/ini.h"
#include "runtime/world.h"
#include "state/game_state.h"
#include "state/roles.h"
#ifdef _WIN32
// After the game's headers: Windows' macros (MB_RIGHT, …) would rename their names.
#include <winsock2.h>
#include <ws2tcpip.h>
#undef DrawState  // a user32 function's macro; the game's type of that name is meant below
#endif

namespace zt {

namespace {

constexpr std::array<const char*, 8> kJourney = {"level_one",  "level_two", "level_three", "level_four",
                                                 "level_five", "level_six", "level_seven", "level_eight"};
constexpr int kGameTimeEvery = 25;  // frames between game-time updates to LiveSplit

int journey_index(const std::string& level) {
  for (size_t i = 0; i < kJourney.size(); ++i)
    if (level == kJourney[i]) return static_cast<int>(i);
  return -1;
}

std::string short_time(double s) {
  if (!(s >= 0)) s = 0;
  const int64_t cs = static_cast<int64_t>(std::floor(s * 100 + 1e-6));
  const int64_t m = cs / 6000, sec = cs / 100 % 60, c = cs % 100;
  char buf[32];
  if (m > 0) std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", (long long)m, (long long)sec, (long long)c);
  else std::snprintf(buf, sizeof buf, "%lld.%02lld", (long long)sec, (long long)c);
  return buf;
}

struct Speedrun {
  std::string save_dir;
  std::unique_ptr<LiveSplitClient> live;
  // The journey: running from level one's first frame to the credits.
  bool running = false, finished = false, assisted = false;
  int next = 0;                 // the journey's level now played (index in kJourney)
  double done = 0;              // seconds of the levels already split
  double past_attempts = 0;     // seconds of given-up attempts at the current level
  std::vector<double> splits;   // each split level's segment
  int64_t last_frames = -1;     // the current attempt's frames, last seen
  double last_rate = 50;
  bool last_won = false;
  std::string last_level;
  int64_t sent_at = -1000;
  std::string log_path;
  std::map<std::string, double> best;  // best segment of each level

  double current() const { return last_frames < 0 ? 0 : static_cast<double>(last_frames) / last_rate; }
  double journey() const { return done + past_attempts + (last_won ? 0 : current()); }
  double sum_of_best() const {
    double s = 0;
    for (const char* l : kJourney) {
      auto it = best.find(l);
      if (it == best.end()) return 0;  // not every level has one yet
      s += it->second;
    }
    return s;
  }

  void load_best() {
    best.clear();
    const SaveArea area(save_dir);
    if (area.kind(kSpeedrunFile) != SaveKind::File) return;
    auto text = area.read(kSpeedrunFile, 64u << 10);
    if (!text) return;
    const IniFile ini = IniFile::parse(*text);
    if (ini.skipped_lines > 0) {
      area.set_aside_damaged(kSpeedrunFile);
      return;
    }
    for (const char* l : kJourney) {
      const double v = ini.read_number("best", l, -1);
      if (v > 0 && std::isfinite(v)) best[l] = v;
    }
  }

  void save_best() {
    IniFile ini;
    for (const auto& [l, v] : best) ini.write_number("best", l, v);
    SaveArea(save_dir).write(kSpeedrunFile, ini.serialise());
  }

  void write_log() {
    if (log_path.empty()) return;
    std::string text = "# split log: level, segment, journey (seconds as the records count them)";
    text += assisted ? ", assisted\n" : "\n";
    double total = 0;
    for (size_t i = 0; i < splits.size(); ++i) {
      total += splits[i];
      char line[160];
      std::snprintf(line, sizeof line, "%s %.3f %.3f\n", kJourney[i], splits[i], total);
      text += line;
    }
    if (finished) text += "# finished\n";
    SaveArea(save_dir).write(log_path, text);
  }

  void send(const std::string& c) {
    if (live) live->send(c);
  }
  void send_time(World& w) {
    send("setgametime " + livesplit_time(journey()));
    sent_at = w.frame_count;
  }

  void start(World& w, bool with_assist) {
    if (running) send("reset");
    running = true, finished = false, assisted = with_assist;
    next = 0, done = 0, past_attempts = 0;
    splits.clear();
    // A log of its own for each run, never over an older one.
    const SaveArea area(save_dir);
    log_path.clear();
    if (area.make_folder(kSplitsDir)) {
      int n = 1;
      while (n < 100000 && area.kind(std::string(kSplitsDir) + "/run-" + std::to_string(n) + ".txt") != SaveKind::None) ++n;
      log_path = std::string(kSplitsDir) + "/run-" + std::to_string(n) + ".txt";
    }
    write_log();
    send("initgametime");
    send("starttimer");
    // The game drives game time; LiveSplit must not run it on its own.
    send("pausegametime");
    send_time(w);
  }

  void give_up() {
    if (!running) return;
    running = false;
    send("reset");
  }

  void frame(World& w) {
    const auto c = level_clock(w);
    if (!c) {
      // Back at the title or the level select: a journey in progress is over.
      const std::string& s = w.scene_name();
      if (running && (s == "room_title_screen" || s == "room_level_choose")) give_up();
      last_frames = -1;
      last_level.clear();
      return;
    }
    const int at = journey_index(c->level);
    const bool new_attempt = c->level != last_level || c->frames < last_frames;
    if (new_attempt) {
      // Level one begun (or begun again) is a new run.
      if (at == 0) {
        start(w, c->assisted);
      } else if (running && c->level == last_level && !last_won) {
        past_attempts += current();  // a restart: the given-up attempt still counts
      } else if (running && (at != next || c->level == last_level)) {
        give_up();
      } else if (running) {
        past_attempts = 0;
      }
      last_won = false;
    }
    last_level = c->level;
    last_frames = c->frames;
    last_rate = c->frame_rate;
    if (running && c->assisted) assisted = true;
    if (!running || at != next) {
      last_won = c->won;
      return;
    }
    if (c->won && !last_won) {
      const double segment = past_attempts + c->seconds();
      splits.push_back(segment);
      done += segment;
      past_attempts = 0;
      if (!assisted) {
        auto it = best.find(c->level);
        if (it == best.end() || segment < it->second) {
          best[c->level] = segment;
          save_best();
        }
      }
      ++next;
      finished = next == static_cast<int>(kJourney.size());
      last_won = true;
      send_time(w);
      send("split");
      write_log();
      if (finished) running = false;
      return;
    }
    last_won = c->won;
    if (!c->won && w.frame_count - sent_at >= kGameTimeEvery) send_time(w);
  }

  // ---- The timer over the level --------------------------------------------------

  void draw(World& w) const {
    if (!w.presentation.timer || last_frames < 0 || !w.exists("go")) return;
    // Out of the way of a dialogue's box, which takes the top of the view.
    if (feq(G().talking, 1)) return;
    const DrawState before = w.draw;
    const View& v = w.view;
    std::string line = "LEVEL " + short_time(current());
    if (running || finished) line += "   RUN " + short_time(journey());
    line += "   DEATHS " + std::to_string(static_cast<int>(G().deaths));
    w.set_font("fnt_text");
    w.set_halign(HAlign::Left);
    w.set_valign(VAlign::Middle);
    const double x = v.x + 12, y = v.y + 16, width = w.text_width(line) + 16;
    w.set_alpha(0.8);
    w.set_colour(0x180A06);
    w.draw_rect(x - 6, y - 11, x + width - 6, y + 11);
    w.set_alpha(1);
    w.set_colour(0xFFE838);
    w.draw_text(x + 2, y, line);
    if (const double sob = sum_of_best(); sob > 0) {
      w.set_colour(12632256);
      w.draw_text(x + 2, y + 20, "sum of best " + short_time(sob));
    }
    // Progress: the byte between the level's start and its goal, along the
    // bottom edge of the view.
    const Entity* goal = w.first(roles::goal);
    if (!goal) goal = w.first(roles::final_goal);
    const Entity* byte = w.first("player");
    if (goal && byte && goal->x > 0) {
      const double share = std::clamp(byte->x / goal->x, 0.0, 1.0);
      w.set_alpha(0.5);
      w.set_colour(0x301808);
      w.draw_rect(v.x, v.y + v.height - 4, v.x + v.width, v.y + v.height);
      w.set_alpha(0.9);
      w.set_colour(0x38C8FF);
      w.draw_rect(v.x, v.y + v.height - 4, v.x + v.width * share, v.y + v.height);
    }
    w.draw = before;
  }
};

}  // namespace

std::optional<HostPort> parse_host_port(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size() || text.size() > 255) return std::nullopt;
  HostPort hp;
  hp.host = text.substr(0, colon);
  const std::string port = text.substr(colon + 1);
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  hp.port = std::stoi(port);
  if (hp.port < 1 || hp.port > 65535) return std::nullopt;
  for (char c : hp.host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return std::nullopt;
  return hp;
}

std::string livesplit_time(double seconds) {
  if (!(seconds >= 0)) seconds = 0;
  const int64_t ms = static_cast<int64_t>(std::llround(seconds * 1000));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%03lld", (long long)(ms / 3600000),
                (long long)(ms / 60000 % 60), (long long)(ms / 1000 % 60), (long long)(ms % 1000));
  return buf;
}

namespace {
// The few socket calls the LiveSplit client makes, on Winsock or POSIX. A
// socket is kept in an int on both: Windows keeps its handles within 32 bits.
#ifdef _WIN32
bool sockets_ready() {
  static const bool ready = [] {
    WSADATA d;
    return WSAStartup(MAKEWORD(2, 2), &d) == 0;
  }();
  return ready;
}
int open_socket(const addrinfo* a) {
  if (!sockets_ready()) return -1;
  const SOCKET s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
  return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
void close_socket(int fd) { ::closesocket(static_cast<SOCKET>(fd)); }
void set_nonblocking(int fd) {
  u_long on = 1;
  ::ioctlsocket(static_cast<SOCKET>(fd), FIONBIO, &on);
}
bool still_connecting() { return WSAGetLastError() == WSAEWOULDBLOCK; }
bool would_block() { return WSAGetLastError() == WSAEWOULDBLOCK; }
bool writable_within(int fd, int ms) {
  WSAPOLLFD p{static_cast<SOCKET>(fd), POLLOUT, 0};
  return WSAPoll(&p, 1, ms) == 1 && !(p.revents & (POLLERR | POLLHUP));
}
bool connected_ok(int fd) {
  int err = 0, len = sizeof err;
  return ::getsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) == 0 &&
         err == 0;
}
long send_some(int fd, const char* p, size_t n) {
  return ::send(static_cast<SOCKET>(fd), p, static_cast<int>(n), 0);
}
#else
int open_socket(const addrinfo* a) { return ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol); }
void close_socket(int fd) { ::close(fd); }
void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }
bool still_connecting() { return errno == EINPROGRESS; }
bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }
bool writable_within(int fd, int ms) {
  pollfd p{fd, POLLOUT, 0};
  return ::poll(&p, 1, ms) == 1;
}
bool connected_ok(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}
long send_some(int fd, const char* p, size_t n) { return ::send(fd, p, n, MSG_NOSIGNAL); }
#endif
}  // namespace

LiveSplitClient::LiveSplitClient(HostPort where) : where_(std::move(where)) { connect_now(); }

LiveSplitClient::~LiveSplitClient() {
  if (fd_ >= 0) close_socket(fd_);
}

bool LiveSplitClient::connect_now() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(where_.port);
  if (getaddrinfo(where_.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
    if (!said_) std::fprintf(stderr, "zantrel: LiveSplit: cannot find %s\n", where_.host.c_str());
    said_ = true;
    return false;
  }
  for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
    const int fd = open_socket(a);
    if (fd < 0) continue;
    // At most half a second to connect: a game that waits on a timer is no game.
    set_nonblocking(fd);
    int rc = ::connect(fd, a->ai_addr, static_cast<int>(a->ai_addrlen));
    if (rc != 0 && still_connecting()) rc = writable_within(fd, 500) && connected_ok(fd) ? 0 : -1;
    if (rc == 0) fd_ = fd;
    else close_socket(fd);
  }
  freeaddrinfo(found);
  if (fd_ < 0 && !said_) {
    std::fprintf(stderr, "zantrel: LiveSplit: no server at %s:%d; the game goes on without it\n",
                 where_.host.c_str(), where_.port);
    said_ = true;
  }
  return fd_ >= 0;
}

void LiveSplitClient::send(const std::string& command) {
  if (fd_ < 0) return;
  const std::string line = command + "\r\n";
  size_t off = 0;
  // Short lines on a local connection: wait a little rather than lose one.
  while (off < line.size()) {
    const long n = send_some(fd_, line.data() + off, line.size() - off);
    if (n > 0) {
      off += static_cast<size_t>(n);
    } else if (n < 0 && would_block()) {
      if (!writable_within(fd_, 50)) return;
    } else {
      std::fprintf(stderr, "zantrel: LiveSplit: the connection to %s:%d closed\n", where_.host.c_str(), where_.port);
      close_socket(fd_);
      fd_ = -1;
      return;
    }
  }
}

void install_speedrun(World& w, std::optional<HostPort> livesplit) {
  Speedrun* r = &w.feature<Speedrun>();  // owned by the world, as its hooks are
  r->save_dir = w.save_dir;
  r->load_best();
  if (livesplit) r->live = std::make_unique<LiveSplitClient>(*livesplit);
  // After the records' own hook: their count for this frame is in.
  w.on_input_applied.add([r](World& world) { r->frame(world); });
  w.on_top_draw.add([r](World& world) { r->draw(world); });
}

SpeedrunView speedrun_view(World& w) {
  SpeedrunView v;
  const Speedrun& r = w.feature<Speedrun>();
  v.running = r.running;
  v.finished = r.finished;
  v.journey = r.journey();
  v.splits = r.splits;
  v.sum_of_best = r.sum_of_best();
  return v;
}

}  // namespace zt
