// Journey: a new user works with the adaptive designs the program ships.
// The design catalogue (motiflexs.dsx) built from the program's template
// folder lists every design under every label type without a message, and
// every design file reads with its layouts, colour schemes and bound
// parts. A project whose labels take one design, with a title typed and a
// playlist imported (kvproject, then the designer's playlist loading for
// the other labels), shows the title and the tracks on the disc, the case
// insert, the tray card and the DVD cover (the painted sheets change, and
// the generated track lists hold the playlist); every layout and every
// colour scheme of the design changes the labels' pixels. The contact
// sheets of every design are made and compared with the kept copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "data/plfile.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "render.h"
#include "samplejourney.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "store/designfiles.h"
#include "toolrun.h"
#include "windows/tests/sampleproject.h"

namespace fs = std::filesystem;

namespace {

std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

// The label types of the shipped stocks and the file each design has for
// them (every design filed as "<type>\\<the type's group>\\<design>").
const std::map<std::u16string, std::string> kSuffixes = {
    {u"DiscLabel", "disc"}, {u"JewelInsert", "insert"}, {u"TrayCard", "tray"}, {u"DVDCover", "dvd"}};

// UTF-16LE bytes of an ASCII text.
std::string Le(const std::string& text) {
  std::string b;
  for (char c : text) {
    b += c;
    b += '\0';
  }
  return b;
}

// A short digest of a file's bytes, for messages.
size_t Digest(const std::string& bytes) { return std::hash<std::string>{}(bytes); }

// The field numbers that the objects of a chain are bound to.
void BoundFields(const OBJECTSTR* o, std::set<int32_t>* out) {
  for (; o; o = o->next) out->insert(o->fieldNumber);
}

class ShippedDesignsJourney : public SampleJourney {
 protected:
  ShippedDesignsJourney() : SampleJourney("shipdesigns") {}
  void SetUp() override {
    SampleJourney::SetUp();
    templates_ = dir_ + "/templates/";
    fs::create_directories(templates_);
    fs::create_directories(dir_ + "/index");
    for (const auto& f : fs::directory_iterator(fs::path(KV_BIN_DIR) / "TEMPLATE")) {
      const std::string ext = f.path().extension().string();
      if (ext == ".dst") designs_.push_back(f.path().filename().string());
      if (ext == ".dbx" || ext == ".dst") fs::copy_file(f.path(), templates_ + f.path().filename().string());
    }
    catSetFolders(kvos::ToUtf16(templates_).c_str(), u"", u"", kvos::ToUtf16(dir_ + "/index/").c_str());
    catDefineAll();
  }
  void TearDown() override {
    SampleJourney::TearDown();
    catFree(4);
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    catDefineAll();
  }

  // A project on the shipped disc, jewel case and DVD case stocks (the
  // sample's three layouts) whose every block takes the design `stem` of
  // its label type, each row the title typed, with the layout and colour
  // scheme given; no object and no background of the sample's own.
  void MakeProject(const std::string& name, const std::string& stem, const std::u16string& title, int32_t layout = 0,
                   int32_t colour = 0) {
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/cover.png", sampleproject::SunsetPng()));
    VIEWSTR* v = winLoadDocument(nullptr);
    ASSERT_NE(v, nullptr);
    views_.push_back(v);
    ASSERT_TRUE(sampleproject::Build(v, u"cover.png", 3));
    DOCUMENTSTR* d = v->document;
    LAYOUTSETSTR* set = d->layoutSet;
    ASSERT_NE(set, nullptr);
    for (int32_t p = 0; p < d->pageCount; ++p)
      while (OBJECTSTR* o = d->pages[p].firstObject) {
        ASSERT_TRUE(objUnlinkFromPage(d, o));
        objFree(d, o);
      }
    for (int32_t n = 0; n < set->layoutCount; ++n)
      for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
        const auto suffix = kSuffixes.find(stkBlockTypeName(set, b, n));
        ASSERT_NE(suffix, kSuffixes.end()) << "layout " << n << " block " << b;
        const std::string file = stem + "-" + suffix->second + ".dst";
        MFDESIGNSTR* opened = docOpenDesignFile(kvos::ToUtf16(templates_ + file).c_str(), nullptr, 1);
        ASSERT_NE(opened, nullptr) << file;
        BLOCKSTR& block = set->blocks[n][b];
        if (set->designs[n] && set->designs[n][b]) {
          docReleaseDesignFile(set->designs[n][b]);
          set->designs[n][b] = nullptr;
        }
        gxCopyString(block.designFile, kvos::ToUtf16(file).c_str(), 129);
        for (int32_t k = 0; k < block.designCount; ++k) {
          LABELDESIGNSTR& row = block.rows[k];
          for (LABELSIDESTR& side : row.sides) side.flags &= ~(MFSIDE_PICTURE | MFSIDE_FILL);
          row.chosen.layout = layout;
          row.chosen.colour = colour;
          if (title.empty()) continue;  // the design's own title
          int32_t index = -1;
          MFFIELDSTR* entry = mfFindFieldEntry(d, &opened->fields[0], &row, &index);
          ASSERT_NE(entry, nullptr);
          entry->value = mfDupText(d, title.c_str());
          entry->flags |= MFFIELD_SHOWN;
        }
        // The block keeps the design open, as the designer's blocks do: the
        // rows name its chosen entries when they are saved.
        if (!set->designs[n]) set->designs[n] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
        ASSERT_NE(set->designs[n], nullptr);
        set->designs[n][b] = opened;
      }
    ASSERT_EQ(Save(v, dir_ + "/" + name), 1);
  }

  // A project's sheets as the board shows them (the first of every
  // layout side by side, or one layout's) as the bytes of a PNG file,
  // written as `png` (beside the project unless given).
  std::string Rendered(const std::string& name, int32_t dpi = 40, std::string png = {}, int32_t layout = -1) {
    std::string error;
    kvrender::Loaded* loaded = kvrender::LoadDocument(dir_ + "/" + name, false, &error);
    EXPECT_NE(loaded, nullptr) << error;
    if (!loaded) return {};
    kvrender::Options options;
    options.dpi = dpi;
    options.layout = layout;
    HDC dc = kvrender::Render(loaded, options, &error);
    EXPECT_NE(dc, nullptr) << error;
    if (png.empty()) png = dir_ + "/" + name + ".png";
    const bool saved = dc && gxSaveDCToPng(dc, png.c_str());
    if (dc) gxDeleteDC(dc);
    kvrender::FreeDocument(loaded);
    EXPECT_TRUE(saved);
    return saved ? kvtest::ReadFile(png) : std::string();
  }

  std::string templates_;
  std::vector<std::string> designs_;
};

TEST_F(ShippedDesignsJourney, TheCatalogueListsEveryDesignForEveryLabelTypeAndEachReadsWhole) {
  ASSERT_FALSE(designs_.empty());
  // Indexed by kvcatalog as a start of the designer indexes it: one entry
  // per file under its label type, and not a word on standard error.
  const std::string err = dir_ + "/kvcatalog.err";
  const ToolRun run = RunTool("kvcatalog", "--program '" + templates_ + "' --user '" + dir_ + "/user' --index '" +
                                               dir_ + "/kvindex' 2>'" + err + "'");
  ASSERT_EQ(run.status, 0);
  const std::string expected = "catalogue 4 (motiflexs.dsx): built from its sources, " +
                               std::to_string(designs_.size() + 2 * kSuffixes.size()) +
                               " items, sources opened: " + std::to_string(designs_.size());
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), expected), run.lines.end()) << expected;
  EXPECT_EQ(kvtest::ReadFile(err), "");

  // In the designer's catalogue every label type offers the same designs,
  // at least the twelve themes.
  ASSERT_NE(catLoad(4, 0), nullptr);
  std::map<std::u16string, std::set<std::u16string>> offered;
  for (const auto& [type, suffix] : kSuffixes) {
    auto* item = static_cast<GXHLISTITEM*>(catFindMotiflex(type.c_str()));
    ASSERT_NE(item, nullptr) << suffix;
    // One folder below the type: the type's design group, which the stock
    // chooser narrows a part's designs to.
    ASSERT_NE(item->firstChild, nullptr) << suffix;
    EXPECT_EQ(item->firstChild->nextSibling, nullptr) << suffix;
    for (GXHLISTITEM* leaf = item->firstChild->firstChild; leaf; leaf = leaf->nextSibling)
      offered[type].insert(leaf->text);
  }
  EXPECT_GE(offered[u"DiscLabel"].size(), 12u);
  for (const auto& [type, names] : offered) EXPECT_EQ(names, offered[u"DiscLabel"]) << kvos::ToUtf8(type);

  // Each file: at least three layouts, each with four colour schemes and
  // the title, the line under it and the playlist bound on the label.
  for (const std::string& file : designs_) {
    SCOPED_TRACE(file);
    MFDESIGNSTR* d = docOpenDesignFile(kvos::ToUtf16(templates_ + file).c_str(), nullptr, 1);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->fieldCount, 3);
    EXPECT_EQ(std::u16string(d->fields[0].name), u"Title");
    EXPECT_EQ(std::u16string(d->fields[1].name), u"Artist");
    EXPECT_TRUE(d->fields[2].flags & MFDF_CONTENTS);
    EXPECT_GE(d->layoutCount, 3);
    for (int32_t l = 0; l < d->layoutCount; ++l) {
      const MFLAYOUTSTR& layout = d->layouts[l];
      EXPECT_GE(layout.colourCount, 4) << "layout " << l;
      EXPECT_GE(layout.fontCount, 2) << "layout " << l;
      ASSERT_GE(layout.accentCount, 1);
      std::set<int32_t> bound;
      for (int32_t slot = 0; slot < d->slotCount; ++slot) BoundFields(layout.accents[0].objects[slot], &bound);
      EXPECT_EQ(bound, (std::set<int32_t>{1, 2, 3})) << "layout " << l;
    }
    docReleaseDesignFile(d);
  }
}

TEST_F(ShippedDesignsJourney, TheTitleAndThePlaylistShowOnTheDiscTheInsertAndTheTrayCard) {
  // The design's own title, and the title typed.
  ASSERT_NO_FATAL_FAILURE(MakeProject("plain.kvd", "music", u""));
  ASSERT_NO_FATAL_FAILURE(MakeProject("typed.kvd", "music", u"Quiet Harbour"));
  // The playlist imported as the designer's Import Playlist reads it: by
  // kvproject into the disc (the project's first design), then into the
  // case insert, the tray card and the DVD cover, each made the current
  // design in turn.
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/mix.plv", Le("[PlayListV2]\r\n\r\n"
                                                      "[3]\r\nNight Drive\r\n\r\n"
                                                      "[8]\r\n3\r\n\r\n"
                                                      "[1]\r\n2\r\n\r\n"
                                                      "[256:15,11,12,9,13,14]\r\n"
                                                      "Pop,Ann,Coastline,3:05,Maps,/m/1.mp3\r\n"
                                                      "Rock,Bob,Lanterns,4:26,Maps,/m/2.mp3\r\n"
                                                      "Jazz,Cy,Moonwalk,5:00,Blue,/m/3.mp3\r\n")));
  const ToolRun imported = RunTool("kvproject", "playlist '" + dir_ + "/typed.kvd' '" + dir_ + "/mix.plv' '" + dir_ +
                                                    "/disc.kvd'");
  ASSERT_EQ(imported.status, 0);
  {
    VIEWSTR* v = Open(dir_ + "/disc.kvd");
    ASSERT_NE(v, nullptr);
    for (const auto& [layout, block] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{2, 0}}) {
      v->layout = layout, v->block = block, v->design = 0;
      const char* why = "";
      ASSERT_EQ(plLoadPlaylistFileFor(v, kvos::ToUtf16(dir_ + "/mix.plv").c_str(), &why), 1) << why;
    }
    v->layout = v->block = v->design = 0;
    ASSERT_EQ(Save(v, dir_ + "/listed.kvd"), 1);
  }
  // Each label type's sheet painted: the title typed changes the title's
  // pixels, and the playlist the track list's.
  for (int32_t layout = 0; layout < 3; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    const std::string plain = Rendered("plain.kvd", 40, {}, layout);
    const std::string typed = Rendered("typed.kvd", 40, {}, layout);
    const std::string listed = Rendered("listed.kvd", 40, {}, layout);
    ASSERT_FALSE(plain.empty() || typed.empty() || listed.empty());
    EXPECT_NE(Digest(plain), Digest(typed)) << "the title typed shows";
    EXPECT_NE(Digest(typed), Digest(listed)) << "the playlist shows";
  }
  // The generated track lists hold the playlist's fields, not the
  // design's sample tracks.
  VIEWSTR* v = Open(dir_ + "/listed.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  std::map<std::pair<int32_t, int32_t>, int32_t> lists;
  for (int32_t p = 0; p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME || o->fieldNumber != 3 || o->design != 0) continue;
      const PARAGRAPHSTR* first = static_cast<TEXTFRAMESTR*>(o)->store->first;
      const std::u16string text = first ? std::u16string(first->text, first->length) : std::u16string();
      if (text.find(u"Opening") == std::u16string::npos) ++lists[{o->layout, o->block}];
    }
  for (const auto& label : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{2, 0}})
    EXPECT_GE(lists[label], 1) << "layout " << label.first << " block " << label.second;
}

TEST_F(ShippedDesignsJourney, EveryLayoutAndEveryColourSchemeChangesTheLabels) {
  std::map<std::string, std::string> renders;
  // Layout 0 in each scheme, and the other layouts in the first scheme.
  const std::pair<int32_t, int32_t> choices[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 1}, {2, 1}};
  for (const auto& [layout, colour] : choices) {
    const std::string name = "l" + std::to_string(layout) + "c" + std::to_string(colour) + ".kvd";
    ASSERT_NO_FATAL_FAILURE(MakeProject(name, "birthday", u"Happy Birthday", layout, colour));
    renders[name] = Rendered(name);
    ASSERT_FALSE(renders[name].empty()) << name;
  }
  // No two choices give the same labels.
  for (auto a = renders.begin(); a != renders.end(); ++a)
    for (auto b = std::next(a); b != renders.end(); ++b)
      EXPECT_NE(Digest(a->second), Digest(b->second)) << a->first << " " << b->first;
}

// The property panel of every label of a project made with a shipped
// design offers the design's layouts, its fonts (the default entry in
// front) and its colour schemes, where the sample's design offered none.
TEST_F(ShippedDesignsJourney, ThePanelOffersTheLayoutsFontsAndColourSchemesOnEveryLabel) {
  ASSERT_NO_FATAL_FAILURE(MakeProject("panel.kvd", "holiday", u""));
  VIEWSTR* v = Open(dir_ + "/panel.kvd");
  ASSERT_NE(v, nullptr);
  LAYOUTSETSTR* set = v->document->layoutSet;
  mfPanelListSizes(set);
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      SCOPED_TRACE("layout " + std::to_string(n) + " block " + std::to_string(b));
      BLOCKSTR* block = mfBlock(set, n, b);
      MFDESIGNSTR* design = mfBlockDesign(set, n, b);
      ASSERT_NE(design, nullptr);
      const struct {
        int32_t property;
        int32_t atLeast;
      } lists[] = {{2, 3}, {4, 3}, {6, 4}};
      for (const auto& list : lists) {
        MFPROPDESCSTR d{};
        mfDescribePanelProperty(list.property, set, block, design, &block->rows[0], &d, n, b, 0, 0);
        EXPECT_GE(d.count, list.atLeast) << "property " << list.property;
      }
    }
}

// The contact sheets of the shipped designs (docs/content/designs-*.png):
// each design on the disc, the case insert, the tray card and the DVD
// cover with its own texts, made into the build folder's content/ and
// compared with the kept copies. A change of the designs that did not bring
// its sheets along fails here and names the files to copy.
TEST_F(ShippedDesignsJourney, ContactSheetsOfEveryDesignAreTheKeptOnes) {
  const fs::path made = fs::path(KV_BIN_DIR).parent_path() / "content";
  fs::create_directories(made);
  std::set<std::string> stems;
  for (const std::string& file : designs_) stems.insert(file.substr(0, file.rfind('-')));
  std::string stale;
  for (const std::string& stem : stems) {
    SCOPED_TRACE(stem);
    const std::string sheet = "designs-" + stem + ".png";
    ASSERT_NO_FATAL_FAILURE(MakeProject(stem + ".kvd", stem, u""));
    const std::string bytes = Rendered(stem + ".kvd", 30, (made / sheet).string());
    ASSERT_FALSE(bytes.empty());
    EXPECT_LT(bytes.size(), 450000u) << "a contact sheet should stay a small file";
    if (kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/docs/content/" + sheet) != bytes) stale += " " + sheet;
  }
  EXPECT_EQ(stale, "") << "docs/content/ does not hold today's sheets: copy them from " << made.string();
  for (const auto& kept : fs::directory_iterator(fs::path(KV_SOURCE_DIR) / "docs" / "content")) {
    const std::string name = kept.path().filename().string();
    if (name.rfind("designs-", 0) != 0) continue;
    EXPECT_TRUE(stems.count(name.substr(8, name.size() - 12))) << "docs/content/" << name << " is the sheet of no design";
  }
}

}  // namespace
