// Fuzz target: a picture-edit record as the designer hands it to the
// editor (its 32-bit fields little-endian in the record's order, then the
// effect entries: a kind and its parameter record's fields), copied, read
// into an editor, its effects replayed on the picture that follows the
// record (any picture file), filled back into a record and freed.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "../bcpictool/editor.h"
#include "fuzztarget.h"
#include "kvos/utf.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t left;
  bool Get(int32_t* v) {
    if (left < 4) return false;
    *v = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    p += 4;
    left -= 4;
    return true;
  }
};

const std::string& PictureFile() {
  static const std::string path = [] {
    const char* base = getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/kvfuzz-picedit-" + std::to_string(getpid()) + ".bin";
  }();
  return path;
}

}  // namespace

KV_FUZZ_TARGET(picedit) {
  if (size > (1u << 20)) return 0;
  Reader r{data, size};
  GXPICEDITPIC record{};
  int32_t angle = 0, entries = 0;
  if (!r.Get(&record.flags) || !r.Get(&angle) || !r.Get(&record.cropLeft) || !r.Get(&record.cropTop) ||
      !r.Get(&record.cropRight) || !r.Get(&record.cropBottom) || !r.Get(&record.quality) ||
      !r.Get(&record.effectCount) || !r.Get(&record.effectIndex) || !r.Get(&record.width) || !r.Get(&record.height) ||
      !r.Get(&entries))
    return 0;
  record.angle = static_cast<uint32_t>(angle);
  // The entries present; the record's count may claim more or fewer, as a
  // damaged record would, but never more than the array holds.
  std::vector<GXPICEFFECT> effects;
  std::vector<std::vector<int32_t>> params;
  for (int32_t i = 0; i < entries && i < 64; ++i) {
    int32_t kind = 0, withParams = 0;
    if (!r.Get(&kind) || !r.Get(&withParams)) break;
    std::vector<int32_t> fields(gxPicEffectParamSize(kind) / 4 + 1);
    for (int32_t& f : fields)
      if (!r.Get(&f)) break;
    params.push_back(std::move(fields));
    effects.push_back(GXPICEFFECT{static_cast<GX_EFFECT_TYPE>(kind), nullptr});
    effects.back().params = withParams & 1 ? params.back().data() : nullptr;
  }
  if (record.effectCount > int32_t(effects.size())) record.effectCount = int32_t(effects.size());
  record.effects = effects.empty() ? nullptr : effects.data();

  // The rest is the picture.
  const std::string& path = PictureFile();
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(r.p, 1, r.left, f);
    fclose(f);
  }
  std::u16string widePath = kvos::ToUtf16(path);
  record.picturePath = widePath.data();

  GXPOOL* pool = vpCreatePool(1024, 1024, 4096, 1024, 1);
  if (GXPICEDITPIC* copy = gxCopyPicEditPic(&record, pool)) gxFreePicEditPic(copy);
  {
    pictool::bcPictureEditor editor{HWND()};
    bcPicture* picture = editor.PictureFromRecord(&record);
    if (picture) {
      editor.LoadBitmap(picture, false);
      editor.picture_ = picture;
      editor.ShowLoadedPicture(picture);
      if (editor.HasBitmap() && int64_t(editor.width_) * editor.height_ <= 512 * 512) {
        const int32_t top = picture->GetEffects() ? picture->GetEffects()->GetSize() : 0;
        editor.GoToHistory(top);
        editor.GoToHistory(0);
      }
      GXPICEDITPIC out{};
      editor.FillResult(&out, pool);
    }
  }
  vpFreePool(pool);
  unlink(path.c_str());
  return 0;
}
