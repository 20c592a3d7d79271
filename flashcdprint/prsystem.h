// The printing system as the disc-printer engine reaches it: the printer
// family of the window library (CUPS destinations; the file printers have
// no driver and are left out).
#pragma once

#include <memory>

#include "prsetupdb.h"

namespace flashcd {

std::unique_ptr<PRPRINTERSYS> NewSystemPrinters();

// A paper's size from its PWG self-describing name ("iso_a4_210x297mm",
// "na_letter_8.5x11in"), in thousandths of a millimetre; false when the
// name gives none.
bool PwgMediaSize(const std::u16string& name, int32_t* width, int32_t* length);

}  // namespace flashcd
