// The single-instance lock: an exclusive flock on a file beside the settings
// it guards (curvewise.lock in the settings folder), kept open for the run.
// Two copies that would write the same CURVWISE.INI therefore always meet the
// same lock, whatever their runtime or temporary folders. The system drops the
// lock when the process ends, however it ends, so a crashed instance never
// blocks the next start.
#include <cstdlib>
#include <string>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel.h"

namespace {

int gLockFd = -1;
pid_t gLockPid = 0;  // the process that took the lock; a forked child inherits the fd, not the lock

bool makeDirs(const std::string &dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeDirs(dir.substr(0, slash)))
        return false;
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Opens the lock file, never through a link: O_NOFOLLOW. A file another user
// left there (the program once run by root with this user's settings) is
// opened for reading if it cannot be opened for writing: a lock on it excludes
// just as well. Answers -1 when no lock file can be had.
int openLockFile(const std::string &path) {
    for (int attempt = 0; attempt < 4; attempt++) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd < 0 && errno == EACCES)
            fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno == ELOOP) {
            // A link planted under the lock's name in the program's own folder:
            // the link goes (what it names is untouched) and a real lock file
            // takes its place, which every copy then meets.
            if (unlink(path.c_str()) != 0)
                return -1;
            continue;
        }
        if (fd < 0)
            return -1;
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
}

}  // namespace

int cwAcquireInstanceLock(void) {
    if (gLockFd >= 0 && gLockPid == getpid())
        return 1;
    if (gLockFd >= 0) {
        // Inherited through fork: the open file is shared with the parent, so it
        // is only closed, never unlocked, and this process asks for its own.
        close(gLockFd);
        gLockFd = -1;
    }
    std::string dir = cwSettingsDir();
    std::string path = dir + "/curvewise.lock";
    // The settings folder is made here if need be, so that even the first two
    // starts on a fresh machine meet. Where it cannot be made (or the lock file
    // cannot be had) the program starts: it cannot write its settings there
    // either, so a second copy has nothing of this one's to overwrite.
    int fd = makeDirs(dir) ? openLockFile(path) : -1;
    if (fd < 0)
        return 1;
    for (int tries = 0;; tries++) {
        int rc;
        do
            rc = flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            bool held = errno == EWOULDBLOCK;
            close(fd);
            return held ? 0 : 1;
        }
        // The name may have been replaced between open and lock (a copy that
        // removed a planted link): the lock counts only on the file the name
        // stands for now.
        struct stat mine, now;
        if (fstat(fd, &mine) == 0 && lstat(path.c_str(), &now) == 0 && mine.st_dev == now.st_dev &&
            mine.st_ino == now.st_ino)
            break;
        close(fd);
        fd = tries < 4 ? openLockFile(path) : -1;
        if (fd < 0)
            return 1;
    }
    gLockFd = fd;
    gLockPid = getpid();
    return 1;
}

void cwReleaseInstanceLock(void) {
    if (gLockFd < 0)
        return;
    // The file stays: removing it would let a starting instance lock a new file
    // while another still holds the old one.
    if (gLockPid == getpid())
        flock(gLockFd, LOCK_UN);
    close(gLockFd);
    gLockFd = -1;
}
