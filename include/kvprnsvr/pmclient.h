// Reaching the print manager: it runs as a program of its own on the user's
// session bus, under the well-known name "kvprnsvr.KVPrintSvr". A client
// gets a server object, submits jobs with a sink of its own (which the
// print manager calls back on the client's connection), and a printing
// program fetches and reports its jobs through job objects.
#pragma once

#include <memory>
#include <string>

#include "kvprnsvr/pm.h"

namespace pm {

// The server object. With `start`, a print manager that is not running is
// started from `program` (the print manager's program) and waited for (at
// most 25 seconds). Null when there is no session bus or no print manager.
std::unique_ptr<IKVPrintSvr2> pmCreatePrintSvr(bool start = false, const std::string& program = std::string());

// Whether the print manager runs now (its name has an owner on the bus).
bool pmPrintManagerRunning();

// The print manager's own folder for job files ($XDG_RUNTIME_DIR/korvaline/
// kvprnsvr, else the cache folder's), made (mode 0700) when missing; empty
// when it cannot be made or is not the user's own private folder. A job's
// temporary files are made there; the print manager deletes no other file.
std::string pmSpoolFolder();

// The sink calls arrive on the client's connection thread; the client's
// sink must be safe to call from there.

}  // namespace pm
