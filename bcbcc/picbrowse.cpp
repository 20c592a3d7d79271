// The picture browser model.
#include "bcbcc/picbrowse.h"

#include <cstring>
#include <new>

#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"

namespace {

// The target must hold GX_MAX_PATH characters. Longer text is cut to leave room for the zero, and
// a null source gives an empty string.
void CopyText(GXSTR to, GXCSTR from) {
  int32_t i = 0;
  for (; from && from[i] && i < GX_MAX_PATH - 1; ++i) to[i] = from[i];
  to[i] = 0;
}

void DeletePicture(void* p) { delete static_cast<bcPicBrowsePic*>(p); }

}  // namespace

bcPicBrowsePic::~bcPicBrowsePic() { FreeBrowsePicStr(); }

// Gives the picture a zeroed record of its own, dropping the one it had. If allocation fails,
// record_ stays null, and the setters then do nothing.
void bcPicBrowsePic::AllocBrowsePicStr() {
  FreeBrowsePicStr();
  record_ = static_cast<GXPICBROWSEPIC*>(vpAlloc(nullptr, sizeof(GXPICBROWSEPIC)));
  if (record_) std::memset(record_, 0, sizeof *record_);
  owned_ = record_ ? 1 : 0;
}

void bcPicBrowsePic::FreeBrowsePicStr() {
  // Only a record from AllocBrowsePicStr is freed; one set through SetBrowsePicStr belongs to
  // someone else and is merely let go.
  if (owned_) vmFree(record_);
  record_ = nullptr;
  owned_ = 0;
}

// Borrows the record, which must outlive its use here. It must not be the one this picture already
// owns, as that is freed first.
void bcPicBrowsePic::SetBrowsePicStr(GXPICBROWSEPIC* record) {
  FreeBrowsePicStr();
  record_ = record;
}

void bcPicBrowsePic::SetFlag(uint32_t bit, bool on) {
  if (!record_) return;
  record_->flags = on ? record_->flags | bit : record_->flags & ~bit;
}

// The text is kept in this object and the record only points to it. The pointer therefore stays
// good when the record is moved in memory, but not once this object is deleted.
void bcPicBrowsePic::SetPath(GXCSTR path) {
  if (!record_) return;
  if (!path) {
    record_->path = nullptr;
    return;
  }
  CopyText(path_, path);
  record_->path = path_;
}

void bcPicBrowsePic::SetName(GXCSTR name) {
  if (!record_) return;
  if (!name) {
    record_->name = nullptr;
    return;
  }
  CopyText(name_, name);
  record_->name = name_;
}

// An absent path and an empty one both come out as an empty string. The buffer needs GX_MAX_PATH
// characters.
void bcPicBrowsePic::GetPath(GXSTR buffer) const {
  if (buffer) CopyText(buffer, record_ ? record_->path : nullptr);
}

void bcPicBrowsePic::GetName(GXSTR buffer) const {
  if (buffer) CopyText(buffer, record_ ? record_->name : nullptr);
}

// Writes into the current record, borrowed or owned, and allocates one only when there is none.
// With a null source, that record is left as it stands.
void bcPicBrowsePic::Clone(const bcPicBrowsePic* other) {
  if (!record_) AllocBrowsePicStr();
  if (!record_ || !other || !other->record_) return;
  const GXPICBROWSEPIC& o = *other->record_;
  record_->flags = o.flags;
  record_->window2 = o.window2;
  record_->rotation = o.rotation;
  record_->crop = o.crop;
  // Copies first: the other picture may work on this very record.
  GXCHAR path[GX_MAX_PATH], name[GX_MAX_PATH];
  CopyText(path, o.path);
  CopyText(name, o.name);
  // Noted separately because CopyText turns null into an empty string, and the clone must keep the
  // difference.
  const bool hasPath = o.path != nullptr, hasName = o.name != nullptr;
  SetPath(hasPath ? path : nullptr);
  SetName(hasName ? name : nullptr);
}

// The list holds untyped pointers, so it needs this callback to run the right destructor.
bcPicBrowse::bcPicBrowse() { pictures_.SetDeleteFunc(DeletePicture); }

bcPicBrowse::bcPicBrowse(HWND window) : bcPicBrowse() { window_ = window; }

bcPicBrowse::~bcPicBrowse() {
  // The pictures work on the array: they go first, then the array.
  pictures_.EmptyOut();
  vmFree(block_.pictures);
}

// Changes only the local block; UpdateAll is what passes it to the window. The previous order is
// returned so a caller can restore it.
GXPV_SORT bcPicBrowse::SetSort(GXPV_SORT order) {
  const GXPV_SORT previous = block_.sort;
  block_.sort = order;
  return previous;
}

int32_t bcPicBrowse::SetUpdate(int32_t value) {
  const int32_t previous = block_.update;
  block_.update = value;
  return previous;
}

// The mode is asked of the window each time, not stored in this object.
GXPICBROWSE_VIEW_MODE bcPicBrowse::GetViewMode() {
  return GXPICBROWSE_VIEW_MODE(SendMessage(window_, 1344, 0, 0));
}

void bcPicBrowse::SetViewMode(GXPICBROWSE_VIEW_MODE mode) { SendMessage(window_, 1343, WPARAM(mode), 0); }

void bcPicBrowse::UpdateAll() {
  // SendMessage returns only after the window has handled the block; the repaint is then requested
  // without erasing the background.
  SendMessage(window_, 1336, 0, LPARAM(&block_));
  InvalidateRect(window_, nullptr, 0);
}

int32_t bcPicBrowse::GetSelectedCount() { return int32_t(SendMessage(window_, 1348, 1, 0)); }

// Grows the array by one record and adds a picture working on it, so that node k of the list
// always goes with element k of the array. The given picture is copied and stays the caller's.
int32_t bcPicBrowse::AddPic(const bcPicBrowsePic* picture) {
  auto* pic = new (std::nothrow) bcPicBrowsePic;
  if (!pic) return 0;
  const uint32_t bytes = uint32_t(block_.count + 1) * uint32_t(sizeof(GXPICBROWSEPIC));
  void* grown = block_.pictures ? gxVpReallocEx(nullptr, block_.pictures, bytes) : vpAlloc(nullptr, bytes);
  if (!grown) {
    delete pic;
    return 0;
  }
  block_.pictures = static_cast<GXPICBROWSEPIC*>(grown);
  ++block_.count;
  GXPICBROWSEPIC* last = &block_.pictures[block_.count - 1];
  std::memset(last, 0, sizeof *last);
  // The array may have moved: every picture works on its element again.
  int32_t k = 0;
  // This must come before Clone: if the given picture is itself in the list, its record pointer
  // would otherwise still lead to the old array.
  for (bcNode* node = pictures_.GetHead(); node; node = node->GetNext(), ++k)
    static_cast<bcPicBrowsePic*>(node->GetData())->SetBrowsePicStr(&block_.pictures[k]);
  // Set before cloning, so that Clone fills the array element instead of allocating a separate
  // record.
  pic->SetBrowsePicStr(last);
  pic->Clone(picture);
  if (!pictures_.Add(pic)) {
    delete pic;
    // The array keeps its larger size, but the spare element is no longer counted, and the next
    // call clears and reuses it.
    --block_.count;
  }
  return 0;
}
