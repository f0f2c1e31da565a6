// Profile files: sections of key=value lines, read whole on every call and
// written whole on every change (a new file beside the old, then rename), so
// a crash or a full disk never leaves half a settings file behind.
#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel.h"
#include "platform/sysprofile.h"

namespace {

// A settings file past this size is not ours: only its beginning is read.
const size_t kMaxFileBytes = 4u << 20;
// Longer lines are damage, not settings, and are skipped.
const size_t kMaxLineBytes = 64u << 10;

struct Entry {
    bool comment;       // a ';' or '#' line kept as it stood
    std::string key;    // as spelled in the file
    std::string value;  // the text after '=', blanks trimmed, surrounding quotes removed
};

struct Section {
    std::string name;
    std::vector<Entry> entries;
};

struct Profile {
    std::vector<std::string> leadingComments;  // comment lines before the first section
    std::vector<Section> sections;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string trim(const char *begin, const char *end) {
    while (begin < end && isBlank(*begin))
        begin++;
    while (end > begin && isBlank(end[-1]))
        end--;
    return std::string(begin, end);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// Names compare without regard to ASCII case; the locale plays no part, so a
// file reads the same under every language setting.
bool sameName(const std::string &a, const char *b) {
    size_t n = strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

std::string settingsDir() {
    const char *xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/curvewise";
    const char *home = getenv("HOME");
    if (!home || home[0] != '/') {
        struct passwd *pw = getpwuid(getuid());
        home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config/curvewise";
}

// The file a profile name stands for: a bare name lives in the settings folder.
bool profilePath(const char *file, std::string *path, bool *inSettingsDir) {
    if (!file || !file[0])
        return false;
    *inSettingsDir = strchr(file, '/') == nullptr;
    *path = *inSettingsDir ? settingsDir() + "/" + file : std::string(file);
    return true;
}

// A value keeps its surrounding blanks, and a value that is itself quoted keeps
// its quotes, only when written inside quotes.
std::string encodeValue(const std::string &v) {
    bool quote = !v.empty() && (isBlank(v.front()) || isBlank(v.back()) ||
                                (v.size() >= 2 && v.front() == '"' && v.back() == '"'));
    return quote ? "\"" + v + "\"" : v;
}

std::string decodeValue(const std::string &v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        return v.substr(1, v.size() - 2);
    return v;
}

void parseLine(Profile &p, const char *begin, const char *end) {
    if ((size_t)(end - begin) > kMaxLineBytes || memchr(begin, '\0', end - begin))
        return;
    while (begin < end && isBlank(*begin))
        begin++;
    if (begin == end)
        return;
    if (*begin == ';' || *begin == '#') {
        std::string text = trim(begin, end);
        if (p.sections.empty())
            p.leadingComments.push_back(text);
        else
            p.sections.back().entries.push_back(Entry{true, text, std::string()});
        return;
    }
    if (*begin == '[') {
        const char *close = (const char *)memchr(begin, ']', end - begin);
        if (!close)
            return;
        std::string name = trim(begin + 1, close);
        if (!name.empty())
            p.sections.push_back(Section{name, {}});
        return;
    }
    const char *eq = (const char *)memchr(begin, '=', end - begin);
    if (!eq || p.sections.empty())
        return;
    std::string key = trim(begin, eq);
    if (key.empty())
        return;
    p.sections.back().entries.push_back(Entry{false, key, decodeValue(trim(eq + 1, end))});
}

// Reads the file; a missing, unreadable or non-regular file is an empty profile.
Profile readProfile(const std::string &path) {
    Profile p;
    // O_NONBLOCK: a FIFO planted under the name must not hang the program.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return p;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return p;
    }
    std::string data;
    char buf[16384];
    while (data.size() < kMaxFileBytes) {
        ssize_t n = read(fd, buf, std::min(sizeof buf, kMaxFileBytes - data.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buf, (size_t)n);
    }
    close(fd);

    const char *s = data.data();
    const char *end = s + data.size();
    while (s < end) {
        const char *nl = (const char *)memchr(s, '\n', end - s);
        const char *lineEnd = nl ? nl : end;
        parseLine(p, s, lineEnd);
        s = nl ? nl + 1 : end;
    }
    return p;
}

std::string render(const Profile &p) {
    std::string out;
    for (const std::string &c : p.leadingComments)
        out += c + "\n";
    for (size_t i = 0; i < p.sections.size(); i++) {
        if (i || !out.empty())
            out += "\n";
        out += "[" + p.sections[i].name + "]\n";
        for (const Entry &e : p.sections[i].entries)
            out += e.comment ? e.key + "\n" : e.key + "=" + encodeValue(e.value) + "\n";
    }
    return out;
}

bool writeAll(int fd, const std::string &data) {
    const char *s = data.data();
    size_t left = data.size();
    while (left) {
        ssize_t n = write(fd, s, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        s += n;
        left -= (size_t)n;
    }
    return true;
}

bool makeDirs(const std::string &dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeDirs(dir.substr(0, slash)))
        return false;
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Replaces the file whole: the new text goes to a fresh file in the same folder,
// which is renamed over the old one only once it is complete on disk.
bool writeProfile(const std::string &path, bool inSettingsDir, const Profile &p) {
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (inSettingsDir && !makeDirs(dir))
        return false;

    // A short hidden name: the profile's own name may already be as long as a
    // name can be.
    std::string tmp = dir + "/.cwprofile-XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    struct stat old;
    mode_t mode = 0600;
    if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    bool ok = writeAll(fd, render(p)) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = rename(name.data(), path.c_str()) == 0;
    if (!ok)
        unlink(name.data());
    return ok;
}

Section *findSection(Profile &p, const char *name) {
    for (Section &s : p.sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const Entry *findEntry(const Section &s, const char *key) {
    for (const Entry &e : s.entries)
        if (!e.comment && sameName(e.key, key))
            return &e;
    return nullptr;
}

// Copies text into out, at most size - 1 characters; answers the count copied.
int copyOut(const std::string &text, char *out, int size) {
    if (!out || size <= 0)
        return 0;
    size_t n = std::min(text.size(), (size_t)size - 1);
    memcpy(out, text.data(), n);
    out[n] = '\0';
    return (int)n;
}

// A list of zero-terminated names ended by a second zero. When it does not fit,
// the last name that fits in part is cut and size - 2 is answered.
int copyList(const std::vector<std::string> &names, char *out, int size) {
    if (!out || size <= 0)
        return 0;
    out[0] = '\0';
    if (size < 2)
        return 0;
    out[1] = '\0';
    size_t pos = 0;
    size_t room = (size_t)size - 1;  // the final terminator always has a place
    for (const std::string &n : names) {
        if (pos + n.size() + 1 > room) {
            size_t part = room > pos + 1 ? room - pos - 1 : 0;
            memcpy(out + pos, n.data(), part);
            out[size - 2] = '\0';
            out[size - 1] = '\0';
            return size - 2;
        }
        memcpy(out + pos, n.data(), n.size());
        pos += n.size();
        out[pos++] = '\0';
    }
    out[pos] = '\0';
    return (int)pos;
}

// The leading decimal number of a setting: blanks, an optional minus, digits.
// Answers false when no digit follows; values beyond int are held at its limits.
bool parseLeadingInt(const char *s, int *value) {
    while (*s == ' ' || *s == '\t')
        s++;
    bool negative = *s == '-';
    if (negative)
        s++;
    if (*s < '0' || *s > '9')
        return false;
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        v = v * 10 + (*s - '0');
        if (v > (long long)INT_MAX + 1)
            v = (long long)INT_MAX + 1;
    }
    if (negative)
        v = -v;
    *value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
    return true;
}

// Text that would end a line or start a section inside the file cannot be
// stored as a key or value: it would come back as other settings.
bool hasLineBreak(const char *s) { return strpbrk(s, "\r\n") != nullptr; }

bool acceptableSection(const char *s) {
    return s[0] && !hasLineBreak(s) && !strchr(s, ']') && trim(s, s + strlen(s)) == s;
}

bool acceptableKey(const char *k) {
    return k[0] && !hasLineBreak(k) && !strchr(k, '=') && k[0] != '[' && k[0] != ';' &&
           k[0] != '#' && trim(k, k + strlen(k)) == k;
}

CWSystemSettingProvider gSystemProvider = nullptr;

std::string localeDecimalPoint() {
    std::string point = ".";
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", (locale_t)0);
    if (loc != (locale_t)0) {
        const char *radix = nl_langinfo_l(RADIXCHAR, loc);
        if (radix && radix[0])
            point = radix;
        freelocale(loc);
    }
    return point;
}

// The system settings: answers whether the setting exists; its text goes to out
// (for a null key, the key list laid out with its zeros) and its length to *length.
bool systemSetting(const char *section, const char *key, char *out, int size, int *length) {
    if (!section)
        return false;
    if (sameName("intl", section) && key && sameName("sDecimal", key)) {
        *length = copyOut(localeDecimalPoint(), out, size);
        return true;
    }
    if ((sameName("windows", section) && (!key || sameName("device", key))) ||
        sameName("devices", section)) {
        if (!gSystemProvider || !out || size <= 0)
            return false;
        int n = gSystemProvider(section, key, out, size);
        if (n < 0)
            return false;
        *length = n < size ? n : size - 1;
        return true;
    }
    return false;
}

}  // namespace

void cwSetSystemSettingProvider(CWSystemSettingProvider provider) { gSystemProvider = provider; }

const char *cwSettingsDir(void) {
    // Rebuilt on each call so that a changed environment (tests) is honoured;
    // the buffer itself never moves, so an earlier answer never dangles.
    static char dir[4096];
    std::string now = settingsDir();
    size_t n = std::min(now.size(), sizeof dir - 1);
    memcpy(dir, now.data(), n);
    dir[n] = '\0';
    return dir;
}

int GetPrivateProfileString(const char *section, const char *key, const char *def, char *out,
                            int size, const char *file) {
    if (!out || size <= 0)
        return 0;
    out[0] = '\0';
    std::string path;
    bool inSettings;
    if (!profilePath(file, &path, &inSettings))
        return copyOut(def ? def : "", out, size);
    Profile p = readProfile(path);

    if (!section) {
        std::vector<std::string> names;
        for (const Section &s : p.sections) {
            bool seen = false;
            for (const std::string &n : names)
                seen = seen || sameName(n, s.name.c_str());
            if (!seen)
                names.push_back(s.name);
        }
        return copyList(names, out, size);
    }
    Section *s = findSection(p, section);
    if (!key) {
        std::vector<std::string> keys;
        if (s)
            for (const Entry &e : s->entries)
                if (!e.comment)
                    keys.push_back(e.key);
        return copyList(keys, out, size);
    }
    const Entry *e = s ? findEntry(*s, key) : nullptr;
    return copyOut(e ? e->value : std::string(def ? def : ""), out, size);
}

UINT GetPrivateProfileInt(const char *section, const char *key, int def, const char *file) {
    if (!section || !key)
        return (UINT)def;
    char buf[64];
    // A sentinel that cannot be a stored value tells "missing" from "empty".
    static const char kMissing[] = "\n";
    GetPrivateProfileString(section, key, kMissing, buf, sizeof buf, file);
    int v;
    if (strcmp(buf, kMissing) == 0 || !parseLeadingInt(buf, &v))
        return (UINT)def;
    return (UINT)v;
}

BOOL WritePrivateProfileString(const char *section, const char *key, const char *value,
                               const char *file) {
    std::string path;
    bool inSettings;
    if (!section || !profilePath(file, &path, &inSettings))
        return FALSE;
    if (!acceptableSection(section) || (key && !acceptableKey(key)) ||
        (key && value && hasLineBreak(value)))
        return FALSE;

    Profile p = readProfile(path);
    bool changed = false;
    if (!key) {
        for (size_t i = p.sections.size(); i-- > 0;)
            if (sameName(p.sections[i].name, section)) {
                p.sections.erase(p.sections.begin() + (long)i);
                changed = true;
            }
    } else if (!value) {
        for (Section &s : p.sections) {
            if (!sameName(s.name, section))
                continue;
            for (size_t i = s.entries.size(); i-- > 0;)
                if (!s.entries[i].comment && sameName(s.entries[i].key, key)) {
                    s.entries.erase(s.entries.begin() + (long)i);
                    changed = true;
                }
        }
    } else {
        Section *s = findSection(p, section);
        if (!s) {
            p.sections.push_back(Section{section, {}});
            s = &p.sections.back();
        }
        Entry *found = nullptr;
        for (Entry &e : s->entries)
            if (!e.comment && sameName(e.key, key)) {
                found = &e;
                break;
            }
        if (found) {
            changed = found->value != value;
            found->value = value;
        } else {
            s->entries.push_back(Entry{false, key, value});
            changed = true;
        }
    }
    if (!changed)
        return TRUE;
    return writeProfile(path, inSettings, p) ? TRUE : FALSE;
}

BOOL WritePrivateProfileSection(const char *section, const char *keysAndValues, const char *file) {
    std::string path;
    bool inSettings;
    if (!section || !keysAndValues || !profilePath(file, &path, &inSettings) ||
        !acceptableSection(section))
        return FALSE;
    // Every line is checked before the file is touched: one bad key refuses the
    // whole section, so a section is never half replaced.
    std::vector<Entry> entries;
    for (const char *at = keysAndValues; *at; at += strlen(at) + 1) {
        const char *eq = strchr(at, '=');
        if (!eq)
            return FALSE;
        std::string key(at, eq);
        if (!acceptableKey(key.c_str()) || hasLineBreak(eq + 1))
            return FALSE;
        entries.push_back(Entry{false, key, eq + 1});
    }
    Profile p = readProfile(path);
    size_t at = 0;
    while (at < p.sections.size() && !sameName(p.sections[at].name, section))
        at++;
    if (at == p.sections.size())
        p.sections.push_back(Section{section, {}});
    p.sections[at].entries = entries;
    // Later sections of the same name would read as leftovers of the old one.
    for (size_t i = p.sections.size(); i-- > at + 1;)
        if (sameName(p.sections[i].name, section))
            p.sections.erase(p.sections.begin() + (long)i);
    return writeProfile(path, inSettings, p) ? TRUE : FALSE;
}

int GetProfileString(const char *section, const char *key, const char *def, char *out, int size) {
    if (!out || size <= 0)
        return 0;
    out[0] = '\0';
    int length = 0;
    if (systemSetting(section, key, out, size, &length))
        return length;
    return copyOut(def ? def : "", out, size);
}

int GetProfileInt(const char *section, const char *key, int def) {
    char buf[64];
    int length = 0;
    int v;
    if (!key || !systemSetting(section, key, buf, sizeof buf, &length) || !parseLeadingInt(buf, &v))
        return def;
    return v;
}
