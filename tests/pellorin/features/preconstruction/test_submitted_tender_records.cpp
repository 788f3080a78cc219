// What a submitted tender's dashboard shows, as pure rules: the journal's event types and labels,
// when it loads again, its date lines and the records kept from tendering.

#include "features/preconstruction/domain/submitted_tender_records.h"

#include "tender_test_types.h"
#include "test_registry.h"

#include <ctime>

// QTest can hold an optional date in a data column only if its type is known to the meta-type
// system. The declaration has to stand outside the namespaces and before the first use of the
// type.
Q_DECLARE_METATYPE(std::optional<QDateTime>)

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {
namespace submittedrecordsrules {

// The common starting point. Margin, team, site visit, programme and follow-up fields keep their
// defaults, so each test sets only what its case is about.
TenderRecord submittedTender() {
    TenderRecord tender;
    tender.id = QStringLiteral("4b8f0000-0000-4000-8000-00000000000b");
    tender.name = QStringLiteral("Dock hotel");
    tender.client = QStringLiteral("Harbour Estates");
    tender.tenderValue = 1500000;
    tender.returnDate = QDateTime(QDate(2027, 1, 20), QTime(12, 0));
    tender.status = TenderWorkStatus::submitted;
    return tender;
}

// All events share one time, so their order in a result can come only from the order of the list
// passed in.
PreconstructionTenderEvent typedEvent(const QString &type) {
    return PreconstructionTenderEvent{type, type + QStringLiteral(" summary"),
                                      QDateTime(QDate(2027, 1, 2), QTime(9, 0))};
}

// A missing row gives a text that no case expects, so the comparison fails with a readable message
// instead of passing on an empty subtitle.
QString rowSubtitle(const TenderRecord &tender, const QString &key) {
    for (const SubmittedRecordRow &row : submittedRecordRows(tender)) {
        if (row.key == key)
            return row.subtitle;
    }
    return QStringLiteral("(no row)");
}

} // namespace submittedrecordsrules
} // namespace

using namespace submittedrecordsrules;

class TestSubmittedTenderRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Dates without a zone are local and UTC dates are shown as local, so the zone has to be fixed
    // before the expected texts can hold.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void journalLabels_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("kept");
        QTest::newRow("submitted") << "tender_submitted"
                                   << "Tender submitted" << true;
        QTest::newRow("follow-up") << "submitted_tender_follow_up"
                                   << "Client follow-up" << true;
        QTest::newRow("revision") << "tender_reopened_for_revision"
                                  << "Revision requested" << true;
        QTest::newRow("won") << "tender_won"
                             << "Secured outcome" << true;
        QTest::newRow("archived") << "tender_archived"
                                  << "Outcome recorded" << true;
        // Types the journal leaves out still get a label, the general "Tender update". The label
        // alone therefore doesn't tell whether an event is kept, and the data states both.
        QTest::newRow("stage change") << "workflow_stage_changed"
                                      << "Tender update" << false;
        QTest::newRow("controls") << "tender_controls_updated"
                                  << "Tender update" << false;
        QTest::newRow("empty") << ""
                               << "Tender update" << false;
    }
    void journalLabels() {
        QFETCH(QString, type);
        QFETCH(QString, label);
        QFETCH(bool, kept);
        QCOMPARE(journalEventLabel(type), label);
        // A list of one event goes through the filter, so the size is 1 for a kept type and 0 for
        // one left out.
        QCOMPARE(journalEvents({typedEvent(type)}).size(), kept ? 1 : 0);
    }

    void theJournalKeepsTheOrderGiven() {
        // The second of four events is dropped and the others keep their places. Nothing is sorted
        // here, so a newest-first journal needs a list that is already in that order.
        const QList<PreconstructionTenderEvent> given{typedEvent("tender_won"), typedEvent("workflow_stage_changed"),
                                                      typedEvent("submitted_tender_follow_up"),
                                                      typedEvent("tender_submitted")};
        const QList<PreconstructionTenderEvent> kept = journalEvents(given);
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept.at(0).eventType, QStringLiteral("tender_won"));
        QCOMPARE(kept.at(1).eventType, QStringLiteral("submitted_tender_follow_up"));
        QCOMPARE(kept.at(2).eventType, QStringLiteral("tender_submitted"));
    }

    // The number selects one case of the switch below, and 0 matches none, so both records stay
    // equal.
    void reloadWhen_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("reload");
        QTest::newRow("nothing") << 0 << false;
        QTest::newRow("another tender") << 1 << true;
        QTest::newRow("follow-up status") << 2 << true;
        QTest::newRow("last contact") << 3 << true;
        QTest::newRow("next follow-up") << 4 << true;
        QTest::newRow("value only") << 5 << false;
    }
    void reloadWhen() {
        QFETCH(int, change);
        QFETCH(bool, reload);
        const TenderRecord before = submittedTender();
        // A copy with one field changed, so a reload can be put down to that field alone. The
        // follow-up fields start unset, which makes going from no value to a first one count as a
        // change.
        TenderRecord after = before;
        switch (change) {
        case 1: after.id = QStringLiteral("another"); break;
        case 2: after.followUpStatus = QStringLiteral("Client reviewing"); break;
        case 3: after.lastFollowUpAt = QDateTime(QDate(2027, 1, 3), QTime(10, 0)); break;
        case 4: after.nextFollowUpAt = QDateTime(QDate(2027, 1, 9), QTime(10, 0)); break;
        case 5: after.tenderValue = 2; break;
        default: break;
        }
        QCOMPARE(journalNeedsReload(before, after), reload);
    }

    void dateLines_data() {
        QTest::addColumn<std::optional<QDateTime>>("date");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("line");
        // An empty suffix must add no trailing separator, and a missing date gives "Not set"
        // instead of an empty part.
        QTest::newRow("not set, no suffix") << std::optional<QDateTime>() << ""
                                            << "Next follow-up · Not set";
        QTest::newRow("a local time") << std::optional(QDateTime(QDate(2027, 7, 4), QTime(8, 5))) << ""
                                      << "Next follow-up · 4 Jul 2027 · 08:05";
        // London is an hour ahead of UTC in July, so 23:30 on the 4th becomes 00:30 on the 5th:
        // the day has to be converted along with the time.
        QTest::newRow("a UTC time in summer")
            << std::optional(QDateTime(QDate(2027, 7, 4), QTime(23, 30), Qt::UTC)) << "on time"
            << "Next follow-up · 5 Jul 2027 · 00:30 · on time";
    }
    void dateLines() {
        QFETCH(std::optional<QDateTime>, date);
        QFETCH(QString, suffix);
        QFETCH(QString, line);
        QCOMPARE(submittedDateLine(QStringLiteral("Next follow-up"), date, suffix), line);
    }

    // The setUp number selects what is added to the common tender in the switch below; 0 adds
    // nothing and shows the texts for missing data.
    void recordRows_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("setUp");
        QTest::addColumn<QString>("subtitle");
        // A value of 1500000 is shortened to £1.5m. A missing margin or submission date is named
        // in the subtitle, not left out.
        QTest::newRow("no margin") << "tender_submitted" << 0
                                   << "£1.5m · Margin not recorded · Deadline 20 Jan 2027 · 12:00 · "
                                      "Actual submission date not recorded";
        QTest::newRow("margin to one place") << "tender_submitted" << 1
                                             << "£1.5m · 12.3% proposed margin · Deadline 20 Jan 2027 · 12:00 · "
                                                "Actual submission date not recorded";
        QTest::newRow("no address") << "project_information" << 0
                                    << "Review project address, client contacts and proposed dates";
        QTest::newRow("team of three") << "team" << 2 << "3 team members allocated";
        QTest::newRow("no team") << "team" << 0 << "Review estimator, PM, QS and mobile access";
        QTest::newRow("ISV not required") << "isv" << 3 << "Not required";
        // Both facts are set in case 4, the "na" mark and the completed visit, so this row fixes
        // which of them is looked at first.
        QTest::newRow("ISV completed wins over not required")
            << "isv" << 4 << "ISV captured and retained with this tender";
        QTest::newRow("ISV to review") << "isv" << 0 << "Review mobile-captured site visit records";
        QTest::newRow("programme not prepared") << "programme" << 0 << "Programme not yet prepared";
        QTest::newRow("labour model prepared")
            << "labour_model" << 5 << "Review the programme-linked labour model and branded output";
    }
    void recordRows() {
        QFETCH(QString, key);
        QFETCH(int, setUp);
        QFETCH(QString, subtitle);
        TenderRecord tender = submittedTender();
        switch (setUp) {
        // 12.345 is shown as 12.3%, so the subtitle rounds while the record keeps its full value.
        case 1: tender.tenderMargin = 12.345; break;
        case 2:
            // The flag and the count are set together, as a team that has been allocated and has
            // three members.
            tender.teamAllocated = true;
            tender.teamMemberCount = 3;
            break;
        case 3: tender.workflowExceptions.insert(QStringLiteral("step:isv:status"), QStringLiteral("na")); break;
        case 4:
            tender.workflowExceptions.insert(QStringLiteral("step:isv:status"), QStringLiteral("na"));
            tender.isvCompleted = true;
            break;
        case 5: tender.labourModelPrepared = true; break;
        default: break;
        }
        QCOMPARE(rowSubtitle(tender, key), subtitle);
        // The number of rows stays nine in each case: a site visit that is not required changes
        // its subtitle but keeps its row.
        QCOMPARE(submittedRecordRows(tender).size(), 9);
    }
};

PELLORIN_TEST_MAIN(TestSubmittedTenderRecords)
#include "test_submitted_tender_records.moc"
