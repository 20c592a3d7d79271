// File, stream and network input and output of the XML classes (private to
// the utility library).
#pragma once

#include <string>

#include "gxmemman/gxbase.h"
#include "gxmemman/xml.h"

class TiXmlDocument;

namespace gxxml {

// Takes the bytes of an XML file as text for the parser: a text beginning
// with a UTF-16 byte-order mark (little- or big-endian) is converted to
// UTF-8 (refused when it is no UTF-16: cut inside a unit, or a surrogate
// without its partner), text whose
// declaration names another encoding than UTF-8 is converted from it (the
// declaration then says UTF-8), and every CR, alone or followed by LF,
// becomes one LF. False for no bytes, and for an encoding that is unknown
// or whose bytes are not valid in it.
bool DecodeXmlBytes(const uint8_t* data, size_t n, std::string* out);

// The whole contents of a file, or of a stream from its position on.
bool ReadWholeFile(GXCSTR path, std::string* out);
bool ReadWholeStream(GXFILE fp, std::string* out);

// Prints a document (its byte-order mark first when it was loaded with one)
// with CR LF line ends; false when a write failed.
bool PrintToFile(const TiXmlDocument& doc, GXCSTR path);
bool PrintToStream(const TiXmlDocument& doc, GXFILE fp);

// Downloads an "http://" address into a new temporary file whose name goes
// to temp; false when the address cannot be split or the download failed.
bool Download(GXCSTR url, GXSTR temp, int32_t size);
void RemoveFile(GXCSTR path);

}  // namespace gxxml
