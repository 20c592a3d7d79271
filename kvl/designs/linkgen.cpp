// Design object links at generation time: the state of each generated
// object is remembered as generated; when the user changed or deleted a
// generated object, the next generation keeps the edit (or the deletion)
// under the name of the layout in use and brings it back whenever that
// layout is generated again.
#include <cstdlib>

#include "canvas/objects.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"

namespace {

constexpr int32_t kFirstGroupId = -32768;
// Moves and resizes up to this many units are not edits.
constexpr int32_t kTolerance = 10;

// Ids handed to generated groups without a field number; valid within one
// generation (the close step starts them again).
int32_t gNextGroupId = kFirstGroupId;

bool Generated(const OBJECTSTR* o) { return (o->designFlags & 0x1) != 0; }
bool IsGroup(const OBJECTSTR* o) { return o->type == OBJ_GROUP; }
bool IsMember(const OBJECTSTR* o) { return (o->flags & OF_GROUP_MEMBER) != 0; }
GROUPSTR* Group(OBJECTSTR* o) { return static_cast<GROUPSTR*>(o); }

// Anchoring rules name members by position: once the members change they
// would point at the wrong (or a freed) member, so the group drops them.
void DropAnchors(GROUPSTR* g) {
  vmFree(g->anchors);
  g->anchors = nullptr;
}

// Inserts an unlinked object just after `after`: into after's group chain
// when after is a group member, else into after's page list.
void InsertAfter(OBJECTSTR* object, OBJECTSTR* after) {
  object->next = after->next;
  if (IsMember(after)) {
    GROUPSTR* outer = Group(after->previous);
    object->flags |= OF_GROUP_MEMBER;
    object->previous = outer;
    after->next = object;
    ++outer->memberCount;
    DropAnchors(outer);
  } else {
    object->flags = (object->flags & ~OF_MASTER) | (after->flags & OF_MASTER);
    object->previous = after;
    if (object->next) object->next->previous = object;
    after->next = object;
  }
  objSetPageIndex(object, after->page);
}

int32_t I16(int16_t v) { return v; }

bool SameValues(const LINKSTATESTR& a, const LINKSTATESTR& b) {
  for (int32_t i = 0; i < LINK_TYPE_VALUES; ++i)
    if (a.values[i] != b.values[i]) return false;
  return a.autoSize == b.autoSize && a.groupBytes[0] == b.groupBytes[0] && a.groupBytes[1] == b.groupBytes[1];
}

void PushLink(LINKGROUPSTR* group, LINKNODESTR* link) {
  link->next = group->first;
  group->first = link;
}

void TakeLink(LINKGROUPSTR* group, LINKNODESTR* link, LINKNODESTR* previous) {
  if (previous)
    previous->next = link->next;
  else
    group->first = link->next;
  link->next = nullptr;
}

// The group of `name` made the first group of the list (created when
// missing); null when it cannot be made.
LINKGROUPSTR* FrontGroup(DOCUMENTSTR* document, LINKGROUPSTR** list, const char16_t* name) {
  LINKGROUPSTR* g = mfFindLinkGroup(document, list, name, 0);
  if (!g && *list && !(*list)->name && !(*list)->first) {
    // The live group the close step left empty and nameless is taken
    // again rather than a new group being added every generation.
    (*list)->name = name;
    return *list;
  }
  if (!g) g = mfFindLinkGroup(document, list, name, 1);
  if (!g || *list == g) return g;
  for (LINKGROUPSTR* p = *list; p; p = p->next)
    if (p->next == g) {
      p->next = g->next;
      break;
    }
  g->next = *list;
  *list = g;
  return g;
}

// Puts a link at the head of the remembered group of `name`; a link for
// which no group can be made is freed.
void Remember(MFGENCONTEXTSTR* c, const char16_t* name, LINKNODESTR* link) {
  LINKGROUPSTR* kept = mfFindLinkGroup(c->document, c->keptLinks, name, 1);
  if (kept)
    PushLink(kept, link);
  else
    vmFree(link);
}

LINKNODESTR* LiveLinkOf(MFGENCONTEXTSTR* c, OBJECTSTR* o) {
  LINKGROUPSTR* live = c->liveLinks ? *c->liveLinks : nullptr;
  LINKNODESTR* previous = nullptr;
  return live ? mfFindLinkNode(live, o, 0, &previous) : nullptr;
}

bool MarkedDeleted(MFGENCONTEXTSTR* c, OBJECTSTR* o) {
  const LINKNODESTR* l = LiveLinkOf(c, o);
  return l && l->edited.deleted;
}

bool InCell(const MFGENCONTEXTSTR* c, const OBJECTSTR* o) {
  return o->layout == c->layout && o->block == c->block && o->design == c->design;
}

// Runs one pass over each member of a group (the member chain may change
// under the walk, so it starts again after every change).
int32_t PassOverMembers(MFGENCONTEXTSTR* c, OBJECTSTR* group, int32_t pass) {
  int32_t changed = 0;
  for (bool again = true; again;) {
    again = false;
    for (OBJECTSTR* m = Group(group)->firstMember; m; m = m->next)
      if (mfApplyLinkDeletions(c, m, pass)) {
        changed = again = true;
        break;
      }
  }
  return changed;
}

// An object generation drops as empty (its part hidden, or no data) was
// not deleted by the user: its link goes aside with the kept ones, so the
// next generation neither takes it for a deletion nor loses the user's
// changes to it, and the object comes back when its part shows again.
void SetAsideEmpty(MFGENCONTEXTSTR* c, LINKGROUPSTR* live, OBJECTSTR* o, bool empty) {
  empty = empty || o->emptyField;
  if (empty) {
    LINKNODESTR* previous = nullptr;
    if (LINKNODESTR* link = mfFindLinkNode(live, o, 0, &previous)) {
      TakeLink(live, link, previous);
      Remember(c, c->layoutName, link);
    }
  }
  if (IsGroup(o))
    for (OBJECTSTR* m = Group(o)->firstMember; m; m = m->next) SetAsideEmpty(c, live, m, empty);
}

}  // namespace

int32_t mfObjectLinkId(OBJECTSTR* object) {
  if (!object || !Generated(object)) return 0;
  if (object->type == OBJ_TEXTFRAME) {
    const TEXTSTORESTR* store = static_cast<TEXTFRAMESTR*>(object)->store;
    return store ? store->storedValue : 0;
  }
  if (IsGroup(object) && object->fieldNumber == 0) object->fieldNumber = gNextGroupId--;
  return object->fieldNumber;
}

int32_t mfLinkNodeMatches(const LINKNODESTR* link, OBJECTSTR* object, int32_t loose) {
  if (!link || !object || link->type != object->type) return 0;
  const int32_t id = mfObjectLinkId(object);
  if (link->id == id) return 1;
  return loose && link->id < 0 && id < 0 ? 1 : 0;
}

void mfTransferLinkState(OBJECTSTR* object, LINKSTATESTR* s, int32_t apply) {
  // The object's flag 0x8000 is part of the state of text frames and text
  // effects only.
  const bool keeps8000 = object->type == OBJ_TEXTFRAME || object->type == OBJ_TEXTEFFECT;
  int32_t* v = s->values;
  // Reads a field into the next value or writes it back (16-bit fields are
  // kept sign-extended).
  auto Int = [&](int32_t& field, int32_t i) {
    if (apply)
      field = v[i];
    else
      v[i] = field;
  };
  auto Short = [&](int16_t& field, int32_t i) {
    if (apply)
      field = static_cast<int16_t>(v[i]);
    else
      v[i] = I16(field);
  };
  auto Word = [&](uint16_t& field, int32_t i) {
    if (apply)
      field = static_cast<uint16_t>(v[i]);
    else
      v[i] = I16(static_cast<int16_t>(field));
  };
  auto Margins = [&](int32_t i) {
    Short(object->marginLeft, i);
    Short(object->marginTop, i + 1);
    Short(object->marginRight, i + 2);
    Short(object->marginBottom, i + 3);
  };
  if (apply) {
    object->x = s->x;
    object->y = s->y;
    object->width = s->width;
    object->height = s->height;
    object->flags = (object->flags & ~OF_WRAP_MASK) | (static_cast<uint32_t>(s->flags) & OF_WRAP_MASK);
    if (keeps8000) object->flags = (object->flags & ~OF_TYPE_8000) | (static_cast<uint32_t>(s->flags) & OF_TYPE_8000);
  } else {
    s->x = object->x;
    s->y = object->y;
    s->width = object->width;
    s->height = object->height;
    s->flags = static_cast<int32_t>(object->flags & OF_WRAP_MASK);
    if (keeps8000) s->flags |= static_cast<int32_t>(object->flags & OF_TYPE_8000);
  }
  switch (object->type) {
    case OBJ_TEXTFRAME: {
      auto* f = static_cast<TEXTFRAMESTR*>(object);
      Int(f->rotation, 0);
      Int(f->content.x, 1);
      Int(f->content.y, 2);
      Int(f->content.width, 3);
      Int(f->content.height, 4);
      for (int32_t i = 0; i < 4; ++i) Short(f->insets[i], 5 + i);
      Margins(9);
      // The auto-size limits in their stored order: 2, 1, 4, 3.
      Int(f->attrWords[1], 13);
      Int(f->attrWords[0], 14);
      Int(f->attrWords[3], 15);
      Int(f->attrWords[2], 16);
      if (apply) {
        f->widthMode = static_cast<uint8_t>(s->autoSize & 0x7);
        f->heightMode = static_cast<uint8_t>((s->autoSize >> 8) & 0x7);
        if (f->store) {
          if (s->autoSize & 0x8)
            f->store->flags |= TS_GAP_UNIT;
          else
            f->store->flags &= ~TS_GAP_UNIT;
        }
      } else {
        s->autoSize = static_cast<uint16_t>((f->widthMode & 0x7) | ((f->heightMode & 0x7) << 8));
        if (f->store && (f->store->flags & TS_GAP_UNIT)) s->autoSize |= 0x8;
      }
      break;
    }
    case OBJ_GROUP: {
      auto* g = Group(object);
      // The group's own value is remembered but never put back.
      if (!apply) v[0] = g->valueC;
      for (int32_t i = 1; i < 5; ++i)
        if (!apply) v[i] = 0;
      Margins(5);
      Int(g->originX, 9);
      Int(g->originY, 10);
      if (apply) {
        g->byteA = s->groupBytes[0];
        g->byteB = s->groupBytes[1];
      } else {
        s->groupBytes[0] = g->byteA;
        s->groupBytes[1] = g->byteB;
      }
      Int(g->valueD, 11);
      Int(g->valueE, 12);
      break;
    }
    case OBJ_TEXTEFFECT: {
      auto* e = static_cast<TEXTEFFECTSTR*>(object);
      Int(e->rotation, 0);
      Int(e->content.x, 1);
      Int(e->content.y, 2);
      Int(e->content.width, 3);
      Int(e->content.height, 4);
      for (int32_t i = 0; i < 4; ++i) Short(e->insets[i], 5 + i);
      Word(e->envelopeId, 9);
      Short(e->lineWidth, 10);
      Short(e->alpha[0], 11);
      Short(e->alpha[1], 12);
      Margins(13);
      break;
    }
    case OBJ_CIRCTEXT: {
      auto* t = static_cast<CIRCTEXTSTR*>(object);
      Int(t->valueA, 0);
      for (int32_t i = 0; i < 3; ++i) Short(t->settings[i], 1 + i);
      for (int32_t i = 0; i < 4; ++i) Short(t->insets[i], 4 + i);
      Margins(8);
      break;
    }
    default:
      break;
  }
}

void mfCaptureLinkState(OBJECTSTR* object, LINKSTATESTR* state) {
  *state = LINKSTATESTR{};
  mfTransferLinkState(object, state, 0);
}

void mfApplyLinkState(OBJECTSTR* object, const LINKSTATESTR* state) {
  LINKSTATESTR s = *state;
  mfTransferLinkState(object, &s, 1);
}

int32_t mfApplyEditedState(const LINKNODESTR* link, OBJECTSTR* object) {
  // A deletion carries no state of its own: the finish step removes the
  // object instead.
  if (!link || !object || link->edited.deleted) return 0;
  mfApplyLinkState(object, &link->edited);
  return 1;
}

void mfInitLinkNode(LINKNODESTR* link, OBJECTSTR* object, int32_t id) {
  *link = LINKNODESTR{};
  link->id = id;
  link->type = object->type;
  mfCaptureLinkState(object, &link->generated);
}

LINKNODESTR* mfNewLinkNode(DOCUMENTSTR* document, OBJECTSTR* object) {
  GXPOOL* pool = document ? document->pools[DOCPOOL_MAIN] : nullptr;
  auto* link = static_cast<LINKNODESTR*>(pool ? vpAlloc(pool, sizeof(LINKNODESTR)) : vmAlloc(sizeof(LINKNODESTR), 1));
  if (link) mfInitLinkNode(link, object, mfObjectLinkId(object));
  return link;
}

int32_t mfLinkStateChanged(const LINKNODESTR* link, OBJECTSTR* object) {
  LINKSTATESTR now;
  mfCaptureLinkState(object, &now);
  const LINKSTATESTR& was = link->generated;
  // Stored states come from files and may lie anywhere in 32 bits: the
  // distances are taken in 64 bits.
  auto far = [](int32_t a, int32_t b) { return std::abs(int64_t{a} - b) > kTolerance; };
  if (far(now.x, was.x) || far(now.y, was.y) || far(now.width, was.width) || far(now.height, was.height)) return 1;
  return SameValues(now, was) ? 0 : 1;
}

LINKNODESTR* mfFindLinkNode(LINKGROUPSTR* group, OBJECTSTR* object, int32_t loose, LINKNODESTR** previous) {
  LINKNODESTR* before = nullptr;
  for (LINKNODESTR* l = group ? group->first : nullptr; l; before = l, l = l->next) {
    if (!mfLinkNodeMatches(l, object, loose)) continue;
    if (loose) {
      if (mfLinkStateChanged(l, object)) continue;
      l->id = mfObjectLinkId(object);
    }
    if (previous) *previous = before;
    return l;
  }
  if (previous) *previous = nullptr;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Object lists.

int32_t mfUnlinkObject(DOCUMENTSTR* document, OBJECTSTR* object) {
  if (IsMember(object)) {
    GROUPSTR* g = Group(object->previous);
    if (g->firstMember == object) {
      g->firstMember = object->next;
    } else {
      for (OBJECTSTR* m = g->firstMember; m; m = m->next)
        if (m->next == object) {
          m->next = object->next;
          break;
        }
    }
    if (g->memberCount > 0) --g->memberCount;
    DropAnchors(g);
  } else {
    if (object->previous) {
      object->previous->next = object->next;
    } else if (PAGESTR* list = objListOf(document, object); list && list->firstObject == object) {
      list->firstObject = object->next;
    }
    if (object->next) object->next->previous = object->previous;
  }
  object->next = nullptr;
  object->previous = nullptr;
  object->flags &= ~OF_GROUP_MEMBER;
  return 0;
}

void mfRemoveObject(DOCUMENTSTR* document, OBJECTSTR* object) {
  mfUnlinkObject(document, object);
  object->page = -1;
  objFree(document, object);
}

int32_t mfMoveOutOfGroup(DOCUMENTSTR* document, OBJECTSTR* object) {
  if (!object || !IsMember(object)) return 0;
  OBJECTSTR* former = object->previous;
  mfUnlinkObject(document, object);
  InsertAfter(object, former);
  return 1;
}

void mfDissolveGroup(DOCUMENTSTR* document, OBJECTSTR* group) {
  OBJECTSTR* at = group;
  while (OBJECTSTR* m = Group(group)->firstMember) {
    mfUnlinkObject(document, m);
    InsertAfter(m, at);
    at = m;
  }
  mfRemoveObject(document, group);
}

int32_t mfGroupAtMostOne(const OBJECTSTR* object) {
  if (!object || object->type != OBJ_GROUP) return 0;
  const OBJECTSTR* first = static_cast<const GROUPSTR*>(object)->firstMember;
  return !first || !first->next ? 1 : 0;
}

int32_t mfReleaseGeneratedMembers(DOCUMENTSTR* document, OBJECTSTR* group) {
  if (!group || !IsGroup(group) || Generated(group)) return 0;
  // Generated members go just after the group, keeping their order.
  OBJECTSTR* at = group;
  OBJECTSTR* previous = nullptr;  // the member before m, null at the head
  for (OBJECTSTR* m = Group(group)->firstMember; m;) {
    if (Generated(m)) {
      OBJECTSTR* next = m->next;
      mfUnlinkObject(document, m);
      InsertAfter(m, at);
      at = m;
      m = next;
      continue;
    }
    // A nested group hands its generated members to this group (they
    // follow it and are met next) and may be freed when left empty.
    if (IsGroup(m) && mfReleaseGeneratedMembers(document, m)) {
      m = previous ? previous->next : Group(group)->firstMember;
      continue;
    }
    previous = m;
    m = m->next;
  }
  if (Group(group)->firstMember) return 0;
  mfRemoveObject(document, group);
  return 1;
}

int32_t mfApplyLinkDeletions(MFGENCONTEXTSTR* c, OBJECTSTR* object, int32_t pass) {
  switch (pass) {
    case 1:
      if (!IsGroup(object) || !MarkedDeleted(c, object)) return 0;
      PassOverMembers(c, object, 1);
      mfDissolveGroup(c->document, object);
      return 1;
    case 2:
      if (!MarkedDeleted(c, object)) return 0;
      if (IsGroup(object)) return PassOverMembers(c, object, 2);
      mfRemoveObject(c->document, object);
      return 1;
    case 3: {
      if (!IsGroup(object)) return 0;
      int32_t changed = PassOverMembers(c, object, 3);
      if (!mfGroupAtMostOne(object)) return changed;
      if (OBJECTSTR* only = Group(object)->firstMember) mfMoveOutOfGroup(c->document, only);
      mfRemoveObject(c->document, object);
      return 1;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Generation steps.

int32_t mfPrepareLinks(MFGENCONTEXTSTR* c, int32_t page) {
  if (!c || !c->rebuild) return 0;
  PAGESTR* p = objPageRecord(c->document, page);
  for (OBJECTSTR* o = p ? p->firstObject : nullptr; o;) {
    if (!IsGroup(o) || Generated(o)) {
      o = o->next;
      continue;
    }
    // Members moved out land just after the group; the walk goes on from
    // whatever follows the group once it is done with.
    OBJECTSTR* before = o->previous;
    if (!mfReleaseGeneratedMembers(c->document, o)) {
      o = o->next;
      continue;
    }
    o = before ? before->next : p->firstObject;
  }
  return 0;
}

int32_t mfLinkOldObject(MFGENCONTEXTSTR* c, OBJECTSTR* object) {
  LINKGROUPSTR* live = c && c->liveLinks ? *c->liveLinks : nullptr;
  if (!live || !live->name || !object) return 0;
  LINKNODESTR* previous = nullptr;
  if (LINKNODESTR* link = mfFindLinkNode(live, object, 0, &previous)) {
    TakeLink(live, link, previous);
    if (mfLinkStateChanged(link, object)) {
      mfCaptureLinkState(object, &link->edited);
      mfApplyLinkState(object, &link->generated);
      Remember(c, live->name, link);
    } else {
      vmFree(link);
    }
  }
  if (IsGroup(object))
    for (OBJECTSTR* m = Group(object)->firstMember; m; m = m->next) mfLinkOldObject(c, m);
  return 1;
}

int32_t mfCloseLinkGroup(MFGENCONTEXTSTR* c) {
  LINKGROUPSTR* live = c && c->liveLinks ? *c->liveLinks : nullptr;
  gNextGroupId = kFirstGroupId;
  if (!live) return 0;
  // What is still live was not met among the old objects: the user
  // deleted it.
  while (LINKNODESTR* link = live->first) {
    live->first = link->next;
    link->next = nullptr;
    link->edited.deleted = 1;
    Remember(c, live->name, link);
  }
  live->name = nullptr;
  return 1;
}

int32_t mfLinkNewObject(MFGENCONTEXTSTR* c, OBJECTSTR* object) {
  if (!c || !object) return 0;
  LINKNODESTR* link = nullptr;
  if (LINKGROUPSTR* kept = mfFindLinkGroup(c->document, c->keptLinks, c->layoutName, 0)) {
    LINKNODESTR* previous = nullptr;
    link = mfFindLinkNode(kept, object, 1, &previous);
    if (link) {
      TakeLink(kept, link, previous);
      mfApplyEditedState(link, object);
    }
  }
  LINKGROUPSTR* live = FrontGroup(c->document, c->liveLinks, c->layoutName);
  if (!live) {
    vmFree(link);
  } else {
    if (!link && mfObjectLinkId(object) != 0) link = mfNewLinkNode(c->document, object);
    if (link) PushLink(live, link);
  }
  if (IsGroup(object))
    for (OBJECTSTR* m = Group(object)->firstMember; m; m = m->next) mfLinkNewObject(c, m);
  return 0;
}

int32_t mfFinishLinks(MFGENCONTEXTSTR* c, int32_t page) {
  PAGESTR* p = c ? objPageRecord(c->document, page) : nullptr;
  if (!p) return 1;
  for (int32_t pass = 1; pass <= 3; ++pass) {
    for (bool again = true; again;) {
      again = false;
      for (OBJECTSTR* o = p->firstObject; o; o = o->next)
        if (InCell(c, o) && mfApplyLinkDeletions(c, o, pass)) {
          again = true;
          break;
        }
    }
  }
  return 1;
}

int32_t mfSetAsideEmptyLinks(MFGENCONTEXTSTR* c, int32_t page) {
  PAGESTR* p = c ? objPageRecord(c->document, page) : nullptr;
  LINKGROUPSTR* live = p && c->liveLinks ? mfFindLinkGroup(c->document, c->liveLinks, c->layoutName, 0) : nullptr;
  if (!live) return 0;
  for (OBJECTSTR* o = p->firstObject; o; o = o->next)
    if (InCell(c, o)) SetAsideEmpty(c, live, o, false);
  return 1;
}
