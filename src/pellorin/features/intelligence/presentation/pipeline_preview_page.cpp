/*
 * Builds the pre-construction page in two layers: the constructor assembles the lasting frame,
 * buttons and section selector once, and render() refills the area below them whenever a section
 * is chosen. The free functions each turn values or one record into a widget, while the page's
 * methods decide which records to show through sections(), which works the lists out again from
 * the in-memory data and the search text. Typing in the search field takes a shorter path,
 * renderLeads(), which replaces the lead rows alone. The pointers to the search field and lead
 * rows are set only while the Leads section is up and are null otherwise.
 */
#include "features/intelligence/presentation/pipeline_preview_page.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/dashboard_palette.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "core/widgets/clear_layout.h"
#include "features/intelligence/domain/calendar_days.h"
#include "features/intelligence/domain/pipeline_money.h"
#include "features/intelligence/domain/pipeline_preview.h"
#include "features/intelligence/domain/tender_row_text.h"
#include "shared/kit/badges.h"
#include "shared/kit/buttons.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace pellorin {

using namespace intelligence;

namespace {
namespace pipelinepage {

// The moment is converted to local time before formatting, so the day is the viewer's: 23:30 UTC
// on 30 June reads as 1 July in British Summer Time. With no moment, the fallback text is returned
// unchanged.
QString shownDay(const std::optional<QDateTime> &moment, const QString &fallback) {
    return moment ? formatDateTimePattern(moment->toLocalTime(), u"d MMM yyyy") : fallback;
}

// Accent leaves the switch and shares the final return, which also catches a value outside the
// enum. With no default case, compilers can warn when a new tone is not handled here.
QString toneOf(RowTone tone) {
    switch (tone) {
    case RowTone::warning: return QStringLiteral("warning");
    case RowTone::danger: return QStringLiteral("danger");
    case RowTone::success: return QStringLiteral("success");
    case RowTone::accent: break;
    }
    return QStringLiteral("accent");
}

// Stacks the children from top to bottom in list order. Adding them to the layout makes them
// children of the host, so they live and die with it; the host itself has no parent until the
// caller places it.
QWidget *column(const QList<QWidget *> &children, int spacing = space::tight) {
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return host;
}

// A small upper-case caption over its value.
QWidget *captioned(const QString &caption, const QString &value, const QString &valueRole = {}, int width = 0) {
    auto *host = column({roleLabel(caption.toUpper(), QStringLiteral("caption"), false),
                         valueRole.isEmpty() ? wrappedLabel(value) : roleLabel(value, valueRole)});
    // The object name keeps the caption's original case although the label shows it in capitals:
    // "Owner" is displayed as "OWNER" but found as "value:Owner".
    host->setObjectName(QStringLiteral("value:") + caption);
    // Zero leaves the width to the layout. A fixed width, such as the 138 used in leadRow(), makes
    // the same value line up from row to row.
    if (width > 0)
        host->setFixedWidth(width);
    return host;
}

QWidget *divider() {
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

QWidget *emptyState(const QString &symbol, const QString &title, const QString &text) {
    return new PortalPanel(new PanelHeader(symbol, title, text));
}

// The maximum must be above zero, because QProgressBar treats a range of 0 to 0 as a busy
// indicator. The range is set before the value since setValue() ignores a number outside the
// current range.
QProgressBar *bar(int value, int maximum) {
    auto *progress = new QProgressBar;
    progress->setRange(0, maximum);
    progress->setValue(value);
    progress->setTextVisible(false);
    progress->setFixedHeight(space::tight + 1);
    return progress;
}

// Builds one lead as two lines: identity, dates, value and temperature above, then status, owner,
// contact dates and company contact. The caller passes `now` in, so that all rows of one listing
// are judged against the same moment.
QWidget *leadRow(const IntelligenceOpportunity &lead, const LeadRegisterState &state, const QDateTime &now) {
    // The contains() test keeps "no metadata" apart from a default-constructed entry, which
    // value() alone would return for an unknown id. The later fallbacks depend on this being
    // empty.
    const auto meta = state.metadata.contains(lead.id) ? std::optional(state.metadata.value(lead.id)) : std::nullopt;
    const QString client = leadClient(lead, state);
    const auto tenderDate = leadTenderReceiptDate(lead, state);
    const QString temperature = leadTemperature(lead, state, now);

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("leadRow:") + lead.id);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(insets::row);
    layout->setSpacing(space::related);

    auto *line = new QHBoxLayout;
    line->setSpacing(space::groups);
    line->addWidget(new ProjectSectorBadge(dashboardAccentColour(DashboardAccent::leads), lead.canonicalName, client,
                                           lead.projectType, lead.sector, 48));
    auto *name = headingLabel(lead.canonicalName);
    name->setObjectName(QStringLiteral("leadName"));
    line->addWidget(
        column({name, roleLabel(client + QStringLiteral(" · ") + lead.address, QStringLiteral("muted")),
                roleLabel(lead.sector + QStringLiteral(" · ") + lead.projectType, QStringLiteral("caption"))}),
        1);
    // Compares local calendar days, not instants: a tender expected today at 09:00 is still not
    // overdue at 17:00 and becomes so at midnight. A lead without a tender date is never overdue,
    // since the first test stops the comparison.
    const bool overdue = tenderDate && tenderDate->toLocalTime().date() < now.toLocalTime().date();
    line->addWidget(captioned(QStringLiteral("Expected tender"), shownDay(tenderDate, QStringLiteral("Not recorded")),
                              overdue ? QStringLiteral("warning") : QString(), 138));
    line->addWidget(captioned(QStringLiteral("Expected start"),
                              shownDay(meta ? meta->expectedStartDate : std::nullopt, QStringLiteral("Not recorded")),
                              {}, 138));
    line->addWidget(captioned(QStringLiteral("Estimated value"), pipelineMoney(lead.estimatedValue), {}, 138));
    // The tone is chosen by exact, case-sensitive text, so a change to the words leadTemperature()
    // returns must be made here too; any other word falls back to accent.
    const QString temperatureTone = temperature == QLatin1String("Hot")    ? QStringLiteral("danger")
                                    : temperature == QLatin1String("Warm") ? QStringLiteral("warning")
                                                                           : QStringLiteral("accent");
    auto *pill = new Pill(temperature, temperatureTone);
    pill->setObjectName(QStringLiteral("temperature"));
    line->addWidget(pill, 0, Qt::AlignTop);
    layout->addLayout(line);

    QStringList routes;
    // Collects the phone first, then the email, skipping values that are absent or only spaces.
    // With a blank phone and a recorded email, the list holds the email alone and the joined text
    // has no stray separator.
    if (meta) {
        for (const auto &part : {meta->contactPhone, meta->contactEmail}) {
            if (part && !part->trimmed().isEmpty())
                routes << part->trimmed();
        }
    }
    // A name made only of spaces counts as missing, like an absent one or absent metadata.
    const QString contactName = meta && meta->contactName && !meta->contactName->trimmed().isEmpty()
                                    ? meta->contactName->trimmed()
                                    : QStringLiteral("Contact not recorded");
    // Two lines of text: name and client first, then the contact routes or a note that none are
    // recorded.
    const QString contact =
        contactName + QStringLiteral(" · ") + client + QLatin1Char('\n') +
        (routes.isEmpty() ? QStringLiteral("Telephone and email not recorded") : routes.join(QStringLiteral(" · ")));
    auto *context = new QWidget;
    context->setObjectName(QStringLiteral("leadContext"));
    auto *contextLine = new QHBoxLayout(context);
    contextLine->setContentsMargins(insets::flush);
    contextLine->setSpacing(space::groups);
    // The stretch factors in this line are 5, 3, 3, 3 and 7, or 21 in total, so the company
    // contact gets about a third of the width for its two-line text.
    contextLine->addWidget(captioned(QStringLiteral("Current status"), leadCurrentStatus(lead, state)), 5);
    contextLine->addWidget(
        captioned(QStringLiteral("Owner"), state.owners.value(lead.id, QStringLiteral("Unassigned"))), 3);
    // As with the metadata, contains() decides whether a date exists, so a lead without an entry
    // shows the fallback instead of a default-constructed date. The follow-up date below works the
    // same way.
    contextLine->addWidget(
        captioned(QStringLiteral("Last contact"),
                  shownDay(state.lastContactAt.contains(lead.id) ? std::optional(state.lastContactAt.value(lead.id))
                                                                 : std::nullopt,
                           QStringLiteral("Not contacted"))),
        3);
    contextLine->addWidget(
        captioned(QStringLiteral("Next follow-up"),
                  shownDay(state.nextFollowUpAt.contains(lead.id) ? std::optional(state.nextFollowUpAt.value(lead.id))
                                                                  : std::nullopt,
                           QStringLiteral("Not scheduled"))),
        3);
    contextLine->addWidget(captioned(QStringLiteral("Company contact"), contact), 7);
    layout->addWidget(context);
    return row;
}

// Builds one tender in one of two shapes. The choice comes from isSubmittedLike() on the record,
// not from the section that asked for the row, so that function and the register lists have to
// agree.
QWidget *tenderRow(const TenderRecord &tender, const QDate &today) {
    const bool submittedLike = isSubmittedLike(tender);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("tenderRow:") + tender.id);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(insets::row);
    line->setSpacing(space::groups);
    line->addWidget(new ProjectSectorBadge(
        dashboardAccentColour(submittedLike ? DashboardAccent::onTime : DashboardAccent::dueSoon), tender.name,
        tender.client, std::nullopt, tender.workstream, 42, radius::control + 2));
    auto *name = headingLabel(tender.name);
    name->setObjectName(QStringLiteral("tenderName"));
    line->addWidget(column({name, roleLabel(tender.client, QStringLiteral("muted"), false)}), 1);
    auto *stage = new Pill(tenderStatusLabel(tender.status), QStringLiteral("accent"));
    stage->setObjectName(QStringLiteral("stage"));
    line->addWidget(stage, 0, Qt::AlignVCenter);
    // Both shapes show this deadline in local time with hour and minute, since the time of day
    // matters for a return.
    const QString deadline = formatDateTimePattern(tender.returnDate.toLocalTime(), u"d MMM yyyy · HH:mm");
    if (submittedLike) {
        // The tone depends on whether a submission time is recorded: success when there is one,
        // warning when the tender counts as submitted without it.
        auto *timing = roleLabel(submittedTimingLine(tender),
                                 tender.submittedAt ? QStringLiteral("success") : QStringLiteral("warning"));
        timing->setObjectName(QStringLiteral("timing"));
        line->addWidget(column({roleLabel(QStringLiteral("Tender deadline"), QStringLiteral("caption"), false),
                                new QLabel(deadline), timing}));
        line->addWidget(column({roleLabel(QStringLiteral("PROPOSED PROJECT VALUE"), QStringLiteral("caption"), false),
                                new QLabel(pipelineMoney(tender.tenderValue)),
                                roleLabel(proposedMarginText(tender), QStringLiteral("muted"), false)}));
        line->addWidget(
            captioned(QStringLiteral("Estimator"), tender.estimator.value_or(QStringLiteral("Not allocated"))));
        auto *followUp = column(
            {roleLabel(QStringLiteral("LATEST FOLLOW-UP"), QStringLiteral("caption"), false),
             wrappedLabel(followUpText(tender)),
             roleLabel(QStringLiteral("Next follow-up · ") + shownDay(tender.nextFollowUpAt, QStringLiteral("Not set")),
                       QStringLiteral("muted"), false),
             roleLabel(QStringLiteral("Open to update status or view journal"), QStringLiteral("accent"), false)});
        followUp->setObjectName(QStringLiteral("followUp"));
        line->addWidget(followUp);
        // The same percentage feeds the bar and the text: 65 fills 65 of 100 and reads "65%".
        const int likelihood = likelihoodPercent(tender);
        line->addWidget(column({roleLabel(QStringLiteral("LIKELIHOOD"), QStringLiteral("caption"), false),
                                bar(likelihood, 100), new QLabel(QString::number(likelihood) + QLatin1Char('%'))}));
    } else {
        // The text and tone come from one countdown result, so the wording and colour cannot
        // disagree. The day count is taken from `today`, which is the same for every row of the
        // listing.
        const Countdown countdown = returnCountdown(daysToReturn(tender.returnDate, today));
        auto *countdownLabel = roleLabel(countdown.text, toneOf(countdown.tone), false);
        countdownLabel->setObjectName(QStringLiteral("countdown"));
        line->addWidget(column({new QLabel(deadline), countdownLabel}));
        line->addWidget(captioned(QStringLiteral("Tender value"), pipelineMoney(tender.tenderValue)));
        line->addWidget(
            captioned(QStringLiteral("Lead estimator"), tender.estimator.value_or(QStringLiteral("Not allocated"))));
        // The 4 appears both in the text and as the bar's maximum, and the two must change
        // together. Three ready records read "3 of 4 records ready" and fill three quarters of the
        // bar.
        const int ready = recordsReady(tender, tender.workflowExceptions);
        auto *readiness =
            column({new QLabel(QString::number(ready) + QStringLiteral(" of 4 records ready")), bar(ready, 4)});
        readiness->setObjectName(QStringLiteral("readiness"));
        line->addWidget(readiness);
    }
    line->addWidget(roleLabel(QStringLiteral("›"), QStringLiteral("muted"), false));
    return row;
}

} // namespace pipelinepage
} // namespace

using namespace pipelinepage;

// Loads the demonstration data and the requested section first, then builds the parts that outlast
// a section change. The call to render() has to stay last, because it uses the section buttons,
// the Master Programme button and the section layout.
PipelinePreviewPage::PipelinePreviewPage(const QString &sectionQuery, QWidget *parent)
    : QWidget(parent), m_leads(previewLeads()), m_tenders(previewTenders()), m_leadState(previewLeadState()),
      m_section(sectionFromQuery(sectionQuery)) {
    setObjectName(QStringLiteral("pipelinePreviewPage"));

    auto *dashboard = outlinedButton(QStringLiteral("Dashboard"), QStringLiteral("arrow_back"));
    auto *teamAccess = outlinedButton(QStringLiteral("Team Access"), QStringLiteral("group"));
    m_masterProgramme = outlinedButton(QStringLiteral("Master Programme"), QStringLiteral("timeline"));
    // Returns a click handler for one route. The route is captured by value because the handler
    // outlives this call, and the navigation object is looked up at click time, so a click does
    // nothing when there is none.
    const auto goTo = [](const QString &route) {
        return [route] {
            if (AppNavigation *navigation = AppNavigation::current())
                navigation->go(route);
        };
    };
    connect(dashboard, &QPushButton::clicked, this, goTo(QStringLiteral("/dashboard")));
    connect(teamAccess, &QPushButton::clicked, this, goTo(QStringLiteral("/team-access")));
    connect(m_masterProgramme, &QPushButton::clicked, this, goTo(QStringLiteral("/pre-construction/master-programme")));

    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(insets::flush);
    m_bodyLayout->setSpacing(space::groups);

    // Section selector.
    auto *selector = new QWidget;
    auto *selectorLine = new QHBoxLayout(selector);
    selectorLine->setContentsMargins(insets::flush);
    selectorLine->setSpacing(space::groups);
    selectorLine->addWidget(
        column({roleLabel(QStringLiteral("PRE-CONSTRUCTION WORKFLOW"), QStringLiteral("caption"), false),
                wrappedLabel(QStringLiteral("Leads, Tendering and Tender Submitted stay separate. Pre-Start projects "
                                            "leave these registers."))}),
        1);
    // The order here is a contract with render(), which matches button positions to its list of
    // counts and to the section's integer value. A new section must therefore take the same
    // position in all three.
    const QList<std::pair<PreconstructionSection, QString>> symbols{
        {PreconstructionSection::leads, QStringLiteral("notes")},
        {PreconstructionSection::tenders, QStringLiteral("calculate")},
        {PreconstructionSection::submitted, QStringLiteral("send")}};
    for (const auto &[value, symbol] : symbols) {
        auto *button = outlinedButton(QString(), symbol);
        // A checkable button toggles itself when clicked, even if it was already checked. The
        // render() call that follows sets every button's state again, so clicking the current
        // section leaves it checked.
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("section:%1").arg(int(value)));
        connect(button, &QPushButton::clicked, this, [this, value] { selectSection(value); });
        selectorLine->addWidget(button);
        m_sectionButtons << button;
    }
    auto *selectorPanel = new PortalPanel(selector);
    selectorPanel->setObjectName(QStringLiteral("sectionSelector"));
    m_bodyLayout->addWidget(selectorPanel);

    // This host stays for the page's lifetime; render() only empties and refills its layout, so
    // the selector above is not rebuilt.
    m_sectionHost = new QWidget;
    m_sectionLayout = new QVBoxLayout(m_sectionHost);
    m_sectionLayout->setContentsMargins(insets::flush);
    m_sectionLayout->setSpacing(space::groups);
    m_bodyLayout->addWidget(m_sectionHost);
    // Takes up the spare height, so a short section stays at the top instead of spreading down the
    // page.
    m_bodyLayout->addStretch(1);

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Pre-construction");
    options.subtitle = QStringLiteral("Enter and track leads, then add formal tender information to move the same "
                                      "record automatically into Tendering.");
    options.currentRoute = QStringLiteral("/pre-construction");
    options.showProjectSidebar = false;
    options.backRoute = QStringLiteral("/dashboard");
    // The page keeps its own pointer to the last button, because render() shows or hides it after
    // it has been handed to the shell.
    options.actions = {dashboard, teamAccess, m_masterProgramme};
    m_shell = new DesktopPortalShell(options, body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_shell);
    render();
}

// Nothing is cached: each call sorts the records afresh against the current time and search text.
// With no search field, as in the tender sections or while a section is being rebuilt, the search
// text is empty.
PipelineSections PipelinePreviewPage::sections() const {
    return pipelineSections(m_leads, m_tenders, m_leadState, m_search ? m_search->text() : QString(),
                            QDateTime::currentDateTime());
}

// Choosing the section already shown also rebuilds it, so pressing Leads again brings a new, empty
// search field.
void PipelinePreviewPage::selectSection(PreconstructionSection section) {
    m_section = section;
    render();
}

// Refreshes the selector first, then replaces the whole section. It must not run on each
// keystroke, because it replaces the search field as well.
void PipelinePreviewPage::render() {
    const PipelineSections current = sections();
    // Listed in button order, with one entry for each button, since the loop below reads both by
    // the same index. The lead count uses visibleLeads, while the rows drawn by renderLeads() come
    // from listedLeads.
    const QList<std::pair<QString, qsizetype>> counts{{QStringLiteral("Leads"), current.visibleLeads.size()},
                                                      {QStringLiteral("Tenders"), current.tendering.size()},
                                                      {QStringLiteral("Tender Submitted"), current.submitted.size()}};
    for (int i = 0; i < m_sectionButtons.size(); ++i) {
        m_sectionButtons[i]->setText(counts[i].first + QStringLiteral("  ") + QString::number(counts[i].second));
        m_sectionButtons[i]->setChecked(int(m_section) == i);
    }
    m_masterProgramme->setVisible(m_section != PreconstructionSection::leads);

    // Both pointers are dropped before the old widgets are cleared, so that nothing reaches them
    // afterwards. The tender sections leave them null, which is how renderLeads() and
    // listedLeadNames() know there are no lead rows. It also means the sections() call in
    // leadsSection() starts with empty search text.
    m_search = nullptr;
    m_leadRows = nullptr;
    clearLayout(m_sectionLayout);
    if (m_section == PreconstructionSection::leads)
        m_sectionLayout->addWidget(leadsSection());
    else
        m_sectionLayout->addWidget(tenderSection(m_section == PreconstructionSection::submitted));
}

// Builds the heading, search field and rows panel, and sets the member pointers that renderLeads()
// relies on. The count and total are worked out once here from visibleLeads, so typing a search
// changes the rows but not the summary: two leads of 100,000 and 250,000 keep a total of 350,000.
QWidget *PipelinePreviewPage::leadsSection() {
    const PipelineSections current = sections();
    double total = 0;
    for (const auto &lead : current.visibleLeads)
        total += lead.estimatedValue;

    auto *head = new QWidget;
    auto *headLine = new QHBoxLayout(head);
    headLine->setContentsMargins(insets::flush);
    headLine->setSpacing(space::groups);
    headLine->addWidget(new IconTile(QStringLiteral("notes"), QStringLiteral("accent"), 40));
    auto *summary = wrappedLabel(QString::number(current.visibleLeads.size()) + QStringLiteral(" tracked leads · ") +
                                 pipelineMoney(total) +
                                 QStringLiteral(" potential value. Open a row to manage its status or add formal "
                                                "tender information."));
    summary->setObjectName(QStringLiteral("leadsSummary"));
    headLine->addWidget(column({headingLabel(QStringLiteral("LEADS PORTFOLIO")), summary}), 1);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("leadSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search project, client or owner"));
    m_search->setFixedWidth(240);
    // Connected to renderLeads() and not render(), which would replace the very field being typed
    // in and lose its text and focus.
    connect(m_search, &QLineEdit::textChanged, this, [this] { renderLeads(); });
    headLine->addWidget(m_search, 0, Qt::AlignTop);

    m_leadRows = new QWidget;
    m_leadRowsLayout = new QVBoxLayout(m_leadRows);
    m_leadRowsLayout->setContentsMargins(insets::flush);
    m_leadRowsLayout->setSpacing(space::related);
    // Comes after the search field, rows widget and rows layout are all set, because the first
    // fill already uses them.
    renderLeads();
    return column({new PortalPanel(head), new PortalPanel(m_leadRows)}, space::groups);
}

// Replaces only the rows, reading the live search text through sections(). Without a rows widget
// there is nothing to fill, and past that check the search field exists too, since leadsSection()
// sets both.
void PipelinePreviewPage::renderLeads() {
    if (!m_leadRows)
        return;
    clearLayout(m_leadRowsLayout);
    const PipelineSections current = sections();
    // Read once, so every row judges overdue dates and temperature against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    if (current.listedLeads.isEmpty()) {
        // Tells the two empty cases apart: leads exist but the search hides them, or there are
        // none to list. The text is trimmed, so a search of only spaces does not count as
        // searching, and with no visible leads the "not added yet" message wins whatever is typed.
        const bool searching = !current.visibleLeads.isEmpty() && !m_search->text().trimmed().isEmpty();
        m_leadRowsLayout->addWidget(
            searching
                ? new PanelHeader(QStringLiteral("search"), QStringLiteral("No leads match your search"),
                                  QStringLiteral("Search by project, client, owner, location, contact or status."))
                : new PanelHeader(QStringLiteral("notes"), QStringLiteral("No leads have been added yet"),
                                  QStringLiteral("Use Add project → Lead on the dashboard to record a potential "
                                                 "project.")));
        return;
    }
    for (qsizetype i = 0; i < current.listedLeads.size(); ++i) {
        // A divider goes before each row except the first, so three leads get two dividers and
        // none trails at the end.
        if (i > 0)
            m_leadRowsLayout->addWidget(divider());
        m_leadRowsLayout->addWidget(leadRow(current.listedLeads[i], m_leadState, now));
    }
}

QWidget *PipelinePreviewPage::tenderSection(bool submitted) {
    const PipelineSections current = sections();
    // Refers to a list inside `current` without copying it, so `current` has to stay alive until
    // the rows are built.
    const QList<TenderRecord> &tenders = submitted ? current.submitted : current.tendering;
    auto *head = new PanelHeader(
        submitted ? QStringLiteral("send") : QStringLiteral("engineering"),
        submitted ? QStringLiteral("TENDER SUBMITTED") : QStringLiteral("TENDERING PORTFOLIO"),
        submitted ? QStringLiteral("Submitted and awarded tenders awaiting Pre-Start. Projects disappear from this "
                                   "register once Pre-Start is created.")
                  : QStringLiteral("Tenders still being prepared are shown earliest return first."));
    // The heading panel is always the first part; either the empty-state panel or the panel of
    // rows follows it.
    QList<QWidget *> parts{new PortalPanel(head)};
    if (tenders.isEmpty()) {
        parts << emptyState(
            QStringLiteral("inventory_2"),
            submitted ? QStringLiteral("No submitted tenders") : QStringLiteral("No tenders being prepared"),
            submitted ? QStringLiteral("Submitted tenders will appear here until they move to Pre-Start.")
                      : QStringLiteral("Add an independently received tender, or enter formal tender "
                                       "information against an existing Lead."));
    } else {
        // Taken once before the loop, so that a listing built around midnight counts every return
        // from the same day.
        const QDate today = QDate::currentDate();
        QList<QWidget *> rows;
        // Rows and dividers go into one flat list, and two tenders give three widgets: row,
        // divider, row. The order is that of the section's list; nothing is sorted here.
        for (qsizetype i = 0; i < tenders.size(); ++i) {
            if (i > 0)
                rows << divider();
            rows << tenderRow(tenders[i], today);
        }
        auto *list = column(rows, space::related);
        list->setObjectName(QStringLiteral("tenderRows"));
        parts << new PortalPanel(list);
    }
    return column(parts, space::groups);
}

// Reads the names back from the labels on screen, not from the data, so it reflects the current
// search. The lookup depends on the object name set in leadRow(), and outside the Leads section
// the result is empty.
QStringList PipelinePreviewPage::listedLeadNames() const {
    QStringList names;
    if (!m_leadRows)
        return names;
    for (const QLabel *label : m_leadRows->findChildren<QLabel *>(QStringLiteral("leadName")))
        names << label->text();
    return names;
}

// Searches the whole section host for the object name that tenderRow() sets. Lead rows use a
// different name, so they add nothing to the result.
QStringList PipelinePreviewPage::tenderRowNames() const {
    QStringList names;
    for (const QLabel *label : m_sectionHost->findChildren<QLabel *>(QStringLiteral("tenderName")))
        names << label->text();
    return names;
}

} // namespace pellorin
