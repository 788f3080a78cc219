/*
 * Shifts the dates inside a programme's stored JSON by whole days, and holds two small
 * conversions, one for authorised amounts and one for purchase order status labels. The shift
 * edits the parsed tree by key and writes it back, so fields it does not name keep their values.
 * Dates it cannot parse stay as they were, while text that is not JSON at all throws an AppError.
 */
#include "features/programme/domain/master_programme_links.h"

#include "core/errors/app_error.h"
#include "model/programme/domain/master_programme_people.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace pellorin {

namespace {

const QString millisecondsForm = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// Gives none for anything but a readable ISO date text. A date alone comes back with a time:
// "2024-03-01" moved by 3 becomes "2024-03-04T00:00:00.000".
std::optional<QString> shiftedDateText(const QJsonValue &value, int days) {
    if (!value.isString()) {
        return std::nullopt;
    }
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    if (parsed.timeSpec() == Qt::LocalTime) {
        // Calendar days in local time keep the clock time across a clock change.
        return parsed.addDays(days).toString(millisecondsForm);
    }
    // Text with a zone or offset is normalised to UTC: "2024-03-01T01:00:00+02:00" moved by 1
    // becomes "2024-03-01T23:00:00.000Z". The Z is added by hand because the format carries no
    // zone.
    const QDateTime utc = parsed.toUTC().addDays(days);
    return utc.toString(millisecondsForm) + QLatin1Char('Z');
}

void shiftDates(QJsonObject &object, std::initializer_list<QLatin1String> keys, int days) {
    for (const QLatin1String key : keys) {
        // A missing key reads as undefined, which yields none, so no date is added that was not
        // there.
        if (const auto shifted = shiftedDateText(object.value(key), days)) {
            object.insert(key, *shifted);
        }
    }
}

} // namespace

QString shiftProgrammeStateJson(const QString &stateJson, int days) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(stateJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw AppError(QStringLiteral("The saved programme could not be read: ") + error.errorString());
    }
    // Valid JSON with an array at its root has no tasks to move and goes back unchanged.
    if (!document.isObject()) {
        return stateJson;
    }
    QJsonObject root = document.object();
    const QJsonValue tasksValue = root.value(QLatin1String("tasks"));
    if (tasksValue.isArray()) {
        QJsonArray tasks = tasksValue.toArray();
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            if (!tasks.at(i).isObject()) {
                continue;
            }
            QJsonObject task = tasks.at(i).toObject();
            shiftDates(task,
                       {QLatin1String("startDate"), QLatin1String("endDate"), QLatin1String("baselineStartDate"),
                        QLatin1String("baselineEndDate")},
                       days);
            const QJsonValue segmentsValue = task.value(QLatin1String("segments"));
            if (segmentsValue.isArray()) {
                QJsonArray segments = segmentsValue.toArray();
                for (qsizetype j = 0; j < segments.size(); ++j) {
                    if (!segments.at(j).isObject()) {
                        continue;
                    }
                    QJsonObject segment = segments.at(j).toObject();
                    shiftDates(segment, {QLatin1String("startDate"), QLatin1String("endDate")}, days);
                    // toObject() gave a copy, so the edited segment must be put back, as must the
                    // segments, task and tasks below.
                    segments.replace(j, segment);
                }
                task.insert(QLatin1String("segments"), segments);
            }
            tasks.replace(i, task);
        }
        root.insert(QLatin1String("tasks"), tasks);
    }
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// "£12,500.50" gives 12500.5; empty text, "0", "-5" and "1-2" give none.
std::optional<double> parseAuthorisedValue(const QString &text) {
    static const QRegularExpression notNumeric(QStringLiteral("[^0-9.\\-]"));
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

} // namespace pellorin
