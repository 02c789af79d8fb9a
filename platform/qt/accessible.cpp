// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader sees of the program's windows: the toolkit's
// accessibility interface (AT-SPI on Linux) for the widgets that show our
// client areas, with the name, the description and the text the program gave
// (SetAccessibleName, SetAccessibleDescription, SetAccessibleText), and the
// events that announce their changes and the focus.
//
// What a screen reader does goes through the program as the keyboard and the
// mouse do: its focus action is SetFocus, and pressing or toggling a button
// is a click on it, which leaves the check mark to the program. The toolkit's
// own interface for a button would tick or untick it behind the program's
// back. The toolkit's other widgets (the menu bar, boxes) keep their own
// interfaces; a button's name is set on it directly.
#include "platform/qt/backend.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>
#include <cstring>

namespace {

// The window whose client area a widget shows, or null.
PlatformWindow* WindowOfClient(QObject* object) {
    for (PlatformWindow* w : g_backend.windows)
        if (w->alive && w->client == object && !w->isButton) return w;
    return nullptr;
}

// The button window of a widget, or null.
PlatformWindow* WindowOfButton(QObject* object) {
    for (PlatformWindow* w : g_backend.windows)
        if (w->alive && w->isButton && w->button == object) return w;
    return nullptr;
}

// While a box, a dialog, a menu or the progress window is open the other
// windows take no clicks and no keys; a screen reader's actions wait too,
// rather than run the program's handlers inside the open one.
bool Blocked() { return g_backend.modalDepth > 0; }

// A client area: a panel, or editable text once the program gave it a text.
class ClientAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ClientAccessible(QWidget* widget, PlatformWindow* w) : QAccessibleWidget(widget, QAccessible::Client), window(w) {}

    QAccessible::Role role() const override {
        return Alive() && window->hasAccessibleText ? QAccessible::EditableText : QAccessible::Client;
    }
    // The toolkit never gives the widget the focus by itself (see
    // ClientWidget), but the program does.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        return s;
    }
    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString& action) override {
        if (action == setFocusAction() && Alive() && !Blocked()) SetFocus(window);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    QString text(QAccessible::Text t) const override {
        if (!Alive()) return QString();
        switch (t) {
        case QAccessible::Name: return window->accessibleName;
        case QAccessible::Description: return window->accessibleDescription;
        case QAccessible::Value: return window->hasAccessibleText ? window->accessibleText : QString();
        default: return QAccessibleWidget::text(t);
        }
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface && Alive() && window->hasAccessibleText)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The text interface: one line, no selection, read only from here.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return Alive() ? window->accessibleCaret : 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        if (!Alive()) return QString();
        const QString& all = window->accessibleText;
        start = std::clamp(start, 0, (int)all.size());
        end = end < 0 ? (int)all.size() : std::clamp(end, start, (int)all.size());
        return all.mid(start, end - start);
    }
    int characterCount() const override { return Alive() ? (int)window->accessibleText.size() : 0; }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

private:
    bool Alive() const { return window && window->alive; }
    PlatformWindow* window;
};

// A button of ours: a push button, or an answer box whose tick the program
// sets (a radio button of a pair, one of which is ticked).
class ButtonAccessible : public QAccessibleWidget {
public:
    ButtonAccessible(QAbstractButton* button, PlatformWindow* w)
        : QAccessibleWidget(button, w->buttonKind == BUTTON_RADIO ? QAccessible::RadioButton : QAccessible::Button),
          window(w) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        QAbstractButton* b = Button();
        if (b && b->isCheckable()) {
            s.checkable = true;
            s.checked = b->isChecked();
        }
        if (b && b->isDown()) s.pressed = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        QAbstractButton* b = Button();
        if (t != QAccessible::Name || !b || !b->accessibleName().isEmpty()) return QAccessibleWidget::text(t);
        // The caption without its mnemonic marks: "&&" shows "&".
        QString caption = b->text(), name;
        for (int i = 0; i < caption.size(); i++) {
            if (caption[i] == u'&' && i + 1 < caption.size()) i++;
            name += caption[i];
        }
        return name;
    }
    QStringList actionNames() const override {
        QAbstractButton* b = Button();
        if (!b || !b->isEnabled()) return {};
        if (b->isCheckable()) return {toggleAction(), pressAction(), setFocusAction()};
        return {pressAction(), setFocusAction()};
    }
    void doAction(const QString& action) override {
        if (!Alive() || Blocked()) return;
        if (action == pressAction() || action == toggleAction()) ClickButton(window);
        else if (action == setFocusAction()) SetFocus(window);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool Alive() const { return window && window->alive && window->button; }
    QAbstractButton* Button() const { return Alive() ? window->button.data() : nullptr; }
    PlatformWindow* window;
};

QAccessibleInterface* MakeInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (PlatformWindow* w = WindowOfClient(object)) return new ClientAccessible(static_cast<QWidget*>(object), w);
    if (PlatformWindow* w = WindowOfButton(object))
        return new ButtonAccessible(static_cast<QAbstractButton*>(object), w);
    return nullptr;
}

} // namespace

void InstallAccessibility() { QAccessible::installFactory(MakeInterface); }

void FocusAfterPopupMenu() {
    PlatformWindow* w = g_backend.focus;
    if (!w || !w->alive) return;
    QWidget* widget = w->isButton ? (QWidget*)w->button.data() : w->client.data();
    // Nothing when the menu closed because another program was activated.
    if (!widget || !widget->isActiveWindow()) return;
    if (!widget->hasFocus()) {
        widget->setFocus(Qt::PopupFocusReason); // the toolkit tells of the change
        return;
    }
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void SetAccessibleName(WindowHandle w, const char* name) {
    if (!w || !w->alive) return;
    QString text = Cp949ToQString(name ? name : "", -1);
    if (w->isButton) {
        if (w->button) w->button->setAccessibleName(text);
        return;
    }
    if (text == w->accessibleName) return;
    w->accessibleName = text;
    if (w->client && QAccessible::isActive()) {
        QAccessibleEvent event(w->client, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void SetAccessibleDescription(WindowHandle w, const char* description) {
    if (!w || !w->alive) return;
    QString text = Cp949ToQString(description ? description : "", -1);
    if (w->isButton) {
        if (w->button) w->button->setAccessibleDescription(text);
        return;
    }
    if (text == w->accessibleDescription) return;
    w->accessibleDescription = text;
    if (w->client && QAccessible::isActive()) {
        QAccessibleEvent event(w->client, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void SetAccessibleText(WindowHandle w, const char* text, int caret) {
    if (!w || !w->alive || w->isButton || !text) return;
    int length = (int)std::strlen(text);
    caret = std::clamp(caret, 0, length);
    QString now = Cp949ToQString(text, length);
    int characters = (int)Cp949ToQString(text, caret).toStdU32String().size();
    // The caret in UTF-16 units, as the interface counts.
    int units = (int)QString::fromStdU32String(now.toStdU32String().substr(0, (size_t)characters)).size();
    bool first = !w->hasAccessibleText;
    QString old = w->accessibleText;
    int oldCaret = w->accessibleCaret;
    w->hasAccessibleText = true;
    w->accessibleText = now;
    w->accessibleCaret = units;
    if (!w->client || !QAccessible::isActive()) return;
    if (first) {
        QAccessibleEvent event(w->client, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    if (old != now) {
        QAccessibleTextUpdateEvent event(w->client, 0, old, now);
        QAccessible::updateAccessibility(&event);
    }
    if (old != now || oldCaret != units) {
        QAccessibleTextCursorEvent event(w->client, units);
        QAccessible::updateAccessibility(&event);
    }
}
