// The system clipboard of the window library: one clipboard for the whole
// process, shared by every window. It holds data by format (the standard
// numbers below, or a private format registered by name with
// gxRegisterClipboardFormat) and remembers the window that emptied it last
// (its owner). A format may be announced without data (gxSetClipboardFormat):
// the first reader of it makes the library send WM_RENDERFORMAT (773,
// wParam the format) to the owner, which puts the data then; an owner that
// is destroyed with announced formats still unrendered is sent
// WM_RENDERALLFORMATS (774) first.
//
// Text is kept in two forms: plain text (format 1) as UTF-8 bytes and the
// 16-bit form (format 13) as UTF-16 units, each ending with a 0. Writing
// either through gxCreateClipboardFormat puts both; reading either through
// gxOpenClipboardFormat gives UTF-16 units from whichever form is there
// (the 16-bit form first). Text put by another program arrives in one form
// only. Pictures (format 8, device-independent bitmap, and format 2, bitmap,
// which is offered wherever format 8 is) travel as the bytes of an image
// file; metafiles (formats 3 and 14) are never available.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct GXPICSTR;

enum : uint32_t {
  GXCF_TEXT = 1,
  GXCF_BITMAP = 2,
  GXCF_METAFILEPICT = 3,
  GXCF_DIB = 8,
  GXCF_UNICODETEXT = 13,
  GXCF_ENHMETAFILE = 14,
  GXCF_HDROP = 15,
};

enum : uint32_t { GXWM_RENDERFORMAT = 773, GXWM_RENDERALLFORMATS = 774 };

// Opens the clipboard for a window (null: for no window). Fails while
// another window has it open; the window that has it open (or the owner
// while it renders a format) may open it again, and each open is closed
// once.
GXAPI BOOL gxOpenClipboard(HWND window);
GXAPI BOOL gxCloseClipboard();
// While open: drops every format; the opener becomes the owner.
GXAPI BOOL gxEmptyClipboard();
// The owner (null when none, or when another program put the content).
GXAPI HWND gxGetClipboardOwner();
// Whether the format has data or is announced (text in either form counts
// for both text formats, format 8 for format 2). Needs no open clipboard.
GXAPI BOOL gxIsClipboardFormatAvailable(uint32_t format);
// The formats in order: the one after `format` (0 starts), 0 at the end.
GXAPI uint32_t gxEnumClipboardFormats(uint32_t format);

// While open (or while the owner renders): puts a format's bytes (copied),
// replacing what it held. Text formats are put as given (one form only).
GXAPI BOOL gxSetClipboardData(uint32_t format, const void* data, uint32_t size);
// While open: announces a format whose data the owner renders on demand.
GXAPI BOOL gxSetClipboardFormat(uint32_t format);
// While open: a format's bytes, rendering an announced one first; valid
// until the clipboard changes. Null when it has none.
GXAPI const uint8_t* gxGetClipboardData(uint32_t format, uint32_t* size);

// Writing text unit by unit: gxCreateClipboardFormat (a text format) starts,
// gxWriteClipboardChar appends (a 0 ends the text: later units are
// ignored; gxWriteClipboardChars appends a run), gxCloseClipboardFormat puts both text forms. Only while open or
// rendering; 0 when no text is being written.
GXAPI BOOL gxCreateClipboardFormat(uint32_t format);
GXAPI BOOL gxWriteClipboardChar(char16_t unit);
// Appends `count` units at once, as many gxWriteClipboardChar calls would
// (a 0 among them ends the text).
GXAPI BOOL gxWriteClipboardChars(const char16_t* units, uint32_t count);
GXAPI BOOL gxCloseClipboardFormat();
// Reading text unit by unit while open: gxOpenClipboardFormat takes the
// text (0 when there is none); gxReadClipboardChar answers the next unit,
// 0 at the end of the text and -1 past it or with no text open;
// gxSeekClipboard moves the read position by delta units (0 when that
// leaves the text).
GXAPI BOOL gxOpenClipboardFormat(uint32_t format);
GXAPI int32_t gxReadClipboardChar();
GXAPI BOOL gxSeekClipboard(int32_t delta);

// Pictures. gxSetClipboardPicture (while open) and gxCopyPictureToClipboard
// (while open or rendering) put the image bytes of a picture record as
// format 8: 1, or 0 when its bytes cannot be read.
GXAPI int32_t gxSetClipboardPicture(const GXPICSTR* picture);
GXAPI int32_t gxCopyPictureToClipboard(const GXPICSTR* picture);
// While open: writes the clipboard's picture (the format given by the
// selector: 8 or 2; 0 any; 3 a metafile picture, which is answered as
// GXCLIPPIC_DAMAGED as none can be read here) into the file the record names (a new file: an
// existing one is not replaced) and loads the record from it. 0 done;
// GXCLIPPIC_* otherwise, nothing left behind.
enum : int32_t {
  GXCLIPPIC_NONE = 1,      // no picture of that format on the clipboard
  GXCLIPPIC_WRITE = 2,     // the file could not be made or written
  GXCLIPPIC_DAMAGED = 3,   // the bytes are no picture that can be read
};
GXAPI int32_t gxGetPictureFromClipboard(GXPICSTR* picture, uint32_t selector);

// Tests: the clipboard emptied, closed and without owner; content put by
// another program (no owner): UTF-8 text as plain text only, or any bytes.
GXAPI void gxTestResetClipboard();
GXAPI BOOL gxTestSetForeignClipboardText(const char* utf8);
GXAPI BOOL gxTestSetForeignClipboardData(uint32_t format, const void* data, uint32_t size);
