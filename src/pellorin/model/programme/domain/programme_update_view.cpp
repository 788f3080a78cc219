/*
 * Turns programme rows into the figures and texts shown to a user: rows grouped into sections,
 * mean planned and actual progress, status and variance wording, and date ranges with a
 * working-day count. The functions keep no state between calls, so they can be called in any
 * order. Current progress is read in one place, so an entry in the caller's map overrides the
 * stored actual both in the count of finished rows and in the actual mean. The variance text
 * reuses the percentage text, and the date range ends with the duration label.
 */
#include "model/programme/domain/programme_update_view.h"

#include "core/values/en_gb_format.h"

#include <algorithm>
#include <cmath>

namespace pellorin::site {

QList<MobileProgrammeSection> mobileProgrammeSections(const QList<MobileProgrammeTask> &rows) {
    QList<MobileProgrammeSection> sections;
    // Holds positions rather than pointers, because appending a section may reallocate the list
    // and move the earlier ones.
    QHash<QString, qsizetype> indexOf;
    for (const MobileProgrammeTask &row : rows) {
        const QString key = row.sectionKey();
        auto found = indexOf.constFind(key);
        if (found == indexOf.cend()) {
            const QString name = row.sectionName.value_or(QString()).trimmed();
            sections.append({key, name.isEmpty() ? QStringLiteral("Programme works") : name, {}});
            found = indexOf.insert(key, sections.size() - 1);
        }
        sections[*found].rows.append(row);
    }
    return sections;
}

double currentProgrammeProgress(const MobileProgrammeTask &row, const QHash<QString, double> &progress) {
    return progress.value(row.id, double(row.actual));
}

int completeProgrammeRows(const QList<MobileProgrammeTask> &rows, const QHash<QString, double> &progress) {
    return int(std::count_if(rows.cbegin(), rows.cend(), [&progress](const MobileProgrammeTask &row) {
        // Compares the unrounded value: 99.96 is not counted, although programmePercentageText
        // writes it as "100%".
        return currentProgrammeProgress(row, progress) >= 100;
    }));
}

QString programmeStatusLabel(ProgrammeProgressBand band, double actual) {
    // Tested before the band, so a finished row reads "Complete" even when the band says it is
    // behind.
    if (actual >= 100) {
        return QStringLiteral("Complete");
    }
    if (band == ProgrammeProgressBand::onOrAhead) {
        return actual > 0 ? QStringLiteral("In Progress") : QStringLiteral("Not Started");
    }
    return QStringLiteral("Behind Plan");
}

double plannedProgrammeTotal(const QList<MobileProgrammeTask> &rows) {
    if (rows.isEmpty()) {
        return 0;
    }
    double sum = 0;
    for (const MobileProgrammeTask &row : rows) {
        sum += row.plannedProgress;
    }
    // Every row weighs the same whatever its length: a one-day row at 20 and a long one at 80 give
    // 50.
    return sum / double(rows.size());
}

double actualProgrammeTotal(const QList<MobileProgrammeTask> &rows, const QHash<QString, double> &progress) {
    if (rows.isEmpty()) {
        return 0;
    }
    double sum = 0;
    for (const MobileProgrammeTask &row : rows) {
        sum += currentProgrammeProgress(row, progress);
    }
    return sum / double(rows.size());
}

int roundHalfAway(double value) { return int(std::round(value)); }

QString programmePercentageText(double value) {
    const int whole = roundHalfAway(value);
    // 12.04 lies within 0.05 of 12 and gives "12%"; 12.5 gives "12.5%". Without this test 99.97
    // would be written "100.0%".
    if (std::abs(value - double(whole)) < 0.05) {
        return QString::number(whole) + QLatin1Char('%');
    }
    return QString::number(value, 'f', 1) + QLatin1Char('%');
}

QString programmeVarianceText(double planned, double actual) {
    const double difference = actual - planned;
    const double size = std::abs(difference);
    // Absorbs floating-point residue from the two means, which would otherwise show as a signed
    // sliver.
    if (size < 0.000000001) {
        return QStringLiteral("0%");
    }
    const QString sign = difference >= 0 ? QStringLiteral("+") : QString(QChar(0x2212));
    return sign + (size < 0.1 ? QStringLiteral("<0.1%") : programmePercentageText(size));
}

int snapProgressToFive(double value) {
    // Clamping first also keeps the rounded quotient small enough for int. 62.4 / 5 is 12.48,
    // which rounds to 12 and gives 60; 62.5 / 5 is 12.5, which rounds to 13 and gives 65.
    const double clamped = std::clamp(value, 0.0, 100.0);
    return std::clamp(roundHalfAway(clamped / 5.0) * 5, 0, 100);
}

QString mobileShortDate(const QDate &date) { return formatDatePattern(date, u"dd MMM yy"); }
QString mobileLongDate(const QDate &date) { return formatDatePattern(date, u"dd MMM yyyy"); }

QString programmeDurationLabel(const QDate &start, const QDate &finish, const MobileProgrammeTask &row) {
    QList<ProgrammeDateRange> ranges;
    for (const ProgrammeTaskSegment &segment : row.segments) {
        ranges.append({segment.startDate, segment.endDate});
    }
    const int days = programmeWorkingDuration(row.calendar.workingDayTest(), start, finish, ranges);
    return QString::number(days) + (days == 1 ? QStringLiteral(" working day") : QStringLiteral(" working days"));
}

QString programmeDateRange(const MobileProgrammeTask &row) {
    // With this case gone, a missing start means the end is set, so the dereference in the next
    // branch is valid.
    if (!row.startDate && !row.endDate) {
        return QStringLiteral("No programme dates recorded");
    }
    if (!row.startDate) {
        return QStringLiteral("Finishes ") + mobileLongDate(*row.endDate);
    }
    if (!row.endDate) {
        return QStringLiteral("Starts ") + mobileLongDate(*row.startDate);
    }
    const QDate start = *row.startDate;
    const QDate finish = *row.endDate;
    const QString duration = QStringLiteral(" \u00b7 ") + programmeDurationLabel(start, finish, row);
    if (start == finish) {
        return mobileLongDate(start) + duration;
    }
    // The start drops the parts it shares with the finish. The year is compared too, since March
    // 2026 and March 2027 have the same month number.
    if (start.year() == finish.year() && start.month() == finish.month()) {
        return formatDatePattern(start, u"dd") + QChar(0x2013) + mobileLongDate(finish) + duration;
    }
    if (start.year() == finish.year()) {
        return formatDatePattern(start, u"dd MMM") + QStringLiteral(" \u2013 ") + mobileLongDate(finish) + duration;
    }
    return mobileLongDate(start) + QStringLiteral(" \u2013 ") + mobileLongDate(finish) + duration;
}

} // namespace pellorin::site
