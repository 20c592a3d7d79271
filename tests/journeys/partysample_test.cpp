// Journey: the party sample (samples/party.kvd), a project made from the
// shipped "Birthday" design with the party's playlist imported. kvproject
// makes it again from the repository's sources byte for byte, with its
// playlist file; opened in its board, every label (the disc, the case
// insert and the tray card) takes each colour scheme and each layout of
// its design from the property panel's lists as a user picks them with
// the mouse, and each pick changes the label's sheet as the saved project
// prints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/droplist.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/paneldlg.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngalpha.h"
#include "render.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"
#include "text/textstore.h"
#include "toolrun.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/tests/shellboard.h"

namespace fs = std::filesystem;

namespace {

std::string U8(const std::u16string& s) { return kvos::ToUtf8(s); }

class PartySampleJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("partysample");
    // The designs a project names are found in the design catalogue's
    // folder: a copy of the program's.
    const std::string templates = dir_ + "/templates/";
    fs::create_directories(templates);
    fs::create_directories(dir_ + "/index");
    for (const auto& f : fs::directory_iterator(fs::path(KV_BIN_DIR) / "TEMPLATE"))
      if (f.path().extension() == ".dst" || f.path().extension() == ".dbx")
        fs::copy_file(f.path(), templates + f.path().filename().string());
    catSetFolders(kvos::ToUtf16(templates).c_str(), u"", u"", kvos::ToUtf16(dir_ + "/index/").c_str());
    catDefineAll();
  }
  void TearDown() override {
    catFree(4);
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    catDefineAll();
  }

  HWND Control(int32_t id) {
    DOCWINSTR* r = winGetDocWin(board_.board);
    GXDLGCTRL* c = r && r->propertyPanelDialog ? gxGetDlgCtrl(r->propertyPanelDialog, id) : nullptr;
    return c ? c->window : HWND();
  }
  // Opens the panel's list `id` with a click and clicks its item `item`;
  // false (with a failure) when the list does not offer it.
  bool Pick(int32_t id, const std::string& item) {
    HWND list = Control(id);
    EXPECT_TRUE(list) << id;
    if (!list) return false;
    GXDROPLISTINFO info{};
    SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(gxDropListInfo(list, &info));
    EXPECT_EQ(info.open, 1) << id;
    int32_t row = -1;
    for (int32_t i = 0; i < info.count && row < 0; ++i) {
      char16_t text[300] = {};
      gxDropListItemText(list, i, text, 300);
      if (U8(text) == item) row = i;
    }
    EXPECT_GE(row, 0) << id << " offers no " << item;
    if (row < 0) return false;
    SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(10, info.shown.top + row * GX_DROPLIST_ROW_HEIGHT + 4));
    char16_t shown[300] = {};
    gxDropListShownText(list, shown, 300);
    EXPECT_EQ(U8(shown).rfind(item, 0), 0u) << id << ": " << U8(shown);
    return true;
  }
  // A sheet of the saved project as kvrender prints it, in RGBA.
  RgbaImage RenderedSheet(const std::string& project, int32_t layout, const std::string& png) {
    RgbaImage image;
    std::string error;
    kvrender::Loaded* loaded = kvrender::LoadDocument(project, false, &error);
    EXPECT_NE(loaded, nullptr) << error;
    if (!loaded) return image;
    kvrender::Options options;
    options.dpi = kDpi;
    options.print = true;
    options.layout = layout;
    HDC dc = kvrender::Render(loaded, options, &error);
    EXPECT_NE(dc, nullptr) << error;
    const bool saved = dc && gxSaveDCToPng(dc, png.c_str());
    if (dc) gxDeleteDC(dc);
    kvrender::FreeDocument(loaded);
    EXPECT_TRUE(saved && ReadPngRgba(png, &image)) << png;
    return image;
  }

  static constexpr int32_t kDpi = 60;
  std::string dir_;
  kvtest::ShellBoard board_;
};

// The pixels in which two pictures of one size differ.
int32_t Differing(const RgbaImage& a, const RgbaImage& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height + b.width * b.height;
  int32_t n = 0;
  for (int32_t y = 0; y < a.height; ++y)
    for (int32_t x = 0; x < a.width; ++x) n += a.Rgb(x, y) != b.Rgb(x, y);
  return n;
}

// The kept sample and its playlist file are what the tool makes of the
// repository's sources (made anew in the build folder's samples/; a change
// that did not bring the sample along fails here and names the files).
TEST_F(PartySampleJourney, KvprojectMakesTheKeptSampleAndItsPlaylist) {
  const fs::path made = fs::path(KV_BIN_DIR).parent_path() / "samples";
  fs::create_directories(made);
  fs::remove(made / "party.kvd");
  fs::remove(made / "party.plv");
  const ToolRun run = RunTool("kvproject", "make-party '" + (made / "party.kvd").string() + "'");
  ASSERT_EQ(run.status, 0);
  for (const char* name : {"party.kvd", "party.plv"}) {
    const std::string bytes = kvtest::ReadFile((made / name).string());
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(bytes, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/" + name))
        << "samples/" << name << " is not what kvproject makes today: copy it from " << made.string();
  }
  // It lists its labels on the design's files, and the playlist of six songs.
  const ToolRun listed = RunTool("kvproject", "'" + (made / "party.kvd").string() + "'");
  ASSERT_EQ(listed.status, 0);
  const auto has = [&](const std::string& line) {
    return std::find(listed.lines.begin(), listed.lines.end(), line) != listed.lines.end();
  };
  EXPECT_TRUE(has("project \"Emma's Birthday Party\": 2 layouts, 4 pages"));
  EXPECT_TRUE(has("playlist 0: kind 2, title \"Emma's Party Mix\", 4 sections, 6 rows"));
}

// The sample keeps what its labels show, the design's clip art with its
// data among it: where the designs cannot be found (another program
// folder), its sheets print as they do beside them.
TEST_F(PartySampleJourney, TheSampleKeepsItsLabelsWhereNoDesignIsFound) {
  const std::string project = dir_ + "/party.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/party.kvd")));
  std::vector<RgbaImage> beside;
  for (int32_t n = 0; n < 2; ++n)
    beside.push_back(RenderedSheet(project, n, dir_ + "/beside" + std::to_string(n) + ".png"));
  fs::create_directories(dir_ + "/nothing");
  catFree(4);
  catSetFolders(kvos::ToUtf16(dir_ + "/nothing/").c_str(), u"", u"", kvos::ToUtf16(dir_ + "/index/").c_str());
  catDefineAll();
  fs::remove_all(dir_ + "/templates");
  for (int32_t n = 0; n < 2; ++n) {
    const RgbaImage alone = RenderedSheet(project, n, dir_ + "/alone" + std::to_string(n) + ".png");
    ASSERT_GT(alone.width, 0);
    EXPECT_EQ(Differing(beside[static_cast<size_t>(n)], alone), 0) << "sheet " << n;
  }
}

TEST_F(PartySampleJourney, EveryColourSchemeAndLayoutOfThePanelChangesEachLabel) {
  const std::string project = dir_ + "/party.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/party.kvd")));
  ASSERT_TRUE(kvtest::OpenShellBoard(project, u"KVPARTYSAMPLEJOURNEY", &board_));
  LAYOUTSETSTR* set = board_.set;
  struct Label {
    int32_t layout, block;
    const char* type;
    std::vector<const char*> layouts;  // in the order picked: the sample's own last
  } labels[] = {{0, 0, "DiscLabel", {"Title below", "Headline", "Classic"}},
                {1, 0, "JewelInsert", {"Title above", "Centred", "Classic"}},
                {1, 1, "TrayCard", {"List first", "Two columns", "Classic"}}};
  // The design's colour schemes, the sample's own ("Confetti") last.
  const std::vector<const char*> schemes = {"Sunny", "Ocean", "Mint", "Confetti"};
  int32_t step = 0;
  for (const Label& label : labels) {
    SCOPED_TRACE(label.type);
    ASSERT_EQ(U8(stkBlockTypeName(set, label.block, label.layout)), label.type);
    const MFDESIGNSTR* design = mfBlockDesign(set, label.layout, label.block);
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(U8(design->name), "Birthday");
    std::vector<std::pair<std::string, RgbaImage>> renders;
    const auto rendered = [&](const std::string& what) {
      std::u16string name = kvos::ToUtf16(project);
      name.resize(GX_MAX_PATH);
      ASSERT_EQ(winSaveDocument(board_.view, HWND(), name.data(), 0, 1), 1);
      const std::string png = dir_ + "/step" + std::to_string(step++) + ".png";
      renders.emplace_back(what, RenderedSheet(project, label.layout, png));
      ASSERT_GT(renders.back().second.width, 0);
    };
    ASSERT_NO_FATAL_FAILURE(rendered("as shipped"));
    for (const auto& [id, items] : {std::pair{12006, schemes}, std::pair{12002, label.layouts}}) {
      for (const char* item : items) {
        SCOPED_TRACE(item);
        mfSetCurrentCell(set, board_.view, label.layout, label.block, 0, 0, 0, 1, 1, 1, 1);
        ASSERT_EQ(board_.view->block, label.block);
        ASSERT_TRUE(Pick(id, item));
        ASSERT_NO_FATAL_FAILURE(rendered(item));
      }
    }
    // Each pick shows: its sheet differs from the one before it in a
    // visible share of its pixels (a thousandth at the least), and the
    // schemes and layouts differ from each other (the last scheme and the
    // last layout are the sample's own choices, picked again).
    const int32_t visible = renders[0].second.width * renders[0].second.height / 1000;
    for (size_t i = 1; i < renders.size(); ++i)
      EXPECT_GT(Differing(renders[i - 1].second, renders[i].second), visible)
          << renders[i - 1].first << " -> " << renders[i].first;
    for (size_t a = 1; a < renders.size(); ++a)
      for (size_t b = a + 1; b < renders.size(); ++b)
        if (renders[a].first != "Confetti" || renders[b].first != "Classic")
          EXPECT_GT(Differing(renders[a].second, renders[b].second), visible)
              << renders[a].first << " and " << renders[b].first;
  }
  board_.view->document->modified = 0;
  kvtest::CloseShellBoard(&board_);
}

// What a label's generated text frames hold: per frame (in page order) its
// field number, each paragraph's units with their control codes, and the
// format every character shows (face, size, attributes, colour).
std::vector<std::string> GeneratedTexts(DOCUMENTSTR* d, int32_t page, int32_t layout, int32_t block) {
  std::vector<std::string> out;
  const PAGESTR* p = objPageRecord(d, page);
  if (!p) return out;
  const auto seen = [d](int32_t index) {
    if (index < 0 || index >= d->charFormats.count) return std::string("none");
    const CHARFMTSTR& f = d->charFormats.entries[index];
    std::string s = std::to_string(f.size) + "/" + std::to_string(f.attributes) + "/";
    if (f.font >= 0 && f.font < d->fonts.count) s += U8(d->fonts.entries[f.font].face);
    if (f.color < d->colours.count) s += "/" + std::to_string(d->colours.entries[f.color].rgb);
    return s;
  };
  for (const OBJECTSTR* o = p->firstObject; o; o = o->next) {
    if (o->layout != layout || o->block != block || o->type != OBJ_TEXTFRAME || !(o->designFlags & 1u)) continue;
    const TEXTSTORESTR* store = static_cast<const TEXTFRAMESTR*>(o)->store;
    std::string frame = "field " + std::to_string(o->fieldNumber) + ":";
    for (const PARAGRAPHSTR* para = store ? store->first : nullptr; para; para = para->next) {
      frame += "\n units";
      for (uint32_t i = 0; i < para->length; ++i) frame += " " + std::to_string(para->text[i]);
      frame += "\n formats";
      for (uint32_t i = 0; i < para->length;) {
        const uint32_t n = txtElementLength(para->text, i, para->length);
        if (para->text[i] >= TC_GAP) frame += " " + seen(txtFormatAtOffset(d, para, i + 1));
        i += n ? n : 1;
      }
    }
    out.push_back(frame);
  }
  return out;
}

// Going round a label's layouts from the panel and back to the one it
// started with gives the label it started with: the same texts with the
// same formats (no format of a layout passed on the way is kept as if the
// user had set it) and the same printed sheet.
TEST_F(PartySampleJourney, ARoundOfLayoutsComesBackToTheLabelItStartedWith) {
  const std::string project = dir_ + "/party.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/party.kvd")));
  ASSERT_TRUE(kvtest::OpenShellBoard(project, u"KVPARTYSAMPLEJOURNEY", &board_));
  LAYOUTSETSTR* set = board_.set;
  DOCUMENTSTR* d = board_.view->document;
  struct Label {
    int32_t layout, block;
    const char* type;
    std::vector<const char*> round;  // ends with the layout it starts with
  } labels[] = {{0, 0, "DiscLabel", {"Title below", "Headline", "Classic"}},
                {1, 0, "JewelInsert", {"Centred", "Title above", "Classic"}},
                {1, 1, "TrayCard", {"Two columns", "List first", "Classic"}}};
  int32_t step = 0;
  for (const Label& label : labels) {
    SCOPED_TRACE(label.type);
    ASSERT_EQ(U8(stkBlockTypeName(set, label.block, label.layout)), label.type);
    const int32_t page = stkDesignPageIndex(set, label.block, 0, 5, label.layout);
    const auto saved = [&](std::vector<std::string>* texts, RgbaImage* sheet) {
      std::u16string name = kvos::ToUtf16(project);
      name.resize(GX_MAX_PATH);
      ASSERT_EQ(winSaveDocument(board_.view, HWND(), name.data(), 0, 1), 1);
      *texts = GeneratedTexts(d, page, label.layout, label.block);
      *sheet = RenderedSheet(project, label.layout, dir_ + "/round" + std::to_string(step++) + ".png");
      ASSERT_GT(sheet->width, 0);
    };
    std::vector<std::string> startTexts, endTexts;
    RgbaImage startSheet, endSheet;
    ASSERT_NO_FATAL_FAILURE(saved(&startTexts, &startSheet));
    ASSERT_FALSE(startTexts.empty());
    for (const char* item : label.round) {
      SCOPED_TRACE(item);
      mfSetCurrentCell(set, board_.view, label.layout, label.block, 0, 0, 0, 1, 1, 1, 1);
      ASSERT_TRUE(Pick(12002, item));
    }
    ASSERT_NO_FATAL_FAILURE(saved(&endTexts, &endSheet));
    EXPECT_EQ(endTexts, startTexts);
    EXPECT_EQ(Differing(startSheet, endSheet), 0);
  }
  board_.view->document->modified = 0;
  kvtest::CloseShellBoard(&board_);
}

}  // namespace
