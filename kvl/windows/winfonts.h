// The installed font list as the document windows look faces up in it:
// winFindFont, declared with the model's services (doc/services.h) because
// the text engine calls it.
#pragma once

#include "doc/services.h"
