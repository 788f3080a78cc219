#pragma once

#include "features/site/domain/client_submissions.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "shared/sync/background_sync.h"
#include "state/provider_container.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin::site {

// What the client submissions inbox and the live RFI link reach outside
// themselves. The app binds it (containerClientSubmissionServices); tests put
// fakes in.
struct ClientSubmissionServices {
    std::function<std::optional<QString>(QString key)> readSetting;
    std::function<QCoro::Task<>(QString key, QString value)> writeSetting;
    std::function<QCoro::Task<>(QString key)> removeSetting;
    // Stamps the record's client submission as reviewed (records repository,
    // which tells the record lists).
    std::function<QCoro::Task<>(QString id, QString projectId, std::optional<Instant> respondedAt)> markRecordReviewed;
    // The commercial document's variation and provisional-sum lines with its read
    // marker, as a document text (none when the project has no document); a save
    // merges the lines of such a text back by id under its marker. Both go
    // through the variations road, open to members who manage variations as well
    // as to those who see the whole document.
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> loadCommercialJson;
    std::function<QCoro::Task<>(QString projectId, QString text)> saveCommercialJson;
    site::SnagListNames snagNames;

    // The live RFI link.
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> rfiReviewToken;
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem record)> updateRecord;
    // Answers whether the text reached the clipboard.
    std::function<QCoro::Task<bool>(QWidget *context, QString subject, QString text)> shareLink;
    QUrl webAppAddress;
    std::function<Instant()> now = [] { return Instant::now(); };
};

std::shared_ptr<ClientSubmissionServices> containerClientSubmissionServices(state::ProviderContainer &container);

// A project's commercial client submissions, read again on every refresh pulse
// while watched and after every write of the project's commercial document;
// never fails (anything unreadable gives none).
inline const state::FutureProviderFamily<QList<site::ClientSubmission>, QString>
    mobileCommercialClientSubmissionsProvider{
        [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<site::ClientSubmission>> {
            ref.watch(backgroundSyncPulseProvider);
            commercialChanged.watch(ref, projectId);
            const auto storage = ref.watch(commercialStatementStorageProvider);
            if (!storage) {
                co_return QList<site::ClientSubmission>();
            }
            std::optional<QJsonObject> lines;
            try {
                // The answers live on the variation and provisional-sum lines,
                // which members who manage variations may read without the whole
                // document.
                lines = co_await storage->loadCommercialVariations(projectId);
            } catch (const std::exception &) {
                co_return QList<site::ClientSubmission>();
            }
            co_return lines ? site::commercialClientSubmissionsOf(StoredCommercialDocument::ofJson(*lines))
                            : QList<site::ClientSubmission>();
        },
        state::Lifetime::AutoDispose, QStringLiteral("mobileCommercialClientSubmissionsProvider")};

// The device's reviewed keys.
QSet<QString> reviewedClientSubmissionKeys(const ClientSubmissionServices &services);

// Marks one submission reviewed: its key on this device first, then the record
// (a failure there is only logged), or every matching commercial line, the
// stamped lines merged once when any changed (a failed save is thrown).
QCoro::Task<> markClientSubmissionReviewed(std::shared_ptr<ClientSubmissionServices> services, QString projectId,
                                           site::ClientSubmission submission);

} // namespace pellorin::site
