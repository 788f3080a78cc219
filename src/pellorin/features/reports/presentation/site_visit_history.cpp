/*
 * Draws a project's site visits from an asynchronous list of records and passes the user's clicks
 * upwards. New records go through setRecords, which rebuilds the whole column when they differ
 * from those drawn. Busy state goes through setBusy instead and changes the existing rows in
 * place. A row's signals do not say which visit they concern; the list adds the visit when it
 * emits its own signals. It starts no report or deletion itself, so its owner has to connect to
 * those signals.
 */
#include "features/reports/presentation/site_visit_history.h"

#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "core/widgets/clear_layout.h"
#include "features/reports/presentation/project_reports_widgets.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace site_visit_history {
namespace {

// At the 820 threshold the 620-wide button area leaves the text at most 200, before margins and
// spacing come off.
constexpr int wideRow = 820;
constexpr int buttonsWidth = 620;

// There is no default case, so compilers that warn about unhandled enumerators will point here
// when a report type is added. progressSummary leaves the switch and takes the final return.
QString historySymbol(site_visit_exports::VisitReportType type) {
    switch (type) {
    case site_visit_exports::VisitReportType::programme: return QStringLiteral("trending_up");
    case site_visit_exports::VisitReportType::siteNotes: return QStringLiteral("notes");
    case site_visit_exports::VisitReportType::photoLog: return QStringLiteral("photo_camera");
    case site_visit_exports::VisitReportType::progressSummary: break;
    }
    return QStringLiteral("analytics");
}

QLabel *historyIcon(const QString &symbol, QRgb colour) {
    auto *icon = new QLabel;
    icon->setPixmap(materialIcon(symbol, QColor(colour), 18).pixmap(18, 18));
    return icon;
}

// Shown in the machine's own time zone, so the day can differ from the UTC one: 23:30 UTC on 1
// June reads 02.06 at 00:30 in British summer time.
QString created(const Instant &createdAt) {
    return formatDateTimePattern(createdAt.toDateTime().toLocalTime(), u"dd.MM.yyyy HH:mm");
}

} // namespace
} // namespace site_visit_history

// Builds every widget once from its own copy of the row data. Afterwards only setBusy and
// resizeEvent change the row, so different data needs a new row. It starts stacked, and the first
// resize to 820 or more moves the buttons to the right.
SiteVisitHistoryRow::SiteVisitHistoryRow(const site_visit_selection::HistoryRow &row, const Project &project,
                                         QWidget *parent)
    : QWidget(parent), m_row(row) {
    setObjectName(QStringLiteral("siteVisitHistoryRow"));
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(insets::row);
    m_layout->setSpacing(space::items);

    auto *texts = new QWidget;
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    auto *title = roleLabel(row.title, QStringLiteral("cardTitle"));
    // A label guesses the format by default, so a title containing markup would be rendered as
    // rich text without this.
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("siteVisitTitle"));
    column->addWidget(title);
    // The first date is the day the visit was raised and the last is when its record was created,
    // so the two can differ.
    auto *line = roleLabel(formatDatePattern(site_visit_selection::localDay(row.visit.raisedAt), u"dd.MM.yyyy") +
                               QStringLiteral(" | ") + project.projectName + QStringLiteral(" | Created ") +
                               site_visit_history::created(row.visit.createdAt),
                           QStringLiteral("muted"));
    line->setTextFormat(Qt::PlainText);
    line->setObjectName(QStringLiteral("siteVisitLine"));
    column->addWidget(line);
    auto *snapshotRow = new QHBoxLayout;
    snapshotRow->setSpacing(space::tight);
    // The same hasSnapshotSource value picks the icon and the wording here and decides in setBusy
    // whether the programme button can be used.
    snapshotRow->addWidget(row.hasSnapshotSource
                               ? site_visit_history::historyIcon(QStringLiteral("check_circle"), namedColour::green)
                               : site_visit_history::historyIcon(QStringLiteral("info"), namedColour::amber));
    auto *snapshot = roleLabel(row.hasSnapshotSource ? QStringLiteral("Programme snapshot saved")
                                                     : QStringLiteral("No programme snapshot saved for this visit"),
                               QStringLiteral("muted"));
    snapshot->setObjectName(QStringLiteral("siteVisitSnapshot"));
    snapshotRow->addWidget(snapshot, 1);
    column->addLayout(snapshotRow);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(space::tight);
    const QList<std::pair<QString, QString>> counts{
        {QStringLiteral("siteVisitNotes"), QString::number(row.notes) + QStringLiteral(" notes")},
        {QStringLiteral("siteVisitPhotos"), QString::number(row.photos) + QStringLiteral(" photos")},
        {QStringLiteral("siteVisitOpenItems"), QString::number(row.carried) + QStringLiteral(" open items")}};
    for (const auto &[name, text] : counts) {
        auto *pill = new CountPill(text);
        pill->setObjectName(name);
        pills->addWidget(pill);
    }
    pills->addStretch();
    column->addLayout(pills);
    m_layout->addWidget(texts, 1);

    m_buttons = new QWidget;
    auto *flow = new FlowLayout(m_buttons, space::tight);
    flow->setContentsMargins(insets::flush);
    // The buttons follow the order of visitReportTypes, so a type added there gets a button here
    // without further changes.
    for (const site_visit_exports::VisitReportType type : site_visit_exports::visitReportTypes) {
        auto *button =
            outlinedButton(site_visit_exports::historyButtonText(type), site_visit_history::historySymbol(type));
        // The name is fixed at construction and does not follow the button's text, which setBusy
        // changes to "Preparing..." and back.
        button->setObjectName(QStringLiteral("siteVisitOpen-") + site_visit_exports::historyButtonText(type));
        connect(button, &QPushButton::clicked, this, [this, type] { Q_EMIT openRequested(type); });
        flow->addWidget(button);
        // The type is stored beside its button because setBusy needs it to choose the rule and to
        // restore the text.
        m_pdfButtons.append({type, button});
    }
    m_pack = primaryButton(QStringLiteral("PDF ZIP / client link"), QStringLiteral("archive"));
    m_pack->setHue(QColor(namedColour::violet));
    m_pack->setObjectName(QStringLiteral("siteVisitPack"));
    connect(m_pack, &QPushButton::clicked, this, [this] { Q_EMIT packRequested(); });
    flow->addWidget(m_pack);
    m_delete = destructiveButton(QStringLiteral("Delete"), QStringLiteral("delete"));
    m_delete->setObjectName(QStringLiteral("siteVisitDelete"));
    m_delete->setToolTip(QStringLiteral("Delete this report history entry"));
    connect(m_delete, &QPushButton::clicked, this, [this] { Q_EMIT deleteRequested(); });
    flow->addWidget(m_delete);
    m_layout->addWidget(m_buttons, 0, Qt::AlignLeft | Qt::AlignTop);
    // Applies the snapshot and photo rules straight away; otherwise a button with nothing to open
    // would stay enabled until the next setBusy call.
    setBusy(false, false);
}

// The layout's direction is itself the record of the current arrangement, so there is no separate
// flag to keep in step.
bool SiteVisitHistoryRow::buttonsBelow() const { return m_layout->direction() == QBoxLayout::TopToBottom; }

void SiteVisitHistoryRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= site_visit_history::wideRow;
    // Acts only when the width crosses the threshold. Going from 900 to 850 returns here, while
    // going from 900 to 800 switches to the stacked layout.
    if (wide == !buttonsBelow()) {
        return;
    }
    m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        m_buttons->setFixedWidth(site_visit_history::buttonsWidth);
    } else {
        // setFixedWidth set both the minimum and the maximum to 620, so both have to be released
        // or the stacked buttons would keep that width.
        m_buttons->setMinimumWidth(0);
        m_buttons->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

// Works out every button's state afresh from the two arguments and the row data, so the same call
// both starts and ends a busy state and repeating it is harmless.
void SiteVisitHistoryRow::setBusy(bool openingVisitReport, bool deleting) {
    for (const auto &[type, button] : m_pdfButtons) {
        if (!button) {
            continue;
        }
        bool enabled = !openingVisitReport;
        // Two types need something to print: the programme needs a snapshot source and the photo
        // log at least one photo. The others depend on the busy flag alone.
        if (type == site_visit_exports::VisitReportType::programme) {
            enabled = enabled && m_row.hasSnapshotSource;
        } else if (type == site_visit_exports::VisitReportType::photoLog) {
            enabled = enabled && m_row.photos > 0;
        }
        button->setEnabled(enabled);
        // Every PDF button in the row changes its text, not just the one clicked, because the flag
        // does not say which report is being prepared.
        button->setText(openingVisitReport ? QStringLiteral("Preparing...")
                                           : site_visit_exports::historyButtonText(type));
    }
    m_pack->setEnabled(!openingVisitReport);
    // Deleting blocks only this button, so the visit's PDFs and pack stay available meanwhile,
    // whereas a PDF in preparation blocks deletion too.
    m_delete->setEnabled(!openingVisitReport && !deleting);
    m_delete->setText(deleting ? QStringLiteral("Deleting...") : QStringLiteral("Delete"));
    m_delete->setSymbol(deleting ? QStringLiteral("hourglass_empty") : QStringLiteral("delete"));
}

SiteVisitHistory::SiteVisitHistory(Project project, QWidget *parent) : QWidget(parent), m_project(std::move(project)) {
    setObjectName(QStringLiteral("siteVisitHistory"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::panel);
    m_column->setSpacing(space::items);
    // Has to come after m_column is set, since rebuild clears and fills that layout.
    rebuild();
}

void SiteVisitHistory::setRecords(const state::AsyncValue<QList<ProjectActionItem>> &records) {
    // Stored before the comparison, so that the latest loading or error state is kept even when
    // the rows are not redrawn.
    m_records = records;
    // The rows follow the records, not the reload state: equal records keep the rows as they are.
    const std::optional<QList<ProjectActionItem>> next =
        records.hasValue() ? std::optional<QList<ProjectActionItem>>(records.value()) : std::nullopt;
    // m_shownRecords is empty while the spinner or the failure message is up, so the first value
    // after either always gets past this check.
    if (next && m_shownRecords && *next == *m_shownRecords) {
        return;
    }
    rebuild();
}

void SiteVisitHistory::setBusy(bool openingVisitReport, const QSet<QString> &deletingIds) {
    // Both values are kept as well as passed on, because rows created by a later rebuild have to
    // start in the same state.
    m_opening = openingVisitReport;
    m_deleting = deletingIds;
    for (const QPointer<SiteVisitHistoryRow> &row : std::as_const(m_rows)) {
        if (row) {
            row->setBusy(m_opening, m_deleting.contains(row->row().visit.id));
        }
    }
}

QList<SiteVisitHistoryRow *> SiteVisitHistory::rows() const {
    QList<SiteVisitHistoryRow *> shown;
    for (const QPointer<SiteVisitHistoryRow> &row : m_rows) {
        if (row) {
            shown.append(row);
        }
    }
    return shown;
}

// Redraws the column in one of four forms: failure, spinner, empty list or rows. A value takes
// precedence over an error, so the failure message appears only when there is nothing to list.
void SiteVisitHistory::rebuild() {
    clearLayout(m_column);
    // Cleared before the early returns, so the failure and loading forms leave no old rows or
    // records behind.
    m_rows.clear();
    m_shownRecords.reset();
    if (!m_records.hasValue() && m_records.hasError()) {
        auto *message = roleLabel(QStringLiteral("Site visit reports could not be refreshed. Please try again."),
                                  QStringLiteral("error"));
        message->setObjectName(QStringLiteral("siteVisitHistoryFailure"));
        m_column->addWidget(message);
        auto *retry = primaryButton(QStringLiteral("Retry reports"), QStringLiteral("refresh"));
        retry->setObjectName(QStringLiteral("siteVisitHistoryRetry"));
        connect(retry, &QPushButton::clicked, this, [this] { Q_EMIT retryRequested(); });
        m_column->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    if (!m_records.hasValue()) {
        auto *spinner = new PellorinSpinner(24);
        spinner->setObjectName(QStringLiteral("siteVisitHistoryLoading"));
        m_column->addWidget(spinner, 0, Qt::AlignCenter);
        return;
    }
    // Set before the check for no rows, so an empty history also counts as drawn and an equal
    // reload does not redraw it.
    m_shownRecords = m_records.value();
    const QList<site_visit_selection::HistoryRow> rows =
        site_visit_selection::historyRows(m_project.id, m_records.value());
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(insets::flush);
    headerRow->setSpacing(space::items);
    auto *tile = new QLabel;
    tile->setPixmap(materialIcon(QStringLiteral("history"), QColor(PellorinTheme::accent), 24).pixmap(24, 24));
    headerRow->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(roleLabel(QStringLiteral("Site visit report history"), QStringLiteral("section")));
    texts->addWidget(roleLabel(QStringLiteral("Open the programme, site notes, photo log and progress summary tied "
                                              "to each mobile site visit."),
                               QStringLiteral("muted")));
    headerRow->addLayout(texts, 1);
    // Counts the rows worked out for this project, not the records received.
    auto *count = new CountPill(QString::number(rows.size()) + QStringLiteral(" visits"));
    count->setObjectName(QStringLiteral("siteVisitCount"));
    headerRow->addWidget(count, 0, Qt::AlignTop);
    m_column->addWidget(header);
    if (rows.isEmpty()) {
        auto *empty =
            roleLabel(QStringLiteral("No site visit reports have been created yet."), QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("siteVisitHistoryEmpty"));
        m_column->addWidget(empty);
        return;
    }
    for (const site_visit_selection::HistoryRow &data : rows) {
        // Created without a parent; adding it to m_column below makes this widget its parent and
        // owner.
        auto *row = new SiteVisitHistoryRow(data, m_project);
        // The handlers capture this copy by value, because the list of rows ends with this method
        // while the clicks come later.
        const ProjectActionItem visit = data.visit;
        connect(row, &SiteVisitHistoryRow::openRequested, this,
                [this, visit](site_visit_exports::VisitReportType type) { Q_EMIT openRequested(visit, type); });
        connect(row, &SiteVisitHistoryRow::packRequested, this, [this, visit] { Q_EMIT packRequested(visit); });
        connect(row, &SiteVisitHistoryRow::deleteRequested, this, [this, visit] { Q_EMIT deleteRequested(visit); });
        // Without this, a rebuild during a running PDF or deletion would bring the buttons back
        // enabled.
        row->setBusy(m_opening, m_deleting.contains(visit.id));
        m_column->addWidget(row);
        m_rows.append(row);
    }
}

} // namespace pellorin::reports
