// Design object links: the named groups of links of a design side (live
// and remembered), their copy and release, and their stored form.
#include <cstring>

#include "designs/designs.h"
#include "designs/mfinternal.h"
#include "doc/objects.h"
#include "gxmemman/pool.h"
#include "store/docfile.h"
#include "doc/document.h"
#include "doc/view.h"

namespace {

constexpr uint32_t kStateHead = 22;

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

// The stored layout of a type's values: how many 32-bit values, and which
// of them are 16-bit values in memory (written sign-extended).
struct TypeForm {
  int32_t bytes;
  int32_t values;
  int32_t shortFrom, shortTo;   // values [from, to) are 16-bit
  int32_t autoSizeAfter;        // text frames: the u16 follows this many values
  int32_t groupBytesAfter;      // groups: the two bytes follow this many values
};

TypeForm FormOf(int32_t type) {
  switch (type) {
    case 1: return {70, 17, 5, 13, 13, -1};
    case 7: return {54, 13, 1, 9, -1, 11};
    case 8: return {68, 17, 5, 17, -1, -1};
    case 12: return {48, 12, 4, 12, -1, -1};
    default: return {0, 0, 0, 0, -1, -1};
  }
}

void PutState(uint8_t* p, const LINKSTATESTR& s, int32_t type) {
  gxle::Put32(p, static_cast<uint32_t>(s.x));
  gxle::Put32(p + 4, static_cast<uint32_t>(s.y));
  gxle::Put32(p + 8, static_cast<uint32_t>(s.width));
  gxle::Put32(p + 12, static_cast<uint32_t>(s.height));
  gxle::Put32(p + 16, static_cast<uint32_t>(s.flags));
  gxle::Put16(p + 20, static_cast<uint16_t>(s.deleted));
  const TypeForm f = FormOf(type);
  uint8_t* q = p + kStateHead;
  for (int32_t i = 0; i < f.values; ++i) {
    if (i == f.autoSizeAfter) {
      gxle::Put16(q, s.autoSize);
      q += 2;
    }
    if (i == f.groupBytesAfter) {
      q[0] = s.groupBytes[0];
      q[1] = s.groupBytes[1];
      q += 2;
    }
    int32_t v = s.values[i];
    if (i >= f.shortFrom && i < f.shortTo) v = static_cast<int16_t>(v);
    gxle::Put32(q, static_cast<uint32_t>(v));
    q += 4;
  }
}

void GetState(const uint8_t* p, LINKSTATESTR* s, int32_t type) {
  *s = LINKSTATESTR{};
  s->x = static_cast<int32_t>(gxle::Get32(p));
  s->y = static_cast<int32_t>(gxle::Get32(p + 4));
  s->width = static_cast<int32_t>(gxle::Get32(p + 8));
  s->height = static_cast<int32_t>(gxle::Get32(p + 12));
  s->flags = static_cast<int32_t>(gxle::Get32(p + 16));
  s->deleted = static_cast<int16_t>(gxle::Get16(p + 20));
  const TypeForm f = FormOf(type);
  const uint8_t* q = p + kStateHead;
  for (int32_t i = 0; i < f.values; ++i) {
    if (i == f.autoSizeAfter) {
      s->autoSize = gxle::Get16(q);
      q += 2;
    }
    if (i == f.groupBytesAfter) {
      s->groupBytes[0] = q[0];
      s->groupBytes[1] = q[1];
      q += 2;
    }
    int32_t v = static_cast<int32_t>(gxle::Get32(q));
    if (i >= f.shortFrom && i < f.shortTo) v = static_cast<int16_t>(v);
    s->values[i] = v;
    q += 4;
  }
}

void FreeGroup(LINKGROUPSTR* g) {
  for (LINKNODESTR* l = g->first; l;) {
    LINKNODESTR* next = l->next;
    vmFree(l);
    l = next;
  }
  vmFree(g);
}

int32_t WriteRun(GXFILE stream, const LINKGROUPSTR* g) {
  for (const LINKNODESTR* l = g ? g->first : nullptr; l; l = l->next) {
    uint8_t b[8 + 2 * (kStateHead + 70)];
    const int32_t n = mfLinkTypeBytes(l->type);
    gxle::Put32(b, static_cast<uint32_t>(l->id));
    gxle::Put32(b + 4, static_cast<uint32_t>(l->type));
    PutState(b + 8, l->edited, l->type);
    PutState(b + 8 + kStateHead + n, l->generated, l->type);
    if (!docWriteBytes(stream, b, 8 + 2 * (kStateHead + static_cast<uint32_t>(n)))) return 0;
  }
  uint8_t end[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  return docWriteBytes(stream, end, sizeof end);
}

// Reads links up to the end record into the group of `name` of the list.
int32_t ReadRun(GXFILE stream, DOCUMENTSTR* document, LINKGROUPSTR** list, const char16_t* name) {
  for (;;) {
    uint8_t head[8];
    if (!docReadBytes(stream, head, 8)) return 0;
    const int32_t id = static_cast<int32_t>(gxle::Get32(head));
    const int32_t type = static_cast<int32_t>(gxle::Get32(head + 4));
    if (id == 0 && type == -1) return 1;
    // Types without values of their own (any type but 1, 7, 8 and 12)
    // store only the two state heads.
    const int32_t n = mfLinkTypeBytes(type);
    uint8_t b[2 * (kStateHead + 70)];
    if (!docReadBytes(stream, b, 2 * (kStateHead + static_cast<uint32_t>(n)))) return 0;
    auto* l = static_cast<LINKNODESTR*>(Alloc(document, sizeof(LINKNODESTR)));
    if (!l) return 0;
    l->id = id;
    l->type = type;
    GetState(b, &l->edited, type);
    GetState(b + kStateHead + n, &l->generated, type);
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

int32_t mfLinkTypeBytes(int32_t type) { return FormOf(type).bytes; }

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
  }
  return 1;
}
