// Applying picture effects to bitmaps through the imaging kit.
#include "bcbcc/bitmap.h"
#include "bcbcc/kitbind.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// One channel's input levels as a 256-entry table. A record's levels are
// taken as they are, also beyond 0..255 (a low below 0 stretches less, a
// high above 255 darkens); the arithmetic is wide enough for any pair, and
// every entry lies in 0..255.
void LevelTable(int32_t low, int32_t high, int32_t* table) {
  // Widened to 64 bits before any arithmetic: with extreme levels hi - lo, or (i - lo) * 255,
  // would overflow 32 bits.
  const int64_t lo = low, hi = high;
  for (int64_t i = 0; i < 256; ++i) {
    // With low 50 and high 200, input 30 gives 0, 125 gives 75 * 255 / 150 = 127, and 220 gives
    // 255. When low lies above high the last two branches are never reached: low 200 with high 100
    // gives 0 below 200 and 255 from there on. The third test is met only when low, high and i are
    // equal, and it keeps the division from dividing by zero.
    if (i < lo)
      table[i] = 0;
    else if (i > hi)
      table[i] = 255;
    else if (hi - lo < 1)
      table[i] = int32_t(i);
    else
      table[i] = int32_t((i - lo) * 255 / (hi - lo));
  }
}

// The range is inclusive at both ends. The array form of ApplyEffects skips a record outside it
// before building an effect from it.
bool KnownKind(int32_t type) { return type >= 1 && type <= 16; }

// The status callback's view of an effect made of several kit steps.
struct Relay {
  // The callback that was installed before the relay, with its user pointer; RelayStatus calls it
  // without a test, so it must not be null by then.
  STATUSCALLBACK outer = nullptr;
  void* outerUser = nullptr;
  // The step counts from 0. AsOneEffect sets both before a step runs, and steps is a divisor, so
  // it must stay at least 1.
  int32_t step = 0, steps = 1;
  // The last percentage passed on. Starting at -1 lets a first report of 0 through.
  int32_t told = -1;
};

// Maps one step's percentage onto the whole effect. In the second of two steps (step 1), 50
// becomes (100 + 50) / 2 = 75.
int32_t RelayStatus(int32_t percent, void* user) {
  auto* r = static_cast<Relay*>(user);
  const int32_t overall = (r->step * 100 + std::clamp(percent, 0, 100)) / r->steps;
  // Only a rise is passed on. The first of two steps ends at 50 and the second starts at 50, so
  // that repeat is swallowed, and SUCCESS tells the kit to go on.
  if (overall <= r->told) return SUCCESS;
  r->told = overall;
  // The outer callback's answer goes back to the kit unchanged, so a request to stop reaches the
  // running step.
  return r->outer(overall, r->outerUser);
}

// Runs the kit steps of one effect as one piece of work: the status
// callback installed sees a single sweep from 0 to 100, and a step that
// fails or is stopped leaves the bitmap as it was before the first. Without
// a callback the steps run as they are (nothing is copied).
int32_t AsOneEffect(pBITMAPHANDLE handle, const std::vector<std::function<int32_t()>>& steps) {
  // A lone step already reports 0 to 100 by itself, so it runs directly under the installed
  // callback and no copy is taken.
  if (steps.size() < 2) return steps.empty() ? SUCCESS : steps[0]();
  Relay relay;
  relay.steps = int32_t(steps.size());
  // Installing the relay also fetches the previous callback. The relay lives on this stack frame,
  // so each path below must uninstall it before returning.
  bckit::L_SetStatusCallBack(RelayStatus, &relay, &relay.outer, &relay.outerUser);
  int32_t result = SUCCESS;
  if (!relay.outer) {
    // With nothing to forward to, the relay is removed before the first step runs, since
    // RelayStatus would call a null pointer.
    bckit::L_SetStatusCallBack(nullptr, nullptr, nullptr, nullptr);
    for (const auto& step : steps)
      if ((result = step()) != SUCCESS) return result;
    return SUCCESS;
  }
  // Zeroed so that a null Data later means there is no copy. If the copy fails, result keeps the
  // loop from starting and no step touches the bitmap.
  BITMAPHANDLE keep{};
  result = bckit::L_CopyBitmap(&keep, handle, sizeof keep);
  for (size_t i = 0; result == SUCCESS && i < steps.size(); ++i) {
    relay.step = int32_t(i);
    result = steps[i]();
  }
  // The caller's callback goes back in before the clean-up, whether the steps succeeded or not.
  bckit::L_SetStatusCallBack(relay.outer, relay.outerUser, nullptr, nullptr);
  // The pixels are put back only while both bitmaps still agree in size and dimensions; otherwise
  // the memcpy could run past the end of handle's buffer.
  if (result != SUCCESS && keep.Data && handle->Data && keep.Size == handle->Size &&
      keep.Width == handle->Width && keep.Height == handle->Height)
    std::memcpy(handle->Data, keep.Data, size_t(keep.Size));
  if (keep.Data) bckit::L_FreeBitmap(&keep);
  return result;
}

}  // namespace

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXEXPOSURE* r) {
  if (!r) return 0;
  const int32_t lows[4] = {r->masterLow, r->redLow, r->greenLow, r->blueLow};
  const int32_t highs[4] = {r->masterHigh, r->redHigh, r->greenHigh, r->blueHigh};
  std::vector<std::function<int32_t()>> steps;
  for (uint32_t channel = 0; channel < 4; ++channel) {
    const int32_t low = lows[channel], high = highs[channel];
    // A channel that needs no remapping adds no step: 0 to 255 is skipped, and so is 0 to 0, as in
    // a zeroed record. 0 to 200 or 10 to 255 adds one. Fewer than two steps also spare AsOneEffect
    // its copy.
    if (!(low > 0 || (high > 0 && high < 255))) continue;
    // Captured by value because the step runs after this loop iteration's variables are gone.
    steps.push_back([handle, low, high, channel] {
      int32_t table[256];
      LevelTable(low, high, table);
      return bckit::L_RemapBitmapIntensity(handle, table, 256, channel);
    });
  }
  return AsOneEffect(handle, steps);
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXSHARPNESS* r) {
  return r ? bckit::L_UnsharpMaskBitmap(handle, r->amount, r->radius, r->threshold, 1) : 0;
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXCOLORBALANCE* r) {
  if (!r) return 0;
  // The record holds thousandths: 250 becomes 0.25 and 1000 becomes 1.0. Each of the three
  // structures starts with its own size.
  BALANCING red{sizeof(BALANCING), r->redR / 1000.0, r->redG / 1000.0, r->redB / 1000.0};
  BALANCING green{sizeof(BALANCING), r->greenR / 1000.0, r->greenG / 1000.0, r->greenB / 1000.0};
  BALANCING blue{sizeof(BALANCING), r->blueR / 1000.0, r->blueG / 1000.0, r->blueB / 1000.0};
  return bckit::L_BalanceColors(handle, &red, &green, &blue, 0);
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXREDEYE* r, const GXPICINFO* info) {
  if (!r) return 0;
  RECT area{r->left, r->top, r->right, r->bottom};
  // With picture info the area is converted through crop, angle and size into the bitmap's present
  // orientation; without it the area is used as it stands.
  if (info) {
    const RECT crop{info->cropLeft, info->cropTop, info->cropRight, info->cropBottom};
    ToWorkingRect(&area, &crop, info->angle, info->width, info->height);
  }
  // The ellipse must be set first, as it confines the removal to the eye. If it can't be set, the
  // removal doesn't run.
  int32_t result = bckit::L_SetBitmapRgnEllipse(handle, nullptr, &area, L_RGN_SET);
  if (result != SUCCESS) return result;
  result = bckit::L_RemoveRedeyeBitmap(handle, 0, uint32_t(r->threshold), 100, 0);
  // The area goes also when the removal failed or was stopped.
  const int32_t freed = bckit::L_FreeBitmapRgn(handle);
  // The removal's own error wins; a failure to free the area is reported only when the removal
  // succeeded.
  return result == SUCCESS ? freed : result;
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXTINTEFFECT* r) {
  return r ? bckit::L_ConvertToColoredGray(handle, r->red, r->green, r->blue, r->redGray, r->greenGray,
                                           r->blueGray, 0)
           : 0;
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXEMBOSS* r) {
  return r ? bckit::L_EmbossBitmap(handle, uint32_t(r->direction), uint32_t(r->depth), 0) : 0;
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXMOSAIC* r) {
  return r ? bckit::L_MosaicBitmap(handle, uint32_t(r->size), 0) : 0;
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXSOLARIZE* r) {
  return r ? bckit::L_SolarizeBitmap(handle, uint32_t(r->threshold), 0) : 0;
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXPOSTERIZE* r) {
  return r ? bckit::L_PosterizeBitmap(handle, uint32_t(r->levels), 0) : 0;
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXOILIFY* r) {
  return r ? bckit::L_OilifyBitmap(handle, uint32_t(r->size), 0) : 0;
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXBRIGHTNESS* r) {
  return r ? bckit::L_ChangeBitmapIntensity(handle, r->change, 0) : 0;
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXCONTRAST* r) {
  return r ? bckit::L_ChangeBitmapContrast(handle, r->change, 0) : 0;
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, const GXBRIGHTNESSCONTRAST* r) {
  if (!r) return 0;
  std::vector<std::function<int32_t()>> steps;
  // A zero change adds no step. Brightness comes first, so contrast works on the brightened
  // pixels. Capturing the pointer r is enough, because AsOneEffect runs the steps before this
  // method returns.
  if (r->brightness != 0)
    steps.push_back([handle, r] { return bckit::L_ChangeBitmapIntensity(handle, r->brightness, 0); });
  if (r->contrast != 0) steps.push_back([handle, r] { return bckit::L_ChangeBitmapContrast(handle, r->contrast, 0); });
  return AsOneEffect(handle, steps);
}

int32_t bcBitmap::ApplyEffect(pBITMAPHANDLE handle, bcBitmapEffect* effect, const GXPICINFO* info) {
  if (!effect) return SUCCESS;
  // The effect keeps its parameters by key, so each case has SetData fill a record of the matching
  // type, and that type picks the overload that does the work. The macro's braces give each case
  // its own record.
  switch (effect->GetType()) {
#define BC_APPLY(kind, Record)      \
  case kind: {                      \
    Record record{};                \
    effect->SetData(&record);       \
    return ApplyEffect(handle, &record); \
  }
    BC_APPLY(GX_EFFECT_EXPOSURE, GXEXPOSURE)
    BC_APPLY(GX_EFFECT_SHARPNESS, GXSHARPNESS)
    BC_APPLY(GX_EFFECT_COLORBALANCE, GXCOLORBALANCE)
    BC_APPLY(GX_EFFECT_TINT, GXTINTEFFECT)
    BC_APPLY(GX_EFFECT_TINT2, GXTINTEFFECT)
    BC_APPLY(GX_EFFECT_EMBOSS, GXEMBOSS)
    BC_APPLY(GX_EFFECT_MOSAIC, GXMOSAIC)
    BC_APPLY(GX_EFFECT_SOLARIZE, GXSOLARIZE)
    BC_APPLY(GX_EFFECT_POSTERIZE, GXPOSTERIZE)
    BC_APPLY(GX_EFFECT_OILIFY, GXOILIFY)
    BC_APPLY(GX_EFFECT_BRIGHTNESS, GXBRIGHTNESS)
    BC_APPLY(GX_EFFECT_CONTRAST, GXCONTRAST)
    BC_APPLY(GX_EFFECT_BRIGHTNESSCONTRAST, GXBRIGHTNESSCONTRAST)
#undef BC_APPLY
    case GX_EFFECT_REDEYE: {
      // Handled apart from the macro because this overload also needs the picture info to place
      // its area.
      GXREDEYE record{};
      effect->SetData(&record);
      return ApplyEffect(handle, &record, info);
    }
    case GX_EFFECT_MIRROR_H: return FlipHorizontal(handle);
    case GX_EFFECT_MIRROR_V: return FlipVertical(handle);
    // Any other type counts as success and leaves the bitmap alone.
    default: return SUCCESS;
  }
}

int32_t bcBitmap::ApplyEffect(bcBitmapEffect* effect, const GXPICINFO* info) {
  return ApplyEffect(GetHandle(), effect, info);
}

int32_t bcBitmap::ApplyEffects(bcLinkedList* list, int32_t start, int32_t end, const GXPICINFO* info) {
  if (!list) return SUCCESS;
  // Applies the half-open range from start to end, clipped to the list: with 5 effects, -2 to 9
  // runs indices 0 to 4. The first failure ends the run, and effects already applied stay in the
  // bitmap.
  for (int32_t i = start < 0 ? 0 : start; i < end && i < list->GetSize(); ++i) {
    const int32_t result = ApplyEffect(static_cast<bcBitmapEffect*>(list->Get(i)), info);
    if (result != SUCCESS) return result;
  }
  return SUCCESS;
}

int32_t bcBitmap::ApplyEffects(bcLinkedList* list, int32_t count, const GXPICINFO* info) {
  return ApplyEffects(list, 0, count, info);
}

int32_t bcBitmap::ApplyEffects(bcLinkedList* list, const GXPICINFO* info) {
  return ApplyEffects(list, 0, list ? list->GetSize() : 0, info);
}

int32_t bcBitmap::ApplyEffects(int32_t count, const GXPICEFFECT* effects, const GXPICINFO* info) {
  if (count == 0 || !effects) return SUCCESS;
  int32_t result = SUCCESS;
  for (int32_t i = 0; i < count; ++i) {
    const GXPICEFFECT& e = effects[i];
    if (!KnownKind(e.type)) continue;
    if (e.type == GX_EFFECT_MIRROR_H) {
      FlipHorizontal();
      continue;
    }
    if (e.type == GX_EFFECT_MIRROR_V) {
      FlipVertical();
      continue;
    }
    // A temporary effect takes over the record's values, so raw records go through the same
    // dispatch as listed effects.
    bcBitmapEffect effect(&e);
    result = ApplyEffect(&effect, info);
    if (result != SUCCESS) return result;
  }
  return result;
}
