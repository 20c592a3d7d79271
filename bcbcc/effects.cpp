// Picture effects: parameters by key, and the records they come from.
#include <new>

#include "bcbcc/effects.h"

namespace {

// The parameter key of each field of a record, in field order.
constexpr int32_t kExposureKeys[] = {1, 6, 10, 8, 2, 7, 11, 9};
// Each key list needs exactly one key per 32-bit field of its record; Fill and Store check the
// count when compiled.
constexpr int32_t kSharpnessKeys[] = {1, 2, 3};
constexpr int32_t kBalanceKeys[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr int32_t kRedEyeKeys[] = {1, 2, 3, 4, 5};
constexpr int32_t kTintKeys[] = {1, 2, 3, 4, 5, 6};
constexpr int32_t kEmbossKeys[] = {1, 2};
// Shared by the mosaic, solarize, posterize, oilify and brightness records, so what key 1 means
// depends on the effect's type.
constexpr int32_t kOneKey[] = {1};
// Contrast alone sits under key 2, not key 1, which is also the second key of the combined
// brightness and contrast record.
constexpr int32_t kContrastKeys[] = {2};
constexpr int32_t kBrightnessContrastKeys[] = {1, 2};

template <typename Record, size_t N>
void Fill(bcPropertyList* params, Record* r, const int32_t (&keys)[N]) {
  // The record is read as a plain run of 32-bit integers. This catches an added or removed field,
  // but not two fields that swapped places: their order must be kept in step with the keys by
  // hand.
  static_assert(sizeof(Record) == N * sizeof(int32_t));
  if (!r) return;
  auto* fields = reinterpret_cast<int32_t*>(r);
  // For exposure, field 0 comes from key 1, field 1 from key 6 and field 2 from key 10. Without a
  // parameter list each field becomes 0, so the record is never left half filled.
  for (size_t i = 0; i < N; ++i) fields[i] = params ? params->GetInt(keys[i]) : 0;
}

template <typename Record, size_t N>
void Store(bcPropertyList* params, const Record* r, const int32_t (&keys)[N]) {
  static_assert(sizeof(Record) == N * sizeof(int32_t));
  // Unlike Fill, which still zeroes the record, this does nothing when there is no parameter list.
  if (!r || !params) return;
  const auto* fields = reinterpret_cast<const int32_t*>(r);
  for (size_t i = 0; i < N; ++i) params->SetInt(keys[i], fields[i]);
}

}  // namespace

// If the list can't be allocated, params_ is null and the effect still has its type. The methods
// below allow for that: values set are dropped and values read are 0.
bcBitmapEffect::bcBitmapEffect(GX_EFFECT_TYPE type)
    : type_(type), params_(new (std::nothrow) bcPropertyList) {}

bcBitmapEffect::bcBitmapEffect(const GXPICEFFECT* record)
    : bcBitmapEffect(record ? record->type : GX_EFFECT_NONE) {
  // The delegated constructor has already set the type and made the list, so a record without
  // parameters still yields a usable effect, which is all that mirroring needs.
  if (!record || !record->params) return;
  const void* p = record->params;
  // The parameters arrive as an untyped pointer and only the type says which record lies behind
  // it, so the two must agree. The values are copied into the list and the pointer isn't kept.
  switch (record->type) {
    case GX_EFFECT_EXPOSURE: GetData(static_cast<const GXEXPOSURE*>(p)); break;
    case GX_EFFECT_SHARPNESS: GetData(static_cast<const GXSHARPNESS*>(p)); break;
    case GX_EFFECT_COLORBALANCE: GetData(static_cast<const GXCOLORBALANCE*>(p)); break;
    case GX_EFFECT_REDEYE: GetData(static_cast<const GXREDEYE*>(p)); break;
    case GX_EFFECT_TINT:
    case GX_EFFECT_TINT2: GetData(static_cast<const GXTINTEFFECT*>(p)); break;
    case GX_EFFECT_EMBOSS: GetData(static_cast<const GXEMBOSS*>(p)); break;
    case GX_EFFECT_MOSAIC: GetData(static_cast<const GXMOSAIC*>(p)); break;
    case GX_EFFECT_SOLARIZE: GetData(static_cast<const GXSOLARIZE*>(p)); break;
    case GX_EFFECT_POSTERIZE: GetData(static_cast<const GXPOSTERIZE*>(p)); break;
    case GX_EFFECT_OILIFY: GetData(static_cast<const GXOILIFY*>(p)); break;
    case GX_EFFECT_BRIGHTNESS: GetData(static_cast<const GXBRIGHTNESS*>(p)); break;
    case GX_EFFECT_CONTRAST: GetData(static_cast<const GXCONTRAST*>(p)); break;
    case GX_EFFECT_BRIGHTNESSCONTRAST: GetData(static_cast<const GXBRIGHTNESSCONTRAST*>(p)); break;
    // Mirror effects also end here, as they have no parameters to read.
    default: break;
  }
}

// The effect owns its list; deleting a null one is harmless.
bcBitmapEffect::~bcBitmapEffect() { delete params_; }

void bcBitmapEffect::SetInt(int32_t key, int32_t value) {
  if (params_) params_->SetInt(key, value);
}

int32_t bcBitmapEffect::GetInt(int32_t key) { return params_ ? params_->GetInt(key) : 0; }

// The direction is easy to mistake: SetData writes the effect's parameters out into the caller's
// record.
void bcBitmapEffect::SetData(GXEXPOSURE* r) { Fill(params_, r, kExposureKeys); }
void bcBitmapEffect::SetData(GXSHARPNESS* r) { Fill(params_, r, kSharpnessKeys); }
void bcBitmapEffect::SetData(GXCOLORBALANCE* r) { Fill(params_, r, kBalanceKeys); }
void bcBitmapEffect::SetData(GXREDEYE* r) { Fill(params_, r, kRedEyeKeys); }
void bcBitmapEffect::SetData(GXTINTEFFECT* r) { Fill(params_, r, kTintKeys); }
void bcBitmapEffect::SetData(GXEMBOSS* r) { Fill(params_, r, kEmbossKeys); }
void bcBitmapEffect::SetData(GXMOSAIC* r) { Fill(params_, r, kOneKey); }
void bcBitmapEffect::SetData(GXSOLARIZE* r) { Fill(params_, r, kOneKey); }
void bcBitmapEffect::SetData(GXPOSTERIZE* r) { Fill(params_, r, kOneKey); }
void bcBitmapEffect::SetData(GXOILIFY* r) { Fill(params_, r, kOneKey); }
void bcBitmapEffect::SetData(GXBRIGHTNESS* r) { Fill(params_, r, kOneKey); }
void bcBitmapEffect::SetData(GXCONTRAST* r) { Fill(params_, r, kContrastKeys); }
void bcBitmapEffect::SetData(GXBRIGHTNESSCONTRAST* r) { Fill(params_, r, kBrightnessContrastKeys); }
// GetData goes the other way, taking the record's fields into the effect. It uses the same keys as
// the matching SetData, so a record stored and filled again comes back with the same values.
void bcBitmapEffect::GetData(const GXEXPOSURE* r) { Store(params_, r, kExposureKeys); }
void bcBitmapEffect::GetData(const GXSHARPNESS* r) { Store(params_, r, kSharpnessKeys); }
void bcBitmapEffect::GetData(const GXCOLORBALANCE* r) { Store(params_, r, kBalanceKeys); }
void bcBitmapEffect::GetData(const GXREDEYE* r) { Store(params_, r, kRedEyeKeys); }
void bcBitmapEffect::GetData(const GXTINTEFFECT* r) { Store(params_, r, kTintKeys); }
void bcBitmapEffect::GetData(const GXEMBOSS* r) { Store(params_, r, kEmbossKeys); }
void bcBitmapEffect::GetData(const GXMOSAIC* r) { Store(params_, r, kOneKey); }
void bcBitmapEffect::GetData(const GXSOLARIZE* r) { Store(params_, r, kOneKey); }
void bcBitmapEffect::GetData(const GXPOSTERIZE* r) { Store(params_, r, kOneKey); }
void bcBitmapEffect::GetData(const GXOILIFY* r) { Store(params_, r, kOneKey); }
void bcBitmapEffect::GetData(const GXBRIGHTNESS* r) { Store(params_, r, kOneKey); }
void bcBitmapEffect::GetData(const GXCONTRAST* r) { Store(params_, r, kContrastKeys); }
void bcBitmapEffect::GetData(const GXBRIGHTNESSCONTRAST* r) { Store(params_, r, kBrightnessContrastKeys); }

// Takes a void pointer so that it can serve as a delete callback for a list holding untyped data.
// The cast is needed for the destructor to run and free the parameter list.
void bcDeleteBitmapEffect(void* effect) { delete static_cast<bcBitmapEffect*>(effect); }
