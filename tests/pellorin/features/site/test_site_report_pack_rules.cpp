// The site app's report pack without widgets: the reporting period, the progress report gathered
// from the visit's records, the choices offered to the client, and the archive's names.

#include "features/site/domain/report_pack.h"
#include "model/records/domain/site_reports.h"
#include "model/projects/domain/variation_answer.h"
#include "site_record_fixtures.h"

#include <QCborArray>
#include <QTest>

#include <ctime>

#include "scoped_time_zone.h"
#include "test_registry.h"

namespace {
namespace packrulestest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;

// The visit most tests start from. Its default day is Wednesday 28 October 2026, which gives a
// period of 22 to 28 October, and its title supplies the Week 12 seen in names and sentences. The
// id is the same for every call, so records linked to one copy are linked to all of them.
ProjectActionItem weekVisit(const QString &raised = QStringLiteral("2026-10-28")) {
    return siteReportRecord(QStringLiteral("visit-1"), QStringLiteral("Week 12 - Progress meeting"), raised,
                            raised + QStringLiteral("T16:00:00Z"));
}

// Works on a copy and returns it. The tag built from the visit's id is what makes a record count
// as captured on that visit.
ProjectActionItem linkedTo(ProjectActionItem record, const ProjectActionItem &visit) {
    record.tags.append(siteReportTag(visit.id));
    return record;
}

// The score is not a field of the record but a journal entry of this type, and the pack has to
// find it there.
ProjectActionItem withScore(ProjectActionItem record, int score) {
    QCborMap meta;
    meta.insert(QStringLiteral("type"), QStringLiteral("health-safety-meta"));
    meta.insert(QStringLiteral("score"), score);
    record.clientJournal.append(meta);
    return record;
}

// The generation time is fixed to the day after the default visit. No photos and no selected keys
// are set, so tests that need them add them to the result.
FullProgressReportInputs inputsFor(const ProjectActionItem &visit, const QList<ProjectActionItem> &records) {
    FullProgressReportInputs inputs;
    inputs.records = records;
    inputs.project = siteNotesProject();
    inputs.visit = visit;
    inputs.generatedAt = QDateTime(QDate(2026, 10, 29), QTime(9, 0));
    return inputs;
}

QStringList packLineTitlesOf(const QList<reports::ProgressReportTextItem> &lines) {
    QStringList titles;
    for (const reports::ProgressReportTextItem &line : lines) {
        titles << line.title;
    }
    return titles;
}

// A null byte array leaves the entry without a PDF, while an empty but non-null one would still be
// stored as present.
ReportExportLogEntry logEntry(const QString &id, const QString &generated, const QByteArray &bytes) {
    ReportExportLogEntry entry;
    entry.id = id;
    entry.title = id;
    entry.generatedAt = at(generated);
    if (!bytes.isNull()) {
        entry.pdfBytes = bytes;
    }
    return entry;
}

class TestSiteReportPackRules : public QObject {
    Q_OBJECT

    std::optional<testing::ScopedTimeZone> m_zone;

private Q_SLOTS:
    // Both clock changes of 2026 fall in the weeks below.
    void initTestCase() { m_zone.emplace("Europe/London"); }
    void cleanupTestCase() { m_zone.reset(); }

    // The default period is the visit's day and the six days before it. The two later rows span 29
    // March and 25 October 2026, when London's clocks change, so those weeks last 167 and 169
    // hours. Subtracting a fixed number of hours would miss the right midnight.
    void defaultPeriod_data() {
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("ordinary Wednesday") << "2026-03-04" << QDate(2026, 2, 26) << QDate(2026, 3, 4);
        QTest::newRow("week the clocks go forward") << "2026-04-01" << QDate(2026, 3, 26) << QDate(2026, 4, 1);
        QTest::newRow("week the clocks go back") << "2026-10-28" << QDate(2026, 10, 22) << QDate(2026, 10, 28);
    }
    void defaultPeriod() {
        QFETCH(QString, raised);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const ReportPackPeriod period = reportPackPeriod(weekVisit(raised));
        QCOMPARE(period.start, start);
        QCOMPARE(period.end, end);
        // Both end dates belong to the period, hence the added one: 26 February to 4 March is six
        // days apart but seven days long.
        QCOMPARE(period.start.daysTo(period.end) + 1, qint64(7));
        QVERIFY(period.contains(Instant::fromDateTime(QDateTime(start, QTime(0, 0)))));
        // The last day counts to its final millisecond and the first from its midnight, both in
        // local time. One millisecond before the start and the midnight after the end are outside.
        QVERIFY(period.contains(Instant::fromDateTime(QDateTime(end, QTime(23, 59, 59, 999)))));
        QVERIFY(!period.contains(Instant::fromDateTime(QDateTime(start, QTime(0, 0)).addMSecs(-1))));
        QVERIFY(!period.contains(Instant::fromDateTime(QDateTime(end.addDays(1), QTime(0, 0)))));
        // A record without a time is never inside a period.
        QVERIFY(!period.contains(std::nullopt));
    }

    // Dates that are given replace the default on both sides and are not cut to seven days: this
    // period is fifteen days long and ends before the visit.
    void givenDatesWin() {
        const ReportPackPeriod period = reportPackPeriod(weekVisit(), QDate(2026, 10, 1), QDate(2026, 10, 15));
        QCOMPARE(period.start, QDate(2026, 10, 1));
        QCOMPARE(period.end, QDate(2026, 10, 15));
    }

    // Which records become RFI, action and early warning lines.
    void recordLines_data() {
        QTest::addColumn<ProjectActionItem>("record");
        QTest::addColumn<bool>("rfi");
        QTest::addColumn<bool>("action");
        QTest::addColumn<bool>("earlyWarning");

        // Raised well before the period of 22 to 28 October and already closed, so its update on
        // 27 October is what brings it in.
        ProjectActionItem closedInside = siteRecord("closed-inside", "RFI", "2026-09-01");
        closedInside.reference = QStringLiteral("RFI-001"); // a blank one would also make it an action
        closedInside.status = QStringLiteral("Closed");
        closedInside.updatedAt = at("2026-10-27T12:00:00Z");
        // The title is changed along with the id because the test recognises lines by title. Both
        // of its later dates lie before 22 October, so nothing keeps this closed record in the
        // report.
        ProjectActionItem closedBefore = closedInside;
        closedBefore.id = closedBefore.title = QStringLiteral("closed-before");
        closedBefore.updatedAt = at("2026-10-21T12:00:00Z");
        closedBefore.clientRespondedAt = at("2026-10-20T12:00:00Z");
        ProjectActionItem answeredInside = closedBefore;
        // Half past midnight in London on 22 October is still 21 October in UTC. The record
        // counts, so the day is judged in local time. Its update time stays outside, which leaves
        // the client's answer as the reason.
        answeredInside.clientRespondedAt = at("2026-10-22T00:30:00+01:00");
        // Neither its category nor a reference names a type. An open record with a blank reference
        // is listed as an action.
        ProjectActionItem blankReferenceNote = siteRecord("note", "Site note", "2026-09-01");
        // The tag adds an early warning line without taking the action line away, so one record
        // may appear in two lists.
        ProjectActionItem potentialEvent =
            tagged(siteRecord("pce", "Action", "2026-09-01"), {QStringLiteral("potential-contract-event")});
        potentialEvent.reference = QStringLiteral("ACT-004");
        // The category says nothing about RFIs here; the reference alone decides. The next record
        // does the same for EW.
        ProjectActionItem rfiByReference = siteRecord("rfi-ref", "Query", "2026-09-01");
        rfiByReference.reference = QStringLiteral("RFI-002");
        ProjectActionItem earlyWarningReference = siteRecord("ew", "Notice", "2026-09-01");
        earlyWarningReference.reference = QStringLiteral("EW-001");

        QTest::newRow("closed RFI updated in the period") << closedInside << true << false << false;
        QTest::newRow("closed RFI updated and answered before") << closedBefore << false << false << false;
        QTest::newRow("closed RFI answered on the first day") << answeredInside << true << false << false;
        QTest::newRow("open site note with a blank reference") << blankReferenceNote << false << true << false;
        QTest::newRow("potential contract event tag on an action") << potentialEvent << false << true << true;
        QTest::newRow("reference starting RFI") << rfiByReference << true << false << false;
        QTest::newRow("reference starting EW") << earlyWarningReference << false << false << true;
    }
    void recordLines() {
        QFETCH(ProjectActionItem, record);
        QFETCH(bool, rfi);
        QFETCH(bool, action);
        QFETCH(bool, earlyWarning);
        // The record is alone in the pack, so no other record can influence which of the three
        // lists it lands in.
        const reports::ProgressReportPack pack = fullProgressReportPack(inputsFor(weekVisit(), {record}));
        QCOMPARE(packLineTitlesOf(pack.rfiItems).contains(record.title), rfi);
        QCOMPARE(packLineTitlesOf(pack.actionItems).contains(record.title), action);
        QCOMPARE(packLineTitlesOf(pack.earlyWarningItems).contains(record.title), earlyWarning);
    }

    void lineTexts() {
        ProjectActionItem record = siteRecord("r", "RFI", "2026-10-26");
        // After trimming, the owner's name equals the company, and the expected owner is a single
        // Ann, not the same word twice.
        record.ownerName = QStringLiteral(" Ann ");
        record.ownerCompany = QStringLiteral("Ann");
        record.details = QStringLiteral("Door sizes");
        record.evidenceNote = QStringLiteral("Photo 3");
        record.clientStatus = QStringLiteral("Answered");
        record.clientComment = QStringLiteral("Use 926 wide");
        record.clientResponder = QStringLiteral("Jo Client");
        record.linkedProgrammeActivity = QStringLiteral("Doors");
        record.delayDaysClaimed = 1;
        record.riskAllocation = QStringLiteral("Client");
        QCOMPARE(progressRecordOwner(record), QStringLiteral("Ann"));
        // The order is fixed: details, evidence, the client's response with its status, then the
        // responder, one per line.
        QCOMPARE(progressRecordNotes(record).value_or(QString()),
                 QStringLiteral("Door sizes\nEvidence: Photo 3\nClient response (Answered): Use 926 wide\n"
                                "Responded by Jo Client"));
        const reports::ProgressReportTextItem line = progressTextItemFromRecord(record);
        // The record has no reference of its own, so the line gets the general one.
        QCOMPARE(line.reference, QStringLiteral("ACT"));
        // One day is written in the singular, and the three parts keep this order.
        QCOMPARE(line.programmeRisk.value_or(QString()),
                 QStringLiteral("Linked activity: Doors. 1 delay day noted. Risk: Client"));
        record.details.reset();
        // An evidence note of spaces counts as none.
        record.evidenceNote = QStringLiteral("  ");
        record.clientComment.reset();
        record.clientResponder.reset();
        // The client status is still Answered here, but a status without a comment produces no
        // line, so the notes are absent and not an empty text.
        QVERIFY(!progressRecordNotes(record));
    }

    void healthSafetyScore_data() {
        QTest::addColumn<QList<int>>("scores"); // -1: a check without a score
        QTest::addColumn<QString>("text");      // empty: none
        QTest::newRow("one score") << QList<int>{75} << "75%";
        // The mean of 80 and 91 is 85.5, shown as 86. The word average appears once at least two
        // checks have a score.
        QTest::newRow("mean of two, rounded") << QList<int>{80, 91} << "86% average";
        // The mean is 80.5. Rounding a half to the nearest even number would give 80, so this row
        // fixes the direction as upwards.
        QTest::newRow("half rounds up") << QList<int>{80, 81} << "81% average";
        // A check without a score is left out of the mean; counted as zero it would give 30. One
        // score is left, so there is no average.
        QTest::newRow("one scored among unscored") << QList<int>{-1, 60} << "60%";
        QTest::newRow("none scored") << QList<int>{-1} << "";
    }
    void healthSafetyScore() {
        QFETCH(QList<int>, scores);
        QFETCH(QString, text);
        const ProjectActionItem visit = weekVisit();
        QList<ProjectActionItem> records;
        for (int i = 0; i < scores.size(); ++i) {
            ProjectActionItem check = linkedTo(siteRecord(QStringLiteral("hs-%1").arg(i), "H&S", "2026-10-27"), visit);
            // A negative number in the table means that no score entry is added at all, not that a
            // negative score is stored.
            records.append(scores[i] < 0 ? check : withScore(check, scores[i]));
        }
        const reports::ProgressReportPack pack = fullProgressReportPack(inputsFor(visit, records));
        QCOMPARE(pack.healthSafetyScore.value_or(QString()), text);
        // Unscored checks are missing from the score but still have their entry in the report.
        QCOMPARE(pack.healthSafetyEntries.size(), scores.size());
        // The last row ends with an unscored check, which has no score text to look for.
        if (scores.last() >= 0) {
            QVERIFY(pack.healthSafetyEntries.last().text.endsWith(QStringLiteral(" - Score: %1%").arg(scores.last())));
        }
    }

    void photosThatDoNotDecodeAreDropped() {
        const ProjectActionItem visit = weekVisit();
        const ProjectActionItem photo = siteRecord("ph", "Photo evidence", "2026-10-28");
        FullProgressReportInputs inputs = inputsFor(visit, {});
        // One usable data URL, one storage address that holds no image bytes, and one text that is
        // not base64. The last two are dropped one by one and do not spoil the whole log.
        inputs.photos = {{photo, QStringLiteral("data:image/jpeg;base64,/9j/4AAQ"), 1},
                         {photo, QStringLiteral("storage://project-media/p-1/a.jpg"), 2},
                         {photo, QStringLiteral("not base64 at all!"), 3}};
        const reports::ProgressReportPack pack = fullProgressReportPack(inputs);
        QCOMPARE(pack.progressPhotos.size(), 1);
        // The bytes are those behind the data URL's prefix; the prefix itself must not be decoded
        // with them.
        QCOMPARE(pack.progressPhotos.first().bytes.value_or(QByteArray()), QByteArray::fromBase64("/9j/4AAQ"));
        QVERIFY(pack.includePhotos);
    }

    void summarySentences_data() {
        QTest::addColumn<QList<ProjectActionItem>>("records");
        QTest::addColumn<QString>("visitTitle");
        QTest::addColumn<QStringList>("sentences");
        const ProjectActionItem visit = weekVisit();
        // This note counts twice: as a site record because it is linked to the visit, and as an
        // open action because its reference is blank.
        const ProjectActionItem note = linkedTo(siteRecord("n1", "Site note", "2026-10-28"), visit);
        // Closed and not linked to the visit, so it adds neither a site record nor an open item
        // even though its update falls in the period.
        ProjectActionItem closedAction = siteRecord("a-done", "Action", "2026-10-27");
        closedAction.status = QStringLiteral("Closed");
        closedAction.updatedAt = at("2026-10-27T10:00:00Z");
        ProjectActionItem variation = siteRecord("v1", "Variation", "2026-10-27");
        // The reference keeps the variation from being counted among the open actions, as a blank
        // one would. The early warning below has one for the same reason.
        variation.reference = QStringLiteral("VAR-001");
        ProjectActionItem warning = siteRecord("ew1", "Early warning", "2026-10-27");
        warning.reference = QStringLiteral("EW-001");
        QTest::newRow("one note, week title")
            << QList<ProjectActionItem>{note} << "Week 12 - Progress meeting"
            << QStringList{"The programme position is 0% actual against 0% planned.",
                           "1 site record and 0 progress photos were captured for Week 12.",
                           "1 open RFI/action item remains for review."};
        // Without a week in the title the sentence speaks of the reporting period instead. The
        // sentences on variations and potential events are left out when there are none, while the
        // first three are always expected here.
        QTest::newRow("nothing open, no week")
            << QList<ProjectActionItem>{closedAction} << "Progress meeting"
            << QStringList{"The programme position is 0% actual against 0% planned.",
                           "0 site records and 0 progress photos were captured for this reporting period.",
                           "No open RFIs or actions are recorded for client review."};
        QTest::newRow("variation and potential event")
            << QList<ProjectActionItem>{variation, warning} << "Week 12"
            << QStringList{"The programme position is 0% actual against 0% planned.",
                           "0 site records and 0 progress photos were captured for Week 12.",
                           "No open RFIs or actions are recorded for client review.",
                           "1 outstanding variation is listed for review. Refer to the separate Financial Statement "
                           "for values and approval.",
                           "1 potential event is currently recorded."};
        QTest::newRow("plurals") << QList<ProjectActionItem>{
                                        note,
                                        linkedTo(siteRecord("n2", "Site note", "2026-10-28"), visit),
                                        variation,
                                        [&] {
                                            ProjectActionItem second = variation;
                                            // The copy needs its own id to stand for a second
                                            // record.
                                            second.id = QStringLiteral("v2");
                                            return second;
                                        }(),
                                        warning,
                                        [&] {
                                            ProjectActionItem second = warning;
                                            // As with the variation, a new id turns the copy into
                                            // a second record, so the plural of the last sentence
                                            // is reached.
                                            second.id = QStringLiteral("ew2");
                                            return second;
                                        }()}
                                 << "Week 12"
                                 << QStringList{"The programme position is 0% actual against 0% planned.",
                                                "2 site records and 0 progress photos were captured for Week 12.",
                                                "2 open RFI/action items remain for review.",
                                                "2 outstanding variations are listed for review. Refer to the "
                                                "separate Financial Statement for values and approval.",
                                                "2 potential events are currently recorded."};
    }
    void summarySentences() {
        QFETCH(QList<ProjectActionItem>, records);
        QFETCH(QString, visitTitle);
        QFETCH(QStringList, sentences);
        ProjectActionItem visit = weekVisit();
        // Changing the title after the records were linked does no harm, because the link rests on
        // the visit's id.
        visit.title = visitTitle;
        // The expected sentences are joined by single spaces and compared whole, so an extra
        // sentence or a different order fails too.
        QCOMPARE(fullProgressReportPack(inputsFor(visit, records)).summary, sentences.join(QLatin1Char(' ')));
    }

    // The stored answers: exact words whatever their case and surrounding spaces; any other text,
    // one that merely holds an answer's word included, is pending.
    void storedVariationAnswers_data() {
        // Two readings of the same text are compared. The answer is strict and takes whole
        // phrases; the shown status is looser and also goes by words within the text. The last
        // rows before the empty one are where they differ.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("approved") << "Approved" << int(VariationAnswer::approved) << "Approved";
        QTest::newRow("accepted") << "accepted" << int(VariationAnswer::approved) << "Approved";
        QTest::newRow("signed off") << " Signed Off " << int(VariationAnswer::approved) << "Approved";
        QTest::newRow("rejected") << "REJECTED" << int(VariationAnswer::rejected) << "Rejected";
        QTest::newRow("not required") << "Not required" << int(VariationAnswer::notRequired) << "Not required";
        QTest::newRow("breakdown") << "breakdown requested" << int(VariationAnswer::breakdownRequested)
                                   << "Breakdown requested";
        QTest::newRow("pending") << "Pending" << int(VariationAnswer::pending) << "Pending";
        // Pending as an answer, since the text is more than the exact word, yet shown as rejected.
        QTest::newRow("holds a word") << "Rejected by client" << int(VariationAnswer::pending) << "Rejected";
        // The text contains approved, but it must never be shown as an approval: the refusal has
        // to be recognised before the approving word.
        QTest::newRow("not approved is a refusal") << "Not approved" << int(VariationAnswer::pending) << "Rejected";
        QTest::newRow("approval with more words") << "Approved on site" << int(VariationAnswer::pending) << "Approved";
        QTest::newRow("empty") << "" << int(VariationAnswer::pending) << "Pending";
    }
    void storedVariationAnswers() {
        QFETCH(QString, stored);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        // Read from the same text independently, so a loose display status cannot be taken as
        // proof of a strict answer.
        QCOMPARE(int(parseVariationAnswer(stored)), answer);
        QCOMPARE(normalisedVariationStatus(stored), shown);
    }

    // The sign of the cost decides the side: 1200 is submitted as an addition, -300 as an omission
    // of 300, stored without its sign. The approved pair repeats the submitted one when the client
    // approved and is zero otherwise.
    void variationLines_data() {
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<int>("approval");
        QTest::addColumn<QList<double>>("values"); // submitted add, omit, approved add, omit
        QTest::newRow("approved addition")
            << 1200.0 << "Approved" << int(VariationApprovalStatus::approved) << QList<double>{1200, 0, 1200, 0};
        QTest::newRow("approved omission")
            << -300.0 << "Signed off" << int(VariationApprovalStatus::approved) << QList<double>{0, 300, 0, 300};
        QTest::newRow("pending omission")
            << -300.0 << "Pending" << int(VariationApprovalStatus::pending) << QList<double>{0, 300, 0, 0};
        // The word approved is part of this refusal, so a plain search for it would approve 450
        // that the client turned down.
        QTest::newRow("a refusal that holds an approving word")
            << 450.0 << "Disapproved" << int(VariationApprovalStatus::rejected) << QList<double>{450, 0, 0, 0};
        // A status of spaces counts as missing, and the record's own status, set to Rejected in
        // the test below, is used in its place.
        QTest::newRow("blank client status reads the record's")
            << 50.0 << " " << int(VariationApprovalStatus::rejected) << QList<double>{50, 0, 0, 0};
    }
    void variationLines() {
        QFETCH(double, cost);
        QFETCH(QString, clientStatus);
        QFETCH(int, approval);
        QFETCH(QList<double>, values);
        ProjectActionItem record = siteRecord("v", "Variation", "2026-10-27");
        // The cost impact is held as a CBOR value and not as a plain number, so it is wrapped
        // here.
        record.costImpact = QCborValue(cost);
        record.clientStatus = clientStatus;
        // The same in every row, so the approved and pending rows also show that a filled client
        // status goes before the record's own.
        record.status = QStringLiteral("Rejected");
        record.clientRespondedAt = at("2026-10-27T10:00:00Z");
        const VariationLog line = progressVariation(siteNotesProject(), record);
        QCOMPARE(int(line.approvalStatus), approval);
        QCOMPARE((QList<double>{line.submittedAddValue, line.submittedOmitValue, line.approvedAddValue,
                                line.approvedOmitValue}),
                 values);
        QCOMPARE(line.approvalMethod.value_or(QString()), QStringLiteral("Mobile review"));
    }

    void variationsOfThePeriodOrOpen() {
        // Closed and raised before the period, so neither condition lets it in.
        ProjectActionItem closedOld = siteRecord("old", "Variation", "2026-09-01");
        closedOld.status = QStringLiteral("Closed");
        ProjectActionItem closedNew = closedOld;
        closedNew.id = closedNew.title = QStringLiteral("new");
        // Still closed, but raised on 23 October and so within the period of 22 to 28 October.
        closedNew.raisedAt = at("2026-10-23");
        // Raised months earlier but still open, which is enough on its own.
        ProjectActionItem open = siteRecord("open", "Variation", "2026-01-01");
        const reports::ProgressReportPack pack =
            fullProgressReportPack(inputsFor(weekVisit(), {closedOld, closedNew, open}));
        QStringList titles;
        for (const VariationLog &line : pack.variations) {
            titles << line.title;
        }
        // The kept variations stay in the order of the records.
        QCOMPARE(titles, (QStringList{"new", "open"}));
    }

    void packFields() {
        ProjectActionItem visit = weekVisit();
        // With nobody recorded as having raised the visit, the report still names someone as its
        // preparer.
        visit.raisedBy.reset();
        // A present but empty company is kept as it is. An absent one would be another case, so
        // the two must not be merged.
        visit.ownerCompany = QString();
        visit.details = QStringLiteral("Frame complete");
        FullProgressReportInputs inputs = inputsFor(visit, {});
        // The keys are out of order on purpose: the supporting reports come out with the programme
        // first. The progress report does not list itself, and snag-a gives no line either.
        inputs.selectedKeys = {"photo-log", "progress", "programme", "snag-a"};
        const reports::ProgressReportPack pack = fullProgressReportPack(inputs);
        QCOMPARE(pack.reportReference, QStringLiteral("PR - 28/10/2026"));
        QCOMPARE(pack.preparedBy, QStringLiteral("Pat Manager"));
        QCOMPARE(pack.clientName, QString()); // present but empty stays
        QCOMPARE(pack.siteVisitDates.value_or(QString()), QStringLiteral("28/10/2026"));
        QCOMPARE(pack.additionalProjectNotes.value_or(QString()), QStringLiteral("Frame complete"));
        QStringList references;
        for (const reports::ProgressReportSupportingReport &report : pack.supportingReports) {
            references << report.reference;
        }
        // The references use a two-digit year, unlike the report's own reference above.
        QCOMPARE(references, (QStringList{"Programme - 28/10/26", "Photo Log - 28/10/26"}));
        // The selected programme is listed as a supporting report; selecting it does not switch on
        // the programme inside the progress report.
        QVERIFY(!pack.includeProgramme);
        QVERIFY(!pack.includeWeather);

        visit.category = QString::fromUtf8(progressDraftCategory);
        // A draft of this category is not a visit that took place, so its date is not given as a
        // site visit.
        QVERIFY(!fullProgressReportPack(inputsFor(visit, {})).siteVisitDates);
    }

    void savedProgrammeRows() {
        // Builds a snapshot entry with one usable row, one row whose name is a number and one item
        // that is not a row at all. Two of the three must be skipped without losing the first.
        const auto snapshot = [](const QString &name) {
            QCborMap row;
            // A numeric id must not make the row unreadable, although the name has to be text.
            row.insert(QStringLiteral("id"), 7); // planner ids are numbers; no project id is kept
            row.insert(QStringLiteral("task_name"), name);
            row.insert(QStringLiteral("progress_percentage"), 30);
            QCborMap bad;
            bad.insert(QStringLiteral("task_name"), 12); // not text: left out
            QCborMap entry;
            entry.insert(QStringLiteral("type"), QStringLiteral("programme_snapshot"));
            entry.insert(QStringLiteral("created_at"), QStringLiteral("2026-10-28T08:00:00Z"));
            entry.insert(QStringLiteral("tasks"), QCborArray{row, bad, QStringLiteral("not a row")});
            return entry;
        };
        ProjectActionItem visit = weekVisit();
        // A visit without any snapshot gives no rows, which is what disables the programme option.
        QVERIFY(savedProgrammeRowsOfVisit(siteNotesProject(), visit, {visit}).isEmpty());
        // Both tags are set: one marks the record as a programme update, the other ties it to this
        // visit.
        ProjectActionItem update = tagged(siteRecord("upd", "Programme update", "2026-10-28"),
                                          {QStringLiteral("programme-update"), siteReportTag(visit.id)});
        update.clientJournal.append(snapshot(QStringLiteral("From update")));
        QList<ProgrammeTask> rows = savedProgrammeRowsOfVisit(siteNotesProject(), visit, {visit, update});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().taskName, QStringLiteral("From update"));
        // The stored row has no project id, so it is filled in from the project that was passed.
        QCOMPARE(rows.first().projectId, QStringLiteral("p-1"));
        // From here on both records hold a snapshot with the same creation time. The visit's own
        // is used and the update's is ignored; the rows are not joined.
        visit.clientJournal.append(snapshot(QStringLiteral("Own")));
        rows = savedProgrammeRowsOfVisit(siteNotesProject(), visit, {visit, update});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().taskName, QStringLiteral("Own"));
    }

    // ---- options ----

    void updateWindow() {
        // The previous report sets the lower edge of the window, at 15:30 UTC on 21 October.
        const ProjectActionItem earlier =
            siteReportRecord("earlier", "Week 11", "2026-10-21T15:30:00Z", "2026-10-21T15:30:00Z");
        const ProjectActionItem visit = weekVisit();
        const QList<ReportExportLogEntry> log{
            logEntry("at-previous", "2026-10-21T15:30:00Z", "%PDF-a"),
            logEntry("just-after", "2026-10-21T15:30:00.001Z", "%PDF-b"),
            logEntry("no-bytes", "2026-10-25T10:00:00Z", QByteArray()),
            logEntry("end-of-day", "2026-10-28T23:59:59.999Z", "%PDF-c"),
            logEntry("next-day", "2026-10-29T00:00:00Z", "%PDF-d"),
        };
        // Runs the same log through the window worked out from the given records, so the two calls
        // below differ in nothing but the earlier report.
        const auto offeredIds = [&](const QList<ProjectActionItem> &records) {
            QStringList ids;
            for (const ReportExportLogEntry &entry : offeredDesktopPdfs(log, reportPackUpdateWindow(records, visit))) {
                ids << entry.id;
            }
            return ids;
        };
        // 23:59:59.999 UTC is still 28 October in London after the clocks went back.
        QCOMPARE(offeredIds({earlier, visit}), (QStringList{"just-after", "end-of-day"}));
        // With no earlier report the lower edge falls away. The entry of 21 October is offered
        // although the visit's seven-day period starts on the 22nd, so the window is not that
        // period.
        QCOMPARE(offeredIds({visit}), (QStringList{"at-previous", "just-after", "end-of-day"}));
    }

    void optionTexts() {
        const ProjectActionItem visit = weekVisit();
        // No programme rows and one photo: the first choice is disabled but still listed, so that
        // its subtitle can say why.
        const QList<ReportPackOptionInfo> fixed = fixedReportPackOptions(siteNotesProject(), visit, false, 1);
        QCOMPARE(fixed.size(), 4);
        QCOMPARE(fixed[0].subtitle, QStringLiteral("No saved programme snapshot for this visit"));
        QVERIFY(!fixed[0].enabled);
        QCOMPARE(fixed[2].subtitle, QStringLiteral("Live log of 1 linked photo"));
        // The date in a file name is written with hyphens, since slashes would separate
        // directories.
        QCOMPARE(fixed[3].fileName, QStringLiteral("Mill Lane - Progress Report - Week 12 - 28-10-2026.pdf"));
        // The group has its own day, 27 October, which goes into the title and the file name,
        // while the week still comes from the visit of the 28th.
        const ReportPackOptionInfo diary =
            captureGroupReportPackOption(siteNotesProject(), visit, "diary-", "2026-10-27 Daily Diary", "Daily Diary",
                                         QDate(2026, 10, 27), "Live Daily Site Diary PDF");
        // The key is the prefix followed by the group's name in lower case with hyphens for
        // spaces.
        QCOMPARE(diary.key, QStringLiteral("diary-2026-10-27-daily-diary"));
        QCOMPARE(diary.title, QStringLiteral("Daily Diary - 27.10.26"));
        QCOMPARE(diary.fileName, QStringLiteral("Mill Lane - Daily Diary - Week 12 - 27-10-2026.pdf"));
        const ReportPackOptionInfo desktop = savedDesktopReportPackOption(
            siteNotesProject(), visit, logEntry("pdf-1761", "2026-10-27T14:05:00Z", "%PDF"));
        QCOMPARE(desktop.key, QStringLiteral("desktop-pdf-1761"));
        // The time is shown as 14:05, the same as in UTC, because London is back on winter time by
        // 27 October.
        QCOMPARE(desktop.subtitle, QStringLiteral("Saved desktop PDF \u2022 27 Oct 2026 14:05"));
        QVERIFY(desktop.savedDesktopPdf);
    }

    // The programme is preselected when there are rows to print and the photo log when there are
    // photos. A progress report draft leaves out the site notes.
    void defaultSelection_data() {
        QTest::addColumn<bool>("programmeRows");
        QTest::addColumn<int>("photos");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("selection");
        QTest::newRow("everything") << true << 2 << "Site meeting report"
                                    << QStringList{"programme", "site-notes", "photo-log", "progress"};
        QTest::newRow("no snapshot, no photos")
            << false << 0 << "Site meeting report" << QStringList{"site-notes", "progress"};
        QTest::newRow("progress report draft")
            << true << 0 << "Progress report draft" << QStringList{"programme", "progress"};
    }
    void defaultSelection() {
        QFETCH(bool, programmeRows);
        QFETCH(int, photos);
        QFETCH(QString, category);
        QFETCH(QStringList, selection);
        ProjectActionItem visit = weekVisit();
        visit.category = category;
        // Whether there are photos is passed twice, as a count for the options and as a flag for
        // the selection, and the two must agree.
        QCOMPARE(defaultReportPackSelection(fixedReportPackOptions(siteNotesProject(), visit, programmeRows, photos),
                                            visit, photos > 0),
                 selection);
    }

    // Sharing needs three things: nothing in progress, at least one report chosen, and a preview
    // if the progress report is among them.
    void sharingEnabled_data() {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<bool>("previewed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("progress previewed") << false << QStringList{"progress", "site-notes"} << true << true;
        QTest::newRow("progress not previewed (a tick dropped it)")
            << false << QStringList{"progress"} << false << false;
        QTest::newRow("without progress no preview needed") << false << QStringList{"site-notes"} << false << true;
        // A preview made earlier does not help when nothing is left to share.
        QTest::newRow("empty selection") << false << QStringList{} << true << false;
        // The same selection is allowed a few rows above, so being busy is the reason for the
        // refusal.
        QTest::newRow("busy") << true << QStringList{"site-notes"} << false << false;
    }
    void sharingEnabled() {
        QFETCH(bool, busy);
        QFETCH(QStringList, selection);
        QFETCH(bool, previewed);
        QFETCH(bool, enabled);
        QCOMPARE(reportPackSharingEnabled(busy, selection, previewed), enabled);
    }

    // The date is cut off together with the dash before it, because the card shows it elsewhere or
    // not at all; the rest of the title must stay untouched.
    void visitCardTitles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hyphen and date") << "Week 7 - Site visit - 03/03/2027"
                                         << "Week 7 - Site visit";
        // Takes an en dash as well as a hyphen, single-digit days and months, a two-digit year and
        // spaces behind the date.
        QTest::newRow("en dash, short year, spaces") << "Walkround \u2013 4/3/26  "
                                                     << "Walkround";
        // A date is removed at the very end of the title alone; here text follows it.
        QTest::newRow("date not at the end") << "Visit - 4/3/2026 am"
                                             << "Visit - 4/3/2026 am";
        // Cutting would leave an empty title, so the whole text is returned as it was, its leading
        // space included.
        QTest::newRow("nothing else left") << " - 4/3/2026"
                                           << " - 4/3/2026";
    }
    void visitCardTitles() {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QCOMPARE(visitCardTitle(title), shown);
    }

    // ---- sharing ----

    void zipEntryNames_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("distinct") << QStringList{"a.pdf", "b.pdf"} << QStringList{"a.pdf", "b.pdf"};
        QTest::newRow("repeats") << QStringList{"Diary.pdf", "Diary.pdf", "Diary.pdf"}
                                 << QStringList{"Diary.pdf", "Diary (2).pdf", "Diary (3).pdf"};
        // The number has to be checked against the names already in use: the repeated A.pdf would
        // become A (2).pdf, which is taken by a real file, so it moves on to 3.
        QTest::newRow("a repeat that meets a real name")
            << QStringList{"A.pdf", "A (2).pdf", "A.pdf"} << QStringList{"A.pdf", "A (2).pdf", "A (3).pdf"};
        // Names that differ in case alone count as equal, since they would overwrite each other
        // where file names ignore case. The entry keeps its own spelling. Without an extension the
        // number goes at the end.
        QTest::newRow("letter case and no extension") << QStringList{"x.PDF", "X.pdf", "notes", "notes"}
                                                      << QStringList{"x.PDF", "X (2).pdf", "notes", "notes (2)"};
    }
    void zipEntryNames() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, entries);
        QCOMPARE(reportPackZipEntryNames(files), entries);
    }

    void sharingTexts() {
        ProjectActionItem visit = weekVisit();
        QCOMPARE(reportPackZipShareText(visit, 1),
                 QStringLiteral("Week 12 - Progress meeting report pack containing 1 PDF."));
        QCOMPARE(reportPackZipShareText(visit, 3),
                 QStringLiteral("Week 12 - Progress meeting report pack containing 3 PDFs."));
        QCOMPARE(reportPackWeekLabel(visit), QStringLiteral("Week 12"));
        QCOMPARE(reportPackExportReference(visit), QStringLiteral("Week 12 - 28/10/2026"));
        // With no week in the title the label falls back to the title itself, and the reference
        // keeps just the date.
        visit.title = QStringLiteral("Handover walk");
        QCOMPARE(reportPackWeekLabel(visit), QStringLiteral("Handover walk"));
        QCOMPARE(reportPackExportReference(visit), QStringLiteral("28/10/2026"));
        // The base address ends in a slash, which must not be doubled in the path. A bare plus
        // sign in a query is often read as a space, so the token's plus must be encoded to arrive
        // unchanged, and its slash is encoded too.
        QCOMPARE(clientReportPackLink(QUrl("http://127.0.0.1:24321/"), "a+b/c").toString(QUrl::FullyEncoded),
                 QStringLiteral("http://127.0.0.1:24321/functions/v1/client-report-pack?token=a%2Bb%2Fc"));
    }
};

} // namespace packrulestest

using packrulestest::TestSiteReportPackRules;

} // namespace

// The rules take plain values and return plain values, so this test needs no GUI application.
PELLORIN_TEST_GUILESS_MAIN(TestSiteReportPackRules)
#include "test_site_report_pack_rules.moc"
