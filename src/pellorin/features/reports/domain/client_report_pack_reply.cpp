/*
 * Turns the JSON answer for a report pack into a PackView and words its heading and issue time.
 * readPackReply turns away an unusable reply first, then reads each text through packText, so one
 * bad field costs its own value and not the pack. packHeading and issuedText word the week label
 * and creation time it filled in.
 */
#include "features/reports/domain/client_report_pack_reply.h"

#include "core/values/instant.h"
#include "core/values/json_value_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace pellorin::reports::client_report_pack_reply {

namespace {

// The value's text, trimmed; `fallback` when it is missing, null or blank.
QString packText(const QJsonObject &object, const char *key, const QString &fallback = {}) {
    return trimmedJsonText(object.value(QLatin1String(key))).value_or(fallback);
}

} // namespace

std::optional<PackView> readPackReply(const QJsonValue &reply, const QDateTime &loadedAt) {
    if (!reply.isObject() || reply.toObject().isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject object = reply.toObject();
    PackView pack;
    pack.projectName = packText(object, "project_name", QStringLiteral("Project"));
    pack.siteAddress = packText(object, "site_address");
    pack.weekLabel = packText(object, "week_label");
    const std::optional<QDateTime> created = parseDateTime(packText(object, "created_at"));
    // Two failures end in loadedAt: text that does not parse, and a parsed value that is not a
    // valid date and time.
    pack.createdAt = created && created->isValid() ? *created : loadedAt;
    const QJsonValue files = object.value(QLatin1String("files"));
    if (files.isArray()) {
        // The initialiser keeps the array alive for the whole loop; being const, it is iterated
        // without detaching.
        for (const auto elements = files.toArray(); const QJsonValue &element : elements) {
            if (!element.isObject()) {
                continue;
            }
            const QJsonObject file = element.toObject();
            // Filled by position, so the order must match PackFileView; a file without a path is
            // kept with an empty storagePath.
            pack.files.append({packText(file, "title", QStringLiteral("PDF report")),
                               packText(file, "file_name", QStringLiteral("report.pdf")),
                               packText(file, "storage_path")});
        }
    }
    return pack;
}

QString packHeading(const QString &weekLabel) {
    return weekLabel.isEmpty() ? QStringLiteral("Progress report pack")
                               : weekLabel + QStringLiteral(" progress report pack");
}

QString issuedText(const QDateTime &createdAt) {
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    return QStringLiteral("Issued ") + english.toString(createdAt.toLocalTime(), QStringLiteral("dd MMMM yyyy, HH:mm"));
}

} // namespace pellorin::reports::client_report_pack_reply
