/*
 * Presents a submitted tender with its header, client position, journal and kept records, all
 * drawn from one stored tender. The constructor builds the lasting frame; setTender swaps the
 * tender and present refills the texts and panels. Journal events arrive separately through the
 * coroutine loadEvents, which redraws the journal before and after its wait. Resizing leads to
 * arrange, which switches the status and journal panels between stacked and side by side. Buttons
 * and record rows pass the tender held at the moment of the click to callbacks supplied by the
 * caller.
 */
#include "features/preconstruction/presentation/submitted_tender_dashboard.h"

#include "async/detach.h"
#include "core/ports/port.h"
#include "core/theme/metrics.h"
#include "core/widgets/clear_layout.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/data/pipeline_records.h"
#include "features/preconstruction/domain/submitted_tender_records.h"
#include "features/preconstruction/domain/tender_row_text.h"
#include "features/preconstruction/presentation/intelligence_page_ports.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace pellorin::preconstruction {

namespace submitted_tender_dashboard {
namespace {

// From this width of the dashboard the status and journal panels sit side by side.
constexpr int sideBySideWidth = 1000;
// Both sizes apply only side by side. At the smallest such width, 1000, the journal gets 570 less
// the gap between the panels.
constexpr int statusPanelWidth = 430;
constexpr int panelHeight = 360;

QFrame *rowDivider() {
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

// Returns the host and also points the caller's variable at its layout, so the column can still be
// filled after the host has been placed in a surface. The variable's earlier value is not read.
// The host owns the layout.
QWidget *flushColumn(QVBoxLayout *&layout, int spacing) {
    auto *host = new QWidget;
    layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(spacing);
    return host;
}

// Converts to local time before formatting, so the date can move as well: 23:30 UTC reads 00:30 on
// the next day under British Summer Time.
QString submittedTimeText(const QDateTime &value) {
    return value.toLocalTime().toString(QStringLiteral("d MMM yyyy · HH:mm"));
}

QWidget *eventRow(const PreconstructionTenderEvent &event) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("journalEvent"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(insets::flush);
    line->setSpacing(space::items);
    line->addWidget(new IconTile(QStringLiteral("history"), QStringLiteral("accent"), 28), 0, Qt::AlignTop);
    auto *summary = sizedLabel(event.summary, 11, QFont::Bold, QStringLiteral("primary"));
    summary->setObjectName(QStringLiteral("journalSummary"));
    auto *when =
        roleLabel(submittedTimeText(event.recordedAt) + QStringLiteral(" · ") + journalEventLabel(event.eventType),
                  QStringLiteral("muted"));
    when->setObjectName(QStringLiteral("journalWhen"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::related);
    texts->addWidget(summary);
    texts->addWidget(when);
    // Adding the layout hands it to the row and makes the row the parent of both labels. The
    // stretch leaves the icon at its own width.
    line->addLayout(texts, 1);
    return row;
}

} // namespace
} // namespace submitted_tender_dashboard

// The records and each callback may be empty. Without records the journal stays at its empty text,
// and a missing action drops its button or leaves a record row's click without effect. The
// parameters are moved from here, so the body reads the members.
SubmittedTenderDashboard::SubmittedTenderDashboard(
    TenderRecord tender, std::shared_ptr<PipelineRecords> records, TenderDashboardActions actions,
    std::function<void(PlanningStepAction, const TenderRecord &)> runStep, QWidget *parent)
    : QWidget(parent), m_tender(std::move(tender)), m_records(std::move(records)), m_actions(std::move(actions)),
      m_runStep(std::move(runStep)) {
    setObjectName(QStringLiteral("submittedTenderDashboard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::groups);

    // The header and the three ways on.
    m_name = sizedLabel(m_tender.name, 22, QFont::Black, QStringLiteral("primary"));
    m_name->setObjectName(QStringLiteral("dashboardTenderName"));
    // Starts empty; present fills it from the tender at the end of the constructor and after each
    // setTender.
    m_line = roleLabel(QString(), QStringLiteral("muted"));
    m_line->setObjectName(QStringLiteral("dashboardTenderLine"));
    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(insets::flush);
    headRow->setSpacing(space::items);
    headRow->addWidget(new IconTile(QStringLiteral("check_circle"), QStringLiteral("success"), 40), 0, Qt::AlignTop);
    QVBoxLayout *titles = nullptr;
    QWidget *titleColumn = submitted_tender_dashboard::flushColumn(titles, space::related);
    titles->addWidget(roleLabel(QStringLiteral("TENDER SUBMITTED"), QStringLiteral("caption"), false));
    titles->addWidget(m_name);
    titles->addWidget(m_line);
    headRow->addWidget(titleColumn, 1);
    // Takes over a finished button and either places it in the header or deletes it. The action
    // comes as a pointer to a member, so one lambda serves all three buttons and the callback is
    // looked up in m_actions.
    const auto headButton = [this, headRow](PellorinButton *button, const QString &name,
                                            std::function<void(const TenderRecord &)> TenderDashboardActions::*action) {
        // The button has no parent and no connection yet, so it can be deleted at once; nothing
        // else would free it.
        if (!(m_actions.*action)) {
            delete button;
            return;
        }
        button->setObjectName(name);
        // Reads m_tender at the click, so the button needs no new connection after setTender.
        connect(button, &QPushButton::clicked, this, [this, action] { (m_actions.*action)(m_tender); });
        headRow->addWidget(button, 0, Qt::AlignVCenter);
    };
    headButton(outlinedButton(QStringLiteral("Revise · Return to Tendering"), QStringLiteral("replay")),
               QStringLiteral("submittedReturn"), &TenderDashboardActions::returnToTendering);
    headButton(outlinedButton(QStringLiteral("Lost / archive"), QStringLiteral("archive")),
               QStringLiteral("submittedArchive"), &TenderDashboardActions::archiveTender);
    headButton(primaryButton(QStringLiteral("Secured · Move to Pre-start"), QStringLiteral("emoji_events")),
               QStringLiteral("submittedSecured"), &TenderDashboardActions::convertWonTender);
    layout->addWidget(pipelineSurface(head));

    // The client position beside (or above) the journal.
    m_status = pipelineSurface(submitted_tender_dashboard::flushColumn(m_statusLayout, space::items));
    m_status->setObjectName(QStringLiteral("submittedStatusPanel"));
    m_journal = pipelineSurface(submitted_tender_dashboard::flushColumn(m_journalLayout, space::items));
    m_journal->setObjectName(QStringLiteral("submittedJournalPanel"));
    // Kept as a member so that arrange can turn its direction while both panels stay in the same
    // layout.
    m_panels = new QBoxLayout(QBoxLayout::TopToBottom);
    m_panels->setSpacing(space::groups);
    m_panels->addWidget(m_status);
    // The stretch gives the journal the spare room; side by side that is the width beyond the
    // fixed status panel.
    m_panels->addWidget(m_journal, 1);
    layout->addLayout(m_panels);

    // The records kept from tendering.
    auto *recordsHead = new QWidget;
    auto *recordsHeadRow = new QHBoxLayout(recordsHead);
    recordsHeadRow->setContentsMargins(insets::flush);
    recordsHeadRow->addWidget(roleLabel(QStringLiteral("SUBMITTED TENDER RECORDS"), QStringLiteral("caption"), false),
                              1);
    recordsHeadRow->addWidget(roleLabel(QStringLiteral("All tender work remains available after submission"),
                                        QStringLiteral("muted"), false));
    QVBoxLayout *recordsColumn = nullptr;
    QWidget *recordsHost = submitted_tender_dashboard::flushColumn(recordsColumn, space::items);
    recordsColumn->addWidget(recordsHead);
    // The design card is optional twice over: the port may not be offered, and it may return null.
    // It is made once for this tender's id and setTender does not renew it, so a later tender
    // should be the same one with changed fields.
    if (const IntelligencePagePorts ports = offeredPagePorts(parent); ports.tenderDesignCard) {
        m_designCard = ports.tenderDesignCard(m_tender.id, true);
        if (m_designCard)
            recordsColumn->addWidget(m_designCard);
    }
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("submittedRecords"));
    m_recordLayout = new QVBoxLayout(rows);
    m_recordLayout->setContentsMargins(insets::flush);
    m_recordLayout->setSpacing(space::related);
    recordsColumn->addWidget(rows);
    layout->addWidget(pipelineSurface(recordsHost));

    // Starts stacked because the final width is not known yet; the first resize event turns the
    // panels if there is room. These calls need all the layouts above. loadEvents comes last and
    // puts up the loading bar before its first wait.
    arrange(false);
    present();
    async::detach(loadEvents(), this, lcPreconstruction);
}

void SubmittedTenderDashboard::setTender(TenderRecord tender) {
    // Must be worked out before the move, while the old and the new tender both still exist.
    const bool reload = journalNeedsReload(m_tender, tender);
    m_tender = std::move(tender);
    present();
    if (reload)
        async::detach(loadEvents(), this, lcPreconstruction);
}

// Runs in the caller's turn up to the co_await, so the loading bar is up before control returns.
// If the read throws a std::exception, it is logged, m_events is left alone and the final redraw
// brings back the earlier list.
QCoro::Task<> SubmittedTenderDashboard::loadEvents() {
    // Leaves before the loading flag is raised, because nothing would lower it again.
    if (!m_records)
        co_return;
    // The dashboard can be deleted while the read is pending. The pointer then turns null, so
    // members may be touched after the wait only once self has been checked.
    QPointer<SubmittedTenderDashboard> self(this);
    m_loadingEvents = true;
    presentJournal();
    // A shared pointer of its own keeps the records alive during the wait, even if the dashboard
    // and its m_records are gone by then.
    const std::shared_ptr<PipelineRecords> records = m_records;
    try {
        auto reading = records->listTenderEvents(m_tender.id);
        const QList<PreconstructionTenderEvent> events = co_await std::move(reading);
        if (!self)
            co_return;
        m_events = journalEvents(events);
    } catch (const std::exception &error) {
        // The journal keeps what it showed.
        qCWarning(lcPreconstruction) << "tender journal not read:" << error.what();
    }
    // Checked again because a failed read skips the check inside the try block and comes here
    // through the catch.
    if (!self)
        co_return;
    m_loadingEvents = false;
    presentJournal();
}

// Acts only when the limit is crossed: going from 999 to 1000 turns the panels, while 1000 to 1400
// changes nothing. Ordinary resizing therefore does not rebuild the journal.
void SubmittedTenderDashboard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool side = event->size().width() >= submitted_tender_dashboard::sideBySideWidth;
    if (side != m_sideBySide)
        arrange(side);
}

void SubmittedTenderDashboard::arrange(bool sideBySide) {
    // Stored before the redraw at the end, since presentJournal reads it to decide whether the
    // list needs a scroll area.
    m_sideBySide = sideBySide;
    m_panels->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (sideBySide) {
        m_status->setFixedSize(submitted_tender_dashboard::statusPanelWidth, submitted_tender_dashboard::panelHeight);
        m_journal->setFixedHeight(submitted_tender_dashboard::panelHeight);
    } else {
        // Fixed sizes set minimum and maximum alike, so both have to be undone here. With the
        // maximum left in place the stacked panels would stay capped at 360 high.
        m_status->setMinimumSize(0, 0);
        m_status->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_journal->setMinimumHeight(0);
        m_journal->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // The list sits in a scroll area only when side by side, so a change of direction needs a
    // rebuild.
    presentJournal();
}

// Refills whatever depends on the tender. The header buttons are left alone because they read the
// tender when clicked.
void SubmittedTenderDashboard::present() {
    m_name->setText(m_tender.name);
    m_line->setText(submittedHeaderLine(m_tender));
    presentStatus();
    presentJournal();
    presentRecords();
}

void SubmittedTenderDashboard::presentStatus() {
    // Each call builds the panel's widgets anew, so pointers to them must not be kept between
    // calls.
    clearLayout(m_statusLayout);
    m_statusLayout->addWidget(roleLabel(QStringLiteral("CURRENT CLIENT POSITION"), QStringLiteral("caption"), false));
    // The standard wording appears only when no status is set; a status that is set but empty
    // shows as blank.
    auto *position =
        sizedLabel(m_tender.followUpStatus.value_or(QStringLiteral("Tender submitted · awaiting decision")), 18,
                   QFont::Bold, QStringLiteral("primary"));
    position->setObjectName(QStringLiteral("clientPosition"));
    m_statusLayout->addWidget(position);
    // The variance needs an actual submission time. Without one the text stays empty and
    // submittedAt is not dereferenced.
    const QString variance =
        m_tender.submittedAt ? submissionVarianceLabel(m_tender.returnDate, *m_tender.submittedAt) : QString();
    const QList<std::pair<QString, QString>> lines{
        {QStringLiteral("submittedLine"),
         submittedDateLine(QStringLiteral("Actual tender submission"), m_tender.submittedAt, variance)},
        {QStringLiteral("lastContactLine"),
         submittedDateLine(QStringLiteral("Last client contact"), m_tender.lastFollowUpAt)},
        {QStringLiteral("nextFollowUpLine"),
         submittedDateLine(QStringLiteral("Next follow-up"), m_tender.nextFollowUpAt)}};
    for (const auto &[name, text] : lines) {
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(insets::flush);
        row->setSpacing(space::items);
        row->addWidget(new IconTile(QStringLiteral("event"), QStringLiteral("neutral"), 24));
        auto *label = roleLabel(text, QStringLiteral("secondary"));
        label->setObjectName(name);
        row->addWidget(label, 1);
        m_statusLayout->addWidget(line);
    }
    // Pushes the button to the bottom when the panel is taller than its lines, as it can be at the
    // fixed height.
    m_statusLayout->addStretch(1);
    if (m_actions.updateFollowUp) {
        auto *chase = primaryButton(QStringLiteral("Add status / client chase"), QStringLiteral("add_comment"));
        chase->setObjectName(QStringLiteral("submittedFollowUp"));
        // The journal loads again once the page holds the changed follow-up.
        connect(chase, &QPushButton::clicked, this, [this] { m_actions.updateFollowUp(m_tender); });
        m_statusLayout->addWidget(chase, 0, Qt::AlignLeft);
    }
}

// Shows the loading bar, the empty text or the list, in that order of preference. Loading wins
// even when older events are held, so a reload hides the list for its duration.
void SubmittedTenderDashboard::presentJournal() {
    clearLayout(m_journalLayout);
    m_journalLayout->addWidget(
        roleLabel(QStringLiteral("CLIENT CONTACT & STATUS JOURNAL"), QStringLiteral("caption"), false));
    m_journalLayout->addWidget(
        roleLabel(QStringLiteral("A dated history of submission, client chases, feedback and decisions."),
                  QStringLiteral("muted")));
    if (m_loadingEvents) {
        auto *bar = new QProgressBar;
        // Equal limits of 0 put the bar in its busy state, as there is no progress to measure.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setObjectName(QStringLiteral("journalLoading"));
        m_journalLayout->addWidget(bar);
        m_journalLayout->addStretch(1);
        return;
    }
    if (m_events.isEmpty()) {
        auto *empty =
            roleLabel(QStringLiteral("The submission entry will appear here once saved."), QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("journalEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        // This stretch and the one after the label centre it vertically.
        m_journalLayout->addStretch(1);
        m_journalLayout->addWidget(empty);
        m_journalLayout->addStretch(1);
        return;
    }
    QVBoxLayout *list = nullptr;
    QWidget *listHost = submitted_tender_dashboard::flushColumn(list, space::items);
    listHost->setObjectName(QStringLiteral("journalEvents"));
    for (qsizetype index = 0; index < m_events.size(); ++index) {
        if (index > 0)
            list->addWidget(submitted_tender_dashboard::rowDivider());
        list->addWidget(submitted_tender_dashboard::eventRow(m_events.at(index)));
    }
    // A stacked panel has no height limit and simply grows with the list. Side by side it is fixed
    // at 360, so the code below puts the list in a scroll area.
    if (!m_sideBySide) {
        m_journalLayout->addWidget(listHost);
        return;
    }
    // The scroll area widens its content to fill the view. With only a few events this stretch
    // takes the spare height at the bottom, so the rows are not pulled apart.
    list->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("journalScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the host, whose layout must already be set at this point.
    scroll->setWidget(listHost);
    m_journalLayout->addWidget(scroll, 1);
}

void SubmittedTenderDashboard::presentRecords() {
    clearLayout(m_recordLayout);
    // Holds pointers to the rows just cleared from the layout, so the two are always emptied
    // together.
    m_rows.clear();
    const QList<SubmittedRecordRow> rows = submittedRecordRows(m_tender);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const SubmittedRecordRow &entry = rows.at(index);
        if (index > 0)
            m_recordLayout->addWidget(submitted_tender_dashboard::rowDivider());
        design::TenderWorkflowRow::Options options;
        options.tenderId = m_tender.id;
        options.step = entry.key;
        options.label = entry.title;
        options.description = entry.subtitle;
        // The number shown counts from 1, so the row at index 0 is number 1.
        options.number = int(index) + 1;
        options.icon = entry.icon;
        // The action is copied because entry refers into a local list that is gone by the time of
        // a click. The tender is not captured; run reads the current one.
        options.onTap = [this, action = entry.action] { run(action); };
        auto *row = new design::TenderWorkflowRow(std::move(options));
        row->setObjectName(QStringLiteral("submittedRecord:") + entry.key);
        m_rows << row;
        m_recordLayout->addWidget(row);
    }
}

// Two actions have callbacks of their own and return even when these are empty, so they never fall
// through to m_runStep. The others go to m_runStep together with the action, if it is set.
void SubmittedTenderDashboard::run(PlanningStepAction action) {
    const auto call = [this](const std::function<void(const TenderRecord &)> &chosen) {
        if (chosen)
            chosen(m_tender);
    };
    switch (action) {
    case PlanningStepAction::tenderControls: call(m_actions.editTender); return;
    case PlanningStepAction::projectInformation: call(m_actions.editPreconstructionInformation); return;
    default: break;
    }
    if (m_runStep)
        m_runStep(action, m_tender);
}

} // namespace pellorin::preconstruction
