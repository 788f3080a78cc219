// The layout test's commercial pages: statements, the CVR, labour and procurement, and the
// client's review of a statement.

#include "layout_sample.h"

#include "features/commercial/presentation/commercial_client_review_page.h"
#include "features/cvr/presentation/cvr_page/cvr_page.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "model/commercial/domain/cvr_record.h"
#include "model/programme/data/programme_state_storage.h"
#include "async/wait_for.h"

#include <QJsonObject>
#include <QtTest>

namespace layoutsamples {

namespace commercialarea {

// A client's review of a statement: long texts, an answered and a flagged line, an issued
// breakdown with a file, photos and a reference.
QCoro::Task<CommercialReviewPayload> layoutStatementReviewPayload(QString, QString) {
    QJsonArray variations;
    for (int index = 0; index < 4; ++index) {
        QJsonObject line{{"id", index + 1},
                         {"item", QStringLiteral("V%1").arg(index + 1)},
                         {"description", "Additional fire stopping to the service riser penetrations on levels 1 to 4"},
                         {"requested_by", "Northgate Developments Limited"},
                         {"requested_date", "12/03/26"},
                         {"bq_ref", "B/Q 4.12"},
                         {"quantity", "12"},
                         {"rate", "1245.50"},
                         {"add", "14946.00"}};
        if (index == 1) {
            line.insert("client_status", "Disputed");
            line.insert("client_comment", "Please confirm the rate against the tender schedule.");
            line.insert("communication_journal",
                        QJsonArray{QJsonObject{{"role", "client"},
                                               {"status", "Disputed"},
                                               {"responder", "Northgate Developments Limited"},
                                               {"comment", "Please confirm the rate against the tender schedule."},
                                               {"created_at", "2026-03-12T10:00:00Z"}},
                                   QJsonObject{{"role", "contractor"},
                                               {"status", "Contractor comment"},
                                               {"comment", "Rate taken from the tender schedule, item 4.12."},
                                               {"created_at", "2026-03-13T09:00:00Z"}}});
            line.insert("breakdown_issued_at", "2026-03-13T09:00:00Z");
            line.insert("breakdown_notes", "Labour at the tendered day rates.");
            line.insert("breakdown_items", QJsonArray{QJsonObject{{"category", "Labour"},
                                                                  {"description", "Fire stopping operative"},
                                                                  {"quantity", "16"},
                                                                  {"unit", "hr"},
                                                                  {"rate", "42.50"}}});
            line.insert("breakdown_attachments", QJsonArray{QJsonObject{{"file_name", "Fire stopping quotation.pdf"},
                                                                        {"storage_path", "p1/2/1-quote.pdf"},
                                                                        {"content_type", "application/pdf"}}});
            line.insert("photo_urls", QJsonArray{layoutPictureDataUrl(800, 600), "p1/2/riser.jpg"});
        }
        variations.append(line);
    }
    const QJsonObject document{
        {"provisional_sums",
         QJsonArray{QJsonObject{{"id", 9}, {"item", "PS1"}, {"description", "Drainage allowance"}, {"add", "5000"}}}},
        {"variations", variations}};
    const QJsonObject project{
        {"id", "p1"},
        {"project_name", "Harbourside Medical Centre Refurbishment and Extension"},
        {"client_name", "Northgate Developments Limited"},
        {"contract_value", 1250000},
        {"site_address", "Unit 4, Riverside Business Park, Old Hall Lane, Wolverhampton WV10 9QT"}};
    co_return CommercialReviewPayload::fromJson(QJsonObject{{"project", project}, {"statement_json", document}});
}

QWidget *layoutStatementReviewPage() {
    CommercialClientReviewServices services;
    services.loadPayload = layoutStatementReviewPayload;
    services.signedIn = [] { return false; };
    return new CommercialClientReviewPage({QStringLiteral("p1"), QStringLiteral("token"), std::nullopt},
                                          std::move(services));
}

// Project p1's commercial document with a live CVR of 40 lines in three summaries (long and short
// names, large and negative figures, risks) and the same period closed a month earlier.
void installCvrSample(Sample &sample) {
    CvrRecord live = CvrRecord::blank(QStringLiteral("main"));
    live.periodEnding = QDate(2026, 4, 30);
    const QList<CvrSection> sections{CvrSection::preliminaries, CvrSection::subcontractors, CvrSection::materials};
    live.sections.removeIf([&sections](const CvrSectionDefinition &section) {
        return !sections.contains(section.baseSection) || !section.isDefault();
    });
    for (int i = 0; i < 40; ++i) {
        CvrCostLine line;
        line.id = QStringLiteral("layout-cvr-%1").arg(i);
        line.section = sections.at(i % 3);
        line.description = i % 7 == 0 ? QStringLiteral("Mechanical, electrical and public health services installation")
                                      : QStringLiteral("Item %1").arg(i + 1);
        line.notes = i % 5 == 0 ? QStringLiteral("Awaiting final account from the subcontractor") : QString();
        line.clientValue = 12345678.9 - i * 1000;
        line.originalBudget = 9876543.21 - i * 750;
        line.actualCost = i % 4 == 0 ? 0 : 250000.5 * i;
        line.accruedCost = i % 6 == 0 ? -2500 : 0;
        line.accrualManualOverride = i % 6 == 0;
        live.lines.append(line);
    }
    CvrRiskOpportunity risk;
    risk.id = QStringLiteral("layout-risk");
    risk.description = QStringLiteral("Delay to steel frame delivery and crane re-booking");
    risk.value = 12500;
    live.risksAndOpportunities.append(risk);
    CvrRecord closed = live;
    closed.periodEnding = QDate(2026, 3, 31);
    closed.closedAt = Instant::fromDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC));
    closed.snapshotStatementName = QStringLiteral("Main works");
    closed.snapshotCurrentAgreedValue = 450000000;
    const QJsonObject document{
        {"financial_statements", QJsonArray{QJsonObject{{"id", "main"}, {"name", "Main works"}},
                                            QJsonObject{{"id", "loi"}, {"name", "Letter of intent works"}}}},
        {"cvr_records", QJsonArray{closed.toJson(), live.toJson()}}};
    installCommercialDocuments(sample, QJsonArray{QJsonObject{
                                           {"project_id", "p1"},
                                           {"statement_json", document},
                                           {"updated_at", "2026-04-02T10:00:00+00:00"},
                                       }});
}

// The CVR page once its record is on screen; `closed` shows the closed period instead.
bool cvrPageShows(QWidget *view, bool closed) {
    auto *page = qobject_cast<CvrPage *>(view);
    if (!page || !page->pageState() || !page->pageState()->record() ||
        page->pageState()->record()->isClosed() != closed) {
        return false;
    }
    QWidget *body = view->findChild<QWidget *>(closed ? "cvrClosedReview" : "cvrLoadedBody");
    return body && body->isVisible() && !anyVisible<PellorinSpinner>(view);
}

// The area's registered pages by name. A page not listed renders with no arguments over the
// company's data and empty; one still waiting for its data is listed in the test's
// pagesAwaitingData() until it is given it here.
QMap<QString, PageSample> pageSamples() {
    QMap<QString, PageSample> samples;
    return samples;
}

QMap<QString, PageState> extraStates() {
    QMap<QString, PageState> states;
    // A programme with trades in the local copy and no schedule stored yet: the procurement rows
    // (which save themselves as the page opens), and a tender's quotations.
    const auto procurementProgramme = [](Sample &sample) {
        installCommercialDocuments(sample, {});
        sample.settings.insert(
            ProgrammeStateStorage::cacheKey("p1"),
            R"({"tasks":[{"trade":"Mechanical and Electrical Services Installation","startDate":"2026-05-04"},)"
            R"({"trade":"Roofing","startDate":"2026-04-01"},{"trade":"Glazing","startDate":"2026-06-01"}]})");
    };
    states.insert("ProcurementSchedulePage: programme trades",
                  {"ProcurementSchedulePage", {{"id", "p1"}}, procurementProgramme, {}});
    states.insert("ProcurementSchedulePage: tender",
                  {"ProcurementSchedulePage",
                   {{"id", "p1"}, {"tender", "t1"}, {"returnAt", QDateTime(QDate(2026, 4, 2), QTime(12, 0), Qt::UTC)}},
                   {},
                   {}});
    PageState statementReview{{}, {}, {}, {}};
    statementReview.build = [](Sample &) { return layoutStatementReviewPage(); };
    states.insert("CommercialClientReviewPage: statement review", statementReview);
    states.insert(
        "CvrPage: live period of 40 lines",
        {"CvrPage", {{"id", "p1"}}, installCvrSample, {}, [](QWidget *view) { return cvrPageShows(view, false); }});
    states.insert("CvrPage: closed period of 40 lines",
                  {"CvrPage",
                   {{"id", "p1"}},
                   installCvrSample,
                   [](QWidget *view, Sample &) {
                       auto *page = qobject_cast<CvrPage *>(view);
                       QVERIFY(page);
                       QTRY_VERIFY_WITH_TIMEOUT(cvrPageShows(view, false), 5000);
                       const QList<CvrRecord> periods = page->pageState()->periodRecordsForSelectedStatement();
                       QCOMPARE(periods.size(), 2);
                       async::waitForTask(page->pageState()->selectPeriod(cvrPeriodKey(periods.last())));
                   },
                   [](QWidget *view) { return cvrPageShows(view, true); }});
    return states;
}

} // namespace commercialarea

QMap<QString, PageSample> commercialPageSamples() { return commercialarea::pageSamples(); }
QMap<QString, PageState> commercialStates() { return commercialarea::extraStates(); }

} // namespace layoutsamples
