// Memory blocks, profile files, module names, temporary files, the
// single-instance lock and string resources: the kernel half of the layer.
#pragma once

#include "platform/wintypes.h"

// ---- moveable memory ----
// Blocks are identified by handles; a block may move while unlocked, so no
// pointer from GlobalLock outlives the matching GlobalUnlock. Discardable
// blocks count against a budget (cwSetDiscardBudget); past it the least
// recently used unlocked discardable blocks are discarded: their handle stays
// valid, GlobalFlags shows GMEM_DISCARDED, GlobalLock answers 0 and
// GlobalReAlloc gives them memory again.
enum : UINT {
    GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_NOCOMPACT = 0x0010,
    GMEM_ZEROINIT = 0x0040, GMEM_MODIFY = 0x0080, GMEM_DISCARDABLE = 0x0100,
    GMEM_NOT_BANKED = 0x1000, GMEM_NOTIFY = 0x4000, GMEM_SHARE = 0x2000,
    GMEM_DDESHARE = 0x2000, GMEM_DISCARDED = 0x4000, GMEM_LOCKCOUNT = 0x00FF,
    GHND = GMEM_MOVEABLE | GMEM_ZEROINIT
};
HGLOBAL GlobalAlloc(UINT flags, DWORD size);
HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD size, UINT flags);
HGLOBAL GlobalFree(HGLOBAL h);  // 0 on success, h on failure
void *GlobalLock(HGLOBAL h);
BOOL GlobalUnlock(HGLOBAL h);   // non-zero while still locked
DWORD GlobalSize(HGLOBAL h);
UINT GlobalFlags(HGLOBAL h);
HGLOBAL GlobalDiscard(HGLOBAL h);
// Puts a discardable block first in line to be discarded; answers h, 0 for a bad handle.
HGLOBAL GlobalLRUOldest(HGLOBAL h);
DWORD GlobalCompact(DWORD wanted);  // answers the largest free block (the budget left)
// Budget in bytes for discardable blocks; 0 means no limit. It starts at 64 MB.
void cwSetDiscardBudget(DWORD bytes);
// Number of live blocks (for leak checks in tests).
DWORD cwGlobalBlockCount(void);
// Bytes held by discardable blocks that are not discarded (the caches).
uint64_t cwDiscardableBytes(void);

// ---- profile files ----
// A file name without a directory lives in the settings folder
// ($XDG_CONFIG_HOME/curvewise, default ~/.config/curvewise). Sections and keys
// match without regard to case, order is kept, and every write replaces the
// file whole (new file, then rename). A null section lists the section names,
// a null key lists the keys of a section (each zero-terminated, then a second
// zero). Writing a null value deletes the key; a null key deletes the section.
int GetPrivateProfileString(const char *section, const char *key, const char *def, char *out,
                            int size, const char *file);
UINT GetPrivateProfileInt(const char *section, const char *key, int def, const char *file);
BOOL WritePrivateProfileString(const char *section, const char *key, const char *value,
                               const char *file);
// Replaces every key of a section in one rewrite of the file: keysAndValues is
// "key=value" strings, each zero-terminated, ended by a second zero. The
// section is made when missing. FALSE, and the file untouched, when any key or
// value could not be stored or the write failed.
BOOL WritePrivateProfileSection(const char *section, const char *keysAndValues, const char *file);
// The system settings: "intl"/"sDecimal" answers the locale's decimal point;
// "windows"/"device" the default printer as name,driver,port; "devices" the printers.
int GetProfileString(const char *section, const char *key, const char *def, char *out, int size);
int GetProfileInt(const char *section, const char *key, int def);
// Full path of the settings folder (created on demand by writes).
const char *cwSettingsDir(void);

// ---- module, files ----
// The program's own executable path (inst 0 or the program instance).
int GetModuleFileName(HINSTANCE inst, char *out, int size);
// The directory of the executable, with a trailing "/".
const char *cwProgramDir(void);
// A unique temporary file "~CW" + prefix... in the temporary folder; the file is
// created empty and its path written to out. 0 on failure.
int GetTempFileName(const char *prefix, char *out, int size);
int cwFileExists(const char *path);

// ---- single instance ----
// Takes the lock file in $XDG_RUNTIME_DIR (or the temporary folder); answers 1 when
// this is the only instance, 0 when another instance holds the lock.
int cwAcquireInstanceLock(void);
void cwReleaseInstanceLock(void);

// ---- strings ----
// String resource id into out (at most size - 1 characters); answers the length, 0 when missing.
int LoadString(HINSTANCE inst, UINT id, char *out, int size);

// ---- processor / mode flags ----
enum : DWORD { WF_PMODE = 0x0001, WF_CPU286 = 0x0002, WF_CPU386 = 0x0004, WF_CPU486 = 0x0008, WF_STANDARD = 0x0010, WF_ENHANCED = 0x0020 };
DWORD GetWinFlags(void);

// ---- dynamic modules ----
void *cwLoadModule(const char *path);
void *cwModuleSymbol(void *module, const char *name);
void cwFreeModule(void *module);
