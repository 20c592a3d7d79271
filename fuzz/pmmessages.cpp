// Fuzz target: what the print manager reads from the bus, a submission's
// arguments and a printing program's calls on its job, built as bus
// messages from the input (each value's kind, then its bytes) and read as
// the print manager reads them. What is accepted keeps to the bus limits,
// and the files a job names are held only in the print manager's folder.
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/pmbus.h"
#include "core/pmmessages.h"
#include "fuzztarget.h"
#include "kvprnsvr/pmclient.h"

namespace {

// A connection that never talks to anyone: messages are only made on it.
sd_bus* Bus() {
  static sd_bus* bus = [] {
    sd_bus* b = nullptr;
    int fd[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) != 0 || sd_bus_new(&b) < 0) return b;
    if (sd_bus_set_fd(b, fd[0], fd[0]) < 0 || sd_bus_start(b) < 0) b = sd_bus_unref(b);
    return b;
  }();
  return bus;
}

struct Input {
  const uint8_t* data;
  size_t size, at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t Length() {
    const uint32_t low = Byte();
    return low < 0xF0 ? low : (low - 0xF0) << 16 | static_cast<uint32_t>(Byte()) << 8 | Byte();
  }
  std::string Bytes() {
    const size_t n = std::min<size_t>(Length(), size - at);
    std::string out(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return out;
  }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return static_cast<int32_t>(v);
  }
};

// One value of a kind the input chooses. Appends sd-bus refuses (a text
// that is not UTF-8, a path that is none) spoil the message, which then
// is not read: the print manager never sees such a message either.
int Append(sd_bus_message* m, Input* in) {
  const uint8_t kind = in->Byte() % 11;
  switch (kind) {
    case 0: return sd_bus_message_append_basic(m, 's', in->Bytes().c_str());
    case 1: {
      const int32_t v = in->Int();
      return sd_bus_message_append_basic(m, 'i', &v);
    }
    case 2: {
      const std::string b = in->Bytes();
      int r = sd_bus_message_open_container(m, 'v', "ay");
      if (r >= 0) r = sd_bus_message_append_array(m, 'y', b.data(), b.size());
      return r < 0 ? r : sd_bus_message_close_container(m);
    }
    case 3: {
      int r = sd_bus_message_open_container(m, 'v', "as");
      if (r >= 0) r = sd_bus_message_open_container(m, 'a', "s");
      for (uint32_t n = in->Length(); r >= 0 && n > 0 && in->More(); --n)
        r = sd_bus_message_append_basic(m, 's', in->Bytes().c_str());
      if (r >= 0) r = sd_bus_message_close_container(m);
      return r < 0 ? r : sd_bus_message_close_container(m);
    }
    case 4: {
      int r = sd_bus_message_open_container(m, 'v', "ai");
      if (r >= 0) r = sd_bus_message_open_container(m, 'a', "i");
      for (uint32_t n = in->Length(); r >= 0 && n > 0 && in->More(); --n) {
        const int32_t v = in->Int();
        r = sd_bus_message_append_basic(m, 'i', &v);
      }
      if (r >= 0) r = sd_bus_message_close_container(m);
      return r < 0 ? r : sd_bus_message_close_container(m);
    }
    case 5: return sd_bus_message_append(m, "v", "q", static_cast<uint16_t>(in->Int()));
    case 6: return sd_bus_message_append(m, "v", "s", in->Bytes().c_str());
    case 7: return sd_bus_message_append_basic(m, 'o', ("/" + in->Bytes()).c_str());
    case 8: return sd_bus_message_append(m, "v", "v", "ay", 0);
    case 9: {
      const uint32_t v = static_cast<uint32_t>(in->Int());
      return sd_bus_message_append_basic(m, 'u', &v);
    }
    default: return sd_bus_message_append(m, "v", "a(ay)", 0);
  }
}

const char* const kJobCalls[] = {"Completed", "Stalled",     "Resume",        "CheckCancel", "SetStatus",
                                 "GetData",   "SetProgress", "SetWindow",     "SetDeviceName", "Release",
                                 "Other"};

void CheckText(const std::u16string& text) {
  if (text.size() > pm::kPmMaxText) std::abort();
  if (pm::pmTextToStatus(text).size() > 255) std::abort();
}

}  // namespace

KV_FUZZ_TARGET(pmmessages) {
  if (size > (1u << 20) || !Bus()) return 0;
  Input in{data, size};
  const uint8_t kind = in.Byte();
  const bool jobCall = kind & 1, notify = kind & 2;
  const std::string member =
      jobCall ? kJobCalls[in.Byte() % (sizeof kJobCalls / sizeof *kJobCalls)]
              : std::string(notify ? "StartPrintJobNotify" : "StartPrintJob");
  sd_bus_message* m = nullptr;
  if (sd_bus_message_new_method_call(Bus(), &m, pm::kPmBusName, pm::kPmServerPath,
                                     jobCall ? pm::kPmJobIface : pm::kPmServerIface, member.c_str()) < 0)
    return 0;
  int r = 0;
  for (int values = 0; r >= 0 && in.More() && values < 16; ++values) r = Append(m, &in);
  static uint64_t cookie = 0;
  if (r >= 0 && sd_bus_message_seal(m, ++cookie, 0) >= 0 && sd_bus_message_rewind(m, 1) >= 0) {
    if (jobCall) {
      pm::PMJOBCALL call;
      if (pm::pmReadJobCall(m, member, &call) > 0) CheckText(call.text);
    } else {
      pm::PMJOBARGS args;
      std::string sink;
      pm::HRESULT verdict = pm::PM_E_INVALIDARG;
      if (pm::pmReadJobArguments(m, notify, &args, &sink, &verdict) == 0 && verdict == pm::PM_S_OK) {
        if (args.data.size() > pm::kPmMaxData || args.tempFiles.size() > pm::kPmMaxListTexts || sink.empty())
          std::abort();
        for (const std::u16string* t : {&args.appName, &args.jobName, &args.printerName, &args.progPath, &args.cmdLine})
          CheckText(*t);
        // The job's files: held only when they lie in the print manager's
        // own folder.
        const std::string spool = pm::pmSpoolFolder();
        for (const std::u16string& f : args.tempFiles) {
          CheckText(f);
          const int fd = pm::pmHoldSpoolFile(f);
          if (fd >= 0) {
            const std::string path = pm::pmUtf8(f);
            if (spool.empty() || path.compare(0, spool.size() + 1, spool + "/") != 0 ||
                path.find('/', spool.size() + 1) != std::string::npos)
              std::abort();
            close(fd);
          }
        }
      }
    }
  }
  sd_bus_message_unref(m);
  return 0;
}
