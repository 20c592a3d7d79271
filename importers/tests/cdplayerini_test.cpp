// The cdplayer.ini application: which sections are discs, the tree and a
// disc's playlist.
#include "cdplayerini.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fakenotify.h"
#include "kvos/utf.h"

namespace {

std::string S(const char16_t* s) { return s ? kvos::ToUtf8(s) : "(null)"; }

std::string Field(IBcdMM5Unknown* o, bool playlist, const char16_t* name) {
  char16_t buffer[256] = {};
  const bool ok = playlist ? static_cast<IBcdMM5Playlist*>(o)->GetField(name, buffer, 256)
                           : static_cast<IBcdMM5MediaItem*>(o)->GetField(name, buffer, 256);
  return ok ? S(buffer) : "(none)";
}

class CdPlayerIni : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/cdplayer";
    std::system(("mkdir -p '" + folder_ + "'").c_str());
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  void Write(const std::string& text) {
    std::FILE* f = std::fopen((folder_ + "/cdplayer.ini").c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::string folder_;
};

TEST_F(CdPlayerIni, DiscsInTheTreeAndTheirPlaylists) {
  Write("[Settings]\nWindowState=1\n\n"
        "[7A0C2B0E]\nEntryType=1\nartist=Queen\ntitle=Innuendo\ngenre=Rock\nnumtracks=3\n0=Innuendo\n2=Headlong\n"
        "[8B]\nentrytype=1\nartist=\ntitle=No Artist\n"
        "[9C]\nentrytype=0\nartist=Off\ntitle=Disc\n"
        "[AD]\nEntryType=2\nArtist=Band\nTitle=Bare\n");
  FakeNotify notify;
  cdplayerini::Application app(&notify);
  EXPECT_TRUE(app.IsAvailable());
  GXHLIST* tree = gxInitHList(0);
  ASSERT_TRUE(app.FillTree(tree));
  GXHLISTITEM* root = gxGetHListRoot(tree);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(S(root->text), "CDPlayer.ini");
  EXPECT_EQ(root->flags & 1, 1);
  std::vector<std::string> discs;
  for (GXHLISTITEM* i = root->firstChild; i; i = i->nextSibling) discs.push_back(S(i->text));
  EXPECT_EQ(discs, (std::vector<std::string>{"Queen - Innuendo", "Band - Bare"}));
  EXPECT_EQ(notify.progress.back(), 1000);

  IBcdMM5Playlist* playlist = nullptr;
  ASSERT_TRUE(app.GetPlaylist(root->firstChild->data, &playlist, false, 0));
  ASSERT_NE(playlist, nullptr);
  EXPECT_EQ(Field(playlist, true, MM5_FIELD_ARTIST), "Queen");
  EXPECT_EQ(Field(playlist, true, MM5_FIELD_TYPE), "Rock");
  int32_t count = 0;
  playlist->GetCount(&count);
  ASSERT_EQ(count, 3);
  const char* titles[] = {"Innuendo", "", "Headlong"};
  for (int i = 0; i < 3; ++i) {
    IBcdMM5MediaItem* item = nullptr;
    ASSERT_TRUE(playlist->GetItem(i, &item));
    EXPECT_EQ(Field(item, false, MM5_FIELD_TITLE), titles[i]);
    EXPECT_EQ(Field(item, false, MM5_FIELD_ALBUM), "Innuendo");
    item->Release();
  }
  playlist->Release();
  // A disc without track count: its fields and no items.
  ASSERT_TRUE(app.GetPlaylist(root->firstChild->nextSibling->data, &playlist, false, 0));
  playlist->GetCount(&count);
  EXPECT_EQ(count, 0);
  playlist->Release();
  // No data, or data the application did not hand out: no playlist.
  EXPECT_TRUE(app.GetPlaylist(0, &playlist, false, 0));
  EXPECT_EQ(playlist, nullptr);
  gxFreeHList(tree);
}

TEST_F(CdPlayerIni, NoFileOrNoDiscGivesAnEmptyTree) {
  FakeNotify notify;
  cdplayerini::Application app(&notify);
  for (const char* text : {"", "[Settings]\nx=1\n[A]\nentrytype=1\ntitle=t\n"}) {
    Write(text);
    EXPECT_FALSE(app.IsAvailable());
    GXHLIST* tree = gxInitHList(0);
    EXPECT_TRUE(app.FillTree(tree));
    EXPECT_EQ(gxGetHListRoot(tree), nullptr);
    gxFreeHList(tree);
  }
  std::remove((folder_ + "/cdplayer.ini").c_str());
  EXPECT_FALSE(app.IsAvailable());
}

// Lines are read 2047 characters at a time; a longer one goes on as the
// next lines, which hold no "=" here and so set nothing. A file of the
// largest size read that is one such line is read in one pass: a reader
// that looks for the line's end afresh for every piece takes minutes.
TEST(CdPlayerIniText, LongLinesAreCutAndReadOnce) {
  const std::string text = "[Disc]\nartist=" + std::string(2040, 'a') + "\ntrack=" +
                           std::string(cdplayerini::kMaxFileBytes - 5000, 'b') + "\ntitle=T\n0=" + std::string(2047, 'c') +
                           "=d\n";
  const cdplayerini::IniFile ini = cdplayerini::ParseIni(text);
  EXPECT_EQ(S(ini.Value(u"disc", u"artist").c_str()), std::string(255, 'a'));
  EXPECT_EQ(S(ini.Value(u"disc", u"track").c_str()), std::string(255, 'b'));
  EXPECT_EQ(S(ini.Value(u"disc", u"title").c_str()), "T");
  // The "=" past the first 2047 characters starts a key of the line's rest.
  EXPECT_EQ(S(ini.Value(u"disc", u"0").c_str()), std::string(255, 'c'));
  EXPECT_EQ(S(ini.Value(u"disc", u"cc").c_str()), "d");
}

}  // namespace
