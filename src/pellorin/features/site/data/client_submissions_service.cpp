/*
 * Records that a client submission has been reviewed, in up to three places in turn: the list in
 * the app settings, the submission's own record, and the matching lines of the project's
 * commercial document. The marking code reaches settings and server only through a bundle of
 * function objects, which is filled here from a provider container. Those that need the server
 * hold the container weakly and look up their repository, storage or client on each call, so a
 * destroyed container or a missing connection ends in an AppError.
 */
#include "features/site/data/client_submissions_service.h"
#include "async/detach.h"
#include "features/site/data/site_logging.h"
#include "model/commercial/data/site_variations.h"
#include <QCoreApplication>

#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/session/auth_state.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/members/domain/account_settings.h"
#include "model/records/data/action_review_calls.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/site_snag_record.h"
#include "shared/kit/review_link_share.h"
#include "state/container.h"

#include <QLoggingCategory>
#include <QPointer>

namespace pellorin::site {

namespace {

Q_LOGGING_CATEGORY(lcClientSubmissions, "pellorin.site.submissions")

using SubmissionsContainer = QPointer<state::ProviderContainer>;

// The parameters are taken by value because they must live in the coroutine's frame across the
// await. An exception thrown here reaches the caller when it awaits the task.
QCoro::Task<> markRecordOf(SubmissionsContainer container, QString id, QString projectId,
                           std::optional<Instant> respondedAt) {
    auto repository = container ? container->read(projectActionItemsRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QStringLiteral("Client submissions cannot be marked without "
                                      "a connection to the server."));
    }
    co_await repository->markClientSubmissionReviewed(id, projectId, respondedAt);
}

QCoro::Task<ProjectActionItem> updateRecordOf(SubmissionsContainer container, ProjectActionItem record) {
    auto repository = container ? container->read(projectActionItemsRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QStringLiteral("The record could not be saved without a connection to the server."));
    }
    co_return co_await repository->update(std::move(record));
}

// Throws at once, being no coroutine itself, but both callers are coroutines, so the error still
// arrives through their tasks. The shared pointer they get keeps the storage alive while they
// wait.
std::shared_ptr<CommercialStatementStorage> commercialStorageOf(const SubmissionsContainer &container) {
    auto storage = container ? container->read(commercialStatementStorageProvider) : nullptr;
    if (!storage) {
        throw AppError(QStringLiteral("The financial statement cannot be reached "
                                      "without a connection to the server."));
    }
    return storage;
}

QCoro::Task<std::optional<QString>> loadCommercialOf(SubmissionsContainer container, QString projectId) {
    const auto storage = commercialStorageOf(container);
    const StoredCommercialDocument document = co_await loadSiteCommercialDocument(storage, projectId);
    co_return document.text();
}

// Does not overwrite the stored document: the lines in `text` are collected into a merge and sent
// with the read marker that `text` carries. Text that can't be read counts as an empty document
// and therefore gives a merge without lines.
QCoro::Task<> saveCommercialOf(SubmissionsContainer container, QString projectId, QString text) {
    const auto storage = commercialStorageOf(container);
    const StoredCommercialDocument document = StoredCommercialDocument::read(text).value_or(StoredCommercialDocument());
    VariationLinesMerge merge;
    for (const std::optional<StoredCommercialLine> &line : document.lines(CommercialLineList::variations)) {
        // An entry of the list may be empty; it is skipped and never reaches the merge.
        if (line) {
            merge.put(*line);
        }
    }
    for (const std::optional<StoredCommercialLine> &line : document.lines(CommercialLineList::provisionalSums)) {
        if (line) {
            merge.putProvisionalSum(*line);
        }
    }
    co_await storage->mergeCommercialVariations(projectId, document.readMarker(), std::move(merge));
}

QCoro::Task<std::optional<QString>> rfiTokenOf(SubmissionsContainer container, QString projectId) {
    backend::BackendClient *client = container ? container->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QStringLiteral("The client RFI link needs a connection to the server."));
    }
    co_return co_await getProjectActionReviewToken(ActionReviewBackend::of(*client), projectId, QStringLiteral("rfi"));
}

// True only when the link went to the clipboard; every other outcome of sharing answers false.
QCoro::Task<bool> shareOf(QPointer<QWidget> context, QString subject, QString text) {
    const ExternalReviewLinkShareResult result = co_await shareExternalReviewLink(context.data(), subject, text);
    co_return result.copiedToClipboard;
}

// The commercial document: the stored one with its read marker, else a fresh
// one.
StoredCommercialDocument commercialDocumentOf(const std::optional<QString> &text) {
    return StoredCommercialDocument::read(text).value_or(StoredCommercialDocument::fresh());
}

// The stored reviewed list; one still under its former name is moved to the
// current one first.
std::optional<QString> storedReviewedText(const ClientSubmissionServices &services) {
    const QString key = QString::fromUtf8(site::reviewedClientSubmissionsKey);
    // A list under the current key wins, even an empty one, and the former key is then not looked
    // at.
    if (auto text = services.readSetting(key)) {
        return text;
    }
    const QString formerKey = QString::fromUtf8(site::formerReviewedClientSubmissionsKey);
    auto former = services.readSetting(formerKey);
    if (former) {
        // Readers see both at once; the tasks finish on their own.
        async::detach(services.writeSetting(key, *former), QCoreApplication::instance(), lcSite);
        async::detach(services.removeSetting(formerKey), QCoreApplication::instance(), lcSite);
    }
    // The text found under the former key is returned directly, so this call does not depend on
    // the detached write having finished. With neither key stored the result is nullopt.
    return former;
}

} // namespace

// The returned bundle does not keep the container alive, and may outlive it.
std::shared_ptr<ClientSubmissionServices> containerClientSubmissionServices(state::ProviderContainer &container) {
    SubmissionsContainer at(&container);
    auto services = std::make_shared<ClientSubmissionServices>();
    services->readSetting = [](QString key) { return readAppSetting(key); };
    services->writeSetting = [](QString key, QString value) {
        return writeAppSetting(std::move(key), std::move(value));
    };
    services->removeSetting = [](QString key) { return removeAppSetting(std::move(key)); };
    // The lambda is not a coroutine itself: it hands a copy of `at` to one as an argument, so the
    // running task does not depend on the lambda's captures.
    services->markRecordReviewed = [at](QString id, QString projectId, std::optional<Instant> respondedAt) {
        return markRecordOf(at, std::move(id), std::move(projectId), std::move(respondedAt));
    };
    services->loadCommercialJson = [at](QString projectId) { return loadCommercialOf(at, std::move(projectId)); };
    services->saveCommercialJson = [at](QString projectId, QString text) {
        return saveCommercialOf(at, std::move(projectId), std::move(text));
    };
    // Stand-in until the site capture screens name snag lists: the register's
    // names.
    services->snagNames = {records::snagListTitle, records::snagListDate};
    services->rfiReviewToken = [at](QString projectId) { return rfiTokenOf(at, std::move(projectId)); };
    services->updateRecord = [at](ProjectActionItem record) { return updateRecordOf(at, std::move(record)); };
    services->shareLink = [](QWidget *context, QString subject, QString text) {
        return shareOf(QPointer<QWidget>(context), std::move(subject), std::move(text));
    };
    services->webAppAddress = QUrl(AccountSettings::built().webAppAddress);
    return services;
}

QSet<QString> reviewedClientSubmissionKeys(const ClientSubmissionServices &services) {
    return site::reviewedClientSubmissionKeys(storedReviewedText(services));
}

// The order matters: the key on this device is stored first, then the record is marked, then the
// commercial lines are stamped. A failure in the first or last step reaches the caller; one at the
// record is only logged.
QCoro::Task<> markClientSubmissionReviewed(std::shared_ptr<ClientSubmissionServices> services, QString projectId,
                                           site::ClientSubmission submission) {
    // Keep the reading, the insertion and the call of writeSetting free of any co_await. With a
    // suspension between them, two overlapping calls could both start from the same list, and the
    // later write would drop the other's key. Marking the same submission twice leaves the set
    // unchanged.
    QSet<QString> reviewed = reviewedClientSubmissionKeys(*services);
    reviewed.insert(site::clientSubmissionReviewKey(projectId, submission));
    auto writing = services->writeSetting(QString::fromUtf8(site::reviewedClientSubmissionsKey),
                                          site::reviewedClientSubmissionKeysText(reviewed));
    co_await std::move(writing);

    // A submission without a record, or one already reviewed at its source, needs no call to the
    // server here.
    if (submission.record && !submission.reviewedAtSource) {
        try {
            auto marking =
                services->markRecordReviewed(submission.record->id, projectId, submission.record->clientRespondedAt);
            co_await std::move(marking);
        } catch (const std::exception &error) {
            // The key kept on this device already hides the submission.
            qCWarning(lcClientSubmissions) << "client submission not marked on its record:" << error.what();
        }
    }
    // Reached even when marking the record failed, so a commercial submission still gets its lines
    // stamped.
    if (!submission.isCommercial) {
        co_return;
    }
    // From here on errors are not caught. If loading or saving fails, the caller sees the
    // exception although the key is already stored on this device.
    auto loading = services->loadCommercialJson(projectId);
    const std::optional<QString> text = co_await std::move(loading);
    StoredCommercialDocument document = commercialDocumentOf(text);
    const QString now = Instant::fromUtcMicroseconds(services->now().utcMicroseconds()).toIsoText();
    // The one time in `now` serves every line stamped by this call. A count of zero means the
    // document did not change, so nothing is sent.
    if (site::markCommercialSubmissionReviewed(document, submission, now) == 0) {
        co_return;
    }
    // Only the stamped lines go back, merged by id under the marker they were
    // read with.
    StoredCommercialDocument stamped;
    // saveCommercialOf() reads the marker back out of this text, so without this line the merge
    // would lose the marker of the document it was based on.
    stamped.setReadMarker(document.readMarker());
    for (const CommercialLineList list : {CommercialLineList::provisionalSums, CommercialLineList::variations}) {
        for (const std::optional<StoredCommercialLine> &line : document.lines(list)) {
            // Lines are chosen by their match with the submission. If two of five lines match, the
            // text holds those two, and the other three take no part in the merge.
            if (line && site::commercialLineMatchesSubmission(*line, submission)) {
                stamped.putLine(list, -1, *line);
            }
        }
    }
    auto saving = services->saveCommercialJson(projectId, stamped.text());
    co_await std::move(saving);
}

} // namespace pellorin::site
