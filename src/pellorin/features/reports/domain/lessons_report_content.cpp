/*
 * Turns a project, its filtered inputs and the finished analysis into display text for the
 * close-out review: tiles, label and value fields, and tables of string cells.
 * LessonsReportContent::of drives the work, handing each section to a builder in the unnamed
 * namespace. Those builders lean on the shared formatters further down (safe, money, days,
 * joinParts and the like), so wording for missing values stays consistent. Sorted and derived
 * lists come from the analysis, while raw counts, progress updates, site visits, labour and
 * finance come from the kept inputs. Nothing is stored between calls, and day-based results are
 * measured against the analysis's report time, not the clock.
 */
#include "features/reports/domain/lessons_report_content.h"

#include "core/values/date_forms.h"
#include "core/values/count_text.h"
#include "core/values/en_gb_format.h"
#include "core/values/money_forms.h"
#include "model/projects/domain/project.h"
#include "features/reports/domain/report_dates.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace pellorin::reports {

namespace lessons_report_content {
namespace {

// In the tiles below, red marks work that is behind or overdue, amber marks something still open
// or incomplete but not late, and green covers the rest. Turnaround and diary tiles take their
// tone from lessons_analysis instead.
constexpr StatusTone tileRed = StatusTone::Danger;
constexpr StatusTone tileAmber = StatusTone::Warning;
constexpr StatusTone tileGreen = StatusTone::Success;

// Treats an absent value and one holding only whitespace alike, so callers may dereference the
// optional once this returns true.
bool hasText(const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); }
// Returns the trimmed text, or the fallback when hasText finds nothing to show, so a table cell
// states that the information is missing instead of appearing blank.
QString textOr(const std::optional<QString> &text, const char *fallback) {
    return hasText(text) ? text->trimmed() : QString::fromUtf8(fallback);
}

// Gives the calendar day in the machine's local time zone. A time stored in UTC late in the
// evening can therefore land on the next day: 23:30 UTC becomes 00:30 the following day where the
// offset is +1 hour. Absent and invalid times both become nullopt, which dateOrDash prints as a
// dash.
std::optional<QDate> dayOf(const std::optional<QDateTime> &time) {
    if (!time || !time->isValid()) {
        return std::nullopt;
    }
    return time->toLocalTime().date();
}
// The Instant overload leaves the choice of day to reportCalendarDay, the same helper used for
// raised dates here, so raised and closed days of a record are derived the same way before being
// subtracted.
std::optional<QDate> dayOf(const std::optional<Instant> &time) {
    if (!time || !time->isValid()) {
        return std::nullopt;
    }
    return reportCalendarDay(*time);
}

// Only exactly 1 takes the singular, so 0 reads "0 days" and 1 reads "1 day".
QString counted(int count, const char *one, const char *many) {
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? one : many);
}

// Builds the header row and column widths together so the two lists cannot differ in length.
// Shares are relative weights and are not normalised: the labour columns add up to 8.55 and the
// programme columns to 8.3.
LessonsTable tableOf(std::initializer_list<std::pair<const char *, qreal>> columns) {
    LessonsTable table;
    for (const auto &[title, share] : columns) {
        table.headers << QString::fromUtf8(title);
        table.shares << share;
    }
    return table;
}

// Takes the cells by value because each one is rewritten through safe before it is stored. Cells
// must be given in header order and in the same number as the headers passed to tableOf; nothing
// here checks that.
void addRow(LessonsTable &table, QStringList cells) {
    for (QString &cell : cells) {
        cell = lessons_report_content::safe(cell);
    }
    table.rows << cells;
}

// The value is already a percentage and is not scaled, so pass 12.5 for twelve and a half percent,
// not 0.125.
QString percentOf(double value) { return formatDecimal(value, 1, false) + QLatin1Char('%'); }

// Separates two reasons for a missing average: items exist but none could be measured (none), or
// there are no items at all (noneRecorded). The flag any is only consulted when there is no
// average.
QString averageOr(const std::optional<double> &average, bool any, const char *none, const char *noneRecorded) {
    if (average) {
        return lessons_report_content::days(average);
    }
    return QString::fromUtf8(any ? none : noneRecorded);
}

// Tile order here is the order in the report. Each average is fetched once and used for both the
// text and the tone, so the two cannot disagree; a missing average still goes to turnaroundTone,
// which accepts an empty optional.
QList<LessonsTile> glanceTiles(const Project &project, const LessonsAnalysis &a) {
    QList<LessonsTile> tiles;
    const int behind = int(a.behindTasks().size());
    tiles << LessonsTile{QStringLiteral("Behind programme"), QString::number(behind), behind > 0 ? tileRed : tileGreen};
    // The variance is actual minus planned percent, so a negative figure means behind programme.
    // Zero counts as on programme and stays green.
    const int variance = a.averageProgrammeVariance();
    tiles << LessonsTile{QStringLiteral("Average task variance"), lessons_report_content::signedPoints(variance),
                         variance < 0 ? tileRed : tileGreen};
    const auto submission = a.averageVariationSubmissionDays();
    tiles << LessonsTile{QStringLiteral("Average cost submission"),
                         submission ? lessons_report_content::days(submission) : QStringLiteral("No linked records"),
                         lessons_analysis::turnaroundTone(submission)};
    const auto approval = a.averageVariationApprovalDays();
    tiles << LessonsTile{QStringLiteral("Average client approval"),
                         approval ? lessons_report_content::days(approval) : QStringLiteral("No dated decisions"),
                         lessons_analysis::turnaroundTone(approval)};
    const auto rfiClose = a.averageRfiCloseDays();
    tiles << LessonsTile{QStringLiteral("Average RFI close-out"),
                         averageOr(rfiClose, !a.rfis.isEmpty(), "No closed RFIs", "No RFIs recorded"),
                         lessons_analysis::turnaroundTone(rfiClose)};
    // Only overdue RFIs change the colour. With 4 open and none overdue the tile reads "4 / 0" and
    // is green, whereas the snag tile below turns amber for open items.
    const int overdueRfis = a.overdueRfis();
    tiles << LessonsTile{QStringLiteral("Open / overdue RFIs"),
                         QStringLiteral("%1 / %2").arg(a.openRfis()).arg(overdueRfis),
                         overdueRfis > 0 ? tileRed : tileGreen};
    const auto actionClose = a.averageActionCloseDays();
    tiles << LessonsTile{QStringLiteral("Average action close-out"),
                         averageOr(actionClose, !a.actions.isEmpty(), "No closed actions", "No actions recorded"),
                         lessons_analysis::turnaroundTone(actionClose)};
    const int openDelays = a.openDelays();
    tiles << LessonsTile{QStringLiteral("Open delay records"), QString::number(openDelays),
                         openDelays > 0 ? tileAmber : tileGreen};
    // Overdue is tested before open, so red wins when both apply: 5 open with 2 overdue gives "5 /
    // 2" in red, 5 open with none overdue gives "5 / 0" in amber, and "0 / 0" is green.
    const int openSnags = a.openSnags();
    const int overdueSnags = a.overdueSnags();
    tiles << LessonsTile{QStringLiteral("Snags open / overdue"),
                         QStringLiteral("%1 / %2").arg(openSnags).arg(overdueSnags),
                         overdueSnags > 0 ? tileRed
                         : openSnags > 0  ? tileAmber
                                          : tileGreen};
    const auto snagClose = a.averageSnagCloseDays();
    tiles << LessonsTile{QStringLiteral("Average snag close-out"),
                         averageOr(snagClose, !a.snags.isEmpty(), "No closed snags", "No snags recorded"),
                         lessons_analysis::turnaroundTone(snagClose)};
    // Compares snags that have completion evidence with all snags, open ones included. 3 of 5
    // reads "3 / 5" in amber and 5 of 5 is green. Without snags the text says so instead of
    // showing "0 / 0", and the tone is green.
    const int evidenced = a.snagsWithCompletionEvidence();
    const int snagCount = int(a.snags.size());
    tiles << LessonsTile{QStringLiteral("Completion photo coverage"),
                         snagCount == 0 ? QStringLiteral("No snags recorded")
                                        : QStringLiteral("%1 / %2").arg(evidenced).arg(snagCount),
                         snagCount > 0 && evidenced < snagCount ? tileAmber : tileGreen};
    const DiaryCoverage diary = lessons_analysis::diaryCoverage(project, a);
    tiles << LessonsTile{QStringLiteral("Diary weekday coverage"), diary.text, diary.tone};
    return tiles;
}

// Collects the handover, defects and evidence facts. Optional project values each have their own
// wording for absence, so the number and order of fields stay the same for every project.
QList<LessonsField> closeOutFields(const Project &project, const LessonsLearnedInputs &kept, const LessonsAnalysis &a) {
    const QDate reportDay = a.reportTime.date();
    QList<LessonsField> fields;
    QString period = QStringLiteral("Start not set");
    // The end of the period falls back from forecast handover to proposed handover to the report
    // day. Without a start date no range is printed, even if an end date is known.
    if (project.projectStartDate) {
        const QDate end = project.forecastHandoverDate.value_or(project.proposedHandoverDate.value_or(reportDay));
        period = lessons_report_content::date(*project.projectStartDate) + QStringLiteral(" - ") +
                 lessons_report_content::date(end);
    }
    fields << LessonsField{QStringLiteral("Project period"), period};
    fields << LessonsField{QStringLiteral("Project status"), projectstatus::label(project.status)};
    // Three outcomes are possible: no forecast gives "Forecast not set", a forecast with no
    // proposed date gives the forecast date itself, and both together give the difference, such as
    // "3 days later". handoverVariance takes the proposed date first, and swapping the arguments
    // would reverse later and earlier.
    QString outlook = QStringLiteral("Forecast not set");
    if (project.forecastHandoverDate) {
        outlook = project.proposedHandoverDate
                      ? lessons_analysis::handoverVariance(*project.proposedHandoverDate, *project.forecastHandoverDate)
                      : lessons_report_content::date(*project.forecastHandoverDate);
    }
    fields << LessonsField{QStringLiteral("Handover outlook"), outlook};
    fields << LessonsField{QStringLiteral("Handover status"), textOr(project.handoverStatus, "Not recorded")};
    // "Not recorded" appears only when both ends are missing. If just one is known the other side
    // prints as a dash, which keeps the known date visible.
    fields << LessonsField{QStringLiteral("Defects period"),
                           !project.defectsStartDate && !project.defectsEndDate
                               ? QStringLiteral("Not recorded")
                               : lessons_report_content::dateOrDash(project.defectsStartDate) + QStringLiteral(" - ") +
                                     lessons_report_content::dateOrDash(project.defectsEndDate)};
    fields << LessonsField{QStringLiteral("Defects inspection"),
                           lessons_report_content::dateOrDash(project.defectsInspectionDate)};
    fields << LessonsField{QStringLiteral("Defects liability"),
                           project.defectsLiabilityMonths ? countText(*project.defectsLiabilityMonths,
                                                                      QStringLiteral("month"), QStringLiteral("months"))
                                                          : QStringLiteral("Not recorded")};
    fields << LessonsField{QStringLiteral("Open project records"),
                           countText(a.openRfis(), QStringLiteral("RFI"), QStringLiteral("RFIs")) +
                               QStringLiteral(" | ") +
                               countText(a.openActions(), QStringLiteral("action"), QStringLiteral("actions"))};
    fields << LessonsField{QStringLiteral("Commercial decisions"),
                           QString::number(a.pendingVariations()) + QStringLiteral(" pending")};
    // Adds up photos over the kept visits, in qsizetype to match the container sizes, so the field
    // shows visits and photos side by side.
    qsizetype photos = 0;
    for (const SiteVisit &visit : kept.siteVisits) {
        photos += visit.photos.size();
    }
    fields << LessonsField{QStringLiteral("Evidence captured"),
                           countText(kept.siteVisits.size(), QStringLiteral("visit"), QStringLiteral("visits")) +
                               QStringLiteral(" | ") +
                               countText(photos, QStringLiteral("photo"), QStringLiteral("photos"))};
    // Cleaning the values in one pass at the end covers free text such as the handover status as
    // well as formatted dates. Fields added to this list must go in before this loop to be
    // covered.
    for (LessonsField &field : fields) {
        field.value = lessons_report_content::safe(field.value);
    }
    return fields;
}

// The first eleven fields are always present, zero amounts included. Valuation, certified and
// retention are appended only when they hold a value, so an absent one leaves out its line instead
// of printing a zero. Variance and profit carry an explicit sign; the other amounts use plain
// money formatting.
QList<LessonsField> commercialFields(const LessonsFinancialPosition &f) {
    QList<LessonsField> fields{
        {QStringLiteral("Original contract value"), lessons_report_content::money(f.originalContractValue)},
        {QStringLiteral("Current contract value"), lessons_report_content::money(f.currentContractValue)},
        {QStringLiteral("Pending client value"), lessons_report_content::money(f.pendingClientValue)},
        {QStringLiteral("Original budget"), lessons_report_content::money(f.originalBudget)},
        {QStringLiteral("Current budget"), lessons_report_content::money(f.currentBudget)},
        {QStringLiteral("Cost to date"), lessons_report_content::money(f.costToDate)},
        {QStringLiteral("Accruals"), lessons_report_content::money(f.accruals)},
        {QStringLiteral("Forecast final cost"), lessons_report_content::money(f.forecastFinalCost)},
        {QStringLiteral("Forecast variance"), lessons_report_content::signedMoney(f.forecastVariance)},
        {QStringLiteral("Forecast profit"), lessons_report_content::signedMoney(f.forecastProfit)},
        {QStringLiteral("Forecast margin"), percentOf(f.forecastMargin)},
    };
    if (f.currentValuation) {
        fields << LessonsField{QStringLiteral("Current valuation"), lessons_report_content::money(*f.currentValuation)};
    }
    if (f.certifiedPercentage) {
        fields << LessonsField{QStringLiteral("Certified to date"), percentOf(*f.certifiedPercentage)};
    }
    if (f.retentionPercentage) {
        fields << LessonsField{QStringLiteral("Retention"), percentOf(*f.retentionPercentage)};
    }
    return fields;
}

// Writes one line per labour type in the given order, then a TOTAL line. Cost movement is cost to
// date minus original cost, so a plus sign means more was spent than planned: 1000 planned and
// 1250 spent is a movement of +250.
LessonsTable labourTable(const QList<LessonsLabourComparison> &rows) {
    LessonsTable table = tableOf({{"Labour type", 1.7},
                                  {"Original days", 0.85},
                                  {"Actual days", 0.85},
                                  {"Original hours", 0.95},
                                  {"Actual hours", 0.9},
                                  {"Original cost", 1.1},
                                  {"Costs to date", 1.1},
                                  {"Cost movement", 1.1}});
    // Reuses the row type as an accumulator. Its originalDays is an int, so that column is summed
    // in a separate double, which suits quantity and avoids int overflow when many rows are added.
    LessonsLabourComparison total;
    double totalOriginalDays = 0;
    for (const LessonsLabourComparison &row : rows) {
        addRow(table,
               {row.labourType, QString::number(row.originalDays), lessons_report_content::quantity(row.actualDays),
                lessons_report_content::quantity(row.originalHours), lessons_report_content::quantity(row.actualHours),
                lessons_report_content::money(row.originalCost), lessons_report_content::money(row.costToDate),
                lessons_report_content::signedMoney(row.costToDate - row.originalCost)});
        totalOriginalDays += row.originalDays;
        total.actualDays += row.actualDays;
        total.originalHours += row.originalHours;
        total.actualHours += row.actualHours;
        total.originalCost += row.originalCost;
        total.costToDate += row.costToDate;
    }
    // Total movement comes from the unrounded sums, not from the printed row values, so it can
    // differ slightly from adding up the displayed figures. This row is added even for an empty
    // list, but callers go through tableWhenAny, so a lone TOTAL line is not produced.
    addRow(table,
           {QStringLiteral("TOTAL"), lessons_report_content::quantity(totalOriginalDays),
            lessons_report_content::quantity(total.actualDays), lessons_report_content::quantity(total.originalHours),
            lessons_report_content::quantity(total.actualHours), lessons_report_content::money(total.originalCost),
            lessons_report_content::money(total.costToDate),
            lessons_report_content::signedMoney(total.costToDate - total.originalCost)});
    return table;
}

// Keeps the order of the analysis rows. The learning point depends only on the sign of the
// variance: 60% actual against 75% planned shows -15% with the recovery advice, while 0 or more
// gets the advice to retain the approach.
LessonsTable programmeTable(const QList<ProgrammeLessonRow> &rows) {
    LessonsTable table = tableOf({{"Activity", 2.1},
                                  {"Planned", 0.65},
                                  {"Actual", 0.65},
                                  {"Variance", 0.7},
                                  {"Forecast / movement", 1.4},
                                  {"Learning point", 2.8}});
    for (const ProgrammeLessonRow &row : rows) {
        addRow(table,
               {row.task.taskName, QString::number(row.plannedPercent) + QLatin1Char('%'),
                QString::number(row.actualPercent) + QLatin1Char('%'),
                lessons_report_content::signedPercent(row.variance()), row.movementText,
                row.variance() < 0 ? QStringLiteral("Review constraints, ownership and the short-term recovery plan.")
                                   : QStringLiteral("Retain the delivery approach and supporting controls.")});
    }
    return table;
}

// Widens a whole-day count so that days can print it, keeping an empty optional empty. A missing
// count then reads "Not measured" and not "0 days".
std::optional<double> asDays(const std::optional<int> &count) {
    return count ? std::optional<double>(*count) : std::nullopt;
}

// Dates and day counts come from different places: raised date and durations were derived by the
// analysis, the sent and decision dates are read from the variation itself. The decision column
// prefers approvalReceivedAt and uses approvalDate only when the former is absent.
LessonsTable variationTable(const QList<VariationLessonRow> &rows) {
    LessonsTable table = tableOf({{"Variation", 2.2},
                                  {"Raised", 0.9},
                                  {"Cost sent", 0.9},
                                  {"Days to cost", 0.85},
                                  {"Client decision", 0.9},
                                  {"Approval days", 0.9},
                                  {"Status", 1.05},
                                  {"Submitted value", 1.05}});
    for (const VariationLessonRow &row : rows) {
        const VariationLog &v = row.variation;
        addRow(table,
               {lessons_report_content::joinParts({v.reference.value_or(QString()), v.title}),
                lessons_report_content::dateOrDash(row.raisedDate),
                lessons_report_content::dateOrDash(dayOf(v.submittedDate)),
                lessons_report_content::days(asDays(row.daysToCost)),
                lessons_report_content::dateOrDash(dayOf(v.approvalReceivedAt ? v.approvalReceivedAt : v.approvalDate)),
                lessons_report_content::days(asDays(row.approvalDays)), variations::storedText(v.approvalStatus),
                lessons_report_content::money(v.submittedNetValue())});
    }
    return table;
}

// A closed record is measured from raised to closed; one without a valid closing time runs up to
// the report day, so its figure grows with each later report. Raised on 3 March and closed on 10
// March gives 7. calendarDays returns 0 if the end lies before the start, so the result is not
// negative.
int elapsedDays(const ProjectActionItem &record, const QDate &reportDay) {
    const QDate raised = reportCalendarDay(record.raisedAt);
    const std::optional<QDate> closed = dayOf(record.closedAt);
    return lessons_analysis::calendarDays(raised, closed.value_or(reportDay));
}

// Shared by RFIs and actions, which need the same columns. The report day is passed in so that
// overdue status and elapsed time are judged against the same date.
LessonsTable recordTable(const QList<ProjectActionItem> &records, const QDate &reportDay) {
    LessonsTable table = tableOf({{"Reference", 0.8},
                                  {"Item", 2.0},
                                  {"Raised", 0.85},
                                  {"Due", 0.85},
                                  {"Closed", 0.85},
                                  {"Elapsed", 0.75},
                                  {"Owner", 1.15},
                                  {"Outcome / learning", 2.5}});
    for (const ProjectActionItem &r : records) {
        // Closed is tested first, so a record closed after its due date reads as closed and not as
        // overdue. Only records that are still open reach the overdue check.
        const QString outcome = r.isClosed() ? QStringLiteral("Closed. Confirm the response was recorded and shared.")
                                : r.isOverdue(reportDay)
                                    ? QStringLiteral("Overdue: confirm an owner, decision route and recovery date.")
                                    : QStringLiteral("Open: monitor against the agreed response date.");
        // Reference, owner name, company and type may be partly blank; joinParts drops blank owner
        // parts, so a record with only a type shows just that, without stray separators.
        addRow(table, {r.displayReference(), r.title, lessons_report_content::date(reportCalendarDay(r.raisedAt)),
                       lessons_report_content::dateOrDash(dayOf(r.dueAt)),
                       lessons_report_content::dateOrDash(dayOf(r.closedAt)),
                       lessons_report_content::dayCount(elapsedDays(r, reportDay)),
                       lessons_report_content::joinParts(
                           {r.ownerName.value_or(QString()), r.ownerCompany.value_or(QString()), r.ownerType}),
                       outcome});
    }
    return table;
}

// Differs from recordTable in its last two columns, which show proof of completion and client
// acceptance instead of owner and outcome. Close-out time for a snag that is still open is its age
// at the report day.
LessonsTable snagTable(const QList<ProjectActionItem> &snags, const QDate &reportDay) {
    LessonsTable table = tableOf({{"Reference", 0.8},
                                  {"Snag", 2.3},
                                  {"Raised", 0.85},
                                  {"Due", 0.85},
                                  {"Completed", 0.85},
                                  {"Close-out time", 0.95},
                                  {"Completion evidence", 1.2},
                                  {"Client sign-off", 1.15}});
    for (const ProjectActionItem &s : snags) {
        // Counts completion photos through the shared helper, not the record's photos in general,
        // so a snag photographed only when it was raised can still read "No completion photo".
        const int photos = lessons_analysis::snagCompletionPhotoCount(s);
        addRow(table, {s.displayReference(), s.title, lessons_report_content::date(reportCalendarDay(s.raisedAt)),
                       lessons_report_content::dateOrDash(dayOf(s.dueAt)),
                       lessons_report_content::dateOrDash(dayOf(s.closedAt)),
                       lessons_report_content::dayCount(elapsedDays(s, reportDay)),
                       photos == 0 ? QStringLiteral("No completion photo") : lessons_report_content::photoCount(photos),
                       s.clientStatus.trimmed().compare(QLatin1String("signed off"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("Signed off")
                           : QStringLiteral("Not signed off")});
    }
    return table;
}

// Expects the delays already ordered by the analysis. dueDate is a plain calendar date and goes
// straight to dateOrDash, while createdAt is a point in time and must pass through dayOf first.
LessonsTable delayTable(const QList<DelayLog> &delays) {
    LessonsTable table = tableOf({{"Logged", 0.9},
                                  {"Issue", 2.1},
                                  {"Responsible party", 1.25},
                                  {"Status", 0.8},
                                  {"Target date", 0.9},
                                  {"Recorded impact", 2.8}});
    for (const DelayLog &d : delays) {
        addRow(table,
               {lessons_report_content::dateOrDash(dayOf(d.createdAt)), textOr(d.issue, "Delay record"),
                textOr(d.responsibleParty, "TBC / under review"), delayStatusLabel(d.status),
                lessons_report_content::dateOrDash(d.dueDate), textOr(d.impact, "No impact narrative recorded.")});
    }
    return table;
}

// Keeps the wording for an unknown author identical in the progress and site visit tables.
QString recorder(const std::optional<QString> &createdBy) { return textOr(createdBy, "Recorder not identified"); }

// Takes the list by value so that sorting leaves the caller's inputs in their original order.
LessonsTable progressTable(QList<ProgressUpdate> updates) {
    // Newest first; updates without a time go last, in their given order.
    std::stable_sort(updates.begin(), updates.end(), [](const ProgressUpdate &a, const ProgressUpdate &b) {
        // Validity is settled before the times are compared, because dereferencing an empty
        // optional would be undefined. Two undated updates compare as equal (false both ways),
        // which the sort requires of its comparator and which preserves their given order.
        const bool aDated = a.createdAt && a.createdAt->isValid();
        const bool bDated = b.createdAt && b.createdAt->isValid();
        if (aDated != bDated) {
            return aDated;
        }
        return aDated && *a.createdAt > *b.createdAt;
    });
    LessonsTable table = tableOf({{"Recorded", 1.15},
                                  {"Progress", 0.65},
                                  {"Summary", 1.7},
                                  {"Work completed", 2.1},
                                  {"In progress / upcoming", 2.2},
                                  {"Issues / risks", 2.2}});
    // Work in progress and upcoming work share one cell, each with its own fallback, so the cell
    // always has two parts and shows which of the two narratives is missing.
    for (const ProgressUpdate &u : updates) {
        addRow(table,
               {lessons_report_content::joinParts(
                    {lessons_report_content::dateOrDash(dayOf(u.createdAt)), recorder(u.createdBy)}),
                QString::number(u.progressPercentage) + QLatin1Char('%'), textOr(u.summary, "No summary recorded."),
                textOr(u.workCompleted, "No completed-work narrative recorded."),
                lessons_report_content::joinParts({textOr(u.workInProgress, "No work-in-progress narrative recorded."),
                                                   textOr(u.upcomingWork, "No upcoming-work narrative recorded.")}),
                textOr(u.issuesRisks, "No issues or risks recorded.")});
    }
    return table;
}

// Lists visits newest first, using a sorted copy. The visit date decides the position, and the
// creation time is used only when no visit date is set.
LessonsTable siteVisitTable(QList<SiteVisit> visits) {
    // Visits without a valid time are keyed to 1 January 1900, so they sort after any later date,
    // and the stable sort keeps them in input order. The key serves sorting only; the date cell
    // prints a dash for them.
    const auto when = [](const SiteVisit &v) {
        const std::optional<QDateTime> time = v.visitDate ? v.visitDate : v.createdAt;
        return time && time->isValid() ? *time : QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    };
    std::stable_sort(visits.begin(), visits.end(),
                     [&when](const SiteVisit &a, const SiteVisit &b) { return when(a) > when(b); });
    LessonsTable table = tableOf({{"Visit / recorder", 1.25},
                                  {"General notes", 2.0},
                                  {"Requirements", 1.8},
                                  {"Materials / labour", 2.2},
                                  {"Risks / issues", 2.0},
                                  {"Evidence / update", 1.45}});
    for (const SiteVisit &v : visits) {
        // The photo count is always shown, even at 0, and the update date joins it only when it is
        // valid. The cell therefore never collapses to a lone dash.
        QStringList evidence{lessons_report_content::photoCount(int(v.photos.size()))};
        if (const std::optional<QDate> updated = dayOf(v.updatedAt)) {
            evidence << QStringLiteral("Updated ") + lessons_report_content::date(*updated);
        }
        // The date cell picks between visitDate and createdAt by the same test as the sort key, so
        // the printed date matches the row's position. Changing one choice requires changing the
        // other.
        addRow(table,
               {lessons_report_content::joinParts(
                    {lessons_report_content::dateOrDash(dayOf(v.visitDate ? v.visitDate : v.createdAt)),
                     recorder(v.createdBy)}),
                textOr(v.notes, "No general notes recorded."), textOr(v.requirements, "No requirements recorded."),
                lessons_report_content::joinParts({textOr(v.materialsNotes, "No materials note recorded."),
                                                   textOr(v.labourNotes, "No labour note recorded.")}),
                textOr(v.risksIssues, "No risks or issues recorded."), lessons_report_content::joinParts(evidence)});
    }
    return table;
}

// Shows how much source material the review rests on. The counts come from the kept inputs before
// the analysis filters them, so programme activities can exceed the rows in the programme table,
// which leaves sections out.
QList<LessonsField> coverageFields(const LessonsLearnedInputs &kept, const LessonsAnalysis &a) {
    // Counts distinct days, not entries: two diaries raised on Monday and one on Tuesday give 2.
    // Invalid days are skipped, as they would otherwise add one bogus day to the set.
    QSet<QDate> diaryDays;
    for (const ProjectActionItem &diary : a.diaries) {
        const QDate day = reportCalendarDay(diary.raisedAt);
        if (day.isValid()) {
            diaryDays.insert(day);
        }
    }
    const auto count = [](qsizetype n) { return QString::number(n); };
    return {
        {QStringLiteral("Programme activities"), count(kept.programmeRows.size())},
        {QStringLiteral("Programme changes"), count(kept.movements.size())},
        {QStringLiteral("Progress updates"), count(kept.progressUpdates.size())},
        {QStringLiteral("Project records"), count(kept.records.size())},
        {QStringLiteral("Daily diary days"), count(diaryDays.size())},
        {QStringLiteral("Financial statement variations"), count(kept.variations.size())},
        {QStringLiteral("Delay records"), count(kept.delays.size())},
        {QStringLiteral("Site visits"), count(kept.siteVisits.size())},
    };
}

// Returns nullopt for an empty list, letting the consumer tell a section without data from a table
// with rows. make runs only on a non-empty list and may be a plain function or a lambda that
// carries extra arguments such as the report day.
template<typename List, typename Make>
std::optional<LessonsTable> tableWhenAny(const List &items, Make make) {
    if (items.isEmpty()) {
        return std::nullopt;
    }
    return make(items);
}

} // namespace
} // namespace lessons_report_content

namespace lessons_report_content {

// Replaces curly quotes, en and em dashes, the ellipsis character and the no-break space with
// plain ASCII equivalents; other characters, such as the pound sign or accented letters, pass
// through unchanged. Applying it twice gives the same text as applying it once. An ellipsis grows
// from one character to three, so the reserved size is a starting point and not a limit.
QString safe(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x2018:
        case 0x2019: out += QLatin1Char('\''); break;
        case 0x201C:
        case 0x201D: out += QLatin1Char('"'); break;
        case 0x2013:
        case 0x2014: out += QLatin1Char('-'); break;
        case 0x2026: out += QLatin1String("..."); break;
        case 0x00A0: out += QLatin1Char(' '); break;
        default: out += c;
        }
    }
    return out;
}

QString money(double pounds) { return formatMoneyGbp(pounds); }

// Formats the absolute amount and adds the sign itself, so the sign is always in front of the
// currency text. Comparing the formatted text with that of zero catches tiny amounts that print as
// zero, which then get no sign.
QString signedMoney(double pounds) {
    const QString size = money(std::abs(pounds));
    if (size == money(0)) {
        return size;
    }
    return (pounds > 0 ? QStringLiteral("+") : QStringLiteral("-")) + size;
}

// Whole values print without decimals, so 12.0 gives "12", while 7.5 goes through formatDecimal.
// This keeps day and hour columns short when no fraction is involved.
QString quantity(double value) {
    if (value == std::trunc(value)) {
        return QString::number(qint64(value));
    }
    return formatDecimal(value, 1, false);
}

QString days(const std::optional<double> &value) {
    if (!value) {
        return QStringLiteral("Not measured");
    }
    return dayCount(int(std::round(*value)));
}

QString dayCount(int count) { return lessons_report_content::counted(count, "day", "days"); }
QString photoCount(int count) { return lessons_report_content::counted(count, "photo", "photos"); }

// Only positive values need a sign added, since QString::number already writes the minus: 5 gives
// "+5%", -5 gives "-5%" and 0 gives "0%".
QString signedPercent(int value) {
    return (value >= 1 ? QStringLiteral("+") : QString()) + QString::number(value) + '%';
}
// Follows the same sign rule as signedPercent, but labels the figure as points because it is a
// difference between two percentages.
QString signedPoints(int value) {
    return (value >= 1 ? QStringLiteral("+") : QString()) + QString::number(value) + QStringLiteral(" pts");
}

// Trims the parts and drops blank ones before joining, so {"A1", " ", "Extra sockets"} becomes "A1
// - Extra sockets". With nothing left it returns "-", so callers that want an empty string must
// check for that case themselves.
QString joinParts(const QStringList &parts) {
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty()) {
            kept << part.trimmed();
        }
    }
    return kept.isEmpty() ? QStringLiteral("-") : kept.join(QStringLiteral(" - "));
}

// Assumes a valid day; dateOrDash is the variant for days that may be absent or invalid.
QString date(const QDate &day) { return formatDateMediumPadded(day); }
QString dateOrDash(const std::optional<QDate> &day) { return day && day->isValid() ? date(*day) : QStringLiteral("-"); }

} // namespace lessons_report_content

// Assembles the whole report content. Both kept and analysis should describe the same project,
// since some sections read one and some the other, and no filtering by project happens here.
// Sections without data stay as empty optionals or lists, while the glance tiles, close-out fields
// and coverage counts are always filled.
LessonsReportContent LessonsReportContent::of(const Project &project, const LessonsLearnedInputs &kept,
                                              const LessonsAnalysis &analysis) {
    using namespace lessons_report_content;
    // One report day is taken from the analysis and passed to the record and snag tables, so
    // elapsed times and overdue wording agree across sections and a repeated run with the same
    // inputs gives the same result.
    const QDate reportDay = analysis.reportTime.date();
    LessonsReportContent c;
    c.projectName = lessons_report_content::safe(project.projectName);
    c.siteAddress =
        hasText(project.siteAddress) ? lessons_report_content::safe(project.siteAddress->trimmed()) : QString();
    // Each part is added only when it has text, giving "Job 12 - Client: Smith", or one half
    // alone. The empty case is handled separately below because joinParts would return a dash, and
    // this line should then be blank.
    QStringList jobClient;
    if (hasText(project.jobNumber)) {
        jobClient << QStringLiteral("Job ") + project.jobNumber->trimmed();
    }
    if (hasText(project.clientName)) {
        jobClient << QStringLiteral("Client: ") + project.clientName->trimmed();
    }
    c.jobClientLine =
        jobClient.isEmpty() ? QString() : lessons_report_content::safe(lessons_report_content::joinParts(jobClient));
    c.reportDate = lessons_report_content::date(reportDay);
    c.glance = glanceTiles(project, analysis);
    c.closeOutPosition = closeOutFields(project, kept, analysis);
    c.delayNote = project.delayNotes.value_or(QString()).trimmed();
    // Without a financial position the commercial list keeps its default state instead of showing
    // a set of zero amounts that could be mistaken for real figures.
    if (kept.financialPosition) {
        c.commercial = commercialFields(*kept.financialPosition);
    }
    c.labour = tableWhenAny(kept.labour, labourTable);
    for (const QString &finding : analysis.recommendations()) {
        c.findings << lessons_report_content::safe(finding);
    }
    c.programme = tableWhenAny(analysis.programmeRows, programmeTable);
    c.variations = tableWhenAny(analysis.variationRows, variationTable);
    // Binds the report day so that recordTable fits the one-argument call made by tableWhenAny.
    // Capturing by reference is fine because the lambda is only called within this function.
    const auto records = [&reportDay](const QList<ProjectActionItem> &list) { return recordTable(list, reportDay); };
    c.rfis = tableWhenAny(analysis.rfis, records);
    c.actions = tableWhenAny(analysis.actions, records);
    c.snags = tableWhenAny(analysis.snags,
                           [&reportDay](const QList<ProjectActionItem> &list) { return snagTable(list, reportDay); });
    // Chips keep the order of the analysis, which puts the most frequent theme first, and read
    // like "Access: 3".
    for (const ThemeCount &theme : analysis.themes) {
        c.themeChips << lessons_report_content::safe(theme.label) + QStringLiteral(": ") + QString::number(theme.count);
    }
    // Delays are read from the analysis because it has sorted them. Progress updates and site
    // visits come from the kept inputs, and their table builders do the sorting.
    c.delays = tableWhenAny(analysis.delays, delayTable);
    c.progressUpdates = tableWhenAny(kept.progressUpdates, progressTable);
    c.siteVisits = tableWhenAny(kept.siteVisits, siteVisitTable);
    c.coverage = coverageFields(kept, analysis);
    return c;
}

} // namespace pellorin::reports
