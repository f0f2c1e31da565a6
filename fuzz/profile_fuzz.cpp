// Settings files as anyone may leave them: whatever the file holds, reading it
// never fails, a change keeps what was read (parse, write, parse gives the
// same meaning plus the change) and never loses a byte it did not touch.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel.h"

namespace {

std::string gPath;

void check(bool ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "profile check failed: %s\n", what);
        abort();
    }
}

void writeFile(const uint8_t *data, size_t size) {
    int fd = open(gPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(fd >= 0, "the input file can be made");
    check(write(fd, data, size) == (ssize_t)size, "the input file can be written");
    close(fd);
}

std::string readFile() {
    std::string out;
    int fd = open(gPath.c_str(), O_RDONLY | O_CLOEXEC);
    check(fd >= 0, "the file is still there");
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, (size_t)n);
    close(fd);
    return out;
}

std::vector<std::string> list(const char *section, size_t room) {
    std::vector<char> buf(room);
    int n = GetPrivateProfileString(section, nullptr, "", buf.data(), (int)room, gPath.c_str());
    check(n >= 0 && (size_t)n < room, "a list fits the room it was given");
    std::vector<std::string> out;
    for (int i = 0; i < n; i += (int)strlen(buf.data() + i) + 1)
        out.push_back(buf.data() + i);
    return out;
}

// What the file means to its reader: each section as listed, with its keys and
// the value each key answers.
struct Meaning {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;
    bool operator==(const Meaning &o) const { return sections == o.sections; }
};

Meaning meaning(size_t room) {
    Meaning m;
    std::vector<char> value(room);
    for (const std::string &s : list(nullptr, room)) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const std::string &k : list(s.c_str(), room)) {
            GetPrivateProfileString(s.c_str(), k.c_str(), "", value.data(), (int)room,
                                    gPath.c_str());
            entries.emplace_back(k, value.data());
        }
        m.sections.emplace_back(s, std::move(entries));
    }
    return m;
}

bool sameNameAscii(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i]))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *base = getenv("TMPDIR");
    std::string dir = std::string(base && base[0] == '/' ? base : "/tmp") + "/cwfuzz-XXXXXX";
    std::vector<char> name(dir.begin(), dir.end());
    name.push_back('\0');
    check(mkdtemp(name.data()) != nullptr, "a private folder can be made");
    gPath = std::string(name.data()) + "/FUZZ.INI";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string original((const char *)data, size);
    // Every name and value is shorter than the file, so this room holds any list.
    const size_t room = size * 2 + 64;
    writeFile(data, size);
    Meaning before = meaning(room);

    // A new section goes after everything the file held, which stays as it was.
    std::string fresh = "Fuzz";
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto &s : before.sections)
            taken = taken || sameNameAscii(s.first, fresh);
        if (taken)
            fresh += "x";
    }
    check(WritePrivateProfileString(fresh.c_str(), "k", "v", gPath.c_str()),
          "a new section can be added");
    std::string after = readFile();
    check(after.compare(0, original.size(), original) == 0, "the old bytes survive an addition");
    Meaning added = meaning(room + 64);
    Meaning expected = before;
    expected.sections.push_back({fresh, {{"k", "v"}}});
    check(added == expected, "an addition keeps the meaning");

    // A changed value changes that value only.
    if (!before.sections.empty() && !before.sections[0].second.empty()) {
        const std::string section = before.sections[0].first;
        const std::string key = before.sections[0].second[0].first;
        std::string was = readFile();
        if (WritePrivateProfileString(section.c_str(), key.c_str(), " changed ", gPath.c_str())) {
            for (auto &e : expected.sections[0].second)
                if (sameNameAscii(e.first, key))
                    e.second = " changed ";
        } else {
            check(readFile() == was, "a refused change leaves the file alone");
        }
        check(meaning(room + 64) == expected, "a change keeps the rest of the meaning");
    }

    // Taking the new section away again leaves the meaning as it was read.
    check(WritePrivateProfileString(fresh.c_str(), nullptr, nullptr, gPath.c_str()),
          "a section can be deleted");
    expected.sections.pop_back();
    check(meaning(room + 64) == expected, "a deletion keeps the rest of the meaning");
    return 0;
}
