// dBASE table files (dBASE III and IV, FoxPro): the header and the field
// descriptors, every length and count checked against the bytes present,
// and records read by number. The merge driver's reader and the RealPlayer
// importer's table layer both stand on these.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/stream.h"

enum : uint32_t {
  GX_DBF_DESCRIPTOR_SIZE = 32,
  GX_DBF_MAX_FIELDS = 2046,  // descriptors a 64 KB header can hold
};

struct GXDBFFIELD {
  GXCHAR name[11];  // each byte of the stored name widened; trailing blanks removed, at most 10 characters
  char type;        // as stored: 'C', 'N', 'F', 'D', 'L', 'M', ...
  uint8_t length;   // bytes in the record, never 0
  uint8_t decimals;
  uint32_t offset;  // in the record, after the deletion mark
};

struct GXDBFHEADER {
  uint8_t version;
  uint8_t languageId;  // the language driver byte (code page)
  uint32_t headerLength;
  uint32_t recordLength;
  // Records present: the stated count cut to the whole records the file
  // holds after the header.
  int32_t records;
  int32_t fieldCount;
};

// Reads and checks the header of a table file of fileSize bytes: a known
// version, a real date of the last change (or none), a header that holds
// its descriptors and their end mark, 1 to GX_DBF_MAX_FIELDS fields that fit
// the record after its deletion mark. fields (room for GX_DBF_MAX_FIELDS
// entries) may be null. 0 when the file is not such a table.
GXAPI BOOL gxDbfReadHeader(GXFILE file, int64_t fileSize, GXDBFHEADER* header, GXDBFFIELD* fields);

// The file offset of record n (from 1).
inline int64_t gxDbfRecordOffset(const GXDBFHEADER* header, int32_t n) {
  return int64_t(header->headerLength) + int64_t(n - 1) * int64_t(header->recordLength);
}

// Reads records first.. (from 1) into buffer, count of them (recordLength
// bytes each); 0 when any of them lies outside the table or the read fails.
GXAPI BOOL gxDbfReadRecords(GXFILE file, const GXDBFHEADER* header, int32_t first, int32_t count, uint8_t* buffer);
