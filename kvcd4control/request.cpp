// Request documents: what a level-5 application object collects for one
// Open or Print, saved as the control file the designer reads ("-@:").
#include <tinyxml.h>
#include <unistd.h>

#include <fcntl.h>

#include "kvcd4control/control.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace {

// Splits at each backslash: A\B gives "A" and "B". Empty parts are kept, so an empty path gives
// one empty name, which FindPath then refuses to create.
std::vector<std::string> SplitPath(const std::u16string& path) {
  std::vector<std::string> names;
  std::u16string part;
  for (char16_t c : path) {
    if (c == u'\\') {
      names.push_back(kvos::ToUtf8(part));
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  names.push_back(kvos::ToUtf8(part));
  return names;
}

TiXmlText* TextChild(TiXmlElement* e) {
  for (TiXmlNode* n = e->FirstChild(); n; n = n->NextSibling())
    if (TiXmlText* t = n->ToText()) return t;
  return nullptr;
}

}  // namespace

CRequestXml::CRequestXml() = default;
CRequestXml::~CRequestXml() { delete doc_; }

void CRequestXml::EnsureDocument() {
  if (!doc_) {
    // This setting is static in TinyXML and so holds for the whole process: runs of blanks in
    // parsed text are kept.
    TiXmlBase::SetCondenseWhiteSpace(false);
    doc_ = new TiXmlDocument();
  }
  if (!doc_->RootElement()) {
    // InsertEndChild stores a copy, so the local element may go out of scope.
    TiXmlElement root("Korvaline-Control");
    root.InsertEndChild(TiXmlElement("TempFile"));
    doc_->InsertEndChild(root);
  }
}

TiXmlElement* CRequestXml::FindPath(const std::u16string& path, bool create) {
  // Paths of 510 or more 16-bit units are refused.
  if (path.size() + 2 >= 512) return nullptr;
  if (create) EnsureDocument();
  if (!doc_ || !doc_->RootElement()) return nullptr;
  TiXmlElement* at = doc_->RootElement();
  // Names are looked up from below the root, so the root's own name is not part of a path. Of
  // several children with one name the first is taken.
  for (const std::string& name : SplitPath(path)) {
    TiXmlElement* next = at->FirstChildElement(name.c_str());
    if (!next) {
      // A name the XML library could not write back is no element.
      if (!create || name.empty()) return nullptr;
      // The returned node is the copy inside the tree; the walk must go on from that one, not from
      // the temporary.
      next = at->InsertEndChild(TiXmlElement(name.c_str()))->ToElement();
    }
    at = next;
  }
  return at;
}

// A null value removes the text instead of setting it, and then no missing elements are created.
// Removing a text that is not there returns false.
bool CRequestXml::SetValue(const std::u16string& path, const char16_t* value) {
  TiXmlElement* e = FindPath(path, value != nullptr);
  if (!e) return false;
  TiXmlText* text = TextChild(e);
  if (text) {
    if (value) {
      text->SetValue(kvos::ToUtf8(value).c_str());
      return true;
    }
    e->RemoveChild(text);
    // Elements left without children go, up to the root.
    TiXmlElement* root = doc_->RootElement();
    // With text only in A\B, removing it deletes B and then A; an A with another child stays. The
    // parent is fetched first because RemoveChild deletes e.
    while (e != root && !e->FirstChild()) {
      TiXmlNode* parent = e->Parent();
      parent->RemoveChild(e);
      e = parent->ToElement();
      if (!e) break;
    }
    return true;
  }
  if (!value) return false;
  TiXmlText t(kvos::ToUtf8(value).c_str());
  e->InsertEndChild(t);
  return true;
}

BStr CRequestXml::GetValue(const std::u16string& path) {
  TiXmlElement* e = FindPath(path, false);
  if (!e) return std::nullopt;
  TiXmlText* t = TextChild(e);
  if (!t) return std::nullopt;
  return kvos::ToUtf16(t->Value());
}

std::string CRequestXml::Text() {
  if (!doc_ || !doc_->RootElement()) return std::string();
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  doc_->Accept(&printer);
  return printer.CStr();
}

bool CRequestXml::Save(const std::string& file) {
  const std::string text = Text();
  // Checked before the open, whose O_TRUNC would otherwise empty the file with nothing to put in
  // it.
  if (text.empty()) return false;
  // O_CREAT is not passed here, unlike in the playlist export.
  const int fd = kvos::OpenRegularFile(file, O_WRONLY | O_TRUNC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool ok = kvos::WriteAll(fd, text.data(), text.size());
  return ::close(fd) == 0 && ok;
}

void CRequestXml::Reset() {
  delete doc_;
  doc_ = nullptr;
}
