// Section formats: table operations and the default entry.
#include "canvas/sectionfmt.h"

#include "doc/doctable.h"

void rulerDefaultSectionFmt(SECTIONFMTSTR* format) {
  if (!format) return;
  *format = SECTIONFMTSTR{};
  format->flags = SECT_BALANCED;
  format->number = 1;
  format->columns = 1;
  format->gap = 300;
  format->height = 10800;
  winInitLineSpecs(&format->separator, 1);
}

int32_t rulerAddSectionFmt(DOCUMENTSTR* document, const SECTIONFMTSTR* format) {
  if (!document || !format) return -1;
  SECTIONFMTSTR r = *format;
  r.flags &= 0x7FFF;
  auto& t = document->sectionFormats;
  for (int32_t i = 0; i < t.count; ++i) {
    if (t.entries[i].flags & SECT_FREE) {
      t.entries[i] = r;
      return i;
    }
  }
  SECTIONFMTSTR* slot = fmtGrowTable(document, t);
  if (!slot) return -1;
  *slot = r;
  return t.count - 1;
}

void rulerReleaseSectionFmt(DOCUMENTSTR* document, int32_t index) {
  if (!document || index <= 0 || index >= document->sectionFormats.count) return;
  document->sectionFormats.entries[index].flags |= SECT_FREE;
}

int32_t rulerInitSectionFormats(DOCUMENTSTR* document) {
  if (!document) return 0;
  if (document->sectionFormats.count > 0) return 1;
  SECTIONFMTSTR f;
  rulerDefaultSectionFmt(&f);
  return rulerAddSectionFmt(document, &f) == 0 ? 1 : 0;
}

// The column page needs the dialog templates of the text frame dialog,
// which are not built yet: the page cannot be filled, and reading it back
// changes nothing.
int32_t rulerSectionPageInit(DOCUMENTSTR*, const SECTIONFMTSTR*, GXGENDIALOGSTR*, void*, int32_t) { return 0; }

int32_t rulerSectionPageRead(DOCUMENTSTR*, SECTIONFMTSTR*, GXGENDIALOGSTR*, void*) { return 0; }

void rulerSectionPageFree(void*) {}
