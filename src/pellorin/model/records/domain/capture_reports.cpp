/*
 * Gathers records into reports in one pass and builds the texts that label them. The grouping
 * keeps a list of groups for the order and a hash from report key to list position for the lookup.
 * The text functions work from their arguments alone and keep no changing state.
 */
#include "model/records/domain/capture_reports.h"

#include "core/values/date_forms.h"
#include "model/records/domain/site_pdf_names.h"

#include <QHash>
#include <QLocale>

namespace pellorin::site {

QList<CaptureReportGroup>
groupCaptureRecords(const QList<ProjectActionItem> &records,
                    const std::function<CaptureReportGroup(const ProjectActionItem &)> &placeOf) {
    QList<CaptureReportGroup> groups;
    QHash<QString, qsizetype> indexOf;
    for (const ProjectActionItem &record : records) {
        const CaptureReportGroup place = placeOf(record);
        auto found = indexOf.constFind(place.key);
        // The hash stores positions, not pointers, because appending to `groups` can move its
        // elements.
        if (found == indexOf.cend()) {
            found = indexOf.insert(place.key, groups.size());
            groups.append({place.key, place.title, place.date, {}});
        }
        CaptureReportGroup &group = groups[*found];
        group.title = place.title;
        group.date = place.date;
        group.records.append(record);
    }
    return groups;
}

QString captureReportTitle(const QString &title, const QDate &date) {
    return title + QStringLiteral(" - ") + formatDateDottedShort(date);
}

QString countedWord(qsizetype count, const QString &word, const QString &plural) {
    // Zero takes the plural as well: "0 records".
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : plural);
}

QString englishDate(const QDate &date, const QString &format) {
    // A fixed locale keeps day and month names English whatever the machine's language.
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    return english.toString(date, format);
}

QString capturePdfFileName(const QString &projectName, const QString &title) {
    return sitePdfSlug(projectName) + QLatin1Char('-') + sitePdfSlug(title) + QStringLiteral(".pdf");
}

} // namespace pellorin::site
