/*
 * Moves texts and variant values between the program's own types and sd-bus messages, checking
 * sizes and encoding on the way in. The writer and the reader mirror each other: the content
 * signature chosen when a value is appended picks the branch that fills the value again. Results
 * are 0 or more for success and a negative errno for failure, and a failed read can leave the
 * message partly consumed.
 */
#include "pmbus.h"

#include <cerrno>

#include "kvos/utf.h"

namespace pm {

std::string pmUtf8(const std::u16string& text) { return kvos::ToUtf8(text); }

int pmReadText(sd_bus_message* m, std::u16string* text) {
  const char* s = nullptr;
  const int r = sd_bus_message_read_basic(m, 's', &s);
  // sd-bus returns 0 when the message or container has nothing left; that becomes -ENXIO, so a
  // missing text is an error here.
  if (r <= 0) return r < 0 ? r : -ENXIO;
  const std::string_view v(s ? s : "");
  // One UTF-16 unit takes at most 3 bytes of UTF-8, so 4096 units fit in 12288 bytes. Longer input
  // is refused before it is converted; the exact count in units is checked afterwards.
  if (v.size() > kPmMaxText * 3) return -EMSGSIZE;
  if (!kvos::IsScalarUtf8(v)) return -EINVAL;
  *text = kvos::ToUtf16(v);
  if (text->size() > kPmMaxText) return -EMSGSIZE;
  return 0;
}

int pmAppendVariant(sd_bus_message* m, const PMVARIANT& value) {
  int r = 0;
  switch (value.vt) {
    case PM_VT_ARRAY | PM_VT_UI1:
      if ((r = sd_bus_message_open_container(m, 'v', "ay")) < 0) return r;
      if ((r = sd_bus_message_append_array(m, 'y', value.bytes.data(), value.bytes.size())) < 0) return r;
      break;
    case PM_VT_ARRAY | PM_VT_I4:
      if ((r = sd_bus_message_open_container(m, 'v', "ai")) < 0) return r;
      // The length is in bytes, not elements: 3 numbers give 12.
      if ((r = sd_bus_message_append_array(m, 'i', value.ints.data(), value.ints.size() * sizeof(int32_t))) < 0)
        return r;
      break;
    case PM_VT_ARRAY | PM_VT_BSTR:
      if ((r = sd_bus_message_open_container(m, 'v', "as")) < 0) return r;
      if ((r = sd_bus_message_open_container(m, 'a', "s")) < 0) return r;
      for (const std::u16string& t : value.texts)
        if ((r = sd_bus_message_append_basic(m, 's', pmUtf8(t).c_str())) < 0) return r;
      if ((r = sd_bus_message_close_container(m)) < 0) return r;
      break;
    default: {
      // An empty value, and any other type the same way (the receiver
      // refuses it where a type is required).
      if ((r = sd_bus_message_open_container(m, 'v', "q")) < 0) return r;
      // A type that has no branch above keeps its nonzero number, which pmReadVariant turns into
      // PM_VT_UNKNOWN.
      const uint16_t vt = value.vt == PM_VT_EMPTY ? 0 : value.vt;
      if ((r = sd_bus_message_append_basic(m, 'q', &vt)) < 0) return r;
      break;
    }
  }
  return sd_bus_message_close_container(m);
}

int pmReadVariant(sd_bus_message* m, PMVARIANT* value) {
  *value = PMVARIANT{};
  char type = 0;
  const char* contents = nullptr;
  int r = sd_bus_message_peek_type(m, &type, &contents);
  if (r <= 0) return r < 0 ? r : -ENXIO;
  if (type != 'v' || !contents) return -EINVAL;
  const std::string inner(contents);
  if ((r = sd_bus_message_enter_container(m, 'v', contents)) < 0) return r;
  if (inner == "ay") {
    const void* p = nullptr;
    size_t n = 0;
    if ((r = sd_bus_message_read_array(m, 'y', &p, &n)) < 0) return r;
    if (n > kPmMaxData) return -EMSGSIZE;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    value->bytes.assign(b, b + n);
    value->vt = PM_VT_ARRAY | PM_VT_UI1;
  } else if (inner == "ai") {
    const void* p = nullptr;
    size_t n = 0;
    if ((r = sd_bus_message_read_array(m, 'i', &p, &n)) < 0) return r;
    // n counts bytes here too, so the limit lets through 4194304 numbers.
    if (n > kPmMaxData) return -EMSGSIZE;
    const int32_t* v = static_cast<const int32_t*>(p);
    value->ints.assign(v, v + n / sizeof(int32_t));
    value->vt = PM_VT_ARRAY | PM_VT_I4;
  } else if (inner == "as") {
    if ((r = sd_bus_message_enter_container(m, 'a', "s")) < 0) return r;
    for (;;) {
      r = sd_bus_message_at_end(m, 0);
      if (r < 0) return r;
      if (r > 0) break;
      // Checked before the next text is read: the 65th text ends the read with -EMSGSIZE.
      if (value->texts.size() >= kPmMaxListTexts) return -EMSGSIZE;
      std::u16string t;
      if ((r = pmReadText(m, &t)) < 0) return r;
      value->texts.push_back(std::move(t));
    }
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    value->vt = PM_VT_ARRAY | PM_VT_BSTR;
  } else if (inner == "q") {
    uint16_t vt = 0;
    if ((r = sd_bus_message_read_basic(m, 'q', &vt)) < 0) return r;
    value->vt = vt == 0 ? uint16_t(PM_VT_EMPTY) : PM_VT_UNKNOWN;
  } else {
    if ((r = sd_bus_message_skip(m, contents)) < 0) return r;
    value->vt = PM_VT_UNKNOWN;
  }
  // sd-bus refuses to leave a container that still has unread content, so a new branch above must
  // consume all of its own.
  return sd_bus_message_exit_container(m);
}

}  // namespace pm
