// Data file container: header, binary objects stored once by size and
// CRC-64, and the XML part as one zlib stream.
#include "gxmemman/datafile.h"

#include <tinyxml.h>
#include <zlib.h>

#include <cstring>
#include <new>

#include "gxmemman/compress.h"
#include "gxmemman/dates.h"
#include "gxmemman/fileops.h"
#include "gxmemman/format.h"
#include "gxmemman/strings.h"
#include "module_internal.h"

namespace {

// Limits that a file's own numbers must respect before anything is
// allocated for them: the XML text and any one object read into memory.
constexpr uint64_t kMaxXmlRaw = 256ull << 20;
// Inflate allocates raw + 1 bytes through a 32-bit size, so a size at this limit plus the spare
// byte still fits without wrapping.
constexpr uint64_t kMaxObject = 0xFFFFFFFFull - 64;
// zlib cannot expand data by more than about 1,032 to 1.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint32_t kPiece = 64000;

// Lowest byte first, whatever the byte order of the machine: 0x01020304 is stored as 04 03 02 01.
// Get32 and Get64 must mirror this.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
// Starts at the last byte, which is the highest, and shifts it up as the lower ones follow, so it
// undoes Put32 exactly.
uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Lays the fields out by hand at fixed offsets, ending at byte 48, so that struct padding never
// reaches the file. ReadAndCheckHeader reads the same offsets, so a change here needs the same
// change there. It writes at the current position; the caller seeks first.
BOOL WriteHeader(GXFILE s, const GXDATAFILEHEADER& h) {
  uint8_t b[GX_DATAFILE_HEADER_SIZE];
  Put64(b, h.magic1);
  Put64(b + 8, h.magic2);
  Put32(b + 16, h.type);
  Put32(b + 20, h.zero);
  Put64(b + 24, h.xmlOffset);
  Put64(b + 32, h.xmlSize);
  Put64(b + 40, h.xmlRawSize);
  return gxWrite(b, 1, sizeof b, s) == int32_t(sizeof b);
}

// Writes n bytes in pieces (item counts are 32-bit signed).
BOOL WriteAll(GXFILE s, const void* data, uint64_t n) {
  auto* p = static_cast<const uint8_t*>(data);
  while (n) {
    // At most 1 MiB goes out per call: 2.5 MiB takes two full pieces and one of half a MiB. A
    // short write fails the whole call and leaves the earlier pieces in the stream, so the callers
    // seek back.
    const uint32_t k = n < (1u << 20) ? uint32_t(n) : (1u << 20);
    if (gxWrite(p, 1, k, s) != int32_t(k)) return 0;
    p += k;
    n -= k;
  }
  return 1;
}

// Succeeds only when all n bytes arrive. A stream that ends early gives 0, with the buffer partly
// filled.
BOOL ReadAll(GXFILE s, void* data, uint64_t n) {
  auto* p = static_cast<uint8_t*>(data);
  while (n) {
    const uint32_t k = n < kPiece ? uint32_t(n) : kPiece;
    if (gxRead(p, 1, k, s) != int32_t(k)) return 0;
    p += k;
    n -= k;
  }
  return 1;
}

// The index is the object's place in m_objects, padded to seven digits: 12 gives
// "binarydata0000012". A caller that wants no name may pass null.
void BinaryName(uint32_t index, GXSTR out, int32_t size) {
  if (out && size > 0) gxSnprintf(out, size, u"binarydata%07d", int(index));
}

// Bytes of the stream from its start; -1 when it cannot tell.
int64_t StreamLength(GXFILE s) {
  // The position is remembered and restored, so measuring the stream does not move it for the
  // caller.
  const int64_t here = gxTell64(s);
  if (here < 0 || gxSeek(s, 0, 2) != 0) return -1;
  const int64_t end = gxTell64(s);
  if (gxSeek(s, here, 0) != 0) return -1;
  return end;
}

// zlib data of `stored` bytes at the stream's position, expected to give
// exactly `raw` bytes; a new global-pool block (one spare zero byte behind
// the data) or null.
uint8_t* Inflate(GXFILE s, uint64_t stored, uint64_t raw) {
  // Refuses impossible sizes before allocating. Ten stored bytes may claim at most 10 * 1032 + 64
  // = 10384 raw bytes. The limit on stored is tested before the multiplication, so the product
  // stays well inside 64 bits.
  if (raw > kMaxObject || stored > kMaxObject || raw > stored * kMaxInflateRatio + 64) return nullptr;
  auto* in = static_cast<uint8_t*>(vmAlloc(uint32_t(stored), 1));
  auto* out = static_cast<uint8_t*>(vmAlloc(uint32_t(raw + 1), 1));
  if (!in || !out || !ReadAll(s, in, stored)) {
    vmFree(in);
    vmFree(out);
    return nullptr;
  }
  // Zeroed fields make zlib use its own allocator and tell inflateInit that no input is there yet.
  z_stream z{};
  bool ok = inflateInit(&z) == Z_OK;
  if (ok) {
    z.next_in = in;
    z.avail_in = uInt(stored);
    z.next_out = out;
    z.avail_out = uInt(raw + 1);  // room for one byte too many, to notice it
    // All input and output space is given at once, so a single call must reach the end of the
    // stream. If 100 bytes are expected and the stream holds 101, the extra one fits, total_out
    // becomes 101 and the data is refused; a stream that is too short fails the same comparison.
    ok = inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == raw;
    inflateEnd(&z);
  }
  vmFree(in);
  if (!ok) {
    vmFree(out);
    return nullptr;
  }
  // This also clears the spare byte, which zlib may have used as scratch space. It lies inside the
  // block because raw + 1 bytes were allocated.
  out[raw] = 0;
  return out;
}

}  // namespace

// One BinaryObject entry as LookUp reads it. The offset counts from m_base, size is the length
// after decompression, stored is the length in the file, and crc covers the decompressed bytes.
struct BCDataFile::ObjectInfo {
  uint64_t offset = 0, size = 0, stored = 0, crc = 0;
  BOOL compressed = 0;
};

// A new object holds one reference and is in state 0, in which it can be created or opened once.
// State 1 means reading and state 2 writing; mode 1 marks an object that works through a parent.
BCDataFile::BCDataFile()
    : m_mode(0),
      m_parent(nullptr),
      m_element(nullptr),
      m_header{},
      m_stream(nullptr),
      m_ownsStream(0),
      m_base(0),
      m_expectedType(GX_DATAFILE_ANY_TYPE),
      m_objectCount(0),
      m_objects(nullptr),
      m_readFailed(0),
      m_headerNode(nullptr),
      m_dataNode(nullptr),
      m_refs(1),
      m_state(0),
      m_fileLength(0) {}

// Frees just the object table. Writing the XML and closing the stream happen in Release, before it
// deletes the object.
BCDataFile::~BCDataFile() { vmFree(m_objects); }

// Climbs through the parents to the object that holds the stream, the header and the object table.
// The methods that handle binary objects forward their calls there.
BCDataFile* BCDataFile::Root() { return m_mode == 1 && m_parent ? m_parent->Root() : this; }

// Each reference to a child also counts on its parent, and so on up the chain, so a parent cannot
// go away while a child is still held.
int32_t BCDataFile::AddRef() {
  if (m_mode == 1 && m_parent) m_parent->AddRef();
  return int32_t(++m_refs);
}

int32_t BCDataFile::Release() {
  // Copied to a local because the members are gone after delete this, while the parent must still
  // be released below.
  BCDataFile* parent = m_mode == 1 ? m_parent : nullptr;
  const uint32_t left = --m_refs;
  if (left == 0) {
    if (m_mode == 0) {
      // The XML part has to be written while the stream is still open, so Finish comes before
      // gxClose. A stream the object does not own is left open.
      if (m_state == 2) Finish();
      if (m_stream && m_ownsStream) gxClose(m_stream);
    }
    delete this;
  }
  // Gives back the one parent reference that goes with this child reference. It comes last, so the
  // parent outlives the child's deletion.
  if (parent) parent->Release();
  return int32_t(left);
}

// ---- writing ----

BOOL BCDataFile::BuildXml() {
  // Builds the XML skeleton in memory: Data and Header under the root, then the header's details.
  // RecordObject and AddData later fill these two nodes, and Finish writes the result to the file.
  m_xml.CreateDoc();
  bcXMLDocument* doc = m_xml.Document();
  TiXmlNode* root = doc ? doc->FindPath(u"BCDataFile", TRUE) : nullptr;
  if (!root) return 0;
  m_dataNode = bcXMLDocument::AddElement(root, u"Data");
  m_headerNode = bcXMLDocument::AddElement(root, u"Header");
  if (!m_dataNode || !m_headerNode) return 0;
  bcXMLElement header;
  header = m_headerNode;
  GXDATE date{};
  GXTIME time{};
  // The local time at which the container is created, unlike the date and time under Creator
  // further down.
  gxGetLocalDateTime(&date, &time);
  bcXMLElement e;
  e = bcXMLDocument::AddElement(m_headerNode, u"Date");
  e.AddTextDate(date);
  e = bcXMLDocument::AddElement(m_headerNode, u"Time");
  e.AddTextTime(time);
  TiXmlNode* creator = bcXMLDocument::AddElement(m_headerNode, u"Creator");
  GXCHAR version[64];
  if (gxGetProgramVersionText(version, 64)) {
    e = bcXMLDocument::AddElement(creator, u"Version");
    e.AddText(version);
  }
  GXCHAR text[32];
  // __DATE__ and __TIME__ are fixed when this source file is compiled, so Creator tells which
  // build of the library wrote the container.
  gxConvertSTRtoGXSTR(text, __DATE__, 32);
  e = creator;
  e.AddChildText(u"Date", text);
  gxConvertSTRtoGXSTR(text, __TIME__, 32);
  e.AddChildText(u"Time", text);
  e = bcXMLDocument::AddElement(m_headerNode, u"Type");
  // Repeats the type from the binary header as hexadecimal text, so Create must set m_header.type
  // before it calls BuildXml. Type 26 reads "0x1A".
  e.AddTextFormatted(u"0x%X", m_header.type);
  return 1;
}

int32_t BCDataFile::Create(GXCSTR path, uint32_t type) {
  if (m_state || !path) return 0;
  GXFILE s = gxOpen(path, "wb");
  if (!s) return 0;
  m_header = {};
  m_header.magic1 = GX_DATAFILE_MAGIC1;
  m_header.magic2 = GX_DATAFILE_MAGIC2;
  m_header.type = type;
  m_base = 0;
  // This first header reserves the space at the start, with XML offset and sizes still zero.
  // ReadAndCheckHeader refuses an XML offset that lies inside the header, so a file that Finish
  // has not completed does not open.
  if (!WriteHeader(s, m_header) || !BuildXml()) {
    gxClose(s);
    return 0;
  }
  // The members are set only after everything has worked. After a failure m_state is still 0 and
  // Create may be called again.
  m_stream = s;
  m_ownsStream = 1;
  m_mode = 0;
  m_state = 2;
  return 1;
}

// Makes this object a writing view on one element of the parent's XML. It gets no stream of its
// own: binary objects go to the root, and GetDataNode answers with the given element.
int32_t BCDataFile::CreateFromParent(BCDataFile* parent, TiXmlNode* element) {
  if (m_state || !parent || !element || parent == this) return 0;
  m_mode = 1;
  m_parent = parent;
  m_element = element;
  m_state = 2;
  // The parent is held as many times as this object is.
  for (uint32_t i = 0; i < m_refs; ++i) parent->AddRef();
  return 1;
}

BOOL BCDataFile::Finish() {
  GXFILE s = m_stream;
  if (!s) return 0;
  // The XML part begins wherever the stream stands, which is right behind the last object that was
  // kept.
  const int64_t xmlStart = gxTell64(s);
  GXFILE w = xmlStart >= 0 ? gxCreateCompressedZLib(s) : nullptr;
  if (!w) return 0;
  BOOL ok = m_xml.WriteFp(w);
  // The position in the compressing stream counts uncompressed bytes and must be read before that
  // stream is closed. Closing it writes out the remaining compressed data, so the end in the file
  // can be measured only afterwards.
  const int64_t raw = gxTell64(w);
  if (gxClose(w) != 0 || raw < 0) ok = 0;
  const int64_t end = gxTell64(s);
  if (!ok || end < xmlStart) return 0;
  // Offsets in the header count from m_base. With base 0, an XML part from 5000 to 5700 gives
  // offset 5000 and size 700.
  m_header.xmlOffset = uint64_t(xmlStart) - m_base;
  m_header.xmlSize = uint64_t(end - xmlStart);
  m_header.xmlRawSize = uint64_t(raw);
  // The header is rewritten last, once the XML it points to is complete. If an earlier step fails,
  // it keeps its zero XML fields.
  if (gxSeek(s, int64_t(m_base), 0) != 0 || !WriteHeader(s, m_header)) return 0;
  return gxSeek(s, end, 0) == 0;
}

// A linear search in the order of adding. Equal size and equal CRC-64 count as the same content;
// the bytes themselves are not compared. The index found is also the number in the object's name.
int32_t BCDataFile::FindObject(uint64_t size, uint64_t crc) {
  for (uint32_t i = 0; i < m_objectCount; ++i)
    if (m_objects[i].size == size && m_objects[i].crc == crc) return int32_t(i);
  return -1;
}

BOOL BCDataFile::RecordObject(GXSTR nameOut, int32_t nameSize, uint64_t offset, uint64_t size,
                              uint64_t stored, uint64_t crc, BOOL compressed) {
  if (m_objectCount >= 9999999) return 0;  // the name holds seven digits
  auto* table = static_cast<GXDATAFILEOBJECT*>(gxVpReallocEx(
      nullptr, m_objects, (m_objectCount + 1) * uint32_t(sizeof(GXDATAFILEOBJECT))));
  if (!table) return 0;
  // Stored at once, because the old block may have moved even if a later step fails. The extra
  // entry does not count until m_objectCount is raised.
  m_objects = table;
  TiXmlNode* binary = bcXML::Find(m_headerNode, u"BinaryData");
  // The BinaryData element appears with the first object; a container without objects has none.
  if (!binary) binary = bcXMLDocument::AddElement(m_headerNode, u"BinaryData");
  TiXmlNode* obj = binary ? bcXMLDocument::AddElement(binary, u"BinaryObject") : nullptr;
  if (!obj) return 0;
  GXCHAR name[32];
  BinaryName(m_objectCount, name, 32);
  bcXMLElement e;
  e = obj;
  e.AddAttrText(u"Name", name);
  bcXMLElement child;
  // LookUp tests only whether this element is present, not its text, so it must be left out for
  // uncompressed objects.
  if (compressed) {
    child = bcXMLDocument::AddElement(obj, u"Compress");
    child.AddText(u"1");
  }
  child = bcXMLDocument::AddElement(obj, u"Offset");
  child.AddTextUINT64(offset);
  child = bcXMLDocument::AddElement(obj, u"Size");
  child.AddTextUINT64(size);
  child = bcXMLDocument::AddElement(obj, u"CompressSize");
  child.AddTextUINT64(stored);
  child = bcXMLDocument::AddElement(obj, u"CRC");
  child.AddTextUINT64(crc);
  // Counted only after the XML entry exists, so table index, object name and order of the
  // BinaryObject elements stay in step. A failed attempt leaves its number for the next object.
  m_objects[m_objectCount++] = {size, crc};
  if (nameOut) gxCopyString(nameOut, name, nameSize);
  return 1;
}

int32_t BCDataFile::AddBinaryMemory(GXSTR nameOut, int32_t nameSize, const void* data,
                                    uint32_t length, BOOL compress) {
  BCDataFile* root = Root();
  if (root != this) return root->AddBinaryMemory(nameOut, nameSize, data, length, compress);
  if (m_state != 2 || !m_stream || (!data && length)) return 0;
  // The checksum covers the uncompressed bytes, so the same data is recognised whether or not it
  // is compressed. Here it is known before writing, and a duplicate costs no output; the caller
  // gets the earlier object's name and the compression chosen then.
  const uint64_t crc = gxCRC64(0, data, length);
  const int32_t existing = FindObject(length, crc);
  if (existing >= 0) {
    BinaryName(uint32_t(existing), nameOut, nameSize);
    return 1;
  }
  const int64_t start = gxTell64(m_stream);
  if (start < 0) return 0;
  BOOL ok;
  if (compress) {
    GXFILE w = gxCreateCompressedZLib(m_stream);
    ok = w && WriteAll(w, data, length);
    // Closing completes the zlib stream, so it must come before the end position is taken, or the
    // stored size would be too small.
    if (w && gxClose(w) != 0) ok = 0;
  } else {
    ok = WriteAll(m_stream, data, length);
  }
  const int64_t end = gxTell64(m_stream);
  if (ok && end >= start &&
      RecordObject(nameOut, nameSize, uint64_t(start) - m_base, length, uint64_t(end - start), crc,
                   compress))
    return 1;
  gxSeek(m_stream, start, 0);  // what was written is overwritten by what comes next
  return 0;
}

// Unlike with memory, size and checksum are known only after the copy. The data is therefore
// written first and the stream is set back if it turns out to be a duplicate.
int32_t BCDataFile::AddBinaryFromFp(GXSTR nameOut, int32_t nameSize, GXFILE source,
                                    uint64_t offset, uint64_t limit, BOOL compress,
                                    BOOL sourceCompressed) {
  BCDataFile* root = Root();
  if (root != this)
    return root->AddBinaryFromFp(nameOut, nameSize, source, offset, limit, compress,
                                 sourceCompressed);
  if (m_state != 2 || !m_stream || !source || offset > uint64_t(INT64_MAX)) return 0;
  if (gxSeek(source, int64_t(offset), 0) != 0) return 0;
  // A compressed source is unpacked while it is read, starting at the offset just sought. Size and
  // checksum then describe the plain content and match the same data added by other routes.
  GXFILE in = sourceCompressed ? gxOpenCompressedZLib(source) : source;
  if (!in) return 0;
  const int64_t start = gxTell64(m_stream);
  GXFILE out = compress ? gxCreateCompressedZLib(m_stream) : m_stream;
  uint64_t crc = 0;
  BOOL ok = start >= 0 && out && gxCopyFileCRC64(in, out, limit, &crc);
  int64_t size = -1;
  // The plain size: the compressing stream counts it itself, and without compression it is the
  // distance written, for example 1500 - 1000 = 500. It has to be taken before the stream is
  // closed.
  if (out) size = compress ? gxTell64(out) : gxTell64(m_stream) - start;
  if (compress && out && gxClose(out) != 0) ok = 0;
  if (sourceCompressed) gxClose(in);
  const int64_t end = gxTell64(m_stream);
  if (!ok || size < 0 || end < start) {
    if (start >= 0) gxSeek(m_stream, start, 0);
    return 0;
  }
  const int32_t existing = FindObject(uint64_t(size), crc);
  if (existing >= 0) {
    // The next object or the XML part overwrites the duplicate. Bytes left over beyond it do not
    // matter to a reader, which finds the XML by the header's offset and size and not by the end
    // of the file.
    gxSeek(m_stream, start, 0);
    BinaryName(uint32_t(existing), nameOut, nameSize);
    return 1;
  }
  if (RecordObject(nameOut, nameSize, uint64_t(start) - m_base, uint64_t(size),
                   uint64_t(end - start), crc, compress))
    return 1;
  gxSeek(m_stream, start, 0);
  return 0;
}

int32_t BCDataFile::AddBinaryFromFile(GXSTR nameOut, int32_t nameSize, GXCSTR path,
                                      BOOL compress) {
  GXFILE f = path ? gxOpen(path, "rb") : nullptr;
  if (!f) return 0;
  const int32_t r = AddBinaryFromFp(nameOut, nameSize, f, 0, 0, compress, 0);
  // The source can be closed here, since the copy is finished when AddBinaryFromFp returns.
  gxClose(f);
  return r;
}

int32_t BCDataFile::AddData(const bcXMLElement& element) {
  // Only the object that holds the document accepts data this way; a child is refused and reaches
  // its own element through GetDataNode.
  if (m_mode == 1 || !m_dataNode || !element.Node()) return 0;
  bcXMLElement data;
  data = m_dataNode;
  data.AddChild(element);
  return 1;
}

// ---- reading ----

int32_t BCDataFile::Open(GXCSTR path, uint32_t type) {
  if (m_state || !path) return 0;
  GXFILE s = gxOpen(path, "rb");
  if (!s) {
    m_readFailed = 1;
    return 0;
  }
  // Set before the inner Open, which on failure forgets a stream only when it is not owned. The
  // cleanup for an owned stream is done here, and on success Release closes it.
  m_ownsStream = 1;
  const int32_t r = Open(s, type, 0);
  if (!r) {
    gxClose(s);
    m_stream = nullptr;
    m_ownsStream = 0;
  }
  return r;
}

// Opens a container that starts at the given offset of a stream, so it may sit inside a larger
// file. The caller keeps ownership of the stream and must leave it open while objects are read.
int32_t BCDataFile::Open(GXFILE stream, uint32_t type, uint64_t offset) {
  if (m_state || !stream || offset > uint64_t(INT64_MAX)) return 0;
  m_stream = stream;
  m_base = offset;
  m_expectedType = type;
  m_mode = 0;
  if (!ReadAndCheckHeader() || !ReadXml()) {
    m_readFailed = 1;
    m_xml.CreateDoc();
    // The node pointers may still point into the document that was just replaced, so they are
    // dropped with it. m_state stays 0.
    m_headerNode = m_dataNode = nullptr;
    if (!m_ownsStream) m_stream = nullptr;
    return 0;
  }
  m_state = 1;
  return 1;
}

BOOL BCDataFile::ReadAndCheckHeader() {
  const int64_t length = StreamLength(m_stream);
  if (length < 0 || uint64_t(length) < m_base ||
      uint64_t(length) - m_base < GX_DATAFILE_HEADER_SIZE)
    return 0;
  // Counts from the start of the container: a stream of 1000 bytes with base 200 leaves 800. The
  // test above keeps this subtraction from wrapping below zero.
  m_fileLength = uint64_t(length) - m_base;
  uint8_t b[GX_DATAFILE_HEADER_SIZE];
  if (gxSeek(m_stream, int64_t(m_base), 0) != 0 || !ReadAll(m_stream, b, sizeof b)) return 0;
  GXDATAFILEHEADER h;
  h.magic1 = Get64(b);
  h.magic2 = Get64(b + 8);
  h.type = Get32(b + 16);
  h.zero = Get32(b + 20);
  h.xmlOffset = Get64(b + 24);
  h.xmlSize = Get64(b + 32);
  h.xmlRawSize = Get64(b + 40);
  if (h.magic1 != GX_DATAFILE_MAGIC1 || h.magic2 != GX_DATAFILE_MAGIC2) return 0;
  if (m_expectedType != GX_DATAFILE_ANY_TYPE && h.type != m_expectedType) return 0;
  // The XML part lies behind the header and inside the file.
  if (h.xmlOffset < GX_DATAFILE_HEADER_SIZE || h.xmlOffset > m_fileLength ||
      h.xmlSize > m_fileLength - h.xmlOffset || h.xmlSize == 0 || h.xmlRawSize > kMaxXmlRaw)
    return 0;
  // Taken over only after all checks. The size was compared with what remains behind the offset,
  // not by adding the two, because a sum of large numbers from the file could wrap around and
  // pass.
  m_header = h;
  return 1;
}

BOOL BCDataFile::ReadXml() {
  if (gxSeek(m_stream, int64_t(m_base + m_header.xmlOffset), 0) != 0) return 0;
  // Must unpack to exactly the size the header states, or the container is refused.
  uint8_t* text = Inflate(m_stream, m_header.xmlSize, m_header.xmlRawSize);
  if (!text) return 0;
  GXFILE mem = gxOpenMem(text, uint32_t(m_header.xmlRawSize));
  const BOOL ok = mem && m_xml.ReadFromFp(mem);
  // The memory stream is closed before the text it was opened on is freed.
  if (mem) gxClose(mem);
  vmFree(text);
  if (!ok) return 0;
  bcXMLElement root;
  if (!m_xml.GetRoot(root) || !root.IsElementNamed(u"BCDataFile")) return 0;
  m_headerNode = bcXML::Find(root.Node(), u"Header");
  m_dataNode = bcXML::Find(root.Node(), u"Data");
  // Both nodes are required, even when they are empty, because the other methods build on them.
  return m_headerNode && m_dataNode ? 1 : 0;
}

int32_t BCDataFile::OpenFromParent(BCDataFile* parent, TiXmlNode* element) {
  if (m_state || !parent || !element || parent == this) return 0;
  m_mode = 1;
  m_parent = parent;
  m_element = element;
  m_state = 1;
  // One parent reference for each reference this object already has, since every Release gives one
  // back.
  for (uint32_t i = 0; i < m_refs; ++i) parent->AddRef();
  return 1;
}

int32_t BCDataFile::GetHeaderNode(bcXMLElement& out) {
  // A child has no header of its own; the question passes up to the root.
  if (m_mode == 1) return m_parent ? m_parent->GetHeaderNode(out) : 0;
  if (!m_state || !m_headerNode) return 0;
  out = m_headerNode;
  return 1;
}

int32_t BCDataFile::GetDataNode(bcXMLElement& out) {
  // For a child, the data node is the element it was opened or created on, not the Data node of
  // the whole container.
  TiXmlNode* node = m_mode == 1 ? m_element : m_dataNode;
  if (!m_state || !node) return 0;
  out = node;
  return 1;
}

BOOL BCDataFile::LookUp(GXCSTR name, ObjectInfo* info) {
  TiXmlNode* binary = m_headerNode ? bcXML::Find(m_headerNode, u"BinaryData") : nullptr;
  if (!binary || !name) return 0;
  GXCHAR found[64];
  // Walks the entries until FindIndexed finds no more; the first one with a matching name decides.
  // If its offset or size cannot be read, the search ends without trying later entries.
  for (int32_t i = 0;; ++i) {
    TiXmlNode* obj = bcXML::FindIndexed(binary, u"BinaryObject", i);
    if (!obj) return 0;
    if (!bcXML::GetAttrText(obj, u"Name", found, 64) || gxCompareStrings(found, name, TRUE) != 0)
      continue;
    *info = {};
    info->compressed = bcXML::Find(obj, u"Compress") != nullptr;
    if (!bcXML::GetUInt64(bcXML::Find(obj, u"Offset"), &info->offset) ||
        !bcXML::GetUInt64(bcXML::Find(obj, u"Size"), &info->size))
      return 0;
    // An entry without a stored size is taken as stored at its plain size.
    if (!bcXML::GetUInt64(bcXML::Find(obj, u"CompressSize"), &info->stored))
      info->stored = info->size;
    if (!bcXML::GetUInt64(bcXML::Find(obj, u"CRC"), &info->crc)) info->crc = 0;
    return 1;
  }
}

int32_t BCDataFile::GetBinaryObject(GXCSTR name, GXFILE* stream, uint64_t* offset,
                                    uint64_t* size, BOOL* compressed) {
  BCDataFile* root = Root();
  if (root != this) return root->GetBinaryObject(name, stream, offset, size, compressed);
  ObjectInfo info;
  if (!m_state || !LookUp(name, &info)) return 0;
  // In a file opened for reading the table comes from outside: the object
  // must lie between the header and the XML part, as for the memory form.
  if (m_state == 1) {
    // Objects must end before the XML part. With the XML at 5000, an object at 4900 with 200
    // stored bytes is refused, as only 100 remain. Testing the offset first keeps the subtraction
    // from wrapping.
    const uint64_t end = m_header.xmlOffset;
    if (info.offset < GX_DATAFILE_HEADER_SIZE || info.offset > end || info.stored > end - info.offset) return 0;
    if (!info.compressed && info.stored != info.size) return 0;
  }
  // Hands out the container's own stream without moving it, so the caller must seek to the offset,
  // which counts from the start of the stream and includes m_base. The stream still belongs to its
  // present owner.
  if (stream) *stream = m_stream;
  if (offset) *offset = m_base + info.offset;
  if (size) *size = info.size;
  if (compressed) *compressed = info.compressed;
  return 1;
}

// Reads a whole object into a new block that the caller must free with vmFree. It works only on a
// container opened for reading; on failure it returns null and size 0.
void* BCDataFile::GetBinaryObject(GXCSTR name, uint64_t* size) {
  BCDataFile* root = Root();
  if (root != this) return root->GetBinaryObject(name, size);
  if (size) *size = 0;
  ObjectInfo info;
  if (m_state != 1 || !m_stream || !LookUp(name, &info)) return nullptr;
  // The object lies between the header and the XML part of this file.
  const uint64_t end = m_header.xmlOffset;
  if (info.offset < GX_DATAFILE_HEADER_SIZE || info.offset > end || info.stored > end - info.offset)
    return nullptr;
  if (!info.compressed && info.stored != info.size) return nullptr;
  // Checked before the size is narrowed to 32 bits for the allocation.
  if (info.size > kMaxObject) return nullptr;
  if (gxSeek(m_stream, int64_t(m_base + info.offset), 0) != 0) return nullptr;
  uint8_t* data;
  if (info.compressed) {
    data = Inflate(m_stream, info.stored, info.size);
  } else {
    // This block is exactly as long as the object, without the spare zero byte that Inflate adds,
    // so callers must go by the returned size.
    data = static_cast<uint8_t*>(vmAlloc(uint32_t(info.size), 1));
    if (data && !ReadAll(m_stream, data, info.size)) {
      vmFree(data);
      data = nullptr;
    }
  }
  if (!data) return nullptr;
  // Compares the plain bytes, after unpacking, with the checksum recorded when the object was
  // added. Damaged data is freed and not handed out.
  if (gxCRC64(0, data, size_t(info.size)) != info.crc) {
    vmFree(data);
    return nullptr;
  }
  if (size) *size = info.size;
  return data;
}
