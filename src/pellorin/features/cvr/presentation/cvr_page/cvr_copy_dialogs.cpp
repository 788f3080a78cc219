/*
 * Gathers the open CVR records of other projects and asks the user, in two dialogs, what to copy.
 * cvrDuplicateChoices turns the stored document texts into a flat list, and
 * showCvrDuplicateChoiceDialog draws one entry per item and answers a position in that same list.
 * showInitialCvrSetupDialog asks the broader question, copy or default. Both dialogs are
 * coroutines: they open without blocking, suspend until the dialog finishes, and receive the
 * answer through a shared slot that a click fills before it accepts. Nothing is copied or saved
 * here; acting on the answer is left to the caller.
 */
#include "features/cvr/presentation/cvr_page/cvr_copy_dialogs.h"

#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/cvr/data/cvr_logging.h"
#include "features/cvr/data/cvr_storage.h"
#include "features/cvr/domain/cvr_financial_position.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace pellorin::cvr {

namespace {

// These are the widths of the content alone; each dialog adds its frame's margin on both sides
// when it is built.
constexpr int cvrSetupTextWidth = 560;
constexpr int cvrDuplicateListWidth = 620;

// The label lets mouse events through, so a press on the icon reaches the button beneath it. The
// two text labels of an entry are set the same way.
QLabel *cvrCopyIcon(QStringView symbol, const QColor &colour) {
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(symbol, colour, 20));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return icon;
}

// One entry of the list: copy icon, the project's name over its statement and period, and an arrow,
// on the dialog's own surface with a light wash while pointed at or focused.
class CvrDuplicateEntry : public QAbstractButton {
public:
    // The button has no text of its own: child labels show the choice, which is why the accessible
    // name is set by hand. WA_Hover makes the widget repaint when the pointer enters or leaves,
    // and paintEvent depends on that to show and clear the wash.
    CvrDuplicateEntry(const CvrDuplicateChoice &choice, const PellorinTheme &theme) : m_wash(theme.primary) {
        setObjectName(QStringLiteral("cvrDuplicateChoice"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(choice.projectName);
        m_wash.setAlphaF(0.08);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(insets::row);
        row->setSpacing(space::items);
        row->addWidget(cvrCopyIcon(u"content_copy", theme.primary));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        // Names are the user's own text: shown as written.
        auto *name = new QLabel(choice.projectName);
        name->setObjectName(QStringLiteral("cvrDuplicateProject"));
        name->setTextFormat(Qt::PlainText);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(name);
        auto *detail = new QLabel(choice.statementName + QStringLiteral(" · ") +
                                  formatDatePattern(choice.record.periodEnding, u"dd MMM yyyy"));
        detail->setObjectName(QStringLiteral("cvrDuplicateDetail"));
        detail->setTextFormat(Qt::PlainText);
        detail->setAttribute(Qt::WA_TransparentForMouseEvents);
        setStyleRole(detail, "textRole", QStringLiteral("muted"));
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        row->addWidget(cvrCopyIcon(u"arrow_forward", theme.mutedText));
    }
    // QAbstractButton takes no account of its child layout, so both hints are read from the
    // layout; without them the dialog could give the entry less room than its labels need.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // Only the wash is drawn here. The labels are children and paint after their parent, so the
    // tint lies behind the text.
    void paintEvent(QPaintEvent *) override {
        if (underMouse() || hasFocus() || isDown()) {
            QPainter painter(this);
            painter.fillRect(rect(), m_wash);
        }
    }

private:
    QColor m_wash;
};

} // namespace

// A project with three records, one of them closed, adds two choices that share a project name and
// are told apart by statement and period. An empty list is an ordinary result.
QList<CvrDuplicateChoice> cvrDuplicateChoices(const QList<Project> &projects, const QString &currentProjectId,
                                              const QHash<QString, QString> &documents) {
    QList<CvrDuplicateChoice> choices;
    for (const Project &project : projects) {
        if (project.id == currentProjectId || !documents.contains(project.id)) {
            continue;
        }
        CvrProjectPayload payload;
        // One unreadable document must not cost the user the other projects' records, so a failure
        // is logged and the loop moves on. Nothing of that project has been appended by then, so
        // no partial entries remain.
        try {
            payload = cvr::payloadOfText(documents.value(project.id));
        } catch (...) {
            qCWarning(lcCvr).noquote() << "A project's CVR records could not be read:"
                                       << failureMessage(std::current_exception());
            continue;
        }
        for (const CvrRecord &record : std::as_const(payload.records)) {
            if (record.isClosed()) {
                continue;
            }
            // The position is built from the source project's own document and used for the
            // statement's name alone, since the record refers to its statement by id.
            const CvrFinancialPosition position =
                CvrFinancialPosition::fromCommercial(payload.document, record.financialStatementId, project);
            choices.append(CvrDuplicateChoice{project.projectName, position.statementName, record});
        }
    }
    return choices;
}

QCoro::Task<std::optional<CvrInitialSetupChoice>> showInitialCvrSetupDialog(QWidget *parent) {
    auto *dialog =
        new DialogFrame(parent, QStringLiteral("Set up this project CVR"), cvrSetupTextWidth + 2 * DialogFrame::margin);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("cvrInitialSetupDialog"));
    dialog->content()->addWidget(
        wrappedLabel(QStringLiteral("Start with the configurable Pellorin summaries or copy the structure and "
                                    "headings from a previous project. Historic costs and transactions are never "
                                    "copied.")));
    // The click handlers and the suspended coroutine both hold this slot, so it stays valid
    // whichever goes first, the self-deleting dialog or the coroutine.
    auto chosen = std::make_shared<std::optional<CvrInitialSetupChoice>>();
    PellorinButton *previous = dialog->addButton(
        PellorinButton::Kind::outlined, QStringLiteral("Duplicate previous structure"), QStringLiteral("content_copy"));
    previous->setObjectName(QStringLiteral("cvrSetupDuplicate"));
    // The answer is stored before accept(), because accepting finishes the dialog and lets the
    // waiting coroutine read the slot.
    QObject::connect(previous, &QPushButton::clicked, dialog, [dialog, chosen] {
        *chosen = CvrInitialSetupChoice::previousProject;
        dialog->accept();
    });
    PellorinButton *fresh = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Use Pellorin default CVR"),
                                              QStringLiteral("auto_awesome"));
    fresh->setObjectName(QStringLiteral("cvrSetupDefault"));
    QObject::connect(fresh, &QPushButton::clicked, dialog, [dialog, chosen] {
        *chosen = CvrInitialSetupChoice::pellorinDefault;
        dialog->accept();
    });
    // The awaiter is made before the dialog opens, so it is in place however soon the dialog
    // finishes.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // The dialog deletes itself on close, so from here on the code reads the result and the slot
    // but not the dialog.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *chosen;
}

// The answer is a position in the list as passed, so the caller has to look it up in the same,
// unchanged list. An empty list still opens the dialog, with Cancel as the one thing to press.
QCoro::Task<std::optional<int>> showCvrDuplicateChoiceDialog(QWidget *parent, QList<CvrDuplicateChoice> choices,
                                                             bool prelimsOnly) {
    const QString title = prelimsOnly ? QStringLiteral("Copy Preliminaries from a previous project")
                                      : QStringLiteral("Duplicate a previous CVR structure");
    auto *dialog = new DialogFrame(parent, title, cvrDuplicateListWidth + 2 * DialogFrame::margin);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("cvrDuplicateDialog"));
    dialog->content()->setSpacing(space::none);
    const PellorinTheme &theme = PellorinTheme::of(parent);
    auto chosen = std::make_shared<std::optional<int>>();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        // Dividers go between entries and not before the first: three choices give two dividers.
        if (i > 0) {
            auto *divider = new QWidget;
            divider->setFixedHeight(1);
            setStyleRole(divider, "surface", QStringLiteral("divider"));
            dialog->content()->addWidget(divider);
        }
        auto *entry = new CvrDuplicateEntry(choices.at(i), theme);
        // Each pass captures its own index by value, which ties an entry to its place in the list;
        // a reference to the loop variable would dangle once the loop has ended.
        const int index = int(i);
        QObject::connect(entry, &QAbstractButton::clicked, dialog, [dialog, chosen, index] {
            *chosen = index;
            dialog->accept();
        });
        dialog->content()->addWidget(entry);
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *chosen;
}

} // namespace pellorin::cvr
