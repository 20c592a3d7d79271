// The custom print parameters a print engine is told before each page: the
// stock's device setting, the centre hole, where the design sits and how
// large it is, the page size and the colour key. The text is a wire format
// the engines parse: element names, order and line breaks are fixed.
#include <cstdio>
#include <string>

#include "printing/printjob.h"
#include "stocks/layoutgeom.h"

namespace {

// Leading decimal digits as an integer (0 when there are none), with an
// optional sign, stopping before a value past 32 bits.
int32_t LeadingInteger(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    v = v * 10 + (text[i] - u'0');
    if (v > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
  }
  return static_cast<int32_t>(negative ? -v : v);
}

std::u16string Decimal(int64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// The dbx content of the short form of "CustomPrintParams"; each form is
// limited to 511 characters as it is formatted into a buffer of 512.
std::u16string ShortForm(const std::u16string& text) {
  std::u16string out;
  if (text.empty()) return out;
  if (text[0] == u'[') {
    const size_t colon = text.find(u':');
    if (colon == std::u16string::npos) return out;
    const size_t close = text.find(u']', colon);
    if (text.find(u']') == std::u16string::npos || close == std::u16string::npos) return out;
    out = u"<devmode><type>" + text.substr(1, colon - 1) + u"</type><setting>" +
          text.substr(colon + 1, close - colon - 1) + u"</setting></devmode>";
  } else if (text[0] == u'<') {
    const size_t x = text.find(u'x');
    if (x == std::u16string::npos) return out;
    const size_t close = text.find(u'>', x);
    if (text.find(u'>') == std::u16string::npos || close == std::u16string::npos) return out;
    out = u"<size><width>" + Decimal(LeadingInteger(text.substr(1, x - 1))) + u"</width><height>" +
          Decimal(LeadingInteger(text.substr(x + 1, close - x - 1))) + u"</height></size>";
  } else {
    out = u"<sdtype>" + text + u"</sdtype>";
  }
  if (out.size() > 511) out.resize(511);
  return out;
}

}  // namespace

std::u16string prnCustomParamsContent(const GXCHAR* xml, const GXCHAR* shortText) {
  if (xml) return xml;
  return shortText ? ShortForm(shortText) : std::u16string();
}

int32_t prnCustomPrintParams(PRINTJOBSTR* job, GXCHAR* text, int32_t capacity) {
  if (!text || capacity <= 0) return 1;
  const int32_t block = job && job->settings.designRange.block > 0 && job->settings.designRange.block < PRN_MAX_BLOCKS
                            ? job->settings.designRange.block
                            : 0;
  const std::u16string dbx =
      prnCustomParamsContent(job ? stkJobGetAttribute(job, u"CustomPrintParamsXML", nullptr) : nullptr,
                             job ? stkJobGetAttribute(job, u"CustomPrintParams", nullptr) : nullptr);
  int32_t hole = 0, bleed = 0;
  stkJobCentreHole(job, block, &hole, &bleed);
  RECT label{};
  stkJobLabelRect(job, block, 0, 1, 0, &label, nullptr);
  SIZE design{0, 0}, bsize{0, 0}, page{0, 0};
  stkJobBlockExtent(job, block, &design, 0x4);
  stkJobBlockExtent(job, block, &bsize, 0x4 | 0x2);
  stkJobSheetSize(job, &page);
  const uint32_t key = stkJobBlockColourKey(job, block);
  std::u16string colour;
  if (key) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(key & 0xFFFFFF));
    colour = u"<color>" + std::u16string(hex, hex + std::char_traits<char>::length(hex)) + u"</color>\n";
  }
  const std::u16string out = u"<xml>\n<dbx>" + dbx + u"</dbx>\n<centerhole><size>" + Decimal(hole) +
                             u"</size><bleed>" + Decimal(bleed) + u"</bleed></centerhole>\n<design><offset><x>" +
                             Decimal(label.left) + u"</x><y>" + Decimal(label.top) +
                             u"</y></offset><size><width>" + Decimal(design.cx) + u"</width><height>" +
                             Decimal(design.cy) + u"</height></size><bsize><width>" + Decimal(bsize.cx) +
                             u"</width><height>" + Decimal(bsize.cy) +
                             u"</height></bsize></design>\n<page><size><width>" + Decimal(page.cx) +
                             u"</width><height>" + Decimal(page.cy) + u"</height></size></page>\n" + colour +
                             u"</xml>";
  const size_t n = out.size() < static_cast<size_t>(capacity - 1) ? out.size() : static_cast<size_t>(capacity - 1);
  for (size_t i = 0; i < n; ++i) text[i] = out[i];
  text[n] = 0;
  return 1;
}
