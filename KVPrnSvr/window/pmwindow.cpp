/*
 * Paints the job queue into a device context, the same way for the desktop window and for a PNG.
 * pmPaintWindow selects a font, has pmDrawJob draw each entry from the top down and puts the
 * button's text below them. Nothing is kept between calls. The height, the button's line and the
 * painting all count an empty queue as one entry, so these three have to change together.
 */
#include "window/pmwindow.h"

#include <algorithm>

namespace pm {
namespace {

void Fill(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF colour) {
  // The progress bar relies on this: at 0 or full progress one of its two parts is empty.
  if (r <= l || b <= t) return;
  RECT rect{l, t, r, b};
  HBRUSH brush = gxCreateSolidBrush(colour);
  gxFillRect(dc, &rect, brush);
  gxDeleteBrush(brush);
}

void Stock(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, int32_t stock) {
  RECT rect{l, t, r, b};
  // A stock brush belongs to the library, so unlike the one in Fill it is not deleted.
  gxFillRect(dc, &rect, gxGetStockBrush(stock));
}

// The state icons (waiting, printing, any other state), centred in the
// first 32 pixels: an open square, a filled one, a cross.
void DrawStateIcon(HDC dc, int32_t state, int32_t cx, int32_t cy) {
  const int32_t l = cx - 8, t = cy - 8, r = cx + 8, b = cy + 8;
  if (state == PM_JOB_WAITING) {
    Fill(dc, l, t, r, t + 2, 0);
    Fill(dc, l, b - 2, r, b, 0);
    Fill(dc, l, t, l + 2, b, 0);
    Fill(dc, r - 2, t, r, b, 0);
  } else if (state == PM_JOB_PRINTING) {
    Fill(dc, l, t, r, b, 0);
  } else {
    // Each row gets two dashes 2 pixels wide, one moving right from the left edge and one moving
    // left from the right; they meet in row 7, at l + 7.
    for (int32_t i = 0; i < 16; ++i) {
      Fill(dc, l + i, t + i, l + i + 2, t + i + 1, 0x000000C0);
      Fill(dc, r - i - 2, t + i, r - i, t + i + 1, 0x000000C0);
    }
  }
}

int32_t TextHeight(HDC dc) {
  GXTEXTMETRIC m{};
  return gxGetTextMetric(dc, &m) ? m.height : 13;
}

}  // namespace

void pmDrawJob(HDC dc, const CKVPrintManager& manager, int32_t index, const RECT& e, bool selected) {
  // The list draws in device pixels.
  gxSetMapMode(dc, GX_MM_TEXT);
  RECT all = e;
  gxFillRect(dc, &all, gxGetStockBrush(8));
  const CKVPrintManagerJob* job = manager.Job(index);
  if (!job) return;
  gxSetTextColor(dc, 0xFE000008);
  gxSetTextAlign(dc, 0);
  DrawStateIcon(dc, job->State(), e.left + 16, (e.top + e.bottom) / 2);
  const int32_t height = TextHeight(dc);
  const int32_t x = e.left + 32;
  gxExtTextOut(dc, x, e.top + 4, 0, nullptr, job->Status().c_str(), -1, nullptr);
  const int32_t line2 = e.top + height + 6;
  const std::u16string target = job->Args().jobName + pmString(PMS_TO) + job->Args().printerName;
  gxExtTextOut(dc, x, line2, 0, nullptr, target.c_str(), -1, nullptr);
  // The progress bar: its done part in proportion, none without a maximum.
  const int32_t top = line2 + height + 2, bottom = e.bottom - 6, right = e.right - 10;
  const int32_t width = std::max(0, right - x);
  int32_t done = 0;
  if (job->Maximum() > 0) {
    // Multiplied in 64 bits and before dividing, so large values do not overflow and the fraction
    // is kept: 358 * 3 / 10 = 107. The clamp keeps a position outside 0 to the maximum within the
    // bar.
    const int64_t part = static_cast<int64_t>(width) * std::clamp(job->Position(), 0, job->Maximum()) / job->Maximum();
    done = static_cast<int32_t>(part);
  }
  Fill(dc, x, top, x + done, bottom, kPmProgressDone);
  Fill(dc, x + done, top, right, bottom, kPmProgressLeft);
  // The separator, and the selection's frame.
  Stock(dc, e.left, e.bottom - 1, e.right, e.bottom, 1);
  // Drawn after the separator, which the frame's lower edge covers.
  if (selected) {
    Stock(dc, e.left, e.top, e.right, e.top + 3, 39);
    Stock(dc, e.left, e.bottom - 3, e.right, e.bottom, 39);
    Stock(dc, e.left, e.top, e.left + 3, e.bottom, 39);
    Stock(dc, e.right - 3, e.top, e.right, e.bottom, 39);
  }
}

int32_t pmWindowHeight(const CKVPrintManager& manager) {
  return std::max(1, manager.Count()) * kPmEntryHeight + 30;
}

RECT pmButtonLine(const CKVPrintManager& manager, int32_t width) {
  // Two jobs put the line at 108 to 138; the window's click test uses this same rectangle.
  const int32_t top = std::max(1, manager.Count()) * kPmEntryHeight;
  return RECT{0, top, width, top + 30};
}

void pmPaintWindow(HDC dc, const CKVPrintManager& manager, int32_t width, const char16_t* face) {
  gxSetMapMode(dc, GX_MM_TEXT);
  const int32_t rows = std::max(1, manager.Count());
  GXFONTSPEC spec{};
  spec.height = 13;
  // A null face counts as empty, and a long name is cut to leave the last unit zero as its end.
  std::u16string(face ? face : u"").substr(0, GX_FACE_UNITS - 1).copy(spec.face, GX_FACE_UNITS - 1);
  HFONT font = gxCreateFont(dc, &spec);
  HFONT old = font ? gxSelectFont(dc, font) : nullptr;
  for (int32_t i = 0; i < manager.Count(); ++i) {
    const RECT entry{0, i * kPmEntryHeight, width, (i + 1) * kPmEntryHeight};
    pmDrawJob(dc, manager, i, entry, i == manager.Selected());
  }
  // The button's line: its text, greyed while no job is selected.
  gxSetTextColor(dc, manager.ButtonEnabled() ? 0 : 0x00A0A0A0);
  gxExtTextOut(dc, 10, rows * kPmEntryHeight + 8, 0, nullptr, pmString(manager.ButtonText()), -1, nullptr);
  if (font) {
    // The earlier font goes back first, as a font still selected in a context must not be deleted.
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
}

int32_t pmRenderWindow(const CKVPrintManager& manager, int32_t width, const std::string& path, const char16_t* face) {
  HDC dc = gxGetDIBDC(width, pmWindowHeight(manager));
  if (!dc) return 0;
  pmPaintWindow(dc, manager, width, face);
  // The result is held so that the context is freed whether or not the file could be written.
  const BOOL saved = gxSaveDCToPng(dc, path.c_str());
  gxDeleteDC(dc);
  return saved ? 1 : 0;
}

}  // namespace pm
