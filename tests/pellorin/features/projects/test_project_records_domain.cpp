// The defects workflow document, contract settings, variations with their resource estimates, and
// site visit and progress rows: their tolerant and strict readers and what they write.

#include "core/errors/app_error.h"
#include "model/projects/domain/contract_settings.h"
#include "model/projects/domain/defects_workflow.h"
#include "model/projects/domain/project_status.h"
#include "model/projects/domain/site_records.h"
#include "model/projects/domain/variations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include "test_registry.h"

using namespace pellorin;

// QTest keeps data columns as QVariant, so these types are declared to the meta-type system before
// addColumn and QFETCH use them. The macro specialises a template of Qt's own, which is why it
// stands outside the anonymous namespace.
Q_DECLARE_METATYPE(DefectsWorkflowStage)
Q_DECLARE_METATYPE(VariationApprovalStatus)
Q_DECLARE_METATYPE(VariationResourceType)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Builds a stored document whose file name and path follow from its type: "handover" gives
// handover.pdf and p1/handover.pdf. Without a certificate date the key is still present and holds
// null, so the readers also meet an explicit null.
QJsonObject evidence(const char *type, const char *uploadedAt, QJsonValue certificateDate = QJsonValue()) {
    return QJsonObject{{"type", type},
                       {"fileName", QStringLiteral("%1.pdf").arg(QLatin1String(type))},
                       {"storagePath", QStringLiteral("p1/%1.pdf").arg(QLatin1String(type))},
                       {"uploadedAt", uploadedAt},
                       {"certificateDate", certificateDate}};
}

// Turns an object into the text form that defectsWorkflowStateFromJson takes.
QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The base row holds the few columns these tests need for a readable variation. A column in
// `extra` replaces the base one of the same name, so {"workspace_id", 7} puts a number where "w1"
// was.
QJsonObject variationRow(QJsonObject extra = {}) {
    QJsonObject row{{"id", "v1"}, {"workspace_id", "w1"}, {"project_id", "p1"}, {"title", "Extra socket"}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
        row.insert(it.key(), it.value());
    }
    return row;
}

// Every test hands JSON or rows straight to the domain types, with no container, backend or event
// loop. The readers differ on purpose in how much they forgive, and the tests pin that down for
// each: some drop or default what they cannot read, others throw.
class TestProjectRecordsDomain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defectsStageReading_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<DefectsWorkflowStage>("stage");
        // One value covers three allowances: surrounding spaces, mixed case and the older word for
        // a scheduled meeting.
        QTest::newRow("older wording, any case") << " Meeting_Arranged " << DefectsWorkflowStage::meetingScheduled;
        QTest::newRow("scheduled") << "meeting_scheduled" << DefectsWorkflowStage::meetingScheduled;
        QTest::newRow("snagging") << "SNAGGING_ARRANGED" << DefectsWorkflowStage::snaggingArranged;
        QTest::newRow("completed") << "completed" << DefectsWorkflowStage::completed;
        // A word that is not known falls back to the first step and does not fail the reading.
        QTest::newRow("unknown") << "closed" << DefectsWorkflowStage::arrangeMeeting;
    }
    void defectsStageReading() {
        QFETCH(QString, stored);
        QFETCH(DefectsWorkflowStage, stage);
        QCOMPARE(defectsworkflow::stageFromStorage(stored), stage);
    }

    void defectsDocumentsDropOneByOneAndLegacyEvidenceReads() {
        QJsonObject noPath = evidence("handover", "2026-03-01T10:00:00Z");
        noPath.remove("storagePath");
        // Five entries, of which two survive. The one without a path, the one whose upload date
        // cannot be read and the plain string are dropped one by one; the first and the last stay.
        const QJsonArray documents{evidence("practical_completion", "2026-03-01T10:00:00Z", "2026-02-27T00:00:00.000"),
                                   noPath, evidence("handover", "no date"), "not a document",
                                   evidence("mystery", "2026-03-02T09:00:00Z")};
        const DefectsWorkflowState state = DefectsWorkflowState::fromJson(
            {{"stage", "completed"}, {"handoverDocuments", documents}, {"scheduledDate", "nonsense"}});
        QCOMPARE(state.handoverDocuments.size(), 2);
        // The stored text has a time but no zone, and must be read as that calendar day.
        QCOMPARE(state.handoverDocuments[0].certificateDate, QDate(2026, 2, 27));
        // An unknown type does not cost the document its place: "mystery" is kept as `other`.
        QCOMPARE(state.handoverDocuments[1].type, CompletionEvidenceType::other);
        // An unreadable meeting date is left empty, and the rest of the state is still read.
        QVERIFY(!state.scheduledDate);

        // The older form holds a single object under completionEvidence, which becomes a list of
        // one. Its upload date has no time, and that is accepted too.
        const DefectsWorkflowState legacy = defectsWorkflowStateFromJson(
            compact({{"stage", "completed"}, {"completionEvidence", evidence("taking_over", "2026-03-01")}}));
        QCOMPARE(legacy.handoverDocuments.size(), 1);
        QCOMPARE(legacy.handoverDocuments.first().type, CompletionEvidenceType::takingOver);
        // A completed stage with no document in either form gives an empty list; none is made up
        // for it.
        QVERIFY(defectsWorkflowStateFromJson(compact({{"stage", "completed"}})).handoverDocuments.isEmpty());
        // A list wins over the older single document, even when the list is empty.
        QVERIFY(DefectsWorkflowState::fromJson(
                    {{"handoverDocuments", QJsonArray()}, {"completionEvidence", evidence("handover", "2026-03-01")}})
                    .handoverDocuments.isEmpty());
    }

    void unreadableDefectsTextIsTheEmptyState_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("blank") << "  ";
        QTest::newRow("not json") << "{stage:";
        // This row and the next are well-formed JSON values but not objects, so it is not enough
        // for the reader to check that the text parses.
        QTest::newRow("a list") << "[1,2]";
        QTest::newRow("a string") << "\"completed\"";
    }
    void unreadableDefectsTextIsTheEmptyState() {
        QFETCH(QString, text);
        QCOMPARE(defectsWorkflowStateFromJson(text), DefectsWorkflowState{});
        // A column with no value at all is treated like unreadable text.
        QCOMPARE(defectsWorkflowStateFromJson(std::nullopt), DefectsWorkflowState{});
    }

    void defectsDocumentRoundTripsAndWritesLocalMidnight() {
        DefectsWorkflowState state;
        state.stage = DefectsWorkflowStage::snaggingArranged;
        state.scheduledDate = QDate(2026, 3, 5);
        state.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        // Dereferenced without a check, which is fine only because evidence() fills in the path
        // and a readable upload date. A document lacking either is dropped by the reader.
        ProjectCompletionEvidence doc = *ProjectCompletionEvidence::fromJson(
            evidence("practical_completion", "2026-03-01T10:00:00+01:00", "2026-02-27T00:00:00.000"));
        doc.reference = QStringLiteral("PC-7");
        state.handoverDocuments = {doc};
        const QJsonObject json = state.toJson();
        QCOMPARE(json["stage"].toString(), QStringLiteral("snagging_arranged"));
        // A calendar day is written as midnight with no zone, so no conversion can shift it to the
        // day before or after.
        QCOMPARE(json["scheduledDate"].toString(), QStringLiteral("2026-03-05T00:00:00.000"));
        const QJsonObject written = json["handoverDocuments"].toArray().first().toObject();
        QCOMPARE(written["certificateDate"].toString(), QStringLiteral("2026-02-27T00:00:00.000"));
        // The upload time is a moment, unlike the dates above, so it is written in UTC: 10:00 at
        // +01:00 becomes 09:00. Only the start and the final Z are compared, which leaves the
        // fraction of a second open.
        QVERIFY(written["uploadedAt"].toString().startsWith("2026-03-01T09:00:00"));
        QVERIFY(written["uploadedAt"].toString().endsWith("Z"));
        QCOMPARE(defectsWorkflowStateFromJson(compact(json)), state);
        // An empty optional passed to copyWith means "keep the date", not "clear it".
        QCOMPARE(DefectsWorkflowState::fromJson(json).copyWith({}, std::nullopt).scheduledDate, QDate(2026, 3, 5));
    }

    void documentsSortByKindThenDate() {
        QList<ProjectCompletionEvidence> docs;
        // The upload dates are deliberately out of step with the expected order. The contract
        // award, uploaded in June 2026, must still come before the letter of intent from January
        // 2025, because the kind is compared first.
        for (const QJsonObject &json :
             {evidence("handover", "2026-05-01T08:00:00Z", "2026-04-20T00:00:00.000"),
              evidence("contract_award", "2026-06-01T08:00:00Z"), evidence("letter_of_intent", "2025-01-01T08:00:00Z"),
              evidence("handover", "2026-04-10T08:00:00Z")}) {
            docs << *ProjectCompletionEvidence::fromJson(json);
        }
        // Sorts the list in place. Within one kind the certificate date counts, or the upload day
        // if there is none: the handover of 10 April precedes the one certified on 20 April, whose
        // upload was on 1 May.
        sortProjectDocumentsChronologically(docs);
        QCOMPARE(docs[0].type, CompletionEvidenceType::contractAward);
        QCOMPARE(docs[1].type, CompletionEvidenceType::letterOfIntent);
        QCOMPARE(docs[2].uploadedAt.date(), QDate(2026, 4, 10)); // no certificate: its upload day
        QCOMPARE(docs[3].certificateDate, QDate(2026, 4, 20));
    }

    void completionGateAndLabels() {
        DefectsWorkflowState state;
        // With no documents completion is refused. One handover document is enough when the
        // argument is false, but the same state is still refused when it is true.
        QVERIFY(!state.canComplete(false));
        state.handoverDocuments << *ProjectCompletionEvidence::fromJson(evidence("handover", "2026-03-01"));
        QVERIFY(state.canComplete(false));
        QVERIFY(!state.canComplete(true));

        QCOMPARE(state.displayLabel(), QStringLiteral("Arrange meeting"));
        state.stage = DefectsWorkflowStage::meetingScheduled;
        QCOMPARE(state.displayLabel(), QStringLiteral("Meeting scheduled"));
        state.scheduledDate = QDate(2026, 3, 5);
        // The date is added only once it is set, with the day first: 5 March is written
        // 05/03/2026.
        QCOMPARE(state.displayLabel(), QStringLiteral("Meeting scheduled for 05/03/2026"));
        state.stage = DefectsWorkflowStage::completed;
        // The scheduled date is still set at this point, and the completed label leaves it out.
        QCOMPARE(state.displayLabel(), QStringLiteral("Completed"));

        // The types that do not count as completion or handover. A new type is expected to count
        // unless it is added here.
        const QList<CompletionEvidenceType> notCompletion{
            CompletionEvidenceType::letterOfIntent, CompletionEvidenceType::purchaseOrder,
            CompletionEvidenceType::preStartInstruction, CompletionEvidenceType::contractAward};
        // Walks the enum by number, which relies on `other` being the last value and on there
        // being no gaps. A type placed after it would not be tested.
        for (int i = 0; i <= static_cast<int>(CompletionEvidenceType::other); ++i) {
            const auto type = static_cast<CompletionEvidenceType>(i);
            QCOMPARE(defectsworkflow::isCompletionOrHandover(type), !notCompletion.contains(type));
            // The stored form must lead back to the same type even in capitals and with a space in
            // front.
            QCOMPARE(defectsworkflow::evidenceTypeFromStorage(" " + defectsworkflow::storedForm(type).toUpper()), type);
        }
    }

    void contractThresholds_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<std::optional<double>>("rain");
        QTest::addColumn<std::optional<double>>("wind");
        QTest::addColumn<std::optional<double>>("cold");
        // Gives the empty cells the column's exact type, std::optional<double>, which a bare
        // std::nullopt would not have.
        const std::optional<double> none;
        QTest::newRow("snake case only") << QJsonObject{{"wind_safety_review_threshold_mph", 40}} << none
                                         << std::optional(40.0) << none;
        QTest::newRow("camel wins over snake")
            << QJsonObject{{"coldWeatherReviewThresholdC", 2}, {"cold_weather_review_threshold_c", 5}} << none << none
            << std::optional(2.0);
        // A null under the newer name counts as not set, so the 5 under the older name is used. In
        // the row above, the newer name holds 2 and the 5 is ignored.
        QTest::newRow("null camel falls back")
            << QJsonObject{{"coldWeatherReviewThresholdC", QJsonValue()}, {"cold_weather_review_threshold_c", 5}}
            << none << none << std::optional(5.0);
        // Text is trimmed and read as a number, so " 12.5 " gives 12.5. Blank text and words count
        // as not set and do not raise an error.
        QTest::newRow("text numbers") << QJsonObject{{"inclementWeatherRainfallThresholdMm", " 12.5 "},
                                                     {"windSafetyReviewThresholdMph", ""},
                                                     {"coldWeatherReviewThresholdC", "heavy"}}
                                      << std::optional(12.5) << none << none;
        // Zero is a real setting, so "not set" has to be an empty optional. Were zero taken for
        // missing, the reports would use 3.0 mm of rain where 0 was chosen.
        QTest::newRow("zero and below are kept as set")
            << QJsonObject{{"inclementWeatherRainfallThresholdMm", 0},
                           {"windSafetyReviewThresholdMph", "-4"},
                           {"coldWeatherReviewThresholdC", -2}}
            << std::optional(0.0) << std::optional(-4.0) << std::optional(-2.0);
    }
    void contractThresholds() {
        QFETCH(QJsonObject, json);
        QFETCH(std::optional<double>, rain);
        QFETCH(std::optional<double>, wind);
        QFETCH(std::optional<double>, cold);
        const ProjectContractSettings settings = ProjectContractSettings::fromJson(json);
        QCOMPARE(settings.inclementWeatherRainfallThresholdMm, rain);
        QCOMPARE(settings.windSafetyReviewThresholdMph, wind);
        QCOMPARE(settings.coldWeatherReviewThresholdC, cold);
        // What the reports use: the value set, else the default.
        QCOMPARE(settings.rainfallThresholdMm(), rain.value_or(3.0));
        QCOMPARE(settings.windThresholdMph(), wind.value_or(23.0));
        // Holds for the empty thresholds as well: what was not set is still not set after writing
        // and reading back.
        QCOMPARE(ProjectContractSettings::fromJson(settings.toJson()), settings);
    }

    void contractSettingsDetailsAndDefaults() {
        // Null details are read as an empty object, whereas text in the same place, further down,
        // throws.
        const ProjectContractSettings empty =
            ProjectContractSettings::fromJson({{"projectSetupDetails", QJsonValue()}});
        QVERIFY(empty.projectSetupDetails.isEmpty());
        QCOMPARE(empty.rainfallThresholdMm(), 3.0);
        QCOMPARE(empty.windThresholdMph(), 23.0);
        QCOMPARE(empty.coldThresholdC(), 3.0);
        // The details are kept as they are, with their keys unchanged: "Sector" keeps its capital
        // and tender_date its underscore.
        const QJsonObject details{{"Sector", "Education"}, {"tender_date", "2026-01-05"}};
        QCOMPARE(ProjectContractSettings::fromJson({{"projectSetupDetails", details}}).projectSetupDetails, details);
        QVERIFY_THROWS_EXCEPTION(AppError, ProjectContractSettings::fromJson({{"projectSetupDetails", "Sector"}}));
        const QJsonObject written = empty.toJson();
        // A threshold that is not set is written as an explicit null and not left out of the
        // object.
        QVERIFY(written.contains("windSafetyReviewThresholdMph") && written["windSafetyReviewThresholdMph"].isNull());
    }

    void approvalStatusesAreExact_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<VariationApprovalStatus>("status");
        QTest::newRow("approved") << QJsonValue("Approved") << VariationApprovalStatus::approved;
        QTest::newRow("part approved") << QJsonValue("Part Approved") << VariationApprovalStatus::partApproved;
        QTest::newRow("withdrawn") << QJsonValue("Withdrawn") << VariationApprovalStatus::withdrawn;
        // Unlike the defects stages, these words are neither trimmed nor compared without case.
        // Anything that differs from the stored spelling is pending, so a near match can never
        // pass for an approval.
        QTest::newRow("other case") << QJsonValue("part approved") << VariationApprovalStatus::pending;
        QTest::newRow("padded") << QJsonValue(" Rejected") << VariationApprovalStatus::pending;
        QTest::newRow("missing") << QJsonValue() << VariationApprovalStatus::pending;
    }
    void approvalStatusesAreExact() {
        QFETCH(QJsonValue, stored);
        QFETCH(VariationApprovalStatus, status);
        const VariationLog log = VariationLog::fromRow(variationRow({{"approval_status", stored}}));
        QCOMPARE(log.approvalStatus, status);
    }

    void variationRowsAreStrictOnKinds() {
        // The net value is additions less omissions, here 1200.5 - 200 = 1000.5. The approved
        // columns are missing from the row and count as zero.
        const VariationLog log = VariationLog::fromRow(variationRow(
            {{"submitted_add_value", 1200.5}, {"submitted_omit_value", 200}, {"submitted_date", "2026-02-03"}}));
        QCOMPARE(log.submittedNetValue(), 1000.5);
        QCOMPARE(log.approvedNetValue(), 0.0);
        QCOMPARE(log.submittedDate->date(), QDate(2026, 2, 3));
        // A number stored as text is refused here, although the contract settings accept one. A
        // wrong kind of value in a variation row stops the reading and is not turned into a
        // default.
        QVERIFY_THROWS_EXCEPTION(RowTypeError, VariationLog::fromRow(variationRow({{"approved_add_value", "12"}})));
        QVERIFY_THROWS_EXCEPTION(RowTypeError, VariationLog::fromRow(variationRow({{"workspace_id", 7}})));

        const QJsonObject summaryRow{{"project_id", "p1"},
                                     {"workspace_id", "w1"},
                                     {"project_name", "North Yard"},
                                     {"approved_add_total", 500},
                                     {"approved_omit_total", 120},
                                     {"submitted_add_total", 900},
                                     {"purchase_order_reference", QJsonValue()}};
        const VariationFinancialSummary summary = VariationFinancialSummary::fromRow(summaryRow);
        // 500 - 120 = 380. The submitted omissions are missing from the row, so the submitted
        // total stays at 900.
        QCOMPARE(summary.approvedNetTotal(), 380.0);
        QCOMPARE(summary.submittedNetTotal(), 900.0);
        QJsonObject badSummary = summaryRow;
        // The column was missing from the good row, which was accepted. It is its presence with
        // text in it that throws.
        badSummary.insert("rejected_net_total", "none");
        QVERIFY_THROWS_EXCEPTION(RowTypeError, VariationFinancialSummary::fromRow(badSummary));
    }

    void resourceTypes_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<VariationResourceType>("type");
        QTest::newRow("material") << QJsonValue(" Material ") << VariationResourceType::material;
        // Both the word "other" and the display label mean plant, while a missing or unknown type
        // becomes labour.
        QTest::newRow("other word") << QJsonValue("OTHER") << VariationResourceType::plant;
        QTest::newRow("display label") << QJsonValue("Plant / other") << VariationResourceType::plant;
        QTest::newRow("missing") << QJsonValue() << VariationResourceType::labour;
        QTest::newRow("unknown") << QJsonValue("crane") << VariationResourceType::labour;
    }
    void resourceTypes() {
        QFETCH(QJsonValue, stored);
        QFETCH(VariationResourceType, type);
        QCOMPARE(variations::resourceTypeFromJson(stored), type);
    }

    void estimatesTotalsAndWrittenLines() {
        // Mixes text and plain numbers, which are both accepted. The last entry is not an object
        // and is dropped, leaving two lines.
        const QJsonArray items{
            QJsonObject{{"type", "labour"}, {"quantity", "2"}, {"hours_per_person", "7.5"}},
            QJsonObject{
                {"type", "material"}, {"quantity", 10}, {"hours_per_person", 4}, {"unit", " m2 "}, {"notes", "  "}},
            "not a line"};
        const VariationResourceEstimate estimate =
            VariationResourceEstimate::fromRow({{"source_action_key", "a1"}, {"items", items}});
        QCOMPARE(estimate.items.size(), 2);
        // Only labour counts: 2 people at 7.5 hours give 15. The material line's 10 times 4 is
        // left out.
        QCOMPARE(estimate.totalLabourHours(), 15.0);
        QVERIFY(!estimate.isEmpty());
        const QJsonObject material = estimate.items[1].toJson();
        // Hours belong to labour lines alone, so the 4 given for the material is not written and
        // reads back as zero. Blank notes are left out as well, and the unit is written trimmed.
        QVERIFY(!material.contains("hours_per_person"));
        QVERIFY(!material.contains("notes"));
        QCOMPARE(material["unit"].toString(), QStringLiteral("m2"));
        QVERIFY(estimate.items[0].toJson().contains("hours_per_person"));
        QCOMPARE(VariationResourceItem::fromJson(estimate.items[0].toJson()), estimate.items[0]);
        QCOMPARE(VariationResourceItem::fromJson(material).hoursPerPerson, 0.0);
        // Here the items are the text "[]" and not a list. With blank notes beside them the
        // estimate still counts as empty.
        QVERIFY(VariationResourceEstimate::fromRow({{"items", "[]"}, {"notes", "  "}}).isEmpty());

        // The stray 5 is skipped. Two rows share the key a1 and the later one replaces the
        // earlier, so its notes read "second".
        const auto byKey = variations::estimatesByKey({QJsonObject{{"source_action_key", "a1"}, {"notes", "first"}}, 5,
                                                       QJsonObject{{"source_action_key", "a2"}},
                                                       QJsonObject{{"source_action_key", "a1"}, {"notes", "second"}}});
        QCOMPARE(byKey.keys(), QStringList({"a1", "a2"}));
        QCOMPARE(byKey["a1"].notes, QStringLiteral("second"));
    }

    void siteVisitPhotos_data() {
        QTest::addColumn<QJsonObject>("columns");
        QTest::addColumn<QStringList>("photos");
        // The first column that is not null decides, even when it holds no photo. The empty
        // photo_urls list therefore hides a.jpg in the next column.
        QTest::newRow("empty first list wins")
            << QJsonObject{{"photo_urls", QJsonArray()}, {"photos", "a.jpg"}} << QStringList();
        QTest::newRow("null first is skipped")
            << QJsonObject{{"photo_urls", QJsonValue()}, {"photos", " a.jpg "}} << QStringList({"a.jpg"});
        // Blank text also counts as an answer: it gives no photos, and b.jpg in the later column
        // is not looked at.
        QTest::newRow("blank text") << QJsonObject{{"photos", "  "}, {"image_urls", QJsonArray{"b.jpg"}}}
                                    << QStringList();
        QTest::newRow("last column") << QJsonObject{{"image_urls", QJsonArray{"b.jpg", "c.jpg"}}}
                                     << QStringList({"b.jpg", "c.jpg"});
    }
    void siteVisitPhotos() {
        QFETCH(QJsonObject, columns);
        QFETCH(QStringList, photos);
        // Added here so that the data rows list only the photo columns.
        columns.insert("id", "s1");
        columns.insert("job_id", "p1");
        QCOMPARE(SiteVisit::fromRow(columns).photos, photos);
    }

    void progressRowsNeedWholePercentages() {
        const QJsonObject base{{"id", "u1"}, {"project_id", "p1"}, {"progress_percentage", 40}};
        const ProgressUpdate update = ProgressUpdate::fromRow(base);
        QCOMPARE(update.progressPercentage, 40);
        QVERIFY(!update.createdAt);
        // A fraction, a number stored as text and a null all throw, so a progress row without a
        // whole percentage is never shown as 0 or rounded.
        for (const QJsonValue &bad : {QJsonValue(40.5), QJsonValue("40"), QJsonValue()}) {
            QJsonObject row = base;
            row.insert("progress_percentage", bad);
            QVERIFY_THROWS_EXCEPTION(RowTypeError, ProgressUpdate::fromRow(row));
        }
        QVERIFY_THROWS_EXCEPTION(RowTypeError, SiteVisit::fromRow({{"id", "s1"}, {"job_id", 4}}));
    }

    void statusColoursAreDistinct() {
        QSet<QRgb> colours;
        for (ProjectStatus status : allProjectStatuses) {
            const QColor colour = projectstatus::color(status);
            QVERIFY(colour.isValid() && colour.alpha() == 255);
            colours.insert(colour.rgba());
        }
        // A set drops repeats, so two statuses sharing a colour would leave fewer than five. A new
        // status needs a colour of its own and a higher count here.
        QCOMPARE(colours.size(), 5);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestProjectRecordsDomain)
#include "test_project_records_domain.moc"
