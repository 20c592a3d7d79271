// The design shell's answers to the user's settings changing under it: the
// locale's measurement system and the user colour list kept at exit.
#include <cstdio>
#include <string>

#include "canvas/ruler.h"
#include "gxwin/cfglist.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/colortab.h"
#include "gxwin/country.h"
#include "text/layout.h"
#include "windows/docrec.h"
#include "windows/pagewin.h"
#include "windows/shell.h"
#include "windows/shellstate.h"

namespace {
constexpr char16_t kColorsSection[] = u"GlobalColors";
// Longest entry text, without the terminator; a name cut at 30 characters plus ":rrggbb" takes 37.
constexpr int32_t kColorText = 40;
}  // namespace

void winApplyUnitsAll() {
  WINSHELLSTR* s = winShell();
  const int32_t metric = (gxGetCountryFlags() & GX_COUNTRY_METRIC) ? 1 : 0;
  // Compared before the stored value is replaced, so one change of system reaches the rulers of
  // the views in a single call.
  const bool changed = metric != s->metric;
  s->metric = metric;
  for (VIEWSTR* v = winFirstView(); v; v = v->next) {
    if (!winGetViewDC(v)) break;
    if (changed) {
      // The view's own zoom is passed back, so the zoom stays the same.
      rulerHorzCommand(v->horizontalRuler, RULER_ZOOM, v->zoom, 1);
      rulerVertCommand(v->verticalRuler, RULER_ZOOM, v->zoom, 1);
    }
    DOCUMENTSTR* d = v->document;
    if (d && (d->fieldMarks & DOCM_DATE_TIME)) {
      // The mark is set only around the reformatting; other marks are kept.
      d->fieldMarks = static_cast<uint16_t>(d->fieldMarks | DOCM_CURRENT_TIME);
      txtReformatDocument(d, v);
      d->fieldMarks = static_cast<uint16_t>(d->fieldMarks & ~DOCM_CURRENT_TIME);
    }
    winReleaseViewDC(v);
  }
}

const char16_t* winFormatGlobalColor(int32_t index, const GXCOLORTAB* table) {
  static char16_t text[kColorText + 1];
  text[0] = 0;
  // There is no upper check: the caller must keep the index below the table's count.
  if (!table || index < 0) return text;
  const GXCOLORTAB& e = table[index];
  int32_t n = 0;
  for (; n < 30 && e.name[n] && n < kColorText - 7; ++n) text[n] = e.name[n];
  char hex[8];
  // The mask drops the top byte so the value fits six digits: 0x00ff8000 gives ":ff8000", which
  // with its terminator fills the buffer exactly.
  std::snprintf(hex, sizeof hex, ":%06lx", static_cast<unsigned long>(e.rgb & 0xFFFFFFu));
  for (int32_t i = 0; hex[i] && n < kColorText; ++i) text[n++] = static_cast<char16_t>(hex[i]);
  text[n] = 0;
  return text;
}

int32_t winSaveGlobalColors() {
  int32_t count = 0;
  const GXCOLORTAB* table = gxGetGlobalColors(&count);
  // An empty list returns before anything is written.
  if (!table || count <= 0) return 0;
  auto text = [](int32_t index, const void* data) {
    return winFormatGlobalColor(index, static_cast<const GXCOLORTAB*>(data));
  };
  return gxWriteCfgList(kColorsSection, count, text, table) ? 1 : 0;
}
