// The labour lines of the commercial document's CVR records brought in line with a saved labour
// model: only open records change, unknown keys of an item survive, nothing is saved when nothing
// changed, and a save that lost a race is tried once more from a fresh read.

#include "model/commercial/data/cvr_labour_sync_storage.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "model/commercial/domain/cvr_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Runs syncSavedLabourCvrs against an in-memory commercial document and checks what it writes
// back. FakeCommercialDocument holds the stored text and a revision; a read of an object hands the
// revision out as a marker, and a save is taken only when it brings the current marker back, so a
// test can stage a lost race. The free functions build a labour model and CVR records and turn the
// stored result into short strings to compare. A test sets the fake's fields first, waits for the
// task, then reads loads, saves and text.
const QString syncProject = QStringLiteral("p-labour-cvr");
const QString syncStatement = QStringLiteral("main-works");

// The project's commercial document with a revision, guarded as the real storage guards it.
struct FakeCommercialDocument {
    std::optional<QString> text; // as stored, without the marker
    int revision = 1;
    int loads = 0;
    QStringList saves;        // texts saved
    int conflictsToRaise = 0; // saves refused as if someone had saved first
    bool failSaveOtherwise = false;

    // The lambdas keep a bare pointer to this fake, so it must outlive the store and any task
    // still running. They are plain functions that pass on the task of a member coroutine, so
    // dropping the store takes nothing away from a suspended task.
    LabourCvrCommercialStore store() {
        LabourCvrCommercialStore out;
        out.loadLatest = [this](QString) { return load(); };
        out.save = [this](QString, QString saved) { return save(std::move(saved)); };
        return out;
    }
    QCoro::Task<std::optional<QString>> load() {
        ++loads;
        // Text that cannot be an object goes back unmarked, so the sync itself has to cope with a
        // missing document, blanks or a leading bracket. Parsing it here would turn "[not an
        // object]" into an empty object with a marker and hide the case.
        if (!text || text->trimmed().isEmpty() || !text->startsWith(u'{')) {
            co_return std::optional<QString>(text); // a copy: co_return would move from the member
        }
        QJsonObject document = QJsonDocument::fromJson(text->toUtf8()).object();
        document.insert(QString(commercialReadMarkerKey), QString::number(revision));
        co_return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
    }
    // The plain failure is tried first, then the staged conflict, then the marker. Each throws
    // ahead of the append, so saves holds accepted texts alone and a refused save leaves text as
    // it was.
    QCoro::Task<QString> save(QString saved) {
        if (failSaveOtherwise) {
            throw AppError(QStringLiteral("network down"));
        }
        QJsonObject document = QJsonDocument::fromJson(saved.toUtf8()).object();
        if (conflictsToRaise > 0) {
            --conflictsToRaise;
            // Moving the revision on makes the marker already handed out stale. After a read at 1
            // and one refusal the revision is 2, so sending the same text again would fail the
            // marker check below, while a fresh read, marked 2, passes.
            ++revision; // another editor saved in between
            throw CommercialStatementConflict(QStringLiteral("changed since it was opened"));
        }
        // take removes the marker while comparing it, so the text stored below is free of it and
        // saves keeps the text as sent. A missing marker reads as an empty string and is refused
        // as well.
        if (document.take(QString(commercialReadMarkerKey)).toString() != QString::number(revision)) {
            throw CommercialStatementConflict(QStringLiteral("stale marker"));
        }
        saves.append(saved);
        ++revision;
        text = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
        co_return QString::number(revision);
    }
    QJsonArray records() const {
        return QJsonDocument::fromJson(text.value_or(QString()).toUtf8())["cvr_records"].toArray();
    }
};

ProjectLabourModel syncModel() {
    ProjectLabourModel model = ProjectLabourModel::blank(syncProject);
    LabourRolePlan joiner;
    joiner.id = QStringLiteral("joiner");
    joiner.name = QStringLiteral("Joiner");
    // The costing is filed under the statement id that the tests also give the open record; its
    // rate of 25 and 8 hours feed the budget of 2,000 expected below.
    joiner.costings.insert(syncStatement, {25, 8, 0});
    joiner.weeks.insert({QDate(2020, 1, 6), 2, {1, 2, 3, 4, 5}});
    model.roles = {joiner};
    return model;
}

QJsonObject syncRecord(const QString &statementId, bool closed) {
    CvrRecord record = CvrRecord::blank(statementId);
    // A fixed past time, so that updatedAt tells a record touched by the sync from one left alone.
    record.updatedAt = Instant::parse(QStringLiteral("2024-01-01T00:00:00Z"));
    if (closed) {
        record.closedAt = Instant::parse(QStringLiteral("2024-02-01T00:00:00Z"));
    }
    QJsonObject item = record.toJson();
    // Added after toJson, so the key comes from outside CvrRecord and would be lost if an item
    // were rebuilt from the record alone.
    item.insert(QStringLiteral("legacy_note"), QStringLiteral("kept as it was"));
    return item;
}

QString syncDocumentText(const QJsonValue &records) {
    QJsonObject document{{QStringLiteral("financial_statements"), QJsonArray()},
                         {QStringLiteral("other_register"), QStringLiteral("untouched")}};
    // An undefined value stands for a document with no cvr_records key, a different case from a
    // key that holds a string or an empty list.
    if (!records.isUndefined()) {
        document.insert(QStringLiteral("cvr_records"), records);
    }
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

// "description|budget|actual" of each labour-trade line.
QStringList syncLabourLines(const QJsonObject &item) {
    QStringList out;
    for (const CvrCostLine &line : CvrRecord::fromJson(item).lines) {
        // A line without a source key is treated as having an empty one and fails the prefix test,
        // so lines of other origins stay out of the comparison.
        if (line.sourceKey.value_or(QString()).startsWith(QStringLiteral("labour-trade:"))) {
            out << QStringLiteral("%1|%2|%3").arg(line.description).arg(line.originalBudget).arg(line.actualCost);
        }
    }
    return out;
}

class TestLabourCvrSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The last row has a closed record for the model's own statement, so it is the closing that
    // holds the sync back and not a missing match.
    void nothingToSave_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("no document") << std::optional<QString>();
        QTest::newRow("blank document") << std::optional<QString>(QStringLiteral("  "));
        QTest::newRow("no records") << std::optional<QString>(syncDocumentText(QJsonValue::Undefined));
        QTest::newRow("records not a list") << std::optional<QString>(syncDocumentText(QStringLiteral("x")));
        QTest::newRow("no record in the list") << std::optional<QString>(syncDocumentText(QJsonArray()));
        QTest::newRow("only closed records") << std::optional<QString>(syncDocumentText(
            QJsonArray{syncRecord(syncStatement, true), syncRecord(QStringLiteral("loi-works"), true)}));
    }
    void nothingToSave() {
        QFETCH(std::optional<QString>, text);
        FakeCommercialDocument document;
        document.text = text;
        async::waitForTask(syncSavedLabourCvrs(document.store(), syncModel()));
        // One load shows that the sync stopped after a single read. The text is compared whole, so
        // even a rewrite with the same meaning would be noticed.
        QCOMPARE(document.loads, 1);
        QCOMPARE(document.saves.size(), 0);
        QCOMPARE(document.text, text);
    }

    void openRecordsTakeTheModelsLines() {
        FakeCommercialDocument document;
        const QJsonObject closed = syncRecord(syncStatement, true);
        // 42 is an entry that is not an object and must keep its place. The closed and the open
        // record share one statement id, so the closing alone decides which of them takes the
        // lines.
        document.text = syncDocumentText(QJsonArray{42, closed, syncRecord(syncStatement, false)});
        // Taken ahead of the sync: the new updatedAt may equal it but not lie before it, which
        // rules out the 2024 time the record started with.
        const Instant before = Instant::now();
        async::waitForTask(syncSavedLabourCvrs(document.store(), syncModel()));
        QCOMPARE(document.saves.size(), 1);
        // The save carried the marker of the read it was made from; other keys as they were.
        QVERIFY(document.saves.first().contains(QString(commercialReadMarkerKey)));
        const QJsonObject stored = QJsonDocument::fromJson(document.text->toUtf8()).object();
        QCOMPARE(stored.value(QStringLiteral("other_register")).toString(), QStringLiteral("untouched"));

        const QJsonArray records = document.records();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0).toInt(), 42);
        QCOMPARE(records.at(1).toObject(), closed); // a closed record is copied as read
        const QJsonObject open = records.at(2).toObject();
        QCOMPARE(open.value(QStringLiteral("legacy_note")).toString(), QStringLiteral("kept as it was"));
        // Two joiners, five days of 8 hours at 25: 2,000 budget, nothing spent.
        QCOMPARE(syncLabourLines(open), QStringList{QStringLiteral("Joiner|2000|0")});
        const std::optional<Instant> touched = CvrRecord::fromJson(open).updatedAt;
        QVERIFY(touched && !(*touched < before));

        // Synchronised again with the same model: nothing changes, nothing is saved, its time is kept.
        async::waitForTask(syncSavedLabourCvrs(document.store(), syncModel()));
        QCOMPARE(document.saves.size(), 1);
        QCOMPARE(CvrRecord::fromJson(document.records().at(2).toObject()).updatedAt, touched);
    }

    // With one refusal the sync reads at revision 1, is refused, reads again at 2 and saves. Two
    // refusals still mean two reads, so there is no third try, and a plain failure ends it after
    // the first read.
    void lostRaces_data() {
        QTest::addColumn<int>("conflicts");
        QTest::addColumn<bool>("otherFailure");
        QTest::addColumn<int>("loads");
        QTest::addColumn<QString>("raised"); // "", "conflict", "other"
        QTest::newRow("one lost race: a fresh read and a save") << 1 << false << 2 << "";
        QTest::newRow("two lost races: raised") << 2 << false << 2 << "conflict";
        QTest::newRow("another failure: raised at once") << 0 << true << 1 << "other";
    }
    void lostRaces() {
        QFETCH(int, conflicts);
        QFETCH(bool, otherFailure);
        QFETCH(int, loads);
        QFETCH(QString, raised);
        FakeCommercialDocument document;
        document.text = syncDocumentText(QJsonArray{syncRecord(syncStatement, false)});
        document.conflictsToRaise = conflicts;
        document.failSaveOtherwise = otherFailure;
        QString caught;
        try {
            async::waitForTask(syncSavedLabourCvrs(document.store(), syncModel()));
        } catch (const CommercialStatementConflict &) {
            caught = QStringLiteral("conflict");
        } catch (const AppError &) {
            caught = QStringLiteral("other");
        }
        QCOMPARE(caught, raised);
        QCOMPARE(document.loads, loads);
        // The row that wins on its second try expects one save, not two, because the refused text
        // was not recorded.
        QCOMPARE(document.saves.size(), raised.isEmpty() ? 1 : 0);
        if (raised.isEmpty()) {
            QCOMPARE(syncLabourLines(document.records().at(0).toObject()),
                     QStringList{QStringLiteral("Joiner|2000|0")});
        }
    }

    void unreadableDocumentRaises() {
        FakeCommercialDocument document;
        // The leading bracket makes load return this text unmarked. The error has to leave the
        // sync before it saves, so that the text is not replaced by a new document.
        document.text = QStringLiteral("[not an object]");
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(syncSavedLabourCvrs(document.store(), syncModel())));
        QCOMPARE(document.saves.size(), 0);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestLabourCvrSync)
#include "test_labour_cvr_sync.moc"
