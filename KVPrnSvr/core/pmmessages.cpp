/*
 * Decodes the bus messages that submit a job or act on one into plain structures, so that the
 * queue need not know about sd-bus. Malformed messages give a negative errno, while a well-formed
 * submission with unsuitable values is reported through a separate verdict.
 */
#include "core/pmmessages.h"

#include "client/pmbus.h"

namespace pm {

int pmReadJobArguments(sd_bus_message* m, bool notify, PMJOBARGS* args, std::string* sinkPath, HRESULT* verdict) {
  if (!m || !args || !sinkPath || !verdict) return -EINVAL;
  *verdict = PM_E_INVALIDARG;
  int r = 0;
  for (std::u16string* t : {&args->appName, &args->jobName, &args->printerName, &args->progPath, &args->cmdLine})
    if ((r = pmReadText(m, t)) < 0) return r;
  PMVARIANT data, files;
  if ((r = pmReadVariant(m, &data)) < 0) return r;
  if ((r = pmReadVariant(m, &files)) < 0) return r;
  if ((r = sd_bus_message_read_basic(m, 'i', &args->minimized)) < 0) return r;
  // A return of 0 from the read means that the message ended early.
  if (r == 0) return -EBADMSG;
  const char* sink = "/";
  if (notify) {
    if ((r = sd_bus_message_read_basic(m, 'o', &sink)) < 0) return r;
    if (r == 0 || !sink) return -EBADMSG;
  }
  *sinkPath = sink;
  // Bad value types are refused before anything is queued.
  if (data.vt != (PM_VT_ARRAY | PM_VT_UI1)) return 0;
  // Returning 0 here leaves the verdict at PM_E_INVALIDARG: the message was read, but its values
  // are refused. An empty file list passes.
  if (pmVariantToStringList(files, &args->tempFiles) != PM_S_OK) return 0;
  args->data = std::move(data.bytes);
  *verdict = PM_S_OK;
  return 0;
}

int pmReadJobCall(sd_bus_message* m, const std::string& member, PMJOBCALL* call) {
  if (!m || !call) return -EINVAL;
  call->member = member;
  int r = 0;
  if (member == "Completed" || member == "CheckCancel") {
    r = sd_bus_message_read_basic(m, 'i', &call->a);
  } else if (member == "Stalled" || member == "Resume" || member == "SetStatus" || member == "SetDeviceName") {
    r = pmReadText(m, &call->text);
    // pmReadText returns 0 for success, whereas the sd-bus reads return 0 for a missing argument;
    // this brings both to one meaning for the check at the end.
    if (r == 0) r = 1;  // read
  } else if (member == "SetProgress") {
    r = sd_bus_message_read(m, "ii", &call->a, &call->b);
  } else if (member == "SetWindow") {
    r = sd_bus_message_read_basic(m, 'u', &call->window);
  } else {
    return (member == "GetData" || member == "Release") ? 1 : 0;
  }
  if (r < 0) return r;
  return r == 0 ? -EBADMSG : 1;
}

}  // namespace pm
