// Command-line options. The program's own rule is that the whole command line
// names one document; options only come before it.
#include "shell/cmdline.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "Usage: curvewise [DOCUMENT]\n"
    "       curvewise --export OUT DOCUMENT\n"
    "Set type along lines, ovals and freehand paths.\n"
    "\n"
    "  DOCUMENT       a document to open: a path or a file:// address\n"
    "  --export OUT DOCUMENT\n"
    "                 write DOCUMENT to OUT without a window, as its ending names:\n"
    "                 .eps, .vx, .wmf, .cwl, .pdf or .svg\n"
    "  --help         show this help and end\n"
    "  --version      show the version and end\n"
    "  --             end of options (for a document whose name starts with '-')\n";

const char kVersion[] = "Curvewise 2.1\n";

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// An argument as a refusal quotes it: control bytes as \xNN, so that what
// was typed (or handed over by another program) cannot break the message
// into lines or steer the terminal.
std::string printableArgument(const std::string &arg) {
    std::string out;
    for (unsigned char c : arg) {
        if (c < 0x20 || c == 0x7f) {
            char esc[5];
            snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        } else {
            out += (char)c;
        }
    }
    return out;
}

std::string documentFromArgument(const std::string &arg) {
    const char scheme[] = "file://";
    if (arg.compare(0, sizeof scheme - 1, scheme) != 0)
        return arg;
    std::string rest = arg.substr(sizeof scheme - 1);
    // file:///path or file://localhost/path; a document on another host is
    // not a file this machine can open.
    if (rest.compare(0, 9, "localhost") == 0)
        rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/')
        return std::string();
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%' && i + 2 < rest.size()) {
            int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
            if (hi >= 0 && lo >= 0) {
                char decoded = (char)(hi * 16 + lo);
                if (decoded == '\0')
                    return std::string();
                path += decoded;
                i += 2;
                continue;
            }
        }
        if (c == '?' || c == '#')
            break;
        path += c;
    }
    return path;
}

CWCommandLine parseCommandLine(int argc, const char *const *argv) {
    CWCommandLine cl;
    int i = 1;
    for (; i < argc; ++i) {
        const char *a = argv[i];
        if (strcmp(a, "--") == 0) {
            ++i;
            break;
        }
        if (a[0] != '-' || a[1] == '\0')
            break;
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            cl.action = CW_CMD_EXIT_OK;
            cl.output = kUsage;
            return cl;
        }
        if (strcmp(a, "--version") == 0) {
            cl.action = CW_CMD_EXIT_OK;
            cl.output = kVersion;
            return cl;
        }
        cl.action = CW_CMD_REFUSED;
        cl.error = std::string("curvewise: unknown option '") + printableArgument(a) + "' (see curvewise --help)";
        return cl;
    }
    std::string words;
    for (int first = i; i < argc; ++i) {
        if (i > first)
            words += ' ';
        words += argv[i];
    }
    cl.document = documentFromArgument(words);
    if (!words.empty() && cl.document.empty()) {
        cl.action = CW_CMD_REFUSED;
        cl.error = "curvewise: '" + printableArgument(words) + "' is not a file on this computer";
    }
    return cl;
}
