// The layout test's commercial pages: statements, the CVR, labour and procurement, and the
// client's review of a statement.

#include "layout_sample.h"

#include "fake_commercial_remote.h"

#include "features/commercial/presentation/commercial_client_review_page.h"
#include "core/theme/metrics.h"
#include "features/cvr/domain/cvr_postings.h"
#include "features/cvr/presentation/cvr_page/cvr_page.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "features/cvr/presentation/cvr_page/cvr_section_grid.h"
#include "features/cvr/presentation/cvr_page/cvr_summary_panels.h"
#include "model/commercial/domain/cvr_record.h"
#include "model/labour/data/project_labour_model_provider.h"
#include "model/labour/domain/project_labour_model.h"
#include "model/programme/data/programme_state_storage.h"
#include "async/wait_for.h"

#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace layoutsamples {

namespace commercialarea {

// A client's review of a statement as the review procedure answers it: long texts, an answered and
// a flagged line, an issued breakdown with a file, photos and a reference. `empty`: the statement
// of a project with nothing priced yet.
QJsonObject statementReviewAnswer(bool empty) {
    // Filled by the loop below with lines V1 to V4, or left empty for the empty statement. Either
    // way the array goes into the document, so "variations" is present as a list and does not
    // vanish when nothing is priced.
    QJsonArray variations;
    for (int index = 0; index < (empty ? 0 : 4); ++index) {
        // The figures agree with each other: 12 at 1245.50 makes the 14946.00 in "add". They are
        // written as text, so a changed quantity or rate needs its product changed by hand.
        QJsonObject line{{"id", index + 1},
                         {"item", QStringLiteral("V%1").arg(index + 1)},
                         {"description", "Additional fire stopping to the service riser penetrations on levels 1 to 4"},
                         {"requested_by", "Northgate Developments Limited"},
                         {"requested_date", "12/03/26"},
                         {"bq_ref", "B/Q 4.12"},
                         {"quantity", "12"},
                         {"rate", "1245.50"},
                         {"add", "14946.00"}};
        // Only the second line (id 2, item V2) gets the client's answer and the breakdown. The
        // other three stay bare, which puts answered and unanswered lines side by side in one
        // answer.
        if (index == 1) {
            line.insert("client_status", "Disputed");
            line.insert("client_comment", "Please confirm the rate against the tender schedule.");
            // The journal runs in time order: the client's dispute on 12 March, then the
            // contractor's reply on 13 March. The first entry repeats the line's own client_status
            // and client_comment, so change those texts together.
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
            // The breakdown is issued at the same instant as the contractor's journal reply, which
            // places it after the client's dispute.
            line.insert("breakdown_issued_at", "2026-03-13T09:00:00Z");
            line.insert("breakdown_notes", "Labour at the tendered day rates.");
            // One breakdown row, 16 hours at 42.50, which is 680.00. It covers only part of the
            // line's 14946.00, so the breakdown is not a sum that adds up to the line.
            line.insert("breakdown_items", QJsonArray{QJsonObject{{"category", "Labour"},
                                                                  {"description", "Fire stopping operative"},
                                                                  {"quantity", "16"},
                                                                  {"unit", "hr"},
                                                                  {"rate", "42.50"}}});
            // The "2" in the storage path is the id of this line, and the photo path below follows
            // the same pattern. Moving the breakdown to another index means changing both paths.
            line.insert("breakdown_attachments", QJsonArray{QJsonObject{{"file_name", "Fire stopping quotation.pdf"},
                                                                        {"storage_path", "p1/2/1-quote.pdf"},
                                                                        {"content_type", "application/pdf"}}});
            // Two forms of photo in one list: a picture carried whole as an 800 by 600 data URL,
            // and a storage path that holds no image data itself.
            line.insert("photo_urls", QJsonArray{layoutPictureDataUrl(800, 600), "p1/2/riser.jpg"});
        }
        variations.append(line);
    }
    QJsonArray sums;
    // Like the variations, the sums list is left empty rather than left out when the statement is
    // empty.
    if (!empty) {
        sums.append(QJsonObject{{"id", 9}, {"item", "PS1"}, {"description", "Drainage allowance"}, {"add", "5000"}});
    }
    const QJsonObject document{{"provisional_sums", sums}, {"variations", variations}};
    // The project keeps its long name, client and address in both cases. Only the contract value
    // depends on `empty`, falling from 1250000 to 0.
    const QJsonObject project{
        {"id", "p1"},
        {"project_name", "Harbourside Medical Centre Refurbishment and Extension"},
        {"client_name", "Northgate Developments Limited"},
        {"contract_value", empty ? 0 : 1250000},
        {"site_address", "Unit 4, Riverside Business Park, Old Hall Lane, Wolverhampton WV10 9QT"}};
    // The statement sits under "statement_json" beside the project. Both ways to the review page
    // use this one shape: the direct payload below parses it, and installStatementReview hands it
    // over as the procedure's answer.
    return QJsonObject{{"project", project}, {"statement_json", document}};
}

QCoro::Task<CommercialReviewPayload> layoutStatementReviewPayload(bool empty) {
    // Parses the same JSON that the stored procedure route returns, so the directly built page and
    // the registered page show one statement. The flag is taken by value and therefore lives in
    // the coroutine's own frame.
    co_return CommercialReviewPayload::fromJson(statementReviewAnswer(empty));
}

// The review page as a review link opens it, over the Sample's statement (none when it is empty).
QWidget *layoutStatementReviewPage(Sample &sample) {
    commercial::CommercialClientReviewServices services;
    // Copied out of the Sample so that the loader captures a plain bool. The page can then call
    // the loader later without holding a reference to the Sample.
    const bool empty = sample.isEmpty;
    // The loader ignores the two strings it is given and answers for any link. It is an ordinary
    // lambda that passes its captured flag on to the coroutine as an argument, so the coroutine
    // does not depend on the lambda's captures.
    services.loadPayload = [empty](QString, QString) { return layoutStatementReviewPayload(empty); };
    // The review is shown as to a visitor who followed the link and has no session.
    services.signedIn = [] { return false; };
    // The page is created without a parent and returned as a raw pointer, so whoever calls this
    // build function receives it and has to place or delete it. The services are moved in, and
    // nothing here may use them afterwards.
    return new commercial::CommercialClientReviewPage({QStringLiteral("p1"), QStringLiteral("token"), std::nullopt},
                                                      std::move(services));
}

// The registered review page reads the review procedure through the app's own storage.
void installStatementReview(Sample &sample, bool empty) {
    // No stored documents are installed. The content comes only from the procedure's answer, set
    // on the remote that installCommercialDocuments returns.
    installCommercialDocuments(sample, {})->rpcAnswer = statementReviewAnswer(empty);
}

// A day around today as the statement's lines write it ("12/03/26").
QString statementDay(int fromToday) { return QDate::currentDate().addDays(fromToday).toString("dd/MM/yy"); }

// Builds one line for either table of the statement. Amounts are text and an empty string means no
// amount on that side. The day is an offset from today, so -45 is a date forty-five days ago and
// the lines keep their age whenever the test runs.
QJsonObject statementLine(int id, const QString &item, const QString &description, const QString &requestedBy,
                          int requestedDay, const QString &omit, const QString &add, const QString &status) {
    // The reference is derived from the id so that lines differ: id 201 gives 201 % 9 + 1 = 4 and
    // 201 % 13 + 2 = 8, hence "B/Q 4.8". The rate takes the added amount, or the omitted one when
    // nothing is added. With a quantity of 1 it equals that amount: V2 gets 32500.00. A line with
    // both, such as PS1, takes the added 18450.75.
    return QJsonObject{{"id", id},
                       {"item", item},
                       {"description", description},
                       {"requested_by", requestedBy},
                       {"requested_date", statementDay(requestedDay)},
                       {"bq_ref", QStringLiteral("B/Q %1.%2").arg(id % 9 + 1).arg(id % 13 + 2)},
                       {"quantity", "1"},
                       {"unit", "item"},
                       {"rate", add.isEmpty() ? omit : add},
                       {"omit", omit},
                       {"add", add},
                       {"status", status},
                       {"financial_statement_id", "main"}};
}

// Project p1's financial statement as its users open it most: the main works with allowances
// (provisional sums spent and unspent), change control (variations added and omitted in every
// status, a client's answer, long texts and an "&"), two valuations and the contract sum.
QJsonObject financialStatementDocument() {
    // One long name serves as requester and as responder, and installFinancialStatement gives the
    // project the same client name. Change both places together or the statement and its project
    // will disagree.
    const QString client = QStringLiteral("Northgate Developments & Healthcare Estates Partnership Limited");
    // The omitted figure is the allowance and the added one what was spent against it. PS1 nets to
    // 18450.75 - 25000.00 = -6549.25, while PS2 has nothing added and so stands at the full
    // -40000.00.
    const QJsonArray sums{
        statementLine(101, "PS1", "Drainage & below-ground services allowance, including CCTV survey of existing runs",
                      client, -120, "25000.00", "18450.75", "Approved"),
        statementLine(102, "PS2", "Statutory undertakers' connection charges", client, -90, "40000.00", "", "Pending"),
        statementLine(103, "PS3", "Contingency", "Quay Build", -60, "15000.00", "3200.00", "Part approved")};
    // Eight lines with eight different statuses. The six additions come to 56531.40 and the two
    // omissions to 36620.00, whatever their status. The array is not const because the fourth line
    // is replaced further down.
    QJsonArray variations{
        statementLine(201, "V1",
                      "Additional fire stopping to the service riser penetrations on levels 1 to 4, "
                      "including the east stair core",
                      client, -45, "", "14946.00", "Approved"),
        statementLine(202, "V2", "Omit the feature canopy over the main entrance", client, -38, "32500.00", "",
                      "Agreed"),
        statementLine(203, "V3", "Upgrade reception floor finish to porcelain tiles & matwell", "Sam Lee", -30, "",
                      "8725.40", "Client review"),
        statementLine(204, "V4", "Relocate plant room door", "Priya Chandrasekaran", -21, "", "1180.00", "Disputed"),
        statementLine(205, "V5", "Extra-over for out-of-hours working to complete the roof before the storm season",
                      client, -14, "", "22340.00", "Pending"),
        statementLine(206, "V6", "Omit painting to the plant deck balustrade", client, -9, "4120.00", "", "Rejected"),
        statementLine(207, "V7", "Additional data points to consulting rooms 1–12", client, -4, "", "6390.00",
                      "Needs clarification"),
        statementLine(208, "V8", "Temporary works to the party wall", "Quay Build", -1, "", "2950.00", "Submitted")};
    // Reading an element of a QJsonArray gives a copy, so the client's answer is added to that
    // copy and then put back with replace(). Without the replace() the statement would keep the
    // unanswered line. Index 3 is V4, the line whose status is already "Disputed", so inserting a
    // line before it would put the answer on the wrong one.
    QJsonObject disputed = variations.at(3).toObject();
    disputed.insert("client_status", "Disputed");
    disputed.insert("client_comment", "Please confirm the rate against the tender schedule.");
    disputed.insert("client_responder", client);
    variations.replace(3, disputed);
    // Valuations use ISO dates, unlike the dd/MM/yy of the lines. They lie thirty days apart, 58
    // and 28 days ago. The second value, 548275.50, is the one installFinancialStatement sets as
    // the project's current valuation.
    const QJsonArray valuations{QJsonObject{{"id", 1},
                                            {"description", "Valuation 1"},
                                            {"date", QDate::currentDate().addDays(-58).toString(Qt::ISODate)},
                                            {"value", "312500.00"},
                                            {"work_package", "main"}},
                                QJsonObject{{"id", 2},
                                            {"description", "Valuation 2"},
                                            {"date", QDate::currentDate().addDays(-28).toString(Qt::ISODate)},
                                            {"value", "548275.50"},
                                            {"work_package", "main"}}};
    // Two financial statements are listed, yet each line and valuation names "main", so the letter
    // of intent has a value of 185000 and no lines. The 1250000 authorised for the main works
    // matches the contract value set on the project.
    return QJsonObject{
        {"vat_rate", "20"},
        {"financial_statements",
         QJsonArray{
             QJsonObject{{"id", "main"}, {"name", "Main works"}, {"authorised_value", 1250000}, {"source", "project"}},
             QJsonObject{{"id", "loi"},
                         {"name", "Letter of intent: enabling works & demolition"},
                         {"authorised_value", 185000},
                         {"source", "loi"}}}},
        {"valuation_invoice_entries", valuations},
        {"provisional_sums", sums},
        {"variations", variations},
        {"financial_issue_log", QJsonArray()}};
}

void installFinancialStatement(Sample &sample) {
    // The project list is changed in place through a reference, so that the project's own client,
    // contract sum and valuation agree with the document. If the Sample has no p1, nothing is
    // changed and the document is still installed.
    for (Project &project : sample.projects) {
        if (project.id == QLatin1String("p1")) {
            project.clientName = QStringLiteral("Northgate Developments & Healthcare Estates Partnership Limited");
            project.contractValue = 1250000;
            project.currentValuation = 548275.5;
        }
    }
    // A single stored row belonging to p1. installCvrDocument calls this function first when it
    // wants the statement too, then installs the same document again with the CVR records inside.
    installCommercialDocuments(sample, QJsonArray{QJsonObject{{"project_id", "p1"},
                                                              {"statement_json", financialStatementDocument()},
                                                              {"updated_at", "2026-12-28T10:00:00+00:00"}}});
}

// Project p1's commercial document with a live CVR of 40 lines in three summaries (long and short
// names, large and negative figures, risks, transfers and contra-charges) and the same period closed
// a month earlier; `withStatement`: beside the financial statement whose variations it reports.
void installCvrDocument(Sample &sample, bool withStatement) {
    // The record belongs to statement "main", an id that both versions of the document below
    // contain.
    CvrRecord live = CvrRecord::blank(QStringLiteral("main"));
    live.periodEnding = QDate(2026, 4, 30);
    const QList<CvrSection> sections{CvrSection::preliminaries, CvrSection::subcontractors, CvrSection::materials};
    // Keeps just the default definition of each of the three chosen sections. A definition is
    // dropped if its base section is not in the list, and also if it is an additional, non-default
    // one. The lambda may hold `sections` by reference because removeIf() finishes before this
    // statement ends.
    live.sections.removeIf([&sections](const CvrSectionDefinition &section) {
        return !sections.contains(section.baseSection) || !section.isDefault();
    });
    // Each property repeats at its own interval, so the forty lines mix in different combinations.
    // The section comes from i % 3, which gives 14 lines to preliminaries and 13 each to
    // subcontractors and materials. Long descriptions fall on every seventh line and notes on
    // every fifth.
    for (int i = 0; i < 40; ++i) {
        CvrCostLine line;
        line.id = QStringLiteral("layout-cvr-%1").arg(i);
        line.section = sections.at(i % 3);
        line.description = i % 7 == 0 ? QStringLiteral("Mechanical, electrical and public health services installation")
                                      : QStringLiteral("Item %1").arg(i + 1);
        line.notes = i % 5 == 0 ? QStringLiteral("Awaiting final account from the subcontractor") : QString();
        // Values fall slowly from line to line, so that neighbouring rows are not identical: the
        // last line (i = 39) has a client value of 12306678.90 and a budget of 9847293.21.
        line.clientValue = 12345678.9 - i * 1000;
        line.originalBudget = 9876543.21 - i * 750;
        // Costs climb with the index, except that every fourth line has none. The highest, at i =
        // 39, is 250000.5 * 39 = 9750019.50, which still lies under that line's budget.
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
    // What moved between the lines this period: budget and income transfers and contra-charges.
    cvr::postCvrBudgetTransfer(live, QStringLiteral("layout-cvr-3"), QStringLiteral("layout-cvr-4"), 12500.5,
                               QStringLiteral("Scaffold & hoist budget moved to the roofing package"));
    // Postings name their lines by id, so they must come after the loop that creates layout-cvr-0
    // to layout-cvr-39. The four postings use eight different lines, so no line is part of two of
    // them.
    cvr::postCvrIncomeTransfer(live, QStringLiteral("layout-cvr-6"), QStringLiteral("layout-cvr-7"), 48250,
                               QStringLiteral("Valuation 7 re-allocated after the client's review"));
    // One contra-charge is pending and the next agreed, to have both statuses on the page. This
    // one runs between a subcontractor line and a material line; the agreed one stays within
    // materials (5 % 3 and 8 % 3 are both 2).
    cvr::postCvrContraCharge(live, QStringLiteral("layout-cvr-1"), QStringLiteral("layout-cvr-2"),
                             CvrContraChargeStatus::pending, 3275.25,
                             QStringLiteral("Damage to the east elevation cladding by the scaffolding contractor"));
    cvr::postCvrContraCharge(live, QStringLiteral("layout-cvr-5"), QStringLiteral("layout-cvr-8"),
                             CvrContraChargeStatus::agreed, 980, QStringLiteral("Clean-up after the M&E first fix"));
    // The copy is taken after the lines, the risk and the postings are complete, so the closed
    // period holds all of them too. Anything added to `live` below this point would be missing
    // from it.
    CvrRecord closed = live;
    closed.periodEnding = QDate(2026, 3, 31);
    // Closed on the morning after the period's last day, at a fixed UTC time, so the result does
    // not depend on the machine's time zone.
    closed.closedAt = Instant::fromDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC));
    closed.snapshotStatementName = QStringLiteral("Main works");
    // A closed period carries its own name and agreed value. The amount is of the same order as
    // the forty client values, which add up to 493047156.
    closed.snapshotCurrentAgreedValue = 450000000;
    QJsonObject document{
        {"financial_statements", QJsonArray{QJsonObject{{"id", "main"}, {"name", "Main works"}},
                                            QJsonObject{{"id", "loi"}, {"name", "Letter of intent works"}}}}};
    // This assignment replaces the whole short document, which has only the two statement names.
    // The CVR records are therefore inserted afterwards; put in earlier, they would be lost here.
    if (withStatement) {
        installFinancialStatement(sample);
        document = financialStatementDocument();
    }
    // The closed March period comes first and the live April one second, in date order. Both are
    // stored for the same statement.
    document.insert("cvr_records", QJsonArray{closed.toJson(), live.toJson()});
    installCommercialDocuments(sample, QJsonArray{QJsonObject{
                                           {"project_id", "p1"},
                                           {"statement_json", document},
                                           {"updated_at", "2026-04-02T10:00:00+00:00"},
                                       }});
}

void installCvrSample(Sample &sample) { installCvrDocument(sample, false); }

// The CVR page once its record is on screen; `closed` shows the closed period instead.
bool cvrPageShows(QWidget *view, bool closed) {
    auto *page = qobject_cast<cvr::CvrPage *>(view);
    // The checks run from left to right and stop at the first failure, so the record is read only
    // once the page, its state and the record exist. A view of another type gives a null page and
    // simply answers false.
    if (!page || !page->pageState() || !page->pageState()->record() ||
        page->pageState()->record()->isClosed() != closed) {
        return false;
    }
    // The right record in the state is not enough: the matching body must be visible and no
    // spinner left, since the widgets may lag behind the state.
    QWidget *body = view->findChild<QWidget *>(closed ? "cvrClosedReview" : "cvrLoadedBody");
    return body && body->isVisible() && !anyVisible<PellorinSpinner>(view);
}

// The CVR page once its live record is on screen, or once it has said it has none.
bool cvrPageSettled(QWidget *view) {
    auto *page = qobject_cast<cvr::CvrPage *>(view);
    // While loading, a missing record means nothing yet. The loading test has to come before the
    // record test below, or a page that has just opened would count as a settled empty one.
    if (!page || !page->pageState() || page->pageState()->isLoading() || anyVisible<PellorinSpinner>(view)) {
        return false;
    }
    // With a record, the page must also show its live body; a closed record would never settle
    // here. This lets one check serve both the filled and the empty sample of the page.
    return !page->pageState()->record() || cvrPageShows(view, false);
}

// The labour model's backend: one stored model (none: the project has none yet).
class LayoutLabourRemote : public ProjectLabourModelRemote {
public:
    explicit LayoutLabourRemote(QJsonValue model) : m_model(std::move(model)) { }
    QCoro::Task<QJsonObject> read(QString) override {
        // Answers for any project id with the model given at construction. A null model is passed
        // on as a null "model_json", which is how the empty sample says that nothing is stored.
        co_return QJsonObject{{QStringLiteral("model_json"), m_model}, {QStringLiteral("commercial"), true}};
    }
    QCoro::Task<QJsonObject> save(QString, QJsonObject) override {
        // Accepts the save without storing it: a later read() still returns the model from
        // construction. The time returned equals the one labourModelSample() writes into its
        // model.
        co_return QJsonObject{{QStringLiteral("updated_at"), QStringLiteral("2026-12-28T10:00:00+00:00")},
                              {QStringLiteral("commercial"), true}};
    }
    std::unique_ptr<LabourModelChangesFeed> watch(QString, std::function<void()>,
                                                  std::function<void(const QString &)>) override {
        // There is no feed, and neither callback is kept, so the page gets no outside changes
        // while it is measured.
        return nullptr;
    }

private:
    QJsonValue m_model;
};

// Project p1's labour model: four labour types (one with a long name and an "&") planned over the
// sixteen weeks around this one, priced in the main works, and the operatives' hours logged in the
// weeks already worked.
QJsonObject labourModelSample() {
    // Monday of the current week: dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a
    // Thursday goes back 1 - 4 = -3 days, a Sunday six, and a Monday stays where it is.
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p1"));
    // The blank model may bring roles of its own; clearing them leaves exactly the four added
    // below.
    model.roles.clear();
    // Sixteen weeks, from -4 to 11: four already worked, the current one and eleven ahead.
    for (int week = -4; week < 12; ++week) {
        model.planningWeeks.append(monday.addDays(7 * week));
    }
    const auto role = [&](const QString &id, const QString &name, int crew, double rate, int from, int to) {
        LabourRolePlan plan;
        plan.id = id;
        plan.name = name;
        for (int week = from; week <= to; ++week) {
            // The crew is one larger in weeks divisible by three, so a joiner crew of 3 is 4 in
            // week 0. Saturday is worked only in weeks 1, 5 and 9: in C++ a negative week gives a
            // negative remainder (-3 % 4 is -3), so no past week matches.
            plan.weeks.insert({monday.addDays(7 * week), crew + (week % 3 == 0 ? 1 : 0),
                               week % 4 == 1 ? QList<int>{1, 2, 3, 4, 5, 6} : QList<int>{1, 2, 3, 4, 5}});
        }
        // The commercial plan is a copy of the finished site plan, so it must be taken after the
        // week loop. Plan and costing are filed under the same "main" key.
        plan.commercialWeeks.insert(QStringLiteral("main"), plan.weeks);
        plan.costings.insert(QStringLiteral("main"), LabourRoleCosting{rate, 8, 0});
        model.roles.append(plan);
    };
    // The roles start and end at different weeks: the manager and the labourer cover all sixteen,
    // the joiner eleven and the supervisor seven, which leaves empty cells at both ends of some
    // rows.
    role(QStringLiteral("site-manager"), QStringLiteral("Site Manager"), 1, 42.5, -4, 11);
    role(QStringLiteral("joiner"), QStringLiteral("Joiner"), 3, 28.75, -2, 8);
    role(QStringLiteral("labourer"), QStringLiteral("Labourer"), 2, 19.5, -4, 11);
    role(QStringLiteral("supervisor"),
         QStringLiteral("Mechanical & Electrical Supervisor (Temporary Works Coordinator)"), 1, 46, 0, 6);
    const QStringList operatives{QStringLiteral("Bartholomew Featherstonehaugh"), QStringLiteral("Ann Archer"),
                                 QStringLiteral("Bob Baker")};
    // Only weeks before the current one get hours: four weeks by three operatives, twelve entries.
    // The joiners log hours from week -4 although their plan starts at week -2, so two weeks have
    // hours with none planned.
    for (int week = -4; week < 0; ++week) {
        for (int index = 0; index < operatives.size(); ++index) {
            LabourActualEntry entry;
            // Adding 4 keeps the week part of the id from being negative: ids run from
            // layout-labour-0-0 to layout-labour-3-2, each of them unique.
            entry.id = QStringLiteral("layout-labour-%1-%2").arg(week + 4).arg(index);
            entry.statementId = QStringLiteral("main");
            entry.weekStart = monday.addDays(7 * week);
            entry.tradeName = index == 0 ? QStringLiteral("Labourer") : QStringLiteral("Joiner");
            entry.operativeName = operatives.at(index);
            // Hours differ by person: 37.5, 40 and 42.5 a week. Rates and source role ids repeat
            // those of the roles above, so changing a role's rate or id means changing it here as
            // well.
            entry.hours = 37.5 + index * 2.5;
            entry.hourlyRate = index == 0 ? 19.5 : 28.75;
            entry.sourceRoleId = index == 0 ? QStringLiteral("labourer") : QStringLiteral("joiner");
            // Only the third operative is agency labour, and the agency's name is set on the same
            // condition, so flag and name go together.
            entry.isAgency = index == 2;
            entry.agencyName = index == 2 ? QStringLiteral("Harbourside Trades & Labour Supply Ltd") : QString();
            entry.notes = index == 1 ? QStringLiteral("Second-fix doors & ironmongery, level 2") : QString();
            model.actualEntries.append(entry);
        }
    }
    model.commercialAllowanceStatementId = QStringLiteral("main");
    return model.toJson(Instant::fromDateTime(QDateTime(QDate(2026, 12, 28), QTime(10, 0), Qt::UTC)));
}

void installLabourModel(Sample &sample, QJsonValue model) {
    // The override goes in as a shared pointer to the interface type, which is what the provider
    // holds. The model is moved in, so this by-value parameter is empty afterwards.
    state::setState(sample.container, projectLabourModelRemoteProvider,
                    std::shared_ptr<ProjectLabourModelRemote>(std::make_shared<LayoutLabourRemote>(std::move(model))));
}

// The area's registered pages by name. A page not listed renders with no arguments over the
// company's data and empty; one still waiting for its data is listed in the test's
// pagesAwaitingData() until it is given it here.
QMap<QString, PageSample> pageSamples() {
    QMap<QString, PageSample> samples;
    const QVariantMap project{{"id", "p1"}};
    samples.insert("CommercialPage",
                   PageSample{.args = project, .data = installFinancialStatement, .none = [](Sample &sample) {
                                  installCommercialDocuments(sample, {});
                              }});
    samples.insert("CommercialClientReviewPage",
                   PageSample{.args = {{"id", "p1"}, {"token", "layout-review-token"}},
                              .data = [](Sample &sample) { installStatementReview(sample, false); },
                              .none = [](Sample &sample) { installStatementReview(sample, true); }});
    // The extra `ready` check covers both samples: it accepts a live record on screen as well as a
    // page that has finished loading and found none.
    samples.insert("CvrPage", PageSample{.args = project,
                                         .data = [](Sample &sample) { installCvrDocument(sample, true); },
                                         .none = [](Sample &sample) { installCommercialDocuments(sample, {}); },
                                         .ready = cvrPageSettled});
    // For the empty case a JSON null stands in place of the model, rather than an object without
    // roles.
    samples.insert("ProjectLabourModelPage",
                   PageSample{.args = {{"id", "p1"}, {"view", "siteTeamAllowance"}},
                              .data = [](Sample &sample) { installLabourModel(sample, labourModelSample()); },
                              .none = [](Sample &sample) { installLabourModel(sample, QJsonValue::Null); }});
    return samples;
}

QMap<QString, PageState> extraStates() {
    QMap<QString, PageState> states;
    // A programme with trades in the local copy and no schedule stored yet: the procurement rows
    // (which save themselves as the page opens), and a tender's quotations.
    const auto procurementProgramme = [](Sample &sample) {
        installCommercialDocuments(sample, {});
        // The trades are put under the programme's cache key for p1. The two raw strings join into
        // one JSON text, so the comma that ends the first is needed. The dates are not in order:
        // the second trade starts first, on 1 April.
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
    // This state names no page; it supplies a build function of its own, which creates the review
    // page directly.
    PageState statementReview{{}, {}, {}, {}};
    statementReview.build = layoutStatementReviewPage;
    states.insert("CommercialClientReviewPage: statement review", statementReview);
    // The labour model's commercial view: the weekly plan over the sample's four labour types.
    states.insert("ProjectLabourModelPage: commercial weekly plan",
                  {"ProjectLabourModelPage",
                   {{"id", "p1"}, {"view", "commercialPricing"}},
                   [](Sample &sample) { installLabourModel(sample, labourModelSample()); },
                   {}});
    states.insert(
        "CvrPage: live period of 40 lines",
        {"CvrPage", {{"id", "p1"}}, installCvrSample, {}, [](QWidget *view) { return cvrPageShows(view, false); }});
    // The cost reconciliation opened: its six tiles share the panel's width, in rows as it allows.
    states.insert("CvrPage: cost reconciliation open",
                  {"CvrPage",
                   {{"id", "p1"}},
                   installCvrSample,
                   [](QWidget *view, Sample &) {
                       // Waits for the live record before any widget is looked up, as the summary
                       // may not exist until then. The macro returns from the lambda on failure,
                       // which is why these lambdas return nothing.
                       QTRY_VERIFY_WITH_TIMEOUT(cvrPageShows(view, false), 5000);
                       auto *summary = view->findChild<cvr::CvrCostSummary *>();
                       QVERIFY(summary);
                       // Searched for inside the summary and not in the whole page, so that a
                       // toggle of the same name in another panel is not clicked.
                       auto *toggle = summary->findChild<QAbstractButton *>("cvrPanelToggle");
                       QVERIFY(toggle);
                       toggle->click();
                       QTRY_VERIFY_WITH_TIMEOUT(summary->tiles().size() == 6, 5000);
                   },
                   [](QWidget *view) {
                       // The live body is on screen before the toggle is clicked as well, so the
                       // tiles are checked too: without them the state could pass while still
                       // closed.
                       const auto *summary = view->findChild<cvr::CvrCostSummary *>();
                       return cvrPageShows(view, false) && summary && !summary->tiles().isEmpty();
                   }});
    // The first summary's register scrolled into view: its tinted tiles over the summary's surface.
    states.insert("CvrPage: a summary's register in view",
                  {"CvrPage",
                   {{"id", "p1"}},
                   installCvrSample,
                   [](QWidget *view, Sample &) {
                       QTRY_VERIFY_WITH_TIMEOUT(cvrPageShows(view, false), 5000);
                       auto *grid = view->findChild<cvr::CvrSectionGrid *>();
                       QVERIFY(grid);
                       QScrollArea *page = nullptr;
                       // Climbs from the grid to the nearest enclosing scroll area. The loop ends
                       // at the first match or at the top of the tree, and in the latter case the
                       // check below fails.
                       for (QWidget *w = grid->parentWidget(); w && !page; w = w->parentWidget()) {
                           page = qobject_cast<QScrollArea *>(w);
                       }
                       QVERIFY(page);
                       // Once the page has laid its summaries out: the register's head at the top.
                       QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                       // The position is taken relative to the scrolled content, so it does not
                       // depend on where the page is scrolled now. One spacing step is taken off
                       // to leave a gap above the register, and the scroll bar limits the value to
                       // its own range.
                       page->verticalScrollBar()->setValue(grid->mapTo(page->widget(), QPoint()).y() - space::items);
                   },
                   [](QWidget *view) { return cvrPageShows(view, false); }});
    states.insert("CvrPage: closed period of 40 lines",
                  {"CvrPage",
                   {{"id", "p1"}},
                   installCvrSample,
                   [](QWidget *view, Sample &) {
                       auto *page = qobject_cast<cvr::CvrPage *>(view);
                       QVERIFY(page);
                       // The page opens on the live period. The list of periods is read only after
                       // that one is shown.
                       QTRY_VERIFY_WITH_TIMEOUT(cvrPageShows(view, false), 5000);
                       const QList<CvrRecord> periods = page->pageState()->periodRecordsForSelectedStatement();
                       // Exactly the live and the closed record are expected. The check also
                       // guards the last() below, which must not be called on an empty list.
                       QCOMPARE(periods.size(), 2);
                       // The last period in the page's order is the closed one, as the state's own
                       // check then requires. Waiting for the task means the selection has
                       // finished before that check starts.
                       async::waitForTask(page->pageState()->selectPeriod(cvr::cvrPeriodKey(periods.last())));
                   },
                   [](QWidget *view) { return cvrPageShows(view, true); }});
    return states;
}

} // namespace commercialarea

QMap<QString, PageSample> commercialPageSamples() { return commercialarea::pageSamples(); }
QMap<QString, PageState> commercialStates() { return commercialarea::extraStates(); }

} // namespace layoutsamples
