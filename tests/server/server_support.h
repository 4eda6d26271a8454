// For the level server's tests: proven levels made by the game itself (the
// editor's test level built and won by an input script, and copies of it
// with one wall more, far from the run, proven again), the server run as
// its own program, and a private PostgreSQL in a temporary folder.
#pragma once
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include "editor/share.h"
#include "progression/runs.h"
#include "runtime/files.h"
#include "../test_support.h"

namespace zt::server_test {

using nlohmann::json;

// The editor's test level, built, won and exported by the game (once a run).
inline const std::string& proven_level() {
  static const std::string text = [] {
    test::TempDir dir;
    dir.write("build.txt",
              read_file(test::test_dir() + "/replays/editor_build_and_play.txt").value_or("") + "1100 tap e\n");
    const auto r = test::run_command(std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 1130 --save-dir " +
                                     dir.str() + " --input " + dir.file("build.txt"));
    EXPECT_EQ(r.status, 0) << r.out;
    return read_file(exports_dir(dir.str()) + "/level.tmj").value_or("");
  }();
  return text;
}

inline std::string proof_text(const std::string& level) {
  const json j = json::parse(level);
  for (const auto& p : j["properties"])
    if (p["name"] == "zantrel_proof") return p["value"];
  return "";
}

inline std::string with_proof(const std::string& level, const std::string& proof) {
  json j = json::parse(level);
  for (auto& p : j["properties"])
    if (p["name"] == "zantrel_proof") p["value"] = proof;
  return j.dump(1) + "\n";
}

// `from` replaced by `to` once in the level's proof.
inline std::string edit_proof(const std::string& level, const std::string& from, const std::string& to) {
  std::string proof = proof_text(level);
  const size_t at = proof.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) proof.replace(at, from.size(), to);
  return with_proof(level, proof);
}

// The level with a wall more, out of the run's way, and its proof's hash
// made the new layout's: a different level, proven by the same run.
inline std::string variant(const std::string& level, int k) {
  json j = json::parse(level);
  auto& objects = j["layers"][0]["objects"];
  json wall = objects[1];
  wall["id"] = 1000 + k;
  wall["x"] = 704 + 32 * (k % 56);
  wall["y"] = 512 + 32 * ((k / 56) % 13);
  objects.insert(objects.end() - 1, wall);  // the controller stays last
  const std::string moved = j.dump(1) + "\n";
  std::string err;
  auto def = parse_tiled_scene(moved, kSharedLevelName, err);
  EXPECT_TRUE(def) << err;
  auto rec = parse_run(proof_text(level), err);
  EXPECT_TRUE(rec) << err;
  rec->hash = level_hash(*def);
  return with_proof(moved, format_run(*rec));
}

// The server as its own program, stopped (SIGKILL unless told) with the object.
class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> args) { start(std::move(args)); }
  ~ServerProcess() { stop(SIGKILL); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  void start(std::vector<std::string> args) {
    args_ = args;
    args.insert(args.begin(), ZANTREL_SERVER_BIN);
    if (std::find(args.begin(), args.end(), "--port") == args.end()) {
      args.push_back("--port");
      args.push_back(port_ > 0 ? std::to_string(port_) : "0");
    }
    if (std::find(args.begin(), args.end(), "--game") == args.end()) {
      args.push_back("--game");
      args.push_back(ZANTREL_BIN);
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // Made before fork: the child only calls exec.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    // The first line says where it listens.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const size_t colon = line.rfind(':', line.find(" ("));
    ASSERT_NE(line.find("listening on http://"), std::string::npos) << "server said: " << line;
    port_ = std::atoi(line.c_str() + colon + 1);
  }

  // Stops it (SIGKILL: as a crash would) and waits for it.
  void stop(int sig = SIGKILL) {
    if (pid_ <= 0) return;
    kill(pid_, sig);
    int st;
    waitpid(pid_, &st, 0);
    pid_ = -1;
  }
  void restart() {
    stop(SIGKILL);
    start(args_);
  }
  int port() const { return port_; }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(60, 0);
    c.set_connection_timeout(5, 0);
    return c;
  }

 private:
  std::vector<std::string> args_;
  pid_t pid_ = -1;
  int port_ = 0;
};

inline httplib::Headers player(const std::string& key) { return {{"X-Zantrel-Player", key}}; }
// A key of the form a game makes, one per number.
inline std::string key_of(int n) {
  char buf[65];
  std::snprintf(buf, sizeof buf, "%064x", n + 0x1234);
  return buf;
}

// A PostgreSQL of its own: initdb into a temporary folder, listening only on
// a Unix socket there; stopped and removed with the object. Empty url() when
// PostgreSQL is not installed.
class PrivatePostgres {
 public:
  PrivatePostgres() {
    std::error_code ec;
    for (const auto& d : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
      if (std::filesystem::exists(d.path() / "bin/initdb")) bin_ = (d.path() / "bin").string();
    if (bin_.empty()) return;
    // PostgreSQL refuses to run as root: then it runs as nobody, owning its folder.
    if (geteuid() == 0) {
      as_ = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
      if (chown(dir_.str().c_str(), 65534, 65534) != 0) ADD_FAILURE() << "cannot hand the folder to nobody";
    }
    const std::string data = dir_.file("data");
    auto r = test::run_command(as_ + bin_ + "/initdb -A trust -U zantrel -D " + data + " > " + dir_.file("initdb.log"));
    if (r.status != 0) {
      ADD_FAILURE() << "initdb: " << r.out << dir_.read("initdb.log");
      return;
    }
    if (!start()) return;
    r = test::run_command(as_ + bin_ + "/createdb -h " + dir_.str() + " -p 5432 -U zantrel levels");
    if (r.status != 0) {
      ADD_FAILURE() << "createdb: " << r.out;
      return;
    }
    url_ = "postgresql://zantrel@/levels?host=" + dir_.str() + "&port=5432";
  }
  ~PrivatePostgres() {
    if (started_) stop();
  }
  bool start() {
    const auto r = test::run_command(as_ + bin_ + "/pg_ctl -D " + dir_.file("data") + " -l " + dir_.file("pg.log") +
                                     " -w -o \"-k " + dir_.str() + " -c listen_addresses='' -p 5432 -c fsync=on\" start");
    started_ = r.status == 0;
    if (!started_) ADD_FAILURE() << "pg_ctl start: " << r.out << dir_.read("pg.log");
    return started_;
  }
  void stop(const char* mode = "fast") {
    test::run_command(as_ + bin_ + "/pg_ctl -D " + dir_.file("data") + " -m " + mode + " -w stop");
    started_ = false;
  }
  bool installed() const { return !bin_.empty(); }
  // A fresh database in the cluster, for one test.
  std::string new_database(const std::string& name) {
    const auto r = test::run_command(as_ + bin_ + "/createdb -h " + dir_.str() + " -p 5432 -U zantrel " + name);
    EXPECT_EQ(r.status, 0) << r.out;
    return "postgresql://zantrel@/" + name + "?host=" + dir_.str() + "&port=5432";
  }
  const std::string& url() const { return url_; }

 private:
  test::TempDir dir_;
  std::string bin_, url_, as_;
  bool started_ = false;
};

// One private PostgreSQL for the test program, stopped as it ends.
inline PrivatePostgres& shared_postgres() {
  static PrivatePostgres pg;
  return pg;
}

}  // namespace zt::server_test
