#include "features/project_events/domain/project_event_register.h"

#include "model/records/domain/record_text.h"

#include <QRegularExpression>

namespace pellorin::project_events {

QString eventRegisterDate(const std::optional<QDate> &date) {
    return date && date->isValid() ? date->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("Not set");
}

QString delayProjectWeekLabel(const std::optional<QDate> &projectStart, const QDate &date) {
    if (!projectStart || !projectStart->isValid() || !date.isValid()) {
        return QStringLiteral("Not set");
    }
    const qint64 days = projectStart->daysTo(date);
    const qint64 week = days >= 0 ? days / 7 + 1 : -((-days + 6) / 7);
    return QStringLiteral("Week ") + QString::number(week);
}

QString noticeMetadataLine(const QString &text, const QString &label) {
    if (text.trimmed().isEmpty() || label.isEmpty()) {
        return QString();
    }
    // Each occurrence is tried on its own, from the last back, so that a value running onto the
    // next line never swallows a later occurrence of the label.
    const QRegularExpression value(QRegularExpression::escape(label) + QStringLiteral("\\s*(\\S[^\\r\\n]*)"),
                                   QRegularExpression::CaseInsensitiveOption);
    qsizetype from = -1; // from the end
    while (true) {
        const qsizetype at = text.lastIndexOf(label, from, Qt::CaseInsensitive);
        if (at < 0) {
            break;
        }
        // The pattern holds the label it is given, so it cannot be built once for all calls.
        const QRegularExpressionMatch match = value.match( // clazy:exclude=use-static-qregularexpression
            text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (match.hasMatch()) {
            return match.captured(1).trimmed();
        }
        if (at == 0) {
            break;
        }
        from = at - 1;
    }
    return QString();
}

QString projectEventRegisterReference(const QDateTime &exportTime) {
    return QStringLiteral("PER-") + exportTime.toString(QStringLiteral("ddMMyyyy-HHmm"));
}

QString projectEventRegisterFileName(const Project &project) {
    return records::slug(project.projectName) + QStringLiteral("-project-event-register.pdf");
}

QString formalSubmissionRecordFileName(const Project &project, const QString &reference) {
    return records::slug(project.projectName) + QLatin1Char('-') + records::slug(reference) +
           QStringLiteral("-formal-submission-record.pdf");
}

QString potentialEventRecordFileName(const Project &project, const QString &reference) {
    return records::slug(project.projectName) + QLatin1Char('-') + records::slug(reference) +
           QStringLiteral("-potential-event-record.pdf");
}

} // namespace pellorin::project_events
