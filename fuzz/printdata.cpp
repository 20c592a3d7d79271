// Fuzz target: the print-data block a print manager job carries, read as the
// printing designer reads it (every count and offset against the bytes
// present). An accepted job names its document copy, and written out again
// it reads back the same.
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzztarget.h"
#include "printing/printdata.h"

KV_FUZZ_TARGET(printdata) {
  if (size > (1u << 20)) return 0;
  auto block = std::make_unique<PRNDATABLOCK>();
  if (!prnReadPrintData(data, size, block.get())) return 0;
  if (block->kind == PRN_DATA_ARGUMENTS) return 0;
  if (block->kind != PRN_DATA_JOB || !block->path[0]) std::abort();
  std::vector<uint8_t> again;
  if (!prnWritePrintData(&block->settings, block->layout, block->block, block->path,
                         block->hasDeviceSettings ? block->deviceSettings.data() : nullptr,
                         static_cast<uint32_t>(block->deviceSettings.size()), &again))
    return 0;
  auto back = std::make_unique<PRNDATABLOCK>();
  if (!prnReadPrintData(again.data(), again.size(), back.get())) std::abort();
  if (std::u16string(back->path) != block->path || back->settings.quantity != block->settings.quantity ||
      back->layout != block->layout || back->deviceSettings != block->deviceSettings)
    std::abort();
  return 0;
}
