// What the label geometry asks of a print job: its layout and the stock it
// prints onto when that is not the layout's own.
#pragma once

#include <cstdint>

#include "doc/layoutset.h"

struct PRINTJOBSTR;
struct LABELSTOCKSTR;

// The job's own stock (a loaded record, owned by the job) and the table that
// maps each of the layout's 25 blocks to a part of it (1-based, 0 = none);
// null when the job prints onto the layout's stock.
const int32_t* prnLabelOrderTable(PRINTJOBSTR* job, LABELSTOCKSTR** record, int32_t* appearance);
// The layout set and layout the job prints; null without one.
LAYOUTSETSTR* prnJobLayoutSet(PRINTJOBSTR* job, int32_t* layout);
