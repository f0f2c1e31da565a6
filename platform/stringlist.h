// The strings behind the list box and the combo box: the same case-blind
// order, search and insertion rules serve both.
#pragma once

#include <string>
#include <vector>

// <0, 0 or >0 as a sorts before, with or after b, ignoring ASCII case.
int cwCompareNoCase(const std::string &a, const std::string &b);

// The first item after start (from the top for -1), wrapping round once, that
// equals text (exact) or begins with it; -1 when none does.
int cwFindString(const std::vector<std::string> &items, int start, const char *text, bool exact);

// Where an added (add) or inserted string goes: after the equal ones in a
// sorted list, at the end for an add or index -1, else at index; -1 when
// index lies outside 0..size.
int cwInsertPosition(const std::vector<std::string> &items, const std::string &s, bool add, bool sorted,
                     int index);
