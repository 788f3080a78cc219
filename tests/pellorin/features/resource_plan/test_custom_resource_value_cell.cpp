// The custom resource value cell: one save per changed text while a save runs, a retry after a
// failure, and typed text saved when the cell is hidden or destroyed.

#include "features/resource_plan/presentation/custom_resource_value_cell.h"
#include "features/resource_plan/presentation/resource_column_menu.h"

#include "async/timeout.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

#include "test_registry.h"
#include "condition_wait.h"

using namespace pellorin;
using namespace pellorin::resource_plan;
using namespace std::chrono_literals;

namespace {

// What the page's save action saw; `failNext` makes the next save fail.
struct SaveLog {
    QStringList calls;
    int finished = 0;
    bool failNext = false;
};

CustomResourceValueCell::SaveAction recorder(const std::shared_ptr<SaveLog> &log) {
    return [log](QString text) -> QCoro::Task<> {
        log->calls.append(text);
        const bool fail = std::exchange(log->failNext, false);
        co_await async::delay(30ms);
        ++log->finished;
        if (fail) {
            throw std::runtime_error("refused");
        }
    };
}

} // namespace

class TestCustomResourceValueCell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savesOnceWhileASaveRuns() {
        auto log = std::make_shared<SaveLog>();
        CustomResourceValueCell cell(" Tower ", "Crane", true, recorder(log));
        QCOMPARE(cell.field()->placeholderText(), QStringLiteral("Enter Crane"));
        Q_EMIT cell.field()->editingFinished(); // unchanged: nothing to save
        QVERIFY(log->calls.isEmpty());

        cell.field()->setText("  Mobile ");
        Q_EMIT cell.field()->editingFinished();
        QVERIFY(cell.isSaving());
        cell.field()->setText("Mobile crane");
        Q_EMIT cell.field()->editingFinished(); // a save runs: this one waits for the next focus loss
        PELLORIN_WAIT_FOR([&] { return !cell.isSaving(); }, "the cell's save to end", 2000);
        QCOMPARE(log->calls, QStringList{"Mobile"});
        QCOMPARE(cell.savedValue(), QStringLiteral("Mobile"));
        Q_EMIT cell.field()->editingFinished();
        PELLORIN_WAIT_FOR([&] { return log->finished == 2; }, "both saves to end", 2000);
        QCOMPARE(log->calls, (QStringList{"Mobile", "Mobile crane"}));
    }

    void retriesAfterAFailure() {
        auto log = std::make_shared<SaveLog>();
        log->failNext = true;
        CustomResourceValueCell cell("", "Crane", true, recorder(log));
        cell.field()->setText("Tower");
        Q_EMIT cell.field()->editingFinished();
        PELLORIN_WAIT_FOR([&] { return !cell.isSaving(); }, "the cell's save to end", 2000);
        QCOMPARE(cell.savedValue(), QString());
        QCOMPARE(cell.field()->text(), QStringLiteral("Tower"));
        Q_EMIT cell.field()->editingFinished();
        PELLORIN_WAIT_FOR([&] { return log->finished == 2; }, "both saves to end", 2000);
        QCOMPARE(log->calls, (QStringList{"Tower", "Tower"}));
        QCOMPARE(cell.savedValue(), QStringLiteral("Tower"));
    }

    void columnMenu() {
        const QList<MasterProgrammeResourceColumn> columns{{"c-2", "Crane"}, {"c-1", "Scaffold & hoist"}};
        QStringList removed;
        int added = 0;
        ResourceColumnMenu menu(
            columns, [&](const MasterProgrammeResourceColumn &column) { removed << column.id; }, [&] { ++added; });
        QCOMPARE(menu.toolTip(), QStringLiteral("Manage resource columns"));
        QStringList texts;
        for (QAction *action : menu.menu()->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        }
        // The column's "&" is written as a menu shows it, not taken for a shortcut letter.
        QCOMPARE(texts, (QStringList{"Add column", "--", "Remove Crane", "Remove Scaffold && hoist"}));
        menu.menu()->actions().at(3)->trigger();
        menu.menu()->actions().at(0)->trigger();
        QCOMPARE(removed, QStringList{"c-1"});
        QCOMPARE(added, 1);

        // Without an add action: only the remove entries, no divider.
        ResourceColumnMenu removeOnly(
            columns, [](const MasterProgrammeResourceColumn &) {}, {}, true);
        QCOMPARE(removeOnly.menu()->actions().size(), 2);
        QCOMPARE(removeOnly.menu()->actions().first()->text(), QStringLiteral("Remove Crane"));
    }

    void typedTextIsSavedWhenTheCellGoes() {
        auto log = std::make_shared<SaveLog>();
        {
            CustomResourceValueCell cell("Old", "Crane", true, recorder(log));
            cell.field()->setText(" New ");
        }
        PELLORIN_WAIT_FOR([&] { return log->finished == 1; }, "the save to end", 2000);
        QCOMPARE(log->calls, QStringList{"New"});

        auto hidden = std::make_unique<CustomResourceValueCell>("", "Crane", true, recorder(log));
        hidden->show();
        hidden->field()->setText("Hidden");
        hidden->hide();
        PELLORIN_WAIT_FOR([&] { return !hidden->isSaving(); }, "the hidden cell's save to end", 2000);
        QCOMPARE(hidden->savedValue(), QStringLiteral("Hidden"));
        hidden.reset(); // already saved: no second call
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(60);
        QCOMPARE(log->calls, (QStringList{"New", "Hidden"}));

        // A read-only cell never saves, and neither does one left as it was.
        {
            CustomResourceValueCell readOnly("", "Crane", false, recorder(log));
            QCOMPARE(readOnly.field()->placeholderText(), QStringLiteral("—"));
            readOnly.field()->setText("x");
            CustomResourceValueCell untouched(" Same", "Crane", true, recorder(log));
            untouched.field()->setText("Same ");
        }
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(60);
        QCOMPARE(log->calls.size(), 2);
    }
};

PELLORIN_TEST_MAIN(TestCustomResourceValueCell)
#include "test_custom_resource_value_cell.moc"
