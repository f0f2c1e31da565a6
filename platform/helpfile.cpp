// The help file reader and the page renderer (format: helpfile.h).
#include "platform/helpfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

// Reads the text of a help file into pages and renders the body of a page as HTML. Bytes come from
// disk under a size limit and are then taken line by line: the encoding is checked first, then the
// line is sorted as comment, page start, header command or body. The pages are built in a local
// object that reaches the caller when the whole text has passed, links included. Inline markup
// goes through the same tokenizer when a file is read and when a page is rendered, so both agree
// on what counts as markup. Nothing is kept between calls.
const char kMagic[] = "CWHELP 1";

// One piece of a body line after its inline markup is read.
struct Token {
    // A BOLD token carries no text and does not say whether it opens or closes: whoever walks the
    // tokens has to flip a flag at each one.
    enum Kind { TEXT, BOLD, LINK } kind;
    std::string text;      // TEXT: the characters; LINK: the words shown
    uint32_t context = 0;  // LINK
};

bool fail(std::string *error, size_t line, const std::string &why) {
    if (error)
        *error = line ? "line " + std::to_string(line) + ": " + why : why;
    return false;
}

// Well-formed UTF-8 without control characters (a tab is allowed): what a
// text browser can show and a title bar can carry.
bool cleanText(const char *s, size_t n, std::string *why) {
    size_t i = 0;
    while (i < n) {
        unsigned char c = (unsigned char)s[i];
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7F) {
                *why = "a control character (code " + std::to_string(c) + ") in the text";
                return false;
            }
            ++i;
            continue;
        }
        size_t len;
        // least is the smallest code point that needs this many bytes. The bytes C0 AF decode to
        // 0x2F, below the 0x80 of a two-byte form, and are refused at the range check; C3 A9 gives
        // 3, then 0xE9, and passes.
        uint32_t cp, least;
        if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, least = 0x10000;
        } else {
            *why = "a byte that is not UTF-8 text";
            return false;
        }
        // Has to come before the loop below, which reads len - 1 further bytes and would otherwise
        // run past the end of the line.
        if (len > n - i) {
            *why = "a character cut short";
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            unsigned char t = (unsigned char)s[i + k];
            if ((t & 0xC0) != 0x80) {
                *why = "a byte that is not UTF-8 text";
                return false;
            }
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            *why = "a byte that is not UTF-8 text";
            return false;
        }
        if (cp >= 0x80 && cp < 0xA0) {
            *why = "a control character in the text";
            return false;
        }
        i += len;
    }
    return true;
}

// A context number: decimal digits only, 1..2147483647.
bool readContext(const std::string &s, size_t *pos, uint32_t *out) {
    size_t p = *pos;
    uint64_t v = 0;
    size_t digits = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        v = v * 10 + (uint64_t)(s[p] - '0');
        // Tested after each digit, so v stays far inside 64 bits however long the number is.
        // Leading zeros pass ("007" gives 7); on failure neither *pos nor *out is changed.
        if (v > 0x7FFFFFFF)
            return false;
        ++p, ++digits;
    }
    if (!digits || v == 0)
        return false;
    *pos = p;
    *out = (uint32_t)v;
    return true;
}

// Reads the inline markup of one body line. 0 with *why on a fault.
bool tokenize(const std::string &line, std::vector<Token> *out, std::string *why) {
    std::string text;
    bool bold = false;
    auto flush = [&] {
        if (!text.empty())
            out->push_back({Token::TEXT, text, 0});
        text.clear();
    };
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A backslash escapes these four characters; before anything else, or at the end of the
        // line, it is ordinary text. strchr would also match a zero byte, but the parser runs
        // cleanText first, which refuses one.
        if (c == '\\' && i + 1 < line.size() && strchr("*[]\\", line[i + 1])) {
            text += line[i + 1];
            i += 2;
        } else if (c == '*') {
            flush();
            out->push_back({Token::BOLD, std::string(), 0});
            bold = !bold;
            ++i;
        } else if (c == '[') {
            if (line.compare(i, 2, "[[") != 0) {
                *why = "a \"[\" that starts no link (write \"\\[\")";
                return false;
            }
            // For "[[101|New]]" p starts at 2 and readContext moves it to the "|" at 5; "]]" is
            // found at 9, the words are the 3 bytes from 6, and reading goes on at 11. The words
            // are taken as they stand, so a backslash in them escapes nothing.
            size_t p = i + 2;
            uint32_t ctx = 0;
            if (!readContext(line, &p, &ctx) || p >= line.size() || line[p] != '|') {
                *why = "a link without a page number and \"|\"";
                return false;
            }
            size_t end = line.find("]]", p + 1);
            if (end == std::string::npos) {
                *why = "a link without its closing \"]]\"";
                return false;
            }
            std::string words = line.substr(p + 1, end - p - 1);
            if (words.empty() || words.find_first_of("[*") != std::string::npos) {
                *why = "a link with no words, or with markup in its words";
                return false;
            }
            flush();
            out->push_back({Token::LINK, words, ctx});
            i = end + 2;
        } else {
            text += c;
            ++i;
        }
    }
    flush();
    // Bold cannot run over a line end. This keeps the BOLD tokens of an accepted line even in
    // number, which inlineHtml needs to close each bold tag it opens.
    if (bold) {
        *why = "a \"*\" without its closing \"*\" on the same line";
        return false;
    }
    return true;
}

void escapeInto(std::string *html, const std::string &s) {
    for (char c : s) {
        switch (c) {
        case '&': *html += "&amp;"; break;
        case '<': *html += "&lt;"; break;
        case '>': *html += "&gt;"; break;
        case '"': *html += "&quot;"; break;
        default: *html += c; break;
        }
    }
}

// The line's markup as HTML; the line was checked when the file was read.
void inlineHtml(std::string *html, const std::string &line) {
    std::vector<Token> tokens;
    std::string why;
    if (!tokenize(line, &tokens, &why)) {
        escapeInto(html, line);
        return;
    }
    bool bold = false;
    for (const Token &t : tokens) {
        switch (t.kind) {
        case Token::TEXT: escapeInto(html, t.text); break;
        case Token::BOLD:
            *html += bold ? "</b>" : "<b>";
            bold = !bold;
            break;
        case Token::LINK:
            *html += "<a href=\"cw:" + std::to_string(t.context) + "\">";
            escapeInto(html, t.text);
            *html += "</a>";
            break;
        }
    }
}

std::string trimmed(const std::string &s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

}  // namespace

// Searches in file order. The pointer leads into pages and holds until that vector is changed or
// destroyed.
const CWHelpPage *CWHelpFile::find(uint32_t context) const {
    for (const CWHelpPage &p : pages)
        if (p.context == context)
            return &p;
    return nullptr;
}

int cwParseHelpText(const char *data, size_t n, CWHelpFile *out, std::string *error) {
    if (!out)
        return 0;
    *out = CWHelpFile();
    CWHelpFile f;
    if (!data && n)
        return fail(error, 0, "no text");
    if (n > CW_HELP_MAX_FILE)
        return fail(error, 0, "the file is larger than " + std::to_string(CW_HELP_MAX_FILE) +
                                  " bytes");
    // Holds the contexts of the pages met so far. It catches a number given twice and, once the
    // whole text is read, tells whether the target of a link exists; a link may point to a page
    // further down.
    std::set<uint32_t> seen;
    struct LinkUse {
        uint32_t context;
        size_t line;
    };
    std::vector<LinkUse> links;
    bool haveTitle = false, haveContents = false;
    size_t bodyBytes = 0;
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < n) {
        ++lineNo;
        const char *start = data + pos;
        // A last line without a line feed is taken up to the end of the data. pos moves on before
        // the CR is dropped: "ab\r\n" has len 3, pos advances by 4, and then len becomes 2.
        const void *nl = memchr(start, '\n', n - pos);
        size_t len = nl ? (size_t)((const char *)nl - start) : n - pos;
        pos += len + (nl ? 1 : 0);
        if (len && start[len - 1] == '\r')
            --len;
        if (len > CW_HELP_MAX_LINE)
            return fail(error, lineNo, "the line is longer than " +
                                           std::to_string(CW_HELP_MAX_LINE) + " bytes");
        std::string why;
        if (!cleanText(start, len, &why))
            return fail(error, lineNo, why);
        std::string line(start, len);

        if (lineNo == 1) {
            if (line != kMagic)
                return fail(error, 1, "this is not a help file (it does not start \"" +
                                          std::string(kMagic) + "\")");
            continue;
        }
        // Holds inside pages too, so a body line with "#" in its first column is left out. With a
        // space before it the line is kept, and rendering trims the space.
        if (!line.empty() && line[0] == '#')
            continue;
        if (line.compare(0, 6, ".page ") == 0) {
            if (f.pages.size() >= CW_HELP_MAX_PAGES)
                return fail(error, lineNo, "more than " + std::to_string(CW_HELP_MAX_PAGES) +
                                               " pages");
            size_t p = 6;
            uint32_t ctx = 0;
            // In ".page 101 New" the number starts at 6 and readContext leaves p at 9, the space;
            // the title is what follows, trimmed.
            if (!readContext(line, &p, &ctx) || p >= line.size() || line[p] != ' ')
                return fail(error, lineNo, "a page needs a number from 1 to 2147483647 and a title");
            std::string title = trimmed(line.substr(p + 1));
            if (title.empty() || title.size() > CW_HELP_MAX_TITLE)
                return fail(error, lineNo, "a page title must have 1 to " +
                                               std::to_string(CW_HELP_MAX_TITLE) + " bytes");
            if (!seen.insert(ctx).second)
                return fail(error, lineNo, "page " + std::to_string(ctx) + " is given twice");
            CWHelpPage page;
            page.context = ctx;
            page.title = title;
            f.pages.push_back(std::move(page));
            bodyBytes = 0;
            continue;
        }
        // A line with "." in its first column is a command, not body text; once a page has begun,
        // commands other than .page are refused. A bare ".page" without the space after it ends up
        // here as well.
        if (!line.empty() && line[0] == '.') {
            if (!f.pages.empty())
                return fail(error, lineNo, "\"" + line.substr(0, line.find(' ')) +
                                               "\" inside a page");
            if (line.compare(0, 7, ".title ") == 0) {
                if (haveTitle)
                    return fail(error, lineNo, "a second .title");
                f.title = trimmed(line.substr(7));
                if (f.title.empty() || f.title.size() > CW_HELP_MAX_TITLE)
                    return fail(error, lineNo, "the title must have 1 to " +
                                                   std::to_string(CW_HELP_MAX_TITLE) + " bytes");
                haveTitle = true;
                continue;
            }
            if (line.compare(0, 10, ".contents ") == 0) {
                if (haveContents)
                    return fail(error, lineNo, "a second .contents");
                size_t p = 10;
                // p has to land on the end of the line, so even a trailing space is refused.
                // Whether the page exists is checked after the loop, when the pages are known.
                if (!readContext(line, &p, &f.contents) || p != line.size())
                    return fail(error, lineNo, ".contents needs one page number");
                haveContents = true;
                continue;
            }
            return fail(error, lineNo, "an unknown command \"" + line.substr(0, line.find(' ')) +
                                           "\"");
        }
        if (f.pages.empty()) {
            if (trimmed(line).empty())
                continue;
            return fail(error, lineNo, "text before the first page");
        }
        std::vector<Token> tokens;
        if (!tokenize(line, &tokens, &why))
            return fail(error, lineNo, why);
        for (const Token &t : tokens)
            if (t.kind == Token::LINK)
                links.push_back({t.context, lineNo});
        // The 1 stands for the line end, so blank lines count towards the limit too and cannot
        // pile up without bound.
        bodyBytes += line.size() + 1;
        if (bodyBytes > CW_HELP_MAX_BODY)
            return fail(error, lineNo, "the page is longer than " +
                                           std::to_string(CW_HELP_MAX_BODY) + " bytes");
        f.pages.back().body.push_back(line);
    }
    if (lineNo == 0)
        return fail(error, 0, "the file is empty");
    if (f.pages.empty())
        return fail(error, 0, "the file has no pages");
    // On success contents names a page that exists: the first in the file by default, otherwise
    // the one checked here.
    if (!haveContents)
        f.contents = f.pages.front().context;
    else if (!f.find(f.contents))
        return fail(error, 0, "the contents page " + std::to_string(f.contents) +
                                  " does not exist");
    for (const LinkUse &l : links)
        if (!seen.count(l.context))
            return fail(error, l.line, "a link to page " + std::to_string(l.context) +
                                           ", which does not exist");
    *out = std::move(f);
    return 1;
}

int cwReadHelpFile(const char *path, CWHelpFile *out, std::string *error, int *missing) {
    if (missing)
        *missing = 0;
    if (out)
        *out = CWHelpFile();
    FILE *fp = path && *path ? fopen(path, "rb") : nullptr;
    if (!fp) {
        if (missing)
            *missing = 1;
        return fail(error, 0, path && *path ? strerror(errno) : "no file name");
    }
    struct stat st;
    // fopen can succeed on a directory or a device. The kind is asked of the open file, not of the
    // path, so the answer is about the file that will be read.
    if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(fp);
        return fail(error, 0, "it is not a file");
    }
    if ((uint64_t)st.st_size > CW_HELP_MAX_FILE) {
        fclose(fp);
        return fail(error, 0, "the file is larger than " + std::to_string(CW_HELP_MAX_FILE) +
                                  " bytes");
    }
    // One byte more than the limit shows a file that grew while we read it.
    std::string data(CW_HELP_MAX_FILE + 1, '\0');
    size_t got = fread(&data[0], 1, data.size(), fp);
    bool bad = ferror(fp) != 0;
    fclose(fp);
    if (bad)
        return fail(error, 0, "the file cannot be read");
    if (got > CW_HELP_MAX_FILE)
        return fail(error, 0, "the file is larger than " + std::to_string(CW_HELP_MAX_FILE) +
                                  " bytes");
    return cwParseHelpText(data.data(), got, out, error);
}

std::string cwHelpPageHtml(const CWHelpPage &page) {
    std::string html;
    // The block whose end tag is still owed. close writes that tag and may be called when nothing
    // is open.
    enum { NONE, PARA, LIST } open = NONE;
    auto close = [&] {
        if (open == PARA)
            html += "</p>\n";
        else if (open == LIST)
            html += "</li></ul>\n";
        open = NONE;
    };
    for (const std::string &raw : page.body) {
        // Trimmed first, so indented markup works too, and a lone "- " or "== " loses its space
        // and is shown as text.
        std::string line = trimmed(raw);
        if (line.empty()) {
            close();
        } else if (line.compare(0, 3, "== ") == 0) {
            close();
            html += "<h3>";
            inlineHtml(&html, trimmed(line.substr(3)));
            html += "</h3>\n";
        } else if (line.compare(0, 2, "- ") == 0) {
            // Neighbouring items share one list. The lines "- a", "b", "- c" give a list of two
            // items, "a b" and "c".
            if (open == LIST) {
                html += "</li><li>";
            } else {
                close();
                html += "<ul><li>";
                open = LIST;
            }
            inlineHtml(&html, trimmed(line.substr(2)));
        } else {
            // A line following a list item continues that item.
            if (open == NONE) {
                html += "<p>";
                open = PARA;
            } else {
                html += ' ';
            }
            inlineHtml(&html, line);
        }
    }
    close();
    return html;
}
