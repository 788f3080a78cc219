// The rules behind the statement's line dialogs: breakdown figures and refusals, content types, the
// CVR allocation split in pence, and the internal site estimate's texts, copy and request.

#include "model/commercial/domain/cvr_allocation.h"
#include "features/commercial/domain/internal_estimate.h"
#include "features/commercial/domain/line_breakdown.h"

#include <QJsonDocument>

#include "test_registry.h"

// QTest columns and QFETCH need the list known to the meta-type system, and estimateSummary_data
// uses it as a column. The declaration has to stand outside any namespace and before that use.
Q_DECLARE_METATYPE(QList<pellorin::VariationResourceItem>)

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// Starts from a blank row, so the category and unit are whatever blank() gives. estimateCopy
// relies on this: its manual rows are expected to read Labour and hours, though neither is set
// here.
CommercialBreakdownItem ldRow(const QString &id, const QString &description, const QString &quantity,
                              const QString &rate) {
    CommercialBreakdownItem row = CommercialBreakdownItem::blank();
    row.id = id;
    row.description = description;
    row.quantity = quantity;
    row.rate = rate;
    return row;
}

// Builds shares that differ only in id and amount. All of them name the same destination, so when
// a save is refused in allocationSave the cause lies in the amounts and not in a missing row.
QList<CommercialCvrAllocation> ldAllocations(const QStringList &amounts) {
    QList<CommercialCvrAllocation> allocations;
    for (const QString &amount : amounts) {
        CommercialCvrAllocation allocation;
        // The size is read before the append, so the ids run allocation-0, allocation-1 and so on
        // without repeating.
        allocation.id = QStringLiteral("allocation-") + QString::number(allocations.size());
        allocation.cvrLineId = QStringLiteral("cvr-line");
        allocation.amount = amount;
        allocations.append(allocation);
    }
    return allocations;
}

// Hours and unit have defaults because only labour rows here carry hours, and a missing unit is
// itself a case: the copy into breakdown rows has to supply one.
VariationResourceItem ldItem(VariationResourceType type, const QString &description, double quantity, double hours = 0,
                             const QString &unit = {}) {
    VariationResourceItem item;
    item.type = type;
    item.description = description;
    item.quantity = quantity;
    item.hoursPerPerson = hours;
    item.unit = unit;
    return item;
}

} // namespace

class TestLineDialogRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each case has one row of quantity 1, so the rate is also the breakdown's total. An empty
    // refusal column stands for a breakdown that may be resubmitted.
    void breakdownResubmission_data() {
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("omit");
        QTest::addColumn<QString>("rate"); // one described row of quantity 1
        QTest::addColumn<QString>("refusal");
        // The total may miss the target by a rounding remainder: 100.005 against 100.00 is 0.005
        // out and passes, while the next case is 0.02 out and is refused.
        QTest::newRow("half a penny apart") << "100.00"
                                            << ""
                                            << "100.005"
                                            << "";
        QTest::newRow("two pence apart") << "100.00"
                                         << ""
                                         << "99.98"
                                         << "The breakdown totals GBP 99.98, but the client review value is GBP "
                                            "100.00. Correct the rows before resubmitting.";
        // With neither an addition nor an omission there is no target to compare with, so a total
        // of 40 is accepted as it stands.
        QTest::newRow("no value under review") << ""
                                               << ""
                                               << "40"
                                               << "";
        // The omission is compared without a sign: 1 × 250 matches an omit of 250, so the rows of
        // an omission are priced as positive figures.
        QTest::newRow("an omission by its size") << ""
                                                 << "250"
                                                 << "250"
                                                 << "";
        // The total of 0 also differs from the target of 100, yet the message is the one about
        // missing value. The check for an empty breakdown therefore has to come before the
        // comparison with the target.
        QTest::newRow("a zero total") << "100"
                                      << ""
                                      << "0"
                                      << "Add at least one described breakdown row with a value before resubmitting.";
    }
    void breakdownResubmission() {
        QFETCH(QString, add);
        QFETCH(QString, omit);
        QFETCH(QString, rate);
        QFETCH(QString, refusal);
        CommercialLine line = CommercialLine::blank(QStringLiteral("1"));
        line.add = add;
        line.omit = omit;
        const QList<CommercialBreakdownItem> rows{ldRow(QStringLiteral("a"), QStringLiteral("Labour"), "1", rate)};
        // The refusal takes three separate results: the rows worth keeping, the total of the rows
        // and the target read from the line. A change to any of those helpers can therefore show
        // up here as a different message.
        const std::optional<QString> answer =
            breakdownResubmitRefusal(keptBreakdownRows(rows), breakdownRowsTotal(rows), breakdownTarget(line));
        QCOMPARE(answer.value_or(QString()), refusal);
    }

    // Covers the helpers around the refusal one by one: which rows are kept, how they add up, what
    // an unknown unit or category is shown as, and the wording of the comment sent with a
    // resubmission.
    void breakdownRows() {
        // Blank rows go; a described row without a value and an undescribed row with one stay, in order.
        const QList<CommercialBreakdownItem> rows{ldRow("a", "", "1", ""), ldRow("b", "Scaffold", "1", ""),
                                                  ldRow("c", " ", "2", "2*3"), ldRow("d", "", "0", "50")};
        QList<QString> kept;
        for (const CommercialBreakdownItem &row : keptBreakdownRows(rows)) {
            kept << row.id;
        }
        // Row a has neither a description nor a rate. Row d has a rate of 50 but a quantity of 0,
        // so its value is nothing and it goes as well.
        QCOMPARE(kept, (QList<QString>{"b", "c"}));
        // A rate may be a sum to work out: row c gives 2 × (2 × 3) = 12. The blank rate of row b
        // adds nothing and does not spoil the total.
        QCOMPARE(breakdownRowsTotal(rows), 12.0);
        // A unit or category outside the known choices is shown as the catch-all one, "items" or
        // "Other", and is not passed through as typed.
        QCOMPARE(shownBreakdownUnit(QStringLiteral("sq m")), QStringLiteral("items"));
        QCOMPARE(shownBreakdownCategory(QStringLiteral("Labour")), QStringLiteral("Labour"));
        QCOMPARE(shownBreakdownCategory(QStringLiteral("Prelims")), QStringLiteral("Other"));
        QCOMPARE(breakdownResubmittedComment(1250, QStringLiteral("  As quoted.  ")),
                 QStringLiteral("Cost breakdown resubmitted for client review. Total GBP 1,250.00. As quoted."));
        // A note of spaces only counts as no note, so the sentence must end at the total without a
        // trailing space.
        QCOMPARE(breakdownResubmittedComment(1250, QStringLiteral("  ")),
                 QStringLiteral("Cost breakdown resubmitted for client review. Total GBP 1,250.00."));
    }

    // The same file name goes through two rules that know different types. The evidence rule
    // recognises mail and Word files, the breakdown rule recognises webp, and each answers
    // image/jpeg for the names here that it does not know.
    void contentTypes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("breakdown");
        QTest::addColumn<QString>("evidence");
        // The extension is matched whatever its case.
        QTest::newRow("PDF in capitals") << "Quote.PDF"
                                         << "application/pdf"
                                         << "application/pdf";
        QTest::newRow("saved e-mail") << "approval.eml"
                                      << "image/jpeg"
                                      << "message/rfc822";
        QTest::newRow("outlook") << "approval.msg"
                                 << "image/jpeg"
                                 << "application/vnd.ms-outlook";
        QTest::newRow("word") << "letter.docx"
                              << "image/jpeg"
                              << "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
        QTest::newRow("jpeg") << "site.jpeg"
                              << "image/jpeg"
                              << "image/jpeg";
        QTest::newRow("webp") << "site.webp"
                              << "image/webp"
                              << "image/jpeg";
        QTest::newRow("no extension") << "scan"
                                      << "image/jpeg"
                                      << "image/jpeg";
    }
    void contentTypes() {
        QFETCH(QString, name);
        QFETCH(QString, breakdown);
        QFETCH(QString, evidence);
        QCOMPARE(breakdownAttachmentContentType(name), breakdown);
        QCOMPARE(variationEvidenceContentType(name), evidence);
    }

    // Amounts carry a sign and are held against the approved client value, which is positive for
    // an addition and negative for an omission. An omit of 500.00 is therefore split into -200.00
    // and -300.00.
    void allocationSave_data() {
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("omit");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("refusal");
        const QString direction = QStringLiteral(
            "Each allocation must use the same positive or negative direction as the approved client value.");
        const QString unequal = QStringLiteral("The allocations must equal the approved client value before saving.");
        // 333.33 + 333.33 + 333.34 comes to exactly 1000.00. The next case ends in 333.33, totals
        // 999.99 and is refused, so unlike the breakdown check this one does not forgive a penny.
        QTest::newRow("thirds that add up") << "1000.00"
                                            << "" << QStringList{"333.33", "333.33", "333.34"} << "";
        QTest::newRow("thirds a penny short") << "1000.00"
                                              << "" << QStringList{"333.33", "333.33", "333.33"} << unequal;
        QTest::newRow("an omission split") << ""
                                           << "500.00" << QStringList{"-200.00", "-300.00"} << "";
        // -700.00 + 200.00 is -500.00, which equals the approved value. Only the direction of the
        // second share is at fault, so comparing totals alone would let this through.
        QTest::newRow("a positive share of an omission") << ""
                                                         << "500.00" << QStringList{"-700.00", "200.00"} << direction;
        // An empty list gets the message about unequal totals and not the one about destinations,
        // since there is no single share to complain of.
        QTest::newRow("nothing allocated") << "1000"
                                           << "" << QStringList() << unequal;
        // The shares do add up to 1000, so the zero has to be caught by looking at each share and
        // not at the total.
        QTest::newRow("a zero share") << "1000"
                                      << "" << QStringList{"1000", "0"}
                                      << "Choose a destination and enter a value for every allocation.";
        // An addition and an omission of 100 cancel out to an approved value of zero. That is
        // answered first, before the 10 is compared with anything.
        QTest::newRow("no approved value") << "100"
                                           << "100" << QStringList{"10"} << noApprovedValueMessage;
    }
    void allocationSave() {
        QFETCH(QString, add);
        QFETCH(QString, omit);
        QFETCH(QStringList, amounts);
        QFETCH(QString, refusal);
        CommercialLine line = CommercialLine::blank(QStringLiteral("1"));
        line.add = add;
        line.omit = omit;
        QCOMPARE(cvrAllocationSaveRefusal(ldAllocations(amounts), approvedClientValue(line)).value_or(QString()),
                 refusal);
    }

    void allocationStaleDestinationStillSaves() {
        // A share that names a row the CVR no longer has keeps its destination and passes.
        QList<CommercialCvrAllocation> allocations = ldAllocations({"1000"});
        // The refusal is given only the shares and the approved value, not the CVR's rows, so it
        // can tell a blank destination but not one that has gone.
        allocations[0].cvrLineId = QStringLiteral("gone-row");
        QVERIFY(!cvrAllocationSaveRefusal(allocations, 1000).has_value());
    }

    // The prefill is the approved value less what is already allocated, written with two decimals.
    // It is blank when nothing remains to be shared out.
    void allocationPrefill_data() {
        QTest::addColumn<double>("approved");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("prefill");
        QTest::newRow("the whole value") << 1250.5 << QStringList() << "1250.50";
        QTest::newRow("what remains") << 1000.0 << QStringList{"400"} << "600.00";
        QTest::newRow("matched") << 1000.0 << QStringList{"1000"} << "";
        // 1000 - 1200 leaves -200, which would point against the approved value. The field stays
        // blank, as offering it would lead to a share that the save refuses.
        QTest::newRow("over-allocated") << 1000.0 << QStringList{"1200"} << "";
        // The sign carries through: -500 - (-200) = -300.00, so a remaining omission is offered as
        // a negative figure.
        QTest::newRow("an omission") << -500.0 << QStringList{"-200"} << "-300.00";
        QTest::newRow("no approved value") << 0.0 << QStringList() << "";
    }
    void allocationPrefill() {
        QFETCH(double, approved);
        QFETCH(QStringList, amounts);
        QFETCH(QString, prefill);
        QCOMPARE(cvrAllocationPrefill(approved, ldAllocations(amounts)), prefill);
    }

    // Builds the list of CVR rows that a share can go to from the raw record, then picks the right
    // record for a statement. The JSON mixes usable rows with ones that must be skipped: a section
    // and a line with empty ids, and an entry that is not an object.
    void allocationDestinations() {
        const QJsonObject record = QJsonDocument::fromJson(R"({
            "financial_statement_id": "fs-a",
            "sections": [{"id": "custom-1", "name": "Groundworks"}, {"id": "custom-1", "name": "Civils"},
                         {"id": "", "name": "Ignored"}],
            "lines": [{"id": "l1", "section": "labour", "description": "Gang"},
                      {"id": "", "section": "labour", "description": "No id"},
                      {"id": "l2", "section": "labour", "custom_section_id": "custom-1", "description": "Drains"},
                      {"id": "l3", "section": "preliminaries"},
                      {"id": "l4", "section": "labour", "description": "Agency"},
                      "not a map"]
        })")
                                       .object();
        QStringList shown;
        for (const CvrAllocationDestination &destination : cvrAllocationDestinations(record)) {
            shown << destination.lineId + QLatin1Char('=') + destination.shown();
        }
        // The order is that of the shown text, not of the record: Agency comes before Gang
        // although l1 stands first. Of the two sections with the id custom-1 the later name,
        // Civils, wins, and it takes the place of the line's own labour section. A line without a
        // description is shown as "CVR row".
        QCOMPARE(shown, (QStringList{"l2=Civils \u00B7 Drains", "l4=Labour \u00B7 Agency", "l1=Labour \u00B7 Gang",
                                     "l3=Prelims \u00B7 CVR row"}));
        const QJsonArray records{QJsonObject{{"financial_statement_id", "fs-b"}, {"n", 1}},
                                 QJsonObject{{"financial_statement_id", "fs-a"}, {"n", 2}},
                                 QJsonObject{{"financial_statement_id", "fs-a"}, {"n", 3}}};
        // Two records belong to fs-a and the first of them is taken, so n is 2 and not 3.
        QCOMPARE(cvrRecordOfStatement(records, QStringLiteral("fs-a"))->value("n").toInt(), 2);
        // Without a statement id no record is chosen, not even the first in the list.
        QVERIFY(!cvrRecordOfStatement(records, QString()).has_value());
    }

    // Numbers are written with no more decimals than they need. 7.999 is rounded before the zeros
    // are dropped, which is why it reads "8" and not "8.00".
    void resourceNumbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("half") << 2.5 << "2.5";
        QTest::newRow("quarter") << 1.25 << "1.25";
        QTest::newRow("rounds up to whole") << 7.999 << "8";
    }
    void resourceNumbers() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(resourceNumber(value), text);
    }

    void estimateSummary_data() {
        QTest::addColumn<QList<VariationResourceItem>>("items");
        QTest::addColumn<QString>("summary");
        // The hours are people times hours each: 3 × 7.5 = 22.5. The Labourer row has neither, so
        // it adds no hours but still counts as a second labour line, and the words follow the
        // count: "lines" for two, "line" for one.
        QTest::newRow("two labour, one material")
            << QList<VariationResourceItem>{ldItem(VariationResourceType::labour, "Joiners", 3, 7.5),
                                            ldItem(VariationResourceType::labour, "Labourer", 0, 0),
                                            ldItem(VariationResourceType::material, "Timber", 4, 0, "m")}
            << "Internal site estimate \u00B7 2 labour lines \u00B7 1 material line \u00B7 22.5 labour hrs";
        // Plant is not counted in the summary, so an estimate with plant alone reads the same as
        // one without items.
        QTest::newRow("plant only") << QList<VariationResourceItem>{ldItem(VariationResourceType::plant, "Digger", 1)}
                                    << "Internal site estimate \u00B7 ";
        QTest::newRow("notes only") << QList<VariationResourceItem>() << "Internal site estimate \u00B7 ";
    }
    void estimateSummary() {
        QFETCH(QList<VariationResourceItem>, items);
        QFETCH(QString, summary);
        VariationResourceEstimate estimate;
        estimate.items = items;
        // Notes are set in each case and appear in none of the expected texts, which pins that
        // they stay out of the summary.
        estimate.notes = QStringLiteral("Needs a crane");
        QCOMPARE(internalEstimateSummary(estimate), summary);
    }

    // Copying an estimate into the breakdown has to be repeatable. The copied rows carry ids made
    // from the source action key and the item's position, so a second copy replaces the first and
    // leaves rows typed by hand alone.
    void estimateCopy() {
        VariationResourceEstimate estimate;
        estimate.sourceActionKey = QStringLiteral("rec-1");
        estimate.items = {ldItem(VariationResourceType::labour, "Joiners", 3, 7.5),
                          ldItem(VariationResourceType::material, "Timber", 4, 0, " m "),
                          ldItem(VariationResourceType::plant, "Digger", 1.5, 0, "  ")};
        QCOMPARE(internalEstimateItemLine(estimate.items[0]), QStringLiteral("3 people \u00D7 7.5 hrs = 22.5 hrs"));
        QCOMPARE(internalEstimateItemLine(estimate.items[2]), QStringLiteral("1.5 units"));
        // The middle row carries the id that the first item of this estimate will get, so it
        // stands for an earlier copy and has to go, along with its rate of 30.
        const QList<CommercialBreakdownItem> before{ldRow("manual-1", "Skip hire", "1", "250"),
                                                    ldRow("site-estimate-rec-1-0", "Old copy", "2", "30"),
                                                    ldRow("manual-2", "Fixings", "1", "40")};
        const QList<CommercialBreakdownItem> after = breakdownRowsWithEstimate(before, estimate);
        QStringList rows;
        for (const CommercialBreakdownItem &row : after) {
            rows << QStringList{row.id, row.category, row.description, row.quantity, row.unit, row.rate}.join('|');
        }
        // Rows typed by hand keep their order and come first. Labour is copied as total hours,
        // 22.5, with the make-up of the figure added to the description. The rates are left blank
        // for pricing. The unit " m " is kept as entered, while one of spaces only becomes
        // "items".
        QCOMPARE(rows, (QStringList{"manual-1|Labour|Skip hire|1|hours|250", "manual-2|Labour|Fixings|1|hours|40",
                                    "site-estimate-rec-1-0|Labour|Joiners (3 people \u00D7 7.5 hrs)|22.5|hours|",
                                    "site-estimate-rec-1-1|Materials|Timber|4| m |",
                                    "site-estimate-rec-1-2|Plant|Digger|1.5|items|"}));
    }

    void resourceRequest() {
        ProjectActionItem record;
        record.id = QStringLiteral("rec-1");
        // The tags set up two rules at once: the repeated statement tag must come out once, and
        // the "supplied" tag must give way to the "requested" one, so that a record does not claim
        // both states.
        record.tags = {QStringLiteral("financial-statement:fs-a"), QStringLiteral("qs-resource-breakdown-supplied"),
                       QStringLiteral("financial-statement:fs-a")};
        // The moment is passed in and not read from a clock, so the time in the journal entry can
        // be compared exactly.
        const Instant now = Instant::fromDateTime(QDateTime(QDate(2026, 5, 1), QTime(10, 30), Qt::UTC));
        // The note holds only spaces and no name is given for the responder, so this one call
        // checks both defaults.
        const ProjectActionItem asked =
            resourceBreakdownRequestedRecord(record, QStringLiteral("  "), resourceRequestResponder(std::nullopt), now);
        QCOMPARE(asked.clientStatus, QStringLiteral("Breakdown requested"));
        QCOMPARE(asked.clientComment, defaultResourceRequestNote);
        QCOMPARE(asked.clientResponder, QStringLiteral("Quantity Surveyor"));
        QCOMPARE(asked.tags, (QStringList{"financial-statement:fs-a", "qs-resource-breakdown-requested"}));
        QCOMPARE(asked.clientJournal.size(), 1);
        // The record starts without a journal, so the first entry is the one the request added. It
        // repeats the note and carries a type of its own.
        const QCborMap entry = asked.clientJournal.first();
        QCOMPARE(entry.value(QStringLiteral("type")).toString(), QStringLiteral("internal-qs-resource-request"));
        QCOMPARE(entry.value(QStringLiteral("comment")).toString(), defaultResourceRequestNote);
        QCOMPARE(entry.value(QStringLiteral("created_at")).toString(), now.toIsoUtc());
        QCOMPARE(resourceRequestResponder(QStringLiteral("  Sam QS ")), QStringLiteral("Sam QS"));
    }
};

PELLORIN_TEST_MAIN(TestLineDialogRules)
#include "test_line_dialog_rules.moc"
