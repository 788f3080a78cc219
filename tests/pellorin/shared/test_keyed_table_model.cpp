#include "shared/register/keyed_table_model.h"
#include "test_registry.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

using namespace pellorin;

namespace {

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
    mutable int cellReads = 0;

protected:
    qint64 keyOf(const Line &line) const override { return line.id; }
    int columns() const override { return 3; }
    QVariant cell(const Line &line, int column, int role) const override {
        ++cellReads;
        if (role != Qt::DisplayRole) {
            return {};
        }
        switch (column) {
        case 0: return line.item;
        case 1: return QString::number(line.value, 'f', 2);
        default: return line.status;
        }
    }
};

// A record that counts its copies, to see that a list taken over is moved in.
struct Counted {
    static inline int copies = 0;
    qint64 id = 0;
    QString text;
    Counted() = default;
    Counted(qint64 id, QString text) : id(id), text(std::move(text)) { }
    Counted(const Counted &other) : id(other.id), text(other.text) { ++copies; }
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

QList<Counted> countedOf(const QList<qint64> &ids, const QString &text) {
    QList<Counted> records;
    records.reserve(ids.size());
    for (const qint64 id : ids) {
        records.emplace_back(id, text + QString::number(id));
    }
    return records;
}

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
    // Rows that come, go and move are inserted, removed and moved one by one, so a cell the view
    // holds (its current cell, its selection) stays on its record, and the same list again signals
    // nothing at all.
    void newListsAreLaidOverTheRowsShown_data() {
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("moved");
        QTest::newRow("the same rows") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 2, 3} << 0 << 0 << 0;
        QTest::newRow("one added in the middle") << QList<qint64>{1, 3} << QList<qint64>{1, 2, 3} << 0 << 1 << 0;
        QTest::newRow("one gone") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 3} << 1 << 0 << 0;
        QTest::newRow("last to first") << QList<qint64>{1, 2, 3} << QList<qint64>{3, 1, 2} << 0 << 0 << 1;
        QTest::newRow("reversed") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{4, 3, 2, 1} << 0 << 0 << 3;
        QTest::newRow("all new") << QList<qint64>{1, 2} << QList<qint64>{5, 6} << 2 << 2 << 0;
        QTest::newRow("emptied") << QList<qint64>{1, 2} << QList<qint64>{} << 2 << 0 << 0;
        QTest::newRow("a key twice stays twice") << QList<qint64>{1} << QList<qint64>{1, 1} << 0 << 1 << 0;
        QTest::newRow("a key twice once more") << QList<qint64>{1, 1, 2} << QList<qint64>{1, 2} << 1 << 0 << 1;
    }
    void newListsAreLaidOverTheRowsShown() {
        QFETCH(QList<qint64>, before);
        QFETCH(QList<qint64>, after);
        QFETCH(int, removed);
        QFETCH(int, inserted);
        QFETCH(int, moved);

        LinesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(linesOf(before));
        QList<QPersistentModelIndex> held;
        for (int row = 0; row < model.rowCount(); ++row) {
            held.append(model.index(row, 2));
        }
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.setRecords(linesOf(after));

        QCOMPARE(shownIds(model), after);
        QCOMPARE(removals.size(), removed);
        QCOMPARE(insertions.size(), inserted);
        QCOMPARE(moves.size(), moved);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(resets.size(), 0);
        for (int at = 0; at < held.size(); ++at) {
            if (!held.at(at).isValid()) {
                QVERIFY(!after.contains(before.at(at)) || before.count(before.at(at)) > after.count(before.at(at)));
                continue;
            }
            QCOMPARE(model.record(held.at(at).row()).id, before.at(at));
            QCOMPARE(held.at(at).column(), 2);
        }
        for (int row = 0; row < after.size(); ++row) {
            QCOMPARE(model.rowOf(after.at(row)), int(after.indexOf(after.at(row))));
        }
        QCOMPARE(model.rowOf(99), -1);
        QVERIFY(!model.indexOf(99).isValid());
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
        QTest::newRow("item and status") << QStringLiteral("Fence") << 200.0 << QStringLiteral("Approved") << 0 << 2;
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
        next[1].text = QStringLiteral("changed");
        model.setRecords(std::move(next));
        QCOMPARE(Counted::copies, 0);
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("changed"));
        QCOMPARE(model.data(model.index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("a4"));
        QVERIFY(model.setRecord(Counted(4, QStringLiteral("moved"))));
        QCOMPARE(Counted::copies, 0);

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
        QCOMPARE(model.showsKeys(keys), keys.isEmpty());
    }
};

PELLORIN_TEST_MAIN(TestKeyedTableModel)
#include "test_keyed_table_model.moc"
