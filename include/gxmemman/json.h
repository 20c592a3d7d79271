// JSON classes.
//
// GXJsonI is a small reference-counted JSON value interface; GXJson is the
// handle callers keep on their stack; GXJsonString holds one text in wide
// and UTF-8 form. Member names are UTF-8 texts and are copied into the
// document; member values cross the interface as wide text. Names compare
// exactly (case matters).
//
// A document and every object made from it belong to one thread at a time:
// reference counts are not interlocked.
#pragma once

#include "gxmemman/gxbase.h"

// One text in wide and UTF-8 form. Either form may be held; a missing form
// is made from the other when first asked for and kept. Both forms are
// blocks of the global pool.
class GXAPI GXJsonString {
 public:
  GXJsonString();
  explicit GXJsonString(const char* utf8);
  explicit GXJsonString(GXCSTR wide);
  ~GXJsonString();
  GXJsonString(const GXJsonString&) = delete;
  GXJsonString& operator=(const GXJsonString&) = delete;

  // Frees both forms.
  void Clear();
  // Clear, then keep a copy of the text (nothing for null).
  void SetString(const char* utf8);
  void SetString(GXCSTR wide);

  // Clear; a zeroed buffer of n + 1 units, held as the UTF-8 (A) or wide
  // form and returned (null when it cannot be allocated).
  char* AllocStringA(uint32_t n);
  GXSTR AllocStringW(uint32_t n);
  GXSTR AllocString(uint32_t n);

  // The wide form; made from the UTF-8 form when only that is held; an
  // empty text when neither is held.
  GXCSTR GetStringW();
  GXCSTR GetString();
  // The UTF-8 form; made from the wide form when only that is held; an
  // empty text when neither is held.
  const char* GetStringA();

  // The decimal value at the start of the UTF-8 form when held, else of the
  // wide form, else 0 (leading blanks and a sign accepted; saturates at the
  // 32-bit limits).
  int32_t GetInt();

 private:
  GXSTR wide_;
  char* utf8_;
};

// The JSON value interface. The slot order of the operations is fixed.
//
// Objects returned by GetJsonObject, CreateJsonObject, GetJsonArray,
// CreateJsonArray and AddArrayObject come with a count of 1 and keep their
// root document alive until they are released.
class GXJsonI {
 public:
  // The count before the call.
  virtual int32_t AddRef() = 0;
  // The count before the call; the object is deleted when its count falls
  // to 0.
  virtual int32_t Release() = 0;
  // The member's value as wide text (held by out); null when the value is
  // not an object or has no such member.
  virtual GXCSTR GetValueStr(const char* name, GXJsonString* out) = 0;
  // With a text: the member becomes a string with that text (replaced, or
  // appended when missing), 1. With null: the member is removed when
  // present, 1. 0 when the value is not an object.
  virtual BOOL SetValueStr(const char* name, GXCSTR text) = 0;
  // An object for the member when it exists and is an object; else null.
  virtual GXJsonI* GetJsonObject(const char* name) = 0;
  // As GetJsonObject; a missing member is added with an empty object, and a
  // member of another kind gets an empty object as its value.
  virtual GXJsonI* CreateJsonObject(const char* name) = 0;
  // An object for the member when it exists and is an array; else null.
  virtual GXJsonI* GetJsonArray(const char* name) = 0;
  // As GetJsonArray; a missing member is added with an empty array, and a
  // member of another kind gets an empty array as its value.
  virtual GXJsonI* CreateJsonArray(const char* name) = 0;
  // The value must be an array: an empty object is appended and an object
  // for it returned; else null.
  virtual GXJsonI* AddArrayObject() = 0;
  // The value as compact JSON text (no blanks or line breaks), UTF-8.
  virtual const char* GetJsonStringA(GXJsonString* out) = 0;
  // The same as wide text.
  virtual GXCSTR GetJsonStringW(GXJsonString* out) = 0;
  virtual GXCSTR GetJsonString(GXJsonString* out) = 0;

 protected:
  ~GXJsonI() = default;
};

// The handle callers keep: holds one reference to a GXJsonI (or none) and
// gives it back when destroyed. The interface operations forward to the
// held object and give 0 or null when it holds none.
class GXAPI GXJson final : public GXJsonI {
 public:
  GXJson();
  // Takes the object over without a new reference.
  explicit GXJson(GXJsonI* held);
  ~GXJson();
  GXJson(const GXJson&) = delete;
  GXJson& operator=(const GXJson&) = delete;

  // Releases the held object and holds the given one (taken over without a
  // new reference). Always true.
  bool Set(GXJsonI* held);
  // True when an object was held and released; false when empty.
  bool Clear();
  // Holds a new root whose document is an empty object. Always true.
  bool Create();
  // Holds a new root parsed from the text; true when the whole text parsed
  // without error. On false the held root's content is undefined.
  bool Create(const char* utf8);
  // The same for length bytes that need no terminator (a zero byte inside
  // them is refused).
  bool Create(const char* utf8, size_t length);
  bool Create(GXCSTR wide);

  // The held object (no new reference), or null.
  GXJsonI* Get() const { return held_; }

  // True and the object for the member held by out; false when none.
  bool GetJsonObject(const char* name, GXJson* out);
  bool CreateJsonObject(const char* name, GXJson* out);

  int32_t AddRef() override;
  int32_t Release() override;
  GXCSTR GetValueStr(const char* name, GXJsonString* out) override;
  BOOL SetValueStr(const char* name, GXCSTR text) override;
  GXJsonI* GetJsonObject(const char* name) override;
  GXJsonI* CreateJsonObject(const char* name) override;
  GXJsonI* GetJsonArray(const char* name) override;
  GXJsonI* CreateJsonArray(const char* name) override;
  GXJsonI* AddArrayObject() override;
  const char* GetJsonStringA(GXJsonString* out) override;
  GXCSTR GetJsonStringW(GXJsonString* out) override;
  GXCSTR GetJsonString(GXJsonString* out) override;

 private:
  GXJsonI* held_;
};
