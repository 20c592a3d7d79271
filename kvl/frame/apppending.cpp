// The least behaviour of the services the frame needs from parts that are
// not built yet (apppending.h; docs/placeholders.md).
#include "apppending.h"

#include "doc/frameservices.h"
#include "doc/view.h"


