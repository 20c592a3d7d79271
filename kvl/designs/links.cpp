// Design object links: the named groups of links of a design side (live
// and remembered), their copy and release, and their stored form.
#include <cstring>

#include "designs/designs.h"
#include "designs/mfinternal.h"
#include "designs/rowrecords.h"
#include "doc/objects.h"
#include "gxmemman/pool.h"
#include "store/docfile.h"
#include "doc/document.h"
#include "doc/view.h"

namespace {

void* Alloc(DOCUMENTSTR* d, uint32_t n) {
  GXPOOL* pool = d ? d->pools[DOCPOOL_MAIN] : nullptr;
  return pool ? vpAlloc(pool, n) : vmAlloc(n, 1);
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Names compare without regard to case; a null name matches only null.
bool SameName(const char16_t* a, const char16_t* b) {
  if (!a || !b) return a == b;
  while (*a && Lower(*a) == Lower(*b)) ++a, ++b;
  return Lower(*a) == Lower(*b);
}

// A state as stored: the values that hold 16-bit quantities sign-extended
// from their low 16 bits (as they are after reading).
LINKSTATESTR Narrowed(LINKSTATESTR s, int32_t type) {
  const MFLINKFORM f = mfLinkForm(type);
  for (int32_t i = f.shortFrom; i < f.shortTo; ++i) s.values[i] = static_cast<int16_t>(s.values[i]);
  return s;
}

// Bytes of the values of a type's state after the state head.
uint32_t TypeBytes(int32_t type) { return mfLinkStateBytes<LINKSTATESTR>(type) - MF_LINK_STATE_HEAD_BYTES; }

// The largest stored link: its head and two states of a text frame.
constexpr uint32_t kMaxLinkBytes = MF_LINK_HEAD_BYTES + 2 * mfLinkStateBytes<LINKSTATESTR>(1);

void FreeGroup(LINKGROUPSTR* g) {
  for (LINKNODESTR* l = g->first; l;) {
    LINKNODESTR* next = l->next;
    vmFree(l);
    l = next;
  }
  vmFree(g);
}

int32_t WriteRun(GXFILE stream, const LINKGROUPSTR* g) {
  uint8_t b[kMaxLinkBytes];
  for (const LINKNODESTR* l = g ? g->first : nullptr; l; l = l->next) {
    gxle::Writer w(b, sizeof b);
    const MFLINKHEADREC head{l->id, l->type};
    mfLinkHeadFields(w, head);
    for (const LINKSTATESTR* s : {&l->edited, &l->generated}) {
      const LINKSTATESTR stored = Narrowed(*s, l->type);
      mfLinkStateFields(w, stored, l->type);
    }
    if (!w.ok() || !docWriteBytes(stream, b, static_cast<uint32_t>(w.pos()))) return 0;
  }
  // The end record: id 0, type -1.
  gxle::Writer w(b, sizeof b);
  const MFLINKHEADREC end{0, -1};
  mfLinkHeadFields(w, end);
  return docWriteBytes(stream, b, MF_LINK_HEAD_BYTES);
}

// Reads links up to the end record into the group of `name` of the list.
int32_t ReadRun(GXFILE stream, DOCUMENTSTR* document, LINKGROUPSTR** list, const char16_t* name) {
  for (;;) {
    uint8_t b[kMaxLinkBytes];
    if (!docReadBytes(stream, b, MF_LINK_HEAD_BYTES)) return 0;
    gxle::Reader r(b, MF_LINK_HEAD_BYTES);
    MFLINKHEADREC head{};
    mfLinkHeadFields(r, head);
    if (head.id == 0 && head.type == -1) return 1;
    // Types without values of their own (any type but 1, 7, 8 and 12)
    // store only the two state heads.
    const uint32_t states = 2 * (MF_LINK_STATE_HEAD_BYTES + TypeBytes(head.type));
    if (!docReadBytes(stream, b, states)) return 0;
    auto* l = static_cast<LINKNODESTR*>(Alloc(document, sizeof(LINKNODESTR)));
    if (!l) return 0;
    l->id = head.id;
    l->type = head.type;
    gxle::Reader s(b, states);
    for (LINKSTATESTR* state : {&l->edited, &l->generated}) {
      *state = LINKSTATESTR{};
      mfLinkStateFields(s, *state, head.type);
      *state = Narrowed(*state, head.type);
    }
    LINKGROUPSTR* g = mfFindLinkGroup(document, list, name, 1);
    if (!g) {
      // A link for which no group can be made is dropped; reading goes on.
      vmFree(l);
      continue;
    }
    l->next = g->first;
    g->first = l;
  }
}

}  // namespace

int32_t mfLinkTypeBytes(int32_t type) { return static_cast<int32_t>(TypeBytes(type)); }

int32_t mfLinkTypeKnown(int32_t type) {
  return type >= OBJ_TEXTFRAME && type <= OBJ_CIRCTEXT && type != OBJ_UNUSED ? 1 : 0;
}

LINKGROUPSTR* mfFindLinkGroup(DOCUMENTSTR* document, LINKGROUPSTR** list, const char16_t* name, int32_t create) {
  if (!list) return nullptr;
  for (LINKGROUPSTR* g = *list; g; g = g->next)
    if (SameName(g->name, name)) return g;
  if (!create) return nullptr;
  auto* g = static_cast<LINKGROUPSTR*>(Alloc(document, sizeof(LINKGROUPSTR)));
  if (!g) return nullptr;
  g->name = name;
  g->next = *list;
  *list = g;
  return g;
}

void mfRemoveLinkGroup(LINKGROUPSTR** list, LINKGROUPSTR* group) {
  if (!list || !group) return;
  for (LINKGROUPSTR** p = list; *p; p = &(*p)->next)
    if (*p == group) {
      *p = group->next;
      FreeGroup(group);
      return;
    }
}

LINKGROUPSTR* mfCopyLinkList(DOCUMENTSTR* document, const LINKGROUPSTR* list) {
  LINKGROUPSTR* head = nullptr;
  LINKGROUPSTR** tail = &head;
  for (const LINKGROUPSTR* g = list; g; g = g->next) {
    auto* c = static_cast<LINKGROUPSTR*>(Alloc(document, sizeof(LINKGROUPSTR)));
    if (!c) goto fail;
    c->name = g->name;
    *tail = c;
    tail = &c->next;
    LINKNODESTR** ltail = &c->first;
    for (const LINKNODESTR* l = g->first; l; l = l->next) {
      auto* lc = static_cast<LINKNODESTR*>(Alloc(document, sizeof(LINKNODESTR)));
      if (!lc) goto fail;
      *lc = *l;
      lc->next = nullptr;
      *ltail = lc;
      ltail = &lc->next;
    }
  }
  return head;
fail:
  mfFreeLinkList(&head);
  return nullptr;
}

void mfFreeLinkList(LINKGROUPSTR** list) {
  if (!list) return;
  for (LINKGROUPSTR* g = *list; g;) {
    LINKGROUPSTR* next = g->next;
    FreeGroup(g);
    g = next;
  }
  *list = nullptr;
}

int32_t mfClearLinkGroups(LABELDESIGNSTR* row) {
  if (!row) return 1;
  int32_t found = 0;
  for (LABELSIDESTR& side : row->sides)
    for (LINKGROUPSTR** list : {&side.liveLinks, &side.keptLinks})
      while (LINKGROUPSTR* g = mfFindLinkGroup(nullptr, list, row->layoutName, 0)) {
        mfRemoveLinkGroup(list, g);
        found = 1;
      }
  return found ? 0 : 1;
}

int32_t mfWriteObjectLinks(GXFILE stream, LABELDESIGNSTR* row) {
  for (LABELSIDESTR& side : row->sides) {
    const LINKGROUPSTR* live = side.liveLinks;
    uint8_t has[2] = {static_cast<uint8_t>(live ? 1 : 0), 0};
    if (!docWriteBytes(stream, has, 2)) return 0;
    if (!live) continue;
    const LINKGROUPSTR* kept = mfFindLinkGroup(nullptr, &side.keptLinks, live->name, 0);
    if (!WriteRun(stream, live) || !WriteRun(stream, kept)) return 0;
  }
  return 1;
}

int32_t mfReadObjectLinks(GXFILE stream, DOCUMENTSTR* document, LABELDESIGNSTR* row) {
  for (LABELSIDESTR& side : row->sides) {
    uint8_t has[2];
    if (!docReadBytes(stream, has, 2)) return 0;
    const uint16_t flag = gxle::Get16(has);
    if (flag == 0) {
      mfFreeLinkList(&side.liveLinks);
      mfFreeLinkList(&side.keptLinks);
      continue;
    }
    if (flag != 1) {
      mfReadError();
      return 0;
    }
    if (!ReadRun(stream, document, &side.liveLinks, row->entryNames[0]) ||
        !ReadRun(stream, document, &side.keptLinks, row->entryNames[0]))
      return 0;
    // The side had a live group, perhaps without a link (a layout that made
    // no object): it has one again, so that the row saves as it was read.
    if (!mfFindLinkGroup(document, &side.liveLinks, row->entryNames[0], 1)) return mfReadError(), 0;
  }
  return 1;
}
