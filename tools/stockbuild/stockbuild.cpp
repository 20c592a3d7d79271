// stockbuild: text description -> stock file. See stockbuild.h for the text
// format. The writer lays the file out as: header, header extension, stock
// records, design-type directory, design-type details, title, alias table,
// named-data directory, id index, stock directory and its extension. Every
// record goes through the designer's own field list (stocks/stocks.h,
// stocks/stkdirfields.h, used for their inline templates only).
#include "stockbuild.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "kvos/codepage.h"
#include "kvos/utf.h"
#include "stocks/stocks.h"

namespace stockbuild {

namespace {

// Removes blanks at both ends and returns an empty string when nothing else is left. The set
// includes \r, so a line from a CRLF file, which std::getline leaves ending in \r, parses like any
// other.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Takes the whole token or nothing: any character left after the digits makes it fail, and so does
// an empty token. Base 0 lets the prefix choose the radix, so 0x10 is 16 and 010 is octal, giving
// 8. On failure *v keeps its old value.
bool Number(const std::string& t, int64_t* v) {
  if (t.empty()) return false;
  char* end = nullptr;
  long long n = std::strtoll(t.c_str(), &end, 0);
  if (*end) return false;
  *v = n;
  return true;
}

// Converts a length to whole units of 1/1200 inch, rounding to the nearest. 1in, 25.4mm and 72pt
// all give 1200.
bool Length(const std::string& t, int32_t* v) {
  struct Unit {
    const char* suffix;
    double units;
  } units[] = {{"mm", 1200.0 / 25.4}, {"in", 1200.0}, {"pt", 1200.0 / 72.0}};
  for (const Unit& u : units) {
    size_t n = std::strlen(u.suffix);
    // The strict comparison demands at least one character before the suffix, so a bare "mm" drops
    // through to Number and is refused there.
    if (t.size() > n && t.compare(t.size() - n, n, u.suffix) == 0) {
      char* end = nullptr;
      std::string num = t.substr(0, t.size() - n);
      double d = std::strtod(num.c_str(), &end);
      if (*end) return false;
      *v = static_cast<int32_t>(std::lround(d * u.units));
      return true;
    }
  }
  // Without a suffix the token is already a count of 1/1200 inch units and must be an integer: 600
  // is half an inch, while 1.5 fails because Number stops at the point.
  int64_t n = 0;
  if (!Number(t, &n)) return false;
  *v = static_cast<int32_t>(n);
  return true;
}

// Splits at runs of white space, so the result holds no empty words and is itself empty for a
// blank string.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Output bytes, little-endian.
struct Out {
  // A reference to the caller's vector, which must outlive this object. Several writers can
  // therefore build separate tables that are joined later.
  std::vector<uint8_t>& b;
  void u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
  // Keeps the low 16 bits only, low byte first. Values that might be larger have to be checked by
  // the caller beforehand.
  void u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void bytes(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
  // The number of bytes so far. For the writer over the whole output this is also the file offset
  // of whatever is appended next.
  uint32_t pos() const { return static_cast<uint32_t>(b.size()); }
};

// A string pool: each distinct string once, terminated, in the file's
// encoding. Offset 0 is taken by the empty string unless `reserve` bytes
// precede it (the attribute block of a record).
struct Pool {
  bool utf16;
  std::vector<uint8_t> bytes;
  // Maps the text as given, before encoding, to its byte offset in the pool. Only Add fills it;
  // strings placed by Raw are not known here.
  std::map<std::string, uint32_t> seen;
  explicit Pool(bool wide) : utf16(wide) {}
  // The terminator is as wide as a character: two zero bytes in UTF-16, one in ANSI. ANSI text
  // goes through UTF-16 first because ToAnsi starts from that form.
  std::vector<uint8_t> Encode(const std::string& s) const {
    std::vector<uint8_t> out;
    if (utf16) {
      for (char16_t c : kvos::ToUtf16(s)) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
      }
      out.push_back(0);
      out.push_back(0);
    } else {
      std::string a = kvos::ToAnsi(kvos::ToUtf16(s));
      out.assign(a.begin(), a.end());
      out.push_back(0);
    }
    return out;
  }
  // Appends without looking for an earlier copy and without recording the string, so repeats stay
  // in place and in order.
  uint32_t Raw(const std::string& s) {
    uint32_t at = static_cast<uint32_t>(bytes.size());
    std::vector<uint8_t> e = Encode(s);
    bytes.insert(bytes.end(), e.begin(), e.end());
    return at;
  }
  // Returns the byte offset of the string, appending it on first use. On an empty ANSI pool, "A4"
  // gets 0, then "" gets 3 (two letters and a terminator), and a second "A4" gets 0 again.
  uint32_t Add(const std::string& s) {
    auto it = seen.find(s);
    if (it != seen.end()) return it->second;
    uint32_t at = Raw(s);
    seen[s] = at;
    return at;
  }
};

// Called before a value is narrowed to a 16-bit field, where a cast would drop the high bits
// without notice. 0xFFFF passes, 0x10000 does not.
bool Fits16(uint32_t v, std::string* error, const char* what) {
  if (v <= 0xFFFF) return true;
  *error = std::string(what) + " does not fit 16 bits";
  return false;
}

// Appends one stored record of `bytes` bytes written by `fields`, a field
// list over the byte cursor; false when a value does not fit its field.
template <typename Fields>
bool Put(Out& o, uint32_t bytes, Fields fields) {
  // Kept as an index, not a pointer, because the resize below may move the vector's storage.
  const size_t at = o.b.size();
  // The room is made first, since the Writer works directly on the vector's memory and cannot make
  // it grow.
  o.b.resize(at + bytes);
  gxle::Writer w(o.b.data() + at, bytes);
  fields(w);
  // The position must equal the declared size, so a field list that writes too little fails just
  // like a value that does not fit.
  return w.ok() && w.pos() == bytes;
}

// The form for records whose failure must be reported; `what` names the value in the message. The
// record's bytes stay appended on failure, so callers give up the whole file rather than carry on.
bool Put(Out& o, const char* what, std::string* error, uint32_t bytes, auto fields) {
  if (Put(o, bytes, fields)) return true;
  *error = std::string(what) + " does not fit 16 bits";
  return false;
}

// The artwork block of a disc cut straight at its sides: its shape outline
// (outline role 0x20, drawn in no colour) in the label's own units, the top
// arc, the right edge, the bottom arc and the left edge, each starting where
// the one before ends. Empty when the part has no such shape.
bool ClippedDiscArt(const Part& p, std::vector<uint8_t>* art, std::string* error) {
  // An empty result is how WriteRecord knows that the part has no artwork, so nothing from an
  // earlier use may remain.
  art->clear();
  if (p.outerRadius <= 0) return true;
  // Doubles keep R * R from overflowing, which 32-bit integers would do for radii above 46340.
  const double W = p.width, H = p.height, R = p.outerRadius;
  // The circle reaches past both sides and stays within the height (one
  // unit of rounding allowed).
  if (W <= 0 || H <= 0 || 2 * R <= W || 2 * R > H + 1) {
    *error = "an outer radius must lie between half the width and half the height";
    return false;
  }
  // By Pythagoras: the side lies W/2 from the centre, so the circle meets it sqrt(R² - (W/2)²)
  // above and below the middle. For W 600, H 1000 and R 500 this is sqrt(250000 - 90000) = 400.
  const double half = std::sqrt(R * R - W * W / 4);  // half the straight edge
  const auto at = [](double v) { return static_cast<int32_t>(std::lround(v)); };
  // Each corner is rounded once here and then shared by the pieces that meet there, so the outline
  // has no gaps from rounding. In the example top is 500 - 400 = 100 and bottom is 900.
  const int32_t w = at(W), top = at(H / 2 - half), bottom = at(H / 2 + half);
  const int32_t circleTop = at(H / 2 - R), circleBottom = at(H / 2 + R);
  constexpr uint16_t kShapeOutline = 0x20;
  constexpr uint8_t kNoColour[4] = {1, 0, 0, 0};
  // Built apart from the result because the block begins with the byte size of these records.
  std::vector<uint8_t> records;
  Out o{records};
  // The 24 bytes that both kinds of record begin with: kind, role, four 32-bit coordinates and the
  // colour. Negative values are stored in two's complement.
  auto head = [&](uint16_t kind, int32_t x, int32_t y, int32_t a, int32_t b) {
    o.u16(kind);
    o.u16(kShapeOutline);
    o.u32(static_cast<uint32_t>(x));
    o.u32(static_cast<uint32_t>(y));
    o.u32(static_cast<uint32_t>(a));
    o.u32(static_cast<uint32_t>(b));
    for (uint8_t c : kNoColour) o.u8(c);
  };
  // An arc in a box with its chord on the box's top edge (quadrant 1),
  // bulging by the box's height (upwards when negative).
  auto arc = [&](int32_t x, int32_t y, int32_t width, int32_t bulge) {
    head(STK_ART_ARC_BOX, x, y, width, bulge);
    o.u16(0);
    o.u16(1);
  };
  auto line = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) { head(STK_ART_LINE, x1, y1, x2, y2); };
  // Runs clockwise from the top left corner. In the example the circle's top is 0, so the bulge is
  // 0 - 100 = -100, which is upwards.
  arc(0, top, w, circleTop - top);
  line(w, top, w, bottom);
  // The width is negative because this arc runs from the right corner back to the left one. Its
  // bulge is positive, 1000 - 900 = 100 in the example, and so points downwards.
  arc(w, bottom, -w, circleBottom - bottom);
  // Drawn upwards, which brings the outline back to the first arc's starting point.
  line(0, bottom, 0, top);
  Out a{*art};
  // Two arcs of 28 bytes and two lines of 24 make 104. The six bytes of this block head are not
  // counted.
  a.u16(static_cast<uint32_t>(records.size()));
  a.u16(0x0200);  // the block holds the label's shape outline
  a.u16(4);
  a.bytes(records);
  return true;
}

// One stock record in its stored format.
// `at` is the record's offset in the file; part artwork follows the record.
bool WriteRecord(const Stock& s, bool utf16, uint32_t at, std::vector<uint8_t>* rec, std::string* error) {
  const uint32_t P = static_cast<uint32_t>(s.parts.size());
  uint32_t chained = 0;
  for (const Part& p : s.parts) chained += static_cast<uint32_t>(p.chain.size());
  const uint32_t I = P + chained;
  if (P < 1 || I > 25) {
    *error = "stock \"" + s.name + "\": 1 to 25 parts and chained grids";
    return false;
  }
  Pool pool(utf16);
  // The attributes must go in before any other string so that their block starts at pool offset 0.
  // No offsets to them are stored, only a 32-bit count followed by name and value in turn. That is
  // why Raw is used: sharing a repeated string through Add would leave a hole in the sequence.
  if (!s.attributes.empty()) {
    uint32_t n = static_cast<uint32_t>(s.attributes.size());
    for (int i = 0; i < 4; ++i) pool.bytes.push_back(static_cast<uint8_t>(n >> (8 * i)));
    for (const auto& a : s.attributes) {
      pool.Raw(a.first);
      pool.Raw(a.second);
    }
  }
  const uint32_t name = pool.Add(s.name);
  std::vector<uint32_t> templateNames;
  for (const LabelTemplate& t : s.templates) {
    // Part numbers count from 1. The upper bound can be tested only here, because in the text a
    // template may come before some of the stock's parts.
    for (const LabelTemplate::PartColour& c : t.parts)
      if (c.part > P) {
        *error = "stock \"" + s.name + "\": template \"" + t.name + "\" colours part " + std::to_string(c.part) +
                 " of " + std::to_string(P);
        return false;
      }
    templateNames.push_back(pool.Add(t.name));
  }
  // The stock's own appearance comes first and each further template adds one.
  const uint32_t appearances = 1 + static_cast<uint32_t>(s.templates.size());
  if (!Fits16(appearances, error, "label templates")) return false;
  // An empty description stores 0 and adds nothing to the pool; the side names below do the same.
  const uint32_t description = s.description.empty() ? 0 : pool.Add(s.description);
  // Each of these optional tables has an entry for every part or is left out altogether. One part
  // with an offset is enough to give all parts an offset entry.
  bool offsets = false, holes = false, sideNames = false;
  std::vector<uint32_t> block, type, front, back;
  for (const Part& p : s.parts) {
    offsets = offsets || p.offsetX || p.offsetY;
    holes = holes || p.hole > 0;
    sideNames = sideNames || !p.front.empty() || !p.back.empty();
    block.push_back(pool.Add(p.block));
    type.push_back(pool.Add(p.type));
    front.push_back(p.front.empty() ? 0 : pool.Add(p.front));
    back.push_back(p.back.empty() ? 0 : pool.Add(p.back));
  }
  // Tested once all strings are in. Every offset is below the pool's size, so this one test covers
  // all the narrowing done by `pooled` and the size stored in the record head.
  if (!Fits16(static_cast<uint32_t>(pool.bytes.size()), error, "record pool")) return false;
  // Only these two bits are taken from the description. The others are set from what the record
  // really contains, so that a flag and its table cannot disagree.
  uint32_t flags = s.sheetFlags & (STK_SHEET_LANDSCAPE | STK_SHEET_CLIP2);
  if (utf16) flags |= STK_SHEET_UTF16;
  if (!s.attributes.empty()) flags |= STK_SHEET_ATTRIBUTES;
  if (offsets) flags |= STK_SHEET_OFFSETS;
  if (holes) flags |= STK_SHEET_HOLES;
  if (sideNames) flags |= STK_SHEET_SIDENAMES;
  // Pool offsets are 16 bits wide in the record; the pool fits them.
  auto pooled = [](uint32_t offset) { return static_cast<uint16_t>(offset); };
  auto u32of = [](int32_t v) { return static_cast<uint32_t>(v); };
  std::vector<uint8_t> tables;
  Out t{tables};
  // The colour is stored as blue, green, red, the reverse of the order used in the text.
  const STKAPPEARHEAD appearance{pooled(name), s.appearanceValue, 0, s.blue, s.green, s.red};
  Put(t, STK_APPEAR_HEAD_BYTES, [&](gxle::Writer& w) { stkAppearHeadFields(w, appearance); });
  for (const Part& p : s.parts) {
    const STKAPPEARPART a{p.blue, p.green, p.red, 0};
    Put(t, STK_APPEAR_PART_BYTES, [&](gxle::Writer& w) { stkAppearPartFields(w, a); });
  }
  // The further label templates: their own names, values and colours.
  for (size_t k = 0; k < s.templates.size(); ++k) {
    // Every template writes a head and P part entries, even for parts it does not colour. The
    // artwork step below relies on this equal size to find an entry by multiplication.
    const LabelTemplate& lt = s.templates[k];
    const STKAPPEARHEAD head{pooled(templateNames[k]), lt.appearanceValue, 0, lt.blue, lt.green, lt.red};
    Put(t, STK_APPEAR_HEAD_BYTES, [&](gxle::Writer& w) { stkAppearHeadFields(w, head); });
    // A part the template does not mention keeps colour 0, 0, 0. If it is mentioned twice the last
    // colour counts, as the search runs to the end.
    for (uint32_t j = 0; j < P; ++j) {
      STKAPPEARPART a{0, 0, 0, 0};
      for (const LabelTemplate::PartColour& c : lt.parts)
        if (c.part == j + 1) a = STKAPPEARPART{c.blue, c.green, c.red, 0};
      Put(t, STK_APPEAR_PART_BYTES, [&](gxle::Writer& w) { stkAppearPartFields(w, a); });
    }
  }
  const STKSHEETHEAD sheet{pooled(description), s.pageWidth, s.pageHeight, s.sheets, s.sides, 0, 0, flags};
  Put(t, STK_SHEET_BYTES, [&](gxle::Writer& w) { stkSheetHeadFields(w, sheet); });
  // Chained grids are numbered from 1 through the whole record, leaving 0 to mean none. With 2, 0
  // and 1 grids on three parts, the parts store 1, 0 and 3.
  uint32_t next = 1;
  for (uint32_t j = 0; j < P; ++j) {
    const Part& p = s.parts[j];
    const STKPARTITEM item{pooled(block[j]),   pooled(type[j]),       p.columns,        p.rows,           u32of(p.originX),
                           u32of(p.originY), u32of(p.stepX),  u32of(p.stepY),   u32of(p.marginX), u32of(p.marginY),
                           u32of(p.width), u32of(p.height),   static_cast<uint16_t>(p.chain.empty() ? 0 : next),
                           p.flags};
    Put(t, STK_PART_BYTES, [&](gxle::Writer& w) { stkPartItemFields(w, item); });
    next += static_cast<uint32_t>(p.chain.size());
  }
  if (offsets)
    for (const Part& p : s.parts) {
      const STKPAIR32 offset{u32of(p.offsetX), u32of(p.offsetY)};
      Put(t, STK_OFFSET_BYTES, [&](gxle::Writer& w) { stkPair32Fields(w, offset); });
    }
  if (holes)
    for (const Part& p : s.parts) {
      const STKPAIR32 hole{u32of(p.hole), u32of(p.bleed)};
      Put(t, STK_HOLE_BYTES, [&](gxle::Writer& w) { stkPair32Fields(w, hole); });
    }
  if (sideNames)
    for (uint32_t j = 0; j < P; ++j) {
      const STKSIDENAMES sides{pooled(front[j]), pooled(back[j])};
      Put(t, STK_SIDENAME_BYTES, [&](gxle::Writer& w) { stkSideNameFields(w, sides); });
    }
  // Counts again in the same order as the part entries above, so the numbers agree. In the example
  // grid 1 links to 2, while grids 2 and 3 end their chains with 0. Each entry also holds the
  // index of its part, counted from 0.
  next = 1;
  for (uint32_t j = 0; j < P; ++j) {
    const Part& p = s.parts[j];
    for (size_t k = 0; k < p.chain.size(); ++k, ++next) {
      const Chained& c = p.chain[k];
      const STKCHAINITEM item{c.flags,          c.columns,      c.rows,         u32of(c.originX), u32of(c.originY),
                              u32of(c.stepX),   u32of(c.stepY), static_cast<uint16_t>(k + 1 < p.chain.size() ? next + 1 : 0),
                              static_cast<uint16_t>(j)};
      Put(t, STK_CHAIN_BYTES, [&](gxle::Writer& w) { stkChainItemFields(w, item); });
    }
  }
  // Part artwork after the record: each part's appearance entry names its
  // block by file offset.
  std::vector<std::vector<uint8_t>> arts(P);
  // The outlines are needed before the record is put together, because their sizes decide the
  // offsets filled into the appearance tables.
  for (uint32_t j = 0; j < P; ++j)
    if (!ClippedDiscArt(s.parts[j], &arts[j], error)) {
      *error = "stock \"" + s.name + "\": " + *error;
      return false;
    }
  // The first byte after the record head, tables and pool. The sum is 64 bits wide so that the 4
  // GB test below sees an overflow instead of a wrapped value.
  uint64_t artAt = static_cast<uint64_t>(at) + STK_HEAD_BYTES + tables.size() + pool.bytes.size();
  for (uint32_t j = 0; j < P; ++j) {
    if (arts[j].empty()) continue;
    if (artAt > 0xFFFFFFFFu) {
      *error = "stock \"" + s.name + "\": artwork past 4 GB";
      return false;
    }
    // The label's shape is the same in every label template.
    for (uint32_t k = 0; k < appearances; ++k) {
      // Skips k whole appearances, then this one's head and the j parts before this part; the
      // offset field starts 4 bytes into the entry. For P = 2, k = 1, j = 1 that is two heads,
      // three part entries and 4 bytes.
      const size_t entry = (STK_APPEAR_HEAD_BYTES + STK_APPEAR_PART_BYTES * P) * k + STK_APPEAR_HEAD_BYTES +
                           STK_APPEAR_PART_BYTES * j + 4;
      // The tables are already in their stored form, so the offset is patched in byte by byte,
      // lowest first.
      for (int i = 0; i < 4; ++i) tables[entry + i] = static_cast<uint8_t>(artAt >> (8 * i));
    }
    // The blocks follow each other without gaps, in part order, just as they are appended at the
    // end. A block with 104 bytes of records moves the next one on by 110.
    artAt += arts[j].size();
  }
  rec->clear();
  Out r{*rec};
  // The last field covers tables and pool only; the head itself and the artwork behind the record
  // are not part of that size.
  const STKRECORDHEAD head{static_cast<uint16_t>(appearances), static_cast<uint16_t>(P), static_cast<uint16_t>(I),
                           static_cast<uint16_t>(pool.bytes.size()),
                           static_cast<uint32_t>(tables.size() + pool.bytes.size())};
  Put(r, STK_HEAD_BYTES, [&](gxle::Writer& w) { stkRecordHeadFields(w, head); });
  r.bytes(tables);
  r.bytes(pool.bytes);
  for (const std::vector<uint8_t>& a : arts) r.bytes(a);
  return true;
}

// A directory head in the file's layout.
bool Head(Out& o, bool compact, uint32_t count, uint32_t poolBytes, std::string* error) {
  // Count and pool size have to be final, so callers build their entries and pool in separate
  // buffers first and append them after this head.
  const STKDIRHEAD h{count, poolBytes, 0};
  return Put(o, "directory count or pool", error, stkDirHeadBytes(compact),
             [&](gxle::Writer& w) { stkDirHeadFields(w, h, compact); });
}

}  // namespace

// The same scale as the text format's lengths: 25.4 mm gives 1200 and 210 mm gives 9921.
int32_t FromMm(double mm) { return static_cast<int32_t>(std::lround(mm * 1200.0 / 25.4)); }

// Reads line by line, with `ctx` naming the block that later statements belong to; they always
// change the newest type, stock, part, chained grid or template. Stops at the first error, with *d
// filled as far as it got.
bool Parse(const std::string& text, Description* d, std::string* error) {
  *d = Description{};
  enum { NONE, TYPE, STOCK, PART, CHAIN, TEMPLATE } ctx = NONE;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Returns false so that a caller can report and leave in one statement. The line number is
  // counted from 1 and includes blank and comment lines.
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // A # starts a comment wherever it stands, so names and other values cannot contain one.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    line = Trim(line);
    if (line.empty()) continue;
    // `rest` keeps the spacing inside names and descriptions; `w` holds the same text cut into
    // words for numbers and lengths.
    size_t sp = line.find_first_of(" \t");
    std::string key = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : Trim(line.substr(sp));
    std::vector<std::string> w = Words(rest);
    // `lengths` wants exactly two words, whereas `num` looks at one word and returns false if it
    // is absent.
    auto lengths = [&](int32_t* a, int32_t* b) { return w.size() == 2 && Length(w[0], a) && Length(w[1], b); };
    auto num = [&](size_t i, int64_t* v) { return i < w.size() && Number(w[i], v); };
    int64_t v1 = 0, v2 = 0, v3 = 0;
    // Looked up again for every line because adding an element may move the vector's storage. They
    // are taken before this line's statement runs, so code that adds an element reaches it through
    // back() instead.
    TypeEntry* te = d->types.empty() ? nullptr : &d->types.back();
    Stock* st = d->stocks.empty() ? nullptr : &d->stocks.back();
    Part* pt = st && !st->parts.empty() ? &st->parts.back() : nullptr;
    Chained* ch = pt && !pt->chain.empty() ? &pt->chain.back() : nullptr;
    if (key == "version") {
      if (!num(0, &v1)) return fail("version needs a number");
      d->version = static_cast<uint32_t>(v1);
    } else if (key == "strings") {
      if (rest != "utf16" && rest != "ansi") return fail("strings utf16 or ansi");
      d->utf16 = rest == "utf16";
    } else if (key == "title" && ctx == NONE) {
      d->title = rest;
    } else if (key == "type" && ctx != STOCK && ctx != PART && ctx != CHAIN && ctx != TEMPLATE) {
      // Reached only before the first stock. Inside a part the same keyword sets the part's type
      // text.
      d->types.push_back(TypeEntry{});
      d->types.back().name = rest;
      ctx = TYPE;
    } else if (key == "alias") {
      if (!num(0, &v1) || w.size() < 2) return fail("alias <value> <name>");
      // The name is all that follows the number, so "alias 5 Big Label" gives value 5 and name
      // "Big Label". The context stays as it was, so an alias may stand inside any block.
      d->aliases.push_back(Alias{Trim(rest.substr(rest.find(w[0]) + w[0].size())), static_cast<uint32_t>(v1)});
    } else if (key == "stock") {
      d->stocks.push_back(Stock{});
      d->stocks.back().name = rest;
      ctx = STOCK;
    } else if (key == "part") {
      if (!st) return fail("part outside a stock");
      st->parts.push_back(Part{});
      st->parts.back().block = rest;
      ctx = PART;
    } else if (key == "template") {
      if (!st || ctx == TYPE || ctx == NONE) return fail("template outside a stock");
      if (rest.empty()) return fail("template <stock name>");
      st->templates.push_back(LabelTemplate{});
      st->templates.back().name = rest;
      ctx = TEMPLATE;
    } else if (ctx == TEMPLATE) {
      // This branch is tested before `chain` and the stock statements, so neither can follow
      // within a template. A new `part`, `template` or `stock` ends it.
      LabelTemplate& t = st->templates.back();
      int64_t v4 = 0;
      if (key == "colour" && num(0, &v1) && num(1, &v2) && num(2, &v3) && w.size() == 3)
        t.red = static_cast<uint8_t>(v1), t.green = static_cast<uint8_t>(v2), t.blue = static_cast<uint8_t>(v3);
      else if (key == "appearance" && num(0, &v1) && w.size() == 1)
        t.appearanceValue = static_cast<uint32_t>(v1);
      else if (key == "partcolour" && num(0, &v1) && num(1, &v2) && num(2, &v3) && num(3, &v4) && w.size() == 4) {
        if (v1 < 1) return fail("partcolour counts parts from 1");
        t.parts.push_back(LabelTemplate::PartColour{static_cast<uint32_t>(v1), static_cast<uint8_t>(v2),
                                                    static_cast<uint8_t>(v3), static_cast<uint8_t>(v4)});
      } else return fail("unknown template statement \"" + key + "\"");
    } else if (key == "chain") {
      if (!pt) return fail("chain outside a part");
      pt->chain.push_back(Chained{});
      ctx = CHAIN;
    } else if (ctx == TYPE) {
      // Flags are added with OR, so a `flags` line keeps the bits that `size` and `extra` set,
      // whichever comes first.
      if (key == "description") te->description = rest;
      else if (key == "flags" && num(0, &v1)) te->flags |= static_cast<uint32_t>(v1);
      else if (key == "values" && num(0, &v1) && num(1, &v2)) te->value1 = static_cast<uint32_t>(v1), te->value2 = static_cast<uint32_t>(v2);
      else if (key == "more" && num(0, &v1) && num(1, &v2)) te->value3 = static_cast<uint32_t>(v1), te->value4 = static_cast<uint32_t>(v2);
      else if (key == "compatible") te->compatible = rest;
      else if (key == "group") te->group = rest;
      else if (key == "size") {
        int32_t a = 0, b = 0;
        if (!lengths(&a, &b)) return fail("size <w> <h>");
        te->width = static_cast<uint32_t>(a);
        te->height = static_cast<uint32_t>(b);
        te->flags |= 0x2;
      } else if (key == "extra") {
        // The first bar separates the names, and either side may be blank. A missing bar is an
        // error.
        size_t bar = rest.find('|');
        if (bar == std::string::npos) return fail("extra <name> | <name>");
        te->extra1 = Trim(rest.substr(0, bar));
        te->extra2 = Trim(rest.substr(bar + 1));
        te->flags |= 0x4;
      } else return fail("unknown type statement \"" + key + "\"");
    } else if (ctx == STOCK) {
      if (key == "id" && num(0, &v1)) {
        // A stock may have several ids, each with an optional second number: "id 12" has
        // appearance 0 and "id 12 3" has appearance 3.
        CatalogueId id{static_cast<uint32_t>(v1), 0};
        if (num(1, &v2)) id.appearance = static_cast<uint16_t>(v2);
        st->ids.push_back(id);
      } else if (key == "description") st->description = rest;
      else if (key == "category") st->category = rest;
      else if (key == "listed") {
        if (rest.empty()) return fail("listed <category path>");
        st->listings.push_back(rest);
      }
      else if (key == "keywords") st->keywords = rest;
      else if (key == "page") {
        int32_t a = 0, b = 0;
        if (!lengths(&a, &b)) return fail("page <w> <h>");
        st->pageWidth = static_cast<uint32_t>(a);
        st->pageHeight = static_cast<uint32_t>(b);
      } else if (key == "sheets" && num(0, &v1)) st->sheets = static_cast<uint16_t>(v1);
      else if (key == "sides" && num(0, &v1)) st->sides = static_cast<uint16_t>(v1);
      else if (key == "landscape") st->sheetFlags |= 0x1;
      else if (key == "clip2") st->sheetFlags |= 0x2;
      else if (key == "appearance" && num(0, &v1)) st->appearanceValue = static_cast<uint32_t>(v1);
      else if (key == "colour" && num(0, &v1) && num(1, &v2) && num(2, &v3))
        st->red = static_cast<uint8_t>(v1), st->green = static_cast<uint8_t>(v2), st->blue = static_cast<uint8_t>(v3);
      else if (key == "attribute") {
        // Only the first = separates, so "Note = a=b" gives the name "Note" and the value "a=b".
        size_t eq = rest.find('=');
        if (eq == std::string::npos) return fail("attribute <name> = <value>");
        st->attributes.emplace_back(Trim(rest.substr(0, eq)), Trim(rest.substr(eq + 1)));
      } else return fail("unknown stock statement \"" + key + "\"");
    } else if (ctx == PART || ctx == CHAIN) {
      // Parts and chained grids share grid, origin, step, mode and the rotations, so the target is
      // chosen by context. `ch` is not null in CHAIN: that context is entered only by adding a
      // grid to the newest part, and a new part leaves it.
      uint32_t& flags = ctx == PART ? pt->flags : ch->flags;
      int32_t a = 0, b = 0;
      if (key == "grid" && num(0, &v1) && num(1, &v2)) {
        (ctx == PART ? pt->columns : ch->columns) = static_cast<uint16_t>(v1);
        (ctx == PART ? pt->rows : ch->rows) = static_cast<uint16_t>(v2);
      } else if (key == "origin" && lengths(&a, &b)) {
        (ctx == PART ? pt->originX : ch->originX) = a;
        (ctx == PART ? pt->originY : ch->originY) = b;
      } else if (key == "step" && lengths(&a, &b)) {
        (ctx == PART ? pt->stepX : ch->stepX) = a;
        (ctx == PART ? pt->stepY : ch->stepY) = b;
      } else if (key == "mode") {
        // The mode takes the two lowest bits. Clearing them first lets a later `mode` replace an
        // earlier one; "grid" is both bits clear.
        flags &= ~0x3u;
        if (rest == "alternate") flags |= 1;
        else if (rest == "spans") flags |= 2;
        else if (rest != "grid") return fail("mode grid, alternate or spans");
      } else if (key == "rotate90") flags |= 0x8;
      else if (key == "rotate180") flags |= 0x20;
      else if (ctx == CHAIN) return fail("unknown chain statement \"" + key + "\"");
      else if (key == "type") pt->type = rest;
      else if (key == "margin" && lengths(&a, &b)) pt->marginX = a, pt->marginY = b;
      else if (key == "size" && lengths(&a, &b)) pt->width = a, pt->height = b;
      else if (key == "offset" && lengths(&a, &b)) pt->offsetX = a, pt->offsetY = b;
      else if (key == "hole" && !w.empty() && Length(w[0], &a)) {
        pt->hole = a;
        // Reset so that a second `hole` line without a bleed does not keep the bleed of the first.
        pt->bleed = 0;
        if (w.size() > 1 && !Length(w[1], &pt->bleed)) return fail("hole <size> [<bleed>]");
      } else if (key == "outer" && !w.empty() && Length(w[0], &a) && a > 0) {
        // Only the sign is checked here. Width and height may come on later lines, so
        // ClippedDiscArt compares the radius with them when the record is written.
        pt->outerRadius = a;
      } else if (key == "disc") flags |= 0x4;
      else if (key == "twosided") flags |= 0x80;
      else if (key == "nooutline") flags |= 0x10;
      else if (key == "kind" && num(0, &v1) && v1 >= 1 && v1 <= 4) flags |= 0x100u << (v1 - 1);
      else if (key == "colour" && num(0, &v1) && num(1, &v2) && num(2, &v3))
        pt->red = static_cast<uint8_t>(v1), pt->green = static_cast<uint8_t>(v2), pt->blue = static_cast<uint8_t>(v3);
      else if (key == "front") pt->front = rest;
      else if (key == "back") pt->back = rest;
      else return fail("unknown part statement \"" + key + "\"");
    } else {
      return fail("unknown statement \"" + key + "\"");
    }
  }
  return true;
}

// For callers that do not need the offsets; the layout is filled and dropped.
bool Write(const Description& d, std::vector<uint8_t>* out, std::string* error) {
  Layout layout;
  return Write(d, out, error, &layout);
}

bool Write(const Description& d, std::vector<uint8_t>* out, std::string* error, Layout* layout) {
  // The output must start empty, because positions in it are used as file offsets throughout.
  out->clear();
  *layout = Layout{};
  Out o{*out};
  // The version decides which blocks exist and how wide their fields are. Version 0x40000 has the
  // header extension and the directory extension, but compact directories and short type details;
  // 0x50007 has full details while its directories are still compact.
  const bool extension = d.version >= 0x30001;
  const bool compact = d.version < 0x50010;
  const bool catExt = d.version >= 0x30005;
  const bool fullDetails = d.version >= 0x50007;
  if (!extension && (!d.types.empty() || !d.title.empty() || !d.aliases.empty())) {
    *error = "files before version 0x30001 have no title, design types or aliases";
    return false;
  }
  // The header and its extension are written last, when the offsets are
  // known.
  o.b.resize(STK_HEADER_BYTES + (extension ? +STK_EXTENSION_BYTES : 0));
  // Stock records.
  for (const Stock& s : d.stocks) {
    std::vector<uint8_t> rec;
    // The record is told the offset at which it will be appended, since its artwork offsets count
    // from the start of the file. Nothing may be added to the output between this call and the
    // append below.
    if (!WriteRecord(s, d.utf16, o.pos(), &rec, error)) return false;
    layout->recordOffsets.push_back(o.pos());
    o.bytes(rec);
  }
  // Design-type directory and details.
  if (!d.types.empty()) {
    // The directory and its details have a pool each, so an offset from one means nothing in the
    // other.
    Pool pool(d.utf16), details(d.utf16);
    std::vector<uint8_t> entries, detailEntries;
    Out e{entries}, de{detailEntries};
    for (const TypeEntry& t : d.types) {
      const STKTYPEENTRY entry{pool.Add(t.name), pool.Add(t.description), t.flags, t.value1, t.value2};
      if (!Put(e, "pool offset", error, stkTypeEntryBytes(compact),
               [&](gxle::Writer& w) { stkTypeEntryFields(w, entry, compact); }))
        return false;
      const uint32_t compatible = details.Add(t.compatible);
      if (fullDetails) {
        STKTYPEDETAIL detail{compatible, details.Add(t.group), t.width, t.height, t.value3, t.value4, 0, 0};
        detail.extraName1 = details.Add(t.extra1);
        detail.extraName2 = details.Add(t.extra2);
        if (!Put(de, "pool offset", error, stkTypeDetailBytes(compact),
                 [&](gxle::Writer& w) { stkTypeDetailFields(w, detail, compact); }))
          return false;
      } else {
        // Versions before 0x50007 keep just the compatible type for each entry, as a bare 16-bit
        // pool offset.
        if (!Fits16(compatible, error, "compatible type")) return false;
        de.u16(compatible);
      }
    }
    layout->typeDir = o.pos();
    if (!Head(o, compact, static_cast<uint32_t>(d.types.size()), static_cast<uint32_t>(pool.bytes.size()), error))
      return false;
    o.bytes(entries);
    o.bytes(pool.bytes);
    // Has the same count and order as the directory before it, so a type's details are found by
    // its index.
    layout->typeDetails = o.pos();
    if (!Head(o, compact, static_cast<uint32_t>(d.types.size()), static_cast<uint32_t>(details.bytes.size()), error))
      return false;
    o.bytes(detailEntries);
    o.bytes(details.bytes);
  }
  if (!d.title.empty()) {
    std::u16string t = kvos::ToUtf16(d.title);
    std::string a = kvos::ToAnsi(t);
    // The limit counts units of the file's encoding: UTF-16 code units, where a surrogate pair
    // counts as two, or ANSI bytes.
    const size_t n = d.utf16 ? t.size() : a.size();
    if (n > STK_TITLE_MAX_CHARS) {
      *error = "title longer than 127 characters";
      return false;
    }
    layout->title = o.pos();
    STKTITLE title{};
    title.chars = static_cast<uint16_t>(n);
    for (size_t i = 0; i < n; ++i)
      title.units[i] = d.utf16 ? static_cast<uint16_t>(t[i]) : static_cast<uint8_t>(a[i]);
    // A 16-bit length and then the characters, without a terminator. "Labels" takes 8 bytes in
    // ANSI and 14 in UTF-16.
    std::vector<uint8_t> bytes(2 + (d.utf16 ? 2 : 1) * n);
    gxle::Writer w(bytes.data(), bytes.size());
    const STKTITLE& ct = title;
    if (!stkTitleFields(w, ct, d.utf16) || !w.ok()) {
      *error = "title not written";
      return false;
    }
    o.bytes(bytes);
  }
  if (!d.aliases.empty()) {
    Pool pool(d.utf16);
    std::vector<uint8_t> entries;
    Out e{entries};
    for (const Alias& a : d.aliases) {
      const STKALIASENTRY entry{pool.Add(a.name), a.value};
      if (!Put(e, "pool offset", error, stkAliasEntryBytes(compact),
               [&](gxle::Writer& w) { stkAliasEntryFields(w, entry, compact); }))
        return false;
    }
    layout->alias = o.pos();
    if (!Head(o, compact, static_cast<uint32_t>(d.aliases.size()), static_cast<uint32_t>(pool.bytes.size()), error))
      return false;
    o.bytes(entries);
    o.bytes(pool.bytes);
  }
  // Written with no entries, so that the offset in the header points at a valid empty directory.
  layout->namedData = o.pos();
  Head(o, compact, 0, 0, error);
  // Id index.
  std::vector<std::pair<CatalogueId, size_t>> ids;
  // One pair for each id, in the order of the description. The id index and the stock directory
  // both walk this list, so their first entries correspond.
  for (size_t i = 0; i < d.stocks.size(); ++i)
    for (const CatalogueId& id : d.stocks[i].ids) ids.emplace_back(id, i);
  if (!Fits16(static_cast<uint32_t>(ids.size()), error, "id count")) return false;
  layout->idIndex = o.pos();
  const STKIDHEAD idHead{static_cast<uint16_t>(ids.size()), 0};
  Put(o, STK_ID_HEAD_BYTES, [&](gxle::Writer& w) { stkIdHeadFields(w, idHead); });
  for (const auto& [id, stock] : ids) {
    // All ids of a stock lead to the same record, which is stored once.
    const STKIDENTRY entry{id.id, id.appearance, layout->recordOffsets[stock]};
    Put(o, STK_ID_ENTRY_BYTES, [&](gxle::Writer& w) { stkIdEntryFields(w, entry); });
  }
  // Must come before the further listings are written, since they take their id from ids.front().
  for (const Stock& s : d.stocks)
    if (!s.listings.empty() && s.ids.empty()) {
      *error = "stock \"" + s.name + "\": listed without an id";
      return false;
    }
  // Stock directory (one entry per id, then the further listings) and its
  // extension.
  Pool pool(d.utf16);
  std::vector<uint8_t> entries, extEntries;
  Out e{entries}, x{extEntries};
  // Adds one directory entry and its extension entry together, keeping both tables the same length
  // and in the same order.
  const auto addEntry = [&](uint32_t id, const Stock& s, const std::string& category, const std::string& keywords) {
    STKCATENTRY entry{id, pool.Add(s.name), 0};
    // The entry's description field holds the category when there is one, and the stock's own
    // description otherwise.
    entry.description = pool.Add(category.empty() ? s.description : category);
    if (!Put(e, "pool offset", error, stkCatEntryBytes(compact),
             [&](gxle::Writer& w) { stkCatEntryFields(w, entry, compact); }))
      return false;
    STKCATEXTSTR more{0, 0, 0, pool.Add(""), 0};
    more.keywords = pool.Add(keywords);
    Put(x, STK_CATEXT_BYTES, [&](gxle::Writer& w) { stkCatExtFields(w, more); });
    return true;
  };
  // A stock without an id gets no entry here, although its record is in the file.
  for (const auto& [id, stock] : ids)
    if (!addEntry(id.id, d.stocks[stock], d.stocks[stock].category, d.stocks[stock].keywords)) return false;
  // The further listings after every stock's own entries, without keywords
  // so that a search finds each stock once.
  uint32_t listed = 0;
  for (const Stock& s : d.stocks)
    for (const std::string& category : s.listings) {
      if (!addEntry(s.ids.front().id, s, category, "")) return false;
      ++listed;
    }
  // A stock with 2 ids and 3 further listings adds 5 entries.
  const uint32_t entryCount = static_cast<uint32_t>(ids.size()) + listed;
  if (!Fits16(entryCount, error, "stock directory entry count")) return false;
  layout->catalogue = o.pos();
  if (!Head(o, compact, entryCount, static_cast<uint32_t>(pool.bytes.size()), error)) return false;
  o.bytes(entries);
  o.bytes(pool.bytes);
  // The keywords are in the pool for every version, but the table that refers to them is written
  // only from version 0x30005 on.
  if (catExt) o.bytes(extEntries);
  // The header and its extension.
  STKFILEHEADER h{};
  h.magic1 = STK_MAGIC1;
  h.magic2 = STK_MAGIC2;
  h.version = d.version;
  h.format = d.version | (d.utf16 ? STK_FORMAT_UTF16 : 0u);
  h.idIndexOffset = layout->idIndex;
  h.catalogueOffset = layout->catalogue;
  h.namedDataOffset = layout->namedData;
  // Created only after the last append, which could have moved the storage. It covers just the
  // room reserved at the start.
  gxle::Writer w(out->data(), STK_HEADER_BYTES + (extension ? +STK_EXTENSION_BYTES : 0));
  stkFileHeaderFields(w, h);
  if (extension) {
    STKFILEEXTENSION x{};
    // Blocks that were not written keep the offset that the fresh Layout gave them.
    x.typeDirOffset = layout->typeDir;
    x.titleOffset = layout->title;
    x.aliasOffset = layout->alias;
    x.typeDetailsOffset = layout->typeDetails;
    // Uses the same writer as the header, so the extension lands directly behind it.
    stkFileExtensionFields(w, x);
  }
  return true;
}

}  // namespace stockbuild
