// Profile files: sections of key=value lines, read on every call and written
// whole on every change (a new file beside the old, then rename), so a crash
// or a full disk never leaves half a settings file behind. A change rewrites
// only its own lines: whatever else the file holds, understood or not, comes
// through byte for byte.
#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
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

// Lines held in memory, in bytes: past this the rest of a file is not read but
// carried through a rewrite unchanged.
const size_t kMaxFileBytes = 4u << 20;
// Longer lines are damage, not settings: they are skipped on reading and
// copied through unchanged on a rewrite.
const size_t kMaxLineBytes = 64u << 10;

enum LineKind { kBlank, kComment, kHeader, kEntry, kOther };

// One line of the file. A rewrite changes only the lines it has to: every other
// line, and above all every line that was not understood, is written back
// byte for byte.
struct Line {
    LineKind kind;
    std::string text;   // as it stood, without its '\n'
    std::string name;   // kHeader: the section name; kEntry: the key as spelled
    std::string value;  // kEntry: the text after '=', blanks trimmed, quotes removed
    bool newline;       // the line ended with '\n' (only a file's last line may not)
    // A line too long to hold, or the unread rest of a large file: its bytes
    // stay in the file and are copied from there on a rewrite.
    bool span;
    off_t offset;
    off_t length;  // including the '\n' when newline is set
    bool rest;     // the span is the unread rest of the file, always last
};

struct Profile {
    std::vector<Line> lines;
    int fd = -1;          // the file as read, for copying spans
    bool exists = false;  // a regular file stood under the name
    bool whole = true;    // every byte could be read (no error part-way)

    Profile() = default;
    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;
    Profile(Profile &&o) noexcept
        : lines(std::move(o.lines)), fd(o.fd), exists(o.exists), whole(o.whole) {
        o.fd = -1;
    }
    ~Profile() {
        if (fd >= 0)
            close(fd);
    }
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

// What a held line means; inSection tells whether a section header came before.
void classify(Line &l, bool inSection) {
    const char *begin = l.text.data();
    const char *end = begin + l.text.size();
    l.kind = kOther;
    if (memchr(begin, '\0', end - begin))
        return;
    while (begin < end && isBlank(*begin))
        begin++;
    if (begin == end) {
        l.kind = kBlank;
        return;
    }
    if (*begin == ';' || *begin == '#') {
        l.kind = kComment;
        return;
    }
    if (*begin == '[') {
        const char *close = (const char *)memchr(begin, ']', end - begin);
        if (!close)
            return;
        l.name = trim(begin + 1, close);
        if (!l.name.empty())
            l.kind = kHeader;
        return;
    }
    const char *eq = (const char *)memchr(begin, '=', end - begin);
    if (!eq || !inSection)
        return;
    l.name = trim(begin, eq);
    if (l.name.empty())
        return;
    l.value = decodeValue(trim(eq + 1, end));
    l.kind = kEntry;
}

Line spanLine(off_t offset, off_t length, bool newline, bool rest = false) {
    Line l{kOther, std::string(), std::string(), std::string(), newline, true, offset, length, rest};
    return l;
}

// Reads the file line by line; a missing, unreadable or non-regular file is an
// empty profile. Memory stays bounded whatever the file holds: overlong lines
// and everything past kMaxFileBytes of held lines are only noted by position.
Profile readProfile(const std::string &path) {
    Profile p;
    // O_NONBLOCK: a FIFO planted under the name must not hang the program.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        p.whole = errno == ENOENT;
        return p;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        p.whole = false;
        return p;
    }
    p.fd = fd;
    p.exists = true;

    std::string line;        // the line being gathered
    bool overlong = false;   // the line being gathered is past kMaxLineBytes
    off_t lineStart = 0;     // file offset of its first byte
    off_t pos = 0;           // file offset of the next byte read
    size_t held = 0;
    bool inSection = false;
    auto finish = [&](bool newline) {
        if (overlong) {
            p.lines.push_back(spanLine(lineStart, pos - lineStart, newline));
        } else {
            Line l{kOther, std::move(line), std::string(), std::string(), newline, false, 0, 0, false};
            classify(l, inSection);
            inSection = inSection || l.kind == kHeader;
            held += l.text.size() + 1;
            p.lines.push_back(std::move(l));
        }
        line.clear();
        overlong = false;
        lineStart = pos;
    };
    char buf[65536];
    bool rest = false;  // stopped at kMaxFileBytes with bytes left
    while (!rest) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            p.whole = false;
            break;
        }
        if (n == 0)
            break;
        const char *s = buf;
        const char *end = buf + n;
        while (s < end) {
            const char *nl = (const char *)memchr(s, '\n', end - s);
            const char *stop = nl ? nl : end;
            if (!overlong) {
                line.append(s, stop);
                if (line.size() > kMaxLineBytes) {
                    overlong = true;
                    std::string().swap(line);
                }
            }
            pos += (stop - s) + (nl ? 1 : 0);
            s = nl ? nl + 1 : end;
            if (nl) {
                finish(true);
                if (held >= kMaxFileBytes) {
                    rest = true;
                    break;
                }
            }
        }
    }
    if (rest) {
        struct stat now;
        if (fstat(fd, &now) != 0)
            p.whole = false;
        else if (now.st_size > lineStart)
            p.lines.push_back(spanLine(lineStart, now.st_size - lineStart, false, true));
    } else if (pos > lineStart) {
        finish(false);
    }
    return p;
}

bool writeAll(int fd, const char *s, size_t left) {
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

// Copies length bytes at offset of the old file into the new one.
bool copySpan(int from, off_t offset, off_t length, int to) {
    char buf[65536];
    while (length > 0) {
        ssize_t n = pread(from, buf, (size_t)std::min<off_t>(length, (off_t)sizeof buf), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;  // the file shrank under us: better no rewrite than a cut one
        if (!writeAll(to, buf, (size_t)n))
            return false;
        offset += n;
        length -= n;
    }
    return true;
}

// Writes the lines; a last line without its '\n' gets one as soon as
// something follows it.
bool writeLines(const Profile &p, int fd) {
    std::string out;
    for (size_t i = 0; i < p.lines.size(); i++) {
        const Line &l = p.lines[i];
        bool more = i + 1 < p.lines.size();
        if (l.span) {
            if (!writeAll(fd, out.data(), out.size()))
                return false;
            out.clear();
            if (!copySpan(p.fd, l.offset, l.length, fd))
                return false;
        } else {
            out += l.text;
            if (l.newline)
                out += '\n';
        }
        if (!l.newline && more)
            out += '\n';
        if (out.size() >= (1u << 16)) {
            if (!writeAll(fd, out.data(), out.size()))
                return false;
            out.clear();
        }
    }
    return writeAll(fd, out.data(), out.size());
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
// which is renamed over the old one only once it is complete on disk. A name
// that is a symbolic link (a settings file kept elsewhere) is written through
// to the file it names, in that file's folder, so the link stays. A file its
// owner made read-only is left as it is.
bool writeProfile(const std::string &path, bool inSettingsDir, const Profile &p) {
    if (!p.whole)
        return false;  // what could not be read cannot be carried through
    std::string target = path;
    struct stat lst;
    if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char *real = realpath(path.c_str(), nullptr);
        if (!real)
            return false;  // a link to nothing: not ours to repair
        target = real;
        free(real);
    }
    struct stat old;
    bool hadFile = stat(target.c_str(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode))
        return false;
    // The write bits, not only access(): root may write anything, yet a file
    // made read-only says its settings are not to change.
    if (hadFile && ((old.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0))
        return false;

    size_t slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    if (inSettingsDir && !hadFile && !makeDirs(dir))
        return false;

    // A short hidden name: the profile's own name may already be as long as a
    // name can be.
    std::string tmp = dir + "/.cwprofile-XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    mode_t mode = hadFile ? (old.st_mode & 07777) : 0600;
    bool ok = writeLines(p, fd) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = rename(name.data(), target.c_str()) == 0;
    if (!ok)
        unlink(name.data());
    return ok;
}

// The lines [begin, end) of each section, in file order: from its header to
// the next header.
struct SectionRange {
    size_t begin, end;
};

std::vector<SectionRange> sections(const Profile &p) {
    std::vector<SectionRange> out;
    for (size_t i = 0; i < p.lines.size(); i++)
        if (p.lines[i].kind == kHeader) {
            if (!out.empty())
                out.back().end = i;
            out.push_back(SectionRange{i, p.lines.size()});
        }
    return out;
}

const SectionRange *findSection(const Profile &p, const std::vector<SectionRange> &all,
                                const char *name) {
    for (const SectionRange &s : all)
        if (sameName(p.lines[s.begin].name, name))
            return &s;
    return nullptr;
}

const Line *findEntry(const Profile &p, const SectionRange &s, const char *key) {
    for (size_t i = s.begin + 1; i < s.end; i++)
        if (p.lines[i].kind == kEntry && sameName(p.lines[i].name, key))
            return &p.lines[i];
    return nullptr;
}

// A new line written after `after` takes that line's ending: a file of
// "\r\n" lines stays one.
Line newLine(LineKind kind, const std::string &text, const Line *after) {
    bool cr = after && !after->span && !after->text.empty() && after->text.back() == '\r';
    return Line{kind, cr ? text + "\r" : text, std::string(), std::string(), true, false, 0, 0, false};
}

Line entryLine(const std::string &key, const std::string &value, const Line *after) {
    Line l = newLine(kEntry, key + "=" + encodeValue(value), after);
    l.name = key;
    l.value = value;
    return l;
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
    std::vector<SectionRange> all = sections(p);

    if (!section) {
        std::vector<std::string> names;
        for (const SectionRange &s : all) {
            const std::string &name = p.lines[s.begin].name;
            bool seen = false;
            for (const std::string &n : names)
                seen = seen || sameName(n, name.c_str());
            if (!seen)
                names.push_back(name);
        }
        return copyList(names, out, size);
    }
    const SectionRange *s = findSection(p, all, section);
    if (!key) {
        std::vector<std::string> keys;
        if (s)
            for (size_t i = s->begin + 1; i < s->end; i++)
                if (p.lines[i].kind == kEntry)
                    keys.push_back(p.lines[i].name);
        return copyList(keys, out, size);
    }
    const Line *e = s ? findEntry(p, *s, key) : nullptr;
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
    std::vector<SectionRange> all = sections(p);
    std::vector<Line> &lines = p.lines;
    bool changed = false;
    if (!key || !value) {
        // Deleting a section takes its header, entries, comments and blank
        // lines; lines that were not understood stay where they are.
        std::vector<bool> drop(lines.size(), false);
        for (const SectionRange &s : all) {
            if (!sameName(lines[s.begin].name, section))
                continue;
            for (size_t i = s.begin; i < s.end; i++) {
                const Line &l = lines[i];
                bool gone = key ? l.kind == kEntry && sameName(l.name, key)
                                : l.kind != kOther && !l.span;
                if (gone) {
                    drop[i] = true;
                    changed = true;
                }
            }
        }
        if (changed) {
            std::vector<Line> kept;
            for (size_t i = 0; i < lines.size(); i++)
                if (!drop[i])
                    kept.push_back(std::move(lines[i]));
            lines.swap(kept);
        }
    } else {
        const SectionRange *s = findSection(p, all, section);
        if (!s) {
            // A new section goes last, a blank line before it. Past an unread
            // rest it would never be read back: such a file takes no new
            // sections (what it holds is kept, and the caller told).
            if (!lines.empty() && lines.back().rest)
                return FALSE;
            // Copied: the lines move as they grow.
            Line last = lines.empty() ? Line{kBlank} : lines.back();
            if (!lines.empty() && last.kind != kBlank)
                lines.push_back(newLine(kBlank, "", &last));
            Line header = newLine(kHeader, std::string("[") + section + "]", &last);
            header.name = section;
            lines.push_back(header);
            lines.push_back(entryLine(key, value, &last));
            changed = true;
        } else {
            Line *found = nullptr;
            size_t lastMeant = s->begin;  // the section's last header, entry or comment
            for (size_t i = s->begin + 1; i < s->end; i++) {
                Line &l = lines[i];
                if (l.kind == kEntry && !found && sameName(l.name, key))
                    found = &l;
                if (l.kind == kEntry || l.kind == kComment)
                    lastMeant = i;
            }
            if (found) {
                if (found->value != value) {
                    // The key keeps its spelling and the line its ending.
                    bool newline = found->newline;
                    *found = entryLine(found->name, value, found);
                    found->newline = newline;
                    changed = true;
                }
            } else {
                Line l = entryLine(key, value, &lines[lastMeant]);
                lines.insert(lines.begin() + (long)lastMeant + 1, std::move(l));
                changed = true;
            }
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
    std::vector<std::pair<std::string, std::string>> entries;
    for (const char *at = keysAndValues; *at; at += strlen(at) + 1) {
        const char *eq = strchr(at, '=');
        if (!eq)
            return FALSE;
        std::string key(at, eq);
        if (!acceptableKey(key.c_str()) || hasLineBreak(eq + 1))
            return FALSE;
        entries.emplace_back(key, eq + 1);
    }
    Profile p = readProfile(path);
    std::vector<SectionRange> all = sections(p);
    std::vector<Line> &lines = p.lines;
    const SectionRange *first = findSection(p, all, section);
    if (!first) {
        // A new section goes last, a blank line before it.
        Line last = lines.empty() ? Line{kBlank} : lines.back();
        if (!lines.empty() && last.kind != kBlank)
            lines.push_back(newLine(kBlank, "", &last));
        Line header = newLine(kHeader, std::string("[") + section + "]", &last);
        header.name = section;
        lines.push_back(header);
        for (const auto &e : entries)
            lines.push_back(entryLine(e.first, e.second, &last));
        return writeProfile(path, inSettings, p) ? TRUE : FALSE;
    }
    // The first section of the name takes the new entries after its header;
    // its old entries go, and so do the headers and entries of later sections
    // of the same name, which would read as leftovers of the old one. Lines
    // that were not understood stay where they are.
    size_t headerAt = first->begin;
    std::vector<bool> drop(lines.size(), false);
    for (const SectionRange &r : all) {
        if (!sameName(lines[r.begin].name, section))
            continue;
        for (size_t i = r.begin; i < r.end; i++) {
            const Line &l = lines[i];
            if (l.kind == kEntry || (i == r.begin && r.begin != headerAt))
                drop[i] = true;
        }
    }
    std::vector<Line> kept;
    kept.reserve(lines.size() + entries.size());
    for (size_t i = 0; i < lines.size(); i++) {
        if (drop[i])
            continue;
        kept.push_back(std::move(lines[i]));
        if (i == headerAt) {
            Line header = kept.back();
            for (const auto &e : entries)
                kept.push_back(entryLine(e.first, e.second, &header));
        }
    }
    lines.swap(kept);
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
