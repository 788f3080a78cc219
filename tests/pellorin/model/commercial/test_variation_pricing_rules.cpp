// The rules of pricing a variation: finding its line again, loading the line with its refusals and
// price rows, the figures and markup propagation, and what a save writes and refuses.

#include "model/commercial/domain/variation_pricing.h"

#include "json_text.h"

#include <QTest>

#include "test_registry.h"

namespace {
namespace variationpricingtest {

using namespace pellorin;
using namespace pellorin::site;
using pellorin::testing::arr;
using pellorin::testing::obj;

// The document, its variation lines and one line as the model reads them from their JSON.
StoredCommercialDocument doc(const QJsonObject &map) { return StoredCommercialDocument::ofJson(map); }
// Goes through a whole document instead of parsing entries one by one, so a test sees the list as
// lines() yields it. Entries are optional, and positions count along the original array.
QList<std::optional<StoredCommercialLine>> linesOf(const QJsonArray &lines) {
    return doc(QJsonObject{{"variations", lines}}).lines(CommercialLineList::variations);
}
StoredCommercialLine lineOf(const QJsonObject &line) { return StoredCommercialLine::ofJson(line); }
// The variation lines a save leaves in the document.
const QJsonArray savedLines(const PricingSave &save) { return save.document.json().value("variations").toArray(); }

// The description fills both rowDescription and initialDescription, so the title used to find the
// line and the one the draft starts from agree. A negative rowIndex stands for a variation with no
// line yet, and an empty sourceId for one without a site note. The workspace matches the one
// pricer() belongs to.
PricingInputs pricingInputsFor(int rowIndex, const QString &description, const QString &sourceId = {}) {
    PricingInputs inputs;
    inputs.projectId = QStringLiteral("p1");
    inputs.projectWorkspaceId = QStringLiteral("w1");
    inputs.projectName = QStringLiteral("Quay Street");
    inputs.rowIndex = rowIndex;
    inputs.rowDescription = description;
    inputs.reference = QStringLiteral("SN-004");
    inputs.sourceActionId = sourceId;
    inputs.initialDescription = description;
    return inputs;
}

// A draft loaded from `document` at `rowIndex` (no estimate).
PricingDraft loadedDraft(const QJsonObject &document, int rowIndex, const QString &description, bool revising = false) {
    PricingDraft draft;
    draft.revising = revising;
    draft.variationDescription = description;
    // The refusal in the load is not looked at here, so callers must pass a line that opens, or
    // set revising for a decided or issued one. The last argument is the id a newly made line
    // would take.
    const PricingRowLoad load = pricingRowOf(doc(document), pricingInputsFor(rowIndex, description), revising, 42);
    applyPricingLoad(draft, doc(document), load, std::nullopt);
    return draft;
}

// Status and company role keep their defaults. The "accepted" row of aSaveRefusesBadEntries
// depends on those defaults, together with the qs role and workspace w1, being enough to price.
WorkspaceMember pricer() {
    WorkspaceMember member;
    member.workspaceId = QStringLiteral("w1");
    member.accessRole = AccessRole::qs;
    member.storedDisplayName = QStringLiteral("Quin Surveyor");
    return member;
}

// A fixed time lets the tests compare written timestamps exactly. The parse result is dereferenced
// unchecked while statics are initialised, so the literal must stay a valid instant.
const Instant savedAt = *Instant::parse(QStringLiteral("2026-05-01T09:30:00Z"));

// One Labour row of 200 (2 x 100) on a line with an id.
PricingDraft labourDraft() {
    // The id on the line matters: a save of this draft reports no linePosition, whereas a line
    // without an id has to be written back by its position.
    PricingDraft draft = loadedDraft(obj(R"({"__pellorin_read_revision":"rev-1","variations":[
        {"id":7,"description":"Door","breakdown_items":[
          {"id":"r1","category":"Labour","description":"Joiner","quantity":"2","unit":"days","rate":"100"}]}]})"),
                                     0, QStringLiteral("Door"));
    return draft;
}

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Names in QFETCH must match those in addColumn. Each test builds its own
// drafts, so the order of the slots does not matter.
class TestVariationPricingRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The list has five entries at positions 0 to 4. The stray string holds position 1, so the
    // indexes below count it even though it can never be a match.
    void theLineIsFoundAgain_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("rowIndex");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("found");
        const char *lines = R"([{"description":"Door"},"stray",{"item":"Gate"},
                                {"description":"Kerb","source_action_id":"n1"},{"description":"Kerb","source_action_id":"n2"}])";
        // Index 0 and the title "Door" agree with each other, yet the line carrying n2 at position
        // 4 wins.
        QTest::newRow("source id anywhere") << lines << 0 << "Door"
                                            << "n2" << 4;
        // Both Kerb lines have the same title, so only the source id tells position 4 from the
        // position 3 that was asked for.
        QTest::newRow("source id before position") << lines << 3 << "Kerb"
                                                   << "n2" << 4;
        QTest::newRow("description at position") << lines << 0 << "Door"
                                                 << "" << 0;
        // A line without a description is matched by its item text instead.
        QTest::newRow("item at position") << lines << 2 << "Gate"
                                          << "" << 2;
        QTest::newRow("negative index") << lines << -1 << "Door"
                                        << "" << -1;
        // With five entries, 5 is the first index out of range.
        QTest::newRow("past the end") << lines << 5 << "Door"
                                      << "" << -1;
        QTest::newRow("not an object") << lines << 1 << "stray"
                                       << "" << -1;
        // Position 3 and the title both fit, but that line belongs to n1. Falling back to the
        // position here would price another note's line.
        QTest::newRow("another note's line") << lines << 3 << "Kerb"
                                             << "n9" << -1;
        // Titles are compared exactly: neither outer spaces nor case is forgiven, unlike the
        // statuses in aLoadRefusesOrOpens.
        QTest::newRow("untrimmed title differs") << lines << 0 << " Door"
                                                 << "" << -1;
        QTest::newRow("case differs") << lines << 0 << "door"
                                      << "" << -1;
    }
    void theLineIsFoundAgain() {
        QFETCH(QString, lines);
        QFETCH(int, rowIndex);
        QFETCH(QString, description);
        QFETCH(QString, source);
        QFETCH(int, found);
        // The temporary byte array lives until the end of the full expression, so the pointer from
        // constData() is still valid while arr reads it.
        QCOMPARE(mobileVariationRowIndex(linesOf(arr(lines.toUtf8().constData())), rowIndex, description, source),
                 found);
    }

    void aLoadRefusesOrOpens_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("revising");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("locked");
        // The spaces and capitals show that a client status is recognised whatever its case or
        // outer spaces.
        QTest::newRow("agreed") << R"({"description":"Door","client_status":" AGREED "})" << false
                                << pricing_messages::decided << true;
        // An empty client_status decides nothing, so the line's own status is what locks it.
        QTest::newRow("status not required") << R"({"description":"Door","client_status":"","status":"Not required"})"
                                             << false << pricing_messages::decided << true;
        // A rejected line can be priced again without revising, unlike an agreed one.
        QTest::newRow("rejected opens") << R"({"description":"Door","status":"Rejected"})" << false << "" << false;
        // There is no decision on this line; the issue time alone is enough to lock it.
        QTest::newRow("issued") << R"({"description":"Door","breakdown_issued_at":"2026-04-01T10:00:00Z"})" << false
                                << pricing_messages::issued << true;
        // Both grounds for refusal are present, a decision and an issue time, and revising lifts
        // both and leaves the line unlocked.
        QTest::newRow("revising opens the decided line")
            << R"({"description":"Door","client_status":"Approved","breakdown_issued_at":"x"})" << true << "" << false;
    }
    void aLoadRefusesOrOpens() {
        QFETCH(QString, line);
        QFETCH(bool, revising);
        QFETCH(QString, refusal);
        QFETCH(bool, locked);
        QJsonObject document{{"variations", QJsonArray{obj(line.toUtf8().constData())}}};
        const PricingRowLoad load =
            pricingRowOf(doc(document), pricingInputsFor(0, QStringLiteral("Door")), revising, 42);
        // A missing refusal is compared as an empty string, which is why rows that open carry ""
        // in the refusal column.
        QCOMPARE(load.refusal.value_or(QString()), refusal);
        QCOMPARE(load.decisionLocked, locked);
    }

    // A row index of zero or more claims that a line exists. If that line cannot be found again
    // the load must refuse, not make a new line as it does for a negative index.
    void aChangedLineIsRefused_data() {
        QTest::addColumn<int>("rowIndex");
        QTest::newRow("past the end") << 3;
        // The title at position 0 fits, but the line's source is "other" while the inputs ask for
        // n1.
        QTest::newRow("another note's line") << 0;
    }
    void aChangedLineIsRefused() {
        QFETCH(int, rowIndex);
        const QJsonObject document{{"variations", arr(R"([{"description":"Door","source_action_id":"other"}])")}};
        const PricingRowLoad load = pricingRowOf(
            doc(document), pricingInputsFor(rowIndex, QStringLiteral("Door"), QStringLiteral("n1")), false, 42);
        QCOMPARE(load.refusal, std::optional<QString>(pricing_messages::rowChanged));
    }

    void aNoteOnlyVariationGetsANewLineThenIsFoundBySource() {
        const QJsonObject document = obj(R"({"financial_statements":[{"id":"loi-works"},{"id":"main-works"}],
                                            "variations":[{"id":1,"description":"Other"}]})");
        // Index -1 with a source id describes a variation known only from its site note.
        PricingInputs inputs = pricingInputsFor(-1, QStringLiteral("Kerb"), QStringLiteral("n1"));
        PricingRowLoad load = pricingRowOf(doc(document), inputs, false, 1700000000000123LL);
        QVERIFY(!load.refusal);
        // Position -1 tells the save that the line is not in the document yet.
        QCOMPARE(load.position, -1);
        // The new line takes the id passed to pricingRowOf. The value is below 2^53, so a JSON
        // number, held as a double, keeps all its digits.
        QCOMPARE(load.row.json()["id"].toDouble(), 1700000000000123.0);
        // The item text comes from the reference in the inputs.
        QCOMPARE(load.row.json()["item"].toString(), QStringLiteral("SN-004"));
        QCOMPARE(load.row.json()["quantity"].toString(), QStringLiteral("1"));
        QCOMPARE(load.row.json()["unit"].toString(), QStringLiteral("item"));
        QCOMPARE(load.row.json()["status"].toString(), QStringLiteral("Pending"));
        QCOMPARE(load.row.json()["source_action_id"].toString(), QStringLiteral("n1"));
        // The inputs name no statement, and the new line lands on the first one listed in the
        // document.
        QCOMPARE(load.row.json()["financial_statement_id"].toString(), QStringLiteral("loi-works"));

        // Once saved, the note's line is found by its source id although the index stays negative.
        QJsonObject saved = document;
        QJsonArray lines = saved["variations"].toArray();
        lines.append(load.row.json());
        saved["variations"] = lines;
        // The spare id 99 must not be used now: the line exists, so it keeps the id it was first
        // given. Without the search by source id a second pricing of the same note would add a
        // duplicate line.
        load = pricingRowOf(doc(saved), inputs, false, 99);
        QCOMPARE(load.position, 1);
        QCOMPARE(load.row.json()["id"].toDouble(), 1700000000000123.0);
    }

    void storedMarkupLinesSeedTheMarkups() {
        PricingDraft draft = loadedDraft(obj(R"({"variations":[{"description":"Door","breakdown_items":[
            {"id":"r1","category":"Plant","description":"Lift","quantity":"1","rate":"100"},
            {"id":"mobile-markup:Plant","category":"Overheads & Profit","quantity":"100.00","unit":"cost","rate":0.15},
            {"id":"mobile-markup:Materials","rate":"0.125"},
            {"id":"mobile-markup:Nowhere","rate":"0.5"}]}]})"),
                                         0, QStringLiteral("Door"));
        // Four items are stored but only Plant's own row is a price row. Those whose id starts
        // with "mobile-markup:" are kept apart, including the one naming a section that does not
        // exist.
        QCOMPARE(draft.priceRows.size(), 1);
        // Rates are stored as fractions and shown as percentages: the number 0.15 becomes "15" and
        // the string "0.125" becomes "12.5". Both JSON forms are read.
        QCOMPARE(draft.markupTexts.value("Plant"), QStringLiteral("15"));
        QCOMPARE(draft.markupTexts.value("Materials"), QStringLiteral("12.5"));
        QVERIFY(draft.markupSeeded);
        // Typing copies nothing once markups were loaded.
        QVERIFY(draft.markupChanged(QStringLiteral("Labour"), QStringLiteral("10")).isEmpty());
        // Prelims had no stored markup and stays blank after Labour is typed, where a fresh draft
        // would have received the 10.
        QCOMPARE(draft.markupTexts.value("Prelims"), QString());
    }

    void olderAmountsAndOtherCategories() {
        PricingDraft legacy = loadedDraft(obj(R"({"variations":[{"description":"Door",
            "breakdown_labour":"120","breakdown_subcontractors":"80","breakdown_other":""}]})"),
                                          0, QStringLiteral("Door"));
        // Labour and subcontractors each become one row. The empty breakdown_other makes none.
        QCOMPARE(legacy.priceRows.size(), 2);
        // The section has a longer name than the old amount, so the row takes the section name as
        // its category and keeps the short name as its description.
        QCOMPARE(legacy.priceRows[1].category, QStringLiteral("Subcontractors / Consultants"));
        QCOMPARE(legacy.priceRows[1].description, QStringLiteral("Subcontractors"));
        QCOMPARE(legacy.cost(), 200.0);

        PricingDraft other = loadedDraft(obj(R"({"variations":[{"description":"Door","breakdown_items":[
            {"id":"s","category":"Subcontractor","description":"Scaffold","quantity":"1","rate":"50"},
            {"id":"o","category":"Overheads & Profit","description":"OH","quantity":"1","rate":"5"}]}]})"),
                                         0, QStringLiteral("Door"));
        // This row has the category of a markup line but not the "mobile-markup:" id, so it stays
        // an ordinary price row and moves to Other.
        QCOMPARE(other.priceRows[1].category, QStringLiteral("Other"));
        // Outside the six sections: in the cost, in no section.
        QCOMPARE(other.cost(), 55.0);
        double inSections = 0;
        for (const QString &section : pricingSections()) {
            inSections += other.sectionCost(section);
        }
        // The total is 55, but "Subcontractor" is not a section name, so Scaffold's 50 drops out
        // and only the 5 under Other is left. Adding up sections is therefore no substitute for
        // cost().
        QCOMPARE(inSections, 5.0);
    }

    void theSiteEstimatePricesAnUnpricedLine() {
        VariationResourceEstimate estimate;
        // The labour figures 2 and 8 multiply to 16 hours. The plant item has 0 as its second
        // figure and keeps its quantity of 1.5 instead of being multiplied to nothing.
        estimate.items = {
            VariationResourceItem{VariationResourceType::labour, QStringLiteral("Tiler"), 2, 8, {}, {}},
            VariationResourceItem{
                VariationResourceType::plant, QStringLiteral("Lift"), 1.5, 0, QStringLiteral("days"), {}}};
        PricingDraft draft;
        const QJsonObject document{{"variations", arr(R"([{"description":"Door"}])")}};
        // The estimate is used because the Door line has no breakdown of its own.
        applyPricingLoad(draft, doc(document),
                         pricingRowOf(doc(document), pricingInputsFor(0, QStringLiteral("Door")), false, 1), estimate);
        QCOMPARE(draft.priceRows.size(), 2);
        // Row ids are numbered by the item's place in the estimate.
        QCOMPARE(draft.priceRows[0].id, QStringLiteral("site-resource-0"));
        QCOMPARE(draft.priceRows[0].quantity, QStringLiteral("16"));
        QCOMPARE(draft.priceRows[0].unit, QStringLiteral("hours"));
        // The estimate supplies quantities only, so the rate is left blank for the pricer.
        QCOMPARE(draft.priceRows[0].rate, QString());
        QCOMPARE(draft.priceRows[1].category, QStringLiteral("Plant"));
        QCOMPARE(draft.priceRows[1].quantity, QStringLiteral("1.5"));
    }

    void figuresReadTypedNumbers_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("cost");
        // The pound sign and the comma are dropped before reading: 0.5 x 1000 is 500.
        QTest::newRow("pound and comma ignored") << "0.5"
                                                 << "£1,000"
                                                 << "500.00";
        // A comma is removed and never read as a decimal point, so "1,5" is 15, not one and a
        // half.
        QTest::newRow("comma in a quantity") << "1,5"
                                             << "1"
                                             << "15.00";
        // While typing, a rate that cannot be read counts as zero, so the running total still
        // shows a figure.
        QTest::newRow("unreadable rate") << "2"
                                         << "abc"
                                         << "0.00";
        // 3 x 0.335 is 1.005, exactly half a penny over, and must round up to 1.01.
        QTest::newRow("pence rounded") << "3"
                                       << "0.335"
                                       << "1.01";
    }
    void figuresReadTypedNumbers() {
        QFETCH(QString, quantity);
        QFETCH(QString, rate);
        QFETCH(QString, cost);
        PricingDraft draft;
        PriceRow row = draft.newRow(QStringLiteral("Labour"));
        row.quantity = quantity;
        row.rate = rate;
        // Assigning the list replaces whatever rows the draft had, so the cost is that of this row
        // alone.
        draft.priceRows = {row};
        QCOMPARE(pricingMoneyText(draft.cost()), cost);
    }

    void markupFigures() {
        PricingDraft draft = labourDraft();
        // Unlike the pound sign in a rate, a percent sign makes the markup unreadable, and it
        // counts as zero in the figures. The save refuses the same text.
        draft.markupChanged(QStringLiteral("Labour"), QStringLiteral("15%"));
        QCOMPARE(draft.markup(), 0.0);
        draft.markupChanged(QStringLiteral("Labour"), QStringLiteral("15"));
        // The labour cost of 200 plus 15 percent, which is 30, makes 230.
        QCOMPARE(pricingMoneyText(draft.sectionTotal(QStringLiteral("Labour"))), QStringLiteral("230.00"));
        QCOMPARE(draft.markupPercentage(), 15.0);
        PricingDraft empty;
        // An empty draft has no cost to divide by, so the percentage must come out as plain zero
        // and not as "nan".
        QCOMPARE(QString::number(empty.markupPercentage(), 'f', 1), QStringLiteral("0.0"));
    }

    void aTypedMarkupLeadsTheUntouchedSections() {
        PricingDraft fresh;
        // Nothing was loaded or typed before, so the first markup is copied into all sections.
        fresh.markupChanged(QStringLiteral("Labour"), QStringLiteral("10"));
        for (const QString &section : pricingSections()) {
            QCOMPARE(fresh.markupTexts.value(section), QStringLiteral("10"));
        }
        PricingDraft other;
        // Labour's 10 first reaches the other sections. Typing 5 for Materials makes that
        // section's markup its own, so when Labour changes to 12 Plant and Other follow and
        // Materials keeps 5.
        other.markupChanged(QStringLiteral("Labour"), QStringLiteral("10"));
        other.markupChanged(QStringLiteral("Materials"), QStringLiteral("5"));
        other.markupChanged(QStringLiteral("Labour"), QStringLiteral("12"));
        QCOMPARE(other.markupTexts.value("Materials"), QStringLiteral("5"));
        QCOMPARE(other.markupTexts.value("Plant"), QStringLiteral("12"));
        QCOMPARE(other.markupTexts.value("Other"), QStringLiteral("12"));
    }

    void markupRatesRoundTrip_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("back");
        QTest::newRow("15") << 15.0 << "0.15"
                            << "15";
        // A whole rate is written with one decimal, "1.0" and not "1", while the percentage read
        // back has none.
        QTest::newRow("100") << 100.0 << "1.0"
                             << "100";
        QTest::newRow("12.5") << 12.5 << "0.125"
                              << "12.5";
    }
    void markupRatesRoundTrip() {
        QFETCH(double, percent);
        QFETCH(QString, rate);
        QFETCH(QString, back);
        QCOMPARE(markupRateText(percent), rate);
        // The way back starts from the stored text, as it does when a saved markup line is loaded
        // again.
        QCOMPARE(markupPercentText(rate.toDouble()), back);
    }

    // Each refused row differs from the "accepted" row in one value only, so the refusal can be
    // traced to that value.
    void aSaveRefusesBadEntries_data() {
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("omit");
        QTest::addColumn<QString>("statementQuantity");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no permission") << false << "Door"
                                       << "2"
                                       << ""
                                       << ""
                                       << "" << pricing_messages::noPermission;
        // A description of spaces alone counts as empty.
        QTest::newRow("empty description") << true << "  "
                                           << "2"
                                           << ""
                                           << ""
                                           << "" << pricing_messages::noDescription;
        QTest::newRow("negative quantity") << true << "Door"
                                           << "-1"
                                           << ""
                                           << ""
                                           << "" << pricing_messages::badLine;
        QTest::newRow("unreadable quantity") << true << "Door"
                                             << "x"
                                             << ""
                                             << ""
                                             << "" << pricing_messages::badLine;
        QTest::newRow("negative markup") << true << "Door"
                                         << "2"
                                         << "-5"
                                         << ""
                                         << "" << pricing_messages::badMarkup;
        // The figures treat "15%" as zero, so saving it would silently lose the markup; the save
        // refuses it instead.
        QTest::newRow("unreadable markup") << true << "Door"
                                           << "2"
                                           << "15%"
                                           << ""
                                           << "" << pricing_messages::badMarkup;
        QTest::newRow("omit abc") << true << "Door"
                                  << "2"
                                  << ""
                                  << "abc"
                                  << "" << pricing_messages::badOmit;
        QTest::newRow("negative omit") << true << "Door"
                                       << "2"
                                       << ""
                                       << "-3"
                                       << "" << pricing_messages::badOmit;
        QTest::newRow("statement quantity abc") << true << "Door"
                                                << "2"
                                                << ""
                                                << ""
                                                << "abc" << pricing_messages::badStatementNumbers;
        // Blank markup, omit and statement quantity are allowed; only text that is present has to
        // be a valid number.
        QTest::newRow("accepted") << true << "Door"
                                  << "2"
                                  << ""
                                  << ""
                                  << ""
                                  << "";
    }
    void aSaveRefusesBadEntries() {
        QFETCH(bool, member);
        QFETCH(QString, description);
        QFETCH(QString, quantity);
        QFETCH(QString, markup);
        QFETCH(QString, omit);
        QFETCH(QString, statementQuantity);
        QFETCH(QString, refusal);
        PricingDraft draft = labourDraft();
        draft.variationDescription = description;
        draft.priceRows[0].quantity = quantity;
        draft.markupTexts["Labour"] = markup;
        draft.statementFields["omit"] = omit;
        draft.statementFields["quantity"] = statementQuantity;
        const std::optional<WorkspaceMember> who = member ? std::optional<WorkspaceMember>(pricer()) : std::nullopt;
        // Refusals come from two places. pricingSaveRefusal runs first and is the one that checks
        // the member, since buildPricingSave is not given one. The save is built only when the
        // first check passes, and may still refuse.
        std::optional<QString> refused = pricingSaveRefusal(draft, who, QStringLiteral("w1"));
        if (!refused) {
            refused = buildPricingSave(draft, QStringLiteral("Quin"), savedAt, false).refusal;
        }
        QCOMPARE(refused.value_or(QString()), refusal);
    }

    void pricersAreActiveManagersOrSurveyorsOfTheWorkspace_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("companyRole");
        QTest::addColumn<int>("accessRole");
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<bool>("prices");
        // The roles travel through the table as ints and are cast back in the test.
        const int qs = int(AccessRole::qs), site = int(AccessRole::siteManager);
        // Either role is enough alone: here the access role allows pricing while the company role
        // is a plain user, and in the next two rows it is the other way round.
        QTest::newRow("quantity surveyor") << "active" << int(CompanyRole::user) << qs << "w1" << true;
        QTest::newRow("manager") << "active" << int(CompanyRole::manager) << site << "w1" << true;
        QTest::newRow("administrator") << "active" << int(CompanyRole::companyAdmin) << site << "w1" << true;
        QTest::newRow("site manager") << "active" << int(CompanyRole::user) << site << "w1" << false;
        QTest::newRow("suspended surveyor") << "suspended" << int(CompanyRole::user) << qs << "w1" << false;
        // This member qualifies on both roles, so only the workspace can be the reason for the
        // answer.
        QTest::newRow("other workspace") << "active" << int(CompanyRole::manager) << qs << "w2" << false;
    }
    void pricersAreActiveManagersOrSurveyorsOfTheWorkspace() {
        QFETCH(QString, status);
        QFETCH(int, companyRole);
        QFETCH(int, accessRole);
        QFETCH(QString, workspace);
        QFETCH(bool, prices);
        WorkspaceMember member = pricer();
        member.status = status;
        member.companyRole = CompanyRole(companyRole);
        member.accessRole = AccessRole(accessRole);
        member.workspaceId = workspace;
        QCOMPARE(mayPriceProject(member, QStringLiteral("w1")), prices);
        // Without a member there is no permission, whatever the row says.
        QVERIFY(!mayPriceProject(std::nullopt, QStringLiteral("w1")));
    }

    void aSaveWritesTheMarkupLinesAndMoney() {
        PricingDraft draft = labourDraft();
        draft.markupChanged(QStringLiteral("Labour"), QStringLiteral("15"));
        draft.markupTexts["Materials"] = QStringLiteral("100"); // no cost: no line
        draft.statementFields["omit"] = QStringLiteral("£120.50");
        draft.statementFields["rate"] = QStringLiteral(" £1,250 ");
        const PricingSave save = buildPricingSave(draft, QStringLiteral("Quin"), savedAt, false);
        QVERIFY(!save.refusal);
        const QJsonArray items = save.row.json()["breakdown_items"].toArray();
        // One price row and one markup line for Labour.
        QCOMPARE(items.size(), 2);
        // A markup line stores the section's cost as its quantity and the markup as a fraction, so
        // 200.00 x 0.15 gives the 30 of markup. The id is what lets a later load tell it from a
        // price row.
        QCOMPARE(items[1].toObject(), (QJsonObject{{"id", "mobile-markup:Labour"},
                                                   {"category", "Overheads & Profit"},
                                                   {"description", "Labour markup (15%)"},
                                                   {"quantity", "200.00"},
                                                   {"unit", "cost"},
                                                   {"rate", "0.15"}}));
        QCOMPARE(save.row.json()["add"].toString(), QStringLiteral("230.00"));
        // The omit is rewritten as plain money text, but the statement rate below is only trimmed
        // and keeps its pound sign and comma.
        QCOMPARE(save.row.json()["omit"].toString(), QStringLiteral("120.50"));
        QCOMPARE(save.row.json()["rate"].toString(), QStringLiteral("£1,250"));
        QCOMPARE(save.row.json()["quantity"].toString(), QString());
        QCOMPARE(save.row.json()["status"].toString(), QStringLiteral("Pending"));
        QCOMPARE(save.row.json()["contractor_updated_at"].toString(), savedAt.toIsoUtc());
        // An internal save must not stamp the breakdown as issued, or the next load would refuse
        // the line.
        QVERIFY(!save.row.json().contains("breakdown_issued_at"));
        const QJsonArray journal = save.row.json()["communication_journal"].toArray();
        QCOMPARE(journal.size(), 1);
        QCOMPARE(journal[0]["comment"].toString(), QStringLiteral("Internal pricing updated from mobile."));
        QCOMPARE(journal[0]["responder"].toString(), QStringLiteral("Quin"));
        // The line keeps its id and its place.
        QVERIFY(!save.linePosition);
        // A single line shows that the save replaced the stored one and did not append a copy.
        QCOMPARE(savedLines(save).size(), 1);
        QCOMPARE(savedLines(save)[0].toObject(), save.row.json());

        draft.statementFields["omit"] = QString();
        QCOMPARE(buildPricingSave(draft, QStringLiteral("Quin"), savedAt, false).row.json()["omit"].toString(),
                 QStringLiteral("0.00"));
        // A markup of zero writes no markup line, so only the price row remains.
        draft.markupTexts["Labour"] = QStringLiteral("0");
        QCOMPARE(buildPricingSave(draft, QStringLiteral("Quin"), savedAt, false)
                     .row.json()["breakdown_items"]
                     .toArray()
                     .size(),
                 1);
    }

    void revisingKeepsThePreviousDecisionInTheJournal() {
        const QJsonObject document = obj(R"({"variations":[{"id":7,"description":"Door","add":"90.00",
            "status":"Client review","client_status":"Approved","client_responder":"Cleo","client_signature":"CC",
            "client_responded_at":"2026-04-01T10:00:00Z","breakdown_issued_at":"2026-04-01T09:00:00Z",
            "breakdown_items":[{"id":"r1","category":"Labour","description":"Joiner","quantity":"1","rate":"90"}]}]})");
        // The stored line is both approved and issued, so it opens only because revising is set.
        PricingDraft draft = loadedDraft(document, 0, QStringLiteral("Door"), true);
        // The draft starts again from Pending, not from the stored "Client review".
        QCOMPARE(draft.status, QStringLiteral("Pending"));
        PricingSave save = buildPricingSave(draft, QStringLiteral("Quin"), savedAt, true);
        const QJsonArray journal = save.row.json()["communication_journal"].toArray();
        // The old decision is recorded first and the new submission second. The copy is needed
        // because the save clears the client's fields on the line itself.
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal[0]["status"].toString(), QStringLiteral("Pricing revised"));
        const QJsonObject previous = journal[0]["previous_revision"].toObject();
        QCOMPARE(previous["client_status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(previous["add"].toString(), QStringLiteral("90.00"));
        // The old line had no omit, and the key must still be there with a JSON null: a missing
        // key reads as undefined, for which isNull() is false.
        QVERIFY(previous["omit"].isNull());
        QCOMPARE(journal[1]["status"].toString(), QStringLiteral("Client review"));
        QCOMPARE(journal[1]["comment"].toString(), QStringLiteral("Variation submitted from mobile for approval."));
        // toString() gives an empty string for a missing key too, so a field may be either blanked
        // or removed.
        for (const char *key : {"client_status", "client_responder", "client_signature", "client_responded_at",
                                "client_comment", "breakdown_issued_at"}) {
            QCOMPARE(save.row.json()[key].toString(), QString());
        }
        QCOMPARE(save.row.json()["status"].toString(), QStringLiteral("Client review"));

        // Submitting for approval does not issue the breakdown by itself. The stamp is written
        // only when the breakdown is included, and was cleared by the first save.
        draft.includeBreakdown = true;
        save = buildPricingSave(draft, QStringLiteral("Quin"), savedAt, true);
        QCOMPARE(save.row.json()["breakdown_issued_at"].toString(), savedAt.toIsoUtc());
    }

    // Two lines stored without ids: the second is priced and goes back to its own place.
    void anIdlessLineIsWrittenBackAtItsPosition() {
        const QJsonObject document = obj(R"({"variations":[{"description":"Door"},{"description":"Gate"}]})");
        PricingDraft draft = loadedDraft(document, 1, QStringLiteral("Gate"));
        // Loading an unpriced line leaves a row ready to fill in. Its quantity is not set here,
        // and the 10.00 expected below for a rate of 10 relies on it starting at 1.
        draft.priceRows[0].description = QStringLiteral("Fitter");
        draft.priceRows[0].rate = QStringLiteral("10");
        const PricingSave save = buildPricingSave(draft, QStringLiteral("Quin"), savedAt, false);
        QVERIFY(!save.refusal);
        // With no id to search for, the position is the only thing that ties the draft to its
        // line.
        QCOMPARE(save.linePosition, std::optional<int>(1));
        QCOMPARE(save.position, 1);
        // The neighbouring line must come back unchanged, with no id or other key added.
        QCOMPARE(savedLines(save)[0].toObject(), obj(R"({"description":"Door"})"));
        QCOMPARE(savedLines(save)[1]["add"].toString(), QStringLiteral("10.00"));
    }

    void aNewLineIsAppended() {
        const QJsonObject document = obj(R"({"variations":[{"description":"Door"}]})");
        PricingDraft draft;
        draft.variationDescription = QStringLiteral("Kerb");
        // No line carries n1 and the index is negative, so the load makes a new line with id 5.
        applyPricingLoad(
            draft, doc(document),
            pricingRowOf(doc(document), pricingInputsFor(-1, QStringLiteral("Kerb"), QStringLiteral("n1")), false, 5),
            std::nullopt);
        // Only the description is filled in; a row without a rate does not stop the line from
        // being saved.
        draft.priceRows[0].description = QStringLiteral("Labour");
        const PricingSave save = buildPricingSave(draft, QStringLiteral("Quin"), savedAt, false);
        QCOMPARE(savedLines(save).size(), 2);
        // The position reported after the save is the real one at the end of the list, no longer
        // the -1 of the load.
        QCOMPARE(save.position, 1);
        QCOMPARE(savedLines(save)[1]["id"].toDouble(), 5.0);
        QCOMPARE(pricedRowItemReference(save.row), QStringLiteral("SN-004"));
    }

    void theApprovalLinkKeepsItsOrderAndEncoding() {
        // The base address brings its own path, query and fragment to show that all three are
        // dropped from the link.
        const QUrl link =
            clientApprovalLink(QUrl(QStringLiteral("https://app.example.com/some/path?x=1#f")), QStringLiteral("p 1"),
                               QStringLiteral("a+b/c="), QStringLiteral("loi-works"));
        // The token's plus, slash and equals signs must be percent-encoded. A bare plus, for one,
        // is commonly read as a space in a query and would change the token.
        QCOMPARE(link.toString(QUrl::FullyEncoded),
                 QStringLiteral(
                     "https://app.example.com/?clientReview=p%201&token=a%2Bb%2Fc%3D&financialStatement=loi-works"));
        // An empty statement id leaves the parameter out instead of sending it blank.
        QCOMPARE(clientApprovalLink(QUrl(QStringLiteral("https://app.example.com")), QStringLiteral("p1"),
                                    QStringLiteral("t"), QString())
                     .query(),
                 QStringLiteral("clientReview=p1&token=t"));
        // The text opens with the title, the trimmed description and the amount with two decimals,
        // each on its own line.
        QCOMPARE(clientApprovalText(QStringLiteral("T"), QStringLiteral(" Door "), 109.5, link).split('\n').mid(0, 3),
                 (QStringList{"T", "Door", "£109.50"}));
        QCOMPARE(pricingShareTitle(QStringLiteral("Quay"), QDate(2026, 5, 1)),
                 QStringLiteral("Quay - Financial Statement - 01-05-2026"));
    }

    void aRemovalRefusesDecidedOrIssuedLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("refused");
        // Removal and pricing follow different rules: "Not required" locks a line against pricing
        // but does not stop its removal.
        QTest::newRow("not required") << R"({"status":"Not required"})" << false;
        QTest::newRow("pending") << R"({"status":"Pending","client_status":"Pending"})" << false;
        // The client's answer counts even though the line's own status is still Pending.
        QTest::newRow("client rejected") << R"({"status":"Pending","client_status":"Rejected"})" << true;
        QTest::newRow("agreed") << R"({"status":"agreed"})" << true;
        QTest::newRow("issued") << R"({"status":"Pending","breakdown_issued_at":"2026-04-01"})" << true;
    }
    void aRemovalRefusesDecidedOrIssuedLines() {
        QFETCH(QString, line);
        QFETCH(bool, refused);
        QCOMPARE(pendingRemovalRefusal(lineOf(obj(line.toUtf8().constData()))).has_value(), refused);
    }

    void aRemovedNoteBecomesAMeetingNote() {
        ProjectActionItem note;
        note.id = QStringLiteral("n1");
        note.category = QStringLiteral("Variation");
        note.linkedCommercialReference = QStringLiteral("Variation item 3");
        // The repeated tag checks that duplicates are dropped. The statement tag has to survive
        // the removal, with the removal marker added after it.
        note.tags = {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("financial-statement:loi")};
        const ProjectActionItem removed = removedVariationNote(note, QStringLiteral("Quin"), savedAt);
        QCOMPARE(removed.category, QStringLiteral("Meeting note"));
        // value_or accepts either a cleared reference or an empty one.
        QCOMPARE(removed.linkedCommercialReference.value_or(QString()), QString());
        QCOMPARE(removed.tags, (QStringList{"a", "financial-statement:loi", "qs-removed-variation"}));
        QCOMPARE(removed.clientJournal.size(), 1);
        QCOMPARE(removed.clientJournal[0].value(QStringLiteral("comment")).toString(),
                 QStringLiteral("Removed from the Financial Statement by Quin. Original site note retained."));
    }
};

} // namespace variationpricingtest

using variationpricingtest::TestVariationPricingRules;

} // namespace

// The using declaration above lets the macro take the bare class name. The moc include that
// follows is needed because the Q_OBJECT class is defined in this source file and not in a header.
PELLORIN_TEST_MAIN(TestVariationPricingRules)
#include "test_variation_pricing_rules.moc"
