// Menus: our item lists are the truth; QMenu / QMenuBar actions are rebuilt
// from them after every change. Choosing an item posts WM_COMMAND(id, 0) to
// the owner, with the key state of that moment; opening sends WM_INITMENU
// (bar) and WM_INITMENUPOPUP; hovering sends WM_MENUSELECT.
//
// WM_MENUSELECT carries the item's command (the pop-up's handle for a pop-up)
// in wParam and the item's MF_ flags in LOWORD(lParam); flags 0xFFFF with
// wParam 0 say that the menu closed.
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QWidgetAction>

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/internal.h"
#include "platform/resource.h"
#include "platform/window_internal.h"

namespace {

// makeItem masks each item's flags with this set, so bits that only steer a call, such as
// MF_BYPOSITION passed to InsertMenu or ModifyMenu, are not stored and do not come back from
// GetMenuState.
const UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP |
                        MF_OWNERDRAW | MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK;

// One entry of a menu. A pop-up item uses sub and leaves id at 0; other items use id and leave sub
// null. Items live by value in a vector, so a reference to one does not survive an insertion or
// removal in the same menu.
struct Item {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    HMENU sub = nullptr;
    // The caller's value for an owner-drawn item, passed back as the item data of WM_MEASUREITEM
    // and WM_DRAWITEM.
    uintptr_t data = 0;
    // Both picture handles are only borrowed: no code here deletes them, neither on replacement
    // nor when the menu goes.
    HBITMAP unchecked = nullptr;
    HBITMAP checked = nullptr;
};

// Owner-drawn pictures are shown as item icons at their measured height.
class CWMenuStyle : public QProxyStyle {
public:
    // One style object serves every owner-drawn menu, and ownerDrawnIcon only raises this value,
    // so the largest picture met so far sets the icon size for all of them.
    int iconSize = 16;
    int pixelMetric(PixelMetric m, const QStyleOption *o, const QWidget *w) const override {
        if (m == PM_SmallIconSize)
            return iconSize;
        return QProxyStyle::pixelMetric(m, o, w);
    }
};

}  // namespace

// An HMENU is a pointer to this struct. Entry points test a handle with live() before following
// it. The QMenu is made on demand by ensureQMenu; a menu used as a bar needs none, because its
// items go straight into the window's QMenuBar.
struct CWMenu {
    bool popup = false;
    std::vector<Item> items;
    QMenu *qmenu = nullptr;
    // Set when a window's bar is filled from this menu. It may lag behind a later SetMenu or the
    // end of the window, so readers confirm it with cwWindow and GetMenu before relying on it.
    HWND attachedTo = nullptr;
};

namespace {

struct Menus {
    // Holds each menu from newMenu until destroyMenu. Testing a handle here compares pointers and
    // never reads through them, so a handle whose menu is gone can be asked about.
    std::set<CWMenu *> live;
    HWND trackOwner = nullptr;  // owner of the pop-up being tracked
    // Raised by onShow and lowered by onHide. Reaching 1 marks the first pop-up of a session, the
    // moment for WM_INITMENU; falling back to 0 marks the close that the owner is told about.
    int open = 0;               // pop-ups showing
    CWMenuStyle *ownerDrawStyle = nullptr;
};

// Allocated once and not deleted, so menus can still be destroyed while static destructors run.
Menus &mn() {
    static Menus *m = new Menus;
    return *m;
}

bool live(HMENU m) { return m && mn().live.count(m); }

// Either flag is enough: grayed and disabled items look the same and neither can be chosen.
bool greyed(UINT flags) { return (flags & (MF_GRAYED | MF_DISABLED)) != 0; }

// Menus keep no link to their parent, so this scans every item of every live menu. If a pop-up is
// listed in several menus, the first one met in the set's order is the answer. The index is
// written only on success.
CWMenu *parentOf(HMENU m, int *index) {
    for (CWMenu *p : mn().live)
        for (size_t i = 0; i < p->items.size(); ++i)
            if ((p->items[i].flags & MF_POPUP) && p->items[i].sub == m) {
                if (index)
                    *index = (int)i;
                return p;
            }
    return nullptr;
}

HMENU rootOf(HMENU m) {
    // The bound ends the climb when menus contain each other in a ring. A menu with no parent is
    // its own root.
    for (int guard = 0; guard < 64; ++guard) {
        CWMenu *p = parentOf(m, nullptr);
        if (!p)
            break;
        m = p;
    }
    return m;
}

// Decides which window hears about a menu. A root still installed on its window's bar answers with
// that window; otherwise the owner given to TrackPopupMenu is used. Null means that nobody is
// told, and callers must allow for it.
HWND ownerOf(HMENU m) {
    HMENU root = rootOf(m);
    if (cwWindow(root->attachedTo) && GetMenu(root->attachedTo) == root)
        return root->attachedTo;
    return cwWindow(mn().trackOwner) ? mn().trackOwner : nullptr;
}

// Finds an item by position or (searching pop-ups too) by command.
bool findItem(HMENU m, UINT item, UINT flags, HMENU *where, int *index, int depth = 0) {
    // The depth limit ends the recursion when pop-ups contain each other. The outputs are written
    // only when the answer is true.
    if (!live(m) || depth > 32)
        return false;
    // A position counts within m alone; pop-ups are not entered.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return false;
        *where = m;
        *index = (int)item;
        return true;
    }
    // Depth first in list order, so the first match wins: with a pop-up holding command 10 placed
    // before a plain item 10, the one inside the pop-up is found. Pop-up items and separators
    // themselves do not match a command.
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item &it = m->items[i];
        if (it.flags & MF_POPUP) {
            if (findItem(it.sub, item, flags, where, index, depth + 1))
                return true;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            *where = m;
            *index = (int)i;
            return true;
        }
    }
    return false;
}

// A leading "\b" asks for the item at the right end of the bar; the bar keeps
// its items in order, so the mark is only dropped from the text.
QString itemText(const Item &it) {
    const char *t = it.text.c_str();
    if (*t == '\b')
        ++t;
    return cwDecodeText(t);
}

// The pixels are copied into the pixmap, so the icon does not depend on the bitmap afterwards. A
// null handle, or one without an image, gives an empty icon.
QIcon bitmapIcon(HBITMAP bm) {
    QImage *img = bm ? cwBitmapImage(bm) : nullptr;
    return img ? QIcon(QPixmap::fromImage(*img)) : QIcon();
}

QColor menuColor();

// WM_MEASUREITEM then WM_DRAWITEM into a picture of the measured size.
QIcon ownerDrawnIcon(HWND owner, HMENU m, const Item &it) {
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, 0, it.data};
    SendMessage(owner, WM_MEASUREITEM, 0, (LPARAM)&mis);
    // An owner that leaves the zero sizes untouched gets a 1 by 1 picture, which keeps the QImage
    // valid. The upper limits bound the memory: an answer of 3000 by 20 becomes 1024 by 20.
    int w = std::clamp((int)mis.itemWidth, 1, 1024), h = std::clamp((int)mis.itemHeight, 1, 512);
    QImage img(w, h, QImage::Format_RGB32);
    // Whatever the owner leaves unpainted shows the menu's background instead of uninitialised
    // pixels.
    img.fill(menuColor());
    HDC dc = cwCreateImageDC(&img, nullptr);
    if (!dc)
        return QIcon();
    UINT state = 0;
    if (it.flags & MF_CHECKED)
        state |= ODS_CHECKED;
    if (greyed(it.flags))
        state |= ODS_GRAYED;
    DRAWITEMSTRUCT dis{ODT_MENU, 0, it.id, ODA_DRAWENTIRE, state, (HWND)m, dc, RECT{0, 0, w, h},
                       it.data};
    SendMessage(owner, WM_DRAWITEM, 0, (LPARAM)&dis);
    DeleteDC(dc);
    Menus &s = mn();
    if (!s.ownerDrawStyle) {
        s.ownerDrawStyle = new CWMenuStyle;
        s.ownerDrawStyle->setParent(qApp);
    }
    // Icons are sized by a square metric, so the longer side counts. Starting from 16, a picture
    // of 40 by 24 raises it to 40, and a later one of 20 by 20 leaves it there.
    s.ownerDrawStyle->iconSize = std::max(s.ownerDrawStyle->iconSize, std::max(w, h));
    if (m->qmenu)
        m->qmenu->setStyle(s.ownerDrawStyle);
    return QIcon(QPixmap::fromImage(img));
}

// Declared early because rebuild and attachPopup call each other, one pair of calls for each level
// of nested pop-ups.
void rebuild(HMENU m, int depth = 0);
void ensureQMenu(HMENU m);

QColor menuColor() {
    return QApplication::instance() ? QApplication::palette().color(QPalette::Window)
                                    : QColor(Qt::white);
}

UINT drawState(const Item &it, bool selected) {
    UINT state = 0;
    if (it.flags & MF_CHECKED)
        state |= ODS_CHECKED;
    if (greyed(it.flags))
        state |= ODS_GRAYED;
    if (selected)
        state |= ODS_SELECTED;
    return state;
}

// WM_DRAWITEM into an item's picture.
void sendDrawItem(HWND owner, HMENU m, const Item &it, QImage *img, UINT action, bool selected) {
    // Drawing goes over the picture as it stands, without clearing it, so for ODA_SELECT the owner
    // finds its earlier drawing and may change just what the selection affects.
    HDC dc = cwCreateImageDC(img, nullptr);
    if (!dc)
        return;
    DRAWITEMSTRUCT dis{ODT_MENU, 0, it.id, action, drawState(it, selected), (HWND)m, dc,
                       RECT{0, 0, img->width(), img->height()}, it.data};
    SendMessage(owner, WM_DRAWITEM, 0, (LPARAM)&dis);
    DeleteDC(dc);
}

// One flagged item is enough to move the whole menu into a CWMenuGrid. A flag on the first item
// counts here too, although layOut starts no new column for it.
bool hasColumnBreaks(HMENU m) {
    for (const Item &it : m->items)
        if (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK))
            return true;
    return false;
}

// A menu whose items start new columns (MF_MENUBREAK, MF_MENUBARBREAK with its
// dividing line) is laid out here in columns: the toolkit's menus know only
// one. Owner-drawn items are pictures the owner draws on WM_DRAWITEM, drawn
// again with ODA_SELECT whenever the selection moves on or off them.
class CWMenuGrid : public QWidget {
public:
    // The menu must be live here, as layOut reads its items at once. The cells describe the items
    // of that moment; after a change rebuild makes a new grid rather than updating this one. Mouse
    // tracking is needed to follow the pointer with no button held.
    CWMenuGrid(HMENU menu, QWidget *parent) : QWidget(parent), m(menu) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        layOut();
    }
    QSize sizeHint() const override { return total; }
    QSize minimumSizeHint() const override { return total; }

protected:
    void paintEvent(QPaintEvent *) override {
        // The widget can outlive its menu, because destroyMenu leaves the QMenu that holds it to
        // deleteLater.
        if (!live(m))
            return;
        QPainter p(this);
        p.fillRect(rect(), menuColor());
        const QPalette &pal = palette();
        for (int c = 0; c < (int)cells.size(); ++c) {
            const Cell &cell = cells[(size_t)c];
            // The list may have become shorter since layOut, so the stored index is checked again
            // before use.
            if ((size_t)cell.item >= m->items.size())
                continue;
            const Item &it = m->items[(size_t)cell.item];
            // The line falls inside the 7 pixel gap that layOut leaves before such a column: after
            // a column ending at 100 the next starts at 107 and the line is drawn at 104.
            if (cell.divider)
                p.fillRect(QRect(cell.rect.left() - 3, 2, 1, total.height() - 4),
                           pal.color(QPalette::Mid));
            if (it.flags & MF_SEPARATOR) {
                p.fillRect(QRect(cell.rect.left() + 2, cell.rect.center().y(), cell.rect.width() - 4, 1),
                           pal.color(QPalette::Mid));
                continue;
            }
            // No highlight, check mark or text is added to an owner-drawn picture; its selected
            // look comes from redrawPicture.
            if (!cell.picture.isNull()) {
                p.drawImage(cell.rect.topLeft(), cell.picture);
                continue;
            }
            // The selection may rest on a greyed item, but it is not highlighted there.
            bool hot = c == hover && !greyed(it.flags);
            if (hot)
                p.fillRect(cell.rect, pal.color(QPalette::Highlight));
            p.setPen(greyed(it.flags) ? pal.color(QPalette::Disabled, QPalette::Text)
                     : hot            ? pal.color(QPalette::HighlightedText)
                                      : pal.color(QPalette::Text));
            QRect r = cell.rect.adjusted(checkWidth, 0, -6, 0);
            if (it.flags & MF_CHECKED) {
                QRect box(cell.rect.left() + 4, cell.rect.center().y() - 4, 9, 8);
                p.setRenderHint(QPainter::Antialiasing, true);
                QPen pen(p.pen().color(), 1.6);
                p.setPen(pen);
                p.drawPolyline(QPolygonF({QPointF(box.left(), box.top() + 4),
                                          QPointF(box.left() + 3, box.bottom()),
                                          QPointF(box.right(), box.top())}));
                p.setRenderHint(QPainter::Antialiasing, false);
            }
            QString text = itemText(it);
            // Text after a tab, usually the shortcut key, is set at the right edge: "Open\tCtrl+O"
            // is drawn in two parts. Without a tab the index is -1, and QString::left(-1) gives
            // the whole string.
            int tab = text.indexOf('\t');
            p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text.left(tab));
            if (tab >= 0)
                p.drawText(r, Qt::AlignVCenter | Qt::AlignRight, text.mid(tab + 1));
        }
    }
    void mouseMoveEvent(QMouseEvent *e) override { setHover(cellAt(e->position().toPoint()), true); }
    void leaveEvent(QEvent *) override { setHover(-1, true); }
    // Taken here, so that the menu itself does not treat it as a click beside
    // its items and the release comes back to this widget.
    void mousePressEvent(QMouseEvent *e) override {
        setHover(cellAt(e->position().toPoint()), true);
        e->accept();
    }
    // The item under the pointer at release counts, not the one pressed, so dragging from one item
    // to another chooses the second. A release beside the selectable cells leaves the menu open.
    void mouseReleaseEvent(QMouseEvent *e) override {
        int c = cellAt(e->position().toPoint());
        if (c >= 0)
            activate(c);
    }
    void keyPressEvent(QKeyEvent *e) override {
        switch (e->key()) {
        case Qt::Key_Down: step(+1); return;
        case Qt::Key_Up: step(-1); return;
        case Qt::Key_Right:
        case Qt::Key_Left: {
            int to = across(e->key() == Qt::Key_Right ? +1 : -1);
            if (to < 0)
                break;  // past the last column: the menu bar moves on
            setHover(to, false);
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (hover >= 0)
                activate(hover);
            return;
        default:
            break;
        }
        // Keys not used here, Esc among them, are left unaccepted so that they travel on to the
        // QMenu around this widget.
        e->ignore();
    }
    void showEvent(QShowEvent *) override {
        // Each opening starts with nothing selected. Setting the field directly, not through
        // setHover, sends the owner no message. The focus is taken so that the arrow keys reach
        // keyPressEvent.
        hover = -1;
        setFocus(Qt::PopupFocusReason);
    }

private:
    struct Cell {
        // An index into the menu's item list rather than a pointer, since the vector may move its
        // elements.
        int item = -1;
        int column = 0;
        QRect rect;
        bool divider = false;
        QImage picture;  // owner-drawn items
    };

    // Greyed items and pop-ups pass, because the selection may stand on them; activate is where
    // they are refused.
    bool selectable(int c) const {
        if (c < 0 || c >= (int)cells.size() || !live(m))
            return false;
        const Item &it = m->items[(size_t)cells[(size_t)c].item];
        return !(it.flags & MF_SEPARATOR);
    }

    int cellAt(QPoint pt) const {
        for (int c = 0; c < (int)cells.size(); ++c)
            if (cells[(size_t)c].rect.contains(pt) && selectable(c))
                return c;
        return -1;
    }

    void step(int dir) {
        int n = (int)cells.size();
        // Tries each cell once, wrapping at the ends. With 5 cells, Down from 4 goes to 5 % 5 = 0;
        // Up from 0 gives -1, and adding n before the second remainder turns it into 4. With no
        // selection Down begins at the first cell and Up at the last. If only separators exist,
        // nothing happens.
        for (int k = 1; k <= n; ++k) {
            int c = hover < 0 ? (dir > 0 ? k - 1 : n - k) : ((hover + dir * k) % n + n) % n;
            if (selectable(c)) {
                setHover(c, false);
                return;
            }
        }
    }

    // The cell beside the selection in the next column, at the nearest height.
    int across(int dir) {
        // Answers -1 when nothing is selected or no selectable cell lies in that column, which
        // makes keyPressEvent pass the key on.
        if (hover < 0)
            return -1;
        const Cell &from = cells[(size_t)hover];
        int best = -1, bestGap = 1 << 30;
        for (int c = 0; c < (int)cells.size(); ++c)
            if (cells[(size_t)c].column == from.column + dir && selectable(c)) {
                int gap = std::abs(cells[(size_t)c].rect.center().y() - from.rect.center().y());
                // With the selection centred at height 30, a cell centred at 31 beats one at 10.
                // On a tie the earlier cell stays.
                if (gap < bestGap)
                    best = c, bestGap = gap;
            }
        return best;
    }

    // Needed for owner-drawn cells only; other cells get their highlight in paintEvent from hover.
    void redrawPicture(int c, bool selected) {
        if (c < 0 || c >= (int)cells.size() || cells[(size_t)c].picture.isNull() || !live(m))
            return;
        HWND owner = ownerOf(m);
        if (owner)
            sendDrawItem(owner, m, m->items[(size_t)cells[(size_t)c].item], &cells[(size_t)c].picture,
                         ODA_SELECT, selected);
    }

    void setHover(int c, bool byMouse) {
        if (c == hover)
            return;
        CWHandlerScope scope;
        // The old item is drawn unselected before the new one is drawn selected, so an owner that
        // tracks the selection never sees two selected at once. The status message comes after
        // both.
        redrawPicture(hover, false);
        hover = c;
        redrawPicture(hover, true);
        update();
        // Asked again after the drawing messages, because the owner's handlers may have destroyed
        // the menu. Moving off all items sends no WM_MENUSELECT.
        HWND owner = live(m) ? ownerOf(m) : nullptr;
        if (owner && c >= 0) {
            const Item &it = m->items[(size_t)cells[(size_t)c].item];
            UINT flags = (it.flags & ~MF_POPUP) | (byMouse ? (UINT)MF_MOUSESELECT : 0u);
            SendMessage(owner, WM_MENUSELECT, it.id, MAKELPARAM((int)(flags & 0xFFFF), 0));
        }
    }

    void activate(int c) {
        if (!selectable(c))
            return;
        const Item &it = m->items[(size_t)cells[(size_t)c].item];
        if (greyed(it.flags) || (it.flags & MF_POPUP))
            return;
        // The command and its owner are taken before the menus close: closing runs the owner's
        // code, which may change or destroy this menu and leave the item reference dangling.
        UINT id = it.id;
        HWND owner = ownerOf(m);
        // As a chosen item does: every open menu closes, then the command comes.
        for (int guard = 0; guard < 16; ++guard) {
            // Nested pop-ups close one by one from the innermost. The loop's bound keeps a pop-up
            // that will not close from holding the program here.
            QWidget *popup = QApplication::activePopupWidget();
            if (!popup)
                break;
            popup->close();
        }
        if (owner)
            cwPostMenuCommand(owner, id);
    }

    // Stacks items downwards and starts a new column at each break. For columns 80 and 100 wide,
    // the second starts at x = 80, or at 87 with a dividing line, and the total is 180 or 187. The
    // height is that of the tallest column.
    void layOut() {
        cells.clear();
        QFontMetrics fm(font());
        HWND owner = ownerOf(m);
        const int rowHeight = std::max(fm.height() + 8, 20);
        checkWidth = std::max(20, (int)LOWORD(GetMenuCheckMarkDimensions()) + 6);
        int column = 0, x = 0, y = 0, columnWidth = 0, height = 0;
        std::vector<size_t> inColumn;
        // A column's width is known only after its last item, so its cells are widened here, when
        // the column ends.
        auto closeColumn = [&] {
            for (size_t c : inColumn)
                cells[c].rect.setWidth(columnWidth);
            x += columnWidth;
            height = std::max(height, y);
            inColumn.clear();
            columnWidth = 0;
            y = 0;
        };
        for (size_t i = 0; i < m->items.size(); ++i) {
            const Item &it = m->items[i];
            Cell cell;
            cell.item = (int)i;
            // A break on the first item is ignored, since it would leave an empty column in front.
            if (i > 0 && (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
                closeColumn();
                column++;
                if (it.flags & MF_MENUBARBREAK) {
                    x += 7;
                    cell.divider = true;
                }
            }
            cell.column = column;
            int w = 0, h = rowHeight;
            if (it.flags & MF_SEPARATOR) {
                h = 7;
            } else if ((it.flags & MF_OWNERDRAW) && owner) {
                MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, 0, it.data};
                SendMessage(owner, WM_MEASUREITEM, 0, (LPARAM)&mis);
                w = std::clamp((int)mis.itemWidth, 1, 1024);
                h = std::clamp((int)mis.itemHeight, 1, 512);
                cell.picture = QImage(w, h, QImage::Format_RGB32);
                cell.picture.fill(menuColor());
                sendDrawItem(owner, m, it, &cell.picture, ODA_DRAWENTIRE, false);
            } else {
                QString text = itemText(it);
                // The mnemonic marks are removed before measuring because they are not drawn as
                // characters.
                w = checkWidth + fm.horizontalAdvance(QString(text).remove('&')) + 24;
            }
            cell.rect = QRect(x, y, w, h);
            y += h;
            columnWidth = std::max(columnWidth, w);
            inColumn.push_back(cells.size());
            cells.push_back(std::move(cell));
        }
        closeColumn();
        // Owner-drawn pictures keep their measured width.
        for (Cell &c : cells)
            if (!c.picture.isNull())
                c.rect.setWidth(c.picture.width());
        // An empty menu still gets a size of 1 by 1, never an empty one.
        total = QSize(std::max(x, 1), std::max(height, 1));
    }

    HMENU m;
    std::vector<Cell> cells;
    QSize total;
    int hover = -1;
    int checkWidth = 20;
};

// Builds the toolkit action for a plain command. An owner-drawn item is shown as an icon without
// text, an item with a bitmap for its present check state as icon and text, and any other as text
// with an optional check mark.
QAction *commandAction(HMENU m, size_t i, QObject *parent) {
    const Item &it = m->items[i];
    auto *a = new QAction(parent);
    UINT id = it.id;
    // Leads from the action back to its item for onHover and cwHookClickMenuItem. It stays right
    // because a change to the list rebuilds the actions.
    a->setProperty("cwItem", (int)i);
    a->setEnabled(!greyed(it.flags));
    bool checked = (it.flags & MF_CHECKED) != 0;
    HBITMAP pic = checked ? it.checked : it.unchecked;
    if (it.flags & MF_OWNERDRAW) {
        HWND owner = ownerOf(m);
        if (owner)
            a->setIcon(ownerDrawnIcon(owner, m, it));
    } else if (pic) {
        a->setIcon(bitmapIcon(pic));
        a->setText(itemText(it));
    } else {
        a->setText(itemText(it));
        // Only checked items are checkable: unchecked ones show no box at all.
        a->setCheckable(checked);
        a->setChecked(checked);
    }
    // Captures the command by value, as the item may have moved or gone by the time of the click.
    // The handle is tested and the owner looked up only then, so a menu moved to another window
    // reports to the new one.
    QObject::connect(a, &QAction::triggered, a, [m, id] {
        if (!live(m))
            return;
        if (HWND owner = ownerOf(m))
            cwPostMenuCommand(owner, id);
    });
    return a;
}

void attachPopup(HMENU m, size_t i, QWidget *into, int depth) {
    const Item &it = m->items[i];
    // An item whose pop-up has been destroyed gets no entry at all.
    if (!live(it.sub))
        return;
    ensureQMenu(it.sub);
    // The whole tree below is filled here, with the depth passed along so that rebuild can stop at
    // its limit.
    rebuild(it.sub, depth + 1);
    // The title is also the text of the QMenu's own action, which is what the parent menu or bar
    // displays.
    it.sub->qmenu->setTitle(itemText(it));
    QAction *a = it.sub->qmenu->menuAction();
    a->setEnabled(!greyed(it.flags));
    into->addAction(a);
}

void rebuild(HMENU m, int depth) {
    // A menu without a QMenu has nothing to refresh yet; attachPopup or TrackPopupMenu makes one
    // when it is needed. The depth limit ends the recursion for pop-ups that contain each other.
    if (!live(m) || !m->qmenu || depth > 32)
        return;
    QMenu *q = m->qmenu;
    q->clear();
    // The whole column layout becomes the single entry of the QMenu, so none of its items has an
    // action of its own.
    if (hasColumnBreaks(m)) {
        auto *grid = new QWidgetAction(q);
        grid->setDefaultWidget(new CWMenuGrid(m, q));
        q->addAction(grid);
        return;
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item &it = m->items[i];
        if (it.flags & MF_SEPARATOR)
            q->addSeparator();
        else if (it.flags & MF_POPUP)
            attachPopup(m, i, q, depth);
        else
            q->addAction(commandAction(m, i, q));
    }
}

void onShow(HMENU m) {
    CWHandlerScope scope;
    if (!live(m))
        return;
    Menus &s = mn();
    HWND owner = ownerOf(m);
    // Counted before the owner is checked, so that the matching onHide finds the opening on record
    // even when nobody was told of it.
    s.open++;
    if (!owner)
        return;
    int index = 0;
    CWMenu *parent = parentOf(m, &index);
    // WM_INITMENU goes out once per session, for the first pop-up opened directly from a bar made
    // by CreateMenu. A menu shown by TrackPopupMenu has no such parent and skips it.
    if (s.open == 1 && parent && parent == rootOf(m) && !parent->popup)
        SendMessage(owner, WM_INITMENU, (WPARAM)parent, 0);
    SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)m, MAKELPARAM(index, 0));
    // Comes after the messages so that items the owner checked, greyed or added in answer are
    // shown in this opening. rebuild tests the handle itself, in case the owner destroyed the menu
    // instead.
    rebuild(m);
}

// A menu of the bar closed with Esc leaves the bar holding the keyboard
// (Qt's keyboard mode) until a second Esc; the keyboard goes back at once to
// the window that had it. Run after the closing key has been handled, when
// the bar has taken the focus.
void giveKeysBack(HWND owner) {
    CWWindow *top = cwWindow(cwTopLevelOf(owner));
    if (!top || !top->menuBar)
        return;
    // The bar may be deleted before the timer fires, and the guarded pointer then reads as null.
    QPointer<QMenuBar> bar = top->menuBar;
    QTimer::singleShot(0, bar, [bar] {
        CWHandlerScope scope;
        // If the bar no longer holds the keyboard, or another pop-up has opened meanwhile, there
        // is nothing to give back.
        if (!bar || !bar->hasFocus() || QApplication::activePopupWidget())
            return;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &esc);
        if (CWWindow *f = cwWindow(GetFocus()); f && f->client && !f->client->hasFocus())
            f->client->setFocus(Qt::OtherFocusReason);
    });
}

void onHide(HMENU m) {
    CWHandlerScope scope;
    Menus &s = mn();
    // Closing a nested pop-up only lowers the count; the owner hears of the end when the last one
    // closes. The count is kept from going below zero.
    s.open = std::max(0, s.open - 1);
    if (s.open != 0 || !live(m))
        return;
    if (HWND owner = ownerOf(m)) {
        SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
        giveKeysBack(owner);
    }
}

void onHover(HMENU m, QAction *a) {
    CWHandlerScope scope;
    if (!live(m))
        return;
    HWND owner = ownerOf(m);
    if (!owner)
        return;
    UINT flags = 0;
    WPARAM item = 0;
    // Actions made by commandAction carry their item's index. A pop-up's action does not, so it is
    // recognised below by the QMenu it opens.
    QVariant v = a->property("cwItem");
    if (v.isValid() && v.toInt() >= 0 && (size_t)v.toInt() < m->items.size()) {
        const Item &it = m->items[(size_t)v.toInt()];
        flags = it.flags & ~MF_POPUP;
        item = it.id;
    } else if (QMenu *sub = a->menu()) {
        for (const Item &it : m->items)
            if ((it.flags & MF_POPUP) && live(it.sub) && it.sub->qmenu == sub) {
                flags = it.flags;
                item = (WPARAM)it.sub;
            }
    }
    if (m->qmenu && m->qmenu->geometry().contains(QCursor::pos()))
        flags |= MF_MOUSESELECT;
    // Only the low word holds the flags, so they are cut to 16 bits before being packed.
    SendMessage(owner, WM_MENUSELECT, item, MAKELPARAM((int)(flags & 0xFFFF), 0));
}

// F1 in an open menu is for the program: the owner hears of it as
// WM_ENTERIDLE with F1 down, while the menu stays open.
class CWMenuHelpKey : public QObject {
public:
    CWMenuHelpKey(HMENU m, QObject *parent) : QObject(parent), menu(m) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(e)->key() != Qt::Key_F1)
            return false;
        CWHandlerScope scope;
        HWND owner = live(menu) ? ownerOf(menu) : nullptr;
        if (owner) {
            // SendMessage returns only after the owner has handled the message, so F1 reads as
            // down for exactly that time.
            cwSetKeyDownNow(VK_F1, true);
            SendMessage(owner, WM_ENTERIDLE, MSGF_MENU, 0);
            cwSetKeyDownNow(VK_F1, false);
        }
        // The key is swallowed even when no owner was found, and the menu does not act on it.
        return true;
    }
    HMENU menu;
};

void ensureQMenu(HMENU m) {
    if (m->qmenu)
        return;
    // The filter is a child of the QMenu and the connections use it as context, so all of them end
    // with it. The lambdas hold the bare handle, which is why onShow, onHide and onHover test it
    // first.
    m->qmenu = new QMenu;
    m->qmenu->installEventFilter(new CWMenuHelpKey(m, m->qmenu));
    QObject::connect(m->qmenu, &QMenu::aboutToShow, m->qmenu, [m] { onShow(m); });
    QObject::connect(m->qmenu, &QMenu::aboutToHide, m->qmenu, [m] { onHide(m); });
    QObject::connect(m->qmenu, &QMenu::hovered, m->qmenu, [m](QAction *a) { onHover(m, a); });
}

// Shows a change wherever the menu is on screen.
void changed(HMENU m) {
    cwGuardVoid([&] {
        if (cwWindow(m->attachedTo) && GetMenu(m->attachedTo) == m)
            DrawMenuBar(m->attachedTo);
        if (m->qmenu)
            rebuild(m);
        // A pop-up's title and grey state live in its parent.
        int index;
        // A menu with no QMenu cannot show the change itself, so it is passed up until a menu that
        // is on display handles it. The comparison with m stops a menu that lists itself from
        // recursing.
        if (CWMenu *p = parentOf(m, &index); p && p != m && !m->qmenu)
            changed(p);
    });
}

HMENU newMenu(bool popup) {
    return cwGuard((HMENU) nullptr, [&] {
        auto *m = new CWMenu;
        m->popup = popup;
        mn().live.insert(m);
        return m;
    });
}

// The last two arguments change meaning with the flags: newItem is a menu handle with MF_POPUP and
// a command otherwise; textOrData is the caller's data with MF_OWNERDRAW and a string otherwise.
// The string is copied, and it is ignored for separators and bitmaps.
Item makeItem(UINT flags, uintptr_t newItem, const char *textOrData) {
    Item it;
    it.flags = flags & kItemFlags;
    if (flags & MF_POPUP) {
        it.sub = (HMENU)newItem;
    } else {
        it.id = (UINT)newItem;
    }
    if (flags & MF_OWNERDRAW)
        it.data = (uintptr_t)textOrData;
    else if (!(flags & (MF_SEPARATOR | MF_BITMAP)) && textOrData)
        it.text = textOrData;
    return it;
}

bool insertAt(HMENU m, int index, UINT flags, uintptr_t newItem, const char *text) {
    if (!live(m))
        return false;
    // A pop-up must exist before it is listed, and a menu may not be put directly into itself.
    if ((flags & MF_POPUP) && (!live((HMENU)newItem) || (HMENU)newItem == m))
        return false;
    return cwGuard(false, [&] {
        Item it = makeItem(flags, newItem, text);
        // A negative index means the end, and one past the end is treated alike: index 7 in a menu
        // of 3 items becomes 3. The sign is tested first because the cast would turn -1 into a
        // huge number.
        if (index < 0 || (size_t)index > m->items.size())
            index = (int)m->items.size();
        m->items.insert(m->items.begin() + index, it);
        changed(m);
        return true;
    });
}

void destroyMenu(HMENU m, int depth) {
    if (!live(m) || depth > 32)
        return;
    Menus &s = mn();
    // Taken off the list before anything else, so a pop-up that leads back here fails the live
    // test instead of being freed twice, and handlers run below see the menu as gone.
    s.live.erase(m);
    for (Item &it : m->items)
        if (it.flags & MF_POPUP)
            destroyMenu(it.sub, depth + 1);
    if (m->qmenu) {
        // Hiding an open menu runs onHide, which still lowers the count of open pop-ups but sends
        // the owner nothing, since the handle is no longer live.
        m->qmenu->hide();
        // Deferred because this may run inside one of the QMenu's own signals, for instance when
        // the owner destroys the menu while handling WM_INITMENUPOPUP.
        m->qmenu->deleteLater();
    }
    delete m;
}

}  // namespace

// ---- internal ----

bool cwIsMenu(HMENU m) { return live(m); }

void cwFillMenuBar(HWND owner, HMENU m) {
    CWWindow *w = cwWindow(owner);
    if (!w || !w->menuBar || !live(m))
        return;
    // Set before the items are added: commandAction asks ownerOf for owner-drawn ones, and that
    // answer depends on this field.
    m->attachedTo = owner;
    QMenuBar *bar = w->menuBar;
    bar->clear();
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item &it = m->items[i];
        if (it.flags & MF_SEPARATOR)
            continue;
        if (it.flags & MF_POPUP)
            attachPopup(m, i, bar, 0);
        else
            bar->addAction(commandAction(m, i, bar));
    }
}

void cwMenuDetach(HMENU m) {
    if (live(m))
        m->attachedTo = nullptr;
}

bool cwMenuMnemonic(HWND top, int ch) {
    CWWindow *w = cwWindow(top);
    if (!w || !w->menuBar || ch <= 0)
        return false;
    // Matches the letter after the first '&' of each title without regard to case, so 'f' opens
    // "&File". Disabled titles are passed over, and the first match wins.
    QChar want = QChar(ch).toLower();
    for (QAction *a : w->menuBar->actions()) {
        QString t = a->text();
        int amp = t.indexOf('&');
        if (amp >= 0 && amp + 1 < t.size() && t[amp + 1].toLower() == want && a->isEnabled()) {
            w->menuBar->setActiveAction(a);
            return true;
        }
    }
    return false;
}

// Answers 1 for an enabled command, -1 for a greyed one and 0 for one not in the bar. The owner
// first gets the messages an opening menu would send, so it can bring the item's state up to date.
int cwMenuCommandState(HWND owner, UINT cmd) {
    HMENU bar = GetMenu(owner);
    HMENU where;
    int index;
    if (!live(bar) || !findItem(bar, cmd, MF_BYCOMMAND, &where, &index))
        return 0;
    HMENU top = where;
    int topIndex = index;
    // Climbs from the item's menu to the pop-up directly below the bar. For an item in a pop-up
    // nested in the bar's first one, top ends as that first pop-up and topIndex as 0. For an item
    // on the bar itself top stays the bar, and no WM_INITMENUPOPUP is sent.
    for (int guard = 0; guard < 64; ++guard) {
        int i;
        CWMenu *p = parentOf(top, &i);
        if (!p || p == bar) {
            if (p == bar)
                topIndex = i;
            break;
        }
        top = p;
    }
    SendMessage(owner, WM_INITMENU, (WPARAM)bar, 0);
    if (top != bar && live(top))
        SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)top, MAKELPARAM(topIndex, 0));
    // Searched afresh, because the owner's handlers may have removed or moved the item, or
    // replaced the menu.
    if (!live(bar) || !findItem(bar, cmd, MF_BYCOMMAND, &where, &index))
        return 0;
    return greyed(where->items[(size_t)index].flags) ? -1 : 1;
}

bool cwMenuTakesKey(HWND owner, int vk) {
    if (mn().open <= 0)
        return false;
    auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!open)
        return false;
    bool ours = false;
    // The active pop-up counts only if it belongs to one of our menus and that menu reports to
    // this owner; pop-ups of other widgets do not take the key.
    for (CWMenu *m : mn().live)
        if (m->qmenu == open && ownerOf(m) == owner)
            ours = true;
    if (!ours)
        return false;
    int key;
    switch (vk) {
    case VK_RETURN: key = Qt::Key_Return; break;
    case VK_ESCAPE: key = Qt::Key_Escape; break;
    case VK_UP: key = Qt::Key_Up; break;
    case VK_DOWN: key = Qt::Key_Down; break;
    case VK_LEFT: key = Qt::Key_Left; break;
    case VK_RIGHT: key = Qt::Key_Right; break;
    default: return false;
    }
    return cwGuard(false, [&] {
        // Posted events belong to the queue, which deletes them after delivery, so they must be
        // made with new. The key acts once the event loop runs, not during this call.
        QCoreApplication::postEvent(open, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(open, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        return true;
    });
}

// ---- creation ----

HMENU CreateMenu(void) { return newMenu(false); }
HMENU CreatePopupMenu(void) { return newMenu(true); }

HMENU LoadMenu(HINSTANCE, const char *name) {
    const CWMenuResource *res = name ? cwFindMenuResource(name) : nullptr;
    if (!res || !res->items || res->count < 0)
        return nullptr;
    HMENU root = CreateMenu();
    if (!root)
        return nullptr;
    // levels[d] is the menu that receives items of depth d. A pop-up at depth 0 gives {root,
    // pop-up}; items of depth 1 then go into it, and the next item of depth 0 cuts the list back
    // to the root.
    std::vector<HMENU> levels{root};
    for (int i = 0; i < res->count; ++i) {
        const CWMenuItemResource &r = res->items[i];
        size_t depth = (size_t)std::max(0, r.depth);
        if (depth + 1 < levels.size())
            levels.resize(depth + 1);
        // A depth that skips a level goes into the deepest menu open at that point instead of
        // reading past the end.
        HMENU into = levels[std::min(depth, levels.size() - 1)];
        if (r.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            if (!sub || !AppendMenu(into, r.flags, (uintptr_t)sub, r.text)) {
                // The new pop-up is not listed in any menu when adding it fails, so destroying the
                // root would not reach it. DestroyMenu accepts a null handle and answers FALSE.
                DestroyMenu(sub);
                DestroyMenu(root);
                return nullptr;
            }
            levels.push_back(sub);
        } else if (!AppendMenu(into, r.flags, r.id, r.text)) {
            DestroyMenu(root);
            return nullptr;
        }
    }
    return root;
}

BOOL DestroyMenu(HMENU m) {
    if (!live(m))
        return FALSE;
    // Out of every menu that still lists it.
    int index;
    // parentOf reports one listing at a time, so this repeats until none is left. An item that
    // remained would point to freed memory.
    while (CWMenu *p = parentOf(m, &index)) {
        p->items.erase(p->items.begin() + index);
        changed(p);
    }
    // The window gives the menu up while the handle is still valid.
    if (cwWindow(m->attachedTo) && GetMenu(m->attachedTo) == m)
        SetMenu(m->attachedTo, nullptr);
    destroyMenu(m, 0);
    return TRUE;
}

// ---- queries ----

HMENU GetSubMenu(HMENU m, int pos) {
    if (!live(m) || pos < 0 || (size_t)pos >= m->items.size())
        return nullptr;
    const Item &it = m->items[(size_t)pos];
    return (it.flags & MF_POPUP) && live(it.sub) ? it.sub : nullptr;
}

int GetMenuItemCount(HMENU m) { return live(m) ? (int)m->items.size() : -1; }

UINT GetMenuItemID(HMENU m, int pos) {
    if (!live(m) || pos < 0 || (size_t)pos >= m->items.size())
        return (UINT)-1;
    const Item &it = m->items[(size_t)pos];
    if (it.flags & MF_POPUP)
        return (UINT)-1;
    // A separator answers 0, while pop-ups and bad positions answer (UINT)-1.
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

UINT GetMenuState(HMENU m, UINT item, UINT flags) {
    HMENU where;
    int index;
    if (!findItem(m, item, flags, &where, &index))
        return (UINT)-1;
    const Item &it = where->items[(size_t)index];
    if (it.flags & MF_POPUP) {
        int count = live(it.sub) ? (int)it.sub->items.size() : 0;
        // For a pop-up the item count sits above the low byte: 3 items give 0x300 combined with
        // the item's own low flags.
        return ((UINT)count << 8) | (it.flags & 0xFF) | MF_POPUP;
    }
    return it.flags;
}

int GetMenuString(HMENU m, UINT item, char *out, int max, UINT flags) {
    HMENU where;
    int index;
    // Cleared before the search, so the buffer holds an empty string when the item is not found.
    if (out && max > 0)
        out[0] = 0;
    if (!findItem(m, item, flags, &where, &index))
        return 0;
    const std::string &t = where->items[(size_t)index].text;
    // Without a usable buffer the full length is returned, so a caller can ask for the size first,
    // adding one for the terminator.
    if (!out || max <= 0)
        return (int)t.size();
    // Room for the terminator is kept: "Options" with max 5 gives "Opti" and returns 4. The text
    // is the stored one, including '&' and tab.
    int n = std::min((int)t.size(), max - 1);
    memcpy(out, t.data(), (size_t)n);
    out[n] = 0;
    return n;
}

// ---- changes ----

BOOL AppendMenu(HMENU m, UINT flags, uintptr_t newItem, const char *textOrData) {
    return insertAt(m, -1, flags, newItem, textOrData) ? TRUE : FALSE;
}

BOOL InsertMenu(HMENU m, UINT pos, UINT flags, uintptr_t newItem, const char *textOrData) {
    if (!live(m))
        return FALSE;
    // Position (UINT)-1 asks for the end of the menu.
    if (flags & MF_BYPOSITION)
        return insertAt(m, pos == (UINT)-1 ? -1 : (int)pos, flags, newItem, textOrData);
    HMENU where;
    int index;
    // By command, the new item goes in front of the one found, in whichever pop-up that is. An
    // unknown command appends to m itself.
    if (!findItem(m, pos, MF_BYCOMMAND, &where, &index))
        return insertAt(m, -1, flags, newItem, textOrData);
    return insertAt(where, index, flags, newItem, textOrData);
}

BOOL ModifyMenu(HMENU m, UINT pos, UINT flags, uintptr_t newItem, const char *textOrData) {
    HMENU where;
    int index;
    if (!findItem(m, pos, flags & MF_BYPOSITION, &where, &index))
        return FALSE;
    if ((flags & MF_POPUP) && (!live((HMENU)newItem) || (HMENU)newItem == where))
        return FALSE;
    return cwGuard(FALSE, [&]() -> BOOL {
        Item &it = where->items[(size_t)index];
        Item repl = makeItem(flags, newItem, textOrData);
        // The check pictures belong to the place in the menu and survive a change of its text or
        // command.
        repl.checked = it.checked;
        repl.unchecked = it.unchecked;
        // Noted before the item is overwritten. The old pop-up is destroyed only after the item
        // has stopped naming it, and it is spared when the new item names the same one.
        HMENU oldSub = (it.flags & MF_POPUP) ? it.sub : nullptr;
        it = repl;
        // The replaced pop-up goes with its item.
        if (oldSub && oldSub != repl.sub)
            destroyMenu(oldSub, 0);
        changed(where);
        return TRUE;
    });
}

static BOOL removeItem(HMENU m, UINT pos, UINT flags, bool destroySub) {
    HMENU where;
    int index;
    if (!findItem(m, pos, flags & MF_BYPOSITION, &where, &index))
        return FALSE;
    // A copy, because erasing the element would leave a reference dangling while the pop-up's
    // handle is still needed.
    Item it = where->items[(size_t)index];
    where->items.erase(where->items.begin() + index);
    if (destroySub && (it.flags & MF_POPUP))
        destroyMenu(it.sub, 0);
    changed(where);
    return TRUE;
}

BOOL DeleteMenu(HMENU m, UINT pos, UINT flags) { return removeItem(m, pos, flags, true); }
// The pop-up of a removed item stays alive, and its handle can be listed again or destroyed by the
// caller; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU m, UINT pos, UINT flags) { return removeItem(m, pos, flags, false); }

UINT CheckMenuItem(HMENU m, UINT item, UINT flags) {
    HMENU where;
    int index;
    if (!findItem(m, item, flags & MF_BYPOSITION, &where, &index))
        return (UINT)-1;
    Item &it = where->items[(size_t)index];
    UINT old = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    // Rebuilding replaces the toolkit's actions, so it is skipped when the state stays the same.
    // The answer is the previous state, or (UINT)-1 if the item was not found.
    if (old != (it.flags & MF_CHECKED))
        changed(where);
    return old;
}

BOOL EnableMenuItem(HMENU m, UINT item, UINT flags) {
    HMENU where;
    int index;
    if (!findItem(m, item, flags & MF_BYPOSITION, &where, &index))
        return -1;
    Item &it = where->items[(size_t)index];
    UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so flags with neither of them enable the item.
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    if (old != (it.flags & (MF_GRAYED | MF_DISABLED)))
        changed(where);
    return (BOOL)old;
}

BOOL SetMenuItemBitmaps(HMENU m, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked) {
    HMENU where;
    int index;
    if (!findItem(m, item, flags & MF_BYPOSITION, &where, &index))
        return FALSE;
    Item &it = where->items[(size_t)index];
    it.unchecked = unchecked;
    it.checked = checked;
    changed(where);
    return TRUE;
}

COLORREF GetSysColor(int index) {
    // Only the menu colour follows the palette; every other index answers white.
    QColor c = index == COLOR_MENU ? menuColor() : QColor(Qt::white);
    return RGB(c.red(), c.green(), c.blue());
}

DWORD GetMenuCheckMarkDimensions(void) {
    int s = 16;
    if (QApplication::instance() && QApplication::style())
        s = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    // Width in the low word and height in the high word, both the same; 16 serves while no
    // application object exists.
    return (DWORD)MAKELONG(s, s);
}

BOOL TrackPopupMenu(HMENU m, UINT, int x, int y, int, HWND owner, const RECT *) {
    if (!live(m) || !cwWindow(owner))
        return FALSE;
    return cwGuard(FALSE, [&]() -> BOOL {
        Menus &s = mn();
        // Kept and put back afterwards, so a pop-up tracked from within another's handler does not
        // take away the outer one's owner.
        HWND before = s.trackOwner;
        // Set before the rebuild, since ownerOf needs it for a menu that hangs on no bar, and
        // owner-drawn items ask their owner for sizes and pictures there.
        s.trackOwner = owner;
        ensureQMenu(m);
        rebuild(m);
        QMenu *q = m->qmenu;
        // Runs its own event loop and returns when the menu has closed. The owner may destroy m
        // meanwhile, so m is not used after it.
        q->exec(QPoint(x, y));
        s.trackOwner = before;
        return TRUE;
    });
}

// ---- test hook: a click on a menu item ----

namespace {

// The keyboard modifiers the live key state says are held, as the toolkit
// reports them with a mouse event.
Qt::KeyboardModifiers heldModifiers() {
    Qt::KeyboardModifiers mods;
    // GetAsyncKeyState sets the top bit of its 16-bit answer while the key is down, which makes
    // the value negative.
    if (GetAsyncKeyState(VK_SHIFT) < 0)
        mods |= Qt::ShiftModifier;
    if (GetAsyncKeyState(VK_CONTROL) < 0)
        mods |= Qt::ControlModifier;
    if (GetAsyncKeyState(VK_MENU) < 0)
        mods |= Qt::AltModifier;
    return mods;
}

void clickAt(QWidget *w, QPoint local, Qt::KeyboardModifiers mods) {
    const QPointF at(local), global(w->mapToGlobal(local));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &press);
    // The buttons argument describes the state after the event, hence none held at the release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        mods);
    QApplication::sendEvent(w, &release);
}

}  // namespace

bool cwHookClickMenuItem(HWND owner, UINT id) {
    CWWindow *w = cwWindow(owner);
    HMENU bar = GetMenu(owner);
    HMENU where = nullptr;
    int index = -1;
    if (!w || !w->menuBar || !live(bar) || !findItem(bar, id, MF_BYCOMMAND, &where, &index))
        return false;
    int top = -1;
    if (parentOf(where, &top) != bar || !where->qmenu)
        return false;  // only the items of the bar's own pop-ups
    return cwGuard(false, [&]() -> bool {
        const Qt::KeyboardModifiers mods = heldModifiers();
        // The press on the bar's title opens the pop-up; the press is the
        // menu's, so the release there is not sent.
        QRect title = w->menuBar->actionGeometry(where->qmenu->menuAction());
        if (!title.isValid())
            return false;
        const QPoint at = title.center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at),
                          QPointF(w->menuBar->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                          mods);
        QApplication::sendEvent(w->menuBar, &press);
        // Lets the events queued by the opening run before the pop-up is looked at.
        QCoreApplication::processEvents();
        QMenu *open = where->qmenu;
        if (QApplication::activePopupWidget() != open)
            return false;
        // Opening may have rebuilt the actions: look for the item's now.
        QAction *item = nullptr;
        // A missing property reads as 0, the same as the first item's index, so separators and
        // pop-up titles, which carry none, have to be ruled out by kind.
        for (QAction *a : open->actions())
            if (a->property("cwItem").toInt() == index && !a->isSeparator() && !a->menu())
                item = a;
        QRect r = item ? open->actionGeometry(item) : QRect();
        if (!r.isValid()) {
            // On failure the pop-up opened above is closed again, so the call leaves no menu
            // hanging open.
            open->close();
            return false;
        }
        // The pointer crosses to the item before the press, as a hand does.
        QMouseEvent move(QEvent::MouseMove, QPointF(r.center()),
                         QPointF(open->mapToGlobal(r.center())), Qt::NoButton, Qt::NoButton, mods);
        QApplication::sendEvent(open, &move);
        clickAt(open, r.center(), mods);
        return true;
    });
}
