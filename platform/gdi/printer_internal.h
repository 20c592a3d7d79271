// The CUPS back end of the printer family (cupsback.cpp), as the printer
// contexts and the printer services (printer.cpp) use it. Names are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvgdi {

// The CUPS destinations (scheduler queues and the printers named in
// KV_IPP_PRINTERS), sorted by name without duplicates; the default's name
// goes to defaultName ("" when there is none).
std::vector<std::string> CupsDestinations(std::string* defaultName);
// The default destination's name, "" when there is none.
std::string CupsDefault();
// Whether a destination of that name exists.
bool CupsExists(const std::string& name);

// What a destination says about its media, in hundredths of a millimetre.
struct CupsFacts {
  int32_t width = 0, length = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t dpi = 300;
  int32_t copiesMin = 1, copiesMax = 1;
  int32_t mediaCount = 0;
  std::string media;               // the default media's name
  std::vector<std::string> bins;   // media-source values
};
// Asks the destination; false when it does not exist or cannot be reached.
bool CupsQuery(const std::string& name, CupsFacts* facts);

// A job being streamed to a destination as PDF.
struct CupsJob;
struct CupsJobOptions {
  std::string title;
  int32_t copies = 1;
  std::string media;       // PWG media name, "" for the printer's default
  std::string source;      // media-source, "" for the printer's choice
  bool landscape = false;
};
// Creates the job and starts its one document (application/pdf). Null when
// the destination is missing, cannot be reached or refuses the job (the
// reason in error).
CupsJob* CupsStartJob(const std::string& name, const CupsJobOptions& options, std::string* error);
// Streams document bytes; false once the connection failed.
bool CupsWrite(CupsJob* job, const unsigned char* data, size_t length);
// Ends the document and frees the job record; false when the printer did
// not accept it.
bool CupsFinishJob(CupsJob* job);
// Cancels the job on the printer and frees the record.
void CupsCancelJob(CupsJob* job);
int32_t CupsJobId(const CupsJob* job);

}  // namespace kvgdi
