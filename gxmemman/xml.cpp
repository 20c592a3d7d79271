// Wide-string XML classes over TinyXML.
#include "gxmemman/xml.h"

#include <tinyxml.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "gxmemman/format.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "xml_io.h"

namespace {

// The library parses nested elements recursively: text nested deeper than
// this is refused before it is handed over, so a small file cannot run the
// parser out of stack. Comments, processing instructions, declarations and
// CDATA sections are skipped; quoted attribute values may hold '>'.
constexpr int32_t kMaxXmlNesting = 1024;

bool NestingFits(const std::string& t) {
  int32_t depth = 0;
  const size_t n = t.size();
  for (size_t i = 0; i < n; ++i) {
    if (t[i] != '<' || i + 1 >= n) continue;
    const char c = t[i + 1];
    if (c == '/') {
      if (depth > 0) --depth;
      continue;
    }
    if (c == '!' || c == '?') {
      const char* end = ">";
      if (t.compare(i, 4, "<!--") == 0) end = "-->";
      else if (t.compare(i, 9, "<![CDATA[") == 0) end = "]]>";
      else if (c == '?') end = "?>";
      const size_t at = t.find(end, i + 2);
      if (at == std::string::npos) return true;  // the parser refuses it
      i = at;
      continue;
    }
    size_t j = i + 1;
    char quote = 0;
    for (; j < n; ++j) {
      if (quote) {
        if (t[j] == quote) quote = 0;
      } else if (t[j] == '"' || t[j] == '\'') {
        quote = t[j];
      } else if (t[j] == '>') {
        break;
      }
    }
    if (j >= n) return true;  // an unclosed tag: the parser refuses it
    if (t[j - 1] != '/' && ++depth > kMaxXmlNesting) return false;
    i = j;
  }
  return true;
}


std::u16string_view View(GXCSTR s) {
  return s ? std::u16string_view(s, kvos::U16Len(s)) : std::u16string_view();
}

std::string U8(GXCSTR s) { return kvos::ToUtf8(View(s)); }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Equality of two UTF-8 texts ignoring the case of ASCII letters (the same
// as comparing their UTF-16 forms unit by unit with ASCII folding).
bool EqualAsciiNoCase(const char* a, std::string_view b) {
  if (!a) return false;
  size_t i = 0;
  for (; i < b.size(); ++i) {
    if (a[i] == '\0' || AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return a[i] == '\0';
}

bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Element names compared ignoring case: ASCII names by folding, others by
// the library's case-blind wide compare.
bool EqualNameNoCase(const char* value, std::string_view name8, GXCSTR name16) {
  if (!value) return false;
  if (IsAscii(name8) && IsAscii(value)) return EqualAsciiNoCase(value, name8);
  std::u16string v = kvos::ToUtf16(value);
  return gxCompareStrings(v.c_str(), name16, TRUE) == 0;
}

// Copies UTF-8 text into a caller's wide buffer: at most size - 1 units, a
// surrogate pair is never split, the result is always terminated.
void CopyOut(const char* utf8, GXSTR buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  std::u16string w = kvos::ToUtf16(utf8 ? utf8 : "");
  size_t n = w.size();
  if (n > static_cast<size_t>(size - 1)) {
    n = static_cast<size_t>(size - 1);
    if (n > 0 && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;
  }
  if (n) std::memcpy(buffer, w.data(), n * sizeof(GXCHAR));
  buffer[n] = 0;
}

GXSTR CloneToPool(GXPOOL* pool, const char* utf8) {
  std::u16string w = kvos::ToUtf16(utf8 ? utf8 : "");
  return gxCloneString(pool, w.c_str());
}

// The text of a node: the value of its first child when that child is text.
const char* TextOf(TiXmlNode* node) {
  if (!node) return nullptr;
  TiXmlNode* first = node->FirstChild();
  if (!first || !first->ToText()) return nullptr;
  return first->Value();
}

// The C runtime's decimal conversion of wide text: leading blanks, an
// optional sign, digits up to the first other character; 0 when none.
// Values beyond the 64-bit range saturate.
bool ParseDecimal(TiXmlNode* node, bool* negative, uint64_t* magnitude) {
  GXCHAR buf[128];
  if (!bcXML::GetText(node, buf, 128)) return false;
  const GXCHAR* p = buf;
  while (*p == u' ' || (*p >= u'\t' && *p <= u'\r')) ++p;
  *negative = false;
  if (*p == u'+' || *p == u'-') *negative = (*p++ == u'-');
  uint64_t v = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    uint64_t d = static_cast<uint64_t>(*p - u'0');
    v = (v > (UINT64_MAX - d) / 10) ? UINT64_MAX : v * 10 + d;
  }
  *magnitude = v;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// bcXMLDocument

bcXMLDocument::bcXMLDocument() : m_refs(1), m_doc(new TiXmlDocument()) {
  // Written only when it changes, so documents made on several threads do
  // not all write the process-wide setting.
  if (TiXmlBase::IsWhiteSpaceCondensed()) TiXmlBase::SetCondenseWhiteSpace(false);
}

bcXMLDocument::~bcXMLDocument() { delete m_doc; }

int32_t bcXMLDocument::AddRef() { return ++m_refs; }

int32_t bcXMLDocument::Release() {
  int32_t n = --m_refs;
  if (n == 0) delete this;
  return n;
}

TiXmlNode* bcXMLDocument::FirstChild() { return m_doc->FirstChild(); }

// A loaded document starts from a fresh library document, so nothing of the
// previous content (nor its byte-order-mark memory) survives a load.
void bcXMLDocument::Renew() {
  delete m_doc;
  m_doc = new TiXmlDocument();
}

BOOL bcXMLDocument::ParseBytes(const uint8_t* data, size_t n) {
  Renew();
  std::string text;
  if (!gxxml::DecodeXmlBytes(data, n, &text)) return 0;
  // The text is UTF-8 now (UTF-16 and declared encodings were converted):
  // bytes that are no UTF-8 were written in some other encoding nobody
  // declared (a Latin-1 editor under a copied UTF-8 declaration, or no
  // declaration at all), and their characters cannot be known. Such a file
  // is refused, as XML has it, rather than read with replacement characters
  // in its names and texts. The library also steps over a UTF-8 sequence by
  // its lead byte without looking at the bytes it skips (a sequence cut off
  // by the end would step over the terminator); zero bytes behind the
  // terminator keep any such step inside the buffer.
  if (!kvos::IsScalarUtf8(text)) {
    Renew();
    return 0;
  }
  if (!NestingFits(text)) {
    Renew();
    return 0;
  }
  text.append(8, '\0');
  m_doc->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (!m_doc->Error()) return 1;
  // A refused text leaves an empty document, never a half-parsed one.
  Renew();
  return 0;
}

BOOL bcXMLDocument::Load(GXCSTR path) {
  std::string bytes;
  if (!path || !gxxml::ReadWholeFile(path, &bytes)) {
    Renew();
    return 0;
  }
  return ParseBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

BOOL bcXMLDocument::LoadXML(const char* utf8) {
  if (!utf8) {
    Renew();
    return 0;
  }
  return ParseBytes(reinterpret_cast<const uint8_t*>(utf8), std::strlen(utf8));
}

BOOL bcXMLDocument::LoadFromFp(GXFILE fp) {
  std::string bytes;
  if (!fp || !gxxml::ReadWholeStream(fp, &bytes)) {
    Renew();
    return 0;
  }
  return ParseBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

BOOL bcXMLDocument::SaveFile(GXCSTR path) {
  if (!path) return 0;
  return gxxml::PrintToFile(*m_doc, path) ? 1 : 0;
}

BOOL bcXMLDocument::SaveFileFp(GXFILE fp) {
  if (!fp) return 0;
  return gxxml::PrintToStream(*m_doc, fp) ? 1 : 0;
}

TiXmlNode* bcXMLDocument::FindIndexed(TiXmlNode* node, GXCSTR name, int32_t n) {
  if (!node || !name || n < 0) return nullptr;
  std::string name8 = U8(name);
  for (TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) {
    if (EqualAsciiNoCase(c->Value(), name8) && n-- == 0) return c;
  }
  return nullptr;
}

TiXmlNode* bcXMLDocument::Find(TiXmlNode* node, GXCSTR name) { return FindIndexed(node, name, 0); }

TiXmlElement* bcXMLDocument::AddElement(TiXmlNode* node, GXCSTR name) {
  if (!node || !name || !*name) return nullptr;
  TiXmlNode* added = node->LinkEndChild(new TiXmlElement(U8(name)));
  return added ? added->ToElement() : nullptr;
}

TiXmlNode* bcXMLDocument::FindPath(GXCSTR path, BOOL create) {
  std::u16string_view p = View(path);
  if (!p.empty() && p.back() == u'\\') p.remove_suffix(1);
  if (p.empty()) return nullptr;
  TiXmlNode* node = m_doc;
  while (node) {
    size_t cut = p.find(u'\\');
    std::u16string name(p.substr(0, cut));
    // An empty name (two backslashes in a row) names nothing.
    if (name.empty()) return nullptr;
    TiXmlNode* next = Find(node, name.c_str());
    if (!next && create) next = AddElement(node, name.c_str());
    node = next;
    if (cut == std::u16string_view::npos) break;
    p.remove_prefix(cut + 1);
  }
  return node;
}

BOOL bcXMLDocument::AddText(GXCSTR path, GXCSTR text) {
  TiXmlNode* node = FindPath(path, TRUE);
  if (!node) return 0;
  std::string t = U8(text);
  for (TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) {
    if (c->ToText()) {
      c->SetValue(t);
      return 1;
    }
  }
  return node->LinkEndChild(new TiXmlText(t)) ? 1 : 0;
}

BOOL bcXMLDocument::RemoveSection(GXCSTR path) {
  TiXmlNode* node = FindPath(path, FALSE);
  if (!node || !node->Parent()) return 0;
  return node->Parent()->RemoveChild(node) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// bcXML

bcXML::bcXML() : m_doc(nullptr) {}

bcXML::~bcXML() { Hold(nullptr); }

bcXML::bcXML(const bcXML& other) : m_doc(nullptr) { *this = other; }

void bcXML::Hold(bcXMLDocument* doc) {
  if (doc) doc->AddRef();
  if (m_doc) m_doc->Release();
  m_doc = doc;
}

bcXML& bcXML::operator=(const bcXML& other) {
  Hold(other.m_doc);
  return *this;
}

bcXML& bcXML::operator=(const bcXML* other) {
  Hold(other ? other->m_doc : nullptr);
  return *this;
}

BOOL bcXML::CreateDoc() {
  if (m_doc) m_doc->Release();
  m_doc = new bcXMLDocument();
  return 1;
}

BOOL bcXML::Read(GXCSTR path) {
  CreateDoc();
  if (!path) return 0;
  static const char16_t kHttp[] = u"http://";
  bool http = true;
  for (int i = 0; i < 7; ++i) {
    GXCHAR c = path[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<GXCHAR>(c + 32);
    if (c != kHttp[i]) {
      http = false;
      break;
    }
  }
  if (!http) return m_doc->Load(path);
  GXCHAR temp[GX_MAX_PATH];
  if (!gxxml::Download(path, temp, GX_MAX_PATH)) return 0;
  BOOL ok = m_doc->Load(temp);
  gxxml::RemoveFile(temp);
  return ok;
}

BOOL bcXML::ReadFromMemory(const char* utf8) {
  CreateDoc();
  return m_doc->LoadXML(utf8);
}

BOOL bcXML::ReadFromFp(GXFILE fp) {
  CreateDoc();
  return m_doc->LoadFromFp(fp);
}

BOOL bcXML::Write(GXCSTR path) { return m_doc ? m_doc->SaveFile(path) : 0; }

BOOL bcXML::WriteFp(GXFILE fp) { return m_doc ? m_doc->SaveFileFp(fp) : 0; }

BOOL bcXML::AddText(GXCSTR path, GXCSTR text) {
  if (!m_doc) return 0;
  if (!text) return m_doc->RemoveSection(path);
  return m_doc->AddText(path, text);
}

BOOL bcXML::RemoveSection(GXCSTR path) { return m_doc ? m_doc->RemoveSection(path) : 0; }

BOOL bcXML::FindPath(GXCSTR path, bcXMLElement& out) {
  TiXmlNode* node = m_doc ? m_doc->FindPath(path, FALSE) : nullptr;
  out = node;
  return node ? 1 : 0;
}

TiXmlElement* bcXML::FindElementIndexed(GXCSTR name, int32_t n) {
  if (!m_doc || !name || n < 0) return nullptr;
  std::string name8 = U8(name);
  for (TiXmlElement* e = m_doc->Doc()->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (EqualNameNoCase(e->Value(), name8, name) && n-- == 0) return e;
  }
  return nullptr;
}

BOOL bcXML::FindElementIndexed(GXCSTR name, bcXMLElement& out, int32_t n) {
  TiXmlElement* e = FindElementIndexed(name, n);
  out = e;
  return e ? 1 : 0;
}

BOOL bcXML::FindElement(GXCSTR name, bcXMLElement& out) { return FindElementIndexed(name, out, 0); }

TiXmlElement* bcXML::FindElement(GXCSTR name) { return FindElementIndexed(name, 0); }

BOOL bcXML::GetRoot(bcXMLElement& out) {
  TiXmlNode* node = m_doc ? m_doc->FirstChild() : nullptr;
  out = node;
  return node ? 1 : 0;
}

BOOL bcXML::GetText(TiXmlNode* node, GXSTR buffer, int32_t size) {
  const char* text = TextOf(node);
  if (!text) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  CopyOut(text, buffer, size);
  return 1;
}

GXSTR bcXML::GetText(TiXmlNode* node, GXPOOL* pool) {
  const char* text = TextOf(node);
  return text ? CloneToPool(pool, text) : nullptr;
}

BOOL bcXML::SetText(TiXmlNode* node, GXCSTR text) {
  TiXmlNode* first = node ? node->FirstChild() : nullptr;
  if (!first || !first->ToText()) return 0;
  first->SetValue(U8(text));
  return 1;
}

BOOL bcXML::GetUInt(TiXmlNode* node, uint32_t* value) {
  bool neg;
  uint64_t m;
  if (!value || !ParseDecimal(node, &neg, &m)) return 0;
  // A negative text wraps as the runtime's conversion does; a value beyond
  // the 32-bit range saturates.
  uint32_t v = m > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(m);
  *value = neg ? 0u - v : v;
  return 1;
}

BOOL bcXML::GetLong(TiXmlNode* node, int32_t* value) {
  bool neg;
  uint64_t m;
  if (!value || !ParseDecimal(node, &neg, &m)) return 0;
  if (neg) *value = m >= 0x80000000ull ? INT32_MIN : -static_cast<int32_t>(m);
  else *value = m >= 0x7FFFFFFFull ? INT32_MAX : static_cast<int32_t>(m);
  return 1;
}

BOOL bcXML::GetUInt64(TiXmlNode* node, uint64_t* value) {
  bool neg;
  uint64_t m;
  if (!value || !ParseDecimal(node, &neg, &m)) return 0;
  *value = neg ? 0ull - m : m;
  return 1;
}

BOOL bcXML::GetTagText(TiXmlNode* node, GXSTR buffer, int32_t size) {
  if (!node || !node->ToElement()) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  CopyOut(node->Value(), buffer, size);
  return 1;
}

GXSTR bcXML::GetTagText(TiXmlNode* node, GXPOOL* pool) {
  if (!node || !node->ToElement()) return nullptr;
  return CloneToPool(pool, node->Value());
}

BOOL bcXML::GetAttrText(TiXmlNode* node, GXCSTR name, GXSTR buffer, int32_t size) {
  TiXmlElement* e = node ? node->ToElement() : nullptr;
  const char* v = (e && name) ? e->Attribute(U8(name).c_str()) : nullptr;
  if (!v) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  CopyOut(v, buffer, size);
  return 1;
}

BOOL bcXML::IsElementNamed(TiXmlNode* node, GXCSTR name) {
  if (!node || !node->ToElement() || !name) return 0;
  const char* value = node->Value();
  std::string name8 = U8(name);
  // The element's name takes part with at most 255 characters.
  if (std::strlen(value) > 255) {
    std::u16string v = kvos::ToUtf16(value);
    if (v.size() > 255) {
      v.resize(255);
      return gxCompareStrings(v.c_str(), name, TRUE) == 0 ? 1 : 0;
    }
  }
  return EqualNameNoCase(value, name8, name) ? 1 : 0;
}

TiXmlElement* bcXML::FindIndexed(TiXmlNode* node, GXCSTR name, int32_t n) {
  TiXmlElement* parent = node ? node->ToElement() : nullptr;
  if (!parent || !name || n < 0) return nullptr;
  std::string name8 = U8(name);
  for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (EqualNameNoCase(e->Value(), name8, name) && n-- == 0) return e;
  }
  return nullptr;
}

TiXmlElement* bcXML::Find(TiXmlNode* node, GXCSTR name) { return FindIndexed(node, name, 0); }

// ---------------------------------------------------------------------------
// bcXMLEnumChild

bcXMLEnumChild::bcXMLEnumChild() : m_root(nullptr), m_current(nullptr), m_atEnd(0), m_count(-1) {}

bcXMLEnumChild::~bcXMLEnumChild() = default;

void bcXMLEnumChild::Free() {
  m_root = nullptr;
  m_current = nullptr;
  m_atEnd = 0;
  m_count = -1;
}

BOOL bcXMLEnumChild::SetRoot(TiXmlNode* root) {
  Free();
  m_root = root;
  return root ? 1 : 0;
}

BOOL bcXMLEnumChild::ResetToStart() {
  m_current = nullptr;
  m_atEnd = 0;
  return 1;
}

BOOL bcXMLEnumChild::GetNextElement(TiXmlNode** out) {
  TiXmlNode* next = nullptr;
  if (m_root && !m_atEnd) next = m_current ? m_current->NextSibling() : m_root->FirstChild();
  if (!next) m_atEnd = 1;
  else m_current = next;
  if (out) *out = next;
  return next ? 1 : 0;
}

int32_t bcXMLEnumChild::GetChildCount() {
  if (m_count < 0) {
    m_count = 0;
    for (TiXmlNode* c = m_root ? m_root->FirstChild() : nullptr; c; c = c->NextSibling()) ++m_count;
  }
  return m_count;
}

// ---------------------------------------------------------------------------
// bcXMLElement

bcXMLElement::bcXMLElement() : m_node(nullptr), m_enum(nullptr), m_owned(nullptr) {}

bcXMLElement::bcXMLElement(GXCSTR name) : bcXMLElement() { Create(name); }

bcXMLElement::bcXMLElement(const bcXMLElement& other) : bcXMLElement() { *this = other; }

bcXMLElement::~bcXMLElement() {
  Free();
  delete m_owned;
}

void bcXMLElement::Free() {
  delete m_enum;
  m_enum = nullptr;
  m_node = nullptr;
}

bcXMLElement& bcXMLElement::operator=(TiXmlNode* node) {
  Free();
  m_node = node;
  return *this;
}

bcXMLElement& bcXMLElement::operator=(const bcXMLElement& other) {
  if (&other != this) *this = other.m_node;
  return *this;
}

bcXMLElement& bcXMLElement::operator=(const bcXMLElement* other) {
  if (other != this) *this = (other ? other->m_node : nullptr);
  return *this;
}

BOOL bcXMLElement::FindIndexed(GXCSTR name, bcXMLElement& out, int32_t n) {
  TiXmlElement* e = bcXML::FindIndexed(m_node, name, n);
  out = e;
  return e ? 1 : 0;
}

BOOL bcXMLElement::Find(GXCSTR name, bcXMLElement& out) { return FindIndexed(name, out, 0); }

bcXMLEnumChild* bcXMLElement::Enum() {
  if (!m_enum) {
    m_enum = new bcXMLEnumChild();
    m_enum->SetRoot(m_node);
  }
  return m_enum;
}

BOOL bcXMLElement::ResetChildren() {
  Enum()->ResetToStart();
  return 1;
}

BOOL bcXMLElement::GetNextChild(bcXMLElement& out) {
  TiXmlNode* next = nullptr;
  BOOL ok = Enum()->GetNextElement(&next);
  if (&out != this) out = next;
  return ok;
}

int32_t bcXMLElement::GetChildCount() { return Enum()->GetChildCount(); }

int32_t bcXMLElement::Create(GXCSTR name) {
  Free();
  delete m_owned;
  m_owned = nullptr;
  // An element without a name could not be written as XML.
  if (!name || !*name) return 0;
  m_owned = new TiXmlElement(U8(name));
  m_node = m_owned;
  return 0;
}

int32_t bcXMLElement::AddChild(const bcXMLElement& other) {
  if (m_node && other.m_node) m_node->InsertEndChild(*other.m_node);
  return 0;
}

int32_t bcXMLElement::AddChildText(GXCSTR name, GXCSTR text) {
  if (!m_node || !name || !*name) return 0;
  TiXmlElement* e = new TiXmlElement(U8(name));
  if (text) e->LinkEndChild(new TiXmlText(U8(text)));
  m_node->LinkEndChild(e);
  return 0;
}

int32_t bcXMLElement::AppendText(const char* utf8) {
  if (m_node) m_node->LinkEndChild(new TiXmlText(utf8));
  return 0;
}

int32_t bcXMLElement::AddText(GXCSTR text) { return AppendText(U8(text).c_str()); }

int32_t bcXMLElement::AddTextFormatted(GXCSTR format, ...) {
  GXCHAR buf[2048];
  va_list args;
  va_start(args, format);
  int32_t n = gxVsnprintf(buf, 2048, format, args);
  va_end(args);
  if (n < 0) return 0;
  return AppendText(U8(buf).c_str());
}

int32_t bcXMLElement::AddTextInt(int32_t value) { return AddTextFormatted(u"%d", value); }

int32_t bcXMLElement::AddTextHex(uint32_t value) { return AddTextFormatted(u"0x%X", value); }

int32_t bcXMLElement::AddTextUINT64(uint64_t value) { return AddTextFormatted(u"%I64u", value); }

int32_t bcXMLElement::AddTextDate(const GXDATE& date) {
  return AddTextFormatted(u"%d/%d/%d", date.year, date.month, date.day);
}

int32_t bcXMLElement::AddTextTime(const GXTIME& time) {
  return AddTextFormatted(u"%d:%02d:%02d", time.hour, time.minute, time.second);
}

BOOL bcXMLElement::AddAttrText(GXCSTR name, GXCSTR value) {
  TiXmlElement* e = m_node ? m_node->ToElement() : nullptr;
  if (!e || !name || !*name) return 0;
  e->SetAttribute(U8(name), U8(value));
  return 1;
}

BOOL bcXMLElement::AddAttrInt(GXCSTR name, int32_t value) {
  GXCHAR buf[128];
  gxSnprintf(buf, 128, u"%d", value);
  return AddAttrText(name, buf);
}
