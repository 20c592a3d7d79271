// Stand-ins for printing services not built yet: no print manager exists.
#include "printing/printing.h"


// There is no print manager yet: no job is served.
int32_t prnServePrintManagerJobs(const char16_t*) { return 0; }
