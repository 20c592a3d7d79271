// What the window library shares with the other programs of the desktop
// while the desktop driver runs: the clipboard and files dropped on its
// windows. Headless nothing here is used: the clipboard stays the
// program's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxwin/gxwin.h"

namespace gxw {

// The desktop's clipboard behind the library's. The desktop driver puts
// one while it runs (null again when it stops); calls come on the thread
// that runs the driver.
class DesktopClipboard {
 public:
  virtual ~DesktopClipboard() = default;
  // The program has put new content on its clipboard (the formats given,
  // with data or announced): the desktop's clipboard is claimed for them,
  // each asked for (ClipboardBytesForDesktop) only when another program
  // pastes it.
  virtual void Claim(const std::vector<uint32_t>& formats) = 0;
  // The bytes of a format another program offers on the desktop's
  // clipboard (text as UTF-8 with its terminating 0); false when none came.
  virtual bool Fetch(uint32_t format, std::vector<uint8_t>* bytes) = 0;
};
GXAPI void SetDesktopClipboard(DesktopClipboard* clipboard);

// The driver's side. Another program took the desktop's clipboard and
// offers these formats: the library's clipboard forgets its content and
// holds them, each fetched when first read.
GXAPI void ClipboardOfferedByDesktop(const std::vector<uint32_t>& formats);
// The bytes of a format of the program's clipboard for another program
// (an announced one rendered by its owner first). Text (formats 1 and 13)
// is given as UTF-8 without a terminator. False when the format has none.
GXAPI bool ClipboardBytesForDesktop(uint32_t format, std::vector<uint8_t>* bytes);
// The name a private format was registered with (gxRegisterClipboardFormat,
// folded as it compares); empty for a number that was not registered.
GXAPI std::u16string RegisteredClipboardFormatName(uint32_t format);
// The number of a private format this program registered; 0 for a name it
// did not (a name another program offers registers nothing).
GXAPI uint32_t FindClipboardFormat(const char16_t* name);

// Drops. Whether the window takes dropped files (gxOleDocAllowDragDrop).
GXAPI bool TakesDroppedFiles(HWND window);
// A file dropped on the frame: handed to the application to open (its
// open-file slot, which tells the user itself when it does not open).
// False when the application has no such slot.
GXAPI bool OpenDroppedFile(const char16_t* path);

}  // namespace gxw
