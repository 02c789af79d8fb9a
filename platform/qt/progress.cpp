// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of the Qt backend: a small application-modal dialog
// with one line of text and one button, for work that runs on the program's
// only thread and hands the pending events to the toolkit now and then
// (ProcessPendingEvents). Shown, not run with exec(): the work goes on
// underneath, and because the dialog is modal the toolkit delivers no input
// to the other windows, while their paints still arrive.
#include "platform/qt/backend.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A dialog whose close box and Escape count as pressing the button, and
// which stays up until CloseProgressWindow: the work decides when it ends.
class ProgressDialog : public QDialog {
public:
    ProgressDialog(PlatformProgress* progress, QWidget* owner) : QDialog(owner), progress_(progress) {}

protected:
    void reject() override { progress_->cancelled = true; }

private:
    PlatformProgress* progress_;
};

} // namespace

ProgressHandle OpenProgressWindow(WindowHandle owner, const char* text, const char* buttonText) {
    PlatformProgress* p = new PlatformProgress;
    p->cancelled = false;
    p->text = text ? text : "";
    p->buttonText = buttonText ? buttonText : "";
    QWidget* ownerWidget = owner && owner->alive && owner->outer ? owner->outer->window() : nullptr;
    ProgressDialog* dialog = new ProgressDialog(p, ownerWidget);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(QStringLiteral("Quillo"));
    QVBoxLayout* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(Cp949ToQString(p->text.c_str(), -1), dialog));
    QPushButton* button = new QPushButton(Cp949ToQString(p->buttonText.c_str(), -1), dialog);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    QObject::connect(button, &QPushButton::clicked, [p]() { p->cancelled = true; });
    p->dialog = dialog;
    p->button = button;
    dialog->show();
    g_backend.modalDepth++;
    g_backend.progress = p;
    if (g_backend.test) g_backend.test->ProgressShown(p);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // on the screen at once
    return p;
}

int ProgressCancelled(ProgressHandle progress) { return progress && progress->cancelled ? 1 : 0; }

void CloseProgressWindow(ProgressHandle progress) {
    if (!progress) return;
    if (progress->dialog) {
        progress->dialog->hide();
        delete progress->dialog;
    }
    g_backend.modalDepth--;
    if (g_backend.progress == progress) g_backend.progress = nullptr;
    delete progress;
}
