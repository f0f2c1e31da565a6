// The string table. Messages shown through popMessage are groups: the first
// string holds the number of strings in the group, the next the caption, the
// rest the text in pieces of at most 78 characters, joined without separators.
#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

// A row of either table below, whose id is read in two ways. In kPlain it is the string's own
// number; in kGroups it is the first number of a run, from which Table derives a count, a caption
// and the pieces of text.
struct Plain {
    UINT id;
    const char *text;
};

// Numbers are written out, so a new row renumbers nothing, but two things hang on the rows. The
// row at index 2 is the caption Table gives to every group, so nothing may be inserted before it.
// Some rows also count those after them: 81 holds 6 for 82 to 87, 96 holds 13 for 97 to 109, and
// 32, 48 and 64 tell aboutPageText how many credit lines to load. Adding or removing a line in
// such a run means changing its count.
const Plain kPlain[] = {
    {1, "Curvewise"},
    {2, "CurvewiseClass"},
    {3, "Korvo Curvewise"},
    {4, "Curvewise - "},
    {5, "CWtoolboxClass"},
    {6, "CWrulerClass"},
    {7, "CWstatusClass"},
    {8, "CWdrawClass"},
    {9, "colorsplat"},
    {10, "pagesplaticon"},
    {11, "CWpoptoolsClass"},
    {15, "CurvewiseMouseEvent"},
    {17, "CURVWISE.INI"},
    {22, "C.0,Y.0,M.0,K.0"},
    {24, "Curvewise reading native records"},
    {25, "Untitled"},
    {26, "?"},
    {27, "KORVO VX3"},
    {29, "CURVWISE.FON"},
    {30, "Snapping -"},
    {31, "Version 2.1"},
    // The about box's credits: per page a count of lines, then the lines.
    {32, "6"},
    {33, "Korvo Curvewise sets type along the paths you draw."},
    {34, "Copyright (c) 2026 Korvo Software. All rights reserved."},
    {35, "This program is protected by copyright law; copying it without permission is prohibited."},
    {36, "Glyphvane is the outline-font manager Curvewise works with."},
    {37, "Contributors: Ilsabet Moorcroft, Dunstan Ferrow-Quill, Marisol Tenbury,"},
    {38, "Osric Halloway-Penn, Quenby Vastrick and Tobiah Linnemere."},
    {48, "4"},
    {49, "Engineering: Perpetua Ashcombe (curves and paths), Lysander Gorrie (type along paths),"},
    {50, "Wenna Stroudwell (drawing and printing), Caius Penhallow (files and the clipboard)."},
    {51, "Quality assurance: Thessaly Brinmoor, Ambrose Quillfeather, Ottoline Marrack,"},
    {52, "Jory Tregarthen and the evening test crew."},
    {64, "4"},
    {65, "Product management: Rosamund Kettleby. Engineering management: Barnaby Wrenfield."},
    {66, "Documentation: Hesper Coldwell. Design: Ysolde Penvennan."},
    {67, "Thanks to everyone who sent us their curves, their fonts and their patience,"},
    {68, "and to the families who waited up while we bent one more letter."},
    {80, "CWL"},
    {81, "6"},
    {82, "CWL"},
    {83, "EPS"},
    {84, "VX"},
    {85, "WMF"},
    {86, "PDF"},
    {87, "SVG"},
    {96, "13"},
    {97, "9"},
    {98, "10"},
    {99, "12"},
    {100, "14"},
    {101, "18"},
    {102, "20"},
    {103, "24"},
    {104, "28"},
    {105, "32"},
    {106, "48"},
    {107, "64"},
    {108, "72"},
    {109, "96"},
    {112, "Inches"},
    {113, "Points"},
    {114, "Picas"},
    {115, "Centimeters"},
    {120, "in"},
    {121, "pt"},
    {122, "pi"},
    {123, "c"},
    {128, "Save As"},
    {129, "Export"},
    {130, "Open"},
    {131, "Standard"},
    {132, "None"},
    {133, " on "},
    {135, "More..."},
    {136, "Font"},
    {144, "Magnification: %s%%"},
    {145, "Start: %s, %s"},
    {146, "End: %s, %s"},
    {147, "Center: %s, %s"},
    {148, "Point 1: %s, %s"},
    {149, "Angle: %s"},
    {150, "dx: %s"},
    {151, "dy: %s"},
    {152, "Font: %s"},
    {153, "Size: %d point"},
    {154, "Kerning: %s em"},
    {155, "Point 2: %s, %s"},
    {156, " Bold"},
    {157, " Italic"},
    {160, "000 000 000"},
    {161, "255 255 255"},
    {162, "255 000 000"},
    {163, "000 255 000"},
    {164, "000 000 255"},
    {165, "000 255 255"},
    {166, "255 000 255"},
    {167, "255 255 000"},
    {168, "128 128 128"},
    {169, "192 192 192"},
    {170, "128 000 000"},
    {171, "000 128 000"},
    {172, "000 000 128"},
    {173, "000 128 128"},
    {174, "128 000 128"},
    {175, "128 128 000"},
    {176, "Curvewise is already running. You can only run one copy at a time."},
    {177, "Curvewise does not run in Windows Real mode. Restart Windows in Standard or Enhanced mode."},
    {178, "Curvewise requires Glyphvane to run."},
    {179, "Click inside window to take snapshot."},
    {180, "%s and %s %s"},
    {181, "Out of memory."},
    {182, "%ld bytes, modified on %s"},
};

// Start numbers stand at least 16 apart. A group spends its own number on the count and the next
// on the caption, which leaves 14 for text before it would run into a neighbour 16 further on.
// Texts are written whole here and cut by splitLines, which counts a %s as two characters,
// whatever is put in its place later.
const Plain kGroups[] = {
    {192, "\"%s\" already exists. Overwrite the file?"},
    {208, "Discard changes to \"%s\"?"},
    {224, "Only Curvewise format files can be opened."},
    {240, "\"%s\" has been changed. Save current changes?"},
    {256, "\"%s\" could not be found."},
    {272, "\"%s\" could not be saved. Either the file name is invalid or the disk is write protected."},
    {288, "Curvewise is unable to create a temporary file on your disk."},
    {304, "You must have at least one font installed in the Glyphvane program."},
    {320, "Insufficient memory to copy this selection; your document is still intact. Separate your selection into smaller pieces or close other applications."},
    {336, "This document contains fonts that are not currently installed. Characters in these fonts will appear in \"%s\"."},
    {352, "There are no print drivers loaded. Use the Windows Control Panel to install a print driver."},
    {368, "The printer is not connected to a port. Use the Windows Control Panel to specify a connection."},
    {384, "The print driver for \"%s\" is not installed. Use the Windows Control Panel to install a print driver."},
    {400, "Only Curvewise objects can be pasted."},
    {416, "Insufficient memory to copy this selection in Windows format; your document is still intact. Separate your selection into smaller pieces or close other applications. The selection was copied in PostScript format."},
    {432, "\"%s\" could not be saved. Check disk for sufficient storage space."},
    {448, "Selected objects are too large for the Clipboard and are being reduced to fit."},
    {464, "The font size must be between 9 and 600 points."},
    {480, "The kern value must be between -1 and 10 em's."},
    {496, "The value entered is invalid."},
    {512, "The ruler font cannot be located. Rulers will not be available."},
    {528, "The ruler font file is damaged or missing. Rulers will not be available."},
    {544, "Command not executed. This would exceed object's size limits."},
    {560, "Cannot copy or cut in Windows format. Selection is too large. The selection was copied in PostScript format."},
    {576, "Cannot export \"%s\". Selection is too large."},
    {592, "The grid spacing must be between %s."},
    {608, "Only three digits after the decimal are significant. Value will be rounded."},
    {624, "\"%s\" already exists. Overwrite the palette?"},
    {640, "The number of copies must be between 1 and 99."},
    {656, "The Standard palette cannot be replaced. Select a different name."},
    {672, "Enter a palette name."},
    {688, "Are you sure you want to remove this palette?"},
    {848, "\"%s\" cannot be a palette name. A palette name is one word of at most 31 characters, without [ ] = or ;."},
    {864, "The palette \"%s\" could not be saved. Check that the disk has room and is not write protected."},
    {880, "No more palettes can be saved. Remove a palette you no longer use first."},
    {896, "Cannot export \"%s\". There is nothing to export."},
    {912, "\"%s\" could not be printed. The printer did not take the job; nothing was printed."},
    {928, "The print system cannot be reached, so no printer can be used. Check that the printing service is running, then try again."},
    {944, "The printer \"%s\" cannot be used now. Choose a printer in Printer Setup, then print again."},
};

// Pieces end after a blank where possible, so that joining them gives the text back.
std::vector<std::string> splitLines(const std::string &text) {
    // The limit includes the blank that closes a piece. A text that fits goes out whole, and an
    // empty one gives no pieces.
    const size_t kWidth = 78;
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t len = text.size() - at;
        if (len > kWidth) {
            // The search runs backwards from the last character that still fits, so the blank
            // found stays inside the piece. The text of group 272 has 88 characters with a blank
            // at index 77: the first piece is 78 long and ends in "write ", the second is
            // "protected.".
            size_t cut = text.rfind(' ', at + kWidth - 1);
            // A blank before at belongs to a piece already taken. Using it could give a length of
            // 0 (at 78, cut 77) and the loop would never advance, so a stretch without a blank is
            // cut hard at 78 characters instead.
            len = (cut != std::string::npos && cut >= at) ? cut - at + 1 : kWidth;
        }
        out.push_back(text.substr(at, len));
        at += len;
    }
    return out;
}

// Flattens both tables into one list of numbered strings, then copies the texts into storage of
// its own and lets the entries point there. The entries are valid only as long as this very
// object: a copy's entries would still point into the original's texts.
struct Table {
    std::vector<std::string> texts;
    std::vector<CWStringResource> entries;
    Table() {
        std::vector<std::pair<UINT, std::string>> all;
        for (const Plain &p : kPlain)
            all.emplace_back(p.id, p.text);
        for (const Plain &g : kGroups) {
            std::vector<std::string> lines = splitLines(g.text);
            // The count covers the caption and the pieces but not itself. Group 192 has one piece,
            // so it becomes 192 "2", 193 the caption and 194 the text; group 272 with two pieces
            // starts with "3".
            all.emplace_back(g.id, std::to_string(lines.size() + 1));
            all.emplace_back(g.id + 1, kPlain[2].text);  // the caption
            for (size_t i = 0; i < lines.size(); ++i)
                all.emplace_back(g.id + 2 + (UINT)i, lines[i]);
        }
        // Texts must be complete before the first c_str() is taken below. If the vector grew
        // afterwards, its strings would move, and short ones that keep their characters inside the
        // string object would leave dangling pointers behind.
        texts.reserve(all.size());
        for (auto &a : all)
            texts.push_back(a.second);
        // Numbers come out ascending, because kPlain ends at 182, kGroups starts at 192 and both
        // are written in rising order.
        for (size_t i = 0; i < all.size(); ++i)
            entries.push_back({all[i].first, texts[i].c_str()});
    }
};

}  // namespace

// The array belongs to this function and stays valid until the program ends, so callers must not
// free it. count is written unconditionally and must not be null.
const CWStringResource *curvewiseStrings(int *count) {
    // Built on the first call and reused by later ones, so the pointers handed out stay the same.
    static Table table;
    *count = (int)table.entries.size();
    return table.entries.data();
}
