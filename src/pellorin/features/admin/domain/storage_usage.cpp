#include "features/admin/domain/storage_usage.h"

#include "core/values/instant.h"
#include "core/values/json_value_text.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace {

qint64 integerPart(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = std::trunc(value.toDouble());
        return std::isfinite(number) && std::abs(number) < 9.2e18 ? qint64(number) : 0;
    }
    bool ok = false;
    const double number = jsonScalarText(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(number) && std::abs(number) < 9.2e18 ? qint64(std::trunc(number)) : 0;
}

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
    usage.storedBytes = integerPart(map.value(QLatin1String("stored_bytes")));
    usage.quotaBytes = integerPart(map.value(QLatin1String("quota_bytes")));
    if (const std::optional<QString> asOf = trimmedJsonText(map.value(QLatin1String("as_of")))) {
        usage.asOf = parseDateTime(*asOf);
    }
    usage.objects = integerPart(map.value(QLatin1String("objects")));
    usage.unknownSizes = integerPart(map.value(QLatin1String("unknown_sizes")));
    for (const QJsonValue &element : map.value(QLatin1String("months")).toArray()) {
        const QJsonObject month = element.toObject();
        StorageUsageMonth entry;
        entry.month = QDate::fromString(jsonScalarText(month.value(QLatin1String("month"))).left(10), Qt::ISODate);
        entry.sampledDays = integerPart(month.value(QLatin1String("sampled_days")));
        const QJsonValue average = month.value(QLatin1String("average_bytes"));
        if (!average.isNull() && !average.isUndefined()) {
            entry.averageBytes = integerPart(average);
        }
        entry.retainedUploadBytes = integerPart(month.value(QLatin1String("retained_upload_bytes")));
        usage.months.append(entry);
    }
    return usage;
}

namespace storageusage {

QString formatSize(qint64 bytes) {
    constexpr double kb = 1024.0;
    constexpr double mb = kb * 1024;
    constexpr double gb = mb * 1024;
    if (bytes == 0) {
        return QStringLiteral("0 GB");
    }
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
    if (quotaBytes <= 0) {
        return 0;
    }
    return std::clamp(double(storedBytes) / double(quotaBytes), 0.0, 1.0);
}

StorageLevel levelOf(double ratio) {
    if (ratio >= 0.95) {
        return StorageLevel::full;
    }
    return ratio >= 0.8 ? StorageLevel::near : StorageLevel::normal;
}

} // namespace storageusage

} // namespace pellorin
