/*
 * Joins number and noun with one space, the singular only for 1.
 */
#include "core/values/count_text.h"

namespace pellorin {

QString countText(qint64 count, const QString &singular, const QString &plural) {
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

} // namespace pellorin
