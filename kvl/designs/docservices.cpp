/*
 * Connects the document side to the adaptive designs by storing function pointers; none of the
 * functions is called here, so the order of the assignments is free and a second run stores the
 * same pointers.
 */
#include "designs/docservices.h"

#include "designs/designparts.h"
#include "designs/designs.h"
#include "designs/drawing.h"
#include "designs/editnote.h"
#include "edit/objclipboard.h"

void mfInstallDocServices() {
  docServices.addPages = mf::AddPages;
  docServices.labelShapeOutline = mf::LabelShapeOutline;
  docServices.newOutline = mf::NewOutline;
  docServices.objectEditable = mf::ObjectEditable;
  docServices.objectMayMove = mf::ObjectMayMove;
  docServices.objectInCell = mf::ObjectInCurrentCell;
  docServices.followObjectCell = mf::FollowObjectCell;
  docServices.syncCellOnSelect = mf::SyncCellOnSelect;
  docServices.setScrollRange = mf::SetScrollRange;
  docServices.setScrollPos = mf::SetScrollPos;
  // Works with the outline test below: a barcode with a field code in its text fails here but
  // passes there, so text wrapping round it can still count as alike.
  docServices.objectDrawsAlike = ::mfObjectDrawsAlike;
  docServices.objectOutlineAlike = ::mfObjectOutlineAlike;
  docServices.noteObjectEditBefore = ::mfNoteObjectEditBefore;
  docServices.noteObjectEditAfter = ::mfNoteObjectEditAfter;
  docServices.markRowEdited = mf::MarkRowEdited;
  docServices.bindNewObject = ::mfBindNewObject;
  // This hook and the next are variables of their own, so replacing docServices as a whole leaves
  // them set.
  txtRebindPastedObject = ::mfRebindObject;
  txtBindTakenObject = ::mfBindTakenObject;
  docServices.clearDesignUndo = ::mfClearDesignUndo;
  docServices.readBackgroundLayouts = mf::ReadBackgroundLayouts;
  docServices.readStockLayouts = mf::ReadStockLayouts;
  docServices.sideColourPair = mf::SideColourPair;
  docServices.fillColour = mf::FillColour;
  docServices.drawLabelBackground = mf::DrawLabelBackground;
  docServices.printerOffsetBounds = ::mfPrinterOffsetBounds;
  docServices.boardRect = mf::BoardRect;
  docServices.drawSafeMargins = mf::DrawSafeMargins;
  docServices.drawCellFocus = mf::DrawCellFocus;
  docServices.applyStockToLayout = ::mfApplyStockToLayout;
}
