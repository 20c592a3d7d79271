/*
 * Walks the raw bytes of a document by offset and writes what it finds as text lines to one output
 * string. Dump reads the head, follows it to the version header and then to the directory, and
 * remembers where each body section starts. Only when the whole directory is listed does each body
 * get its two views: the raw slots from DumpBody, then the decoded tables from DumpTables. Both
 * Dump and DumpBody read numbers through a Cursor, whose range test has to come before the reads
 * it covers.
 */
#include "kvddump.h"

#include <cstdio>

#include "gxmemman/stream.h"
#include "store/body.h"
#include "store/container.h"
#include "tables.h"

namespace kvddump {

namespace {

// A type without a case still gets its directory line, with "?" beside the number.
const char* SectionName(uint16_t type) {
  switch (type) {
    case DOCSEC_BODY: return "body";
    case DOCSEC_LAYOUTS: return "layouts";
    case DOCSEC_NAME: return "document name";
    case DOCSEC_STOCK: return "stock";
    case DOCSEC_PREVIEW: return "preview";
    case DOCSEC_EMBEDDED_STOCKS: return "embedded stocks";
    case DOCSEC_INFO_XML: return "information XML";
    case DOCSEC_FVB_HEADER: return "versioned data blocks";
    case DOCSEC_PICTURES: return "pictures";
    case DOCSEC_COMPRESSED_PREVIEW: return "compressed preview";
  }
  return "?";
}

const char* RecordName(uint16_t type) {
  switch (type) {
    case DOCREC_FONTS: return "fonts";
    case DOCREC_CHARFMTS: return "character formats";
    case DOCREC_PARAFMTS: return "paragraph formats";
    case DOCREC_CHARSTYLES: return "character styles";
    case DOCREC_MAINTEXT: return "main text";
    case DOCREC_PARASTYLES: return "paragraph styles";
    case DOCREC_TABLISTS: return "tab lists";
    case DOCREC_BULLETS: return "bullets";
    case DOCREC_BORDERS: return "paragraph borders";
    case DOCREC_MERGESOURCE: return "merge source";
    case DOCREC_PAGEFMTS: return "page formats";
    case DOCREC_PAGES: return "pages";
    case DOCREC_SECTIONFMTS: return "section formats";
    case DOCREC_FLAGS: return "document flags";
    case DOCREC_GRID: return "grid";
    case DOCREC_PRINTER: return "printer name";
    case DOCREC_FRAMEDEFAULTS: return "text-frame defaults";
    case DOCREC_CELLBORDERS: return "cell borders";
    case DOCREC_COLOURS: return "colours";
    case DOCREC_PATH: return "document path";
    case DOCREC_PLAYLISTNAME: return "playlist name";
    case DOCREC_PLAYLISTS: return "playlists";
    case DOCREC_LAYOUTSETFLAGS: return "layout-set flags";
    case DOCREC_DOCVALUE: return "document value";
    case DOCREC_COUNTERS: return "counters";
    case DOCREC_FIELDTIME: return "field time stamp";
    case DOCREC_MERGESELECTION: return "merge selection";
    case DOCREC_COUNTERFORMATS: return "counter formats";
  }
  return "(no reader)";
}

// Holds a reference, so the vector must outlive the cursor. U16 and U32 do no range test of their
// own: the caller asks Has first.
struct Cursor {
  const std::vector<uint8_t>& b;
  // Written as a subtraction because at + n could wrap around for a large n. The first test keeps
  // the subtraction from going below zero. With 100 bytes, at 96 and n 8, 8 <= 4 fails.
  bool Has(size_t at, size_t n) const { return at <= b.size() && n <= b.size() - at; }
  uint16_t U16(size_t at) const { return gxle::Get16(b.data() + at); }
  uint32_t U32(size_t at) const { return gxle::Get32(b.data() + at); }
};

// Stops at n bytes or at the end of b, whichever comes first, so n may reach past the end.
std::string Hex(const std::vector<uint8_t>& b, size_t at, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n && at + i < b.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", b[at + i]);
    s += buf;
  }
  return s;
}

// A string record of n UTF-16 units (printable ASCII kept, others as \uXXXX).
std::string Units(const std::vector<uint8_t>& b, size_t at, size_t n) {
  std::string s;
  // Both bytes of a unit must lie inside b; an odd last byte is left out.
  for (size_t i = 0; i < n && at + 2 * i + 1 < b.size(); ++i) {
    uint16_t c = gxle::Get16(b.data() + at + 2 * i);
    if (c == 0) break;
    if (c >= 32 && c < 127) {
      s += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
      s += buf;
    }
  }
  return s;
}

void DumpBody(const std::vector<uint8_t>& b, size_t at, std::string* out) {
  Cursor c{b};
  // Tested against the old, version-independent size first, since the version that decides the
  // real head size is itself in the head.
  if (!c.Has(at, DOC_BODY_HEAD_SIZE_OLD)) {
    Line(out, "body at %zu: cut short", at);
    return;
  }
  uint32_t magic = c.U32(at);
  uint16_t major = c.U16(at + 4), minor = c.U16(at + 6), n = c.U16(at + 8);
  size_t headSize = major >= 8 ? DOC_BODY_HEAD_SIZE : DOC_BODY_HEAD_SIZE_OLD;
  // Stays 0 below major version 8 or when fewer than 16 bytes are left; text slots are then listed
  // as "(8-bit text)".
  uint16_t encoding = major >= 8 && c.Has(at, 16) ? c.U16(at + 10) : 0;
  Line(out, "body at %zu: magic 0x%08X%s version %u.%u entries %u encoding %u", at, magic,
       magic == DOC_BODY_MAGIC ? "" : " (wrong)", major, minor, n, encoding);
  Line(out, "slots:");
  for (uint16_t i = 0; i < n; ++i) {
    // A slot takes 8 bytes: type at 0, length at 2, offset at 4. Slot 3 therefore starts 24 bytes
    // after the head.
    size_t e = at + headSize + 8u * i;
    if (!c.Has(e, 8)) {
      Line(out, "  [%2u] cut short", i);
      return;
    }
    uint16_t type = c.U16(e), length = c.U16(e + 2);
    uint32_t offset = c.U32(e + 4);
    std::string detail;
    // Here the offset field holds the flags themselves, in its low 16 bits, and points nowhere.
    if (type == DOCREC_LAYOUTSETFLAGS) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "flag word 0x%04X", offset & 0xFFFF);
      detail = buf;
    } else if (type == DOCREC_DOCVALUE) {
      detail = "value in the length";
    } else if (i == 0 && type == 0 && length == 0 && offset == 0) {
      detail = "(empty)";
    } else if (type == DOCREC_PATH || type == DOCREC_PRINTER || type == DOCREC_PLAYLISTNAME) {
      // Offsets count from the start of the file, not of the body, and the length is taken in
      // UTF-16 units, not bytes.
      detail = encoding ? "\"" + Units(b, offset, length) + "\"" : "(8-bit text)";
    } else if (c.Has(offset, 1)) {
      // Shows at most 12 bytes: a length of 5 gives 5, a length of 40 gives 12. Text-frame
      // defaults ask for 12 whatever their length field says.
      detail = Hex(b, offset, length < 12 && type != DOCREC_FRAMEDEFAULTS ? length : 12);
    } else {
      detail = "(offset past the end)";
    }
    Line(out, "  [%2u] type %2u %-20s length %5u offset %7u  %s", i, type, RecordName(type), length, offset,
         detail.c_str());
  }
}

}  // namespace

// The result speaks for the container only: a body that is cut short or that the store's reader
// refuses still leaves it true.
bool Dump(const std::string& name, const std::vector<uint8_t>& bytes, std::string* out) {
  Cursor c{bytes};
  Line(out, "file %s: %zu bytes", name.c_str(), bytes.size());
  if (!c.Has(0, DOC_HEAD_SIZE)) {
    Line(out, "head: cut short");
    return false;
  }
  uint32_t magic = c.U32(0);
  uint16_t versionAt = c.U16(4), kind = c.U16(6), minor = c.U16(8), major = c.U16(10);
  Line(out, "head: magic 0x%08X%s kind %u version %u.%u version header at %u", magic,
       magic == DOC_FILE_MAGIC ? "" : " (wrong)", kind, major, minor, versionAt);
  // A wrong magic ends the listing here, while DumpBody merely marks one and goes on.
  if (magic != DOC_FILE_MAGIC || !c.Has(versionAt, DOC_VERSION_SIZE_OLD)) return false;
  uint16_t vMajor = c.U16(versionAt), vMinor = c.U16(versionAt + 2), n = c.U16(versionAt + 4);
  size_t dirAt = versionAt + DOC_VERSION_SIZE_OLD;
  if (vMajor >= 8) {
    if (!c.Has(versionAt, DOC_VERSION_SIZE)) {
      Line(out, "version header: cut short");
      return false;
    }
    Line(out, "version header: %u.%u entries %u encoding %u reserved %s", vMajor, vMinor, n,
         c.U16(versionAt + 6), Hex(bytes, versionAt + 8, 4).c_str());
    // The directory follows the version header directly, so the longer header of version 8 and
    // later moves its start.
    dirAt = versionAt + DOC_VERSION_SIZE;
  } else {
    Line(out, "version header: %u.%u entries %u (8-bit text)", vMajor, vMinor, n);
  }
  Line(out, "directory:");
  std::vector<size_t> bodies;
  for (uint16_t i = 0; i < n; ++i) {
    size_t e = dirAt + 8u * i;
    // Returning here also skips the bodies already gathered, as they are listed after the loop.
    if (!c.Has(e, 8)) {
      Line(out, "  [%u] cut short", i);
      return false;
    }
    uint16_t type = c.U16(e), length = c.U16(e + 2);
    uint32_t offset = c.U32(e + 4);
    Line(out, "  [%u] section %2u %-22s length %5u offset %7u", i, type, SectionName(type), length, offset);
    if (type == DOCSEC_BODY) bodies.push_back(offset);
  }
  for (size_t at : bodies) {
    DumpBody(bytes, at, out);
    DumpTables(bytes, at, out);
  }
  return true;
}

}  // namespace kvddump
