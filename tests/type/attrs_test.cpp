// The defaults of new text, the ascent and descent of a face at a size, and
// the current attributes taken from the caret position.
#include <gtest/gtest.h>

#include <string>

#include "char_fixture.h"
#include "type/attrs.h"

namespace {

using namespace chartest;

class Attrs : public CharTest {};

TEST_F(Attrs, DefaultsFillOnlyTheFontFields) {
    {
        MainEDLock ed(main_);
        ed->defaultWeight = 700;
        ed->defaultItalic = 1;
        ed->defaultStyleBits = 2;
        ed->defaultSize = 30;
        // A full 32-byte name without a terminator must not run on.
        memset(ed->defaultFaceName, 'N', sizeof ed->defaultFaceName);
    }
    cwChar c = makeChar('q');
    c.kern = fx(3);
    c.color[0] = 55;
    getTextDefaults(draw_, &c);
    EXPECT_EQ(700, c.weight);
    EXPECT_EQ(1, c.italic);
    EXPECT_EQ(2, c.styleBits);
    EXPECT_EQ(30, c.size);
    EXPECT_EQ(std::string(31, 'N'), c.faceName);
    EXPECT_EQ('q', c.code);
    EXPECT_EQ(fx(3), c.kern);
    EXPECT_EQ(55, c.color[0]);

    // No MainED behind the window: the record is left alone.
    cwChar untouched = makeChar('q');
    getTextDefaults(0, &untouched);
    EXPECT_EQ(48, untouched.size);
}

TEST_F(Attrs, AscentAndDescentComeFromTheFace) {
    cwChar times = makeChar(0, 48, "Times");
    int ascent = getFontSize(draw_, &times), descent = getFontDescent(draw_, &times);
    EXPECT_EQ(1, times.faceAvailable);
    // A Latin face: most of the em above the baseline, a little below.
    EXPECT_GT(ascent, 30);
    EXPECT_LE(ascent, 60);
    EXPECT_GT(descent, 5);
    EXPECT_LT(descent, 24);
    cwChar big = makeChar(0, 96, "Times");
    EXPECT_NEAR(2 * ascent, getFontSize(draw_, &big), 2);
    EXPECT_NEAR(2 * descent, getFontDescent(draw_, &big), 2);

    // A face the manager lacks is flagged and measured in the backup face.
    setCharBackupFace("Times");
    cwChar missing = makeChar(0, 48, "NoSuchFaceAnywhere");
    EXPECT_EQ(ascent, getFontSize(draw_, &missing));
    EXPECT_EQ(0, missing.faceAvailable);
    EXPECT_STREQ("NoSuchFaceAnywhere", missing.faceName);
    setCharBackupFace("");
}

TEST_F(Attrs, CurrentAttributesFollowTheCaret) {
    cwElement *e = line(100, 100, 500, 100);
    setText(e, "abcd", 24);
    {
        BlockLock<cwChar> c(e->hChars);
        for (int i = 0; i < 4; ++i) {
            c[i].size = (int16_t)(10 + i);  // the size names the character
            c[i].kern = fx(i + 1);
        }
        c[1].weight = 700;
        strcpy(c[1].faceName, "Helvetica");
    }
    {
        MainEDLock ed(main_);
        ed->defaultSize = 77;
        ed->defaultColor[1] = 33;
    }
    struct Case {
        const char *name;
        int selStart, selEnd;
        int size;  // whose attributes: 77 the defaults
        double kern;
    } cases[] = {
        {"caret at 0: the defaults", 0, 0, 77, 0},
        {"caret after b: b's look, c's kern", 2, 2, 11, 3},
        {"caret at the end: d's look, no kern", 4, 4, 13, 0},
        {"one character selected: it, and its kern", 1, 2, 11, 2},
        {"a selection: its first, the kern of the gap after it", 1, 3, 11, 3},
        {"everything: a's look, b's kern", 0, 4, 10, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        e->selStart = (int16_t)c.selStart;
        e->selEnd = (int16_t)c.selEnd;
        memset(&currentChar, 0x55, sizeof currentChar);
        setCurrentAttributes(draw_, e);
        EXPECT_EQ(c.size, currentChar.size);
        EXPECT_EQ(fx(c.kern), currentChar.kern);
        if (c.size == 77) {
            EXPECT_EQ(1, currentChar.faceAvailable);
            EXPECT_EQ(33, currentChar.color[1]);
            EXPECT_STREQ("Times", currentChar.faceName);
        } else if (c.size == 11) {
            EXPECT_EQ(700, currentChar.weight);
            EXPECT_STREQ("Helvetica", currentChar.faceName);
        }
    }
    // No element at all: the defaults.
    setCurrentAttributes(draw_, nullptr);
    EXPECT_EQ(77, currentChar.size);
    EXPECT_EQ(0, currentChar.kern);
}

TEST_F(Attrs, WithoutTheTextToolTheDefaultsSpeak) {
    // There is no toolbox here, so no text tool: whatever currentChar holds,
    // the menus see MainED's defaults.
    currentChar = makeChar(0, 12, "Helvetica");
    currentChar.weight = 700;
    {
        MainEDLock ed(main_);
        ed->defaultSize = 60;
        ed->defaultJustification = JUST_CENTER;
        ed->defaultElementFlags = WARP_SKEW;
    }
    char face[32];
    getCurrentFont(draw_, face);
    EXPECT_STREQ("Times", face);
    EXPECT_EQ(60, getCurrentSize(draw_));
    int weight = 0, italic = 1, bits = 1;
    getCurrentStyle(draw_, &weight, &italic, &bits);
    EXPECT_EQ(400, weight);
    EXPECT_EQ(0, italic);
    EXPECT_EQ(0, bits);
    EXPECT_EQ(JUST_CENTER, getCurrentJustification(draw_));
    EXPECT_EQ(WARP_SKEW, getCurrentElementFlags(draw_));
    EXPECT_EQ(0.0, getCurrentKerning(draw_));
}

}  // namespace
