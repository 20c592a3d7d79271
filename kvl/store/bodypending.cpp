// Least behaviour of the services declared in bodypending.h until their
// owners land: the container is none, the save state is left alone.
#include "store/bodypending.h"

#include "doc/services.h"

void* objCreateOleDocument(DOCUMENTSTR*) { return nullptr; }
