// The canvas's side of the seams of doc/canvasservices.h.
#pragma once

#include "doc/canvasservices.h"

// Fills the table with the canvas's services (kvl/engineservices.cpp runs it
// before main in every program that links the engines).
void objInstallDocServices();
