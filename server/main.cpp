// zantrel-server: keeps shared levels and their times, each only once the
// game's own replay of its proof, run by the server, reaches the goal.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <httplib.h>
#include "api.h"
#include "check_queue.h"
#include "pg_queue.h"
#include "proof_check.h"
#include "store.h"

namespace {

// Printed by --help and after a usage error. The defaults it names are set apart from this text,
// in main's variables (port 8080, queue 64, 20 seconds, 1024 MB), so a change needs both places.
const char* kUsage =
    "usage: zantrel-server (--data DIR | --database postgresql://...) [options]\n"
    "  --data DIR            keep everything in DIR/levels.db (SQLite, made when missing)\n"
    "  --database URL        keep everything in PostgreSQL; several servers may share it\n"
    "  --port N              the port to listen on (default 8080; 0: any free one, printed)\n"
    "  --bind ADDRESS        the address to listen on (default 127.0.0.1)\n"
    "  --game PROGRAM        the game that checks proofs (default: zantrel beside this program)\n"
    "  --workers N           proof checks at once in this process (default: the processor count)\n"
    "  --queue N             checks waiting at most, beyond which uploads are refused (default 64)\n"
    "  --check-seconds N     processor seconds a check may take (default 20; wall time 1.5 times that)\n"
    "  --check-memory MB     memory a check may use (default 1024; 0: no limit)\n"
    "  --no-rate-limits      no per-key or per-address limits (loopback benchmarks only)\n"
    "  --help, --version\n";

int usage_error(const std::string& why) {
  std::cerr << "zantrel-server: " << why << "\n" << kUsage;
  return 2;
}

// Digits alone are taken, so a sign or a space fails. The nine-digit limit keeps std::stol from
// throwing even where long has 32 bits. out may be written although the range test then fails, so
// callers must not use it on false.
bool number(const std::string& text, long lo, long hi, long& out) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stol(text);
  return out >= lo && out <= hi;
}

// Reads the running program's real path, so the game is found beside it whatever the current
// folder. When the link cannot be read, the bare name is left and is looked up from the current
// folder.
std::string beside_me(const std::string& name) {
  std::error_code ec;
  const auto me = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? name : (me.parent_path() / name).string();
}

// A private folder for the checks' scratch folders, removed at the end.
struct ScratchRoot {
  std::string path;
  ScratchRoot() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zantrel-server-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~ScratchRoot() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

// The order of the steps matters. Signals are blocked before threads start, and the scratch folder
// and checker are made before the queue that uses them. Locals are destroyed in reverse, so the
// scratch folder goes last.
int main(int argc, char** argv) {
  std::string data, database, bind = "127.0.0.1", game = beside_me("zantrel");
  long port = 8080, workers = std::max(1u, std::thread::hardware_concurrency()), queue = 64, check_seconds = 20,
       check_memory = 1024;
  bool rate_limits = true;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  check_memory = 0;  // the sanitizers reserve far more address space than any limit
#endif
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i], v;
    const size_t eq = a.find('=');
    // Both --port 80 and --port=80 are taken: the second is split here into a = --port and v = 80.
    const bool inline_value = a.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inline_value) {
      v = a.substr(eq + 1);
      a = a.substr(0, eq);
    }
    // Steps i past a value given as its own argument, so the loop does not read it as an option.
    // An empty value, as in --data=, counts as missing.
    auto value = [&](std::string& out) {
      if (inline_value) out = v;
      else if (i + 1 < argc) out = argv[++i];
      else return false;
      return !out.empty();
    };
    auto count = [&](long lo, long hi, long& out) { return value(v) && number(v, lo, hi, out); };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--version" || a == "-v") {
      std::cout << "zantrel-server " << ZANTREL_VERSION << "\n";
      return 0;
    } else if (a == "--data") {
      if (!value(data)) return usage_error("--data needs a folder");
    } else if (a == "--database") {
      if (!value(database)) return usage_error("--database needs a postgresql:// address");
    } else if (a == "--bind") {
      if (!value(bind)) return usage_error("--bind needs an address");
    } else if (a == "--game") {
      if (!value(game)) return usage_error("--game needs a program");
    } else if (a == "--port") {
      if (!count(0, 65535, port)) return usage_error("--port needs a number from 0 to 65535");
    } else if (a == "--workers") {
      if (!count(1, 256, workers)) return usage_error("--workers needs a number from 1 to 256");
    } else if (a == "--queue") {
      if (!count(0, 100000, queue)) return usage_error("--queue needs a number from 0 to 100000");
    } else if (a == "--check-seconds") {
      if (!count(1, 3600, check_seconds)) return usage_error("--check-seconds needs a number from 1 to 3600");
    } else if (a == "--check-memory") {
      if (!count(0, 1 << 20, check_memory)) return usage_error("--check-memory needs a number of MB");
    } else if (a == "--no-rate-limits") {
      rate_limits = false;
    } else {
      return usage_error("unknown option " + a);
    }
  }
  // Equal means both given or neither given; exactly one store must be named.
  if (data.empty() == database.empty()) return usage_error("give one of --data DIR and --database URL");
  if (!database.empty() && database.rfind("postgresql://", 0) != 0 && database.rfind("postgres://", 0) != 0)
    return usage_error("--database takes a postgresql:// address");
  if (access(game.c_str(), X_OK) != 0) {
    std::cerr << "zantrel-server: the game that checks proofs is not at " << game << " (--game PROGRAM)\n";
    return 1;
  }

  // Signals are taken by one thread of their own, so that a stop is clean.
  sigset_t stop_signals;
  // Threads inherit the mask of the one that starts them, so blocking here, before the workers
  // exist, leaves SIGINT and SIGTERM pending for the sigwait below instead of ending the process.
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a client that has gone then fails with an error instead of killing the server.
  signal(SIGPIPE, SIG_IGN);

  ScratchRoot scratch;
  if (scratch.path.empty()) {
    std::cerr << "zantrel-server: no scratch folder for the proof checks\n";
    return 1;
  }
  zs::CheckLimits limits;
  limits.cpu_seconds = static_cast<int>(check_seconds);
  // Half again the processor time, rounded up: 20 gives 20 + 21 / 2 = 30, and 5 gives 5 + 3 = 8.
  limits.wall_seconds = static_cast<int>(check_seconds + (check_seconds + 1) / 2);
  // Megabytes to bytes: 1024 becomes 1 GiB, and 0 stays 0, which the checker takes as no limit.
  limits.memory_bytes = static_cast<size_t>(check_memory) << 20;
  if (!data.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    limits.hidden.push_back(std::filesystem::absolute(data, ec).string());
  }
  const zs::ProofChecker checker(game, scratch.path, limits);

  std::unique_ptr<zs::Store> store;
  std::unique_ptr<zs::CheckQueue> checks;
  try {
    if (!data.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(data, ec);
      store = zs::open_sqlite_store(data);
      checks = std::make_unique<zs::LocalCheckQueue>(checker, static_cast<int>(workers), static_cast<int>(queue));
    } else {
      store = zs::open_postgres_store(database);
      checks = zs::open_postgres_queue(database, checker, static_cast<int>(workers), static_cast<int>(queue));
    }
  } catch (const std::exception& e) {
    std::cerr << "zantrel-server: " << e.what() << "\n";
    return 1;
  }

  httplib::Server server;
  // Enough threads that requests waiting on checks leave others served.
  const size_t threads = static_cast<size_t>(std::max(16L, workers + queue + 16));
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_payload_max_length(4u << 20);
  server.set_read_timeout(10, 0);
  server.set_keep_alive_max_count(100);
  zs::Api api(*store, *checks, zs::ApiLimits{rate_limits});
  api.install(server);

  // httplib listens with a backlog of 5: fifty clients connecting at once
  // would see dropped handshakes and a second's retry. The socket is kept
  // as it is made and listened on again with a longer backlog.
  int listen_fd = -1;
  // This callback stands in for httplib's own socket options, so address reuse is set here. It
  // runs before the bind, which is why the descriptor is noted for later.
  server.set_socket_options([&listen_fd](int fd) {
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listen_fd = fd;
  });
  int bound = static_cast<int>(port);
  if (port == 0) bound = server.bind_to_any_port(bind);
  else if (!server.bind_to_port(bind, bound)) bound = -1;
  if (bound > 0 && listen_fd >= 0) ::listen(listen_fd, 1024);
  if (bound <= 0) {
    std::cerr << "zantrel-server: cannot listen on " << bind << ":" << port << "\n";
    return 1;
  }
  // sigwait needs the signals blocked, as they are above. stop() makes listen_after_bind return,
  // and main then ends in the normal way so destructors run. Detached, as the wait has no end when
  // no signal comes.
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    server.stop();
  });
  stopper.detach();
  std::cout << "zantrel-server: listening on http://" << bind << ":" << bound << " ("
            << (data.empty() ? "PostgreSQL" : "SQLite in " + data) << ", " << workers << " checkers"
            << (zs::ProofChecker::isolation_available() ? ", each with no network and the data hidden" : "") << ")"
            << std::endl;
  const bool ok = server.listen_after_bind();
  // Ends the PostgreSQL queue's threads while the checker and scratch folder they use still exist.
  checks.reset();
  return ok ? 0 : 1;
}
