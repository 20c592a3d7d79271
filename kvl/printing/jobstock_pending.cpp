// Stand-ins for print-job services not built yet (docs/placeholders.md):
// no job has a layout or a stock of its own.
#include "printing/docservices.h"

const int32_t* prn::LabelOrderTable(PRINTJOBSTR*, LABELSTOCKSTR** record, int32_t* appearance,
                                    LABELSTOCKFILESTR** file) {
  if (record) *record = nullptr;
  if (file) *file = nullptr;
  if (appearance) *appearance = 0;
  return nullptr;
}

LAYOUTSETSTR* prn::JobLayoutSet(PRINTJOBSTR*, int32_t* layout) {
  if (layout) *layout = 0;
  return nullptr;
}
