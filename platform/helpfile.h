// The help file: pages keyed by context number in a small text format, read
// by the help engine (platform/help.h). No toolkit here: the reader and the
// page renderer are plain C++ so that they can be checked on their own.
//
// Format (UTF-8, lines end in LF, a CR before the LF is dropped):
//
//   CWHELP 1                      first line, exactly: the format and its version
//   # a comment                   anywhere; the line is skipped
//   .title Curvewise Help         once, before the first page: the help window's title
//   .contents 1                   once, before the first page: the page HELP_INDEX shows
//   .page 101 New                 starts a page: context number (1..2147483647,
//                                 unique) and title (1..120 bytes)
//   body lines                    the page's text, up to the next .page
//
// Body markup: a blank line ends a paragraph; a line starting "== " is a
// heading; a line starting "- " is an item of a list; "*text*" shows text in
// bold (menu names, keys); "[[101|New]]" links to page 101 with the words
// "New". A "*" or "[" not meant as markup is written "\*" or "\[".
//
// A file is refused as damaged, with the line and the reason, when it breaks
// any of these rules or a limit below; the reader never trusts a count or a
// length it has not checked against the bytes it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : size_t {
    CW_HELP_MAX_FILE = 1u << 20,   // bytes of the whole file
    CW_HELP_MAX_LINE = 2000,       // bytes of one line, without the line end
    CW_HELP_MAX_PAGES = 2000,
    CW_HELP_MAX_TITLE = 120,       // bytes of a page or window title
    CW_HELP_MAX_BODY = 64u << 10   // bytes of one page's body
};

struct CWHelpPage {
    uint32_t context = 0;
    std::string title;               // UTF-8
    std::vector<std::string> body;   // the body's lines as written (markup checked)
};

struct CWHelpFile {
    std::string title;               // empty when the file has no .title
    uint32_t contents = 0;           // the contents page's context
    std::vector<CWHelpPage> pages;   // in file order

    // The page of a context, nullptr when there is none.
    const CWHelpPage *find(uint32_t context) const;
};

// Reads help text of n bytes. 1 and *out filled on success; 0 on a damaged
// text, with *error (may be null) saying where and why, e.g.
// "line 12: page 101 is given twice". *out is left empty on failure.
int cwParseHelpText(const char *data, size_t n, CWHelpFile *out, std::string *error);

// Reads a help file from disk: the same rules, and files longer than
// CW_HELP_MAX_FILE are refused before they are read. Answers 1 on success,
// 0 when the file cannot be opened (*missing set to 1) or is damaged
// (*missing 0, *error says why).
int cwReadHelpFile(const char *path, CWHelpFile *out, std::string *error, int *missing);

// The page's body as HTML for the help window: text escaped, paragraphs,
// headings, lists, bold, and links as <a href="cw:CONTEXT">. The title is
// not included.
std::string cwHelpPageHtml(const CWHelpPage &page);
