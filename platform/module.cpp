// The program's own file, the folder beside it, temporary files, the processor
// flags and shared modules loaded at run time.
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel.h"

namespace {

std::string executablePath() {
    // The link may name a path of any length the system allows; grow until it fits.
    std::string buf(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", &buf[0], buf.size());
        if (n < 0)
            return std::string();
        if ((size_t)n < buf.size()) {
            buf.resize((size_t)n);
            return buf;
        }
        if (buf.size() >= (1u << 16))
            return std::string();
        buf.resize(buf.size() * 2);
    }
}

bool isDirectory(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string tempDir() {
    const char *dir = getenv("TMPDIR");
    if (dir && dir[0] == '/' && isDirectory(dir)) {
        std::string d(dir);
        while (d.size() > 1 && d.back() == '/')
            d.pop_back();
        return d;
    }
    return "/tmp";
}

}  // namespace

int GetModuleFileName(HINSTANCE inst, char *out, int size) {
    if (!out || size <= 0)
        return 0;
    out[0] = '\0';
    std::string path = executablePath();
    // A cut path would name another file: refuse rather than answer part of it.
    if (path.empty() || path.size() >= (size_t)size)
        return 0;
    memcpy(out, path.c_str(), path.size() + 1);
    return (int)path.size();
}

const char *cwProgramDir(void) {
    static std::string dir;
    if (dir.empty()) {
        std::string path = executablePath();
        size_t slash = path.find_last_of('/');
        dir = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    }
    return dir.c_str();
}

int GetTempFileName(const char *prefix, char *out, int size) {
    if (!out || size <= 0)
        return 0;
    out[0] = '\0';
    // Only plain name characters of the caller's prefix are used: a '/' or a
    // ".." in it must not move the file out of the temporary folder.
    std::string name = tempDir() + "/~CW";
    for (int i = 0; prefix && prefix[i] && i < 8; i++) {
        char c = prefix[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-')
            name += c;
    }
    name += "XXXXXX";
    if (name.size() >= (size_t)size)
        return 0;
    memcpy(out, name.c_str(), name.size() + 1);
    int fd = mkstemp(out);
    if (fd < 0) {
        out[0] = '\0';
        return 0;
    }
    close(fd);
    return (int)name.size();
}

int cwFileExists(const char *path) {
    struct stat st;
    return path && path[0] && stat(path, &st) == 0 ? 1 : 0;
}

DWORD GetWinFlags(void) { return WF_PMODE | WF_ENHANCED | WF_CPU486; }

void *cwLoadModule(const char *path) {
    if (!path || !path[0])
        return nullptr;
    // A bare name is looked for beside the executable first: that is where the
    // program's own modules are installed.
    if (!strchr(path, '/')) {
        std::string beside = std::string(cwProgramDir()) + path;
        if (void *m = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL))
            return m;
    }
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void *cwModuleSymbol(void *module, const char *name) {
    if (!module || !name)
        return nullptr;
    return dlsym(module, name);
}

void cwFreeModule(void *module) {
    if (module)
        dlclose(module);
}
