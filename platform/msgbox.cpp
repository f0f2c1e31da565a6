// Message boxes and beeps, with the test hooks that record them and answer
// boxes from a script.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <deque>

#include "platform/hooks.h"
#include "platform/window_internal.h"

namespace {

// Both MessageBox and the hooks work on this one record. While recording is on, MessageBox shows
// nothing: it takes its answer from the front of script and appends the call to boxes. beeps fills
// whether recording is on or off.
struct Boxes {
    bool recording = false;
    std::deque<int> script;
    std::vector<CWRecordedBox> boxes;
    std::vector<UINT> beeps;
};

// Made on first use and not deleted, so it can still be used while static objects are destroyed at
// exit.
Boxes &bx() {
    static Boxes *b = new Boxes;
    return *b;
}

// The answers of a style's buttons, left to right.
std::vector<int> buttonsOf(UINT style) {
    switch (style & 0x0F) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

// Bits 8 to 11 of the style hold the index of the default button. MB_YESNOCANCEL with 0x0100 gives
// index 1, IDNO; MB_OKCANCEL with 0x0200 gives index 2, past the end, and falls back to IDOK.
int defaultAnswer(UINT style) {
    std::vector<int> b = buttonsOf(style);
    size_t which = (style & 0x0F00) >> 8;
    return b[which < b.size() ? which : 0];
}

QMessageBox::StandardButton qtButton(int answer) {
    switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    default: return QMessageBox::No;
    }
}

int showBox(HWND owner, const char *text, const char *caption, UINT style) {
    CWWindow *w = cwWindow(cwTopLevelOf(owner));
    QMessageBox box(w ? w->frame : nullptr);
    box.setText(cwDecodeText(text));
    box.setWindowTitle(cwDecodeText(caption ? caption : "Error"));
    switch (style & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<int> answers = buttonsOf(style);
    QMessageBox::StandardButtons set;
    for (int a : answers)
        set |= qtButton(a);
    box.setStandardButtons(set);
    box.setDefaultButton(qtButton(defaultAnswer(style)));
    // Esc and the close button answer Cancel where there is one, or the sole button of a
    // one-button box. For the other sets the choice is left to Qt.
    bool hasCancel = std::find(answers.begin(), answers.end(), IDCANCEL) != answers.end();
    if (hasCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (answers.size() == 1)
        box.setEscapeButton(qtButton(answers[0]));
    // Without an owner window there is nothing for a window-modal box to block, so it blocks the
    // whole application.
    box.setWindowModality((style & (MB_SYSTEMMODAL | MB_TASKMODAL)) || !w ? Qt::ApplicationModal
                                                                          : Qt::WindowModal);
    // Kept as a handle, not a pointer: exec runs an event loop in which that window can be
    // destroyed, so it is looked up again afterwards.
    HWND before = GetActiveWindow();
    box.exec();
    // The window that was active gets the keyboard back, also where no window
    // manager hands it on (a dialog waiting for the answer).
    if (CWWindow *b = cwWindow(before))
        b->frame->activateWindow();
    QAbstractButton *clicked = box.clickedButton();
    for (int a : answers)
        if (clicked && clicked == box.button(qtButton(a)))
            return a;
    return hasCancel ? IDCANCEL : defaultAnswer(style);
}

}  // namespace

// Recording is tested before the QApplication check, so scripted boxes work in a process without a
// user interface. With neither, the answer is 0.
int MessageBox(HWND owner, const char *text, const char *caption, UINT style) {
    Boxes &b = bx();
    if (b.recording) {
        return cwGuard(0, [&] {
            int answer = defaultAnswer(style);
            // With a script of one IDNO, the first box answers IDNO and the next its default. A
            // scripted answer is not checked against the buttons of the style.
            if (!b.script.empty()) {
                answer = b.script.front();
                b.script.pop_front();
            }
            b.boxes.push_back({text ? text : "", caption ? caption : "", style, answer});
            return answer;
        });
    }
    if (!QApplication::instance())
        return 0;
    return cwGuard(0, [&] { return showBox(owner, text, caption, style); });
}

void MessageBeep(UINT kind) {
    cwGuardVoid([&] { bx().beeps.push_back(kind); });
    if (QApplication::instance())
        QApplication::beep();
}

void cwHookRecordMessageBoxes(bool on) { bx().recording = on; }

// Replaces whatever answers were still waiting.
void cwHookScriptAnswers(const std::vector<int> &answers) {
    bx().script.assign(answers.begin(), answers.end());
}

const std::vector<CWRecordedBox> &cwHookMessageBoxes(void) { return bx().boxes; }

// Drops unused answers too, but leaves recording as it was.
void cwHookClearMessageBoxes(void) {
    bx().boxes.clear();
    bx().script.clear();
}

const std::vector<UINT> &cwHookBeeps(void) { return bx().beeps; }

void cwHookClearBeeps(void) { bx().beeps.clear(); }
