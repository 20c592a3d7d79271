// Compiled into every program that links the whole designer (kvlcore): fills
// the seams of doc/services.h and doc/frameservices.h from their owners before main runs, so the
// program, its tests and the tools built on kvlcore reach the editing layer,
// the document windows, printing, the adaptive designs and the application frame as they always did. A tool that
// links only the store and the subsystems below it does not get this file
// and runs with the seams' quiet answers.
#include "designs/designcmds.h"
#include "designs/docservices.h"
#include "designs/generate.h"
#include "doc/fieldservices.h"
#include "dialogs/linedlgs.h"
#include "edit/editservices.h"
#include "frame/docservices.h"
#include "frame/frameservices.h"
#include "printing/docservices.h"
#include "windows/docservices.h"

namespace {

const bool kInstalled = [] {
  edInstallDocServices();
  prnInstallDocServices();
  winInstallDocServices();
  mfInstallDocServices();
  appInstallDocServices();
  appInstallFrameServices();
  dlgInstallDocServices();
  // The insert dialogs put a field into a new frame of the adaptive designs.
  dlgFieldHooks.insertPlaceholderText = artInsertPlaceholderText;
  dlgFieldHooks.findDesignTextFrames = artFindDesignTextFrames;
  dlgFieldHooks.addressBlockObject = artAddressBlockObject;
  // The picture dialogs fit a new file into the design field box.
  dlgFieldHooks.objectFieldState = mfObjectFieldState;
  return true;
}();

}  // namespace
