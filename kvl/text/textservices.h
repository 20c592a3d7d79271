// The text engine's side of the seams of doc/textservices.h.
#pragma once

#include "doc/textservices.h"

// Fills the table with the text engine's services (kvl/engineservices.cpp runs it
// before main in every program that links the engines).
void txtInstallDocServices();
