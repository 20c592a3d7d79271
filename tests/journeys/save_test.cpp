// Saving as a user does: the sample project opened, edited and saved twice
// (the Save command's own function), then closed and opened again; saves
// through a symbolic link and a hard link, into a read-only folder, onto a
// full disk and killed half way; documents that open must also save. What
// the files hold is read from the bytes on disk at the offsets their
// directories give, against records built here from the format's tables.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxmemman/compress.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "text/layout.h"
#include "text/textstore.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using Bytes = std::string;
namespace fs = std::filesystem;

// The picture the user inserts: a 3 x 2 PNG image.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12,
    0x16, 0xF1, 0x4D, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
    0xCF, 0xC0, 0x00, 0x41, 0x0C, 0x70, 0x16, 0x00, 0x41, 0xD2, 0x05, 0xFB, 0x87, 0xF0, 0xB9,
    0x48, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

uint16_t U16(const Bytes& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }
void Put16(Bytes* b, uint16_t v) {
  b->push_back(static_cast<char>(v & 0xFF));
  b->push_back(static_cast<char>(v >> 8));
}
void Put32(Bytes* b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v));
  Put16(b, static_cast<uint16_t>(v >> 16));
}

struct Entry {
  uint16_t type, length;
  uint32_t offset;
};

// The file's directory, after checking its head: magic 0xFF004342, kind
// 18, version 8.94 in the head and in the version header, UTF-16 text,
// the entries from offset 24, every section inside the file.
std::vector<Entry> FileDirectory(const Bytes& f) {
  std::vector<Entry> out;
  EXPECT_GE(f.size(), 368u);
  if (f.size() < 368) return out;
  EXPECT_EQ(U32(f, 0), 0xFF004342u);
  EXPECT_EQ(U16(f, 4), 12);
  EXPECT_EQ(U16(f, 6), 18);
  EXPECT_EQ(U16(f, 8), 94);
  EXPECT_EQ(U16(f, 10), 8);
  EXPECT_EQ(U16(f, 12), 8);
  EXPECT_EQ(U16(f, 14), 94);
  EXPECT_EQ(U16(f, 18), 1);
  const uint16_t n = U16(f, 16);
  EXPECT_LE(n, 43);
  for (uint16_t i = 0; i < n && i < 43; ++i) {
    const size_t at = 24 + 8u * i;
    out.push_back(Entry{U16(f, at), U16(f, at + 2), U32(f, at + 4)});
    EXPECT_LT(out.back().offset, f.size());
  }
  return out;
}

// The body's record directory (the body head: magic 0x3141592D, version
// 8.3, UTF-16 strings; the entries from 16 bytes into the body).
std::vector<Entry> BodyDirectory(const Bytes& f, const std::vector<Entry>& dir) {
  std::vector<Entry> out;
  for (const Entry& e : dir) {
    if (e.type != 11) continue;
    const size_t b = e.offset;
    EXPECT_EQ(U32(f, b), 0x3141592Du);
    EXPECT_EQ(U16(f, b + 4), 8);
    EXPECT_EQ(U16(f, b + 6), 3);
    EXPECT_EQ(U16(f, b + 10), 1);
    const uint16_t n = U16(f, b + 8);
    EXPECT_LE(n, 28);
    for (uint16_t i = 0; i < n && i < 28 && b + 16 + 8u * i + 8 <= f.size(); ++i) {
      const size_t at = b + 16 + 8u * i;
      out.push_back(Entry{U16(f, at), U16(f, at + 2), U32(f, at + 4)});
    }
  }
  return out;
}

// Where the record of `type` starts and where the next thing in the file
// (a section or another record) begins.
bool RecordRange(const Bytes& f, uint16_t type, size_t* begin, size_t* end) {
  const std::vector<Entry> dir = FileDirectory(f);
  const std::vector<Entry> body = BodyDirectory(f, dir);
  *begin = 0;
  for (const Entry& e : body)
    if (e.type == type && e.offset) *begin = e.offset;
  if (!*begin) return false;
  *end = f.size();
  for (const std::vector<Entry>* list : {&dir, &body})
    for (const Entry& e : *list)
      if (e.offset > *begin && e.offset < *end) *end = e.offset;
  return true;
}

// The on-disk paragraph of a text the user typed and the layout placed,
// with r runs: flags 0x0400 (the frame's design wraps its text inside the
// label's shape, so wrapping shaped the lines; the layout took the change
// marks, writing clears the others), length, run count, paragraph format
// 0, section format 0, the two stored values 0, then the text without
// terminator.
Bytes ParagraphRecord(const std::u16string& text, uint16_t runs) {
  Bytes b;
  Put16(&b, 0x0400);
  Put16(&b, static_cast<uint16_t>(text.size()));
  Put16(&b, runs);
  Put16(&b, 0);
  Put16(&b, 0);
  Put16(&b, 0);
  Put16(&b, 0);
  for (char16_t c : text) Put16(&b, c);
  return b;
}

// Finds the paragraph record of `text` in the pages record (the frames'
// texts are stored inside their objects there) and checks it byte for byte.
void ExpectParagraphInPages(const Bytes& f, const std::u16string& text) {
  size_t begin = 0, end = 0;
  ASSERT_TRUE(RecordRange(f, 11, &begin, &end));
  Bytes units;
  for (char16_t c : text) Put16(&units, c);
  const size_t at = f.find(units, begin);
  ASSERT_NE(at, Bytes::npos) << "the text is not in the file";
  ASSERT_LT(at, end) << "the text lies outside the pages record";
  ASSERT_GE(at, begin + 14);
  const size_t head = at - 14;
  const uint16_t runs = U16(f, head + 4);
  EXPECT_GE(runs, 1) << "the text was saved without its lines";
  EXPECT_EQ(f.substr(head, 14 + units.size()), ParagraphRecord(text, runs));
  EXPECT_LE(at + units.size() + 28u * runs, end);
}

// The 106-byte record of the picture the user inserted, from the object
// record's table: margins, border widths and frame border 0; flag word
// 0x1400 (the picture's compression flag and 0x1000); colour indexes 0 and
// 254 (none); values 0; the data length; placement (0, 0, 2400, 1200);
// rotation 0; natural size 3 x 2; second colour value 0x80000000 (none);
// the words after it 0.
Bytes PictureRecord(uint32_t dataLength) {
  Bytes b(56, '\0');
  Put16(&b, 0x1400);
  b.push_back(0);
  b.push_back(0);
  b.push_back(0);
  b.push_back(static_cast<char>(254));
  for (int i = 0; i < 4; ++i) Put16(&b, 0);
  Put32(&b, dataLength);
  for (uint16_t v : {0, 0, 2400, 1200}) Put16(&b, v);
  Put16(&b, 0);  // rotation
  Put16(&b, 0);  // word A
  Put16(&b, 3);
  Put16(&b, 2);
  Put16(&b, 0);  // word B
  Put32(&b, 0x80000000u);
  Put16(&b, 0);  // word C
  Put16(&b, 0);  // word D
  Put16(&b, 0);
  Put16(&b, 0);
  Put16(&b, 0);
  return b;
}

// Finds the inserted picture's record in the pages record, checks it, and
// checks that the data behind it is the PNG file, compressed.
void ExpectPictureInPages(const Bytes& f) {
  size_t begin = 0, end = 0;
  ASSERT_TRUE(RecordRange(f, 11, &begin, &end));
  const Bytes tail = PictureRecord(0).substr(74);
  size_t found = Bytes::npos;
  for (size_t at = begin; at + 106 <= end; ++at)
    if (f.compare(at + 74, tail.size(), tail) == 0 && U16(f, at + 56) == 0x1400) {
      EXPECT_EQ(found, Bytes::npos) << "two records match";
      found = at;
    }
  ASSERT_NE(found, Bytes::npos) << "no picture record of the inserted picture";
  const uint32_t length = U32(f, found + 70);
  EXPECT_EQ(f.substr(found, 106), PictureRecord(length));
  ASSERT_LE(found + 106 + length, end);
  std::vector<unsigned char> plain(4096);
  uint32_t size = static_cast<uint32_t>(plain.size());
  ASSERT_EQ(gxDeCompressMem(f.data() + found + 106, length, plain.data(), &size), 1);
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(plain.data()), size),
            Bytes(reinterpret_cast<const char*>(kPng), sizeof kPng));
}

std::set<std::string> FolderFiles(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The text frame whose first paragraph begins with `start`.
TEXTFRAMESTR* FrameStarting(DOCUMENTSTR* d, const std::u16string& start) {
  for (int32_t p = 0; p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME) continue;
      auto* frame = static_cast<TEXTFRAMESTR*>(o);
      const PARAGRAPHSTR* para = frame->store ? frame->store->first : nullptr;
      if (para && para->text && std::u16string(para->text, para->length).rfind(start, 0) == 0) return frame;
    }
  return nullptr;
}

// The user replaces the frame's first paragraph by `text`: the new
// paragraph takes the old one's place in the chain and the frame's text
// waits to be laid out.
bool Retype(DOCUMENTSTR* d, TEXTFRAMESTR* frame, const std::u16string& text) {
  TEXTSTORESTR* s = frame->store;
  PARAGRAPHSTR* old = s->first;
  PARAGRAPHSTR* p = docNewParagraph(d, static_cast<uint32_t>(text.size()), 1);
  if (!p) return false;
  std::memcpy(p->text, text.data(), text.size() * sizeof(char16_t));
  p->next = old->next;
  if (p->next) p->next->previous = p;
  s->first = p;
  for (uint16_t i = 0; i < s->entryCount; ++i)
    if (s->layout[i].paragraph == old) txtSetEntryParagraph(&s->layout[i], p);
  old->next = nullptr;
  docFreeParagraph(d, old, 0);
  // Laid out again from the top.
  txtInvalidateFrom(s, nullptr, 0);
  d->modified = 1;
  return true;
}

// The user inserts the picture file `png` into page 0, kept in the document.
bool InsertPicture(DOCUMENTSTR* d, const std::u16string& png) {
  auto* picture = static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE));
  if (!picture) return false;
  picture->picture = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
  if (!picture->picture) return false;
  gxSetPictureName(picture->picture, png.c_str(), 0, 0, 0);
  if (gxLoadPicture(nullptr, picture->picture) != 0) return false;
  picture->colour2 = 254;
  picture->picture->colour2 = 0x80000000u;
  picture->flags = 0x3800;
  picture->pictureX = picture->pictureY = 0;
  picture->pictureWidth = 2400;
  picture->pictureHeight = 1200;
  picture->x = 600;
  picture->y = 600;
  picture->width = 2400;
  picture->height = 1200;
  objLinkPicture(d, picture);
  OBJECTSTR* last = d->pages[0].firstObject;
  while (last && last->next) last = last->next;
  if (objLinkToPage(d, picture, last, 0, 0) != 1) return false;
  d->modified = 1;
  return true;
}

// Every picture of the document (objects and design rows) decodes.
int32_t DecodeAllPictures(DOCUMENTSTR* d) {
  int32_t decoded = 0;
  for (PICTURESTR* p = d->pictures; p; p = p->nextPicture) {
    if (!(p->flags & 0x2000)) continue;  // linked files are the user's own
    GXPICSTR copy = *p->picture;
    copy.loaded = 0;
    EXPECT_EQ(gxLoadPicture(nullptr, &copy), 0) << kvos::ToUtf8(copy.fileName) << " at " << copy.dataPosition;
    EXPECT_EQ(copy.naturalWidth, 3);
    EXPECT_EQ(copy.naturalHeight, 2);
    ++decoded;
  }
  LAYOUTSETSTR* set = d->layoutSet;
  for (int32_t n = 0; set && n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b)
      for (int32_t r = 0; mfBlock(set, n, b) && r < mfBlock(set, n, b)->designCount; ++r)
        for (const LABELSIDESTR& side : mfBlock(set, n, b)->rows[r].sides)
          if ((side.flags & MFSIDE_PICTURE) && side.picture.dataPosition) {
            GXPICSTR copy = side.picture;
            copy.loaded = 0;
            EXPECT_EQ(gxLoadPicture(nullptr, &copy), 0) << "row picture at " << copy.dataPosition;
            ++decoded;
          }
  return decoded;
}

// Runs a program of the build with arguments; its exit status.
int RunProgram(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

class SaveJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    winInstallStoreUi();
    gxScriptClear();
    dir_ = kvtest::NewTempDir("save");
    sample_ = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
    ASSERT_FALSE(sample_.empty());
    png_ = dir_ + "/photo.png";
    ASSERT_TRUE(kvtest::WriteFile(png_, Bytes(reinterpret_cast<const char*>(kPng), sizeof kPng)));
  }
  void TearDown() override {
    for (VIEWSTR* v : views_) winFreeLoadedDocument(v);
  }
  VIEWSTR* Open(const std::string& path) {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(path).c_str());
    if (v) views_.push_back(v);
    return v;
  }
  void Close(VIEWSTR* v) {
    for (auto it = views_.begin(); it != views_.end(); ++it)
      if (*it == v) {
        views_.erase(it);
        break;
      }
    winFreeLoadedDocument(v);
  }
  // The designer's Save command: the document's own name, no dialog.
  static int32_t Save(VIEWSTR* v) { return winSaveDocument(v, nullptr, nullptr, 0, 1); }
  // A copy of the sample in `folder` as `name`, opened.
  std::string PlaceSample(const std::string& folder, const std::string& name = "summer.kvd") {
    fs::create_directories(folder);
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(kvtest::WriteFile(path, sample_));
    return path;
  }
  std::string dir_, png_;
  Bytes sample_;
  std::vector<VIEWSTR*> views_;
};

// Open, change a text, insert a picture, save, change again, save again,
// close, open: the user's text and picture are there, every picture
// decodes, and the records on disk are those of the format.
TEST_F(SaveJourney, EditSaveEditSaveReopen) {
  const std::string folder = dir_ + "/work";
  const std::string path = PlaceSample(folder);
  VIEWSTR* v = Open(path);
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  TEXTFRAMESTR* title = FrameStarting(d, u"Summer");
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(Retype(d, title, u"Summer Mix, volume three"));
  ASSERT_TRUE(InsertPicture(d, kvos::ToUtf16(png_)));
  ASSERT_EQ(Save(v), 1);
  EXPECT_EQ(d->modified, 0);
  ExpectParagraphInPages(kvtest::ReadFile(path), u"Summer Mix, volume three");
  ExpectPictureInPages(kvtest::ReadFile(path));
  // The picture file the user inserted may go: the document holds it.
  ASSERT_EQ(std::remove(png_.c_str()), 0);
  // The open document reads its pictures from the file just written.
  EXPECT_GE(DecodeAllPictures(d), 2);
  title = FrameStarting(d, u"Summer");
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(Retype(d, title, u"Summer Mix, volume four"));
  ASSERT_EQ(Save(v), 1) << "the second save failed";
  EXPECT_GE(DecodeAllPictures(d), 2);
  Close(v);
  EXPECT_EQ(FolderFiles(folder), std::set<std::string>{"summer.kvd"});

  const Bytes saved = kvtest::ReadFile(path);
  ExpectParagraphInPages(saved, u"Summer Mix, volume four");
  ExpectPictureInPages(saved);
  Bytes three;
  for (char16_t c : std::u16string(u"volume three")) Put16(&three, c);
  EXPECT_EQ(saved.find(three), Bytes::npos);
  VIEWSTR* again = Open(path);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(FrameStarting(again->document, u"Summer Mix, volume four"), nullptr);
  EXPECT_GE(DecodeAllPictures(again->document), 2);
  int32_t objects = 0;
  for (OBJECTSTR* o = again->document->pages[0].firstObject; o; o = o->next) ++objects;
  EXPECT_EQ(objects, 13);  // the sample's twelve and the inserted picture
  // The project tool opens the saved file and saves it again.
  EXPECT_EQ(RunProgram({Bin("kvproject"), path, folder + "/copy.kvd"}), 0);
}

// The packed bitmap of the saved preview (section 32: u32 bitmap size,
// u32 compressed size, the bitmap in zlib form); empty when there is none.
Bytes Preview(const Bytes& f) {
  for (const Entry& e : FileDirectory(f)) {
    if (e.type != 32 || e.offset + 8 > f.size()) continue;
    const uint32_t size = U32(f, e.offset), packed = U32(f, e.offset + 4);
    if (size > 64u << 20 || e.offset + 8 + packed > f.size()) return {};
    Bytes out(size, '\0');
    uint32_t got = size;
    if (gxDeCompressMem(f.data() + e.offset + 8, packed, out.data(), &got) != 1 || got != size) return {};
    return out;
  }
  return {};
}

// Pixels (40-byte header, 24-bit rows) in which two previews differ.
int64_t Differing(const Bytes& a, const Bytes& b) {
  int64_t n = 0;
  for (size_t at = 40; at + 3 <= a.size() && at + 3 <= b.size(); at += 3)
    if (a.compare(at, 3, b, at, 3) != 0) ++n;
  return n;
}

// A text the user typed is laid out before the file is written: the saved
// paragraph has its lines, and the saved preview shows the text (the
// previews with the title typed and with the title emptied differ).
TEST_F(SaveJourney, SaveLaysOutTheDocumentFirst) {
  const std::string path = PlaceSample(dir_ + "/layout");
  VIEWSTR* v = Open(path);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(Retype(v->document, FrameStarting(v->document, u"Summer"), u"Summer Mix, volume three"));
  ASSERT_EQ(Save(v), 1);
  const Bytes typed = kvtest::ReadFile(path);
  ExpectParagraphInPages(typed, u"Summer Mix, volume three");
  EXPECT_EQ(v->document->waitingStore, nullptr) << "text still waits for layout after the save";
  TEXTFRAMESTR* title = FrameStarting(v->document, u"Summer");
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(Retype(v->document, title, u""));
  ASSERT_EQ(Save(v), 1);
  const Bytes withText = Preview(typed), without = Preview(kvtest::ReadFile(path));
  ASSERT_FALSE(withText.empty());
  ASSERT_EQ(withText.size(), without.size());
  // The title is 24 characters of 16.6 points on a 12 cm disc drawn in
  // 1024 pixels: hundreds of pixels of ink at the least.
  EXPECT_GT(Differing(withText, without), 200) << "the preview does not show the typed title";
}

// Save through a symbolic link writes the file the link names and keeps
// the link; a hard-linked document is replaced under the name saved only.
TEST_F(SaveJourney, SymbolicAndHardLinks) {
  const std::string real = PlaceSample(dir_ + "/real");
  const std::string links = dir_ + "/links";
  fs::create_directories(links);
  const std::string link = links + "/summer.kvd";
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  {
    VIEWSTR* v = Open(link);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(Retype(v->document, FrameStarting(v->document, u"Summer"), u"Through the link"));
    ASSERT_EQ(Save(v), 1);
    ASSERT_TRUE(Retype(v->document, FrameStarting(v->document, u"Through"), u"Through the link again"));
    ASSERT_EQ(Save(v), 1);
    Close(v);
  }
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  ExpectParagraphInPages(kvtest::ReadFile(real), u"Through the link again");
  EXPECT_EQ(FolderFiles(links), std::set<std::string>{"summer.kvd"});
  EXPECT_EQ(FolderFiles(dir_ + "/real"), std::set<std::string>{"summer.kvd"});

  // Hard links: the name saved gets the new file; the other name keeps
  // the previous version, complete, as a file of its own.
  const std::string first = PlaceSample(dir_ + "/hard", "a.kvd");
  const std::string second = dir_ + "/hard/b.kvd";
  ASSERT_EQ(::link(first.c_str(), second.c_str()), 0);
  VIEWSTR* v = Open(first);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(Retype(v->document, FrameStarting(v->document, u"Summer"), u"Saved as a"));
  ASSERT_EQ(Save(v), 1);
  Close(v);
  ExpectParagraphInPages(kvtest::ReadFile(first), u"Saved as a");
  EXPECT_EQ(kvtest::ReadFile(second), sample_);
  EXPECT_EQ(FolderFiles(dir_ + "/hard"), (std::set<std::string>{"a.kvd", "b.kvd"}));
}

// Saves that cannot finish: into a read-only folder (a user without the
// right to write there), onto a full disk (the file-size limit of the
// child that saves), and killed half way (the limit's signal ends the
// child during its write). The user's file stays the last complete
// version; nothing stays beside it once the document is saved or opened
// again.
TEST_F(SaveJourney, SavesThatCannotFinish) {
  enum Way { kReadOnlyFolder, kFullDisk, kKilled };
  struct Case {
    const char* name;
    Way way;
  } cases[] = {{"read-only folder", kReadOnlyFolder}, {"full disk", kFullDisk}, {"killed half way", kKilled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir_ + "/" + std::to_string(&c - cases);
    const std::string path = PlaceSample(folder);
    VIEWSTR* v = Open(path);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(Retype(v->document, FrameStarting(v->document, u"Summer"), u"Never saved"));
    if (c.way == kReadOnlyFolder) {
      ASSERT_EQ(chmod(path.c_str(), 0666), 0);
      ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
      for (std::string up = folder; up.size() > 1; up = up.substr(0, up.rfind('/')))
        chmod(up.c_str(), 0755);
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (c.way == kReadOnlyFolder && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      if (c.way != kReadOnlyFolder) {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        // Past 4 KB a write fails (full disk) or the process ends (killed).
        const rlimit size{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &size);
        if (c.way == kFullDisk) signal(SIGXFSZ, SIG_IGN);
        else signal(SIGXFSZ, SIG_DFL);
      }
      _exit(Save(v) == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (c.way == kKilled) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 1) << "the save reported success";
    }
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(kvtest::ReadFile(path), sample_) << "the user's file changed";
    if (c.way == kKilled) {
      // The killed save left its file; the next open removes it.
      EXPECT_EQ(FolderFiles(folder).size(), 2u);
      VIEWSTR* again = Open(path);
      ASSERT_NE(again, nullptr);
      Close(again);
    }
    EXPECT_EQ(FolderFiles(folder), std::set<std::string>{"summer.kvd"});
    // With room and rights back, the save goes through.
    EXPECT_EQ(Save(v), 1);
    ExpectParagraphInPages(kvtest::ReadFile(path), u"Never saved");
    EXPECT_EQ(FolderFiles(folder), std::set<std::string>{"summer.kvd"});
    Close(v);
  }
}

// What a killed save leaves is removed by the next save or open of the
// same document; a file that a running save holds and files of other
// names or of other documents stay.
TEST_F(SaveJourney, StaleTemporaryFilesAreRemovedAndOthersStay) {
  const std::string folder = dir_ + "/stale";
  const std::string path = PlaceSample(folder);
  const std::set<std::string> others{"summer.kvd",
                                     ".other.kvd.save-0000ABCD0001.tmp",
                                     ".summer.kvd.save-notours.tmp",
                                     "bcd12345678.tmp",
                                     ".summer.kvd.save-0000ABCD0002.tmp.bak",
                                     "held"};
  for (const char* when : {"open", "save"}) {
    SCOPED_TRACE(when);
    for (const std::string& name : others)
      if (name != "summer.kvd" && name != "held") {
        ASSERT_TRUE(kvtest::WriteFile(folder + "/" + name, "x"));
      }
    ASSERT_TRUE(kvtest::WriteFile(folder + "/.summer.kvd.save-0000ABCD0003.tmp", Bytes(5000, 'k')));
    ASSERT_TRUE(kvtest::WriteFile(folder + "/.summer.kvd.back-00001234.tmp", "old"));
    // Another save is writing this one: it holds its lock.
    const std::string held = folder + "/.summer.kvd.save-0000ABCD0004.tmp";
    ASSERT_TRUE(kvtest::WriteFile(held, "busy"));
    const int fd = open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The other save runs in its own process.
      VIEWSTR* v = winLoadDocument(kvos::ToUtf16(path).c_str());
      if (!v) _exit(2);
      const int32_t ok = std::string(when) == "open" ? 1 : Save(v);
      _exit(ok == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(fd);
    std::set<std::string> expected;
    for (const std::string& name : others)
      if (name != "held") expected.insert(name);
    expected.insert(".summer.kvd.save-0000ABCD0004.tmp");
    EXPECT_EQ(FolderFiles(folder), expected);
    std::remove(held.c_str());
  }
}

// Documents that open also save, and what is saved opens and saves again:
// the fuzz corpus's documents and the store's own sample, through the
// project tool.
TEST_F(SaveJourney, EveryDocumentThatOpensSaves) {
  const std::string folder = dir_ + "/corpus";
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (const char* name : {"sample", "objects", "named-embedded", "project"}) {
    const std::string to = folder + "/" + name + ".kvd";
    ASSERT_TRUE(kvtest::WriteFile(to, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/fuzz/corpus/document/" + name)));
    files.push_back(to);
  }
  files.push_back(folder + "/store.kvd");
  ASSERT_EQ(RunProgram({Bin("kvdsample"), files.back()}), 0);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_EQ(RunProgram({Bin("kvproject"), file, file + ".1.kvd"}), 0) << "opened but not saved";
    ASSERT_EQ(RunProgram({Bin("kvproject"), file + ".1.kvd", file + ".2.kvd"}), 0) << "the saved file does not open";
    // Saved in place under its own name, with the designer's Save.
    VIEWSTR* v = Open(file);
    ASSERT_NE(v, nullptr);
    v->document->modified = 1;
    LAYOUTSETSTR* layouts = v->document->layoutSet;
    EXPECT_EQ(Save(v), 1);
    // The open document keeps what it had (a file without layouts has none).
    EXPECT_EQ(v->document->layoutSet, layouts);
    Close(v);
    EXPECT_NE(Open(file), nullptr);
  }
}

}  // namespace

// A table inserted into the title frame with the editing tool and typed
// into is saved by the tool, opened and saved again twice: every save
// succeeds, each save after reopening is byte for byte the first save (the
// cells' areas and their paragraphs are stored as the session that made
// them left them, not as a half-done layout of the reopened document), and
// the reopened document, laid out in full, holds the table with its rows,
// cells and text. A small table, one whose first cell's text wraps (its row
// grows while typed into), and 1,000 rows, the most the new-table dialog
// allows.
TEST_F(SaveJourney, AThousandRowTableSavesAndReopens) {
  struct Case {
    const char* name;
    int32_t rows;
    const char* typed;
  };
  const Case cases[] = {
      {"small", 10, "First"},
      {"wrapped", 10, "First words that run on well past the width of one cell"},
      {"thousand", 1000, "First"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir_ + "/" + c.name;
    const std::string path = PlaceSample(folder);
    ASSERT_TRUE(kvtest::WriteFile(folder + "/answers.txt",
                                  "dialog 2018: set 0 " + std::to_string(c.rows) + "; set 1 2; ok\n"));
    ASSERT_TRUE(kvtest::WriteFile(folder + "/edit.txt", std::string("key ctrl+end\nkey enter\ncommand 590\ntype ") +
                                                            c.typed + "\nkey tab\ntype Second\n"));
    ASSERT_TRUE(kvtest::WriteFile(folder + "/look.txt", "dump\n"));
    auto run = [&](const std::string& env, const std::string& script) {
      const std::string out = folder + "/kvedit.out";
      const std::string command = env + " '" + Bin("kvedit") + "' '" + path + "' '" + folder + "/" + script + "' '" +
                                  path + "' --frame 1 > '" + out + "' 2>&1";
      const int status = std::system(command.c_str());
      const Bytes said = kvtest::ReadFile(out);
      EXPECT_EQ(status, 0) << std::string(said.begin(), said.end());
      EXPECT_NE(std::string(said.begin(), said.end()).find("saved " + path), std::string::npos);
    };
    run("GX_SCRIPT='" + folder + "/answers.txt'", "edit.txt");
    const Bytes first = kvtest::ReadFile(path);
    run("", "look.txt");
    const Bytes second = kvtest::ReadFile(path);
    ASSERT_EQ(second.size(), first.size()) << "the reopened table saves differently";
    size_t differing = 0, at = 0;
    for (size_t i = 0; i < first.size(); ++i)
      if (first[i] != second[i] && differing++ == 0) at = i;
    EXPECT_EQ(differing, 0u) << "the reopened table saves differently, first at byte " << at;
    run("", "look.txt");
    EXPECT_TRUE(kvtest::ReadFile(path) == second) << "the reopened table saves differently each time";
    for (const Bytes& saved : {first, second}) {
      const std::string copy = folder + "/check.kvd";
      ASSERT_TRUE(kvtest::WriteFile(copy, saved));
      VIEWSTR* v = Open(copy);
      ASSERT_NE(v, nullptr);
      ASSERT_EQ(txtReformatDocument(v->document, v), 1);
      TABLEOBJSTR* table = nullptr;
      for (int32_t p = 0; p < v->document->pageCount && !table; ++p)
        for (OBJECTSTR* o = v->document->pages[p].firstObject; o && !table; o = o->next) {
          if (o->type != OBJ_TEXTFRAME || !static_cast<TEXTFRAMESTR*>(o)->store) continue;
          for (PARAGRAPHSTR* q = static_cast<TEXTFRAMESTR*>(o)->store->first; q && !table; q = q->next)
            if ((q->flags & PF_TABLE) && q->text)
              table = static_cast<TABLEOBJSTR*>(objInlineObject(v->document, q->text));
        }
      ASSERT_NE(table, nullptr);
      ASSERT_NE(table->grid, nullptr);
      EXPECT_EQ(table->grid->rows, c.rows);
      EXPECT_EQ(table->grid->cells, 2 * c.rows);
      if (c.rows == 1000) { EXPECT_GT(table->height, 0x7FFF) << "the height comes from the rows"; }
      auto text = [&](int32_t cell) {
        const TABLECELLSTR& tc = table->grid->cellArray[cell];
        if ((tc.flags & TCF_KIND) != TCF_STORE || !tc.content) return std::u16string();
        const PARAGRAPHSTR* p = static_cast<TEXTSTORESTR*>(tc.content)->first;
        return std::u16string(reinterpret_cast<const char16_t*>(p->text), p->length);
      };
      std::u16string typed;
      for (const char* ch = c.typed; *ch; ++ch) typed += static_cast<char16_t>(*ch);
      EXPECT_TRUE(text(0) == typed);
      EXPECT_TRUE(text(1) == u"Second");
      EXPECT_TRUE(text(2 * c.rows - 1).empty());
      Close(v);
    }
  }
}

// A save refused because an object lies beyond what its record holds says
// so, once, and never that the disk is full; the user's file stays as it
// was and nothing is left beside it. With the object back in range the
// save goes through.
TEST_F(SaveJourney, AnObjectOutOfRangeIsNamedAsTheCause) {
  const std::string folder = dir_ + "/range";
  const std::string path = PlaceSample(folder);
  VIEWSTR* v = Open(path);
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  ASSERT_GT(d->pageCount, 0);
  OBJECTSTR* line = objAllocate(d, OBJ_LINE);
  ASSERT_NE(line, nullptr);
  line->x = 40000;  // beyond the head's 16 bits
  line->width = 100;
  line->page = 0;
  line->next = d->pages[0].firstObject;
  if (line->next) line->next->previous = line;
  d->pages[0].firstObject = line;
  d->modified = 1;
  gxScriptClear();
  gxScriptAdd("box * -> 1");
  gxTraceCapture(true);
  EXPECT_EQ(Save(v), 0);
  const std::vector<std::string> trace = gxTraceLines();
  gxTraceCapture(false);
  gxScriptClear();
  std::string boxes;
  for (const std::string& l : trace)
    if (l.rfind("box ", 0) == 0) boxes += l.substr(0, l.find(' ', 4)) + ";";
  EXPECT_EQ(boxes, "box 2003;");
  EXPECT_EQ(kvtest::ReadFile(path), sample_);
  EXPECT_EQ(FolderFiles(folder), std::set<std::string>{"summer.kvd"});
  line->x = 4000;
  EXPECT_EQ(Save(v), 1);
  Close(v);
}
