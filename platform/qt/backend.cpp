// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's core: start-up, the message loop, window classes and
// windows, synchronous and posted messages, invalidation and painting into
// the backing images, focus, keys, the caret, cursors and scroll bars.
// Drawing operations are in drawing.cpp, boxes, dialogs, menus and help in
// dialogs.cpp, the progress window in progress.cpp. The test drivers are a
// library of their own (test_driver.cpp) that only tests link.
//
// Each kind of window has one backing widget class (TopWidget, ClientWidget,
// FrameWidget, the two button classes) whose event() translates Qt events into
// our messages.
#include "platform/qt/backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstddef>

constinit BackendState g_backend;

// The records outlive their windows so that a stale handle stays safe to
// test with IsWindow; they go when the program ends.
BackendState::~BackendState() {
    for (PlatformWindow* w : windows) delete w;
    windows.clear();
    for (RegisteredClass* c : classes) delete c;
    classes.clear();
}

namespace {

// Private event types: a deferred paint and a posted message.
const QEvent::Type EVENT_DEFERRED_PAINT = (QEvent::Type)(QEvent::User + 1);
const QEvent::Type EVENT_POSTED_MESSAGE = (QEvent::Type)(QEvent::User + 2);

struct PostedMessageEvent : QEvent {
    PostedMessageEvent(PlatformWindow* w, unsigned m, WParam wp, LParam lp)
        : QEvent(EVENT_POSTED_MESSAGE), window(w), message(m), wParam(wp), lParam(lp) {}
    PlatformWindow* window;
    unsigned message;
    WParam wParam;
    LParam lParam;
};

// Receives posted messages; one object for the whole program.
struct Dispatcher : QObject {
    bool event(QEvent* e) override {
        if (e->type() != EVENT_POSTED_MESSAGE) return QObject::event(e);
        PostedMessageEvent* pm = static_cast<PostedMessageEvent*>(e);
        SendMessage(pm->window, pm->message, pm->wParam, pm->lParam);
        return true;
    }
};
// Qt reports a platform plugin that cannot start through qFatal, which
// aborts. Our handler turns that one case into the program's own report and
// exit status instead.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_backend.starting && type == QtFatalMsg) {
        std::fprintf(stderr, "Quillo: cannot open the display (%s)\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_backend.previousHandler) g_backend.previousHandler(type, context, text);
}

// Whether the local X server of DISPLAY (":N" or "unix:N") accepts a
// connection on its socket. Qt's xcb plugin treats a server it cannot reach
// as fatal, so we look first. Displays on other hosts are left to Qt (and to
// the message handler above).
bool X11DisplayReachable(const char* display) {
    const char* colon = std::strrchr(display, ':');
    if (!colon) return true;
    std::string host(display, (size_t)(colon - display));
    if (!host.empty() && host != "unix") return true;
    int number = std::atoi(colon + 1);
    std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int abstract = 0; abstract < 2; abstract++) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return true;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The abstract name starts with a NUL byte (Linux), then the path.
        std::memcpy(address.sun_path + abstract, path.c_str(), path.size());
        socklen_t length = (socklen_t)(offsetof(sockaddr_un, sun_path) + abstract + path.size());
        int connected = connect(fd, (sockaddr*)&address, length);
        close(fd);
        if (connected == 0) return true;
    }
    return false;
}

// Qt uses the D-Bus session bus as soon as the main window's menu bar is
// made (the platform theme asks whether a global menu bar is offered there)
// and again for the accessibility bridge. Where the session has no bus (no
// DBUS_SESSION_BUS_ADDRESS, and no socket of the user's at
// $XDG_RUNTIME_DIR/bus, which libdbus would take), libdbus starts a bus of
// its own through dbus-launch ("autolaunch"), and that dbus-daemon outlives
// the program: one more with each start. Such a bus serves nothing but this
// program (a screen reader reaches programs through the session's own bus),
// so none is started: the address is set to one that libdbus refuses, and
// each use of the bus fails at once and quietly. The program starts no other
// program that could miss the setting.
void StartNoSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        std::string bus = std::string(runtime) + "/bus";
        struct stat st;
        if (stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid()) return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// Win32 sends the release to the window that got the press even outside it;
// Qt's implicit grab does the same for widgets, with the position relative to
// the pressed widget. We only pack it; negative values stay negative through
// the 16-bit halves as the program unpacks them with sign.
unsigned MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    unsigned flags = 0;
    if (buttons & Qt::LeftButton) flags |= MOUSE_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MOUSE_RBUTTON;
    if (mods & Qt::ShiftModifier) flags |= MOUSE_SHIFT;
    if (mods & Qt::ControlModifier) flags |= MOUSE_CONTROL;
    return flags;
}

bool HandleMouse(PlatformWindow* w, QMouseEvent* e) {
    if (!w || !w->alive) return false;
    if (w->client && !w->client->isEnabled()) return true; // a disabled window takes no input
    g_backend.modifiers = e->modifiers();
    // Client pixels of the program: a point anywhere inside a scaled pixel
    // is that pixel.
    QPoint p(ScaleIn(e->position().x()), ScaleIn(e->position().y()));
    unsigned message;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (e->button() == Qt::LeftButton) message = MSG_LBUTTONDOWN;
        else if (e->button() == Qt::RightButton) message = MSG_RBUTTONDOWN;
        else return false;
        break;
    case QEvent::MouseButtonRelease:
        if (e->button() == Qt::LeftButton) message = MSG_LBUTTONUP;
        else if (e->button() == Qt::RightButton) message = MSG_RBUTTONUP;
        else return false;
        break;
    case QEvent::MouseMove: message = MSG_MOUSEMOVE; break;
    default: return false;
    }
    SendMessage(w, message, MouseFlags(e->buttons(), e->modifiers()), PackLParam(p.x(), p.y()));
    return true;
}

// Keys, for every widget of ours: our accelerators are claimed before any
// menu mnemonic or toolkit shortcut (ShortcutOverride), then a press becomes
// our messages. True when the event was consumed.
static bool KeyEvent(QEvent* e, bool forOurWindow) {
    QKeyEvent* key = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::ShortcutOverride) {
        if (!MatchesAccelerator(key)) return false;
        e->accept();
        return true;
    }
    return HandleKeyPress(key, forOurWindow);
}

// The widget that shows a window's client area: blits its backing image,
// with the caret over it, and turns input into messages.
class ClientWidget : public QWidget {
public:
    ClientWidget(PlatformWindow* w, QWidget* parent) : QWidget(parent), window(w) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_InputMethodEnabled);
        // The toolkit never gives a client area the focus by itself (a click
        // on the symbol keyboard must leave it on the editor): SetFocus does,
        // when the program asks, so that the toolkit's focus, which a screen
        // reader is told of, is always the program's.
        setFocusPolicy(Qt::NoFocus);
    }
    PlatformWindow* window;

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::Paint:
            PaintClientWidget(window, this);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            if (HandleMouse(window, static_cast<QMouseEvent*>(e))) return true;
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (KeyEvent(e, true)) return true;
            break;
        case QEvent::InputMethod:
            // Committed text from an input method is not ASCII: no MSG_CHAR.
            e->accept();
            return true;
        case QEvent::Resize:
            return true; // the layout is ours (LayoutWindow)
        default:
            if (e->type() == EVENT_DEFERRED_PAINT) {
                DeliverDeferredPaint(window);
                return true;
            }
            break;
        }
        return QWidget::event(e);
    }
    // Qt would move the focus between widgets with Tab; the program wants the key.
    bool focusNextPrevChild(bool) override { return false; }
};

// A child with a border or a scroll bar: the frame around its ClientWidget.
class FrameWidget : public QWidget {
public:
    FrameWidget(PlatformWindow* w, QWidget* parent) : QWidget(parent), window(w) {}
    PlatformWindow* window;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            QPainter p(this);
            QRect r = rect();
            p.fillRect(r, BrushColour(window->windowClass ? window->windowClass->background : BRUSH_WHITE));
            if (window->style & STYLE_BORDER) {
                // Filled rather than stroked, so that it stays sharp at any scale.
                int b = BorderWidth();
                p.fillRect(QRect(r.left(), r.top(), r.width(), b), Qt::black);
                p.fillRect(QRect(r.left(), r.bottom() + 1 - b, r.width(), b), Qt::black);
                p.fillRect(QRect(r.left(), r.top(), b, r.height()), Qt::black);
                p.fillRect(QRect(r.right() + 1 - b, r.top(), b, r.height()), Qt::black);
            }
            return true;
        }
        return QWidget::event(e);
    }
};

// The top-level window: the menu bar over the client area. Closing by the
// close box becomes MSG_CLOSE; the procedure decides.
class TopWidget : public QWidget {
public:
    explicit TopWidget(PlatformWindow* w) : QWidget(nullptr), window(w) {}
    PlatformWindow* window;

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::Close:
            e->ignore();
            if (window->alive) SendMessage(window, MSG_CLOSE, 0, 0);
            return true;
        case QEvent::Resize:
            LayoutWindow(window);
            return true;
        case QEvent::Move:
            // Moved by the user, the window system or the program: the
            // procedure may place its other windows again.
            if (window->alive) SendMessage(window, MSG_MOVE, 0, 0);
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (KeyEvent(e, true)) return true;
            break;
        case QEvent::WindowActivate:
            // The system gives the focus to an activated window that has none.
            if (window->alive && !g_backend.focus) SetFocus(window);
            break;
        default: break;
        }
        return QWidget::event(e);
    }
};

// Radio button whose check mark only the program changes: Qt toggles a
// checkable button on click through nextCheckState, which we leave empty.
class RadioButton : public QRadioButton {
public:
    RadioButton(PlatformWindow* w, QWidget* parent) : QRadioButton(parent), window(w) {
        setAutoExclusive(false);
    }
    PlatformWindow* window;

protected:
    void nextCheckState() override {}
    bool event(QEvent* e) override;
};

class PushButton : public QPushButton {
public:
    PushButton(PlatformWindow* w, QWidget* parent) : QPushButton(parent), window(w) {
        setAutoDefault(false);
    }
    PlatformWindow* window;

protected:
    bool event(QEvent* e) override;
};

// Tab and Shift+Tab on a button: the focus to the next or the previous
// enabled button of the same window, round, as the system's dialog keys do.
// The toolkit would ask the window (our client widget, which keeps Tab for
// the program) and do nothing. True when the key was Tab.
bool TabAmongButtons(PlatformWindow* w, QKeyEvent* e) {
    bool back = e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier));
    if ((e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) ||
        (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || !w->parent)
        return false;
    std::vector<PlatformWindow*> buttons;
    for (PlatformWindow* c : w->parent->children)
        if (c->alive && c->isButton && c->button && c->button->isEnabled()) buttons.push_back(c);
    auto at = std::find(buttons.begin(), buttons.end(), w);
    if (at == buttons.end()) return true;
    long n = (long)buttons.size(), i = at - buttons.begin();
    SetFocus(buttons[(size_t)((i + (back ? n - 1 : 1)) % n)]);
    return true;
}

// Shared by both button kinds: a press gives the focus to the button, as the
// system does; accelerators still come first for keys.
bool ButtonEvent(PlatformWindow* w, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        g_backend.modifiers = static_cast<QMouseEvent*>(e)->modifiers();
        if (w->alive && g_backend.focus != w) SetFocus(w);
        return false;
    case QEvent::ShortcutOverride: return KeyEvent(e, false);
    case QEvent::KeyPress: return KeyEvent(e, false) || TabAmongButtons(w, static_cast<QKeyEvent*>(e));
    default: return false;
    }
}
bool RadioButton::event(QEvent* e) { return ButtonEvent(window, e) || QRadioButton::event(e); }
bool PushButton::event(QEvent* e) { return ButtonEvent(window, e) || QPushButton::event(e); }

PlatformWindow* NewWindowRecord() {
    PlatformWindow* w = new PlatformWindow();
    w->alive = true;
    w->scrollMin = w->scrollMax = w->scrollPos = 0;
    g_backend.windows.push_back(w);
    return w;
}

RegisteredClass* FindRegistered(const char* name) {
    for (RegisteredClass* c : g_backend.classes)
        if (c->name == (name ? name : "")) return c;
    return nullptr;
}

const WindowClass* FindClass(const char* name) {
    RegisteredClass* c = FindRegistered(name);
    return c ? &c->record : nullptr;
}

void ScaleMenuFonts(QMenuBar* bar);

// The menu bar of a top-level window with a class menu: its rows send
// MSG_COMMAND to the window.
void BuildMenuBar(PlatformWindow* w, QWidget* top) {
    const WindowClass* c = w->windowClass;
    if (!c->menu || c->menuRows <= 0) return;
    QMenuBar* bar = new QMenuBar(top);
    auto send = [w](int command) {
        if (w->alive) SendMessage(w, MSG_COMMAND, (WParam)(command & 0xFFFF), 0);
    };
    for (int at = 0; at < c->menuRows;) at = BuildMenu(bar, c->menu, c->menuRows, at, send);
    w->menuBar = bar;
    if (g_backend.scale != 1.0) ScaleMenuFonts(bar);
}

int ScrollBarWidth() { return ScaleOut(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent)); }

void DestroyTree(PlatformWindow* w) {
    if (!w->alive) return;
    // Owned windows go first, while everything of their owner is still there.
    while (!w->owned.empty()) DestroyWindow(w->owned.back());
    if (w->procedure) w->procedure(w, MSG_DESTROY, 0, 0);
    for (PlatformWindow* child : w->children) DestroyTree(child);
    w->alive = false;
    if (g_backend.focus == w) g_backend.focus = nullptr;
    if (g_backend.accelWindow == w) g_backend.accelWindow = nullptr;
    if (g_backend.caretWindow == w) g_backend.caretWindow = nullptr;
    w->image = QImage();
    w->invalid = QRegion();
    if (g_backend.test) g_backend.test->DrawnOver(w, QRegion(0, 0, 65535, 65535));
}

// The largest width and the largest height among the screens: no backing
// image grows past it, and no top-level window stays beyond it.
QSize LargestScreenSize() {
    QSize largest(0, 0);
    for (QScreen* screen : QGuiApplication::screens()) largest = largest.expandedTo(screen->geometry().size());
    // Qt keeps a placeholder screen while none is connected; this is for a
    // platform that has not even that.
    if (largest.isEmpty()) largest = QSize(1920, 1200);
    return largest;
}

// How often a top-level window was brought back within the screens in the
// last second (a property of the widget, as the toolkit's own windows have
// no record of ours).
const char SIZE_CORRECTIONS[] = "quilloSizeCorrections";
const int MOST_CORRECTIONS_A_SECOND = 5;

// Without a window manager nothing enforces a window's size hints: the window
// system may give a top-level window any size (32767 x 32767 at most), and
// Qt's backing store, the size of the window, would follow it into
// gigabytes. Such a size is answered at once with a resize back within the
// screens, before anything is laid out or painted at it; true when that took
// the event's place. A window manager that gives the size back again and
// again within a second wins, rather than trading sizes with us for ever;
// the backing images stay capped all the same.
bool BringWithinScreens(QWidget* top) {
    QSize size = top->size();
    QSize limit = LargestScreenSize();
    if (size.width() <= limit.width() && size.height() <= limit.height()) return false;
    int rounds = top->property(SIZE_CORRECTIONS).toInt();
    if (rounds >= MOST_CORRECTIONS_A_SECOND) return false;
    if (rounds == 0)
        QTimer::singleShot(1000, top, [top]() { top->setProperty(SIZE_CORRECTIONS, QVariant()); });
    top->setProperty(SIZE_CORRECTIONS, rounds + 1);
    top->resize(size.boundedTo(limit)); // its own resize event lays it out
    return top->size() != size;
}

// Sees the resize of every top-level widget, ours and the toolkit's (the
// help window, the progress window, the boxes and dialogs).
struct ScreenLimit : QObject {
    bool eventFilter(QObject* object, QEvent* e) override {
        if (e->type() != QEvent::Resize || !object->isWidgetType()) return false;
        QWidget* widget = static_cast<QWidget*>(object);
        return widget->isWindow() && BringWithinScreens(widget);
    }
};

// Key codes: Qt key -> our virtual key.
struct KeyRow {
    int qtKey; // Qt::Key
    int key;   // KEY_*
};
const KeyRow KEY_TABLE[] = {
    /* Qt key            our key      */
    {Qt::Key_Backspace, KEY_BACK},
    {Qt::Key_Tab, KEY_TAB},
    {Qt::Key_Backtab, KEY_TAB},
    {Qt::Key_Return, KEY_RETURN},
    {Qt::Key_Enter, KEY_RETURN},
    {Qt::Key_Shift, KEY_SHIFT},
    {Qt::Key_Control, KEY_CONTROL},
    {Qt::Key_Alt, KEY_ALT},
    {Qt::Key_Escape, KEY_ESCAPE},
    {Qt::Key_Space, KEY_SPACE},
    {Qt::Key_PageUp, KEY_PRIOR},
    {Qt::Key_PageDown, KEY_NEXT},
    {Qt::Key_End, KEY_END},
    {Qt::Key_Home, KEY_HOME},
    {Qt::Key_Left, KEY_LEFT},
    {Qt::Key_Up, KEY_UP},
    {Qt::Key_Right, KEY_RIGHT},
    {Qt::Key_Down, KEY_DOWN},
    {Qt::Key_Insert, KEY_INSERT},
    {Qt::Key_Delete, KEY_DELETE},
    {Qt::Key_F1, KEY_F1},
    {Qt::Key_F6, KEY_F6},
    {Qt::Key_F10, KEY_F10},
    {Qt::Key_Menu, KEY_APPS},
    {Qt::Key_Plus, KEY_PLUS},
    {Qt::Key_Equal, KEY_PLUS},
    {Qt::Key_Minus, KEY_MINUS},
};

int VirtualKey(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    for (const KeyRow& row : KEY_TABLE)
        if (row.qtKey == qtKey) return row.key;
    return KEY_OTHER;
}

// The character a key types, as the system's WM_CHAR would give it: the
// event's text, or for Control with a letter the control code (Ctrl+A is 1).
// 0 when the key types nothing this program takes (non-ASCII, Delete).
int EventCharacter(QKeyEvent* e, int index) {
    QString text = e->text();
    if (text.isEmpty() && index == 0 && (e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A &&
        e->key() <= Qt::Key_Z)
        return e->key() - Qt::Key_A + 1;
    if (index >= text.size()) return -1;
    int c = text.at(index).unicode();
    if (e->key() == Qt::Key_Delete) return 0;
    if (c >= 1 && c <= 127) return c;
    return 0;
}

int EventModifiers(QKeyEvent* e) {
    int m = 0;
    if (e->modifiers() & Qt::AltModifier) m |= ACCEL_ALT;
    if (e->modifiers() & Qt::ControlModifier) m |= ACCEL_CONTROL;
    if (e->modifiers() & Qt::ShiftModifier) m |= ACCEL_SHIFT;
    return m;
}

// Whether a press is a chord: Alt, Ctrl or Super held with a key that is not
// itself a modifier. A chord types nothing. Shift makes no chord, nor does the
// keypad flag, nor AltGr, which X11 reports as a group switch and not as Alt.
bool IsChord(QKeyEvent* e) {
    if (!(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) return false;
    switch (e->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return false;
    default: return true;
    }
}

// Page Up and Down, End, Home and the arrows: they keep their MSG_KEYDOWN in
// a chord, so Ctrl+Left still moves as Left does.
bool IsNavigationKey(int key) { return key >= KEY_PRIOR && key <= KEY_DOWN; }

const Accelerator* FindAccelerator(QKeyEvent* e) {
    if (!g_backend.accelWindow || !g_backend.accelWindow->alive) return nullptr;
    int key = VirtualKey(e->key());
    int mods = EventModifiers(e);
    // '+' takes Shift on most layouts (and none on the keypad): the key of
    // '+' and '-' matches with Shift or without.
    if (key == KEY_PLUS || key == KEY_MINUS) mods &= ~ACCEL_SHIFT;
    int character = EventCharacter(e, 0);
    for (const Accelerator& a : g_backend.accelerators) {
        if (a.modifiers & ACCEL_CHAR) {
            bool alt = (a.modifiers & ACCEL_ALT) != 0;
            if (character > 0 && character == a.key && alt == ((mods & ACCEL_ALT) != 0)) return &a;
        } else if (key == a.key && (mods & (ACCEL_ALT | ACCEL_CONTROL | ACCEL_SHIFT)) == a.modifiers) {
            return &a;
        }
    }
    return nullptr;
}


} // namespace

// ---------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------

bool PlatformCannotRaise() {
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           QGuiApplication::platformName() == QLatin1String("minimal");
}

bool MatchesAccelerator(QKeyEvent* e) { return FindAccelerator(e) != nullptr; }

// Marks the actions of MENU_STATUS rows, which SetMenuStatus finds by their command.
const char MENU_STATUS_ROW[] = "quilloStatusRow";

void ClickButton(PlatformWindow* w) {
    if (!w || !w->alive || !w->isButton || !w->button || !w->button->isEnabled()) return;
    g_backend.modifiers = Qt::NoModifier;
    if (g_backend.focus != w) SetFocus(w);
    if (w->alive && w->button) w->button->click();
}

int BuildMenu(QWidget* menu, const MenuRow* rows, int count, int at, const std::function<void(int)>& choose) {
    while (at < count) {
        const MenuRow& row = rows[at++];
        switch (row.kind) {
        case MENU_END: return at;
        case MENU_SEPARATOR: {
            QAction* separator = new QAction(menu);
            separator->setSeparator(true);
            menu->addAction(separator);
            break;
        }
        case MENU_POPUP: {
            QMenu* sub = new QMenu(Cp949ToQString(row.text, -1), menu);
            menu->addAction(sub->menuAction());
            at = BuildMenu(sub, rows, count, at, choose);
            break;
        }
        case MENU_ITEM: {
            // The text after "\t" is shown as the accelerator's label; Qt
            // registers no shortcut for it, so the key stays ours.
            QAction* action = menu->addAction(Cp949ToQString(row.text, -1));
            int command = row.command;
            action->setData(command);
            QObject::connect(action, &QAction::triggered, [choose, command]() { choose(command); });
            break;
        }
        case MENU_STATUS: {
            // Disabled, so that it is never chosen; a screen reader still reads it.
            QAction* action = menu->addAction(Cp949ToQString(row.text, -1));
            action->setData(row.command);
            action->setProperty(MENU_STATUS_ROW, true);
            action->setEnabled(false);
            break;
        }
        }
    }
    return at;
}

// A key press, in the system's order: the accelerator table first (a match
// is a command and nothing else), then MSG_KEYDOWN to our focus window, then
// MSG_CHAR for each ASCII character the key typed. A chord that is no
// accelerator (nor a menu mnemonic, which Qt has taken before us) gives only
// the MSG_KEYDOWN of a navigation key: Alt+A or Ctrl+1 must not type, and
// Ctrl+Enter or Ctrl+Delete must not edit. For a button with the focus only
// the accelerators are ours; the button handles the rest.
bool HandleKeyPress(QKeyEvent* e, bool forOurWindow) {
    g_backend.modifiers = e->modifiers();
    if (const Accelerator* a = FindAccelerator(e)) {
        SendMessage(g_backend.accelWindow, MSG_COMMAND, (WParam)(a->command & 0xFFFF), 0);
        return true;
    }
    if (!forOurWindow) return false;
    PlatformWindow* target = g_backend.focus;
    if (!target || !target->alive || target->isButton) return true;
    if (target->client && !target->client->isEnabled()) return true;
    int key = VirtualKey(e->key());
    if (IsChord(e)) {
        if (IsNavigationKey(key)) SendMessage(target, MSG_KEYDOWN, (WParam)key, PackLParam(1, 0));
        return true;
    }
    SendMessage(target, MSG_KEYDOWN, (WParam)key, PackLParam(1, 0));
    for (int i = 0;; i++) {
        int c = EventCharacter(e, i);
        if (c < 0) break;
        if (c > 0 && target->alive) SendMessage(target, MSG_CHAR, (WParam)c, PackLParam(1, 0));
        if (e->text().isEmpty()) break;
    }
    return true;
}

// Lays out a window after its outer size changed: the client widget, the
// scroll bar, the backing image; MSG_SIZE and a full invalidation follow when
// the client size changed (the classes redraw on any resize).
void LayoutWindow(PlatformWindow* w) {
    if (!w->alive || !w->outer || !w->client) return;
    QRect r(0, 0, w->outer->width(), w->outer->height());
    if (w->topLevel && w->menuBar) {
        int h = w->menuBar->sizeHint().height();
        w->menuBar->setGeometry(0, 0, r.width(), h);
        r.setTop(h);
    }
    if (w->style & STYLE_BORDER) {
        int b = BorderWidth();
        r.adjust(b, b, -b, -b);
    }
    if (w->scrollBar) {
        bool shown = w->scrollMax > w->scrollMin;
        int sw = ScrollBarWidth();
        if (shown) {
            w->scrollBar->setGeometry(r.right() + 1 - sw, r.top(), sw, std::max(0, r.height()));
            w->scrollBar->show();
            r.setRight(r.right() - sw);
        } else {
            w->scrollBar->hide();
        }
    }
    if (r.width() < 0) r.setWidth(0);
    if (r.height() < 0) r.setHeight(0);
    if (w->client != w->outer) w->client->setGeometry(r);
    // The client size in the program's pixels: what of the last scaled pixel
    // does not fit is left out.
    QSize size(ScaleIn(r.width() + 0.001), ScaleIn(r.height() + 0.001));
    double ratio = ImageRatio(w->client);
    if (w->clientSize == size && w->imageRatio == ratio && !w->image.isNull()) return;
    w->clientSize = size;
    w->imageRatio = ratio;
    // A window may be larger than any screen (a child as the program placed
    // it, a top-level as the window system sized it); its image stops at the
    // largest screen, and PaintClientWidget fills the rest plainly. The
    // image has the screen's own pixels, so that text and lines are drawn at
    // the screen's resolution, in the program's coordinates.
    QSize largest = LargestScreenSize();
    QSize imageSize = size.boundedTo(QSize(ScaleIn(largest.width()), ScaleIn(largest.height())));
    QImage image(std::max(1, (int)std::ceil(imageSize.width() * ratio - 0.001)),
                 std::max(1, (int)std::ceil(imageSize.height() * ratio - 0.001)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(ClassBrushColour(w));
    w->image = image;
    if (size.width() == 0 || size.height() == 0) w->image = QImage(); // nothing to show
    if (g_backend.test) g_backend.test->DrawnOver(w, QRegion(0, 0, 65535, 65535));
    InvalidateRect(w, nullptr, 1);
    SendMessage(w, MSG_SIZE, 0, PackLParam(size.width(), size.height()));
}

void PaintClientWidget(PlatformWindow* w, QWidget* widget) {
    QPainter p(widget);
    if (w->alive && !w->image.isNull()) {
        // The image's pixels are the screen's: copied one to one. A widget
        // moved to a screen of another pixel ratio shows the old image
        // scaled until the new one is made and painted.
        double dpr = widget->devicePixelRatioF();
        QRectF shown(0, 0, w->image.width() / dpr, w->image.height() / dpr);
        p.drawImage(shown, w->image, QRectF(w->image.rect()));
        if (w->imageRatio != ImageRatio(widget))
            QTimer::singleShot(0, widget, [w]() { LayoutWindow(w); });
        // Beyond an image capped at the screen's size: the class brush.
        QRegion rest = QRegion(widget->rect()) - shown.toAlignedRect();
        for (const QRect& r : rest) p.fillRect(r, ClassBrushColour(w));
    } else {
        p.fillRect(widget->rect(), Qt::white);
    }
    // The caret is an overlay, never part of the image.
    if (w->alive && g_backend.caretWindow == w && g_backend.caretHide == 0) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(ScaleOutRect(QRect(g_backend.caretX, g_backend.caretY, g_backend.caretWidth,
                                      g_backend.caretHeight)),
                   Qt::white);
    }
}

void DeliverDeferredPaint(PlatformWindow* w) {
    w->paintQueued = false;
    if (w->alive) UpdateWindow(w);
}

QColor ClassBrushColour(PlatformWindow* w) {
    StockBrush brush = w->windowClass ? w->windowClass->background : BRUSH_WHITE;
    return BrushColour(brush == BRUSH_NULL ? BRUSH_WHITE : brush);
}

QColor ColourToQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QColor BrushColour(StockBrush brush) {
    switch (brush) {
    case BRUSH_WHITE: return QColor(255, 255, 255);
    case BRUSH_LIGHTGRAY: return QColor(192, 192, 192);
    case BRUSH_DARKGRAY: return QColor(128, 128, 128);
    case BRUSH_BLACK: return QColor(0, 0, 0);
    case BRUSH_NULL: return QColor(255, 255, 255);
    }
    return QColor(255, 255, 255);
}

// Queued: delivered from the message loop later, as the system posts it.
void PostCommand(PlatformWindow* owner, int command) {
    if (!owner || !g_backend.dispatcher) return;
    QCoreApplication::postEvent(g_backend.dispatcher,
                                new PostedMessageEvent(owner, MSG_COMMAND, (WParam)(command & 0xFFFF), 0));
}

// ---------------------------------------------------------------------------
// The program's scale
// ---------------------------------------------------------------------------

int ScaleOut(int v) { return (int)std::lround(v * g_backend.scale); }

int ScaleIn(double v) { return (int)std::floor(v / g_backend.scale); }

QRect ScaleOutRect(const QRect& r) {
    int left = ScaleOut(r.left()), top = ScaleOut(r.top());
    return QRect(left, top, ScaleOut(r.left() + r.width()) - left, ScaleOut(r.top() + r.height()) - top);
}

QRect ScaleInRect(const QRect& r) {
    double s = g_backend.scale;
    int left = (int)std::lround(r.left() / s), top = (int)std::lround(r.top() / s);
    return QRect(left, top, (int)std::lround((r.left() + r.width()) / s) - left,
                 (int)std::lround((r.top() + r.height()) / s) - top);
}

int BorderWidth() { return std::max(1, (int)std::floor(g_backend.scale + 1e-9)); }

double ImageRatio(QWidget* widget) { return (widget ? widget->devicePixelRatioF() : 1.0) * g_backend.scale; }

namespace {

// The toolkit's own widgets (menus, buttons, boxes, the help) take their
// text size from the application's font: it grows with the scale.
void ApplyFontScale() {
    QFont font = QApplication::font();
    if (g_backend.baseFontPoints <= 0) g_backend.baseFontPoints = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    font.setPointSizeF(g_backend.baseFontPoints * g_backend.scale);
    QApplication::setFont(font);
}

// A menu bar and its menus do not follow a change of the application's
// font by themselves: each is given it, and the bar lays its items out again.
void ScaleMenuFonts(QMenuBar* bar) {
    bar->setFont(QApplication::font());
    for (QMenu* menu : bar->findChildren<QMenu*>()) menu->setFont(QApplication::font());
    bar->adjustSize();
}

// A radio button's circle is drawn at the style's own size, which the
// application's font does not change: at a scale of the program's, a style
// sheet gives it the size grown by the scale (none at 100 %).
void ScaleIndicator(PlatformWindow* w) {
    if (!w->button || w->buttonKind != BUTTON_RADIO) return;
    if (g_backend.scale == 1.0) {
        w->button->setStyleSheet(QString());
        return;
    }
    int size = ScaleOut(QApplication::style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth));
    w->button->setStyleSheet(QStringLiteral("QRadioButton::indicator { width: %1px; height: %1px; }").arg(size));
}

// Where a top-level window of the outer size given (toolkit pixels), with
// its top-left corner at `corner`, stays within the work area of `screen`:
// the corner moved in as far as it needs, the left and top edges first kept
// in sight when the window is larger than the area.
QPoint CornerWithin(QScreen* screen, QPoint corner, QSize outer) {
    if (!screen) return corner;
    QRect area = screen->availableGeometry();
    int x = corner.x(), y = corner.y();
    if (x + outer.width() > area.right() + 1) x = area.right() + 1 - outer.width();
    if (y + outer.height() > area.bottom() + 1) y = area.bottom() + 1 - outer.height();
    return QPoint(std::max(x, area.left()), std::max(y, area.top()));
}

// Puts a window and everything in it where the program placed it, at the
// scale now: top-level windows keep their top-left corner on the screen, or
// are moved in to stay within its work area.
void Rescale(PlatformWindow* w) {
    if (!w->alive || !w->outer) return;
    if (w->topLevel) {
        if (w->menuBar) ScaleMenuFonts(w->menuBar);
        QSize frame = w->outer->frameGeometry().size() - w->outer->geometry().size();
        QSize outer(std::max(1, ScaleOut(w->outerWidth)), std::max(1, ScaleOut(w->outerHeight)));
        QPoint corner = w->outer->frameGeometry().topLeft();
        QPoint within = CornerWithin(w->outer->screen(), corner, outer);
        w->outer->resize(std::max(1, outer.width() - frame.width()), std::max(1, outer.height() - frame.height()));
        if (within != corner) w->outer->move(within);
    } else {
        w->outer->setGeometry(ScaleOutRect(w->placed));
    }
    if (w->isButton) ScaleIndicator(w);
    if (!w->isButton) LayoutWindow(w);
    std::vector<PlatformWindow*> children = w->children;
    for (PlatformWindow* child : children) Rescale(child);
    std::vector<PlatformWindow*> owned = w->owned;
    for (PlatformWindow* o : owned) Rescale(o);
}

} // namespace

void SetProgramScale(int percent) {
    double scale = std::clamp(percent, 25, 300) / 100.0;
    if (scale == g_backend.scale) return;
    g_backend.scale = scale;
    if (!g_backend.application) return;
    ApplyFontScale();
    std::vector<PlatformWindow*> windows = g_backend.windows;
    for (PlatformWindow* w : windows)
        if (w->alive && w->topLevel && !w->owner) Rescale(w);
    // Every top-level window's place in the program's coordinates has
    // changed with the scale, even where nothing moved on the screen.
    for (PlatformWindow* w : windows)
        if (w->alive && w->topLevel) SendMessage(w, MSG_MOVE, 0, 0);
}

int GetProgramScale() { return (int)std::lround(g_backend.scale * 100); }

namespace {
QScreen* ScreenOf(WindowHandle w) {
    if (w && w->alive && w->outer) return w->outer->screen();
    return QGuiApplication::primaryScreen();
}
} // namespace

int GetScreenScale(WindowHandle w) {
    QScreen* screen = g_backend.application ? ScreenOf(w) : nullptr;
    return screen ? (int)std::lround(screen->devicePixelRatio() * 100) : 100;
}

int FitsScreenAtScale(WindowHandle w, int percent) {
    if (!w || !w->alive || !w->topLevel) return 0;
    QScreen* screen = ScreenOf(w);
    if (!screen) return 1;
    double scale = std::clamp(percent, 25, 300) / 100.0;
    QSize area = screen->availableGeometry().size();
    return std::lround(w->outerWidth * scale) <= area.width() && std::lround(w->outerHeight * scale) <= area.height()
               ? 1
               : 0;
}

void SetMenuStatus(WindowHandle w, int command, const char* text) {
    if (!w || !w->alive || !w->menuBar) return;
    for (QAction* action : w->menuBar->findChildren<QAction*>())
        if (action->property(MENU_STATUS_ROW).toBool() && action->data().toInt() == command)
            action->setText(Cp949ToQString(text ? text : "", -1));
}

// ---------------------------------------------------------------------------
// Start, loop, end
// ---------------------------------------------------------------------------

int PlatformInit(int argc, char** argv) {
    (void)argc;
    (void)argv;
    if (g_backend.application) {
        g_backend.quitPending = false;
        return 0;
    }
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!qpa || !*qpa) && (!display || !*display) && (!wayland || !*wayland)) {
        std::fprintf(stderr, "Quillo: cannot open the display\n");
        return 1;
    }
    bool x11 = (!qpa || !*qpa || std::strncmp(qpa, "xcb", 3) == 0) && (!wayland || !*wayland);
    if (x11 && (!display || !*display || !X11DisplayReachable(display))) {
        std::fprintf(stderr, "Quillo: cannot open the display\n");
        return 1;
    }
    StartNoSessionBus();
    g_backend.previousHandler = qInstallMessageHandler(StartupMessageHandler);
    g_backend.starting = true;
    g_backend.application = new QApplication(g_backend.argc, g_backend.argv);
    g_backend.starting = false;
    qInstallMessageHandler(g_backend.previousHandler);
    QApplication::setQuitOnLastWindowClosed(false);
    g_backend.application->installEventFilter(new ScreenLimit());
    g_backend.dispatcher = new Dispatcher();
    InstallAccessibility();
    g_backend.initialised = true;
    if (g_backend.scale != 1.0) ApplyFontScale();
    return 0;
}

void SetAccelerators(WindowHandle accelWindow, const Accelerator* table, int count) {
    g_backend.accelWindow = accelWindow;
    g_backend.accelerators.assign(table, table + (count > 0 ? count : 0));
}

int RunMessageLoop() {
    if (g_backend.quitPending) {
        g_backend.quitPending = false;
        return g_backend.quitCode;
    }
    QEventLoop loop;
    QEventLoop* outer = g_backend.loop;
    g_backend.loop = &loop;
    int code = loop.exec();
    g_backend.loop = outer;
    g_backend.quitPending = false;
    return code;
}

void PostQuit(int code) {
    g_backend.quitCode = code;
    if (g_backend.loop) g_backend.loop->exit(code);
    else g_backend.quitPending = true;
}

void ProcessPendingEvents() {
    if (!g_backend.application) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SleepMilliseconds(int ms) {
    for (PlatformWindow* w : g_backend.windows)
        if (w->alive && w->client && w->client->isVisible()) w->client->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (ms > 0) QThread::msleep((unsigned long)ms);
}

void Beep() {
    g_backend.beeps++;
    if (g_backend.application) QApplication::beep(); // silent where the platform has no sound
}

// ---------------------------------------------------------------------------
// Classes and windows
// ---------------------------------------------------------------------------

void RegisterWindowClass(const WindowClass* windowClass) {
    if (!windowClass || !windowClass->name) return;
    // A class registered again takes the new record in place: its windows
    // keep their pointer to it.
    RegisteredClass* c = FindRegistered(windowClass->name);
    if (!c) {
        c = new RegisteredClass{windowClass->name, *windowClass};
        g_backend.classes.push_back(c);
    }
    c->record = *windowClass;
}

namespace {

// A top-level window, owned by `owner` or by nobody. An owned window's widget
// is a window of its own with the owner's widget as its parent: the toolkit
// keeps it above the owner (a transient window, for the window manager).
PlatformWindow* MakeTopLevel(const char* className, PlatformWindow* owner, const char* caption, int outerWidth,
                             int outerHeight, LParam createParam) {
    const WindowClass* c = FindClass(className);
    if (!c || !g_backend.application) return nullptr;
    PlatformWindow* w = NewWindowRecord();
    w->windowClass = c;
    w->procedure = c->procedure;
    w->topLevel = true;
    w->caption = caption ? caption : "";
    w->outerWidth = outerWidth;
    w->outerHeight = outerHeight;
    TopWidget* top = new TopWidget(w);
    if (owner) {
        top->setParent(owner->outer, Qt::Window);
        w->owner = owner;
        owner->owned.push_back(w);
    }
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    top->setWindowTitle(Cp949ToQString(w->caption.data(), (int)w->caption.size()));
    if (c->icon) {
        QImage icon((const uchar*)c->icon, 32, 32, QImage::Format_ARGB32);
        top->setWindowIcon(QIcon(QPixmap::fromImage(icon.copy())));
    }
    w->outer = top;
    BuildMenuBar(w, top);
    w->client = new ClientWidget(w, top);
    if (c->procedure) c->procedure(w, MSG_CREATE, 0, createParam);
    if (!w->alive) return nullptr;
    top->resize(ScaleOut(outerWidth), ScaleOut(outerHeight));
    LayoutWindow(w);
    return w;
}

} // namespace

WindowHandle CreateMainWindow(const char* className, const char* caption, int outerWidth, int outerHeight,
                              LParam createParam) {
    return MakeTopLevel(className, nullptr, caption, outerWidth, outerHeight, createParam);
}

WindowHandle CreateOwnedWindow(const char* className, WindowHandle owner, const char* caption, int outerWidth,
                               int outerHeight, LParam createParam) {
    if (!owner || !owner->alive || !owner->topLevel || !owner->outer) return nullptr;
    return MakeTopLevel(className, owner, caption, outerWidth, outerHeight, createParam);
}

WindowHandle CreateChildWindow(const char* className, WindowHandle parent, int id, unsigned style,
                               LParam createParam) {
    const WindowClass* c = FindClass(className);
    if (!c || !parent || !parent->alive || !parent->client) return nullptr;
    PlatformWindow* w = NewWindowRecord();
    w->windowClass = c;
    w->procedure = c->procedure;
    w->parent = parent;
    w->id = id;
    w->style = style;
    if (style & (STYLE_BORDER | STYLE_VSCROLL)) {
        w->outer = new FrameWidget(w, parent->client);
        w->client = new ClientWidget(w, w->outer);
    } else {
        w->client = new ClientWidget(w, parent->client);
        w->outer = w->client;
    }
    if (style & STYLE_VSCROLL) {
        QScrollBar* bar = new QScrollBar(Qt::Vertical, w->outer);
        bar->setFocusPolicy(Qt::NoFocus);
        // No menu of Qt's own on a right click: it would be a modal menu in
        // English that nothing of the program answers.
        bar->setContextMenuPolicy(Qt::NoContextMenu);
        bar->hide();
        QObject::connect(bar, &QAbstractSlider::actionTriggered, [w, bar](int action) {
            // The system's bar does not move by itself: the program sets the
            // position in answer to the request. Put Qt's bar back first.
            int requested = bar->sliderPosition();
            int request;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: request = SCROLL_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: request = SCROLL_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: request = SCROLL_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: request = SCROLL_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: request = SCROLL_TOP; break;
            case QAbstractSlider::SliderToMaximum: request = SCROLL_BOTTOM; break;
            case QAbstractSlider::SliderMove: request = SCROLL_THUMBTRACK; break;
            default: return;
            }
            bar->setSliderPosition(w->scrollPos);
            if (w->alive)
                SendMessage(w, MSG_VSCROLL, (WParam)PackLParam(request, requested), 0);
        });
        w->scrollBar = bar;
    }
    w->outer->setGeometry(0, 0, 0, 0);
    w->outer->show();
    if (w->client != w->outer) w->client->show();
    parent->children.push_back(w);
    if (c->procedure) c->procedure(w, MSG_CREATE, 0, createParam);
    if (!w->alive) return nullptr;
    LayoutWindow(w);
    return w;
}

WindowHandle CreateButton(WindowHandle parent, int id, ButtonKind kind, const char* text) {
    if (!parent || !parent->alive || !parent->client) return nullptr;
    PlatformWindow* w = NewWindowRecord();
    w->parent = parent;
    w->id = id;
    w->isButton = true;
    w->buttonKind = kind;
    w->caption = text ? text : "";
    QAbstractButton* b;
    if (kind == BUTTON_RADIO) b = new RadioButton(w, parent->client);
    else b = new PushButton(w, parent->client);
    // Known as ours before the toolkit first asks for its accessibility
    // interface (which it keeps).
    w->outer = b;
    w->button = b;
    b->setText(Cp949ToQString(w->caption.data(), (int)w->caption.size()));
    b->setFocusPolicy(Qt::StrongFocus);
    b->setGeometry(0, 0, 0, 0);
    b->show();
    QObject::connect(b, &QAbstractButton::clicked, [w]() {
        if (w->alive && w->parent && w->parent->alive)
            SendMessage(w->parent, MSG_COMMAND, (WParam)(w->id & 0xFFFF), (LParam)w);
    });
    parent->children.push_back(w);
    ScaleIndicator(w);
    return w;
}

void SetButtonCheck(WindowHandle button, int checked) {
    if (button && button->alive && button->button) button->button->setChecked(checked != 0);
}

void ShowWindow(WindowHandle w) {
    if (!w || !w->alive || !w->outer) return;
    if (!w->topLevel) {
        w->outer->show();
        return;
    }
    w->outer->show();
    // Where the platform draws a frame, the asked size is the outer size.
    QSize frame = w->outer->frameGeometry().size() - w->outer->geometry().size();
    if (!frame.isEmpty() && (frame.width() > 0 || frame.height() > 0))
        w->outer->resize(ScaleOut(w->outerWidth) - frame.width(), ScaleOut(w->outerHeight) - frame.height());
    if (!PlatformCannotRaise()) {
        w->outer->raise();
        w->outer->activateWindow();
    }
    if (!g_backend.focus || !g_backend.focus->alive) SetFocus(w);
    LayoutWindow(w);
}

void MoveWindow(WindowHandle w, int x, int y, int width, int height, int repaint) {
    if (!w || !w->alive || !w->outer) return;
    width = std::max(0, width);
    height = std::max(0, height);
    if (w->topLevel) {
        w->outerWidth = width;
        w->outerHeight = height;
        QSize frame = w->outer->frameGeometry().size() - w->outer->geometry().size();
        w->outer->move(ScaleOut(x), ScaleOut(y));
        w->outer->resize(std::max(1, ScaleOut(width) - frame.width()), std::max(1, ScaleOut(height) - frame.height()));
    } else {
        w->placed = QRect(x, y, width, height);
        w->outer->setGeometry(ScaleOutRect(w->placed));
    }
    if (!w->isButton) LayoutWindow(w);
    if (repaint) w->outer->update();
}

void DestroyWindow(WindowHandle w) {
    if (!w || !w->alive) return;
    QPointer<QWidget> outer = w->outer;
    // DestroyTree takes the focus from every window it destroys; a focus that
    // a procedure gave meanwhile to a window that stays (a closing window
    // handing it back to the one it came from) is kept.
    DestroyTree(w);
    PlatformWindow* holder = w->parent ? w->parent : w->owner;
    if (holder) {
        auto& siblings = w->parent ? holder->children : holder->owned;
        for (size_t i = 0; i < siblings.size(); i++)
            if (siblings[i] == w) {
                siblings.erase(siblings.begin() + (long)i);
                break;
            }
    }
    if (outer) {
        outer->hide();
        outer->deleteLater();
    }
}

int IsWindow(WindowHandle w) { return (w && w->alive) ? 1 : 0; }

void SetWindowCaption(WindowHandle w, const char* text) {
    if (!w || !w->alive) return;
    w->caption = text ? text : "";
    QString t = Cp949ToQString(w->caption.data(), (int)w->caption.size());
    if (w->button) w->button->setText(t);
    else if (w->topLevel && w->outer) w->outer->setWindowTitle(t);
}

Rect GetWindowRect(WindowHandle w) {
    if (!w || !w->alive || !w->outer) return Rect{0, 0, 0, 0};
    QRect r = ScaleInRect(w->topLevel ? w->outer->frameGeometry()
                                      : QRect(w->outer->mapToGlobal(QPoint(0, 0)), w->outer->size()));
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Rect GetWorkArea(WindowHandle w) {
    QScreen* screen = (w && w->alive && w->outer) ? w->outer->screen() : QGuiApplication::primaryScreen();
    if (!screen) return Rect{0, 0, 0, 0};
    QRect r = ScaleInRect(screen->availableGeometry());
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void EnableWindow(WindowHandle w, int enable) {
    if (w && w->alive && w->outer) w->outer->setEnabled(enable != 0);
}

Point ClientToScreen(WindowHandle w, Point p) {
    if (!w || !w->alive) return p;
    QWidget* widget = w->client ? w->client.data() : w->outer.data();
    if (!widget) return p;
    QPoint s = widget->mapToGlobal(QPoint(ScaleOut(p.x), ScaleOut(p.y)));
    return Point{ScaleIn(s.x()), ScaleIn(s.y())};
}

MsgResult SendMessage(WindowHandle w, unsigned message, WParam wParam, LParam lParam) {
    if (!w || !w->alive || !w->procedure) return 0;
    if (message == MSG_PAINT) w->paintCount++;
    return w->procedure(w, message, wParam, lParam);
}

MsgResult DefaultWindowProc(WindowHandle w, unsigned message, WParam, LParam) {
    switch (message) {
    case MSG_CLOSE: DestroyWindow(w); return 0;
    case MSG_PAINT: {
        Rect r;
        DrawContext dc = BeginPaint(w, &r);
        EndPaint(w, dc);
        return 0;
    }
    default: return 0;
    }
}

void SetScrollRange(WindowHandle w, int min, int max, int redraw) {
    (void)redraw;
    if (!w || !w->alive || !w->scrollBar) return;
    bool wasShown = w->scrollMax > w->scrollMin;
    w->scrollMin = min;
    w->scrollMax = max;
    w->scrollPos = std::clamp(w->scrollPos, min, std::max(min, max));
    w->scrollBar->setRange(min, std::max(min, max));
    w->scrollBar->setPageStep(std::max(1, (max - min) / 10));
    w->scrollBar->setSliderPosition(w->scrollPos);
    if (wasShown != (max > min)) LayoutWindow(w);
}

void SetScrollPosition(WindowHandle w, int position, int redraw) {
    (void)redraw;
    if (!w || !w->alive || !w->scrollBar) return;
    w->scrollPos = std::clamp(position, w->scrollMin, std::max(w->scrollMin, w->scrollMax));
    w->scrollBar->setSliderPosition(w->scrollPos);
}

// ---------------------------------------------------------------------------
// Focus, keys, caret
// ---------------------------------------------------------------------------

namespace {
bool IsOurTopLevel(QWidget* widget) {
    for (PlatformWindow* w : g_backend.windows)
        if (w->alive && w->topLevel && w->outer == widget) return true;
    return false;
}

// The toolkit's focus to the window's widget; the toolkit tells a screen
// reader once the widget has it. A window in another of our top-level
// windows than the active one activates that window, as the system does, so
// that the widget really gets the focus (F6 from the game's window to the
// board). Never while a box or another program is active: nothing is taken
// from them.
void GiveToolkitFocus(PlatformWindow* w) {
    QWidget* widget = w->isButton ? (QWidget*)w->button.data() : w->client.data();
    if (!widget) return;
    widget->setFocus(Qt::OtherFocusReason);
    QWidget* top = widget->window();
    QWidget* active = QApplication::activeWindow();
    if (active && active != top && IsOurTopLevel(active) && IsOurTopLevel(top) && !QApplication::activeModalWidget() &&
        !PlatformCannotRaise())
        top->activateWindow();
}
} // namespace

void SetFocus(WindowHandle w) {
    if (w && !w->alive) return;
    PlatformWindow* old = g_backend.focus;
    if (old == w) return;
    g_backend.focus = w;
    if (old && old->alive) SendMessage(old, MSG_KILLFOCUS, (WParam)w, 0);
    if (w && g_backend.focus == w) {
        SendMessage(w, MSG_SETFOCUS, (WParam)old, 0);
        // A window that passed the focus on in its MSG_SETFOCUS (the main
        // window to the editor, the inspector to its first button) is never
        // shown to a screen reader as focused on the way.
        if (w->alive && g_backend.focus == w) GiveToolkitFocus(w);
    }
}

WindowHandle FocusWindow() { return (g_backend.focus && g_backend.focus->alive) ? g_backend.focus : nullptr; }

int IsShiftDown() {
    return (g_backend.modifiers & Qt::ShiftModifier) ? 1 : 0;
}

namespace {
void UpdateCaretArea() {
    PlatformWindow* w = g_backend.caretWindow;
    if (w && w->alive && w->client)
        w->client->update(
            ScaleOutRect(QRect(g_backend.caretX, g_backend.caretY, g_backend.caretWidth, g_backend.caretHeight))
                .adjusted(-1, -1, 1, 1));
}
} // namespace

void CreateCaret(WindowHandle w, int width, int height) {
    DestroyCaret();
    if (!w || !w->alive) return;
    g_backend.caretWindow = w;
    g_backend.caretWidth = std::max(1, width);
    g_backend.caretHeight = std::max(1, height);
    g_backend.caretX = g_backend.caretY = 0;
    g_backend.caretHide = 1;
}

void SetCaretPosition(int x, int y) {
    UpdateCaretArea();
    g_backend.caretX = x;
    g_backend.caretY = y;
    UpdateCaretArea();
}

void ShowCaret(WindowHandle w) {
    if (w && w != g_backend.caretWindow) return;
    if (g_backend.caretHide > 0) g_backend.caretHide--;
    UpdateCaretArea();
}

void HideCaret(WindowHandle w) {
    if (w && w != g_backend.caretWindow) return;
    g_backend.caretHide++;
    UpdateCaretArea();
}

void DestroyCaret() {
    UpdateCaretArea();
    g_backend.caretWindow = nullptr;
    g_backend.caretHide = 1;
}

// ---------------------------------------------------------------------------
// Cursors
// ---------------------------------------------------------------------------

struct PlatformCursor {
    QCursor cursor;
    bool arrow;
};

CursorHandle CreateCursorFromRows(const char* const* rows, int width, int height, int hotX, int hotY) {
    if (!rows || width <= 0 || height <= 0 || !g_backend.application) return nullptr;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < height; y++) {
        const char* row = rows[y];
        if (!row) continue;
        for (int x = 0; x < width && row[x]; x++) {
            if (row[x] == '#') image.setPixel(x, y, 0xFF000000u);
            else if (row[x] == '.') image.setPixel(x, y, 0xFFFFFFFFu);
        }
    }
    PlatformCursor* c = new PlatformCursor{QCursor(QPixmap::fromImage(image), hotX, hotY), false};
    if (!g_backend.cursors) g_backend.cursors = new std::vector<PlatformCursor*>();
    g_backend.cursors->push_back(c);
    return c;
}

CursorHandle GetArrowCursor() {
    if (!g_backend.arrowCursor) g_backend.arrowCursor = new PlatformCursor{QCursor(Qt::ArrowCursor), true};
    return g_backend.arrowCursor;
}

void SetCursor(CursorHandle cursor) {
    g_backend.cursor = cursor;
    if (!g_backend.application) return;
    // An override cursor is the pointer over every window of the program,
    // which is what the system's SetCursor gives until the next call.
    if (!cursor || cursor->arrow) {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        g_backend.overrideCursor = false;
    } else if (g_backend.overrideCursor) {
        QGuiApplication::changeOverrideCursor(cursor->cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor->cursor);
        g_backend.overrideCursor = true;
    }
}

// ---------------------------------------------------------------------------
// Invalidation and painting
// ---------------------------------------------------------------------------

void InvalidateRect(WindowHandle w, const Rect* rect, int erase) {
    if (!w || !w->alive || !w->client || w->isButton) return;
    QRect whole(QPoint(0, 0), w->clientSize);
    QRect area = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) : whole;
    area &= whole;
    if (area.isEmpty()) return;
    w->invalid += area;
    if (erase) w->eraseWanted = true;
    if (!w->paintQueued) {
        w->paintQueued = true;
        // Low priority: the system paints once the other input is handled.
        QCoreApplication::postEvent(w->client, new QEvent(EVENT_DEFERRED_PAINT), Qt::LowEventPriority);
    }
}

void UpdateWindow(WindowHandle w) {
    if (!w || !w->alive || w->invalid.isEmpty()) return;
    w->beganPaint = false;
    SendMessage(w, MSG_PAINT, 0, 0);
    // A procedure that did not validate would be asked again and again; the
    // system's default would have validated, and so do we. What a procedure
    // invalidated after its BeginPaint stays invalid for the next paint.
    if (w->alive && !w->beganPaint) {
        w->invalid = QRegion();
        w->eraseWanted = false;
    }
}
