// The XML of a property list read into one flat block of elements: a
// library of many thousand tracks holds a million elements, which a tree
// of separately allocated nodes takes seconds to build and free. Only what
// the library reader walks is kept: element names, their first attribute
// values, and the text that is an element's first child.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace itunes {

class PlistElement {
 public:
  const char* Value() const { return name_; }
  // The text when the element's first child is text (entities decoded,
  // white space condensed to single blanks and trimmed), else null.
  const char* GetText() const { return text_; }
  // The value of an attribute, or null.
  const char* Attribute(const char* name) const;
  // The first child element (of that name when one is given), or null.
  const PlistElement* FirstChildElement(const char* name = nullptr) const;
  // The next element of the same parent (of that name), or null.
  const PlistElement* NextSiblingElement(const char* name = nullptr) const;

 private:
  friend class PlistDocument;
  const char* name_ = nullptr;
  const char* text_ = nullptr;
  const char* attributes_ = nullptr;  // name, value, ... each zero-terminated, then an empty name
  const PlistElement* firstChild_ = nullptr;
  const PlistElement* next_ = nullptr;
};

class PlistDocument {
 public:
  // Reads UTF-8 XML. The elements read before a fault in the XML stay (as
  // far as they got); false then.
  bool Parse(const char* text, size_t size);
  const PlistElement* FirstChildElement(const char* name = nullptr) const;

 private:
  std::vector<PlistElement> elements_;
  std::string strings_;  // names, texts and attributes, each zero-terminated
  const PlistElement* first_ = nullptr;
};

}  // namespace itunes
