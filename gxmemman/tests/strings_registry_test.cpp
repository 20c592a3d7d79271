/*
 * Checks two registry string readers against a key that the fixture fills under HKEY_CURRENT_USER
 * before each test. gxRegQueryValue reads a named value through the open handle and counts in
 * bytes; gxRegGetKeyValue takes a root and a path, reads the key's default value and counts in
 * characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "gxmemman/strings.h"

namespace {

class RegistryReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Readers", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    const uint32_t n = 7;
    RegSetValueExW(key_, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4);
    // Sizes are bytes and include the terminator: 5 letters and a null are 6 units, 12 bytes.
    RegSetValueExW(key_, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"hello"), 12);
    // Stored without a terminator.
    RegSetValueExW(key_, u"Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"1"), 2);
    RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"default"), 16);
  }
  void TearDown() override { RegCloseKey(key_); }
  HKEY key_ = nullptr;
};

TEST_F(RegistryReaders, QueryValue) {
  GXCHAR buf[16];
  uint32_t size = sizeof buf;
  EXPECT_EQ(gxRegQueryValue(key_, u"Number", buf, &size), 11);
  // The call writes the value's size back into size, so the buffer's size is set again here.
  size = sizeof buf;
  EXPECT_EQ(gxRegQueryValue(key_, u"text", buf, &size), 0);
  EXPECT_EQ(std::u16string(buf), u"hello");
  size = sizeof buf;
  EXPECT_EQ(gxRegQueryValue(key_, u"Bare", buf, &size), 0);
  EXPECT_EQ(std::u16string(buf), u"1");
  // The 2 stored bytes come back as 4, since the reader adds the missing terminator and counts it.
  EXPECT_EQ(size, 4u);
  size = 8;  // room for 3 characters and the terminator: too small
  EXPECT_EQ(gxRegQueryValue(key_, u"Text", buf, &size), 234);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(gxRegQueryValue(key_, u"Missing", buf, &size), 2);
}

TEST_F(RegistryReaders, GetKeyValue) {
  GXCHAR buf[16];
  EXPECT_TRUE(gxRegGetKeyValue(HKEY_CURRENT_USER, u"Software\\Readers", buf, 16));
  EXPECT_EQ(std::u16string(buf), u"default");
  // Seven letters and the terminator fit 8 exactly; with 7 the call fails and empties the buffer.
  EXPECT_TRUE(gxRegGetKeyValue(HKEY_CURRENT_USER, u"Software\\Readers", buf, 8));
  EXPECT_FALSE(gxRegGetKeyValue(HKEY_CURRENT_USER, u"Software\\Readers", buf, 7));  // too long
  EXPECT_EQ(std::u16string(buf), u"");
  EXPECT_FALSE(gxRegGetKeyValue(HKEY_CURRENT_USER, u"Software\\Absent", buf, 16));
  EXPECT_FALSE(gxRegGetKeyValue(HKEY_CURRENT_USER, u"Software", buf, 16));  // no default value
}

}  // namespace
