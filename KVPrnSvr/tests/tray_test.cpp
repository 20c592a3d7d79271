// The print manager among the desktop's services on a private session bus:
// a stand-in of the test's own plays the notification area's watcher and
// the notification server, recording what the print manager asks of them.
// The icon comes with the queue (also when the watcher starts later), each
// job's balloons reach the notification server with their texts, every door
// of the icon restores the window and takes the icon away, and a killed
// print manager leaves no item behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client/pmbus.h"
#include "kvos/utf.h"
#include "kvprnsvr/pmclient.h"
#include "kvtest.h"
#include "session_bus.h"

extern char** environ;

namespace pm {
namespace {

const std::string kServer = std::string(KV_BIN_DIR) + "/kvprnsvr";
constexpr uint64_t kCallUsec = 10ull * 1000 * 1000;

bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

struct Notified {
  std::string app;
  uint32_t replaces = 0;
  std::string summary, body;
  int32_t timeout = 0;
  bool defaultAction = false;
  uint32_t id = 0;  // as answered
};

// The desktop's side: the watcher of notification-area items and the
// notification server, served on a connection and a thread of their own.
class Desktop {
 public:
  Desktop() {
    if (sd_bus_open_user(&bus_) < 0) return;
    if (sd_bus_add_object_vtable(bus_, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                 kWatcher, this) < 0 ||
        sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                 kNotifications, this) < 0 ||
        sd_bus_match_signal(bus_, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "NameOwnerChanged", &Desktop::OnOwner, this) < 0 ||
        sd_bus_request_name(bus_, "org.kde.StatusNotifierWatcher", 0) < 0 ||
        sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0)
      return;
    ok_ = true;
    thread_ = std::thread([this] { Serve(); });
  }
  ~Desktop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    sd_bus_flush_close_unref(bus_);
  }
  bool Ok() const { return ok_; }
  std::vector<std::string> Items() {
    std::lock_guard<std::mutex> lock(mutex_);
    return {items_.begin(), items_.end()};
  }
  std::vector<Notified> Notes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return notes_;
  }
  std::vector<uint32_t> Closed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
  }
  // A click on a shown balloon.
  void Click(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    sd_bus_emit_signal(bus_, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked",
                       "us", id, "default");
    sd_bus_flush(bus_);
  }

 private:
  void Serve() {
    while (!stop_) {
      int r = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        r = sd_bus_process(bus_, nullptr);
      }
      if (r < 0) return;
      if (r == 0) sd_bus_wait(bus_, 50 * 1000);
    }
  }
  static int OnRegister(sd_bus_message* m, void* user, sd_bus_error*) {
    auto* self = static_cast<Desktop*>(user);
    const char* service = nullptr;
    int r = sd_bus_message_read(m, "s", &service);
    if (r < 0) return r;
    self->items_.insert(service);
    return sd_bus_reply_method_return(m, "");
  }
  static int OnNotify(sd_bus_message* m, void* user, sd_bus_error*) {
    auto* self = static_cast<Desktop*>(user);
    Notified n;
    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    int r = sd_bus_message_read(m, "susss", &app, &n.replaces, &icon, &summary, &body);
    if (r < 0) return r;
    n.app = app, n.summary = summary, n.body = body;
    r = sd_bus_message_enter_container(m, 'a', "s");
    std::vector<std::string> actions;
    const char* a = nullptr;
    while (r >= 0 && (r = sd_bus_message_read_basic(m, 's', &a)) > 0) actions.push_back(a);
    if (r >= 0) r = sd_bus_message_exit_container(m);
    if (r >= 0) r = sd_bus_message_skip(m, "a{sv}");
    if (r >= 0) r = sd_bus_message_read(m, "i", &n.timeout);
    if (r < 0) return r;
    n.defaultAction = actions.size() >= 2 && actions[0] == "default";
    n.id = n.replaces ? n.replaces : ++self->lastId_;
    // Answered before the test sees it: what the test sends the print
    // manager next reaches it after the answer.
    r = sd_bus_reply_method_return(m, "u", n.id);
    if (r >= 0) r = sd_bus_flush(self->bus_);
    self->notes_.push_back(n);
    return r < 0 ? r : 1;
  }
  static int OnInformation(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "ssss", "stand-in", "test", "1", "1.2");
  }
  static int OnClose(sd_bus_message* m, void* user, sd_bus_error*) {
    uint32_t id = 0;
    int r = sd_bus_message_read(m, "u", &id);
    if (r < 0) return r;
    static_cast<Desktop*>(user)->closed_.push_back(id);
    return sd_bus_reply_method_return(m, "");
  }
  // An item whose name has no owner any more leaves the area, as the
  // desktop's own watcher does it.
  static int OnOwner(sd_bus_message* m, void* user, sd_bus_error*) {
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &before, &after) > 0 && after && !after[0])
      static_cast<Desktop*>(user)->items_.erase(name);
    return 0;
  }
  static const sd_bus_vtable kWatcher[];
  static const sd_bus_vtable kNotifications[];

  sd_bus* bus_ = nullptr;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::set<std::string> items_;
  std::vector<Notified> notes_;
  std::vector<uint32_t> closed_;
  uint32_t lastId_ = 0;
};

const sd_bus_vtable Desktop::kWatcher[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", Desktop::OnRegister, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};
const sd_bus_vtable Desktop::kNotifications[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", Desktop::OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("CloseNotification", "u", "", Desktop::OnClose, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetServerInformation", "", "ssss", Desktop::OnInformation, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

// A user of the desktop's side: what a panel asks of the item.
class Panel {
 public:
  Panel() { sd_bus_open_user(&bus_); }
  ~Panel() { sd_bus_flush_close_unref(bus_); }
  std::string Property(const std::string& item, const char* path, const char* iface, const char* name) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::string out = "?";
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &m, item.c_str(), path, "org.freedesktop.DBus.Properties", "Get");
    if (r >= 0) r = sd_bus_message_append(m, "ss", iface, name);
    if (r >= 0) r = sd_bus_call(bus_, m, kCallUsec, &error, &reply);
    // A text or an object path.
    const char* s = nullptr;
    const char* contents = nullptr;
    char type = 0;
    if (r >= 0 && sd_bus_message_peek_type(reply, &type, &contents) > 0 && contents &&
        (contents[0] == 's' || contents[0] == 'o') && sd_bus_message_enter_container(reply, 'v', contents) > 0 &&
        sd_bus_message_read_basic(reply, contents[0], &s) > 0)
      out = s;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(m);
    return out;
  }
  std::string Status(const std::string& item) {
    return Property(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Status");
  }
  // A method whose answer does not matter; true when answered.
  bool Call(const std::string& item, const char* path, const char* iface, const char* member,
            const std::function<int(sd_bus_message*)>& append, sd_bus_message** kept = nullptr) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &m, item.c_str(), path, iface, member);
    if (r >= 0) r = append(m);
    if (r >= 0) r = sd_bus_call(bus_, m, kCallUsec, &error, &reply);
    sd_bus_error_free(&error);
    sd_bus_message_unref(m);
    if (kept && r >= 0) *kept = reply;
    else sd_bus_message_unref(reply);
    return r >= 0;
  }
  // The menu's entries below its root: each entry's label.
  std::vector<std::string> MenuLabels(const std::string& item) {
    sd_bus_message* reply = nullptr;
    std::vector<std::string> out;
    if (!Call(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
              [](sd_bus_message* m) { return sd_bus_message_append(m, "iias", 0, -1, 0); }, &reply))
      return out;
    uint32_t revision = 0;
    int32_t id = 0;
    int r = sd_bus_message_read(reply, "u", &revision);
    if (r >= 0) r = sd_bus_message_enter_container(reply, 'r', "ia{sv}av");
    if (r >= 0) r = sd_bus_message_read(reply, "i", &id);
    if (r >= 0) r = sd_bus_message_skip(reply, "a{sv}");
    if (r >= 0) r = sd_bus_message_enter_container(reply, 'a', "v");
    while (r > 0 && (r = sd_bus_message_enter_container(reply, 'v', "(ia{sv}av)")) > 0) {
      r = sd_bus_message_enter_container(reply, 'r', "ia{sv}av");
      if (r >= 0) r = sd_bus_message_read(reply, "i", &id);
      if (r >= 0) r = sd_bus_message_enter_container(reply, 'a', "{sv}");
      while (r > 0 && (r = sd_bus_message_enter_container(reply, 'e', "sv")) > 0) {
        const char *key = nullptr, *value = nullptr;
        r = sd_bus_message_read(reply, "s", &key);
        if (r >= 0 && !std::strcmp(key, "label")) {
          r = sd_bus_message_read(reply, "v", "s", &value);
          if (r >= 0) out.push_back(std::to_string(id) + " " + value);
        } else if (r >= 0) {
          r = sd_bus_message_skip(reply, "v");
        }
        if (r >= 0) r = sd_bus_message_exit_container(reply);
      }
      if (r >= 0) r = sd_bus_message_exit_container(reply);
      if (r >= 0) r = sd_bus_message_skip(reply, "av");
      if (r >= 0) r = sd_bus_message_exit_container(reply);
      if (r >= 0) r = sd_bus_message_exit_container(reply);
    }
    sd_bus_message_unref(reply);
    return out;
  }
  // A round trip to the notification server: what others sent it before
  // has been taken.
  bool Sync() {
    return Call("org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                "GetServerInformation", [](sd_bus_message*) { return 0; });
  }
  bool HasOwner(const std::string& name) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int has = 0;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", &error, &reply, "s", name.c_str()) >= 0)
      sd_bus_message_read(reply, "b", &has);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return has != 0;
  }
  pid_t OwnerPid(const std::string& name) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    uint32_t pid = 0;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", &error, &reply, "s", name.c_str()) >= 0)
      sd_bus_message_read(reply, "u", &pid);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return static_cast<pid_t>(pid);
  }

 private:
  sd_bus* bus_ = nullptr;
};

class PrintManagerTray : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus_.Ok()) << "dbus-daemon did not start"; }
  PMVARIANT Data() {
    PMVARIANT v;
    const uint8_t bytes[] = {'d'};
    pmBlockToVariant(bytes, 1, &v);
    return v;
  }
  // A job queued for the printer "Lab"; the printing program the print
  // manager starts for it (one of the installation's) only lists the queue.
  void Queue(IKVPrintSvr2* svr, const std::u16string& name, int32_t minimized) {
    ASSERT_EQ(svr->StartPrintJob(u"Korvaline", name, u"Lab", kvos::ToUtf16(kServer), u"--jobs", Data(), PMVARIANT{},
                                 minimized),
              PM_S_OK);
  }
  // Kills the print manager; nothing of its icon stays.
  void Kill(Panel& panel, Desktop& desktop, const std::string& item) {
    const pid_t pid = panel.OwnerPid(kPmBusName);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    EXPECT_TRUE(WaitFor([&] { return !panel.HasOwner(kPmBusName); }));
    EXPECT_FALSE(panel.HasOwner(item));
    EXPECT_TRUE(WaitFor([&] { return desktop.Items().empty(); }));
  }
  std::string ItemOf(Panel& panel) {
    return "org.kde.StatusNotifierItem-" + std::to_string(panel.OwnerPid(kPmBusName)) + "-1";
  }
  kvtest::SessionBus bus_;
};

TEST_F(PrintManagerTray, ShowsItsIconAndTheJobsBalloons) {
  Panel panel;
  std::unique_ptr<IKVPrintSvr2> svr = pmCreatePrintSvr(true, kServer);
  ASSERT_NE(svr, nullptr);
  // A queue with no desktop on the bus is served as ever.
  Queue(svr.get(), u"early", 1);
  const std::string item = ItemOf(panel);
  EXPECT_TRUE(WaitFor([&] { return panel.HasOwner(item); }));
  // The desktop starts later: the item is registered with its watcher.
  Desktop desktop;
  ASSERT_TRUE(desktop.Ok());
  ASSERT_TRUE(WaitFor([&] { return desktop.Items() == std::vector<std::string>{item}; }));
  EXPECT_EQ(panel.Status(item), "Active");
  EXPECT_EQ(panel.Property(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Title"),
            "Korvaline Print Manager");
  EXPECT_EQ(panel.Property(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu"), "/MenuBar");
  EXPECT_EQ(panel.MenuLabels(item), std::vector<std::string>{"1 Korvaline Print Manager"});

  // The job's life told in balloons: started, needing the user (a job
  // submitted minimised leaves the window hidden), finished; each replaces
  // the one before. The first job's start was told before the desktop came.
  size_t told = 0;
  const auto next = [&] {
    ++told;
    return WaitFor([&] { return desktop.Notes().size() == told; });
  };
  IKVPrintSvrJob* early = nullptr;
  ASSERT_EQ(svr->GetNextJob(kvos::ToUtf16(kServer), u"Lab", &early), PM_S_OK);
  EXPECT_EQ(early->Completed(PM_S_OK), PM_S_OK);
  delete early;
  ASSERT_TRUE(next());
  Queue(svr.get(), u"Summer", 1);
  ASSERT_TRUE(next());
  IKVPrintSvrJob* job = nullptr;
  ASSERT_EQ(svr->GetNextJob(kvos::ToUtf16(kServer), u"Lab", &job), PM_S_OK);
  EXPECT_EQ(job->Stalled(u""), PM_S_OK);
  ASSERT_TRUE(next());
  EXPECT_EQ(job->Resume(u""), PM_S_OK);
  EXPECT_EQ(job->Completed(PM_S_OK), PM_S_OK);
  delete job;
  ASSERT_TRUE(next());
  const std::vector<std::string> bodies = {"Finished printing early", "Starting print of Summer",
                                           "Job Summer requires user interaction", "Finished printing Summer"};
  const std::vector<Notified> notes = desktop.Notes();
  std::vector<std::string> got;
  for (size_t i = 0; i < notes.size(); ++i) {
    got.push_back(notes[i].body);
    EXPECT_EQ(notes[i].app, "Korvaline Print Manager");
    EXPECT_EQ(notes[i].summary, "Korvaline Print Manager");
    EXPECT_EQ(notes[i].timeout, 5000);
    EXPECT_TRUE(notes[i].defaultAction);
    EXPECT_EQ(notes[i].replaces, i == 0 ? 0u : 1u) << i;
  }
  EXPECT_EQ(got, bodies);
  Kill(panel, desktop, item);
}

// Each door of the icon restores the window: the icon leaves the
// notification area and no balloon shows until the window is hidden again.
TEST_F(PrintManagerTray, EveryDoorOfTheIconRestoresTheWindow) {
  Desktop desktop;
  ASSERT_TRUE(desktop.Ok());
  Panel panel;
  const std::vector<std::string> doors = {"Activate", "SecondaryActivate", "ContextMenu", "menu", "balloon"};
  for (const std::string& door : doors) {
    SCOPED_TRACE(door);
    std::unique_ptr<IKVPrintSvr2> svr = pmCreatePrintSvr(true, kServer);
    ASSERT_NE(svr, nullptr);
    const size_t before = desktop.Notes().size();
    Queue(svr.get(), u"one", 1);
    const std::string item = ItemOf(panel);
    ASSERT_TRUE(WaitFor([&] { return desktop.Items() == std::vector<std::string>{item}; }));
    ASSERT_TRUE(WaitFor([&] { return desktop.Notes().size() == before + 1; }));
    ASSERT_EQ(panel.Status(item), "Active");
    if (door == "menu") {
      EXPECT_TRUE(panel.Call(item, "/MenuBar", "com.canonical.dbusmenu", "Event", [](sd_bus_message* m) {
        return sd_bus_message_append(m, "isvu", 1, "clicked", "i", 0, 0u);
      }));
    } else if (door == "balloon") {
      desktop.Click(desktop.Notes().back().id);
    } else {
      EXPECT_TRUE(panel.Call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", door.c_str(),
                             [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 10, 10); }));
    }
    EXPECT_TRUE(WaitFor([&] { return panel.Status(item) == "Passive"; }));
    // Another job's start shows no balloon now.
    Queue(svr.get(), u"two", 1);
    EXPECT_TRUE(panel.Sync());
    EXPECT_EQ(desktop.Notes().size(), before + 1);
    Kill(panel, desktop, item);
  }
}

// Scrolling over the icon or a click on a balloon of another program
// changes nothing.
TEST_F(PrintManagerTray, OtherEventsLeaveTheIconShown) {
  Desktop desktop;
  ASSERT_TRUE(desktop.Ok());
  Panel panel;
  std::unique_ptr<IKVPrintSvr2> svr = pmCreatePrintSvr(true, kServer);
  ASSERT_NE(svr, nullptr);
  Queue(svr.get(), u"one", 1);
  const std::string item = ItemOf(panel);
  ASSERT_TRUE(WaitFor([&] { return desktop.Items() == std::vector<std::string>{item}; }));
  ASSERT_TRUE(WaitFor([&] { return desktop.Notes().size() == 1; }));
  EXPECT_TRUE(panel.Call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Scroll",
                         [](sd_bus_message* m) { return sd_bus_message_append(m, "is", 1, "vertical"); }));
  desktop.Click(desktop.Notes().back().id + 76);
  EXPECT_TRUE(panel.Call(item, "/MenuBar", "com.canonical.dbusmenu", "Event", [](sd_bus_message* m) {
    return sd_bus_message_append(m, "isvu", 1, "hovered", "i", 0, 0u);
  }));
  EXPECT_EQ(panel.Status(item), "Active");
  Kill(panel, desktop, item);
}

// A print manager that ends once its queue stayed empty withdraws its
// balloon and takes its item off the bus; the balloon of the finished last
// job holds that end for its 5 seconds, though the print manager ends a
// second after its queue emptied.
TEST_F(PrintManagerTray, EndingAfterTheLastBalloonsSecondsWithdrawsTheBalloonAndTheItem) {
  Desktop desktop;
  ASSERT_TRUE(desktop.Ok());
  Panel panel;
  std::string a0 = kServer, a1 = "--idle", a2 = "1";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
  ASSERT_TRUE(WaitFor([&] { return panel.HasOwner(kPmBusName); }));
  std::unique_ptr<IKVPrintSvr2> svr = pmCreatePrintSvr(false);
  ASSERT_NE(svr, nullptr);
  Queue(svr.get(), u"last", 1);
  const std::string item = ItemOf(panel);
  ASSERT_TRUE(WaitFor([&] { return desktop.Items() == std::vector<std::string>{item}; }));
  IKVPrintSvrJob* job = nullptr;
  ASSERT_EQ(svr->GetNextJob(kvos::ToUtf16(kServer), u"Lab", &job), PM_S_OK);
  const auto completed = std::chrono::steady_clock::now();
  EXPECT_EQ(job->Completed(PM_S_OK), PM_S_OK);
  delete job;
  ASSERT_TRUE(WaitFor([&] { return desktop.Notes().size() == 2; }));
  EXPECT_EQ(desktop.Notes().back().body, "Finished printing last");
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
  const auto ended = std::chrono::steady_clock::now();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(ended - completed).count(), 5000);
  EXPECT_TRUE(WaitFor([&] { return desktop.Items().empty(); }));
  EXPECT_FALSE(panel.HasOwner(item));
  EXPECT_TRUE(panel.Sync());
  EXPECT_EQ(desktop.Closed(), std::vector<uint32_t>{desktop.Notes().back().id});
}

}  // namespace
}  // namespace pm
