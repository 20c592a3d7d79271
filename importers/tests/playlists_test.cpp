// The paths a playlist file names, as the generic importer reads them: a
// PLS list when the "playlist" section gives NumberOfEntries of 1 or more
// (read as the system's INI functions read it: section and key names
// without regard to case, blanks around keys and values dropped, the first
// of a repeated key counts, the number's digits up to the first other
// character), its File keys in the order of their numbers; else an M3U
// list, line by line, trimmed, without empty lines and "#" lines, lines
// longer than 255 characters going on as the next line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kvos/utf.h"
#include "playlists.h"

namespace {

std::vector<std::string> Paths(const std::string& text) {
  std::vector<std::string> out;
  for (const std::u16string& p : generic::genParsePlaylistText(text)) out.emplace_back(p.begin(), p.end());
  return out;
}

TEST(PlaylistText, PlsAndM3uAsTheSystemReadsThem) {
  const std::string longLine(300, 'x');
  const struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> paths;
  } kCases[] = {
      {"pls with a gap", "[playlist]\r\nNumberOfEntries=3\r\nFile1=a.mp3\r\nFile3=c.mp3\r\nTitle1=A\r\n",
       {"a.mp3", "c.mp3"}},
      {"names in any case, numbers out of order", "[PlayList]\nnumberofentries=2\nFILE2=b.mp3\nfile1=a.mp3\n",
       {"a.mp3", "b.mp3"}},
      {"blanks around keys and values", "[playlist]\n  NumberOfEntries = 2 \n File1 =  a b.mp3  \nFile2=b.mp3\n",
       {"a b.mp3", "b.mp3"}},
      {"digits up to the first other character", "[playlist]\nNumberOfEntries=2 entries\nFile1=a\nFile2=b\nFile3=c\n",
       {"a", "b"}},
      {"the first of a repeated key", "[playlist]\nNumberOfEntries=1\nFile1=first\nFile1=second\n", {"first"}},
      {"an empty value names nothing", "[playlist]\nNumberOfEntries=2\nFile1=\nFile2=b\n", {"b"}},
      {"keys of another section do not count",
       "[other]\nNumberOfEntries=1\nFile1=x\n[playlist]\nFile1=a\n",
       {"[other]", "NumberOfEntries=1", "File1=x", "[playlist]", "File1=a"}},
      {"a count of 0 reads as M3U", "[playlist]\nNumberOfEntries=0\nFile1=a.mp3\n",
       {"[playlist]", "NumberOfEntries=0", "File1=a.mp3"}},
      {"a negative count reads as M3U", "[playlist]\nNumberOfEntries=-2\n", {"[playlist]", "NumberOfEntries=-2"}},
      {"m3u comments, blanks and line ends", "#EXTM3U\n\n  a.mp3  \r\n#EXTINF:1,x\n\tsub/b.mp3\n   \nlast",
       {"a.mp3", "sub/b.mp3", "last"}},
      {"a long line goes on as the next", longLine + "\nb\n", {std::string(255, 'x'), std::string(45, 'x'), "b"}},
      {"nothing", "", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Paths(c.text), c.paths);
  }
}

}  // namespace

// A playlist file's lines as paths: relative ones below the list's folder,
// "file:" addresses (a player's export) as the paths they name, escapes
// read as UTF-8 bytes; an address of another host or of bytes that are no
// UTF-8 names nothing.
TEST(PlaylistFile, RelativePathsAndFileAddresses) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/m3u.XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern, list = dir + "/mix.m3u";
  {
    std::ofstream out(list);
    out << "#EXTM3U\nsub/a.mp3\nfile:///music/caf%C3%A9%20b.mp3\nFILE://localhost/music/c.mp3\n"
           "file://server/music/d.mp3\nfile:///music/bad%C3.mp3\nfile:///music/zero%00.mp3\n/abs/e.mp3\n";
  }
  std::vector<std::u16string> paths;
  ASSERT_TRUE(generic::genReadPlaylistFile(std::u16string(list.begin(), list.end()), &paths));
  std::vector<std::string> got;
  for (const std::u16string& p : paths) got.push_back(kvos::ToUtf8(p));
  EXPECT_EQ(got, (std::vector<std::string>{dir + "/sub/a.mp3", "/music/caf\xC3\xA9 b.mp3", "/music/c.mp3", "/abs/e.mp3"}));
  std::filesystem::remove_all(dir);
}
