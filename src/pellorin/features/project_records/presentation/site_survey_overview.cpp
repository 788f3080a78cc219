/*
 * Builds the Site Survey section in one pass, in the constructor, from the inputs it is handed.
 * The column starts with counts over all the survey records; below them comes either the chooser
 * with one card per report, or the open report's header over its register rows. Which of the two
 * shows is settled once, by the report found for the selected key. Button clicks only call back to
 * the page with a group or a key and change nothing in the view, so a different open report or
 * changed records need a newly built widget.
 */
#include "features/project_records/presentation/site_survey_overview.h"

#include "core/theme/series_palette.h"
#include "core/values/date_forms.h"
#include "model/records/domain/record_sections.h"
#include "features/project_records/domain/snag_close_out.h"
#include "features/project_records/presentation/overview_labels.h"
#include "features/project_records/presentation/record_register_views.h"
#include "features/project_records/presentation/record_view_parts.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/portal/portal_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <tuple>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace site_survey_overview {
namespace {

// One colour per kind of count, shared by the header tiles and the card pills so that a figure
// keeps its colour in both. The values go through QColor::fromRgba, which reads the top byte as
// alpha: a colour with 00 there would be fully transparent.
constexpr quint32 surveyTeal = seriesRgb(SeriesHue::Teal);
constexpr quint32 dimensionIndigo = seriesRgb(SeriesHue::Indigo);
constexpr quint32 locationOrange = seriesRgb(SeriesHue::Orange);
constexpr quint32 pictureGreen = seriesRgb(SeriesHue::Forest);

// The lambda holds its own copies of the command and the group, because both references lead to
// data that may be gone by the time of a click. The group is therefore the report as it stood when
// the button was built. Calling an empty std::function throws, hence the test: without a command
// the click does nothing.
void bindReport(PellorinButton *button, const DesktopSiteSurveyOverview::ReportCommand &command,
                const records::SiteSurveyReportGroup &group) {
    QObject::connect(button, &QPushButton::clicked, button, [command, group] {
        if (command) {
            command(group);
        }
    });
}

// The counts passed in cover the whole section, and they stay so while a single report is open
// below.
QWidget *surveyHeader(const records::SiteSurveyCounts &counts) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    column->addWidget(overview_labels::boldLabel(QStringLiteral("Site Survey"), 4));
    column->addWidget(
        overview_labels::plainLabel(QStringLiteral("Review pre-start survey photos, quantities, drawings and "
                                                   "measured notes captured through the mobile site workflow.")));
    auto *tiles = new QWidget;
    auto *flow = new FlowLayout(tiles, 10);
    // Tiles appear in the order of this list; each entry is label, value and colour, unpacked in
    // that order by the loop.
    const QList<std::tuple<QString, int, quint32>> metrics{
        {QStringLiteral("Survey records"), counts.records, surveyTeal},
        {QStringLiteral("Dimensions / quantities"), counts.dimensions, dimensionIndigo},
        {QStringLiteral("Plan locations"), counts.locations, locationOrange},
        {QStringLiteral("Photos & sketches"), counts.pictures, pictureGreen}};
    for (const auto &[label, value, colour] : metrics) {
        QWidget *tile = actionMetricTile(label, QString::number(value), QColor::fromRgba(colour));
        tile->setFixedWidth(196); // the longest label on one line
        flow->addWidget(tile);
    }
    column->addWidget(tiles);
    auto *panel = new PortalPanel(box, insets::panel, true);
    panel->setObjectName(QStringLiteral("survey-overview-header"));
    return panel;
}

// Counts are taken again from this group's records, so the pills speak for one report, unlike the
// header tiles. The key in the object name tells the cards apart; the title and the buttons carry
// the same names on each card and have to be looked up beneath their own card.
QWidget *desktopSurveyReportCard(const records::SiteSurveyReportGroup &group,
                                 const DesktopSiteSurveyOverview::Inputs &inputs) {
    const records::SiteSurveyCounts counts = records::siteSurveyCounts(group.records);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("survey-report-card-") + group.key);
    card->setFixedWidth(340);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    QLabel *title = overview_labels::boldLabel(group.title, 1);
    title->setObjectName(QStringLiteral("survey-report-title"));
    // Caps the title at two text lines plus 2 pixels: with a line spacing of 18 that is 18 * 2 + 2
    // = 38. The metrics are read here, so the font must already be set; a later font change would
    // leave the old cap in place.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(title);
    column->addWidget(overview_labels::plainLabel(QStringLiteral("Created ") + formatDateMediumPadded(group.date)));
    auto *pills = new QWidget;
    auto *flow = new FlowLayout(pills, 6);
    // The four pills are added without a condition, so a count of zero still gets its pill.
    flow->addWidget(
        new RecordPill(countedNoun(counts.records, QStringLiteral("record")), QColor::fromRgba(surveyTeal)));
    flow->addWidget(new RecordPill(countedNoun(counts.dimensions, QStringLiteral("measurement")),
                                   QColor::fromRgba(dimensionIndigo)));
    flow->addWidget(
        new RecordPill(countedNoun(counts.locations, QStringLiteral("location")), QColor::fromRgba(locationOrange)));
    flow->addWidget(new RecordPill(countedNoun(counts.pictures, QStringLiteral("photo / sketch image")),
                                   QColor::fromRgba(pictureGreen)));
    column->addWidget(pills);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(space::tight);
    PellorinButton *pdf = overview_labels::commandButton(QStringLiteral("survey-report-pdf"), QStringLiteral("PDF"));
    bindReport(pdf, inputs.pdf, group);
    PellorinButton *open =
        overview_labels::commandButton(QStringLiteral("survey-report-open"), QStringLiteral("Open report"), true);
    // Copied out of the inputs because they are the constructor's parameter and end with it, while
    // the click comes later. Only the key goes to the page; the report itself opens when an
    // overview is built with that key selected.
    const std::function<void(const QString &)> openReport = inputs.openReport;
    const QString key = group.key;
    QObject::connect(open, &QPushButton::clicked, open, [openReport, key] {
        if (openReport) {
            openReport(key);
        }
    });
    buttons->addWidget(pdf);
    // The stretch of 1 gives the spare card width to the open button, while the PDF button, at 0,
    // keeps to its own size.
    buttons->addWidget(open, 1);
    column->addLayout(buttons);
    return new PortalPanel(card, QMargins(space::items, space::items, space::items, space::items), true);
}

// Reached only when there is at least one survey record and no report is open.
QWidget *reportChooser(const QList<records::SiteSurveyReportGroup> &groups,
                       const DesktopSiteSurveyOverview::Inputs &inputs) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("survey-report-chooser"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *title = new QHBoxLayout;
    title->addWidget(overview_labels::boldLabel(QStringLiteral("Site Survey reports"), 2), 1);
    title->addWidget(
        new RecordPill(countedNoun(int(groups.size()), QStringLiteral("report")), QColor::fromRgba(surveyTeal)));
    column->addLayout(title);
    column->addWidget(overview_labels::plainLabel(
        QStringLiteral("Open a report to review mobile-captured survey records and export that report only.")));
    auto *cards = new QWidget;
    auto *flow = new FlowLayout(cards, 12);
    for (const records::SiteSurveyReportGroup &group : groups) {
        flow->addWidget(desktopSurveyReportCard(group, inputs));
    }
    column->addWidget(cards);
    return new PortalPanel(box, insets::panel, true);
}

// Closing and deleting are both left to the page: the back button calls closeReport without
// arguments, and the delete button hands over the whole group, records included.
QWidget *reportDetailHeader(const records::SiteSurveyReportGroup &group,
                            const DesktopSiteSurveyOverview::Inputs &inputs) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("survey-report-detail"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    PellorinButton *back = outlinedButton(QStringLiteral("Survey reports"), QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("survey-report-close"));
    const std::function<void()> closeReport = inputs.closeReport;
    QObject::connect(back, &QPushButton::clicked, back, [closeReport] {
        if (closeReport) {
            closeReport();
        }
    });
    column->addWidget(back, 0, Qt::AlignLeft);
    QLabel *title = overview_labels::boldLabel(records::siteSurveyReportDisplayLabel(group), 3);
    title->setObjectName(QStringLiteral("survey-report-label"));
    column->addWidget(title);
    column->addWidget(
        overview_labels::plainLabel(countedNoun(int(group.records.size()), QStringLiteral("survey record"))));
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 8);
    PellorinButton *remove =
        overview_labels::commandButton(QStringLiteral("survey-report-delete"), QStringLiteral("Delete report"));
    PellorinButton *pdf =
        overview_labels::commandButton(QStringLiteral("survey-report-pdf"), QStringLiteral("PDF"), true);
    bindReport(remove, inputs.deleteReport, group);
    bindReport(pdf, inputs.pdf, group);
    flow->addWidget(remove);
    flow->addWidget(pdf);
    column->addWidget(buttons);
    return new PortalPanel(box, insets::panel, true);
}

} // namespace
} // namespace site_survey_overview

// The order of the steps matters: the open report is found first, since the drawing panel, the
// chooser and the register list all depend on it. Two early returns then end the column after the
// empty message or after the chooser.
DesktopSiteSurveyOverview::DesktopSiteSurveyOverview(Inputs inputs, QWidget *parent) : QWidget(parent) {
    using namespace site_survey_overview;
    setObjectName(QStringLiteral("survey-overview"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    column->addWidget(surveyHeader(records::siteSurveyCounts(inputs.surveys)));
    const QList<records::SiteSurveyReportGroup> groups = records::siteSurveyReportGroups(inputs.surveys);
    // The member keeps its own copy of the group, so it stays valid after the local list of groups
    // is gone.
    m_open = records::openSiteSurveyReport(groups, inputs.selectedKey);
    // The panel function is called only while no report is open, and may itself return null to
    // show nothing. This step stands before the empty check so that the drawings still appear when
    // there are no survey records: header, panel, then the empty message.
    if (!m_open && inputs.drawingPanel) {
        if (QWidget *panel = inputs.drawingPanel()) {
            column->addWidget(panel);
        }
    }
    if (inputs.surveys.isEmpty()) {
        QLabel *empty = overview_labels::plainLabel(
            QStringLiteral("No mobile Site Survey records have been captured yet. Complete the Initial Site Survey "
                           "from the mobile site workflow and the records will appear here automatically."));
        empty->setObjectName(QStringLiteral("survey-overview-empty"));
        column->addWidget(new PortalPanel(empty, insets::panel, true));
        return;
    }
    if (!m_open) {
        column->addWidget(reportChooser(groups, inputs));
        return;
    }
    // Past both returns the optional is known to hold a group, so dereferencing it here and below
    // is valid.
    column->addWidget(reportDetailHeader(*m_open, inputs));
    ActionRegister::Inputs list;
    // Only the open report's records go into the list, so its rows agree with the record count in
    // the detail header.
    list.records = m_open->records;
    list.section = records::recordSectionForLabel(QStringLiteral("Site Survey"));
    list.workflowFilter = QStringLiteral("All");
    // The filter is held at "All". A function that does nothing is given instead of leaving it
    // unset, so that a call from the list is ignored and does not throw.
    list.setWorkflowFilter = [](const QString &) {};
    list.commands = inputs.rowCommands;
    // The inputs are moved into the register here, so they have to be filled in completely before
    // this line and not read after it.
    auto *registerList = new ActionRegister(std::move(list));
    registerList->setObjectName(QStringLiteral("survey-report-register"));
    column->addWidget(registerList);
}

} // namespace pellorin::project_records
