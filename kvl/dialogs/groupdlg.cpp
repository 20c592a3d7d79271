// The group properties dialog.
#include "dialogs/groupdlg.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "canvas/objservices.h"
#include "canvas/objselect.h"
#include "dialogs/dlgitems.h"
#include "dialogs/refusedok.h"
#include "dialogs/shapedlg.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/effects.h"

namespace {

// Units of a member name beyond its word: the blank, up to four digits
// and the terminator.
constexpr int32_t kNameExtra = 6;
// Modes run from 0 to 4; a rule that refers to its own member may use just 0 and 1.
constexpr int32_t kModesPerEdge = 5, kOwnMemberModes = 2;
// Top bit of byteA and byteB, sharing the byte with the follow mode in the low seven bits: 0x83 is
// mode 3 with exact fit on.
constexpr uint8_t kExactFit = 0x80;
constexpr uint32_t kNavigationFlags = OF_TYPE_2000 | OF_TYPE_8000;

using dlgitems::Enable;

// The page shown when the dialog last closed.
int32_t g_page = 0;
// Our template's pages: position and size, anchoring, fitting,
// navigation, wrap; the second and third are shown only when asked for.
const DLGPAGESTR kPages[DLG_GROUP_PAGES] = {
    {0, nullptr, nullptr, 0}, {DLG_PAGE_HIDDEN, nullptr, nullptr, 0}, {DLG_PAGE_HIDDEN, nullptr, nullptr, 0},
    {0, nullptr, nullptr, 0}, {0, nullptr, nullptr, 0}};

// The page records of the last run, as it showed them.
DLGPAGESTR g_lastPages[DLG_GROUP_PAGES] = {};

// Half the 32-bit range, so the sum or difference of two clamped values still fits in 32 bits.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }
// Turns a value into a valid index: 7 with a count of 4 gives 3. The count must be at least 1, or
// the bounds cross.
int32_t Within(int64_t v, int32_t count) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, count - 1)); }

// The rule items 8 and 9 choose.
int32_t* ChosenRule(GXGENDIALOGSTR* items, GROUPDLGSTR* s) {
  // The pointer leads into the working table, so callers change the rule in place. Null means
  // there is nothing to choose from, and both callers then return without touching the items.
  if (!items || !s || !s->anchors || s->memberCount <= 0) return nullptr;
  const int32_t member = Within(items[GPI_MEMBER].value, s->memberCount);
  return s->anchors[member].rules[Within(items[GPI_EDGE].value, 4)];
}

// Whether the content box of items 0 to 3 meets the page.
bool OnDesign(const GXGENDIALOGSTR* items, const GROUPDLGSTR& s) {
  // The page is taken with its corner at 0,0 because the position items hold offsets from the
  // page, not document coordinates.
  const RECT page{0, 0, s.pageRight - s.pageLeft, s.pageBottom - s.pageTop};
  // Held in 64 bits so that adding the width or height cannot overflow before the clamp.
  const int64_t x = items[GPI_X].value, y = items[GPI_Y].value;
  const RECT box{Clamp32(x), Clamp32(y), Clamp32(x + items[GPI_WIDTH].value), Clamp32(y + items[GPI_HEIGHT].value)};
  return gxRectRectIntersect(&page, 0, &box, 0) != 0;
}

}  // namespace

int32_t dlgGroupLastPage() { return g_page; }
const DLGPAGESTR* dlgGroupLastPages() { return g_lastPages; }

// All names share one block in slots of equal length, which the caller frees with vmFree. A base
// of 6 units gives slots of 12, so names start at units 0, 12 and 24 and read as the base followed
// by " 1", " 2" and " 3". The limit of 9999 keeps the number within the four digits kNameExtra
// allows for. On failure the result is null and the entry length 0.
char16_t* dlgNumberedNames(const char16_t* base, int32_t count, int32_t* entryLength) {
  if (entryLength) *entryLength = 0;
  if (!base || count <= 0 || count > 9999) return nullptr;
  int32_t length = 0;
  while (base[length] && length < 256) ++length;
  const int32_t units = length + kNameExtra;
  auto* block = static_cast<char16_t*>(vmAlloc(static_cast<uint32_t>(units) * count * sizeof(char16_t), 0));
  if (!block) return nullptr;
  for (int32_t n = 0; n < count; ++n) {
    char16_t* name = block + n * units;
    std::copy(base, base + length, name);
    char number[16];
    const int32_t digits = std::snprintf(number, sizeof number, " %d", n + 1);
    for (int32_t k = 0; k < digits && length + k < units - 1; ++k) name[length + k] = static_cast<char16_t>(number[k]);
  }
  if (entryLength) *entryLength = units;
  return block;
}

// A rule holds mode, reference member and value, in that order. For member 2, {3, 2, 40} refers to
// itself and becomes {1, 2, 0}; for member 1 the same rule stays as it is. Without items just the
// rule is corrected.
void dlgNormaliseAnchorRule(GXGENDIALOGSTR* items, int32_t rule[3], int32_t member) {
  if (!rule) return;
  const bool own = rule[1] == member;
  if (own) {
    if (rule[0] > 1) rule[0] = 1;
    rule[2] = 0;
  }
  if (!items) return;
  // Shortening the list to two entries matches the cap on the mode above, so the list and the
  // stored rule agree.
  items[GPI_MODE].entryCount = own ? kOwnMemberModes : kModesPerEdge;
  Enable(&items[GPI_VALUE], !own);
  Enable(&items[GPI_VALUE_LABEL], !own);
}

// Copies the chosen rule into the reference, mode and value items. The rule is normalised first,
// so the mode shown is one its shortened list contains.
void dlgLoadAnchorRule(GXGENDIALOGSTR* items, GROUPDLGSTR* s) {
  int32_t* rule = ChosenRule(items, s);
  if (!rule) return;
  const int32_t member = Within(items[GPI_MEMBER].value, s->memberCount);
  const int32_t edge = Within(items[GPI_EDGE].value, 4);
  dlgNormaliseAnchorRule(items, rule, member);
  // Top and bottom edges take the first five mode texts, left and right
  // the five after them.
  if (s->modeTexts) items[GPI_MODE].entries = s->modeTexts + ((edge & 1) ? 0 : kModesPerEdge);
  items[GPI_REFERENCE].value = rule[1];
  items[GPI_MODE].value = rule[0];
  items[GPI_VALUE].value = rule[2];
}

// The reverse of dlgLoadAnchorRule: the items go into the chosen rule. The reference is stored
// before normalising, which compares it with the member to decide whether the mode and value are
// restricted.
void dlgStoreAnchorRule(GXGENDIALOGSTR* items, GROUPDLGSTR* s) {
  int32_t* rule = ChosenRule(items, s);
  if (!rule) return;
  const int32_t member = Within(items[GPI_MEMBER].value, s->memberCount);
  rule[1] = Within(items[GPI_REFERENCE].value, s->memberCount);
  rule[0] = static_cast<int32_t>(std::clamp<int64_t>(items[GPI_MODE].value, 0, kModesPerEdge - 1));
  rule[2] = Clamp32(items[GPI_VALUE].value);
  dlgNormaliseAnchorRule(items, rule, member);
  // Normalising may have changed both, so they are shown again: picking the member itself while
  // mode 3 and value 40 are set turns the items to 1 and 0.
  items[GPI_MODE].value = rule[0];
  items[GPI_VALUE].value = rule[2];
}

LRESULT dlgGroupPropertiesProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    const int32_t control = LOWORD(wParam);
    return control == IDOK || control == IDCANCEL ? 1 : 0;
  }
  if (message != GXDLG_ITEMCHANGED) return 0;
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  if (!n || !n->items || n->count < GPI_COUNT) return 0;
  auto* s = reinterpret_cast<GROUPDLGSTR*>(n->state);
  switch (static_cast<int32_t>(wParam)) {
    // A new member or edge must load, not store: the other items still show the previous rule and
    // would overwrite the newly chosen one. Nothing is lost by this, since each reported edit of
    // the reference, mode or value was stored at once.
    case GPI_MEMBER:
    case GPI_EDGE:
      dlgLoadAnchorRule(n->items, s);
      return 1;
    case GPI_REFERENCE:
    case GPI_MODE:
    case GPI_VALUE:
      dlgStoreAnchorRule(n->items, s);
      return 1;
    default:
      return 0;
  }
}

// Edits a copy of the group's anchor rules and writes to the group after a confirmed OK, returning
// 1; a cancel, or a failure before the dialog opens, returns 0 and leaves the group as it was.
int32_t dlgGroupProperties(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* o, int32_t pagesTwo) {
  if (!d || !o || o->type != OBJ_GROUP) return 0;
  auto* g = static_cast<GROUPSTR*>(o);
  int32_t members = 0;
  // Stops at the most names dlgNumberedNames can make.
  for (OBJECTSTR* m = g->firstMember; m && members < 9999; m = m->next) ++members;
  if (members <= 0) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_GROUP_PROPERTIES, &count);
  if (!items || count < GPI_COUNT || !items[GPI_MEMBER].entries || items[GPI_MEMBER].entryCount < 1) {
    gxFreeDialogData(items, count);
    return 0;
  }
  int32_t entryLength = 0;
  char16_t* names = dlgNumberedNames(items[GPI_MEMBER].entries[0], members, &entryLength);
  // Taken from the document's pool because the group itself may keep this block after OK.
  auto* anchors = static_cast<GROUPANCHORSTR*>(vpAlloc(d->pools[0], members * sizeof(GROUPANCHORSTR)));
  if (!names || !anchors) {
    vmFree(names);
    vmFree(anchors);
    gxFreeDialogData(items, count);
    return 0;
  }
  // The rules as the group has them, or each member keeping its place. A
  // table the group keeps is read only as far as its block reaches: one
  // shorter than the members (a member added since) gives the members
  // past its end their own place, and is replaced on OK.
  const uint32_t keptRules = g->anchors ? vmSize(g->anchors) / sizeof(GROUPANCHORSTR) : 0;
  // With 2 kept rules and 3 members this is false: the first two are copied, and the third gets
  // {1, 2, 0} on all four edges.
  const bool wholeTable = keptRules >= static_cast<uint32_t>(members);
  OBJECTSTR* m = g->firstMember;
  for (int32_t i = 0; i < members; ++i, m = m ? m->next : nullptr) {
    if (static_cast<uint32_t>(i) < keptRules) {
      anchors[i] = g->anchors[i];
    } else {
      anchors[i] = GROUPANCHORSTR{0, m, {{1, i, 0}, {1, i, 0}, {1, i, 0}, {1, i, 0}}};
    }
  }
  // The items point into this array and the name block, so both must outlive the dialog.
  std::vector<const char16_t*> nameList(static_cast<size_t>(members));
  for (int32_t i = 0; i < members; ++i) nameList[static_cast<size_t>(i)] = names + i * entryLength;

  RECT area{};
  int32_t origin[2] = {};
  dlgObjectPageRect(view, o->page, &area, origin);
  // The full mode list is remembered here because dlgLoadAnchorRule points the mode item at one
  // half of it.
  GROUPDLGSTR s{members, items[GPI_MODE].entries, anchors, Clamp16(area.left), Clamp16(area.top),
                Clamp16(area.right), Clamp16(area.bottom), origin[0], origin[1], items, view ? view->window : nullptr};
  const int32_t baseX = area.left + origin[0], baseY = area.top + origin[1];

  // The items show the content box without margins, relative to the page. With x 100, left margin
  // 10 and base 20 the item shows 90; OK reverses it as 90 - 10 + 20 = 100.
  items[GPI_X].value = int64_t{o->x} + o->marginLeft - baseX;
  items[GPI_Y].value = int64_t{o->y} + o->marginTop - baseY;
  items[GPI_WIDTH].value = int64_t{o->width} - o->marginLeft - o->marginRight;
  items[GPI_HEIGHT].value = int64_t{o->height} - o->marginTop - o->marginBottom;
  items[GPI_MARGIN_LEFT].value = o->marginLeft;
  items[GPI_MARGIN_RIGHT].value = o->marginRight;
  items[GPI_MARGIN_TOP].value = o->marginTop;
  items[GPI_MARGIN_BOTTOM].value = o->marginBottom;
  for (int32_t i : {GPI_MEMBER, GPI_REFERENCE}) {
    items[i].entries = nameList.data();
    items[i].entryCount = members;
    // Entry size is in bytes, while entryLength counts char16_t units: 12 units make 24.
    items[i].entrySize = entryLength * static_cast<int32_t>(sizeof(char16_t));
  }
  items[GPI_MEMBER].value = Within(items[GPI_MEMBER].value, members);
  items[GPI_FOLLOW_ACROSS].value = g->byteA & 0x7F;
  items[GPI_FIT_WIDTH].value = g->valueD;
  items[GPI_FOLLOW_DOWN].value = g->byteB & 0x7F;
  items[GPI_FIT_HEIGHT].value = g->valueE;
  items[GPI_NAVIGATION].value = g->valueC;
  items[GPI_ARROWS].value = (o->flags & OF_TYPE_8000) ? 1 : 0;
  items[GPI_TAB].value = (o->flags & OF_TYPE_2000) ? 1 : 0;
  items[GPI_EXACT_WIDTH].value = (g->byteA & kExactFit) ? 1 : 0;
  items[GPI_EXACT_HEIGHT].value = (g->byteB & kExactFit) ? 1 : 0;
  items[GPI_WRAP].value = o->flags & OF_WRAP_MASK;
  // A copy for this run, so showing the two hidden pages leaves kPages unchanged for the next
  // call.
  DLGPAGESTR pages[DLG_GROUP_PAGES];
  std::copy(std::begin(kPages), std::end(kPages), pages);
  if (pagesTwo) {
    pages[1].flags &= static_cast<uint16_t>(~DLG_PAGE_HIDDEN);
    pages[2].flags &= static_cast<uint16_t>(~DLG_PAGE_HIDDEN);
  }
  items[GPI_PAGE].pages = pages;
  std::copy(std::begin(pages), std::end(pages), g_lastPages);
  items[GPI_PAGE].value = g_page;
  if (o->flags & OF_GROUP_MEMBER) {
    // A nested group is placed by the group that holds it.
    for (int32_t i : {0, 1, 2, 3, 4, 5, 6, 7, int32_t{GPI_FOLLOW_ACROSS}, int32_t{GPI_FOLLOW_DOWN}}) Enable(&items[i], false);
  }
  // Needs the member index and lists set above; it gives the mode item the texts for the chosen
  // edge before the dialog opens.
  dlgLoadAnchorRule(items, &s);

  int32_t confirmed = 0;
  DLGVALUESSTR refused;
  bool wasRefused = false;
  for (;;) {
    if (!gxGenDialogBox(gxGetAppRes(), DLG_GROUP_PROPERTIES, s.owner, dlgGroupPropertiesProc, items, count,
                        reinterpret_cast<intptr_t>(&s)))
      break;
    // OK with exactly the values just refused ends the loop unconfirmed, so the same warning is
    // not repeated.
    if (wasRefused && dlgItemValues(items, count) == refused) break;
    if (OnDesign(items, s)) {
      // Takes in whatever the anchor items show at OK, before the table goes to the group.
      dlgStoreAnchorRule(items, &s);
      confirmed = 1;
      break;
    }
    gxMessageBoxHelp(s.owner, GXMAKEINTRESOURCE(DLG_OFF_DESIGN_MESSAGE), GXMAKEINTRESOURCE(DLG_PRODUCT_TITLE),
                     0x30 /* OK, warning */, 0);
    refused = dlgItemValues(items, count);
    wasRefused = true;
  }
  // Remembered after a cancel too, and clamped because it selects the page next time.
  g_page = static_cast<int32_t>(std::clamp<int64_t>(items[GPI_PAGE].value, 0, DLG_GROUP_PAGES - 1));
  if (confirmed) {
    // Done once before the fields change, for the old place, and again at the end for the new one.
    if (view) viewInvalidateObject(view, o);
    objReflowAround(d, o);
    // A nested group's place, margins and follow modes are its outer
    // group's to set: their items are off and stay as they were.
    const bool placed = !(o->flags & OF_GROUP_MEMBER);
    // Joins follow mode and exact bit: 0x83 with follow 2 and exact on becomes 0x82, but in a
    // nested group the mode stays 3 and the byte 0x83.
    const auto mode = [&](uint8_t was, int32_t follow, int32_t exact) {
      const uint8_t low = placed ? static_cast<uint8_t>(items[follow].value & 0x7F) : static_cast<uint8_t>(was & 0x7F);
      return static_cast<uint8_t>(low | (items[exact].value ? kExactFit : 0));
    };
    g->byteA = mode(g->byteA, GPI_FOLLOW_ACROSS, GPI_EXACT_WIDTH);
    g->byteB = mode(g->byteB, GPI_FOLLOW_DOWN, GPI_EXACT_HEIGHT);
    g->valueD = Clamp32(items[GPI_FIT_WIDTH].value);
    g->valueE = Clamp32(items[GPI_FIT_HEIGHT].value);
    if (placed) {
      // Margins come first, since the position and outer size below are worked out from their
      // clamped values.
      o->marginLeft = Clamp16(items[GPI_MARGIN_LEFT].value);
      o->marginRight = Clamp16(items[GPI_MARGIN_RIGHT].value);
      o->marginTop = Clamp16(items[GPI_MARGIN_TOP].value);
      o->marginBottom = Clamp16(items[GPI_MARGIN_BOTTOM].value);
      o->x = Clamp32(items[GPI_X].value - o->marginLeft + baseX);
      o->y = Clamp32(items[GPI_Y].value - o->marginTop + baseY);
      o->width = Clamp32(int64_t{o->marginLeft} + items[GPI_WIDTH].value + o->marginRight);
      o->height = Clamp32(int64_t{o->marginTop} + items[GPI_HEIGHT].value + o->marginBottom);
    }
    g->valueC = Clamp32(items[GPI_NAVIGATION].value);
    // Wrap and navigation bits are cleared together, then set again from the items; other flags
    // survive.
    o->flags &= ~(uint32_t{OF_WRAP_MASK} | kNavigationFlags);
    if (items[GPI_ARROWS].value) o->flags |= OF_TYPE_8000;
    if (items[GPI_TAB].value) o->flags |= OF_TYPE_2000;
    o->flags |= static_cast<uint32_t>(items[GPI_WRAP].value) & OF_WRAP_MASK;
    if (wholeTable) {
      std::copy(anchors, anchors + members, g->anchors);
    } else {
      vmFree(g->anchors);
      g->anchors = anchors;
      // The group owns the block now; null keeps the vmFree below from releasing it.
      anchors = nullptr;
    }
    objMoveGroupChildren(d, o, o->page, 0);
    objFitGroupToMembers(d, o);
    if (view) viewInvalidateObject(view, o);
    objReflowAround(d, o);
    d->modified = 1;
  }
  vmFree(anchors);
  vmFree(names);
  gxFreeDialogData(items, count);
  return confirmed;
}
