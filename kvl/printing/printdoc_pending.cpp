// Stand-ins for printing services not built yet: no print manager or
// add-on exists and no engine is cached.
#include "printing/printing.h"


// There is no print manager yet: no job is served.
int32_t prnServePrintManagerJobs(const char16_t*) { return 0; }
// No print add-on can be loaded yet: nothing is detected.
void prnDetectDefaultAddOn() {}
// No engine is ever cached yet: the cache is empty and stays so.
void prnReleaseEngineCache() {}
