// Files: the classic handle calls (_lcreat, _lopen, _lread, _lwrite, _llseek,
// _lclose) and the safe replacement of a file.
//
// Replacing a file safely: cwCreateFileBeside makes a new, uniquely named file
// in the target's folder (through a symbolic link, in the folder of the file it
// names), the caller writes it, and cwCommitFile flushes it to the disk and
// renames it over the target; cwAbandonFile closes and removes it. Until the
// rename the target is untouched, so a save that fails anywhere leaves the
// previous file byte for byte and no stray file.
//
// A test hook fails the nth write point from now: every _lwrite, the flush, the
// close and the rename of cwCommitFile each count as one.
#pragma once

#include "platform/wintypes.h"

typedef int HFILE;
enum { HFILE_ERROR = -1 };
enum { OF_READ = 0, OF_WRITE = 1, OF_READWRITE = 2 };
enum { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };

// Creates or truncates path for writing (attr is ignored).
HFILE _lcreat(const char *path, int attr);
HFILE _lopen(const char *path, int mode);
// Bytes read or written; (UINT)HFILE_ERROR on failure. A short write is a failure.
UINT _lread(HFILE f, void *buf, UINT count);
UINT _lwrite(HFILE f, const void *buf, UINT count);
LONG _llseek(HFILE f, LONG offset, int origin);
// 0 on success, HFILE_ERROR on failure.
HFILE _lclose(HFILE f);

// A new empty file beside target (same folder), its path in tmpOut; it gets the
// permissions the target has, or those a new file would get. HFILE_ERROR when
// the folder cannot take a new file.
HFILE cwCreateFileBeside(const char *target, char *tmpOut, int size);
// Flushes f to the disk, closes it and renames tmp over target. Non-zero on
// success; on failure tmp is removed and target is as it was.
int cwCommitFile(HFILE f, const char *tmp, const char *target);
// Closes f (when not HFILE_ERROR) and removes tmp.
void cwAbandonFile(HFILE f, const char *tmp);

// What a path names: 0 nothing, 1 a regular file, 2 a folder, 3 something else.
int cwPathKind(const char *path);
// Size in bytes and modification time (seconds since 1970) of a file; 0 when unknown.
int cwFileInfo(const char *path, long long *size, long long *mtime);

// ---- test hooks ----
// The nth write point from now fails (1 = the next one); 0 turns it off.
void cwHookFailFileWrite(int nth);
// Write points seen since the counter was last reset (cwHookFailFileWrite resets it).
int cwHookFileWritePoints(void);
