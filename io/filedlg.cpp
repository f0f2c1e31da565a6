/*
 * Runs the file dialog that serves both opening and saving. bdInitOpen sets the pattern, lists and
 * name field, then bdCmdOpen passes the controls' events to helpers. The state lies in MainED:
 * dialogCommand tells opening from saving, dialogDir is the folder shown and openFilter the
 * pattern; fillLists reads the last two, so they must be changed before it is called. OK and Info
 * both put the name field through checkName, which may take it as a pattern or folder and keep the
 * dialog open. An accepted path goes to workPath and its type to fileTypeWord before the dialog
 * ends with 1.
 */
#include "io/filedlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/misc.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

enum {
    ID_NAME = 102,
    ID_FOLDER = 104,
    ID_FILES = 106,
    ID_FOLDERS = 107,
    ID_TYPES = 109,
    ID_INFO = 112,
    ID_TYPE_LABEL = 113
};

std::string loadString(MainED *ed, UINT id) {
    char text[256] = "";
    LoadString(ed->hInstance, id, text, sizeof text);
    return text;
}

std::string upper(std::string s) {
    // The cast to unsigned char matters for letters beyond ASCII: a negative char is outside what
    // toupper accepts.
    for (char &c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}
std::string lower(std::string s) {
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

bool hasWildcards(const std::string &s) { return s.find_first_of("*?") != std::string::npos; }

// "/a/b/../c/." -> "/a/c"; relative paths are made absolute from base first.
std::string normalised(const std::string &path, const std::string &base) {
    std::string full = path.empty() || path[0] != '/' ? base + "/" + path : path;
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= full.size()) {
        size_t slash = full.find('/', at);
        if (slash == std::string::npos)
            slash = full.size();
        std::string part = full.substr(at, slash - at);
        if (part == "..") {
            // A ".." at the root has nothing to drop and is ignored: "../../x" from "/a" gives
            // "/x".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out;
    for (auto &p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

// A "~" counts just alone or before a slash; "~name" is left as typed. The slash stays in the part
// added, so "~/x" becomes the home folder plus "/x".
std::string expandHome(const std::string &s) {
    if (s == "~")
        return cwHomeFolder();
    if (s.rfind("~/", 0) == 0)
        return std::string(cwHomeFolder()) + s.substr(1);
    return s;
}

// The type word of a pattern "*.cwl": "CWL".
std::string typeOfFilter(const char *filter) {
    const char *dot = strrchr(filter, '.');
    return dot ? upper(dot + 1) : std::string();
}

std::string filterFor(const std::string &type) { return "*." + lower(type); }

// Folder the dialog shows; made from the working folder the first time.
std::string dialogFolder(MainED *ed) {
    // A remembered folder that is no longer a folder is replaced too, by the working folder or,
    // when that cannot be read, the home folder.
    if (!ed->dialogDir[0] || cwPathKind(ed->dialogDir) != 2) {
        char cwd[CW_PATH_MAX];
        if (!cwCurrentFolder(cwd, sizeof cwd))
            snprintf(cwd, sizeof cwd, "%s", cwHomeFolder());
        snprintf(ed->dialogDir, sizeof ed->dialogDir, "%s", cwd);
    }
    return ed->dialogDir;
}

bool servesOpen(MainED *ed) { return ed->dialogCommand == 4098; }

std::string selectedType(HWND dialog, MainED *ed) {
    if (servesOpen(ed))
        return "CWL";
    int i = (int)SendDlgItemMessage(dialog, ID_TYPES, CB_GETCURSEL, 0, 0);
    char text[16] = "";
    // The length is checked before CB_GETLBTEXT, which copies without a limit: at most 15
    // characters and the terminator fit. No selection also gives CWL.
    if (i < 0 || SendDlgItemMessage(dialog, ID_TYPES, CB_GETLBTEXTLEN, (WPARAM)i, 0) >= (LRESULT)sizeof text)
        return "CWL";
    SendDlgItemMessage(dialog, ID_TYPES, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
    return text;
}

void setTitle(HWND dialog, MainED *ed) {
    UINT id = 130;
    if (!servesOpen(ed))
        id = selectedType(dialog, ed) == "CWL" ? 128 : 129;
    SetWindowText(dialog, loadString(ed, id).c_str());
}

struct Listing {
    const char *pattern;
    std::vector<std::string> files, folders;
};

int collect(const char *name, int isFolder, void *data) {
    auto *l = static_cast<Listing *>(data);
    if (name[0] == '.')
        return 1;  // hidden entries stay out of the lists
    // The pattern is applied to files alone, so folders stay reachable whatever type is chosen.
    if (isFolder)
        l->folders.push_back(name);
    else if (cwNameMatches(l->pattern, name))
        l->files.push_back(name);
    return 1;
}

void fillLists(HWND dialog, MainED *ed) {
    std::string folder = dialogFolder(ed);
    Listing l{ed->openFilter, {}, {}};
    cwListFolder(folder.c_str(), collect, &l);
    std::sort(l.folders.begin(), l.folders.end());
    SendDlgItemMessage(dialog, ID_FILES, LB_RESETCONTENT, 0, 0);
    for (auto &f : l.files)
        SendDlgItemMessage(dialog, ID_FILES, LB_ADDSTRING, 0, (LPARAM)f.c_str());
    SendDlgItemMessage(dialog, ID_FOLDERS, LB_RESETCONTENT, 0, 0);
    if (folder != "/")
        SendDlgItemMessage(dialog, ID_FOLDERS, LB_ADDSTRING, 0, (LPARAM)"..");
    // The added slash tells a folder from the special entries: a folder named "~" is listed as
    // "~/", which folderOfEntry does not take for home.
    for (auto &f : l.folders)
        SendDlgItemMessage(dialog, ID_FOLDERS, LB_ADDSTRING, 0, (LPARAM)(f + "/").c_str());
    // In place of drive letters: the home folder and the root.
    SendDlgItemMessage(dialog, ID_FOLDERS, LB_ADDSTRING, 0, (LPARAM)"~");
    SendDlgItemMessage(dialog, ID_FOLDERS, LB_ADDSTRING, 0, (LPARAM)"/");
    SetDlgItemText(dialog, ID_FOLDER, folder.c_str());
    // Refilling the list clears its selection, so Info waits until a file is picked again.
    EnableWindow(GetDlgItem(dialog, ID_INFO), FALSE);
}

std::string nameText(HWND dialog) {
    std::vector<char> text(CW_PATH_MAX + 1, 0);
    GetDlgItemText(dialog, ID_NAME, text.data(), (int)text.size());
    return text.data();
}

void showName(HWND dialog, const std::string &text) {
    SetDlgItemText(dialog, ID_NAME, text.c_str());
    // Selects the whole text (0 to -1), so that typing replaces it.
    SendDlgItemMessage(dialog, ID_NAME, EM_SETSEL, 0, MAKELONG(0, -1));
}

// The folder a list entry stands for.
std::string folderOfEntry(MainED *ed, const std::string &entry) {
    std::string folder = dialogFolder(ed);
    if (entry == "~")
        return cwHomeFolder();
    if (entry == "/")
        return "/";
    // With "/a/b" shown, "c/" gives "/a/b/c" and ".." gives "/a".
    std::string name = entry;
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    return normalised(name, folder);
}

std::string listText(HWND dialog, int id) {
    int i = (int)SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0);
    if (i < 0)
        return "";
    LRESULT n = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, (WPARAM)i, 0);
    if (n < 0)
        return "";
    std::vector<char> text((size_t)n + 1, 0);
    SendDlgItemMessage(dialog, id, LB_GETTEXT, (WPARAM)i, (LPARAM)text.data());
    return text.data();
}

void changeFolder(HWND dialog, MainED *ed, const std::string &folder) {
    // dialogDir is set first because fillLists reads the folder back from it.
    snprintf(ed->dialogDir, sizeof ed->dialogDir, "%s", folder.c_str());
    fillLists(dialog, ed);
    showName(dialog, ed->openFilter);
}

// For Save As: the document's name with the extension of the pattern.
void proposeName(HWND dialog, MainED *ed) {
    if (!ed->docPath[0])
        return;
    std::string name = ed->docPath;
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    // A dot at the very start is part of the name, not an extension. With "*.eps",
    // "/a/plan.v2.cwl" proposes "plan.v2.eps" and "/a/.plan" proposes ".plan.eps".
    if (dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    showName(dialog, name + "." + lower(typeOfFilter(ed->openFilter)));
}

// Steps 1 to 4 of OK: 1 with the chosen path in *path; 0 when the dialog stays
// (a pattern was taken, a folder entered, or a message told the user why).
int checkName(HWND dialog, MainED *ed, std::string *path) {
    std::string text = expandHome(nameText(dialog));
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    if (text.empty())
        return 0;
    std::string folder = dialogFolder(ed);
    size_t slash = text.rfind('/');
    std::string dirPart = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (hasWildcards(name) || hasWildcards(dirPart)) {
        // Wildcards work in the last part alone. The length test refuses a pattern that openFilter
        // would cut short.
        if (hasWildcards(dirPart) || name.size() >= sizeof ed->openFilter) {
            MessageBeep(0);
            return 0;
        }
        std::string newFolder = dirPart.empty() ? folder : normalised(dirPart, folder);
        // The folder is checked before openFilter changes, so a wrong one leaves pattern and lists
        // as they were.
        if (cwPathKind(newFolder.c_str()) != 2) {
            popMessage(dialog, 256, newFolder.c_str(), 0, MB_ICONINFORMATION);
            return 0;
        }
        snprintf(ed->openFilter, sizeof ed->openFilter, "%s", name.c_str());
        changeFolder(dialog, ed, newFolder);
        return 0;
    }
    // At the root no slash is added, so "plan" becomes "/plan" and not "//plan".
    std::string full = text[0] == '/' ? text : folder + (folder == "/" ? "" : "/") + text;
    if (name.empty() || name == "." || name == ".." || cwPathKind(full.c_str()) == 2) {
        // a folder typed by name is entered
        if (cwPathKind(full.c_str()) == 2)
            changeFolder(dialog, ed, normalised(full, folder));
        return 0;
    }
    // A name without an extension gets the type's.
    size_t dot = name.rfind('.');
    // With type CWL, "plan" becomes "plan.cwl", and so does "plan.", which loses its dot first.
    // This comes before the length and existence tests, which must see the final path.
    if (dot == std::string::npos || dot + 1 == name.size()) {
        std::string type = lower(selectedType(dialog, ed));
        if (dot != std::string::npos)
            full.pop_back();
        full += "." + type;
    }
    bool open = servesOpen(ed);
    if (full.size() >= CW_PATH_MAX) {
        popMessage(dialog, open ? 256 : 272, text.c_str(), 0, MB_ICONINFORMATION);
        return 0;
    }
    // Opening needs an existing file (kind 1); saving over something that exists (kind not 0)
    // needs a Yes.
    int kind = cwPathKind(full.c_str());
    if (open && kind != 1) {
        popMessage(dialog, 256, full.c_str(), 0, MB_ICONINFORMATION);
        return 0;
    }
    if (!open && kind != 0 &&
        popMessage(dialog, 192, full.c_str(), 0, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    *path = full;
    return 1;
}

void accept(HWND dialog, MainED *ed) {
    std::string path;
    if (!checkName(dialog, ed, &path))
        return;
    snprintf(ed->workPath, sizeof ed->workPath, "%s", path.c_str());
    std::string type = selectedType(dialog, ed);
    // The field is cleared first so that a two-letter type such as "VX" keeps no third letter from
    // an earlier choice. When saving, the type comes from the list, not from the ending typed.
    memset(ed->fileTypeWord, 0, sizeof ed->fileTypeWord);
    memcpy(ed->fileTypeWord, type.c_str(), std::min<size_t>(type.size(), 3));
    EndDialog(dialog, 1);
}

void showInfo(HWND dialog, MainED *ed) {
    std::string path;
    // Info goes through the same steps as OK, so a pattern or folder in the name field is acted on
    // here too.
    if (!checkName(dialog, ed, &path))
        return;
    long long size = 0, mtime = 0;
    if (!cwFileInfo(path.c_str(), &size, &mtime))
        return;  // a name for a new file: nothing to tell
    time_t t = (time_t)mtime;
    const char *when = ctime(&t);
    // String 182 is the format for snprintf and must take a long and then a string, in that order.
    // The text from ctime ends with a line feed.
    std::string format = loadString(ed, 182);
    char text[512];
    snprintf(text, sizeof text, format.c_str(), (long)size, when ? when : "");
    MessageBox(0, text, path.c_str(), MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
}

void typeChosen(HWND dialog, MainED *ed) {
    std::string type = selectedType(dialog, ed);
    snprintf(ed->openFilter, sizeof ed->openFilter, "%s", filterFor(type).c_str());
    std::string text = nameText(dialog);
    fillLists(dialog, ed);
    if (!text.empty() && !hasWildcards(text)) {
        size_t slash = text.rfind('/'), dot = text.rfind('.');
        // A dot before the last slash belongs to a folder: with EPS chosen, "/a.b/plan" becomes
        // "/a.b/plan.eps" and "plan.cwl" becomes "plan.eps".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            text = text.substr(0, dot);
        showName(dialog, text + "." + lower(type));
    } else {
        showName(dialog, ed->openFilter);
    }
    setTitle(dialog, ed);
}

}  // namespace

// Matches by recursion, without regard to letter case: * stands for any run of characters, also
// none, and ? for exactly one. For "*.cwl" and "a.CWL" the star first tries "a.CWL", which fails
// at the "a", then ".CWL", which matches to the end.
int cwNameMatches(const char *pattern, const char *name) {
    if (!*pattern)
        return !*name;
    if (*pattern == '*') {
        for (const char *n = name;; n++) {
            if (cwNameMatches(pattern + 1, n))
                return 1;
            if (!*n)
                return 0;
        }
    }
    if (!*name)
        return 0;
    if (*pattern != '?' && tolower((unsigned char)*pattern) != tolower((unsigned char)*name))
        return 0;
    return cwNameMatches(pattern + 1, name + 1);
}

int bdInitOpen(HWND dialog, WPARAM, LPARAM, MainED *ed) {
    bool open = servesOpen(ed);
    if (open) {
        ShowWindow(GetDlgItem(dialog, ID_TYPE_LABEL), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, ID_TYPES), SW_HIDE);
        snprintf(ed->openFilter, sizeof ed->openFilter, "%s", filterFor(loadString(ed, 80)).c_str());
    } else {
        // Saving for the close question keeps the document: only the native type.
        int count = ed->dialogCommand == 4099 ? 1 : atoi(loadString(ed, 81).c_str());
        // At most six types are read, from strings 82 to 87.
        for (int i = 0; i < count && i < 6; i++)
            SendDlgItemMessage(dialog, ID_TYPES, CB_ADDSTRING, 0, (LPARAM)loadString(ed, 82 + i).c_str());
        std::string type = ed->openFilter[0] ? typeOfFilter(ed->openFilter) : "";
        // Command 4100 keeps the type of the last pattern when the list holds it; otherwise the
        // first entry is chosen.
        LRESULT at = ed->dialogCommand == 4100 && !type.empty()
                         ? SendDlgItemMessage(dialog, ID_TYPES, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)type.c_str())
                         : (LRESULT)CB_ERR;
        if (at == CB_ERR)
            at = 0;
        char chosen[16] = "";
        SendDlgItemMessage(dialog, ID_TYPES, CB_GETLBTEXT, (WPARAM)at, (LPARAM)chosen);
        snprintf(ed->openFilter, sizeof ed->openFilter, "%s", filterFor(chosen).c_str());
        // CB_SETCURSEL sends no CBN_SELCHANGE, so typeChosen does not run and openFilter is set
        // here directly. The selection must stand before setTitle, which reads it.
        SendDlgItemMessage(dialog, ID_TYPES, CB_SETCURSEL, (WPARAM)at, 0);
    }
    setTitle(dialog, ed);
    SendDlgItemMessage(dialog, ID_NAME, EM_LIMITTEXT, CW_PATH_MAX - 1, 0);
    fillLists(dialog, ed);
    showName(dialog, ed->openFilter);
    if (!open)
        proposeName(dialog, ed);
    SetFocus(GetDlgItem(dialog, ID_NAME));
    return 0;  // the focus is set here
}

int bdCmdOpen(HWND dialog, int id, HWND, UINT code, MainED *ed) {
    switch (id) {
    case IDOK: accept(dialog, ed); return 1;
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    case ID_INFO: showInfo(dialog, ed); return 1;
    case ID_FILES: {
        std::string file = listText(dialog, ID_FILES);
        if (code == LBN_SELCHANGE) {
            if (!file.empty())
                showName(dialog, file);
            EnableWindow(GetDlgItem(dialog, ID_INFO), !file.empty());
        } else if (code == LBN_DBLCLK && !file.empty()) {
            // accept reads the name field, so the double-clicked file must be shown there first.
            showName(dialog, file);
            accept(dialog, ed);
        }
        return 1;
    }
    case ID_FOLDERS: {
        std::string entry = listText(dialog, ID_FOLDERS);
        if (entry.empty())
            return 1;
        std::string folder = folderOfEntry(ed, entry);
        if (code == LBN_SELCHANGE)
            showName(dialog, folder + (folder == "/" ? "" : "/") + ed->openFilter);
        else if (code == LBN_DBLCLK)
            changeFolder(dialog, ed, folder);
        return 1;
    }
    case ID_TYPES:
        if (code == CBN_SELCHANGE)
            typeChosen(dialog, ed);
        return 1;
    default: return 0;
    }
}
