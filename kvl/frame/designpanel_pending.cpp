// The design property panel of a document window is not built yet: no
// window has one, so a message to one of its controls reaches nothing
// (docs/placeholders.md).
#include "doc/frameservices.h"

void appDesignPanelMessage(LAYOUTSETSTR*, int32_t, uint32_t, WPARAM, LPARAM) {}
