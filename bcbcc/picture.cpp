// Pictures with effect stacks.
#include "bcbcc/picture.h"

#include <new>

namespace {

// Keeps a picture's path, crop, angle and the stack of effects laid over it. index_ splits the
// effect list: entries below it are in force, entries from it upward were undone and wait for Redo
// until AddEffect discards them. A failed allocation can leave effects_ null, so the methods that
// use the list test it first. GetBitmap looks the picture up in a cache by path, angle and crop.
void CopyPath(GXSTR to, GXCSTR from) {
  int32_t i = 0;
  // A null source yields an empty string, and a long one is cut to leave room for the terminator.
  for (; from && from[i] && i < GX_MAX_PATH - 1; ++i) to[i] = from[i];
  to[i] = 0;
}

}  // namespace

bcPicture::bcPicture() : effects_(new (std::nothrow) bcLinkedList) {
  if (effects_) effects_->SetDeleteFunc(bcDeleteBitmapEffect);
}

bcPicture::bcPicture(GXCSTR path) : bcPicture() { CopyPath(path_, path); }

bcPicture::~bcPicture() {
  path_[0] = 0;
  delete effects_;
}

void bcPicture::SetOriginalPath(GXCSTR path) {
  if (path) CopyPath(originalPath_, path);
}

// The added full turn keeps a small negative delta from wrapping below zero: 0 and -9000 give
// 27000.
void bcPicture::Rotate(int32_t delta) { angle_ = (angle_ + uint32_t(delta) + 36000u) % 36000u; }

int32_t bcPicture::GetEffectCount() const { return effects_ ? effects_->GetSize() : 0; }

bcBitmapEffect* bcPicture::GetTopEffect() {
  if (index_ <= 0 || !effects_ || effects_->GetSize() < index_) return nullptr;
  return static_cast<bcBitmapEffect*>(effects_->Get(index_ - 1));
}

bcBitmapEffect* bcPicture::GetNextEffect() {
  if (!effects_ || index_ < 0 || index_ >= effects_->GetSize()) return nullptr;
  return static_cast<bcBitmapEffect*>(effects_->Get(index_));
}

void bcPicture::AddEffect(bcBitmapEffect* effect) {
  if (!effects_) return;
  // A new effect replaces the undone ones: with three effects and index_ 1, two are deleted before
  // the add.
  while (effects_->GetSize() != index_ && effects_->GetSize() > 0 && effects_->GetSize() > index_)
    bcDeleteBitmapEffect(effects_->RemoveLast());
  ++index_;
  // A refused effect is deleted here, so the caller must not use it afterwards.
  if (!effects_->Add(effect)) {
    --index_;
    bcDeleteBitmapEffect(effect);
  }
}

void bcPicture::Undo() {
  if (index_ != 0) --index_;
}

void bcPicture::Redo() {
  if (index_ < GetEffectCount()) ++index_;
}

void bcPicture::RemoveTopEffect() {
  if (!effects_ || index_ == 0) return;
  void* effect = effects_->Get(index_ - 1);
  if (!effect) return;
  --index_;
  // Undone effects above it stay in the list and move down one place.
  effects_->Remove(effect);
  bcDeleteBitmapEffect(effect);
}

void bcPicture::RemoveLastEffect() {
  if (!effects_ || index_ == 0) return;
  void* effect = effects_->RemoveLast();
  if (!effect) return;
  --index_;
  bcDeleteBitmapEffect(effect);
}

void bcPicture::SetEffects(int32_t count, const GXPICEFFECT* effects, int32_t index) {
  if (count != 0 && effects && effects_) {
    for (int32_t i = 0; i < count; ++i) {
      auto* effect = new (std::nothrow) bcBitmapEffect(&effects[i]);
      if (effect && !effects_->Add(effect)) delete effect;
    }
  }
  index_ = index;
}

void bcPicture::GetPicInfo(GXPICINFO* info) const {
  if (!info) return;
  info->cropLeft = crop_.left;
  info->cropTop = crop_.top;
  info->cropRight = crop_.right;
  info->cropBottom = crop_.bottom;
  info->angle = int32_t(angle_);
  // A quarter turn swaps the sides: 27000 % 18000 is 9000, so 300 x 200 is reported as 200 x 300.
  const bool swapped = angle_ % 18000 != 0;
  info->width = swapped ? originalHeight_ : originalWidth_;
  info->height = swapped ? originalWidth_ : originalHeight_;
}

bcBitmap* bcPicture::GetBitmap(bcCache* cache) {
  if (!cache) return nullptr;
  bcBitmap key;
  key.SetPath(path_);
  key.SetAngle(angle_);
  key.SetCrop(&crop_);
  return static_cast<bcBitmap*>(cache->Get(&key));
}

pBITMAPHANDLE bcPicture::GetBitmapHandle(bcCache* cache) {
  bcBitmap* bitmap = GetBitmap(cache);
  return bitmap ? bitmap->GetHandle() : nullptr;
}

bcLinkedList* bcPicture::NewList() {
  auto* list = new (std::nothrow) bcLinkedList;
  if (list) list->SetDeleteFunc(DeleteFunc);
  return list;
}

void bcPicture::DeleteFunc(void* picture) { delete static_cast<bcPicture*>(picture); }
