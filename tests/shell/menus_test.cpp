// The menus of the running program: the Font sub-menus built from the font
// manager's faces, a font item restyling the selection, and the enabling and
// check marks each pop-up gets as it opens.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fixedat.h"
#include "core/mained.h"
#include "core/memory.h"
#include "model/docview.h"
#include "model/document.h"
#include "model/element.h"
#include "paths/curve.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "type/attrs.h"
#include "type/caret.h"
#include "type/charrec.h"
#include "type/glvbind.h"
#include "type/text.h"
#include "view/draw.h"
#include "view/toolbox.h"

#include "running_program.h"

namespace {

enum { BAR_EDIT = 1, BAR_VIEW = 2, BAR_ARRANGE = 3, BAR_TYPE = 4 };
enum { TYPE_FONT = 0, TYPE_STYLE = 1, TYPE_SIZE = 2, TYPE_ALIGNMENT = 5, TYPE_TAILORING = 6 };

struct Item {
    UINT id;
    std::string text;
    UINT state;
};

class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        registerCurvewiseResources();
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        HACCEL accel;
        ASSERT_EQ(1, startupCurvewise(0, cwProgramInstance(), &accel, &main_, "", SW_SHOW));
        cwHookPump();
        MainEDLock ed(main_);
        draw_ = ed->hwndDraw;
        toolbox_ = ed->hwndToolbox;
        savedView_ = ed->viewFlags;
    }
    void TearDown() override {
        if (draw_)
            stopCaretBlink(draw_);
        if (main_ && IsWindow(main_)) {
            {
                // The view flags are stored for the next start.
                MainEDLock ed(main_);
                ed->viewFlags = savedView_;
            }
            SendMessage(main_, WM_CLOSE, 0, 0);
        }
        cwHookPump();
        shelltest::unregisterProgramClasses();
        cwHookRecordMessageBoxes(false);
        resetCaretState();
    }

    HMENU bar() { return GetMenu(main_); }
    HMENU type() { return GetSubMenu(bar(), BAR_TYPE); }
    HMENU fontMenu() { return GetSubMenu(type(), TYPE_FONT); }
    // The pop-up menu's own Type menu.
    HMENU popupType() {
        MainEDLock ed(main_);
        return GetSubMenu(GetSubMenu(ed->hPopupMods, 0), 1);
    }

    // What the menu shows once it has opened as the index-th item of its parent.
    std::vector<Item> open(HMENU menu, int index) {
        SendMessage(main_, WM_INITMENUPOPUP, (WPARAM)menu, MAKELPARAM(index, 0));
        std::vector<Item> out;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[64] = {};
            GetMenuString(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
            out.push_back({GetMenuItemID(menu, i), text, GetMenuState(menu, (UINT)i, MF_BYPOSITION)});
        }
        return out;
    }
    static const Item *find(const std::vector<Item> &items, UINT id) {
        for (const Item &i : items)
            if (i.id == id)
                return &i;
        return nullptr;
    }
    static bool checked(const std::vector<Item> &items, UINT id) {
        const Item *i = find(items, id);
        return i && (i->state & MF_CHECKED);
    }
    static bool grey(const std::vector<Item> &items, UINT id) {
        const Item *i = find(items, id);
        return i && (i->state & MF_GRAYED);
    }
    // The ids checked among the items, in menu order.
    static std::vector<UINT> checks(const std::vector<Item> &items) {
        std::vector<UINT> out;
        for (const Item &i : items)
            if (i.state & MF_CHECKED)
                out.push_back(i.id);
        return out;
    }
    static std::vector<std::string> faces(const std::vector<Item> &items) {
        std::vector<std::string> out;
        for (const Item &i : items)
            if (i.id >= FONT_ITEM_FIRST && i.id <= FONT_ITEM_LAST)
                out.push_back(i.text);
        return out;
    }

    void command(UINT id) {
        SendMessage(main_, WM_COMMAND, id, 0);
        cwHookPump();
    }
    int elements() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
    // A selected line element carrying text, all of it selected, with the text tool current.
    void textElement(const char *text) {
        HGLOBAL h = floatalloc(2 * sizeof(cwNode));
        {
            BlockLock<cwNode> nodes(h);
            nodes[0].pt = FPOINT{600 << 16, 780 << 16};
            nodes[1].pt = FPOINT{1000 << 16, 780 << 16};
            createCurve(0, nodes.get(), 2, PATH_LINE);
        }
        ASSERT_EQ(1, createElement(draw_, h, 2, PATH_LINE));
        wChangeTool(toolbox_, textTool);
        ElementsLock lock(draw_);
        cwElement *e = lock.at(lock.count() - 1);
        ASSERT_NE(nullptr, e);
        e->selected = 1;
        for (const char *c = text; *c; ++c)
            ASSERT_EQ(1, addText(draw_, e, (BYTE)*c));
        e->selStart = 0;
        e->selEnd = (int16_t)strlen(text);
        setCurrentAttributes(draw_, e);
    }
    std::vector<std::string> selectionFaces() {
        std::vector<std::string> out;
        ElementsLock lock(draw_);
        cwElement *e = lock.at(lock.count() - 1);
        if (!e)
            return out;
        BlockLock<cwChar> c(e->hChars);
        for (int i = 0; i < e->charCount; ++i)
            out.push_back(c[i].faceName);
        return out;
    }
    void setView(BYTE flags) {
        MainEDLock ed(main_);
        ed->viewFlags = flags;
    }

    HWND main_ = 0, draw_ = 0, toolbox_ = 0;
    BYTE savedView_ = 0;
};

// A face the manager reports available at the regular style, and one listed.
std::string timesAsListed(const std::vector<std::string> &list) {
    for (const std::string &f : list)
        if (strcasecmp(f.c_str(), "Times") == 0 || f == "Nimbus Roman" ||
            f.find("Times") != std::string::npos)
            return f;
    return {};
}

TEST_F(Menus, FontMenuListsTheAvailableFacesSortedInBothMenus) {
    std::vector<Item> items = open(fontMenu(), TYPE_FONT);
    std::vector<std::string> list = faces(items);
    ASSERT_FALSE(list.empty());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(FONT_ITEM_FIRST + i, items[i].id) << "items number from 20481 in order";
        EXPECT_NE(0, glvFontAvailable(list[i].c_str(), 400, 0)) << list[i];
        if (i) {
            EXPECT_LT(strcasecmp(list[i - 1].c_str(), list[i].c_str()), 0) << "sorted, no repeats";
        }
    }
    EXPECT_FALSE(timesAsListed(list).empty()) << "the Times family is offered";
    for (const std::string &f : list)
        EXPECT_NE("Quibblesworth Invented Sans", f);
    EXPECT_EQ(list, faces(open(GetSubMenu(popupType(), TYPE_FONT), TYPE_FONT)))
        << "the pop-up menu offers the same faces";
    MainEDLock ed(main_);
    EXPECT_EQ((int)list.size(), ed->fontCount) << "every face fits a 1-column menu here";
    char backup[32];
    getBackupFont(main_, backup);
    EXPECT_TRUE(glvFontAvailable("TimesNewRomanPS", 400, 0) ? strcmp(backup, "TimesNewRomanPS") == 0
                                                            : list[0] == backup)
        << backup;
}

// How many rows and columns the menu may fill decides how many faces it
// shows and whether "More..." follows them.
TEST_F(Menus, FontMenuSizeAndMoreItemFollowRowsAndColumns) {
    int total;
    {
        MainEDLock ed(main_);
        total = ed->fontCount;
    }
    ASSERT_GE(total, 6) << "the test machine needs a few faces";
    struct Case {
        int rows, columns;
        int shown;
        int breakEvery;  // a new column every this many entries; 0 none
    } cases[] = {
        {3, 1, 2, 0},          // rows * columns - 1
        {0, 0, 1, 0},          // both taken as at least 1, and at least one entry
        {3, 2, 5, 3},          // L = (5 + 1) / 2 + (5 + 1) % 2
        {2, 5, 5, 2},          // columns at most 3: L = 6 / 3 + 0
        {total + 1, 1, total, 0},  // everything fits: no "More..."
    };
    for (const Case &c : cases) {
        {
            MainEDLock ed(main_);
            ed->fontMenuRows = (int16_t)c.rows;
            ed->fontMenuColumns = (int16_t)c.columns;
        }
        SendMessage(main_, WM_FONTCHANGE, 0, 0);
        std::vector<Item> items = open(fontMenu(), TYPE_FONT);
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.columns << " columns");
        EXPECT_EQ(c.shown, (int)faces(items).size());
        EXPECT_EQ(c.shown < total, find(items, FONT_MORE_ITEM) != nullptr);
        for (int i = 0; i < c.shown; ++i)
            EXPECT_EQ(c.breakEvery && i && i % c.breakEvery == 0,
                      (items[i].state & MF_MENUBARBREAK) != 0)
                << "entry " << i;
    }
}

TEST_F(Menus, FontItemGivesTheSelectionItsFaceAndMovesTheCheckMark) {
    textElement("Ab");
    std::vector<std::string> list = faces(open(fontMenu(), TYPE_FONT));
    char current[32];
    getCurrentFont(draw_, current);
    size_t pick = 0;
    while (pick < list.size() && list[pick] == current)
        ++pick;
    ASSERT_LT(pick, list.size());
    command(FONT_ITEM_FIRST + (UINT)pick);
    for (const std::string &f : selectionFaces())
        EXPECT_EQ(list[pick], f);
    EXPECT_EQ(std::vector<UINT>{FONT_ITEM_FIRST + (UINT)pick}, checks(open(fontMenu(), TYPE_FONT)));
    // A font number past the menu's end changes nothing.
    command(FONT_ITEM_FIRST + (UINT)list.size() + 50);
    for (const std::string &f : selectionFaces())
        EXPECT_EQ(list[pick], f);
}

TEST_F(Menus, AFaceDrawnByAStandInChecksTheFamilyThatDrawsIt) {
    // The default face "Times" is no installed family of its own name: the
    // family the font manager draws it with carries the check mark.
    char current[32];
    getCurrentFont(draw_, current);
    ASSERT_STREQ("Times", current);
    char standIn[32] = {};
    ASSERT_EQ(1, glvFaceStandIn("Times", 400, 0, standIn));
    EXPECT_STRNE("Times", standIn) << "the machine maps Times to a family of another name";
    std::vector<Item> items = open(fontMenu(), TYPE_FONT);
    std::vector<UINT> marks = checks(items);
    ASSERT_EQ(1u, marks.size()) << "one face is checked";
    EXPECT_STRCASEEQ(standIn, find(items, marks[0])->text.c_str());
}

TEST_F(Menus, ViewCheckMarksFollowTheViewFlags) {
    struct Case {
        BYTE flags;
    } cases[] = {{0}, {VIEW_TOOLBOX}, {VIEW_RULERS | VIEW_GRID}, {VIEW_SNAP}, {VIEW_DRAFT},
                 {VIEW_TOOLBOX | VIEW_RULERS | VIEW_GRID | VIEW_SNAP | VIEW_DRAFT}};
    const struct {
        UINT id;
        BYTE bit;
    } items[] = {{12293, VIEW_TOOLBOX}, {12294, VIEW_RULERS}, {12295, VIEW_GRID},
                 {12298, VIEW_SNAP},    {12300, VIEW_DRAFT}};
    for (const Case &c : cases) {
        setView(c.flags);
        std::vector<Item> view = open(GetSubMenu(bar(), BAR_VIEW), BAR_VIEW);
        for (const auto &i : items)
            EXPECT_EQ((c.flags & i.bit) != 0, checked(view, i.id))
                << "flags " << (int)c.flags << " item " << i.id;
    }
    // Actual Size is greyed while the drawing is at actual size.
    setDocumentSize(draw_, 0);
    EXPECT_TRUE(grey(open(GetSubMenu(bar(), BAR_VIEW), BAR_VIEW), 12292));
    setDocumentSize(draw_, 1);
    EXPECT_FALSE(grey(open(GetSubMenu(bar(), BAR_VIEW), BAR_VIEW), 12292));
    setDocumentSize(draw_, 0);
}

TEST_F(Menus, EditArrangeAndTypeItemsGreyWhenNothingApplies) {
    ASSERT_EQ(0, elements());
    std::vector<Item> edit = open(GetSubMenu(bar(), BAR_EDIT), BAR_EDIT);
    for (UINT id : {8193u, 8194u, 8195u, 8198u, 8200u})
        EXPECT_TRUE(grey(edit, id)) << id;
    EXPECT_FALSE(grey(edit, 8199)) << "Select All with the selection tool";
    std::vector<Item> arrange = open(GetSubMenu(bar(), BAR_ARRANGE), BAR_ARRANGE);
    for (UINT id = 16385; id <= 16388; ++id)
        EXPECT_TRUE(grey(arrange, id)) << id;
    std::vector<Item> typeItems = open(type(), BAR_TYPE);
    for (UINT id : {25857u, 25858u, 25859u})
        EXPECT_TRUE(grey(typeItems, id)) << id;

    // A selected element with the text tool: cutting text, kerning and the
    // rest apply; duplicating elements does not.
    textElement("Ab");
    edit = open(GetSubMenu(bar(), BAR_EDIT), BAR_EDIT);
    for (UINT id : {8194u, 8195u, 8198u, 8199u})
        EXPECT_FALSE(grey(edit, id)) << id;
    EXPECT_TRUE(grey(edit, 8200));
    typeItems = open(type(), BAR_TYPE);
    for (UINT id : {25857u, 25858u, 25859u})
        EXPECT_FALSE(grey(typeItems, id)) << id;
    EXPECT_TRUE(grey(open(GetSubMenu(bar(), BAR_ARRANGE), BAR_ARRANGE), 16385));

    // The same selection with the selection tool.
    wChangeTool(toolbox_, selectTool);
    edit = open(GetSubMenu(bar(), BAR_EDIT), BAR_EDIT);
    EXPECT_FALSE(grey(edit, 8200));
    EXPECT_FALSE(grey(open(GetSubMenu(bar(), BAR_ARRANGE), BAR_ARRANGE), 16385));
    typeItems = open(type(), BAR_TYPE);
    EXPECT_TRUE(grey(typeItems, 25857));
    EXPECT_FALSE(grey(typeItems, 25859));
}

TEST_F(Menus, TypeCheckMarksFollowTheCurrentAttributes) {
    textElement("Ab");
    HMENU style = GetSubMenu(type(), TYPE_STYLE), align = GetSubMenu(type(), TYPE_ALIGNMENT),
          tailor = GetSubMenu(type(), TYPE_TAILORING), size = GetSubMenu(type(), TYPE_SIZE);
    EXPECT_EQ(std::vector<UINT>{25089}, checks(open(style, TYPE_STYLE)));
    command(25090);
    EXPECT_EQ(std::vector<UINT>{25090}, checks(open(style, TYPE_STYLE))) << "Bold";
    command(25091);
    EXPECT_EQ((std::vector<UINT>{25090, 25091}), checks(open(style, TYPE_STYLE)));

    struct Just {
        UINT command, checkedItem;
    } just[] = {{25602, 25602}, {25603, 25603}, {25604, 25604}, {25601, 25601}};
    for (const Just &j : just) {
        command(j.command);
        EXPECT_EQ(std::vector<UINT>{j.checkedItem}, checks(open(align, TYPE_ALIGNMENT)))
            << j.command;
    }

    // Each step is a command on what the previous ones left.
    struct Tail {
        UINT command;
        std::vector<UINT> marks;
    } tail[] = {
        {26116, {26116}},         // Normal (new elements start conformed to the top)
        {26113, {26113}},         // Conform to Top
        {26369, {26113, 26369}},  // Stretch to Fit kept beside it
        {26113, {26369}},         // Top again: normal tailoring, still stretched
        {26114, {26114, 26369}},  // Conform to Sides
        {26115, {26115, 26369}},  // Skew
        {26116, {26116}},         // Normal clears Stretch to Fit too
    };
    EXPECT_EQ(std::vector<UINT>{26113}, checks(open(tailor, TYPE_TAILORING)))
        << "element flags 0 read as conform to top";
    for (const Tail &t : tail) {
        command(t.command);
        EXPECT_EQ(t.marks, checks(open(tailor, TYPE_TAILORING))) << t.command;
    }

    command(25354);  // 48
    EXPECT_EQ(std::vector<UINT>{25354}, checks(open(size, TYPE_SIZE)));
    changedSize(draw_, 36);
    EXPECT_EQ(std::vector<UINT>{25358}, checks(open(size, TYPE_SIZE))) << "Other...";
}

// The pop-up menu's sub-menus get their marks only while it is the one shown.
TEST_F(Menus, PopupMenuSubMenusOnlyWhileThePopupIsServed) {
    textElement("Ab");
    command(25090);
    HMENU style = GetSubMenu(popupType(), TYPE_STYLE);
    setView(savedView_ & (BYTE)~VIEW_POPUP_MENU);
    EXPECT_TRUE(checks(open(style, TYPE_STYLE)).empty());
    setView(savedView_ | VIEW_POPUP_MENU);
    EXPECT_EQ(std::vector<UINT>{25090}, checks(open(style, TYPE_STYLE)));
    std::vector<Item> typeItems = open(popupType(), 1);
    wChangeTool(toolbox_, selectTool);
    typeItems = open(popupType(), 1);
    EXPECT_FALSE(grey(typeItems, 25857)) << "the pop-up's Kerning is never greyed";
    setView(savedView_);
}


// A face name of 32 characters or more cannot be a font name: it gets no
// item, and the items after it still give the faces they show.
TEST_F(Menus, AFaceTooLongForTheMenuIsLeftOutAndLaterItemsKeepTheirFaces) {
    HWND list;
    {
        MainEDLock ed(main_);
        list = ed->hwndFontList;
    }
    const std::string longFace = "!" + std::string(39, 'A');  // sorts before every real face
    ASSERT_LE(0, SendMessage(list, LB_ADDSTRING, 0, (LPARAM)longFace.c_str()));
    fillFontMenus(main_);
    std::vector<Item> items = open(fontMenu(), TYPE_FONT);
    ASSERT_GE(items.size(), 2u);
    for (size_t i = 0; i < items.size() && items[i].id != FONT_MORE_ITEM; ++i) {
        EXPECT_EQ(FONT_ITEM_FIRST + (UINT)i, items[i].id) << items[i].text;
        EXPECT_NE(longFace, items[i].text);
    }
    textElement("Ab");
    command(items[1].id);
    for (const std::string &f : selectionFaces())
        EXPECT_EQ(items[1].text, f);
}

TEST_F(Menus, CopyWithTheTextToolAndNoElementSelectedAnswersOne) {
    textElement("Ab");
    {
        ElementsLock lock(draw_);
        for (int i = 0; i < lock.count(); ++i)
            lock.at(i)->selected = 0;
    }
    ASSERT_EQ(textTool, nWhatTool(toolbox_));
    EXPECT_EQ(1, doEdit(main_, 8195));
}

}  // namespace
