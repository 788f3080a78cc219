// The summaries' grids on a whole CVR page as edits reach them: the page works out again only the
// rows whose inputs changed, and a row whose own line is unchanged still follows what it reads of
// other lines.
#include "cvr_page_host.h"
#include "features/cvr/domain/cvr_postings.h"
#include "features/cvr/presentation/cvr_page/cvr_section_grid.h"
#include "test_registry.h"

#include <QSignalSpy>

#include <set>

using namespace pellorin;
using namespace pellorin::cvr;

namespace cvrpagegridtest {

const QString pageGridProject = QStringLiteral("p-grid");

CvrCostLine pageGridLine(const QString &id, const QString &description) {
    CvrCostLine line;
    line.id = id;
    line.section = CvrSection::materials;
    line.description = description;
    line.originalBudget = 1000;
    return line;
}

// The rows a model's dataChanged signals named, by line id.
std::set<QString> pageGridSignalled(const QSignalSpy &spy, const CvrGridModel &model) {
    std::set<QString> lines;
    for (const QList<QVariant> &signal : spy) {
        const auto from = signal.at(0).value<QModelIndex>();
        const auto to = signal.at(1).value<QModelIndex>();
        for (int row = from.row(); row <= to.row(); ++row) {
            lines.insert(model.record(row).line.id);
        }
    }
    return lines;
}

// The second line of the revised budget cell: the transfer detail, if any.
QString pageGridTransferDetail(const CvrGridModel &model, const QString &lineId) {
    return model.indexOf(lineId, CvrGridModel::revisedBudget).data().toString().section(u'\n', 1);
}

} // namespace cvrpagegridtest

using namespace cvrpagegridtest;

class TestCvrPageGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyTheRowsAnEditTouchesAreWorkedOutAgain_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("signalled");
        QTest::addColumn<QString>("detailOfB");
        // A budget is read by no other row.
        QTest::newRow("a budget") << int(CvrGridModel::baselineBudget) << "2500" << QStringList{"a"}
                                  << QStringLiteral("+£100.00 \u2190 Roofing");
        // A name is read by the row of the line it gave to.
        QTest::newRow("a name") << int(CvrGridModel::description) << "Roof" << QStringList{"a", "b"}
                                << QStringLiteral("+£100.00 \u2190 Roof");
    }
    void onlyTheRowsAnEditTouchesAreWorkedOutAgain() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QStringList, signalled);
        QFETCH(QString, detailOfB);
        CvrPageHost host;
        host.addProject(pageGridProject, QStringLiteral("Quay"));
        CvrRecord record = CvrRecord::blank(QStringLiteral("main"));
        record.lines = {pageGridLine("a", "Roofing"), pageGridLine("b", "Drainage"), pageGridLine("c", "Fencing")};
        postCvrBudgetTransfer(record, "a", "b", 100, "move");
        host.seed(pageGridProject, {record});
        QVERIFY(host.open(pageGridProject));
        CvrSectionPanel *panel = host.page->sectionPanel(QStringLiteral("materials"));
        QVERIFY(panel);
        CvrGridModel *model = panel->grid()->lines();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(pageGridTransferDetail(*model, "b"), QStringLiteral("+£100.00 \u2190 Roofing"));
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

        QVERIFY(model->setData(model->indexOf(QStringLiteral("a"), column), typed));

        QCOMPARE(pageGridSignalled(changes, *model), (std::set<QString>(signalled.begin(), signalled.end())));
        QCOMPARE(pageGridTransferDetail(*model, "b"), detailOfB);
        QCOMPARE(pageGridTransferDetail(*model, "c"), QString());
        if (column == CvrGridModel::baselineBudget) {
            QCOMPARE(model->indexOf(QStringLiteral("a"), CvrGridModel::baselineBudget).data().toString(),
                     QStringLiteral("£ 2,500.00"));
        }
        // Nothing further changed: a refresh now signals nothing.
        changes.clear();
        host.state().changed();
        QCOMPARE(changes.size(), 0);
    }
};

PELLORIN_TEST_MAIN(TestCvrPageGrid)
#include "test_cvr_page_grid.moc"
