/*
 * Compares, searches and places strings without regard to case. Searching and sorted insertion
 * both rest on cwCompareNoCase, so a list must have been sorted by that same order for the binary
 * search in cwInsertPosition to hold.
 */
#include "platform/stringlist.h"

#include <algorithm>
#include <cctype>

int cwCompareNoCase(const std::string &a, const std::string &b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // std::tolower takes values of unsigned char; a negative char would be undefined
        // behaviour.
        int ca = std::tolower((unsigned char)a[i]), cb = std::tolower((unsigned char)b[i]);
        if (ca != cb)
            return ca - cb;
    }
    // With a common prefix the shorter string comes first: "ab" against "abc" gives -1.
    return (int)a.size() - (int)b.size();
}

int cwFindString(const std::vector<std::string> &items, int start, const char *text, bool exact) {
    if (!text || items.empty())
        return -1;
    int n = (int)items.size();
    std::string want = text;
    // The start item itself is tried last. With 3 items and start 2, first is 3 and the modulus
    // visits 0, 1, 2.
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        const std::string &s = items[(size_t)i];
        bool hit = exact ? cwCompareNoCase(s, want) == 0
                         : s.size() >= want.size() && cwCompareNoCase(s.substr(0, want.size()), want) == 0;
        if (hit)
            return i;
    }
    return -1;
}

int cwInsertPosition(const std::vector<std::string> &items, const std::string &s, bool add, bool sorted,
                     int index) {
    int n = (int)items.size();
    if (add && sorted) {
        // After the equal ones: a string added twice keeps its first place.
        auto it = std::upper_bound(items.begin(), items.end(), s, [](const std::string &a, const std::string &b) {
            return cwCompareNoCase(a, b) < 0;
        });
        return (int)(it - items.begin());
    }
    if (add || index == -1)
        return n;
    if (index < 0 || index > n)
        return -1;
    return index;
}
