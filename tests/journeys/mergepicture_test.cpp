// A picture whose file comes from a merge field, printed as a user prints
// it from a control file: the sample project with a picture bound to the
// field "Photo" on its first disc design, a CSV file naming one small PNG of
// its own colour for each of three records, and Print\Merge naming that
// file. The designer prints to a PDF file; poppler's pdftoppm draws each
// page, and each page must show its own record's colour and neither of the
// others.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/picturecreate.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

struct Rgb {
  int r, g, b;
};
// Three colours no part of the sample's artwork uses.
const Rgb kColours[3] = {{201, 17, 133}, {17, 201, 133}, {133, 17, 201}};

void Png(const std::string& path, Rgb c) {
  HDC dc = gxGetDIBDC(40, 40);
  ASSERT_TRUE(dc);
  gxSetMapMode(dc, GX_MM_TEXT);
  HBRUSH brush = gxCreateSolidBrush(static_cast<COLORREF>(c.r | c.g << 8 | c.b << 16));
  const RECT all{0, 0, 40, 40};
  gxFillRect(dc, &all, brush);
  gxDeleteBrush(brush);
  ASSERT_TRUE(gxSaveDCToPng(dc, path.c_str()));
  gxDeleteDC(dc);
}

// The sample with a picture bound to the merge field "Photo" inside its
// first disc label, saved as `path`; `shown` is the file it shows until a
// record is printed.
bool SaveSampleWithMergePicture(const std::string& path, const std::string& shown) {
  const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
  if (!v) return false;
  DOCUMENTSTR* d = v->document;
  GXPICSTR record{};
  gxSetPictureName(&record, kvos::ToUtf16(shown).c_str(), 0, 0, 0);
  bool ok = gxLoadPicture(nullptr, &record) == 0;
  int32_t rect[4] = {7700, 10300, 7700 + 1200, 10300 + 1200};
  PICTURESTR* p = ok ? objCreatePictureObject(d, nullptr, &record, rect, 0, 0, OBJ_PICFIT_PROPORTIONS) : nullptr;
  if (p) {
    const std::u16string reference = u"{Photo}";
    p->mergeName = static_cast<char16_t*>(vpAlloc(d->pools[0], (reference.size() + 1) * sizeof(char16_t)));
    if (p->mergeName) std::copy(reference.c_str(), reference.c_str() + reference.size() + 1, p->mergeName);
    p->layout = 0;
    p->design = 0;
    p->block = 0;
    ok = p->mergeName && objLinkToPage(d, p, nullptr, 0, 0) == 1;
  } else {
    ok = false;
  }
  const int32_t saved = ok ? docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) : 0;
  winFreeLoadedDocument(v);
  return saved == 1;
}

// The pixels of a binary PPM (P6, 8 bits).
struct Image {
  int w = 0, h = 0;
  std::string rgb;
};
Image ReadPpm(const std::string& path) {
  Image im;
  const std::string bytes = kvtest::ReadFile(path);
  int maxval = 0, used = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &im.w, &im.h, &maxval, &used) != 3 || maxval != 255) return {};
  const size_t start = static_cast<size_t>(used) + 1, n = static_cast<size_t>(im.w) * im.h * 3;
  if (bytes.size() < start + n) return {};
  im.rgb = bytes.substr(start, n);
  return im;
}
int32_t Count(const Image& im, Rgb c) {
  int32_t n = 0;
  for (size_t i = 0; i + 2 < im.rgb.size(); i += 3) {
    const int r = static_cast<uint8_t>(im.rgb[i]), g = static_cast<uint8_t>(im.rgb[i + 1]),
              b = static_cast<uint8_t>(im.rgb[i + 2]);
    if (std::abs(r - c.r) <= 3 && std::abs(g - c.g) <= 3 && std::abs(b - c.b) <= 3) ++n;
  }
  return n;
}

TEST(MergePictureJourney, EachRecordsPagePrintsItsOwnPicture) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir("mergepicture");
  std::string csv = "Name,Photo\r\n";
  for (int i = 0; i < 3; ++i) {
    const std::string png = dir + "/photo" + std::to_string(i) + ".png";
    Png(png, kColours[i]);
    csv += "Record" + std::to_string(i) + "," + png + "\r\n";
  }
  const std::string csvFile = dir + "/photos.csv", project = dir + "/photos.kvd", pdf = dir + "/photos.pdf";
  ASSERT_TRUE(kvtest::WriteFile(csvFile, csv));
  // Until a record is printed it shows the first photo's file.
  ASSERT_TRUE(SaveSampleWithMergePicture(project, dir + "/photo0.png"));
  const std::string control = dir + "/control.xml";
  ASSERT_TRUE(kvtest::WriteFile(
      control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + project +
                   "</Filename><Print><ToFile>" + pdf + "</ToFile><HidePrintingDialog/><Merge><File>" + csvFile +
                   "</File><FileHasFieldNames>YES</FileHasFieldNames><Type>CSV</Type></Merge></Print>"
                   "</Korvaline-Control>\n"));
  const std::string err = dir + "/kvl.err";
  const int status =
      std::system(("timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + err + "'").c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(err);
  ASSERT_EQ(std::system(("pdftoppm -r 30 '" + pdf + "' '" + dir + "/page' 2>'" + dir + "/ppm.err'").c_str()), 0)
      << kvtest::ReadFile(dir + "/ppm.err");
  std::vector<Image> pages;
  for (int i = 1; i <= 9; ++i) {
    for (const char* form : {"%s/page-%d.ppm", "%s/page-%02d.ppm"}) {
      char name[512];
      std::snprintf(name, sizeof name, form, dir.c_str(), i);
      if (std::filesystem::exists(name)) pages.push_back(ReadPpm(name));
    }
  }
  ASSERT_EQ(pages.size(), 3u);
  for (size_t page = 0; page < 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    ASSERT_GT(pages[page].w, 0);
    for (size_t c = 0; c < 3; ++c) {
      const int32_t n = Count(pages[page], kColours[c]);
      if (c == page) EXPECT_GT(n, 50) << "its record's picture";
      else EXPECT_EQ(n, 0) << "another record's picture (colour " << c << ")";
    }
  }
}

}  // namespace
