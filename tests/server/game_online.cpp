// The game's ONLINE LEVELS screen against a real level server, driven by
// input scripts: the level proven in one save area's editor is uploaded from
// the slot screen, listed and played from a fresh save area (taken into its
// first free slot), won, its best run submitted, liked, its board shown.
// Without a server the game goes on as before, and a server that never
// answers holds no frame. Headless frames run unpaced, so the scripts leave
// as many slot-screen frames for each answer as this build runs in a given
// time, measured first (so a sanitizer build waits as long as a fast one).
#include <netinet/in.h>
#include <sys/socket.h>
#include "server_support.h"

namespace zt::server_test {
namespace {

// The game on the slot screen, headless, with scripted input.
test::CommandResult game(const std::string& save, const std::string& script, const test::TempDir& dir,
                         const std::string& more = "") {
  dir.write("in.txt", script);
  return test::run_command(std::string(ZANTREL_BIN) + " --headless --seed 7 --save-dir " + save +
                           " --scene rm_level_creator_choose --input " + dir.file("in.txt") + " " + more);
}

// How many slot-screen frames this build runs headless in `seconds`.
int64_t frames_in(double seconds) {
  static const double per_second = [] {
    test::TempDir d;
    // The run's start-up, timed by a run of one frame, is not frames.
    auto timed = [&](int frames) {
      const auto t0 = std::chrono::steady_clock::now();
      test::run_command(std::string(ZANTREL_BIN) + " --headless --save-dir " + d.str() +
                        " --scene rm_level_creator_choose --frames " + std::to_string(frames));
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    const double one = timed(1), many = timed(40001);
    return 40000 / std::max(1e-3, many - one);
  }();
  return std::max<int64_t>(100, static_cast<int64_t>(per_second * seconds));
}

// A script of taps, each `gap` frames after the one before, from frame 10.
std::string taps(std::initializer_list<const char*> keys, int64_t gap) {
  std::string out;
  int64_t f = 10;
  for (const char* k : keys) {
    out += std::to_string(f) + " tap " + k + "\n";
    f += gap;
  }
  return out;
}

json get(ServerProcess& s, const std::string& path) {
  auto r = s.client().Get(path);
  return r ? json::parse(r->body, nullptr, false) : json();
}

TEST(GameOnline, ALevelUploadedFromTheEditorIsPlayedLikedAndRacedFromAFreshSave) {
  test::TempDir dir, data;
  ServerProcess server({"--data", data.str()});
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  // The author: a level won in the editor's play-test of slot 1, uploaded with U.
  const std::string author = dir.file("author"), player_save = dir.file("player");
  ensure_dir(author);
  ensure_dir(author + "/records");
  ensure_dir(author + "/records/editor");
  write_file_atomic(author + "/records/editor/slot1.tmj", proven_level());
  // 0.7 s for an upload or a time (the server checks its proof), 0.3 s for other answers.
  const int64_t check = frames_in(0.7), answer = frames_in(0.3), fetch = frames_in(0.08);
  auto r = game(author, taps({"o", "u"}, answer), dir, "--server " + url + " --frames " + std::to_string(answer + check));
  ASSERT_EQ(r.status, 0) << r.out;
  const json levels = get(server, "/api/levels")["levels"];
  ASSERT_EQ(levels.size(), 1u);
  const std::string id = levels[0]["id"];
  EXPECT_TRUE(file_exists(author + "/online/player.key"));

  // A fresh save area: the server set once; by the pad, Y opens the screen and A plays the first level.
  // The level runs once it comes, each of its frames dearer than the slot screen's: a short wait.
  r = game(player_save,
           "10 pad y down\n11 pad y up\n" + std::to_string(10 + answer) + " pad a down\n" +
               std::to_string(11 + answer) + " pad a up\n",
           dir,
           "--server " + url + " --frames " + std::to_string(10 + answer + fetch) + " --trace " + dir.file("trace.jsonl"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(player_save + "/levels/slot1.tmj").value_or(""), proven_level()) << "taken as an import is";
  EXPECT_NE(dir.read("trace.jsonl").find(R"("from":"rm_level_creator_choose","to":"user_level")"), std::string::npos);
  // Won with the jump of its proof, then on the slot screen: P submits the best run, L likes, T shows the board.
  dir.write("jump.txt", "88 press up\n96 release up\n");
  r = test::run_command(std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 260 --save-dir " + player_save +
                        " --scene-file " + player_save + "/levels/slot1.tmj --input " + dir.file("jump.txt"));
  ASSERT_EQ(r.status, 0) << r.out;
  r = game(player_save, taps({"o", "p", "l", "t"}, check), dir, "--frames " + std::to_string(10 + 3 * check + answer));
  ASSERT_EQ(r.status, 0) << r.out;
  const json level = get(server, "/api/levels")["levels"][0];
  EXPECT_EQ(level["likes"], 1);
  EXPECT_EQ(level["clears"], 2);
  const json times = get(server, "/api/levels/" + id + "/times")["times"];
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[1]["frames"], 155);
  EXPECT_NE(read_file(player_save + "/online/player.key"), read_file(author + "/online/player.key"));
}

TEST(GameOnline, WithoutAServerOrWithOneThatNeverAnswersTheGameGoesOn) {
  test::TempDir dir;
  // No server set: the screen opens, says so, and nothing is made for it.
  auto r = game(dir.file("none"), "10 tap o\n20 tap enter\n30 tap escape\n", dir, "--frames 100");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(file_exists(dir.file("none") + "/online/player.key"));
  // SERVER (A) types the address in: kept when it is one, refused when not.
  r = game(dir.file("typed"), "10 tap o\n20 tap a\n30 type \"127.0.0.1:9\"\n40 tap enter\n", dir, "--frames 60");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(read_file(dir.file("typed") + "/online/online.ini").value_or("").find("url=http://127.0.0.1:9\n"),
            std::string::npos);
  // By mouse or touch: the slot screen's plate opens it, the bar's SERVER button types the address.
  r = game(dir.file("clicked"), "10 click 550 455\n20 click 510 420\n30 type \"127.0.0.1:7\"\n40 tap enter\n", dir,
           "--frames 60");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(read_file(dir.file("clicked") + "/online/online.ini").value_or("").find("url=http://127.0.0.1:7\n"),
            std::string::npos);
  std::string wipe;  // every letter of the stored address taken back, then another kind of address
  for (int f = 30; f < 70; f += 2) wipe += std::to_string(f) + " tap backspace\n";
  r = game(dir.file("typed"), "10 tap o\n20 tap a\n" + wipe + "80 type \"ftp://x\"\n90 tap enter\n100 tap escape\n", dir,
           "--frames 110");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(read_file(dir.file("typed") + "/online/online.ini").value_or("").find("url=http://127.0.0.1:9\n"),
            std::string::npos) << "a typed address that is none is refused";
  // A server that takes the connection and never answers: two seconds of
  // frames run on (not the request's forty), and the game quits at once.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(fd, 8), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const auto t0 = std::chrono::steady_clock::now();
  r = game(dir.file("silent"), "10 tap o\n", dir,
           "--server http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + " --frames " + std::to_string(frames_in(2.0)) + " --dump " +
               dir.file("dump.json"));
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  close(fd);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_LT(s, 20.0) << "the request's 40-second wait held the game";
  EXPECT_EQ(json::parse(dir.read("dump.json"))["frame"], frames_in(2.0));
  // A bad address is refused on the command line.
  r = test::run_command(std::string(ZANTREL_BIN) + " --headless --frames 1 --server ftp://x --save-dir " +
                        dir.file("bad"));
  EXPECT_EQ(r.status, 2) << r.out;
}

}  // namespace
}  // namespace zt::server_test

namespace zt::server_test {
namespace {

// A world with the shared level in it and the run records installed.
struct LevelWorld {
  test::TestWorld t;
  LevelWorld() {
    install_run_records(t.w);
    std::string err;
    auto def = parse_tiled_scene(proven_level(), kSharedLevelName, err);
    EXPECT_TRUE(def) << err;
    t.w.add_scene(std::move(*def));
    t.boot();
  }
  // The scene's draw commands after `frames` of the level from its start.
  size_t drawn_after(int frames) {
    t.w.goto_scene(kSharedLevelName);
    t.run(frames);
    t.w.draw_frame();
    return t.w.scene_draw_list().cmds.size();
  }
};

// RACE hands a board's record to the next start of its level: it runs there
// as a ghost (drawn beside the byte) with the ghost option off, once, and
// only on the layout it was won on.
TEST(GameOnline, ARacedRecordIsTheGhostOfTheNextStartOfItsLevel) {
  auto rec = shared_level_proof(proven_level());
  ASSERT_TRUE(rec);
  const size_t plain = LevelWorld().drawn_after(120);
  LevelWorld raced;
  race_run_next(raced.t.w, *rec);
  EXPECT_GT(raced.drawn_after(120), plain) << "the ghost's trail is drawn";
  EXPECT_FALSE(take_raced_run(raced.t.w, rec->scene, rec->hash)) << "taken by the start it raced in";
  LevelWorld other;
  RunRecord elsewhere = *rec;
  elsewhere.hash = "0123456789abcdef";
  race_run_next(other.t.w, elsewhere);
  EXPECT_EQ(other.drawn_after(120), plain);
}

}  // namespace
}  // namespace zt::server_test
