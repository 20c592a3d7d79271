// Insert Address Block (commands 4018 and 4064): each merge field of the
// document is mapped to one of twelve address parts (from a cache of
// earlier mappings in the settings, else by name patterns), the user
// confirms the mapping (2216, with 2217 to map one more field), and the
// address template is typed into the design's address text frames with a
// merge field for every part that has one.
#pragma once

#include <cstdint>
#include <vector>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

enum : uint32_t { DLG_ADDRESS_MAP = 2216, DLG_ADDRESS_MAP_ONE = 2217 };
// String lists: the pattern set of each part, the part names, the
// template (first entry; "\n" separates lines, one or two digits name a
// part).
enum : uint32_t { DLG_LIST_ADDRESS_PATTERNS = 2056, DLG_LIST_ADDRESS_PARTS = 2057, DLG_LIST_ADDRESS_TEMPLATE = 2059 };
enum : int32_t { ADDR_PARTS = 12 };
// Items of 2216: the mapped pairs, Map (201) and Unmap (202).
enum : int32_t { ADI_LIST = 0, ADI_MAP = 1, ADI_UNMAP = 2, ADI_COUNT = 3 };
enum : int32_t { ADDR_CTL_MAP = 201, ADDR_CTL_UNMAP = 202 };

struct ADDRMAPSTR {
  int32_t count;
  const char16_t* const* names;
  std::vector<int32_t> parts;  // per field: the address part 0-11, or -1
};

// Whether a field name matches a pattern set (alternatives separated by
// "|", an empty alternative ends the set; "*" splits an alternative into
// a prefix and a suffix), without regard to case; exact 0 tests the
// alternatives without "*" as prefixes.
int32_t dlgMatchFieldPattern(const char16_t* name, const char16_t* patterns, int32_t exact);
// The mapping by patterns: an exact pass over the fields, then a prefix
// pass for those still unmapped; each part takes one field. 0 only when
// the pattern list is missing.
int32_t dlgAutoMapAddressFields(DOCUMENTSTR* document, ADDRMAPSTR* mapping);
// The cache entry whose field list equals the mapping's (added when asked
// and missing), or -1.
int32_t dlgFindMapCache(ADDRMAPSTR* mapping, int32_t add);
int32_t dlgReadMapCache(DOCUMENTSTR* document, ADDRMAPSTR* mapping);
int32_t dlgWriteMapCache(DOCUMENTSTR* document, ADDRMAPSTR* mapping);
// The mapping dialog; 1 after OK.
int32_t dlgAddressMapDialog(VIEWSTR* view, HWND owner, ADDRMAPSTR* mapping);
// The texts of the mapping dialog's list ("field -> part", mapped fields
// in field order) and whether Map and OK are allowed.
std::vector<std::u16string> dlgAddressMapEntries(const ADDRMAPSTR* mapping);
// Types the template into up to three frames (placement 4 every line, 8
// line 0 only, 12 the lines after line 0); a null frame is skipped.
int32_t dlgFillAddressFrames(VIEWSTR* view, ADDRMAPSTR* mapping, OBJECTSTR* const frames[3]);
// 1 when some field is mapped to the part; with a view it is inserted
// there as a merge field.
int32_t dlgInsertAddressPart(VIEWSTR* view, DOCUMENTSTR* document, int32_t part, ADDRMAPSTR* mapping);
// The command; 1 when the block was placed.
int32_t dlgAddressBlock(VIEWSTR* view, HWND owner);
