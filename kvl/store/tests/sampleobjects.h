// A document page with a design object of every kind: a table with a text
// cell and a nested grid, a group with anchoring rules, a text frame, a text
// effect, a barcode, circular text, an OLE object and pictures. Used by the
// whole-document round trip and by the fuzz seed writer.
#pragma once

#include <cstring>
#include <string>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "gxmemman/pool.h"
#include "gxwin/ole.h"
#include "gxwin/picture.h"
#include "store/frameattrs.h"
#include "store/objrecords.h"
#include "text/tablegrid.h"
#include "text/textstore.h"
#include "doc/document.h"

namespace sampleobjects {

inline char16_t* PoolText(DOCUMENTSTR* d, const std::u16string& s) {
  auto* t = static_cast<char16_t*>(vpAlloc(d->pools[0], static_cast<uint32_t>(s.size() + 1) * 2));
  std::memcpy(t, s.data(), s.size() * 2);
  return t;
}

inline TEXTSTORESTR* NewStore(DOCUMENTSTR* d, int32_t kind, void* owner) {
  auto* store = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[0], sizeof(TEXTSTORESTR)));
  const RECT rect{0, 0, 2000, 360};
  return txtInitStore(d, store, kind, &rect, 1, owner, 0) == 1 ? store : nullptr;
}

// One object of every kind, appended to page 0.
inline bool AddObjects(DOCUMENTSTR* d, const std::u16string& image, bool linkedPicture) {
  bool ok = true;
  OBJECTSTR* last = nullptr;
  auto add = [&](OBJECTSTR* o, int32_t x) {
    o->x = x;
    o->y = 100;
    o->width = 2400;
    o->height = 1200;
    if (objLinkToPage(d, o, last, 0, 0) != 1) ok = false;
    last = o;
  };
  // A table whose cells hold a text store and a nested grid.
  auto* table = static_cast<TABLEOBJSTR*>(objAllocate(d, OBJ_TABLE));
  table->grid = txtAllocTableGrid(d, 1, 2);
  table->grid->ownerKind = TG_OWNER_TABLE;
  table->grid->owner = table;
  table->grid->width = 2400 - 240;
  table->marginLeft = table->marginRight = 120;
  table->grid->rowArray[0].cellCount = 2;
  docLinkTableRows(table->grid);
  TABLECELLSTR* cells = table->grid->cellArray;
  cells[0].width = cells[1].width = 1080;
  cells[1].x = 1080;
  cells[1].border = 1;
  cells[0].content = NewStore(d, TS_KIND_CELL, table->grid);
  if (!cells[0].content) ok = false;
  cells[0].flags = TCF_STORE;
  TABLEGRIDSTR* nested = txtAllocTableGrid(d, 1, 1);
  nested->ownerKind = TG_OWNER_GRID;
  nested->owner = table->grid;
  nested->width = 1080;
  nested->rowArray[0].cellCount = 1;
  cells[1].content = nested;
  cells[1].flags = TCF_GRID;
  add(table, 0);
  // A group of a line, a rectangle and an ellipse with anchoring rules.
  auto* group = static_cast<GROUPSTR*>(objAllocate(d, OBJ_GROUP));
  OBJECTSTR* prev = nullptr;
  for (uint8_t type : {OBJ_LINE, OBJ_RECTANGLE, OBJ_ELLIPSE}) {
    OBJECTSTR* m = objAllocate(d, type);
    m->flags = OF_GROUP_MEMBER;
    m->previous = group;
    if (prev) prev->next = m; else group->firstMember = m;
    prev = m;
    ++group->memberCount;
  }
  static_cast<LINEOBJSTR*>(group->firstMember)->colour = 5;
  static_cast<SHAPEOBJSTR*>(group->firstMember->next)->fill = SHADESTR{0, 2, 100, 100, 6, 7};
  group->anchors =
      static_cast<GROUPANCHORSTR*>(vpAlloc(d->pools[0], 3 * sizeof(GROUPANCHORSTR)));
  OBJECTSTR* m = group->firstMember;
  for (int i = 0; i < 3; ++i, m = m->next) {
    group->anchors[i].member = m;
    for (auto& rule : group->anchors[i].rules) rule[0] = 1, rule[1] = i;
  }
  add(group, 3000);
  // A text frame, a text effect, a barcode and circular text.
  auto* frame = static_cast<TEXTFRAMESTR*>(objAllocate(d, OBJ_TEXTFRAME));
  frame->store = NewStore(d, TS_KIND_FRAME, frame);
  if (!frame->store) return false;
  frame->content = OBJROTRECT{0, 0, 2400, 1200};
  winInitFrameSpec(&frame->attrs);
  docConvertShade(d, &frame->attrs.shade1);  // as a read keeps it
  add(frame, 6000);
  auto* effect = static_cast<TEXTEFFECTSTR*>(objAllocate(d, OBJ_TEXTEFFECT));
  effect->text = PoolText(d, u"Summer");
  effect->font = 1;
  effect->envelope = static_cast<GXENVELOPE*>(vpAlloc(d->pools[0], sizeof(GXENVELOPE)));
  effect->envelopeCount = 1;
  effect->appearance.shadowValue = 30;
  effect->appearance.shadowOpacity = 128;
  add(effect, 9000);
  auto* barcode = static_cast<BARCODESTR*>(objAllocate(d, OBJ_BARCODE));
  barcode->text = PoolText(d, u"12345670");
  barcode->content = OBJROTRECT{0, 0, 2000, 900};  // saved as the barcode area
  add(barcode, 12000);
  auto* circ = static_cast<CIRCTEXTSTR*>(objAllocate(d, OBJ_CIRCTEXT));
  circ->text = PoolText(d, u"Around the disc");
  circ->charFormat = 1;
  winInitFrameSpec(&circ->attrs);
  docConvertShade(d, &circ->attrs.shade1);  // as a read keeps it
  add(circ, 15000);
  // The bytes of an OLE object, a linked and an embedded picture.
  auto* ole = static_cast<OLEOBJSTR*>(objAllocate(d, OBJ_OLE));
  const uint8_t oleBytes[] = {1, 2, 3, 4, 5, 0, 0xFF};
  ole->oleObject = gxOleObjCreate(oleBytes, sizeof(oleBytes));
  add(ole, 18000);
  for (bool embedded : {false, true}) {
    if (!embedded && !linkedPicture) continue;
    auto* picture = static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE));
    picture->picture = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
    gxSetPictureName(picture->picture, image.c_str(), 0, 0, 0);
    if (gxLoadPicture(nullptr, picture->picture) != 0) ok = false;
    picture->colour2 = 254;
    picture->picture->colour2 = 0x80000000u;
    picture->flags = embedded ? 0x3800 : 0x0800;
    objLinkPicture(d, picture);
    add(picture, embedded ? 24000 : 21000);
  }
  return ok;
}

}  // namespace sampleobjects
