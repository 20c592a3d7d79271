// The store's side of the seams of doc/storeservices.h.
#pragma once

#include "doc/storeservices.h"

// Fills the table with the store's services (kvl/engineservices.cpp runs it
// before main in every program that links the engines).
void docInstallStoreServices();
