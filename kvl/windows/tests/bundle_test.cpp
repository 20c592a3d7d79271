// Document bundles: heads and directories read as their bytes say, damaged
// bundles refused, documents extracted byte for byte, a bundle written and
// read back and opened in windows; sending a document by mail through the
// desktop's mail hand-off.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/frameservices.h"
#include "gxmemman/path.h"
#include "gxmemman/stream.h"
#include "kvos/utf.h"
#include "newdocfixture.h"
#include "kvtest.h"
#include "windows/bundle.h"
#include "windows/designwin_pending.h"
#include "designs/designs.h"
#include "sampleproject.h"

namespace {

using Bytes = std::string;

void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// A document body as the container starts: the magic 0xFF004342 and bytes.
Bytes Doc(char fill, size_t n) {
  Bytes d;
  Put32(d, 0xFF004342u);
  d.append(n, fill);
  return d;
}

// A bundle by the table: u16 version, 12 bytes, u16 n, n x (u32 offset,
// u32 length), then the documents.
Bytes Bundle(uint16_t version, const std::vector<Bytes>& docs, int32_t count = -1, char unread = '\x5A') {
  Bytes b;
  Put16(b, version);
  b.append(12, unread);
  const uint16_t n = count < 0 ? static_cast<uint16_t>(docs.size()) : static_cast<uint16_t>(count);
  Put16(b, n);
  uint32_t at = 16 + 8 * static_cast<uint32_t>(docs.size());
  for (const Bytes& d : docs) {
    Put32(b, at);
    Put32(b, static_cast<uint32_t>(d.size()));
    at += static_cast<uint32_t>(d.size());
  }
  for (const Bytes& d : docs) b += d;
  return b;
}

class BundleFile : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = kvtest::NewTempDir("bundle"); }
  std::u16string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(kvtest::WriteFile(path, bytes));
    return kvos::ToUtf16(path);
  }
  std::string dir_;
};

TEST_F(BundleFile, ProbesCountsAndRefusesDamagedHeads) {
  const Bytes a = Doc('a', 20), b = Doc('b', 8);
  Bytes badMagic = Bundle(2, {a, b});
  badMagic[16 + 16] = 0;  // the first document's first byte
  Bytes pastEnd = Bundle(2, {a});
  pastEnd[20] = 0x7F;  // the first length reaches past the end
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t kind, count;
  } cases[] = {
      {"two documents", Bundle(2, {a, b}), 35, 2},
      {"version 0", Bundle(0, {a}), 35, 1},
      {"version 3", Bundle(3, {a, b}), -1, -1},
      {"no documents", Bundle(2, {a}, 0), -1, -1},
      {"a count whose directory passes the end", Bundle(2, {a}, 0xFFFF), 35, -1},
      {"first entry not at a container", badMagic, -1, -1},
      {"first document past the end", pastEnd, -1, -1},
      {"head cut short", Bundle(2, {a}).substr(0, 15), -1, -1},
      {"directory cut short", Bundle(2, {a, b}).substr(0, 20), -1, -1},
      {"empty", Bytes(), -1, -1},
      {"a plain document", a + Bytes(40, 'x'), -1, -1},
  };
  for (const Case& c : cases) {
    const std::u16string path = Write("probe.kvb", c.bytes);
    EXPECT_EQ(winProbeBundleFile(path.c_str()), c.kind) << c.what;
    GXFILE f = gxOpen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << c.what;
    EXPECT_EQ(winProbeBundleStream(f), c.kind) << c.what;
    EXPECT_EQ(gxTell(f), 0) << c.what;
    EXPECT_EQ(winBundleCount(f), c.count) << c.what;
    gxClose(f);
  }
}

TEST_F(BundleFile, ExtractsEachDocumentByteForByte) {
  const std::vector<Bytes> docs = {Doc('a', 20), Doc('b', 8), Doc('c', 300)};
  Bytes bytes = Bundle(1, docs);
  // The last entry points past the end: that document alone is refused.
  Bytes damaged = bytes;
  damaged[16 + 8 * 2 + 4] = static_cast<char>(0xFF);
  const std::u16string path = Write("three.kvb", bytes), bad = Write("bad.kvb", damaged);
  GXFILE f = gxOpen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  for (int32_t i = 0; i < 3; ++i) {
    char16_t out[261] = {0};
    ASSERT_EQ(winExtractBundleItem(f, i, out), 1) << i;
    EXPECT_EQ(kvtest::ReadFile(kvos::ToUtf8(out)), docs[static_cast<size_t>(i)]) << i;
    std::remove(kvos::ToUtf8(out).c_str());
  }
  // Into a named file; an index outside the directory gives 0.
  const std::u16string named = kvos::ToUtf16(dir_ + "/second.kvd");
  char16_t target[261] = {0};
  std::copy(named.begin(), named.end(), target);
  EXPECT_EQ(winExtractBundleItem(f, 1, target), 1);
  EXPECT_EQ(kvtest::ReadFile(dir_ + "/second.kvd"), docs[1]);
  char16_t none[261] = {0};
  EXPECT_EQ(winExtractBundleItem(f, 3, none), 0);
  EXPECT_EQ(winExtractBundleItem(f, -1, none), 0);
  EXPECT_EQ(none[0], 0);
  gxClose(f);
  f = gxOpen(bad.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(winBundleCount(f), 3);
  EXPECT_EQ(winExtractBundleItem(f, 2, none), 0);
  EXPECT_EQ(none[0], 0);
  gxClose(f);
}

TEST_F(BundleFile, WritesABundleThatReadsBackWithEveryFileEqual) {
  const Bytes summer = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
  ASSERT_FALSE(summer.empty());
  const std::u16string one = Write("one.kvd", summer), two = Write("two.kvd", Doc('z', 99));
  const std::u16string target = kvos::ToUtf16(dir_ + "/both.kvb");
  const char16_t* files[] = {one.c_str(), two.c_str()};
  ASSERT_EQ(winWriteBundle(target.c_str(), files, 2), 1);
  const Bytes written = kvtest::ReadFile(dir_ + "/both.kvb");
  EXPECT_TRUE(written == Bundle(2, {summer, Doc('z', 99)}, -1, '\0'));
  GXFILE f = gxOpen(target.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(winBundleCount(f), 2);
  const Bytes want[] = {summer, Doc('z', 99)};
  for (int32_t i = 0; i < 2; ++i) {
    char16_t out[261] = {0};
    ASSERT_EQ(winExtractBundleItem(f, i, out), 1);
    EXPECT_TRUE(kvtest::ReadFile(kvos::ToUtf8(out)) == want[i]) << i;
    std::remove(kvos::ToUtf8(out).c_str());
  }
  gxClose(f);
  // A bundle never replaces one of its own documents, nor takes a file
  // that is no design document.
  const Bytes before = kvtest::ReadFile(dir_ + "/one.kvd");
  const char16_t* self[] = {one.c_str(), two.c_str()};
  EXPECT_EQ(winWriteBundle(one.c_str(), self, 2), 0);
  EXPECT_TRUE(kvtest::ReadFile(dir_ + "/one.kvd") == before);
  const std::u16string text = Write("notes.txt", "plain words, no document");
  const char16_t* wrong[] = {text.c_str()};
  EXPECT_EQ(winWriteBundle(kvos::ToUtf16(dir_ + "/wrong.kvb").c_str(), wrong, 1), 0);
}

TEST_F(BundleFile, ExtractionNeverWritesOverTheBundleOrThroughALink) {
  const std::vector<Bytes> docs = {Doc('a', 20), Doc('b', 8)};
  const Bytes bytes = Bundle(2, docs);
  const std::u16string path = Write("own.kvb", bytes);
  const Bytes keep = "a file the link names";
  const std::string other = dir_ + "/other.txt", link = dir_ + "/link.kvd";
  ASSERT_TRUE(kvtest::WriteFile(other, keep));
  ASSERT_EQ(symlink(other.c_str(), link.c_str()), 0);
  GXFILE f = gxOpen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  for (const std::u16string& target : {path, kvos::ToUtf16(link)}) {
    char16_t named[261] = {0};
    std::copy(target.begin(), target.end(), named);
    EXPECT_EQ(winExtractBundleItem(f, 1, named), 0) << kvos::ToUtf8(target);
  }
  gxClose(f);
  EXPECT_TRUE(kvtest::ReadFile(dir_ + "/own.kvb") == bytes);
  EXPECT_TRUE(kvtest::ReadFile(other) == keep);
}

class BundleWindows : public NewDocWindowTest {
 protected:
  BundleWindows() : NewDocWindowTest(u"KVBUNDLETEST", u"#2001,0") {}
  int32_t Boards() {
    int32_t n = 0;
    for (DOCWINSTR* r = winNextDocWin(nullptr); r; r = winNextDocWin(r)) ++n;
    return n;
  }
};

TEST_F(BundleWindows, OpensADamagedBundleInNoWindowAndLeavesNoTemporaryFile) {
  const std::string dir = kvtest::NewTempDir("bundlewin");
  const Bytes summer = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
  // The temporary files of this run, in the folder where the opener makes
  // its own.
  char16_t probe[261] = {0};
  ASSERT_TRUE(gxGetTempFileName(nullptr, 261, probe));
  std::remove(kvos::ToUtf8(probe).c_str());
  const std::string temp = kvos::ToUtf8(probe).substr(0, kvos::ToUtf8(probe).rfind('/'));
  const auto temporaries = [&temp] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(temp))
      if (e.path().extension() == ".tmp") names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> left = temporaries();
  // The second document is no loadable document; the count says far more
  // documents than the directory holds.
  Bytes many = Bundle(2, {summer, summer});
  many[14] = many[15] = static_cast<char>(0xFF);
  // The last document cut short: the directory is refused as a whole
  // before the documents ahead of it are opened.
  const Bytes whole = Bundle(2, {summer, summer, summer});
  const Bytes late = whole.substr(0, whole.size() - 10);
  const struct {
    const char* name;
    Bytes bytes;
    const char* why;
  } cases[] = {
      {"damaged.kvb", Bundle(2, {summer, Doc('q', 64)}), "document 2 of "},
      {"many.kvb", many, "is no bundle of documents"},
      {"late.kvb", late, "document 3 of "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(kvtest::WriteFile(dir + "/" + c.name, c.bytes));
    const int32_t before = Boards();
    testing::internal::CaptureStderr();
    EXPECT_EQ(winOpenBundle(kvos::ToUtf16(dir + "/" + c.name).c_str(), nullptr), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    if (std::string(c.name) == "late.kvb") {
      EXPECT_NE(said.find("does not lie in the file"), std::string::npos) << said;
      EXPECT_EQ(said.find("document 1 of"), std::string::npos) << said;
    }
    EXPECT_EQ(Boards(), before);
    EXPECT_EQ(temporaries(), left);
    EXPECT_TRUE(kvtest::ReadFile(dir + "/" + c.name) == c.bytes);
  }
  ASSERT_TRUE(kvtest::WriteFile(dir + "/wrong.kvb", "no bundle at all"));
  EXPECT_EQ(winOpenBundle(kvos::ToUtf16(dir + "/wrong.kvb").c_str(), nullptr), 0);
}

// A bundle of two projects on the disc sheet, one design and three: with
// the common stock set to that sheet both are merged into one new window
// whose disc block holds three designs, and no temporary file is left;
// with a common stock that has no disc part (the jewel-case sheet) each
// project opens in a window of its own, untitled, with its own designs.
TEST_F(BundleWindows, MergesOnTheCommonStockOrOpensEachDocumentInItsOwnWindow) {
  const std::string dir = kvtest::NewTempDir("bundleopen");
  LAYOUTSETSTR* set = record_->layoutSet;
  const auto save = [&](const std::string& path) {
    std::u16string name = kvos::ToUtf16(path);
    name.resize(GX_MAX_PATH);
    return winSaveDocument(view_, HWND(), name.data(), 0, 1);
  };
  ASSERT_EQ(mfBlock(set, 0, 0)->designCount, 1);
  ASSERT_EQ(save(dir + "/one.kvd"), 1);
  ASSERT_TRUE(mfInsertDesignRows(set, nullptr, 0, 0, 1, 2, 0));
  ASSERT_EQ(mfBlock(set, 0, 0)->designCount, 3);
  ASSERT_EQ(save(dir + "/three.kvd"), 1);
  const std::u16string one = kvos::ToUtf16(dir + "/one.kvd"), three = kvos::ToUtf16(dir + "/three.kvd");
  const std::u16string bundle = kvos::ToUtf16(dir + "/both.kvb");
  const char16_t* files[] = {one.c_str(), three.c_str()};
  ASSERT_EQ(winWriteBundle(bundle.c_str(), files, 2), 1);
  char16_t probe[261] = {0};
  ASSERT_TRUE(gxGetTempFileName(nullptr, 261, probe));
  std::remove(kvos::ToUtf8(probe).c_str());
  const std::string temp = kvos::ToUtf8(probe).substr(0, kvos::ToUtf8(probe).rfind('/'));
  const auto temporaries = [&temp] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(temp))
      if (e.path().extension() == ".tmp") names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  // The design counts of the windows other than the fixture's.
  const auto others = [this] {
    std::vector<int32_t> counts;
    for (DOCWINSTR* r = winNextDocWin(nullptr); r; r = winNextDocWin(r))
      if (r != record_ && r->layoutSet) counts.push_back(mfBlock(r->layoutSet, 0, 0)->designCount);
    std::sort(counts.begin(), counts.end());
    return counts;
  };
  const auto close = [this] {
    std::vector<HWND> boards;
    for (DOCWINSTR* r = winNextDocWin(nullptr); r; r = winNextDocWin(r))
      if (r != record_) boards.push_back(r->boardWindow);
    for (HWND b : boards) {
      if (DOCWINSTR* r = winGetDocWin(b); r && r->document) r->document->modified = 0;
      SendMessage(b, WM_CLOSE, 0, 0);
    }
    gxPump();
  };
  const std::vector<std::string> left = temporaries();
  ASSERT_TRUE(gxWriteCfgString(u"BCPlumerix", u"ImportPlaylistDirectTemp", u"#2001,0"));
  EXPECT_EQ(winOpenBundle(bundle.c_str(), nullptr), 1);
  EXPECT_EQ(others(), (std::vector<int32_t>{3}));
  EXPECT_EQ(temporaries(), left);
  close();
  ASSERT_TRUE(gxWriteCfgString(u"BCPlumerix", u"ImportPlaylistDirectTemp",
                               sampleproject::ShippedRef("KV-JC-A4").c_str()));
  EXPECT_EQ(winOpenBundle(bundle.c_str(), nullptr), 1);
  EXPECT_EQ(others(), (std::vector<int32_t>{1, 3}));
  for (DOCWINSTR* r = winNextDocWin(nullptr); r; r = winNextDocWin(r))
    if (r != record_ && r->document) {
      EXPECT_EQ(r->document->path[0], 0) << "an untitled copy";
    }
  close();
}

// A mail program of the test's own on the search path: it keeps the
// arguments it was given and a copy of the attachment.
class MailWindow : public NewDocWindowTest {
 protected:
  MailWindow() : NewDocWindowTest(u"KVMAILTEST", u"#2001,0") {}
  void SetUp() override {
    NewDocWindowTest::SetUp();
    dir_ = kvtest::NewTempDir("mail");
    const char* path = std::getenv("PATH");
    path_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    NewDocWindowTest::TearDown();
  }
  void InstallMailProgram(int exitCode = 0) {
    const std::string script = dir_ + "/bin/xdg-email";
    mkdir((dir_ + "/bin").c_str(), 0700);
    ASSERT_TRUE(kvtest::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir_ +
                                              "/args\"\nfor a; do last=\"$a\"; done\ncp \"$last\" \"" + dir_ +
                                              "/sent\"\nexit " + std::to_string(exitCode) + "\n"));
    chmod(script.c_str(), 0700);
    setenv("PATH", (dir_ + "/bin:" + path_).c_str(), 1);
  }
  std::string dir_, path_;
};

TEST_F(MailWindow, SendsACopyOfAnUntitledDocumentAndKeepsItForTheMailProgram) {
  InstallMailProgram();
  EXPECT_EQ(gxMailEnabled(), 1);
  record_->document->modified = 1;
  EXPECT_EQ(winMailDocument(record_->layoutSet, record_->document, view_), 1);
  EXPECT_EQ(record_->document->modified, 1);
  record_->document->modified = 0;  // closed without the save question
  const Bytes sent = kvtest::ReadFile(dir_ + "/sent");
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(sent.substr(0, 4), Bytes("\x42\x43\x00\xFF", 4));
  // xdg-email --subject NAME --attach PATH: the name is "~px", four hex
  // digits and the document extension.
  const Bytes args = kvtest::ReadFile(dir_ + "/args");
  const size_t cut = args.find('\n'), second = args.find('\n', cut + 1), third = args.find('\n', second + 1);
  ASSERT_NE(third, std::string::npos) << args;
  EXPECT_EQ(args.substr(0, cut), "--subject");
  const std::string name = args.substr(cut + 1, second - cut - 1);
  ASSERT_EQ(name.size(), 11u) << name;
  EXPECT_EQ(name.substr(0, 3), "~px");
  EXPECT_EQ(name.substr(7), ".kvd");
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 3), 7u) << name;
  // The mail program may read the attachment long after its hand-off
  // returned, after the designer has ended: the copy lies in a folder of
  // its own inside the user's private mail folder, which the designer does
  // not empty when it ends; a later start sweeps copies older than a day.
  const std::string copy = args.substr(third + 1, args.find('\n', third + 1) - third - 1);
  const std::string mail = std::string(std::getenv("XDG_CACHE_HOME")) + "/korvaline/mail/";
  ASSERT_EQ(copy.rfind(mail, 0), 0u) << copy;
  EXPECT_EQ(copy.substr(copy.rfind('/') + 1), name);
  struct stat st {};
  ASSERT_EQ(stat(mail.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(kvtest::ReadFile(copy), sent);
  const int64_t now = static_cast<int64_t>(time(nullptr));
  winSweepMailCopies(now, 24 * 60 * 60);
  EXPECT_EQ(stat(copy.c_str(), &st), 0) << "swept while the mail program may still read it";
  winSweepMailCopies(now + 2 * 24 * 60 * 60, 24 * 60 * 60);
  EXPECT_NE(stat(copy.c_str(), &st), 0) << copy;
  EXPECT_NE(stat(copy.substr(0, copy.rfind('/')).c_str(), &st), 0) << "its folder goes with it";
  EXPECT_EQ(stat(mail.c_str(), &st), 0);
}

TEST_F(MailWindow, ACopyTheMailProgramRefusedIsRemovedAtOnce) {
  InstallMailProgram(1);
  EXPECT_EQ(winMailDocument(record_->layoutSet, record_->document, view_), 0);
  const Bytes args = kvtest::ReadFile(dir_ + "/args");
  const size_t last = args.rfind('\n', args.size() - 2);
  ASSERT_NE(last, std::string::npos) << args;
  const std::string copy = args.substr(last + 1, args.size() - last - 2);
  struct stat st {};
  EXPECT_NE(stat(copy.c_str(), &st), 0) << copy;
  EXPECT_EQ(stat((dir_ + "/sent").c_str(), &st), 0);
}

TEST_F(MailWindow, SaysSoWhenNoMailProgramIsInstalled) {
  setenv("PATH", (dir_ + "/empty").c_str(), 1);
  EXPECT_EQ(gxMailEnabled(), 0);
  gxScriptAdd("box * -> 1");
  EXPECT_EQ(winMailDocument(record_->layoutSet, record_->document, view_), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
}

}  // namespace
