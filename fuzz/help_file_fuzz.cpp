// Help files as anyone may leave them beside the program: reading never
// trusts the bytes, a file it accepts keeps every limit it promises, and the
// pages it renders carry the text as text (nothing in a page can open a tag
// of its own or link anywhere but to a page number).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/helpfile.h"

namespace {

void check(bool ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "help file check failed: %s\n", what);
        abort();
    }
}

// Length of the tag the renderer may write at html[at] ('<'), 0 for any other.
size_t knownTag(const std::string &html, size_t at) {
    static const char *const plain[] = {"<b>", "</b>", "</a>", "<h3>", "</h3>", "<p>", "</p>",
                                        "<ul>", "</ul>", "<li>", "</li>"};
    for (const char *t : plain)
        if (html.compare(at, strlen(t), t) == 0)
            return strlen(t);
    static const char link[] = "<a href=\"cw:";
    if (html.compare(at, sizeof link - 1, link) != 0)
        return 0;
    size_t i = at + sizeof link - 1, digits = i;
    while (i < html.size() && html[i] >= '0' && html[i] <= '9')
        i++;
    if (i == digits || html.compare(i, 2, "\">") != 0)
        return 0;
    return i + 2 - at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CWHelpFile file;
    std::string error;
    int ok = cwParseHelpText((const char *)data, size, &file, &error);
    if (!ok) {
        check(file.pages.empty() && file.title.empty(), "a refused file leaves nothing behind");
        check(!error.empty() && error.find('\n') == std::string::npos, "a refusal says why in one line");
        return 0;
    }
    check(size <= CW_HELP_MAX_FILE, "no file past the size limit is taken");
    check(file.pages.size() <= CW_HELP_MAX_PAGES, "no more pages than the limit");
    check(file.title.size() <= CW_HELP_MAX_TITLE, "the window title keeps its limit");
    std::set<uint32_t> contexts;
    for (const CWHelpPage &page : file.pages) {
        check(page.context != 0 && page.context <= 2147483647u, "page numbers are in range");
        check(contexts.insert(page.context).second, "no page number is given twice");
        check(!page.title.empty() && page.title.size() <= CW_HELP_MAX_TITLE, "page titles keep their limit");
        check(file.find(page.context) == &page, "every page is found by its number");
        size_t body = 0;
        for (const std::string &line : page.body) {
            check(line.size() <= CW_HELP_MAX_LINE, "lines keep their limit");
            body += line.size();
        }
        check(body <= CW_HELP_MAX_BODY, "a page's body keeps its limit");

        // Without the renderer's own tags, what is left is escaped text.
        std::string html = cwHelpPageHtml(page), text;
        int bold = 0;
        for (size_t at = 0; at < html.size();) {
            if (html[at] != '<') {
                text += html[at++];
                continue;
            }
            size_t n = knownTag(html, at);
            check(n != 0, "the page's text cannot open a tag of its own");
            if (html.compare(at, 3, "<b>") == 0)
                bold++;
            else if (html.compare(at, 4, "</b>") == 0)
                bold--;
            check(bold == 0 || bold == 1, "bold opens and closes in turn");
            at += n;
        }
        check(text.find_first_of("<>\"") == std::string::npos, "the text is escaped");
    }

    // The same bytes read again mean the same.
    CWHelpFile again;
    check(cwParseHelpText((const char *)data, size, &again, nullptr) == 1, "reading is repeatable");
    check(again.pages.size() == file.pages.size() && again.title == file.title &&
              again.contents == file.contents,
          "reading is repeatable");
    return 0;
}
