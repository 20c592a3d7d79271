// The picture-edit record: copies and frees of records and effect arrays,
// and the editor's conversions between a record and the picture it edits.
#include <cstring>

#include "editor.h"
#include "gxmemman/strings.h"

// Moves picture edits between a flat record and the editor's picture object, and copies and frees
// such records. The size lookup here ties it together: copying, validating and filling all ask it
// how large an effect's parameter block is, and 0 means that the kind has none or is unknown.
// Loading checks the crop and the effect list before the picture takes them, and also updates the
// editor's caption state. Filling goes the other way, reading the picture back into a record with
// memory from the caller's pool.
uint32_t gxPicEffectParamSize(int32_t kind) {
  switch (kind) {
    case GX_EFFECT_EXPOSURE: return sizeof(GXEXPOSURE);
    case GX_EFFECT_SHARPNESS: return sizeof(GXSHARPNESS);
    case GX_EFFECT_COLORBALANCE: return sizeof(GXCOLORBALANCE);
    case GX_EFFECT_REDEYE: return sizeof(GXREDEYE);
    case GX_EFFECT_TINT:
    case GX_EFFECT_TINT2: return sizeof(GXTINTEFFECT);
    case GX_EFFECT_EMBOSS: return sizeof(GXEMBOSS);
    case GX_EFFECT_MOSAIC: return sizeof(GXMOSAIC);
    case GX_EFFECT_SOLARIZE: return sizeof(GXSOLARIZE);
    case GX_EFFECT_POSTERIZE: return sizeof(GXPOSTERIZE);
    case GX_EFFECT_OILIFY: return sizeof(GXOILIFY);
    case GX_EFFECT_BRIGHTNESS: return sizeof(GXBRIGHTNESS);
    case GX_EFFECT_CONTRAST: return sizeof(GXCONTRAST);
    case GX_EFFECT_BRIGHTNESSCONTRAST: return sizeof(GXBRIGHTNESSCONTRAST);
    default: return 0;
  }
}

// The parameter blocks go first, because the only pointers to them lie in the array that is freed
// last.
void gxFreePicEffects(GXPICEFFECT* effects, int32_t count) {
  if (count == 0 || !effects) return;
  for (int32_t i = 0; i < count; ++i) vmFree(effects[i].params);
  vmFree(effects);
}

// Null answers both an empty or oversized list and a failed copy, so a caller must not keep the
// source's count without checking the result.
GXPICEFFECT* gxCopyPicEffects(const GXPICEFFECT* source, int32_t count, GXPOOL* pool) {
  if (!source || count <= 0 || count > GXPICEDIT_MAX_EFFECTS) return nullptr;
  auto* copy = static_cast<GXPICEFFECT*>(vpAlloc(pool, static_cast<uint32_t>(count * sizeof(GXPICEFFECT))));
  if (!copy) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t kind = source[i].type;
    copy[i].type = static_cast<GX_EFFECT_TYPE>(kind);
    if (kind == GX_EFFECT_MIRROR_H || kind == GX_EFFECT_MIRROR_V) continue;
    const uint32_t size = gxPicEffectParamSize(kind);
    // A kind outside 1 to 16, or one that needs parameters and has none,
    // cannot be copied.
    void* params = size && source[i].params ? gxCloneBlock(pool, source[i].params, size) : nullptr;
    if (!params) {
      gxFreePicEffects(copy, count);
      return nullptr;
    }
    copy[i].params = params;
  }
  return copy;
}

GXPICEDITPIC* gxCopyPicEditPic(const GXPICEDITPIC* source, GXPOOL* pool) {
  if (!source) return nullptr;
  auto* copy = static_cast<GXPICEDITPIC*>(vpAlloc(pool, sizeof(GXPICEDITPIC)));
  if (!copy) return nullptr;
  // Fields not assigned below, and those whose condition fails, read as zero or null in the copy.
  std::memset(copy, 0, sizeof *copy);
  if (source->effectCount > 0) {
    // Effects that cannot be copied leave the copy with none rather than a
    // count without an array.
    copy->effects = gxCopyPicEffects(source->effects, source->effectCount, pool);
    if (copy->effects) {
      copy->effectCount = source->effectCount;
      copy->effectIndex = source->effectIndex;
    }
  } else {
    // A count of zero or less has no array to copy, but its value still matters: PictureFromRecord
    // reads a negative count as a modified history.
    copy->effectCount = source->effectCount;
    copy->effectIndex = source->effectIndex;
  }
  if (source->originalPath) copy->originalPath = gxCloneString(pool, source->originalPath);
  copy->flags = source->flags;
  copy->spare2 = source->spare2;
  copy->angle = source->angle;
  copy->cropLeft = source->cropLeft;
  copy->cropTop = source->cropTop;
  copy->cropRight = source->cropRight;
  copy->cropBottom = source->cropBottom;
  if (source->basePicturePath) copy->basePicturePath = gxCloneString(pool, source->basePicturePath);
  if (source->picturePath) copy->picturePath = gxCloneString(pool, source->picturePath);
  copy->quality = source->quality;
  return copy;
}

void gxFreePicEditPic(GXPICEDITPIC* record) {
  if (!record) return;
  // Only a positive count says that there is an array to free; a copy made with a count of zero or
  // less has none.
  if (record->effectCount > 0) gxFreePicEffects(record->effects, record->effectCount);
  vmFree(record->originalPath);
  vmFree(record->basePicturePath);
  vmFree(record->picturePath);
  vmFree(record);
}

namespace pictool {

namespace {

// The effect of one record entry, or null for a damaged entry.
bool EntryValid(const GXPICEFFECT& e) {
  // Mirrors carry no parameters and have size 0, so the test below would reject them and
  // PictureFromRecord would drop the whole list.
  if (e.type == GX_EFFECT_MIRROR_H || e.type == GX_EFFECT_MIRROR_V) return true;
  return gxPicEffectParamSize(e.type) != 0 && e.params != nullptr;
}

}  // namespace

// The caller gets a newly allocated picture, or null without a record or memory. In both null
// cases the editor's caption and history state stay as they were.
bcPicture* bcPictureEditor::PictureFromRecord(const GXPICEDITPIC* record) {
  if (!record) return nullptr;
  auto* picture = new (std::nothrow) bcPicture(record->picturePath ? record->picturePath : u"");
  if (!picture) return nullptr;
  picture->SetWidth(record->width);
  picture->SetHeight(record->height);
  picture->SetQFactor(record->quality);
  // The crop's sides are ten-thousandths of the picture; a record whose
  // sides fall outside 0..10000 or leave nothing carries no crop.
  RECT crop{record->cropLeft, record->cropTop, record->cropRight, record->cropBottom};
  const auto part = [](int32_t v) { return v >= 0 && v <= 10000; };
  // Each side is an inset from its own edge, so opposite sides are added: left 3000 and right 2500
  // leave 4500 of the width, while 6000 and 4000 leave nothing and clear the crop.
  if (!part(crop.left) || !part(crop.top) || !part(crop.right) || !part(crop.bottom) ||
      crop.left + crop.right >= 10000 || crop.top + crop.bottom >= 10000)
    crop = RECT{};
  picture->SetCrop(&crop);
  // Whole turns drop out: 37500 becomes 1500. A negative angle keeps its sign, so -37500 becomes
  // -1500.
  picture->SetAngle(record->angle % 36000);
  picture->SetFlags(record->flags);
  int32_t count = record->effectCount;
  // A damaged list (too long, no array, a kind without its parameters)
  // loads no effects at all rather than a part of them.
  if (count > GXPICEDIT_MAX_EFFECTS || (count > 0 && !record->effects)) count = 0;
  // Clearing the count also ends the loop.
  for (int32_t i = 0; i < count; ++i)
    if (!EntryValid(record->effects[i])) count = 0;
  int32_t index = record->effectIndex < 0 ? 0 : record->effectIndex;
  // The index counts the effects in force, so it may equal the count: with three effects, 5
  // becomes 3, and 1 leaves two undone above it.
  if (count > 0 && index > count) index = count;
  if (count > 0) picture->SetEffects(count, record->effects, index);
  else picture->SetEffectIndex(0);
  const bool hadCaption = captionShown_;
  if (record->caption) {
    caption_ = record->caption;
    hasCaption_ = true;
    captionShown_ = true;
    captionSet_ = record->captionIsPrompt == 0;
  } else {
    caption_.clear();
    hasCaption_ = false;
    captionShown_ = false;
    captionSet_ = false;
  }
  // The layout runs after the caption fields are updated, and only when the caption appears or
  // disappears; a changed text alone does not trigger it.
  if (hadCaption != captionShown_) LayoutViewArea();
  historyModified_ = record->effectCount < 0;
  if (record->originalPath) picture->SetOriginalPath(record->originalPath);
  return picture;
}

// Returns 0 only when an allocation for the effects fails; a missing picture or record also gives
// 1. After a 0 the record may be partly filled.
int32_t bcPictureEditor::FillResult(GXPICEDITPIC* record, GXPOOL* pool) {
  if (!picture_ || !record) return 1;
  record->caption = hasCaption_ ? gxCloneString(pool, caption_.c_str()) : nullptr;
  record->angle = picture_->GetAngle();
  RECT crop{};
  picture_->GetCrop(&crop);
  record->cropLeft = crop.left;
  record->cropTop = crop.top;
  record->cropRight = crop.right;
  record->cropBottom = crop.bottom;
  bcLinkedList* list = picture_->GetEffects();
  const int32_t size = list ? list->GetSize() : 0;
  if (size == 0) {
    record->effectCount = 0;
    record->effectIndex = 0;
    record->effects = nullptr;
    return 1;
  }
  auto* effects = static_cast<GXPICEFFECT*>(vpAlloc(pool, static_cast<uint32_t>(size * sizeof(GXPICEFFECT))));
  if (!effects) return 0;
  // The record takes this array before its entries are complete, so if a later allocation fails,
  // the entries not yet reached hold zeros rather than stray pointers.
  std::memset(effects, 0, size * sizeof(GXPICEFFECT));
  record->effectIndex = picture_->GetEffectIndex();
  record->effectCount = size;
  record->effects = effects;
  for (int32_t i = 0; i < size; ++i) {
    auto* e = static_cast<bcBitmapEffect*>(list->Get(i));
    const int32_t kind = e ? e->GetType() : 0;
    effects[i].type = static_cast<GX_EFFECT_TYPE>(kind);
    const uint32_t bytes = gxPicEffectParamSize(kind);
    // Mirrors need only their type, and a null list entry, stored as kind 0, has no parameters
    // either.
    if (!bytes) continue;
    void* params = vpAlloc(pool, bytes);
    if (!params) return 0;
    std::memset(params, 0, bytes);
    effects[i].params = params;
    switch (kind) {
// SetData writes the effect's values into the block it is given. A kind with a size but no case
// here would keep a zeroed block, so the size lookup and these cases must change together.
#define PT_FILL(K, T) \
  case K: e->SetData(static_cast<T*>(params)); break;
      PT_FILL(GX_EFFECT_EXPOSURE, GXEXPOSURE)
      PT_FILL(GX_EFFECT_SHARPNESS, GXSHARPNESS)
      PT_FILL(GX_EFFECT_COLORBALANCE, GXCOLORBALANCE)
      PT_FILL(GX_EFFECT_REDEYE, GXREDEYE)
      PT_FILL(GX_EFFECT_TINT, GXTINTEFFECT)
      PT_FILL(GX_EFFECT_TINT2, GXTINTEFFECT)
      PT_FILL(GX_EFFECT_EMBOSS, GXEMBOSS)
      PT_FILL(GX_EFFECT_MOSAIC, GXMOSAIC)
      PT_FILL(GX_EFFECT_SOLARIZE, GXSOLARIZE)
      PT_FILL(GX_EFFECT_POSTERIZE, GXPOSTERIZE)
      PT_FILL(GX_EFFECT_OILIFY, GXOILIFY)
      PT_FILL(GX_EFFECT_BRIGHTNESS, GXBRIGHTNESS)
      PT_FILL(GX_EFFECT_CONTRAST, GXCONTRAST)
      PT_FILL(GX_EFFECT_BRIGHTNESSCONTRAST, GXBRIGHTNESSCONTRAST)
#undef PT_FILL
      default: break;
    }
  }
  return 1;
}

}  // namespace pictool
