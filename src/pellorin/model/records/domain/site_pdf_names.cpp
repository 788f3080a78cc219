/*
 * Builds the names under which site PDFs and report packs are saved or logged, and the shortened
 * titles shown on screen. Free text goes through one of two cleaners, one that keeps a readable
 * name and one that makes a lower-case slug, and the result is joined with dates and fixed
 * endings. Dates inside file names are written with hyphens, because a slash would split the path.
 * The week in a name comes from siteReportWeekNumber, so it follows the same rule as the report
 * lists.
 */
#include "model/records/domain/site_pdf_names.h"

#include "core/values/date_forms.h"
#include "model/records/domain/site_reports.h"

#include <QRegularExpression>

namespace pellorin::site {

QString clientFileNamePart(const QString &text) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]+"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression hyphens(QStringLiteral("\\s*-\\s*-+\\s*"));
    static const QRegularExpression trailing(QStringLiteral("[. ]+$"));
    QString part = text.trimmed();
    // The hyphen step must follow this one so that it also collapses the hyphens made here: "Block
    // A / : B" becomes "Block A - - B" and then "Block A - B". A lone hyphen stays as it is, so
    // "A/B" gives "A-B". Trailing dots and spaces go last, since the earlier steps can leave a
    // space at the end.
    part.replace(unsafe, QStringLiteral("-"));
    part.replace(spaces, QStringLiteral(" "));
    part.replace(hyphens, QStringLiteral(" - "));
    part.remove(trailing);
    return part.isEmpty() ? QStringLiteral("Pellorin") : part;
}

QString siteSlug(const QString &text, const QString &whenEmpty) {
    // Accented and non-Latin letters count as separators too, so a name written wholly in them
    // ends as `whenEmpty`.
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression ends(QStringLiteral("^-+|-+$"));
    QString slug = text.toLower();
    slug.replace(others, QStringLiteral("-"));
    slug.remove(ends);
    return slug.isEmpty() ? whenEmpty : slug;
}

QString sitePdfSlug(const QString &title) { return siteSlug(title, QStringLiteral("pellorin-report")); }

QString sitePdfDisplayTitle(const QString &title) {
    // Anchored at the end, so a date or hyphen earlier in the title is left alone.
    static const QRegularExpression datedEnd(QStringLiteral("\\s+-\\s+(\\d{1,2}[./]\\d{1,2}[./]\\d{2,4})$"));
    QString trimmed = title.trimmed();
    return trimmed.replace(datedEnd, QStringLiteral(" \\1"));
}

QString siteVisitLabel(const ProjectActionItem &visit) {
    const std::optional<qint64> week = siteReportWeekNumber(visit);
    return week ? QStringLiteral("Week ") + QString::number(*week) : QStringLiteral("Site Visit");
}

QString clientReportFileName(const Project &project, const ProjectActionItem &visit, const QString &reportTitle,
                             const std::optional<QDate> &date) {
    const QDate day = date.value_or(visit.raisedAt.calendarDate());
    return QStringList{clientFileNamePart(project.projectName), clientFileNamePart(reportTitle), siteVisitLabel(visit),
                       day.toString(QStringLiteral("dd-MM-yyyy"))}
               .join(QStringLiteral(" - ")) +
           QStringLiteral(".pdf");
}

QString clientZipFileName(const Project &project, const ProjectActionItem &visit) {
    return clientFileNamePart(project.projectName) + QStringLiteral(" - Progress Report - ") +
           visit.raisedAt.calendarDate().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(" - ") +
           siteVisitLabel(visit) + QStringLiteral(".zip");
}

QString siteNotesPdfFileName(const Project &project) {
    return sitePdfSlug(project.projectName) + QStringLiteral("-site-notes.pdf");
}

QString sitePdfLogReference(const std::optional<QString> &reference, const QDate &today) {
    const QString trimmed = reference.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? formatDateNumericFull(today) : trimmed;
}

} // namespace pellorin::site
