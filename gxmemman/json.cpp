// JSON classes over RapidJSON.
//
// A root GXJson_rj owns a RapidJSON document (with the document's own
// memory-pool allocator). An object made for a member or an array element
// holds a reference on its parent and finds its value again from the parent
// on every operation: RapidJSON moves member and element storage when an
// object or array grows and when a member is removed, so a pointer kept
// into the document would go stale and later writes through it would be
// lost.
#include "gxmemman/json.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "gxmemman/pool.h"
#include "kvos/utf.h"

namespace {

using rapidjson::Document;
using rapidjson::SizeType;
using rapidjson::Value;

// Nesting deeper than this is refused when parsing: the parser and the
// writer recurse once per level.
constexpr unsigned kMaxDepth = 512;

// Texts longer than RapidJSON's 32-bit sizes cannot be held.
constexpr size_t kMaxText = 0x7FFFFFF0u;

// Forwards the parser's events to the document, refusing nesting deeper
// than kMaxDepth and strings that are not scalar UTF-8.
struct DepthLimitedHandler {
  Document& doc;
  unsigned depth = 0;

  bool Null() { return doc.Null(); }
  bool Bool(bool b) { return doc.Bool(b); }
  bool Int(int i) { return doc.Int(i); }
  bool Uint(unsigned u) { return doc.Uint(u); }
  bool Int64(int64_t i) { return doc.Int64(i); }
  bool Uint64(uint64_t u) { return doc.Uint64(u); }
  bool Double(double d) { return doc.Double(d); }
  // Numbers come as their text and are converted here, correctly rounded
  // (the writer's shortest form then reads back to the same double).
  bool RawNumber(const char* s, SizeType n, bool) { return Number(std::string_view(s, n)); }
  bool String(const char* s, SizeType n, bool copy) { return kvos::IsScalarUtf8(std::string_view(s, n)) && doc.String(s, n, copy); }
  bool Key(const char* s, SizeType n, bool copy) { return kvos::IsScalarUtf8(std::string_view(s, n)) && doc.Key(s, n, copy); }
  bool Number(std::string_view t) {
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    if (t.find_first_of(".eE") == std::string_view::npos) {
      // Integers keep the narrowest kind that holds them; others become
      // doubles.
      if (t[0] == '-') {
        int64_t v = 0;
        const auto r = std::from_chars(b, e, v);
        if (r.ec == std::errc() && r.ptr == e) return v >= INT32_MIN ? doc.Int(static_cast<int>(v)) : doc.Int64(v);
      } else {
        uint64_t v = 0;
        const auto r = std::from_chars(b, e, v);
        if (r.ec == std::errc() && r.ptr == e)
          return v <= UINT32_MAX ? doc.Uint(static_cast<unsigned>(v)) : doc.Uint64(v);
      }
    }
    double d = 0;
    const auto r = std::from_chars(b, e, d);
    if (r.ptr != e) return false;
    if (r.ec == std::errc::result_out_of_range) {
      if (!Underflows(t)) return false;  // too large for a double
      d = t[0] == '-' ? -0.0 : 0.0;
    } else if (r.ec != std::errc()) {
      return false;
    }
    return doc.Double(d);
  }

  // True when the number's first significant digit lies below the units
  // (a value too small for a double reads as zero).
  static bool Underflows(std::string_view t) {
    size_t i = t[0] == '-' ? 1 : 0;
    int64_t position = 0;  // decimal exponent of the first significant digit + 1
    bool seen = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      if (t[i] != '0') seen = true;
      if (seen) ++position;
    }
    if (i < t.size() && t[i] == '.') {
      for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        if (seen) continue;
        if (t[i] != '0') seen = true;
        else --position;
      }
    }
    int64_t exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
      ++i;
      const bool negative = i < t.size() && t[i] == '-';
      if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
      for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
      }
      if (negative) exponent = -exponent;
    }
    return position + exponent <= 0;
  }

  bool StartObject() { return ++depth <= kMaxDepth && doc.StartObject(); }
  bool EndObject(SizeType n) {
    --depth;
    return doc.EndObject(n);
  }
  bool StartArray() { return ++depth <= kMaxDepth && doc.StartArray(); }
  bool EndArray(SizeType n) {
    --depth;
    return doc.EndArray(n);
  }
};

class GXJson_rj final : public GXJsonI {
 public:
  // A root holding an empty document (null value).
  static GXJson_rj* NewRoot() {
    Document* doc = new (std::nothrow) Document();
    if (!doc) return nullptr;
    GXJson_rj* root = new (std::nothrow) GXJson_rj(nullptr, doc);
    if (!root) delete doc;
    return root;
  }

  Document* document() { return document_; }

  int32_t AddRef() override {
    int32_t before = count_++;
    if (parent_) parent_->AddRef();
    return before;
  }

  int32_t Release() override {
    int32_t before = count_--;
    GXJson_rj* parent = parent_;
    if (count_ == 0) delete this;
    if (parent) parent->Release();
    return before;
  }

  GXCSTR GetValueStr(const char* name, GXJsonString* out) override {
    Value* obj = Resolve();
    if (!name || !out || !obj || !obj->IsObject()) return nullptr;
    Value::MemberIterator it = FindMember(*obj, name);
    if (it == obj->MemberEnd()) return nullptr;
    const Value& v = it->value;
    if (v.IsString()) {
      // The string's own bytes, up to its first zero byte.
      size_t n = strlen(v.GetString());
      char* buf = out->AllocStringA(static_cast<uint32_t>(n));
      if (!buf) return nullptr;
      memcpy(buf, v.GetString(), n);
      return out->GetStringW();
    }
    char text[256];
    text[0] = '\0';
    if (v.IsNull()) {
      snprintf(text, sizeof text, "null");
    } else if (v.IsBool()) {
      snprintf(text, sizeof text, "%s", v.GetBool() ? "true" : "false");
    } else if (v.IsInt()) {
      snprintf(text, sizeof text, "%d", v.GetInt());
    } else if (v.IsUint()) {
      snprintf(text, sizeof text, "%u", v.GetUint());
    } else if (v.IsInt64()) {
      snprintf(text, sizeof text, "%lld", static_cast<long long>(v.GetInt64()));
    } else if (v.IsUint64()) {
      snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(v.GetUint64()));
    } else if (v.IsNumber()) {
      snprintf(text, sizeof text, "%lf", v.GetDouble());
    }
    // Objects and arrays give an empty text.
    size_t n = strlen(text);
    char* buf = out->AllocStringA(static_cast<uint32_t>(n));
    if (!buf) return nullptr;
    memcpy(buf, text, n);
    return out->GetStringW();
  }

  BOOL SetValueStr(const char* name, GXCSTR text) override {
    Value* obj = Resolve();
    if (!name || !obj || !obj->IsObject()) return 0;
    Value::MemberIterator it = FindMember(*obj, name);
    if (!text) {
      // Removing moves the last member into the removed one's place.
      if (it != obj->MemberEnd()) obj->RemoveMember(it);
      return 1;
    }
    std::string utf8 = kvos::ToUtf8(std::u16string_view(text, kvos::U16Len(text)));
    if (utf8.size() > kMaxText) return 0;
    Document::AllocatorType& alloc = Alloc();
    Value str(utf8.data(), static_cast<SizeType>(utf8.size()), alloc);
    if (it != obj->MemberEnd()) {
      it->value = str;
    } else {
      Value key(name, static_cast<SizeType>(strlen(name)), alloc);
      obj->AddMember(key, str, alloc);
    }
    return 1;
  }

  GXJsonI* GetJsonObject(const char* name) override { return Member(name, false, false); }
  GXJsonI* CreateJsonObject(const char* name) override { return Member(name, false, true); }
  GXJsonI* GetJsonArray(const char* name) override { return Member(name, true, false); }
  GXJsonI* CreateJsonArray(const char* name) override { return Member(name, true, true); }

  GXJsonI* AddArrayObject() override {
    Value* arr = Resolve();
    if (!arr || !arr->IsArray()) return nullptr;
    SizeType index = arr->Size();
    Value obj(rapidjson::kObjectType);
    arr->PushBack(obj, Alloc());
    return NewChild(std::string(), index, true);
  }

  const char* GetJsonStringA(GXJsonString* out) override {
    if (!out) return nullptr;
    Value* v = Resolve();
    if (!v) return nullptr;
    rapidjson::StringBuffer sb(nullptr, 256);
    rapidjson::Writer<rapidjson::StringBuffer> writer(sb);
    if (!v->Accept(writer)) return nullptr;
    size_t n = sb.GetSize();
    if (n > kMaxText) return nullptr;
    char* buf = out->AllocStringA(static_cast<uint32_t>(n));
    if (!buf) return nullptr;
    memcpy(buf, sb.GetString(), n);
    return buf;
  }

  GXCSTR GetJsonStringW(GXJsonString* out) override {
    if (!GetJsonStringA(out)) return nullptr;
    return out->GetStringW();
  }

  GXCSTR GetJsonString(GXJsonString* out) override { return GetJsonStringW(out); }

 private:
  GXJson_rj(GXJson_rj* parent, Document* doc) : parent_(parent), document_(doc) {}
  ~GXJson_rj() { delete document_; }

  // The allocator of the root's document, which every value of the
  // document uses.
  Document::AllocatorType& Alloc() {
    GXJson_rj* p = this;
    while (p->parent_) p = p->parent_;
    return p->document_->GetAllocator();
  }

  static Value::MemberIterator FindMember(Value& obj, const char* name) {
    Value key(rapidjson::StringRef(name, static_cast<SizeType>(strlen(name))));
    return obj.FindMember(key);
  }

  // The value this object stands for, or null when it no longer exists
  // (its member was removed, or its parent's value changed kind).
  Value* Resolve() {
    if (!parent_) return document_;
    Value* pv = parent_->Resolve();
    if (!pv) return nullptr;
    if (isElement_) {
      if (!pv->IsArray() || index_ >= pv->Size()) return nullptr;
      return &(*pv)[index_];
    }
    if (!pv->IsObject()) return nullptr;
    Value key(rapidjson::StringRef(name_.data(), static_cast<SizeType>(name_.size())));
    Value::MemberIterator it = pv->FindMember(key);
    return it == pv->MemberEnd() ? nullptr : &it->value;
  }

  // Get or create an object (array false) or array (array true) member.
  GXJsonI* Member(const char* name, bool array, bool create) {
    Value* obj = Resolve();
    if (!name || !obj || !obj->IsObject()) return nullptr;
    size_t len = strlen(name);
    if (len > kMaxText) return nullptr;
    Value::MemberIterator it = FindMember(*obj, name);
    bool present = it != obj->MemberEnd();
    bool rightKind = present && (array ? it->value.IsArray() : it->value.IsObject());
    if (!rightKind) {
      if (!create) return nullptr;
      Value fresh(array ? rapidjson::kArrayType : rapidjson::kObjectType);
      if (present) {
        // A member of another kind takes the new value in place, so the
        // document never holds two members of one name.
        it->value = fresh;
      } else {
        Document::AllocatorType& alloc = Alloc();
        Value key(name, static_cast<SizeType>(len), alloc);
        obj->AddMember(key, fresh, alloc);
      }
    }
    return NewChild(std::string(name, len), 0, false);
  }

  GXJson_rj* NewChild(std::string name, SizeType index, bool element) {
    GXJson_rj* child = new (std::nothrow) GXJson_rj(this, nullptr);
    if (!child) return nullptr;
    child->name_ = std::move(name);
    child->index_ = index;
    child->isElement_ = element;
    AddRef();  // the child's reference on this object (and its parents)
    return child;
  }

  GXJson_rj* parent_;
  Document* document_;  // roots only
  // How a child finds its value in its parent's value: the member of this
  // name, or the element at this index.
  std::string name_;
  SizeType index_ = 0;
  bool isElement_ = false;
  int32_t count_ = 1;
};

}  // namespace

// ---------------------------------------------------------------- GXJson

GXJson::GXJson() : held_(nullptr) {}
GXJson::GXJson(GXJsonI* held) : held_(held) {}
GXJson::~GXJson() { Clear(); }

bool GXJson::Set(GXJsonI* held) {
  Clear();
  held_ = held;
  return true;
}

bool GXJson::Clear() {
  if (!held_) return false;
  GXJsonI* h = held_;
  held_ = nullptr;
  h->Release();
  return true;
}

bool GXJson::Create() {
  Clear();
  GXJson_rj* root = GXJson_rj::NewRoot();
  if (!root) return false;
  root->document()->SetObject();
  held_ = root;
  return true;
}

bool GXJson::Create(const char* utf8) { return Create(utf8, utf8 ? strlen(utf8) : 0); }

bool GXJson::Create(const char* utf8, size_t length) {
  Clear();
  GXJson_rj* root = GXJson_rj::NewRoot();
  if (!root) return false;
  held_ = root;
  if (!utf8 || length > kMaxText) return false;
  bool ok = false;
  auto parse = [utf8, length, &ok](Document& doc) {
    DepthLimitedHandler handler{doc};
    rapidjson::Reader reader;
    // The stream answers 0 at its end, so a sequence cut off by the end
    // is refused without reading past it; numbers are handed over as text
    // (see DepthLimitedHandler::Number).
    rapidjson::MemoryStream in(utf8, length);
    ok = !reader.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag>(in, handler)
              .IsError();
    // A zero byte ends the parser's text early: the rest is refused too.
    if (ok && in.Tell() != length) ok = false;
    return ok;
  };
  root->document()->Populate(parse);
  return ok;
}

bool GXJson::Create(GXCSTR wide) {
  if (!wide) {
    return Create(static_cast<const char*>(nullptr));
  }
  std::string utf8 = kvos::ToUtf8(std::u16string_view(wide, kvos::U16Len(wide)));
  return Create(utf8.c_str());
}

bool GXJson::GetJsonObject(const char* name, GXJson* out) {
  GXJsonI* obj = GetJsonObject(name);
  if (!obj || !out) {
    if (obj) obj->Release();
    return false;
  }
  out->Set(obj);
  return true;
}

bool GXJson::CreateJsonObject(const char* name, GXJson* out) {
  GXJsonI* obj = CreateJsonObject(name);
  if (!obj || !out) {
    if (obj) obj->Release();
    return false;
  }
  out->Set(obj);
  return true;
}

int32_t GXJson::AddRef() { return held_ ? held_->AddRef() : 0; }
int32_t GXJson::Release() { return held_ ? held_->Release() : 0; }
GXCSTR GXJson::GetValueStr(const char* name, GXJsonString* out) {
  return held_ ? held_->GetValueStr(name, out) : nullptr;
}
BOOL GXJson::SetValueStr(const char* name, GXCSTR text) {
  return held_ ? held_->SetValueStr(name, text) : 0;
}
GXJsonI* GXJson::GetJsonObject(const char* name) {
  return held_ ? held_->GetJsonObject(name) : nullptr;
}
GXJsonI* GXJson::CreateJsonObject(const char* name) {
  return held_ ? held_->CreateJsonObject(name) : nullptr;
}
GXJsonI* GXJson::GetJsonArray(const char* name) {
  return held_ ? held_->GetJsonArray(name) : nullptr;
}
GXJsonI* GXJson::CreateJsonArray(const char* name) {
  return held_ ? held_->CreateJsonArray(name) : nullptr;
}
GXJsonI* GXJson::AddArrayObject() { return held_ ? held_->AddArrayObject() : nullptr; }
const char* GXJson::GetJsonStringA(GXJsonString* out) {
  return held_ ? held_->GetJsonStringA(out) : nullptr;
}
GXCSTR GXJson::GetJsonStringW(GXJsonString* out) {
  return held_ ? held_->GetJsonStringW(out) : nullptr;
}
GXCSTR GXJson::GetJsonString(GXJsonString* out) {
  return held_ ? held_->GetJsonString(out) : nullptr;
}
