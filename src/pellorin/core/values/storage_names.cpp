/*
 * Reduces a file name to storage characters, so "Site plan (v2).pdf" becomes "Site-plan-v2-.pdf".
 */
#include "core/values/storage_names.h"

#include <QRegularExpression>

namespace pellorin {

QString safeStorageFileName(const QString &fileName, const QString &fallback) {
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression hyphens(QStringLiteral("-+"));
    QString safe = fileName.trimmed().replace(others, QStringLiteral("-")).replace(hyphens, QStringLiteral("-"));
    // Runs are already folded, so one removal at each end is enough.
    if (safe.startsWith(u'-')) {
        safe.remove(0, 1);
    }
    if (safe.endsWith(u'-')) {
        safe.chop(1);
    }
    return safe.isEmpty() ? fallback : safe;
}

} // namespace pellorin
