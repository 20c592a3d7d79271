// Stand-ins for the dialogs not built yet: the text effect wizard opens
// nothing.
#include "doc/fieldservices.h"

int32_t dlgTextEffectWizard(VIEWSTR*) { return 0; }
