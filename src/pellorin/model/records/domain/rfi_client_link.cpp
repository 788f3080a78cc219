/*
 * Supplies the pieces of a project's live RFI link: the records it covers, its address, the
 * issuing name, the journal entry and the message shown afterwards. The functions only build and
 * return values, so saving the entry and sharing the link are left to the caller. What
 * rfiLinkIssuedEntry writes is what hasIssuedClientRecord later looks for, so both must keep to
 * the same clientLinkIssued stamp.
 */
#include "model/records/domain/rfi_client_link.h"

#include "core/values/json_value_text.h"
#include "model/records/domain/record_client_status.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_link_stamp.h"
#include "model/records/domain/record_text.h"

#include <QUrlQuery>

#include <algorithm>

namespace pellorin::site {

QList<ProjectActionItem> openRfiSubmissions(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> open;
    std::copy_if(records.cbegin(), records.cend(), std::back_inserter(open), [](const ProjectActionItem &record) {
        return records::isRfiSubmission(record) && !record.isClosed();
    });
    return open;
}

QUrl rfiClientReviewLink(const QUrl &webAppAddress, const QString &projectId, const QString &token) {
    QUrl link = webAppAddress;
    // Path, query and fragment of the address are all replaced; its scheme, host and port carry
    // over.
    link.setPath(QStringLiteral("/"));
    QUrlQuery query;
    for (const auto &[key, value] :
         {std::pair{QStringLiteral("clientActionsReview"), projectId}, std::pair{QStringLiteral("token"), token},
          std::pair{QStringLiteral("type"), QStringLiteral("rfi")}}) {
        // QUrlQuery expects its delimiters already encoded and leaves a "+" as it stands, so
        // values are encoded first: a token "a+b&c" goes in as "a%2Bb%26c" and cannot split into
        // two pairs.
        query.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    }
    link.setQuery(query);
    link.setFragment(QString());
    return link;
}

QString rfiIssuingParty(const Project &project) {
    if (const std::optional<QString> manager = externalProjectTeamNullable(project.projectManagerName)) {
        return *manager;
    }
    if (const std::optional<QString> surveyor = externalProjectTeamNullable(project.quantitySurveyorName)) {
        return *surveyor;
    }
    return records::fallbackText(project.createdBy, QStringLiteral("Contractor"));
}

QCborMap rfiLinkIssuedEntry(const QString &responder, const Instant &now) {
    QCborMap entry;
    // The entry is the contractor's own, so hasIssuedClientRecord recognises it by its status and
    // not by its type.
    entry.insert(QStringLiteral("type"), QStringLiteral("contractor"));
    entry.insert(QStringLiteral("status"), records::recordLinkStampText(records::RecordLinkStamp::clientLinkIssued));
    entry.insert(QStringLiteral("comment"),
                 QStringLiteral("Project RFI review link issued to the client. This link includes all current open "
                                "RFIs."));
    entry.insert(QStringLiteral("responder"), responder);
    entry.insert(QStringLiteral("created_at"), Instant::fromUtcMicroseconds(now.utcMicroseconds()).toIsoText());
    return entry;
}

QString rfiLinkReadyMessage(int count, bool copied) {
    return QStringLiteral("The live RFI link is ready to send and includes all ") + QString::number(count) +
           QStringLiteral(" open RFIs.") + (copied ? QStringLiteral(" It has also been copied.") : QString());
}

// One sign on one record is enough: a journal entry typed "client" (" Client " counts too) or
// stamped as an issued link, a response time, or a signed-off status. An empty list gives false.
bool hasIssuedClientRecord(const QList<ProjectActionItem> &records) {
    return std::any_of(records.cbegin(), records.cend(), [](const ProjectActionItem &record) {
        for (const QCborMap &entry : record.clientJournal) {
            const auto field = [&](const char *key) { return jsonValueText(entry.value(QLatin1String(key))); };
            if (field("type").trimmed().compare(QLatin1String("client"), Qt::CaseInsensitive) == 0 ||
                records::parseRecordLinkStamp(field("status")) == records::RecordLinkStamp::clientLinkIssued) {
                return true;
            }
        }
        return record.clientRespondedAt.has_value() ||
               records::parseRecordClientStatus(record.clientStatus) == records::RecordClientStatus::signedOff;
    });
}

} // namespace pellorin::site
