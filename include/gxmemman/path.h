// Paths and file names.
//
// Paths are UTF-16 text. Inside the program they are POSIX paths; a
// backslash (as found in paths read from stored files) is accepted as a
// separator everywhere, and paths this library builds use '/'. There are no
// drive letters: the "drive" of a path is the mount point that holds it (see
// findfile.h). Functions that build a path into a caller's buffer of
// GX_MAX_PATH characters refuse (return 0) a result longer than 260
// characters instead of cutting it.
#pragma once

#include "gxmemman/gxbase.h"

// Split flags (result of gxSplitFile).
enum : int32_t {
  GX_SPLIT_EXT = 1,
  GX_SPLIT_NAME = 2,
  GX_SPLIT_DIR = 4,
  GX_SPLIT_DRIVE = 8,  // never set here: POSIX paths carry no drive prefix
  GX_SPLIT_WILD = 16,  // the name or the extension holds '*' or '?'
};

// Legal-name codes (gxLegalFileName, gxLegalPath).
enum : int32_t {
  GX_LEGAL_OK = 0,
  GX_LEGAL_BLANK = 1,      // blank name (or a root that does not exist)
  GX_LEGAL_BADCHAR = 2,    // forbidden or control character, or empty base
  GX_LEGAL_BADDIR = 4,     // the directory part cannot be entered
  GX_LEGAL_TOOLONG = 8,    // too long for the volume
};

// Splitting and parts of names. Out buffers may be null where noted.
GXAPI int32_t gxSplitFile(GXCSTR path, GXSTR drive, GXSTR dir, GXSTR name, GXSTR ext);
GXAPI void gxGetFileName(GXCSTR path, GXSTR out);
GXAPI void gxGetFolderName(GXCSTR path, GXSTR out);
GXAPI void gxGetPathName(GXCSTR path, GXSTR out);
GXAPI BOOL gxGetParentPath(GXCSTR path, GXSTR out);
GXAPI BOOL gxGetParentDir(GXCSTR path, GXSTR out);
// Pointer to the extension's dot inside name (null when there is none); out
// (may be null) receives the extension with its dot, or empty.
GXAPI GXSTR gxGetFileExt(GXCSTR name, GXSTR out);
GXAPI void gxGetFileBase(GXCSTR name, GXSTR out);
GXAPI BOOL gxChangeFileExt(GXCSTR name, GXSTR out, GXCSTR ext);
GXAPI void gxAddExtToPath(GXCSTR source, GXSTR name);

// Joining.
GXAPI BOOL gxAppendToPath(GXCSTR dir, GXSTR out, GXCSTR name);
GXAPI BOOL gxGetPathForFile(GXCSTR dir, GXCSTR name, GXSTR out);
GXAPI BOOL gxGetPathForDir(GXCSTR dir, GXCSTR name, GXSTR out);
GXAPI BOOL gxGetSubDirectory(GXCSTR path, GXSTR out, GXCSTR subDir, GXCSTR fileName);
GXAPI BOOL gxReplaceFileName(GXCSTR path, GXSTR out, GXCSTR newName);
GXAPI int32_t gxPathLength(GXCSTR path);
GXAPI BOOL gxIsAbsPath(GXCSTR path);

// Roots, normalising and comparing.
// 0 and out = the mount point holding an absolute path (with a trailing
// '/'); 1 and out empty for a relative path.
GXAPI int32_t gxGetDriveFromPath(GXSTR out, GXCSTR path);
GXAPI void gxGetFullPath(GXSTR out, GXCSTR path);
GXAPI BOOL gxGetLongFilePath(GXSTR out, GXCSTR path);
GXAPI BOOL gxGetRelativeFileName(GXSTR out, GXCSTR base, GXCSTR path);
GXAPI BOOL gxComparePaths(GXCSTR a, GXCSTR b);

// Temporary files. The file is created (empty, mode 0600, exclusively) when
// its name is made; with no folder it lies in the user's private temporary
// folder. Returns 0 and out empty when no file could be made or the name
// does not fit size.
GXAPI BOOL gxGetTempFileNameEx(GXCSTR folder, int32_t size, GXSTR out, BOOL remember);
GXAPI BOOL gxGetTempFileName(GXCSTR folder, int32_t size, GXSTR out);
GXAPI int32_t gxRemoveTempFiles();

// Legal names.
GXAPI BOOL gxIsValidFilename(GXCSTR name);
GXAPI int32_t gxLegalFileName(GXCSTR path);
GXAPI int32_t gxLegalPath(GXCSTR path);
GXAPI int32_t gxLegalDrive(GXCSTR path);

// File-type filters.
GXAPI int32_t gxParseFilterList(GXSTR* texts, int32_t count);
GXAPI int32_t gxFillExtenstionList(GXCSTR filter, GXSTR out, int32_t size);
GXAPI BOOL gxExtensionInList(GXCSTR list, GXCSTR ext);
GXAPI BOOL gxFileHasApplicationMapped(GXCSTR path);

// Shell services. Shortcuts are symbolic links.
GXAPI void gxGetFileTitle(GXCSTR path, GXSTR out);
GXAPI BOOL gxIsFileShortcut(GXSTR path, GXSTR out);
// Adds the file to the desktop's recent-documents list (recently-used.xbel
// in $XDG_DATA_HOME, else ~/.local/share), replacing the entry this
// program made for it before and keeping everything other programs wrote.
// A list that cannot be read as one is left as it is; every failure is
// told on standard error.
GXAPI void gxAddToDocList(GXCSTR path);
