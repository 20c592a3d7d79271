// The SCSI pass-through layer's programming interface (aspipo.so): request
// blocks addressed by adapter and target number, executed synchronously on
// the optical drives of the machine.
//
// The blocks are native structures: the layer and its one caller (the
// Labelflash drive module) are always built together, so the data pointer
// and the completion member are pointer-sized and no binary layout of
// another system is kept.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// Command codes (byte 0 of every block).
enum : BYTE {
  SC_HA_INQUIRY = 0x00,
  SC_GET_DEV_TYPE = 0x01,
  SC_EXEC_SCSI_CMD = 0x02,
};

// Status codes (byte 1 of every block, also the answer of SendASPI32Command).
enum : BYTE {
  SS_PENDING = 0x00,
  SS_COMP = 0x01,
  SS_ERR = 0x04,
  SS_INVALID_HA = 0x81,
  SS_NO_DEVICE = 0x82,
};

// Request flags.
enum : BYTE {
  SRB_DIR_IN = 0x08,
  SRB_DIR_OUT = 0x10,
  SRB_EVENT_NOTIFY = 0x40,
};

// Host adapter status.
enum : BYTE {
  HASTAT_OK = 0x00,
  HASTAT_DO_DU = 0x12,  // data overrun or underrun: the transfer came up short
};

// The size of the sense area that follows a command block.
constexpr int kAspiSenseArea = 16;

struct SRB_HAInquiry {
  BYTE SRB_Cmd;
  BYTE SRB_Status;
  BYTE SRB_HaId;
  BYTE SRB_Flags;
  DWORD SRB_Hdr_Rsvd;
  BYTE HA_Count;
  BYTE HA_SCSI_ID;
  BYTE HA_ManagerId[16];
  BYTE HA_Identifier[16];
  BYTE HA_Unique[16];
  WORD HA_Rsvd1;
};

struct SRB_GDEVBlock {
  BYTE SRB_Cmd;
  BYTE SRB_Status;
  BYTE SRB_HaId;
  BYTE SRB_Flags;
  DWORD SRB_Hdr_Rsvd;
  BYTE SRB_Target;
  BYTE SRB_Lun;
  BYTE SRB_DeviceType;
  BYTE SRB_Rsvd1;
};

struct SRB_ExecSCSICmd {
  BYTE SRB_Cmd;
  BYTE SRB_Status;
  BYTE SRB_HaId;
  BYTE SRB_Flags;
  DWORD SRB_Hdr_Rsvd;
  BYTE SRB_Target;
  BYTE SRB_Lun;
  WORD SRB_Rsvd1;
  DWORD SRB_BufLen;         // data length in bytes
  BYTE* SRB_BufPointer;     // data, or null
  BYTE SRB_SenseLen;        // sense bytes wanted (at most the sense area)
  BYTE SRB_CDBLen;
  BYTE SRB_HaStat;
  BYTE SRB_TargStat;
  void* SRB_PostProc;       // the caller's completion event; the layer never uses it
  BYTE SRB_Rsvd2[20];
  BYTE CDBByte[16];
  BYTE SenseArea[kAspiSenseArea];
};

#if defined(__GNUC__)
#define ASPIAPI extern "C" __attribute__((visibility("default")))
#else
#define ASPIAPI extern "C"
#endif

// 0x0100 | adapter count when the layer knows at least one adapter, else 0.
ASPIAPI DWORD GetASPI32SupportInfo();
// Executes one request block; the status written into it (4 for a null block
// or when there is no adapter).
ASPIAPI DWORD SendASPI32Command(void* srb);
// Looks for the drives again; 1 when at least one adapter results.
ASPIAPI BOOL LoadASPI();
// The drive letter index (0 for A:) of the drive at (adapter, target, LUN 0),
// or -1.
ASPIAPI int32_t GetASPIDriveLetter(int32_t adapter, int32_t target);

// The entry points' types, as a caller that binds the layer by name keeps them.
typedef DWORD (*GetASPI32SupportInfoFn)();
typedef DWORD (*SendASPI32CommandFn)(void*);
typedef BOOL (*LoadASPIFn)();
typedef int32_t (*GetASPIDriveLetterFn)(int32_t, int32_t);
