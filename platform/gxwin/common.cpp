// Small helpers shared by the parts of the window library.
#include "internal.h"

#include "kvos/trace.h"
#include "kvos/utf.h"

namespace gxw {

// Compares and folds names, loads resource texts and copies text into caller buffers. Folding
// touches only A to Z, so other letters must match exactly.
static char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

FoldedName::FoldedName(std::u16string_view s) {
  // Names up to kShort units are folded into the object's own array; longer ones go into a string.
  if (s.size() > kShort) {
    long_ = FoldName(s);
    return;
  }
  for (size_t i = 0; i < s.size(); ++i) short_[i] = Fold(s[i]);
  size_ = s.size();
}

std::u16string FoldName(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r) c = Fold(c);
  return r;
}

std::u16string LoadStr(HINSTANCE module, uint32_t id) {
  char16_t buf[4096];
  int32_t n = gxLoadString(module, id, buf, 4096);
  return std::u16string(buf, static_cast<size_t>(n));
}

std::u16string TextArg(const char16_t* textOrId) {
  if (!textOrId) return std::u16string();
  if (GXIS_INTRESOURCE(textOrId)) return LoadStr(nullptr, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(textOrId)));
  return std::u16string(textOrId);
}

void TraceLine(const std::string& line) {
  if (kvos::TraceOn()) kvos::Trace(line);
}

int32_t CopyOut(std::u16string_view text, char16_t* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  size_t n = text.size();
  // The size includes the terminating null, so "abcdef" into 4 units becomes "abc" and the answer
  // is 3. Text that does not fit is cut without any other sign.
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

}  // namespace gxw
