// The stock a print job prints onto, the map from the layout's blocks to
// its parts, and the export-image settings a stock can carry.
#include <algorithm>
#include <cstring>

#include "doc/services.h"
#include "gxmemman/pool.h"
#include "gxmemman/xml.h"
#include "kvos/utf.h"
#include "printing/docservices.h"
#include "printing/printjob.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

void CopyText(GXCHAR* dst, size_t capacity, const GXCHAR* src) {
  size_t i = 0;
  for (; src && src[i] && i + 1 < capacity; ++i) dst[i] = src[i];
  dst[i] = 0;
}

}  // namespace

const int32_t* prn::LabelOrderTable(PRINTJOBSTR* job, LABELSTOCKSTR** record, int32_t* appearance,
                                    LABELSTOCKFILESTR** file) {
  if (record) *record = nullptr;
  if (file) *file = nullptr;
  if (appearance) *appearance = 0;
  if (!job || !job->settings.jobStock.inUse) return nullptr;
  PRNJOBSTOCK& s = job->settings.jobStock;
  if (record) *record = &s.record;
  if (file) *file = s.file;
  return s.parts;
}

LAYOUTSETSTR* prn::JobLayoutSet(PRINTJOBSTR* job, int32_t* layout) {
  if (layout) *layout = job ? job->settings.layoutIndex : 0;
  return job ? job->layoutSet : nullptr;
}

int32_t prnOutputKind(const PRINTSETSTR* settings) {
  if (!settings) return PRN_OUT_PRINTER;
  return settings->outputKind == PRN_OUT_PLAIN_PAPER ? PRN_OUT_PRINTER : settings->outputKind;
}

PRNJOBSTOCK* prnJobStock(PRINTSETSTR* settings) {
  return settings && settings->jobStock.inUse ? &settings->jobStock : nullptr;
}

void prnReleaseJobStock(PRINTSETSTR* settings) {
  if (!settings || !settings->jobStock.inUse) return;
  stkFreeStock(&settings->jobStock.record);
  settings->jobStock.record = LABELSTOCKSTR{};
  settings->jobStock.inUse = 0;
}

namespace {

// Makes a loaded stock record the print's job stock, releasing the one
// before; a record without parts has nothing to print onto and is freed.
PRNJOBSTOCK* TakeJobStock(PRINTSETSTR* settings, LABELSTOCKSTR& record, LABELSTOCKFILESTR* file, int32_t layout) {
  if (record.parts < 1) {
    stkFreeStock(&record);
    return nullptr;
  }
  prnReleaseJobStock(settings);
  PRNJOBSTOCK& s = settings->jobStock;
  s.record = record;
  s.file = file;
  s.layout = layout;
  return &s;
}

}  // namespace

int32_t prnSetJobStock(PRINTSETSTR* settings, LAYOUTSETSTR* set, int32_t layout, const GXCHAR* reference,
                       const int32_t* map) {
  if (!settings || !reference || !reference[0]) return 0;
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, reference);
  if (!loc) return 0;
  LABELSTOCKSTR record{};
  const int32_t loaded = stkLoadStock(set, file, loc, &record);
  stkReleaseLoc(loc);
  if (!loaded) return 0;
  PRNJOBSTOCK* taken = TakeJobStock(settings, record, file, layout);
  if (!taken) return 0;
  PRNJOBSTOCK& s = *taken;
  CopyText(s.reference, 262, reference);
  int32_t values[PRN_MAX_BLOCKS];
  for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b) values[b] = map ? map[b] : 0;
  if (set && layout >= 0 && layout < set->layoutCount) {
    int32_t kind = 0;
    stkMatchBlocks(set, layout, &s.record, values, &kind);
  } else {
    // No layout to match against: a chosen part (~part) is taken as it is.
    for (int32_t& v : values)
      if (v < 0) v = ~v + 1;
  }
  for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b) {
    // Only parts the stock has: anything else leaves the block unprinted.
    s.parts[b] = values[b] >= 1 && values[b] <= s.record.parts ? values[b] : 0;
  }
  s.inUse = 1;
  return 1;
}

namespace {

// A layout that names no stock prints on its own geometry: the job stock is
// a record made from it, whose parts are the layout's blocks in order. It
// comes from no stock file (its artwork is the layout's own).
int32_t SetOwnGeometryStock(PRINTSETSTR* settings, LAYOUTSETSTR* set, int32_t layout) {
  LABELSTOCKSTR record{};
  if (!stkLayoutStockRecord(set, layout, &record)) return 0;
  PRNJOBSTOCK* taken = TakeJobStock(settings, record, nullptr, layout);
  if (!taken) return 0;
  PRNJOBSTOCK& s = *taken;
  s.reference[0] = 0;
  const int32_t blocks = stkBlockCount(set, layout);
  for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b) s.parts[b] = b < blocks && b < s.record.parts ? b + 1 : 0;
  s.inUse = 1;
  return 1;
}

}  // namespace

int32_t prnSetJobStockFromLayout(PRINTSETSTR* settings, LAYOUTSETSTR* set, int32_t layout) {
  if (!settings || !set || layout < 0 || layout >= set->layoutCount) return 0;
  const GXCHAR* ref = set->layouts[layout].stockRef;
  if (!ref || !ref[0]) return SetOwnGeometryStock(settings, set, layout);
  // Every block on the part of its own index: the layout was installed
  // from this stock, so its blocks are the stock's parts in order.
  int32_t map[PRN_MAX_BLOCKS];
  for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b) map[b] = ~b;  // a chosen part: ~part
  if (!prnSetJobStock(settings, set, layout, ref, map)) return 0;
  const int32_t blocks = stkBlockCount(set, layout);
  for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b)
    if (b >= blocks) settings->jobStock.parts[b] = 0;
  return 1;
}

int32_t prnMapBlockToPart(const PRINTSETSTR* settings, int32_t* index) {
  if (!settings || !settings->jobStock.inUse) return 0;
  if (!index) return 1;
  const int32_t b = *index;
  const int32_t part = b >= 0 && b < PRN_MAX_BLOCKS ? settings->jobStock.parts[b] : 0;
  *index = part > 0 ? part - 1 : -1;
  return 1;
}

int32_t prnMapPartToBlock(const PRINTSETSTR* settings, int32_t blockCount, int32_t* index) {
  if (!settings || !settings->jobStock.inUse || !index) return 1;
  const int32_t n = blockCount < 0 ? 0 : blockCount > PRN_MAX_BLOCKS ? PRN_MAX_BLOCKS : blockCount;
  for (int32_t b = 0; b < n; ++b) {
    if (settings->jobStock.parts[b] == *index + 1) {
      *index = b;
      return 1;
    }
  }
  return 0;
}

int32_t prnLengthToUnits(const GXCHAR* text, int32_t scale) {
  if (!text) return 0;
  // Digits accumulate; after a point each digit also grows the divisor.
  // The value is kept in 64 bits and stops growing once more digits could
  // not change a 32-bit result, so a long text cannot overflow it.
  int64_t value = 0, divisor = 1;
  bool fraction = false;
  const GXCHAR* p = text;
  for (; *p; ++p) {
    if (*p >= u'0' && *p <= u'9') {
      if (value < (int64_t{1} << 40) && divisor < (int64_t{1} << 40)) {
        value = value * 10 + (*p - u'0');
        if (fraction) divisor *= 10;
      }
    } else if (*p == u'.') {
      fraction = true;
    } else if (*p == u' ') {
      continue;
    } else {
      break;
    }
  }
  auto unit = [&](const char* u) {
    size_t i = 0;
    for (; u[i]; ++i) {
      GXCHAR c = p[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<GXCHAR>(c - u'A' + u'a');
      if (c != static_cast<GXCHAR>(u[i])) return false;
    }
    return p[i] == 0;
  };
  int64_t result;
  if (unit("mm")) result = value * scale * 10 / (254 * divisor);
  else if (unit("cm")) result = value * scale * 100 / (254 * divisor);
  else result = value * scale / divisor;
  if (result > INT32_MAX) result = INT32_MAX;
  if (result < 0) result = 0;
  return static_cast<int32_t>(result);
}

int32_t prnReadExportImageXml(PRINTJOBSTR* job, int32_t block, int32_t* type, RECT* rectangle, SIZE* size) {
  if (type) *type = 0;
  if (rectangle) *rectangle = RECT{};
  if (size) *size = SIZE{0, 0};
  // Only the first block of a layout carries export image settings.
  if (block != 0 || !job) return 0;
  return prnParseExportImageXml(stkJobGetAttribute(job, u"PrintExportImage", nullptr), type, rectangle, size);
}

int32_t prnParseExportImageXml(const GXCHAR* text, int32_t* type, RECT* rectangle, SIZE* size) {
  if (type) *type = 0;
  if (rectangle) *rectangle = RECT{};
  if (size) *size = SIZE{0, 0};
  if (!text || !text[0]) return 0;
  bcXML xml;
  const std::string utf8 = kvos::ToUtf8(text);
  if (!xml.ReadFromMemory(utf8.c_str())) return 0;
  auto read = [&](const GXCHAR* path, GXCHAR* out, int32_t capacity) {
    out[0] = 0;
    TiXmlNode* node = xml.Document() ? xml.Document()->FindPath(path, FALSE) : nullptr;
    return node && bcXML::GetText(node, out, capacity);
  };
  GXCHAR value[128];
  int32_t t = 0;
  RECT r{};
  SIZE s{0, 0};
  if (read(u"xml\\type", value, 128)) {
    const bool jpg = (value[0] == u'J' || value[0] == u'j') && (value[1] == u'P' || value[1] == u'p') &&
                     (value[2] == u'G' || value[2] == u'g') && value[3] == 0;
    t = jpg ? 8 : 15;
  }
  // Right and bottom are left plus width and top plus height, in 64 bits
  // and kept to what a rectangle holds.
  auto edge = [](int32_t a, int32_t b) { return static_cast<int32_t>(std::min<int64_t>(int64_t{a} + b, INT32_MAX)); };
  if (read(u"xml\\position\\left", value, 128)) r.left = prnLengthToUnits(value, PRN_UNITS);
  if (read(u"xml\\position\\top", value, 128)) r.top = prnLengthToUnits(value, PRN_UNITS);
  if (read(u"xml\\position\\width", value, 128)) r.right = edge(r.left, prnLengthToUnits(value, PRN_UNITS));
  if (read(u"xml\\position\\height", value, 128)) r.bottom = edge(r.top, prnLengthToUnits(value, PRN_UNITS));
  auto integer = [](const GXCHAR* v) {
    int64_t n = 0;
    bool negative = false;
    const GXCHAR* p = v;
    while (*p == u' ') ++p;
    if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
    for (; *p >= u'0' && *p <= u'9' && n < INT32_MAX; ++p) n = n * 10 + (*p - u'0');
    if (n > INT32_MAX) n = INT32_MAX;
    return static_cast<int32_t>(negative ? -n : n);
  };
  if (read(u"xml\\size\\width", value, 128)) s.cx = integer(value);
  if (read(u"xml\\size\\height", value, 128)) s.cy = integer(value);
  if (type) *type = t;
  if (rectangle) *rectangle = r;
  if (size) *size = s;
  return t != 0 && s.cx > 0 && s.cy > 0 && r.right - r.left > 0 && r.bottom - r.top > 0 ? 1 : 0;
}
