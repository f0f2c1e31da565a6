// Files by handle, and the replace-by-rename that keeps a saved file whole.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Wraps POSIX descriptors as file handles and replaces a file by writing a sibling and renaming it
// over the target. A save gets its handle and temporary name from cwCreateFileBeside, writes
// through _lwrite, then ends in cwCommitFile or cwAbandonFile, which close the handle. Links are
// resolved both at creation and at commit, so that both names lie in one folder. The counters here
// are shared by _lwrite and cwCommitFile, so a failure can be placed at a chosen step.
int failAt = 0;      // write point that fails, counted from the last reset; 0: none
int writePoints = 0;

// One write point passes: false when the hook makes it fail.
bool writePointPasses() {
    writePoints++;
    // Equality fails a single point: later ones pass until the hook is set again.
    if (failAt && writePoints == failAt) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// The file a path finally names, so that replacing a linked document writes
// through the link instead of cutting it.
std::string resolvedTarget(const char *target) {
    struct stat st;
    // lstat looks at the link itself; stat would follow it and never report one.
    if (lstat(target, &st) == 0 && S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (realpath(target, real))
            return real;
    }
    return target;
}

std::string folderOf(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace

HFILE _lcreat(const char *path, int) {
    if (!path || !*path)
        return HFILE_ERROR;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? HFILE_ERROR : fd;
}

HFILE _lopen(const char *path, int mode) {
    if (!path || !*path)
        return HFILE_ERROR;
    int flags = mode == OF_WRITE ? O_WRONLY : mode == OF_READWRITE ? O_RDWR : O_RDONLY;
    int fd = open(path, flags | O_CLOEXEC);
    return fd < 0 ? HFILE_ERROR : fd;
}

UINT _lread(HFILE f, void *buf, UINT count) {
    if (f < 0 || (!buf && count))
        return (UINT)HFILE_ERROR;
    size_t done = 0;
    while (done < count) {
        ssize_t n = read(f, (char *)buf + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return (UINT)HFILE_ERROR;
        // End of file: the result is then smaller than count, which is not an error.
        if (n == 0)
            break;
        done += (size_t)n;
    }
    return (UINT)done;
}

UINT _lwrite(HFILE f, const void *buf, UINT count) {
    // Tested last, so a call with bad arguments does not use up a write point.
    if (f < 0 || (!buf && count) || !writePointPasses())
        return (UINT)HFILE_ERROR;
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(f, (const char *)buf + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0)
            return (UINT)HFILE_ERROR;
        done += (size_t)n;
    }
    return (UINT)done;
}

LONG _llseek(HFILE f, LONG offset, int origin) {
    int whence = origin == FILE_END ? SEEK_END : origin == FILE_CURRENT ? SEEK_CUR : SEEK_SET;
    off_t r = f < 0 ? -1 : lseek(f, offset, whence);
    return r < 0 || r > INT32_MAX ? -1 : (LONG)r;
}

HFILE _lclose(HFILE f) {
    if (f < 0)
        return HFILE_ERROR;
    return close(f) == 0 ? 0 : HFILE_ERROR;
}

HFILE cwCreateFileBeside(const char *target, char *tmpOut, int size) {
    if (!target || !*target || !tmpOut || size <= 0)
        return HFILE_ERROR;
    std::string real = resolvedTarget(target);
    // Without a slash, rfind gives npos and npos + 1 is 0, so the whole name is taken.
    // "/docs/a.txt" becomes "/docs/~CWa.txt.XXXXXX", 21 characters, which needs a size of at least
    // 22.
    std::string name = folderOf(real) + "/~CW" + real.substr(real.rfind('/') + 1) + ".XXXXXX";
    if ((int)name.size() >= size)
        return HFILE_ERROR;
    std::strcpy(tmpOut, name.c_str());
    int fd = mkstemp(tmpOut);
    if (fd < 0) {
        // An empty name makes cwAbandonFile skip the unlink.
        tmpOut[0] = 0;
        return HFILE_ERROR;
    }
    // mkstemp makes the file private; a saved document keeps the mode it had,
    // a new one gets what any new file would.
    struct stat st;
    mode_t mode;
    if (stat(real.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    return fd;
}

int cwCommitFile(HFILE f, const char *tmp, const char *target) {
    if (f < 0 || !tmp || !target)
        return 0;
    bool ok = writePointPasses() && fsync(f) == 0;
    bool closed = close(f) == 0;
    // The hook is asked first, so the close counts even after a failed flush. After one _lwrite,
    // the flush is point 2, the close 3 and the rename 4.
    ok = writePointPasses() && ok && closed;
    if (ok)
        ok = writePointPasses() && rename(tmp, resolvedTarget(target).c_str()) == 0;
    if (!ok)
        unlink(tmp);
    return ok;
}

void cwAbandonFile(HFILE f, const char *tmp) {
    if (f >= 0)
        close(f);
    if (tmp && *tmp)
        unlink(tmp);
}

int cwPathKind(const char *path) {
    struct stat st;
    // stat follows links, so a link to a folder gives 2 and a dangling one 0.
    if (!path || !*path || stat(path, &st) != 0)
        return 0;
    if (S_ISREG(st.st_mode))
        return 1;
    return S_ISDIR(st.st_mode) ? 2 : 3;
}

int cwFileInfo(const char *path, long long *size, long long *mtime) {
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return 0;
    if (size)
        *size = (long long)st.st_size;
    if (mtime)
        *mtime = (long long)st.st_mtime;
    return 1;
}

void cwHookFailFileWrite(int nth) {
    failAt = nth > 0 ? nth : 0;
    writePoints = 0;
}

int cwHookFileWritePoints(void) { return writePoints; }
