// The editing layer fills the seams through which the engines and the store
// record their undo steps, delete a cell range and switch the playlist
// display (doc/editservices.h).
#include "edit/editservices.h"

#include "edit/playlistshow.h"
#include "edit/undo.h"

void edInstallDocServices() {
  DOCEDITSERVICES& s = docEditServices;
  s.beginTextUndo = edBeginTextUndo;
  s.undoNoteCaret = edUndoNoteCaret;
  s.undoSavePrevPara = edUndoSavePrevPara;
  s.undoSaveNextPara = edUndoSaveNextPara;
  s.releaseInlineObjects = edReleaseInlineObjects;
  s.beginCharStyleUndo = edBeginCharStyleUndo;
  s.beginParaStyleUndo = edBeginParaStyleUndo;
  s.undoSelectionText = edUndoSelectionText;
  s.beginMultiUndo = edBeginMultiUndo;
  s.undoObjectText = edUndoObjectText;
  s.objectTextSlot = edObjectTextSlot;
  s.undoObjectCopies = edUndoObjectCopies;
  s.undoObjectChain = edUndoObjectChain;
  s.undoSelectionEx = edUndoSelectionEx;
  s.undoGuides = edUndoGuides;
  s.undoGroupStep = edUndoGroupStep;
  s.undoTableRows = edUndoTableRows;
  s.sealUndo = edSealUndo;
  s.clearUndoOfDocument = edClearUndoOfDocument;
  s.deleteCells = edDeleteCells;
  s.showPlaylistFields = edShowPlaylistFields;
  s.applyPlaylistToText = edApplyPlaylistToText;
}
