/*
 * Presents a form of planning targets, checks what was typed and hands the checked targets back to
 * a coroutine. The constructor turns the given targets into text through
 * planning_basis_entry::Entry, so the fields hold plain strings until apply() gathers them into a
 * fresh Entry and check() answers with either a message or a PlanningTargets. Every change to a
 * month field recomputes the allocated total from all months. The month fields sit in a grid that
 * regroups itself when its width changes. The function at the end opens the dialog, waits for it
 * to finish and reads the stored result before it schedules the deletion.
 */
#include "features/reports/presentation/portfolio_performance_page/report_planning_basis_dialog.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "features/reports/domain/planning_basis_entry.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace report_planning_basis_dialog {
namespace {

constexpr int fieldGap = 10;
constexpr int rowGap = 12;

// A caption over a one-line numeric field with an optional prefix or suffix beside it.
QWidget *planningField(const QString &caption, const QString &text, const QString &prefix, const QString &suffix,
                       QLineEdit **field) {
    // The widget is made without a parent; it gets one when the caller's layout takes it in, and
    // from then on Qt deletes it with that parent.
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    auto *edit = new QLineEdit(text);
    // The hint only guides input methods such as on-screen keyboards. Letters can still be typed
    // or pasted, so the text counts as unchecked until apply() runs.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setAccessibleName(caption);
    auto *row = new QHBoxLayout;
    row->setSpacing(space::tight);
    if (!prefix.isEmpty()) {
        row->addWidget(roleLabel(prefix, QStringLiteral("muted"), false));
    }
    // The stretch of 1 gives the edit all spare width, while the prefix and suffix keep their
    // natural size.
    row->addWidget(edit, 1);
    if (!suffix.isEmpty()) {
        row->addWidget(roleLabel(suffix, QStringLiteral("muted"), false));
    }
    auto *label = roleLabel(caption, QStringLiteral("caption"), false);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addLayout(row);
    *field = edit;
    return host;
}

// A source the review reads from, as a pill with a check before its name.
QWidget *sourceChip(const QString &name) { return new Pill(QString(QChar(0x2713)) + QStringLiteral(" ") + name); }

QString longDate(const QDate &date) { return formatDatePattern(date, u"d MMMM yyyy"); }

} // namespace
} // namespace report_planning_basis_dialog

using namespace report_planning_basis_dialog;

PhasingMonthGrid::PhasingMonthGrid(QList<QWidget *> fields, QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields)), m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(insets::flush);
    m_grid->setHorizontalSpacing(fieldGap);
    m_grid->setVerticalSpacing(rowGap);
    // m_columns is still 0 here, so this call gets past the equality check in arrange() and places
    // the fields for the first time.
    arrange(4);
}

void PhasingMonthGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The comparison is strict: a width of 619 gives three columns and 620 gives four.
    arrange(event->size().width() < fourAcrossFrom ? 3 : 4);
}

void PhasingMonthGrid::arrange(int columns) {
    // Resize events come in long runs while a window is dragged, and moving fields can itself
    // cause another one. Stopping when the count is unchanged keeps that from repeating the layout
    // work.
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    for (QWidget *field : std::as_const(m_fields)) {
        // removeWidget() only takes the field out of the layout. The widget keeps its parent, text
        // and connections, so regrouping loses nothing the user typed.
        m_grid->removeWidget(field);
    }
    // The loop covers all four columns even when three are wanted. Going from four to three has to
    // reset column 3 to a stretch of 0, or the empty column would go on claiming a share of the
    // width.
    for (int c = 0; c < 4; ++c) {
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    }
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        // Fields fill row by row. Index 5 lands in row 1, column 1 with four columns, and in row
        // 1, column 2 with three.
        m_grid->addWidget(m_fields.at(i), int(i / columns), int(i % columns));
    }
}

ReportPlanningBasisDialog::ReportPlanningBasisDialog(QWidget *parent, const ReportPeriod &period,
                                                     const PlanningTargets &targets)
    : DialogFrame(parent, QStringLiteral("Report planning basis"), 820) {
    setObjectName(QStringLiteral("reportPlanningBasisDialog"));
    const planning_basis_entry::Entry entry = planning_basis_entry::Entry::of(targets);
    QVBoxLayout *layout = content();
    layout->setSpacing(space::groups);
    layout->addWidget(wrappedLabel(QStringLiteral("Set the company targets used for performance and tender requirement "
                                                  "calculations.")));

    // The period, as the report header set it.
    auto *bannerBody = new QWidget;
    auto *bannerLayout = new QHBoxLayout(bannerBody);
    bannerLayout->setContentsMargins(insets::flush);
    auto *bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(space::hairline);
    bannerTexts->addWidget(roleLabel(QStringLiteral("SELECTED REPORTING PERIOD"), QStringLiteral("caption"), false));
    bannerTexts->addWidget(headingLabel(longDate(period.start) + QStringLiteral("  ") + QChar(0x2013) +
                                        QStringLiteral("  ") + longDate(period.end)));
    bannerLayout->addLayout(bannerTexts, 1);
    bannerLayout->addWidget(roleLabel(QStringLiteral("Set from the report header"), QStringLiteral("muted"), false), 0,
                            Qt::AlignVCenter);
    layout->addWidget(new PortalPanel(bannerBody, insets::card));

    // Targets.
    layout->addWidget(headingLabel(QStringLiteral("Company planning targets")));
    layout->addWidget(roleLabel(
        QStringLiteral("These figures drive the turnover, gross-profit and required tender-value calculations."),
        QStringLiteral("muted")));
    auto *targetsRow = new QHBoxLayout;
    targetsRow->setSpacing(space::items);
    // planningField() stores the new edit in m_turnover through its last argument; apply() reads
    // the text from there later.
    targetsRow->addWidget(
        planningField(QStringLiteral("Annual turnover target"), entry.turnover, QStringLiteral("£ "), {}, &m_turnover),
        1);
    targetsRow->addWidget(
        planningField(QStringLiteral("Target gross margin"), entry.margin, {}, QStringLiteral("%"), &m_margin), 1);
    layout->addLayout(targetsRow);

    // Phasing.
    auto *phasingHead = new QHBoxLayout;
    auto *phasingTexts = new QVBoxLayout;
    phasingTexts->setSpacing(space::tight);
    phasingTexts->addWidget(headingLabel(QStringLiteral("Monthly tender target phasing")));
    phasingTexts->addWidget(
        roleLabel(QStringLiteral("Allocate 100% of the annual tender requirement across the 12 months below."),
                  QStringLiteral("muted")));
    phasingHead->addLayout(phasingTexts, 1);
    // The pill starts empty and gets its text from updateTotal() once the month fields exist.
    m_total = new Pill(QString(), QStringLiteral("accent"));
    m_total->setObjectName(QStringLiteral("allocatedTotal"));
    phasingHead->addWidget(m_total, 0, Qt::AlignVCenter);
    layout->addLayout(phasingHead);
    QList<QWidget *> monthFields;
    // Only the year and month of the period start matter. A start of 15 April 2025 labels the
    // fields April 2025 to March 2026.
    const QDate first(period.start.year(), period.start.month(), 1);
    for (int i = 0; i < 12; ++i) {
        QLineEdit *field = nullptr;
        // value(i) gives an empty string when the entry holds fewer than twelve months, so a short
        // list leaves blank fields instead of reading past its end.
        monthFields << planningField(formatDatePattern(first.addMonths(i), u"MMMM yyyy"), entry.months.value(i), {},
                                     QStringLiteral("%"), &field);
        connect(field, &QLineEdit::textEdited, this, [this] { updateTotal(); });
        // textChanged also fires when code sets the text, which textEdited does not, so the total
        // follows both.
        connect(field, &QLineEdit::textChanged, this, [this] { updateTotal(); });
        m_months << field;
    }
    m_grid = new PhasingMonthGrid(monthFields);
    layout->addWidget(m_grid);
    // The fields were filled before their signals were connected, so nothing has computed the
    // total yet.
    updateTotal();

    // Where the review reads from.
    auto *sources = new QWidget;
    auto *sourcesLayout = new QVBoxLayout(sources);
    sourcesLayout->setContentsMargins(insets::flush);
    sourcesLayout->setSpacing(space::related);
    sourcesLayout->addWidget(headingLabel(QStringLiteral("Automatically populated from Pellorin")));
    auto *chips = new QWidget;
    auto *chipFlow = new FlowLayout(chips, space::related);
    chipFlow->setContentsMargins(insets::flush);
    for (const char *name : {"Leads & follow-ups", "Tender values & outcomes", "Programme dates",
                             "Financial Statements", "CVR forecasts", "Valuations & invoicing"}) {
        chipFlow->addWidget(sourceChip(QString::fromUtf8(name)));
    }
    sourcesLayout->addWidget(chips);
    sourcesLayout->addWidget(roleLabel(QStringLiteral("Complete those records in their normal project areas; the "
                                                      "report reads the latest saved information automatically."),
                                       QStringLiteral("muted")));
    layout->addWidget(new PortalPanel(sources, insets::panel));

    // The first failed check.
    m_errorBanner = new QWidget;
    auto *errorLayout = new QHBoxLayout(m_errorBanner);
    errorLayout->setContentsMargins(insets::flush);
    m_error = roleLabel(QString(), QStringLiteral("error"));
    m_error->setObjectName(QStringLiteral("planningError"));
    errorLayout->addWidget(m_error);
    m_errorBanner->hide();
    layout->addWidget(m_errorBanner);

    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_apply = addButton(PellorinButton::Kind::primary, QStringLiteral("Apply settings"));
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
}

QString ReportPlanningBasisDialog::allocatedText() const { return m_total->pillText(); }

// isHidden() reports the banner's own flag, not whether it is on screen. The message is therefore
// returned after show() even if the dialog itself is not visible.
QString ReportPlanningBasisDialog::errorText() const { return m_errorBanner->isHidden() ? QString() : m_error->text(); }

void ReportPlanningBasisDialog::updateTotal() {
    if (!m_total) {
        return;
    }
    // The total is worked out again from the raw text of all months, not adjusted by a difference,
    // so it can't drift while a value is half typed.
    QStringList months;
    for (QLineEdit *field : std::as_const(m_months)) {
        months << field->text();
    }
    m_total->setText(QString::number(planning_basis_entry::allocatedTotal(months)) + QStringLiteral("% allocated"));
}

void ReportPlanningBasisDialog::apply() {
    planning_basis_entry::Entry entry;
    entry.turnover = m_turnover->text();
    entry.margin = m_margin->text();
    for (QLineEdit *field : std::as_const(m_months)) {
        entry.months << field->text();
    }
    const auto checked = planning_basis_entry::check(entry);
    // The result holds one of two types: a QString is the message of a failed check, and otherwise
    // it holds the targets.
    if (const QString *message = std::get_if<QString>(&checked)) {
        m_error->setText(*message);
        // The dialog stays open with the typed text untouched. The banner remains while the user
        // corrects the fields, and another failed attempt replaces its message.
        m_errorBanner->show();
        fitToContent();
        return;
    }
    // The result has to be stored before accept(), because accept() finishes the dialog and the
    // waiting coroutine then reads applied().
    m_applied = std::get<PlanningTargets>(checked);
    accept();
}

QCoro::Task<std::optional<PlanningTargets>> showReportPlanningBasisDialog(QWidget *parent, ReportPeriod period,
                                                                          PlanningTargets targets) {
    // The parent may be destroyed while the coroutine waits and would take the dialog with it; the
    // QPointer then turns null instead of dangling.
    QPointer<ReportPlanningBasisDialog> dialog = new ReportPlanningBasisDialog(parent, period, targets);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // A finish other than Accepted, or a dialog that no longer exists, gives the caller no
    // targets, so it keeps its own.
    if (result != QDialog::Accepted || !dialog) {
        co_return std::nullopt;
    }
    // The targets are copied out first, so the value returned does not depend on the dialog once
    // it is due for deletion.
    const std::optional<PlanningTargets> applied = dialog->applied();
    dialog->deleteLater();
    co_return applied;
}

} // namespace pellorin::reports
