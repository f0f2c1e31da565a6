// Command lines as a file manager or a shell may hand them over: the words
// are the input split at NUL bytes. Whatever they hold, the reader answers
// one of its three ways, a refusal is one line, and a document it passes on
// holds no NUL and no address of another host.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/cmdline.h"

namespace {

void check(bool ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "command line check failed: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<std::string> words{"curvewise"};
    std::string word;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += (char)data[i];
        }
    }
    if (size)
        words.push_back(word);
    std::vector<const char *> argv;
    for (const std::string &w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);

    CWCommandLine cl = parseCommandLine((int)words.size(), argv.data());
    switch (cl.action) {
    case CW_CMD_RUN:
        check(cl.document.find('\0') == std::string::npos, "no NUL reaches the document name");
        check(cl.document.compare(0, 7, "file://") != 0, "an address is decoded before it is opened");
        break;
    case CW_CMD_EXIT_OK:
        check(!cl.output.empty(), "an answered option prints its answer");
        break;
    case CW_CMD_REFUSED: {
        size_t nl = cl.error.find('\n');
        check(!cl.error.empty() && (nl == std::string::npos || nl == cl.error.size() - 1),
              "a refusal is one line");
        break;
    }
    default:
        check(false, "the answer is one of the three");
    }

    // Every word alone, as an address or a path.
    for (size_t i = 1; i < words.size(); i++) {
        std::string path = documentFromArgument(words[i]);
        check(path.find('\0') == std::string::npos, "a decoded address holds no NUL");
        if (words[i].compare(0, 7, "file://") != 0)
            check(path == words[i], "a plain path comes back as it is");
    }
    return 0;
}
