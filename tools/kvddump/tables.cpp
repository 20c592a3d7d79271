/*
 * Lets the document store's own reader decode a body into a temporary document, then prints that
 * document table by table. DumpTables owns the whole life of the document: it sets up the pool,
 * opens the bytes as a stream, loads any versioned data header, reads the body and frees
 * everything at the end. DumpDocument runs only after a successful read and just prints. All
 * output goes through Line, which the container listing uses as well.
 */
#include "tables.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "canvas/objects.h"
#include "doc/pages.h"
#include "text/sectionfmt.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/colortab.h"
#include "store/body.h"
#include "store/container.h"
#include "store/docread.h"
#include "store/fmtrecords.h"
#include "text/fmttables.h"
#include "store/frameattrs.h"
#include "store/pararecords.h"
#include "text/textstore.h"
#include "doc/document.h"

namespace kvddump {

void Line(std::string* out, const char* format, ...) {
  char buf[768];
  va_list ap, again;
  va_start(ap, format);
  // The first vsnprintf uses up ap, so a second pass over the arguments needs its own copy, made
  // beforehand.
  va_copy(again, ap);
  const int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  // n is the full length without the terminator, even when the text was cut. 767 characters still
  // fit the buffer; 768 need the second pass.
  if (n >= static_cast<int>(sizeof buf)) {
    // One character more than the text, for the terminator vsnprintf writes; the resize below
    // drops it again.
    std::string whole(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(whole.data(), whole.size(), format, again);
    whole.resize(static_cast<size_t>(n));
    *out += whole;
  } else if (n > 0) {
    out->append(buf, static_cast<size_t>(n));
  }
  // Needed on both paths, whether or not the copy was used.
  va_end(again);
  *out += '\n';
}

namespace {

// Printable ASCII kept; everything else as \uXXXX (control units too).
// Names end at their terminator; paragraph texts run their full length.
std::string Text(const char16_t* s, size_t n, bool stopAtZero = true) {
  std::string r;
  for (size_t i = 0; i < n && (s[i] || !stopAtZero); ++i) {
    if (s[i] >= 32 && s[i] < 127) {
      r += static_cast<char>(s[i]);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", s[i]);
      r += buf;
    }
  }
  return r;
}
// With no length limit the terminator is the only end, so s must have one.
std::string Text(const char16_t* s) { return Text(s, SIZE_MAX); }

// Gives kind/colour/three widths, such as "1/0/20,0,0".
std::string LineSpec(const BORDERLINESTR& l) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%u/%u/%u,%u,%u", l.kind, l.color, l.width[0], l.width[1], l.width[2]);
  return buf;
}

std::string Shade(const SHADESTR& s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "shade %u %u,%u colours %u,%u", s.kind, s.value1, s.value2, s.color1, s.color2);
  return buf;
}

// Table entries marked free are listed too, so the number at the start of a line is the entry's
// real index in its table. How an entry is marked free differs from table to table: a flag bit, a
// special value or a negative count.
void DumpDocument(DOCUMENTSTR* d, std::string* out) {
  Line(out, "document: body %d.%d encoding %d flags 0x%04X state 0x%04X", d->bodyMajor, d->bodyMinor,
       d->bodyEncoding, d->flags & 0xFFFF, d->state);
  // The string Text returns lives until the end of the whole statement, so its c_str() stays valid
  // during the call. The calls below rely on the same rule.
  Line(out, "  path \"%s\"", Text(d->path).c_str());
  // Grid steps are 16.16 fixed point: the high half is the whole part, the low half is scaled to
  // four decimals and cut, not rounded. 0x00018000 gives 32768 * 10000 / 65536 = 5000, printed as
  // 1.5000. The %04d keeps leading zeros: a low half of 4096 gives 625, printed as .0625.
  Line(out, "  grid %d.%04d x %d.%04d snap %d flags %u distance %u", d->gridStepX >> 16,
       (d->gridStepX & 0xFFFF) * 10000 / 65536, d->gridStepY >> 16, (d->gridStepY & 0xFFFF) * 10000 / 65536,
       d->gridSnap, d->viewFlags, d->gridDistance);
  if (d->playlistName[0]) Line(out, "  playlist name \"%s\" kind %d", Text(d->playlistName).c_str(), d->playlistKind);
  // Both pointers are followed below, so the defaults are listed only when both are set.
  if (d->frameShade && d->frameAttributes) {
    Line(out, "  text-frame defaults: values %d %d size %d x %d words %u %u %u %u %u %u %u %u", d->frameMargins[0],
         d->frameMargins[1], d->frameInsets[0], d->frameInsets[1], d->frameWords[0], d->frameWords[1],
         d->frameWords[2], d->frameWords[3], d->frameWords[4], d->frameWords[5], d->frameWords[6],
         d->frameWords[7]);
    Line(out, "    %s; frame record flags %u values %u %u %u %u trailing %u %u", Shade(*d->frameShade).c_str(),
         d->frameAttributes->flags, d->frameAttributes->values[0], d->frameAttributes->values[1],
         d->frameAttributes->values[2], d->frameAttributes->values[3], d->frameAttributes->trailing[0],
         d->frameAttributes->trailing[1]);
  }

  Line(out, "colours (%d):", d->colours.count);
  for (int32_t i = 0; i < d->colours.count; ++i) {
    const GXCOLORTAB& c = d->colours.entries[i];
    Line(out, "  %2d value 0x%06X flags 0x%04X \"%s\"", i, c.rgb & 0xFFFFFF, c.flags, Text(c.name).c_str());
  }
  Line(out, "fonts (%d):", d->fonts.count);
  for (int32_t i = 0; i < d->fonts.count; ++i) {
    const DOCFONTSTR& f = d->fonts.entries[i];
    // The face is read for at most 30 units, so one that fills its field without a terminator
    // still ends there. Style names are bounded by 24 in the same way.
    Line(out, "  %2d \"%s\" flags 0x%02X kind %u%s", i, Text(f.face, 30).c_str(), f.flags, f.kind,
         f.flags & 0x80 ? " (free)" : "");
  }
  Line(out, "character formats (%d):", d->charFormats.count);
  for (int32_t i = 0; i < d->charFormats.count; ++i) {
    const CHARFMTSTR& f = d->charFormats.entries[i];
    Line(out, "  %2d style %d font %d size %d value %d attributes 0x%04X colour %u spacing %u pitch %u offset %d "
              "super %u%s",
         i, f.style, f.font, f.size, f.value, f.attributes, f.color, f.spacing, f.pitch, f.offset, f.superSize,
         f.freeMark == 255 ? " (free)" : "");
  }
  Line(out, "character styles (%d):", d->charStyles.count);
  for (int32_t i = 0; i < d->charStyles.count; ++i) {
    const CHARSTYLESTR& s = d->charStyles.entries[i];
    Line(out, "  %2d \"%s\" base %d flags 0x%04X format %u size %u%% mask 0x%08X", i, Text(s.name, 24).c_str(),
         s.baseStyle, s.flags, s.charFormat, s.relativeSize, s.mask);
  }
  Line(out, "paragraph formats (%d):", d->paraFormats.count);
  for (int32_t i = 0; i < d->paraFormats.count; ++i) {
    const PARAFMTSTR& f = d->paraFormats.entries[i];
    Line(out, "  %2d flags 0x%04X values %d %d %d %d %d %d style %u format %u tabs %u bullet %u border %u%s", i,
         f.flags, f.values[0], f.values[1], f.values[2], f.values[3], f.values[4], f.values[5], f.style,
         f.charFormat, f.tabList, f.bullet, f.border, f.flags & 0x8000 ? " (free)" : "");
  }
  Line(out, "paragraph styles (%d):", d->paraStyles.count);
  for (int32_t i = 0; i < d->paraStyles.count; ++i) {
    const PARASTYLESTR& s = d->paraStyles.entries[i];
    Line(out, "  %2d \"%s\" base %u next %u flags 0x%04X format %u masks 0x%08X 0x%08X", i,
         Text(s.name, 24).c_str(), s.baseStyle, s.nextStyle, s.flags, s.paraFormat, s.paraMask, s.charMask);
  }
  Line(out, "tab lists (%d):", d->tabLists.count);
  for (int32_t i = 0; i < d->tabLists.count; ++i) {
    const TABLISTSTR& t = d->tabLists.entries[i];
    std::string stops;
    // A negative count marks a free list: the loop does not run and the line shows 0 stops. A list
    // without a stops array prints its count alone.
    for (int32_t k = 0; k < t.count && t.stops; ++k) {
      char buf[48];
      std::snprintf(buf, sizeof buf, " %d(kind %u leader %u)", t.stops[k].position, t.stops[k].kind,
                    t.stops[k].leader);
      stops += buf;
    }
    // Many stops can outgrow Line's buffer: 40 of the form " 1000(kind 1 leader 0)" make 880
    // characters, which its second pass prints whole.
    Line(out, "  %2d default %u stops %d%s%s", i, t.defaultDistance, t.count < 0 ? 0 : t.count, stops.c_str(),
         t.count < 0 ? " (free)" : "");
  }
  Line(out, "bullets (%d):", d->bullets.count);
  for (int32_t i = 0; i < d->bullets.count; ++i) {
    const BULLETSTR& b = d->bullets.entries[i];
    // The free mark is a bit of kind itself, so a free bullet's kind is printed with 0x80 set.
    Line(out, "  %2d kind 0x%04X values %u %u %u colour %u char 0x%04X format %u%s", i, b.kind, b.value2,
         b.value4, b.value6, b.color, b.value10, b.charFormat, b.kind & 0x80 ? " (free)" : "");
  }
  Line(out, "paragraph borders (%d):", d->paraBorders.count);
  for (int32_t i = 0; i < d->paraBorders.count; ++i) {
    const BORDERSTR& b = d->paraBorders.entries[i];
    Line(out, "  %2d outline %s sides %s %s %s %s distances %u %u %u %u %s choice %u flags 0x%02X%s", i,
         LineSpec(b.outline).c_str(), LineSpec(b.sides[0]).c_str(), LineSpec(b.sides[1]).c_str(),
         LineSpec(b.sides[2]).c_str(), LineSpec(b.sides[3]).c_str(), b.distances[0], b.distances[1],
         b.distances[2], b.distances[3], Shade(b.shade).c_str(), b.shadeChoice, b.flags,
         b.flags & 0x80 ? " (free)" : "");
  }
  Line(out, "cell borders (%d):", d->cellBorders.count);
  for (int32_t i = 0; i < d->cellBorders.count; ++i) {
    const CELLBORDERSTR& b = d->cellBorders.entries[i];
    Line(out, "  %2d sides %s %s %s %s %s%s", i, LineSpec(b.sides[0]).c_str(), LineSpec(b.sides[1]).c_str(),
         LineSpec(b.sides[2]).c_str(), LineSpec(b.sides[3]).c_str(), Shade(b.shade).c_str(),
         b.freeWord ? " (free)" : "");
  }
  Line(out, "section formats (%d):", d->sectionFormats.count);
  for (int32_t i = 0; i < d->sectionFormats.count; ++i) {
    const SECTIONFMTSTR& s = d->sectionFormats.entries[i];
    Line(out, "  %2d flags 0x%04X number %u columns %d gap %d height %d separator %s%s", i, s.flags, s.number,
         s.columns, s.gap, s.height, LineSpec(s.separator).c_str(), s.flags & 0x8000 ? " (free)" : "");
  }
  Line(out, "page formats (%d):", d->pageFormats.count);
  for (int32_t i = 0; i < d->pageFormats.count; ++i) {
    const PAGEFMTSTR& p = d->pageFormats.entries[i];
    Line(out, "  %2d measures %d %d %d %d odd/even %u masters %d flags 0x%04X%s", i, p.measures[0], p.measures[1],
         p.measures[2], p.measures[3], p.oddEvenOffset, p.masterCount, p.flags,
         p.flags & 0x8000 ? " (free)" : "");
  }
  Line(out, "pages (%d):", d->pageCount);
  for (int32_t i = 0; i < d->pageCount && d->pages; ++i) {
    const PAGESTR& p = d->pages[i];
    int objects = 0;
    // The limit ends the count even if the chain leads back into itself; such a page is listed
    // with 100000 objects.
    for (const OBJECTSTR* o = p.firstObject; o && objects < 100000; o = o->next) ++objects;
    Line(out, "  %2d top %d objects %d value %d", i, p.top, objects, p.value);
  }
  if (d->mainText) {
    const TEXTSTORESTR* t = d->mainText;
    int n = 0;
    // Counted in a pass of its own because the heading with the total comes before the paragraphs.
    for (PARAGRAPHSTR* p = t->first; p; p = p->next) ++n;
    Line(out, "main text: %d paragraphs, %u layout entries, flags 0x%04X", n, t->entryCount, t->flags & 0xFFFF);
    n = 0;
    for (PARAGRAPHSTR* p = t->first; p; p = p->next, ++n) {
      Line(out, "  %2d format %u section %u flags 0x%04X runs %u \"%s\"", n, p->paraFormat, p->sectionFormat,
           p->flags, p->runCount, Text(p->text, p->length, false).c_str());
    }
  }
}

}  // namespace

void DumpTables(const std::vector<uint8_t>& bytes, size_t bodyAt, std::string* out) {
  // Zeroed so that what the reader does not fill stays null or 0, which the pointer and count
  // tests in DumpDocument depend on. Each call has its own document, so several bodies in one file
  // do not mix.
  DOCUMENTSTR d{};
  d.pools[0] = vpCreatePool(0, 0, 65536, 16384, 1);
  // The stream's size is 32 bits wide; the 1 << 30 byte limit main reads with fits in it.
  GXFILE s = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
  int32_t ok = 0;
  if (s) {
    // The versioned data block of the document, when it has one.
    DOCDIRENTRYSTR* dir = nullptr;
    DOCVERSIONSTR vh = {};
    // A failure here does not end the work: ok is untouched and the body is still tried, just
    // without a versioned data header.
    if (docReadFileHeader(s, &dir, &vh, 1)) {
      for (uint32_t i = 0; i < vh.count; ++i) {
        if (dir[i].type == DOCSEC_FVB_HEADER && gxSeek(s, dir[i].offset, SEEK_SET) == 0) {
          gxFVBReadHeader(s, DOC_BODY_FVB_ID, 4);
        }
      }
      // The directory is handed over by docReadFileHeader and is this function's to free.
      vmFree(dir);
    }
    // Reading the headers has moved the stream, so it is set to the body's start first; if that
    // seek fails, docReadBody is not called.
    ok = gxSeek(s, static_cast<int64_t>(bodyAt), SEEK_SET) == 0 && docReadBody(&d, s, u"", 0, 1, 1);
    // Works on the open stream, so it comes before gxClose. It is called whether or not a header
    // was read above.
    gxFVBCloseHeaders(s, DOC_BODY_FVB_ID);
    gxClose(s);
  }
  // Also reached with ok still 0 when the stream could not be opened. Both outcomes go on to the
  // same clean-up below, so a read that stopped halfway goes through it too.
  if (!ok) {
    Line(out, "tables: the body could not be read");
  } else {
    DumpDocument(&d, out);
  }
  // The objects, paragraphs and what they hold outside the pool go first.
  docFreeDocumentContents(&d, nullptr);
  vpFreePool(d.pools[0]);
}

}  // namespace kvddump
