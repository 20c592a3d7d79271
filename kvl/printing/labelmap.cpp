// The part of a print job's own stock that a block of the layout prints on.
#include "doc/services.h"
#include "doc/layoutset.h"
#include "printing/printing.h"

int32_t prnMapLabelPosition(PRINTJOBSTR* job, int32_t* block) {
  LABELSTOCKSTR* record = nullptr;
  int32_t appearance = 0;
  const int32_t* table = prnLabelOrderTable(job, &record, &appearance);
  if (!table || !block) return 0;
  const int32_t b = *block;
  *block = b >= 0 && b < LAYOUT_MAX_BLOCKS && table[b] > 0 ? table[b] - 1 : -1;
  return 1;
}
