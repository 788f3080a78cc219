// The pure rules behind the statement screen's commands: the next valuation's number, the view of one
// financial statement every output reads, which statement a project record belongs to, and what the
// financial statement dialog accepts.

#include "model/commercial/domain/statement_selection.h"
#include "features/commercial/presentation/commercial_dialogs.h"

#include "async/wait_for.h"
#include "shared/kit/transient_message.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// Checks free functions directly and two dialogs through their widgets, mostly from data tables
// that pair an input with the answer expected. The helpers build a small fixed document whose
// records are tagged a, b or nothing, so a view narrowed to one statement can be told from the
// full one by its counts. The dialog tests start an asynchronous task, wait until the dialog is
// visible under its parent, find its widgets by object name and click them. Only then do they wait
// for the task, because its answer depends on those clicks.
CommercialLine lineOf(const QString &statement, const QString &item) {
    CommercialLine line = CommercialLine::blank(item);
    line.financialStatementId = statement;
    return line;
}

// The description is the same for all entries made here, so the value is what tells them apart: a
// view that holds "10" holds the entry tagged a.
CommercialValuationEntry entryOf(const QString &statement, const QString &value) {
    return CommercialValuationEntry::blank(QStringLiteral("Valuation"), value, statement);
}

// The records stay the same whatever statements are passed, so a document listing only a still
// holds records tagged b. For a there are provisional sums 1 and 2, no variation, and one
// valuation worth 10. One variation and one valuation carry a blank statement id, to show what a
// narrowed view does with untagged records.
CommercialDocument documentWith(const QStringList &statements) {
    CommercialDocument document;
    document.vatRate = QStringLiteral("5");
    // This record names no statement, so finding it in a view narrowed to a shows that CVR records
    // are carried over unfiltered.
    document.cvrRecords = QJsonArray{QJsonObject{{"id", "cvr-1"}}};
    for (const QString &id : statements) {
        document.financialStatements.append(ProjectFinancialStatement{id, id.toUpper(), 100});
    }
    document.provisionalSums = {lineOf("a", "1"), lineOf("b", "1"), lineOf("a", "2")};
    document.variations = {lineOf("b", "1"), lineOf("", "1")};
    document.valuationEntries = {entryOf("a", "10"), entryOf("b", "20"), entryOf("", "30")};
    return document;
}

} // namespace

class TestStatementSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The answer is one more than the highest number found, not the count of entries: 2 and 7 give
    // 8. An entry counts only if its whole trimmed text is the word and a number, so "Valuation 9
    // final" is passed over and 3 leads to 4. With no numbered entry the result is "Valuation 1".
    void nextValuationDescription_data() {
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList{} << "Valuation 1";
        QTest::newRow("case, inner spaces and other entries")
            << QStringList{"Valuation 2", "valuation  7", "Retention release"} << "Valuation 8";
        QTest::newRow("trimmed; trailing words do not count")
            << QStringList{"  Valuation 3 ", "Valuation 9 final", "Valuation"} << "Valuation 4";
        QTest::newRow("only other forms") << QStringList{"Invoice 12", "Retention release"} << "Valuation 1";
    }
    void nextValuationDescription() {
        QFETCH(QStringList, descriptions);
        QFETCH(QString, next);
        QList<CommercialValuationEntry> entries;
        for (const QString &description : descriptions) {
            // Only the description is given, because the next number is worked out from the
            // descriptions alone.
            entries.append(CommercialValuationEntry::blank(description));
        }
        QCOMPARE(commercial::nextValuationDescription(entries), next);
    }

    // A row marked whole expects every record back, including those tagged for other statements.
    // That holds when nothing is selected, when the document lists just one statement, and when
    // the selected id is not in the list. Only a known id among several statements narrows the
    // view.
    void oneStatementsView_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("selected"); // "-" for none
        QTest::addColumn<bool>("whole");
        QTest::newRow("none selected") << QStringList{"a", "b"} << "-" << true;
        QTest::newRow("one statement only") << QStringList{"a"} << "a" << true;
        QTest::newRow("an unknown id") << QStringList{"a", "b"} << "z" << true;
        QTest::newRow("two statements: the selected one's records") << QStringList{"a", "b"} << "a" << false;
    }
    void oneStatementsView() {
        QFETCH(QStringList, statements);
        QFETCH(QString, selected);
        QFETCH(bool, whole);
        CommercialDocument document = documentWith(statements);
        // The marker is set on the input so that both outcomes can be seen: a whole view keeps the
        // revision, while a narrowed one must come back without it.
        document.hasReadMarker = true;
        document.readRevision = QStringLiteral("r1");
        // The table column is a plain string, so "-" is turned into an empty optional here. An
        // empty string would be a different input, a selected statement with a blank id.
        const CommercialDocument view = commercial::financialStatementView(
            document, selected == "-" ? std::nullopt : std::optional<QString>(selected));
        // Nothing may be filtered in this branch, so the counts stay at 3 provisional sums, 2
        // variations and 3 valuation entries even where the document lists a alone.
        if (whole) {
            QCOMPARE(view.provisionalSums.size(), document.provisionalSums.size());
            QCOMPARE(view.variations.size(), document.variations.size());
            QCOMPARE(view.valuationEntries.size(), document.valuationEntries.size());
            QCOMPARE(view.financialStatements, document.financialStatements);
            QCOMPARE(view.readRevision, document.readRevision);
            return;
        }
        QCOMPARE(view.financialStatements.size(), 1);
        QCOMPARE(view.financialStatements.first().id, selected);
        QStringList items;
        // Collects the items in the order of the view while checking each line's tag. The stored
        // order is a/1, b/1, a/2, so dropping b must leave 1 and then 2.
        for (const CommercialLine &line : view.provisionalSums) {
            items << line.item;
            QCOMPARE(line.financialStatementId, selected);
        }
        QCOMPARE(items, QStringList({"1", "2"})); // stored order
        QCOMPARE(view.provisionalSums.first().id, document.provisionalSums.first().id);
        // The stored variations are tagged b and blank. An empty list therefore shows that an
        // untagged record is left out of a narrowed view and does not fall to the first statement.
        QVERIFY(view.variations.isEmpty());
        QCOMPARE(view.valuationEntries.size(), 1);
        QCOMPARE(view.valuationEntries.first().value, QStringLiteral("10"));
        QCOMPARE(view.vatRate, document.vatRate);
        QCOMPARE(view.cvrRecords, document.cvrRecords);
        // A narrowed view holds only part of the stored records, so it must not carry the revision
        // that was read for the full document. Both the text and the flag have to be cleared.
        QVERIFY(view.readRevision.isNull() && !view.hasReadMarker);
    }

    // Untagged records belong to the first statement, so adding a tag can move a record away from
    // it. Where two statement tags are present the earlier one wins: a then b does not belong to
    // b. Other tags, such as "qs-not-required", leave the record untagged for this purpose.
    void recordMembership_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("belongs");
        QTest::newRow("tagged for it") << QStringList{"x", "financial-statement:b"} << "b" << true;
        QTest::newRow("tagged for another") << QStringList{"financial-statement:b"} << "a" << false;
        QTest::newRow("the first tag decides")
            << QStringList{"financial-statement:a", "financial-statement:b"} << "b" << false;
        QTest::newRow("untagged: the first statement") << QStringList{"qs-not-required"} << "a" << true;
        QTest::newRow("untagged: not a later one") << QStringList{} << "b" << false;
    }
    void recordMembership() {
        QFETCH(QStringList, tags);
        QFETCH(QString, statement);
        QFETCH(bool, belongs);
        // The last argument is the id of the first statement, fixed to a for all rows. It matters
        // only for tag lists without a statement tag.
        QCOMPARE(commercial::recordBelongsToStatement(tags, statement, QStringLiteral("a")), belongs);
    }

    // The stored column is read only for accepted rows, so the 0.0 in refused rows is filler.
    // Grouping commas are dropped before the number is read, which turns "1,250,000.50" into
    // 1250000.5 and leaves nothing to read from a lone comma.
    void statementDialogFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");
        QTest::newRow("grouped with pence") << " CAPEX "
                                            << "1,250,000.50" << true << 1250000.5;
        QTest::newRow("zero") << "CAPEX"
                              << "0" << false << 0.0;
        QTest::newRow("negative") << "CAPEX"
                                  << "-5" << false << 0.0;
        QTest::newRow("empty value") << "CAPEX"
                                     << "" << false << 0.0;
        QTest::newRow("a lone comma") << "CAPEX"
                                      << "," << false << 0.0;
        QTest::newRow("blank name") << "   "
                                    << "100" << false << 0.0;
    }
    void statementDialogFields() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        // With no existing statement the function makes a new one, which gets a generated id with
        // the "statement-" prefix and the source "custom".
        const auto made = financialStatementFromFields(name, value, std::nullopt);
        QCOMPARE(made.has_value(), accepted);
        if (made) {
            QCOMPARE(made->name, QStringLiteral("CAPEX"));
            QCOMPARE(made->authorisedValue, stored);
            QCOMPARE(made->source, QStringLiteral("custom"));
            QVERIFY(made->id.startsWith(QStringLiteral("statement-")));
            // An edit keeps the statement's id and source.
            const ProjectFinancialStatement existing{QStringLiteral("loi-works"), QStringLiteral("LOI"), 1, "loi"};
            const auto edited = financialStatementFromFields(name, value, existing);
            QCOMPARE(edited->id, existing.id);
            QCOMPARE(edited->source, existing.source);
        }
    }

    // The dialog itself: refused input keeps it open with the message; "Delete statement" is offered
    // for custom statements only and answers the deletion after its confirmation.
    void statementDialog_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("custom") << "custom" << true;
        QTest::newRow("letter of intent") << "loi" << false;
        QTest::newRow("purchase order") << "po" << false;
        QTest::newRow("project") << "project" << false;
    }
    void statementDialog() {
        QFETCH(QString, source);
        QFETCH(bool, deletable);
        QWidget parent;
        parent.show();
        auto task = showFinancialStatementDialog(
            &parent, ProjectFinancialStatement{QStringLiteral("s-1"), QStringLiteral("Strip-out"), 250, source});
        QDialog *dialog = nullptr;
        // The condition is evaluated again while events are processed, and it assigns dialog on
        // each try. The dialog is not expected to exist as soon as the call above returns.
        QTRY_VERIFY((dialog = parent.findChild<QDialog *>(QStringLiteral("financialStatementDialog"))) &&
                    dialog->isVisible());
        auto *remove = dialog->findChild<QAbstractButton *>(QStringLiteral("deleteStatement"));
        // For sources other than "custom" the button must be absent altogether, not just hidden or
        // disabled, as a child lookup would still find it.
        QCOMPARE(remove != nullptr, deletable);
        // The name stays "Strip-out", so the value of 0 alone is what makes saving fail.
        dialog->findChild<QLineEdit *>(QStringLiteral("statementValue"))->setText(QStringLiteral("0"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("saveStatement"))->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("statementError"))->text(),
                 QStringLiteral("Enter a name and value above GBP 0."));
        if (!deletable) {
            dialog->reject();
            // Rejecting the dialog completes the task with an empty answer, which a caller can
            // tell from a deletion, where the answer is present and its deleted flag is set.
            QVERIFY(!async::waitForTask(std::move(task)));
            return;
        }
        remove->click();
        QDialog *confirm = nullptr;
        // The confirmation is looked up as a child of the dialog, not of the parent window. The
        // first click only opens it, and the task is waited for after the second click.
        QTRY_VERIFY((confirm = dialog->findChild<QDialog *>(QStringLiteral("confirmDeleteFinancialStatement"))) &&
                    confirm->isVisible());
        confirm->findChild<QAbstractButton *>(QStringLiteral("confirmDeleteStatement"))->click();
        const auto result = async::waitForTask(std::move(task));
        QVERIFY(result && result->deleted && !result->statement);
    }

    // The not-required dialog wants a QS comment and answers it trimmed; a cancel answers none.
    void notRequiredDialog() {
        QWidget parent;
        parent.resize(800, 600);
        parent.show();
        ProjectActionItem record;
        record.reference = QStringLiteral("VAR-4");
        record.title = QStringLiteral("Extra door");
        auto task = showMarkNotRequiredDialog(&parent, record);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = parent.findChild<QDialog *>(QStringLiteral("markNotRequiredDialog"))) &&
                    dialog->isVisible());
        auto *mark = dialog->findChild<QAbstractButton *>(QStringLiteral("markNotRequired"));
        auto *comment = dialog->findChild<QPlainTextEdit *>(QStringLiteral("qsComment"));
        comment->setPlainText(QStringLiteral("   "));
        mark->click();
        QVERIFY(dialog->isVisible());
        // The pointer is checked first because the next line reads through it. A failed QVERIFY
        // leaves the function, so a missing message is reported and not dereferenced.
        QVERIFY(TransientMessage::current(dialog));
        QCOMPARE(TransientMessage::current(dialog)->text(), QStringLiteral("Enter a QS comment first."));
        comment->setPlainText(QStringLiteral("  Covered by VAR-2 "));
        mark->click();
        QCOMPARE(async::waitForTask(std::move(task)), std::optional<QString>(QStringLiteral("Covered by VAR-2")));

        auto cancelled = showMarkNotRequiredDialog(&parent, record);
        // The pointer is assigned afresh here, so the reject below goes to the second dialog and
        // not to the one already answered.
        QTRY_VERIFY((dialog = parent.findChild<QDialog *>(QStringLiteral("markNotRequiredDialog"))) &&
                    dialog->isVisible());
        dialog->reject();
        QVERIFY(!async::waitForTask(std::move(cancelled)));
    }
};

PELLORIN_TEST_MAIN(TestStatementSelection)
#include "test_statement_selection.moc"
