// The Print dialog's window: our layout of its controls, the whole and
// the collapsed size, and its paper-source list opened wider.
#include "printing/printdlgsize.h"

#include "gxwin/dlgitems.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/droplist.h"
#include "printing/printdialog.h"

namespace {

// The dialog's size and where each control lies, in pixels of the
// dialog's client area: the copies group on top (the quantity, then the
// quantity mode and the design range, which the collapsed dialog leaves
// out), the sheet preview at its right; below them the output, its
// picture, the device group and the buttons.
constexpr int32_t kWidth = 780, kHeight = 430;
struct Place {
  int32_t control;
  RECT at;
};
constexpr Place kLayout[] = {
    {10, {10, 10, 500, 220}},    // the copies group
    {11, {20, 28, 150, 48}},     // the quantity's caption
    {12, {160, 28, 240, 50}},    // the quantity
    {30, {250, 28, 490, 50}},    // the sheets the print takes
    {46, {20, 60, 240, 80}},     // the collapsed dialog's current-design box
    {47, {400, 60, 490, 80}},    // the size switch
    {14, {20, 90, 240, 110}},    // labels or sheets entered
    {40, {20, 120, 240, 140}},   // all designs, the current one, a range
    {43, {250, 148, 320, 170}},  // the range's first design
    {45, {340, 148, 410, 170}},  // its last design
    {28, {520, 10, 760, 190}},   // the sheet preview
    {26, {10, 230, 250, 252}},   // the output
    {25, {10, 260, 90, 340}},    // the output's picture
    {16, {100, 260, 500, 276}},  // the device group
    {17, {100, 282, 180, 302}},  // the device caption
    {18, {190, 282, 400, 304}},  // the devices
    {21, {410, 282, 500, 304}},  // the options button
    {19, {100, 310, 180, 330}},  // the paper-source caption
    {20, {190, 310, 400, 332}},  // the paper sources or qualities
    {22, {100, 338, 180, 358}},  // the stock caption
    {23, {190, 338, 400, 358}},  // the stock's name
    {24, {410, 338, 500, 360}},  // change stock
    {48, {520, 230, 760, 252}},
    {31, {520, 290, 640, 314}},  // More Options
    {52, {650, 290, 760, 314}},  // Export to PDF
    {32, {520, 320, 760, 340}},  // order labels
    {3, {440, 385, 540, 411}},   // Preview
    {1, {550, 385, 650, 411}},   // Print
    {2, {660, 385, 760, 411}},   // Cancel
};

// The controls below the collapsible band, moved with the size.
constexpr int32_t kMoved[] = {16, 17, 18, 22, 23, 24, 21, 19, 20, 48, 25, 26, 31, 32, 52, 3, 1, 2};

void SetFlag(GXGENDIALOGSTR& field, uint32_t flag, bool on) {
  const uint32_t before = field.flags;
  field.flags = on ? (field.flags | flag) : (field.flags & ~flag);
  if (field.flags != before) field.flags |= GXDLG_CHANGED;
}

int32_t Bottom(HWND dialog, int32_t control) {
  RECT r{};
  return gxGetDlgItemRect(dialog, control, &r) ? r.bottom : 0;
}

}  // namespace

int32_t prnLayOutPrintDialog(HWND dialog) {
  RECT window{};
  if (!gxGetDialogRect(dialog, &window)) return 0;
  for (const Place& p : kLayout) gxMoveDlgItemEx(dialog, p.control, &p.at, 0);
  gxResizeDialog(dialog, kWidth, kHeight);
  return 1;
}

void prnMeasurePrintDialog(HWND dialog, PRNDLGSIZESTR* size) {
  RECT window{};
  if (!size || !gxGetDialogRect(dialog, &window)) return;
  size->whole = window.bottom - window.top;
  size->difference = Bottom(dialog, PRN_PD_RANGE_FIRST_CONTROL) - Bottom(dialog, PRN_PD_QUANTITY_CONTROL);
  size->collapsed = size->whole - size->difference;
  size->expanded = 1;
}

int32_t prnWidenSourceList(HWND dialog) {
  RECT list{};
  if (!gxSendGenDlgItemMessage(dialog, PRN_PD_SOURCE_CONTROL, GX_DLM_GETLISTRECT, 0, reinterpret_cast<LPARAM>(&list)))
    return 0;
  list.right = list.left + (list.right - list.left) * 5 / 4;
  return gxSendGenDlgItemMessage(dialog, PRN_PD_SOURCE_CONTROL, GX_DLM_SETLISTRECT, 0,
                                 reinterpret_cast<LPARAM>(&list)) != 0
             ? 1
             : 0;
}

void prnShowDialogSizeFields(GXGENDIALOGSTR* f, int32_t expanded) {
  if (!f) return;
  for (int32_t i : {PRN_PD_MODE, PRN_PD_RANGE_MODE, PRN_PD_RANGE_FIRST, PRN_PD_RANGE_LAST, PRN_PD_RANGE_THIRD})
    if (i != PRN_PD_MODE || !(f[i].flags & PRN_FIELD_DISABLED)) SetFlag(f[i], PRN_FIELD_HIDDEN, !expanded);
  SetFlag(f[PRN_PD_CURRENT_ONLY], PRN_FIELD_HIDDEN, expanded != 0);
  f[PRN_PD_EXPANDED].value = expanded ? 1 : 0;
  f[PRN_PD_EXPANDED].flags |= GXDLG_CHANGED;
}

void prnToggleDialogSize(HWND dialog, PRNDLGSIZESTR* size, GXGENDIALOGSTR* fields, int32_t expand) {
  if (!size) return;
  expand = expand ? 1 : 0;
  prnShowDialogSizeFields(fields, expand);
  if (size->expanded == expand || size->difference <= 0) {
    size->expanded = expand;
    return;
  }
  const int32_t by = expand ? size->difference : -size->difference;
  RECT r{};
  if (gxGetDlgItemRect(dialog, PRN_PD_COPIES_GROUP_CONTROL, &r)) {
    r.bottom += by;
    gxMoveDlgItemEx(dialog, PRN_PD_COPIES_GROUP_CONTROL, &r, 1);
  }
  for (int32_t control : kMoved) {
    if (!gxGetDlgItemRect(dialog, control, &r)) continue;
    r.top += by;
    r.bottom += by;
    gxMoveDlgItemEx(dialog, control, &r, 1);
  }
  RECT window{};
  if (gxGetDialogRect(dialog, &window))
    gxResizeDialog(dialog, window.right - window.left, expand ? size->whole : size->collapsed);
  size->expanded = expand;
}
