// Wide-string XML classes.
//
// The XML text is held by TinyXML in UTF-8; every name and value crosses
// these classes as UTF-16. Element paths name an element by the names of the
// elements from the root element down to it, separated by backslashes
// ("xml\type"); names are matched ignoring the case of ASCII letters and the
// first match is taken. Files are written in UTF-8 with CR LF line ends and
// start with a UTF-8 byte-order mark only when the loaded file had one.
//
// Nodes belong to their document: a handle on a node is valid while the
// document lives. Failures are 0 or null results.
#pragma once

#include "gxmemman/gxbase.h"
#include "gxmemman/dates.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"

class TiXmlNode;
class TiXmlElement;
class TiXmlDocument;

// Reference-counted document. The count starts at 1 and is not interlocked:
// a document and its handles belong to one thread at a time.
class GXAPI bcXMLDocument {
 public:
  // Making a document switches TinyXML's white-space condensing off for the
  // whole process, so text values keep their blanks and line breaks.
  bcXMLDocument();
  ~bcXMLDocument();
  bcXMLDocument(const bcXMLDocument&) = delete;
  bcXMLDocument& operator=(const bcXMLDocument&) = delete;

  int32_t AddRef();
  int32_t Release();  // deletes the object when the count reaches 0

  // The first top-level node (the XML declaration when there is one).
  TiXmlNode* FirstChild();

  // Each load starts a new document: a file beginning with the UTF-16LE
  // mark is converted, line ends become LF, and a text that does not parse
  // leaves the document empty (result 0). Saving writes UTF-8 with CR LF.
  BOOL Load(GXCSTR path);
  BOOL LoadXML(const char* utf8);
  BOOL LoadFromFp(GXFILE fp);
  BOOL SaveFile(GXCSTR path);
  BOOL SaveFileFp(GXFILE fp);

  // The n-th child of any kind whose value equals name, ignoring ASCII case.
  static TiXmlNode* FindIndexed(TiXmlNode* node, GXCSTR name, int32_t n);
  static TiXmlNode* Find(TiXmlNode* node, GXCSTR name);
  // A new element appended as the node's last child; null on failure.
  static TiXmlElement* AddElement(TiXmlNode* node, GXCSTR name);

  TiXmlNode* FindPath(GXCSTR path, BOOL create);
  BOOL AddText(GXCSTR path, GXCSTR text);
  BOOL RemoveSection(GXCSTR path);

  // The library's document, for callers that walk or print it directly.
  TiXmlDocument* Doc() { return m_doc; }

 private:
  BOOL ParseBytes(const uint8_t* data, size_t n);
  void Renew();

  int32_t m_refs;
  TiXmlDocument* m_doc;
};

class bcXMLElement;

// Handle on a document; holds one reference.
class GXAPI bcXML {
 public:
  bcXML();
  ~bcXML();
  bcXML(const bcXML& other);
  bcXML& operator=(const bcXML& other);
  bcXML& operator=(const bcXML* other);

  BOOL CreateDoc();
  // A file path, or an address beginning "http://" downloaded first.
  BOOL Read(GXCSTR path);
  BOOL ReadFromMemory(const char* utf8);
  BOOL ReadFromFp(GXFILE fp);
  BOOL Write(GXCSTR path);
  BOOL WriteFp(GXFILE fp);
  // Sets the text of the path's element (made when missing); a null text
  // removes the element.
  BOOL AddText(GXCSTR path, GXCSTR text);
  BOOL RemoveSection(GXCSTR path);
  BOOL FindPath(GXCSTR path, bcXMLElement& out);
  // The n-th top-level element of the document with that name.
  BOOL FindElementIndexed(GXCSTR name, bcXMLElement& out, int32_t n);
  TiXmlElement* FindElementIndexed(GXCSTR name, int32_t n);
  BOOL FindElement(GXCSTR name, bcXMLElement& out);
  TiXmlElement* FindElement(GXCSTR name);
  BOOL GetRoot(bcXMLElement& out);

  bcXMLDocument* Document() { return m_doc; }

  // Operations on a node of any document.
  static BOOL GetText(TiXmlNode* node, GXSTR buffer, int32_t size);
  static GXSTR GetText(TiXmlNode* node, GXPOOL* pool);
  static BOOL SetText(TiXmlNode* node, GXCSTR text);
  static BOOL GetUInt(TiXmlNode* node, uint32_t* value);
  static BOOL GetLong(TiXmlNode* node, int32_t* value);
  static BOOL GetUInt64(TiXmlNode* node, uint64_t* value);
  static BOOL GetTagText(TiXmlNode* node, GXSTR buffer, int32_t size);
  static GXSTR GetTagText(TiXmlNode* node, GXPOOL* pool);
  static BOOL GetAttrText(TiXmlNode* node, GXCSTR name, GXSTR buffer, int32_t size);
  static BOOL IsElementNamed(TiXmlNode* node, GXCSTR name);
  // The n-th child element of an element node with that name.
  static TiXmlElement* FindIndexed(TiXmlNode* node, GXCSTR name, int32_t n);
  static TiXmlElement* Find(TiXmlNode* node, GXCSTR name);

 private:
  void Hold(bcXMLDocument* doc);

  bcXMLDocument* m_doc;
};

// Enumerator over the child nodes (of every kind) of one node.
class GXAPI bcXMLEnumChild {
 public:
  bcXMLEnumChild();
  ~bcXMLEnumChild();

  void Free();
  BOOL SetRoot(TiXmlNode* root);
  BOOL ResetToStart();
  // 1 and the next child while there is one; 0 and null at the end, and 0
  // from then on until a reset.
  BOOL GetNextElement(TiXmlNode** out);
  int32_t GetChildCount();

 private:
  TiXmlNode* m_root;
  TiXmlNode* m_current;
  int32_t m_atEnd;
  int32_t m_count;
};

// Handle on one node. A handle never frees a node of a document. An element
// made with Create belongs to no document (AddChild inserts copies of it);
// the handle that made it frees it when it is destroyed or creates another,
// so handles assigned from it are valid only until then.
class GXAPI bcXMLElement {
 public:
  bcXMLElement();
  explicit bcXMLElement(GXCSTR name);
  ~bcXMLElement();
  bcXMLElement(const bcXMLElement& other);

  void Free();
  bcXMLElement& operator=(TiXmlNode* node);
  bcXMLElement& operator=(const bcXMLElement& other);
  bcXMLElement& operator=(const bcXMLElement* other);

  TiXmlNode* Node() const { return m_node; }

  // Node operations (0 or null without a node).
  BOOL GetText(GXSTR buffer, int32_t size) { return bcXML::GetText(m_node, buffer, size); }
  GXSTR GetText(GXPOOL* pool) { return bcXML::GetText(m_node, pool); }
  BOOL SetText(GXCSTR text) { return bcXML::SetText(m_node, text); }
  BOOL GetUInt(uint32_t* value) { return bcXML::GetUInt(m_node, value); }
  BOOL GetLong(int32_t* value) { return bcXML::GetLong(m_node, value); }
  BOOL GetUInt64(uint64_t* value) { return bcXML::GetUInt64(m_node, value); }
  BOOL GetTagText(GXSTR buffer, int32_t size) { return bcXML::GetTagText(m_node, buffer, size); }
  GXSTR GetTagText(GXPOOL* pool) { return bcXML::GetTagText(m_node, pool); }
  BOOL GetAttrText(GXCSTR name, GXSTR buffer, int32_t size) {
    return bcXML::GetAttrText(m_node, name, buffer, size);
  }
  BOOL IsElementNamed(GXCSTR name) { return bcXML::IsElementNamed(m_node, name); }
  TiXmlElement* FindIndexed(GXCSTR name, int32_t n) { return bcXML::FindIndexed(m_node, name, n); }
  TiXmlElement* Find(GXCSTR name) { return bcXML::Find(m_node, name); }

  BOOL FindIndexed(GXCSTR name, bcXMLElement& out, int32_t n);
  BOOL Find(GXCSTR name, bcXMLElement& out);

  BOOL ResetChildren();
  BOOL GetNextChild(bcXMLElement& out);
  int32_t GetChildCount();

  int32_t Create(GXCSTR name);
  int32_t AddChild(const bcXMLElement& other);
  int32_t AddChildText(GXCSTR name, GXCSTR text);
  int32_t AddText(GXCSTR text);
  int32_t AddTextFormatted(GXCSTR format, ...);
  int32_t AddTextInt(int32_t value);
  int32_t AddTextHex(uint32_t value);
  int32_t AddTextUINT64(uint64_t value);
  int32_t AddTextDate(const GXDATE& date);  // year/month/day
  int32_t AddTextTime(const GXTIME& time);  // hour:minute:second
  BOOL AddAttrText(GXCSTR name, GXCSTR value);
  BOOL AddAttrInt(GXCSTR name, int32_t value);

 private:
  bcXMLEnumChild* Enum();
  int32_t AppendText(const char* utf8);

  TiXmlNode* m_node;
  bcXMLEnumChild* m_enum;
  TiXmlElement* m_owned;  // the element made by Create, freed by the handle
};

// Text conversion between UTF-16 and UTF-8 for the XML classes, and the
// writer of TinyXML's printed output.
class GXAPI BcTinyXmlHelper {
 public:
  // Bytes of the UTF-8 form of count characters (-1: up to and including
  // the terminator).
  static int32_t getUTF8StringLength(GXCSTR s, int32_t count);
  // Converts count characters into out (size bytes); the bytes written, 0
  // when out is too small.
  static int32_t getUTF8String(GXCSTR s, int32_t count, char* out, int32_t size);
  static int32_t getUTF8String(GXCSTR s, int32_t count, unsigned char* out, int32_t size);
  // Characters of the UTF-16 form of count bytes (-1: up to and including
  // the terminator).
  static int32_t getWideStringLength(const char* s, int32_t count);
  static int32_t getWideString(const char* s, int32_t count, GXSTR out, int32_t size);
  // Terminated copies on the C runtime's heap; null when the converted
  // length is 0 or less. Freed with the _free forms (null is ignored).
  static char* allocUTF8String(GXCSTR s);
  static GXSTR allocWideString(const char* s);
  static void allocUTF8String_free(char* s);
  static void allocWideString_free(GXSTR s);
  // Formats (at most 2047 bytes), puts a CR before every LF that has none
  // and writes the piece to the stream; the bytes of the piece written
  // (CRs included), -1 on failure.
  static int32_t fprintf(GXFILE fp, const char* format, ...)
      __attribute__((format(printf, 2, 3)));
};

// UTF-8 copy of a wide text on the C runtime's heap.
class GXAPI BcTinyXmlStr {
 public:
  BcTinyXmlStr() : m_str(nullptr) {}
  explicit BcTinyXmlStr(GXCSTR s);
  ~BcTinyXmlStr();
  BcTinyXmlStr(const BcTinyXmlStr&) = delete;
  BcTinyXmlStr& operator=(const BcTinyXmlStr&) = delete;
  const char* get_cstr() const { return m_str; }

 private:
  char* m_str;
};
