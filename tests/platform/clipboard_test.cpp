// The clipboard: CF_TEXT blocks in and out through the toolkit's clipboard,
// line ends, 8-bit codes, and the open/close discipline.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>
#include <string>

#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// Passes text through the clipboard calls and compares it with what Qt's clipboard holds, in both
// directions. put() and get() each run a whole session from open to close, so neither may be
// called while the clipboard is open. The movable block made here goes over to the clipboard with
// SetClipboardData, so callers do not free it.
HGLOBAL textBlock(const char *text, size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)size);
    memcpy(GlobalLock(h), text, size);
    GlobalUnlock(h);
    return h;
}

// The size counts the terminator, which get() expects to find as the block's last byte.
void put(const char *text) {
    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(0u, SetClipboardData(CF_TEXT, textBlock(text, strlen(text) + 1)));
    ASSERT_TRUE(CloseClipboard());
}

// An empty result can mean empty text or no text at all. The string is copied out while the block
// is still locked.
std::string get() {
    std::string out;
    EXPECT_TRUE(OpenClipboard(0));
    HGLOBAL h = GetClipboardData(CF_TEXT);
    if (h) {
        const char *p = static_cast<const char *>(GlobalLock(h));
        out = p;
        // The block ends at its terminator.
        EXPECT_EQ(out.size() + 1, GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
}

TEST(Clipboard, TextGoesRoundAndReachesTheDesktop) {
    struct Case {
        const char *name;
        const char *text;
        QString desktop;  // what other programs see
        const char *back;
    } cases[] = {
        {"plain", "Curvewise", QStringLiteral("Curvewise"), "Curvewise"},
        {"line ends", "one\r\ntwo\rthree", QStringLiteral("one\ntwo\nthree"),
         "one\r\ntwo\r\nthree"},
        {"8-bit codes", "caf\xe9 \x80", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"),
         "caf\xe9 \x80"},
        {"empty", "", QString(), ""},
    };
    // A lone \r counts as a line end and comes back as \r\n. The codes 0xE9 and 0x80 reach the
    // desktop as e-acute and the euro sign.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put(c.text);
        EXPECT_EQ(c.desktop, QGuiApplication::clipboard()->text());
        EXPECT_EQ(std::string(c.back), get());
    }
}

TEST(Clipboard, TextFromOtherProgramsComesInAsCfText) {
    QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ("a\r\nb", get());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(0u, GetClipboardData(CF_TEXT));
    CloseClipboard();
}

TEST(Clipboard, OneOpenerAtATimeAndNothingWithoutOpening) {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    CloseClipboard();
    // Counted just after emptying, so no clipboard block is included; the same state is restored
    // before the final comparison.
    DWORD blocks = cwGlobalBlockCount();
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(EmptyClipboard());
    // Refused blocks still belong to the clipboard, which frees them.
    EXPECT_EQ(0u, SetClipboardData(CF_TEXT, textBlock("x", 2)));
    EXPECT_EQ(0u, GetClipboardData(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(0));
    // A second open is refused even though the same program holds the clipboard.
    EXPECT_FALSE(OpenClipboard(0));
    EXPECT_EQ(0u, SetClipboardData(3, textBlock("x", 2)));  // not text
    // A block without a terminator ends at its size.
    EXPECT_NE(0u, SetClipboardData(CF_TEXT, textBlock("abc", 3)));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ("abc", get());
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(blocks, cwGlobalBlockCount());
}

}  // namespace
