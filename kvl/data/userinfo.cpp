// The User Information dialog and the sender address it composes.
#include "data/userinfo.h"

#include <cstdlib>
#include <string>

#include "data/datares.h"
#include "gxmemman/strings.h"

namespace {

// Moves the user information between the settings store and the dialog's items, and builds a
// sender address from it. Three resource lists, loaded once and indexed by item, supply each
// item's settings key, default text and capacity. The dialog function fills the items, remembers
// their texts, runs the box, and saves if it was confirmed. The open documents are told through a
// command to the frame window.
constexpr GXCHAR kSection[] = u"UserInfo";
constexpr GXCHAR kEnvelope[] = u"ENVELOPE";
constexpr GXCHAR kFrom[] = u"FROM";

struct Lists {
  const GXCHAR* const* keys = nullptr;
  const GXCHAR* const* names = nullptr;
  const GXCHAR* const* capacities = nullptr;
  int32_t keyCount = 0, nameCount = 0, capacityCount = 0;
  // Each list must cover all items, since the callers index the three with the same i and do no
  // further check.
  bool Loaded() const {
    return keys && names && capacities && keyCount >= MRG_USERINFO_ITEMS && nameCount >= MRG_USERINFO_ITEMS &&
           capacityCount >= MRG_USERINFO_ITEMS;
  }
};

const Lists& UserInfoLists() {
  // Loaded on first use and kept for the life of the process, a failed load included.
  static const Lists lists = [] {
    Lists l;
    HINSTANCE module = dataResourceModule();
    l.keys = gxLoadStringArray(module, 2020, &l.keyCount);
    l.names = gxLoadStringArray(module, 2021, &l.nameCount);
    l.capacities = gxLoadStringArray(module, 2022, &l.capacityCount);
    return l;
  }();
  return lists;
}

// The capacity of item i (its entry of list 2022, read as a decimal
// number), kept between 1 and 1,000 characters.
int32_t Capacity(const Lists& l, int32_t i) {
  int32_t v = 0;
  // The bound on v stops the loop before it can overflow: v is at most 999,999 on leaving. A null
  // entry or one without leading digits gives 0, which becomes 1.
  for (const GXCHAR* c = l.capacities[i]; c && *c >= u'0' && *c <= u'9' && v < 100000; ++c) v = v * 10 + (*c - u'0');
  return v < 1 ? 1 : v > 1000 ? 1000 : v;
}

std::u16string Text(const GXGENDIALOGSTR& item) { return item.text ? std::u16string(item.text) : std::u16string(); }

void SendToFrame() {
  if (mnhWndFrame) SendMessage(mnhWndFrame, WM_COMMAND, MRG_USERINFO_COMMAND, 0);
}

}  // namespace

int32_t mrgHasVisibleText(GXCSTR text) {
  for (GXCSTR c = text; c && *c; ++c)
    if (*c != u' ' && *c != u'\t') return 1;
  return 0;
}

int32_t mrgUserInfoToDialog(GXGENDIALOGSTR* items, int32_t count) {
  const Lists& l = UserInfoLists();
  if (!items || count < MRG_USERINFO_ITEMS || !l.Loaded()) return 0;
  for (int32_t i = 0; i < MRG_USERINFO_ITEMS; ++i) {
    // One more than the capacity, for the terminating null.
    const int32_t size = Capacity(l, i) + 1;
    // Releases a text from an earlier fill, so the caller must pass items whose text is null or
    // came from malloc or calloc.
    std::free(items[i].text);
    items[i].text = static_cast<char16_t*>(std::calloc(size_t(size), sizeof(char16_t)));
    // Items filled so far keep their texts, and the caller must still free them.
    if (!items[i].text) return 0;
    items[i].textSize = size;
    gxGetCfgString(kSection, l.keys[i], l.names[i], items[i].text, size);
    items[i].text[size - 1] = 0;
    items[i].flags |= GXDLG_CHANGED;
  }
  return 1;
}

void mrgWriteUserInfo(const GXGENDIALOGSTR* items, GXCSTR section) {
  const Lists& l = UserInfoLists();
  if (!items || !section || !l.Loaded()) return;
  for (int32_t i = 0; i < MRG_USERINFO_ITEMS; ++i) gxWriteCfgString(section, l.keys[i], items[i].text ? items[i].text : u"");
}

int32_t mrgUserInfoFromDialog(const GXGENDIALOGSTR* items, int32_t count) {
  if (!items || count < MRG_USERINFO_ITEMS) return 0;
  // Saved before the frame is told, so documents that read their fields again get the new values.
  mrgWriteUserInfo(items, kSection);
  SendToFrame();
  // The sender address is composed once, while there is none, and only
  // when it stays under the limit.
  GXCHAR existing[MRG_SENDER_LIMIT + 1] = {};
  gxGetCfgString(kEnvelope, kFrom, u"", existing, MRG_SENDER_LIMIT + 1);
  if (existing[0]) return 1;
  size_t length = 6;
  for (int32_t i : {0, 1, 4, 5, 6, 7, 8}) length += Text(items[i]).size();
  // The sum counts both company and name although at most one heads the address. 433 is still
  // written; 434 skips the address but returns 1, as the items are saved.
  if (length >= MRG_SENDER_LIMIT) return 1;
  std::u16string address;
  if (mrgHasVisibleText(items[0].text))
    address += Text(items[0]) + u"\r";
  else if (mrgHasVisibleText(items[1].text))
    address += Text(items[1]) + u"\r";
  // Added even when blank, unlike the second address line.
  address += Text(items[4]) + u"\r";
  if (mrgHasVisibleText(items[5].text)) address += Text(items[5]) + u"\r";
  // "Leeds", "WY" and "LS1" give "Leeds, WY  LS1"; the punctuation stays when a part is empty.
  address += Text(items[6]) + u", " + Text(items[7]) + u"  " + Text(items[8]) + u"\r";
  gxWriteCfgString(kEnvelope, kFrom, address.c_str());
  return 1;
}

int32_t mrgUserInfoDialog(HWND owner) {
  // Zeroed, because filling the items frees whatever text pointers they hold.
  auto* items = static_cast<GXGENDIALOGSTR*>(std::calloc(MRG_USERINFO_ITEMS, sizeof(GXGENDIALOGSTR)));
  if (!items) return 0;
  int32_t result = 0;
  if (mrgUserInfoToDialog(items, MRG_USERINFO_ITEMS)) {
    std::u16string before[MRG_USERINFO_ITEMS];
    // Copied, since the dialog may change or replace the texts the items point to.
    for (int32_t i = 0; i < MRG_USERINFO_ITEMS; ++i) before[i] = Text(items[i]);
    const int32_t confirmed =
        gxGenDialogBox(dataResourceModule(), MRG_USERINFO_DIALOG, owner, nullptr, items, MRG_USERINFO_ITEMS, 0);
    bool edited = false;
    for (int32_t i = 0; i < MRG_USERINFO_ITEMS; ++i) edited = edited || Text(items[i]) != before[i];
    if (confirmed) result = mrgUserInfoFromDialog(items, MRG_USERINFO_ITEMS);
    // An edited item makes the open documents read their fields again,
    // also when the dialog was cancelled.
    if (edited) SendToFrame();
  }
  gxFreeDialogData(items, MRG_USERINFO_ITEMS);
  return result;
}
