#include "model/records/domain/site_survey_record.h"

#include "core/values/row_reader.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/snag_meta.h"

namespace pellorin::records {
MobileSiteSurveyMeta siteSurveyMetaFor(const ProjectActionItem &record) {
    MobileSiteSurveyMeta meta;
    const std::optional<QCborMap> entry = lastJournalEntry(record, QStringLiteral("site-survey-meta"));
    if (!entry) {
        return meta;
    }
    meta.reportTitle = journalEntryText(*entry, QStringLiteral("report_title"));
    meta.reportDate = siteDateFromValue(entry->value(QStringLiteral("report_date")));
    meta.dimensions = journalEntryText(*entry, QStringLiteral("dimensions"));
    meta.drawingId = rows::textForm(entry->value(QStringLiteral("drawing_id")));
    meta.drawingTitle = rows::textForm(entry->value(QStringLiteral("drawing_title")));
    meta.location =
        offsetFromXY(entry->value(QStringLiteral("location_x")), entry->value(QStringLiteral("location_y")));
    meta.planImage = rows::textForm(entry->value(QStringLiteral("plan_image")));
    meta.planMarker =
        offsetFromXY(entry->value(QStringLiteral("plan_marker_x")), entry->value(QStringLiteral("plan_marker_y")));
    meta.sketchImage = rows::textForm(entry->value(QStringLiteral("sketch_image")));
    return meta;
}

QCborMap MobileSiteSurveyMeta::toJson() const {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("site-survey-meta"));
    const auto putText = [&entry](const QString &key, const std::optional<QString> &value) {
        if (value && !value->trimmed().isEmpty()) {
            entry.insert(key, *value);
        }
    };
    const auto putPoint = [&entry](const QString &xKey, const QString &yKey, const std::optional<QPointF> &point) {
        if (point) {
            entry.insert(xKey, point->x());
            entry.insert(yKey, point->y());
        }
    };
    putText(QStringLiteral("report_title"), reportTitle);
    if (reportDate) {
        entry.insert(QStringLiteral("report_date"), reportDate->toString(QStringLiteral("yyyy-MM-dd")));
    }
    putText(QStringLiteral("dimensions"), dimensions);
    putText(QStringLiteral("drawing_id"), drawingId);
    putText(QStringLiteral("drawing_title"), drawingTitle);
    putPoint(QStringLiteral("location_x"), QStringLiteral("location_y"), location);
    putText(QStringLiteral("plan_image"), planImage);
    putPoint(QStringLiteral("plan_marker_x"), QStringLiteral("plan_marker_y"), planMarker);
    putText(QStringLiteral("sketch_image"), sketchImage);
    return entry;
}

QString mobileSiteSurveyReportKey(const QString &title, const QDate &date) {
    return snagListKeyForTitle(title).value_or(QStringLiteral("site-survey")) + QLatin1Char('-') +
           date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString mobileSiteSurveyReportKeyFor(const ProjectActionItem &record) {
    const MobileSiteSurveyMeta meta = siteSurveyMetaFor(record);
    return mobileSiteSurveyReportKey(fallbackText(meta.reportTitle, QStringLiteral("Site Survey")),
                                     meta.reportDate.value_or(record.raisedAt.calendarDate()));
}

ProjectActionItem mobileSiteSurveyItemForSave(const MobileSiteSurveyItemInput &input, const Instant &now) {
    ProjectActionItem item;
    const std::optional<ProjectActionItem> &kept = input.existing;
    item.id = kept ? kept->id : QStringLiteral("mobile-site-survey-") + QString::number(now.utcMicroseconds());
    item.projectId = kept ? kept->projectId : input.projectId;
    item.workspaceId = kept ? kept->workspaceId : input.workspaceId;
    item.reference = kept ? kept->reference : std::optional<QString>(input.reference);
    item.source = QStringLiteral("Mobile site survey");
    item.category = QStringLiteral("Site survey");
    const QString title = input.title.trimmed();
    item.title = title.isEmpty() ? QStringLiteral("Site survey - ") +
                                       now.toDateTime().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                 : title;
    item.details = text(input.notes);
    item.ownerType = QStringLiteral("Contractor");
    item.ownerName = text(input.siteManagerName) ? input.siteManagerName : input.projectManagerName;
    item.raisedBy = item.ownerName;
    item.ownerCompany.reset();
    item.dueAt.reset();
    item.linkedProgrammeTaskId.reset();
    item.evidenceNote.reset();
    item.raisedAt =
        kept ? kept->raisedAt
             : dateWithCurrentTime(input.meta.reportDate.value_or(now.toDateTime().toLocalTime().date()), now);
    item.closedAt = now;
    item.status = QStringLiteral("Closed");
    item.priority = QStringLiteral("Green");
    item.riskAllocation = QStringLiteral("Record only");
    item.linkedProgrammeActivity = text(input.area);
    item.linkedCommercialReference = text(input.drawingId);
    item.delayDaysClaimed = 0;
    item.delayDaysAgreed = 0;
    item.costImpact = QCborValue(qint64(0));
    item.requiresClientResponse = false;
    item.photoUrls = input.photo ? QStringList{*input.photo} : QStringList{};
    item.clientStatus = kept ? kept->clientStatus : QStringLiteral("Pending");
    if (kept) {
        keepSiteEditorFields(*kept, item, QStringLiteral("site-survey-meta"));
    }
    item.clientJournal.append(input.meta.toJson());
    item.tags = {QStringLiteral("mobile"), QStringLiteral("site-survey")};
    item.createdAt = kept ? kept->createdAt : now;
    item.updatedAt = now;
    return item;
}

} // namespace pellorin::records
