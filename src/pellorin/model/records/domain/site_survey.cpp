#include "model/records/domain/site_survey.h"

#include "model/records/domain/drawing_identity.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/site_survey_record.h"
#include "model/records/domain/rfi_client_link.h"
#include "model/records/domain/photo_log.h"
#include "model/records/domain/site_pdf_names.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace pellorin::site {

namespace {

void sortSurveyItemsByCreation(QList<ProjectActionItem> &items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt < b.createdAt; });
}

// "archived-" and the drawing title's slug; "drawing" when nothing is left.
QString archivedPlanKey(const QString &drawingTitle) {
    return QStringLiteral("archived-") + siteSlug(drawingTitle, QStringLiteral("drawing"));
}

bool notBlank(const std::optional<QString> &value) { return value && !value->trimmed().isEmpty(); }

} // namespace

QList<CaptureReportGroup> mobileSiteSurveyReportGroups(const QList<ProjectActionItem> &surveyRecords) {
    QList<CaptureReportGroup> groups = groupCaptureRecords(surveyRecords, [](const ProjectActionItem &record) {
        const records::MobileSiteSurveyMeta meta = records::siteSurveyMetaFor(record);
        const QString title = records::fallbackText(meta.reportTitle, QString::fromUtf8(surveyDefaultTitle));
        const QDate date = meta.reportDate.value_or(record.raisedAt.calendarDate());
        return CaptureReportGroup{records::mobileSiteSurveyReportKey(title, date), title, date, {}};
    });
    for (CaptureReportGroup &group : groups) {
        sortSurveyItemsByCreation(group.records);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const CaptureReportGroup &a, const CaptureReportGroup &b) {
        if (a.date != b.date) {
            return a.date > b.date;
        }
        return a.title < b.title;
    });
    return groups;
}

QString mobileSiteSurveyReportTitle(const CaptureReportGroup &group) {
    return captureReportTitle(group.title, group.date);
}

QList<MobileSiteSurveyLocationPlanGroup> mobileSiteSurveyItemsByLocationPlan(const QList<ProjectActionItem> &items,
                                                                             const QList<MobileSnagDrawing> &drawings) {
    QList<ProjectActionItem> drawingRecords;
    for (const MobileSnagDrawing &drawing : drawings) {
        drawingRecords.append(drawing.record);
    }
    QList<ProjectActionItem> ordered = items;
    sortSurveyItemsByCreation(ordered);

    QList<MobileSiteSurveyLocationPlanGroup> planned;
    QHash<QString, qsizetype> indexOf;
    MobileSiteSurveyLocationPlanGroup unplaced{
        QString::fromUtf8(noLocationPlanKey), QStringLiteral("No location plan"), {}, false};
    for (const ProjectActionItem &item : ordered) {
        const records::MobileSiteSurveyMeta meta = records::siteSurveyMetaFor(item);
        QString drawingKey = item.linkedCommercialReference.value_or(QString()).trimmed();
        if (drawingKey.isEmpty()) {
            drawingKey = meta.drawingId.value_or(QString()).trimmed();
        }
        std::optional<ProjectActionItem> drawing;
        if (!drawingKey.isEmpty()) {
            drawing =
                records::drawingNamedBy(drawingRecords, drawingKey, records::DrawingNaming::ByIdentityOrReference);
        }
        QString key;
        QString title;
        if (drawing && meta.location) {
            key = drawing->id;
            title = drawing->title;
        } else if (notBlank(meta.planImage) && notBlank(meta.drawingTitle)) {
            key = archivedPlanKey(*meta.drawingTitle);
            title = *meta.drawingTitle;
        } else {
            unplaced.items.append(item);
            continue;
        }
        auto found = indexOf.constFind(key);
        if (found == indexOf.cend()) {
            found = indexOf.insert(key, planned.size());
            planned.append({key, title, {}, true});
        }
        planned[*found].title = title;
        planned[*found].items.append(item);
    }
    if (!unplaced.items.isEmpty()) {
        planned.append(unplaced);
    }
    return planned;
}

QString locationPlanHeading(const MobileSiteSurveyLocationPlanGroup &group) {
    return group.hasPlan ? group.title : QStringLiteral("Location not assigned");
}

int surveyPhotoCount(const ProjectActionItem &item) {
    return int(std::count_if(item.photoUrls.cbegin(), item.photoUrls.cend(), isMobileInlineImage));
}

QStringList surveyReportCounts(const CaptureReportGroup &group) {
    qsizetype measurements = 0;
    qsizetype photos = 0;
    qsizetype sketches = 0;
    for (const ProjectActionItem &item : group.records) {
        const records::MobileSiteSurveyMeta meta = records::siteSurveyMetaFor(item);
        measurements += notBlank(meta.dimensions) ? 1 : 0;
        sketches += notBlank(meta.sketchImage) ? 1 : 0;
        photos += surveyPhotoCount(item);
    }
    return {countedWord(group.records.size(), QStringLiteral("record")),
            countedWord(measurements, QStringLiteral("measurement")), countedWord(photos, QStringLiteral("photo")),
            countedWord(sketches, QStringLiteral("sketch"), QStringLiteral("es"))};
}

QString surveyItemCountText(qsizetype count) { return countedWord(count, QStringLiteral("item")); }

QList<ProjectActionItem> surveySiblingsToRenumber(const QList<ProjectActionItem> &records,
                                                  const ProjectActionItem &deleted) {
    const QString key = records::mobileSiteSurveyReportKeyFor(deleted);
    QList<ProjectActionItem> siblings;
    for (const ProjectActionItem &record : records) {
        if (record.id != deleted.id && records::isSiteSurveyItem(record) &&
            records::mobileSiteSurveyReportKeyFor(record) == key) {
            siblings.append(record);
        }
    }
    if (hasIssuedClientRecord(siblings)) {
        return {};
    }
    return siblings;
}

} // namespace pellorin::site
