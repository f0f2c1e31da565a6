// The single-instance lock, held by this process and tried from a child.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kernel.h"

namespace {

// Runs cwAcquireInstanceLock in a child process and answers its result.
int acquireInChild() {
    pid_t pid = fork();
    if (pid == 0)
        _exit(cwAcquireInstanceLock() == 1 ? 1 : 0);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(InstanceLock, SecondHolderIsRefusedUntilRelease) {
    ASSERT_EQ(cwAcquireInstanceLock(), 1);
    EXPECT_EQ(cwAcquireInstanceLock(), 1);  // asking again in the holder is harmless
    EXPECT_EQ(acquireInChild(), 0);
    cwReleaseInstanceLock();
    EXPECT_EQ(acquireInChild(), 1);
}

TEST(InstanceLock, ChildReleasingItsInheritedCopyLeavesTheParentsLock) {
    ASSERT_EQ(cwAcquireInstanceLock(), 1);
    pid_t pid = fork();
    if (pid == 0) {
        cwReleaseInstanceLock();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(acquireInChild(), 0);
    cwReleaseInstanceLock();
}

TEST(InstanceLock, LockDiesWithItsProcess) {
    // A child takes the lock and ends without releasing it.
    pid_t pid = fork();
    if (pid == 0)
        _exit(cwAcquireInstanceLock() == 1 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(cwAcquireInstanceLock(), 1);
    cwReleaseInstanceLock();
}

TEST(InstanceLock, LockFileIsPrivateAndNotFollowedThroughALink) {
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    std::string path = std::string(runtime) + "/curvewise.lock";
    ASSERT_EQ(cwAcquireInstanceLock(), 1);
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    cwReleaseInstanceLock();

    // A planted link is neither followed nor taken for a held lock.
    std::string target = std::string(runtime) + "/elsewhere";
    unlink(path.c_str());
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    EXPECT_EQ(cwAcquireInstanceLock(), 1);
    cwReleaseInstanceLock();
    EXPECT_NE(lstat(target.c_str(), &st), 0);
    unlink(path.c_str());
}

}  // namespace
