/*
 * Builds the display-only panels that state what a progress report will say: a strip of headline
 * figures, the project's details, cards of open records and a weather note. Each public function
 * reads its arguments once, builds a new widget tree from small shared pieces (cards, tiles,
 * chips, icons) and returns the root without a parent, so the caller has to place it in a layout
 * or delete it. Nothing is updated in place: changed data needs a newly built panel. The object
 * names let other code find the parts, so renaming one can break a lookup.
 */
#include "features/reports/presentation/progress_report_panels.h"

#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "features/reports/domain/progress_report_sheet_rules.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QStringList>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace progress_report_panels {
namespace {

// Fixed, because metricCard cuts its record lines to this width once, while building; a card
// resized later would keep the old cut.
constexpr int metricCardWidth = 246;
constexpr int accentBarWidth = 28;
constexpr int accentBarHeight = 4;
constexpr int iconSize = 18;

// The box comes without layout or parent; the caller installs the layout and so decides margins
// and spacing.
QWidget *panelCard(const QString &name) {
    auto *box = new QWidget;
    box->setObjectName(name);
    setStyleRole(box, "surface", QStringLiteral("projectCard"));
    return box;
}

// `value` is shown as given, so a unit such as the percent sign must already be in it.
QWidget *summaryTile(const QString &label, const QString &value, const QColor &accent) {
    QWidget *tile = panelCard(QStringLiteral("progressSummaryTile"));
    auto *column = new QVBoxLayout(tile);
    column->setSpacing(space::tight);
    auto *bar = new QWidget;
    bar->setFixedSize(accentBarWidth, accentBarHeight);
    // A plain child widget does not paint its own Window colour by default; without this the
    // accent set below would stay invisible.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, accent);
    bar->setPalette(palette);
    column->addWidget(bar);
    column->addWidget(roleLabel(label, QStringLiteral("muted")));
    QLabel *shown = sizedLabel(value, 18, QFont::Bold, QStringLiteral("primary"));
    shown->setObjectName(QStringLiteral("tileValue"));
    shown->setAccessibleName(label);
    column->addWidget(shown);
    return tile;
}

// Label and value share one text: "Project week" with the value "5" reads "Project week: 5". An
// empty value still leaves a chip with its label.
QLabel *detailChip(const QString &label, const QString &value) {
    QLabel *chip = roleLabel(label + QStringLiteral(": ") + value, QStringLiteral("caption"), false);
    chip->setObjectName(QStringLiteral("projectDetailChip"));
    chip->setContentsMargins(insets::chip);
    setStyleRole(chip, "surface", QStringLiteral("projectCard"));
    return chip;
}

// The number counts the whole list, while at most the first two records are named, in the order
// given: five records show 5 above two lines. Nothing is sorted here, so the caller's order
// decides which two appear.
QWidget *metricCard(const QString &label, const QList<ProjectActionItem> &records) {
    QWidget *metric = panelCard(QStringLiteral("actionRiskMetric"));
    metric->setFixedWidth(metricCardWidth);
    metric->setAccessibleName(label);
    auto *column = new QVBoxLayout(metric);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::tight);
    column->addWidget(roleLabel(label, QStringLiteral("muted")));
    QLabel *count = sizedLabel(QString::number(records.size()), 20, QFont::Bold, QStringLiteral("primary"));
    count->setObjectName(QStringLiteral("metricCount"));
    column->addWidget(count);
    QStringList lines;
    // Both bounds are needed: the size check keeps at() in range for a list of none or one, the 2
    // limits the card's height.
    for (qsizetype at = 0; at < records.size() && at < 2; ++at) {
        lines.append(records.at(at).displayReference() + QStringLiteral(": ") + records.at(at).title);
    }
    // An empty list shows 0 and this sentence, which then takes the same path through cut and
    // tooltip as real records.
    const QString full = lines.isEmpty() ? QStringLiteral("None currently identified.") : lines.join(QLatin1Char('\n'));
    // Created with the full text before the cut, since the label's own font metrics measure the
    // lines.
    QLabel *list = roleLabel(full, QStringLiteral("muted"), false);
    list->setObjectName(QStringLiteral("metricRecords"));
    // One line per record, cut with an ellipsis at the card's width; the full text in the tooltip.
    const int room = metricCardWidth - insets::card.left() - insets::card.right() - space::related;
    QStringList shown;
    // Cut line by line, because eliding the joined text would treat both records as a single line.
    for (const QString &line : full.split(QLatin1Char('\n'))) {
        shown.append(list->fontMetrics().elidedText(line, Qt::ElideRight, room));
    }
    list->setText(shown.join(QLatin1Char('\n')));
    // Holds the same two records uncut; a third one shows only in the count.
    list->setToolTip(full);
    column->addWidget(list);
    // Takes up spare height, so the text stays at the top of a taller card.
    column->addStretch();
    return metric;
}

// `owner` only lends its text colour and pixel ratio and does not become the parent; the layout
// the icon is added to settles that. Both are read once, when the pixmap is drawn.
QLabel *symbol(QStringView name, QWidget *owner) {
    auto *icon = new QLabel;
    icon->setPixmap(
        materialPixmap(name, owner->palette().color(QPalette::WindowText), iconSize, owner->devicePixelRatioF()));
    return icon;
}

} // namespace
} // namespace progress_report_panels

QWidget *progressSummaryStrip(const ProgressReportPack &pack) {
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("progressSummaryStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    // All four tiles have stretch 1, so none is favoured when the strip widens.
    row->addWidget(progress_report_panels::summaryTile(QStringLiteral("Actual"),
                                                       QString::number(pack.actualProgress()) + QLatin1Char('%'),
                                                       QColor(namedColour::progressActual)),
                   1);
    row->addWidget(progress_report_panels::summaryTile(QStringLiteral("Planned"),
                                                       QString::number(pack.plannedProgress()) + QLatin1Char('%'),
                                                       QColor(namedColour::progressPlanned)),
                   1);
    row->addWidget(
        progress_report_panels::summaryTile(QStringLiteral("Week"), pack.projectWeekLabel(), QColor(namedColour::sky)),
        1);
    // Counts the pack's tasks; past due RFIs and actions are counted separately in
    // progressRiskPanel.
    row->addWidget(progress_report_panels::summaryTile(QStringLiteral("Past due"),
                                                       QString::number(pack.pastDueTasks().size()),
                                                       QColor(namedColour::progressPastDue)),
                   1);
    return strip;
}

// Start date, week label and role titles come from the caller, the rest from `project`, so the
// caller must keep the week label in step with the start date.
QWidget *progressProjectContextPanel(const Project &project, const std::optional<QDate> &startDate,
                                     const QString &weekLabel, const QString &projectManagerTitle,
                                     const QString &siteManagerTitle) {
    QWidget *panel = progress_report_panels::panelCard(QStringLiteral("progressProjectContext"));
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(space::related);
    column->addWidget(headingLabel(project.projectName));
    // A missing address and one of spaces alone both end up empty here, and neither leaves a blank
    // line under the heading.
    const QString address = project.siteAddress.value_or(QString()).trimmed();
    if (!address.isEmpty()) {
        column->addWidget(roleLabel(address, QStringLiteral("muted")));
    }
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, space::related);
    // The chip is added even without a start date; shortDate takes the optional and supplies the
    // text.
    flow->addWidget(progress_report_panels::detailChip(QStringLiteral("Start on site"),
                                                       progress_report_sheet_rules::shortDate(startDate)));
    flow->addWidget(progress_report_panels::detailChip(
        QStringLiteral("Handover"),
        progress_report_sheet_rules::shortDate(progress_report_sheet_rules::handoverDate(project))));
    flow->addWidget(progress_report_panels::detailChip(QStringLiteral("Project week"), weekLabel));
    flow->addWidget(progress_report_panels::detailChip(
        progress_report_sheet_rules::shortRoleLabel(projectManagerTitle, QStringLiteral("PM")),
        progress_report_sheet_rules::cleanProjectText(project.projectManagerName)));
    flow->addWidget(progress_report_panels::detailChip(
        progress_report_sheet_rules::shortRoleLabel(siteManagerTitle, QStringLiteral("SM")),
        progress_report_sheet_rules::cleanProjectText(project.siteManagerName)));
    column->addWidget(chips);
    return panel;
}

// All four cards are always built, empty lists included. Lists are not compared, so a record
// present in two of them counts in both.
QWidget *progressRiskPanel(const ProgressReportRiskLists &lists) {
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("generatedActionsRisk"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *header = new QHBoxLayout;
    header->setSpacing(space::tight);
    header->addWidget(progress_report_panels::symbol(u"sync", panel));
    header->addWidget(
        roleLabel(QStringLiteral("Automatically populated from Project Records"), QStringLiteral("muted")), 1);
    // Until this call `header` belongs to no widget, so neither do its icon and label; adding it
    // to `column` makes them children of `panel`.
    column->addLayout(header);
    auto *cards = new QWidget;
    auto *flow = new FlowLayout(cards, space::related);
    flow->addWidget(progress_report_panels::metricCard(QStringLiteral("Past due RFIs"), lists.pastDueRfis));
    flow->addWidget(progress_report_panels::metricCard(QStringLiteral("Past due actions"), lists.pastDueActions));
    flow->addWidget(progress_report_panels::metricCard(QStringLiteral("Carry-forward RFIs"), lists.carriedForwardRfis));
    flow->addWidget(
        progress_report_panels::metricCard(QStringLiteral("Carry-forward actions"), lists.carriedForwardActions));
    column->addWidget(cards);
    return panel;
}

QWidget *progressWeatherSourceNote(int entries, qint64 reportDays) {
    auto *note = new QWidget;
    note->setObjectName(QStringLiteral("weatherSourceNote"));
    auto *row = new QHBoxLayout(note);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::tight);
    // Aligned to the top so that the icon stays beside the first line when the text wraps.
    row->addWidget(progress_report_panels::symbol(u"water_drop", note), 0, Qt::AlignTop);
    QLabel *text = wrappedLabel(progress_report_sheet_rules::weatherSourceNote(entries, reportDays));
    text->setObjectName(QStringLiteral("weatherSourceText"));
    row->addWidget(text, 1);
    return note;
}

} // namespace pellorin::reports
