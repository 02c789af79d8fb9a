// SPDX-License-Identifier: GPL-3.0-or-later
// Modal message boxes, the open and save dialogs, pop-up menus and the help
// window of the Qt backend. Each waits for the user, unless a test has put
// its hooks in the user's place (BackendState::test, from the test library).
#include "platform/qt/backend.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The top-level window that holds the owner's widget, so a dialog is parented to the whole window
// and not to an inner part of it. A missing or dead owner gives null, and the dialog then opens
// without a parent.
QWidget* OwnerWidget(WindowHandle owner) {
    if (!owner || !owner->alive || !owner->outer) return nullptr;
    return owner->outer->window();
}

// Turns a test's answer into the button that a click would have pressed, the reverse of the switch
// that ends MessageBox. An answer it does not list, 0 included, counts as Cancel.
QMessageBox::StandardButton ButtonOf(int answer) {
    switch (answer) {
    case ANSWER_YES: return QMessageBox::Yes;
    case ANSWER_NO: return QMessageBox::No;
    case ANSWER_OK: return QMessageBox::Ok;
    default: return QMessageBox::Cancel;
    }
}

} // namespace

int MessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style) {
    QMessageBox box(OwnerWidget(owner));
    box.setWindowTitle(Cp949ToQString(caption ? caption : "", -1));
    box.setText(Cp949ToQString(text ? text : "", -1));
    switch (style & 0xF0) {
    case BOX_ICON_QUESTION: box.setIcon(QMessageBox::Question); break;
    case BOX_ICON_WARNING: box.setIcon(QMessageBox::Warning); break;
    case BOX_ICON_INFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    if ((style & 0x0F) == BOX_YESNOCANCEL) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
    } else if ((style & 0x0F) == BOX_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No); // closing the box answers No
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // exec() runs a nested loop: the other windows keep receiving their
    // deferred paints (and posted messages) while the box is up. A test's
    // answer closes the box from inside that loop, once what was pending
    // has been handled.
    int answer = 0;
    if (g_backend.test && g_backend.test->AnswerBox(text, caption, style, &answer))
        QTimer::singleShot(0, &box, [&box, answer]() { box.done(ButtonOf(answer)); });
    g_backend.modalDepth++;
    int result = box.exec();
    g_backend.modalDepth--;
    if ((style & 0x0F) == BOX_OK) return ANSWER_OK; // the only button
    switch (result) {
    case QMessageBox::Yes: return ANSWER_YES;
    case QMessageBox::No: return ANSWER_NO;
    default: return (style & 0x0F) == BOX_YESNO ? ANSWER_NO : ANSWER_CANCEL;
    }
}

// Copies the path out only if it fits whole. The size is taken after encoding, in bytes, and the
// capacity includes the closing zero: a path of 10 bytes needs 11. When it does not fit, the
// result is 0 and the buffer stays as it was.
int StorePath(const QString& chosen, char* path, int capacity) {
    std::string bytes = QStringToPath(chosen);
    if ((int)bytes.size() + 1 > capacity) return 0;
    std::memcpy(path, bytes.data(), bytes.size());
    path[bytes.size()] = 0;
    return 1;
}

// The path buffer serves both ways: on entry it holds the place to start from, on success the
// chosen file. A cancelled dialog returns 0 and leaves it untouched, as does a choice too long for
// the buffer.
int ChooseFile(WindowHandle owner, int save, const FileDialogSettings* settings, char* path, int capacity) {
    if (!path || capacity <= 0) return 0;
    int answer = 0;
    if (g_backend.test && g_backend.test->AnswerFileDialog(owner, save, settings, path, capacity, &answer))
        return answer;
    QFileDialog dialog(OwnerWidget(owner));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (int i = 0; settings && i < settings->filterCount; i++) {
        QString d = Cp949ToQString(settings->filters[i].description, -1);
        QString pattern = QString::fromLatin1(settings->filters[i].pattern);
        // Qt reads the patterns from the parentheses in a filter's name. "Text" with "*.txt"
        // becomes "Text (*.txt)", while a description that already has a parenthesis goes in
        // unchanged.
        filters << (d.contains(QLatin1Char('(')) ? d : d + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (settings && settings->defaultSuffix) dialog.setDefaultSuffix(QString::fromLatin1(settings->defaultSuffix));
    if (settings && !settings->askBeforeReplacing) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QString start = PathToQString(path);
    if (!start.isEmpty()) {
        QFileInfo info(start);
        if (info.isDir()) dialog.setDirectory(start);
        else {
            // A path that is not a directory is split: "/tmp/a.txt" opens /tmp with a.txt
            // preselected.
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    g_backend.modalDepth++;
    int accepted = dialog.exec();
    g_backend.modalDepth--;
    if (accepted != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    return StorePath(dialog.selectedFiles().first(), path, capacity);
}

// ---------------------------------------------------------------------------
// Pop-up menus
// ---------------------------------------------------------------------------

struct PlatformMenu {
    std::vector<MenuRow> rows;
    // The text pointers in the rows point into these strings, so this vector must not change once
    // the menu is built.
    std::vector<std::string> texts; // the rows' texts, owned
};

// Copies the rows and their texts, so the caller's strings may go away after the call. Null rows
// or a count of 0 give an empty menu.
MenuHandle CreatePopupMenu(const MenuRow* rows, int count) {
    PlatformMenu* m = new PlatformMenu();
    m->texts.reserve((size_t)std::max(0, count));
    for (int i = 0; rows && i < count; i++) {
        m->texts.push_back(rows[i].text ? rows[i].text : "");
        m->rows.push_back(rows[i]);
    }
    // Pointers are taken only after the last string is in place: a growing vector moves its
    // strings, and a short string keeps its characters inside itself.
    for (size_t i = 0; i < m->rows.size(); i++) m->rows[i].text = m->texts[i].c_str();
    return m;
}

void DestroyMenu(MenuHandle menu) { delete menu; }

void TrackPopupMenu(MenuHandle menu, WindowHandle owner, int screenX, int screenY) {
    if (!menu) return;
    int chosen = 0;
    bool shown = !g_backend.test ||
                 !g_backend.test->AnswerPopupMenu(menu->rows.data(), (int)menu->rows.size(), screenX, screenY, &chosen);
    if (shown) {
        QMenu popup(OwnerWidget(owner));
        BuildMenu(&popup, menu->rows.data(), (int)menu->rows.size(), 0, [&chosen](int command) { chosen = command; });
        g_backend.modalDepth++;
        popup.exec(QPoint(ScaleOut(screenX), ScaleOut(screenY)));
        g_backend.modalDepth--;
    }
    // Once the menu is gone, the focus is the program's again for a screen reader too.
    if (shown) FocusAfterPopupMenu();
    // The system's pop-up returns first; the command arrives afterwards.
    if (chosen != 0 && owner && owner->alive) PostCommand(owner, chosen);
}

// ---------------------------------------------------------------------------
// Help
// ---------------------------------------------------------------------------

// A window of its own, not modal: the help text at its start, and a search
// field that finds the typed text (again from the top once past the end).
void ShowHelp(WindowHandle owner, const char* html) {
    (void)owner;
    if (!QApplication::instance()) return;
    // While the help window exists, later calls reuse it and only replace its text.
    if (!g_backend.help) {
        QWidget* help = new QWidget(nullptr, Qt::Window);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->setWindowTitle(QStringLiteral("Quillo"));
        QVBoxLayout* layout = new QVBoxLayout(help);
        QLineEdit* search = new QLineEdit(help);
        search->setObjectName(QStringLiteral("search"));
        search->setPlaceholderText(QString::fromUtf8("\xEC\xB0\xBE\xEA\xB8\xB0")); /* 찾기 */
        QTextBrowser* browser = new QTextBrowser(help);
        browser->setObjectName(QStringLiteral("text"));
        browser->setOpenLinks(true);
        layout->addWidget(search);
        layout->addWidget(browser);
        // The search starts at the browser's cursor, which each hit moves on, so pressing Return
        // again finds the next one. Both captured widgets are children of the help window and go
        // with it.
        auto find = [browser, search]() {
            QString text = search->text();
            if (text.isEmpty()) return;
            if (!browser->find(text)) {
                browser->moveCursor(QTextCursor::Start);
                browser->find(text);
            }
        };
        QObject::connect(search, &QLineEdit::returnPressed, find);
        help->resize(ScaleOut(640), ScaleOut(560));
        g_backend.help = help;
    }
    // Found by the object name given when the window was built; the two strings must stay the
    // same.
    QTextBrowser* browser = g_backend.help->findChild<QTextBrowser*>(QStringLiteral("text"));
    browser->setHtml(QString::fromUtf8(html ? html : ""));
    browser->moveCursor(QTextCursor::Start);
    g_backend.help->show();
    // A reused window may lie behind others, where show() alone would not bring it forward.
    g_backend.help->raise();
    g_backend.help->activateWindow();
}
