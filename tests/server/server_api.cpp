// The level server's API over HTTP, for each store: a level's whole life
// (upload, list, download, like, times, board, runs), every refusal of an
// upload or a time as a table, bad requests, and the limits on abuse.
#include <atomic>
#include <future>
#include "server_support.h"

namespace zt::server_test {
namespace {

// The store a test runs on: SQLite in a folder, or a database of the private PostgreSQL.
class ServerApi : public ::testing::TestWithParam<std::string> {
 protected:
  // Runs once before the suite's first test, so it can fill only static members. The pointer
  // doesn't own the shared instance, and nothing here deletes it.
  static void SetUpTestSuite() { postgres_ = &shared_postgres(); }

  // The server arguments that choose the store for the current parameter. SQLite gets the test's
  // own folder; PostgreSQL gets a new database on each call, api1, api2 and so on, counted across
  // tests. A second call in one test would therefore name the same SQLite folder but a different
  // PostgreSQL database.
  std::vector<std::string> store_args() {
    if (GetParam() == "sqlite") return {"--data", data_.str()};
    static int n = 0;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and doesn't compile in a
    // function that returns one.
    EXPECT_TRUE(postgres_->installed()) << "PostgreSQL is not installed (sh scripts/deps.sh test)";
    return {"--database", postgres_->new_database("api" + std::to_string(++n))};
  }
  // Appends the test's own options to the store's, so start({"--no-rate-limits"}) on SQLite runs
  // with --data, the folder and then --no-rate-limits. Without options the rate limits stay in
  // force.
  ServerProcess start(std::vector<std::string> more = {}) {
    auto args = store_args();
    args.insert(args.end(), more.begin(), more.end());
    return ServerProcess(args);
  }
  // No answer gives a null json. A body that doesn't parse gives a discarded value, as the false
  // turns off the parser's exceptions. contains() is false on both, but value() throws on both, so
  // a test that calls value() needs a JSON object in the answer.
  static json body(const httplib::Result& r) { return r ? json::parse(r->body, nullptr, false) : json(); }

  static inline PrivatePostgres* postgres_ = nullptr;
  // GoogleTest builds the fixture anew for each test, so no two tests share a folder. Servers are
  // locals of the test body and are destroyed before this member.
  test::TempDir data_;
};

// One story on one level, where each step counts on the ones before it: the like counts, ranks and
// clears expected further down hold only in this order. It runs with the rate limits on, so steps
// added here must stay within them.
TEST_P(ServerApi, ALevelIsUploadedListedDownloadedLikedRacedAndRanked) {
  const std::string level = variant(proven_level(), 1);
  ServerProcess server = start();
  httplib::Client c = server.client();
  const std::string author = key_of(1), racer = key_of(2);

  auto put = c.Put("/api/player", player(author), R"({"name": "Ada"})", "application/json");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 200);
  // The name travels in the query, percent-encoded, and has to come back decoded as "Spike Walk"
  // in the list below.
  auto up = c.Post("/api/levels?name=Spike%20Walk", player(author), level, "application/json");
  ASSERT_TRUE(up);
  ASSERT_EQ(up->status, 201) << up->body;
  const std::string id = body(up)["id"];

  auto list = c.Get("/api/levels?sort=new");
  ASSERT_TRUE(list);
  const json levels = body(list)["levels"];
  ASSERT_EQ(levels.size(), 1u) << list->body;
  // Compares the whole object, so a field added to the list's answer fails here too. clears is 1
  // and best_frames 155 straight after the upload, because the uploader's proof counts as a time.
  EXPECT_EQ(levels[0], (json{{"id", id}, {"name", "Spike Walk"}, {"author", "Ada"}, {"likes", 0}, {"clears", 1},
                             {"best_frames", 155}}));
  auto down = c.Get("/api/levels/" + id);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->body, level) << "byte for byte as uploaded";

  // One like per player, taken back by DELETE.
  for (const auto& k : {author, author, racer}) EXPECT_EQ(c.Post("/api/levels/" + id + "/like", player(k), "", "")->status, 200);
  // Three likes were sent but two of them by the author, so the count is 2.
  EXPECT_EQ(body(c.Get("/api/levels?sort=likes"))["levels"][0]["likes"], 2);
  EXPECT_EQ(c.Delete("/api/levels/" + id + "/like", player(racer))->status, 200);
  // Taking back a like that is already gone still answers 200 and must not count down again: 2
  // likes less the racer's one leaves 1, not 0.
  EXPECT_EQ(c.Delete("/api/levels/" + id + "/like", player(racer))->status, 200);
  EXPECT_EQ(body(c.Get("/api/levels"))["levels"][0]["likes"], 1);

  // The uploader's proof is the board's first time; another player's run of
  // the same length (one harmless event more) comes after it.
  auto board = c.Get("/api/levels/" + id + "/times");
  ASSERT_TRUE(board);
  EXPECT_EQ(body(board)["times"], (json::parse(R"([{"rank":1,"name":"Ada","frames":155,"deaths":0}])")));
  EXPECT_TRUE(body(c.Get("/api/levels/" + id + "/times?page=2"))["times"].empty());
  const std::string proof = proof_text(level);
  // The extra release falls inside the 155 frames and changes the text but not the result. The
  // unchanged proof from another player would be refused with 409, as the table of refused times
  // below shows.
  std::string mine = proof + "150 release left\n";
  auto t = c.Post("/api/levels/" + id + "/times", player(racer), mine, "text/plain");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->status, 201) << t->body;
  // On equal frames the earlier time keeps the better place, so this one ranks second. improved is
  // true because it is the racer's first time on the level.
  EXPECT_EQ(body(t), (json{{"rank", 2}, {"frames", 155}, {"improved", true}}));
  // Not faster: taken as run, not kept.
  t = c.Post("/api/levels/" + id + "/times", player(racer), proof + "151 release left\n", "text/plain");
  ASSERT_TRUE(t);
  // 201 means a time was stored, 200 that the run held but the player's earlier one stays.
  EXPECT_EQ(t->status, 200) << t->body;
  EXPECT_EQ(body(t)["improved"], false);
  // The racer takes a name only after the time is stored, and the board must still show it, so
  // names on a board follow later changes.
  EXPECT_EQ(c.Put("/api/player", player(racer), R"({"name": "Bo"})", "application/json")->status, 200);
  EXPECT_EQ(body(c.Get("/api/levels/" + id + "/times"))["times"],
            json::parse(R"([{"rank":1,"name":"Ada","frames":155,"deaths":0},{"rank":2,"name":"Bo","frames":155,"deaths":0}])"));
  // Three runs held, counting the proof, but they belong to two players, so there are two clears.
  EXPECT_EQ(body(c.Get("/api/levels?sort=clears"))["levels"][0]["clears"], 2);
  EXPECT_EQ(c.Get("/api/levels/" + id + "/times/1/run")->body, proof);
  // Runs are fetched by rank. Rank 2 must still return the run with the release at 150, which
  // shows that the slower-or-equal one with 151 did not replace it. There is no third row, hence
  // the 404 for rank 3.
  EXPECT_EQ(c.Get("/api/levels/" + id + "/times/2/run")->body, mine);
  EXPECT_EQ(c.Get("/api/levels/" + id + "/times/3/run")->status, 404);
}

TEST_P(ServerApi, ListsArePagedSortedAndSearched) {
  // Twenty-one uploads from one address would run into the limit of ten, so the limits are off.
  ServerProcess server = start({"--no-rate-limits"});
  httplib::Client c = server.client();
  std::vector<std::string> ids;
  // A page holds 20 levels, so 21 is the smallest number that spills onto a second page, leaving
  // the oldest level alone there. Level 7 gets a name with a percent sign, decoded "The 100%
  // Climb7", for the searches at the end; the others are "Level 0", "Level 1" and so on.
  for (int k = 0; k < 21; ++k) {
    auto up = c.Post("/api/levels?name=" + std::string(k == 7 ? "The%20100%25%20Climb" : "Level%20") + std::to_string(k),
                     player(key_of(k)), variant(proven_level(), 100 + k), "application/json");
    ASSERT_TRUE(up);
    ASSERT_EQ(up->status, 201) << up->body;
    ids.push_back(body(up)["id"]);
  }
  // Two likes for level 3 and one for level 5 give sort=likes a definite first and second; the
  // rest are tied at zero, so their order isn't checked.
  c.Post("/api/levels/" + ids[3] + "/like", player(key_of(50)), "", "");
  c.Post("/api/levels/" + ids[3] + "/like", player(key_of(51)), "", "");
  c.Post("/api/levels/" + ids[5] + "/like", player(key_of(50)), "", "");
  const json first = body(c.Get("/api/levels"))["levels"];
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(first[0]["id"], ids[20]) << "newest first";
  const json second = body(c.Get("/api/levels?page=2"))["levels"];
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["id"], ids[0]);
  EXPECT_TRUE(body(c.Get("/api/levels?page=3"))["levels"].empty());
  const json liked = body(c.Get("/api/levels?sort=likes"))["levels"];
  EXPECT_EQ(liked[0]["id"], ids[3]);
  EXPECT_EQ(liked[1]["id"], ids[5]);
  // The query's own % and _ are letters, not patterns.
  const json found = body(c.Get("/api/levels?q=100%25"))["levels"];
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["id"], ids[7]);
  // No name holds an underscore, so the result must be empty. Taken as an SQL LIKE pattern, _
  // would match any one character and find every name.
  EXPECT_TRUE(body(c.Get("/api/levels?q=_"))["levels"].empty());
  EXPECT_EQ(body(c.Get("/api/levels?q=climb"))["levels"].size(), 1u) << "any letter case";
}

// Every upload that is not a proven level of the editor's, each refused with
// its status and reason, and nothing of them stored.
TEST_P(ServerApi, UploadsThatAreNotProvenAreRefusedWithAReasonAndNothingIsStored) {
  const std::string good = variant(proven_level(), 2);
  ServerProcess server = start({"--no-rate-limits"});
  httplib::Client c = server.client();
  // Stored by a different player than the one who sends the table's cases, so the 409 for the same
  // level again holds across players.
  ASSERT_EQ(c.Post("/api/levels", player(key_of(9)), good, "application/json")->status, 201);

  json moved = json::parse(good);
  auto& spike = moved["layers"][0]["objects"][19];  // the spike, moved one cell along to where nothing stands
  // The edits below pick objects and properties by position. This check fails if the level's
  // layout changes and index 19 is no longer the spike.
  EXPECT_EQ(spike["type"], "spike");
  spike["x"] = spike["x"].get<double>() + 32;
  json foreign = json::parse(good);
  foreign["layers"][0]["objects"][1]["type"] = "next";
  json two_starts = json::parse(good);
  json start = two_starts["layers"][0]["objects"][0];
  start["x"] = start["x"].get<double>() + 64;
  // The copy of object 0, the player start, is shifted by 64 so that the two don't coincide.
  two_starts["layers"][0]["objects"].insert(two_starts["layers"][0]["objects"].begin(), start);
  json with_props = json::parse(good);
  with_props["layers"][0]["objects"][2]["properties"] = json::parse(R"([{"name":"angle","type":"float","value":45}])");
  json renamed = json::parse(good);
  for (auto& p : renamed["properties"])
    if (p["name"] == "name") p["value"] = "level_one";
  json huge = json::parse(good);
  // 32032 is 1001 cells of 32, one cell more than 1000. The index relies on scene_width being the
  // second property.
  huge["properties"][1]["value"] = 32 * 1000 + 32;  // scene_width beyond what a shared level may be
  json no_proof = json::parse(good);
  // Relies on the proof being the last of the level's properties.
  no_proof["properties"].erase(no_proof["properties"].end() - 1);
  // A level the server does not hold, so the refusals of its edited proofs have nothing to do with
  // the copy stored above.
  const std::string other = variant(proven_level(), 3);
  struct Case {
    std::string what, body;
    int status;
    std::string reason;
  };
  // Each row breaks one thing and expects its own reason. The moved press is held for 8 frames as
  // before (88 to 96, then 106 to 114), so only its timing differs. The hash line is 23
  // characters, 7 of label and 16 of digits. At 50 frames a second 15 minutes are 45000 frames, so
  // 45001 is the first over. The 2 MB case cuts the closing brace and newline, adds 2097152 spaces
  // and puts them back, which leaves valid JSON that is refused for its size alone.
  const Case cases[] = {
      {"one entity moved", moved.dump(), 422, "hash does not match"},
      {"one press moved by 18 frames", edit_proof(other, "88 press up\n96 release up", "106 press up\n114 release up"),
       422, "proof fails"},
      {"the press left out", edit_proof(other, "88 press up\n96 release up\n", ""), 422, "does not reach the goal"},
      {"a goal it does not reach then", edit_proof(other, "# goal 155", "# goal 150"), 422, "not the 150 it claims"},
      {"another level's hash", edit_proof(other, proof_text(other).substr(proof_text(other).find("# hash "), 23),
                                          "# hash 0123456789abcdef"), 422, "hash does not match"},
      {"a malformed seed", edit_proof(other, "# seed ", "# seed x"), 422, "proof is malformed"},
      {"no record header", edit_proof(other, "# zantrel run 1", "# nothing"), 422, "proof is malformed"},
      {"a lost run", edit_proof(other, "# goal 155\n", ""), 422, "not a won run"},
      {"a kind the editor cannot place", foreign.dump(), 422, "which the editor cannot place"},
      {"two starts", two_starts.dump(), 422, "player starts, not one"},
      {"properties on an object", with_props.dump(), 422, "sets properties on its"},
      {"a listed scene's name", renamed.dump(), 422, "not a shared level"},
      {"wider than a shared level", huge.dump(), 422, "larger than"},
      {"a proof of another scene", edit_proof(other, "# scene user_level", "# scene level_one"), 422,
       "run of another scene"},
      {"no proof", no_proof.dump(), 422, "carries no proof"},
      {"not a level", R"({"type":"map","layers":[)", 422, "not a readable level"},
      {"nested beyond reason", std::string(100000, '[') , 422, "not a readable level"},
      {"hours of play claimed", edit_proof(other, "# frames 155\n# goal 155", "# frames 10000000\n# goal 10000000"),
       413, "15 minutes"},
      {"a frame over 15 minutes", edit_proof(other, "# frames 155", "# frames 45001"), 413, "15 minutes"},
      {"over 2 MB", good.substr(0, good.size() - 2) + std::string(2u << 20, ' ') + "}\n", 413, "2 MB"},
      {"the same level again", good, 409, "stored already"},
      {"empty", "", 400, "no level"},
  };
  for (const Case& k : cases) {
    auto r = c.Post("/api/levels", player(key_of(10)), k.body, "application/json");
    ASSERT_TRUE(r) << k.what;
    EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
    const json b = body(r);
    // An ASSERT, because the lines below read error as a string and would throw if it were
    // missing.
    ASSERT_TRUE(b.contains("error")) << k.what << ": " << r->body;
    EXPECT_NE(b["error"].get<std::string>().find(k.reason), std::string::npos) << k.what << ": " << b["error"];
    EXPECT_EQ(b["error"].get<std::string>().find('\n'), std::string::npos) << "one line";
  }
  // Catches a level that was stored although its answer was a refusal.
  EXPECT_EQ(body(c.Get("/api/levels"))["levels"].size(), 1u) << "only the proven level is stored";
}

TEST_P(ServerApi, TimesThatDoNotHoldOnTheLevelAreRefused) {
  const std::string level = variant(proven_level(), 4), other = variant(proven_level(), 5);
  ServerProcess server = start({"--no-rate-limits"});
  httplib::Client c = server.client();
  auto up = c.Post("/api/levels", player(key_of(1)), level, "application/json");
  ASSERT_EQ(up->status, 201);
  const std::string id = body(up)["id"];
  const std::string proof = proof_text(level);
  // Edits the proof inside the level, then takes out the run alone, since a time is submitted as
  // the run's text without the level.
  auto edited = [&](const std::string& from, const std::string& to) { return proof_text(edit_proof(level, from, to)); };
  struct Case {
    std::string what, run;
    int status;
    std::string reason;
  };
  const Case cases[] = {
      {"a run of another layout", proof_text(other), 422, "hash does not match"},
      {"the jump 18 frames late", edited("88 press up\n96 release up", "106 press up\n114 release up"), 422, "proof fails"},
      {"a faster goal claimed", edited("# goal 155", "# goal 100"), 422, "not the 100 it claims"},
      {"not a run", "hello", 422, "malformed"},
      {"not text", std::string("# zantrel run 1\n# scene \xff\xfe\n"), 422, "does not hold"},
      {"over 15 minutes", edited("# frames 155", "# frames 45001"), 413, "15 minutes"},
      {"someone else's run", proof, 409, "on the board already"},
      {"empty", "", 400, "no run"},
  };
  for (const Case& k : cases) {
    auto r = c.Post("/api/levels/" + id + "/times", player(key_of(2)), k.run, "text/plain");
    ASSERT_TRUE(r) << k.what;
    EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
    // For the run that is not valid UTF-8 this also checks the answer's encoding: if it echoed the
    // raw bytes the parser would reject it and value() would throw.
    EXPECT_NE(body(r).value("error", "").find(k.reason), std::string::npos) << k.what << ": " << r->body;
  }
  EXPECT_EQ(body(c.Get("/api/levels/" + id + "/times"))["times"].size(), 1u) << "only the uploader's proof";
  // The run itself is a genuine one, so the missing level is what gets refused.
  EXPECT_EQ(c.Post("/api/levels/aaaaaaaaaaaa/times", player(key_of(2)), proof, "text/plain")->status, 404);
}

TEST_P(ServerApi, BadRequestsAreRefusedWithAStatusAndAReason) {
  // The limits are on, and the table's five uploads stay within what one address may send. Further
  // upload rows could turn an expected status into 429.
  ServerProcess server = start();
  httplib::Client c = server.client();
  struct Case {
    std::string method, path;
    httplib::Headers headers;
    std::string body;
    int status;
  };
  // The uploads carry "{}", which is no proven level, yet expect 400 or 401 rather than 422, so
  // the key and name are checked before the proof. Likewise a like on an unknown level is 404 with
  // a key and 401 without one: the key comes first.
  const Case cases[] = {
      {"POST", "/api/levels", {}, "{}", 401},
      {"POST", "/api/levels", player("not-hex-at-all-but-long-enough-0123456789"), "{}", 400},
      {"POST", "/api/levels", player("abc"), "{}", 400},
      {"POST", "/api/levels?name=%01", player(key_of(1)), "{}", 400},
      {"POST", "/api/levels?name=" + std::string(41, 'a'), player(key_of(1)), "{}", 400},
      {"GET", "/api/levels?sort=best", {}, "", 400},
      {"GET", "/api/levels?page=0", {}, "", 400},
      {"GET", "/api/levels?page=x", {}, "", 400},
      {"GET", "/api/levels/..%2F..%2Fetc%2Fpasswd", {}, "", 404},
      {"GET", "/api/levels/aaaaaaaaaaaa", {}, "", 404},
      {"GET", "/api/levels/aaaaaaaaaaaa/times", {}, "", 404},
      {"GET", "/api/levels/aaaaaaaaaaaa/times/0/run", {}, "", 404},
      {"POST", "/api/levels/aaaaaaaaaaaa/like", player(key_of(1)), "", 404},
      {"POST", "/api/levels/aaaaaaaaaaaa/like", {}, "", 401},
      {"PUT", "/api/player", player(key_of(1)), R"({"name": ""})", 400},
      {"PUT", "/api/player", player(key_of(1)), R"({"name": 5})", 400},
      {"PUT", "/api/player", player(key_of(1)), "[", 400},
      {"GET", "/api/nothing", {}, "", 404},
  };
  for (const Case& k : cases) {
    // Any method other than GET and PUT is sent as a POST, so a DELETE row would need a branch of
    // its own. A GET drops the row's body.
    httplib::Result r = k.method == "GET"    ? c.Get(k.path.c_str(), k.headers)
                        : k.method == "PUT"  ? c.Put(k.path.c_str(), k.headers, k.body, "application/json")
                                             : c.Post(k.path.c_str(), k.headers, k.body, "application/json");
    ASSERT_TRUE(r) << k.method << " " << k.path;
    EXPECT_EQ(r->status, k.status) << k.method << " " << k.path << ": " << r->body;
    EXPECT_TRUE(body(r).contains("error")) << k.method << " " << k.path << ": " << r->body;
  }
}

TEST_P(ServerApi, RateLimitsPerKeyAndPerAddress) {
  ServerProcess server = start();
  httplib::Client c = server.client();
  // Uploads: five at once per key, then one every six seconds.
  std::vector<int> statuses;
  // An empty upload that passes the limit is answered 400, so 429 can only come from the limit.
  // The six have to go out within six seconds, or the key earns another upload and the sixth
  // passes.
  for (int i = 0; i < 6; ++i) statuses.push_back(c.Post("/api/levels", player(key_of(1)), "", "")->status);
  EXPECT_EQ(statuses, (std::vector<int>{400, 400, 400, 400, 400, 429}));
  EXPECT_EQ(c.Post("/api/levels", player(key_of(2)), "", "")->status, 400) << "another key goes on";
  // Ten from one address whatever the keys: six went, four more go.
  int refused = 0;
  // Nine keys not used before, so only the address limit can refuse them. Key 1's five and key 2's
  // one used 6 of 10, so 4 pass and 9 - 4 = 5 are refused. Key 1's refused sixth doesn't count
  // against the address; otherwise 6 would be refused here.
  for (int i = 3; i < 12; ++i) refused += c.Post("/api/levels", player(key_of(i)), "", "")->status == 429;
  EXPECT_EQ(refused, 5);
}

// Each value is both the parameter and the end of the test's name, so it may hold only letters,
// digits and underscores. store_args() takes anything but "sqlite" for PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Stores, ServerApi, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zt::server_test
