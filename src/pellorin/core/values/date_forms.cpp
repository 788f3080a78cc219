/*
 * Ties each written date form to one pattern and leaves the writing to formatDatePattern, which
 * returns an empty text for an invalid date.
 */
#include "core/values/date_forms.h"

#include "core/values/en_gb_format.h"

namespace pellorin {

QString formatDateShortNumeric(const QDate &date) { return formatDatePattern(date, u"dd/MM/yy"); }

QString formatDateNumericFull(const QDate &date) { return formatDatePattern(date, u"dd/MM/yyyy"); }

QString formatDateDottedShort(const QDate &date) { return formatDatePattern(date, u"dd.MM.yy"); }

QString formatDateDotted(const QDate &date) { return formatDatePattern(date, u"dd.MM.yyyy"); }

QString formatDateMedium(const QDate &date) { return formatDatePattern(date, u"d MMM yyyy"); }

QString formatDateMediumPadded(const QDate &date) { return formatDatePattern(date, u"dd MMM yyyy"); }

QString formatDateIso(const QDate &date) { return formatDatePattern(date, u"yyyy-MM-dd"); }

QString dateTextOr(const std::optional<QDate> &date, QString (*form)(const QDate &), const QString &missing) {
    // Presence is tested before the date is read. An invalid date takes `missing` too, since the
    // forms above would leave it blank.
    return date && date->isValid() ? form(*date) : missing;
}

} // namespace pellorin
