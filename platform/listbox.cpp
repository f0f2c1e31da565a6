// The built-in "listbox" class: a list of strings answering the LB_ messages,
// drawn as a plain list when shown. Inside a dialog its face is the toolkit's
// list widget, kept in step with the strings here (which stay the truth).
#include <QListWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/stringlist.h"
#include "platform/window_internal.h"

namespace {

// Each window's state is a ListBox hung on its classData, made at WM_CREATE and deleted at
// WM_DESTROY. Messages that change the list update items and sel first, then copy the change to
// the widget if there is one, with its signals blocked, and then ask for a repaint. The user's
// choices in the widget travel the other way: its signal handlers store the row in sel and tell
// the parent. Without a widget, paint draws the rows from top downwards and mouse messages turn a
// height back into an item.
struct ListBox {
    std::vector<std::string> items;
    // Index into items, -1 for no selection; inserting and deleting shift it so that it stays on
    // the same string.
    int sel = -1;
    int top = 0;  // first shown item
    // Null when the list has no widget, so the face functions test it first. The widget is a child
    // of the window's frame, and deleting the ListBox does not delete it.
    QListWidget *list = nullptr;
};

// Answers null once WM_DESTROY has cleared classData, so a widget signal that arrives late finds
// nothing to change.
ListBox *dataOf(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w ? static_cast<ListBox *>(w->classData) : nullptr;
}

DWORD styleOf(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w ? w->style : 0;
}

// Shared by paint and the mouse hit test, which must agree on it or clicks would pick the wrong
// row.
const int kLineHeight = 16;

void redraw(HWND hwnd) {
    if (!(styleOf(hwnd) & LBS_NOREDRAW))
        InvalidateRect(hwnd, nullptr, TRUE);
}

void notify(HWND hwnd, int code) {
    CWWindow *w = cwWindow(hwnd);
    if (!w || !(w->style & LBS_NOTIFY))
        return;
    ListBox *lb = static_cast<ListBox *>(w->classData);
    if (lb && lb->list)
        cwNotifyParent(hwnd, (UINT)code);  // the toolkit's list may be reacting to the mouse
    else
        SendMessage(w->parent, WM_COMMAND, (WPARAM)(WORD)w->id,
                    MAKELPARAM(LOWORD((uintptr_t)hwnd), code));
}

// ---- the toolkit face ----

void showSel(ListBox &lb) {
    if (!lb.list)
        return;
    // Both blocks are needed: unblocked, the change made here would come back through
    // itemSelectionChanged as if the user had made it. With the selection model silent the view is
    // not told to repaint, hence the explicit viewport update at the end.
    QSignalBlocker block(lb.list);
    QSignalBlocker blockSelection(lb.list->selectionModel());
    if (lb.sel < 0) {
        lb.list->clearSelection();
        // NoUpdate moves only the current row; the selection was already cleared above.
        lb.list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    } else {
        lb.list->setCurrentRow(lb.sel, QItemSelectionModel::ClearAndSelect);
        lb.list->scrollToItem(lb.list->item(lb.sel));
    }
    lb.list->viewport()->update();
}

// Call this after items and sel are changed: the text is read from items[at], and showSel then
// puts sel over whatever selection the insertion left.
void faceInsert(ListBox &lb, int at) {
    if (!lb.list)
        return;
    {
        QSignalBlocker block(lb.list);
        lb.list->insertItem(at, cwDecodeText(lb.items[(size_t)at].c_str()));
    }
    showSel(lb);
}

void faceRemove(ListBox &lb, int at) {
    if (!lb.list)
        return;
    {
        QSignalBlocker block(lb.list);
        // takeItem hands the item over to the caller, so it must be deleted here. Removing a row
        // can move the widget's current row to a neighbour, which showSel then corrects.
        delete lb.list->takeItem(at);
    }
    showSel(lb);
}

void faceClear(ListBox &lb) {
    if (!lb.list)
        return;
    QSignalBlocker block(lb.list);
    lb.list->clear();
}

void makeFace(HWND hwnd, CWWindow *w, ListBox *lb) {
    auto *list = new QListWidget(w->frame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameShape((w->style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    list->setVerticalScrollBarPolicy((w->style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                            : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lb->list = list;
    // The selection, not the current row, is the list box's: the toolkit moves
    // the current row to the first item when an empty list gets the focus.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [hwnd, list] {
        // Looked up afresh for each signal rather than captured, because the ListBox may be gone
        // by then.
        ListBox *d = dataOf(hwnd);
        if (!d)
            return;
        QList<QListWidgetItem *> picked = list->selectedItems();
        int row = picked.isEmpty() ? -1 : list->row(picked.first());
        if (row == d->sel)
            return;
        // Stored before the parent is told, so a parent that asks LB_GETCURSEL in its handler gets
        // the new row.
        d->sel = row;
        notify(hwnd, LBN_SELCHANGE);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [hwnd](QListWidgetItem *) {
        notify(hwnd, LBN_DBLCLK);
    });
    cwAttachNative(w, list);
}

void paint(HWND hwnd, ListBox &lb) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    // A last row that fits only in part is still drawn: with a client height of 40, rows start at
    // 0, 16 and 32.
    for (int i = lb.top, y = 0; i < (int)lb.items.size() && y < r.bottom; ++i, y += kLineHeight) {
        RECT line{0, y, r.right, y + kLineHeight};
        if (i == lb.sel) {
            FillRect(dc, &line, (HBRUSH)GetStockObject(BLACK_BRUSH));
            SetTextColor(dc, RGB(255, 255, 255));
        } else {
            SetTextColor(dc, RGB(0, 0, 0));
        }
        const std::string &s = lb.items[(size_t)i];
        TextOut(dc, 2, y + 1, s.c_str(), (int)s.size());
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT cwListBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        CWWindow *w = cwWindow(hwnd);
        if (!w)
            return -1;
        // Allocation here is outside the try block below, so failure has to show as null; -1 then
        // refuses the window.
        auto *lb = new (std::nothrow) ListBox;
        w->classData = lb;
        if (!lb)
            return -1;
        if (cwIsDialog(w->parent))
            cwGuardVoid([&] { makeFace(hwnd, w, lb); });
        return 0;
    }
    ListBox *lb = dataOf(hwnd);
    if (message == WM_DESTROY) {
        // Cleared before the delete, so that dataOf never hands out a freed ListBox.
        if (CWWindow *w = cwWindow(hwnd))
            w->classData = nullptr;
        delete lb;
        return 0;
    }
    if (!lb)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (lb->list) {
        switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            cwDeliverKey(hwnd, message, wParam, lParam);
            // The WM_SYS key messages have the higher numbers, so this one comparison picks them
            // out; they also get default handling.
            if (message >= WM_SYSKEYDOWN)
                return DefWindowProc(hwnd, message, wParam, lParam);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
            notify(hwnd, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            notify(hwnd, LBN_KILLFOCUS);
            return 0;
        default:
            break;
        }
    }
    int n = (int)lb->items.size();
    // The cast keeps a wParam of -1 negative, which LB_SETCURSEL relies on.
    int index = (int)(intptr_t)wParam;
    try {
        switch (message) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            std::string s = lParam ? (const char *)lParam : "";
            int at = cwInsertPosition(lb->items, s, message == LB_ADDSTRING, (styleOf(hwnd) & LBS_SORT) != 0, index);
            if (at < 0)
                return LB_ERR;
            lb->items.insert(lb->items.begin() + at, s);
            // With item 2 selected, an insertion at 2 moves the selection to 3 and one at 3 leaves
            // it. No selection stays -1, since at is not negative here.
            if (lb->sel >= at)
                lb->sel++;
            faceInsert(*lb, at);
            redraw(hwnd);
            return at;
        }
        case LB_DELETESTRING:
            if (index < 0 || index >= n)
                return LB_ERR;
            lb->items.erase(lb->items.begin() + index);
            // Deleting the selected item leaves none selected. With item 3 selected, deleting item
            // 1 moves the selection to 2.
            if (lb->sel == index)
                lb->sel = -1;
            else if (lb->sel > index)
                lb->sel--;
            faceRemove(*lb, index);
            redraw(hwnd);
            // n was counted before the erase, so this is the number of items left.
            return n - 1;
        case LB_RESETCONTENT:
            lb->items.clear();
            lb->sel = -1;
            lb->top = 0;
            faceClear(*lb);
            redraw(hwnd);
            return 0;
        case LB_GETCOUNT:
            return n;
        case LB_GETTEXT:
            if (index < 0 || index >= n || !lParam)
                return LB_ERR;
            // The terminator is copied too, so the caller's buffer must hold one byte more than
            // LB_GETTEXTLEN answers.
            memcpy((char *)lParam, lb->items[(size_t)index].c_str(),
                   lb->items[(size_t)index].size() + 1);
            return (LRESULT)lb->items[(size_t)index].size();
        case LB_GETTEXTLEN:
            if (index < 0 || index >= n)
                return LB_ERR;
            return (LRESULT)lb->items[(size_t)index].size();
        case LB_FINDSTRING:
            return cwFindString(lb->items, index, (const char *)lParam, false);
        case LB_FINDSTRINGEXACT:
            return cwFindString(lb->items, index, (const char *)lParam, true);
        case LB_SELECTSTRING: {
            int i = cwFindString(lb->items, index, (const char *)lParam, false);
            if (i == LB_ERR)
                return LB_ERR;
            // A selection made by message is not notified to the parent; only the user's own
            // choices are.
            lb->sel = i;
            showSel(*lb);
            redraw(hwnd);
            return i;
        }
        case LB_SETCURSEL:
            if (index < -1 || index >= n)
                return LB_ERR;
            lb->sel = index;
            showSel(*lb);
            redraw(hwnd);
            // Clearing the selection with -1 succeeds yet answers LB_ERR.
            return index == -1 ? LB_ERR : index;
        case LB_GETCURSEL:
            return lb->sel;
        case LB_SETSEL:
            if ((int)(intptr_t)lParam < -1 || (int)(intptr_t)lParam >= n)
                return LB_ERR;
            // Here the item index comes in lParam, and wParam says whether to select or clear.
            lb->sel = wParam ? (int)(intptr_t)lParam : -1;
            showSel(*lb);
            redraw(hwnd);
            return 0;
        case LB_GETSEL:
            if (index < 0 || index >= n)
                return LB_ERR;
            return lb->sel == index ? 1 : 0;
        case WM_PAINT:
            paint(hwnd, *lb);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // With top at 5, a click at height 35 gives 5 + 35 / 16 = 7.
            int i = lb->top + GET_Y_LPARAM(lParam) / kLineHeight;
            if (i < 0 || i >= n)
                return 0;
            if (i != lb->sel) {
                lb->sel = i;
                redraw(hwnd);
                notify(hwnd, LBN_SELCHANGE);
            }
            // lb is not touched after a notify: the parent's handler may have destroyed the
            // window, and notify looks it up again.
            if (message == WM_LBUTTONDBLCLK)
                notify(hwnd, LBN_DBLCLK);
            return 0;
        }
        case WM_VSCROLL: {
            int code = LOWORD(wParam), pos = lb->top;
            if (code == SB_LINEUP || code == SB_PAGEUP)
                pos -= code == SB_LINEUP ? 1 : 8;
            else if (code == SB_LINEDOWN || code == SB_PAGEDOWN)
                pos += code == SB_LINEDOWN ? 1 : 8;
            else if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)
                pos = LOWORD((uintptr_t)lParam);
            // With 10 items and top at 7, a page down asks for 15 and gets 9. An empty list stays
            // at 0.
            lb->top = std::clamp(pos, 0, std::max(0, n - 1));
            SetScrollRange(hwnd, SB_VERT, 0, std::max(0, n - 1), FALSE);
            SetScrollPos(hwnd, SB_VERT, lb->top, TRUE);
            redraw(hwnd);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
        }
    } catch (...) {
        // An exception, such as a failed string allocation, ends here as an error answer instead
        // of leaving the window procedure.
        return LB_ERRSPACE;
    }
}
