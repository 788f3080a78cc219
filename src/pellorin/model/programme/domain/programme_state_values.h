#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QJsonValue>
#include <QString>

#include <optional>

// How screens outside the planner read the values of a saved programme state document. The planner
// writes them loosely (numbers as text, colours with an alpha byte) and others write them looser
// still, so every reading here is forgiving; the rows built from them are shown and printed, never
// saved. The screens have never agreed on one reading of a value: each reading below is the rule
// some of them have always used, named, so that each keeps its own (the tests hold every reading to
// a table of loosely written values).
namespace pellorin {

class ProgrammeStateRow;

// One value of the document as stored: missing when its key is not there.
class ProgrammeStateValue {
public:
    ProgrammeStateValue() = default;
    explicit ProgrammeStateValue(QJsonValue stored) : m_stored(std::move(stored)) { }

    // Missing: the key is not there. Absent: missing or null.
    bool isMissing() const { return m_stored.isUndefined(); }
    bool isAbsent() const { return m_stored.isUndefined() || m_stored.isNull(); }
    // This value, or `other` when this one is missing (or absent): how a reader falls back to the
    // key an older copy used.
    ProgrammeStateValue orIfMissing(const ProgrammeStateValue &other) const { return isMissing() ? other : *this; }
    ProgrammeStateValue orIfAbsent(const ProgrammeStateValue &other) const { return isAbsent() ? other : *this; }

    // Texts.
    // Any value's text (jsonValueText: a number as written, true and false as words, a list or map
    // as its compact JSON); none when absent.
    std::optional<QString> text() const;
    // That text trimmed; none when absent or blank.
    std::optional<QString> trimmedText() const;
    // A string as written; none for any other value.
    std::optional<QString> writtenText() const;
    // A string, or a number's text; none for any other value.
    std::optional<QString> scalarText() const;
    // One clean line of a name (programmeDisplayText): plain text with white space runs made one
    // space, a map's name key, text that is itself such a map; `fallback` for anything else.
    QString displayText(const QString &fallback = {}) const;

    // Numbers.
    // A whole number: a number rounded half away from zero, or text of a whole decimal or "0x"
    // hexadecimal number (rows::tolerantIntOrNull); none for anything else.
    std::optional<qint64> wholeNumber() const;
    // A number with its fraction dropped, or text of a whole decimal number (trimmed); none for
    // anything else.
    std::optional<int> truncatedWholeNumber() const;
    // A planned-progress override: a number without a fraction, or text of a whole decimal number;
    // none for a fraction (40.5), empty text or anything else, which override nothing.
    std::optional<int> exactWholeNumber() const;
    // A number as stored; none for any other value, text of a number included.
    std::optional<double> number() const;
    // "#" and the low 24 bits of the whole number as six upper-case hexadecimal digits; none without
    // a whole number.
    std::optional<QString> colourText() const;

    // Days.
    // The calendar day of a date or date-time text, a number read as its text (parseDateOnly: the
    // UTC day of a text with a zone, the day written of one without); none when absent or
    // unreadable.
    std::optional<QDate> day() const;
    // The moment that text names beyond its day (programmeDateReadFrom), kept with the day so a
    // copy writes the date in the same form; none when day() gives none.
    ProgrammeDateReadFrom dayReadFrom() const;
    // The day written in the first ten characters of a string (trimmed) that parseDateOnly also
    // reads, whatever time or zone follows; none for any other value.
    std::optional<QDate> writtenDay() const;
    // The day of a string as the planner writes it ("yyyy-MM-dd", with "Thh:mm:ss.zzz" or not)
    // read directly; any other string by Instant::parse, as its calendar day; none for any other
    // value.
    std::optional<QDate> plannerDay() const;

    // Flags.
    bool isTrue() const { return m_stored.isBool() && m_stored.toBool(); }
    // A flag, null or missing: what a row the planner wrote holds.
    bool isFlagOrAbsent() const { return m_stored.isBool() || isAbsent(); }

    const QJsonValue &stored() const { return m_stored; }

private:
    QJsonValue m_stored = QJsonValue(QJsonValue::Undefined);
};

namespace programmestate {

// "#" and the low 24 bits as six upper-case hexadecimal digits; the programme chart's accent when
// unreadable.
QString hexColour(const ProgrammeStateValue &value);

// One task row, without its plan's working calendar, segments or links, and with the summary
// section its "sectionName" gives; none without a readable id, start or end. Throws RowTypeError for
// a "critical" that is neither a boolean nor null.
std::optional<ProgrammeTask> taskFromState(const Project &project, const ProgrammeStateRow &row);

} // namespace programmestate

} // namespace pellorin
