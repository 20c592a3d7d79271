// The zoom a fit gives, written here from the rule the board follows and
// not from the board's own code: the area is the design frame less the
// rulers and 20 pixels on every side (at least 1 pixel); each axis gives
// the quotient size x 96 / area to the nearest whole value, the larger one
// is raised to the next multiple of 25 and held between 300 (400 %) and
// 4000 (30 %). Tests of the fit at open, of Fit to Window, of the zoom
// tool and of Whole Page compare the view against it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "canvas/ruler.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "windows/board.h"

namespace kvtest {

// size x 96 / area to the nearest whole value (sizes and areas not
// negative, areas at least 1).
inline int64_t FitQuotient(int64_t size, int64_t area) { return (2 * size * 96 + area) / (2 * area); }

inline int32_t FitRuleZoom(int64_t width, int64_t height, int64_t areaWidth, int64_t areaHeight) {
  int64_t z = std::max(FitQuotient(width, areaWidth), FitQuotient(height, areaHeight));
  z = (z + 24) / 25 * 25;
  return static_cast<int32_t>(std::clamp<int64_t>(z, 300, 4000));
}

// The area a fit fills on a board window: its design frame less the
// view's rulers and 20 pixels on every side.
inline void FitArea(HWND board, const VIEWSTR* view, int64_t* width, int64_t* height) {
  RECT frame{};
  winGetDesignFrameRect(board, &frame);
  const int32_t vertical = view->verticalRuler ? rulerVertCommand(view->verticalRuler, RULER_SIZE, 0, 0) : 0;
  const int32_t horizontal = view->horizontalRuler ? rulerHorzCommand(view->horizontalRuler, RULER_SIZE, 0, 0) : 0;
  *width = std::max<int64_t>(1, int64_t{frame.right} - frame.left - vertical - 40);
  *height = std::max<int64_t>(1, int64_t{frame.bottom} - frame.top - horizontal - 40);
}

// The zoom the rule gives a width and height on a board window.
inline int32_t FitRuleZoomOn(HWND board, const VIEWSTR* view, int64_t width, int64_t height) {
  int64_t aw = 1, ah = 1;
  FitArea(board, view, &aw, &ah);
  return FitRuleZoom(width, height, aw, ah);
}

}  // namespace kvtest
