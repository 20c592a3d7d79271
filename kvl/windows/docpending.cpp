// Stand-ins for services whose owners have not landed (docpending.h); each is
// listed in docs/placeholders.md and goes when its owner defines it.
#include "windows/docpending.h"

#include "windows/docservices.h"
#include "doc/fieldservices.h"

