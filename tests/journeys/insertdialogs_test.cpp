// Journey: a user fills a label of the sample through the insert dialogs:
// with a CSV file attached, a merge field through Insert Field (undone once,
// which gives back the saved bytes, and inserted again), the global
// counter set up in the serial-number dialog and inserted with its insert
// command, a symbol from Insert Symbol, and an address block into a second
// frame. The project is saved, opened again and printed once per record of
// the CSV through a control file: pdftotext finds each record's name, its
// city, the counter and the symbol on the record's own page.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "data/fields.h"
#include "data/merge.h"
#include "data/mergefields.h"
#include "dialogs/addressdlg.h"
#include "dialogs/counterdlg.h"
#include "dialogs/insertfielddlg.h"
#include "dialogs/symboldlg.h"
#include "designs/designcmds.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxtest.h"
#include "labelframe.h"
#include "samplejourney.h"
#include "edit/undo.h"
#include "text/layout.h"
#include "windows/viewcommand.h"
#include "text/textedit.h"
#include "canvas/paint.h"
#include "stocks/layoutgeom.h"

namespace {

const std::string kBin = std::string(KV_BIN_DIR);
// Inside the sample's first disc label, below its centre hole.
constexpr int32_t kX = 7700, kY = 10300, kW = 3400, kH = 300;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text frame on page 0 holding `lead` in its first paragraph.
TEXTFRAMESTR* Frame(DOCUMENTSTR* d, const std::u16string& lead) {
  for (OBJECTSTR* o = d->pageCount > 0 ? d->pages[0].firstObject : nullptr; o; o = o->next) {
    if (o->type != OBJ_TEXTFRAME) continue;
    auto* f = static_cast<TEXTFRAMESTR*>(o);
    PARAGRAPHSTR* p = f->store ? f->store->first : nullptr;
    if (p && p->text && std::u16string(p->text, p->length).find(lead) != std::u16string::npos) return f;
  }
  return nullptr;
}

std::vector<int32_t> FieldKinds(const TEXTFRAMESTR* f) {
  std::vector<int32_t> kinds;
  for (PARAGRAPHSTR* p = f && f->store ? f->store->first : nullptr; p; p = p->next)
    for (uint32_t i = 0; p->text && i < p->length;) {
      const GXCHAR u = p->text[i];
      if (u == TC_FIELD) {
        kinds.push_back(p->text[i + 2]);
        i += p->text[i + 1] + 6u;
      } else {
        i += u == TC_FORMAT ? 5 : u == TC_OBJECT ? 6 : 1;
      }
    }
  return kinds;
}

// The view edits the frame's text with the caret at the end of its first
// paragraph.
void EditAtEnd(VIEWSTR* v, TEXTFRAMESTR* f) {
  PARAGRAPHSTR* p = f->store->first;
  v->editStore = f->store;
  v->currentObject = f;
  v->toolMode = 1;
  v->selectionMode = 0;
  for (SELENDSTR& e : v->selEnds) e = SELENDSTR{};
  for (int k : {SELEND_ANCHOR, SELEND_CARET}) {
    v->selEnds[k].position.paragraph = p;
    v->selEnds[k].position.offset = static_cast<uint16_t>(p->length);
  }
}

std::vector<std::string> PageTexts(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/pages.txt";
  if (std::system(("pdftotext -layout '" + pdf + "' '" + out + "' 2>/dev/null").c_str()) != 0) return {};
  std::vector<std::string> pages(1);
  for (char c : kvtest::ReadFile(out)) {
    if (c == '\f') pages.emplace_back();
    else pages.back() += c;
  }
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

std::string Numbered(const char* stem, int i) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%02d", stem, i);
  return buffer;
}

class InsertDialogsJourney : public SampleJourney {
 protected:
  InsertDialogsJourney() : SampleJourney("insertdialogs") {
    // The insert dialogs stay open beside the program: one left open by
    // an earlier journey is closed first.
    if (dlgInsertFieldOpen()) gxGenEndDialog(dlgInsertFieldWindow(), 0);
    if (dlgInsertSymbolOpen()) gxGenEndDialog(dlgInsertSymbolWindow(), 0);
  }
};

TEST_F(InsertDialogsJourney, FieldsCounterSymbolAndAddressPrintOnEveryRecordsLabel) {
  const std::string csv = dir_ + "/people.csv";
  std::string rows = "Name,City\r\n";
  for (int i = 1; i <= 20; ++i) rows += Numbered("Guestname", i) + "," + Numbered("Townname", i) + "\r\n";
  ASSERT_TRUE(kvtest::WriteFile(csv, rows));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  VIEWSTR* v = Open(dir_ + "/summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;

  // The CSV as the document's merge source: its first record names the
  // fields Name and City.
  const std::u16string source = kvos::ToUtf16(csv);
  auto* name = static_cast<GXSTR>(vmAlloc(static_cast<uint32_t>(source.size() + 2) * sizeof(GXCHAR), 0));
  ASSERT_NE(name, nullptr);
  std::fill(name, name + source.size() + 2, GXCHAR{0});
  std::copy(source.begin(), source.end(), name);
  vmFree(d->mergeSourceName);
  d->mergeSourceName = name;
  d->mergeDriver = MRG_DRIVER_TEXT_NAMES;
  d->flags |= MRG_FLAG_FIRST_NAMES;
  // Attached as Attach Merge File does: the sample's own source, missing
  // here, no longer holds it back.
  d->sourceMissing = 0;
  ASSERT_EQ(mrgLoadPreviewRecord(d, v), 1);
  ASSERT_EQ(d->fieldCount, 2);
  EXPECT_EQ(std::u16string(d->fieldNames[1]), u"City");

  ASSERT_TRUE(AddLabelTextFrame(d, u"Guest ", kX, kY, kW, kH));
  ASSERT_TRUE(AddLabelTextFrame(d, u"Address here", kX, kY + 450, kW, 2 * kH));
  TEXTFRAMESTR* guest = Frame(d, u"Guest ");
  TEXTFRAMESTR* address = Frame(d, u"Address here");
  ASSERT_TRUE(guest && address);
  address->designFlags |= 4;  // the design's address frame
  EditAtEnd(v, guest);

  // Insert Field, merge page: Name. Undone, the document saves as before
  // (laid out as the designer shows it before the insert).
  txtFormatStoreFully(guest->store, v, 0);
  ASSERT_EQ(Save(v, dir_ + "/before.kvd"), 1);
  ASSERT_TRUE(gxScriptAdd("dialog 2133: set 3 0; press 1; cancel"));
  ASSERT_EQ(dlgInsertFieldDialog(d, v, 2), 1);
  ASSERT_EQ(FieldKinds(guest), std::vector<int32_t>{MRG_FIELD_MERGE});
  int32_t kind = -1;
  ASSERT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, 51);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(FieldKinds(guest).empty());
  ASSERT_EQ(Save(v, dir_ + "/undone.kvd"), 1);
  EXPECT_TRUE(kvtest::ReadFile(dir_ + "/undone.kvd") == kvtest::ReadFile(dir_ + "/before.kvd"))
      << "undo did not give back the saved bytes";

  EditAtEnd(v, guest);
  ASSERT_TRUE(gxScriptAdd("dialog 2133: set 3 0; press 1; cancel"));
  ASSERT_EQ(dlgInsertFieldDialog(d, v, 2), 1);
  ASSERT_EQ(FieldKinds(guest), std::vector<int32_t>{MRG_FIELD_MERGE});

  // The global counter from 1000 in its own format, then its field.
  ASSERT_EQ(txtTypeChar(guest->store, v, u' '), 1);
  ASSERT_TRUE(gxScriptAdd("dialog 2200: text 0 1000; text 1 1000; text 9 No.####; ok"));
  ASSERT_EQ(dlgSerialNumberDialog(nullptr, d, v, 0), 1);
  ASSERT_EQ(dlgSerialNumberDialog(nullptr, d, v, 1), 1);
  // The symbol current at opening: the copyright sign.
  ASSERT_EQ(txtTypeChar(guest->store, v, u' '), 1);
  ASSERT_TRUE(gxScriptAdd("dialog 2132: press 1; cancel"));
  ASSERT_EQ(dlgInsertSymbol(v, nullptr), 1);
  EXPECT_EQ(FieldKinds(guest), (std::vector<int32_t>{MRG_FIELD_MERGE, MRG_FIELD_COUNTER}));

  // The address block: Name and City mapped by their names.
  ASSERT_TRUE(gxScriptAdd("dialog 2216: ok"));
  // The label holding the frames is the design being edited, as after a
  // click on it: its address frame is found by its role.
  ASSERT_EQ(mfSetCurrentCell(d->layoutSet, v, address->layout, address->block, address->design, 0, 0, 0, 1, 0, 0), 1);
  ASSERT_EQ(dlgAddressBlock(v, nullptr), 1);
  EXPECT_EQ(FieldKinds(address), (std::vector<int32_t>{MRG_FIELD_MERGE, MRG_FIELD_MERGE}));
  // The design's address barcode is made once, with its role, beside the frames.
  auto addressBarcodes = [&] {
    int32_t n = 0;
    for (OBJECTSTR* o = d->pages[address->page].firstObject; o; o = o->next)
      n += o->type == OBJ_BARCODE && (o->designFlags & 4) && o->layout == address->layout &&
           o->block == address->block && o->design == address->design;
    return n;
  };
  EXPECT_EQ(addressBarcodes(), 1);
  ASSERT_TRUE(gxScriptAdd("dialog 2216: ok"));
  ASSERT_EQ(dlgAddressBlock(v, nullptr), 1);
  EXPECT_EQ(addressBarcodes(), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_EQ(Save(v, dir_ + "/inserted.kvd"), 1);

  {
    VIEWSTR* again = Open(dir_ + "/inserted.kvd");
    ASSERT_NE(again, nullptr);
    TEXTFRAMESTR* g = Frame(again->document, u"Guest ");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(FieldKinds(g), (std::vector<int32_t>{MRG_FIELD_MERGE, MRG_FIELD_COUNTER}));
  }

  const std::string control = dir_ + "/control.xml", pdf = dir_ + "/labels.pdf";
  ASSERT_TRUE(kvtest::WriteFile(
      control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + dir_ +
                   "/inserted.kvd</Filename><Print><ToFile>" + pdf + "</ToFile><HidePrintingDialog/><Merge><File>" +
                   csv + "</File><FileHasFieldNames>YES</FileHasFieldNames><Type>CSV</Type></Merge></Print>"
                   "</Korvaline-Control>\n"));
  const std::string command =
      "timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + dir_ + "/kvl.err'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  const std::vector<std::string> pages = PageTexts(pdf, dir_);
  ASSERT_EQ(pages.size(), 20u);
  for (int i = 1; i <= 20; ++i) {
    const std::string& page = pages[i - 1];
    SCOPED_TRACE(Numbered("record ", i));
    EXPECT_TRUE(Has(page, "Guest " + Numbered("Guestname", i))) << page;
    EXPECT_TRUE(Has(page, Numbered("Townname", i))) << page;
    EXPECT_TRUE(Has(page, "No.1")) << page;
    EXPECT_TRUE(Has(page, "\xC2\xA9")) << page;
    for (int j = 1; j <= 20; ++j)
      if (j != i) { EXPECT_FALSE(Has(page, Numbered("Guestname", j))) << page; }
  }
  EXPECT_TRUE(Has(pages[0], "No.1000")) << pages[0];
}

// The two insert dialogs opened from their commands in the design view
// stay open beside it: a merge field and a symbol go in while they are
// open, each as one undo step; undone, the document saves as it did
// before; closed, they are gone, and the second opening of Insert Symbol
// while it is open only gives it the focus. The commands go to the view's
// command dispatcher as its menu sends them.
TEST_F(InsertDialogsJourney, InsertFieldAndSymbolStayOpenFromTheirCommands) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  VIEWSTR* v = Open(dir_ + "/summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  mrgSetDefaultFieldList(d);
  ASSERT_TRUE(AddLabelTextFrame(d, u"Guest ", kX, kY, kW, kH));
  TEXTFRAMESTR* guest = Frame(d, u"Guest ");
  ASSERT_NE(guest, nullptr);
  EditAtEnd(v, guest);
  txtFormatStoreFully(guest->store, v, 0);
  ASSERT_EQ(Save(v, dir_ + "/before.kvd"), 1);

  winViewCommand(v, 587, 0, 0);  // Insert Merge Fields...
  ASSERT_EQ(dlgInsertFieldOpen(), 1);
  const HWND field = dlgInsertFieldWindow();
  ASSERT_TRUE(gxTestDialogActions(field, "set 3 2; press 1"));
  EXPECT_EQ(FieldKinds(guest), std::vector<int32_t>{MRG_FIELD_MERGE});
  EXPECT_EQ(dlgInsertFieldOpen(), 1);
  int32_t kind = -1;
  ASSERT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, 51);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(FieldKinds(guest).empty());
  ASSERT_EQ(Save(v, dir_ + "/undone.kvd"), 1);
  EXPECT_TRUE(kvtest::ReadFile(dir_ + "/undone.kvd") == kvtest::ReadFile(dir_ + "/before.kvd"))
      << "undo did not give back the saved bytes";
  ASSERT_TRUE(gxTestDialogActions(field, "cancel"));
  EXPECT_EQ(dlgInsertFieldOpen(), 0);

  EditAtEnd(v, guest);
  winViewCommand(v, 586, 0, 0);  // Insert Symbol...
  ASSERT_EQ(dlgInsertSymbolOpen(), 1);
  const HWND symbol = dlgInsertSymbolWindow();
  winViewCommand(v, 586, 0, 0);
  EXPECT_EQ(dlgInsertSymbolWindow(), symbol);
  ASSERT_TRUE(gxTestDialogActions(symbol, "set 0 0; set 1 5308543; press 1"));  // the copyright sign
  const PARAGRAPHSTR* p = guest->store->first;
  EXPECT_EQ(std::u16string(p->text, p->length).find(u'\u00A9') != std::u16string::npos, true);
  ASSERT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, 111);
  ASSERT_TRUE(gxTestDialogActions(symbol, "cancel"));
  EXPECT_EQ(dlgInsertSymbolOpen(), 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

// The insert dialogs stay open while the project they were opened on is
// closed: they let go of its view, so a later Insert inserts nothing and
// touches nothing freed, and Close still ends them.
TEST_F(InsertDialogsJourney, InsertDialogsLetGoOfAClosedProject) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  VIEWSTR* v = Open(dir_ + "/summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  mrgSetDefaultFieldList(d);
  ASSERT_TRUE(AddLabelTextFrame(d, u"Guest ", kX, kY, kW, kH));
  TEXTFRAMESTR* guest = Frame(d, u"Guest ");
  ASSERT_NE(guest, nullptr);
  EditAtEnd(v, guest);
  winViewCommand(v, 587, 0, 0);  // Insert Merge Fields...
  ASSERT_EQ(dlgInsertFieldOpen(), 1);
  const HWND field = dlgInsertFieldWindow();
  winViewCommand(v, 586, 0, 0);  // Insert Symbol...
  ASSERT_EQ(dlgInsertSymbolOpen(), 1);
  const HWND symbol = dlgInsertSymbolWindow();

  views_.clear();
  winFreeLoadedDocument(v);
  EXPECT_EQ(dlgInsertFieldOpen(), 1);
  int32_t kind = -1;
  const UNDOSTR* newest = docNewestUndo(&kind);
  ASSERT_TRUE(gxTestDialogActions(field, "set 3 2; press 1"));
  ASSERT_TRUE(gxTestDialogActions(symbol, "set 0 0; set 1 5308543; press 1"));
  EXPECT_EQ(docNewestUndo(&kind), newest) << "an insert was recorded with no project open";
  ASSERT_TRUE(gxTestDialogActions(field, "cancel"));
  ASSERT_TRUE(gxTestDialogActions(symbol, "cancel"));
  EXPECT_EQ(dlgInsertFieldOpen(), 0);
  EXPECT_EQ(dlgInsertSymbolOpen(), 0);
}

// The frames of the current design found by their role: the last frame
// of each role wins; a design without any gets a new empty frame of role
// 4 inside its label, in the design's own cell; the Create Text Frame
// command's frame holds "Your Text Here".
TEST_F(InsertDialogsJourney, AddressFramesAreFoundByRoleOrMade) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  VIEWSTR* v = Open(dir_ + "/summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  ASSERT_TRUE(AddLabelTextFrame(d, u"First four", kX, kY, kW, kH));
  ASSERT_TRUE(AddLabelTextFrame(d, u"Second four", kX, kY + 400, kW, kH));
  ASSERT_TRUE(AddLabelTextFrame(d, u"Name eight", kX, kY + 800, kW, kH));
  TEXTFRAMESTR* a = Frame(d, u"First four");
  TEXTFRAMESTR* b = Frame(d, u"Second four");
  TEXTFRAMESTR* n = Frame(d, u"Name eight");
  ASSERT_TRUE(a && b && n);
  ASSERT_EQ(mfSetCurrentCell(d->layoutSet, v, a->layout, a->block, a->design, 0, 0, 0, 1, 0, 0), 1);
  OBJECTSTR* found[3] = {};
  // No frame has a role yet: a new one is made with role 4.
  ASSERT_EQ(artFindDesignTextFrames(v, &found[0], &found[1], &found[2]), 1);
  ASSERT_NE(found[0], nullptr);
  EXPECT_TRUE(found[0] != a && found[0] != b && found[0] != n);
  EXPECT_EQ(found[0]->designFlags & 12u, 4u);
  EXPECT_EQ(found[0]->type, OBJ_TEXTFRAME);
  EXPECT_EQ(found[0]->block, a->block);
  EXPECT_EQ(found[0]->design, a->design);
  EXPECT_EQ(found[1], nullptr);
  EXPECT_EQ(found[2], nullptr);
  OBJECTSTR* made = found[0];
  made->designFlags &= ~12u;
  // Roles given: of two frames of role 4 the later in the page's list wins.
  a->designFlags |= 4;
  b->designFlags |= 4;
  n->designFlags |= 8;
  ASSERT_EQ(artFindDesignTextFrames(v, &found[0], &found[1], &found[2]), 1);
  OBJECTSTR* later = nullptr;
  for (OBJECTSTR* o = d->pages[a->page].firstObject; o; o = o->next)
    if (o == a || o == b) later = o;
  EXPECT_EQ(found[0], later);
  EXPECT_EQ(found[1], n);
  EXPECT_EQ(found[2], nullptr);

  ASSERT_EQ(artInsertPlaceholderText(v, 1), 1);
  EXPECT_NE(Frame(d, u"Your Text Here"), nullptr);
}

// The address block typed into the three address frames of a design: the
// CSV's First Name, Last Name and City map to the address parts first
// name (1), last name (2) and city (6) of the template "0 10 1 2", "11",
// "3", "4", "5", "6, 7 8", "9". Written out by hand from the filling
// rules: the frame of role 4 takes every line ("First Last", a line break
// typed before the next field, "City,"), the name frame (role 8) the
// first line and the break that follows it, the frame of role 12 the later
// lines without a leading break. Saved and opened again, the frames hold
// the same. Tokens: {n} the merge field of column n, | a line break.
TEST_F(InsertDialogsJourney, AnAddressBlockPutsEachLineIntoTheFramesOfItsRole) {
  const std::string csv = dir_ + "/addresses.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv, "First Name,Last Name,City\r\nAnna,Berg,Oslo\r\n"));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  VIEWSTR* v = Open(dir_ + "/summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  const std::u16string source = kvos::ToUtf16(csv);
  auto* name = static_cast<GXSTR>(vmAlloc(static_cast<uint32_t>(source.size() + 2) * sizeof(GXCHAR), 0));
  ASSERT_NE(name, nullptr);
  std::fill(name, name + source.size() + 2, GXCHAR{0});
  std::copy(source.begin(), source.end(), name);
  vmFree(d->mergeSourceName);
  d->mergeSourceName = name;
  d->mergeDriver = MRG_DRIVER_TEXT_NAMES;
  d->flags |= MRG_FLAG_FIRST_NAMES;
  d->sourceMissing = 0;
  ASSERT_EQ(mrgLoadPreviewRecord(d, v), 1);
  ASSERT_EQ(d->fieldCount, 3);

  const struct {
    const char16_t* lead;
    uint32_t role;
    std::string tokens;  // after the block
  } frames[] = {
      {u"Role four", 4, "{0} {1}|{2},"},
      {u"Role eight", 8, "{0} {1}|"},
      {u"Role twelve", 12, "{2},"},
  };
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(AddLabelTextFrame(d, frames[i].lead, kX, kY + 450 * static_cast<int32_t>(i), kW, 2 * kH));
    TEXTFRAMESTR* f = Frame(d, frames[i].lead);
    ASSERT_NE(f, nullptr);
    f->designFlags |= frames[i].role;
  }
  TEXTFRAMESTR* first = Frame(d, frames[0].lead);
  ASSERT_EQ(mfSetCurrentCell(d->layoutSet, v, first->layout, first->block, first->design, 0, 0, 0, 1, 0, 0), 1);
  // The frames of the current design side by role, the text of each
  // written as tokens.
  auto roleFrame = [](DOCUMENTSTR* doc, uint32_t role) -> TEXTFRAMESTR* {
    for (OBJECTSTR* o = doc->pageCount > 0 ? doc->pages[0].firstObject : nullptr; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME && (o->designFlags & 12u) == role) return static_cast<TEXTFRAMESTR*>(o);
    return nullptr;
  };
  auto tokens = [](const TEXTFRAMESTR* f) {
    std::string out;
    for (PARAGRAPHSTR* p = f && f->store ? f->store->first : nullptr; p; p = p->next)
      for (uint32_t i = 0; p->text && i < p->length;) {
        const GXCHAR u = p->text[i];
        if (u == TC_FIELD) {
          out += "{" + std::to_string(p->text[i + 7]) + "}";
          i += p->text[i + 1] + 6u;
        } else if (u == TC_FORMAT || u == TC_OBJECT) {
          i += u == TC_FORMAT ? 5 : 6;
        } else {
          out += u == TC_LINEBREAK ? '|' : static_cast<char>(u);
          ++i;
        }
      }
    return out;
  };
  ASSERT_TRUE(gxScriptAdd("dialog 2216: ok"));
  ASSERT_EQ(dlgAddressBlock(v, nullptr), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  for (const auto& f : frames) EXPECT_EQ(tokens(roleFrame(d, f.role)), f.tokens) << "role " << f.role;
  ASSERT_EQ(Save(v, dir_ + "/addressed.kvd"), 1);
  VIEWSTR* again = Open(dir_ + "/addressed.kvd");
  ASSERT_NE(again, nullptr);
  for (const auto& f : frames)
    EXPECT_EQ(tokens(roleFrame(again->document, f.role)), f.tokens) << "role " << f.role << ", reopened";
}

// A text frame asked for at a place of the current label (relative to its
// top-left corner) holds its text there; a place larger than the label is
// cut to it, one that runs off the right or bottom edge moves back inside
// at its size. The frames are saved with the project.
TEST_F(InsertDialogsJourney, TextFramesAskedForAtAPlaceStayInsideTheLabel) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  VIEWSTR* v = Open(dir_ + "/summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  ASSERT_EQ(mfSetCurrentCell(d->layoutSet, v, 0, 0, 0, 0, 0, 0, 1, 0, 0), 1);
  RECT label{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(d->layoutSet, 0, 0, 5, 0, &label, &angle, 0));
  const int32_t w = label.right - label.left, h = label.bottom - label.top;
  const struct {
    const char16_t* text;
    RECT place;      // relative to the label
    RECT expected;   // left, top, right relative to the label; bottom at most
  } cases[] = {
      {u"Inside", {600, 900, 2400, 1500}, {600, 900, 2400, 1500}},
      {u"Larger than the label", {-300, -300, w + 3000, h + 3000}, {0, 0, w, h}},
      {u"Off the right", {w - 600, 1200, w + 900, 1800}, {w - 1500, 1200, w, 1800}},
      {u"Off the bottom", {1200, h - 300, 2400, h + 300}, {1200, h - 600, 2400, h}},
  };
  for (const auto& c : cases) {
    OBJECTSTR* made = nullptr;
    EXPECT_EQ(artCreateTextFrame(v, &c.place, c.text, &made), 0);
    ASSERT_NE(made, nullptr) << kvos::ToUtf8(c.text);
    EXPECT_EQ(made, static_cast<OBJECTSTR*>(Frame(d, c.text))) << kvos::ToUtf8(c.text);
    RECT r{};
    objGetRect(made, &r, 1);
    EXPECT_EQ(r.left - label.left, c.expected.left) << kvos::ToUtf8(c.text);
    EXPECT_EQ(r.top - label.top, c.expected.top) << kvos::ToUtf8(c.text);
    EXPECT_EQ(r.right - label.left, c.expected.right) << kvos::ToUtf8(c.text);
    EXPECT_LE(r.bottom - label.top, c.expected.bottom) << kvos::ToUtf8(c.text);
  }
  const std::string saved = dir_ + "/placed.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  for (const auto& c : cases) EXPECT_NE(Frame(again->document, c.text), nullptr) << kvos::ToUtf8(c.text);
}

}  // namespace
