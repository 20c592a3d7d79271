// Data file container: an XML description and binary objects in one file.
//
// Layout (little-endian): a 48-byte header (two magics, the file type, the
// offset, stored size and raw size of the XML part), the binary objects one
// after another (plain, or each one zlib stream), then the XML part as one
// zlib stream. The XML holds a "Header" (dates, creator, type and the table
// of binary objects) and a "Data" element for the caller. Equal objects
// (same size and CRC-64) are stored once. A child object works inside an
// element of its parent's Data and keeps its binary objects in the parent's
// file. Objects are reference counted: the last Release of a written file
// writes the XML part and the final header.
#pragma once

#include <atomic>

#include "gxmemman/gxbase.h"
#include "gxmemman/stream.h"
#include "gxmemman/xml.h"

enum : uint64_t {
  GX_DATAFILE_MAGIC1 = 0xF524142F4A484DFFull,
  GX_DATAFILE_MAGIC2 = 0xF4D5644F010110FFull,
};
enum : uint32_t {
  GX_DATAFILE_HEADER_SIZE = 48,
  GX_DATAFILE_ANY_TYPE = 0xFFFFFFFFu,  // Open: accept the file's type
};

struct GXDATAFILEHEADER {
  uint64_t magic1;
  uint64_t magic2;
  uint32_t type;
  uint32_t zero;
  uint64_t xmlOffset;   // from the start of the file
  uint64_t xmlSize;     // as stored (compressed)
  uint64_t xmlRawSize;  // before compression
};

struct GXDATAFILEOBJECT {
  uint64_t size;
  uint64_t crc;  // CRC-64 of the bytes before compression
};

class GXAPI BCDataFile {
 public:
  BCDataFile();
  BCDataFile(const BCDataFile&) = delete;
  BCDataFile& operator=(const BCDataFile&) = delete;

  int32_t Create(GXCSTR path, uint32_t type);
  int32_t CreateFromParent(BCDataFile* parent, TiXmlNode* element);
  int32_t Open(GXCSTR path, uint32_t type);
  int32_t Open(GXFILE stream, uint32_t type, uint64_t offset);
  int32_t OpenFromParent(BCDataFile* parent, TiXmlNode* element);

  int32_t GetHeaderNode(bcXMLElement& out);
  int32_t GetDataNode(bcXMLElement& out);
  int32_t AddData(const bcXMLElement& element);

  int32_t AddBinaryMemory(GXSTR nameOut, int32_t nameSize, const void* data, uint32_t length,
                          BOOL compress);
  int32_t AddBinaryFromFp(GXSTR nameOut, int32_t nameSize, GXFILE source, uint64_t offset,
                          uint64_t limit, BOOL compress, BOOL sourceCompressed);
  int32_t AddBinaryFromFile(GXSTR nameOut, int32_t nameSize, GXCSTR path, BOOL compress);

  // Where an object lies: its stream, offset, stored size and raw size.
  int32_t GetBinaryObject(GXCSTR name, GXFILE* stream, uint64_t* offset, uint64_t* size,
                          BOOL* compressed);
  // The object's bytes in a new block of the global pool; null when the
  // object is missing, damaged or its CRC-64 differs from the table.
  void* GetBinaryObject(GXCSTR name, uint64_t* size);

  // The type of an open file, and whether opening it failed.
  uint32_t Type() const { return m_header.type; }
  BOOL ReadFailed() const { return m_readFailed ? 1 : 0; }

  int32_t AddRef();
  int32_t Release();

 private:
  ~BCDataFile();
  struct ObjectInfo;
  BCDataFile* Root();
  BOOL BuildXml();
  BOOL ReadAndCheckHeader();
  BOOL ReadXml();
  BOOL Finish();
  int32_t FindObject(uint64_t size, uint64_t crc);
  BOOL RecordObject(GXSTR nameOut, int32_t nameSize, uint64_t offset, uint64_t size,
                    uint64_t stored, uint64_t crc, BOOL compressed);
  BOOL LookUp(GXCSTR name, ObjectInfo* info);

  uint32_t m_mode;  // 0: a file of its own; 1: a child inside a parent's element
  BCDataFile* m_parent;
  TiXmlNode* m_element;
  GXDATAFILEHEADER m_header;
  GXFILE m_stream;
  uint32_t m_ownsStream;
  uint64_t m_base;
  uint32_t m_expectedType;
  uint32_t m_objectCount;
  GXDATAFILEOBJECT* m_objects;
  uint32_t m_readFailed;
  bcXML m_xml;
  TiXmlNode* m_headerNode;
  TiXmlNode* m_dataNode;
  std::atomic<uint32_t> m_refs;
  uint32_t m_state;  // 0 closed, 1 reading, 2 writing
  uint64_t m_fileLength;  // reading: bytes of the stream behind the base
};
