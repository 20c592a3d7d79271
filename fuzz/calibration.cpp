// Fuzz target: a stored printer calibration entry (a text of the settings
// file, as UTF-16). Whatever it holds reads as an entry; an entry written
// out reads back as the same entry.
#include <cstdlib>
#include <string>

#include "fuzztarget.h"
#include "printing/calibration.h"

KV_FUZZ_TARGET(calibration) {
  if (size > 4096) return 0;
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  text = text.substr(0, text.find(u'\0'));
  const CALIBRATIONSTR entry = prnParseCalibration(text.c_str());
  if (entry.version == 0) std::abort();  // an older entry is always brought up to date
  const std::u16string written = prnFormatCalibration(entry);
  if (prnFormatCalibration(prnParseCalibration(written.c_str())) != written) std::abort();
  return 0;
}
