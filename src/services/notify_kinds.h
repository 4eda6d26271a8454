// The notification buttons and the receiver of the notification event.
//
// `service_button` is the generic button the three notification buttons
// derive from: each runs the generic handler first in its own creation,
// timer 1, pressed and released handlers.
#pragma once
#include <string>
#include "runtime/entity.h"
#include "services/notifications.h"

namespace zt {

class service_button : public Entity {
 public:
  std::string label;  // caption drawn on the button

  void on_create() override;
  void on_timer(int n) override;
  void on_input() override;  // dispatches presses and releases on the button
  void on_frame() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override { v.field("label", label); }

  virtual void on_pressed();
  virtual void on_released();
};

// Schedules a six-hour reminder 10 frames after creation and moves on to the
// next scene; a release on it schedules a 25-second one.
class oPushNotificationTrigger : public service_button {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_released() override;
};

// Cancels every pending notification, logging each id.
class oPushNotificationCancel : public service_button {
 public:
  void on_create() override;
  void on_pressed() override;
};

// Logs every pending notification with its fields.
class oPushNotificationGet : public service_button {
 public:
  void on_create() override;
  void on_pressed() override;
};

// Receives the platform's notification event; the game takes no action on it.
// On desktop it also asks the service, once a second, to deliver the
// notifications that have come due.
class objInit : public Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_notification(const notify::Record& event);

 private:
  void poll();
};

// The two reminders: fire time, title, message and data.
void schedule_reminder(World& w, double seconds_ahead, const std::string& message_head);

void register_notify_kinds();

}  // namespace zt
