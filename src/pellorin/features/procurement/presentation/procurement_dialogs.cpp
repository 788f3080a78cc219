/*
 * Shows the three procurement dialogs as coroutines: each builds its widgets, opens the dialog
 * without blocking and resumes the caller when it finishes. The dialogs delete themselves on
 * close, so an answer is kept in shared storage outside the widgets and read after the wait.
 * Cancelling gives no answer. The hidden packages dialog differs: it applies each restore while it
 * is still open and refills its list from what the callback returns.
 */
#include "features/procurement/presentation/procurement_dialogs.h"

#include "core/theme/pellorin_theme.h"
#include "core/widgets/clear_layout.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/material_symbols.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::procurement {

// The Add button and the Return key share one submit step, which stores the trimmed name before it
// accepts the dialog.
QCoro::Task<std::optional<QString>> showAddProcurementPackageDialog(QWidget *parent) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Add procurement package"), 420);
    dialog->setObjectName(QStringLiteral("addProcurementPackageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("procurementPackageName"));
    name->setPlaceholderText(QStringLiteral("e.g. Specialist metalwork"));
    name->setAccessibleName(QStringLiteral("Trade or package name"));
    auto *label = new QLabel(QStringLiteral("Trade or package name"), dialog);
    label->setBuddy(name);
    dialog->content()->addWidget(label);
    dialog->content()->addWidget(name);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *add = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Add package"));
    add->setObjectName(QStringLiteral("addProcurementPackage"));
    // Shared between this coroutine and the click handlers, since the line edit may be gone with
    // the dialog by the time the name is read.
    auto chosen = std::make_shared<QString>();
    // A blank name neither closes the dialog nor is answered.
    const auto submit = [dialog = dialog.data(), name, chosen] {
        const QString text = name->text().trimmed();
        if (!text.isEmpty()) {
            *chosen = text;
            dialog->accept();
        }
    };
    QObject::connect(add, &QPushButton::clicked, dialog, submit);
    QObject::connect(name, &QLineEdit::returnPressed, dialog, submit);
    name->setFocus();
    // Set up before open(), so the wait is in place when the dialog appears.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted || chosen->isEmpty()) {
        co_return std::nullopt;
    }
    co_return QString(*chosen);
}

namespace {

// Replaces the lines with one per key, for the first fill and again after each restore. The keys
// are sorted here because the page takes them from a set, which has no fixed order.
void fillHiddenPackageLines(QVBoxLayout *lines, const QStringList &keys, const std::function<void(QString)> &restore) {
    clearLayout(lines);
    QStringList sorted = keys;
    sorted.sort();
    for (const QString &key : std::as_const(sorted)) {
        // Created without a parent; adding it to the layout below gives it one.
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(insets::flush);
        auto *label = new QLabel(procurementTradeLabel(key), line);
        label->setWordWrap(true);
        auto *button = new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Restore"), {}, line);
        button->setObjectName(QStringLiteral("restore-") + key);
        // The handler holds its own copies of `restore` and the key, and the connection ends with
        // the line.
        QObject::connect(button, &QPushButton::clicked, line, [restore, key] { restore(key); });
        row->addWidget(label, 1);
        row->addWidget(button);
        lines->addWidget(line);
    }
}

} // namespace

QCoro::Task<> showHiddenProcurementPackagesDialog(QWidget *parent, QStringList hiddenKeys,
                                                  std::function<QStringList(const QString &key)> restore) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Hidden procurement packages"), 460);
    dialog->setObjectName(QStringLiteral("hiddenProcurementPackagesDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *intro = new QLabel(QStringLiteral("These programme trades have been deliberately removed. Restore any "
                                            "package when it is required."),
                             dialog);
    intro->setWordWrap(true);
    dialog->content()->addWidget(intro);
    auto *linesHost = new QWidget(dialog);
    auto *lines = new QVBoxLayout(linesHost);
    lines->setContentsMargins(space::none, space::related, space::none, space::none);
    dialog->content()->addWidget(linesHost);
    dialog->addRejectButton(QStringLiteral("Close"));

    // Held through a shared pointer so that the function can hand itself to the buttons of each
    // new fill. That makes it own itself until it is reset at the end.
    auto refill = std::make_shared<std::function<void(QString)>>();
    *refill = [dialog = dialog.data(), lines, restore, refill](const QString &key) {
        const QStringList left = restore(key);
        // Nothing left to restore closes the dialog; the page's callback also answers an empty
        // list once its session is closed.
        if (left.isEmpty()) {
            dialog->accept();
            return;
        }
        fillHiddenPackageLines(lines, left, *refill);
        // Fewer lines need less room, so the frame is fitted again after each refill.
        dialog->fitToContent();
    };
    fillHiddenPackageLines(lines, hiddenKeys, *refill);
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    *refill = nullptr; // breaks the closure's hold on itself
}

// The document and row are taken by value because the coroutine outlives the call that started it.
// The choices are worked out once from these copies, so later edits to the schedule do not change
// an open dialog.
QCoro::Task<std::optional<ProcurementCvrDestination>>
showProcurementCvrDestinationDialog(QWidget *parent, StoredCommercialDocument document, ProcurementScheduleRow row) {
    const QList<ProcurementCvrChoiceGroup> groups = procurementCvrDestinationChoices(document, row);
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Select CVR destination"), 620);
    dialog->setObjectName(QStringLiteral("procurementCvrDestinationDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumHeight(480);
    auto *intro = new QLabel(QStringLiteral("Choose where the ") + row.trade +
                                 QStringLiteral(" order value should be recorded as the base cost."),
                             dialog);
    intro->setWordWrap(true);
    dialog->content()->addWidget(intro);
    // Stays empty until a tile is clicked; the handler fills it before accepting, so an accepted
    // dialog has a destination.
    auto chosen = std::make_shared<std::optional<ProcurementCvrDestination>>();
    for (const ProcurementCvrChoiceGroup &group : groups) {
        auto *heading = new QLabel(group.heading, dialog);
        setStyleRole(heading, "textRole", QStringLiteral("section"));
        dialog->content()->addWidget(heading);
        for (const ProcurementCvrChoice &choice : group.choices) {
            auto *tile = new QPushButton(dialog);
            tile->setObjectName(choice.create ? QStringLiteral("cvrCreateTile") : QStringLiteral("cvrLineTile"));
            tile->setText(choice.title + u'\n' + choice.subtitle);
            tile->setIcon(materialIcon(choice.create ? u"add" : u"description", QColor(PellorinTheme::accent), 20));
            tile->setCheckable(true);
            // Marks the suggested destination only. The user still has to click a tile, and
            // clicking the marked one answers with it like any other.
            tile->setChecked(choice.selected);
            setStyleRole(tile, "variant", QStringLiteral("segment"));
            // Copied for the handler, because `choice` refers into the list being looped over.
            const ProcurementCvrDestination destination = choice.destination;
            QObject::connect(tile, &QPushButton::clicked, dialog, [dialog = dialog.data(), chosen, destination] {
                *chosen = destination;
                dialog->accept();
            });
            dialog->content()->addWidget(tile);
        }
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return std::optional<ProcurementCvrDestination>(*chosen);
}

} // namespace pellorin::procurement
