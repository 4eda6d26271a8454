// Local notifications: the reminder of the start-up chain, the walk of the
// cancel and list buttons, persistence across runs, delivery when due.
#include "services/notifications.h"
#include "services/notify_kinds.h"
#include "services_support.h"

namespace zt::test {
namespace {

class ServicesNotify : public ServicesTest {
 protected:
  // The pending notifications as a world on this save area reads them.
  std::vector<notify::Record> pending(World* w = nullptr) {
    World& in = w ? *w : tw->w;
    std::vector<notify::Record> out;
    notify::Record rec;
    auto& s = notify::service();
    for (int id = s.first_pending(in, rec); id >= 0; id = s.next_pending(in, rec)) out.push_back(rec);
    return out;
  }
  void press_button(const char* kind) {
    tw->add_empty_scene("svc_buttons");
    tw->start("svc_buttons");
    tw->w.create(kind, 320, 240);
    tw->script("0 click 320 240");
    tw->run(2);
  }
};

TEST_F(ServicesNotify, EachPassThroughTheStartUpStopAddsOneSixHourReminder) {
  const std::string when = services::local_time_text(kNow + 6 * 3600);
  // Every pass adds to the list left by the pass before, so its size equals the pass number and
  // the newest reminder is at the back.
  for (int pass = 1; pass <= 3; ++pass) {
    tw->start("room_notify");
    tw->run(9);
    EXPECT_EQ(tw->w.scene_name(), "room_notify");
    tw->run(2);
    // Ten frames after creation it schedules and hands over to the next scene.
    EXPECT_EQ(tw->w.scene_name(), "room_logo");
    auto p = pending();
    ASSERT_EQ(p.size(), static_cast<size_t>(pass));
    EXPECT_EQ(p.back()["title"], "Zantrel " + when);
    EXPECT_EQ(p.back()["message"], "Let's go to game " + when);
    EXPECT_EQ(p.back()["data"], "data:" + when);
    EXPECT_EQ(p.back()["fire_time"], kNow + 6 * 3600);
  }
  // The same start-up stop started the advertising service.
  EXPECT_EQ(calls("ad_initialise").size(), 3u);
}

TEST_F(ServicesNotify, ReleasingTheTriggerSchedulesTheReadyReminder) {
  press_button("oPushNotificationTrigger");
  auto p = pending();
  ASSERT_EQ(p.size(), 1u);
  const std::string when = services::local_time_text(kNow + 25);
  EXPECT_EQ(p[0]["message"], "You are ready for the game " + when);
  EXPECT_EQ(p[0]["title"], "Zantrel " + when);
}

TEST_F(ServicesNotify, ListLogsEachRecordAsJsonAndCancelEmptiesTheList) {
  auto& s = notify::service();
  s.schedule(tw->w, kNow + 10, "Zantrel a", "first \"quoted\"", "data:a");
  const int gone = s.schedule(tw->w, kNow + 20, "Zantrel b", "second", "data:b");
  s.schedule(tw->w, kNow + 30, "Zantrel c", "third", "data:c");
  s.cancel(tw->w, gone);  // ids are not reused and the walk skips the gap

  press_button("oPushNotificationGet");
  auto lines = debug_lines();
  ASSERT_EQ(lines.size(), 2u);
  const std::string head0 = "Notification ID 0 data: ", head2 = "Notification ID 2 data: ";
  ASSERT_EQ(lines[0].rfind(head0, 0), 0u) << lines[0];
  ASSERT_EQ(lines[1].rfind(head2, 0), 0u) << lines[1];
  auto rec = nlohmann::json::parse(lines[0].substr(head0.size()));
  EXPECT_EQ(rec["message"], "first \"quoted\"");
  EXPECT_EQ(rec["data"], "data:a");
  EXPECT_EQ(pending().size(), 2u);  // listing cancels nothing

  tw->w.destroy_all("oPushNotificationGet");
  tw->w.create("oPushNotificationCancel", 320, 240);
  tw->script("0 click 320 240");
  tw->run(2);
  lines = debug_lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{"Cancelling notification ID 0", "Cancelling notification ID 2"}));
  EXPECT_TRUE(pending().empty());
}

TEST_F(ServicesNotify, PendingNotificationsSurviveARestartAndLeaveWhenDelivered) {
  notify::service().schedule(tw->w, kNow + 60, "Zantrel x", "soon", "data:x");
  notify::service().schedule(tw->w, kNow + 7200, "Zantrel y", "later", "data:y");
  {
    // A second run of the game on the same save area.
    World again;
    again.save_dir = tw->save.str();
    auto p = pending(&again);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0]["message"], "soon");
  }
  // Once the first is due, the receiver gets its event and it leaves the list.
  services::game_clock().set(kNow + 61);
  tw->add_empty_scene("svc_init");
  tw->start("svc_init");
  tw->w.create("objInit", 0, 0);
  auto ev = calls("notify_event");
  ASSERT_EQ(ev.size(), 1u);
  auto rec = nlohmann::json::parse(ev[0]["record"].get<std::string>());
  EXPECT_EQ(rec["data"], "data:x");
  EXPECT_TRUE(rec.contains("type") && rec.contains("status"));
  auto p = pending();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]["message"], "later");
}

TEST_F(ServicesNotify, ADamagedFileReadsEmptyAndIsKeptAside) {
  tw->save.write("notifications.json", "{\"format\": \"zantrel-notif");
  EXPECT_TRUE(pending().empty());
  EXPECT_GE(notify::service().schedule(tw->w, kNow + 5, "t", "m", "d"), 0);
  EXPECT_EQ(pending().size(), 1u);
  EXPECT_EQ(tw->save.read("notifications.json.damaged"), "{\"format\": \"zantrel-notif");
}

TEST_F(ServicesNotify, WrongTypesAndDeepNestingAreRefusedNotFatal) {
  const std::string good = R"({"id": 3, "fire_time": 5, "title": "t", "message": "m", "data": "d"})";
  struct Case {
    const char* what;
    std::string text;
    size_t kept;  // pending notifications still read
  } cases[] = {
      {"format a number", R"({"format": 7, "version": 1, "pending": []})", 0},
      {"version a text", R"({"format": "zantrel-notifications", "version": "1", "pending": []})", 0},
      {"next_id a text", R"({"format": "zantrel-notifications", "version": 1, "next_id": "x", "pending": []})", 0},
      {"pending an object", R"({"format": "zantrel-notifications", "version": 1, "pending": {}})", 0},
      {"title a number", R"({"format": "zantrel-notifications", "version": 1, "pending": [)" + good +
                             R"(, {"id": 4, "title": 12}]})", 1},
      {"fire_time a text", R"({"format": "zantrel-notifications", "version": 1, "pending": [{"id": 4, "fire_time": "soon"}, )" +
                               good + "]}", 1},
      {"id past int", R"({"format": "zantrel-notifications", "version": 1, "pending": [{"id": 99999999999}, )" + good + "]}", 1},
      {"nested 100000 deep", std::string(100000, '[') + std::string(100000, ']'), 0},
  };
  for (const auto& c : cases) {
    tw->save.write("notifications.json", c.text);
    EXPECT_EQ(pending().size(), c.kept) << c.what;
    // Kept aside in one of the distinct numbered copies (the oldest goes once all five are taken).
    bool kept_aside = false;
    for (const char* n : {"", ".2", ".3", ".4", ".5"})
      kept_aside |= tw->save.read(std::string("notifications.json.damaged") + n) == c.text;
    EXPECT_TRUE(kept_aside) << c.what << ": kept aside";
    EXPECT_GE(notify::service().schedule(tw->w, kNow + 5, "t", "m", "d"), 0) << c.what;
  }
}

}  // namespace
}  // namespace zt::test
