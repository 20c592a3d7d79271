// Every kvl test program runs with the store's messages routed to the
// document windows, as the program does from its start (appInit), so tests
// see the message boxes the store shows.
#include "windows/winerror.h"

namespace {

const int kInstalled = (winInstallStoreUi(), 1);

}  // namespace
