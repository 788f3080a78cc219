// Design records: the strict row reader, the row writer, validation and the register's filters.

#include "core/errors/app_error.h"
#include "design_test_types.h"
#include "model/records/domain/design_record.h"

#include "test_registry.h"

#include <QJsonArray>

using namespace pellorin;

namespace {

// The smallest row these tests expect to be accepted. The others start from it and change single
// keys, so a different result can be traced to the changed key.
QJsonObject minimalDesignRow() {
    return QJsonObject{{"id", "rec-1"}, {"project_id", "p-1"}, {"title", "Fire strategy"}, {"kind", "deliverable"}};
}

// An undefined value stands for a missing key, which lets a table tell "missing" from "null". The
// row is taken and returned by value, so calls can be nested and the caller's row is not altered.
QJsonObject withKey(QJsonObject row, const QString &key, const QJsonValue &value) {
    if (value.isUndefined()) {
        row.remove(key);
    } else {
        row.insert(key, value);
    }
    return row;
}

// Status and date are set on the finished record rather than in the row, so the filter tests do
// not depend on how those two are parsed.
DesignRecord recordWith(DesignRecordStatus status, std::optional<QDate> due) {
    DesignRecord record = DesignRecord::fromJson(minimalDesignRow());
    record.status = status;
    record.dueDate = due;
    return record;
}

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. QFETCH looks a column up by name and type, so both must agree with addColumn, and
// the project's own types need the declarations in design_test_types.h.
class TestDesignRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valueNamesReadBack() {
        // Every value's stored name reads back as that value, and labels never repeat: a table
        // entry out of step with the declaration would break one of these.
        QSet<QString> labels;
        for (const DesignStage stage : designstage::all()) {
            QCOMPARE(designstage::fromName(designstage::name(stage)), stage);
            labels << designstage::label(stage);
        }
        for (const DesignRecordKind kind : designkind::all()) {
            QCOMPARE(designkind::fromName(designkind::name(kind)), kind);
            labels << designkind::label(kind);
        }
        for (const DesignRecordStatus status : designstatus::all()) {
            QCOMPARE(designstatus::fromName(designstatus::name(status)), status);
            labels << designstatus::label(status);
        }
        // 28 labels from eight stages, twelve kinds and eight statuses. They share one set, so a
        // label used twice, even by a kind and a status, makes the count fall short. Adding a
        // value to one of the enums means changing this sum.
        QCOMPARE(labels.size(), 8 + 12 + 8);
        // Fixed texts are compared as well because the loops above would not notice two labels of
        // the same enum trading places.
        QCOMPARE(designstage::label(DesignStage::coordination), QString("3 - Spatial Coordination"));
        QCOMPARE(designkind::label(DesignRecordKind::tenderReview),
                 QString("Internal design, commercial & tender review"));
        QCOMPARE(designstatus::label(DesignRecordStatus::issued), QString("Issued for construction"));
        QCOMPARE(designstatus::toString(DesignRecordStatus::inReview), QString("DesignRecordStatus.inReview"));
        QCOMPARE(designstage::toString(DesignStage::briefing), QString("DesignStage.briefing"));
    }

    void readsDefaults() {
        const DesignRecord record = DesignRecord::fromJson(minimalDesignRow());
        QCOMPARE(record.status, DesignRecordStatus::open);
        QCOMPARE(record.version, qint64(0));
        QCOMPARE(record.kind, DesignRecordKind::deliverable);
        // Missing texts read as empty strings, whereas the stage, the linked responsibility and
        // the dates stay unset.
        QCOMPARE(record.owner, QString());
        QCOMPARE(record.currentUpdate, QString());
        QVERIFY(!record.ribaStage);
        QVERIFY(!record.responsibilityId);
        QVERIFY(!record.dueDate);
        QVERIFY(!record.reviewedAt);
        // A null status or owner is treated like a missing one. A null version is not: it is among
        // the rejected rows.
        const DesignRecord stored = DesignRecord::fromJson(withKey(
            withKey(withKey(minimalDesignRow(), "version", 7), "status", QJsonValue::Null), "owner", QJsonValue::Null));
        QCOMPARE(stored.version, qint64(7));
        QCOMPARE(stored.status, DesignRecordStatus::open);
        QCOMPARE(stored.owner, QString());
    }

    // A stage that cannot be matched leaves the record without one and the row still loads,
    // whereas an unknown kind or status makes the whole row fail.
    void readsStageByExactName_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<std::optional<DesignStage>>("expected");
        QTest::newRow("name") << QJsonValue("briefing") << std::optional(DesignStage::briefing);
        QTest::newRow("camel name") << QJsonValue("use") << std::optional(DesignStage::use);
        QTest::newRow("capitalised") << QJsonValue("Briefing") << std::optional<DesignStage>();
        // Labels are for display only and do not read back as a stage.
        QTest::newRow("label") << QJsonValue("1 - Preparation and Briefing") << std::optional<DesignStage>();
        QTest::newRow("padded") << QJsonValue(" briefing") << std::optional<DesignStage>();
        // A number is not taken as a stage number or a position in the enum.
        QTest::newRow("number") << QJsonValue(1) << std::optional<DesignStage>();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << std::optional<DesignStage>();
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << std::optional<DesignStage>();
    }
    void readsStageByExactName() {
        QFETCH(QJsonValue, stored);
        QFETCH(std::optional<DesignStage>, expected);
        QCOMPARE(DesignRecord::fromJson(withKey(minimalDesignRow(), "riba_stage", stored)).ribaStage, expected);
    }

    void readsDates_data() {
        QTest::addColumn<QJsonValue>("due");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("date") << QJsonValue("2026-03-05") << QDate(2026, 3, 5);
        // Only the day is kept from a stored date-time.
        QTest::newRow("picked local date-time") << QJsonValue("2026-03-05T00:00:00.000") << QDate(2026, 3, 5);
        // Unreadable text costs the record its due date but does not reject the row.
        QTest::newRow("unreadable") << QJsonValue("next week") << QDate();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QDate();
    }
    void readsDates() {
        QFETCH(QJsonValue, due);
        QFETCH(QDate, expected);
        const DesignRecord record = DesignRecord::fromJson(withKey(minimalDesignRow(), "due_date", due));
        // An invalid QDate in the table stands for "no due date", which spares the table an
        // optional column.
        QCOMPARE(record.dueDate.value_or(QDate()), expected);
    }

    // Each entry spoils one key of a row that is otherwise accepted, so the exception can only be
    // due to that key.
    void rejectsRows_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("no id") << "id" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("numeric project") << "project_id" << QJsonValue(4);
        QTest::newRow("null title") << "title" << QJsonValue(QJsonValue::Null);
        QTest::newRow("no kind") << "kind" << QJsonValue(QJsonValue::Undefined);
        // Kind and status are read from their stored names alone: a display label is refused, and
        // so is a name in another letter case.
        QTest::newRow("kind label") << "kind" << QJsonValue("Design deliverables");
        QTest::newRow("kind other case") << "kind" << QJsonValue("TenderReview");
        QTest::newRow("status label") << "status" << QJsonValue("Open");
        QTest::newRow("status number") << "status" << QJsonValue(1);
        QTest::newRow("numeric owner") << "owner" << QJsonValue(12);
        QTest::newRow("list notes") << "notes" << QJsonValue(QJsonArray{"a"});
        QTest::newRow("numeric responsibility") << "responsibility_id" << QJsonValue(3);
        // A version must be a whole JSON number: the text "3", the fraction 1.5 and null are
        // refused, while a missing version reads as 0.
        QTest::newRow("version text") << "version" << QJsonValue("3");
        QTest::newRow("version fraction") << "version" << QJsonValue(1.5);
        QTest::newRow("version null") << "version" << QJsonValue(QJsonValue::Null);
        QTest::newRow("reviewer not text") << "reviewed_by" << QJsonValue(true);
    }
    void rejectsRows() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // The type counts: the test fails if the reader throws something that is not a
        // RowTypeError, or accepts the row.
        QVERIFY_THROWS_EXCEPTION(RowTypeError, DesignRecord::fromJson(withKey(minimalDesignRow(), key, value)));
    }

    void writesRow() {
        QJsonObject row = minimalDesignRow();
        // The spaces and line breaks around title, owner and current update must be gone after one
        // read and one write.
        row.insert("title", "  Fire strategy  ");
        row.insert("owner", " Ana ");
        row.insert("current_update", "\n issued to client \n");
        row.insert("responsibility_title", "  Coordinate fire  ");
        row.insert("responsibility_id", "team-1");
        row.insert("riba_stage", "technical");
        row.insert("due_date", "2026-03-05T00:00:00.000");
        row.insert("status", "inReview");
        row.insert("version", 4);
        row.insert("reviewed_at", "2026-01-02T10:00:00Z");
        row.insert("reviewed_by", "user-9");
        const QJsonObject written = DesignRecord::fromJson(row).toJson();
        QCOMPARE(written.value("title").toString(), QString("Fire strategy"));
        QCOMPARE(written.value("owner").toString(), QString("Ana"));
        QCOMPARE(written.value("current_update").toString(), QString("issued to client"));
        // The responsibility title is the exception: it comes back with its padding, exactly as it
        // was stored.
        QCOMPARE(written.value("responsibility_title").toString(), QString("  Coordinate fire  "));
        QCOMPARE(written.value("riba_stage").toString(), QString("technical"));
        // A due date stored with a time is written back as a plain day.
        QCOMPARE(written.value("due_date").toString(), QString("2026-03-05"));
        QCOMPARE(written.value("status").toString(), QString("inReview"));
        QCOMPARE(written.value("kind").toString(), QString("deliverable"));
        // The backend keeps versions and review marks: they are never written.
        for (const char *kept : {"version", "reviewed_at", "reviewed_by", "created_at"}) {
            QVERIFY2(!written.contains(kept), kept);
        }
        // Unset values are written as explicit nulls. A key left out would give an undefined
        // value, for which isNull() is false, so these checks also prove the keys are present.
        const QJsonObject bare = DesignRecord::fromJson(minimalDesignRow()).toJson();
        QVERIFY(bare.value("riba_stage").isNull());
        QVERIFY(bare.value("due_date").isNull());
        QVERIFY(bare.value("responsibility_id").isNull());
        // Even the barest record writes 16 keys. A column added to or dropped from the writer has
        // to be reflected here.
        QCOMPARE(bare.size(), 16);
        // Written rows read back as the same record.
        DesignRecord reread = DesignRecord::fromJson(written);
        // The written row carries neither version nor review time, so the reread record lacks
        // them; they are put back by hand before the comparison.
        reread.version = 4;
        reread.reviewedAt = DesignRecord::fromJson(row).reviewedAt;
        DesignRecord original = DesignRecord::fromJson(row);
        // Trimmed here to match the written row; the padded responsibility title needs no such
        // step because the writer leaves it alone.
        original.title = original.title.trimmed();
        original.owner = original.owner.trimmed();
        original.currentUpdate = original.currentUpdate.trimmed();
        QCOMPARE(reread, original);
    }

    // Only the first broken rule is reported, in the order title, approval, issue. An empty
    // message stands for a valid record.
    void validates_data() {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("message");
        const QString approval = "Approval or issue requires a responsible person and an evidence reference.";
        const QString issue = "Issued information requires a document reference and revision.";
        QTest::newRow("open, title only") << QJsonObject{} << QString();
        // This row also lacks an owner, evidence, reference and revision, yet only the title is
        // reported.
        QTest::newRow("blank title first") << QJsonObject{{"title", "   "}, {"status", "issued"}} << "Enter a title.";
        QTest::newRow("approved without owner")
            << QJsonObject{{"status", "approved"}, {"evidence", "DOC-1"}} << approval;
        // Withdrawing falls under the same rule as approving: the evidence is there, but nobody is
        // named as responsible.
        QTest::newRow("withdrawn without owner")
            << QJsonObject{{"status", "withdrawn"}, {"evidence", "DOC-1"}} << approval;
        // Evidence made up of spaces counts as missing.
        QTest::newRow("approved, blank evidence")
            << QJsonObject{{"status", "approved"}, {"owner", "Ana"}, {"evidence", "  "}} << approval;
        QTest::newRow("issued without anything: approval rule first") << QJsonObject{{"status", "issued"}} << approval;
        // Owner and evidence satisfy the approval rule, so the check goes on to the issue rule and
        // stops at the missing revision.
        QTest::newRow("issued without revision")
            << QJsonObject{{"status", "issued"}, {"owner", "Ana"}, {"evidence", "E"}, {"reference", "A-100"}} << issue;
        QTest::newRow("issued complete") << QJsonObject{{"status", "issued"},
                                                        {"owner", "Ana"},
                                                        {"evidence", "E"},
                                                        {"reference", "A-100"},
                                                        {"revision", "P2"}}
                                         << QString();
        // No reference or revision is given: those two are asked for on issue, not on approval.
        QTest::newRow("approved complete")
            << QJsonObject{{"status", "approved"}, {"owner", "Ana"}, {"evidence", "E"}} << QString();
        QTest::newRow("complete needs nothing") << QJsonObject{{"status", "complete"}} << QString();
    }
    void validates() {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, message);
        QJsonObject row = minimalDesignRow();
        // Inserting replaces a key already in the row, so the blank title takes the place of "Fire
        // strategy".
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            row.insert(it.key(), it.value());
        }
        QCOMPARE(DesignRecord::fromJson(row).validate().value_or(QString()), message);
    }

    // A project stores its stage in other words than a design record does: "Briefing" here,
    // "briefing" there. Recognised texts become a numbered label and the rest come back unchanged.
    void projectStageLabels_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("briefing") << "Briefing"
                                  << "Stage 1 - Preparation and Briefing";
        QTest::newRow("construction") << "Construction design support"
                                      << "Stage 5 - Manufacturing and Construction";
        QTest::newRow("handover") << "Handover / as-built"
                                  << "Stage 6 - Handover";
        QTest::newRow("project default") << "Not yet confirmed"
                                         << "Not yet confirmed";
        // Valid as the stage of a record, but not recognised for a project, so it passes through
        // as it is.
        QTest::newRow("other case stays") << "briefing"
                                          << "briefing";
    }
    void projectStageLabels() {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QCOMPARE(projectDesignStageLabel(stored), label);
    }

    void teamRecordsOfferFewerStatuses() {
        using St = DesignRecordStatus;
        // Lists are compared element by element, so the order in which the choices are offered is
        // checked as well.
        QCOMPARE(designStatusChoices(DesignRecordKind::team), (QList<St>{St::open, St::complete, St::notApplicable}));
        QCOMPARE(designStatusChoices(DesignRecordKind::meeting), designstatus::all());
        QCOMPARE(designstatus::all().size(), 8);
    }

    void filters_data() {
        QTest::addColumn<DesignRecordStatus>("status");
        QTest::addColumn<int>("dueInDays"); // 99: no due date
        QTest::addColumn<bool>("outstanding");
        QTest::addColumn<bool>("overdue");
        using St = DesignRecordStatus;
        QTest::newRow("revise, due yesterday") << St::revise << -1 << true << true;
        // Overdue starts the day after the due date: a record due today is outstanding but not yet
        // late.
        QTest::newRow("open, due today") << St::open << 0 << true << false;
        // Without a due date a record can be outstanding but not overdue.
        QTest::newRow("in review, undated") << St::inReview << 99 << true << false;
        // Approved, withdrawn and not applicable records are settled: they appear in neither list,
        // however old their due date.
        QTest::newRow("approved, due yesterday") << St::approved << -1 << false << false;
        QTest::newRow("withdrawn, long overdue") << St::withdrawn << -30 << false << false;
        QTest::newRow("not applicable") << St::notApplicable << -3 << false << false;
    }
    void filters() {
        QFETCH(DesignRecordStatus, status);
        QFETCH(int, dueInDays);
        QFETCH(bool, outstanding);
        QFETCH(bool, overdue);
        // Late in the evening: the day, not the hour, decides.
        const QDateTime now(QDate(2026, 6, 10), QTime(23, 30));
        // With now on 10 June at 23:30, -1 gives 9 June, which is overdue, and 0 gives 10 June,
        // which is not, though that day is almost over.
        const auto due = dueInDays == 99 ? std::nullopt : std::optional(now.date().addDays(dueInDays));
        const DesignRecord record = recordWith(status, due);
        // The two empty braces are the kind and stage filters, left unset so that only the status
        // and the date decide.
        QCOMPARE(matchesDesignActionFilters(record, now, "Outstanding", {}, {}), outstanding);
        QCOMPARE(matchesDesignActionFilters(record, now, "Overdue", {}, {}), overdue);
        QVERIFY(matchesDesignActionFilters(record, now, "All", {}, {}));
    }

    // The filters are combined: a record must pass each one that is set. In the last row the kind
    // fits, but the stage does not, and the record is left out.
    void filtersByKindAndStage_data() {
        QTest::addColumn<std::optional<DesignRecordKind>>("kind");
        QTest::addColumn<std::optional<DesignStage>>("stage");
        QTest::addColumn<bool>("passes");
        QTest::newRow("no filters") << std::optional<DesignRecordKind>() << std::optional<DesignStage>() << true;
        QTest::newRow("its kind") << std::optional(DesignRecordKind::deliverable) << std::optional<DesignStage>()
                                  << true;
        QTest::newRow("another kind") << std::optional(DesignRecordKind::team) << std::optional<DesignStage>() << false;
        QTest::newRow("its stage") << std::optional<DesignRecordKind>() << std::optional(DesignStage::conceptDesign)
                                   << true;
        QTest::newRow("another stage") << std::optional(DesignRecordKind::deliverable)
                                       << std::optional(DesignStage::technical) << false;
    }
    void filtersByKindAndStage() {
        QFETCH(std::optional<DesignRecordKind>, kind);
        QFETCH(std::optional<DesignStage>, stage);
        QFETCH(bool, passes);
        // The stored name of conceptDesign is "concept", so the enumerator's own name would not do
        // here.
        const DesignRecord record = DesignRecord::fromJson(withKey(minimalDesignRow(), "riba_stage", "concept"));
        // The real clock does no harm: the record has no due date and the "All" filter is used.
        QCOMPARE(matchesDesignActionFilters(record, QDateTime::currentDateTime(), "All", kind, stage), passes);
        DesignRecord unstaged = record;
        // A record without a stage passes when no stage is asked for, but drops out once a stage
        // filter is set.
        unstaged.ribaStage.reset();
        QCOMPARE(
            matchesDesignActionFilters(unstaged, QDateTime::currentDateTime(), "All", {}, DesignStage::conceptDesign),
            false);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestDesignRecord)
#include "test_design_record.moc"
