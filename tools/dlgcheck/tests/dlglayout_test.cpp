// The windows of the data-driven dialogs: every template of the designer
// laid out and checked (no overlaps, nothing outside its dialog, every label
// fitting its control at the UI font, every dialog on a 1024 x 700 screen)
// and drawn; what the check catches, on small templates; the automatic
// form's places; a window showing its items and giving back what its user
// changed. With KV_DIALOG_SHEETS=DIR every designer dialog is also written
// as DIR/<id>.png in the desktop's UI face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gxwin/colortab.h"
#include "gxwin/controlpaint.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/listbox.h"
#include "gxwin/dlgform.h"
#include "gxwin/dlgres.h"
#include "gxwin/edit.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/windialog.h"

extern const GXRESTABLE gxres_kvl;
extern const GXRESTABLE gxres_dlgfixture;

namespace {

LRESULT Quiet(HWND, uint32_t, WPARAM, LPARAM) { return 0; }

std::string Problems(const GXDLGFORM* form) {
  char text[8192];
  gxCheckDialogForm(form, text, sizeof text);
  return text;
}

// The control of a form with this id.
const GXDLGCONTROL* Control(const GXDLGFORM* form, int32_t id) {
  for (int32_t i = 0; i < form->dialog.count; ++i)
    if (form->dialog.controls[i].id == id) return &form->dialog.controls[i];
  return nullptr;
}
// The control that shows an item in a role.
const GXDLGCONTROL* Shown(const GXDLGFORM* form, int32_t item, int32_t role) {
  for (int32_t i = 0; i < form->dialog.count; ++i)
    if (form->placed[i].item == item && form->placed[i].role == role) return &form->dialog.controls[i];
  return nullptr;
}

HWND Child(HWND dialog, int32_t id) {
  int32_t n = 0;
  const HWND* children = gxGetChildren(dialog, &n);
  for (int32_t i = 0; i < n; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

// Ink pixels (the window text colour) of an image.
int32_t Ink(HDC dc, int32_t w, int32_t h) {
  const COLORREF ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  int32_t n = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) n += (gxGetPixel(dc, x, y) & 0xFFFFFF) == ink;
  return n;
}

int32_t Ink(HDC dc, const RECT& r) {
  const COLORREF ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  int32_t n = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) n += (gxGetPixel(dc, x, y) & 0xFFFFFF) == ink;
  return n;
}

// The form and items a window draws its owner-drawn entries from.
const GXDLGFORM* g_form = nullptr;
GXGENDIALOGSTR* g_items = nullptr;
int32_t g_count = 1;
LRESULT DrawsItems(HWND dialog, uint32_t message, WPARAM, LPARAM lParam) {
  if (message != WM_DRAWITEM) return 0;
  return gxFormDrawItem(dialog, g_form, g_items, g_count, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
}

// A dialog's window over its template's items, drawn into a new image.
HDC Draw(HINSTANCE module, const GXDLGFORM* form, uint32_t id, int32_t* w, int32_t* h) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(module, id, &count);
  g_form = form;
  g_items = items;
  g_count = count;
  HWND dialog = gxCreateDialogIndirect(module, &form->dialog, HWND(), DrawsItems, 0, WS_VISIBLE);
  if (!dialog) {
    gxFreeDialogData(items, count);
    return nullptr;
  }
  gxFormShowItems(dialog, form, items, count);
  RECT r{};
  GetClientRect(dialog, &r);
  *w = r.right;
  *h = r.bottom;
  HDC dc = gxGetDIBDC(r.right, r.bottom);
  if (dc) gxTestPaintInto(dialog, dc);
  DestroyWindow(dialog);
  gxFreeDialogData(items, count);
  g_form = nullptr;
  g_items = nullptr;
  g_count = 1;
  return dc;
}

class DialogLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    kvl_ = gxRegisterResources(&gxres_kvl);
    fixture_ = gxRegisterResources(&gxres_dlgfixture);
    gxTestSetUIFace(GX_TEST_FACE);
  }
  void TearDown() override { gxTestSetUIFace(nullptr); }
  HINSTANCE kvl_{}, fixture_{};
};

TEST_F(DialogLayout, EveryTemplatePassesTheCheckAndDraws) {
  const char* sheets = std::getenv("KV_DIALOG_SHEETS");
  int32_t dialogs = 0;
  for (uint32_t e = 0; e < gxres_kvl.count; ++e) {
    const GXRESENTRY& entry = gxres_kvl.entries[e];
    if (entry.kind != GXRES_DIALOG) continue;
    ++dialogs;
    GXDLGFORM* form = gxLayoutDialogData(kvl_, entry.id);
    ASSERT_TRUE(form) << entry.id;
    EXPECT_EQ(Problems(form), "") << "dialog " << entry.id;
    int32_t w = 0, h = 0;
    HDC dc = Draw(kvl_, form, entry.id, &w, &h);
    ASSERT_TRUE(dc) << entry.id;
    EXPECT_EQ(w, gxDialogUnitsX(form->dialog.width)) << entry.id;
    gxDeleteDC(dc);
    if (sheets) {
      gxTestSetUIFace(nullptr);
      dc = Draw(kvl_, form, entry.id, &w, &h);
      ASSERT_TRUE(dc) << entry.id;
      EXPECT_TRUE(gxSaveDCToPng(dc, (std::string(sheets) + "/" + std::to_string(entry.id) + ".png").c_str()));
      gxDeleteDC(dc);
      gxTestSetUIFace(GX_TEST_FACE);
    }
    gxFreeDialogForm(form);
  }
  EXPECT_GT(dialogs, 100);  // the designer's templates were all there to check
  // The window library's own data-driven dialogs.
  for (uint32_t id : {60100u, 60110u, 60120u, 60130u, 60140u, 60150u}) {
    GXDLGFORM* form = gxLayoutDialogData(gxSysRes(), id);
    ASSERT_TRUE(form) << id;
    EXPECT_EQ(Problems(form), "") << "dialog " << id;
    int32_t w = 0, h = 0;
    HDC dc = Draw(gxSysRes(), form, id, &w, &h);
    ASSERT_TRUE(dc) << id;
    gxDeleteDC(dc);
    if (sheets) {
      gxTestSetUIFace(nullptr);
      dc = Draw(gxSysRes(), form, id, &w, &h);
      EXPECT_TRUE(dc && gxSaveDCToPng(dc, (std::string(sheets) + "/" + std::to_string(id) + ".png").c_str()));
      if (dc) gxDeleteDC(dc);
      gxTestSetUIFace(GX_TEST_FACE);
    }
    gxFreeDialogForm(form);
  }
}

TEST_F(DialogLayout, TheCheckFindsOverlapsStrayControlsLongLabelsAndTallDialogs) {
  struct Case {
    uint32_t id;
    std::vector<std::string> found;  // each problem expected, in order
  } cases[] = {
      {100, {}},
      {101, {"controls 10 and 11 overlap"}},
      {102, {"the label of control 10 (item 0) needs 90 units, it has 18", "control 11 (item 1) leaves the dialog"}},
      {103, {}},  // too tall for one column: it goes on in a second
  };
  for (const Case& c : cases) {
    GXDLGFORM* form = gxLayoutDialogData(fixture_, c.id);
    ASSERT_TRUE(form) << c.id;
    std::string want;
    for (const std::string& f : c.found) want += f + "\n";
    EXPECT_EQ(Problems(form), want) << c.id;
    gxFreeDialogForm(form);
  }
  EXPECT_EQ(gxLayoutDialogData(fixture_, 999), nullptr);
  // A dialog wider than the screen.
  GXDLGCONTROL wide{10, u"Static", u"", WS_CHILD, 0, 0, 700, 10};
  GXDLGFORMCONTROL role{0, GX_FORM_VALUE, 0, 0};
  GXDLGFORM big{GXDLGTEMPLATE{1, u"", 700, 20, &wide, 1}, &role};
  EXPECT_EQ(Problems(&big), "the dialog is 1050 x 32 pixels, more than the screen\n");
}

TEST_F(DialogLayout, TheAutomaticFormPlacesLabelsGroupsChoicesAndButtons) {
  GXDLGFORM* form = gxLayoutDialogData(fixture_, 100);
  ASSERT_TRUE(form);
  EXPECT_EQ(std::u16string(form->dialog.caption), u"Automatic");
  // Labels beside their fields, one width for the column: the fields line up.
  const GXDLGCONTROL* name = Shown(form, 0, GX_FORM_LABEL);
  const GXDLGCONTROL* nameField = Control(form, 10);
  const GXDLGCONTROL* copiesField = Control(form, 11);
  ASSERT_TRUE(name && nameField && copiesField);
  EXPECT_EQ(std::u16string(name->text), u"&Name:");
  EXPECT_LT(name->x + name->width, nameField->x);
  EXPECT_GE(name->y, nameField->y);
  EXPECT_LE(name->y + name->height, nameField->y + nameField->height);
  EXPECT_EQ(nameField->x, copiesField->x);
  EXPECT_GT(copiesField->y, nameField->y);
  // The group box round its two checks.
  const GXDLGCONTROL* whole = Control(form, 12);
  const GXDLGCONTROL* ignore = Control(form, 13);
  const GXDLGCONTROL* group = nullptr;
  for (int32_t i = 0; i < form->dialog.count; ++i)
    if (form->placed[i].role == GX_FORM_GROUP && form->placed[i].item < 0) group = &form->dialog.controls[i];
  ASSERT_TRUE(whole && ignore && group);
  EXPECT_EQ(std::u16string(group->text), u"Options");
  for (const GXDLGCONTROL* c : {whole, ignore}) {
    EXPECT_GT(c->x, group->x);
    EXPECT_GT(c->y, group->y);
    EXPECT_LT(c->y + c->height, group->y + group->height);
  }
  // The choice: its three buttons in order, each choosing its value.
  std::vector<int64_t> choices;
  std::vector<std::u16string> labels;
  for (int32_t i = 0; i < form->dialog.count; ++i)
    if (form->placed[i].role == GX_FORM_RADIO) {
      choices.push_back(form->placed[i].choice);
      labels.push_back(form->dialog.controls[i].text);
    }
  EXPECT_EQ(choices, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"&Up", u"&Down", u"Both"}));
  // An item without a control takes no place; OK and Cancel at the bottom
  // right, OK first and the default.
  EXPECT_FALSE(Shown(form, 6, GX_FORM_VALUE));
  const GXDLGCONTROL* ok = Control(form, IDOK);
  const GXDLGCONTROL* cancel = Control(form, IDCANCEL);
  ASSERT_TRUE(ok && cancel);
  EXPECT_EQ(ok->style & 0x0F, static_cast<uint32_t>(BS_DEFPUSHBUTTON));
  EXPECT_LT(ok->x, cancel->x);
  EXPECT_EQ(cancel->x + cancel->width + 7, form->dialog.width);
  EXPECT_EQ(cancel->y + cancel->height + 7, form->dialog.height);
  for (int32_t i = 0; i < form->dialog.count; ++i)
    if (form->placed[i].role != GX_FORM_BUTTON) EXPECT_LT(form->dialog.controls[i].y + form->dialog.controls[i].height, ok->y);
  gxFreeDialogForm(form);

  // A template whose items hold its buttons gets no others; a column too
  // tall goes on beside it.
  form = gxLayoutDialogData(fixture_, 103);
  ASSERT_TRUE(form);
  EXPECT_FALSE(Control(form, IDCANCEL));
  ASSERT_TRUE(Control(form, IDOK));
  EXPECT_EQ(std::u16string(Control(form, IDOK)->text), u"Close");
  EXPECT_GT(Control(form, 16)->x, Control(form, 10)->x);
  gxFreeDialogForm(form);
}

TEST_F(DialogLayout, AWindowShowsItsItemsAndGivesBackWhatItsUserChanged) {
  GXDLGFORM* form = gxLayoutDialogData(fixture_, 100);
  ASSERT_TRUE(form);
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(fixture_, 100, &count);
  ASSERT_TRUE(items);
  std::copy_n(u"Disc", 5, items[0].text);
  HWND dialog = gxCreateDialogIndirect(fixture_, &form->dialog, HWND(), Quiet, 0, WS_VISIBLE);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(gxFormShowItems(dialog, form, items, count));
  char16_t text[32] = {};
  GetWindowText(Child(dialog, 10), text, 32);
  EXPECT_EQ(std::u16string(text), u"Disc");
  GetWindowText(Child(dialog, 11), text, 32);
  EXPECT_EQ(std::u16string(text), u"7");
  EXPECT_EQ(SendMessage(Child(dialog, 12), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(Child(dialog, 13), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // Nothing touched: nothing changed.
  EXPECT_EQ(gxFormTakeItems(dialog, form, items, count), 0);
  // The name's buffer holds 19 characters: typing stops there.
  EXPECT_EQ(SendMessage(Child(dialog, 10), GX_EM_GETLIMITTEXT, 0, 0), 19);
  // The user types, clicks and chooses.
  SetWindowText(Child(dialog, 10), u"Cover");
  SetWindowText(Child(dialog, 11), u"250");  // above the largest copies
  SendMessage(Child(dialog, 13), BM_CLICK, 0, 0);
  SendMessage(Child(dialog, 14), BM_CLICK, 0, 0);  // the first radio button: Up, value 1
  EXPECT_EQ(gxFormTakeItems(dialog, form, items, count), 4);
  EXPECT_EQ(std::u16string(items[0].text), u"Cover");
  EXPECT_EQ(items[1].value, 99);
  EXPECT_EQ(items[3].value, 1);
  EXPECT_EQ(items[4].value, 1);
  for (int32_t i : {0, 1, 3, 4}) EXPECT_TRUE(items[i].flags & GXDLG_CHANGED) << i;
  EXPECT_FALSE(items[2].flags & GXDLG_CHANGED);
  // The window shows its labels.
  RECT r{};
  GetClientRect(dialog, &r);
  HDC dc = gxGetDIBDC(r.right, r.bottom);
  gxTestPaintInto(dialog, dc);
  EXPECT_GT(Ink(dc, r.right, r.bottom), 200);
  // The checks inside the group box show over it.
  for (int32_t id : {12, 13}) {
    RECT at{};
    GetWindowRect(Child(dialog, id), &at);
    EXPECT_GT(Ink(dc, at), 0) << id;
  }
  gxDeleteDC(dc);
  DestroyWindow(dialog);
  gxFreeDialogData(items, count);
  gxFreeDialogForm(form);
}

// A long text goes back whole, and unchanged it is no change.
TEST_F(DialogLayout, ALongTextComesBackWhole) {
  GXDLGFORM* form = gxLayoutDialogData(fixture_, 105);
  ASSERT_TRUE(form);
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(fixture_, 105, &count);
  ASSERT_TRUE(items);
  const std::u16string notes(1500, u'n');
  std::copy(notes.begin(), notes.end(), items[0].text);
  HWND dialog = gxCreateDialogIndirect(fixture_, &form->dialog, HWND(), Quiet, 0, WS_VISIBLE);
  ASSERT_TRUE(dialog);
  gxFormShowItems(dialog, form, items, count);
  EXPECT_EQ(gxFormTakeItems(dialog, form, items, count), 0);
  EXPECT_EQ(std::u16string(items[0].text), notes);
  SetWindowText(Child(dialog, 10), (notes + u"s").c_str());
  EXPECT_EQ(gxFormTakeItems(dialog, form, items, count), 1);
  EXPECT_EQ(std::u16string(items[0].text), notes + u"s");
  DestroyWindow(dialog);
  gxFreeDialogData(items, count);
  gxFreeDialogForm(form);
}

// A colour list shows each entry as a swatch of its colour and its name;
// a caller that draws its own entries draws them in the window too.
int32_t OwnSwatch(const DRAWITEMSTRUCT* item, const GXCOLORTAB*, int32_t, void*) {
  HBRUSH b = gxCreateSolidBrush(0x00FFFF);  // yellow, whatever the entry
  gxFillRect(item->hDC, &item->rcItem, b);
  gxDeleteBrush(b);
  return 1;
}
int32_t Pixels(HDC dc, const RECT& r, COLORREF colour) {
  int32_t n = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) n += (gxGetPixel(dc, x, y) & 0xFFFFFF) == colour;
  return n;
}

TEST_F(DialogLayout, AColourListShowsASwatchOfEachEntrysColour) {
  GXCOLORTAB table[3] = {};
  const char16_t* names[3] = {u"Poppy", u"Moss", u"Sea"};
  const uint32_t rgb[3] = {0x0000FF, 0x00FF00, 0xFF0000};  // red, green, blue (0xBBGGRR)
  for (int k = 0; k < 3; ++k) {
    std::copy_n(names[k], std::char_traits<char16_t>::length(names[k]) + 1, table[k].name);
    table[k].rgb = rgb[k];
  }
  const struct {
    int64_t chosen;
    GXCOLORDRAWPROC draw;
    COLORREF seen, notSeen;
  } cases[] = {
      {0, nullptr, 0x0000FF, 0xFF0000},
      {2, nullptr, 0xFF0000, 0x0000FF},
      {1, OwnSwatch, 0x00FFFF, 0x00FF00},  // the caller's drawing, not the library's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    GXDLGFORM* form = gxLayoutDialogData(fixture_, 106);
    ASSERT_TRUE(form);
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(fixture_, 106, &count);
    ASSERT_TRUE(items && items[0].colorList);
    items[0].colorList->table = table;
    items[0].colorList->count = 3;
    items[0].colorList->draw = c.draw;
    items[0].entryCount = 3;
    items[0].value = c.chosen;
    g_form = form;
    g_items = items;
    g_count = count;
    HWND dialog = gxCreateDialogIndirect(fixture_, &form->dialog, HWND(), DrawsItems, 0, WS_VISIBLE);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(gxFormShowItems(dialog, form, items, count));
    HWND list = Child(dialog, 10);
    // The entries are the table's names.
    char16_t text[32] = {};
    ASSERT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 3);
    SendMessage(list, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Sea");
    RECT r{};
    GetClientRect(dialog, &r);
    HDC dc = gxGetDIBDC(r.right, r.bottom);
    gxTestPaintInto(dialog, dc);
    RECT at{};
    GetWindowRect(list, &at);
    EXPECT_GT(Pixels(dc, at, c.seen), 20);
    EXPECT_EQ(Pixels(dc, at, c.notSeen), 0);
    gxDeleteDC(dc);
    DestroyWindow(dialog);
    items[0].colorList->table = nullptr;  // the caller's, not the items'
    gxFreeDialogData(items, count);
    gxFreeDialogForm(form);
  }
  g_form = nullptr;
  g_items = nullptr;
}

// The entries the caller's drawing procedure was asked for.
std::vector<int32_t> g_asked;
int32_t RecordsEntries(const DRAWITEMSTRUCT* item, const GXCOLORTAB*, int32_t, void*) {
  g_asked.push_back(static_cast<int32_t>(item->itemID));
  return 1;
}

// A colour list's caller draws only entries of its list: none chosen (-1),
// one past the table or one of its hidden entries is drawn empty by the
// library, not handed to the caller.
TEST_F(DialogLayout, AColourListHandsItsCallerOnlyItsOwnEntries) {
  GXCOLORTAB table[3] = {};
  GXDLGFORM* form = gxLayoutDialogData(fixture_, 106);
  ASSERT_TRUE(form);
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(fixture_, 106, &count);
  ASSERT_TRUE(items && items[0].colorList);
  items[0].colorList->table = table;
  items[0].colorList->count = 3;
  items[0].colorList->hidden = 1;  // the list shows two
  items[0].colorList->draw = RecordsEntries;
  items[0].entryCount = 3;
  HWND dialog = gxCreateDialogIndirect(fixture_, &form->dialog, HWND(), nullptr, 0, 0);
  ASSERT_TRUE(dialog);
  HDC dc = gxGetDIBDC(40, 16);
  ASSERT_TRUE(dc);
  g_asked.clear();
  for (uint32_t entry : {0xFFFFFFFFu, 0u, 1u, 2u, 3u, 300u}) {
    DRAWITEMSTRUCT d{};
    d.CtlID = 10;
    d.itemID = entry;
    d.hDC = dc;
    d.rcItem = RECT{0, 0, 40, 16};
    gxFormDrawItem(dialog, form, items, count, &d);
  }
  EXPECT_EQ(g_asked, (std::vector<int32_t>{0, 1}));
  gxDeleteDC(dc);
  DestroyWindow(dialog);
  items[0].colorList->table = nullptr;
  gxFreeDialogData(items, count);
  gxFreeDialogForm(form);
}

}  // namespace
