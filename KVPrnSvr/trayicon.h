// The print manager's icon in the desktop's notification area and its
// balloons, on the session bus: the icon is a status notifier item (its
// own name "org.kde.StatusNotifierItem-PID-1", object /StatusNotifierItem,
// a one-entry menu at /MenuBar) registered with the desktop's watcher, and
// each balloon a desktop notification. Every call to the desktop is sent
// without waiting on the main loop and answered within its time-out; with
// no watcher or notification server on the bus nothing is shown and the
// print manager goes on as without a desktop.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <string>

namespace pm {

class PMTRAYICON {
 public:
  // `restore`: what a click on the icon, its menu entry or a balloon does
  // (the window restored and brought to the front).
  PMTRAYICON(sd_bus* bus, std::u16string tooltip, std::function<void()> restore);
  ~PMTRAYICON();
  PMTRAYICON(const PMTRAYICON&) = delete;
  PMTRAYICON& operator=(const PMTRAYICON&) = delete;

  // Puts the item on the bus and registers it with the watcher; the icon
  // starts shown. 0, or a negative errno (said on standard error).
  int Start();
  // The icon shown in the notification area or taken out of it (while the
  // window is shown).
  void Show(bool shown);
  bool Shown() const { return shown_; }
  // A balloon: `title` (empty: the tooltip) over `text`, withdrawn after
  // `seconds` (0: the desktop's own time). Only while the icon is shown.
  void Balloon(const std::u16string& title, const std::u16string& text, int32_t seconds);
  // A name of the bus changed owner: a watcher that starts later gets the
  // item again.
  void NameOwnerChanged(const char* name, const char* before, const char* after);
  // The print manager ends: the shown balloon is withdrawn and the item
  // leaves the bus.
  void End();

  // The bus handlers.
  static int OnActivate(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnScroll(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                        void* user, sd_bus_error*);
  static int OnMenuLayout(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnMenuGroup(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnMenuEvent(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnMenuEventGroup(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnMenuAboutToShow(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnMenuAboutToShowGroup(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnMenuProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                            void* user, sd_bus_error*);
  static int OnNotified(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnNotificationSignal(sd_bus_message* m, void* user, sd_bus_error* e);

 private:
  void Register();
  void Restore();
  int AppendMenuEntry(sd_bus_message* m, int32_t id, bool children);

  sd_bus* bus_;
  std::string tooltip_;
  std::function<void()> restore_;
  std::string name_;
  sd_bus_slot* slots_[5] = {};
  bool started_ = false, shown_ = false, owned_ = false;
  uint32_t notification_ = 0;  // the balloon shown, 0: none
  uint32_t menuRevision_ = 1;
};

}  // namespace pm
