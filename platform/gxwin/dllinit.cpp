// The window library started for a program that runs no frame of its own.
#include "driver.h"
#include "gxwin/display.h"
#include "internal.h"

BOOL gxDLLInit() {
  gxw::EnsureDispatcher();
  return gxw::StartDriver() ? 1 : 0;
}

void gxDLLExit() { gxw::StopDriver(); }
