#include "core/platform/save_location_chooser.h"
#include "core/platform/dialog_result.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

namespace pellorin {

namespace {

// The user's documents folder, the home folder where there is none on disk.
QString documentsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() || !QDir(folder).exists() ? QDir::homePath() : folder;
}

} // namespace

QString saveStartPath(const QString &suggestedPath) {
    // A panel given no folder, or one that is not on disk, opens in the process's working folder:
    // those start in the documents folder instead.
    if (suggestedPath.isEmpty()) {
        return documentsFolder();
    }
    const QFileInfo suggested(suggestedPath);
    if (suggested.isAbsolute() && suggested.dir().exists()) {
        return suggestedPath;
    }
    return QDir(documentsFolder()).filePath(suggested.fileName());
}

QString saveNameFilter(const QString &fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty()) {
        return {};
    }
    static const QHash<QString, QString> kinds{
        {"csv", "CSV files"},    {"pdf", "PDF files"},       {"xlsx", "Excel workbooks"}, {"json", "JSON files"},
        {"png", "PNG images"},   {"jpg", "JPEG images"},     {"jpeg", "JPEG images"},     {"txt", "Text files"},
        {"zip", "ZIP archives"}, {"docx", "Word documents"},
    };
    const QString kind = kinds.value(suffix, suffix.toUpper() + QStringLiteral(" files"));
    return kind + QStringLiteral(" (*.") + suffix + QLatin1Char(')');
}

QCoro::Task<std::optional<QString>> chooseSaveLocation(SaveLocationRequest request, QWidget *parent) {
    // A bare name opens in the user's documents folder, never in the process's working folder.
    const QString startPath = saveStartPath(request.suggestedPath);
    QPointer<QFileDialog> panel =
        new QFileDialog(parent ? parent : QApplication::activeWindow(), request.title, startPath);
    panel->setObjectName(QStringLiteral("saveLocationPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    // The file's own type is offered first, and a name typed without it gets its extension.
    const QString filter = request.nameFilter.isEmpty() ? saveNameFilter(request.suggestedPath) : request.nameFilter;
    if (!filter.isEmpty()) {
        panel->setNameFilter(filter);
    }
    if (const QString suffix = QFileInfo(request.suggestedPath).suffix(); !suffix.isEmpty()) {
        panel->setDefaultSuffix(suffix);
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
