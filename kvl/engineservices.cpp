// Compiled into every program that links the engines (kvlcore and
// kvlstore): fills the seams through which an engine reaches the engine or
// the store above it (doc/canvasservices.h, doc/textservices.h,
// doc/storeservices.h) before main runs, so a tool that links only the
// store and what lies below lays out and reads documents as the designer
// does.
#include "canvas/canvasservices.h"
#include "store/storeservices.h"
#include "text/textservices.h"

namespace {

const bool kInstalled = [] {
  txtInstallDocServices();
  objInstallDocServices();
  docInstallStoreServices();
  return true;
}();

}  // namespace
