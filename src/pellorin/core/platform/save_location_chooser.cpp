#include "core/platform/save_location_chooser.h"
#include "core/platform/dialog_result.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QStringList>

namespace pellorin {

QCoro::Task<std::optional<QString>> chooseSaveLocation(SaveLocationRequest request, QWidget *parent) {
    QPointer<QFileDialog> panel =
        new QFileDialog(parent ? parent : QApplication::activeWindow(), request.title, request.suggestedPath);
    panel->setObjectName(QStringLiteral("saveLocationPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    if (!request.nameFilter.isEmpty()) {
        panel->setNameFilter(request.nameFilter);
    }
    // Named, not a temporary: g++ 12 destroys temporaries inside co_await expressions twice.
    DialogResult finished(panel);
    panel->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted || !panel) {
        co_return std::nullopt;
    }
    const QStringList chosen = panel->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        co_return std::nullopt;
    }
    co_return chosen.first();
}

} // namespace pellorin
