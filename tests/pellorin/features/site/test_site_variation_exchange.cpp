// What the site app sends to the variation lines' merge, exactly: for loosely written stored
// documents (keys missing, numbers stored as text, keys this build does not know, several
// statements, entries that are not lines) every write of the exchange — a pending line, a status
// save, a pricing save and its revision, a removal, a client submission marked reviewed — sends
// the same request body, key for key and line for line, and keeps what it does not know. And the
// inbox of client answers reads again after a merge of its own project's lines.

#include "model/commercial/data/commercial_providers.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "features/site/data/client_submissions_service.h"
#include "model/commercial/data/site_variation_writes.h"
#include "model/commercial/data/site_variations.h"
#include "features/site/domain/client_submissions.h"
#include "model/commercial/domain/variation_pricing.h"
#include "model/commercial/domain/variation_status_edit.h"

#include "async/wait_for.h"
#include "fake_commercial_remote.h"
#include "state/provider_container.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "test_registry.h"

namespace {
namespace variationexchangetest {

using namespace pellorin;
using namespace pellorin::site;

// QJsonObject keeps its keys sorted, so two equal bodies give the same text whatever order their
// keys were inserted in; this is what lets the expected requests be plain strings. A value that is
// neither object nor array falls to toArray() and prints as [].
QString compact(const QJsonValue &value) {
    return value.isObject() ? QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
                            : QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

// Answers the lines' read with the stored document and records each merge's arguments as text.
struct ExchangeRemote : FakeCommercialRemote {
    // Stays as it was set: a merge is recorded but never applied to it. Each step therefore meets
    // the same lines and the same revision marker, whatever the steps before it sent. Left unset
    // it is a JSON null.
    QJsonValue document;
    // One compact text per merge, in the order they arrived. The step helper tells which step sent
    // what by comparing the size of this list before and after, so nothing may be removed from it
    // in between.
    QStringList sent;

    // The name is recorded before anything else, for merges and reads alike, so that the inbox
    // test can count reads by name. The arguments are taken by value because a coroutine may
    // outlive the caller's temporaries.
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject args) override {
        rpcs.append(name);
        if (name == QLatin1String("merge_commercial_statement_variations")) {
            sent.append(compact(args));
            // The new revision goes back to the caller only. The document keeps its own marker,
            // which is why the expected bodies of a case all carry the same p_read_revision, for
            // example rev-1 in all six requests of the first case.
            co_return QJsonValue(QStringLiteral("rev-2"));
        }
        // Any call other than the merge gets the whole stored document, whatever its arguments
        // are, so a read for another project would be answered with the same lines.
        const QJsonValue answer = document;
        co_return answer;
    }
};

// Stands in for the clock wherever a write accepts a time, so the expected text can hold it
// literally. The status and pricing writes print it with six decimals,
// 2026-05-01T09:30:00.000000Z, and the review mark with three, 09:30:00.000Z; the expected strings
// depend on that difference.
const Instant exchangeTime = *Instant::parse(QStringLiteral("2026-05-01T09:30:00Z"));

// The id and workspace must agree with the literals p1 and w1 used by the steps below and by the
// member and the note.
Project exchangeProject() {
    Project project;
    project.id = QStringLiteral("p1");
    project.workspaceId = QStringLiteral("w1");
    project.projectName = QStringLiteral("Quay Street");
    return project;
}

// Used by the removal step alone, which takes a member as well as the project. The workspace is
// the project's own.
WorkspaceMember exchangePricer() {
    WorkspaceMember member;
    member.workspaceId = QStringLiteral("w1");
    member.accessRole = AccessRole::qs;
    member.storedDisplayName = QStringLiteral("Quin Surveyor");
    return member;
}

// Each value set here can be found again in the expected pending line: the reference as bq_ref,
// the title as description, the id as source_action_id, the raised date as requested_date
// 04/03/26, and the owner inside requested_by as "Sam / TBC / under review".
ProjectActionItem exchangeNote() {
    ProjectActionItem note;
    note.id = QStringLiteral("note-new");
    note.projectId = QStringLiteral("p1");
    note.category = QStringLiteral("Variation");
    note.title = QStringLiteral("Extra kerb");
    note.reference = QStringLiteral("SN-009");
    note.ownerName = QStringLiteral("Sam");
    note.raisedAt = *Instant::parse(QStringLiteral("2026-03-04T10:00:00Z"));
    // A number here, but text in the request: 120.5 is sent as "120.50" in both add and rate, with
    // quantity "1".
    note.costImpact = QCborValue(120.5);
    return note;
}

// The pending line is numbered by the clock: its id and change time are shown by their kind.
QString withoutClock(const QString &sent) {
    // Expects a request with at least one line in p_variations, since the first line is replaced
    // by index. Only that line is touched, which is enough because a pending line is sent alone.
    QJsonObject args = QJsonDocument::fromJson(sent.toUtf8()).object();
    QJsonArray lines = args.value("p_variations").toArray();
    QJsonObject line = lines.at(0).toObject();
    // The placeholder depends on the JSON type, so the type is still checked although the value is
    // not. An id sent as text would give "<not a number>" and fail the comparison; the change time
    // below is treated the same way.
    line.insert("id", line.value("id").isDouble() ? "<number>" : "<not a number>");
    line.insert("contractor_updated_at", line.value("contractor_updated_at").isString() ? "<time>" : "<not text>");
    // Qt's JSON containers are values: line and lines are copies, so each change has to be put
    // back one level up, first into the array and then into the arguments, or it would be lost.
    lines.replace(0, line);
    args.insert("p_variations", lines);
    return compact(args);
}

// Each step of the exchange over one stored document; a step that refuses shows its message.
QStringList exchangeRequests(const QJsonValue &stored) {
    // The result holds the lines of six steps in a fixed order: pending line, status, pricing,
    // pricing revised and shared, removal, submission reviewed. The expected lists follow that
    // order. All steps share one remote and one storage, so a new step belongs at the place where
    // its expected line is added.
    QStringList out;
    auto remote = std::make_shared<ExchangeRemote>();
    remote->document = stored;
    auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
    // Runs one action and turns its effect into text starting with the step's name. It captures by
    // reference, which is fine because it is called only while this function runs.
    const auto step = [&](const QString &name, const std::function<void()> &run) {
        // Marks where this step's merges begin, so requests of earlier steps are not listed again.
        const qsizetype before = remote->sent.size();
        try {
            run();
        } catch (const std::exception &error) {
            // A refusal is a result to compare, not a test failure. It yields one line with the
            // exact message, such as "removal refused: This variation has changed. Reopen it
            // before removing it.", and the following steps still run.
            out.append(name + QStringLiteral(" refused: ") + QString::fromUtf8(error.what()));
            return;
        }
        // A step that merged more than once gives one line per merge, all under the same name, so
        // an additional request shows up as a difference.
        for (qsizetype i = before; i < remote->sent.size(); ++i) {
            out.append(name + QStringLiteral(": ") + remote->sent.at(i));
        }
        // Makes a step that neither throws nor sends visible, so the list cannot silently become
        // shorter. None of the present cases expects this line.
        if (before == remote->sent.size()) {
            out.append(name + QStringLiteral(": nothing sent"));
        }
    };

    // Must remain the first step as written: the rewriting inside it assumes that whatever is in
    // the sent list came from this call.
    step("pending line", [&] {
        async::waitForTask(appendSitePendingVariation(storage, exchangeProject(), exchangeNote(), std::nullopt));
        // The recorded text is changed in place, inside the action, because the helper copies it
        // to the output right after the action returns. The check is needed since last() may not
        // be called on an empty list.
        if (!remote->sent.isEmpty()) {
            remote->sent.last() = withoutClock(remote->sent.last());
        }
    });

    step("status", [&] {
        site::VariationStatusEdit edit;
        // The row is addressed by position together with the title the user saw. Each stored
        // document with lines has a first line described as "Door", so index and title agree;
        // without a document the step is refused.
        edit.index = 0;
        edit.listedTitle = QStringLiteral("Door");
        // The new text differs from the listed title, so the expected body shows which of the two
        // is written: description becomes "Door widened". The body holds the edited fields and the
        // line's id or position, not the whole stored line.
        edit.description = QStringLiteral("Door widened");
        // The expected bodies carry an empty requested_by although a requester is set here, while
        // clientName is the value that comes back, as client_responder.
        edit.requester = QStringLiteral("Client");
        edit.requestedDate = QStringLiteral("01/03/26");
        edit.status = QStringLiteral("Approved");
        edit.clientName = QStringLiteral("Ann");
        // The same instant is also passed as the last argument of the call below, so
        // client_responded_at and contractor_updated_at read alike in the expected body.
        edit.decisionTime = exchangeTime;
        edit.photos = {QStringLiteral("a.jpg")};
        async::waitForTask(updateSiteVariationStatusRow(storage, QStringLiteral("p1"), edit, exchangeTime));
    });

    // The plain save runs first and the revision second, both from the unchanged stored row. The
    // revision therefore does not build on the price just sent: its previous_revision holds the
    // stored values, for instance "description":"Door".
    for (const bool revising : {false, true}) {
        step(revising ? "pricing revised and shared" : "pricing", [&] {
            const std::optional<QJsonObject> document =
                async::waitForTask(storage->loadCommercialVariations(QStringLiteral("p1")));
            // A JSON null from the remote ends here as an empty optional. The exception becomes
            // the "refused: no document" line of the last case.
            if (!document) {
                throw std::runtime_error("no document");
            }
            site::PricingInputs inputs;
            inputs.projectId = QStringLiteral("p1");
            inputs.projectWorkspaceId = QStringLiteral("w1");
            // As in the status step, position and description both point at the first line.
            inputs.rowIndex = 0;
            inputs.rowDescription = QStringLiteral("Door");
            // Does not reach the request: the expected pricing bodies have an empty bq_ref and no
            // SN-004.
            inputs.reference = QStringLiteral("SN-004");
            site::PricingDraft draft;
            draft.revising = revising;
            draft.variationDescription = QStringLiteral("Door and frame");
            const StoredCommercialDocument read = StoredCommercialDocument::ofJson(*document);
            const site::PricingRowLoad load = site::pricingRowOf(read, inputs, revising, 42);
            // A refusal can come from loading the row or from building the save further down. Both
            // are thrown as exceptions, so the output shows only the message and not which of the
            // two refused.
            if (load.refusal) {
                throw std::runtime_error(load.refusal->toStdString());
            }
            // Has to come before any row is added, because the new row's id follows the rows
            // already loaded. With one loaded row the joiner becomes price-row-2; with the two
            // older amounts of the fourth case it becomes price-row-3.
            site::applyPricingLoad(draft, read, load, std::nullopt);
            site::PriceRow joiner = draft.newRow(QStringLiteral("Labour"));
            joiner.description = QStringLiteral("Joiner");
            // Quantity and rate are text, as typed. 2 at 150 makes 300, and 10% labour markup adds
            // 30, which gives the add of "330.00" where the stored line has no price rows of its
            // own.
            joiner.quantity = QStringLiteral("2");
            joiner.rate = QStringLiteral("150");
            draft.priceRows.append(joiner);
            // Given as a percentage but sent as a fraction: "10" becomes a row with rate "0.1" and
            // the marked-up sum as quantity, "300.00". In the third case it replaces the stored
            // Labour markup of 0.125.
            draft.markupChanged(QStringLiteral("Labour"), QStringLiteral("10"));
            // Amounts are normalised on the way out: "5" is sent as "5.00".
            draft.statementFields[QStringLiteral("omit")] = QStringLiteral("5");
            // Tied to revising, so the two runs differ as a pair of complete flows: only the
            // bodies of the revised run carry breakdown_issued_at and the status "Client review".
            draft.includeBreakdown = revising;
            // The name given here becomes the responder of the journal entries. A plain save
            // appends one entry; a revision appends two, one that retains the old price and
            // decision and one for the new submission.
            const site::PricingSave save =
                site::buildPricingSave(draft, QStringLiteral("Quin"), exchangeTime, revising);
            if (save.refusal) {
                throw std::runtime_error(save.refusal->toStdString());
            }
            // The marker comes from the document the price was worked out from, so the request
            // names the revision that was read. A document without the key gives an undefined
            // value, which the expected bodies show as "p_read_revision":null.
            async::waitForTask(saveSiteVariationPricing(storage, QStringLiteral("p1"),
                                                        document->value(commercialReadMarkerKey), save));
        });
    }

    // The line is again named by position and title. The request leaves p_variations empty and
    // lists the line in p_removed_variations: by its stored id in its stored type, 7 or "17", or
    // as {"__pellorin_position":0} when it has no id.
    step("removal", [&] {
        async::waitForTask(removeSitePendingVariation(storage, {}, exchangeProject(), exchangePricer(), 0, QString(),
                                                      QStringLiteral("Door")));
    });

    // This write goes through the client submission services instead of taking the storage
    // directly, so it needs a provider container of its own.
    step("submission reviewed", [&] {
        state::ProviderContainer container;
        // Puts the storage of the other steps behind the provider, so the merge lands in the same
        // remote and is listed like theirs. The override is in place before the services are made
        // from the container.
        container.overrideProvider(commercialStatementStorageProvider,
                                   state::Provider<std::shared_ptr<CommercialStatementStorage>>(
                                       [storage](state::Ref &) { return storage; }, state::Lifetime::KeepAlive,
                                       QStringLiteral("commercialStatementStorageProvider")));
        auto services = containerClientSubmissionServices(container);
        // Settings are replaced by a read that finds nothing and a write that does nothing, so the
        // result depends on the stored document alone and no run leaves anything behind for the
        // next.
        services->readSetting = [](QString) { return std::optional<QString>(); };
        services->writeSetting = [](QString, QString) -> QCoro::Task<> { co_return; };
        // Without a fixed clock, contractor_reviewed_at would change with each run and could not
        // be compared as text.
        services->now = [] { return exchangeTime; };
        const std::optional<QJsonObject> document =
            async::waitForTask(storage->loadCommercialVariations(QStringLiteral("p1")));
        // The submissions are worked out from the document's text, not from the storage's object,
        // hence the compact() call. No document gives an empty optional and so no submissions.
        const QList<site::ClientSubmission> submissions =
            site::commercialClientSubmissions(document ? std::optional<QString>(compact(*document)) : std::nullopt);
        // first() needs a non-empty list; this also gives the case without a document its own
        // message.
        if (submissions.isEmpty()) {
            throw std::runtime_error("no submission");
        }
        // One submission can cover several answers. In the first case a line answered by Ann at
        // 10:15:00 and a provisional sum answered by her at 10:15:20 are both marked, in the
        // fourth two lines at 10:15:00 and 10:15:59. Lines without an answer are not sent.
        async::waitForTask(markClientSubmissionReviewed(services, QStringLiteral("p1"), submissions.first()));
    });
    return out;
}

class TestSiteVariationExchange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the function of the same name without _data once per row. The expected texts
    // use the raw string delimiter x because they contain )" themselves, in "Labour markup (10%)",
    // which would end a plain raw string early.
    void theMergeIsSentWhatTheExchangeAlwaysSent_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("sent");
        // Unknown keys on a line, such as zz_peer_note and the journal's zz_entry, come back in
        // the pricing and review bodies. Unknown keys of the document and of the statement are in
        // no request, as a request carries lines only. The new line gets item "2" after the stored
        // "1". In the revision the client fields are blanked and their old values moved to
        // previous_revision, with null for keys that were missing.
        QTest::newRow("one statement, keys this build does not know") << R"({"__pellorin_read_revision":"rev-1","vat_rate":"20","zz_document_extra":[1,2],
                 "financial_statements":[{"id":"main-works","name":"Main works","zz_statement_extra":1}],
                 "variations":[{"id":7,"item":"1","description":"Door","financial_statement_id":"main-works",
                   "status":"Pending","client_status":"Pending","source_action_id":"note-1",
                   "zz_peer_note":{"kept":true},"client_responded_at":"2026-03-02T10:15:00Z","client_responder":"Ann",
                   "communication_journal":[{"role":"client","status":"Pending","zz_entry":1}]}],
                 "provisional_sums":[{"id":"ps-1","description":"Sum","client_responded_at":"2026-03-02T10:15:20Z",
                   "client_responder":"Ann","zz_ps":2}]})" << QStringList{R"x(pending line: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-1","p_variations":[{"add":"120.50","bq_ref":"SN-009","client_status":"Pending","comments":"","contractor_updated_at":"<time>","description":"Extra kerb","eot_agreed_days":"","eot_requested_days":"","financial_statement_id":"main-works","id":"<number>","item":"2","omit":"","photo_urls":[],"quantity":"1","rate":"120.50","requested_by":"Sam / TBC / under review","requested_date":"04/03/26","source_action_id":"note-new","status":"Pending","unit":"item"}]})x", R"x(status: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-1","p_variations":[{"client_responded_at":"2026-05-01T09:30:00.000000Z","client_responder":"Ann","client_status":"Approved","contractor_updated_at":"2026-05-01T09:30:00.000000Z","description":"Door widened","id":7,"photo_urls":["a.jpg"],"requested_by":"","requested_date":"01/03/26","status":"Approved"}]})x", R"x(pricing: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-1","p_variations":[{"add":"330.00","bq_ref":"","breakdown_items":[{"category":"Labour","description":"","id":"price-row-1","quantity":"1","rate":"","unit":"item"},{"category":"Labour","description":"Joiner","id":"price-row-2","quantity":"2","rate":"150","unit":"item"},{"category":"Overheads & Profit","description":"Labour markup (10%)","id":"mobile-markup:Labour","quantity":"300.00","rate":"0.1","unit":"cost"}],"client_responded_at":"2026-03-02T10:15:00Z","client_responder":"Ann","client_status":"Pending","communication_journal":[{"role":"client","status":"Pending","zz_entry":1},{"comment":"Internal pricing updated from mobile.","created_at":"2026-05-01T09:30:00.000000Z","responder":"Quin","role":"contractor","status":"Pending"}],"contractor_reviewed_at":"2026-05-01T09:30:00.000000Z","contractor_updated_at":"2026-05-01T09:30:00.000000Z","description":"Door and frame","financial_statement_id":"main-works","id":7,"item":"1","omit":"5.00","quantity":"","rate":"","source_action_id":"note-1","status":"Pending","unit":"","zz_peer_note":{"kept":true}}]})x", R"x(pricing revised and shared: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-1","p_variations":[{"add":"330.00","bq_ref":"","breakdown_issued_at":"2026-05-01T09:30:00.000000Z","breakdown_items":[{"category":"Labour","description":"","id":"price-row-1","quantity":"1","rate":"","unit":"item"},{"category":"Labour","description":"Joiner","id":"price-row-2","quantity":"2","rate":"150","unit":"item"},{"category":"Overheads & Profit","description":"Labour markup (10%)","id":"mobile-markup:Labour","quantity":"300.00","rate":"0.1","unit":"cost"}],"client_comment":"","client_responded_at":"","client_responder":"","client_signature":"","client_status":"","communication_journal":[{"role":"client","status":"Pending","zz_entry":1},{"comment":"Previous pricing and client decision retained before mobile revision.","created_at":"2026-05-01T09:30:00.000000Z","previous_revision":{"add":null,"client_comment":null,"client_responded_at":"2026-03-02T10:15:00Z","client_responder":"Ann","client_status":"Pending","description":"Door","omit":null,"status":"Pending"},"responder":"Quin","role":"contractor","status":"Pricing revised"},{"comment":"Variation submitted from mobile for approval.","created_at":"2026-05-01T09:30:00.000000Z","responder":"Quin","role":"contractor","status":"Client review"}],"contractor_reviewed_at":"2026-05-01T09:30:00.000000Z","contractor_updated_at":"2026-05-01T09:30:00.000000Z","description":"Door and frame","financial_statement_id":"main-works","id":7,"item":"1","omit":"5.00","quantity":"","rate":"","source_action_id":"note-1","status":"Client review","unit":"","zz_peer_note":{"kept":true}}]})x", R"x(removal: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-1","p_removed_variations":[7],"p_variations":[]})x", R"x(submission reviewed: {"p_project_id":"p1","p_provisional_sums":[{"client_responded_at":"2026-03-02T10:15:20Z","client_responder":"Ann","contractor_reviewed_at":"2026-05-01T09:30:00.000Z","description":"Sum","id":"ps-1","zz_ps":2}],"p_read_revision":"rev-1","p_variations":[{"client_responded_at":"2026-03-02T10:15:00Z","client_responder":"Ann","client_status":"Pending","communication_journal":[{"role":"client","status":"Pending","zz_entry":1}],"contractor_reviewed_at":"2026-05-01T09:30:00.000Z","description":"Door","financial_statement_id":"main-works","id":7,"item":"1","source_action_id":"note-1","status":"Pending","zz_peer_note":{"kept":true}}]})x"};
        // A line without an id is addressed by position in the status, pricing and removal
        // requests. The entry "stray" is not a line and is never sent. With no statements the
        // pending line goes to "project-statement", and with no numeric item it starts at "1". The
        // second line has no client answer, so the review leaves it out.
        QTest::newRow("lines without ids, keys missing, no marker")
            << R"({"variations":[{"description":"Door","client_responded_at":"2026-03-02T10:15:00Z"},"stray",
                 {"item":"Gate","status":"approved"}]})"
            << QStringList{
                   R"x(pending line: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":null,"p_variations":[{"add":"120.50","bq_ref":"SN-009","client_status":"Pending","comments":"","contractor_updated_at":"<time>","description":"Extra kerb","eot_agreed_days":"","eot_requested_days":"","financial_statement_id":"project-statement","id":"<number>","item":"1","omit":"","photo_urls":[],"quantity":"1","rate":"120.50","requested_by":"Sam / TBC / under review","requested_date":"04/03/26","source_action_id":"note-new","status":"Pending","unit":"item"}]})x",
                   R"x(status: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":null,"p_variations":[{"__pellorin_position":0,"client_responded_at":"2026-05-01T09:30:00.000000Z","client_responder":"Ann","client_status":"Approved","contractor_updated_at":"2026-05-01T09:30:00.000000Z","description":"Door widened","photo_urls":["a.jpg"],"requested_by":"","requested_date":"01/03/26","status":"Approved"}]})x",
                   R"x(pricing: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":null,"p_variations":[{"__pellorin_position":0,"add":"330.00","bq_ref":"","breakdown_items":[{"category":"Labour","description":"","id":"price-row-1","quantity":"1","rate":"","unit":"item"},{"category":"Labour","description":"Joiner","id":"price-row-2","quantity":"2","rate":"150","unit":"item"},{"category":"Overheads & Profit","description":"Labour markup (10%)","id":"mobile-markup:Labour","quantity":"300.00","rate":"0.1","unit":"cost"}],"client_responded_at":"2026-03-02T10:15:00Z","communication_journal":[{"comment":"Internal pricing updated from mobile.","created_at":"2026-05-01T09:30:00.000000Z","responder":"Quin","role":"contractor","status":"Pending"}],"contractor_reviewed_at":"2026-05-01T09:30:00.000000Z","contractor_updated_at":"2026-05-01T09:30:00.000000Z","description":"Door and frame","omit":"5.00","quantity":"","rate":"","status":"Pending","unit":""}]})x",
                   R"x(pricing revised and shared: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":null,"p_variations":[{"__pellorin_position":0,"add":"330.00","bq_ref":"","breakdown_issued_at":"2026-05-01T09:30:00.000000Z","breakdown_items":[{"category":"Labour","description":"","id":"price-row-1","quantity":"1","rate":"","unit":"item"},{"category":"Labour","description":"Joiner","id":"price-row-2","quantity":"2","rate":"150","unit":"item"},{"category":"Overheads & Profit","description":"Labour markup (10%)","id":"mobile-markup:Labour","quantity":"300.00","rate":"0.1","unit":"cost"}],"client_comment":"","client_responded_at":"","client_responder":"","client_signature":"","client_status":"","communication_journal":[{"comment":"Previous pricing and client decision retained before mobile revision.","created_at":"2026-05-01T09:30:00.000000Z","previous_revision":{"add":null,"client_comment":null,"client_responded_at":"2026-03-02T10:15:00Z","client_responder":null,"client_status":null,"description":"Door","omit":null,"status":null},"responder":"Quin","role":"contractor","status":"Pricing revised"},{"comment":"Variation submitted from mobile for approval.","created_at":"2026-05-01T09:30:00.000000Z","responder":"Quin","role":"contractor","status":"Client review"}],"contractor_reviewed_at":"2026-05-01T09:30:00.000000Z","contractor_updated_at":"2026-05-01T09:30:00.000000Z","description":"Door and frame","omit":"5.00","quantity":"","rate":"","status":"Client review","unit":""}]})x",
                   R"x(removal: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":null,"p_removed_variations":[{"__pellorin_position":0}],"p_variations":[]})x",
                   R"x(submission reviewed: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":null,"p_variations":[{"client_responded_at":"2026-03-02T10:15:00Z","contractor_reviewed_at":"2026-05-01T09:30:00.000Z","description":"Door"}]})x"};
        // Stored types survive where a field is not edited: id "17" stays text, item 2 a number,
        // zz null. Pricing rewrites the breakdown as text, renames the category, and drops zz_item
        // and "junk", while the review sends the breakdown untouched. The next item is "10", after
        // " 9 " on the same statement. The add is 80 + 300 + 30 = 410.00. A provisional_sums that
        // is not a list counts as empty.
        QTest::newRow("numbers as text and text as numbers")
            << R"({"__pellorin_read_revision":"rev-9",
                 "financial_statements":[{"id":"loi","name":"LOI"},{"id":"main","name":"Main"}],
                 "variations":[{"id":"17","item":2,"description":"Door","financial_statement_id":"loi","add":120.5,
                   "quantity":3,"rate":"40","omit":0,"zz":null,"client_responded_at":"2026-03-02T10:15:30Z",
                   "client_signature":"A. Client",
                   "breakdown_items":[{"id":5,"category":"Subcontractors","description":"Fitter","quantity":1,
                     "unit":"item","rate":80,"zz_item":true},{"id":"mobile-markup:Labour","rate":"0.125"},"junk"]},
                   {"id":3,"item":"4","financial_statement_id":"main","source_action_id":"note-3"},
                   {"id":4.0,"item":" 9 ","financial_statement_id":"loi"}],
                 "provisional_sums":"not a list"})"
            << QStringList{
                   R"x(pending line: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-9","p_variations":[{"add":"120.50","bq_ref":"SN-009","client_status":"Pending","comments":"","contractor_updated_at":"<time>","description":"Extra kerb","eot_agreed_days":"","eot_requested_days":"","financial_statement_id":"loi","id":"<number>","item":"10","omit":"","photo_urls":[],"quantity":"1","rate":"120.50","requested_by":"Sam / TBC / under review","requested_date":"04/03/26","source_action_id":"note-new","status":"Pending","unit":"item"}]})x",
                   R"x(status: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-9","p_variations":[{"client_responded_at":"2026-05-01T09:30:00.000000Z","client_responder":"Ann","client_status":"Approved","contractor_updated_at":"2026-05-01T09:30:00.000000Z","description":"Door widened","id":"17","photo_urls":["a.jpg"],"requested_by":"","requested_date":"01/03/26","status":"Approved"}]})x",
                   R"x(pricing: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-9","p_variations":[{"add":"410.00","bq_ref":"","breakdown_items":[{"category":"Subcontractors / Consultants","description":"Fitter","id":"5","quantity":"1","rate":"80","unit":"item"},{"category":"Labour","description":"Joiner","id":"price-row-2","quantity":"2","rate":"150","unit":"item"},{"category":"Overheads & Profit","description":"Labour markup (10%)","id":"mobile-markup:Labour","quantity":"300.00","rate":"0.1","unit":"cost"}],"client_responded_at":"2026-03-02T10:15:30Z","client_signature":"A. Client","communication_journal":[{"comment":"Internal pricing updated from mobile.","created_at":"2026-05-01T09:30:00.000000Z","responder":"Quin","role":"contractor","status":"Pending"}],"contractor_reviewed_at":"2026-05-01T09:30:00.000000Z","contractor_updated_at":"2026-05-01T09:30:00.000000Z","description":"Door and frame","financial_statement_id":"loi","id":"17","item":2,"omit":"5.00","quantity":"3","rate":"40","status":"Pending","unit":"","zz":null}]})x",
                   R"x(pricing revised and shared: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-9","p_variations":[{"add":"410.00","bq_ref":"","breakdown_issued_at":"2026-05-01T09:30:00.000000Z","breakdown_items":[{"category":"Subcontractors / Consultants","description":"Fitter","id":"5","quantity":"1","rate":"80","unit":"item"},{"category":"Labour","description":"Joiner","id":"price-row-2","quantity":"2","rate":"150","unit":"item"},{"category":"Overheads & Profit","description":"Labour markup (10%)","id":"mobile-markup:Labour","quantity":"300.00","rate":"0.1","unit":"cost"}],"client_comment":"","client_responded_at":"","client_responder":"","client_signature":"","client_status":"","communication_journal":[{"comment":"Previous pricing and client decision retained before mobile revision.","created_at":"2026-05-01T09:30:00.000000Z","previous_revision":{"add":120.5,"client_comment":null,"client_responded_at":"2026-03-02T10:15:30Z","client_responder":null,"client_status":null,"description":"Door","omit":0,"status":null},"responder":"Quin","role":"contractor","status":"Pricing revised"},{"comment":"Variation submitted from mobile for approval.","created_at":"2026-05-01T09:30:00.000000Z","responder":"Quin","role":"contractor","status":"Client review"}],"contractor_reviewed_at":"2026-05-01T09:30:00.000000Z","contractor_updated_at":"2026-05-01T09:30:00.000000Z","description":"Door and frame","financial_statement_id":"loi","id":"17","item":2,"omit":"5.00","quantity":"3","rate":"40","status":"Client review","unit":"","zz":null}]})x",
                   R"x(removal: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-9","p_removed_variations":["17"],"p_variations":[]})x",
                   R"x(submission reviewed: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-9","p_variations":[{"add":120.5,"breakdown_items":[{"category":"Subcontractors","description":"Fitter","id":5,"quantity":1,"rate":80,"unit":"item","zz_item":true},{"id":"mobile-markup:Labour","rate":"0.125"},"junk"],"client_responded_at":"2026-03-02T10:15:30Z","client_signature":"A. Client","contractor_reviewed_at":"2026-05-01T09:30:00.000Z","description":"Door","financial_statement_id":"loi","id":"17","item":2,"omit":0,"quantity":3,"rate":"40","zz":null}]})x"};
        // The client's approval decides the line although its own status is still Pending: plain
        // pricing and removal are refused, the revision passes. The older amounts 100 and 20
        // become price rows, and with the joiner's 300 and 10% on each category the add is 400 +
        // 40 + 20 + 2 = 462.00. The pending line goes to "a", the first statement, although the
        // first stored line belongs to "b".
        QTest::newRow("several statements, older amounts, a decided line")
            << R"({"__pellorin_read_revision":"rev-3","financial_statements":[{"id":"a"},{"id":"b"}],
                 "variations":[{"id":1,"description":"Door","financial_statement_id":"b","breakdown_labour":"100",
                   "breakdown_other":"20","client_status":"Approved","status":"Pending",
                   "client_responded_at":"2026-03-02T10:15:00Z","client_responder":"Ann"},
                   {"id":2,"description":"Door","financial_statement_id":"a",
                   "client_responded_at":"2026-03-02T10:15:59Z","client_responder":"Ann","photoUrls":["x.jpg"]}]})"
            << QStringList{
                   R"x(pending line: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-3","p_variations":[{"add":"120.50","bq_ref":"SN-009","client_status":"Pending","comments":"","contractor_updated_at":"<time>","description":"Extra kerb","eot_agreed_days":"","eot_requested_days":"","financial_statement_id":"a","id":"<number>","item":"1","omit":"","photo_urls":[],"quantity":"1","rate":"120.50","requested_by":"Sam / TBC / under review","requested_date":"04/03/26","source_action_id":"note-new","status":"Pending","unit":"item"}]})x",
                   R"x(status: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-3","p_variations":[{"client_responded_at":"2026-05-01T09:30:00.000000Z","client_responder":"Ann","client_status":"Approved","contractor_updated_at":"2026-05-01T09:30:00.000000Z","description":"Door widened","id":1,"photo_urls":["a.jpg"],"requested_by":"","requested_date":"01/03/26","status":"Approved"}]})x",
                   R"x(pricing refused: This variation has a recorded decision. Revise its pricing to prepare a new submission. The previous price and decision will remain in its history.)x",
                   R"x(pricing revised and shared: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-3","p_variations":[{"add":"462.00","bq_ref":"","breakdown_issued_at":"2026-05-01T09:30:00.000000Z","breakdown_items":[{"category":"Labour","description":"Labour","id":"price-row-1","quantity":"1","rate":"100","unit":"item"},{"category":"Other","description":"Other","id":"price-row-2","quantity":"1","rate":"20","unit":"item"},{"category":"Labour","description":"Joiner","id":"price-row-3","quantity":"2","rate":"150","unit":"item"},{"category":"Overheads & Profit","description":"Labour markup (10%)","id":"mobile-markup:Labour","quantity":"400.00","rate":"0.1","unit":"cost"},{"category":"Overheads & Profit","description":"Other markup (10%)","id":"mobile-markup:Other","quantity":"20.00","rate":"0.1","unit":"cost"}],"breakdown_labour":"100","breakdown_other":"20","client_comment":"","client_responded_at":"","client_responder":"","client_signature":"","client_status":"","communication_journal":[{"comment":"Previous pricing and client decision retained before mobile revision.","created_at":"2026-05-01T09:30:00.000000Z","previous_revision":{"add":null,"client_comment":null,"client_responded_at":"2026-03-02T10:15:00Z","client_responder":"Ann","client_status":"Approved","description":"Door","omit":null,"status":"Pending"},"responder":"Quin","role":"contractor","status":"Pricing revised"},{"comment":"Variation submitted from mobile for approval.","created_at":"2026-05-01T09:30:00.000000Z","responder":"Quin","role":"contractor","status":"Client review"}],"contractor_reviewed_at":"2026-05-01T09:30:00.000000Z","contractor_updated_at":"2026-05-01T09:30:00.000000Z","description":"Door and frame","financial_statement_id":"b","id":1,"omit":"5.00","quantity":"","rate":"","status":"Client review","unit":""}]})x",
                   R"x(removal refused: This variation has already been decided or issued. Use the pricing revision process instead.)x",
                   R"x(submission reviewed: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":"rev-3","p_variations":[{"breakdown_labour":"100","breakdown_other":"20","client_responded_at":"2026-03-02T10:15:00Z","client_responder":"Ann","client_status":"Approved","contractor_reviewed_at":"2026-05-01T09:30:00.000Z","description":"Door","financial_statement_id":"b","id":1,"status":"Pending"},{"client_responded_at":"2026-03-02T10:15:59Z","client_responder":"Ann","contractor_reviewed_at":"2026-05-01T09:30:00.000Z","description":"Door","financial_statement_id":"a","id":2,"photoUrls":["x.jpg"]}]})x"};
        // Only the pending line can start from nothing: it is sent with a null revision, item "1"
        // and the statement "project-statement". The other five steps need an existing row or
        // submission and refuse, each with its own message.
        QTest::newRow("no document")
            << "null"
            << QStringList{
                   R"x(pending line: {"p_project_id":"p1","p_provisional_sums":[],"p_read_revision":null,"p_variations":[{"add":"120.50","bq_ref":"SN-009","client_status":"Pending","comments":"","contractor_updated_at":"<time>","description":"Extra kerb","eot_agreed_days":"","eot_requested_days":"","financial_statement_id":"project-statement","id":"<number>","item":"1","omit":"","photo_urls":[],"quantity":"1","rate":"120.50","requested_by":"Sam / TBC / under review","requested_date":"04/03/26","source_action_id":"note-new","status":"Pending","unit":"item"}]})x",
                   R"x(status refused: The Financial Statement is unavailable. Please reopen this variation.)x",
                   R"x(pricing refused: no document)x",
                   R"x(pricing revised and shared refused: no document)x",
                   R"x(removal refused: This variation has changed. Reopen it before removing it.)x",
                   R"x(submission reviewed refused: no submission)x"};
    }
    void theMergeIsSentWhatTheExchangeAlwaysSent() {
        QFETCH(QString, stored);
        QFETCH(QStringList, sent);
        const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
        // Text that does not parse to an object becomes a JSON null, which is how the "null" row
        // reaches the steps. A typing error in another row's document would take the same path and
        // show up as refusals.
        const QStringList actual =
            exchangeRequests(document.isObject() ? QJsonValue(document.object()) : QJsonValue::Null);
        // QCOMPARE on string lists reports only the first difference, so all actual lines are
        // printed beforehand. noquote() keeps the JSON unescaped, ready to be held against the
        // expected text.
        if (actual != sent) {
            for (const QString &line : actual) {
                qWarning().noquote() << line;
            }
        }
        QCOMPARE(actual, sent);
    }

    // The inbox of client answers is not told by hand: a merge through the storage tells it.
    void theSubmissionsInboxReadsAgainAfterAMerge() {
        // Uses the same remote as the exchange, this time for its list of call names and not for
        // the bodies sent.
        auto remote = std::make_shared<ExchangeRemote>();
        remote->document = QJsonDocument::fromJson(R"({"__pellorin_read_revision":"rev-1","variations":[
            {"id":1,"description":"Door","client_responded_at":"2026-03-02T10:15:00Z"}]})")
                               .object();
        state::ProviderContainer container;
        // Here the storage is built inside the provider, because its last argument, the notifier,
        // can only be obtained from the provider's ref. The storage in exchangeRequests is made
        // without one.
        container.overrideProvider(
            commercialStatementStorageProvider,
            state::Provider<std::shared_ptr<CommercialStatementStorage>>(
                [remote](state::Ref &ref) {
                    // This notifier is the link under test: without it the storage would have
                    // nothing to announce a merge through, and the inbox would stay at its first
                    // read.
                    return std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store(),
                                                                        CommercialStorageLimits(),
                                                                        commercialChanged.notifier(ref));
                },
                state::Lifetime::KeepAlive, QStringLiteral("commercialStatementStorageProvider")));
        // Counts the read call only. Merges are recorded in the same list under another name and
        // do not disturb the number.
        const auto reads = [&remote] { return remote->rpcs.count(QStringLiteral("commercial_statement_variations")); };
        // The subscription is kept in a named variable so that it lasts to the end of the test and
        // the inbox has a listener while the merges run. The callback is empty because only the
        // number of reads matters.
        const auto listening = container.listen(mobileCommercialClientSubmissionsProvider(QStringLiteral("p1")),
                                                [](const state::AsyncValue<QList<site::ClientSubmission>> &) {});
        // The read starts asynchronously, so the check is repeated while the event loop runs,
        // until it holds or times out.
        QTRY_COMPARE(reads(), 1);
        // Waiting for the value lets the first read finish before the merge, so the second read is
        // clearly a new one. It also shows that the single answered line arrives as one
        // submission.
        QCOMPARE(async::waitForTask(container.future(mobileCommercialClientSubmissionsProvider(QStringLiteral("p1"))))
                     .size(),
                 1);
        // An empty merge is enough: what counts is that a merge for p1 went through, not which
        // lines it changed. The stored document stays the same, so a further read can only come
        // from the notice.
        async::waitForTask(
            container.read(commercialStatementStorageProvider)
                ->mergeCommercialVariations(QStringLiteral("p1"), QStringLiteral("rev-1"), VariationLinesMerge()));
        // The repeated read follows the merge asynchronously, so it too is awaited and not checked
        // at once.
        QTRY_COMPARE(reads(), 2);
        // Another project's inbox is left alone.
        async::waitForTask(
            container.read(commercialStatementStorageProvider)
                ->mergeCommercialVariations(QStringLiteral("p2"), QStringLiteral("rev-1"), VariationLinesMerge()));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        // A plain comparison after the wait is deliberate. QTRY_COMPARE would succeed immediately,
        // as the count is already 2, and would miss a read that the p2 merge set off a moment
        // later.
        QCOMPARE(reads(), 2);
    }
};

} // namespace variationexchangetest
} // namespace

using variationexchangetest::TestSiteVariationExchange;
// The class sits in nested namespaces, so the using declaration above gives the macro a plain name
// to work with. The .moc include below is needed because a class with Q_OBJECT is declared in a
// .cpp file; without it the meta-object code would be missing at link time.
PELLORIN_TEST_MAIN(TestSiteVariationExchange)
#include "test_site_variation_exchange.moc"
