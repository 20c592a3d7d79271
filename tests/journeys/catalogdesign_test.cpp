// Journey: a user's project names an adaptive design that lives in the
// design catalogue (the program's template folder). The project as made
// holds no generated object. Opened in the designer, its rows are
// generated from the design found in the catalogue; saved, it keeps them;
// reopened, nothing is generated again; printed from the command line
// (kvl -q: to the PDF file printer, the catalogue folder taken from the
// settings), the PDF drawn by pdftoppm shows each label's own field value
// in the design's text frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "pngread.h"
#include "samplejourney.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "store/designfiles.h"
#include "store/tests/designfixture.h"

namespace fs = std::filesystem;

namespace {

std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

int32_t CountGenerated(DOCUMENTSTR* d) {
  int32_t n = 0;
  for (int32_t p = 0; p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next)
      if (o->designFlags & 0x1) ++n;
  return n;
}

bool Dark(COLORREF c) { return (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60; }

// The first page of a PDF as pdftoppm draws it at `dpi`, or null.
HDC PdfPage(const std::string& pdf, const std::string& prefix, int32_t dpi) {
  const std::string command = "pdftoppm -png -singlefile -f 1 -l 1 -r " + std::to_string(dpi) + " '" + pdf + "' '" +
                              prefix + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return nullptr;
  return LoadPngImage(prefix + ".png");
}

// The design's text frame: at (600, 600) of a 3600-unit template, in the
// test face one inch high (every advance 600 units, ascent 960, each
// glyph's ink from 1/10 to 9/10 of its advance and up to 7/10 of the
// ascent above the baseline).
constexpr int32_t kTemplate = 3600, kFrameX = 600, kFrameY = 600, kAdvance = 600, kAscent = 960;
constexpr int32_t kInkTop = kAscent - kAscent * 7 / 10, kDpi = 60;

// Where the generated frame's text of the first label of layout 0's first
// block starts on its sheet (the template's corner scaled to the label);
// false for a turned label.
bool FrameCorner(LAYOUTSETSTR* set, POINT* corner) {
  RECT label{}, onSheet{}, onPage{};
  int32_t angle = 0, unused = 0;
  if (!stkLabelRect(set, 0, 0, 4, 0, &label, &unused, 0) || !stkLabelRect(set, 0, 0, 1, 0, &onSheet, &angle, 0) ||
      !stkLabelRect(set, 0, 0, 5, 0, &onPage, &unused, 0) || angle != 0)
    return false;
  const int64_t w = label.right - label.left, h = label.bottom - label.top;
  const int32_t x = label.left + static_cast<int32_t>(kFrameX * w / kTemplate);
  const int32_t y = label.top + static_cast<int32_t>(kFrameY * h / kTemplate);
  *corner = POINT{x + onSheet.left - onPage.left, y + onSheet.top - onPage.top};
  return true;
}

// Whether character i of the frame's first line shows ink on the page.
bool InkAt(HDC page, POINT corner, int32_t i) {
  const int32_t x = (corner.x + i * kAdvance + kAdvance / 2) * kDpi / 1200;
  for (int32_t y = corner.y + kInkTop + 60; y < corner.y + kAscent - 40; y += 20)
    if (Dark(gxGetPixel(page, x, y * kDpi / 1200))) return true;
  return false;
}

class CatalogueDesignJourney : public SampleJourney {
 protected:
  CatalogueDesignJourney() : SampleJourney("catdesign") {}
  void SetUp() override {
    SampleJourney::SetUp();
    templates_ = dir_ + "/templates/";
    fs::create_directories(templates_);
    fs::create_directories(dir_ + "/index");
    // The program's template folder holds the stock files as well.
    for (const auto& f : fs::directory_iterator(fs::path(KV_BIN_DIR) / "TEMPLATE"))
      if (f.path().extension() == ".dbx" || f.path().extension() == ".DBX")
        fs::copy_file(f.path(), templates_ + f.path().filename().string());
    // The design, filed in the catalogue under "Discs".
    using namespace designfixture;
    const Bytes design = TextFrameDesign(true, u"KV Test Fixed", {Catalogue(u"Discs\\Framed", true, 7, 90)});
    ASSERT_TRUE(kvtest::WriteFile(templates_ + "framed.dst", std::string(design.begin(), design.end())));
    catSetFolders(kvos::ToUtf16(templates_).c_str(), u"", u"", kvos::ToUtf16(dir_ + "/index/").c_str());
    catDefineAll();
  }
  void TearDown() override {
    SampleJourney::TearDown();
    catFree(4);
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    catDefineAll();
  }

  // The file name of the first design the catalogue files under `category`.
  std::u16string FindDesign(const char16_t* category) {
    if (!catLoad(4, 0)) return {};
    auto* item = static_cast<GXHLISTITEM*>(catFindMotiflex(category));
    for (GXHLISTITEM* leaf = item ? item->firstChild : nullptr; leaf; leaf = leaf->nextSibling) {
      GXCHAR path[261] = {};
      if (leaf->data && catMotiflexPath(reinterpret_cast<const CATENTRYSTR*>(leaf->data), path, 261)) {
        const std::u16string p = path;
        return p.substr(p.find_last_of(u'/') + 1);
      }
    }
    return {};
  }

  // A project made by kvproject whose every block names `design` and whose
  // rows hold `value` for the design's field; no object of its own.
  void MakeProject(const std::string& name, const std::u16string& design, const std::u16string& value) {
    ASSERT_EQ(std::system((Bin("kvproject") + " make '" + dir_ + "/made.kvd' > /dev/null 2>&1").c_str()), 0);
    VIEWSTR* v = Open(dir_ + "/made.kvd");
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    LAYOUTSETSTR* set = d->layoutSet;
    ASSERT_NE(set, nullptr);
    MFDESIGNSTR* opened = docOpenDesignFile(kvos::ToUtf16(templates_).append(design).c_str(), nullptr, 1);
    ASSERT_NE(opened, nullptr);
    for (int32_t p = 0; p < d->pageCount; ++p)
      while (OBJECTSTR* o = d->pages[p].firstObject) {
        ASSERT_TRUE(objUnlinkFromPage(d, o));
        objFree(d, o);
      }
    for (int32_t n = 0; n < set->layoutCount; ++n)
      for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
        BLOCKSTR& block = set->blocks[n][b];
        // The design the sample's block names (opened with it) gives way:
        // the file names the design of the block's open design.
        if (set->designs[n] && set->designs[n][b]) {
          docReleaseDesignFile(set->designs[n][b]);
          set->designs[n][b] = nullptr;
        }
        gxCopyString(block.designFile, design.c_str(), 129);
        for (int32_t k = 0; k < block.designCount; ++k) {
          int32_t index = -1;
          MFFIELDSTR* entry = mfFindFieldEntry(d, &opened->fields[0], &block.rows[k], &index);
          ASSERT_NE(entry, nullptr);
          entry->value = mfDupText(d, value.c_str());
          entry->flags |= MFFIELD_SHOWN;
        }
      }
    docReleaseDesignFile(opened);
    ASSERT_EQ(Save(v, dir_ + "/" + name), 1);
  }

  std::string templates_;
};

TEST_F(CatalogueDesignJourney, AProjectOpensGeneratedFromTheCatalogueDesignSavesReopensAndPrints) {
  const std::u16string design = FindDesign(u"Discs");
  ASSERT_EQ(design, u"framed.dst");
  ASSERT_NO_FATAL_FAILURE(MakeProject("project.kvd", design, u"MMMM"));

  // Opened: every block has its design and every row is generated, and the
  // document is as it was read (nothing to save).
  VIEWSTR* v = Open(dir_ + "/project.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  LAYOUTSETSTR* set = d->layoutSet;
  int32_t rows = 0;
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      ASSERT_NE(set->designs[n], nullptr);
      EXPECT_NE(set->designs[n][b], nullptr) << "layout " << n << " block " << b;
      for (int32_t r = 0; r < set->blocks[n][b].designCount; ++r, ++rows)
        EXPECT_EQ(mfRowNeedsGenerating(set, d, n, b, r), 0) << "layout " << n << " block " << b << " row " << r;
    }
  const int32_t generated = CountGenerated(d);
  EXPECT_GE(generated, rows);
  EXPECT_EQ(d->modified, 0);
  for (int32_t p = 0; p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) EXPECT_EQ(o->fieldNumber, 1);

  // Saved and reopened: the same objects, none made again.
  ASSERT_EQ(Save(v, dir_ + "/saved.kvd"), 1);
  VIEWSTR* again = Open(dir_ + "/saved.kvd");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(CountGenerated(again->document), generated);
  EXPECT_EQ(again->document->modified, 0);

  // Printed by the designer from the command line: the catalogue folder
  // comes from the settings. Both the saved project and the one that was
  // never generated print the rows' value.
  const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  fs::create_directories(settings);
  ASSERT_TRUE(kvtest::WriteFile(settings + "/BCPlumerix.cfg", "[Templates]\nDirectory=" + templates_ + "\n"));
  for (const char* name : {"saved", "project"}) {
    SCOPED_TRACE(name);
    const std::string document = dir_ + "/" + name + ".kvd", pdf = dir_ + "/" + name + ".pdf";
    const std::string err = dir_ + "/" + name + ".err";
    const std::string command = "timeout 300 '" + Bin("kvl") + "' '-q:" + document + ":Korvaline PDF File' >/dev/null 2>'" + err + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << kvtest::ReadFile(err);
    ASSERT_TRUE(fs::exists(pdf));
    // The disc's text: ink under each of the four characters of the
    // value, none after it.
    HDC page = PdfPage(pdf, dir_ + "/" + name, kDpi);
    ASSERT_NE(page, nullptr);
    POINT corner{};
    ASSERT_TRUE(FrameCorner(set, &corner));
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(InkAt(page, corner, i)) << "character " << i;
    EXPECT_FALSE(InkAt(page, corner, 5)) << "past the text";
    gxDeleteDC(page);
  }
}

}  // namespace
