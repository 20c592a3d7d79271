// The text engine fills the seams through which the field values read the
// layout pass and lay a document out again (doc/textservices.h).
#include "text/textservices.h"

#include "doc/services.h"

void txtInstallDocServices() {
  DOCTEXTSERVICES& s = docTextServices;
  s.txtFieldContext = txtFieldContext;
  s.txtReformatDocument = txtReformatDocument;
}
