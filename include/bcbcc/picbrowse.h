// The model of a picture browser: one record per picture, handed to the
// browser window as an array, and one object per picture that keeps the
// picture's path and name.
#pragma once

#include "bcbcc/lists.h"

// One picture as the browser window shows it. The path and name point into
// the model's own copies. (Pointers take eight bytes here, so the record
// is larger than its 48 bytes of 32-bit builds; the fields keep their
// order.)
struct GXPICBROWSEPIC {
  uint32_t flags;  // 1 selected, 2 deleted, 4 checked
  GXCSTR path;
  GXCSTR name;
  intptr_t window1;  // the window's; neither set nor copied
  intptr_t window2;  // the window's; copied with the picture
  int32_t rotation;
  RECT crop;
  intptr_t window3, window4;  // the window's; neither set nor copied
};

enum GXPV_SORT : int32_t { GXPV_SORT_NONE = 0 };
enum GXPICBROWSE_VIEW_MODE : int32_t { GXPICBROWSE_VIEW_DEFAULT = 0 };

// The block handed to the browser window.
struct GXPICBROWSE {
  GXPICBROWSEPIC* pictures;
  int32_t count;
  intptr_t window1, window2;
  int32_t update;
  intptr_t window3;
  GXPV_SORT sort;
  intptr_t window4;
};

class BCAPI bcPicBrowsePic {
 public:
  bcPicBrowsePic() = default;
  explicit bcPicBrowsePic(GXPICBROWSEPIC* record) : record_(record) {}
  ~bcPicBrowsePic();
  bcPicBrowsePic(const bcPicBrowsePic&) = delete;
  bcPicBrowsePic& operator=(const bcPicBrowsePic&) = delete;

  void AllocBrowsePicStr();
  void FreeBrowsePicStr();
  void SetBrowsePicStr(GXPICBROWSEPIC* record);
  GXPICBROWSEPIC* GetBrowsePicStr() const { return record_; }

  void SetSelected(bool on) { SetFlag(1, on); }
  void SetDeleted(bool on) { SetFlag(2, on); }
  void SetChecked(bool on) { SetFlag(4, on); }
  bool GetSelected() const { return record_ && (record_->flags & 1); }
  bool GetDeleted() const { return record_ && (record_->flags & 2); }
  bool GetChecked() const { return record_ && (record_->flags & 4); }
  void SetRotation(int32_t value) {
    if (record_) record_->rotation = value;
  }
  int32_t GetRotation() const { return record_ ? record_->rotation : 0; }
  void SetCropRect(const RECT* rect) {
    if (record_ && rect) record_->crop = *rect;
  }
  void GetCropRect(RECT* rect) const {
    if (rect) *rect = record_ ? record_->crop : RECT{};
  }
  void SetPath(GXCSTR path);
  void SetName(GXCSTR name);
  // buffer: at least 261 characters.
  void GetPath(GXSTR buffer) const;
  void GetName(GXSTR buffer) const;
  void Clone(const bcPicBrowsePic* other);

 private:
  void SetFlag(uint32_t bit, bool on);

  GXCHAR path_[GX_MAX_PATH] = {};
  GXCHAR name_[GX_MAX_PATH] = {};
  int32_t owned_ = 0;
  GXPICBROWSEPIC* record_ = nullptr;
};

class BCAPI bcPicBrowse {
 public:
  bcPicBrowse();
  explicit bcPicBrowse(HWND window);
  virtual ~bcPicBrowse();
  bcPicBrowse(const bcPicBrowse&) = delete;
  bcPicBrowse& operator=(const bcPicBrowse&) = delete;

  void SetWindow(HWND window) { window_ = window; }
  GXPV_SORT GetSort() const { return block_.sort; }
  GXPV_SORT SetSort(GXPV_SORT order);
  int32_t GetUpdate() const { return block_.update; }
  int32_t SetUpdate(int32_t value);
  GXPICBROWSE_VIEW_MODE GetViewMode();
  void SetViewMode(GXPICBROWSE_VIEW_MODE mode);
  void UpdateAll();
  int32_t GetSelectedCount();
  // Adds a copy of the picture; 0.
  int32_t AddPic(const bcPicBrowsePic* picture);
  // Part of the interface; they keep nothing in step yet.
  int32_t RemovePic(int32_t) { return 0; }
  int32_t UpdatePic(int32_t, const bcPicBrowsePic*, int32_t) { return 0; }
  bcPicBrowsePic* GetPic(int32_t) { return nullptr; }
  int32_t GetCount() { return 0; }
  const GXPICBROWSE& GetBlock() const { return block_; }
  bcLinkedList* GetPictures() { return &pictures_; }

 private:
  GXPICBROWSE block_{};
  HWND window_{};
  bcLinkedList pictures_;
};
