/*
 * Turns the text pulled from a programme PDF into a list of tasks, one printed line at a time, in
 * a single pass that carries the current section and a possible wrapped name from line to line. A
 * line becomes a task when it holds two valid dates, or one valid date and a duration, and yields
 * a plausible name; the helpers in detail each judge or extract one part of it. Dependencies wait
 * until the whole text is read, because a row may refer to an outline number printed further down.
 * Repeated rows are then dropped and the references resolved to task ids.
 */
#include "features/planner/domain/programme_text_parser.h"

#include "model/programme/domain/programme_calendar_days.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace pellorin::planner {

namespace {

using detail::PdfDependencyReference;
using detail::PdfDuration;

// The pattern is read as UTF-8 because some patterns hold an en dash. optimize() compiles at once,
// so callers keep the result in a function-local static and pay that cost a single time.
QRegularExpression textParserPattern(const char *pattern, bool caseInsensitive = true) {
    QRegularExpression rx(QString::fromUtf8(pattern), caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                                      : QRegularExpression::NoPatternOption);
    rx.optimize();
    return rx;
}

// Phase headings that open a new section instead of making a task.
const QSet<QString> &summaryRowNames() {
    // Entries must be in the form normaliseProgrammeName gives: lower case, single blanks, "and"
    // for "&", no punctuation. An entry written "pre-construction" would never match.
    static const QSet<QString> names{"construction",
                                     "construction phase",
                                     "construction period",
                                     "construction works",
                                     "preconstruction",
                                     "preconstruction phase",
                                     "appointment phase",
                                     "pre construction",
                                     "pre construction phase",
                                     "tender and instruction",
                                     "key procurement",
                                     "enabling works",
                                     "commencement activities",
                                     "demolitions",
                                     "facade works",
                                     "fit out works",
                                     "completion activities",
                                     "completion and handover",
                                     "handover phase"};
    return names;
}

// Column headings and title words that are never activities.
const QSet<QString> &headingWords() {
    // Compared with the whole trimmed, lower-cased text, so "Start" is refused while "Start on
    // site" passes.
    static const QSet<QString> words{"start",   "finish", "duration", "task name", "programme of works",
                                     "project", "page",   "printed",  "calendar"};
    return words;
}

// Key dates that stay milestones even when the row carries a duration.
const QSet<QString> &anchorNames() {
    // Looked up after normaliseProgrammeName, so "Handover / Project Complete" is found as
    // "handover project complete". The list counts only for rows that start and end on the same
    // day.
    static const QSet<QString> names{"start on site",    "site commencement",   "handover", "handover project complete",
                                     "project complete", "practical completion"};
    return names;
}

// The words must be lower case: they are sought as they stand in lower-cased text.
struct TradeWords {
    QStringList words;
    QString trade;
};

// The first row that matches names the trade.
const QList<TradeWords> &tradeTable() {
    // Order decides between rows that both match: "Ceiling tiles" is Ceilings because that row
    // stands above the one with "tile", and "Snag and clean" is Snagging because "clean" comes
    // last. Put a narrow term above a broader one when adding rows.
    static const QList<TradeWords> table{
        {{"tender", "client consideration", "instruction received", "contract instruction"}, "Client"},
        {{"procurement", "rod issue", "design information", "submittal", "lead time"}, "Procurement"},
        {{"demolition", "demolitions", "strip out"}, "Demolition"},
        {{"drainage", "grease trap"}, "Drainage"},
        {{"steelwork", "steel work"}, "Structural Steel"},
        {{"metalwork", "staircase", "balustrade"}, "Metalwork"},
        {{"shopfront", "curtain wall", "glazing", "external door", "window"}, "Windows & Doors"},
        {{"brick slip", "brickwork", "masonry"}, "Brickwork"},
        {{"firestop", "fire stop"}, "Firestopping"},
        {{"partition", "wall lining", "drylin"}, "Drylining"},
        {{"plaster"}, "Plastering"},
        {{"ceiling"}, "Ceilings"},
        {{"joinery", "door set", "doorset", "banquette", "bar installation", "kitchen installation"}, "Joinery"},
        {{"tiling", "tile"}, "Ceramic Tiling"},
        {{"flooring", "floor finish"}, "Flooring"},
        {{"electrical"}, "Electrical"},
        {{"hvac", "ventilation", "ductwork"}, "HVAC"},
        {{"plumbing", "sanitaryware", "sanitary ware", "chlorination", "water services"}, "Plumbing"},
        {{"mep", "commissioning"}, "Testing & Commissioning"},
        {{"decoration", "decorating", "mist coat"}, "Decoration"},
        {{"mastic", "silicone"}, "Silicone"},
        {{"snag", "de-snag", "desnag"}, "Snagging"},
        {{"clean"}, "Cleaning"},
    };
    return table;
}

// Matches anywhere in the text, not on word boundaries, which is what lets the stem "drylin" find
// both "drylining" and "dryliner".
bool containsAnyWord(const QString &text, const QStringList &words) {
    return std::any_of(words.cbegin(), words.cend(), [&text](const QString &word) { return text.contains(word); });
}

// Only the first three letters count, so "Sept" and "September" both give 9; an unknown word gives
// 0. The full spelling is not checked here but by programmeDatePattern, which finds the dates
// beforehand.
int monthFromWord(const QString &word) {
    static const QHash<QString, int> months{{"jan", 1}, {"feb", 2}, {"mar", 3}, {"apr", 4},  {"may", 5},  {"jun", 6},
                                            {"jul", 7}, {"aug", 8}, {"sep", 9}, {"oct", 10}, {"nov", 11}, {"dec", 12}};
    return months.value(word.left(3).toLower(), 0);
}

// A two-digit year below 70 is this century's, from 70 on the last century's.
int fullYear(const QString &digits) {
    const int year = digits.toInt();
    if (digits.size() != 2) {
        return year;
    }
    return year < 70 ? year + 2000 : year + 1900;
}

const QRegularExpression &percentagePattern() {
    static const QRegularExpression rx = textParserPattern(R"((?<![A-Za-z])\d+(?:\.\d+)?\s*%)", false);
    return rx;
}

QString cutAtPercentage(const QString &text) {
    const QRegularExpressionMatch match = percentagePattern().match(text);
    return match.hasMatch() ? text.left(match.capturedStart()) : text;
}

// The text is taken by value and handed back changed, so calls can be chained on one name. Only
// the first match goes.
QString removeFirst(QString text, const QRegularExpression &rx) {
    const QRegularExpressionMatch match = rx.match(text);
    if (match.hasMatch()) {
        text.remove(match.capturedStart(), match.capturedLength());
    }
    return text;
}

// Expects upper case. FS and anything unrecognised fall through to finish_start.
QString dependencyType(const QString &code) {
    if (code == QLatin1String("SS")) {
        return QStringLiteral("start_start");
    }
    if (code == QLatin1String("FF")) {
        return QStringLiteral("finish_finish");
    }
    if (code == QLatin1String("SF")) {
        return QStringLiteral("start_finish");
    }
    return QStringLiteral("finish_start");
}

// Fills predecessorIds from the same links, in the same order, so that the two fields agree.
// Setting dependencies alone would leave the ids stale.
ProgrammeTask withDependencies(const ProgrammeTask &task, const QList<ProgrammeTaskDependency> &links) {
    ProgrammeTask copy = task;
    copy.dependencies = links;
    copy.predecessorIds.clear();
    for (const ProgrammeTaskDependency &link : links) {
        copy.predecessorIds << link.predecessorId;
    }
    return copy;
}

// Tells a real one-day activity from a milestone. Evidence is a duration already found before the
// first date, or one printed between the first and last date, as in "05/02/24 1 day 05/02/24". The
// list of dates must not be empty once two valid dates are reported.
bool hasDurationEvidence(const QString &line, const QList<QRegularExpressionMatch> &dates, int validDates,
                         bool durationFound) {
    if (durationFound) {
        return true;
    }
    if (validDates < 2) {
        return false;
    }
    static const QRegularExpression unit = textParserPattern(R"(\b\d+\s*(?:d|day|days|w|wk|wks|week|weeks)\b)");
    const int from = dates.first().capturedEnd();
    const int to = dates.last().capturedStart();
    return to > from && unit.match(line.mid(from, to - from)).hasMatch();
}

} // namespace

namespace detail {

// Gives names a common form for the set lookups: "Fit-Out  Works" becomes "fit out works" and
// "Completion & Handover" becomes "completion and handover". The ampersand must be replaced first,
// or the loop would treat it as a gap and lose the "and".
QString normaliseProgrammeName(const QString &text) {
    QString lowered = text.trimmed().toLower();
    lowered.replace(QLatin1Char('&'), QStringLiteral("and"));
    // Every run of characters other than a-z and 0-9 becomes one blank; none at either end.
    QString name;
    name.reserve(lowered.size());
    bool gap = false;
    for (const QChar c : std::as_const(lowered)) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            // The blank is written only when another kept character follows, so a leading or
            // trailing run leaves none.
            if (gap && !name.isEmpty()) {
                name += QLatin1Char(' ');
            }
            gap = false;
            name += c;
        } else {
            gap = true;
        }
    }
    return name;
}

// The closing lookahead stops a four-digit year being cut short: in "01/02/2024" the two-digit
// choice takes "20", fails because a digit follows, and the match goes on to "2024". A letter may
// follow directly, so "05/02/24Mon" still yields its date.
const QRegularExpression &programmeDatePattern() {
    static const QRegularExpression rx = textParserPattern(
        R"(\b(?:\d{1,2}[\/.\-]\d{1,2}[\/.\-](?:\d{2}|\d{4})|\d{1,2}\s+(?:Jan(?:uary)?|Feb(?:ruary)?|Mar(?:ch)?|Apr(?:il)?|May|Jun(?:e)?|Jul(?:y)?|Aug(?:ust)?|Sep(?:t(?:ember)?)?|Oct(?:ober)?|Nov(?:ember)?|Dec(?:ember)?)\s+(?:\d{2}|\d{4}))(?=$|[^0-9]))");
    return rx;
}

// Impossible dates give nothing instead of rolling into the next month: 31 April is within the
// first range test but is not a valid QDate.
std::optional<QDate> safeProgrammeDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day) {
        return std::nullopt;
    }
    return date;
}

// Day comes first: "03/04/24" is 3 April 2024. Both patterns are anchored, so the text must be a
// date and nothing else apart from blanks around it.
std::optional<QDate> parseProgrammeDate(const QString &text) {
    static const QRegularExpression numeric = textParserPattern(R"(^(\d{1,2})[\/.\-](\d{1,2})[\/.\-](\d{2}|\d{4})$)");
    static const QRegularExpression named = textParserPattern(R"(^(\d{1,2})\s+([A-Za-z]+)\s+(\d{2}|\d{4})$)");
    const QString trimmed = text.trimmed();
    if (const QRegularExpressionMatch m = numeric.match(trimmed); m.hasMatch()) {
        return safeProgrammeDate(fullYear(m.captured(3)), m.captured(2).toInt(), m.captured(1).toInt());
    }
    if (const QRegularExpressionMatch m = named.match(trimmed); m.hasMatch()) {
        const int month = monthFromWord(m.captured(2));
        if (month == 0) {
            return std::nullopt;
        }
        return safeProgrammeDate(fullYear(m.captured(3)), month, m.captured(1).toInt());
    }
    return std::nullopt;
}

// Expects the text before a row's first date. The duration counts only when a weekday ends that
// text, as in "Brickwork 10 days Mon", which keeps a quantity inside the name from being read as
// one. The returned start is where the number begins, so the caller can cut the name there.
std::optional<PdfDuration> programmeDurationInfo(const QString &text) {
    static const QRegularExpression rx = textParserPattern(
        R"((\d+(?:\.\d+)?)\s*(d|day|days|w|wk|wks|week|weeks)\s+(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun)\s*$)");
    const QRegularExpressionMatch match = rx.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    QString number = match.captured(1);
    int start = match.capturedStart(1);
    bool ok = false;
    double value = number.toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    // A whole number past a year's days has run into the column before it (an outline or row number
    // printed hard against the duration): keep its last two digits when they make a sensible
    // duration, else its last digit.
    if (!number.contains(QLatin1Char('.')) && value > 365) {
        const int lastTwo = number.right(2).toInt();
        // "1210 days" ends in 10, within 10 to 60, so 10 days are kept; "1205 days" ends in 05,
        // outside it, so only the 5 is kept. The start moves along with the kept digits.
        const int kept = lastTwo >= 10 && lastTwo <= 60 ? 2 : 1;
        start = match.capturedEnd(1) - kept;
        number = number.right(kept);
        value = number.toDouble();
    }
    // A week counts as five days, so "2 wks" is 10.
    if (match.captured(2).startsWith(QLatin1Char('w'), Qt::CaseInsensitive)) {
        value *= 5;
    }
    // Part days round up: 2.5 weeks is 12.5 and gives 13. Zero stays zero, and the upper limit
    // keeps the value within what the cast to int can hold.
    const double rounded = std::clamp(std::ceil(value), 0.0, 9999.0);
    return PdfDuration{static_cast<int>(rounded), start};
}

// Strips what surrounds the name in a row. A found duration marks where the name ends; otherwise
// the trailing weeks and days patterns look for a looser one with no weekday after it. May return
// an empty string, which the parser takes as a sign to use a wrapped name.
QString cleanProgrammeDescription(const QString &text) {
    static const QRegularExpression trailingWeeks =
        textParserPattern(R"(\s+\d+(?:\.\d+)?\s*(?:w(?:eeks?)?|wk?s?)\s*(?:\d+\s*d(?:ays?)?)?\s*$)");
    static const QRegularExpression trailingDays = textParserPattern(R"(\s+\d+(?:\.\d+)?\s*d(?:ays?)?\s*$)");
    static const QRegularExpression outline = textParserPattern(R"(^\s*\d+(?:\.\d+)*(?:\s*[-–:]\s*|\s+))", false);
    static const QRegularExpression code = textParserPattern(R"(^\s*[A-Z]\d+\s*[-–:]?\s*)", false);
    QString name;
    if (const auto duration = programmeDurationInfo(text)) {
        name = text.left(duration->start);
    } else {
        // The percentage goes first because both trailing patterns are tied to the end of the
        // text: in "Brickwork 3 wks 40%" the weeks are reachable only once "40%" is off.
        name = cutAtPercentage(text);
        name = removeFirst(name, trailingWeeks);
        name = removeFirst(name, trailingDays);
    }
    // Needed after the duration branch, where "Brickwork 45% 10 days Mon" has so far been cut only
    // to "Brickwork 45%".
    name = cutAtPercentage(name);
    // Outline number before activity code, since both are tied to the start: "1.2 A10 - Brickwork"
    // becomes "A10 - Brickwork", then "Brickwork". A name such as "1st floor slab" keeps its
    // digit, because neither a blank nor a separator follows it.
    name = removeFirst(name, outline);
    name = removeFirst(name, code);
    return name.simplified();
}

// Applied both to undated lines that might be a wrapped name and to the cleaned name of a dated
// row. Title block words are refused at the start of the text, as in "Page 2 of 5"; headings only
// when they are the entire text.
bool looksLikeActivityName(const QString &text) {
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression titleBlock = textParserPattern(
        R"(^(?:issued|issue date|date issued|revision|rev(?:ision)?\.?|prepared|printed|page)(?:\b|[\s:.-]))");
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 3 || trimmed.size() > 180 || !letter.match(trimmed).hasMatch()) {
        return false;
    }
    if (titleBlock.match(trimmed).hasMatch()) {
        return false;
    }
    return !headingWords().contains(trimmed.toLower());
}

// The whole name must match, so "Facade works level 2" remains a task.
bool looksLikeSummaryRow(const QString &text) { return summaryRowNames().contains(normaliseProgrammeName(text)); }

QString inferProgrammeTrade(const QString &name, bool isMilestone, const std::optional<QString> &section) {
    if (isMilestone) {
        return QStringLiteral("Milestone");
    }
    // The section's words count as well as the name's, and table order alone decides between them:
    // an otherwise unmatched row under "Key procurement" becomes Procurement.
    QString haystack = (name + QLatin1Char(' ') + section.value_or(QString())).toLower();
    haystack.replace(QLatin1Char('&'), QStringLiteral("and"));
    for (const TradeWords &row : tradeTable()) {
        if (containsAnyWord(haystack, row.words)) {
            return row.trade;
        }
    }
    return QStringLiteral("Preliminaries");
}

// Reads the references after the first predecessor label. "Pred: 12FS+3d, 14SS" gives 12 as
// finish_start with lag 3 and 14 as start_start with lag 0. Numbers are outline numbers as
// printed, not task ids; the parser translates them later.
QList<PdfDependencyReference> programmeDependencyReferences(const QString &line) {
    static const QRegularExpression label =
        textParserPattern(R"(\b(?:pred(?:ecessor)?s?|depends\s+on|dependenc(?:y|ies))\s*[:=\-]\s*)");
    static const QRegularExpression reference =
        textParserPattern(R"(\b(\d+(?:\.\d+)*)(FS|SS|FF|SF)?(?:\s*([+-])\s*(\d+)\s*d)?\b)");
    QList<PdfDependencyReference> references;
    const QRegularExpressionMatch found = label.match(line);
    if (!found.hasMatch()) {
        return references;
    }
    QString rest = line.mid(found.capturedEnd());
    if (const int percent = rest.indexOf(QLatin1Char('%')); percent >= 0) {
        rest.truncate(percent);
    }
    auto it = reference.globalMatch(rest);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A lag needs both a sign and a "d" to be captured; without them it is 0.
        int lag = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
        if (m.captured(3) == QLatin1String("-")) {
            lag = -lag;
        }
        // The pattern ignores case but dependencyType does not, hence the upper-casing. A bare
        // number means finish to start.
        const QString code = m.captured(2).isEmpty() ? QStringLiteral("FS") : m.captured(2).toUpper();
        const PdfDependencyReference next{m.captured(1), dependencyType(code), lag};
        if (!references.contains(next)) {
            references << next;
        }
    }
    return references;
}

} // namespace detail

// Returns the tasks in the order of the text, or an empty list when no line qualifies. Lines that
// cannot be read as a row are skipped without an error.
QList<ProgrammeTask> parseExtractedText(const QString &text, const QString &projectId) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    static const QRegularExpression outlineNumber(QStringLiteral(R"(^\s*(\d+(?:\.\d+)*)\s+)"));
    QString cleaned = text;
    cleaned.remove(QChar(0));

    QList<ProgrammeTask> tasks;
    QHash<QString, QString> outlineIds;                                 // outline number -> task id
    QHash<QString, QList<detail::PdfDependencyReference>> referencesOf; // task id -> references
    std::optional<QString> section;
    // Outlives undated lines that do not look like a name and dated lines that are skipped; a
    // newer candidate replaces it, and a task or section row clears it so that it cannot name a
    // later row.
    std::optional<QString> pendingName;

    for (const QString &raw : cleaned.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString line = raw.simplified();
        if (line.isEmpty()) {
            continue;
        }
        QList<QRegularExpressionMatch> dates;
        auto it = detail::programmeDatePattern().globalMatch(line);
        while (it.hasNext()) {
            dates << it.next();
        }
        if (dates.isEmpty()) {
            // A name wrapped onto its own line above the dated row.
            if (detail::looksLikeActivityName(line)) {
                pendingName = line;
            }
            continue;
        }
        QList<QDate> valid;
        for (const QRegularExpressionMatch &match : dates) {
            if (const auto date = detail::parseProgrammeDate(match.captured(0))) {
                valid << *date;
            }
        }
        if (valid.isEmpty()) {
            continue;
        }
        // Cut at the first text shaped like a date, even if that date proves invalid, so no part
        // of it ends up in the name.
        const QString prefix = line.left(dates.first().capturedStart());
        const std::optional<detail::PdfDuration> duration = detail::programmeDurationInfo(prefix);
        if (valid.size() < 2 && !duration) {
            continue;
        }
        QString name = detail::cleanProgrammeDescription(prefix);
        // The wrapped name is used only when the row has none of its own.
        if (name.isEmpty() && pendingName) {
            name = detail::cleanProgrammeDescription(*pendingName);
        }
        if (!detail::looksLikeActivityName(name)) {
            continue;
        }
        // The first two valid dates are start and finish; later ones on the line are ignored. With
        // a single date the duration is certain to be set, by the test above. One day is taken off
        // because the start day counts: 5 days passes 4, while 0 and 1 both pass 0.
        const QDate start = valid.first();
        QDate end =
            valid.size() >= 2 ? valid.at(1) : addProgrammeCalendarDays(start, std::clamp(duration->days - 1, 0, 9999));
        // Only a dated heading gets this far and opens a section; an undated one is merely held as
        // a pending name. No task is made and no outline number recorded, so a reference to a
        // heading's number from this row resolves to nothing.
        if (detail::looksLikeSummaryRow(name)) {
            section = name;
            pendingName.reset();
            continue;
        }
        const bool evidence = hasDurationEvidence(line, dates, valid.size(), duration.has_value());
        // Dates in reverse order collapse to the start day. This comes before the milestone test,
        // which therefore sees such a row as a one-day one.
        if (end < start) {
            end = start;
        }
        // A one-day "Survey" with "1 day" printed is a task, without it a milestone; "Practical
        // completion" is a milestone either way.
        const bool milestone =
            end == start && (!evidence || anchorNames().contains(detail::normaliseProgrammeName(name)));

        ProgrammeTask task;
        // Numbered before repeats are dropped, so the returned ids can have gaps, as can
        // sectionOrder, which runs on through the whole import without restarting at each section.
        task.id = QStringLiteral("pdf-import-%1").arg(tasks.size() + 1);
        task.projectId = projectId;
        task.taskName = name;
        task.taskType = milestone ? QStringLiteral("milestone") : QStringLiteral("task");
        task.progressPercentage = 0;
        task.status = QStringLiteral("not_started");
        task.summarySection = section.value_or(QStringLiteral("Imported programme"));
        task.sectionOrder = static_cast<int>(tasks.size());
        task.trade = detail::inferProgrammeTrade(name, milestone, section);
        task.startDate = start;
        task.baselineStartDate = start;
        task.endDate = end;
        task.baselineEndDate = end;
        task.isCritical = false;
        task.notes = QStringLiteral("Imported from programme PDF");

        // When an outline number occurs twice, the later row replaces the earlier one as its
        // target.
        if (const QRegularExpressionMatch outline = outlineNumber.match(prefix); outline.hasMatch()) {
            outlineIds.insert(outline.captured(1), task.id);
        }
        // Reads the whole line, not just the prefix, since the predecessor column may stand after
        // the dates.
        const auto references = detail::programmeDependencyReferences(line);
        if (!references.isEmpty()) {
            referencesOf.insert(task.id, references);
        }
        tasks << task;
        pendingName.reset();
    }

    // A repeated row (same name, ignoring case, and same dates) is dropped; a link to it leads to the
    // row kept in its place, so no link is left pointing at a task that is not there.
    QList<ProgrammeTask> kept;
    QHash<QString, QString> keptIdOf; // key -> id of the first task with it
    QHash<QString, QString> sameAs;   // id of a dropped repeat -> id kept for it
    for (const ProgrammeTask &task : std::as_const(tasks)) {
        // The section is not part of the key, so rows with equal names and dates under two
        // sections count as one. Both dates can be dereferenced because the loop above sets them
        // on each task.
        const QString key = task.taskName.toLower() + QLatin1Char('|') + task.startDate->toString(Qt::ISODate) +
                            QLatin1Char('|') + task.endDate->toString(Qt::ISODate);
        if (const auto first = keptIdOf.constFind(key); first != keptIdOf.cend()) {
            sameAs.insert(task.id, *first);
            continue;
        }
        keptIdOf.insert(key, task.id);
        kept << task;
    }
    for (ProgrammeTask &task : kept) {
        const auto references = referencesOf.value(task.id);
        QList<ProgrammeTaskDependency> links;
        for (const detail::PdfDependencyReference &reference : references) {
            QString predecessor = outlineIds.value(reference.reference);
            // One lookup is enough: the ids stored in sameAs belong to kept tasks, so there is no
            // chain to follow. An id that was not dropped maps to itself.
            predecessor = sameAs.value(predecessor, predecessor);
            // Empty means the number matched no task row. A task can meet its own id by naming its
            // own number or that of a repeat dropped in its favour, and a link to itself is left
            // out.
            if (predecessor.isEmpty() || predecessor == task.id) {
                continue;
            }
            ProgrammeTaskDependency link;
            link.predecessorId = predecessor;
            link.type = reference.type;
            link.lagDays = reference.lagDays;
            links << link;
        }
        if (!links.isEmpty()) {
            task = withDependencies(task, links);
        }
    }
    return kept;
}

} // namespace pellorin::planner
