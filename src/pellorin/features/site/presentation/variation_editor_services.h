#pragma once

#include "core/session/access_records.h"
#include "model/commercial/data/site_variation_writes.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/variations.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pellorin {
namespace state {
class ProviderContainer;
}
class CommercialStatementStorage;
} // namespace pellorin

namespace pellorin::site {

// The client copy of a financial statement as PDF bytes: one statement when an
// id is given (and the document holds several), with or without the cost
// breakdowns.
using ClientStatementPdfBuilder = std::function<QCoro::Task<QByteArray>(
    std::optional<QString> financialStatementId, bool includeBreakdown, Project project, QJsonObject document)>;

// What the variation status editor and the pricing sheet use. The app's come
// from its container (variationEditorServicesOf); a test puts fakes in. An
// empty estimates function means the estimates cannot be read or written here.
struct VariationEditorServices {
    std::shared_ptr<CommercialStatementStorage> storage;
    SiteVariationRecords records;
    std::function<QCoro::Task<QMap<QString, VariationResourceEstimate>>(QString projectId)> listEstimates;
    std::function<QCoro::Task<>(QString createdByName, QList<VariationResourceItem> items, QString notes,
                                QString projectId, QString sourceActionKey, QString workspaceId)>
        upsertEstimate;
    std::function<QCoro::Task<>(QString projectId, QString sourceActionKey)> removeEstimate;
    // The signed-in member, read afresh; and as loaded, told now and on every
    // change.
    std::function<QCoro::Task<std::optional<WorkspaceMember>>()> readMember;
    std::function<void(QObject *context, std::function<void(std::optional<WorkspaceMember>)>)> watchMember;
    std::function<QCoro::Task<QStringList>(QWidget *context)> pickPhotos;
    ClientStatementPdfBuilder buildStatementPdf;
    std::function<QCoro::Task<bool>(QWidget *context, QByteArray bytes, QString fileName)> sharePdf;
    std::function<QCoro::Task<>(QWidget *context, QString subject, QString text)> shareLink;
    QUrl webAppAddress;
};

// The services over the app's container: its commercial storage, record and
// estimate repositories, current member, photo picker, PDF save panel and
// review-link sharing.
VariationEditorServices variationEditorServicesOf(state::ProviderContainer &container);

} // namespace pellorin::site
