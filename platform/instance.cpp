// The single-instance lock: an exclusive flock on a file kept open for the
// run. The system drops the lock when the process ends, however it ends, so a
// crashed instance never blocks the next start.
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

bool isDirectory(const char *path) {
    struct stat st;
    return path && path[0] == '/' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string lockPath() {
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (isDirectory(runtime))
        return std::string(runtime) + "/curvewise.lock";
    // The shared temporary folder is everybody's: the user id keeps one user's
    // instance from blocking another's.
    const char *tmp = getenv("TMPDIR");
    std::string dir = isDirectory(tmp) ? std::string(tmp) : std::string("/tmp");
    return dir + "/curvewise-" + std::to_string((unsigned long)geteuid()) + ".lock";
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
    std::string path = lockPath();
    // O_NOFOLLOW: a link planted under the name must not make us create or lock
    // some other file.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return 1;  // no lock can be taken, so none is held by another instance
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        // A file another user owns proves nothing about our instances, and
        // holding it locked must not keep this user's program from starting.
        close(fd);
        return 1;
    }
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? 0 : 1;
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
