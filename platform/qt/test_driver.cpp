// SPDX-License-Identifier: GPL-3.0-or-later
// The test drivers of testing.h on the Qt backend: a library of its own,
// which only tests link. Mouse and key input go through Qt's window-system
// entry points (the same path a real event takes: the widget under the
// point, the implicit mouse grab, shortcut overrides, the focus widget);
// boxes, dialogs and pop-ups take queued answers through the backend's test
// hooks, which this file installs before main; pixels are read from what the
// widgets render.
//
// Every driver is in this one file, so that a test that uses any of them
// also links the hooks: without them its boxes would wait for a user.
#include "platform/testing.h"

#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QAbstractButton>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/qt/backend.h"

namespace {

// A test's action to run once the next progress window has been shown so long.
struct WhenShown {
    int afterMs;
    void (*action)();
};

// All state of the test drivers.
struct DriverState {
    Qt::MouseButtons held;            // buttons the test holds down
    bool shiftHeld = false;           // TestHoldShift
    bool forReal = false;             // TestShowForReal: nothing is answered
    std::vector<int> boxes;           // queued answers, each used once, in order
    size_t nextBox = 0;
    std::vector<std::string> files;
    size_t nextFile = 0;
    std::vector<int> popups;
    size_t nextPopup = 0;
    int fileDialogs = 0;              // dialogs opened so far
    std::vector<TestBox> shownBoxes;  // since the last TestTakeBoxes
    std::vector<TestPopup> shownPopups; // since the last TestTakePopups
    std::vector<WhenShown> whenProgressShown;
    QPointer<QTimer> modalWatch;      // TestWhenModalShown's look-out
    std::map<PlatformWindow*, std::vector<TestText>> texts; // what each window's image shows (TestTextsShown)
};
DriverState g_driver;

// Adds the default suffix to a file name typed without one, as the dialog does.
QString WithSuffix(const QString& path, const char* suffix) {
    if (!suffix || !*suffix) return path;
    QFileInfo info(path);
    if (!info.suffix().isEmpty() || info.fileName().isEmpty()) return path;
    return path + QLatin1Char('.') + QString::fromLatin1(suffix);
}

// The test in the user's place: every box, dialog and pop-up is recorded;
// the queued answers are given in order, and when they are used up an OK box
// is answered OK, any other box Cancel, a dialog cancelled and a pop-up
// dismissed. After TestShowForReal(1) nothing is answered.
struct QueuedAnswers : TestHooks {
    bool AnswerBox(const char* text, const char* caption, unsigned style, int* answer) override {
        g_driver.shownBoxes.push_back(TestBox{text ? text : "", caption ? caption : "", style});
        if (g_driver.forReal) return false;
        if (g_driver.nextBox < g_driver.boxes.size()) *answer = g_driver.boxes[g_driver.nextBox++];
        else *answer = (style & 0x0F) == BOX_OK ? ANSWER_OK : ANSWER_CANCEL;
        return true;
    }

    // Each queued path is one choice, as the dialog would take it; declining
    // the replace prompt goes back to the dialog, that is, to the next
    // queued answer.
    bool AnswerFileDialog(WindowHandle owner, int save, const FileDialogSettings* settings, char* path, int capacity,
                          int* answer) override {
        g_driver.fileDialogs++;
        if (g_driver.forReal) return false;
        *answer = 0;
        for (;;) {
            if (g_driver.nextFile >= g_driver.files.size()) return true;
            std::string queued = g_driver.files[g_driver.nextFile++];
            if (queued.empty()) return true;
            QString chosen = PathToQString(queued.c_str());
            if (save) chosen = WithSuffix(chosen, settings ? settings->defaultSuffix : nullptr);
            if (save && settings && settings->askBeforeReplacing && QFileInfo::exists(chosen)) {
                std::string name = Utf8ToCp949(QFileInfo(chosen).fileName().toStdString());
                std::string text = name + " already exists.\nDo you want to replace it?";
                if (MessageBox(owner, text.c_str(), "Quillo", BOX_YESNOCANCEL | BOX_ICON_WARNING) != ANSWER_YES)
                    continue;
            }
            *answer = StorePath(chosen, path, capacity);
            return true;
        }
    }

    bool AnswerPopupMenu(const MenuRow* rows, int count, int screenX, int screenY, int* answer) override {
        TestPopup record{screenX, screenY, {}};
        for (int i = 0; i < count; i++)
            if (rows[i].kind == MENU_ITEM || rows[i].kind == MENU_POPUP) record.items.push_back(rows[i].text);
        g_driver.shownPopups.push_back(record);
        if (g_driver.forReal) return false;
        *answer = g_driver.nextPopup < g_driver.popups.size() ? g_driver.popups[g_driver.nextPopup++] : 0;
        return true;
    }

    void ProgressShown(PlatformProgress* progress) override {
        for (const WhenShown& when : g_driver.whenProgressShown)
            QTimer::singleShot(when.afterMs, progress->dialog, when.action);
        g_driver.whenProgressShown.clear();
    }

    void TextDrawn(PlatformWindow* window, const QRect& cells, const char* text, int length,
                   bool opaque) override {
        if (opaque) DrawnOver(window, QRegion(cells));
        Rect rect{cells.left(), cells.top(), cells.left() + cells.width(), cells.top() + cells.height()};
        g_driver.texts[window].push_back(TestText{std::string(text, (size_t)length), rect});
    }

    void DrawnOver(PlatformWindow* window, const QRegion& area) override {
        auto found = g_driver.texts.find(window);
        if (found == g_driver.texts.end()) return;
        std::vector<TestText>& texts = found->second;
        texts.erase(std::remove_if(texts.begin(), texts.end(),
                                   [&area](const TestText& t) {
                                       QRect r(t.rect.left, t.rect.top, t.rect.right - t.rect.left,
                                               t.rect.bottom - t.rect.top);
                                       return area.intersects(r);
                                   }),
                    texts.end());
    }
};
QueuedAnswers g_queuedAnswers;

// In place before main: a box that a test process opens at start-up is answered too.
[[maybe_unused]] const bool g_hooksInstalled = (g_backend.test = &g_queuedAnswers, true);

Qt::MouseButton QtButton(int button) { return button == MOUSE_RBUTTON ? Qt::RightButton : Qt::LeftButton; }

Qt::KeyboardModifiers HeldModifiers() {
    return g_driver.shiftHeld ? Qt::ShiftModifier : Qt::NoModifier;
}

QWidget* ClientOf(WindowHandle w) {
    if (!w || !w->alive) return nullptr;
    return w->client ? w->client.data() : w->outer.data();
}

// The toolkit pixel at which a client pixel of the program begins.
QPoint ToolkitPoint(int x, int y) {
    return QPoint((int)std::ceil(x * g_backend.scale - 1e-9), (int)std::ceil(y * g_backend.scale - 1e-9));
}

// Sends one mouse event at a client point of `window` to its top-level
// window, shown first if needed.
void SendMouse(WindowHandle window, QEvent::Type type, Qt::MouseButton button, int x, int y) {
    QWidget* widget = ClientOf(window);
    if (!widget) return;
    QWidget* top = widget->window();
    if (!top->windowHandle()) top->winId();
    QWindow* handle = top->windowHandle();
    // The first of the toolkit's pixels inside the program's pixel (the
    // toolkit hands whole pixels on to the widget).
    QPoint local = widget->mapTo(top, ToolkitPoint(x, y));
    QPoint global = top->mapToGlobal(local);
    qt_handleMouseEvent(handle, QPointF(local), QPointF(global), g_driver.held, button, type, HeldModifiers(),
                        (int)QDateTime::currentMSecsSinceEpoch());
    QCoreApplication::processEvents();
}

QWindow* KeyWindow() {
    QWidget* widget = nullptr;
    if (g_backend.focus && g_backend.focus->alive)
        widget = g_backend.focus->button ? (QWidget*)g_backend.focus->button.data() : ClientOf(g_backend.focus);
    if (!widget) widget = QApplication::activeWindow();
    if (!widget) {
        for (PlatformWindow* w : g_backend.windows)
            if (w->alive && w->topLevel && w->outer && w->outer->isVisible()) widget = w->outer;
    }
    if (!widget) return nullptr;
    QWidget* top = widget->window();
    if (!top->windowHandle()) top->winId();
    return top->windowHandle();
}

Qt::Key QtKey(int key) {
    struct Row {
        int key;
        Qt::Key qt;
    };
    static const Row rows[] = {
        /* our key      Qt key */
        {KEY_BACK, Qt::Key_Backspace}, {KEY_TAB, Qt::Key_Tab},       {KEY_RETURN, Qt::Key_Return},
        {KEY_SHIFT, Qt::Key_Shift},    {KEY_CONTROL, Qt::Key_Control}, {KEY_ALT, Qt::Key_Alt},
        {KEY_ESCAPE, Qt::Key_Escape},  {KEY_SPACE, Qt::Key_Space},   {KEY_PRIOR, Qt::Key_PageUp},
        {KEY_NEXT, Qt::Key_PageDown},  {KEY_END, Qt::Key_End},       {KEY_HOME, Qt::Key_Home},
        {KEY_LEFT, Qt::Key_Left},      {KEY_UP, Qt::Key_Up},         {KEY_RIGHT, Qt::Key_Right},
        {KEY_DOWN, Qt::Key_Down},      {KEY_INSERT, Qt::Key_Insert}, {KEY_DELETE, Qt::Key_Delete},
        {KEY_F1, Qt::Key_F1},          {KEY_F6, Qt::Key_F6},         {KEY_F10, Qt::Key_F10},
        {KEY_APPS, Qt::Key_Menu},      {KEY_PLUS, Qt::Key_Plus},     {KEY_MINUS, Qt::Key_Minus},
    };
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return (Qt::Key)key;
    for (const Row& r : rows)
        if (r.key == key) return r.qt;
    // Qt's codes for ASCII punctuation are the characters themselves.
    if (key > ' ' && key < 0x7F) return (Qt::Key)key;
    return Qt::Key_unknown;
}

// The text a real keyboard gives with a key, when the test gave none.
QString DefaultText(int key, Qt::KeyboardModifiers mods) {
    if ((mods & Qt::ControlModifier) && key >= 'A' && key <= 'Z') return QString(QChar(key - 'A' + 1));
    if (mods & (Qt::AltModifier | Qt::ControlModifier)) return QString();
    switch (key) {
    case KEY_BACK: return QStringLiteral("\b");
    case KEY_TAB: return QStringLiteral("\t");
    case KEY_RETURN: return QStringLiteral("\r");
    case KEY_ESCAPE: return QString(QChar(0x1B));
    case KEY_SPACE: return QStringLiteral(" ");
    default: return QString();
    }
}

void SendKey(Qt::Key qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    QWindow* window = KeyWindow();
    if (!window) return;
    qt_handleKeyEvent(window, QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::processEvents();
    if (!KeyWindow()) return;
    qt_handleKeyEvent(KeyWindow(), QEvent::KeyRelease, qtKey, mods, text);
    QCoreApplication::processEvents();
}

} // namespace

// ---------------------------------------------------------------------------
// What the window system knows that the program never asks
// ---------------------------------------------------------------------------

int GetWindowCaption(WindowHandle w, char* out, int capacity) {
    if (!out || capacity <= 0) return 0;
    out[0] = 0;
    if (!w || !w->alive) return 0;
    int n = std::min((int)w->caption.size(), capacity - 1);
    std::memcpy(out, w->caption.data(), (size_t)n);
    out[n] = 0;
    return n;
}

WindowHandle GetParentWindow(WindowHandle w) { return (w && w->alive) ? w->parent : nullptr; }

WindowHandle GetWindowOwner(WindowHandle w) { return (w && w->alive) ? w->owner : nullptr; }

int IsWindowEnabled(WindowHandle w) { return (w && w->alive && w->outer && w->outer->isEnabled()) ? 1 : 0; }

WindowHandle GetChildWindow(WindowHandle parent, int id) {
    if (!parent || !parent->alive) return nullptr;
    for (PlatformWindow* c : parent->children)
        if (c->alive && c->id == id) return c;
    return nullptr;
}

int GetWindowId(WindowHandle w) { return (w && w->alive) ? w->id : 0; }

Rect GetClientRect(WindowHandle w) {
    if (!w || !w->alive) return Rect{0, 0, 0, 0};
    if (w->isButton) return Rect{0, 0, w->placed.width(), w->placed.height()};
    if (!w->client) return Rect{0, 0, 0, 0};
    return Rect{0, 0, w->clientSize.width(), w->clientSize.height()};
}

int GetButtonCheck(WindowHandle button) {
    return (button && button->alive && button->button && button->button->isChecked()) ? 1 : 0;
}

int GetScrollPosition(WindowHandle w) { return (w && w->alive) ? w->scrollPos : 0; }

WindowHandle GetFocus() { return (g_backend.focus && g_backend.focus->alive) ? g_backend.focus : nullptr; }

CursorHandle GetCurrentCursor() { return g_backend.cursor ? g_backend.cursor : GetArrowCursor(); }

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

void TestMousePress(WindowHandle window, int button, int x, int y) {
    g_driver.held |= QtButton(button);
    SendMouse(window, QEvent::MouseButtonPress, QtButton(button), x, y);
}

void TestMouseMove(WindowHandle window, int x, int y) { SendMouse(window, QEvent::MouseMove, Qt::NoButton, x, y); }

void TestMouseRelease(WindowHandle window, int button, int x, int y) {
    g_driver.held &= ~QtButton(button);
    SendMouse(window, QEvent::MouseButtonRelease, QtButton(button), x, y);
}

void TestMouseClick(WindowHandle window, int button, int x, int y) {
    TestMousePress(window, button, x, y);
    TestMouseRelease(window, button, x, y);
}

void TestMouseDrag(WindowHandle from, int button, int x0, int y0, WindowHandle to, int x1, int y1) {
    TestMousePress(from, button, x0, y0);
    // A few steps on the way, as a hand would move.
    QWidget* a = ClientOf(from);
    QWidget* b = ClientOf(to);
    if (!a || !b) return;
    // The way in the program's pixels of `from`, the window that has the press.
    QPointF offset = QPointF(b->mapToGlobal(QPoint(0, 0)) - a->mapToGlobal(QPoint(0, 0))) / g_backend.scale;
    QPoint start(x0, y0);
    QPoint end(x1 + (int)std::lround(offset.x()), y1 + (int)std::lround(offset.y()));
    for (int i = 1; i <= 4; i++) {
        QPoint p = start + (end - start) * i / 4;
        TestMouseMove(from, p.x(), p.y());
    }
    TestMouseRelease(from, button, end.x(), end.y());
}

void TestKey(int key, int modifiers, const char* text) {
    Qt::KeyboardModifiers mods = HeldModifiers();
    if (modifiers & ACCEL_ALT) mods |= Qt::AltModifier;
    if (modifiers & ACCEL_CONTROL) mods |= Qt::ControlModifier;
    if (modifiers & ACCEL_SHIFT) mods |= Qt::ShiftModifier;
    if (modifiers & TEST_KEY_SUPER) mods |= Qt::MetaModifier;
    if (modifiers & TEST_KEY_ALTGR) mods |= Qt::GroupSwitchModifier;
    if (modifiers & TEST_KEY_KEYPAD) mods |= Qt::KeypadModifier;
    QString t = (text && *text) ? QString::fromUtf8(text) : DefaultText(key, mods);
    SendKey(QtKey(key), mods, t);
}

void TestType(const char* ascii) {
    for (const char* p = ascii; p && *p; p++) {
        char c = *p;
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers mods = HeldModifiers();
        if (c >= 'a' && c <= 'z') key = (Qt::Key)(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') {
            key = (Qt::Key)c;
            mods |= Qt::ShiftModifier;
        } else if (c >= '0' && c <= '9') key = (Qt::Key)c;
        else if (c == ' ') key = Qt::Key_Space;
        else if (c == '\n' || c == '\r') key = Qt::Key_Return;
        else if (c == '\b') key = Qt::Key_Backspace;
        else if (c == '\t') key = Qt::Key_Tab;
        else key = (Qt::Key)(unsigned char)c; // Qt's codes for punctuation are the ASCII ones
        QString text = (c == '\n') ? QStringLiteral("\r") : QString(QChar(c));
        SendKey(key, mods, text);
    }
}

void TestInputMethodText(const char* utf8) {
    QWindow* window = KeyWindow();
    if (!window) return;
    QObject* target = window->focusObject();
    if (!target) return;
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf8(utf8 ? utf8 : ""));
    QCoreApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
}

// The events that follow carry Shift; until the next of them, the modifiers
// of the input being handled (IsShiftDown) are as a press of Shift left them.
void TestHoldShift(int down) {
    g_driver.shiftHeld = down != 0;
    g_backend.modifiers.setFlag(Qt::ShiftModifier, g_driver.shiftHeld);
}

void TestAnswerBoxes(std::vector<int> answers) {
    g_driver.boxes = std::move(answers);
    g_driver.nextBox = 0;
}

std::vector<TestBox> TestTakeBoxes() {
    std::vector<TestBox> boxes;
    boxes.swap(g_driver.shownBoxes);
    return boxes;
}

void TestAnswerFileDialogs(std::vector<std::string> paths) {
    g_driver.files = std::move(paths);
    g_driver.nextFile = 0;
}

int TestFileDialogCount() { return g_driver.fileDialogs; }

void TestAnswerPopupMenus(std::vector<int> commands) {
    g_driver.popups = std::move(commands);
    g_driver.nextPopup = 0;
}

std::vector<TestPopup> TestTakePopups() {
    std::vector<TestPopup> popups;
    popups.swap(g_driver.shownPopups);
    return popups;
}

void TestShowForReal(int on) { g_driver.forReal = on != 0; }

// A look-out every few milliseconds from inside the event handling (also the
// nested loop of a box), for the toolkit's modal window on the screen.
void TestWhenModalShown(void (*action)()) {
    if (g_driver.modalWatch) delete g_driver.modalWatch.data();
    if (!action || !QApplication::instance()) return;
    QTimer* watch = new QTimer(QApplication::instance());
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, [watch, action]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        watch->deleteLater();
        action();
    });
    g_driver.modalWatch = watch;
    watch->start();
}

// The same look-out for a pop-up menu (a menu is a pop-up widget, never modal).
void TestWhenPopupMenuShown(void (*action)()) {
    if (g_driver.modalWatch) delete g_driver.modalWatch.data();
    if (!action || !QApplication::instance()) return;
    QTimer* watch = new QTimer(QApplication::instance());
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, [watch, action]() {
        QWidget* popup = QApplication::activePopupWidget();
        if (!qobject_cast<QMenu*>(popup) || !popup->isVisible()) return;
        watch->deleteLater();
        action();
    });
    g_driver.modalWatch = watch;
    watch->start();
}

namespace {
QMessageBox* BoxOnScreen() {
    QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}
} // namespace

int TestBoxOnScreen(std::string* text) {
    QMessageBox* box = BoxOnScreen();
    if (text) *text = box ? Utf8ToCp949(box->text().toStdString()) : std::string();
    return box ? 1 : 0;
}

void TestPressBoxButton(int answer) {
    QMessageBox* box = BoxOnScreen();
    if (!box) return;
    QMessageBox::StandardButton which = answer == ANSWER_YES  ? QMessageBox::Yes
                                        : answer == ANSWER_NO ? QMessageBox::No
                                        : answer == ANSWER_OK ? QMessageBox::Ok
                                                              : QMessageBox::Cancel;
    if (QAbstractButton* button = box->button(which)) QTest::mouseClick(button, Qt::LeftButton);
}

int TestBeepCount() { return g_backend.beeps; }

unsigned TestPixel(WindowHandle window, int x, int y) {
    QWidget* widget = ClientOf(window);
    if (!widget) return 0;
    QImage image = widget->grab(QRect(ToolkitPoint(x, y), QSize(1, 1))).toImage();
    if (image.isNull()) return 0;
    return image.pixel(0, 0) & 0xFFFFFFu;
}

std::vector<unsigned> TestScreenPixels(WindowHandle window, Rect rect, int* width, int* height) {
    *width = *height = 0;
    QWidget* widget = ClientOf(window);
    if (!widget) return {};
    QImage image = widget->grab(ScaleOutRect(QRect(rect.left, rect.top, rect.right - rect.left,
                                                   rect.bottom - rect.top)))
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    std::vector<unsigned> pixels;
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++) pixels.push_back(image.pixel(x, y) & 0xFFFFFFu);
    *width = image.width();
    *height = image.height();
    return pixels;
}

int TestSavePng(WindowHandle window, const char* path) {
    if (!window || !window->alive || !window->outer || !path) return 0;
    QPixmap pixmap = window->outer->grab();
    return pixmap.save(PathToQString(path), "PNG") ? 1 : 0;
}

std::vector<TestText> TestTextsShown(WindowHandle window) {
    if (!window || !window->alive) return {};
    std::vector<TestText> texts = g_driver.texts[window];
    std::stable_sort(texts.begin(), texts.end(), [](const TestText& a, const TestText& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    return texts;
}

Rect TestWindowRect(WindowHandle window) {
    if (!window || !window->alive || !window->outer) return Rect{0, 0, 0, 0};
    QRect r = ScaleInRect(window->topLevel ? window->outer->frameGeometry() : window->outer->geometry());
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Rect TestBackingImageRect(WindowHandle window) {
    if (!window || !window->alive || window->image.isNull()) return Rect{0, 0, 0, 0};
    return Rect{0, 0, window->image.width(), window->image.height()};
}

Rect TestSurfaceRect(WindowHandle window) {
    if (!window || !window->alive || !window->topLevel || !window->outer) return Rect{0, 0, 0, 0};
    QBackingStore* store = window->outer->backingStore();
    if (!store) return Rect{0, 0, 0, 0};
    return Rect{0, 0, store->size().width(), store->size().height()};
}

void TestSystemResize(WindowHandle window, int width, int height) {
    if (!window || !window->alive || !window->topLevel || !window->outer) return;
    QWidget* top = window->outer;
    if (!top->windowHandle()) top->winId();
    top->windowHandle()->resize(ScaleOut(width), ScaleOut(height));
    QCoreApplication::processEvents();
}

int TestCaretVisible(WindowHandle* window, Rect* caret) {
    PlatformWindow* w = g_backend.caretWindow;
    bool shown = w && w->alive && g_backend.caretHide == 0;
    if (window) *window = shown ? w : nullptr;
    if (caret)
        *caret = shown ? Rect{g_backend.caretX, g_backend.caretY, g_backend.caretX + g_backend.caretWidth,
                              g_backend.caretY + g_backend.caretHeight}
                       : Rect{0, 0, 0, 0};
    return shown ? 1 : 0;
}

WindowHandle TestFindTopLevel(const char* caption) {
    if (!caption) return nullptr;
    for (PlatformWindow* w : g_backend.windows)
        if (w->alive && w->topLevel && w->outer && w->outer->isVisible() && w->caption == caption) return w;
    return nullptr;
}

int TestPaintCount(WindowHandle window) { return window ? window->paintCount : 0; }

int TestModalOpen() { return g_backend.modalDepth > 0 ? 1 : 0; }

int TestMenuShown(std::string* title) {
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (title) *title = menu ? Utf8ToCp949(menu->title().toStdString()) : std::string();
    return menu ? 1 : 0;
}

std::string TestAccessibleDescription(WindowHandle window) {
    if (!window || !window->alive) return std::string();
    return Utf8ToCp949(window->accessibleDescription.toStdString());
}

int TestMenuRow(WindowHandle window, int command, std::string* text, int* enabled) {
    if (!window || !window->alive || !window->menuBar) return 0;
    for (QAction* action : window->menuBar->findChildren<QAction*>()) {
        if (action->isSeparator() || action->menu() || !action->data().isValid() || action->data().toInt() != command)
            continue;
        if (text) *text = Utf8ToCp949(action->text().toStdString());
        if (enabled) *enabled = action->isEnabled() ? 1 : 0;
        return 1;
    }
    return 0;
}

// The help window as shown: its text (UTF-8) and whether it is up.
int TestHelpShown(std::string* text) {
    QWidget* help = g_backend.help;
    if (!help || !help->isVisible()) return 0;
    if (text) *text = help->findChild<QTextBrowser*>(QStringLiteral("text"))->toPlainText().toStdString();
    return 1;
}

// Searches as a user would: the text typed into the field, then Return.
int TestHelpSearch(const char* utf8) {
    QWidget* help = g_backend.help;
    if (!help || !help->isVisible()) return 0;
    QLineEdit* search = help->findChild<QLineEdit*>(QStringLiteral("search"));
    QTextBrowser* browser = help->findChild<QTextBrowser*>(QStringLiteral("text"));
    search->setText(QString::fromUtf8(utf8 ? utf8 : ""));
    emit search->returnPressed();
    return browser->textCursor().hasSelection() &&
                   browser->textCursor().selectedText().compare(search->text(), Qt::CaseInsensitive) == 0
               ? 1
               : 0;
}

void TestWhenProgressShown(int afterMs, void (*action)()) {
    if (action) g_driver.whenProgressShown.push_back(WhenShown{afterMs, action});
    else g_driver.whenProgressShown.clear();
}

int TestProgressWindow(std::string* text, std::string* buttonText) {
    PlatformProgress* progress = g_backend.progress;
    if (!progress || !progress->dialog || !progress->dialog->isVisible()) return 0;
    if (text) *text = progress->text;
    if (buttonText) *buttonText = progress->buttonText;
    return 1;
}

void TestPressProgressButton() {
    PlatformProgress* progress = g_backend.progress;
    if (progress && progress->button) QTest::mouseClick(progress->button, Qt::LeftButton);
}

void TestSetClipboard(const std::string& utf8) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), (qsizetype)utf8.size()));
}

std::string TestClipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
