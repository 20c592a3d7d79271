// The print manager's window drawn headless: one entry of 54 pixels per
// queued job (state icon, status line, "job to printer" line, progress bar)
// and the job button's line below the list.
#pragma once

#include <cstdint>
#include <string>

#include "core/pmqueue.h"
#include "gxwin/gdi.h"

namespace pm {

constexpr int32_t kPmEntryHeight = 54;
// Colours of the progress bar's done and remaining parts.
constexpr COLORREF kPmProgressDone = 0x0000A000;
constexpr COLORREF kPmProgressLeft = 0x00E0E0E0;

// Draws entry `index` of the queue into `entry` (device pixels) with the
// font selected in the context; nothing for an index past the queue.
void pmDrawJob(HDC dc, const CKVPrintManager& manager, int32_t index, const RECT& entry, bool selected);
// The window's height for the queue as it stands (at least one entry).
int32_t pmWindowHeight(const CKVPrintManager& manager);
// Draws the whole window (the list, then the button's text) into `dc`,
// `width` pixels wide, in the font `face` (empty: the system's).
void pmPaintWindow(HDC dc, const CKVPrintManager& manager, int32_t width, const char16_t* face);
// The line of the job button below the list (device pixels).
RECT pmButtonLine(const CKVPrintManager& manager, int32_t width);
// Draws the whole window into a new image `width` pixels wide and writes
// it as PNG. 1, or 0 when it cannot.
int32_t pmRenderWindow(const CKVPrintManager& manager, int32_t width, const std::string& path, const char16_t* face);

}  // namespace pm
