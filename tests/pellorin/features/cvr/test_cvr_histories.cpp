// A CVR line's histories: approved variation totals, what is linked to and offered to a line, the
// add forms, the listing order, and the three dialogs changing the line while they are open.

#include "async/wait_for.h"
#include "features/cvr/presentation/cvr_page/cvr_history_dialogs.h"
#include "features/cvr/presentation/cvr_page/cvr_history_rules.h"

#include "test_registry.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// Checks how a CVR line's histories are totalled, sorted and offered, first by calling the rule
// functions on hand-built lists and then by working the dialogs with key presses and clicks. The
// dialog tests share one fixture, whose callbacks give the dialog the same record that the test
// reads back afterwards. Opening must come first, because typing, adding and reading rows all go
// through the dialog found then. Finishing presses Done and waits for the dialog's task, so the
// task ends before the fixture goes.
CvrApprovedVariationSource historySource(const QString &key, const QString &trade, const QString &bq,
                                         std::optional<QString> lineId, double amount, bool costed = true) {
    CvrApprovedVariationSource source;
    source.sourceKey = key;
    source.trade = trade;
    source.description = QStringLiteral("Variation ") + key;
    source.bqRef = bq;
    source.cvrLineId = lineId;
    source.amount = amount;
    source.costed = costed;
    return source;
}

// A record of one subcontract line "Roofing" (id "r") and another line "Brickwork" (id "b"), with a
// history dialog open over one of them.
struct HistoryFixture {
    // Declared before the widget and the task, so it is destroyed after both and the callbacks
    // below never outlive what they read.
    CvrRecord record;
    QList<CvrApprovedVariationSource> sources;
    // Counts calls of the changed callback, so a test can tell a refused entry (no call) from an
    // accepted one.
    int changes = 0;
    QStringList refreshed;
    QWidget parent;
    // Empty until open() fills it, and moved out by done(), so one opening allows one done().
    std::optional<QCoro::Task<>> showing;
    QDialog *dialog = nullptr;

    HistoryFixture() {
        CvrCostLine roof;
        roof.id = "r";
        roof.section = CvrSection::subcontractors;
        roof.description = "Roofing";
        roof.originalBudget = 5000;
        CvrCostLine brick;
        brick.id = "b";
        brick.section = CvrSection::materials;
        brick.description = "Brickwork";
        record.lines = {roof, brick};
    }
    CvrCostLine &line(const QString &id) { return *record.lineById(id); }
    void open(CvrLineHistory which, const QString &lineId, const QString &name) {
        CvrHistoryAccess access;
        // The line is looked up by id at each call instead of keeping a pointer, which would
        // dangle if the record's list of lines moved its elements.
        access.line = [this, lineId] { return record.lineById(lineId); };
        access.record = [this] { return &record; };
        access.approvedSources = [this] { return sources; };
        // Only notes the id asked for. No accrual is worked out here, so the accrual changes only
        // by what a test types.
        access.refreshSuggestedAccrual = [this](const QString &id) { refreshed << id; };
        access.changed = [this] { ++changes; };
        // The callbacks capture this fixture's address, so a fixture must stay where it was built
        // while the dialog is open.
        showing.emplace(showCvrLineHistory(&parent, which, access));
        QCoreApplication::processEvents();
        // Gives null when no dialog of that name appeared, and the helpers below use the pointer
        // without checking it.
        dialog = parent.findChild<QDialog *>(name);
    }
    void type(const QString &field, const QString &text) {
        // Real key events make the field emit its textEdited signal, which setText() would not. An
        // empty text leaves just the Backspace, which is how a test empties a field.
        auto *edit = dialog->findChild<QLineEdit *>(field);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace); // as a user empties it
        QTest::keyClicks(edit, text);
    }
    void add() { dialog->findChild<QPushButton *>("cvrHistoryAdd")->click(); }
    QString footer() const { return dialog->findChild<QLabel *>("cvrHistoryFooter")->text(); }
    QString message() const {
        auto *label = dialog->findChild<QLabel *>("cvrHistoryMessage");
        // isHidden() reports whether the label itself was hidden, whatever its parents' state, so
        // an old text left in a hidden label does not count as a message.
        return label->isHidden() ? QString() : label->text();
    }
    // The texts of the list's rows, cells joined with "|".
    QStringList rows() const {
        QStringList texts;
        for (QWidget *row : dialog->findChildren<QWidget *>("cvrHistoryRow")) {
            QStringList cells;
            // Only labels are collected, so a row's delete button adds no cell, while an empty
            // label still gives an empty one, as in "value||£1,000.00".
            for (QLabel *cell : row->findChildren<QLabel *>()) {
                cells << cell->text();
            }
            texts << cells.join("|");
        }
        return texts;
    }
    void done() {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == "Done") {
                button->click();
            }
        }
        // The click only asks the dialog to close. Waiting here lets the coroutine finish while
        // the record and callbacks it uses still exist.
        async::waitForTask(std::move(*showing));
    }
};

} // namespace

class TestCvrHistories : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clientVariationTotalsTakeEachValueToPence_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<qint64>("pence");
        // Each 0.005 rounds to 1p, giving 2p. Adding first would give 0.01, which is only 1p.
        QTest::newRow("two half pennies are two pennies") << QList<double>{0.005, 0.005} << qint64(2);
        // 100.125 becomes 10013p, -0.004 becomes 0p and -20 becomes -2000p, together 8013p.
        // Rounding the sum 80.121 instead would give 8012p.
        QTest::newRow("mixed signs") << QList<double>{100.125, -0.004, -20} << qint64(8013);
        QTest::newRow("none") << QList<double>{} << qint64(0);
    }
    void clientVariationTotalsTakeEachValueToPence() {
        QFETCH(QList<double>, values);
        QFETCH(qint64, pence);
        QList<CvrApprovedVariationSource> sources;
        for (double value : values) {
            sources.append(historySource("k", "", "", std::nullopt, value));
        }
        QCOMPARE(cvrClientVariationTotalPence(sources), pence);
        QCOMPARE(cvrClientVariationTotal(sources), double(pence) / 100);
    }

    // Offered: this line's first, then its trade's, then by bq reference; taken ones and value-only
    // ones never; an adjustment deleted offers its variation again.
    void offeredAndLinkedVariations() {
        HistoryFixture f;
        // The references work against the expected order: "3" has the last one, Z9, yet comes
        // first through its line id, and "2" has A1 yet comes last because its trade is Drainage.
        // Only "4" (A5) and "1" (B2), both Roofing, are settled by reference.
        f.sources = {historySource("1", "Roofing", "B2", std::nullopt, 10),
                     historySource("2", "Drainage", "A1", std::nullopt, 20),
                     historySource("3", "Drainage", "Z9", QString("r"), 30),
                     historySource("4", "Roofing", "A5", std::nullopt, 40),
                     historySource("5", "Roofing", "A0", QString("r"), 50, false)};
        QStringList keys;
        for (const auto &source : cvrOfferedVariations(f.sources, f.record, f.line("r"))) {
            keys << source.sourceKey;
        }
        QCOMPARE(keys, (QStringList{"3", "4", "1", "2"}));
        QStringList linked;
        for (const auto &source : cvrLinkedVariations(f.sources, f.line("r"))) {
            linked << source.sourceKey;
        }
        // "1" and "4" carry no line id and are linked because their trade equals the line's
        // description. The linked list keeps the order of the sources, unlike the offered one.
        QCOMPARE(linked, (QStringList{"1", "3", "4", "5"})); // value-only is linked, never offered
        QVERIFY(cvrLinkedVariations(f.sources, f.line("b")).isEmpty());

        CvrApprovedChangeEntry taken;
        taken.description = "Costed";
        taken.amount = 5;
        // The entry goes on the Brickwork line but the offers are asked for Roofing, so a
        // variation taken by one line is withdrawn from the others too.
        taken.sourceKey = QString("4");
        f.line("b").addApprovedChangeEntry(taken);
        keys.clear();
        for (const auto &source : cvrOfferedVariations(f.sources, f.record, f.line("r"))) {
            keys << source.sourceKey;
        }
        QCOMPARE(keys, (QStringList{"3", "1", "2"}));
        f.line("b").removeApprovedChangeEntry(taken.id);
        // Back to four of the five sources, since "5" is still value-only.
        QCOMPARE(cvrOfferedVariations(f.sources, f.record, f.line("r")).size(), 4);
    }

    void newestFirstKeepsLaterAddedFirstOnOneDate() {
        QList<CvrCostEntry> entries;
        // "a" and "c" share 1 January. A plain stable sort by falling date would leave "a" before
        // "c", but the later added "c" has to come first.
        for (const auto &[day, supplier] : QList<std::pair<int, QString>>{{1, "a"}, {3, "b"}, {1, "c"}, {2, "d"}}) {
            CvrCostEntry entry;
            entry.date = QDate(2026, 1, day);
            entry.supplier = supplier;
            entries.append(entry);
        }
        QStringList order;
        for (const CvrCostEntry &entry : cvrNewestFirst(entries)) {
            order << entry.supplier;
        }
        QCOMPARE(order, (QStringList{"b", "d", "c", "a"}));
        QCOMPARE(entries.first().supplier, QStringLiteral("a")); // the line's list keeps its order
    }

    // Client variations: a negative value is accepted and the footer falls; blank or zero is refused.
    void clientVariationHistory() {
        HistoryFixture f;
        // No line id is given, so this variation reaches the Roofing line by its trade alone.
        f.sources = {historySource("1", "Roofing", "B2", std::nullopt, 100)};
        f.open(CvrLineHistory::clientVariations, "r", "cvrClientVariationHistory");
        QVERIFY(f.dialog);
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Roofing · client variations"));
        QCOMPARE(f.rows(), QStringList{"Opening|Variation 1|B2|Financial Statement · linked|£100.00"});
        QCOMPARE(f.footer(), QStringLiteral("Linked £100.00 · Manual £0.00 · Total £100.00"));
        // Spaces only, with a valid amount, so the refusal can come only from the description. The
        // next attempt turns this round, with a good description and a zero amount.
        f.type("cvrHistoryFirst", "   ");
        f.type("cvrHistoryAmount", "5");
        f.add();
        QCOMPARE(f.message(), cvrClientVariationRefusal);
        f.type("cvrHistoryFirst", "Omit gutter");
        f.type("cvrHistoryAmount", "0");
        f.add();
        QCOMPARE(f.message(), cvrClientVariationRefusal);
        // Both refusals left the line alone and reported no change.
        QCOMPARE(f.changes, 0);
        // Only the amount is retyped: a refusal keeps what was entered, so "Omit gutter" is still
        // in the first field.
        f.type("cvrHistoryAmount", "-250");
        f.add();
        QCOMPARE(f.message(), QString());
        QCOMPARE(f.changes, 1);
        QCOMPARE(f.line("r").manualClientVariations(), -250.0);
        // 100 linked and -250 manual give -150, with the minus sign placed before the pound sign.
        QCOMPARE(f.footer(), QStringLiteral("Linked £100.00 · Manual -£250.00 · Total -£150.00"));
        QVERIFY(f.dialog->findChild<QLineEdit *>("cvrHistoryFirst")->text().isEmpty());
        f.done();
    }

    // Budget adjustments: an opening row for what entries do not account for, and the footer.
    void budgetAdjustmentHistory() {
        HistoryFixture f;
        // Set with no entries behind it, so the whole 1000 has to appear as the opening row.
        f.line("r").approvedChanges = 1000;
        f.open(CvrLineHistory::budgetAdjustments, "r", "cvrApprovedChangeHistory");
        QCOMPARE(f.rows(), QStringList{"Opening|Opening / brought-forward adjustment|Existing CVR value||£1,000.00"});
        f.type("cvrHistoryFirst", "Extra scaffold");
        f.type("cvrHistoryAmount", "200");
        f.add();
        QCOMPARE(f.footer(), QStringLiteral("Budget adjustments £1,200.00"));
        QCOMPARE(f.rows().size(), 2);
        // The total is now 1200 and the entries explain 200 of it, so the opening row stays at
        // 1200 - 200 = 1000.
        QVERIFY(f.rows().first().endsWith("£1,000.00"));
        // Adding an adjustment asks once for the line's suggested accrual to be refreshed.
        QCOMPARE(f.refreshed, QStringList{"r"});
        f.dialog->findChild<QToolButton *>("cvrHistoryDelete")->click();
        // Deleting the entry takes its 200 off again and leaves the opening 1000. It counts as the
        // second change, after the add.
        QCOMPARE(f.line("r").approvedChanges, 1000.0);
        QCOMPARE(f.changes, 2);
        f.done();
    }

    // Costs: entries keep supplier and date for the next; the accrual moves the forecast until the
    // forecast is typed; an emptied accrual is 0 and manual.
    void costHistory() {
        HistoryFixture f;
        f.open(CvrLineHistory::costs, "r", "cvrCostHistory");
        QCOMPARE(f.rows(), QStringList());
        QVERIFY(f.dialog->findChild<QPushButton *>("cvrHistoryDate"));
        f.type("cvrHistoryFirst", "Acme");
        f.type("cvrHistoryReference", "INV-1");
        f.type("cvrHistoryAmount", "100");
        f.add();
        QCOMPARE(f.dialog->findChild<QLineEdit *>("cvrHistoryFirst")->text(), QStringLiteral("Acme"));
        QVERIFY(f.dialog->findChild<QLineEdit *>("cvrHistoryReference")->text().isEmpty());
        QVERIFY(f.dialog->findChild<QLineEdit *>("cvrHistoryAmount")->text().isEmpty());
        // No supplier is typed this time, so the second entry can get "Acme" only from the field
        // kept after the first.
        f.type("cvrHistoryAmount", "50");
        f.add();
        const QList<CvrCostEntry> &entries = f.line("r").costEntries;
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).supplier, QStringLiteral("Acme"));
        QCOMPARE(entries.at(1).date, entries.at(0).date);
        QCOMPARE(f.footer(), QStringLiteral("Costs to date £150.00"));
        // The supplier is still filled in, so the missing amount is what gets this refused.
        f.type("cvrHistoryAmount", "");
        f.add();
        QCOMPARE(f.message(), cvrCostEntryRefusal);

        auto *forecast = f.dialog->findChild<QLineEdit *>("cvrHistoryForecast");
        f.type("cvrHistoryAccrual", "1000");
        QVERIFY(f.line("r").accrualManualOverride);
        QCOMPARE(forecast->text(), QStringLiteral("3850.00")); // 5000 - 150 - 1000
        f.type("cvrHistoryForecast", "10");
        QVERIFY(f.line("r").forecastManualOverride);
        // If the forecast still followed the accrual it would now be 5000 - 150 - 2000 = 2850. The
        // typed 10 has to stay, and its text is not reformatted to "10.00" either.
        f.type("cvrHistoryAccrual", "2000");
        QCOMPARE(forecast->text(), QStringLiteral("10"));
        QCOMPARE(f.line("r").forecastToComplete, 10.0);
        f.type("cvrHistoryAccrual", "");
        QCOMPARE(f.line("r").accruedCost, 0.0);
        // Emptying the field does not hand the accrual back to the suggested figure.
        QVERIFY(f.line("r").accrualManualOverride);
        f.done();
    }
};

PELLORIN_TEST_MAIN(TestCvrHistories)
#include "test_cvr_histories.moc"
