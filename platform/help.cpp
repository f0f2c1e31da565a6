// The help engine's window: a page browser with the file's contents page, an
// index of every page that can be searched by its title, Back, and the
// engine's own page on using help. The window is the engine's, not the
// program's: it is a plain toolkit window and never reaches a window
// procedure.
#include "platform/help.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/helpfile.h"
#include "platform/window_internal.h"

namespace {

// Shows help pages in a single Qt window, driven by WinHelp commands. For a command that needs a
// file, help gets the parsed pages from loadFile, which caches them in Engine, then creates the
// window if there is none, picks a page and brings the window up. Page changes end in setShown,
// which keeps the current page, the Back history and the text for the test hooks in step. Engine
// owns the file while the window only borrows a pointer to it, so a replaced file must be passed
// to setFile at once, and the window must go before the file is freed.
const char kUsingHelpHtml[] =
    "<h2>Using Help</h2>"
    "<p>The help window shows one page at a time. Words in colour are links: click one to go "
    "to the page it names.</p>"
    "<h3>The buttons</h3>"
    "<ul>"
    "<li><b>Contents</b> shows the first page of the help file, with a list of its main "
    "topics.</li>"
    "<li><b>Back</b> goes back to the page you saw before, one page per click.</li>"
    "<li><b>Using Help</b> shows this page.</li>"
    "<li><b>Close</b> closes the help window. The program stays as it was.</li>"
    "</ul>"
    "<h3>The index</h3>"
    "<p>The list on the left holds every page of the help file in the order of their titles. "
    "Click a title to show its page. To find a page, type a word of its title into the box "
    "above the list: the list keeps only the titles that hold it. Press Enter to show the "
    "first page left in the list, or use the Up and Down keys to choose another.</p>"
    "<h3>Keys</h3>"
    "<ul>"
    "<li><b>Alt+C</b> Contents, <b>Alt+B</b> or <b>Alt+Left</b> Back, <b>Alt+U</b> Using "
    "Help.</li>"
    "<li><b>Tab</b> moves between the search box, the index and the page.</li>"
    "<li><b>F1</b> shows this page.</li>"
    "<li><b>Esc</b> closes the help window.</li>"
    "</ul>"
    "<h3>Help from the program</h3>"
    "<p>The program opens this window on the page that belongs to what you asked about: a "
    "menu command, a tool, a part of the window. Its Help menu lists the ways to get there.</p>";

class HelpWindow;

// State shared by the commands and the hooks. The path, mtime and size describe the loaded file
// and decide whether it must be read again. The QPointer turns null by itself when the window is
// destroyed, so a closed window is noticed without any bookkeeping.
struct Engine {
    std::unique_ptr<CWHelpFile> file;
    std::string path;         // of the file loaded
    time_t mtime = 0;
    off_t size = -1;
    std::string lastFault;    // the fault last told, so it is told once
    QPointer<HelpWindow> window;
    std::string shownText;    // for the test hook
};

// The record is never destroyed, so a window that goes away late in the program's exit can still
// clear shownText in it.
Engine &en() {
    static Engine *e = new Engine;
    return *e;
}

QString utf8(const std::string &s) { return QString::fromUtf8(s.data(), (int)s.size()); }

// A page is known by its context number, with 0 for no page shown yet. The engine's own page uses
// CW_HELP_USING_PAGE in the same places, so Back can return to it like any other page.
class HelpWindow : public QWidget {
public:
    HelpWindow() : QWidget(nullptr, Qt::Window) {
        // Closing the window deletes it, history included. The next command then finds the
        // QPointer null and builds a new window.
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName("cwHelpWindow");
        auto *top = new QVBoxLayout(this);
        top->setContentsMargins(6, 6, 6, 6);
        top->setSpacing(6);

        auto *buttons = new QHBoxLayout;
        contentsButton = new QPushButton("&Contents");
        backButton = new QPushButton("&Back");
        usingButton = new QPushButton("&Using Help");
        auto *closeButton = new QPushButton("Close");
        for (QPushButton *b : {contentsButton, backButton, usingButton, closeButton}) {
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        top->addLayout(buttons);

        auto *split = new QSplitter(Qt::Horizontal);
        auto *left = new QWidget;
        auto *leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        leftLayout->setSpacing(4);
        auto *label = new QLabel("&Index");
        search = new QLineEdit;
        search->setPlaceholderText("Type a word to find a page");
        search->setClearButtonEnabled(true);
        label->setBuddy(search);
        index = new QListWidget;
        index->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        index->setTextElideMode(Qt::ElideRight);
        index->setUniformItemSizes(true);
        leftLayout->addWidget(label);
        leftLayout->addWidget(search);
        leftLayout->addWidget(index, 1);
        browser = new QTextBrowser;
        // The browser must not follow links itself: page links carry a context number and no
        // document, so clicks are left to the anchorClicked handler.
        browser->setOpenLinks(false);
        browser->setOpenExternalLinks(false);
        browser->document()->setDocumentMargin(12);
        split->addWidget(left);
        split->addWidget(browser);
        split->setStretchFactor(0, 0);
        split->setStretchFactor(1, 1);
        split->setSizes({250, 570});
        top->addWidget(split, 1);

        connect(contentsButton, &QPushButton::clicked, this, [this] { showContents(); });
        connect(backButton, &QPushButton::clicked, this, [this] { goBack(); });
        connect(usingButton, &QPushButton::clicked, this, [this] { showUsing(); });
        connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
        connect(browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
            bool ok = false;
            // A link such as cw:12 has the path 12 and shows page 12. Other schemes, paths that
            // are not plain numbers and the number 0 are ignored.
            uint ctx = url.scheme() == "cw" ? url.path().toUInt(&ok) : 0;
            if (ok && ctx)
                showPage(ctx);
        });
        connect(index, &QListWidget::itemActivated, this, [this](QListWidgetItem *it) {
            if (it)
                showPage(it->data(Qt::UserRole).toUInt());
        });
        // Activation and click can both arrive for one mouse action. The second showPage does no
        // harm, since setShown does not put a page in the history when it is already current.
        connect(index, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) {
            if (it)
                showPage(it->data(Qt::UserRole).toUInt());
        });
        connect(search, &QLineEdit::textChanged, this, [this](const QString &t) { filter(t); });
        // Reached when eventFilter let Enter through because no visible row is current. It shows
        // the first row that the filter left visible.
        connect(search, &QLineEdit::returnPressed, this, [this] {
            for (int i = 0; i < index->count(); ++i)
                if (!index->item(i)->isHidden()) {
                    showPage(index->item(i)->data(Qt::UserRole).toUInt());
                    return;
                }
        });
        new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
        new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this, [this] { goBack(); });
        new QShortcut(QKeySequence(Qt::Key_F1), this, [this] { showUsing(); });
        search->installEventFilter(this);
        resize(840, 600);
    }

    // The file whose pages the window offers (the engine keeps it alive).
    void setFile(const CWHelpFile *f) {
        // The old pointer is overwritten without being followed, as loadFile may already have
        // freed that file. History and current page are dropped too, because their context numbers
        // belong to the old file.
        file = f;
        index->clear();
        history.clear();
        current = 0;
        if (f) {
            for (const CWHelpPage &p : f->pages) {
                auto *it = new QListWidgetItem(utf8(p.title));
                // Each row carries its context number, because sorting below breaks the match
                // between row numbers and positions in the file's page list.
                it->setData(Qt::UserRole, (uint)p.context);
                index->addItem(it);
            }
            index->sortItems();
        }
        // New rows start out visible, so the words still in the search box have to be applied to
        // them again.
        filter(search->text());
        contentsButton->setEnabled(f != nullptr);
        updateBack();
    }

    // Answers false and leaves the window unchanged when no file is set or the file has no such
    // page. goBack passes remember as false, so that going back does not add the page being left
    // to the history.
    bool showPage(DWORD context, bool remember = true) {
        const CWHelpPage *p = file ? file->find(context) : nullptr;
        if (!p)
            return false;
        std::string html = "<h2>";
        std::string titleEscaped;
        // Titles are plain text, so the three characters with a meaning in HTML are escaped: a
        // title A<B is sent as A&lt;B and shows as written.
        for (char c : p->title)
            titleEscaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;"
                                                                             : std::string(1, c);
        html += titleEscaped + "</h2>\n" + cwHelpPageHtml(*p);
        setShown(context, utf8(html), utf8(p->title), remember);
        for (int i = 0; i < index->count(); ++i)
            if (index->item(i)->data(Qt::UserRole).toUInt() == context) {
                // Moving the current row only mirrors the page already shown, so the list's
                // signals are held back while it happens.
                QSignalBlocker block(index);
                index->setCurrentRow(i);
            }
        return true;
    }

    void showUsing(bool remember = true) {
        setShown(CW_HELP_USING_PAGE, QString::fromUtf8(kUsingHelpHtml), "Using Help", remember);
        // The page is not in the index, so no row may look chosen. The current row itself stays,
        // and the arrow keys carry on from there.
        index->clearSelection();
    }

    bool showContents() { return file && showPage(file->contents); }

    // Shows the first page whose title contains the key, ignoring case. Pages are tried in file
    // order, so this need not be the top row of the sorted index. With no match or an empty key
    // the shown page stays, or the contents page comes up if there is none, and the search box
    // gets the focus.
    void findKey(const char *key) {
        QString k = key ? QString::fromUtf8(key) : QString();
        // Changing the text also runs filter through textChanged, so the index is narrowed to the
        // key whether or not a page matches.
        search->setText(k);
        if (file && !k.isEmpty())
            for (const CWHelpPage &p : file->pages)
                if (utf8(p.title).contains(k, Qt::CaseInsensitive)) {
                    showPage(p.context);
                    return;
                }
        if (!current)
            showContents();
        search->setFocus();
    }

    // The first time, the window goes beside the program's window when there
    // is room on that side of the screen, else centred on the screen.
    void bringUp(HWND owner) {
        // Placing happens once per window, so later commands leave it where the user moved it. A
        // window built after a close is placed afresh.
        if (!placed) {
            placed = true;
            QScreen *screen = QGuiApplication::primaryScreen();
            QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
            // The size is cut to the available screen: 840 x 600 becomes 800 x 600 where only 800
            // pixels of width are free.
            QRect want(QPoint(0, 0), size().boundedTo(avail.size()));
            RECT r{};
            if (owner && IsWindow(owner))
                GetWindowRect(owner, &r);
            if (owner && r.right + want.width() <= avail.right())
                want.moveTopLeft(QPoint(r.right + 8, std::max(avail.top(), (int)r.top)));
            else
                want.moveCenter(avail.center());
            setGeometry(want);
        }
        show();
        raise();
        activateWindow();
    }

    DWORD current = 0;
    bool placed = false;

protected:
    // Sees the search box's keys before the box does, which is why the constructor installs the
    // window as its filter.
    bool eventFilter(QObject *o, QEvent *e) override {
        // Up and Down in the search box walk the index without leaving the box.
        if (o == search && e->type() == QEvent::KeyPress) {
            int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Down || key == Qt::Key_Up) {
                int row = index->currentRow();
                // Steps over rows hidden by the filter. With rows 3 and 4 hidden, Down goes from
                // row 2 to row 5. When no visible row lies in that direction, the loop ends and
                // the current row stays. With no current row, at -1, Down starts at row 0.
                for (int step = 0; step < index->count(); ++step) {
                    row += key == Qt::Key_Down ? 1 : -1;
                    if (row < 0 || row >= index->count())
                        break;
                    if (!index->item(row)->isHidden()) {
                        index->setCurrentRow(row);
                        break;
                    }
                }
                // The arrow keys are swallowed even when no row was found, so they never reach the
                // line edit.
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                QListWidgetItem *it = index->currentItem();
                // Enter shows the current row if it is visible. Otherwise the key goes on to the
                // box, whose returnPressed handler takes the first visible row.
                if (it && !it->isHidden()) {
                    showPage(it->data(Qt::UserRole).toUInt());
                    return true;
                }
            }
        }
        return QWidget::eventFilter(o, e);
    }

private:
    void setShown(DWORD context, const QString &html, const QString &title, bool remember) {
        // Only a real change of page is remembered. Going from page 5 to page 9 pushes 5, while
        // showing 9 again pushes nothing, so each Back click leads to a different page.
        if (remember && current && current != context)
            history.push_back(current);
        current = context;
        browser->setHtml(html);
        QString base = file && !file->title.empty() ? utf8(file->title) : QString("Help");
        setWindowTitle(base + " - " + title);
        // The text is taken back from the browser, so the hook reports what was rendered and not
        // the HTML source.
        en().shownText = browser->toPlainText().toStdString();
        updateBack();
    }

    void goBack() {
        // Entries are popped until one can be shown, so a number the file does not hold is
        // skipped. The engine's own page is tested first because showPage looks only in the file.
        while (!history.empty()) {
            DWORD to = history.back();
            history.pop_back();
            if (to == CW_HELP_USING_PAGE) {
                showUsing(false);
                return;
            }
            if (showPage(to, false))
                return;
        }
    }

    void updateBack() { backButton->setEnabled(!history.empty()); }

    // Blanks around the words are ignored and case does not matter: " prin " keeps Printing. Empty
    // text shows each row again.
    void filter(const QString &text) {
        QString t = text.trimmed();
        for (int i = 0; i < index->count(); ++i)
            index->item(i)->setHidden(!t.isEmpty() &&
                                      !index->item(i)->text().contains(t, Qt::CaseInsensitive));
    }

    const CWHelpFile *file = nullptr;
    std::vector<DWORD> history;
    QPushButton *contentsButton, *backButton, *usingButton;
    QLineEdit *search;
    QListWidget *index;
    QTextBrowser *browser;
};

// Tells a fault in words the first time it is met, and only beeps when the
// same fault comes back.
void tell(HWND hwnd, const std::string &key, const std::string &text) {
    Engine &e = en();
    if (e.lastFault == key) {
        MessageBeep(0);
        return;
    }
    e.lastFault = key;
    MessageBox(hwnd, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
}

// The engine's copy of the file, read again when it changed on disk; nullptr
// (the user told) when it cannot be read.
const CWHelpFile *loadFile(HWND hwnd, const char *path, bool quiet = false) {
    Engine &e = en();
    struct stat st;
    bool exists = stat(path, &st) == 0;
    // The same path, modification time and size count as unchanged, and the parsed file is used
    // again with no reading. Callers get the pointer the window already holds, so its history
    // survives.
    if (exists && e.file && e.path == path && e.mtime == st.st_mtime && e.size == st.st_size)
        return e.file.get();
    // The file is read into a separate object, so a failed read leaves the loaded file, and a
    // window showing it, as they were.
    auto f = std::make_unique<CWHelpFile>();
    std::string error;
    int missing = 0;
    if (!cwReadHelpFile(path, f.get(), &error, &missing)) {
        // A quiet failure neither tells the user nor changes lastFault, so a later command that
        // needs the file still explains the fault.
        if (quiet)
            return nullptr;
        if (missing)
            tell(hwnd, std::string("missing\n") + path,
                 std::string("Help is not available: the help file ") + path +
                     " cannot be found. It belongs in the folder of the program.");
        else
            tell(hwnd, std::string("damaged\n") + path + "\n" + error,
                 std::string("Help is not available: the help file ") + path +
                     " is damaged (" + error + ").");
        return nullptr;
    }
    // The move frees the old file, to which an open window still points. setFile must follow
    // before the window is used again.
    e.file = std::move(f);
    e.path = path;
    e.mtime = exists ? st.st_mtime : 0;
    e.size = exists ? st.st_size : -1;
    // After a good read, a fault that returns is told in words again.
    e.lastFault.clear();
    if (e.window)
        e.window->setFile(e.file.get());
    return e.file.get();
}

HelpWindow *window() {
    Engine &e = en();
    if (!e.window) {
        e.window = new HelpWindow;
        e.window->setFile(e.file.get());
        // The handler touches only the engine's text, because the HelpWindow part is already gone
        // when destroyed is sent. It covers closing by the user as well as deletion by HELP_QUIT.
        QObject::connect(e.window.data(), &QObject::destroyed, [] { en().shownText.clear(); });
    }
    return e.window.data();
}

BOOL help(HWND hwnd, const char *file, UINT command, uintptr_t data) {
    Engine &e = en();
    // Quitting and the engine's own page are handled before the file check, since neither needs a
    // readable file.
    if (command == HELP_QUIT) {
        if (e.window)
            delete e.window.data();
        e.shownText.clear();
        return TRUE;
    }
    if (command == HELP_HELPONHELP) {
        // The page is the engine's own: a file that cannot be read only
        // leaves the index empty.
        if (file && *file)
            loadFile(hwnd, file, true);
        HelpWindow *w = window();
        w->showUsing();
        w->bringUp(hwnd);
        return TRUE;
    }
    if (!file || !*file) {
        MessageBeep(0);
        return FALSE;
    }
    const CWHelpFile *f = loadFile(hwnd, file);
    if (!f)
        return FALSE;
    switch (command) {
    case HELP_CONTEXT: {
        // The page is looked up before window() is called, so an unknown number gives a message
        // and does not open or change the window.
        if (!f->find((uint32_t)data)) {
            MessageBox(hwnd,
                       ("The help file " + std::string(file) + " has no page for this item (" +
                        std::to_string((unsigned long)data) + ").")
                           .c_str(),
                       "Help", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        HelpWindow *w = window();
        w->showPage((DWORD)data);
        w->bringUp(hwnd);
        return TRUE;
    }
    case HELP_INDEX: {
        HelpWindow *w = window();
        w->showContents();
        w->bringUp(hwnd);
        return TRUE;
    }
    case HELP_KEY: {
        HelpWindow *w = window();
        // For this command data is the address of the key text and not a number; findKey takes a
        // null address as an empty key.
        w->findKey(reinterpret_cast<const char *>(data));
        w->bringUp(hwnd);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

BOOL WinHelp(HWND hwnd, const char *file, UINT command, uintptr_t data) {
    // Widgets cannot exist without a QApplication, so the call is refused before any window could
    // be made.
    if (!QApplication::instance())
        return FALSE;
    return cwGuard(FALSE, [&] { return help(hwnd, file, command, data); });
}

// The window is deleted first because it holds a bare pointer into the file that is freed next.
// The engine is then empty apart from the old time and size, which go unused while no file is
// loaded.
void cwHelpShutdown(void) {
    Engine &e = en();
    cwGuardVoid([&] {
        if (e.window)
            delete e.window.data();
    });
    e.file.reset();
    e.path.clear();
    e.lastFault.clear();
    e.shownText.clear();
}

// Answers 0 both when there is no window and when the window has not shown a page yet.
DWORD cwHookHelpShownContext(void) {
    Engine &e = en();
    return e.window ? e.window->current : 0;
}

// The pointer reaches into the engine's string, so it holds only until another page is shown, the
// window goes away or the engine shuts down. Callers that need the text longer must copy it.
const char *cwHookHelpPageText(void) { return en().shownText.c_str(); }

// Answers 1 only when the image was written, and 0 without a window, without a path or when saving
// fails. The format is PNG whatever the file name ends in.
int cwHookSaveHelpWindowImage(const char *path) {
    Engine &e = en();
    if (!e.window || !path)
        return 0;
    return cwGuard(0, [&] { return e.window->grab().save(QString::fromUtf8(path), "PNG") ? 1 : 0; });
}
