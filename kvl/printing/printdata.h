// The print-data block: what a designer hands to the print manager with a
// job and what the printing designer gets back from it. Kind 33 carries one
// print job (the job record, the path of the document copy, the printer's
// device settings, the print-to-file name), kind 34 an argument list. The
// bytes are little-endian, field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printing/printjob.h"

enum : int32_t {
  PRN_DATA_JOB = 33,
  PRN_DATA_ARGUMENTS = 34,
  PRN_DATA_RECORD_BYTES = 3068,
  PRN_DATA_HEAD_BYTES = 12,
  PRN_DATA_PATH_UNITS = 261,
};
constexpr uint32_t PRN_DATA_MAGIC = 0xFF004342u;

// A block as the printing designer reads it.
struct PRNDATABLOCK {
  int32_t kind = 0;
  PRINTSETSTR settings{};                // kind 33: the job record's fields
  GXCHAR path[PRN_DATA_PATH_UNITS] = {};  // kind 33: the document copy
  int32_t layout = 0, block = 0;          // the submitting view's layout and block
  std::vector<uint8_t> deviceSettings;    // kind 33: entry 2 as it stands (none: empty)
  int32_t hasDeviceSettings = 0;
  std::vector<std::u16string> arguments;  // kind 34
};

// Writes a kind-33 block: head, index head, the job record from the
// settings (and the view's layout and block), the document copy's path,
// the device settings when given, the print-to-file name when the settings
// print to a named file, the directory. 1, or 0 when a path does not fit.
int32_t prnWritePrintData(const PRINTSETSTR* settings, int32_t viewLayout, int32_t viewBlock, const GXCHAR* copyPath,
                          const uint8_t* deviceSettings, uint32_t deviceBytes, std::vector<uint8_t>* out);
// Writes a kind-34 block of arguments.
void prnWriteArgumentData(const std::vector<std::u16string>& arguments, std::vector<uint8_t>* out);

// Reads a block by its directory, every count and offset checked against the
// bytes present. 1 when it is accepted (kind 33 with a path, or kind 34),
// 0 when it fails a check: the job then prints nothing.
int32_t prnReadPrintData(const uint8_t* bytes, size_t size, PRNDATABLOCK* out);
