// Picture effects: their kinds, the parameter record of each kind, the
// effect object that keeps parameters by key, and the records the picture
// editor and the designer exchange.
#pragma once

#include "bcbcc/property.h"

enum GX_EFFECT_TYPE : int32_t {
  GX_EFFECT_NONE = 0,
  GX_EFFECT_EXPOSURE = 1,
  GX_EFFECT_SHARPNESS = 2,
  GX_EFFECT_COLORBALANCE = 3,
  GX_EFFECT_REDEYE = 4,
  GX_EFFECT_TINT = 5,
  GX_EFFECT_TINT2 = 6,
  GX_EFFECT_EMBOSS = 7,
  GX_EFFECT_MOSAIC = 8,
  GX_EFFECT_SOLARIZE = 9,
  GX_EFFECT_POSTERIZE = 10,
  GX_EFFECT_OILIFY = 11,
  GX_EFFECT_BRIGHTNESS = 12,
  GX_EFFECT_CONTRAST = 13,
  GX_EFFECT_MIRROR_H = 14,
  GX_EFFECT_MIRROR_V = 15,
  GX_EFFECT_BRIGHTNESSCONTRAST = 16,
};

// Input levels per channel: below low becomes 0, above high 255.
struct GXEXPOSURE {
  int32_t masterHigh, redHigh, blueHigh, greenHigh;
  int32_t masterLow, redLow, blueLow, greenLow;
};
struct GXSHARPNESS {
  int32_t amount, radius, threshold;
};
// Thousandths: for the red, green and blue rows, the share given to red,
// green and blue.
struct GXCOLORBALANCE {
  int32_t redR, redG, redB, greenR, greenG, greenB, blueR, blueG, blueB;
};
struct GXREDEYE {
  int32_t left, top, right, bottom;
  int32_t threshold;
};
struct GXTINTEFFECT {
  int32_t red, green, blue, redGray, greenGray, blueGray;
};
struct GXEMBOSS {
  int32_t direction, depth;
};
struct GXMOSAIC {
  int32_t size;
};
struct GXSOLARIZE {
  int32_t threshold;
};
struct GXPOSTERIZE {
  int32_t levels;
};
struct GXOILIFY {
  int32_t size;
};
struct GXBRIGHTNESS {
  int32_t change;
};
struct GXCONTRAST {
  int32_t change;
};
struct GXBRIGHTNESSCONTRAST {
  int32_t brightness, contrast;
};
static_assert(sizeof(GXEXPOSURE) == 32 && sizeof(GXSHARPNESS) == 12 &&
              sizeof(GXCOLORBALANCE) == 36 && sizeof(GXREDEYE) == 20 &&
              sizeof(GXTINTEFFECT) == 24 && sizeof(GXEMBOSS) == 8 &&
              sizeof(GXBRIGHTNESSCONTRAST) == 8);

// One effect as the picture editor and the designer exchange it; params is
// the kind's record (null for the mirrors).
struct GXPICEFFECT {
  GX_EFFECT_TYPE type;
  void* params;
};

// What an effect that addresses an area needs of its picture: the crop
// (1/10000 of the original's sides), the angle (hundredths of a degree)
// and the original's size.
struct GXPICINFO {
  int32_t cropLeft, cropTop, cropRight, cropBottom;
  int32_t angle;
  int32_t width, height;
};
static_assert(sizeof(GXPICINFO) == 28);

class BCAPI bcBitmapEffect {
 public:
  explicit bcBitmapEffect(GX_EFFECT_TYPE type = GX_EFFECT_NONE);
  explicit bcBitmapEffect(const GXPICEFFECT* record);
  ~bcBitmapEffect();
  bcBitmapEffect(const bcBitmapEffect&) = delete;
  bcBitmapEffect& operator=(const bcBitmapEffect&) = delete;

  void SetType(GX_EFFECT_TYPE type) { type_ = type; }
  GX_EFFECT_TYPE GetType() const { return type_; }
  void SetInt(int32_t key, int32_t value);
  int32_t GetInt(int32_t key);

  // SetData fills the caller's record from the parameters; GetData stores
  // the record's fields into them.
  void SetData(GXEXPOSURE* r);
  void SetData(GXSHARPNESS* r);
  void SetData(GXCOLORBALANCE* r);
  void SetData(GXREDEYE* r);
  void SetData(GXTINTEFFECT* r);
  void SetData(GXEMBOSS* r);
  void SetData(GXMOSAIC* r);
  void SetData(GXSOLARIZE* r);
  void SetData(GXPOSTERIZE* r);
  void SetData(GXOILIFY* r);
  void SetData(GXBRIGHTNESS* r);
  void SetData(GXCONTRAST* r);
  void SetData(GXBRIGHTNESSCONTRAST* r);
  void GetData(const GXEXPOSURE* r);
  void GetData(const GXSHARPNESS* r);
  void GetData(const GXCOLORBALANCE* r);
  void GetData(const GXREDEYE* r);
  void GetData(const GXTINTEFFECT* r);
  void GetData(const GXEMBOSS* r);
  void GetData(const GXMOSAIC* r);
  void GetData(const GXSOLARIZE* r);
  void GetData(const GXPOSTERIZE* r);
  void GetData(const GXOILIFY* r);
  void GetData(const GXBRIGHTNESS* r);
  void GetData(const GXCONTRAST* r);
  void GetData(const GXBRIGHTNESSCONTRAST* r);

 private:
  GX_EFFECT_TYPE type_;
  bcPropertyList* params_;
};

// The delete function of lists of effects.
BCAPI void bcDeleteBitmapEffect(void* effect);
