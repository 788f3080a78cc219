/*
 * Moves the dates of a saved programme, reads typed money amounts and gives the purchase-order
 * label used for searching. A programme is parsed, its task dates are rewritten through
 * shiftedDateText and the document is turned back into text. The functions share no state beyond
 * the constant date format.
 */
#include "features/master_programme/domain/master_programme_links.h"

#include "core/errors/app_error.h"
#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/programme_state_document.h"

#include <QDateTime>
#include <QRegularExpression>

namespace pellorin::master_programme {

namespace {

const QString millisecondsForm = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// A date-time text moved by calendar days in its own form; none for a value that is no such text.
std::optional<QString> shiftedDateText(const std::optional<QString> &text, int days) {
    if (!text) {
        return std::nullopt;
    }
    const QDateTime parsed = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    // Noon stays noon even if the clocks change between the old and the new day.
    if (parsed.timeSpec() == Qt::LocalTime) {
        // Calendar days in local time keep the clock time across a clock change.
        return parsed.addDays(days).toString(millisecondsForm);
    }
    // An offset is folded into UTC before the move: 2025-01-06T08:00:00+02:00 moved by one day
    // becomes 2025-01-07T06:00:00.000Z.
    const QDateTime utc = parsed.toUTC().addDays(days);
    return utc.toString(millisecondsForm) + QLatin1Char('Z');
}

} // namespace

QString shiftProgrammeStateJson(const QString &stateJson, int days) {
    const ProgrammeStateParse parsed = parseProgrammeStateText(stateJson);
    if (parsed.jsonError) {
        throw AppError(QStringLiteral("The saved programme could not be read: ") + *parsed.jsonError);
    }
    if (!parsed.document) {
        return stateJson;
    }
    ProgrammeStateDocument document = *parsed.document;
    document.rewriteTaskDates(
        [days](const ProgrammeStateValue &date) { return shiftedDateText(date.writtenText(), days); });
    return document.text();
}

std::optional<double> parseAuthorisedValue(const QString &text) {
    static const QRegularExpression notNumeric(QStringLiteral("[^0-9.\\-]"));
    // Currency signs, letters and spaces are dropped, so "GBP 12,500.50" is read as 12500.50.
    // Minus signs and points survive, which lets a negative amount or a text such as 1.2.3 be
    // refused below.
    QString cleaned = text;
    cleaned.remove(QLatin1Char(','));
    cleaned.remove(notNumeric);
    bool ok = false;
    const double value = cleaned.trimmed().toDouble(&ok);
    if (!ok || !(value > 0)) {
        return std::nullopt;
    }
    return value;
}

QString poStatusSearchLabel(const std::optional<QString> &stored) {
    return purchaseOrderStatusLabel(purchaseOrderStatusFromStored(stored));
}

} // namespace pellorin::master_programme
