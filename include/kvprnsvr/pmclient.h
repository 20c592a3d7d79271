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

// Job files are held while somebody follows them: the submitter from their
// making until its job ends, the print manager while the job is queued.
// Holding opens the file directly in the print manager's folder (never
// through a link) under a shared lock; the descriptor, or -1 when the file
// is not there (or is being swept). Closing the descriptor lets go.
int pmHoldSpoolFile(const std::u16string& path);
// Removes the files of the print manager's folder that nobody holds: those
// of jobs whose submitter and print manager both ended. The files removed.
int32_t pmSweepSpool();

// The bus connection that owns the print manager's name now (empty when
// none): a job handed to one print manager is lost when another one (or
// none) owns the name later.
std::string pmPrintManagerOwner();

// The sink calls arrive on the client's connection thread; the client's
// sink must be safe to call from there.

}  // namespace pm
