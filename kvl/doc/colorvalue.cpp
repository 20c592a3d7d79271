// The value of an entry of a document's colour table, as the text, the
// objects and the board paint it.
#include "doc/document.h"
#include "doc/textfx.h"
#include "gxwin/colortab.h"

uint32_t objGetColorValue(DOCUMENTSTR* document, int32_t index, int32_t print) {
  if (!document || !document->colours.entries || document->colours.count <= 0) return 0;
  if (index < 0 || index >= document->colours.count) index = 0;
  const uint32_t rgb = document->colours.entries[index].rgb & 0xFFFFFF;
  // On screen the document's white (whichever entry of its colour table
  // holds it) shows as the paper, so that white text shows as paper;
  // printed it stays white. Other entries, cyan among them, are painted as
  // the table gives them.
  if (rgb == 0xFFFFFF && !print) return document->paperColour & 0xFFFFFF;
  return rgb;
}
