/*
 * Reads the backend's storage report into a StorageUsage and turns byte counts into what a usage
 * bar shows. fromJson does the reading and stands apart from the three pure helpers below it.
 * formatSize writes a size as text, while fillRatio gives a ratio that levelOf can grade.
 */
#include "features/admin/domain/storage_usage.h"

#include "core/values/instant.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace pellorin::admin {

namespace {

// Rounds to two decimals, then strips the zeros and a bare point: 1.50 gives "1.5" and 2.00 gives
// "2". The fixed two decimals guarantee a point, which stops the stripping, so 100.00 becomes
// "100" and not "1".
QString quotient(double value) {
    QString text = QString::number(std::round(value * 100) / 100, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

} // namespace

StorageUsage StorageUsage::fromJson(const QJsonObject &map) {
    StorageUsage usage;
    usage.storedBytes = jsonWhole(map.value(QLatin1String("stored_bytes")), 0, Fraction::truncated, NumberText::finite);
    usage.quotaBytes = jsonWhole(map.value(QLatin1String("quota_bytes")), 0, Fraction::truncated, NumberText::finite);
    if (const std::optional<QString> asOf = trimmedJsonText(map.value(QLatin1String("as_of")))) {
        usage.asOf = parseDateTime(*asOf);
    }
    usage.objects = jsonWhole(map.value(QLatin1String("objects")), 0, Fraction::truncated, NumberText::finite);
    usage.unknownSizes =
        jsonWhole(map.value(QLatin1String("unknown_sizes")), 0, Fraction::truncated, NumberText::finite);
    // An element that is no object reads as an empty one and still adds a month.
    for (const auto elements = map.value(QLatin1String("months")).toArray(); const QJsonValue &element : elements) {
        const QJsonObject month = element.toObject();
        StorageUsageMonth entry;
        // Only the first ten characters count, so "2026-03-01T00:00:00Z" reads as 1 March 2026.
        entry.month = QDate::fromString(jsonScalarText(month.value(QLatin1String("month"))).left(10), Qt::ISODate);
        entry.sampledDays =
            jsonWhole(month.value(QLatin1String("sampled_days")), 0, Fraction::truncated, NumberText::finite);
        const QJsonValue average = month.value(QLatin1String("average_bytes"));
        // Null and missing stay none, which keeps a month without readings apart from one
        // averaging 0 bytes.
        if (!average.isNull() && !average.isUndefined()) {
            entry.averageBytes = jsonWhole(average, 0, Fraction::truncated, NumberText::finite);
        }
        entry.retainedUploadBytes =
            jsonWhole(month.value(QLatin1String("retained_upload_bytes")), 0, Fraction::truncated, NumberText::finite);
        usage.months.append(entry);
    }
    return usage;
}

namespace storage_usage {

QString formatSize(qint64 bytes) {
    constexpr double kb = 1024.0;
    constexpr double mb = kb * 1024;
    constexpr double gb = mb * 1024;
    if (bytes == 0) {
        return QStringLiteral("0 GB");
    }
    // The unit is chosen before rounding, so 1048575 bytes is still below 1 MB and reads "1024
    // KB".
    if (bytes >= gb) {
        return quotient(double(bytes) / gb) + QStringLiteral(" GB");
    }
    if (bytes >= mb) {
        return quotient(double(bytes) / mb) + QStringLiteral(" MB");
    }
    if (bytes < 1024) {
        return QString::number(bytes) + QStringLiteral(" B");
    }
    return quotient(double(bytes) / kb) + QStringLiteral(" KB");
}

double fillRatio(qint64 storedBytes, qint64 quotaBytes) {
    // Also keeps the division below away from a zero quota.
    if (quotaBytes <= 0) {
        return 0;
    }
    // Storage over the quota is held at 1, so the bar cannot overflow.
    return std::clamp(double(storedBytes) / double(quotaBytes), 0.0, 1.0);
}

StorageLevel levelOf(double ratio) {
    // The higher threshold is tested first: 96 of 100 bytes is full, 85 of 100 is near.
    if (ratio >= 0.95) {
        return StorageLevel::full;
    }
    return ratio >= 0.8 ? StorageLevel::near : StorageLevel::normal;
}

} // namespace storage_usage

} // namespace pellorin::admin
