// Tender workflow step statuses read from a tender's workflow map.

#include "model/records/domain/tender_workflow.h"

#include <QJsonArray>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Feeds workflow maps through TenderWorkflow::fromJson and checks what the lookups make of them: a
// step's status and starting note, the state of its row on screen, and which texts count as row
// ids or step keys. A step can be stored under its bare key or under "step:<key>:status" and
// "step:<key>:note", and most rows settle which entry wins when they disagree. Each data function
// fills the table for the test of the same name, and nothing here needs a window or a backend.
class TestTenderWorkflow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusFromMap_data() {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<QString>("status"); // "-" for none
        QTest::addColumn<QString>("startingNote");
        // An entry of another kind gives the step no status, so the lookup is empty and value_or
        // turns it into "-".
        QTest::newRow("nothing stored") << QJsonObject{{"bid_decision", "go"}} << "-"
                                        << "";
        // The bare key alone does two jobs: its presence means "na" and its text is the starting
        // note.
        QTest::newRow("bare key means not applicable") << QJsonObject{{"programme", "Client's own"}} << "na"
                                                       << "Client's own";
        // Status and note are looked up separately. The status entry wins for the status, while
        // the bare text still supplies the note because no note entry is stored.
        QTest::newRow("status key wins over bare key")
            << QJsonObject{{"programme", "old"}, {"step:programme:status", "open"}} << "open"
            << "old";
        QTest::newRow("note entry wins over bare value") << QJsonObject{{"programme", "old"},
                                                                        {"step:programme:status", "completed"},
                                                                        {"step:programme:note", "https://x.test/p"}}
                                                         << "completed"
                                                         << "https://x.test/p";
        QTest::newRow("other steps ignored") << QJsonObject{{"step:isv:status", "na"}} << "-"
                                             << "";
        // The number 1 becomes the text "1"; a value that is not a string is not dropped.
        QTest::newRow("status stored as a number reads as its text") << QJsonObject{{"step:programme:status", 1}} << "1"
                                                                     << "";
        // What counts is that the key exists, not what it holds. A null status reads as an empty
        // text, which differs from "-", so the bare key's "na" does not come back.
        QTest::newRow("null status is stored, so it wins over the bare key")
            << QJsonObject{{"programme", "old"}, {"step:programme:status", QJsonValue::Null}} << ""
            << "old";
        // The same rule for notes: the null entry hides "old", while the status still comes from
        // the bare key.
        QTest::newRow("null note is a stored empty note")
            << QJsonObject{{"programme", "old"}, {"step:programme:note", QJsonValue::Null}} << "na"
            << "";
        // The first entry belongs to a step called "programme:x" and the second to "x:programme".
        // Matching on a mere prefix or suffix would give "programme" a status or a note here.
        QTest::newRow("step key with a colon is not another step's entry")
            << QJsonObject{{"step:programme:x:status", "completed"}, {"step:x:programme:note", "n"}} << "-"
            << "";
    }
    void statusFromMap() {
        QFETCH(QJsonObject, map);
        QFETCH(QString, status);
        QFETCH(QString, startingNote);
        const TenderWorkflow workflow = TenderWorkflow::fromJson(map);
        // The default "-" keeps "no status" apart from a stored empty one; with an empty default
        // the null status row would prove nothing.
        QCOMPARE(workflowStatus(workflow, "programme").value_or("-"), status);
        QCOMPARE(workflowStartingNote(workflow, "programme"), startingNote);
    }

    void columnThatIsNoMapReadsEmpty_data() {
        QTest::addColumn<QJsonValue>("column");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        // Text that looks like an entry key is still no map, so it adds no step.
        QTest::newRow("text") << QJsonValue("step:isv:status");
        QTest::newRow("array") << QJsonValue(QJsonArray{"isv"});
    }
    void columnThatIsNoMapReadsEmpty() {
        QFETCH(QJsonValue, column);
        const TenderWorkflow workflow = TenderWorkflow::fromJson(column);
        // Equality with a default-built workflow shows that nothing at all was taken over, beyond
        // the one step asked for below.
        QCOMPARE(workflow, TenderWorkflow());
        QCOMPARE(workflowStatus(workflow, "isv"), std::nullopt);
    }

    void rowState_data() {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<bool>("defaultCompleted");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("notApplicable");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("description");
        // With an empty map the caller's defaults pass through unchanged.
        QTest::newRow("defaults while nothing stored") << QJsonObject{} << true << true << false << "Ready"
                                                       << "2 of 3";
        // A stored status beats the default in both directions: here "open" turns a completed
        // default off and replaces "Ready" with the status's own wording.
        QTest::newRow("stored open overrides a completed default")
            << QJsonObject{{"step:isv:status", "open"}} << true << false << false << "To complete"
            << "2 of 3";
        // The row leaves out "by client", although workflowStartingNote returns a bare value as
        // the note. A change that makes the two agree would alter what the row shows.
        QTest::newRow("bare key counts as completed and N/A but shows no note")
            << QJsonObject{{"isv", "by client"}} << false << true << true << "N/A"
            << "2 of 3";
        // The note is appended to the default description with a middle dot: "2 of 3" and "Sheet
        // v2" give "2 of 3 · Sheet v2".
        QTest::newRow("completed with note")
            << QJsonObject{{"step:isv:status", "completed"}, {"step:isv:note", "Sheet v2"}} << false << true << false
            << "Completed"
            << "2 of 3 \u00B7 Sheet v2";
        // Completion and wording are decided apart: "paused" is not "open", so the row counts as
        // completed, yet it has no wording of its own and reads "To complete".
        QTest::newRow("unknown stored status reads as to complete but completed")
            << QJsonObject{{"step:isv:status", "paused"}} << false << true << false << "To complete"
            << "2 of 3";
    }
    void rowState() {
        QFETCH(QJsonObject, map);
        QFETCH(bool, defaultCompleted);
        QFETCH(bool, completed);
        QFETCH(bool, notApplicable);
        QFETCH(QString, statusText);
        QFETCH(QString, description);
        const TenderWorkflowRowState state =
            tenderWorkflowRowState(TenderWorkflow::fromJson(map), "isv",
                                   TenderWorkflowRowDefaults{"2 of 3", defaultCompleted, false, "Ready"});
        QCOMPARE(state.completed, completed);
        QCOMPARE(state.notApplicable, notApplicable);
        QCOMPARE(state.statusText, statusText);
        QCOMPARE(state.description, description);
    }

    void idsAndStepKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rowId");
        QTest::addColumn<bool>("stepKey");
        // Capital hex digits are accepted. No row in this table is both a row id and a step key.
        QTest::newRow("uuid") << "3F2504E0-4F89-11D3-9A0C-0305E82C3301" << true << false;
        QTest::newRow("preview id") << "preview-tender-1" << false << false;
        // The right length and hyphens are not enough; the characters must be hex digits.
        QTest::newRow("36 chars not hex") << "zzzzzzzz-4f89-11d3-9a0c-0305e82c3301" << false << false;
        // Colons are allowed inside a step key, which is why the map lookup must cope with keys
        // such as "design:team".
        QTest::newRow("design step") << "design:team" << false << true;
        QTest::newRow("pipeline step") << "labour_model" << false << true;
        QTest::newRow("space") << "design team" << false << false;
        QTest::newRow("quote") << "x'y" << false << false;
        // An accented letter is refused, so a check based on Unicode letters would be too wide.
        QTest::newRow("accented letter") << "d\u00E9sign" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void idsAndStepKeys() {
        QFETCH(QString, text);
        QFETCH(bool, rowId);
        QFETCH(bool, stepKey);
        QCOMPARE(isPreconstructionRowId(text), rowId);
        QCOMPARE(isTenderWorkflowStepKey(text), stepKey);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestTenderWorkflow)
#include "test_tender_workflow.moc"
