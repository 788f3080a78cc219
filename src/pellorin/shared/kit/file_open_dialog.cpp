/*
 * Runs one modal file dialog as a coroutine and returns the chosen paths. Both public functions go
 * through chooseExistingFiles and differ in the file mode; a cancel reaches their callers as an
 * empty list or as no value.
 */
#include "shared/kit/file_open_dialog.h"

#include "core/platform/dialog_result.h"
#include "core/theme/pellorin_theme.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

namespace pellorin {

namespace {

QCoro::Task<QStringList> chooseExistingFiles(QString title, QString startFolder, QString nameFilter, bool several) {
    QWidget *over = QApplication::activeWindow();
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, title, startFolder);
    // The selection is read after the dialog has closed, so closing must not delete it;
    // deleteLater does that below.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::ApplicationModal);
    // The app's light look, as every light dialog has it: its labels and lists read on white.
    PellorinTheme::applyTo(dialog, PellorinTheme::light());
    dialog->resize(880, 560);
    if (over) {
        // Without a parent the position is in screen coordinates: over a window centred at (960,
        // 540) the dialog starts near (520, 260).
        dialog->move(over->geometry().center() - dialog->rect().center());
    }
    dialog->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter);
    DialogResult finished(dialog);
    dialog->show(); // not open(): that would make it modal to no window at all
    const int result = co_await finished;
    // Null when the dialog was destroyed during the wait, which counts as a cancel.
    if (!dialog) {
        co_return QStringList();
    }
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    // A cancelled dialog may still report a selection, so the result code decides.
    if (result != QDialog::Accepted) {
        co_return QStringList();
    }
    co_return files;
}

} // namespace

QCoro::Task<std::optional<QString>> chooseFileToOpen(QString title, QString startFolder, QString nameFilter) {
    const QStringList files =
        co_await chooseExistingFiles(std::move(title), std::move(startFolder), std::move(nameFilter), false);
    if (files.isEmpty()) {
        co_return std::nullopt;
    }
    co_return files.first();
}

QCoro::Task<QStringList> chooseFilesToOpen(QString title, QString startFolder, QString nameFilter) {
    co_return co_await chooseExistingFiles(std::move(title), std::move(startFolder), std::move(nameFilter), true);
}

} // namespace pellorin
