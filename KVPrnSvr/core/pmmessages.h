// What the print manager reads from the bus before the queue hears of it:
// a submission's arguments and the arguments of a printing program's calls
// on its job. Every text and value is checked against the bus limits
// (client/pmbus.h) as it is read.
#pragma once

#include <systemd/sd-bus.h>

#include <string>

#include "core/pmqueue.h"

namespace pm {

// The arguments of "StartPrintJob" (or, with `notify`, "StartPrintJobNotify",
// which adds the sink's object path): 0 when read, a negative errno for a
// message that is not of that form. `verdict` is then PM_E_INVALIDARG for
// values of the wrong types (the data not bytes, the file list not texts),
// else PM_S_OK with `args` (its `data` and `tempFiles`) and `sinkPath` ("/"
// for none) filled.
int pmReadJobArguments(sd_bus_message* m, bool notify, PMJOBARGS* args, std::string* sinkPath, HRESULT* verdict);

// A printing program's call on its job, by member name.
struct PMJOBCALL {
  std::string member;
  std::u16string text;  // Stalled, Resume, SetStatus, SetDeviceName
  int32_t a = 0, b = 0;  // Completed, CheckCancel; SetProgress
  uint32_t window = 0;   // SetWindow
};
// Reads the arguments of the call `member`: 1 when read, 0 for a member
// that is no job call, a negative errno for arguments not of its form.
int pmReadJobCall(sd_bus_message* m, const std::string& member, PMJOBCALL* call);

}  // namespace pm
