// Paragraph formats that use a redefined paragraph style follow it: the
// text engine's propagation to the formats and the styles based on it.
#include "text/objstyle.h"

#include "text/stylepropagate.h"

void objReapplyParaStyle(DOCUMENTSTR* document, int32_t style, const PARAFMTSTR* format) {
  stylePropagate(document, style, format);
}
