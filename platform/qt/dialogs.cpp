// Modal message boxes, the open and save dialogs, pop-up menus and the help
// window of the Qt backend. Under the offscreen platform (tests) boxes,
// dialogs and pop-ups do not wait for a user: they take the answers the test
// queued (testing.h), and are recorded for the test to read.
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

#include "platform/testing.h"

namespace {

std::vector<TestBox> g_boxes;       // boxes shown since the last TestTakeBoxes
std::vector<TestPopup> g_popups;    // pop-ups shown since the last TestTakePopups

QWidget* OwnerWidget(WindowHandle owner) {
    if (!owner || !owner->alive || !owner->outer) return nullptr;
    return owner->outer->window();
}

int QueuedBoxAnswer(unsigned style) {
    if (g_answers.nextBox < g_answers.boxes.size()) return g_answers.boxes[g_answers.nextBox++];
    return (style & 0x0F) == BOX_OK ? ANSWER_OK : ANSWER_CANCEL;
}

} // namespace

void RecordBox(const char* text, const char* caption, unsigned style) {
    g_boxes.push_back(TestBox{text ? text : "", caption ? caption : "", style});
}

std::vector<TestBox> TakeRecordedBoxes() {
    std::vector<TestBox> boxes;
    boxes.swap(g_boxes);
    return boxes;
}

std::vector<TestPopup> TakeRecordedPopups() {
    std::vector<TestPopup> popups;
    popups.swap(g_popups);
    return popups;
}

int MessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style) {
    RecordBox(text, caption, style);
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
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // exec() runs a nested loop: the other windows keep receiving their
    // deferred paints (and posted messages) while the box is up. Under test
    // the box is really opened and the queued answer closes it from inside
    // that loop, once what was pending has been handled.
    if (BackendHeadless()) {
        int answer = QueuedBoxAnswer(style);
        QTimer::singleShot(0, &box, [&box, answer]() {
            QMessageBox::StandardButton button = answer == ANSWER_YES  ? QMessageBox::Yes
                                                 : answer == ANSWER_NO ? QMessageBox::No
                                                 : answer == ANSWER_OK ? QMessageBox::Ok
                                                                       : QMessageBox::Cancel;
            box.done(button);
        });
    }
    g_backend.modalDepth++;
    int result = box.exec();
    g_backend.modalDepth--;
    if (BackendHeadless() && (style & 0x0F) == BOX_OK) return ANSWER_OK; // the only button
    switch (result) {
    case QMessageBox::Yes: return ANSWER_YES;
    case QMessageBox::No: return ANSWER_NO;
    case QMessageBox::Ok: return ANSWER_OK;
    default: return (style & 0x0F) == BOX_OK ? ANSWER_OK : ANSWER_CANCEL;
    }
}

namespace {

// Adds the default suffix to a file name typed without one, as the dialog does.
QString WithSuffix(const QString& path, const char* suffix) {
    if (!suffix || !*suffix) return path;
    QFileInfo info(path);
    if (!info.suffix().isEmpty() || info.fileName().isEmpty()) return path;
    return path + QLatin1Char('.') + QString::fromLatin1(suffix);
}

int StorePath(const QString& chosen, char* path, int capacity) {
    std::string bytes = QStringToPath(chosen);
    if ((int)bytes.size() + 1 > capacity) return 0;
    std::memcpy(path, bytes.data(), bytes.size());
    path[bytes.size()] = 0;
    return 1;
}

// The test's answers stand for the user: each queued path is one choice;
// declining the replace prompt goes back to the dialog, that is, to the next
// queued answer.
int AnswerFileDialog(WindowHandle owner, int save, const FileDialogSettings* settings, char* path, int capacity) {
    for (;;) {
        if (g_answers.nextFile >= g_answers.files.size()) return 0;
        std::string answer = g_answers.files[g_answers.nextFile++];
        if (answer.empty()) return 0;
        QString chosen = PathToQString(answer.c_str());
        if (save) chosen = WithSuffix(chosen, settings ? settings->defaultSuffix : nullptr);
        if (save && settings && settings->askBeforeReplacing && QFileInfo::exists(chosen)) {
            std::string name = Utf8ToCp949(QFileInfo(chosen).fileName().toStdString());
            std::string text = name + " already exists.\nDo you want to replace it?";
            if (MessageBox(owner, text.c_str(), "Quillo", BOX_YESNOCANCEL | BOX_ICON_WARNING) != ANSWER_YES) continue;
        }
        return StorePath(chosen, path, capacity);
    }
}

} // namespace

int ChooseFile(WindowHandle owner, int save, const FileDialogSettings* settings, char* path, int capacity) {
    if (!path || capacity <= 0) return 0;
    g_answers.fileDialogs++;
    if (BackendHeadless()) return AnswerFileDialog(owner, save, settings, path, capacity);
    QFileDialog dialog(OwnerWidget(owner));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (int i = 0; settings && i < settings->filterCount; i++) {
        QString d = Cp949ToQString(settings->filters[i].description, -1);
        QString pattern = QString::fromLatin1(settings->filters[i].pattern);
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
    std::vector<std::string> texts; // the rows' texts, owned
};

MenuHandle CreatePopupMenu(const MenuRow* rows, int count) {
    PlatformMenu* m = new PlatformMenu();
    m->texts.reserve((size_t)std::max(0, count));
    for (int i = 0; rows && i < count; i++) {
        m->texts.push_back(rows[i].text ? rows[i].text : "");
        m->rows.push_back(rows[i]);
    }
    for (size_t i = 0; i < m->rows.size(); i++) m->rows[i].text = m->texts[i].c_str();
    return m;
}

void DestroyMenu(MenuHandle menu) { delete menu; }

namespace {

int FillPopup(QMenu* menu, const PlatformMenu* m, int at, int* chosen) {
    while (at < (int)m->rows.size()) {
        const MenuRow& row = m->rows[(size_t)at++];
        switch (row.kind) {
        case MENU_END: return at;
        case MENU_SEPARATOR: menu->addSeparator(); break;
        case MENU_POPUP: at = FillPopup(menu->addMenu(Cp949ToQString(row.text, -1)), m, at, chosen); break;
        case MENU_ITEM: {
            QAction* a = menu->addAction(Cp949ToQString(row.text, -1));
            int command = row.command;
            QObject::connect(a, &QAction::triggered, [chosen, command]() { *chosen = command; });
            break;
        }
        }
    }
    return at;
}

} // namespace

void TrackPopupMenu(MenuHandle menu, WindowHandle owner, int screenX, int screenY) {
    if (!menu) return;
    TestPopup record{screenX, screenY, {}};
    for (const MenuRow& row : menu->rows)
        if (row.kind == MENU_ITEM || row.kind == MENU_POPUP) record.items.push_back(row.text);
    g_popups.push_back(record);
    int chosen = 0;
    if (BackendHeadless()) {
        if (g_answers.nextPopup < g_answers.popups.size()) chosen = g_answers.popups[g_answers.nextPopup++];
    } else {
        QMenu popup(OwnerWidget(owner));
        FillPopup(&popup, menu, 0, &chosen);
        g_backend.modalDepth++;
        popup.exec(QPoint(screenX, screenY));
        g_backend.modalDepth--;
    }
    // The system's pop-up returns first; the command arrives afterwards.
    if (chosen != 0 && owner && owner->alive) PostCommand(owner, chosen);
}

// ---------------------------------------------------------------------------
// Help
// ---------------------------------------------------------------------------

namespace {
QPointer<QWidget> g_help;
}

// A window of its own, not modal: the help text at its start, and a search
// field that finds the typed text (again from the top once past the end).
void ShowHelp(WindowHandle owner, const char* html) {
    (void)owner;
    if (!QApplication::instance()) return;
    if (!g_help) {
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
        auto find = [browser, search]() {
            QString text = search->text();
            if (text.isEmpty()) return;
            if (!browser->find(text)) {
                browser->moveCursor(QTextCursor::Start);
                browser->find(text);
            }
        };
        QObject::connect(search, &QLineEdit::returnPressed, find);
        help->resize(640, 560);
        g_help = help;
    }
    QTextBrowser* browser = g_help->findChild<QTextBrowser*>(QStringLiteral("text"));
    browser->setHtml(QString::fromUtf8(html ? html : ""));
    browser->moveCursor(QTextCursor::Start);
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
}

// The help window as shown, for tests: its text (UTF-8) and whether it is up.
int HelpWindowShown(std::string* text) {
    if (!g_help || !g_help->isVisible()) return 0;
    if (text) *text = g_help->findChild<QTextBrowser*>(QStringLiteral("text"))->toPlainText().toStdString();
    return 1;
}

// Searches as a user would: the text typed into the field, then Return.
int HelpSearch(const char* utf8) {
    if (!g_help || !g_help->isVisible()) return 0;
    QLineEdit* search = g_help->findChild<QLineEdit*>(QStringLiteral("search"));
    QTextBrowser* browser = g_help->findChild<QTextBrowser*>(QStringLiteral("text"));
    search->setText(QString::fromUtf8(utf8 ? utf8 : ""));
    emit search->returnPressed();
    return browser->textCursor().hasSelection() &&
                   browser->textCursor().selectedText().compare(search->text(), Qt::CaseInsensitive) == 0
               ? 1
               : 0;
}
