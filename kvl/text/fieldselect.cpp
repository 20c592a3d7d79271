// A field element as a whole in the text being edited: selected by a
// double click on its value, opened in the dialog that edits its kind, and
// recognised when the selection covers exactly one element.
#include "data/counters.h"
#include "data/fields.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"

namespace {

// Run flags: a run that shows a field value, and an object's piece.
constexpr uint16_t kRunObject = 0x0020;

// The length L + 6 of a sound field element at offset, or 0.
uint32_t ElementLength(const PARAGRAPHSTR* p, uint32_t at) {
  if (!p || !p->text || at + 6 > p->length || p->text[at] != TC_FIELD) return 0;
  const uint32_t l = p->text[at + 1];
  const uint32_t end = at + l + 6;
  if (end > p->length) return 0;
  const GXCHAR* t = p->text;
  if (t[end - 3] != 255 || t[end - 2] != l || t[end - 1] != TC_FIELD) return 0;
  return l + 6;
}

bool EditedKind(GXCHAR kind) {
  switch (kind) {
    case MRG_FIELD_MERGE: case MRG_FIELD_DATETIME: case MRG_FIELD_COUNTER: case MRG_FIELD_NUMBER:
    case MRG_FIELD_FILENAME: case MRG_FIELD_USERINFO: case MRG_FIELD_PLAYLIST:
      return true;
    default:
      return false;
  }
}

TEXTPOSSTR PositionAt(PARAGRAPHSTR* p, uint32_t offset) {
  TEXTPOSSTR pos{};
  pos.paragraph = p;
  pos.sequence = p->sequence;
  pos.offset = static_cast<uint16_t>(offset);
  txtPosLocateFromOffset(&pos);
  return pos;
}

}  // namespace

int32_t mrgSelectFieldElement(VIEWSTR* view, PARAGRAPHSTR* paragraph, const TEXTRUNSTR* run) {
  if (!view || !view->editStore || !paragraph) return 0;
  int32_t length = 0;
  const int32_t start = mrgFieldElementOfRun(paragraph, run, &length);
  if (start < 0 || ElementLength(paragraph, uint32_t(start)) != uint32_t(length)) return 0;
  winShowSelectionIfAny(view, 0);
  const TEXTPOSSTR anchor = PositionAt(paragraph, uint32_t(start));
  const TEXTPOSSTR caret = PositionAt(paragraph, uint32_t(start + length));
  txtSetSelection(view->editStore, view, &caret, &anchor, 1);
  winShowSelectionIfAny(view, 1);
  return 0;
}

int32_t mrgFieldDoubleClick(VIEWSTR* view, PARAGRAPHSTR* paragraph, const TEXTRUNSTR* run) {
  if (!view || !view->document || !paragraph || !run) return 0;
  if (!(run->flags & MRG_RUN_FIELD) || (run->flags & kRunObject)) return 0;
  int32_t length = 0;
  const int32_t start = mrgFieldElementOfRun(paragraph, run, &length);
  if (start < 0 || ElementLength(paragraph, uint32_t(start)) != uint32_t(length)) return 0;
  mrgSelectFieldElement(view, paragraph, run);
  DOCUMENTSTR* d = view->document;
  // The dialogs may change the text: the element is read before them.
  const GXCHAR kind = paragraph->text[start + 2];
  switch (kind) {
    case MRG_FIELD_MERGE: case MRG_FIELD_DATETIME: case MRG_FIELD_NUMBER: case MRG_FIELD_FILENAME:
    case MRG_FIELD_USERINFO: case MRG_FIELD_PLAYLIST:
      dlgInsertField(d, view, 0);
      break;
    case MRG_FIELD_COUNTER: {
      // A damaged element shorter than a counter's reads as an empty name.
      GXCHAR element[MRG_COUNTER_PARAMS + 6] = {};
      for (int32_t i = 0; i < length && i < MRG_COUNTER_PARAMS + 6; ++i) element[i] = paragraph->text[start + i];
      if (!dlgSerialNumberForField(mnhWndFrame, d, view, element)) {
        GXCHAR name[MRG_COUNTER_TEXT];
        for (int32_t i = 0; i < MRG_COUNTER_TEXT; ++i) name[i] = element[3 + i];
        name[MRG_COUNTER_TEXT - 1] = 0;
        const int32_t index = mrgFindOrAddCounter(d, name, 0);
        dlgSerialNumbers(mnhWndFrame, view, index >= 0 ? index : 0);
      }
      break;
    }
    default:
      break;  // a page number is only selected
  }
  return 1;
}

GXCHAR* mrgSelectedFieldElement(VIEWSTR* view) {
  if (!view || view->toolMode < 1 || view->toolMode > 4 || view->selectionMode != 1) return nullptr;
  const TEXTPOSSTR& a = view->selEnds[SELEND_ANCHOR].position;
  const TEXTPOSSTR& c = view->selEnds[SELEND_CARET].position;
  PARAGRAPHSTR* p = a.paragraph;
  if (!p || c.paragraph != p) return nullptr;
  const uint32_t low = a.offset < c.offset ? a.offset : c.offset;
  const uint32_t high = a.offset < c.offset ? c.offset : a.offset;
  const uint32_t length = ElementLength(p, low);
  if (!length || low + length != high || !EditedKind(p->text[low + 2])) return nullptr;
  return p->text + low;
}
