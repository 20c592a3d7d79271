// The sample project numbered by a serial-number counter, as the journeys
// that print serial numbers make it, and the numbers read back from a
// printed PDF with poppler's pdftotext.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "data/counters.h"
#include "data/fields.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "labelframe.h"
#include "stocks/layoutgeom.h"
#include "windows/tests/sampleproject.h"

namespace serialproject {

// Inside the sample's first disc label, below its centre hole.
inline constexpr int32_t kX = 7700, kY = 10300, kW = 3400, kH = 300;

// The counter "Serial": start 1, step 1, pattern "#####".
inline bool AddCounter(DOCUMENTSTR* d) {
  const int32_t c = mrgFindOrAddCounter(d, u"Serial", 1);
  if (c < 0) return false;
  COUNTERSTR& counter = d->counters[c];
  counter.current = counter.working = counter.start = 1;
  counter.step = 1;
  gxCopyString(counter.format, u"#####", MRG_COUNTER_TEXT);
  return true;
}

// A text frame on a design of the first disc block showing "No " and the
// counter, in black.
inline bool AddCounterFrame(DOCUMENTSTR* d, int32_t design) {
  if (d->charFormats.count < 1) return false;
  const CHARFMTSTR base = d->charFormats.entries[0];
  CHARFMTSTR* format = sampleproject::AppendEntry(d, d->charFormats);
  if (!format) return false;
  *format = base;
  format->size = 200;
  for (int32_t i = 0; i < d->colours.count; ++i) {
    if (objGetColorValue(d, i, 1) == 0) {
      format->color = static_cast<uint8_t>(i);
      break;
    }
  }
  const char16_t start[] = {TC_FORMAT, 0, static_cast<char16_t>(d->charFormats.count - 1), 0, TC_FORMAT};
  GXCHAR e[200];
  const int32_t n = mrgMakeCounterElement(e, 200, u"Serial");
  if (n <= 0) return false;
  const std::u16string text = std::u16string(start, 5) + u"No " + std::u16string(e, e + n);

  // On the design's own page (the first design is on page 0).
  const int32_t page = stkDesignPageIndex(d->layoutSet, 0, design, 5, 0);
  return page >= 0 && AddLabelTextFrame(d, text, kX, kY, kW, kH, design, page);
}

// The numbers after "No " in a PDF's text, in reading order.
inline std::vector<std::string> SerialsIn(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/pages.txt";
  const std::string command = "pdftotext -layout '" + pdf + "' '" + out + "' 2>'" + dir + "/pdftotext.err'";
  if (std::system(command.c_str()) != 0) return {};
  const std::string all = kvtest::ReadFile(out);
  std::vector<std::string> serials;
  for (size_t at = all.find("No "); at != std::string::npos; at = all.find("No ", at + 3)) {
    size_t end = at + 3;
    while (end < all.size() && std::isdigit(static_cast<unsigned char>(all[end]))) ++end;
    serials.push_back(all.substr(at + 3, end - at - 3));
  }
  return serials;
}

// The sample with the "Serial" counter on every design of its disc block,
// saved as `project`; the number of designs.
inline int32_t MakeSerialProject(const std::string& project) {
  const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
  if (!v) return 0;
  DOCUMENTSTR* d = v->document;
  const int32_t designs =
      d->layoutSet && d->layoutSet->blocks[0] ? d->layoutSet->blocks[0][0].designCount : 0;
  bool added = designs > 0 && AddCounter(d);
  for (int32_t k = 0; k < designs && added; ++k) added = AddCounterFrame(d, k);
  const int32_t saved = added ? docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(project).c_str(), 0, nullptr, 0) : 0;
  winFreeLoadedDocument(v);
  return saved == 1 ? designs : 0;
}

}  // namespace serialproject
