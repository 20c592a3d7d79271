// Probing a sectioned file for a stock of its own (a one-stock file):
// docProbeStockFile, declared with the model's services because the stock
// code below the store calls it.
#pragma once

#include "doc/services.h"
