// The stay-awake lock against a stand-in logind on the test's own system
// bus: what is asked for, that the lock lasts exactly as long as its holder,
// and the reasons given when there is no bus, no logind or a refusal.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "fake_logind.h"
#include "kvpower/stayawake.h"
#include "session_bus.h"

namespace {

TEST(StayAwake, TheLockIsAskedForAndHeldUntilItsHolderGoes) {
  kvtest::SessionBus bus("DBUS_SYSTEM_BUS_ADDRESS");
  ASSERT_TRUE(bus.Ok()) << "dbus-daemon did not start";
  kvtest::FakeLogind logind;
  ASSERT_TRUE(logind.Ok());
  {
    kvpower::StayAwake awake("Korvaline", "Writing a label");
    ASSERT_TRUE(awake.Held()) << awake.Error();
    EXPECT_EQ(awake.Error(), "");
    const auto locks = logind.Locks();
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].what, "sleep:idle");
    EXPECT_EQ(locks[0].mode, "block");
    EXPECT_EQ(locks[0].who, "Korvaline");
    EXPECT_EQ(locks[0].why, "Writing a label");
    EXPECT_FALSE(logind.Released(0, 0));
  }
  EXPECT_TRUE(logind.Released(0, 10000));
}

TEST(StayAwake, WithoutALockTheReasonIsGiven) {
  // No bus at all (the test main's address leads nowhere), a bus where
  // nobody owns logind's name, and a logind that refuses.
  struct Case {
    const char* name;
    bool bus;
    bool logind;
    const char* refusal;
    const char* reason;
  } cases[] = {
      {"no bus", false, false, "", "no system bus"},
      {"no logind", true, false, "", "org.freedesktop.DBus.Error.ServiceUnknown"},
      {"refused", true, true, "org.freedesktop.DBus.Error.AccessDenied", "org.freedesktop.DBus.Error.AccessDenied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<kvtest::SessionBus> bus;
    std::unique_ptr<kvtest::FakeLogind> logind;
    if (c.bus) {
      bus = std::make_unique<kvtest::SessionBus>("DBUS_SYSTEM_BUS_ADDRESS");
      ASSERT_TRUE(bus->Ok());
    }
    if (c.logind) {
      logind = std::make_unique<kvtest::FakeLogind>(c.refusal);
      ASSERT_TRUE(logind->Ok());
    }
    const int before = ::open("/dev/null", O_RDONLY);
    ::close(before);
    {
      kvpower::StayAwake awake("Korvaline", "Writing a label");
      EXPECT_FALSE(awake.Held());
      EXPECT_NE(awake.Error().find(c.reason), std::string::npos) << awake.Error();
    }
    // Nothing of the attempt stays open.
    const int after = ::open("/dev/null", O_RDONLY);
    ::close(after);
    EXPECT_EQ(after, before);
  }
}

}  // namespace
