#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::admin {

// One month of the storage history: how many days had a reading, their average and the bytes of
// the files still held that were uploaded that month.
struct StorageUsageMonth {
    QDate month;
    qint64 sampledDays = 0;
    std::optional<qint64> averageBytes; // none without readings
    qint64 retainedUploadBytes = 0;
    bool operator==(const StorageUsageMonth &) const = default;
};

// The platform's file storage as the backend reported it.
struct StorageUsage {
    qint64 storedBytes = 0;
    qint64 quotaBytes = 0;
    std::optional<QDateTime> asOf;
    qint64 objects = 0;
    qint64 unknownSizes = 0;
    QList<StorageUsageMonth> months; // in the order given
    bool operator==(const StorageUsage &) const = default;

    // Numbers by their integer part; a missing one reads 0, a list that is none reads empty.
    static StorageUsage fromJson(const QJsonObject &map);
};

namespace storage_usage {

// "0 GB" for nothing; otherwise the largest of GB, MB and KB the size reaches, written "0.##" without
// grouping ("1.5 KB"), and whole bytes below 1 KB ("1023 B").
QString formatSize(qint64 bytes);

// How full the bar is: stored ÷ quota within 0 and 1; 0 when there is no quota.
double fillRatio(qint64 storedBytes, qint64 quotaBytes);

// The bar's warning level: full from 0.95, near from 0.8, otherwise normal.
enum class StorageLevel { normal, near, full };
StorageLevel levelOf(double ratio);

} // namespace storage_usage

} // namespace pellorin::admin
