/*
 * Turns button events and timers into calls on the shared notification service: one button
 * schedules reminders, one cancels what is pending and one logs it, while a separate receiver
 * polls for reminders that have come due. The buttons share a base whose on_input calls the
 * virtual pressed and released handlers they override. Scheduling and polling both read the game
 * clock, so a fire time and the check that delivers it are on the same scale.
 */
#include "services/notify_kinds.h"
#include <cmath>
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "runtime/world.h"
#include "services/clock.h"
#include "services/declare.h"
#include "services/system.h"

namespace zt {

namespace {
constexpr double kSixHours = 6 * 60 * 60;
constexpr double kReadySeconds = 25;
}  // namespace

// The clock is floored before the offset is added: at 1000.7 with 25 seconds ahead the reminder
// fires at 1025. `message_head` must end in a space, because the time text is joined straight on
// to it.
void schedule_reminder(World& w, double seconds_ahead, const std::string& message_head) {
  // Whole seconds: the time text shows no fraction either.
  const double fire = std::floor(services::game_clock().now()) + seconds_ahead;
  const std::string when = services::local_time_text(fire);
  notify::service().schedule(w, fire, "Zantrel " + when, message_head + when, "data:" + when);
}

// ---- The generic button ------------------------------------------------------

void service_button::on_create() {
  anim_speed = 0;
  frame = 0;
}

void service_button::on_timer(int) {}

// The two tests are independent, so a press and a release seen in one call both run, the press
// first.
void service_button::on_input() {
  if (world->pointer_pressed_on(*this)) on_pressed();
  if (world->pointer_released_on(*this)) on_released();
}

void service_button::on_frame() { frame = world->pointer_on(*this) ? 1 : 0; }

void service_button::on_pressed() {}
void service_button::on_released() {}

void service_button::on_draw() {
  draw_self();
  // Without a caption there is no text to draw, so the drawing state is neither saved nor changed.
  if (label.empty()) return;
  World& w = *world;
  // The drawing state is runtime-wide: put back what this changes.
  const DrawState saved = w.draw;
  w.set_font("fnt_text");
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  w.set_colour(c_white);
  w.set_alpha(alpha);
  w.draw_text(x, y, label);
  w.draw = saved;
}

// ---- The three notification buttons --------------------------------------------

void oPushNotificationTrigger::on_create() {
  service_button::on_create();
  label = "Remind me";
  timer[1] = 10;
}

void oPushNotificationTrigger::on_timer(int n) {
  service_button::on_timer(n);
  if (n != 1) return;
  // Every pass through this scene adds one more reminder.
  schedule_reminder(*world, kSixHours, "Let's go to game ");
  world->next_scene();
}

void oPushNotificationTrigger::on_released() {
  service_button::on_released();
  schedule_reminder(*world, kReadySeconds, "You are ready for the game ");
}

void oPushNotificationCancel::on_create() {
  service_button::on_create();
  label = "Cancel reminders";
}

void oPushNotificationCancel::on_pressed() {
  service_button::on_pressed();
  notify::NotificationService& s = notify::service();
  notify::Record rec = notify::Record::object();
  World& w = *world;
  // A negative id ends the walk; 0 counts as a real id.
  for (int id = s.first_pending(w, rec); id >= 0; id = s.next_pending(w, rec)) {
    services::debug_log(w, "Cancelling notification ID " + std::to_string(id));
    s.cancel(w, id);
  }
}

void oPushNotificationGet::on_create() {
  service_button::on_create();
  label = "List reminders";
}

void oPushNotificationGet::on_pressed() {
  service_button::on_pressed();
  notify::NotificationService& s = notify::service();
  notify::Record rec = notify::Record::object();
  World& w = *world;
  for (int id = s.first_pending(w, rec); id >= 0; id = s.next_pending(w, rec))
    services::debug_log(w, "Notification ID " + std::to_string(id) + " data: " + rec.dump());
}

// ---- The event receiver -----------------------------------------------------------

void objInit::on_create() { poll(); }

void objInit::on_timer(int n) {
  if (n == 0) poll();
}

void objInit::on_notification(const notify::Record&) {
  // Nothing to do: a reminder only brings the player back to the game.
}

// Sets timer 0 again on each call, and on_timer(0) calls back here, which keeps the polling going.
// At 60 frames a second the next poll is 60 frames away; a rate below 1 would truncate to 0, so
// the wait is held at one frame or more.
void objInit::poll() {
  notify::service().deliver_due(*world, services::game_clock().now(),
                                [this](const notify::Record& ev) { on_notification(ev); });
  timer[0] = std::max(1, static_cast<int>(world->frame_rate));
}

void register_notify_kinds() {
  // This one kind stands for the whole group: once it is found, a second call declares and adds
  // nothing.
  if (Kinds::get().find("service_button")) return;
  using services::kind_info;
  // The last two numbers are half of 192 by 48, which puts the origin at the centre, where on_draw
  // centres the label.
  services::declare_sprite("spr_service_button", 192, 48, 2, 96, 24);
  auto& k = Kinds::get();
  k.add<service_button>(kind_info("service_button", "spr_service_button"));
  k.add<oPushNotificationTrigger>(kind_info("oPushNotificationTrigger", "spr_service_button"));
  k.add<oPushNotificationCancel>(kind_info("oPushNotificationCancel", "spr_service_button"));
  k.add<oPushNotificationGet>(kind_info("oPushNotificationGet", "spr_service_button"));
  k.add<objInit>(kind_info("objInit"));
}

}  // namespace zt
