// The statements the labour model keys its commercial side by, read from a commercial document
// text: the document's own, the whole project's when it names none, none for a text that holds no
// document.

#include "async/wait_for.h"
#include "model/commercial/data/labour_statement_reading.h"

#include "test_registry.h"

using namespace pellorin;

namespace {

// Joins each statement's id and name into one string, so a single list comparison checks both
// fields and the order they come in.
QStringList labourStatementTexts(const QList<LabourStatement> &statements) {
    QStringList texts;
    for (const LabourStatement &statement : statements) {
        texts << statement.id + QLatin1Char('|') + statement.name;
    }
    return texts;
}

class TestLabourStatementReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The text is optional because a missing document and an unreadable one are separate inputs,
    // though both must give no statements. Only a document that can be read falls back to the
    // whole project's statement, as the "{}" row shows.
    void statementsOfADocumentText_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("no document") << std::optional<QString>() << QStringList();
        QTest::newRow("not JSON") << std::optional<QString>(QStringLiteral("{broken")) << QStringList();
        QTest::newRow("no statements named")
            << std::optional<QString>(QStringLiteral("{}"))
            << QStringList{QStringLiteral("project-statement|Project financial statement")};
        // The ids run against the alphabet, so a reading that sorted them would fail here.
        QTest::newRow("the document's own, in order")
            << std::optional<QString>(QStringLiteral(
                   R"({"financial_statements":[{"id":"phase-b","name":"Phase B"},{"id":"phase-a","name":"Phase A"}]})"))
            << QStringList{QStringLiteral("phase-b|Phase B"), QStringLiteral("phase-a|Phase A")};
    }
    void statementsOfADocumentText() {
        QFETCH(std::optional<QString>, text);
        QFETCH(QStringList, statements);
        Project project;
        // The fallback row expects the id "project-statement", so the project's own id must not
        // leak into it.
        project.id = QStringLiteral("p1");
        QCOMPARE(labourStatementTexts(labourStatementsOf(project, text)), statements);
    }

    // A null storage must still give a usable source. The cached read answers at once and the
    // other is a task that has to be waited for, so both paths are checked.
    void withoutStorageThereIsNoDocument() {
        const LabourStatementSource source = labourStatementSourceOver(nullptr);
        QCOMPARE(source.cachedDocumentJson(QStringLiteral("p1")), std::nullopt);
        QCOMPARE(async::waitForTask(source.documentJson(QStringLiteral("p1"))), std::nullopt);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLabourStatementReading)
#include "test_labour_statement_reading.moc"
