// Announcements: which page of the content packages in the user's
// web-board folder answers a request, the folder's first preparation and
// its daily update by the updater program.
#pragma once

#include <string>

#include "bcbcc/announce.h"
#include "bcbcc/lists.h"

class bcXML;

class BCAPI bcAnnouncement {
 public:
  static int32_t Initialize(GXCSTR url, BOOL update, GXCSTR version);
  static int32_t Update(GXCSTR url, int32_t wait, int32_t checkConnection);
  static int32_t GetAnnouncement(BCANNOUNCEMENTQUERY* query, GXSTR path, int32_t size);
  static int32_t GetIniFile(GXSTR buffer, int32_t size);
  static int32_t CopyDefaultFiles(int32_t force);
  static int32_t BuildAnnouncementPath(const BCANNOUNCEMENTQUERY* query, GXCSTR file, GXSTR buffer, int32_t size);
  static int32_t GetDefaultAnnouncement(const BCANNOUNCEMENTQUERY* query, GXSTR buffer, int32_t size);
  // The items of the manifest that match the query, in document order; null
  // without PACKAGE or PACKAGEITEMS.
  static bcLinkedList* GetPackageItems(const BCANNOUNCEMENTQUERY* query, bcXML& manifest);

  // The user's per-user program data folder ($XDG_DATA_HOME/korvaline),
  // without a trailing separator.
  static std::u16string UserFolder();
  // The program run for the daily update (beside this library); tests may
  // name another.
  static void SetUpdaterProgram(const std::u16string& path);
};
