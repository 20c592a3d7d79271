// Notes of edits to generated objects (see editnote.h).
#include "designs/editnote.h"

#include <cstring>
#include <new>
#include <vector>

#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "designs/docservices.h"
#include "designs/generate.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objmarks.h"
#include "doc/objtypes.h"
#include "doc/view.h"

namespace {

struct Note {
  OBJECTSTR* object;
  std::vector<unsigned char> bytes;  // the record as it was
};

// Edits nest (a group's members are edited inside the group's edit), so
// the notes form a stack; the note of an object is the newest for it.
std::vector<Note>& Notes() {
  static auto* notes = new std::vector<Note>();  // lives to the end of the run
  return *notes;
}

DOCUMENTSTR* DocumentOf(VIEWSTR* view) { return view ? view->document : nullptr; }

bool Generated(const OBJECTSTR* o) { return (o->designFlags & 1u) != 0; }

// Copies into `copy` what an edit of the type does not count as a change
// (parts owned elsewhere and the display state).
void TakeUncounted(DOCUMENTSTR* d, OBJECTSTR* copy, const OBJECTSTR* o) {
  copy->state = o->state;
  copy->marksShown = o->marksShown;
  copy->trackingDisplay = o->trackingDisplay;
  copy->wrapOutline = o->wrapOutline;
  copy->next = o->next;
  copy->previous = o->previous;
  copy->page = o->page;
  copy->holdingStore = o->holdingStore;
  copy->holdingParagraph = o->holdingParagraph;
  copy->holdingLine = o->holdingLine;
  switch (o->type) {
    case OBJ_TEXTFRAME:
      static_cast<TEXTFRAMESTR*>(copy)->store = static_cast<const TEXTFRAMESTR*>(o)->store;
      break;
    case OBJ_GROUP: {
      auto* g = static_cast<GROUPSTR*>(copy);
      const auto* s = static_cast<const GROUPSTR*>(o);
      g->firstMember = s->firstMember;
      g->anchors = s->anchors;
      break;
    }
    case OBJ_TEXTEFFECT: {
      auto* e = static_cast<TEXTEFFECTSTR*>(copy);
      const auto* s = static_cast<const TEXTEFFECTSTR*>(o);
      e->text = s->text;
      e->secondText = s->secondText;
      e->envelope = s->envelope;
      e->boundsCache = s->boundsCache;
      break;
    }
    case OBJ_CIRCTEXT: {
      auto* c = static_cast<CIRCTEXTSTR*>(copy);
      const auto* s = static_cast<const CIRCTEXTSTR*>(o);
      c->text = s->text;
      c->secondText = s->secondText;
      c->thirdText = s->thirdText;
      break;
    }
    case OBJ_BARCODE:
      static_cast<BARCODESTR*>(copy)->text = static_cast<const BARCODESTR*>(o)->text;
      break;
    case OBJ_PICTURE: {
      // The picture record, its list links and its save state follow the
      // picture shown; only flags outside the picture bits count.
      auto* p = static_cast<PICTURESTR*>(copy);
      const auto* s = static_cast<const PICTURESTR*>(o);
      p->flags = (p->flags & ~0xBC00u) | (s->flags & 0xBC00u);
      p->picture = s->picture;
      p->secondPicture = s->secondPicture;
      p->mergeName = s->mergeName;
      p->nextPicture = s->nextPicture;
      p->previousPicture = s->previousPicture;
      p->savedOffset = s->savedOffset;
      p->savedCompressed = s->savedCompressed;
      p->savedLength = s->savedLength;
      p->screenFailed = s->screenFailed;
      // A picture that fits its field's frame and fills it across or down
      // takes its size from the picture shown: a new size is no edit.
      int32_t frameWidth = 0, frameHeight = 0;
      if ((o->flags & 0x8000u) && mfObjectFieldState(d, o, &frameWidth, &frameHeight)) {
        const int32_t innerWidth = o->width - s->insets[0] - s->insets[2];
        const int32_t innerHeight = o->height - s->insets[1] - s->insets[3];
        if (innerWidth == frameWidth || innerHeight == frameHeight) {
          copy->width = o->width;
          copy->height = o->height;
          p->pictureWidth = s->pictureWidth;
          p->pictureHeight = s->pictureHeight;
        }
      }
      break;
    }
    default:
      break;
  }
}

bool Changed(DOCUMENTSTR* d, const Note& note, OBJECTSTR* o) {
  if (o->type == OBJ_TABLE || o->type == OBJ_OLE) return true;
  const uint32_t size = objRecordSize(o->type);
  if (!size || note.bytes.size() != size) return true;
  // The copy as an object record (aligned storage for the comparison).
  std::vector<unsigned char> copy(note.bytes);
  alignas(16) unsigned char buffer[512];
  if (size > sizeof buffer) return true;
  std::memcpy(buffer, copy.data(), size);
  TakeUncounted(d, reinterpret_cast<OBJECTSTR*>(buffer), o);
  return std::memcmp(buffer, o, size) != 0;
}

}  // namespace

int32_t mfNoteObjectEditBefore(VIEWSTR* view, OBJECTSTR* object) {
  DOCUMENTSTR* d = DocumentOf(view);
  if (!d || d->documentKind != DOCKIND_LABEL) return 1;
  if (!object || !Generated(object)) return 0;
  const uint32_t size = objRecordSize(object->type);
  try {
    Note note{object, {}};
    const auto* bytes = reinterpret_cast<const unsigned char*>(object);
    note.bytes.assign(bytes, bytes + size);
    Notes().push_back(std::move(note));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int32_t mfNoteObjectEditAfter(VIEWSTR* view, OBJECTSTR* object) {
  DOCUMENTSTR* d = DocumentOf(view);
  if (!d || d->documentKind != DOCKIND_LABEL) return 1;
  if (!object || !Generated(object)) return 0;
  std::vector<Note>& notes = Notes();
  for (size_t i = notes.size(); i-- > 0;) {
    if (notes[i].object != object) continue;
    const bool changed = Changed(d, notes[i], object);
    notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(i));
    LAYOUTSETSTR* set = d->layoutSet;
    if (changed && mfLayoutSetUsable(set)) {
      BLOCKSTR* block = mfBlock(set, object->layout, object->block);
      if (block && block->rows && object->design >= 0 && object->design < block->designCount)
        block->rows[object->design].flags |= MFROW_EDITED;
    }
    return 1;
  }
  return 1;
}

int32_t mfNotedEditCount() { return static_cast<int32_t>(Notes().size()); }

int32_t mf::MarkRowEdited(DOCUMENTSTR* d, VIEWSTR*, OBJECTSTR* object) {
  if (!d || d->documentKind != DOCKIND_LABEL) return 0;
  if (!object || !(object->designFlags & OBJMARK_BOUND)) return 1;
  LAYOUTSETSTR* set = d->layoutSet;
  if (!mfLayoutSetUsable(set)) return 1;
  BLOCKSTR* block = mfBlock(set, object->layout, object->block);
  if (block && block->rows && object->design >= 0 && object->design < block->designCount)
    block->rows[object->design].flags |= MFROW_EDITED;
  return 1;
}
