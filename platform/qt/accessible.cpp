// What a screen reader sees of the program's windows: the toolkit's
// accessibility interface (AT-SPI on Linux) for the widgets that show our
// client areas, with the name, the description and the text the program gave
// (SetAccessibleName, SetAccessibleDescription, SetAccessibleText), and the
// events that announce their changes and the focus.
//
// The toolkit's own widgets (buttons, the menu bar, boxes) have interfaces of
// their own; a button's name is set on it directly.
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

// A client area: a panel, or editable text once the program gave it a text.
class ClientAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ClientAccessible(QWidget* widget, PlatformWindow* w) : QAccessibleWidget(widget, QAccessible::Client), window(w) {}

    QAccessible::Role role() const override {
        return Alive() && window->hasAccessibleText ? QAccessible::EditableText : QAccessible::Client;
    }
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

QAccessibleInterface* MakeInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    PlatformWindow* w = WindowOfClient(object);
    return w ? new ClientAccessible(static_cast<QWidget*>(object), w) : nullptr;
}

// The widget a screen reader knows the window by.
QWidget* AccessibleWidget(PlatformWindow* w) {
    return w->isButton ? (QWidget*)w->button.data() : w->client.data();
}

} // namespace

void InstallAccessibility() { QAccessible::installFactory(MakeInterface); }

void AnnounceFocus(PlatformWindow* w) {
    QWidget* widget = w ? AccessibleWidget(w) : nullptr;
    if (!widget || !QAccessible::isActive()) return;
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
