// The user profiles: records of the sender's name and address kept in
// "kvuserpr.db" in the user program folder, the User Profiles dialog (1188)
// that picks, adds, edits and deletes them, and the current profile copied
// into the user-information settings.
#pragma once

#include <cstdint>
#include <string>

#include "doc/frameservices.h"
#include "gxwin/gxwin.h"

enum : int32_t {
  APP_USERINFO_FIELDS = 14,
  APP_USERINFO_COLUMNS = 9,  // the profile list's columns
  APP_USERINFO_RECORD_BYTES = 1348,
  APP_USERINFO_HEADER_BYTES = 12,
  APP_USERINFO_DIALOG = 1188,
  APP_USERINFO_EDIT_DIALOG = 1189,
};
inline constexpr uint32_t APP_USERINFO_MAGIC = 0x4B565550u;

// Characters of each field, the terminator included, in field order.
extern const int32_t appUserInfoFieldChars[APP_USERINFO_FIELDS];

struct APPUSERINFOREC {
  char16_t fields[674];  // the fourteen fields one after another
};
// The records: count, current index and the records (room for one more).
struct APPUSERINFOS {
  int32_t count;
  int32_t current;
  APPUSERINFOREC* records;
};

// Field f of a record (its first unit), and its text.
char16_t* appUserInfoField(APPUSERINFOREC* record, int32_t f);
std::u16string appUserInfoFieldText(const APPUSERINFOREC* record, int32_t f);
// Sets field f, cut to the field.
void appUserInfoSetField(APPUSERINFOREC* record, int32_t f, const std::u16string& text);

// The records file's path.
std::u16string appUserInfoPath();
// The records in a file's bytes (a wrong magic, a count below 1 or a short
// file: null); a current index outside the records reads as 0.
APPUSERINFOS* appUserInfoParse(const std::string& bytes);
// The file's bytes of the records.
std::string appUserInfoBytes(const APPUSERINFOS* records);
APPUSERINFOS* appUserInfoRead();
APPUSERINFOS* appUserInfoDefault();
int32_t appUserInfoWrite(const APPUSERINFOS* records);
void appUserInfoFree(APPUSERINFOS* records);
// Writes the current record into section "UserInfo".
void appUserInfoToSettings(const APPUSERINFOS* records);
// Edits record index (-1: a new record, made current when accepted): 1
// when accepted.
int32_t appUserInfoEdit(HWND owner, APPUSERINFOS* records, int32_t index);
// Deletes the current record; a single record is refused (message 1781).
int32_t appUserInfoDelete(HWND owner, APPUSERINFOS* records);
// The User Profiles dialog. 0.
// appUserInfoDialog: a seam of doc/frameservices.h.
