// Items of content package manifests.
#include "bcbcc/package.h"

#include <new>

#include "bcbcc/bcsystem.h"
#include "gxmemman/pool.h"
#include "gxmemman/xml.h"
#include "kvos/utf.h"

// Reads typed values from the child elements of a manifest item and tests the resulting package
// item against an announcement query. SetData goes through the helpers, which leave a field alone
// when its element is absent or too long, so earlier values survive. The match methods then read
// those fields; in Match, a zero limit or year means that the test is skipped. The items can be
// kept in a bcLinkedList whose callback knows their real type.
bool bcManifestText(bcXMLElement& parent, GXCSTR name, size_t limit, std::u16string* out) {
  bcXMLElement e;
  if (!parent.Node() || !parent.Find(name, e)) return false;
  GXSTR text = e.GetText(static_cast<GXPOOL*>(nullptr));
  if (!text) return false;
  const size_t n = kvos::U16Len(text);
  // The limit leaves room for a terminator: 128 admits at most 127 characters. A longer text is
  // refused, not cut, and the allocated text is freed either way.
  const bool fits = n < limit;
  if (fits && out) out->assign(text, n);
  vmFree(text);
  return fits;
}

// Reads leading digits and stops at the first other character, so "12px" gives 12 and "abc" gives
// 0, both with success. Failure means that the text is absent or too long.
bool bcManifestUInt(bcXMLElement& parent, GXCSTR name, uint32_t* out) {
  std::u16string text;
  if (!bcManifestText(parent, name, 128, &text)) return false;
  uint64_t v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    // Clamping at every digit keeps the 64-bit product from overflowing: "4294967296" gives
    // 4294967295.
    v = std::min<uint64_t>(v * 10 + (c - u'0'), UINT32_MAX);
  }
  if (out) *out = uint32_t(v);
  return true;
}

bool bcManifestInt(bcXMLElement& parent, GXCSTR name, int32_t* out) {
  std::u16string text;
  if (!bcManifestText(parent, name, 128, &text)) return false;
  const bool negative = !text.empty() && text[0] == u'-';
  int64_t v = 0;
  for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') break;
    v = std::min<int64_t>(v * 10 + (c - u'0'), INT32_MAX);
  }
  // The clamp applies before the sign, so results run from -2147483647 to 2147483647.
  if (out) *out = int32_t(negative ? -v : v);
  return true;
}

namespace {

template <size_t N>
void SetText(bcXMLElement& item, GXCSTR name, size_t limit, GXCHAR (&field)[N]) {
  std::u16string text;
  // Here limit counts the characters allowed, hence the + 1. The second test keeps space in the
  // field for the closing zero.
  if (!bcManifestText(item, name, limit + 1, &text) || text.size() >= N) return;
  std::copy(text.begin(), text.end(), field);
  field[text.size()] = 0;
}

void SetTime(bcXMLElement& item, GXCSTR name, SYSTEMTIME* field) {
  std::u16string text;
  if (!bcManifestText(item, name, 31, &text)) return;
  // Parsed into a local first, so a failed parse leaves the field as it was.
  SYSTEMTIME t;
  if (bcSystem::ParseDateTime(text.c_str(), &t)) *field = t;
}

void SetNumber(bcXMLElement& item, GXCSTR name, uint32_t* field) {
  uint32_t v;
  if (bcManifestUInt(item, name, &v)) *field = v;
}

bool Same(GXCSTR a, GXCSTR b) { return std::u16string_view(a) == std::u16string_view(b); }

}  // namespace

bcPackageItem::bcPackageItem() = default;

void bcPackageItem::SetData(bcXMLElement& item) {
  if (!item.Node()) return;
  SetNumber(item, u"ID", &id_);
  SetText(item, u"FILENAME", 512, fileName_);
  SetText(item, u"BILLBOARD_TYPE", 31, type_);
  SetText(item, u"BILLBOARD_SUBTYPE", 31, subType_);
  SetTime(item, u"START_TIME", &start_);
  SetTime(item, u"END_TIME", &end_);
  SetNumber(item, u"START_DAY", &startDay_);
  SetNumber(item, u"END_DAY", &endDay_);
  SetNumber(item, u"START_ADVANCED", &startAdvanced_);
  SetNumber(item, u"END_ADVANCED", &endAdvanced_);
  SetNumber(item, u"PRODUCT_TYPE", &productType_);
  uint32_t close = 0;
  // Any nonzero number is stored as 1; without the element, the flag keeps its value.
  if (bcManifestUInt(item, u"HAS_CLOSE", &close)) hasClose_ = close ? 1 : 0;
  SetNumber(item, u"WIDTH", &width_);
  SetNumber(item, u"HEIGHT", &height_);
  SetNumber(item, u"ALT_INTERVAL", &altInterval_);
}

// Every test that applies must pass. Limits are inclusive: with days 3 to 7, day 7 matches and day
// 8 does not.
int32_t bcPackageItem::Match(const BCANNOUNCEMENTQUERY* q) const {
  if (!q || !Same(q->type, type_)) return 0;
  // An empty subtype on either side matches anything, whereas the type above must be equal.
  if (q->subtype[0] && subType_[0] && !Same(q->subtype, subType_)) return 0;
  SYSTEMTIME now;
  bcSystem::GetSystemTimeUTC(&now);
  if (start_.wYear && bcSystem::CompareSystemTimes(&now, &start_) < 0) return 0;
  if (end_.wYear && bcSystem::CompareSystemTimes(&now, &end_) > 0) return 0;
  if (startDay_ && q->dayNumber < startDay_) return 0;
  if (endDay_ && q->dayNumber > endDay_) return 0;
  if (q->productType && productType_ && q->productType != productType_) return 0;
  if (startAdvanced_ && q->advancedNumber < startAdvanced_) return 0;
  if (endAdvanced_ && q->advancedNumber > endAdvanced_) return 0;
  return 1;
}

// Stricter than the subtype test in Match: a null or empty subtype never matches.
int32_t bcPackageItem::MatchSubType(GXCSTR subtype) const {
  return subtype && subtype[0] && Same(subtype, subType_) ? 1 : 0;
}

// Unlike Match, this needs both times to be set and excludes the two end points.
int32_t bcPackageItem::MatchTime(const SYSTEMTIME* now) const {
  if (!now || !start_.wYear || !end_.wYear) return 0;
  return bcSystem::CompareSystemTimes(now, &start_) > 0 && bcSystem::CompareSystemTimes(now, &end_) < 0 ? 1 : 0;
}

// Applies one test alone, chosen by mode: 1 compares the subtype, 2 checks the time, and other
// modes match nothing.
int32_t bcPackageItem::ExclusiveMatch(int32_t mode, const BCANNOUNCEMENTQUERY* q, const SYSTEMTIME* now) const {
  if (mode == 1) return q ? MatchSubType(q->subtype) : 0;
  if (mode == 2) return MatchTime(now);
  return 0;
}

// The caller owns the list, which is null when allocation fails. Only bcPackageItem objects made
// with new may be added, because DeleteFunc casts the untyped pointer back to that type.
bcLinkedList* bcPackageItem::NewList() {
  auto* list = new (std::nothrow) bcLinkedList;
  if (list) list->SetDeleteFunc(DeleteFunc);
  return list;
}

void bcPackageItem::DeleteFunc(void* item) { delete static_cast<bcPackageItem*>(item); }
