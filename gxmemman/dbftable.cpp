// dBASE table headers and records.
#include "gxmemman/dbftable.h"

#include <string>

namespace {

// Checks a dBASE table's header, works out where its fields lie in a record, and reads runs of
// fixed-length records. gxDbfReadRecords relies on the record length and count that
// gxDbfReadHeader stored, so the header must be read first. Both treat a short read as failure,
// and nothing is kept between calls.
bool ReadAt(GXFILE f, int64_t offset, void* buffer, uint32_t n) {
  return gxSeek(f, offset, 0) == 0 && gxRead(buffer, 1, n, f) == int32_t(n);
}

}  // namespace

BOOL gxDbfReadHeader(GXFILE file, int64_t fileSize, GXDBFHEADER* header, GXDBFFIELD* fields) {
  if (!file || !header) return 0;
  *header = GXDBFHEADER{};
  // The header: version, date, record count, header and record lengths,
  // then 32-byte field descriptors up to a 0x0D.
  uint8_t head[32] = {};
  bool ok = fileSize >= 33 && ReadAt(file, 0, head, 32);
  const uint8_t version = head[0];
  const uint32_t headerLength = ok ? gxle::Get16(head + 8) : 0;
  const uint32_t recordLength = ok ? gxle::Get16(head + 10) : 0;
  const uint32_t stated = ok ? gxle::Get32(head + 4) : 0;
  ok = ok && ((version & 0x07) == 3 || version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5);
  // The date of the last change: a real date, or none at all.
  ok = ok && ((head[2] >= 1 && head[2] <= 12 && head[3] >= 1 && head[3] <= 31) || (head[2] == 0 && head[3] == 0));
  // A record length of at least 2 leaves room for the deletion mark and one data byte, and keeps
  // the division below from dividing by zero.
  ok = ok && headerLength >= 32 + GX_DBF_DESCRIPTOR_SIZE + 1 && headerLength <= fileSize && recordLength >= 2;
  std::string descriptors;
  if (ok) {
    descriptors.resize(headerLength - 32);
    ok = ReadAt(file, 32, descriptors.data(), uint32_t(descriptors.size()));
  }
  uint32_t fieldCount = 0;
  if (ok) {
    while ((fieldCount + 1) * GX_DBF_DESCRIPTOR_SIZE <= descriptors.size() &&
           descriptors[fieldCount * GX_DBF_DESCRIPTOR_SIZE] != 0x0D)
      ++fieldCount;
    // The descriptors end with a 0x0D inside the header.
    ok = fieldCount >= 1 && fieldCount <= GX_DBF_MAX_FIELDS && fieldCount * GX_DBF_DESCRIPTOR_SIZE < descriptors.size() &&
         descriptors[fieldCount * GX_DBF_DESCRIPTOR_SIZE] == 0x0D;
  }
  // Fields must fit the record after its deletion mark.
  uint32_t offset = 1;
  for (uint32_t i = 0; i < fieldCount && ok; ++i) {
    const uint8_t* d = reinterpret_cast<const uint8_t*>(descriptors.data()) + i * GX_DBF_DESCRIPTOR_SIZE;
    GXDBFFIELD f{};
    int32_t n = 0;
    while (n < 11 && d[n]) {
      f.name[n] = static_cast<GXCHAR>(d[n]);
      ++n;
    }
    while (n > 0 && f.name[n - 1] == ' ') --n;
    // A name that fills all 11 bytes loses its last character to the terminator.
    f.name[n < 11 ? n : 10] = 0;
    f.type = static_cast<char>(d[11]);
    f.length = d[16];
    f.decimals = d[17];
    f.offset = offset;
    // Offsets are running sums: lengths 10 and 5 give offsets 1 and 11, and need a record length
    // of at least 16.
    offset += f.length;
    ok = f.length > 0 && offset <= recordLength;
    // Entries are stored as they are parsed, so a later bad field leaves earlier ones filled
    // although the call returns 0.
    if (fields) fields[i] = f;
  }
  if (!ok) return 0;
  const int64_t present = (fileSize - int64_t(headerLength)) / int64_t(recordLength);
  // A cut-off file yields only its whole records: with a 65-byte header, 10-byte records and 100
  // bytes in all, a stated 5 becomes 3.
  int64_t records = stated < uint64_t(present) ? int64_t(stated) : present;
  if (records > INT32_MAX - 1) records = INT32_MAX - 1;
  header->version = version;
  header->languageId = head[29];
  header->headerLength = headerLength;
  header->recordLength = recordLength;
  header->records = static_cast<int32_t>(records);
  header->fieldCount = static_cast<int32_t>(fieldCount);
  return 1;
}

BOOL gxDbfReadRecords(GXFILE file, const GXDBFHEADER* header, int32_t first, int32_t count, uint8_t* buffer) {
  // Records count from 1: of 10 records, starting at 8 allows at most 3. Subtracting avoids the
  // overflow that first + count could cause.
  if (!file || !header || !buffer || first < 1 || count < 1 || count > header->records - first + 1) return 0;
  const uint64_t bytes = uint64_t(count) * header->recordLength;
  if (bytes > 0xFFFFFFFFu) return 0;
  return ReadAt(file, gxDbfRecordOffset(header, first), buffer, uint32_t(bytes)) ? 1 : 0;
}
