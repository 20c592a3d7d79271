// The CUPS back end of the printer family (cupsback.cpp), as the printer
// contexts and the printer services (printer.cpp) use it. Names are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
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

// What drives a destination: its make and model (the queue's, or asked of
// the printer) and its URI. False when the destination does not exist or
// names no make and model.
bool CupsQueryDriver(const std::string& name, std::string* makeAndModel, std::string* uri);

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
// Asks the destination about the media of that name (PWG), or its default
// media when media is empty or unknown to it; false when the destination
// does not exist or cannot be reached.
bool CupsQuery(const std::string& name, const std::string& media, CupsFacts* facts);

// The options of a destination that its settings dialog edits, each with
// the values the printer supports (as the job option takes them: keywords,
// enums as decimal numbers) and its default; and the range of copies it makes.
inline constexpr const char* kCupsEditedOptions[] = {"media", "sides", "print-quality"};
// The most values an option offers and the longest value taken from a
// printer: the rest is left out.
inline constexpr int kCupsOptionValuesMax = 256;
inline constexpr size_t kCupsOptionValueMax = 127;
struct CupsOptionChoices {
  std::string name;
  std::vector<std::string> values;
  std::string defaultValue;  // "" when the printer names none
};
struct CupsOptionSet {
  std::vector<CupsOptionChoices> lists;  // one per kCupsEditedOptions, in that order
  int32_t copiesMin = 1, copiesMax = 1;
};
// Asks the destination; false when it does not exist or cannot be reached.
bool CupsQueryOptions(const std::string& name, CupsOptionSet* set);

// A job being streamed to a destination as PDF.
struct CupsJob;
struct CupsJobOptions {
  std::string title;
  int32_t copies = 1;
  std::string media;       // PWG media name, "" for the printer's default
  std::string source;      // media-source, "" for the printer's choice
  bool landscape = false;
  // Further options from the printer's settings (name, value), added
  // unless the fields above set them already.
  std::vector<std::pair<std::string, std::string>> settings;
};
// Creates the job and starts its one document (application/pdf). Null when
// the destination is missing, cannot be reached, is busy or refuses the job
// (the reason in error, its GX_PRINT_ERR_ code in code).
CupsJob* CupsStartJob(const std::string& name, const CupsJobOptions& options, std::string* error, int32_t* code);
// Streams document bytes; false once the connection failed.
bool CupsWrite(CupsJob* job, const unsigned char* data, size_t length);
// Ends the document and frees the job record; false when the printer did
// not accept it.
bool CupsFinishJob(CupsJob* job);
// Cancels the job on the printer and frees the record.
void CupsCancelJob(CupsJob* job);
int32_t CupsJobId(const CupsJob* job);

}  // namespace kvgdi

namespace kvgdi {

// Output files (fileout.cpp). Paths are UTF-8.
//
// Whether the target may be written: 0, or a GX_PRINT_ERR_ code with the
// cause in why (a link, something other than a regular file, a read-only
// file, a folder that is missing or cannot be written to).
int32_t CheckOutputTarget(const std::string& target, std::string* why);
// Removes the temporary files that killed runs left in the target's folder
// (for any target); files a running job holds stay.
int32_t RemoveStaleOutputTemps(const std::string& target);
// A temporary file beside `final`, made exclusively (0600) and locked for
// as long as the descriptor is open. -1 with errno's value in *error.
int MakeOutputTemp(const std::string& final, std::string* temp, int* error);
// Puts the finished temporary file in the target's place in one rename.
bool CommitOutput(const std::string& temp, const std::string& target);
// The code and the line of a failed write to the target (errno's value).
int32_t WriteErrorCode(int error, const std::string& target, std::string* why);
// Has writes past the file size limit fail with EFBIG instead of ending
// the process (once per process).
void IgnoreFileSizeSignal();
// The calling thread's last print error (gxPrinterLastError).
void SetPrintError(int32_t code, const std::string& why);

}  // namespace kvgdi
