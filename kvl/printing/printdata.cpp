/*
 * Packs a print job or an argument list into one flat little-endian block and unpacks it again.
 * Both kinds start with the same 12-byte head, whose kind word tells the reader what follows. A
 * job goes on with a 6-byte index head, a fixed-size record, the variable-length texts and device
 * settings, and last a directory that locates each of them; an argument list is just a unit count
 * and its texts. The record's writer and reader share one table of offsets and must stay in step
 * field by field. The reader checks lengths and offsets before it hands bytes to the helpers,
 * which check nothing themselves.
 */
#include "printing/printdata.h"

#include <algorithm>
#include <cstring>

namespace {

// The job record's fields (offsets from the start of the record).
enum : uint32_t {
  R_TAKEN = 0,
  R_STOCK_REF = 4,  // 262 units
  R_LAYOUT_INDEX = 528,
  R_QUANTITY = 532,
  R_REQUESTED_COPIES = 536,
  R_USE_PRINT_MANAGER = 540,
  R_PRINT_ORIGIN = 544,
  R_LABEL_MARKS = 548,
  R_DRAWING_FLAGS = 552,
  R_SHEETS = 556,
  R_LEADING = 560,
  R_WHOLE = 564,
  R_TRAILING = 568,
  R_CHECK_OVERFLOW = 572,
  R_PRINT_TO_FILE = 576,
  R_DOC_PRINT_FLAG = 580,
  R_FEED_CORRECTION = 584,
  R_PLAIN_PAPER = 588,
  R_MERGE_MODE = 592,
  R_MERGE_COMPANION = 596,
  // Two bytes wide, so the fields from here to the next 16-bit one at 718 sit off 4-byte
  // boundaries. The bytewise helpers make that harmless; laying a struct over the record would not
  // match.
  R_FLAGS16 = 600,
  R_FLAGS32 = 602,
  R_RECORD_BASE = 606,
  R_FIRST_RECORD = 610,
  R_LAST_RECORD = 614,
  R_MERGE_RECORDS = 618,
  R_RECORDS_IN_SOURCE = 622,
  R_START_POSITIONS = 626,
  R_COPIES_PER_DESIGN = 666,
  R_FIRST_SLOT = 706,
  R_FIRST_SIDE = 710,
  R_END_SIDE = 714,
  R_SIDE_FLAGS = 718,
  R_REQ_FIRST = 720,
  R_REQ_LAST = 724,
  R_VIEW_LAYOUT = 728,
  R_VIEW_BLOCK = 732,
  R_DESIGN_RANGE = 736,
  R_DOC_NAME = 760,   // 261 units
  // Ends at 1282 + 2 * 261 = 1804. Nothing here names the bytes from there to 3060, so they go out
  // as the zeros the record was created with.
  R_DOC_PATH = 1282,  // 261 units
  R_SHARE_INDEX = 3060,
  R_SHARE_COUNT = 3064,
};
// Fixed by the offsets: ten 4-byte values fill 626 to 666 and ten more 666 to 706. A larger count
// would run the start positions into the copies, and the copies into the first slot.
constexpr int32_t kRecordBlocks = 10;

// Overwrites bytes in place and never grows the buffer, so the caller must have resized it first.
// Shifting gives the same byte order on every host.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The cast keeps the bit pattern, so -1 is stored as four FF bytes and GetI turns it back into -1.
void PutI(std::vector<uint8_t>& b, size_t at, int32_t v) { Put32(b, at, static_cast<uint32_t>(v)); }
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
int32_t GetI(const uint8_t* p) { return static_cast<int32_t>(Get32(p)); }

// A text into a field of `units` units, terminated, the rest zero.
void PutText(std::vector<uint8_t>& b, size_t at, const GXCHAR* text, size_t units) {
  // Stops one unit short of the field, so 261 units hold at most 260 characters and longer text is
  // cut. The terminator is not written: it is the zero already in the buffer, which must therefore
  // be cleared beforehand. A null text leaves the field empty.
  for (size_t i = 0; i + 1 < units && text && text[i]; ++i) Put16(b, at + 2 * i, text[i]);
}
void GetText(const uint8_t* p, size_t units, GXCHAR* out, size_t capacity) {
  // The capacity must be at least 1, or the subtraction wraps. With 262 units into 262, 261 are
  // copied and the last place takes the terminator. Copying does not stop at a zero unit.
  size_t n = std::min(units, capacity - 1);
  for (size_t i = 0; i < n; ++i) out[i] = Get16(p + 2 * i);
  out[n] = 0;
}

// Length of a text, looking at no more than max units. A result equal to max means no terminator
// was found in that span, which the job writer uses to refuse a path; null counts as empty.
size_t Units(const GXCHAR* s, size_t max) {
  size_t n = 0;
  while (s && n < max && s[n]) ++n;
  return n;
}

std::vector<uint8_t> Head(uint16_t kind) {
  std::vector<uint8_t> b(PRN_DATA_HEAD_BYTES, 0);
  Put32(b, 0, PRN_DATA_MAGIC);
  Put16(b, 4, 12);
  Put16(b, 6, kind);
  Put16(b, 8, 0);
  Put16(b, 10, 1);
  return b;
}

// Expects PRN_DATA_RECORD_BYTES zeroed bytes at r. A field added here needs an offset of its own
// and the matching line in ReadRecord.
void WriteRecord(const PRINTSETSTR& s, int32_t viewLayout, int32_t viewBlock, std::vector<uint8_t>& b, size_t r) {
  PutI(b, r + R_TAKEN, s.taken);
  PutText(b, r + R_STOCK_REF, s.blockStockRef, 262);
  PutI(b, r + R_LAYOUT_INDEX, s.layoutIndex);
  PutI(b, r + R_QUANTITY, s.quantity);
  PutI(b, r + R_REQUESTED_COPIES, s.requestedCopies);
  PutI(b, r + R_USE_PRINT_MANAGER, s.usePrintManager);
  PutI(b, r + R_PRINT_ORIGIN, s.printOrigin);
  PutI(b, r + R_LABEL_MARKS, s.labelMarks);
  PutI(b, r + R_DRAWING_FLAGS, s.printBackgrounds);
  PutI(b, r + R_SHEETS, s.sheets);
  PutI(b, r + R_LEADING, s.leadingPartial);
  PutI(b, r + R_WHOLE, s.wholeSheets);
  PutI(b, r + R_TRAILING, s.trailingPartial);
  PutI(b, r + R_CHECK_OVERFLOW, s.checkOverflow);
  PutI(b, r + R_PRINT_TO_FILE, s.printToFile);
  PutI(b, r + R_DOC_PRINT_FLAG, s.documentPrintFlag);
  PutI(b, r + R_FEED_CORRECTION, s.feedCorrection);
  // Only whether the output is plain paper travels, not the output kind itself; the reader cannot
  // tell the other kinds apart.
  PutI(b, r + R_PLAIN_PAPER, s.outputKind == PRN_OUT_PLAIN_PAPER ? 1 : 0);
  PutI(b, r + R_MERGE_MODE, s.mergeMode);
  PutI(b, r + R_MERGE_COMPANION, s.mergeModeCompanion);
  Put16(b, r + R_FLAGS16, s.printFlags);
  Put32(b, r + R_FLAGS32, s.printFlags2);
  PutI(b, r + R_RECORD_BASE, s.recordBase);
  PutI(b, r + R_FIRST_RECORD, s.firstMergeRecord);
  PutI(b, r + R_LAST_RECORD, s.lastMergeRecord);
  PutI(b, r + R_MERGE_RECORDS, s.mergeRecords);
  PutI(b, r + R_RECORDS_IN_SOURCE, s.recordsInSource);
  for (int32_t i = 0; i < kRecordBlocks; ++i) {
    PutI(b, r + R_START_POSITIONS + 4 * i, s.startPositions[i]);
    PutI(b, r + R_COPIES_PER_DESIGN + 4 * i, s.copiesPerDesign[i]);
  }
  PutI(b, r + R_FIRST_SLOT, s.firstSheetSlot);
  PutI(b, r + R_FIRST_SIDE, s.firstSide);
  PutI(b, r + R_END_SIDE, s.endSide);
  Put16(b, r + R_SIDE_FLAGS, static_cast<uint16_t>(s.sideFlags));
  PutI(b, r + R_REQ_FIRST, s.requestedFirstRecord);
  PutI(b, r + R_REQ_LAST, s.requestedLastRecord);
  PutI(b, r + R_VIEW_LAYOUT, viewLayout);
  PutI(b, r + R_VIEW_BLOCK, viewBlock);
  // The order of these six values is the format; ReadRecord lists its pointers in the same order.
  const int32_t range[6] = {s.designRange.block, s.designRange.currentDesign, s.designRange.first,
                            s.designRange.last, s.designRange.mode, s.designRange.count};
  for (int i = 0; i < 6; ++i) PutI(b, r + R_DESIGN_RANGE + 4 * i, range[i]);
  PutText(b, r + R_DOC_NAME, s.documentName, 261);
  PutText(b, r + R_DOC_PATH, s.documentPath, 261);
  // Index and count go together: without a positive count both are written as 0, so a stale index
  // does not travel.
  PutI(b, r + R_SHARE_INDEX, s.deviceShareCount > 0 ? s.deviceShareIndex : 0);
  PutI(b, r + R_SHARE_COUNT, s.deviceShareCount > 0 ? s.deviceShareCount : 0);
}

// The caller must have checked that a whole record lies at p. It fills the settings except the
// output file, which comes from an entry of its own.
void ReadRecord(const uint8_t* p, PRNDATABLOCK* out) {
  PRINTSETSTR& s = out->settings;
  s.taken = GetI(p + R_TAKEN);
  GetText(p + R_STOCK_REF, 262, s.blockStockRef, 262);
  s.layoutIndex = GetI(p + R_LAYOUT_INDEX);
  s.quantity = GetI(p + R_QUANTITY);
  s.requestedCopies = GetI(p + R_REQUESTED_COPIES);
  s.usePrintManager = GetI(p + R_USE_PRINT_MANAGER);
  s.printOrigin = GetI(p + R_PRINT_ORIGIN);
  s.labelMarks = GetI(p + R_LABEL_MARKS);
  s.printBackgrounds = GetI(p + R_DRAWING_FLAGS);
  s.sheets = GetI(p + R_SHEETS);
  s.leadingPartial = GetI(p + R_LEADING);
  s.wholeSheets = GetI(p + R_WHOLE);
  s.trailingPartial = GetI(p + R_TRAILING);
  s.checkOverflow = GetI(p + R_CHECK_OVERFLOW);
  s.printToFile = GetI(p + R_PRINT_TO_FILE);
  s.documentPrintFlag = GetI(p + R_DOC_PRINT_FLAG);
  s.feedCorrection = GetI(p + R_FEED_CORRECTION);
  // A zero flag leaves the output kind as the freshly reset block has it.
  if (GetI(p + R_PLAIN_PAPER)) s.outputKind = PRN_OUT_PLAIN_PAPER;
  s.mergeMode = GetI(p + R_MERGE_MODE);
  s.mergeModeCompanion = GetI(p + R_MERGE_COMPANION);
  s.printFlags = Get16(p + R_FLAGS16);
  s.printFlags2 = Get32(p + R_FLAGS32);
  s.recordBase = GetI(p + R_RECORD_BASE);
  s.firstMergeRecord = GetI(p + R_FIRST_RECORD);
  s.lastMergeRecord = GetI(p + R_LAST_RECORD);
  s.mergeRecords = GetI(p + R_MERGE_RECORDS);
  s.recordsInSource = GetI(p + R_RECORDS_IN_SOURCE);
  // Only the first ten blocks travel; the others stay zero.
  for (int32_t i = 0; i < kRecordBlocks; ++i) {
    s.startPositions[i] = GetI(p + R_START_POSITIONS + 4 * i);
    s.copiesPerDesign[i] = GetI(p + R_COPIES_PER_DESIGN + 4 * i);
  }
  s.firstSheetSlot = GetI(p + R_FIRST_SLOT);
  s.firstSide = GetI(p + R_FIRST_SIDE);
  s.endSide = GetI(p + R_END_SIDE);
  // Goes through int16_t to get the sign back: a stored 0xFFFF reads as -1, not 65535.
  s.sideFlags = static_cast<int16_t>(Get16(p + R_SIDE_FLAGS));
  s.requestedFirstRecord = GetI(p + R_REQ_FIRST);
  s.requestedLastRecord = GetI(p + R_REQ_LAST);
  out->layout = GetI(p + R_VIEW_LAYOUT);
  out->block = GetI(p + R_VIEW_BLOCK);
  int32_t* range[6] = {&s.designRange.block, &s.designRange.currentDesign, &s.designRange.first,
                       &s.designRange.last, &s.designRange.mode, &s.designRange.count};
  for (int i = 0; i < 6; ++i) *range[i] = GetI(p + R_DESIGN_RANGE + 4 * i);
  GetText(p + R_DOC_NAME, 261, s.documentName, 261);
  GetText(p + R_DOC_PATH, 261, s.documentPath, 261);
  const int32_t count = GetI(p + R_SHARE_COUNT);
  s.deviceShareCount = count > 0 ? count : 0;
  s.deviceShareIndex = count > 0 ? GetI(p + R_SHARE_INDEX) : 0;
}

}  // namespace

int32_t prnWritePrintData(const PRINTSETSTR* s, int32_t viewLayout, int32_t viewBlock, const GXCHAR* copyPath,
                          const uint8_t* deviceSettings, uint32_t deviceBytes, std::vector<uint8_t>* out) {
  if (!s || !copyPath || !out) return 0;
  // At most 260 units pass, which leaves room for the terminator in the reader's 261-unit field.
  const size_t pathUnits = Units(copyPath, PRN_DATA_PATH_UNITS);
  const size_t fileUnits = s->printToFile ? Units(s->outputFile, 261) : 0;
  // Directory lengths are 16 bits wide, hence the limit of 0xFFFF bytes on the device settings.
  // Refusing here, before the buffer is touched, leaves *out as it was.
  if (pathUnits >= PRN_DATA_PATH_UNITS || (deviceSettings && deviceBytes > 0xFFFF)) return 0;
  std::vector<uint8_t>& b = *out;
  // Replaces whatever *out held, so neither the path nor the device settings may point into it.
  b = Head(PRN_DATA_JOB);
  b.resize(18, 0);  // the index head, filled in last
  struct Entry {
    // The length counts bytes for the record and the device settings, but 16-bit units for the two
    // texts.
    uint16_t type, length;
    uint32_t offset;
  };
  std::vector<Entry> dir;
  // Entry 0: the job record.
  dir.push_back({0, PRN_DATA_RECORD_BYTES, static_cast<uint32_t>(b.size())});
  // An index rather than a pointer, as later growth may move the buffer. It is 18 here: the
  // 12-byte head and the 6-byte index head.
  const size_t r = b.size();
  b.resize(r + PRN_DATA_RECORD_BYTES, 0);
  WriteRecord(*s, viewLayout, viewBlock, b, r);
  // Entry 1: the copy's path, without a terminator.
  dir.push_back({1, static_cast<uint16_t>(pathUnits), static_cast<uint32_t>(b.size())});
  for (size_t i = 0; i < pathUnits; ++i) {
    b.push_back(static_cast<uint8_t>(copyPath[i]));
    b.push_back(static_cast<uint8_t>(copyPath[i] >> 8));
  }
  // Entry 2: the printer's device settings.
  if (deviceSettings && deviceBytes) {
    dir.push_back({2, static_cast<uint16_t>(deviceBytes), static_cast<uint32_t>(b.size())});
    b.insert(b.end(), deviceSettings, deviceSettings + deviceBytes);
  }
  // Entry 3: the print-to-file name, with its terminator.
  if (fileUnits) {
    dir.push_back({3, static_cast<uint16_t>(fileUnits + 1), static_cast<uint32_t>(b.size())});
    for (size_t i = 0; i <= fileUnits; ++i) {
      const GXCHAR c = i < fileUnits ? s->outputFile[i] : 0;
      b.push_back(static_cast<uint8_t>(c));
      b.push_back(static_cast<uint8_t>(c >> 8));
    }
  }
  // The directory comes last because its offsets are known only once the data is placed. With a
  // path of 10 units and no optional entries it starts at 18 + 3068 + 20 = 3106, and its two
  // entries end the block at 3122.
  const uint32_t dirOffset = static_cast<uint32_t>(b.size());
  for (const Entry& e : dir) {
    const size_t at = b.size();
    b.resize(at + 8);
    Put16(b, at, e.type);
    Put16(b, at + 2, e.length);
    Put32(b, at + 4, e.offset);
  }
  // Fills in the index head reserved at the start: the entry count at 12, the directory's offset
  // at 14.
  Put16(b, 12, static_cast<uint16_t>(dir.size()));
  Put32(b, 14, dirOffset);
  return 1;
}

void prnWriteArgumentData(const std::vector<std::u16string>& arguments, std::vector<uint8_t>* out) {
  std::vector<uint8_t>& b = *out;
  b = Head(PRN_DATA_ARGUMENTS);
  uint32_t units = 0;
  // Each argument counts its terminator, so "a" and "bc" make 2 + 3 = 5 units and a block of 16 +
  // 10 = 26 bytes. An empty argument still takes one unit and so survives the trip.
  for (const std::u16string& a : arguments) units += static_cast<uint32_t>(a.size() + 1);
  b.resize(16);
  Put32(b, 12, units);
  for (const std::u16string& a : arguments)
    for (size_t i = 0; i <= a.size(); ++i) {
      const char16_t c = i < a.size() ? a[i] : 0;
      b.push_back(static_cast<uint8_t>(c));
      b.push_back(static_cast<uint8_t>(c >> 8));
    }
}

int32_t prnReadPrintData(const uint8_t* bytes, size_t size, PRNDATABLOCK* out) {
  if (!out) return 0;
  *out = PRNDATABLOCK{};
  if (!bytes || size < PRN_DATA_HEAD_BYTES) return 0;
  // The head: magic and version 1.0; the word at offset 4 is not checked.
  if (Get32(bytes) != PRN_DATA_MAGIC || Get16(bytes + 8) != 0 || Get16(bytes + 10) != 1) return 0;
  // Set before the kind is judged, so a refused block can still carry a kind, and later failures
  // can leave fields half filled. Callers must go by the return value.
  out->kind = Get16(bytes + 6);
  if (out->kind == PRN_DATA_ARGUMENTS) {
    if (size < 16) return 0;
    const uint32_t units = Get32(bytes + 12);
    // Dividing the bytes present, instead of doubling the count, keeps a huge count from
    // overflowing past the check.
    if (units > (size - 16) / 2) return 0;
    std::u16string current;
    // Tells whether characters are waiting for their terminator. Two zeros in a row give an empty
    // argument, while data that ends on a zero adds no extra one.
    bool open = false;
    for (uint32_t i = 0; i < units; ++i) {
      const char16_t c = Get16(bytes + 16 + 2 * i);
      if (c == 0) {
        out->arguments.push_back(current);
        current.clear();
        open = false;
      } else {
        current += c;
        open = true;
      }
    }
    // A last argument without its 0 ends with the data.
    if (open) out->arguments.push_back(current);
    return 1;
  }
  if (out->kind != PRN_DATA_JOB) return 0;
  if (size < 18) return 0;
  const uint32_t count = Get16(bytes + 12), dirOffset = Get32(bytes + 14);
  // The first test keeps the subtraction from wrapping. With size 3122 and the directory at 3106,
  // 16 bytes remain, room for two 8-byte entries.
  if (dirOffset > size || count > (size - dirOffset) / 8) return 0;
  // Entries may come in any order, since each type fills members of its own; when a type repeats,
  // the later one wins.
  for (uint32_t k = 0; k < count; ++k) {
    const uint8_t* e = bytes + dirOffset + 8 * k;
    const uint16_t type = Get16(e), length = Get16(e + 2);
    const uint32_t offset = Get32(e + 4);
    // Entry types this reader does not know are skipped wherever they point.
    if (type > 3) continue;
    if (offset > size) return 0;
    const size_t left = size - offset;
    switch (type) {
      case 0:
        // The length must match exactly: a shorter or longer record is refused, not read in part.
        if (length != PRN_DATA_RECORD_BYTES || left < PRN_DATA_RECORD_BYTES) return 0;
        ReadRecord(bytes + offset, out);
        break;
      case 1:
      case 3: {
        // Staying below the field's size keeps at least its last unit zero, so the text ends even
        // when the entry brings no terminator.
        if (length >= PRN_DATA_PATH_UNITS || left < 2u * length) return 0;
        GXCHAR* to = type == 1 ? out->path : out->settings.outputFile;
        // Clearing the whole field first keeps a shorter repeated entry from leaving the tail of
        // an earlier one.
        std::fill(to, to + PRN_DATA_PATH_UNITS, GXCHAR(0));
        for (uint16_t i = 0; i < length; ++i) to[i] = Get16(bytes + offset + 2 * i);
        break;
      }
      case 2:
        if (left < length) return 0;
        out->deviceSettings.assign(bytes + offset, bytes + offset + length);
        // Kept apart from the bytes, so an entry of length 0 can be told from no entry at all.
        out->hasDeviceSettings = 1;
        break;
      default:
        break;  // later entry types are skipped
    }
  }
  // A job without a document path is refused even when its other entries were read; a missing
  // record alone does not refuse it.
  return out->path[0] ? 1 : 0;
}
