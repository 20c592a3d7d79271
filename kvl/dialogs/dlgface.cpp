// What the format dialogs show besides their items (see dlgitems.h).
#include <algorithm>
#include <string>

#include "dialogs/dlgitems.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"

namespace dlgitems {

namespace {
constexpr uint32_t kDoneLabel = 2132;
constexpr int32_t kCancelId = 2;
constexpr uint32_t kErrorTitle = 2257;
constexpr uint32_t kStopBox = 0x10;
}  // namespace

// Clearing the whole buffer first means no old text is left behind a shorter string.
void LoadText(uint32_t id, char16_t* text, int32_t units) {
  if (!text || units <= 0) return;
  std::fill(text, text + units, u'\0');
  if (gxLoadString(gxGetAppRes(), id, text, units) <= 0) text[0] = 0;
  // The last unit is given up to the terminator, so 16 units hold at most 15 characters.
  text[units - 1] = 0;
}

// With no string to load, the face's title ends up empty and the window keeps the title it has.
void SetTitle(HWND dialog, DLGFACESTR* face, uint32_t id) {
  if (!face) return;
  LoadText(id, face->title, 64);
  if (dialog && face->title[0]) SetWindowText(dialog, face->title);
}

void SetDoneButton(HWND dialog, DLGFACESTR* face, int32_t* done) {
  // The flag is set before the face is tested, so a call with a null face also uses up the one
  // change.
  if (!done || *done) return;
  *done = 1;
  if (!face) return;
  LoadText(kDoneLabel, face->cancel, 16);
  if (!dialog || !face->cancel[0]) return;
  int32_t n = 0;
  const HWND* children = gxGetChildren(dialog, &n);
  for (int32_t i = 0; children && i < n; ++i)
    if (gxGetWindowId(children[i]) == kCancelId) SetWindowText(children[i], face->cancel);
}

void RangeError(HWND owner, uint32_t id, int64_t lower, int64_t upper) {
  char16_t pattern[128] = {};
  gxLoadString(gxGetAppRes(), id, pattern, 128);
  const std::string bounds[2] = {std::to_string(lower), std::to_string(upper)};
  std::u16string text;
  int32_t next = 0;
  for (int32_t i = 0; pattern[i]; ++i) {
    // Bounds go in by order of appearance: "%s to %s" with 1 and 99 gives "1 to 99". A third "%s"
    // stays as text, since only two bounds exist.
    if (pattern[i] == u'%' && pattern[i + 1] == u's' && next < 2) {
      text.append(bounds[next].begin(), bounds[next].end());
      ++next;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  gxMessageBoxHelp(owner, text.c_str(), GXMAKEINTRESOURCE(kErrorTitle), kStopBox, 0);
}

}  // namespace dlgitems
