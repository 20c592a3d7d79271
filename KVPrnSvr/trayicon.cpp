/*
 * Puts a print manager's icon into the desktop's notification area over the session bus and shows
 * balloons through the notification server. Start exports an item object and a one-entry menu
 * object, asks for a bus name and registers it with the watcher; from then on the bus loop calls
 * the static On... handlers with the object as their user pointer. Clicks on the icon, the menu
 * entry or the balloon all end in Restore, which only runs the owner's callback; the owner reports
 * window changes through Show. The state shared by these paths is shown_, which gates balloons and
 * feeds Status, and notification_, the id of the current balloon or 0. Outgoing calls are queued
 * and their answers come later through the loop, so no method blocks.
 */
#include "trayicon.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kvos/utf.h"

namespace pm {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemIface = "org.kde.StatusNotifierItem";
// Serves as both the bus name and the interface name in calls to the watcher, as kNotifyName does
// for the notification server.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// Where the menu object is exported, and also the value of the item's Menu property, by which a
// host finds it; both uses must stay equal.
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kMenuIface = "com.canonical.dbusmenu";
constexpr const char* kNotifyName = "org.freedesktop.Notifications";
constexpr const char* kNotifyPath = "/org/freedesktop/Notifications";
constexpr const char* kIconName = "printer";
// How long the desktop has to answer a call (the loop never waits for it).
constexpr uint64_t kAnswerUsec = 5ull * 1000 * 1000;
// The menu's one entry (0 is its root).
constexpr int32_t kMenuRestore = 1;

// The offsets are 0, so a getter receives the object itself as user pointer and picks the value by
// property name. Status is the one property not marked constant; its changes are told by the
// NewStatus signal. UNPRIVILEGED lets calls through without sd-bus's own privilege check, so a
// handler that acts on a call has to check the caller itself. A new property needs a line here and
// a branch in OnProperty with the same type.
const sd_bus_vtable kItemVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", PMTRAYICON::OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", PMTRAYICON::OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", PMTRAYICON::OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", PMTRAYICON::OnProperty, 0, 0),
    SD_BUS_PROPERTY("WindowId", "i", PMTRAYICON::OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", PMTRAYICON::OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", PMTRAYICON::OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ItemIsMenu", "b", PMTRAYICON::OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", PMTRAYICON::OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Activate", "ii", "", PMTRAYICON::OnActivate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", PMTRAYICON::OnActivate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ContextMenu", "ii", "", PMTRAYICON::OnActivate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", PMTRAYICON::OnScroll, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END};

// Read-only menu calls answer whoever asks; Event and EventGroup, which can restore the window,
// check the caller in their handlers.
const sd_bus_vtable kMenuVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "u", PMTRAYICON::OnMenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", PMTRAYICON::OnMenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", PMTRAYICON::OnMenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", PMTRAYICON::OnMenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", PMTRAYICON::OnMenuLayout, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", PMTRAYICON::OnMenuGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Event", "isvu", "", PMTRAYICON::OnMenuEvent, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", PMTRAYICON::OnMenuEventGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShow", "i", "b", PMTRAYICON::OnMenuAboutToShow, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", PMTRAYICON::OnMenuAboutToShowGroup,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_VTABLE_END};

// A caller on the bus is the user's own, as the print manager's other
// callers must be.
bool OwnUser(sd_bus_message* m) {
  sd_bus_creds* creds = nullptr;
  // Starts as an id that matches no real user, so credentials that cannot be read count as a
  // foreign caller.
  uid_t uid = static_cast<uid_t>(-1);
  // AUGMENT lets sd-bus fill in what the message does not carry by looking up the sending process.
  if (sd_bus_query_sender_creds(m, SD_BUS_CREDS_EUID | SD_BUS_CREDS_AUGMENT, &creds) >= 0)
    sd_bus_creds_get_euid(creds, &uid);
  sd_bus_creds_unref(creds);
  return uid == geteuid();
}

int Denied(sd_bus_message* m) {
  return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_ACCESS_DENIED, "not the print manager's user");
}

// A call the desktop answers later; a failure (nobody serves the name) is
// no fault of ours and changes nothing.
int CallLater(sd_bus* bus, sd_bus_message* m, sd_bus_message_handler_t answered, void* user) {
  // With no slot asked for, the bus keeps the pending call itself until the answer, an error or
  // the timeout of 5 seconds reaches the handler. A negative result means the call could not even
  // be queued.
  return sd_bus_call_async(bus, nullptr, m, answered, user, kAnswerUsec);
}

// Takes an answer nobody needs. It is passed instead of null because sd-bus would otherwise use
// its own handler for a name request, which closes the connection when the name is refused.
int Ignore(sd_bus_message*, void*, sd_bus_error*) { return 0; }

}  // namespace

// The tooltip is cut to 127 UTF-16 units before conversion, so its UTF-8 form can be longer than
// 127 bytes. It also serves as title, menu label and the application name of balloons.
PMTRAYICON::PMTRAYICON(sd_bus* bus, std::u16string tooltip, std::function<void()> restore)
    : bus_(bus), tooltip_(kvos::ToUtf8(tooltip.substr(0, 127))), restore_(std::move(restore)) {
  // The process id keeps names of different processes apart: process 4321 asks for
  // org.kde.StatusNotifierItem-4321-1. The fixed 1 allows one such icon per process.
  name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
}

PMTRAYICON::~PMTRAYICON() {
  // Dropping the slots stops the bus from calling into this object. Withdrawing the balloon and
  // giving back the name is the work of End, not of this destructor.
  for (sd_bus_slot*& s : slots_) s = sd_bus_slot_unref(s);
}

// Returns 0 on success or when already started, else a negative errno value. The steps run in
// order and stop at the first failure.
int PMTRAYICON::Start() {
  if (started_) return 0;
  int r = 0;
  if ((r = sd_bus_add_object_vtable(bus_, &slots_[0], kItemPath, kItemIface, kItemVtable, this)) < 0 ||
      (r = sd_bus_add_object_vtable(bus_, &slots_[1], kMenuPath, kMenuIface, kMenuVtable, this)) < 0 ||
      (r = sd_bus_match_signal(bus_, &slots_[2], nullptr, kNotifyPath, kNotifyName, "ActionInvoked",
                               &PMTRAYICON::OnNotificationSignal, this)) < 0 ||
      (r = sd_bus_match_signal(bus_, &slots_[3], nullptr, kNotifyPath, kNotifyName, "NotificationClosed",
                               &PMTRAYICON::OnNotificationSignal, this)) < 0 ||
      (r = sd_bus_request_name_async(bus_, &slots_[4], name_.c_str(), 0, Ignore, nullptr)) < 0) {
    std::fprintf(stderr, "kvprnsvr: the notification-area icon cannot be set up: %s\n", std::strerror(-r));
    // Undoes the steps that did succeed; unref gives null and accepts null, so slots not yet
    // filled do no harm and Start can be tried again.
    for (sd_bus_slot*& s : slots_) s = sd_bus_slot_unref(s);
    return r;
  }
  // Set without waiting for the bus to grant the name, and before Register, which does nothing
  // while started_ is false.
  started_ = owned_ = shown_ = true;
  // The watcher hears of the item after the name is ours: the bus keeps
  // the order of one connection's messages.
  Register();
  return 0;
}

// Runs at Start and again whenever a watcher appears, since a new watcher knows nothing of earlier
// items. With no watcher on the bus the call just fails later and is ignored.
void PMTRAYICON::Register() {
  if (!started_) return;
  sd_bus_message* m = nullptr;
  int r = sd_bus_message_new_method_call(bus_, &m, kWatcherName, kWatcherPath, kWatcherName,
                                         "RegisterStatusNotifierItem");
  if (r >= 0) r = sd_bus_message_append(m, "s", name_.c_str());
  if (r >= 0) CallLater(bus_, m, Ignore, nullptr);
  sd_bus_message_unref(m);
}

void PMTRAYICON::Show(bool shown) {
  // An unchanged state sends no signal. shown_ is set before the signal goes out, so a host that
  // reads Status in response gets the new value.
  if (!started_ || shown == shown_) return;
  shown_ = shown;
  // A shown window takes the icon out of the notification area: hosts hide
  // a passive item.
  sd_bus_emit_signal(bus_, kItemPath, kItemIface, "NewStatus", "s", shown ? "Active" : "Passive");
}

void PMTRAYICON::Balloon(const std::u16string& title, const std::u16string& text, int32_t seconds) {
  // While the window is visible the icon is passive and balloons are dropped, not kept for later.
  if (!started_ || !shown_) return;
  // An empty title falls back to the tooltip.
  const std::string summary = title.empty() ? tooltip_ : kvos::ToUtf8(title), body = kvos::ToUtf8(text);
  sd_bus_message* m = nullptr;
  int r = sd_bus_message_new_method_call(bus_, &m, kNotifyName, kNotifyPath, kNotifyName, "Notify");
  // One balloon at a time, as the icon has: a new one replaces the shown
  // one. Its default action (a click on it) restores the window.
  if (r >= 0)
    r = sd_bus_message_append(m, "susssasa{sv}i", tooltip_.c_str(), notification_, kIconName, summary.c_str(),
                              body.c_str(), 2, "default", tooltip_.c_str(), 0,
                              seconds > 0 ? seconds * 1000 : -1);
  if (r >= 0) r = CallLater(bus_, m, &PMTRAYICON::OnNotified, this);
  sd_bus_message_unref(m);
}

// Must be fed the bus's owner changes by the holder of this object, since Start adds no match for
// them. An empty new owner means the name has gone.
void PMTRAYICON::NameOwnerChanged(const char* name, const char*, const char* after) {
  if (!name || !after) return;
  if (!std::strcmp(name, kWatcherName) && after[0]) Register();
  // Ids die with the server that gave them, so the next balloon must not ask to replace one.
  if (!std::strcmp(name, kNotifyName) && !after[0]) notification_ = 0;
}

// Can be called more than once, and Start may follow it. The bus must still be open, because the
// withdrawal travels over it.
void PMTRAYICON::End() {
  if (!started_) return;
  if (notification_) {
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &m, kNotifyName, kNotifyPath, kNotifyName, "CloseNotification");
    if (r >= 0) r = sd_bus_message_append(m, "u", notification_);
    // Marks the call as needing no answer, so nothing is left pending for an object that is on its
    // way out.
    if (r >= 0) r = sd_bus_message_set_expect_reply(m, 0);
    if (r >= 0) sd_bus_send(bus_, m, nullptr);
    sd_bus_message_unref(m);
    notification_ = 0;
  }
  // Takes both objects and both signal matches off the bus before the name is released, so no
  // further click reaches this object through them.
  for (sd_bus_slot*& s : slots_) s = sd_bus_slot_unref(s);
  if (owned_) sd_bus_release_name_async(bus_, nullptr, name_.c_str(), Ignore, nullptr);
  owned_ = started_ = shown_ = false;
}

// Leaves shown_ as it is: the icon turns passive only when the owner then calls Show(false). An
// empty callback is allowed and does nothing.
void PMTRAYICON::Restore() {
  if (restore_) restore_();
}

// Serves Activate, SecondaryActivate and ContextMenu alike. The click position is read to check
// the arguments but not used.
int PMTRAYICON::OnActivate(sd_bus_message* m, void* user, sd_bus_error*) {
  if (!OwnUser(m)) return Denied(m);
  int32_t x = 0, y = 0;
  const int r = sd_bus_message_read(m, "ii", &x, &y);
  if (r < 0) return r;
  // Every click on the icon restores the window.
  static_cast<PMTRAYICON*>(user)->Restore();
  return sd_bus_reply_method_return(m, "");
}

// Answered without a user check because it changes nothing.
int PMTRAYICON::OnScroll(sd_bus_message* m, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "");
}

int PMTRAYICON::OnProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                           void* user, sd_bus_error*) {
  auto* self = static_cast<PMTRAYICON*>(user);
  const std::string p = property;
  if (p == "Category") return sd_bus_message_append(reply, "s", "ApplicationStatus");
  if (p == "Id") return sd_bus_message_append(reply, "s", "kvprnsvr");
  if (p == "Title") return sd_bus_message_append(reply, "s", self->tooltip_.c_str());
  if (p == "Status") return sd_bus_message_append(reply, "s", self->shown_ ? "Active" : "Passive");
  if (p == "WindowId") return sd_bus_message_append(reply, "i", 0);
  if (p == "IconName") return sd_bus_message_append(reply, "s", kIconName);
  // False tells the host that the item takes Activate and is not merely a menu.
  if (p == "ItemIsMenu") return sd_bus_message_append(reply, "b", 0);
  if (p == "Menu") return sd_bus_message_append(reply, "o", kMenuPath);
  // The fields are the icon name, an empty list of pixmaps (count 0), the title and an empty
  // description.
  if (p == "ToolTip") return sd_bus_message_append(reply, "(sa(iiay)ss)", kIconName, 0, self->tooltip_.c_str(), "");
  return -ENOENT;
}

// One entry of the menu's layout: the root holds the entry that restores
// the window, named by the window's title.
int PMTRAYICON::AppendMenuEntry(sd_bus_message* m, int32_t id, bool children) {
  int r = sd_bus_message_open_container(m, 'r', "ia{sv}av");
  if (r >= 0) r = sd_bus_message_append(m, "i", id);
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
  if (r >= 0 && id == 0) r = sd_bus_message_append(m, "{sv}", "children-display", "s", "submenu");
  if (r >= 0 && id == kMenuRestore) r = sd_bus_message_append(m, "{sv}", "label", "s", tooltip_.c_str());
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "v");
  if (r >= 0 && id == 0 && children) {
    r = sd_bus_message_open_container(m, 'v', "(ia{sv}av)");
    if (r >= 0) r = AppendMenuEntry(m, kMenuRestore, false);
    if (r >= 0) r = sd_bus_message_close_container(m);
  }
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_close_container(m);
  return r;
}

// The property names a caller may list are not read; an entry carries its full set. Asked for
// parent 0 and depth -1, it answers the revision and the root with entry 1 inside; with depth 0
// the root comes without children, and parent 1 gives that entry alone.
int PMTRAYICON::OnMenuLayout(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<PMTRAYICON*>(user);
  int32_t parent = 0, depth = 0;
  int r = sd_bus_message_read(m, "ii", &parent, &depth);
  if (r < 0) return r;
  if (parent != 0 && parent != kMenuRestore)
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "no menu entry %d", parent);
  sd_bus_message* reply = nullptr;
  r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_append(reply, "u", self->menuRevision_);
  if (r >= 0) r = self->AppendMenuEntry(reply, parent, depth != 0);
  // With a null bus the reply goes out on the connection it was created for.
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  // 1 tells sd-bus the call has been answered; a negative value makes it send an error reply
  // instead.
  return r < 0 ? r : 1;
}

// Answers the properties of the ids asked for and leaves out unknown ones: ids 0, 5 and 1 give
// entries for 0 and 1. The requested property names are not read.
int PMTRAYICON::OnMenuGroup(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<PMTRAYICON*>(user);
  int r = sd_bus_message_enter_container(m, 'a', "i");
  sd_bus_message* reply = nullptr;
  if (r >= 0) r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(ia{sv})");
  while (r >= 0) {
    int32_t id = 0;
    r = sd_bus_message_read_basic(m, 'i', &id);
    // 0 marks the end of the id list and lets the reply be closed and sent below; a negative value
    // skips both.
    if (r <= 0) break;
    if (id != 0 && id != kMenuRestore) continue;
    r = sd_bus_message_open_container(reply, 'r', "ia{sv}");
    if (r >= 0) r = sd_bus_message_append(reply, "i", id);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r >= 0 && id == kMenuRestore) r = sd_bus_message_append(reply, "{sv}", "label", "s", self->tooltip_.c_str());
    if (r >= 0 && id == 0) r = sd_bus_message_append(reply, "{sv}", "children-display", "s", "submenu");
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_message_close_container(reply);
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r < 0 ? r : 1;
}

int PMTRAYICON::OnMenuEvent(sd_bus_message* m, void* user, sd_bus_error*) {
  if (!OwnUser(m)) return Denied(m);
  int32_t id = 0;
  const char* event = nullptr;
  // Only the id and the event name matter; the event's data and timestamp stay unread.
  int r = sd_bus_message_read(m, "is", &id, &event);
  if (r < 0) return r;
  // Other events, such as hovered, are answered but have no effect.
  if (id == kMenuRestore && event && !std::strcmp(event, "clicked")) static_cast<PMTRAYICON*>(user)->Restore();
  return sd_bus_reply_method_return(m, "");
}

// Clicks are gathered first and acted on after the whole list has been read, so several clicks in
// one group restore the window once and a malformed group not at all.
int PMTRAYICON::OnMenuEventGroup(sd_bus_message* m, void* user, sd_bus_error*) {
  if (!OwnUser(m)) return Denied(m);
  int r = sd_bus_message_enter_container(m, 'a', "(isvu)");
  bool restore = false;
  while (r > 0) {
    int32_t id = 0;
    const char* event = nullptr;
    r = sd_bus_message_enter_container(m, 'r', "isvu");
    if (r <= 0) break;
    r = sd_bus_message_read(m, "is", &id, &event);
    // The unused data and timestamp must be passed over, as sd-bus refuses to leave a structure
    // that has unread fields.
    if (r >= 0) r = sd_bus_message_skip(m, "vu");
    if (r >= 0) r = sd_bus_message_exit_container(m);
    if (r >= 0 && id == kMenuRestore && event && !std::strcmp(event, "clicked")) restore = true;
  }
  if (r < 0) return r;
  if (restore) static_cast<PMTRAYICON*>(user)->Restore();
  return sd_bus_reply_method_return(m, "ai", 0);
}

int PMTRAYICON::OnMenuAboutToShow(sd_bus_message* m, void*, sd_bus_error*) {
  // False says the menu needs no new layout before it opens.
  return sd_bus_reply_method_return(m, "b", 0);
}

int PMTRAYICON::OnMenuAboutToShowGroup(sd_bus_message* m, void*, sd_bus_error*) {
  // Two empty lists: no entry to update and no id reported as unknown.
  return sd_bus_reply_method_return(m, "aiai", 0, 0);
}

int PMTRAYICON::OnMenuProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                               void*, sd_bus_error*) {
  const std::string p = property;
  if (p == "Version") return sd_bus_message_append(reply, "u", 3);
  if (p == "TextDirection") return sd_bus_message_append(reply, "s", "ltr");
  if (p == "Status") return sd_bus_message_append(reply, "s", "normal");
  // The 0 is the element count of an empty list of paths.
  if (p == "IconThemePath") return sd_bus_message_append(reply, "as", 0);
  return -ENOENT;
}

int PMTRAYICON::OnNotified(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<PMTRAYICON*>(user);
  uint32_t id = 0;
  // No notification server, or one that failed: no balloon shows.
  if (sd_bus_message_is_method_error(m, nullptr) || sd_bus_message_read(m, "u", &id) <= 0) return 0;
  // Kept so that the next balloon replaces this one, End can close it, and signals can be matched
  // to it.
  self->notification_ = id;
  return 0;
}

// Handles both signals, which start with the balloon's id. The server sends them for other
// programs' balloons too, so an id other than ours is passed over: with balloon 1 shown, a click
// on 77 does nothing.
int PMTRAYICON::OnNotificationSignal(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<PMTRAYICON*>(user);
  uint32_t id = 0;
  if (sd_bus_message_read_basic(m, 'u', &id) <= 0 || !id || id != self->notification_) return 0;
  if (sd_bus_message_is_signal(m, kNotifyName, "NotificationClosed")) {
    // The next balloon then starts afresh, and End has nothing to close.
    self->notification_ = 0;
    return 0;
  }
  const char* action = nullptr;
  // A click restores the window but keeps the id; that is cleared by the closing signal, the loss
  // of the server or End.
  if (sd_bus_message_read_basic(m, 's', &action) > 0 && action && !std::strcmp(action, "default")) self->Restore();
  return 0;
}

}  // namespace pm
