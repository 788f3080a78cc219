/*
 * Turns the company's resource columns and their values into header text, a two-line summary per
 * project and an editing dialog. Column order sets the order in all three. Nothing here stores a
 * value: edits leave through the `save` callback, and the texts are built afresh from the data
 * passed in.
 */
#include "features/master_programme/presentation/master_programme_resource_cells.h"

#include "core/platform/dialog_result.h"
#include "features/resource_plan/presentation/custom_resource_value_cell.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/text_labels.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pellorin::master_programme {

namespace {

const QString fieldSeparator = QStringLiteral("  •  ");

} // namespace

QString resourceHeaderCaption(const QList<MasterProgrammeResourceColumn> &columns) {
    if (columns.isEmpty()) {
        return QStringLiteral("No resource fields");
    }
    QStringList names;
    for (const MasterProgrammeResourceColumn &column : columns) {
        names << column.name;
    }
    return names.join(fieldSeparator);
}

// Every filled column is counted, but two at most are spelled out. With columns A, B, C holding
// "2", " " and "yes", B is skipped, `filled` is 2 and the second line reads "A: 2  •  C: yes".
// Values are trimmed for the blank test, not for display.
ResourceSummary resourceSummary(const MasterProgrammeResourceData &data, const QString &projectId) {
    ResourceSummary summary;
    QStringList pairs;
    for (const MasterProgrammeResourceColumn &column : data.columns) {
        const QString value = data.valueFor(column.id, projectId);
        if (value.trimmed().isEmpty()) {
            continue;
        }
        ++summary.filled;
        if (pairs.size() < 2) {
            pairs << column.name + QStringLiteral(": ") + value;
        }
    }
    if (summary.filled == 0) {
        summary.firstLine = QStringLiteral("No resources recorded");
        return summary;
    }
    summary.firstLine =
        QString::number(summary.filled) +
        (summary.filled == 1 ? QStringLiteral(" resource field active") : QStringLiteral(" resource fields active"));
    summary.secondLine = pairs.join(fieldSeparator);
    return summary;
}

// The arguments are taken by value because the coroutine is suspended while the dialog is open and
// its caller's objects may be gone by then.
QCoro::Task<> showSiteResourcesDialog(QWidget *context, MasterProgrammeProjectRow row, MasterProgrammeResourceData data,
                                      bool canEdit, ResourceValueSave save) {
    auto *dialog = new DialogFrame(context, QStringLiteral("Site resources"), 460);
    dialog->setObjectName(QStringLiteral("masterProgrammeSiteResources"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QLabel *name = wrappedLabel(row.project.projectName);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    dialog->content()->addWidget(name);
    dialog->content()->addWidget(
        roleLabel(QStringLiteral("Support resources stay available without crowding the programme overview."),
                  QStringLiteral("muted")));
    for (const MasterProgrammeResourceColumn &column : data.columns) {
        QLabel *caption = wrappedLabel(column.name);
        caption->setFont(bold);
        dialog->content()->addWidget(caption);
        const QString stored = data.valueFor(column.id, row.project.id);
        // Each cell saves through the page; the dialog keeps nothing of its own.
        auto *cell = new resource_plan::CustomResourceValueCell(
            stored, column.name, canEdit, [save, column, row](QString value) { return save(column, row, value); });
        // Column "c1", project "p7" and stored value "2" give "dialog:c1:p7:2"; the name keeps the
        // opening value after an edit.
        cell->setObjectName(QStringLiteral("dialog:") + column.id + QLatin1Char(':') + row.project.id +
                            QLatin1Char(':') + stored);
        dialog->content()->addWidget(cell);
    }
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Done"));
    // Set up before the dialog opens, so the wait is in place before it can close.
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
}

} // namespace pellorin::master_programme
