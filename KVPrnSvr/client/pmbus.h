// The print manager on the session bus: its names, and how values and texts
// travel. Texts travel as UTF-8 and are UTF-16 on both ends; a value travels
// as a bus variant: an array of bytes ("ay"), texts ("as") or 32-bit numbers
// ("ai"), and an empty value as the 16-bit number 0 ("q"); any other content
// arrives as a value of no known type (refused where a type is required).
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <string>

#include "kvprnsvr/pm.h"

namespace pm {

constexpr const char* kPmBusName = "kvprnsvr.KVPrintSvr";
constexpr const char* kPmServerPath = "/kvprnsvr/KVPrintSvr";
constexpr const char* kPmServerIface = "kvprnsvr.IKVPrintSvr2";
constexpr const char* kPmJobIface = "kvprnsvr.IKVPrintSvrJob";
constexpr const char* kPmNotifyIface = "kvprnsvr.IKVPrintJobNotify";
constexpr const char* kPmWindowIface = "kvprnsvr.PrintManagerWindow";
// A value of no known type.
constexpr uint16_t PM_VT_UNKNOWN = 0xFFFF;

// Limits of what a peer may send.
constexpr size_t kPmMaxData = 16u << 20;   // print data bytes
constexpr size_t kPmMaxText = 4096;        // units of one text
constexpr size_t kPmMaxListTexts = 64;     // texts of one list

// 0 or a negative errno.
int pmAppendVariant(sd_bus_message* m, const PMVARIANT& value);
// Reads a variant; arrays over the limits above give -EMSGSIZE.
int pmReadVariant(sd_bus_message* m, PMVARIANT* value);
// Reads one text ("s") as UTF-16; longer than kPmMaxText or not UTF-8
// gives -EMSGSIZE / -EINVAL.
int pmReadText(sd_bus_message* m, std::u16string* text);
std::string pmUtf8(const std::u16string& text);

}  // namespace pm
