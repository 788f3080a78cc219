/*
 * Drives KeyedTableModel through two small subclasses: one with three text columns, and one whose
 * records count how often they are copied. The main test fills a model with one list, puts
 * persistent indexes on some rows, lays a second list over the first and compares the row signals,
 * in order, with an expected log. Further tests look at the same updates through a selection
 * model, through dataChanged, through the copy counter and through the key lookups. The helper
 * lists derive a record wholly from its id, so the same id in two lists gives equal records unless
 * a test changes one.
 */
#include "shared/register/keyed_table_model.h"
#include "test_registry.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

using namespace pellorin;

namespace {

// Equality covers all four fields and compares the value exactly, so 200 and 200.001 make two
// different records although both are shown as 200.00.
struct Line {
    qint64 id = 0;
    QString item;
    double value = 0;
    QString status;
    bool operator==(const Line &) const = default;
};

// Three columns: item, value (shown as money), status.
class LinesModel : public KeyedTableModel<Line> {
public:
    using KeyedTableModel::KeyedTableModel;
    // Mutable because cell() is const. It grows with each call of cell(), whatever the role, so a
    // test sets it back to 0 just before the step it measures.
    mutable int cellReads = 0;

protected:
    qint64 keyOf(const Line &line) const override { return line.id; }
    int columns() const override { return 3; }
    QVariant cell(const Line &line, int column, int role) const override {
        // Counted ahead of the role check, so that reads for roles which yield nothing are seen
        // too.
        ++cellReads;
        if (role != Qt::DisplayRole) {
            return {};
        }
        switch (column) {
        case 0: return line.item;
        // Two decimals hide small differences: 200.001 gives "200.00", the same text as 200, which
        // is what the row "a value below what is shown" relies on.
        case 1: return QString::number(line.value, 'f', 2);
        default: return line.status;
        }
    }
};

// A record that counts its copies, to see that a list taken over is moved in.
struct Counted {
    // One total for all records of this type. No test sets it back, so the expected numbers in
    // recordsTakenOverAreMovedNotCopied are running totals: 0 up to the last list, then 3.
    static inline int copies = 0;
    qint64 id = 0;
    QString text;
    Counted() = default;
    Counted(qint64 id, QString text) : id(id), text(std::move(text)) { }
    Counted(const Counted &other) : id(other.id), text(other.text) { ++copies; }
    // The copy constructor above suppresses the implicit move operations. Without this line and
    // the defaulted move assignment, a move would fall back to a copy and be counted as one.
    Counted(Counted &&) noexcept = default;
    Counted &operator=(const Counted &other) {
        ++copies;
        id = other.id;
        text = other.text;
        return *this;
    }
    Counted &operator=(Counted &&) noexcept = default;
    bool operator==(const Counted &other) const { return id == other.id && text == other.text; }
};

class CountedModel : public KeyedTableModel<Counted> {
public:
    using KeyedTableModel::KeyedTableModel;

protected:
    qint64 keyOf(const Counted &record) const override { return record.id; }
    int columns() const override { return 1; }
    QVariant cell(const Counted &record, int, int role) const override {
        return role == Qt::DisplayRole ? QVariant(record.text) : QVariant();
    }
};

// Builds the records in place in reserved room, so making a list costs no counted copy; a braced
// list of records would copy each one. Ids 1 and 2 with the text "a" give "a1" and "a2".
QList<Counted> countedOf(const QList<qint64> &ids, const QString &text) {
    QList<Counted> records;
    records.reserve(ids.size());
    for (const qint64 id : ids) {
        records.emplace_back(id, text + QString::number(id));
    }
    return records;
}

// Id 2 gives "Item 2", 200 and "Pending" every time, so a row kept from one list to the next
// compares equal and has no reason to signal dataChanged.
QList<Line> linesOf(const QList<qint64> &ids) {
    QList<Line> lines;
    for (const qint64 id : ids) {
        lines.append({id, QStringLiteral("Item %1").arg(id), double(id) * 100, QStringLiteral("Pending")});
    }
    return lines;
}

QList<qint64> shownIds(const LinesModel &model) {
    QList<qint64> ids;
    for (const Line &line : model.records()) {
        ids.append(line.id);
    }
    return ids;
}

} // namespace

class TestKeyedTableModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows that come, go and move are inserted, removed and moved a run of neighbours at a time, so
    // a cell the view holds (its current cell, its selection) stays on its record, and the same list
    // again signals nothing at all. A large change with few rows staying, in many runs, is one reset,
    // unless a held cell lies on (or between the held cells lies) a row that stays.
    void newListsAreLaidOverTheRowsShown_data() {
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<QList<qint64>>("held"); // the records whose rows a persistent index is on
        QTest::addColumn<QStringList>("signalled");
        const QList<qint64> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        const QList<qint64> six{1, 2, 3, 4, 5, 6};
        // Of ten rows, those of records 3 and 8 (rows 2 and 7) stay. The rows below, between and
        // above them go from the bottom up, so the numbers of the rows still to be removed do not
        // shift.
        const QStringList fewStayByRuns{QStringLiteral("removed 8-9"), QStringLiteral("removed 3-6"),
                                        QStringLiteral("removed 0-1")};
        // Gives the braced lists their types; a braced list cannot be the operand of the << that
        // fills a test row.
        const auto row = [](const char *name, const QList<qint64> &before, const QList<qint64> &after,
                            const QList<qint64> &held, const QStringList &signalled) {
            QTest::newRow(name) << before << after << held << signalled;
        };
        row("the same rows", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {});
        row("one added in the middle", {1, 3}, {1, 2, 3}, {1, 3}, {QStringLiteral("inserted 1-1")});
        row("one gone", {1, 2, 3}, {1, 3}, {1, 2, 3}, {QStringLiteral("removed 1-1")});
        // The target of a move is the row it goes in front of, counted before the move: record 3
        // leaves row 2 and lands at the top.
        row("last to first", {1, 2, 3}, {3, 1, 2}, {1, 2, 3}, {QStringLiteral("moved 2-2 to 0")});
        // Step by step: 1 2 3 4 becomes 4 1 2 3, then 4 3 1 2, then 4 3 2 1. Each step takes the
        // last row up to the next place.
        row("reversed", {1, 2, 3, 4}, {4, 3, 2, 1}, {1, 2, 3, 4},
            {QStringLiteral("moved 3-3 to 0"), QStringLiteral("moved 3-3 to 1"), QStringLiteral("moved 3-3 to 2")});
        row("a key twice stays twice", {1}, {1, 1}, {1}, {QStringLiteral("inserted 1-1")});
        // Record 2 moves up first, which gives 1 2 1; the surplus second 1 is then at row 2 and is
        // removed there.
        row("a key twice once more", {1, 1, 2}, {1, 2}, {1, 1, 2},
            {QStringLiteral("moved 2-2 to 1"), QStringLiteral("removed 2-2")});
        row("a run gone at the start", six, {4, 5, 6}, six, {QStringLiteral("removed 0-2")});
        row("a run gone in the middle", six, {1, 2, 6}, six, {QStringLiteral("removed 2-4")});
        row("a run gone at the end", six, {1, 2, 3}, six, {QStringLiteral("removed 3-5")});
        // Records 5 and 6 go first from rows 4-5, then record 2 from row 1, which the first
        // removal left where it was.
        row("keeps and removals interleaved", {1, 2, 3, 4, 5, 6, 7}, {1, 3, 4, 7}, {1, 2, 3, 4, 5, 6, 7},
            {QStringLiteral("removed 4-5"), QStringLiteral("removed 1-1")});
        // Insertions run from the top down: 2 and 3 come in at rows 1-2, which pushes record 4 to
        // row 3, so that 5 and 6 belong at rows 4-5.
        row("runs inserted", {1, 4}, six, {1, 4}, {QStringLiteral("inserted 1-2"), QStringLiteral("inserted 4-5")});
        row("a run moved", {1, 2, 3, 4, 5}, {4, 5, 1, 2, 3}, {1, 2, 3, 4, 5}, {QStringLiteral("moved 3-4 to 0")});
        // Few stay in a few runs: runs, held or not; a list filled, emptied or replaced whole too.
        row("few stay in few runs", ten, {3, 8}, {}, fewStayByRuns);
        row("all new", {1, 2}, {5, 6}, {1, 2}, {QStringLiteral("removed 0-1"), QStringLiteral("inserted 0-1")});
        row("emptied", {1, 2}, {}, {1, 2}, {QStringLiteral("removed 0-1")});
        row("filled", {}, {1, 2, 3}, {}, {QStringLiteral("inserted 0-2")});
        // Few stay in many runs (every tenth of a hundred): one reset when nothing held would be
        // lost by it, runs otherwise.
        QList<qint64> hundred;
        QList<qint64> tenths;
        QStringList tenthsRemoved;
        QStringList tenthsInserted;
        for (qint64 id = 1; id <= 100; ++id) {
            hundred << id;
            // Keeps 5, 15, up to 95; an empty list appends nothing. In the full hundred these
            // records are at rows 4, 14, up to 94.
            tenths << (id % 10 == 5 ? QList<qint64>{id} : QList<qint64>{});
        }
        tenthsRemoved << QStringLiteral("removed 95-99");
        // From the bottom up: kept row 84 gives "removed 85-93", the nine rows between it and kept
        // row 94, and so on down to "removed 5-13".
        for (int kept = 84; kept >= 4; kept -= 10) {
            tenthsRemoved << QStringLiteral("removed %1-%2").arg(kept + 1).arg(kept + 9);
        }
        tenthsRemoved << QStringLiteral("removed 0-3");
        tenthsInserted << QStringLiteral("inserted 0-3");
        // From the top down, with numbers that count the rows already inserted: after 0-3 record 5
        // is at row 4, after 5-13 record 15 is at row 14.
        for (int kept = 4; kept <= 84; kept += 10) {
            tenthsInserted << QStringLiteral("inserted %1-%2").arg(kept + 1).arg(kept + 9);
        }
        tenthsInserted << QStringLiteral("inserted 95-99");
        row("few stay, nothing held", hundred, tenths, {}, {QStringLiteral("reset")});
        row("few stay, every row held", hundred, tenths, hundred, tenthsRemoved);
        row("few stay, the row held goes", hundred, tenths, {100}, {QStringLiteral("reset")});
        // Records 1 and 10 both go, but record 5 at row 4 lies between their rows 0 and 9 and
        // stays, so the rows are removed in runs and not reset.
        row("few stay, held around a row that stays", hundred, tenths, {1, 10}, tenthsRemoved);
        row("many come back, nothing held", tenths, hundred, {}, {QStringLiteral("reset")});
        row("many come back, a row held", tenths, hundred, {5}, tenthsInserted);
    }
    void newListsAreLaidOverTheRowsShown() {
        QFETCH(QList<qint64>, before);
        QFETCH(QList<qint64>, after);
        QFETCH(QList<qint64>, held);
        QFETCH(QStringList, signalled);

        LinesModel model;
        // Attached before the first fill, so that the model's consistency is checked during that
        // fill as well as during the change under test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(linesOf(before));
        QList<std::pair<qint64, QPersistentModelIndex>> holds;
        for (int row = 0; row < model.rowCount(); ++row) {
            // Row and list position agree after the fill. A key that is there twice puts a hold on
            // both of its rows.
            if (held.contains(before.at(row))) {
                holds.append({before.at(row), model.index(row, 2)});
            }
        }
        QStringList log;
        // Makes the slot for removals and for insertions alike, as both signals carry parent,
        // first and last row; only the word in the log differs.
        const auto rows = [&log](const char *what) {
            return [&log, what](const QModelIndex &, int first, int last) {
                log << QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last);
            };
        };
        connect(&model, &QAbstractItemModel::rowsRemoved, this, rows("removed"));
        connect(&model, &QAbstractItemModel::rowsInserted, this, rows("inserted"));
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [&log](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                    log << QStringLiteral("moved %1-%2 to %3").arg(first).arg(last).arg(to);
                });
        connect(&model, &QAbstractItemModel::modelReset, this, [&log] { log << QStringLiteral("reset"); });
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        model.setRecords(linesOf(after));
        // Ends the log here, so that it holds the signals of the second setRecords alone. The spy
        // and the model tester are other receivers and stay connected.
        disconnect(&model, nullptr, this, nullptr);

        QCOMPARE(shownIds(model), after);
        QCOMPARE(log, signalled);
        QCOMPARE(changes.size(), 0);
        for (const auto &[id, index] : std::as_const(holds)) {
            if (!index.isValid()) {
                // A hold may be lost only when its record is gone or has fewer rows than before:
                // from 1 1 2 to 1 2 the key 1 is still there, but one of its two indexes has to
                // go.
                QVERIFY(!after.contains(id) || before.count(id) > after.count(id));
                continue;
            }
            QCOMPARE(model.record(index.row()).id, id);
            QCOMPARE(index.column(), 2);
        }
        for (int row = 0; row < after.size(); ++row) {
            // For a key that is there twice the lookup must give the first of its rows, as indexOf
            // does on the list: 0 for the list 1 1.
            QCOMPARE(model.rowOf(after.at(row)), int(after.indexOf(after.at(row))));
        }
        QCOMPARE(model.rowOf(999), -1);
        QVERIFY(!model.indexOf(999).isValid());
    }

    // What a view holds through its selection model: the current cell and the selection on a row
    // that stays survive a change that leaves few rows; one on a row that goes lets the rows be reset.
    void aViewsCurrentCellOnARowThatStaysSurvives() {
        QList<qint64> hundred;
        QList<qint64> tenths;
        for (qint64 id = 1; id <= 100; ++id) {
            hundred << id;
            tenths << (id % 10 == 5 ? QList<qint64>{id} : QList<qint64>{});
        }
        LinesModel model;
        model.setRecords(linesOf(hundred));
        QItemSelectionModel selection(&model);
        selection.setCurrentIndex(model.index(34, 1), QItemSelectionModel::ClearAndSelect); // record 35
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.setRecords(linesOf(tenths));
        QCOMPARE(resets.size(), 0);
        // Record 35 is fourth among 5, 15, 25, 35, so the current cell is now at row 3, still in
        // column 1.
        QCOMPARE(selection.currentIndex(), model.index(3, 1));
        QVERIFY(selection.isSelected(model.index(3, 1)));

        model.setRecords(linesOf(hundred));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(selection.currentIndex(), model.index(34, 1));

        // Row 99 is record 100, which the tenths lack. ClearAndSelect also drops the selection on
        // record 35; left in place, it would hold a row that stays and rule out the reset.
        selection.setCurrentIndex(model.index(99, 1), QItemSelectionModel::ClearAndSelect);
        model.setRecords(linesOf(tenths));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(shownIds(model), tenths);
        QVERIFY(!selection.currentIndex().isValid());
        QVERIFY(!selection.hasSelection());
    }

    // A changed record signals only the span of columns whose shown values changed; a record
    // that compares equal is not read cell by cell at all.
    void aChangedRecordSignalsOnlyTheColumnsThatChanged_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("value") << QStringLiteral("Item 2") << 250.0 << QStringLiteral("Pending") << 1 << 1;
        QTest::newRow("status") << QStringLiteral("Item 2") << 200.0 << QStringLiteral("Approved") << 2 << 2;
        // The signal carries one unbroken span, so a change in columns 0 and 2 also covers column
        // 1, whose text is the same.
        QTest::newRow("item and status") << QStringLiteral("Fence") << 200.0 << QStringLiteral("Approved") << 0 << 2;
        // Here -1 stands for no signal at all.
        QTest::newRow("a value below what is shown")
            << QStringLiteral("Item 2") << 200.001 << QStringLiteral("Pending") << -1 << -1;
    }
    void aChangedRecordSignalsOnlyTheColumnsThatChanged() {
        QFETCH(QString, item);
        QFETCH(double, value);
        QFETCH(QString, status);
        QFETCH(int, first);
        QFETCH(int, last);

        LinesModel model;
        model.setRecords(linesOf({1, 2, 3}));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QList<Line> next = linesOf({1, 2, 3});
        next[1] = {2, item, value, status};

        model.setRecords(next);

        // The new record must be stored even when no shown text changed and nothing is signalled.
        QCOMPARE(model.record(1), next.at(1));
        if (first < 0) {
            QCOMPARE(changes.size(), 0);
            return;
        }
        QCOMPARE(changes.size(), 1);
        const auto topLeft = changes.at(0).at(0).value<QModelIndex>();
        const auto bottomRight = changes.at(0).at(1).value<QModelIndex>();
        QCOMPARE(topLeft.row(), 1);
        QCOMPARE(bottomRight.row(), 1);
        QCOMPARE(topLeft.column(), first);
        QCOMPARE(bottomRight.column(), last);

        // The first update had to read cells to find the changed span. Laying the same list over
        // the rows again must read none.
        model.cellReads = 0;
        model.setRecords(next);
        QCOMPARE(model.cellReads, 0);
    }

    void oneRecordIsReplacedInPlaceByItsKey() {
        LinesModel model;
        model.setRecords(linesOf({1, 2}));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        QVERIFY(model.setRecord({2, QStringLiteral("Item 2"), 200, QStringLiteral("Disputed")}));
        QCOMPARE(model.data(model.index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("Disputed"));
        QCOMPARE(changes.size(), 1);
        // An unknown key is refused and adds no row; setRecord replaces but does not insert.
        QVERIFY(!model.setRecord({7, QStringLiteral("Item 7"), 700, QStringLiteral("Pending")}));
        QCOMPARE(model.rowCount(), 2);
    }

    // A list or a record handed over is moved in: new and changed rows are not copied, and a list
    // that is only read is copied only for the rows that changed or came.
    void recordsTakenOverAreMovedNotCopied() {
        CountedModel model;
        model.setRecords(countedOf({1, 2, 3}, QStringLiteral("a")));
        QCOMPARE(Counted::copies, 0);
        QList<Counted> next = countedOf({1, 2, 4}, QStringLiteral("a"));
        // The list has a single owner here, so writing to it does not detach it and makes no
        // copies.
        next[1].text = QStringLiteral("changed");
        model.setRecords(std::move(next));
        QCOMPARE(Counted::copies, 0);
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("changed"));
        QCOMPARE(model.data(model.index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("a4"));
        QVERIFY(model.setRecord(Counted(4, QStringLiteral("moved"))));
        QCOMPARE(Counted::copies, 0);

        // Passed as a const list, which cannot be moved from, so the rows taken from it have to be
        // copied.
        const QList<Counted> read = countedOf({1, 2, 4, 5}, QStringLiteral("a")); // row 2 changes, 5 comes
        model.setRecords(read);
        QCOMPARE(Counted::copies, 3); // rows 2 and 4 changed back, 5 is new; row 1 is as it was
        QCOMPARE(model.data(model.index(3, 0), Qt::DisplayRole).toString(), QStringLiteral("a5"));
    }

    // Whether the rows show exactly a list of keys in its order: a refresh that finds so may go
    // row by row.
    void theShownKeysAreTold_data() {
        QTest::addColumn<QList<qint64>>("keys");
        QTest::addColumn<bool>("shown");
        QTest::newRow("the same, in order") << QList<qint64>{1, 2, 3} << true;
        QTest::newRow("another order") << QList<qint64>{1, 3, 2} << false;
        QTest::newRow("one fewer") << QList<qint64>{1, 2} << false;
        QTest::newRow("one more") << QList<qint64>{1, 2, 3, 4} << false;
        QTest::newRow("one other") << QList<qint64>{1, 2, 5} << false;
        QTest::newRow("none") << QList<qint64>{} << false;
    }
    void theShownKeysAreTold() {
        QFETCH(QList<qint64>, keys);
        QFETCH(bool, shown);
        LinesModel model;
        model.setRecords(linesOf({1, 2, 3}));
        QCOMPARE(model.showsKeys(keys), shown);
        model.setRecords(QList<Line>{});
        // The expectation for "none" turns round here: an empty list of keys does not match three
        // rows but does match an empty model.
        QCOMPARE(model.showsKeys(keys), keys.isEmpty());
    }
};

PELLORIN_TEST_MAIN(TestKeyedTableModel)
#include "test_keyed_table_model.moc"
