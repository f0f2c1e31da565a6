// The single-instance lock, held by this process and tried from a child. The
// lock lives beside the settings it guards, so two copies that would write the
// same CURVWISE.INI always meet, whatever else differs between them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kernel.h"

namespace {

std::string lockPath() { return std::string(cwSettingsDir()) + "/curvewise.lock"; }
// Where a lock under the runtime folder would be: planted things go there too,
// so no copy can dodge them by looking in the other place.
std::string runtimeLockPath() {
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    return std::string(runtime ? runtime : "/tmp") + "/curvewise.lock";
}

// Runs cwAcquireInstanceLock in a child process, after prepare has changed the
// child's surroundings, and answers its result.
template <typename Prepare>
int acquireInChild(Prepare prepare) {
    pid_t pid = fork();
    if (pid == 0) {
        prepare();
        _exit(cwAcquireInstanceLock() == 1 ? 1 : 0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
int acquireInChild() {
    return acquireInChild([] {});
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

// What stands under the lock's name before the first copy starts.
enum Planted { kNothing, kLink, kForeignFile };

struct LockCase {
    const char *name;
    bool firstWithoutRuntimeDir;   // the first copy starts without XDG_RUNTIME_DIR
    bool secondWithoutRuntimeDir;  // the second one does
    bool secondRuntimeUnusable;    // the second one's runtime folder cannot be used
    Planted planted;
};

class InstanceLockCase : public ::testing::TestWithParam<LockCase> {
protected:
    void SetUp() override {
        const char *runtime = getenv("XDG_RUNTIME_DIR");
        savedRuntime_ = runtime ? runtime : "";
        mkdir(cwSettingsDir(), 0700);
        unlink(lockPath().c_str());
        unlink(runtimeLockPath().c_str());
        target_ = std::string(cwSettingsDir()) + "/elsewhere";
        unlink(target_.c_str());
    }
    void TearDown() override {
        cwReleaseInstanceLock();
        if (!savedRuntime_.empty())
            setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        unlink(lockPath().c_str());
        unlink(runtimeLockPath().c_str());
        unlink(target_.c_str());
    }
    std::string savedRuntime_, target_;
};

TEST_P(InstanceLockCase, ARunningCopyRefusesTheSecond) {
    const LockCase &c = GetParam();
    if (c.planted == kForeignFile && geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    for (const std::string &name : {lockPath(), runtimeLockPath()}) {
        if (c.planted == kLink) {
            ASSERT_EQ(symlink(target_.c_str(), name.c_str()), 0);
        }
        if (c.planted == kForeignFile) {
            int fd = open(name.c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            close(fd);
            ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
        }
    }
    if (c.firstWithoutRuntimeDir)
        unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(cwAcquireInstanceLock(), 1) << "the first copy starts";
    if (!savedRuntime_.empty())
        setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);

    std::string unusable = target_ + ".file";
    std::ofstream(unusable) << "not a folder";
    EXPECT_EQ(acquireInChild([&] {
                  if (c.secondWithoutRuntimeDir)
                      unsetenv("XDG_RUNTIME_DIR");
                  if (c.secondRuntimeUnusable)
                      setenv("XDG_RUNTIME_DIR", unusable.c_str(), 1);
              }),
              0)
        << "the second copy is refused while the first runs";
    unlink(unusable.c_str());

    struct stat st;
    EXPECT_NE(lstat(target_.c_str(), &st), 0) << "a planted link is never followed";
    cwReleaseInstanceLock();
    EXPECT_EQ(acquireInChild(), 1) << "once the first copy ends the next one starts";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceLockCase,
    ::testing::Values(LockCase{"same_surroundings", false, false, false, kNothing},
                      LockCase{"second_without_runtime_dir", false, true, false, kNothing},
                      LockCase{"first_without_runtime_dir", true, false, false, kNothing},
                      LockCase{"second_runtime_dir_unusable", false, false, true, kNothing},
                      LockCase{"lock_name_planted_as_a_link", false, false, false, kLink},
                      LockCase{"lock_file_of_another_user", false, false, false, kForeignFile}),
    [](const ::testing::TestParamInfo<LockCase> &info) { return std::string(info.param.name); });

TEST(InstanceLock, LockFileIsPrivateAndBesideTheSettings) {
    ASSERT_EQ(cwAcquireInstanceLock(), 1);
    struct stat st;
    ASSERT_EQ(lstat(lockPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    cwReleaseInstanceLock();
}

// Where no lock can be made (the settings folder cannot be made: its parent
// is a file), the program starts anyway: its settings cannot be written
// either, so two copies have nothing to overwrite.
TEST(InstanceLock, NoLockAtAllStartsAndKeepsNoSettings) {
    std::string config = getenv("XDG_CONFIG_HOME");
    std::string blocker = config + "/not-a-folder";
    std::ofstream(blocker) << "a file";
    auto elsewhere = [&] { setenv("XDG_CONFIG_HOME", blocker.c_str(), 1); };
    elsewhere();
    EXPECT_EQ(cwAcquireInstanceLock(), 1);
    EXPECT_EQ(acquireInChild(elsewhere), 1);
    EXPECT_FALSE(WritePrivateProfileString("Defaults", "fGrid", "1", "CURVWISE.INI"));
    cwReleaseInstanceLock();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unlink(blocker.c_str());
}

}  // namespace
