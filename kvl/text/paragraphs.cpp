// Paragraphs freed with what they own: the section format a section start
// holds, an inline table's grid and the objects of its object elements.
#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "text/objtable.h"
#include "text/sectionfmt.h"
#include "text/textstore.h"

void docFreeParagraph(DOCUMENTSTR* document, PARAGRAPHSTR* p, int32_t) {
  if (!p) return;
  if (p->flags & (PF_SECTION | PF_PAGE_FORMAT)) rulerReleaseSectionFmt(document, p->sectionFormat);
  if (p->runs) vmFree(p->runs);
  if (p->text) {
    if (p->flags & PF_TABLE) {
      txtFreeParagraphTable(document, p);
    } else if (p->flags & 0x0202) {
      for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
        if (p->text[i] != TC_OBJECT) continue;
        const uint32_t h = txtElementHandle(p->text + i);
        if (OBJECTSTR* o = txtResolveObject(document, h)) {
          viaCanvas::objFree(document, o);
          txtForgetObject(document, h);
        }
      }
    }
    vmFree(p->text);
  }
  vmFree(p);
}

void docFreeParagraphChain(DOCUMENTSTR* document, PARAGRAPHSTR* first) {
  while (first) {
    PARAGRAPHSTR* next = first->next;
    docFreeParagraph(document, first, 0);
    first = next;
  }
}
