/*
 * Turns JSON values into optional times and back into column values; an absent or invalid date is
 * written as JSON null, not as an empty text.
 */
#include "model/preconstruction/domain/preconstruction_rows.h"

#include "core/values/calendar.h"
#include "core/values/instant.h"
#include "core/values/row_reader.h"

namespace pellorin::precon {

std::optional<QDateTime> dateTime(const QJsonValue &value) { return rows::lenientDateTime(value); }

QJsonValue utcOrNull(const std::optional<QDateTime> &time) {
    if (!time || !time->isValid()) {
        return QJsonValue::Null;
    }
    return formatUtcIso(*time);
}

QJsonValue dateOnlyOrNull(const std::optional<QDate> &date) {
    if (!date || !date->isValid()) {
        return QJsonValue::Null;
    }
    return dateOnlyText(*date);
}

QJsonValue dateOnlyOrNull(const std::optional<QDateTime> &time) {
    if (!time || !time->isValid()) {
        return QJsonValue::Null;
    }
    // Uses the value's own zone: 00:30 on 2 June at UTC+1 stays 2 June, where converting to UTC
    // first would store 1 June.
    return dateOnlyText(time->date());
}

bool sameCalendarDay(const QDateTime &a, const QDateTime &b) { return a.date() == b.date(); }

} // namespace pellorin::precon
