// The picture the picture editor works on: its file, crop and turn, and a
// stack of effects in which an index makes undo and redo a move.
#pragma once

#include "bcbcc/cache.h"

// Holds the editing state of one picture as separate values. The inline setters only store what
// they are given and adjust no other field, so a caller that changes the size, angle or crop must
// keep the others in step itself.
class BCAPI bcPicture {
 public:
  bcPicture();
  explicit bcPicture(GXCSTR path);
  ~bcPicture();
  // effects_ is a raw pointer, so a member-wise copy would leave two pictures sharing one effect
  // list.
  bcPicture(const bcPicture&) = delete;
  bcPicture& operator=(const bcPicture&) = delete;

  // Points into this object's own buffer, so the result must not be used after the picture is
  // destroyed.
  GXCSTR GetPath() const { return path_; }
  GXCSTR GetOriginalPath() const { return originalPath_; }
  void SetOriginalPath(GXCSTR path);
  GXCSTR GetCaption() const { return caption_; }
  // Keeps only the pointer, unlike the paths, which have buffers here; the text must outlive its
  // use through GetCaption.
  void SetCaption(GXCSTR text) { caption_ = text; }
  // Null resets the crop to the all-zero rectangle.
  void SetCrop(const RECT* rect) { crop_ = rect ? *rect : RECT{}; }
  void GetCrop(RECT* rect) const {
    if (rect) *rect = crop_;
  }
  void SetAngle(uint32_t angle) { angle_ = angle; }
  uint32_t GetAngle() const { return angle_; }
  int32_t GetWidth() const { return width_; }
  void SetWidth(int32_t v) { width_ = v; }
  int32_t GetHeight() const { return height_; }
  void SetHeight(int32_t v) { height_ = v; }
  int32_t GetOriginalWidth() const { return originalWidth_; }
  void SetOriginalWidth(int32_t v) { originalWidth_ = v; }
  int32_t GetOriginalHeight() const { return originalHeight_; }
  void SetOriginalHeight(int32_t v) { originalHeight_ = v; }
  int32_t GetQFactor() const { return quality_; }
  void SetQFactor(int32_t v) { quality_ = v; }
  int32_t GetFlags() const { return flags_; }
  void SetFlags(int32_t v) { flags_ = v; }
  int32_t GetEffectIndex() const { return index_; }
  // Stored without a check against the number of effects, and the list itself is left unchanged.
  void SetEffectIndex(int32_t v) { index_ = v; }
  // Hands out the picture's own list, not a copy, so changes made through it bypass index_.
  bcLinkedList* GetEffects() { return effects_; }

  void Rotate(int32_t delta);
  // Left is the negative direction: both turns pass the same step to Rotate and differ only in its
  // sign.
  void RotateLeft() { Rotate(-9000); }
  void RotateRight() { Rotate(9000); }

  int32_t GetEffectCount() const;
  bcBitmapEffect* GetTopEffect();
  bcBitmapEffect* GetNextEffect();
  // The stack owns the effect; undone effects are dropped first.
  void AddEffect(bcBitmapEffect* effect);
  void Undo();
  void Redo();
  void RemoveTopEffect();
  void RemoveLastEffect();
  void SetEffects(int32_t count, const GXPICEFFECT* effects, int32_t index);

  void GetPicInfo(GXPICINFO* info) const;
  bcBitmap* GetBitmap(bcCache* cache);
  pBITMAPHANDLE GetBitmapHandle(bcCache* cache);

  static bcLinkedList* NewList();
  static void DeleteFunc(void* picture);

 private:
  GXCHAR path_[GX_MAX_PATH] = {};
  GXCHAR originalPath_[GX_MAX_PATH] = {};
  GXCSTR caption_ = nullptr;
  RECT crop_{};
  uint32_t angle_ = 0;
  bcLinkedList* effects_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t index_ = 0;
  int32_t originalWidth_ = 0;
  int32_t originalHeight_ = 0;
  int32_t quality_ = 0;
  int32_t flags_ = 0;
};
