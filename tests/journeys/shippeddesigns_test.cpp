// Journey: a new user works with the adaptive designs the program ships.
// The design catalogue (motiflexs.dsx) built from the program's template
// folder lists every design under every label type without a message, and
// every design file reads with its layouts, colour schemes and bound
// parts, its picture part showing the design's clip art. A picture of the
// user's given to the picture field fills the part's box on every label
// type in every layout. A project whose labels take one design, with a title typed and a
// playlist imported (kvproject, then the designer's playlist loading for
// the other labels), shows the title and the tracks on the disc, the case
// insert, the tray card and the DVD cover (the painted sheets change, and
// the generated track lists hold the playlist); every layout and every
// colour scheme of the design changes the labels' pixels. The contact
// sheets of every design are made and compared with the kept copies.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "canvas/objects.h"
#include "canvas/picturecreate.h"
#include "data/plfile.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "kvpictures.h"
#include "pngalpha.h"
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

// What a project's rows give the design's picture field: nothing (the
// design's own picture shows), the part switched off, or the user's
// picture.
enum class PictureChoice { kDesigns, kHidden, kUsers };

// A box of pixels: left, top and the size.
struct Box {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// The boxes round the 4-connected runs of pixels that `pick` takes.
template <typename Pick>
std::vector<Box> Components(const RgbaImage& image, Pick pick) {
  std::vector<uint8_t> seen(static_cast<size_t>(image.width) * image.height, 0);
  std::vector<Box> out;
  for (int32_t y0 = 0; y0 < image.height; ++y0)
    for (int32_t x0 = 0; x0 < image.width; ++x0) {
      if (seen[static_cast<size_t>(y0) * image.width + x0] || !pick(image.Rgb(x0, y0))) continue;
      int32_t l = x0, t = y0, r = x0, b = y0;
      std::vector<std::pair<int32_t, int32_t>> todo{{x0, y0}};
      seen[static_cast<size_t>(y0) * image.width + x0] = 1;
      while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
          const int32_t nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
          uint8_t& mark = seen[static_cast<size_t>(ny) * image.width + nx];
          if (mark || !pick(image.Rgb(nx, ny))) continue;
          mark = 1;
          todo.emplace_back(nx, ny);
        }
      }
      out.push_back({l, t, r - l + 1, b - t + 1});
    }
  return out;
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
  // scheme given and the picture chosen (the user's is the file
  // usersPicture_); no object and no background of the sample's own.
  void MakeProject(const std::string& name, const std::string& stem, const std::u16string& title, int32_t layout = 0,
                   int32_t colour = 0, PictureChoice picture = PictureChoice::kDesigns) {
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
          if (picture != PictureChoice::kDesigns) {
            const MFDESIGNFIELDSTR* field = nullptr;
            for (int32_t f = 0; f < opened->fieldCount; ++f)
              if (std::u16string(opened->fields[f].name) == u"Picture") field = &opened->fields[f];
            ASSERT_NE(field, nullptr) << file;
            int32_t index = -1;
            MFFIELDSTR* entry = mfFindFieldEntry(d, field, &row, &index);
            ASSERT_NE(entry, nullptr);
            if (picture == PictureChoice::kHidden) {
              entry->flags &= ~MFFIELD_SHOWN;
            } else {
              // As Insert Picture makes it: loaded, in its proportions.
              GXPICSTR record{};
              gxSetPictureName(&record, kvos::ToUtf16(usersPicture_).c_str(), 0, 0, 0);
              ASSERT_EQ(gxLoadPicture(nullptr, &record), 0) << usersPicture_;
              int32_t rect[4] = {0, 0, 1200, 1200};
              PICTURESTR* mine = objCreatePictureObject(d, nullptr, &record, rect, -1, 0, OBJ_PICFIT_PROPORTIONS);
              ASSERT_NE(mine, nullptr);
              entry->value = mine;
              entry->flags |= MFFIELD_SHOWN;
            }
          }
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

  std::string templates_, usersPicture_;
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

  // Each file, read without a message box or a question: at least three
  // layouts, each with four colour schemes and the title, the line under
  // it, the playlist and the picture bound on the label. The picture part
  // stands for its field and shows its clip art, kept in the design file
  // itself (a square picture read whole).
  gxTraceCapture(true);
  for (const std::string& file : designs_) {
    SCOPED_TRACE(file);
    MFDESIGNSTR* d = docOpenDesignFile(kvos::ToUtf16(templates_ + file).c_str(), nullptr, 1);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->fieldCount, 4);
    EXPECT_EQ(std::u16string(d->fields[0].name), u"Title");
    EXPECT_EQ(std::u16string(d->fields[1].name), u"Artist");
    EXPECT_TRUE(d->fields[2].flags & MFDF_CONTENTS);
    EXPECT_EQ(std::u16string(d->fields[3].name), u"Picture");
    EXPECT_EQ(d->fields[3].kind, MFKIND_PICTURE);
    EXPECT_GE(d->layoutCount, 3);
    for (int32_t l = 0; l < d->layoutCount; ++l) {
      const MFLAYOUTSTR& layout = d->layouts[l];
      EXPECT_GE(layout.colourCount, 4) << "layout " << l;
      EXPECT_GE(layout.fontCount, 2) << "layout " << l;
      ASSERT_GE(layout.accentCount, 1);
      std::set<int32_t> bound;
      int32_t pictures = 0;
      for (int32_t slot = 0; slot < d->slotCount; ++slot) {
        BoundFields(layout.accents[0].objects[slot], &bound);
        for (OBJECTSTR* o = layout.accents[0].objects[slot]; o; o = o->next) {
          if (o->fieldNumber != 4) continue;
          ++pictures;
          ASSERT_EQ(o->type, OBJ_PICTURE) << "layout " << l;
          EXPECT_TRUE(o->flags & 0x0400) << "the part stands for its field, layout " << l;
          const GXPICSTR* shown = static_cast<PICTURESTR*>(o)->picture;
          ASSERT_NE(shown, nullptr);
          EXPECT_TRUE(shown->loaded) << "layout " << l;
          EXPECT_GT(shown->naturalWidth, 0) << "layout " << l;
          EXPECT_EQ(shown->naturalWidth, shown->naturalHeight) << "layout " << l;
          EXPECT_EQ(kvos::ToUtf8(shown->fileName), templates_ + file) << "kept in the design, layout " << l;
        }
      }
      EXPECT_EQ(bound, (std::set<int32_t>{1, 2, 3, 4})) << "layout " << l;
      EXPECT_EQ(pictures, 1) << "layout " << l;
    }
    docReleaseDesignFile(d);
  }
  gxTraceCapture(false);
  for (const std::string& line : gxTraceLines())
    EXPECT_TRUE(line.rfind("box ", 0) != 0 && line.rfind("dialog ", 0) != 0) << line;
}

// The picture part on every label type, in every layout of a design: a
// picture of the user's (a square of one colour that no design uses) given
// to the picture field of every row fills the part's box on the disc, the
// case insert, the tray card and the DVD cover as kvrender paints the
// sheets; where the user gives none the design's clip art shows in that
// box, and with the part switched off the box shows neither.
TEST_F(ShippedDesignsJourney, AUsersPictureFillsThePicturePartOfEveryLabelInEveryLayout) {
  usersPicture_ = dir_ + "/mine.png";
  ASSERT_TRUE(kvtest::WriteFile(usersPicture_, kvtest::MakePng(64, 64, [](uint32_t, uint32_t) { return 0xFFFF00FFu; })));
  const auto mine = [](uint32_t rgb) { return (rgb >> 16) >= 0xF0 && ((rgb >> 8) & 0xFF) <= 0x10 && (rgb & 0xFF) >= 0xF0; };
  constexpr int32_t kDpi = 60;
  const char* names[] = {"designs", "hidden", "users"};
  for (int32_t layout = 0; layout < 3; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    const std::string stem = "l" + std::to_string(layout);
    for (PictureChoice choice : {PictureChoice::kDesigns, PictureChoice::kHidden, PictureChoice::kUsers})
      ASSERT_NO_FATAL_FAILURE(MakeProject(stem + names[static_cast<int>(choice)] + ".kvd", "travel", u"", layout, 0, choice));
    // The picture parts' sizes, in pixels at the rendering's resolution,
    // as the designs are generated for each label type.
    VIEWSTR* v = Open(dir_ + "/" + stem + "users.kvd");
    ASSERT_NE(v, nullptr);
    LAYOUTSETSTR* set = v->document->layoutSet;
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> parts;  // (layout, block) -> size
    for (int32_t p = 0; p < v->document->pageCount; ++p)
      for (OBJECTSTR* o = v->document->pages[p].firstObject; o; o = o->next)
        if (o->type == OBJ_PICTURE && o->fieldNumber == 4)
          parts[{o->layout, o->block}] = {o->width * kDpi / 1200, o->height * kDpi / 1200};
    for (int32_t n = 0; n < set->layoutCount; ++n) {
      SCOPED_TRACE("sheet " + std::to_string(n));
      std::map<std::string, RgbaImage> images;
      for (const char* name : names) {
        const std::string png = dir_ + "/" + stem + name + "-" + std::to_string(n) + ".png";
        ASSERT_FALSE(Rendered(stem + name + ".kvd", kDpi, png, n).empty());
        ASSERT_TRUE(ReadPngRgba(png, &images[name]));
      }
      const std::vector<Box> boxes = Components(images["users"], mine);
      EXPECT_TRUE(Components(images["designs"], mine).empty());
      EXPECT_TRUE(Components(images["hidden"], mine).empty());
      // Every label type of the sheet shows the user's picture in its
      // part's box (its edge pixels may blend with what lies beside it),
      // and nothing else shows the user's colour.
      std::set<int32_t> shown;
      for (const Box& box : boxes) {
        int32_t of = -1;
        for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
          const auto size = parts.find({n, b});
          ASSERT_NE(size, parts.end()) << "block " << b << " has no picture part";
          const auto& [w, h] = size->second;
          if (box.w >= w - 2 && box.w <= w + 1 && box.h >= h - 2 && box.h <= h + 1) of = b;
        }
        EXPECT_GE(of, 0) << "a box of " << box.w << " x " << box.h << " at " << box.x << ", " << box.y;
        shown.insert(of);
        // There the design's clip art shows where the user gives no
        // picture, and the label's paper when the part is off.
        int32_t differ = 0;
        for (int32_t y = box.y; y < box.y + box.h; ++y)
          for (int32_t x = box.x; x < box.x + box.w; ++x) differ += images["designs"].Rgb(x, y) != images["hidden"].Rgb(x, y);
        EXPECT_GT(differ, box.w * box.h / 20) << "the design's picture in the box at " << box.x << ", " << box.y;
      }
      for (int32_t b = 0; b < stkBlockCount(set, n); ++b)
        EXPECT_TRUE(shown.count(b)) << kvos::ToUtf8(stkBlockTypeName(set, b, n)) << " shows no picture";
    }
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

// The layout and colour scheme each label was given stay with it through
// a playlist import by kvproject and a plain copy: every scheme of the
// design, the last one too (it is known by its index alone), in every
// layout.
TEST_F(ShippedDesignsJourney, EveryLabelKeepsItsLayoutAndColourSchemeThroughAPlaylistImport) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/mix.plv", Le("[PlayListV2]\r\n\r\n[3]\r\nRoad Mix\r\n\r\n[8]\r\n1\r\n\r\n"
                                                      "[1]\r\n2\r\n\r\n[256:15,11,12,9,13,14]\r\n"
                                                      "Pop,Ann,Coastline,3:05,Maps,/m/1.mp3\r\n")));
  const std::pair<int32_t, int32_t> choices[] = {{0, 4}, {1, 4}, {2, 4}, {2, 1}, {1, 3}, {0, 2}};
  for (const auto& [layout, colour] : choices) {
    const std::string base = "l" + std::to_string(layout) + "c" + std::to_string(colour);
    SCOPED_TRACE(base);
    ASSERT_NO_FATAL_FAILURE(MakeProject(base + ".kvd", "birthday", u"", layout, colour));
    const ToolRun imported = RunTool("kvproject", "playlist '" + dir_ + "/" + base + ".kvd' '" + dir_ + "/mix.plv' '" +
                                                      dir_ + "/" + base + "p.kvd'");
    ASSERT_EQ(imported.status, 0);
    const ToolRun copied = RunTool("kvproject", "'" + dir_ + "/" + base + ".kvd' '" + dir_ + "/" + base + "c.kvd'");
    ASSERT_EQ(copied.status, 0);
    for (const char* step : {"p", "c"}) {
      SCOPED_TRACE(step);
      VIEWSTR* v = Open(dir_ + "/" + base + step + ".kvd");
      ASSERT_NE(v, nullptr);
      LAYOUTSETSTR* set = v->document->layoutSet;
      for (int32_t n = 0; n < set->layoutCount; ++n)
        for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
          const BLOCKSTR* block = mfBlock(set, n, b);
          ASSERT_NE(mfBlockDesign(set, n, b), nullptr);
          for (int32_t r = 0; r < block->designCount; ++r) {
            EXPECT_EQ(block->rows[r].chosen.layout, layout) << "sheet " << n << " block " << b << " row " << r;
            EXPECT_EQ(block->rows[r].chosen.colour, colour) << "sheet " << n << " block " << b << " row " << r;
          }
        }
    }
  }
}

// What a text frame's laid-out lines leave out: every unit of its text
// that is a character (not a format, object or field code) must lie in a
// line that is inside the frame and not marked as overflowing. Returns a
// description of the first unit that is not, or empty. With `oneLine` each
// paragraph must be laid on a single line (a track's time beside its
// title).
std::string DroppedText(const TEXTFRAMESTR* frame, bool oneLine) {
  const int32_t width = frame->content.width, height = frame->content.height;
  for (const PARAGRAPHSTR* p = frame->store ? frame->store->first : nullptr; p; p = p->next) {
    std::vector<bool> shown(p->length, false);
    int32_t lineTop = INT32_MIN;
    for (uint16_t r = 0; r < p->runCount; ++r) {
      const TEXTRUNSTR& run = p->runs[r];
      if (run.length == 0xFFFF) continue;
      const bool inside = !(run.ascent & TR_OVERFLOW) && run.x >= -1 && run.right <= width + 1 &&
                          run.top >= -1 && run.y + run.height <= height + 1;
      if (oneLine && run.length > 0) {
        if (lineTop != INT32_MIN && run.top != lineTop)
          return "a second line at " + std::to_string(run.top) + " in \"" + kvos::ToUtf8(std::u16string(p->text, p->length)) + "\"";
        lineTop = run.top;
      }
      for (int32_t u = run.offset; inside && u < run.offset + run.length && u < p->length; ++u) shown[u] = true;
    }
    for (int32_t u = 0; u < p->length;) {
      const char16_t c = p->text[u];
      if (c == TC_FORMAT) { u += TC_FORMAT_UNITS; continue; }
      if (c == TC_OBJECT) { u += TC_OBJECT_UNITS; continue; }
      if (c == TC_FIELD) { u += (u + 1 < p->length ? p->text[u + 1] : 0) + TC_FIELD_EXTRA; continue; }
      if (c >= 0x20 && !shown[u])
        return "unit " + std::to_string(u) + " of \"" + kvos::ToUtf8(std::u16string(p->text, p->length)) +
               "\" not shown in the " + std::to_string(width) + " x " + std::to_string(height) + " frame";
      ++u;
    }
  }
  return {};
}

// Every shipped design in every layout on every label type, laid out as
// kvrender lays a project out: with the design's own texts, and with a
// user's title of 25 characters and a playlist of twelve tracks imported
// into every label, the title, the line under it and the track list show
// every character inside their frames, each track on one line with its
// time.
TEST_F(ShippedDesignsJourney, TheTitleTheLineUnderItAndTwelveTracksFitEveryDesignAndLayout) {
  std::string tracks;
  for (int i = 1; i <= 12; ++i)
    tracks += "Pop,The Band,Track Number " + std::to_string(i) + " Title,3:" + std::to_string(10 + 3 * i) +
              ",Album,/m/" + std::to_string(i) + ".mp3\r\n";
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/twelve.plv", Le("[PlayListV2]\r\n\r\n[3]\r\nRoad Mix\r\n\r\n[8]\r\n12\r\n\r\n"
                                                         "[1]\r\n2\r\n\r\n[256:15,11,12,9,13,14]\r\n" + tracks)));
  std::set<std::string> stems;
  for (const std::string& file : designs_) stems.insert(file.substr(0, file.rfind('-')));
  for (const std::string& stem : stems)
    for (int32_t layout = 0; layout < 3; ++layout)
      for (const bool users : {false, true}) {
        const std::string name = stem + "-" + std::to_string(layout) + (users ? "u" : "d") + ".kvd";
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(MakeProject(name, stem, users ? u"Summer Road Trip with Dad" : u"", layout));
        if (users) {
          VIEWSTR* v = Open(dir_ + "/" + name);
          ASSERT_NE(v, nullptr);
          LAYOUTSETSTR* set = v->document->layoutSet;
          for (int32_t n = 0; n < set->layoutCount; ++n)
            for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
              v->layout = n, v->block = b, v->design = 0;
              const char* why = "";
              ASSERT_EQ(plLoadPlaylistFileFor(v, kvos::ToUtf16(dir_ + "/twelve.plv").c_str(), &why), 1) << why;
            }
          v->layout = v->block = v->design = 0;
          ASSERT_EQ(Save(v, dir_ + "/" + name), 1);
        }
        std::string error;
        kvrender::Loaded* loaded = kvrender::LoadDocument(dir_ + "/" + name, false, &error);
        ASSERT_NE(loaded, nullptr) << error;
        DOCUMENTSTR* d = kvrender::Document(loaded);
        std::set<std::tuple<int32_t, int32_t, int32_t>> seen;  // (layout, block, field)
        for (int32_t p = 0; p < d->pageCount; ++p)
          for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) {
            if (o->type != OBJ_TEXTFRAME || o->design != 0 || o->fieldNumber < 1 || o->fieldNumber > 3) continue;
            seen.insert({o->layout, o->block, o->fieldNumber});
            const std::string dropped = DroppedText(static_cast<TEXTFRAMESTR*>(o), users && o->fieldNumber == 3);
            EXPECT_EQ(dropped, "") << "sheet " << o->layout << " block " << o->block << " field " << o->fieldNumber;
          }
        kvrender::FreeDocument(loaded);
        EXPECT_GE(seen.size(), 12u) << "the title, the line under it and the track list on each of four labels";
      }
}

// Damaged design files are named with a reason on standard error: the
// catalogue built from a folder with a design cut short leaves that file
// out and says so, and kvdesigns given a missing, a cut-short or a
// folder's design fails with what is wrong, nothing of it on standard
// output.
TEST_F(ShippedDesignsJourney, DamagedDesignFilesAreNamedWithAReason) {
  const std::string cut = templates_ + "birthday-disc.dst";
  std::string bytes = kvtest::ReadFile(cut);
  ASSERT_GT(bytes.size(), 5000u);
  ASSERT_TRUE(kvtest::WriteFile(cut, bytes.substr(0, 5000)));
  ASSERT_NO_FATAL_FAILURE(MakeProject("plain.kvd", "music", u""));
  const auto run = [&](const std::string& tool, const std::string& args, std::string* out, std::string* err) {
    const int status = std::system((Bin(tool.c_str()) + " " + args + " >'" + dir_ + "/out' 2>'" + dir_ + "/err'").c_str());
    *out = kvtest::ReadFile(dir_ + "/out");
    *err = kvtest::ReadFile(dir_ + "/err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out, err;
  EXPECT_EQ(run("kvcatalog", "--program '" + templates_ + "' --user '" + dir_ + "/user' --index '" + dir_ + "/kvindex'",
                &out, &err),
            0);
  EXPECT_NE(err.find(cut + " is left out: it is not an adaptive design that can be read"), std::string::npos) << err;
  fs::create_directories(dir_ + "/folder.dst");
  const struct {
    std::string design, reason;
  } cases[] = {{dir_ + "/missing.dst", "there is no such file"},
               {cut, "it is damaged or not an adaptive design"},
               {dir_ + "/folder.dst", "it is not a regular file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.design);
    EXPECT_EQ(run("kvdesigns", "--design '" + c.design + "' '" + dir_ + "/plain.kvd'", &out, &err), 1);
    EXPECT_NE(err.find("the design " + c.design + " could not be opened: " + c.reason), std::string::npos) << err;
    EXPECT_EQ(out.find("could not be opened"), std::string::npos) << out;
  }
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
