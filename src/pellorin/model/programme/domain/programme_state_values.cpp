/*
 * Reads single values of a stored programme state under several differing rules, and builds a task
 * row from them. The methods of ProgrammeStateValue work on one JSON value held unchanged, so they
 * can be called in any order; what a rule can't read comes back as an empty optional, or as the
 * fallback where the method takes one. taskFromState picks a rule for each field of a row, fills
 * the gaps with defaults and gives no task without an id, start and end. Swapping one rule for
 * another changes what is accepted: 40.5 is a wholeNumber but not an exactWholeNumber.
 */
#include "model/programme/domain/programme_state_values.h"

#include "core/errors/app_error.h"
#include "core/theme/gantt_palette.h"
#include "core/values/calendar.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "model/programme/domain/programme_display_text.h"
#include "model/programme/domain/programme_state_document.h"

#include <cmath>

namespace pellorin {

namespace {

// Digits of the text from `from`, or -1 when one is not a digit.
int psvDigits(QStringView text, qsizetype from, qsizetype count) {
    // The caller must keep from + count within the text, as the loop does no bounds check. Just
    // the ASCII digits count, so digits of other scripts give -1 too.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return -1;
        }
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

// "#" and the low 24 bits as six upper-case hexadecimal digits.
QString psvColourText(qint64 colour) {
    // The mask drops an alpha byte and the padding keeps six digits: 0xFF3366CC gives "#3366CC"
    // and 255 gives "#0000FF". A negative number wraps to unsigned first, so -1 gives "#FFFFFF".
    return QLatin1Char('#') +
           QString::number(quint64(colour) & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

} // namespace

std::optional<QString> ProgrammeStateValue::text() const { return rows::textForm(m_stored); }

std::optional<QString> ProgrammeStateValue::trimmedText() const { return trimmedJsonText(m_stored); }

std::optional<QString> ProgrammeStateValue::writtenText() const {
    return m_stored.isString() ? std::optional<QString>(m_stored.toString()) : std::nullopt;
}

// Flags, lists and maps give none here, whereas text() would put them into words or JSON.
std::optional<QString> ProgrammeStateValue::scalarText() const {
    if (m_stored.isString() || m_stored.isDouble()) {
        return jsonScalarText(m_stored);
    }
    return std::nullopt;
}

QString ProgrammeStateValue::displayText(const QString &fallback) const {
    return programmeDisplayText(m_stored, fallback);
}

std::optional<qint64> ProgrammeStateValue::wholeNumber() const { return rows::tolerantIntOrNull(m_stored); }

// Fractions are cut toward zero for numbers but refused in text: 3.9 gives 3 and -2.7 gives -2,
// while the text "3.9" gives none because toInt reads the whole text or fails.
std::optional<int> ProgrammeStateValue::truncatedWholeNumber() const {
    if (m_stored.isDouble()) {
        return static_cast<int>(m_stored.toDouble());
    }
    if (m_stored.isString()) {
        bool ok = false;
        const int parsed = m_stored.toString().trimmed().toInt(&ok);
        if (ok) {
            return parsed;
        }
    }
    return std::nullopt;
}

std::optional<int> ProgrammeStateValue::exactWholeNumber() const {
    // The planner stores the override as a number; older documents hold it as text.
    if (m_stored.isDouble()) {
        const double number = m_stored.toDouble();
        // The limit of 1e9 lies inside the range of int, so the cast below can't overflow; a
        // larger number counts as no override.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) <= 1e9) {
            return int(number);
        }
        return std::nullopt;
    }
    bool whole = false;
    // A value without a text form becomes empty text, which toInt refuses, so it ends as none. The
    // text "40" gives 40, but "40.0" gives none although the number 40.0 is accepted above.
    const int parsed = rows::textForm(m_stored).value_or(QString()).toInt(&whole);
    return whole ? std::optional<int>(parsed) : std::nullopt;
}

std::optional<double> ProgrammeStateValue::number() const {
    return m_stored.isDouble() ? std::optional<double>(m_stored.toDouble()) : std::nullopt;
}

// An unreadable colour stays none here, so the caller can choose its own;
// programmestate::hexColour puts in the chart accent instead.
std::optional<QString> ProgrammeStateValue::colourText() const {
    const std::optional<qint64> colour = wholeNumber();
    return colour ? std::optional<QString>(psvColourText(*colour)) : std::nullopt;
}

std::optional<QDate> ProgrammeStateValue::day() const {
    if (isAbsent()) {
        return std::nullopt;
    }
    return parseDateOnly(jsonValueText(m_stored));
}

ProgrammeDateReadFrom ProgrammeStateValue::dayReadFrom() const {
    // The check on day() comes first so that a moment is not handed out for a value whose day
    // can't be read.
    if (!day()) {
        return std::nullopt;
    }
    return programmeDateReadFrom(jsonValueText(m_stored));
}

// Differs from day() when a zone moves the date: "2024-03-01T23:30:00-02:00" gives 1 March here,
// the day as written, but 2 March by day(), the day in UTC.
std::optional<QDate> ProgrammeStateValue::writtenDay() const {
    const QString text = m_stored.isString() ? m_stored.toString().trimmed() : QString();
    // Values that are not strings became empty text above, so this length test turns them away as
    // well.
    if (text.size() < 10) {
        return std::nullopt;
    }
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    // The first ten characters may form a date while the rest is nonsense, so the whole text must
    // pass parseDateOnly too.
    if (!day.isValid() || !parseDateOnly(text)) {
        return std::nullopt;
    }
    return day;
}

std::optional<QDate> ProgrammeStateValue::plannerDay() const {
    if (!m_stored.isString()) {
        return std::nullopt;
    }
    const QString text = m_stored.toString();
    // Serves as a pattern: a "d" stands for one digit and other characters must match exactly. The
    // first ten places cover a plain date, so one pattern checks both lengths.
    static const QString plainShape = QStringLiteral("dddd-dd-ddTdd:dd:dd.ddd");
    if (text.size() == 10 || text.size() == plainShape.size()) {
        bool shaped = true;
        for (qsizetype i = 0; i < text.size() && shaped; ++i) {
            shaped = plainShape[i] == u'd' ? (text[i] >= u'0' && text[i] <= u'9') : text[i] == plainShape[i];
        }
        // For a ten-character text the length test short-circuits, which keeps psvDigits from
        // reading past the end. A non-digit gives -1 and would pass these comparisons, so the
        // result counts only together with `shaped`.
        const bool timeValid = text.size() == 10 || (psvDigits(text, 11, 2) < 24 && psvDigits(text, 14, 2) < 60 &&
                                                     psvDigits(text, 17, 2) < 60);
        if (shaped && timeValid) {
            const QDate date(psvDigits(text, 0, 4), psvDigits(text, 5, 2), psvDigits(text, 8, 2));
            // Text of the right shape with an impossible day, such as "2024-02-30", ends here as
            // none and is not passed on to Instant::parse. A time out of range, such as hour 24,
            // does go on to it.
            return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        }
    }
    const std::optional<Instant> instant = Instant::parse(text);
    return instant ? std::optional<QDate>(instant->calendarDate()) : std::nullopt;
}

namespace programmestate {

QString hexColour(const ProgrammeStateValue &value) {
    return psvColourText(value.wholeNumber().value_or(qint64(ganttpalette::accent)));
}

std::optional<ProgrammeTask> taskFromState(const Project &project, const ProgrammeStateRow &row) {
    const ProgrammeStateValue critical = row.critical();
    // Checked before the id and dates, so a wrong "critical" throws even for a row that would
    // otherwise be left out.
    if (!critical.isFlagOrAbsent()) {
        throw RowTypeError(QStringLiteral("critical is not a boolean"));
    }
    const std::optional<qint64> id = row.id().wholeNumber();
    const std::optional<QDate> start = row.startDate().day();
    const std::optional<QDate> end = row.endDate().day();
    if (!id || !start || !end) {
        return std::nullopt;
    }
    ProgrammeTask task;
    task.id = QString::number(*id);
    task.projectId = project.id;
    task.workspaceId = project.workspaceId;
    task.startDate = start;
    task.endDate = end;
    QString type = row.type().trimmedText().value_or(QStringLiteral("task")).toLower();
    // The type was trimmed and lowered first, so " Summary " also becomes "section". Types other
    // than "summary" pass through in lower case, unknown ones included.
    task.taskType = type == QLatin1String("summary") ? QStringLiteral("section") : type;
    task.taskName = row.name().trimmedText().value_or(QStringLiteral("Programme item"));
    // The override is read with rounding here, so 40.5 gives 41, where exactWholeNumber would find
    // no override.
    const std::optional<qint64> planned = row.plannedOverride().wholeNumber();
    task.plannedProgressPercentage = planned ? std::optional<int>(int(*planned)) : std::nullopt;
    task.summarySection = row.sectionName().trimmedText().value_or(QString());
    // Without a readable order the id takes its place: a row with id 12 gets section order 12.
    task.sectionOrder = int(row.order().wholeNumber().value_or(*id));
    task.trade = row.trade().trimmedText().value_or(QStringLiteral("Not set"));
    task.barColor = hexColour(row.color());
    task.barPattern = row.pattern().trimmedText().value_or(QStringLiteral("solid"));
    // A missing or unreadable baseline takes the current date, so that end of the row shows no
    // difference from its baseline.
    task.baselineStartDate = row.baselineStartDate().day().value_or(*start);
    task.baselineEndDate = row.baselineEndDate().day().value_or(*end);
    task.progressPercentage = int(row.actual().wholeNumber().value_or(0));
    task.isCritical = critical.isTrue();
    // The percentage is not clamped: 130 stays 130 and is complete, 1 to 99 is in progress, and 0
    // or less is not started.
    task.status = task.progressPercentage >= 100 ? QStringLiteral("complete")
                  : task.progressPercentage < 1  ? QStringLiteral("not_started")
                                                 : QStringLiteral("in_progress");
    return task;
}

} // namespace programmestate

} // namespace pellorin
