// The canvas fills the seams through which the text engine places, frees
// and hits objects and repaints and scrolls its view (doc/canvasservices.h).
#include "canvas/canvasservices.h"

#include "canvas/groups.h"
#include "doc/inlineplace.h"
#include "doc/invertrange.h"
#include "doc/objcharfmt.h"
#include "doc/objzone.h"
#include "doc/pagedc.h"
#include "doc/services.h"
#include "doc/tableinvert.h"
#include "doc/textfx.h"
#include "doc/viewselect.h"

// Connects the text engine to the canvas by storing canvas functions in the shared
// docCanvasServices table. Each slot takes the function of the same name, and none is called here.
// A slot must be filled before the engine calls through it.
void objInstallDocServices() {
  // Bound by reference so that the assignments reach the shared table and not a local copy.
  DOCCANVASSERVICES& s = docCanvasServices;
  // Returns 0 without touching the object when it is not circular text or no format index results.
  s.objApplyCharChangeToCircText = objApplyCharChangeToCircText;
  s.objApplyCharChangeToEffect = objApplyCharChangeToEffect;
  s.objEditProperties = objEditProperties;
  // The circular text painter frees the returned string with vmFree and draws the stored text when
  // it gets null.
  s.objExpandFields = objExpandFields;
  s.objFitGroupToMembers = objFitGroupToMembers;
  s.objFree = objFree;
  // A 0 result leaves the output format unwritten, as when the object's format index lies past the
  // table's count.
  s.objGetCircTextCharFormat = objGetCircTextCharFormat;
  s.objGetEffectCharFormat = objGetEffectCharFormat;
  s.objGetOwnAlignment = objGetOwnAlignment;
  s.objGetPositionLimits = objGetPositionLimits;
  s.objGetRotationBox = objGetRotationBox;
  s.objInlineExtent = objInlineExtent;
  s.objLineDialog = objLineDialog;
  s.objPlaceInline = objPlaceInline;
  s.objReflowAround = objReflowAround;
  s.objRelayout = objRelayout;
  s.objRelayoutInlineObjects = objRelayoutInlineObjects;
  // The circular text painter calls this again with a null effect after drawing to end the
  // selection.
  s.objSelectTextEffectDoc = objSelectTextEffectDoc;
  s.objSetOwnAlignment = objSetOwnAlignment;
  s.objTextFxFromRecord = objTextFxFromRecord;
  s.objUpdateMergePicture = objUpdateMergePicture;
  s.objZoneOfPoint = objZoneOfPoint;
  s.txtBeginCellSelectionChange = txtBeginCellSelectionChange;
  s.txtEndCellSelectionChange = txtEndCellSelectionChange;
  s.txtInvertToWholeTable = txtInvertToWholeTable;
  s.txtSelectionDrawn = txtSelectionDrawn;
  s.viewBandRepaint = viewBandRepaint;
  s.viewClientHeightUnits = viewClientHeightUnits;
  s.viewHScroll = viewHScroll;
  s.viewInvalidateDesignRect = viewInvalidateDesignRect;
  s.viewInvalidateObject = viewInvalidateObject;
  s.viewInvertTextRange = viewInvertTextRange;
  s.viewPageVisibility = viewPageVisibility;
  s.viewRedrawTrackFeedback = viewRedrawTrackFeedback;
  s.viewScrollRectIntoView = viewScrollRectIntoView;
  s.viewSelectObject = viewSelectObject;
  s.viewSetupPageDC = viewSetupPageDC;
  s.viewVScroll = viewVScroll;
}
