// Dialog boxes: templates, the dialog window and its default procedure, the
// modal loop on the program's queue, the dialog manager's keys, the item calls.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/window_internal.h"

namespace {

// Per-dialog state, hung on the window's classData. DefDlgProc allocates it on WM_CREATE and
// deletes it on WM_DESTROY, so a pointer kept across a call that can run the dialog procedure may
// dangle; fetch it again with dataOf.
struct DialogData {
    DLGPROC proc = nullptr;
    bool modal = false;
    // Set by EndDialog; the modal loop tests it before it takes another message.
    bool ended = false;
    int result = 0;
    // Starts as IDOK, so Enter still means OK when the template has no BS_DEFPUSHBUTTON.
    int defId = IDOK;
    // The control to give the focus back to on reactivation. It may have died since, so readers
    // test it with IsWindow.
    HWND lastFocus = nullptr;
    int baseX = 6, baseY = 13;  // the dialog font's units, pixels
    const char *templateName = nullptr;
    QFont font;
};

struct Tables {
    // The caller's arrays, held by pointer with their length, in order of registration.
    std::vector<std::pair<const CWDialogResource *, int>> tables;
    std::function<void(HWND)> onInit;
    std::vector<HWND> shown;  // dialogs alive, oldest first
    int procInstances = 0;
    HBRUSH face = nullptr;
};

// Allocated on first use and not deleted, so it works from static initialisers and destructors in
// any order.
Tables &tb() {
    static Tables *t = new Tables;
    return *t;
}

// Null for a dead handle, a window of another class, or a dialog before its WM_CREATE or after its
// WM_DESTROY.
DialogData *dataOf(HWND dlg) {
    CWWindow *w = cwWindow(dlg);
    if (!w || !w->cls || w->cls->name != "#32770")
        return nullptr;
    return static_cast<DialogData *>(w->classData);
}

// A name is a string or a number below 0x10000 stored in the pointer itself. When either side is a
// number, both must be: MAKEINTRESOURCE(12) equals "#12". Two strings are compared as text,
// ignoring case, so "#12" and "#012" differ.
bool sameName(const char *a, const char *b) {
    bool na = (uintptr_t)a < 0x10000, nb = (uintptr_t)b < 0x10000;
    auto number = [](const char *s, bool isNumber, uintptr_t *out) {
        if (isNumber) {
            *out = (uintptr_t)s;
            return true;
        }
        if (s[0] != '#' || !s[1])
            return false;
        char *end = nullptr;
        unsigned long v = strtoul(s + 1, &end, 10);
        // Trailing characters, as in "#12a", and values over 65535 make it no number.
        if (*end || v > 0xFFFF)
            return false;
        *out = v;
        return true;
    };
    if (na || nb) {
        uintptr_t x, y;
        return number(a, na, &x) && number(b, nb, &y) && x == y;
    }
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b))
            return false;
    // Equal only if both strings ended together: "Helv" against "Helvetica" stops at 0 and 'e'.
    return *a == *b;
}

bool classicFace(const char *face) {
    if (!face || !*face)
        return true;
    for (const char *n : {"Helv", "MS Sans Serif", "System", "MS Shell Dlg"})
        if (sameName(face, n))
            return true;
    return false;
}

// The template's point size counts only along with a face of its own; a classic face keeps the
// application's font, size included.
QFont dialogFont(const CWDialogResource *t) {
    QFont f = QApplication::font();
    if (t && !classicFace(t->faceName)) {
        f.setFamily(QString::fromLatin1(t->faceName));
        if (t->pointSize > 0)
            f.setPointSize(t->pointSize);
    }
    return f;
}

// The classic average: the letters' width over 52, rounded; the height is the line's.
void baseUnitsOf(const QFont &f, int *x, int *y) {
    QFontMetrics fm(f);
    // Dividing by 26 gives twice the average, so adding 1 before halving rounds it: 338 pixels
    // give 13, then 7 for an average of 6.5.
    int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    *x = std::max(1, (letters / 26 + 1) / 2);
    *y = std::max(1, fm.height());
}

// Multiplies before dividing to keep precision, then truncates: with base units 6 by 13, a 40 by
// 14 button becomes 60 by 22 pixels.
QRect toPixels(int bx, int by, int x, int y, int cx, int cy) {
    return QRect(x * bx / 4, y * by / 8, cx * bx / 4, cy * by / 8);
}

// Dialog children in the order they were made: the tab order.
std::vector<HWND> controlsOf(HWND dlg) {
    CWWindow *w = cwWindow(dlg);
    if (!w)
        return {};
    // The result is a copy, so a caller may send messages while walking it even if the child list
    // changes.
    return std::vector<HWND>(w->children.rbegin(), w->children.rend());
}

bool isChildOf(HWND dlg, HWND h) {
    // Counts descendants at any depth; the dialog itself is not its own child.
    for (HWND p = GetParent(h); p; p = GetParent(p))
        if (p == dlg)
            return true;
    return false;
}

// The dialog's direct child that holds h (a control, or a window inside one).
HWND controlHolding(HWND dlg, HWND h) {
    // Ends as null when h is the dialog itself or lies outside it.
    while (h && GetParent(h) != dlg)
        h = GetParent(h);
    return h;
}

// Says nothing about WS_TABSTOP; callers looking for a tab stop test that as well.
bool canTakeFocus(HWND h) {
    CWWindow *w = cwWindow(h);
    return w && cwReallyVisible(w) && !(w->style & WS_DISABLED);
}

const char *className(HWND h) {
    CWWindow *w = cwWindow(h);
    return w && w->cls ? w->cls->name.c_str() : "";
}

bool isPushButton(HWND h) {
    CWWindow *w = cwWindow(h);
    if (!w || std::strcmp(className(h), "button") != 0)
        return false;
    // The low four bits hold the button's kind; flags such as BS_LEFTTEXT lie above them and must
    // not disturb the comparison.
    DWORD k = w->style & 0x0F;
    return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON;
}

void focusControl(HWND dlg, HWND ctl) {
    if (!ctl)
        return;
    SetFocus(ctl);
    if (DialogData *d = dataOf(dlg))
        d->lastFocus = ctl;
    // Coming to an edit by the keyboard selects its text.
    if (std::strcmp(className(ctl), "edit") == 0)
        SendMessage(ctl, EM_SETSEL, 0, MAKELONG(0, -1));
    else if (std::strcmp(className(ctl), "combobox") == 0)
        SendMessage(ctl, CB_SETEDITSEL, 0, MAKELONG(0, -1));
}

// The mnemonic of a text: the character after a single "&", 0 for none.
int mnemonicOf(const std::string &text) {
    // Stopping one short of the end means a trailing "&" marks nothing.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        // A doubled "&" is a literal one. Both are skipped, so "Save && &Exit" yields 'e'.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::tolower((unsigned char)text[i + 1]);
    }
    return 0;
}

// Alt+letter (or a letter while a button has the focus): the control whose
// text carries that mnemonic; a static hands the focus on to the control after it.
bool doMnemonic(HWND dlg, int ch) {
    ch = std::tolower(ch & 0xFF);
    // mnemonicOf answers 0 for a text without a mnemonic, so a 0 here would match the first such
    // control.
    if (!ch)
        return false;
    std::vector<HWND> ctls = controlsOf(dlg);
    // The first match in creation order wins; hidden or disabled controls are passed over, labels
    // included.
    for (size_t i = 0; i < ctls.size(); ++i) {
        CWWindow *w = cwWindow(ctls[i]);
        if (!w || !canTakeFocus(ctls[i]) || mnemonicOf(w->text) != ch)
            continue;
        const char *cls = className(ctls[i]);
        if (std::strcmp(cls, "static") == 0 || (std::strcmp(cls, "button") == 0 &&
                                                (w->style & 0x0F) == BS_GROUPBOX)) {
            // A label or group box cannot use the focus itself. In a dialog with "&Size:" followed
            // by an edit, Alt+S lands in the edit.
            for (size_t j = i + 1; j < ctls.size(); ++j)
                if (canTakeFocus(ctls[j]) && (cwWindow(ctls[j])->style & WS_TABSTOP)) {
                    focusControl(dlg, ctls[j]);
                    return true;
                }
            // With no tab stop after the label, the key still counts as used, so the caller does
            // not beep.
            return true;
        }
        // A button's mnemonic presses it as well as focusing it.
        if (std::strcmp(cls, "button") == 0) {
            SetFocus(ctls[i]);
            SendMessage(ctls[i], BM_CLICK, 0, 0);
            return true;
        }
        focusControl(dlg, ctls[i]);
        return true;
    }
    return false;
}

// Sends the WM_COMMAND of a click without touching the button. A missing button still sends it,
// with a low word of 0 in lParam, so Esc reaches the procedure as IDCANCEL in a dialog without a
// Cancel button. A disabled button only beeps.
void pressButton(HWND dlg, int id) {
    HWND b = GetDlgItem(dlg, id);
    if (b && !IsWindowEnabled(b)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dlg, WM_COMMAND, (WPARAM)(WORD)id, MAKELPARAM(LOWORD((uintptr_t)b), BN_CLICKED));
}

HWND firstTabStop(HWND dlg) {
    for (HWND c : controlsOf(dlg))
        if (canTakeFocus(c) && (cwWindow(c)->style & WS_TABSTOP))
            return c;
    return nullptr;
}

// Makes the dialog and its controls from the template; WM_INITDIALOG has run
// when it returns. 0 on failure.
HWND makeDialog(HINSTANCE inst, const char *name, HWND owner, DLGPROC proc, LPARAM param,
                bool modal) {
    const CWDialogResource *t = cwFindDialogResource(name);
    if (!t)
        return nullptr;
    QFont font = dialogFont(t);
    int bx, by;
    baseUnitsOf(font, &bx, &by);
    QRect r = toPixels(bx, by, t->x, t->y, t->cx, t->cy);
    // Template positions are relative to the owner's client corner, unless DS_ABSALIGN makes them
    // screen positions or there is no owner.
    if (owner && !(t->style & DS_ABSALIGN)) {
        POINT o{0, 0};
        ClientToScreen(owner, &o);
        r.translate(o.x, o.y);
    }
    // WS_VISIBLE is held back so that the box stays hidden until its controls exist and
    // WM_INITDIALOG has run; the callers show it.
    DWORD style = (t->style & ~WS_VISIBLE & ~WS_CHILD) | WS_POPUP;
    HWND dlg = CreateWindow("#32770", t->caption ? t->caption : "", style, r.x(), r.y(),
                            r.width(), r.height(), owner, nullptr, inst, nullptr);
    DialogData *d = dataOf(dlg);
    if (!d)
        return nullptr;
    CWWindow *w = cwWindow(dlg);
    d->modal = modal;
    d->templateName = t->name;
    d->baseX = bx;
    d->baseY = by;
    d->font = font;
    cwGuardVoid([&] { w->frame->setFont(font); });

    std::vector<std::pair<HWND, const CWDialogItemResource *>> made;
    // Template order becomes creation order, which is also the tab order and the order mnemonics
    // are searched in.
    for (int i = 0; i < t->count; ++i) {
        const CWDialogItemResource &it = t->items[i];
        QRect cr = toPixels(bx, by, it.x, it.y, it.cx, it.cy);
        HWND c = CreateWindow(it.className, it.text ? it.text : "",
                              it.style | WS_CHILD | WS_VISIBLE, cr.x(), cr.y(), cr.width(),
                              cr.height(), dlg, (HMENU)(intptr_t)it.id, inst, nullptr);
        // One control that cannot be made gives up the whole dialog. WM_DESTROY frees the data,
        // and since d->proc is still null the program's procedure hears nothing of it.
        if (!c) {
            DestroyWindow(dlg);
            return nullptr;
        }
        made.push_back({c, &it});
        // If several items carry BS_DEFPUSHBUTTON, the last one decides the default id.
        if (std::strcmp(className(c), "button") == 0 && (it.style & 0x0F) == BS_DEFPUSHBUTTON)
            d->defId = it.id;
    }
    // A static's "&" names the control after it, as its mnemonic does.
    cwGuardVoid([&] {
        // Only the control made directly after the static can become its buddy, and only if it has
        // a native widget; doMnemonic searches further on.
        for (size_t i = 0; i + 1 < made.size(); ++i) {
            CWWindow *s = cwWindow(made[i].first);
            CWWindow *next = cwWindow(made[i + 1].first);
            if (!s || !next || std::strcmp(className(made[i].first), "static") != 0 ||
                (s->style & SS_NOPREFIX))
                continue;
            if (auto *label = s->frame->findChild<QLabel *>())
                if (next->native) {
                    label->setTextFormat(Qt::AutoText);
                    label->setBuddy(next->native);
                }
        }
    });

    // Set only once the controls exist, so messages caused by making them do not reach the
    // procedure ahead of WM_INITDIALOG.
    d->proc = proc;
    tb().shown.push_back(dlg);
    HWND first = firstTabStop(dlg);
    // Called directly, because DefDlgProc does not pass WM_INITDIALOG on. Without a procedure the
    // first tab stop gets the focus, as if it had answered TRUE.
    BOOL focus = proc ? proc(dlg, WM_INITDIALOG, (WPARAM)first, param) : TRUE;
    // The procedure may have destroyed the dialog, which also deleted d.
    if (!IsWindow(dlg))
        return nullptr;
    // A dialog ended during WM_INITDIALOG is about to go away, so the focus is left alone.
    if (focus && first && !(dataOf(dlg) && dataOf(dlg)->ended))
        focusControl(dlg, first);
    if (tb().onInit)
        tb().onInit(dlg);
    // The hook may have destroyed the dialog too.
    return IsWindow(dlg) ? dlg : nullptr;
}

void forget(HWND dlg) {
    auto &s = tb().shown;
    // Does nothing for a dialog that failed before it was listed.
    s.erase(std::remove(s.begin(), s.end(), dlg), s.end());
}

}  // namespace

// ---- layer-internal ----

bool cwIsDialog(HWND hwnd) { return dataOf(hwnd) != nullptr; }

HBRUSH cwDialogFaceBrush() {
    Tables &t = tb();
    // Made once and shared, so callers must not delete it. The colour is fixed at the first call;
    // a later palette change does not alter it.
    if (!t.face) {
        QColor c = QApplication::instance() ? QApplication::palette().color(QPalette::Window)
                                            : QColor(239, 239, 239);
        t.face = CreateSolidBrush(RGB(c.red(), c.green(), c.blue()));
    }
    return t.face;
}

// ---- templates ----

BOOL cwRegisterDialogTemplates(const CWDialogResource *table, int count) {
    if (!table || count <= 0)
        return FALSE;
    return cwGuard(FALSE, [&]() -> BOOL {
        auto &ts = tb().tables;
        // Registering the same array again succeeds without adding it twice, and the first count
        // stays.
        for (auto &p : ts)
            if (p.first == table)
                return TRUE;
        ts.push_back({table, count});
        return TRUE;
    });
}

void cwUnregisterDialogTemplates(const CWDialogResource *table) {
    // Matches by address; a table that was not registered is ignored.
    auto &ts = tb().tables;
    ts.erase(std::remove_if(ts.begin(), ts.end(), [&](auto &p) { return p.first == table; }),
             ts.end());
}

const CWDialogResource *cwFindDialogResource(const char *name) {
    if (!name)
        return nullptr;
    auto &ts = tb().tables;
    // Tables are searched newest first, which lets a later one override an earlier; within one
    // table the first match wins. A null name never matches, so number 0 cannot be looked up.
    for (auto it = ts.rbegin(); it != ts.rend(); ++it)
        for (int i = 0; i < it->second; ++i)
            if (it->first[i].name && sameName(name, it->first[i].name))
                return &it->first[i];
    return nullptr;
}

// ---- procedures ----

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
    if (proc)
        tb().procInstances++;
    return proc;
}

void FreeProcInstance(FARPROC proc) {
    if (proc && tb().procInstances > 0)
        tb().procInstances--;
}

int cwHookLiveProcInstances(void) { return tb().procInstances; }

// ---- the dialog window ----

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWWindow *w = cwWindow(dlg);
    if (!w)
        return 0;
    if (msg == WM_CREATE) {
        auto *d = new (std::nothrow) DialogData;
        w->classData = d;
        // Answering -1 to WM_CREATE makes the window's creation fail.
        return d ? 0 : -1;
    }
    auto *d = static_cast<DialogData *>(w->classData);
    if (msg == WM_DESTROY) {
        // The procedure sees WM_DESTROY while the dialog's data is still there; its answer is
        // ignored, because the cleanup below must run in any case.
        BOOL r = d && d->proc ? d->proc(dlg, msg, wParam, lParam) : FALSE;
        (void)r;
        forget(dlg);
        // Cleared before the delete, so dataOf answers null from here on; that is how a running
        // modal loop learns that the dialog is gone.
        w->classData = nullptr;
        delete d;
        return 0;
    }
    if (!d)
        return DefWindowProc(dlg, msg, wParam, lParam);
    // The program's procedure goes first. A non-zero answer ends the matter and becomes the result
    // of the message; zero lets the default handling below run.
    if (d->proc && msg != WM_INITDIALOG) {
        BOOL handled = d->proc(dlg, msg, wParam, lParam);
        if (handled)
            return handled;
        // The procedure may have destroyed the dialog, so d is fetched afresh.
        if (!(d = dataOf(dlg)))
            return 0;
    }
    switch (msg) {
    case WM_CLOSE: {
        // The frame's close box is the Cancel button (when there is one, enabled).
        HWND cancel = GetDlgItem(dlg, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(dlg, WM_COMMAND, IDCANCEL, MAKELPARAM(LOWORD((uintptr_t)cancel), BN_CLICKED));
        return 0;
    }
    case DM_GETDEFID:
        return MAKELONG(d->defId, DC_HASDEFID);
    // Moves the default look from the old button to the new one. Only push buttons are restyled,
    // since the style message would turn a check box with that id into a push button.
    case DM_SETDEFID: {
        HWND old = GetDlgItem(dlg, d->defId);
        if (old && isPushButton(old))
            SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        d->defId = (int)wParam;
        HWND now = GetDlgItem(dlg, d->defId);
        if (now && isPushButton(now))
            SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // Non-zero lParam: wParam is the control's handle. Zero lParam: wParam chooses the
        // direction, non-zero for backwards.
        HWND to = lParam ? (HWND)wParam : GetNextDlgTabItem(dlg, GetFocus(), wParam != 0);
        focusControl(dlg, to);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            // Remembers the dialog's direct child, even when the focus is in a window inside it.
            if (f && isChildOf(dlg, f))
                d->lastFocus = controlHolding(dlg, f);
        } else {
            HWND to = d->lastFocus && IsWindow(d->lastFocus) ? d->lastFocus : firstTabStop(dlg);
            HWND f = GetFocus();
            // A focus already inside the dialog is kept, for instance one set by a click.
            if (to && !(f && isChildOf(dlg, f)))
                SetFocus(to);
        }
        return 0;
    // The dialog window does not keep the focus itself but hands it to the last focused control,
    // or else the first tab stop.
    case WM_SETFOCUS: {
        HWND to = d->lastFocus && IsWindow(d->lastFocus) ? d->lastFocus : firstTabStop(dlg);
        if (to)
            SetFocus(to);
        return 0;
    }
    default:
        return DefWindowProc(dlg, msg, wParam, lParam);
    }
}

HWND CreateDialogParam(HINSTANCE inst, const char *name, HWND owner, DLGPROC proc,
                       LPARAM initParam) {
    HWND dlg = makeDialog(inst, name, owner, proc, initParam, false);
    if (!dlg)
        return nullptr;
    // makeDialog took WS_VISIBLE out of the window's style, so the template is asked again whether
    // to show the box.
    const CWDialogResource *t = cwFindDialogResource(name);
    if (t && (t->style & WS_VISIBLE))
        ShowWindow(dlg, SW_SHOW);
    return IsWindow(dlg) ? dlg : nullptr;
}

HWND CreateDialog(HINSTANCE inst, const char *name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(inst, name, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE inst, const char *name, HWND owner, DLGPROC proc, LPARAM initParam) {
    // Noted before the dialog is made, because making it moves the focus.
    HWND before = GetFocus();
    HWND dlg = makeDialog(inst, name, owner, proc, initParam, true);
    if (!dlg)
        return -1;
    // An owner that was already disabled, say by another modal box, must not be enabled when this
    // one ends.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    DialogData *d = dataOf(dlg);
    // If WM_INITDIALOG called EndDialog, the box is not shown and the loop below does not run.
    if (d && !d->ended)
        ShowWindow(dlg, SW_SHOW);
    bool quit = false;
    int quitCode = 0;
    // The data is looked up on each turn, since the message just handled may have destroyed the
    // dialog.
    while ((d = dataOf(dlg)) != nullptr && !d->ended) {
        MSG m;
        // Zero means WM_QUIT. Its code is kept and posted again after the cleanup, so that the
        // loop outside this one ends as well.
        if (!GetMessage(&m, nullptr, 0, 0)) {
            quit = true;
            quitCode = (int)m.wParam;
            break;
        }
        // The loop takes messages for all the program's windows; those not for this dialog are
        // dispatched normally.
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // The result must be read before DestroyWindow below, which deletes the data.
    d = dataOf(dlg);
    // A dialog destroyed under the loop answers -1, as the classic one does.
    int result = d ? d->result : -1;
    // The owner comes back first, so that it, not some other window, is activated.
    if (ownerWasEnabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
    if (IsWindow(dlg))
        DestroyWindow(dlg);
    if (IsWindow(before))
        SetFocus(before);
    if (quit)
        PostQuitMessage(quitCode);
    return result;
}

int DialogBox(HINSTANCE inst, const char *name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(inst, name, owner, proc, 0);
}

// Only records the result: a modal box is destroyed by DialogBoxParam after its loop, while a
// modeless one is merely hidden and its maker must still destroy it.
BOOL EndDialog(HWND dlg, int result) {
    DialogData *d = dataOf(dlg);
    if (!d)
        return FALSE;
    d->ended = true;
    d->result = result;
    if (!d->modal)
        ShowWindow(dlg, SW_HIDE);
    else
        PostMessage(dlg, WM_NULL, 0, 0);  // a loop waiting for input looks again
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
    std::vector<HWND> all;
    for (HWND c : controlsOf(dlg))
        if (canTakeFocus(c) && (cwWindow(c)->style & WS_TABSTOP))
            all.push_back(c);
    if (all.empty())
        return nullptr;
    HWND at = ctl ? controlHolding(dlg, ctl) : nullptr;
    auto it = std::find(all.begin(), all.end(), at);
    // Without a current tab stop, forward starts at the first one and backward at the last.
    if (it == all.end())
        return previous ? all.back() : all.front();
    long i = it - all.begin();
    long n = (long)all.size();
    // Adding n - 1 steps back without going negative. With four stops, back from 0 gives 3 % 4 =
    // 3, and forward from 3 gives 4 % 4 = 0.
    return all[(size_t)((i + (previous ? n - 1 : 1)) % n)];
}

BOOL IsDialogMessage(HWND dlg, MSG *m) {
    if (!m || !cwWindow(dlg) || !m->hwnd)
        return FALSE;
    if (m->hwnd != dlg && !isChildOf(dlg, m->hwnd))
        return FALSE;
    HWND focus = GetFocus();
    switch (m->message) {
    case WM_KEYDOWN: {
        // The control that gets the key is asked first which keys it wants for itself.
        UINT code = (UINT)SendMessage(m->hwnd, WM_GETDLGCODE, m->wParam, (LPARAM)m);
        // Leaves the switch, so the key goes to the control through the dispatch at the end, and
        // the answer is still TRUE.
        if (code & DLGC_WANTALLKEYS)
            break;
        switch (m->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            focusControl(dlg, GetNextDlgTabItem(dlg, focus, GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_RETURN: {
            HWND at = focus ? controlHolding(dlg, focus) : nullptr;
            // A focused push button takes Enter ahead of the default button.
            if (at && isPushButton(at)) {
                SendMessage(at, BM_CLICK, 0, 0);
                return TRUE;
            }
            // The low word is the id; the high word holds the DC_HASDEFID marker.
            pressButton(dlg, LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)));
            return TRUE;
        }
        case VK_ESCAPE:
            pressButton(dlg, IDCANCEL);
            return TRUE;
        default:
            break;
        }
        break;
    }
    case WM_CHAR:
        // The characters of the keys handled above are not typed anywhere.
        if (m->wParam == '\t' || m->wParam == '\r' || m->wParam == 27)
            return TRUE;
        // A button takes no typing, so plain letters act as mnemonics while one has the focus.
        // Space is let through to the button.
        if (focus && std::strcmp(className(controlHolding(dlg, focus)), "button") == 0) {
            if (!doMnemonic(dlg, (int)m->wParam) && m->wParam != ' ')
                MessageBeep(0);
            if (m->wParam != ' ')
                return TRUE;
        }
        break;
    case WM_SYSCHAR:
        if (!doMnemonic(dlg, (int)m->wParam))
            MessageBeep(0);
        return TRUE;
    default:
        break;
    }
    TranslateMessage(m);
    DispatchMessage(m);
    return TRUE;
}

// ---- items ----

void SetDlgItemText(HWND dlg, int id, const char *text) {
    if (HWND c = GetDlgItem(dlg, id))
        SetWindowText(c, text);
}

int GetDlgItemText(HWND dlg, int id, char *out, int max) {
    // Emptied first, so the caller has a valid string even if the control does not exist.
    if (out && max > 0)
        out[0] = 0;
    HWND c = GetDlgItem(dlg, id);
    return c ? GetWindowText(c, out, max) : 0;
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
    // The longest text, "-2147483648", needs 12 bytes with its terminator.
    char buf[16];
    if (isSigned)
        snprintf(buf, sizeof buf, "%d", (int)value);
    else
        snprintf(buf, sizeof buf, "%u", value);
    SetDlgItemText(dlg, id, buf);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL *translated, BOOL isSigned) {
    // Cleared up front, so each early return below reports failure; a returned 0 alone does not
    // tell an error from a real zero.
    if (translated)
        *translated = FALSE;
    char buf[64];
    int n = GetDlgItemText(dlg, id, buf, sizeof buf);
    // A text that fills the buffer may have been cut short, and a cut number would be a wrong one.
    if (n <= 0 || n >= (int)sizeof buf - 1)
        return 0;
    const char *p = buf;
    while (*p == ' ')
        ++p;
    bool negative = false;
    // For an unsigned read the '-' stays in place and fails the digit test.
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (!std::isdigit((unsigned char)*p))
        return 0;
    long long v = 0;
    for (; std::isdigit((unsigned char)*p); ++p) {
        v = v * 10 + (*p - '0');
        // Tested after each digit, so v cannot overflow however long the text is.
        if (v > 0xFFFFFFFFLL)
            return 0;
    }
    while (*p == ' ')
        ++p;
    // Anything left after the trailing blanks, as in "12 px", spoils the number.
    if (*p)
        return 0;
    if (negative)
        v = -v;
    // 3000000000 passes as unsigned but is too large when signed.
    if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : v > 0xFFFFFFFFLL)
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative value travels as its bit pattern: -5 returns 4294967291, and a cast to int
    // restores it.
    return (UINT)(int64_t)v;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
    HWND c = GetDlgItem(dlg, id);
    if (!c)
        return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
    HWND c = GetDlgItem(dlg, id);
    return c ? (UINT)SendMessage(c, BM_GETCHECK, 0, 0) : 0;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dlg, id);
    // A missing control answers 0, the same as a control that replies 0.
    return c ? SendMessage(c, message, wParam, lParam) : 0;
}

LONG GetDialogBaseUnits(void) {
    // These values stand when there is no QApplication to take a font from.
    int x = 6, y = 13;
    if (QApplication::instance())
        cwGuardVoid([&] { baseUnitsOf(QApplication::font(), &x, &y); });
    return MAKELONG(x, y);
}

void MapDialogRect(HWND dlg, RECT *r) {
    if (!r)
        return;
    int bx, by;
    // A handle that is not a dialog falls back on the application font's units.
    if (DialogData *d = dataOf(dlg)) {
        bx = d->baseX;
        by = d->baseY;
    } else {
        LONG u = GetDialogBaseUnits();
        bx = LOWORD(u);
        by = HIWORD(u);
    }
    // Converts in place, each edge by itself: with units 6 by 13, left 36 becomes 54 and top 8
    // becomes 13.
    r->left = r->left * bx / 4;
    r->right = r->right * bx / 4;
    r->top = r->top * by / 8;
    r->bottom = r->bottom * by / 8;
}

// ---- hooks ----

void cwHookOnDialogInit(std::function<void(HWND)> f) { tb().onInit = std::move(f); }

HWND cwHookTopDialog(void) {
    auto &s = tb().shown;
    // Walks from the newest dialog back, skipping hidden ones such as a modeless box that has been
    // ended.
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        if (IsWindowVisible(*it))
            return *it;
    return nullptr;
}

const char *cwHookDialogTemplate(HWND dialog) {
    DialogData *d = dataOf(dialog);
    // This is the template's own name, which may be a MAKEINTRESOURCE number; test for that before
    // reading it as a string.
    return d ? d->templateName : nullptr;
}
