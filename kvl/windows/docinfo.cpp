// Section 27: the information text. The program that wrote the document and
// its merge source with the fields and where they are used, as XML,
// compressed into the document stream. Programs that cannot read a body
// learn from it what a document needs.
//
// The XML is built and serialised in memory: nothing of it, and in
// particular no part of a merge source's connection text, ever goes to a
// temporary file, and the connection text is written without its user
// name and password values.
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "data/merge.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "gxmemman/compress.h"
#include "gxmemman/fileops.h"
#include "gxmemman/module.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxmemman/xml.h"
#include "gxwin/gxwin.h"
#include "store/docfile.h"
#include "windows/docstore.h"

namespace {

constexpr uint32_t kProductName = 900;
constexpr uint32_t kProgramId = 930;
enum : uint16_t { kUsedInText = 1, kUsedInEffect = 2, kUsedInCircular = 4, kUsedInPicture = 8 };

std::u16string LoadText(uint32_t id) {
  GXCHAR buffer[256] = {};
  gxLoadString(nullptr, id, buffer, 256);
  return buffer;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Letters folded to upper case and blanks dropped, so that "User ID",
// "user  id" and "USERID" compare alike.
std::u16string FoldKey(const std::u16string& s, size_t from, size_t to) {
  std::u16string key;
  for (size_t i = from; i < to; ++i) {
    char16_t c = s[i];
    if (IsBlank(c)) continue;
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    key += c;
  }
  return key;
}

bool IsCredentialKey(const std::u16string& key) {
  static const char16_t* const kKeys[] = {u"UID", u"PWD", u"USERID", u"PASSWORD", u"USER", u"USERNAME"};
  for (const char16_t* k : kKeys)
    if (key == k) return true;
  return false;
}

// The end of the value that starts at `at` (blanks before it already
// skipped): a value in braces runs to its closing brace ("}}" stands for
// one brace inside it), a value in single or double quotes to its closing
// quote (a doubled quote stands for one), and either may hold ';'. The
// plain rest of the value runs to the next ';'.
size_t ValueEnd(const std::u16string& s, size_t at) {
  size_t i = at;
  if (i < s.size() && (s[i] == u'{' || s[i] == u'"' || s[i] == u'\'')) {
    const char16_t close = s[i] == u'{' ? u'}' : s[i];
    ++i;
    while (i < s.size()) {
      if (s[i] == close) {
        if (i + 1 < s.size() && s[i + 1] == close) {
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      ++i;
    }
  }
  while (i < s.size() && s[i] != u';') ++i;
  return i;
}

// The run records of a paragraph: merge fields name their field index.
void MarkParagraph(const PARAGRAPHSTR* p, std::vector<uint16_t>& usage) {
  if (!p || !p->text) return;
  const GXCHAR* t = p->text;
  const int32_t n = p->length;
  for (int32_t i = 0; i < n;) {
    const GXCHAR c = t[i];
    if (c == 1) {
      i += 5;
    } else if (c == 2) {
      i += 6;
    } else if (c == 3 && i + 1 < n) {
      const int32_t span = 6 + t[i + 1];
      if (i + 7 < n && t[i + 2] == 0 && t[i + 7] < usage.size()) usage[t[i + 7]] |= kUsedInText;
      i += span;
    } else {
      ++i;
    }
  }
}

void MarkStore(const TEXTSTORESTR* store, std::vector<uint16_t>& usage) {
  if (!store) return;
  for (PARAGRAPHSTR* p = store->first; p; p = p->next) MarkParagraph(p, usage);
}

void MarkObjects(DOCUMENTSTR* d, OBJECTSTR* first, std::vector<uint16_t>& usage) {
  for (OBJECTSTR* o = first; o; o = o->next) {
    switch (o->type) {
      case OBJ_TEXTFRAME: MarkStore(static_cast<TEXTFRAMESTR*>(o)->store, usage); break;
      case OBJ_GROUP: MarkObjects(d, static_cast<GROUPSTR*>(o)->firstMember, usage); break;
      case OBJ_PICTURE: {
        const GXCHAR* bound = static_cast<PICTURESTR*>(o)->mergeName;
        if (!bound) break;
        const std::u16string text = bound;
        const size_t open = text.rfind(u'{');
        const size_t close = text.find(u'}', open == std::u16string::npos ? 0 : open);
        if (open == std::u16string::npos || close == std::u16string::npos || close + 1 != text.size()) break;
        const std::u16string name = text.substr(open + 1, close - open - 1);
        for (int32_t f = 0; f < d->fieldCount && d->fieldTitles; ++f)
          if (d->fieldTitles[f] && gxCompareStrings(d->fieldTitles[f], name.c_str(), TRUE) == 0) {
            usage[static_cast<size_t>(f)] |= kUsedInPicture;
            break;
          }
        break;
      }
      default: break;
    }
  }
}

bool FillXml(bcXML& xml, LAYOUTSETSTR* set) {
  // The program file's version, when the program carries a version record.
  GXCHAR version[64];
  if (gxGetProgramVersionText(version, 64)) xml.AddText(u"Korvaline\\Program\\Version", version);
  xml.AddText(u"Korvaline\\Program\\Name", LoadText(kProductName).c_str());
  xml.AddText(u"Korvaline\\Program\\UUID", LoadText(kProgramId).c_str());
  xml.AddText(u"Korvaline\\Program\\VarCode", u"");
  DOCUMENTSTR* d = set ? set->document : nullptr;
  if (!d || !d->mergeSourceName || !d->mergeSourceName[0] || d->mergeDriver == 0) return true;
  GXCHAR* source = docStripCredentials(d->mergeSourceName);
  if (!source) return false;
  xml.AddText(u"Korvaline\\Document\\Merge\\File", source);
  vmFree(source);
  const GXCHAR* type = nullptr;
  switch (d->mergeDriver) {
    case 3: type = u"CSV"; break;
    case 4: type = u"TAB"; break;
    case 5: type = u"DBASE"; break;
    case 69:
    case 70: type = u"ODBC"; break;
    default: break;
  }
  if (d->mergeDriver == 3 && (d->flags & DOCF_FIELD_NAMES))
    xml.AddText(u"Korvaline\\Document\\Merge\\FileHasFieldNames", u"YES");
  if (type) xml.AddText(u"Korvaline\\Document\\Merge\\Type", type);
  // The default list stands in until the source's list is read: it is not
  // the source's fields.
  const int32_t count = d->fieldCount > 0 && !mrgHasDefaultFieldList(d) ? d->fieldCount : 0;
  std::vector<uint16_t> usage(static_cast<size_t>(count), 0);
  for (int32_t p = 0; p < d->pageCount && d->pages; ++p) MarkObjects(d, d->pages[p].firstObject, usage);
  bcXMLElement merge;
  if (!xml.FindPath(u"Korvaline\\Document\\Merge", merge)) return false;
  for (int32_t f = 0; f < count; ++f) {
    bcXMLElement field;
    field.Create(u"Field");
    if (!field.Node()) return false;
    const std::string index = std::to_string(f);
    field.AddChildText(u"Index", std::u16string(index.begin(), index.end()).c_str());
    field.AddChildText(u"Name", d->fieldNames && d->fieldNames[f] ? d->fieldNames[f] : u"");
    field.AddChildText(u"Title", d->fieldTitles && d->fieldTitles[f] ? d->fieldTitles[f] : u"");
    const uint16_t u = usage[static_cast<size_t>(f)];
    const std::pair<uint16_t, const GXCHAR*> marks[] = {{kUsedInText, u"UsedInText"},
                                                        {kUsedInEffect, u"UsedInTextEffect"},
                                                        {kUsedInCircular, u"UsedInCircularText"},
                                                        {kUsedInPicture, u"UsedInPicture"}};
    for (const auto& m : marks)
      if (u & m.first) {
        bcXMLElement e;
        e.Create(m.second);
        field.AddChild(e);
      }
    merge.AddChild(field);
  }
  return true;
}

}  // namespace

GXCHAR* docStripCredentials(const GXCHAR* source) {
  if (!source) return nullptr;
  // A connection string is a list of key=value pairs separated by ';'.
  // Keys compare without regard to case or blanks; the key of a user name
  // or password stays with its '=', its value goes.
  const std::u16string in = source;
  std::u16string out;
  size_t i = 0;
  while (i < in.size()) {
    size_t eq = i;
    while (eq < in.size() && in[eq] != u'=' && in[eq] != u';') ++eq;
    if (eq >= in.size() || in[eq] == u';') {
      // No value: the text up to and with the separator stays as it is.
      const size_t next = eq < in.size() ? eq + 1 : eq;
      out.append(in, i, next - i);
      i = next;
      continue;
    }
    size_t v = eq + 1;
    while (v < in.size() && IsBlank(in[v])) ++v;
    const size_t end = ValueEnd(in, v);
    if (IsCredentialKey(FoldKey(in, i, eq)))
      out.append(in, i, eq + 1 - i);
    else
      out.append(in, i, end - i);
    i = end;
    if (i < in.size()) out += in[i++];  // the ';'
  }
  auto* copy = static_cast<GXCHAR*>(vmAlloc(static_cast<uint32_t>(out.size() + 1) * sizeof(GXCHAR), 1));
  if (!copy) return nullptr;
  std::memcpy(copy, out.data(), out.size() * sizeof(GXCHAR));
  return copy;
}

uint32_t docWriteInfoXml(GXFILE stream, LAYOUTSETSTR* set) {
  if (!stream) return 0;
  bcXML xml;
  if (!xml.CreateDoc() || !FillXml(xml, set)) return 0;
  GXFILE text = gxOpen(nullptr, "wm");
  if (!text) return 0;
  uint32_t result = 0;
  if (xml.WriteFp(text)) {
    const int64_t length = gxTell64(text);
    const int64_t start = gxTell64(stream);
    GXFILE packed = gxCreateCompressed(stream, 4096);
    bool ok = packed && length >= 0 && gxSeek(text, 0, SEEK_SET) == 0 &&
              gxCopyFile(text, packed, static_cast<uint64_t>(length));
    if (packed && gxClose(packed) != 0) ok = false;
    const int64_t end = gxTell64(stream);
    if (ok && start >= 0 && end > start) result = static_cast<uint32_t>(end - start);
  }
  gxClose(text);
  return result;
}
