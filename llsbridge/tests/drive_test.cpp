// The drive object: LlsInit, the drive list and its order, the texts of the
// queries and their buffers, the disc check, the speeds, the drive locks.
#include "llsfixture.h"

namespace {

using llstest::Drive;
using llstest::Drives;
using llstest::Narrow;

// Asks for the names the way a caller would, GetDriveCount first and then EnumDrives for each
// index, so the result keeps the list order. The 128-character buffer is long enough that no name
// is cut.
std::vector<std::string> Names(ILlsDrive* d) {
  int32_t count = 0;
  d->GetDriveCount(&count);
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) {
    char16_t name[128] = {};
    EXPECT_EQ(d->EnumDrives(i, name, 128), 0);
    names.push_back(Narrow(name));
  }
  return names;
}

// Vendor and product must both fit for a drive to move to the front; the last case has the vendor
// alone and keeps the plain order.
TEST_F(Drives, ListOrderFollowsDiscoveryAndTheDriveThatIsMovedFirst) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> found;  // in the order the layer finds them
    std::vector<std::string> listed;                         // vendors in list order
  };
  // The expected orders are those of reversing the discovery order and then swapping the match
  // with the head: D3, D2, match becomes match, D2, D3. Shifting the others down instead would
  // give match, D3, D2 and fail the second case.
  const Case cases[] = {
      {"none matches", {{"D1", "LF"}, {"D2", "LF"}, {"D3", "LF"}}, {"D3", "D2", "D1"}},
      {"the first found matches", {{"YAMAHA", "GOKU 1"}, {"D2", "LF"}, {"D3", "LF"}}, {"YAMAHA", "D2", "D3"}},
      {"the last found matches", {{"D1", "LF"}, {"D2", "LF"}, {"YAMAHA", "GOKU 3"}}, {"YAMAHA", "D2", "D1"}},
      {"YAMAHA without GOKU", {{"YAMAHA", "LF"}, {"D2", "LF"}, {"D3", "LF"}}, {"D3", "D2", "YAMAHA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<aspi::SimDriveSetup> setups;
    for (const auto& [vendor, product] : c.found) setups.push_back(Drive(vendor, product));
    Use(setups);
    ILlsDrive* d = nullptr;
    ASSERT_EQ(LlsInit(&IID_ILlsDrive, &d), 0);
    const std::vector<std::string> names = Names(d);
    ASSERT_EQ(names.size(), c.listed.size());
    for (size_t i = 0; i < names.size(); ++i) {
      // "X: " and the vendor field, TABs turned into spaces.
      EXPECT_EQ(names[i].substr(3, c.listed[i].size()), c.listed[i]) << names[i];
    }
    // This reference came straight from LlsInit, so each round gives it back before the next set
    // of drives is installed.
    d->Release();
  }
  // Drives D:, E:, F: found in that order; the list runs from the last.
  Use({Drive("D1", "LF"), Drive("D2", "LF"), Drive("D3", "LF")});
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(Names(object), (std::vector<std::string>{"F: D3       LF               1.02",
                                                     "E: D2       LF               1.02",
                                                     "D: D1       LF               1.02"}));
  // The stored descriptor keeps the address and the TABs that the listed name lacks. List index 0
  // is SCSI ID 2 here, so an index must not be taken for a target.
  EXPECT_EQ(Object().IO().Drives()[0], u"HA:#0 ID:#2 D3      \tLF              \t1.02");
}

TEST_F(Drives, DevicesThatAreNoLabelflashDrivesAreLeftOut) {
  aspi::SimDriveSetup disk = Drive("DISK", "NOT OPTICAL");
  disk.deviceType = 0;
  aspi::SimDriveSetup noPage = Drive("NOPAGE", "DVD");
  // The second number of an entry divides the speed; 0 there leaves the drive's only entry not
  // valid.
  aspi::SimDriveSetup badEntry = Drive("BADSPEED", "DVD", aspi::aspiSimPage({{7875, 0, 189, 4, 1}}, 95, 1, 8, 26));
  aspi::SimDriveSetup noEntries = Drive("NOSPEED", "DVD", aspi::aspiSimPage({}, 95, 1, 8, 26));
  aspi::SimDriveSetup otherPage = Drive("OTHER", "DVD");
  // Byte 8 is the page code, right after the 8-byte MODE SENSE(10) header, so this drive answers
  // with a page other than 0x2D.
  otherPage.page[8] = 0x2A;
  aspi::SimDriveSetup shortInquiry = Drive("SHORT", "DVD");
  shortInquiry.inquiry = {5, 0, 5};  // three bytes, the rest never sent
  aspi::SimDriveSetup good = Drive("GOOD", "LF");
  Use({disk, noPage, badEntry, noEntries, otherPage, shortInquiry, good});
  // Drive 1 refuses MODE SENSE(10) with ILLEGAL REQUEST, invalid field in CDB, as a drive without
  // the vendor page does.
  sims[1]->FailCommand(0x5A, {0x05, 0x24, 0x00});
  ASSERT_EQ(Init(), 0);
  const std::vector<std::string> names = Names(object);
  ASSERT_EQ(names.size(), 2u);
  // Letters count every simulated device from D:, the ones left out too, so the seventh is J: and
  // the sixth I:.
  EXPECT_EQ(names[0].substr(0, 7), "J: GOOD");
  // A short INQUIRY leaves no bytes of an earlier answer: its fields are
  // zeros, which end the name.
  EXPECT_EQ(names[1], "I: ");
}

TEST_F(Drives, InitAnswers) {
  Use({});
  // A marker value that is never dereferenced; it shows whether a failed LlsInit writes to the
  // pointer.
  ILlsDrive* d = reinterpret_cast<ILlsDrive*>(0x1);
  EXPECT_EQ(LlsInit(&IID_ILlsDrive, &d), LlsCode(LLS_E_NOLAYER));
  EXPECT_EQ(d, reinterpret_cast<ILlsDrive*>(0x1));  // no object left
  GUID other = IID_ILlsDrive;
  // One flipped bit in the last byte proves that the whole GUID is compared.
  other.Data4[7] ^= 1;
  Use({Drive("D1", "LF")});
  EXPECT_EQ(LlsInit(&other, &d), LlsCode(LLS_E_NOINTERFACE));
  // Drives that are no Labelflash drives only: an empty list is success.
  aspi::SimDriveSetup disk = Drive("DISK", "X");
  disk.deviceType = 0;
  Use({disk});
  ASSERT_EQ(Init(), 0);
  int32_t count = -5;
  EXPECT_EQ(object->GetDriveCount(&count), 0);
  EXPECT_EQ(count, 0);
  void* same = nullptr;
  EXPECT_EQ(object->QueryInterface(IID_IUnknown_Lls, &same), 0);
  EXPECT_EQ(same, object);
  // QueryInterface added a reference, so this Release leaves the one from Init.
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(object->QueryInterface(other, &same), LlsCode(LLS_E_NOINTERFACE));
  // A failed QueryInterface clears the pointer, which still held the object until then.
  EXPECT_EQ(same, nullptr);
}

TEST_F(Drives, BuffersOfTheTextQueries) {
  Use({Drive("KORVALIN", "LF SIMULATED")});
  ASSERT_EQ(Init(), 0);
  char16_t name[16];
  std::fill(std::begin(name), std::end(name), u'#');
  // EnumDrives yields two characters fewer than the length: 5 gives the three of "D: ", 10 gives
  // eight. A length of 4 is refused.
  EXPECT_EQ(object->EnumDrives(0, name, 5), 0);
  EXPECT_EQ(Narrow(name), "D: ");
  EXPECT_EQ(object->EnumDrives(0, name, 4), LlsCode(LLS_E_INVALIDARG));
  EXPECT_EQ(object->EnumDrives(0, name, 10), 0);
  EXPECT_EQ(Narrow(name), "D: KORVA");
  EXPECT_EQ(object->EnumDrives(1, name, 16), LlsCode(LLS_E_INVALIDARG));
  EXPECT_EQ(object->EnumDrives(-1, name, 16), LlsCode(LLS_E_INVALIDARG));

  char16_t vendor[1] = {u'#'}, product[32], revision[8];
  // Length 1 has room for the terminator only and is still accepted, unlike the short lengths of
  // EnumDrives.
  EXPECT_EQ(object->EnumDriveInfo(0, vendor, 1, product, 32, revision, 8), 0);
  EXPECT_EQ(Narrow(vendor), "");
  EXPECT_EQ(Narrow(product), "LF SIMULATED    ");
  EXPECT_EQ(Narrow(revision), "1.02");
  char16_t shortProduct[4];
  // Here a text is cut to its length less one, so 4 leaves three characters.
  EXPECT_EQ(object->EnumDriveInfo(0, product, 32, shortProduct, 4, revision, 8), 0);
  EXPECT_EQ(Narrow(product), "KORVALIN");
  EXPECT_EQ(Narrow(shortProduct), "LF ");
  EXPECT_EQ(Narrow(revision), "1.02");
  EXPECT_EQ(object->EnumDriveInfo(3, product, 32, shortProduct, 4, revision, 8), LlsCode(LLS_E_INVALIDARG));
}

TEST_F(Drives, SpeedsDiscAndEstimate) {
  // An entry reads as speed over divisor, factor over divisor, then minimum passes: 189 / 4 =
  // 47.25 and 2250 / 2 = 1125. The second entry's factor divisor is 0, which makes it not valid.
  auto page = aspi::aspiSimPage({{7875, 1, 189, 4, 16}, {4500, 1, 27, 0, 1}, {2250, 2, 45, 2, 0}}, 95, 1, 8, 26);
  Use({Drive("KORVALIN", "LF", page)});
  ASSERT_EQ(Init(), 0);
  char16_t text[64];
  EXPECT_EQ(object->EnumDiskSpeeds(0, 0, text, 64), 0);
  EXPECT_EQ(Narrow(text), " 7875rpm / 47.25x");
  EXPECT_EQ(object->EnumDiskSpeeds(0, 2, text, 64), 0);
  EXPECT_EQ(Narrow(text), " 1125rpm / 22.50x");
  EXPECT_EQ(object->EnumDiskSpeeds(0, 0, text, 8), 0);
  EXPECT_EQ(Narrow(text), " 7875rp");
  std::fill(std::begin(text), std::end(text), u'#');
  text[63] = 0;
  EXPECT_EQ(object->EnumDiskSpeeds(0, 1, text, 64), 0);  // not valid: untouched
  EXPECT_EQ(text[0], u'#');
  EXPECT_EQ(object->EnumDiskSpeeds(0, 3, text, 64), LlsCode(LLS_E_SPEED));
  EXPECT_EQ(object->EnumDiskSpeeds(0, -1, text, 64), LlsCode(LLS_E_SPEED));

  double minutes = 0;
  // Spacing 95 / 8 = 11.875 um over 16 passes is a pitch of 0.7421875 um. The 33 mm from 25 to 58
  // then take 44463 revolutions, and 44463 / 7875 = 5.646 is cut to 5.64.
  EXPECT_EQ(object->GetTimeEstimate(0, 0, 16, &minutes), 0);
  EXPECT_DOUBLE_EQ(minutes, 5.64);
  EXPECT_EQ(object->GetTimeEstimate(0, 0, 0, &minutes), 0);  // the entry's 16 passes
  EXPECT_DOUBLE_EQ(minutes, 5.64);
  // Overlap 0 and minimum 0: one pass; 33 mm / (11.875 um / 1) = 2778 rings at 1125 rpm.
  EXPECT_EQ(object->GetTimeEstimate(0, 2, 0, &minutes), 0);
  EXPECT_DOUBLE_EQ(minutes, std::trunc(2778.0 / 1125 * 100) / 100);
  // The entry that EnumDiskSpeeds passes over with success is an error here, since no time can be
  // worked out from it.
  EXPECT_EQ(object->GetTimeEstimate(0, 1, 0, &minutes), LlsCode(LLS_E_SPEED));
  EXPECT_EQ(object->GetTimeEstimate(1, 0, 0, &minutes), LlsCode(LLS_E_INVALIDARG));

  EXPECT_EQ(object->IsLlsDiscLoaded(0), 0);
  sims[0]->SetLabelDisc(false);
  EXPECT_EQ(object->IsLlsDiscLoaded(0), LlsCode(LLS_S_FALSE));
  // An open tray is closed first.
  sims[0]->SetLabelDisc(true);
  Object().IO().Eject();
  EXPECT_EQ(object->IsLlsDiscLoaded(0), 0);
  EXPECT_FALSE(sims[0]->State().trayOpen);

  // The refusal starts only after Init and successful queries, so both calls below must read the
  // page afresh rather than rely on an earlier image.
  sims[0]->FailCommand(0x5A, {0x05, 0x24, 0x00});
  EXPECT_EQ(object->EnumDiskSpeeds(0, 0, text, 64), LlsCode(LLS_E_NOPAGE));
  EXPECT_EQ(object->GetTimeEstimate(0, 0, 0, &minutes), LlsCode(LLS_E_NOPAGE));
}

// A zero spacing makes the pitch 0, for which Revolutions returns 0; without the refusal the
// estimate would be zero minutes.
TEST_F(Drives, ZeroSpacingIsRefused) {
  Use({Drive("KORVALIN", "LF", aspi::aspiSimPage({{7875, 1, 189, 4, 16}}, 0, 1, 8, 26))});
  ASSERT_EQ(Init(), 0);
  double minutes;
  EXPECT_EQ(object->GetTimeEstimate(0, 0, 0, &minutes), LlsCode(LLS_E_SPACING));
}

// Locks are held per writer and per drive, and do not nest: a second LockDrive fails even for the
// holder.
TEST_F(Drives, DriveLocks) {
  Use({Drive("D1", "LF"), Drive("D2", "LF")});
  ASSERT_EQ(Init(), 0);
  lls::CLlsWriter& w = Object().Writer();
  EXPECT_EQ(w.UnlockDrive(0), LlsCode(LLS_E_NOTLOCKED));
  EXPECT_EQ(w.LockDrive(0), 0);
  EXPECT_EQ(w.LockDrive(0), LlsCode(LLS_E_LOCKED));
  EXPECT_EQ(w.LockDrive(1), 0);
  EXPECT_EQ(w.UnlockDrive(0), 0);
  EXPECT_EQ(w.UnlockDrive(0), LlsCode(LLS_E_NOTLOCKED));
  EXPECT_EQ(w.LockDrive(0), 0);
  EXPECT_EQ(w.UnlockDrive(0), 0);
  EXPECT_EQ(w.UnlockDrive(1), 0);
  // A descriptor without readable numbers.
  Object().IO().Drives()[1] = u"HA:#x ID:#1 X";
  // Both calls need the address from the descriptor, so they fail before the lock state matters.
  // Drive 1 is unlocked above, while its descriptor can still be read.
  EXPECT_EQ(w.LockDrive(1), LlsCode(LLS_E_FAIL));
  EXPECT_EQ(w.UnlockDrive(1), LlsCode(LLS_E_FAIL));
  // Another writer has locks of its own.
  lls::CLlsWriter other;
  // Locking uses the drive list alone, so this writer needs no mode page.
  other.Bind(&Object().IO(), nullptr);
  EXPECT_EQ(w.LockDrive(0), 0);
  EXPECT_EQ(other.LockDrive(0), 0);
  EXPECT_EQ(other.UnlockDrive(0), 0);
  EXPECT_EQ(w.UnlockDrive(0), 0);
}

}  // namespace
