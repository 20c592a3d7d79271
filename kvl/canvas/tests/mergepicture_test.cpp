// Pictures whose file comes from a merge field: which file a record's value
// names (and which values name none), and a picture that fills its frame
// whatever the proportions of the record's picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "canvas/objservices.h"
#include "canvas/picturecreate.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"
#include "painttest.h"

namespace {

using painttest::Page;

constexpr uint16_t kShowValues = 0x100;  // document flag: merge fields show the record's values

std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }

// A document fixture whose merge field list shows one record: the first
// half of the list holds the record's values, the second the names.
struct Record {
  Record(std::vector<std::u16string> v, std::vector<std::u16string> n) : values(std::move(v)), names(std::move(n)) {}
  std::vector<std::u16string> values, names;
  std::vector<char16_t*> valuePtrs, namePtrs;
  void Attach(DOCUMENTSTR* d) {
    for (auto& v : values) valuePtrs.push_back(v.data());
    for (auto& n : names) namePtrs.push_back(n.data());
    d->fieldNames = valuePtrs.data();
    d->fieldTitles = namePtrs.data();
    d->fieldCount = static_cast<int32_t>(names.size());
    d->flags |= kShowValues;
  }
  static void Detach(DOCUMENTSTR* d) {
    d->fieldNames = d->fieldTitles = nullptr;
    d->fieldCount = 0;
    d->flags &= static_cast<uint16_t>(~kShowValues);
  }
};

void SetPath(char16_t* to, const std::string& path) {
  const std::u16string p = U(path);
  size_t i = 0;
  for (; i < p.size() && i < 260; ++i) to[i] = p[i];
  to[i] = 0;
}

std::string Resolved(DOCUMENTSTR* d, const char16_t* reference) {
  char16_t path[261];
  for (char16_t& c : path) c = u'?';
  objResolveMergePicturePath(d, nullptr, path, reference);
  return kvos::ToUtf8(path);
}

// The file a record's value names: beside the merge file, else beside the
// document, never beside the working folder; nothing (the caller's
// placeholder) for an unknown field, an empty value, the field's name
// still in braces, or a name too long for a path, which is never cut into
// the name of another file.
TEST(MergePicturePath, EachValueNamesItsFileOrNone) {
  Page page("pages 1200 600 100\npara : \n");
  DOCUMENTSTR* d = page.d;
  const std::string dir = kvtest::NewTempDir("mergepath");
  const std::string data = dir + "/data", work = dir + "/work";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(work);
  ASSERT_TRUE(kvtest::WriteFile(data + "/beside.png", "x"));
  ASSERT_TRUE(kvtest::WriteFile(work + "/stray.png", "x"));
  // A file whose path is exactly 260 units long: a value one unit longer,
  // cut at the limit, would name it.
  const std::string longName = dir + "/" + std::string(259 - dir.size(), 'n');
  ASSERT_EQ(longName.size(), 260u);
  ASSERT_TRUE(kvtest::WriteFile(longName, "x"));
  const std::string placeholder = kvos::ToUtf8(gxProgPath()) + kvos::ToUtf8(gxProgName()) + ".mrg";

  // The working folder holds "stray.png": a resolution against it would
  // find it there.
  const std::filesystem::path keptWorkingFolder = std::filesystem::current_path();
  std::filesystem::current_path(work);
  std::u16string keptSource = d->mergeSourceName ? d->mergeSourceName : u"";
  const struct {
    const char* what;
    bool fields;        // the document has a merge field list
    std::string value;  // the "Photo" value of the record shown
    const char16_t* reference;
    std::string document, source;  // the document's and the merge file's paths
    std::string expected;
  } cases[] = {
      {"no merge fields: the placeholder", false, "", u"{Photo}", dir + "/a.kvd", "", placeholder},
      {"an unknown field", true, data + "/beside.png", u"{Portrait}", dir + "/a.kvd", data + "/m.csv", ""},
      {"an empty cell", true, "", u"{Photo}", dir + "/a.kvd", data + "/m.csv", ""},
      {"the field's name in braces", true, "{Photo}", u"{Photo}", dir + "/a.kvd", data + "/m.csv", ""},
      {"an absolute name", true, data + "/beside.png", u"{Photo}", dir + "/a.kvd", "", data + "/beside.png"},
      {"the reference without case", true, data + "/beside.png", u"{pHOTO}", "", "", data + "/beside.png"},
      {"beside the merge file", true, "beside.png", u"{Photo}", dir + "/a.kvd", data + "/m.csv",
       data + "/beside.png"},
      {"not beside the merge file: beside the document", true, "other.png", u"{Photo}", dir + "/a.kvd",
       data + "/m.csv", dir + "/other.png"},
      {"untitled, beside the merge file", true, "beside.png", u"{Photo}", "", data + "/m.csv",
       data + "/beside.png"},
      {"untitled and not beside the merge file", true, "stray.png", u"{Photo}", "", data + "/m.csv", ""},
      {"untitled without a merge file", true, "stray.png", u"{Photo}", "", "", ""},
      {"a merge file named without a folder", true, "stray.png", u"{Photo}", "", "m.csv", ""},
      {"a path of 260 units", true, longName, u"{Photo}", dir + "/a.kvd", "", longName},
      {"a path of 261 units", true, longName + "x", u"{Photo}", dir + "/a.kvd", "", ""},
      {"a relative name too long once joined", true, std::string(250, 'r'), u"{Photo}", dir + "/a.kvd", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Record r{{U(c.value), u"Ada"}, {u"Photo", u"Name"}};
    if (c.fields) r.Attach(d);
    SetPath(d->path, c.document);
    std::u16string source = U(c.source);
    d->mergeSourceName = source.data();
    EXPECT_EQ(Resolved(d, c.reference), c.expected);
    Record::Detach(d);
  }
  d->mergeSourceName = keptSource.data();
  std::filesystem::current_path(keptWorkingFolder);
  d->path[0] = 0;
}

// A name too long for a path is said on standard error while sheets are
// printed (naming the record and the field), and only then.
TEST(MergePicturePath, ANameTooLongIsSaidWhilePrinting) {
  Page page("pages 1200 600 100\npara : \n");
  DOCUMENTSTR* d = page.d;
  SetPath(d->path, "/labels/a.kvd");
  Record r{{U("/labels/" + std::string(300, 'p') + ".png")}, {u"Photo"}};
  r.Attach(d);
  for (const int32_t printing : {0, 1}) {
    SCOPED_TRACE(printing);
    d->printing = printing;
    d->mergeRecord = printing ? 7 : 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Resolved(d, u"{Photo}"), "");
    const std::string said = testing::internal::GetCapturedStderr();
    if (!printing) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find("record 7"), std::string::npos) << said;
      EXPECT_NE(said.find("\"Photo\""), std::string::npos) << said;
      EXPECT_NE(said.find("312 characters"), std::string::npos) << said;
    }
  }
  d->printing = 0;
  Record::Detach(d);
  d->path[0] = 0;
}

// The colours of a test picture: its middle part (the frame's proportions)
// in four quarters with a mark at its centre; red beyond it, where a
// picture cropped to fill the frame is cut off.
constexpr uint32_t kBeyond = 0xFF0000, kMark = 0xFFFFFF;
constexpr uint32_t kQuarters[4] = {0x0000FF, 0x00FF00, 0xFFFF00, 0xFF00FF};  // TL, TR, BL, BR

COLORREF Ref(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

void Fill(HDC dc, const RECT& r, uint32_t rgb) {
  HBRUSH brush = gxCreateSolidBrush(Ref(rgb));
  gxFillRect(dc, &r, brush);
  gxDeleteBrush(brush);
}

// A w x h picture whose middle part is `middle` (pixels), as a PNG file.
bool WritePicture(const std::string& path, uint32_t w, uint32_t h, const RECT& middle) {
  HDC dc = gxGetDIBDC(static_cast<int32_t>(w), static_cast<int32_t>(h));
  if (!dc) return false;
  gxSetMapMode(dc, GX_MM_TEXT);
  Fill(dc, RECT{0, 0, LONG(w), LONG(h)}, kBeyond);
  const LONG cx = (middle.left + middle.right) / 2, cy = (middle.top + middle.bottom) / 2;
  Fill(dc, RECT{middle.left, middle.top, cx, cy}, kQuarters[0]);
  Fill(dc, RECT{cx, middle.top, middle.right, cy}, kQuarters[1]);
  Fill(dc, RECT{middle.left, cy, cx, middle.bottom}, kQuarters[2]);
  Fill(dc, RECT{cx, cy, middle.right, middle.bottom}, kQuarters[3]);
  const LONG mw = (middle.right - middle.left) / 10, mh = (middle.bottom - middle.top) / 10;
  Fill(dc, RECT{cx - mw, cy - mh, cx + mw, cy + mh}, kMark);
  const bool ok = gxSaveDCToPng(dc, path.c_str());
  gxDeleteDC(dc);
  return ok;
}

// A record's picture of another proportion than its frame covers the frame,
// cut equally on both sides of the direction in which it overflows: the
// frame's corners show the middle part's corners and its centre the mark.
TEST(MergePictureFill, TheRecordsPictureCoversTheFrameCroppedAboutItsMiddle) {
  const std::string dir = kvtest::NewTempDir("mergefill");
  const struct {
    const char* what;
    uint32_t w, h;           // the picture
    int32_t frameW, frameH;  // the frame's content
    uint32_t left, top, right, bottom;  // the middle part, in pixels of the picture
    int32_t crops[4];        // left, top, right, bottom
  } cases[] = {
      {"wider than the frame", 80, 40, 400, 400, 20, 0, 60, 40, {2500, 0, 2500, 0}},
      {"taller than the frame", 40, 80, 400, 400, 0, 20, 40, 60, {0, 2500, 0, 2500}},
      // 400 x 40 / 60 = 266 2/3 high at the frame's width: (266 2/3 - 200)
      // x 10000 / 533 1/3 from top and bottom, 5 rows of 40.
      {"wider frame, less wide picture", 60, 40, 400, 200, 0, 5, 60, 35, {0, 1250, 0, 1250}},
      {"the frame's proportions", 80, 40, 400, 200, 0, 0, 80, 40, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir + "/picture" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
    ASSERT_TRUE(WritePicture(file, c.w, c.h, RECT{LONG(c.left), LONG(c.top), LONG(c.right), LONG(c.bottom)}));
    Page page("pages 1200 600 100\npara : \n");
    DOCUMENTSTR* d = page.d;
    SetPath(d->path, dir + "/labels.kvd");
    Record r{{u"picture" + U(std::to_string(c.w) + "x" + std::to_string(c.h)) + u".png"}, {u"Photo"}};
    r.Attach(d);
    auto* p = page.Add<PICTURESTR>(OBJ_PICTURE, 100, 100, c.frameW, c.frameH);
    p->pictureWidth = c.frameW;
    p->pictureHeight = c.frameH;
    p->colour2 = 254;
    p->flags |= 0x8000;   // keeps its proportions
    p->options |= 0x4000;  // fills its frame
    std::u16string reference = u"{Photo}";
    p->mergeName = reference.data();
    auto* gp = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
    *gp = GXPICSTR{};
    p->picture = gp;

    ASSERT_EQ(objRefreshMergePicture(d, p), 1);
    EXPECT_EQ(kvos::ToUtf8(gp->fileName), file);
    EXPECT_EQ(std::vector<int32_t>(gp->crop, gp->crop + 4), std::vector<int32_t>(c.crops, c.crops + 4));
    EXPECT_EQ(p->pictureWidth, c.frameW) << "the frame keeps its size";
    EXPECT_EQ(p->pictureHeight, c.frameH);

    ASSERT_EQ(page.Paint(), PAINT_DONE);
    const int32_t x0 = 100, y0 = 100, x1 = 100 + c.frameW, y1 = 100 + c.frameH;
    const int32_t inX = c.frameW / 8, inY = c.frameH / 8;
    EXPECT_EQ(page.At(x0 + inX, y0 + inY), Ref(kQuarters[0])) << "top left";
    EXPECT_EQ(page.At(x1 - inX, y0 + inY), Ref(kQuarters[1])) << "top right";
    EXPECT_EQ(page.At(x0 + inX, y1 - inY), Ref(kQuarters[2])) << "bottom left";
    EXPECT_EQ(page.At(x1 - inX, y1 - inY), Ref(kQuarters[3])) << "bottom right";
    EXPECT_EQ(page.At((x0 + x1) / 2, (y0 + y1) / 2), Ref(kMark)) << "middle";
    p->mergeName = nullptr;
    Record::Detach(d);
  }
}

// The crops of a picture filling its frame against a model in real numbers:
// the picture scaled by the larger of the two ratios covers the frame, and
// each side is cut by half the overflow, in hundredths of a percent of the
// scaled picture, rounded down and never below 0. Frames of nearly the
// picture's proportions are where rounding the scaled size first would cut
// the wrong way.
TEST(MergePictureFill, CropsMatchAModelOverRandomSizes) {
  const std::string dir = kvtest::NewTempDir("mergefillmodel");
  const uint32_t fresh = std::random_device{}();
  std::printf("fill-the-frame crops: fresh seed %u\n", fresh);
  for (const uint32_t seed : {1u, 64u, fresh}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int picture = 0; picture < 6; ++picture) {
      const int32_t nw = pick(1, 300), nh = pick(1, 300);
      const std::string name = "p" + std::to_string(seed) + "_" + std::to_string(picture) + ".png";
      ASSERT_TRUE(WritePicture(dir + "/" + name, uint32_t(nw), uint32_t(nh), RECT{0, 0, nw, nh}));
      Page page("pages 1200 600 100\npara : \n");
      DOCUMENTSTR* d = page.d;
      SetPath(d->path, dir + "/labels.kvd");
      Record r{{U(name)}, {u"Photo"}};
      r.Attach(d);
      auto* p = page.Add<PICTURESTR>(OBJ_PICTURE, 100, 100, 100, 100);
      p->options |= 0x4000;  // fills its frame
      std::u16string reference = u"{Photo}";
      p->mergeName = reference.data();
      auto* gp = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
      *gp = GXPICSTR{};
      p->picture = gp;
      for (int frame = 0; frame < 2000; ++frame) {
        const int32_t w = pick(1, 20000);
        const int32_t h = frame % 2 ? std::max<int32_t>(1, int32_t(int64_t{w} * nh / nw) + pick(-1, 1))
                                    : pick(1, 20000);
        p->pictureWidth = w;
        p->pictureHeight = h;
        ASSERT_EQ(objRefreshMergePicture(d, p), 1);
        ASSERT_EQ(gp->naturalWidth, nw);
        ASSERT_EQ(gp->naturalHeight, nh);
        const double scale = std::max(double(w) / nw, double(h) / nh);
        const double sw = nw * scale, sh = nh * scale;
        const double across = (sw - w) * 10000 / (2 * sw), down = (sh - h) * 10000 / (2 * sh);
        const double model[4] = {across, down, across, down};
        for (int side = 0; side < 4; ++side) {
          EXPECT_GE(gp->crop[side], 0) << w << " x " << h << " frame, " << nw << " x " << nh << " picture";
          ASSERT_LT(std::fabs(gp->crop[side] - model[side]), 1.0)
              << "side " << side << ": " << w << " x " << h << " frame, " << nw << " x " << nh << " picture";
        }
      }
      p->mergeName = nullptr;
      Record::Detach(d);
    }
  }
}

// Writes over a file where it stands (the same inode, truncated and written
// again) and puts its modification time back, as a copy or sync that keeps
// times does. The write is repeated until the inode change time moved on
// from `since`: the kernel stamps files from a clock that may not have
// ticked since the file was last written.
bool RewriteKeepingTime(const std::string& path, const std::string& bytes, const struct stat& since) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  for (int attempt = 0; attempt < 2000; ++attempt) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (!written || utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return false;
    struct stat now {};
    if (stat(path.c_str(), &now) != 0) return false;
    if (now.st_ctim.tv_sec != since.st_ctim.tv_sec || now.st_ctim.tv_nsec != since.st_ctim.tv_nsec) return true;
    usleep(1000);
  }
  return false;
}

// A record's picture file rewritten where it stands, at the same size and
// with its modification time put back, is read again: the object showing
// it and a fresh load both take the file as it now is, not what an earlier
// read of it found: another picture, damaged bytes (which do not load) and
// the picture mended again.
TEST(MergePictureReadings, AFileRewrittenInPlaceWithItsTimeKeptIsReadAgain) {
  const std::string dir = kvtest::NewTempDir("mergerewrite");
  const std::string file = dir + "/photo.bmp";
  // 24-bit rows of 120 and 240 bytes, no padding: files of one size.
  const std::string square = kvtest::MakeBmpFrom(kvtest::MakeDib(40, 40, [](uint32_t, uint32_t) { return 0xC81185u; }));
  const std::string wide = kvtest::MakeBmpFrom(kvtest::MakeDib(80, 20, [](uint32_t, uint32_t) { return 0x11C885u; }));
  ASSERT_EQ(square.size(), wide.size());
  ASSERT_TRUE(kvtest::WriteFile(file, square));

  Page page("pages 1200 600 100\npara : \n");
  DOCUMENTSTR* d = page.d;
  SetPath(d->path, dir + "/labels.kvd");
  Record r{{u"photo.bmp"}, {u"Photo"}};
  r.Attach(d);
  auto* p = page.Add<PICTURESTR>(OBJ_PICTURE, 100, 100, 400, 400);
  p->pictureWidth = p->pictureHeight = 400;
  p->options |= 0x4000;  // fills its frame
  std::u16string reference = u"{Photo}";
  p->mergeName = reference.data();
  auto* gp = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
  *gp = GXPICSTR{};
  p->picture = gp;
  ASSERT_EQ(objRefreshMergePicture(d, p), 1);
  ASSERT_EQ(gp->naturalWidth, 40);
  GXPICSTR first{};
  ASSERT_EQ(objLoadMergePicture(d, &first, reference.c_str()), 0);
  ASSERT_EQ(first.naturalWidth, 40);

  const struct {
    const char* what;
    std::string bytes;
    bool loads;
    uint16_t width, height;
    int32_t crops[4];
  } steps[] = {
      {"another picture", wide, true, 80, 20, {3750, 0, 3750, 0}},
      {"damaged bytes", std::string(square.size(), 'z'), false, 0, 0, {0, 0, 0, 0}},
      {"mended", square, true, 40, 40, {0, 0, 0, 0}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    struct stat before {}, after {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_TRUE(RewriteKeepingTime(file, step.bytes, before));
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    GXPICSTR fresh{};
    EXPECT_EQ(objLoadMergePicture(d, &fresh, reference.c_str()) == 0, step.loads);
    EXPECT_EQ(objRefreshMergePicture(d, p), step.loads ? 1 : 0);
    if (step.loads) {
      EXPECT_EQ(fresh.naturalWidth, step.width);
      EXPECT_EQ(fresh.naturalHeight, step.height);
      EXPECT_EQ(kvos::ToUtf8(gp->fileName), file);
      EXPECT_EQ(gp->naturalWidth, step.width);
      EXPECT_EQ(gp->naturalHeight, step.height);
      EXPECT_EQ(std::vector<int32_t>(gp->crop, gp->crop + 4), std::vector<int32_t>(step.crops, step.crops + 4));
    } else {
      EXPECT_NE(kvos::ToUtf8(gp->fileName), file) << "the damaged file is not shown";
    }
  }
  p->mergeName = nullptr;
  Record::Detach(d);
}

std::string SolidBmp(uint16_t w, uint16_t h, uint32_t c) {
  return kvtest::MakeBmpFrom(kvtest::MakeDib(w, h, [c](uint32_t, uint32_t) { return c; }));
}

// A merge picture object on a page of its own document, bound to {Photo}.
PICTURESTR* AddMergePicture(Page& page, std::u16string& reference) {
  auto* p = page.Add<PICTURESTR>(OBJ_PICTURE, 100, 100, 400, 400);
  p->pictureWidth = p->pictureHeight = 400;
  p->mergeName = reference.data();
  auto* gp = static_cast<GXPICSTR*>(vpAlloc(page.d->pools[0], sizeof(GXPICSTR)));
  *gp = GXPICSTR{};
  p->picture = gp;
  return p;
}

// A copy of a picture read before its file was replaced holds the old
// reading, though another reading has taken the new one since: refreshed,
// it is read again, whether the copy stands at an address of its own or
// where a record that read the new file stood.
TEST(MergePictureReadings, ACopyOfAnEarlierReadingIsReadAgain) {
  const std::string dir = kvtest::NewTempDir("mergecopy");
  const std::string file = dir + "/photo.bmp";
  ASSERT_TRUE(kvtest::WriteFile(file, SolidBmp(40, 40, 0xC81185u)));
  Page page("pages 1200 600 100\npara : \n");
  DOCUMENTSTR* d = page.d;
  SetPath(d->path, dir + "/labels.kvd");
  Record r{{u"photo.bmp"}, {u"Photo"}};
  r.Attach(d);
  std::u16string reference = u"{Photo}";
  PICTURESTR* original = AddMergePicture(page, reference);
  objRefreshMergePicture(d, original);
  ASSERT_EQ(original->picture->naturalWidth, 40);
  // Replaced by another picture (a new file under the name), which a
  // print's reading takes.
  ASSERT_TRUE(kvtest::WriteFile(file + ".new", SolidBmp(80, 20, 0x11C885u)));
  ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
  GXPICSTR fresh{};
  ASSERT_EQ(objLoadMergePicture(d, &fresh, reference.c_str()), 0);
  ASSERT_EQ(fresh.naturalWidth, 80);

  PICTURESTR* copy = AddMergePicture(page, reference);
  ASSERT_TRUE(gxClonePicture(original->picture, copy->picture));
  PICTURESTR* reused = AddMergePicture(page, reference);
  objRefreshMergePicture(d, reused);
  ASSERT_EQ(reused->picture->naturalWidth, 80);
  gxFreePicture(reused->picture);
  *reused->picture = GXPICSTR{};
  ASSERT_TRUE(gxClonePicture(original->picture, reused->picture));
  const struct {
    const char* what;
    PICTURESTR* picture;
  } cases[] = {{"a copy at an address of its own", copy},
               {"a copy where the new reading stood", reused},
               {"the original", original}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.picture->picture->naturalWidth, 40);
    objRefreshMergePicture(d, c.picture);
    EXPECT_EQ(c.picture->picture->naturalWidth, 80);
    EXPECT_EQ(c.picture->picture->naturalHeight, 20);
  }
  gxFreePicture(&fresh);
  for (const auto& c : cases) c.picture->mergeName = nullptr;
  Record::Detach(d);
}

// A copy never read its file itself: replaced by another picture of the
// same size (other resolution), or removed, the file is read again for the
// copy too, even where a record that read the new file stood.
TEST(MergePictureReadings, ACopyFollowsItsFileReplacedAtTheSameSizeOrRemoved) {
  const std::string dir = kvtest::NewTempDir("mergecopysame");
  const std::string file = dir + "/photo.bmp";
  const auto bmp = [](uint32_t colour, uint32_t dpi) {
    return kvtest::MakeBmpFrom(kvtest::MakeDib(40, 40, [colour](uint32_t, uint32_t) { return colour; }, {}, dpi));
  };
  ASSERT_TRUE(kvtest::WriteFile(file, bmp(0xC81185u, 96)));
  Page page("pages 1200 600 100\npara : \n");
  DOCUMENTSTR* d = page.d;
  SetPath(d->path, dir + "/labels.kvd");
  Record r{{u"photo.bmp"}, {u"Photo"}};
  r.Attach(d);
  std::u16string reference = u"{Photo}";
  PICTURESTR* original = AddMergePicture(page, reference);
  objRefreshMergePicture(d, original);
  ASSERT_EQ(original->picture->resolutionX, 96);
  ASSERT_TRUE(kvtest::WriteFile(file + ".new", bmp(0x11C885u, 300)));
  ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
  PICTURESTR* reused = AddMergePicture(page, reference);
  objRefreshMergePicture(d, reused);
  ASSERT_EQ(reused->picture->resolutionX, 300);
  gxFreePicture(reused->picture);
  *reused->picture = GXPICSTR{};
  ASSERT_TRUE(gxClonePicture(original->picture, reused->picture));
  objRefreshMergePicture(d, reused);
  EXPECT_EQ(reused->picture->resolutionX, 300) << "the copy kept the earlier reading";
  EXPECT_TRUE(reused->picture->loaded);

  PICTURESTR* copy = AddMergePicture(page, reference);
  ASSERT_TRUE(gxClonePicture(reused->picture, copy->picture));
  ASSERT_EQ(unlink(file.c_str()), 0);
  for (PICTURESTR* p : {copy, reused}) {
    objRefreshMergePicture(d, p);
    EXPECT_NE(kvos::ToUtf8(p->picture->fileName), file) << "a removed file is still shown";
  }
  for (PICTURESTR* p : {original, reused, copy}) p->mergeName = nullptr;
  Record::Detach(d);
}

// Two names that differ in case only are two files: a record naming the
// other takes it, not the one the picture shows.
TEST(MergePictureReadings, NamesDifferingInCaseOnlyAreTwoFiles) {
  const std::string dir = kvtest::NewTempDir("mergecase");
  ASSERT_TRUE(kvtest::WriteFile(dir + "/pink.bmp", SolidBmp(40, 40, 0xC81185u)));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/Pink.bmp", SolidBmp(80, 20, 0x11C885u)));
  Page page("pages 1200 600 100\npara : \n");
  DOCUMENTSTR* d = page.d;
  SetPath(d->path, dir + "/labels.kvd");
  std::u16string reference = u"{Photo}";
  PICTURESTR* p = AddMergePicture(page, reference);
  const struct {
    const char16_t* value;
    const char* file;
    uint16_t width;
  } records[] = {{u"pink.bmp", "/pink.bmp", 40}, {u"Pink.bmp", "/Pink.bmp", 80}, {u"pink.bmp", "/pink.bmp", 40}};
  for (const auto& rec : records) {
    SCOPED_TRACE(kvos::ToUtf8(rec.value));
    Record r{{rec.value}, {u"Photo"}};
    r.Attach(d);
    objRefreshMergePicture(d, p);
    EXPECT_EQ(kvos::ToUtf8(p->picture->fileName), dir + rec.file);
    EXPECT_EQ(p->picture->naturalWidth, rec.width);
  }
  p->mergeName = nullptr;
  Record::Detach(d);
}

}  // namespace
