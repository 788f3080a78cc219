#include "model/records/domain/site_values.h"

#include "core/values/en_gb_format.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"
#include "model/records/domain/project_action_item.h"

#include <QCborValue>
#include <QJsonArray>
#include <QRegularExpression>

namespace pellorin::site {

QDateTime mobileDateOnly(const QDateTime &value) { return QDateTime(value.date(), QTime(0, 0), Qt::LocalTime); }

QDateTime mobileEndOfDay(const QDateTime &value) {
    return QDateTime(value.date(), QTime(23, 59, 59, 999), Qt::LocalTime);
}

bool sameDay(const QDateTime &a, const QDateTime &b) { return a.date() == b.date(); }

QStringList stringList(const QJsonValue &value) {
    QStringList result;
    if (!value.isArray()) {
        return result;
    }
    for (const QJsonArray entries = value.toArray(); const QJsonValue &entry : entries) {
        const QString entryText = jsonValueText(entry);
        if (!entryText.trimmed().isEmpty()) {
            result.append(entryText);
        }
    }
    return result;
}

std::optional<QDate> mobileDateFromValue(const QJsonValue &value, const QDate &today) {
    return records::siteDateFromValue(QCborValue::fromJsonValue(value), today);
}

std::optional<QDate> mobileDateFromValue(const QDateTime &value) {
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.date();
}

std::optional<QByteArray> bytesFromImageSource(const QString &source) {
    const qsizetype comma = source.indexOf(QLatin1Char(','));
    const QString payload = comma < 0 ? source : source.mid(comma + 1);
    const auto decoded =
        QByteArray::fromBase64Encoding(payload.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || payload.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return *decoded;
}

} // namespace pellorin::site
