#include "gxmemman/module.h"

#include <gtest/gtest.h>

#include <string>

#include "../module_internal.h"

namespace {

TEST(ProgramVersion, TextForm) {
  const GXMODULEVERSION v{5, 1, 0, 229};
  GXCHAR text[32];
  ASSERT_EQ(gxFormatVersionText(&v, text, 32), 1);
  EXPECT_EQ(std::u16string(text), u"5.1.0.229");
  // Cut to the buffer, always terminated.
  GXCHAR small[4];
  ASSERT_EQ(gxFormatVersionText(&v, small, 4), 1);
  EXPECT_EQ(std::u16string(small), u"5.1");
  EXPECT_EQ(gxFormatVersionText(nullptr, text, 32), 0);
}

// The test program carries no version record of its own: the library's
// record must not be taken for the program's.
TEST(ProgramVersion, ProgramWithoutRecordGivesNone) {
  uint32_t a = 9, b = 9, c = 9, d = 9;
  EXPECT_EQ(gxGetProgramVersion(&a, &b, &c, &d), 0);
  EXPECT_EQ(a + b + c + d, 0u);
  GXCHAR text[32] = u"unchanged";
  EXPECT_EQ(gxGetProgramVersionText(text, 32), 0);
}

TEST(DynamicBinding, MissingLibraryFailsOnceAndIsRemembered) {
  void* proc = nullptr;
  void* lib = nullptr;
  EXPECT_EQ(gxDynamicDLLProcCall("compress2", &proc, "libkv-no-such-library.so", &lib), 0);
  EXPECT_EQ(proc, GX_PROC_FAILED);
  EXPECT_EQ(lib, nullptr);
  // A second call answers at once: a library that appears meanwhile is not
  // tried (the slot says the binding failed).
  EXPECT_EQ(gxDynamicDLLProcCall("compress2", &proc, "libz.so.1", &lib), 0);
  EXPECT_EQ(lib, nullptr);
}

TEST(DynamicBinding, EntryPointsOfOneLibraryShareItsHandle) {
  static void* lib = nullptr;
  static void* compressProc = nullptr;
  static void* missingProc = nullptr;
  static void* crcProc = nullptr;
  ASSERT_EQ(gxDynamicDLLProcCall("compress2", &compressProc, "libz.so.1", &lib), 1);
  void* const handle = lib;
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(gxDynamicDLLProcCall("kvNoSuchEntryPoint", &missingProc, "libz.so.1", &lib), 0);
  EXPECT_EQ(missingProc, GX_PROC_FAILED);
  ASSERT_EQ(gxDynamicDLLProcCall("crc32", &crcProc, "libz.so.1", &lib), 1);
  EXPECT_EQ(lib, handle);  // loaded once
  // Calling through the slot reaches the library.
  using Crc32 = unsigned long (*)(unsigned long, const unsigned char*, unsigned int);
  const unsigned char abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(reinterpret_cast<Crc32>(crcProc)(0, abc, 3), 0x352441C2ul);
}

TEST(IDMap, PopulateGivesIdsInArrayOrderIgnoringCase) {
  _GxIDMapStr map{};
  GXCSTR names[] = {u"Red", u"green", u"RED"};
  EXPECT_EQ(gxIDMapPopulate(&map, names, 3, 100), 1);
  EXPECT_EQ(gxIDMapGetID(&map, u"red", FALSE), 1);
  EXPECT_EQ(gxIDMapGetID(&map, u"RED", FALSE), 1);
  EXPECT_EQ(gxIDMapGetID(&map, u"GREEN", FALSE), 2);
  EXPECT_EQ(std::u16string(gxIDMapGetString(&map, 1)), u"Red");
  // Missing without the add flag: -1 and nothing added.
  EXPECT_EQ(gxIDMapGetID(&map, u"blue", FALSE), -1);
  EXPECT_EQ(map.names.count, 2u);
  EXPECT_EQ(gxIDMapGetString(&map, 3), nullptr);
  // Added later: above the lowest next id.
  EXPECT_EQ(gxIDMapGetID(&map, u"blue", TRUE), 101);
  EXPECT_EQ(gxIDMapGetID(&map, u"Blue", TRUE), 101);
  EXPECT_EQ(gxIDMapGetID(&map, u"amber", TRUE), 102);
  EXPECT_EQ(std::u16string(gxIDMapGetString(&map, 101)), u"blue");
  // Names stay sorted, ids parallel to them.
  const char16_t* sorted[] = {u"amber", u"blue", u"green", u"Red"};
  const int32_t ids[] = {102, 101, 2, 1};
  ASSERT_EQ(map.names.count, 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(std::u16string(map.names.index[i]), sorted[i]);
    EXPECT_EQ(map.ids.values[i], ids[i]);
  }
  gxIDMapFree(&map);
  EXPECT_EQ(map.names.count, 0u);
  EXPECT_EQ(map.lastId, 0);
  EXPECT_EQ(gxIDMapPopulate(&map, names, 0, 0), 0);
  gxIDMapFree(&map);
}

}  // namespace
