// The loaded CVR page's margin target and the heading row over its summaries, as the user sees
// and uses them on a rendered page: the proposed margin typed, refused or stored and read back, the
// gap to the forecast margin, a closed period's read-only target, "Transfers" offered only with two
// lines, and "Add summary" adding a custom summary that is stored.

#include "cvr_page_host.h"

#include "async/wait_for.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "shared/kit/kit_views.h"

#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

const QString targetProject = QStringLiteral("p-target");

CvrCostLine targetCostLine(const QString &id, double actualCost) {
    CvrCostLine line;
    line.id = id;
    line.description = QStringLiteral("Scaffold ") + id;
    line.actualCost = actualCost;
    return line;
}

CvrRecord liveTargetRecord(int lines) {
    CvrRecord record = CvrRecord::blank(QStringLiteral("main"));
    record.periodEnding = QDate(2026, 4, 30);
    for (int i = 1; i <= lines; ++i) {
        record.lines.append(targetCostLine(QStringLiteral("l%1").arg(i), 0));
    }
    return record;
}

// Agreed at £50,000 with £44,000 spent: a 12 % forecast margin.
CvrRecord closedTargetRecord(double proposedMargin) {
    CvrRecord record = CvrRecord::blank(QStringLiteral("main"));
    record.periodEnding = QDate(2026, 3, 31);
    record.closedAt = Instant::fromDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC));
    record.snapshotCurrentAgreedValue = 50000;
    record.proposedMarginPercent = proposedMargin;
    record.lines.append(targetCostLine(QStringLiteral("c1"), 44000));
    return record;
}

QList<CvrRecord> storedTargetRecords(const CvrPageHost &host) {
    QList<CvrRecord> out;
    for (const auto values = host.remote->document(targetProject).value(QStringLiteral("cvr_records")).toArray();
         const QJsonValue &value : values) {
        out.append(CvrRecord::fromJson(value.toObject()));
    }
    return out;
}

// Replaces the field's text the way a user does: select all, then type (nothing clears it).
void retypeTarget(QLineEdit *field, const QString &text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

QColor inkOfTarget(const QLabel *label) { return label->palette().color(QPalette::WindowText); }

} // namespace

class TestCvrPageTargets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each edit that reads as a percentage from -100 to 100 is taken as typed so far: it moves the gap
    // at once and is stored (and shown again when the page is next opened); text that does not is
    // refused under the field and changes nothing, so "101" keeps the 10 typed on the way.
    void proposedMarginAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<double>("margin");
        QTest::addColumn<QString>("gap");
        QTest::addColumn<bool>("ahead");
        QTest::addColumn<QString>("reopened");
        const QString unchanged = QStringLiteral("15.0 percentage points below proposed");
        QTest::newRow("over 100") << "101" << true << 10.0 << "10.0 percentage points below proposed" << false << "10";
        QTest::newRow("not a number") << "abc" << true << 15.0 << unchanged << false << "15";
        QTest::newRow("emptied") << "" << true << 15.0 << unchanged << false << "15";
        QTest::newRow("negative") << "-12.5" << false << -12.5 << "12.5 percentage points ahead of proposed" << true
                                  << "-12.5";
        QTest::newRow("lowest") << " -100 " << false << -100.0 << "100.0 percentage points ahead of proposed" << true
                                << "-100";
        QTest::newRow("level with the forecast")
            << "0" << false << 0.0 << "0.0 percentage points ahead of proposed" << true << "0";
        QTest::newRow("above the forecast")
            << "7.4" << false << 7.4 << "7.4 percentage points below proposed" << false << "7.4";
    }
    void proposedMarginAsTyped() {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(double, margin);
        QFETCH(QString, gap);
        QFETCH(bool, ahead);
        QFETCH(QString, reopened);
        CvrPageHost host;
        host.addProject(targetProject, QStringLiteral("Quay"));
        host.seed(targetProject, {liveTargetRecord(1)});
        QVERIFY(host.open(targetProject));
        CvrMarginTarget *target = host.page->marginTarget();
        QVERIFY(target && target->isVisible());
        QCOMPARE(target->field()->text(), QStringLiteral("15"));
        QVERIFY(!target->field()->isReadOnly());
        QCOMPARE(target->forecast()->text(), QStringLiteral("Forecast margin: 0.0%"));
        QCOMPARE(target->gap()->text(), QStringLiteral("15.0 percentage points below proposed"));
        const QColor below = inkOfTarget(target->gap());

        const int writes = host.remote->writes;
        retypeTarget(target->field(), typed);
        QCOMPARE(target->hint()->isVisible(), refused);
        QCOMPARE(target->hint()->text(), QStringLiteral("Enter a percentage from -100 to 100"));
        QCOMPARE(target->gap()->text(), gap);
        QCOMPARE(inkOfTarget(target->gap()) == below, !ahead);
        QCOMPARE(target->field()->text(), typed); // the typed text stays as typed
        QCOMPARE(host.state().record()->proposedMarginPercent, margin);
        if (margin == 15.0) {
            QVERIFY(host.state().isSaved());
            QTest::qWait(1200); // past the save delay
            QCOMPARE(host.remote->writes, writes);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(host.state().isSaved(), 4000);
            QCOMPARE(storedTargetRecords(host).first().proposedMarginPercent, margin);
        }

        delete host.page;
        QVERIFY(host.open(targetProject));
        QCOMPARE(host.page->marginTarget()->field()->text(), reopened);
    }

    // A closed period shows its own margin and gap, read-only, and no summaries heading; going back
    // to the live period the field starts afresh with the live margin.
    void aClosedPeriodsTarget_data() {
        QTest::addColumn<double>("proposed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("gap");
        QTest::newRow("below") << 15.0 << "15"
                               << "3.0 percentage points below proposed";
        QTest::newRow("ahead") << 10.5 << "10.5"
                               << "1.5 percentage points ahead of proposed";
        QTest::newRow("level") << 12.0 << "12"
                               << "0.0 percentage points ahead of proposed";
    }
    void aClosedPeriodsTarget() {
        QFETCH(double, proposed);
        QFETCH(QString, field);
        QFETCH(QString, gap);
        CvrPageHost host;
        host.addProject(targetProject, QStringLiteral("Quay"));
        CvrRecord live = liveTargetRecord(1);
        live.proposedMarginPercent = 20;
        host.seed(targetProject, {closedTargetRecord(proposed), live});
        QVERIFY(host.open(targetProject));
        QCOMPARE(host.page->marginTarget()->field()->text(), QStringLiteral("20"));
        retypeTarget(host.page->marginTarget()->field(), QStringLiteral("2"));

        const QList<CvrRecord> periods = host.state().periodRecordsForSelectedStatement();
        async::waitForTask(host.state().selectPeriod(cvrPeriodKey(periods.last())));
        QTRY_VERIFY(host.page->marginTarget() && host.page->marginTarget()->isVisible());
        CvrMarginTarget *target = host.page->marginTarget();
        QCOMPARE(target->field()->text(), field);
        QVERIFY(target->field()->isReadOnly());
        QCOMPARE(target->forecast()->text(), QStringLiteral("Forecast margin: 12.0%"));
        QCOMPARE(target->gap()->text(), gap);
        QVERIFY(!host.page->summariesHeading());

        async::waitForTask(host.state().selectPeriod(QStringLiteral("live")));
        QTRY_VERIFY(host.page->summariesHeading() && host.page->summariesHeading()->isVisible());
        QCOMPARE(host.page->marginTarget()->field()->text(), QStringLiteral("2"));
        QVERIFY(!host.page->marginTarget()->field()->isReadOnly());
    }

    // "Transfers" needs two lines to move an amount between; with them it opens the transfers menu.
    void transfersInTheHeading_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no line") << 0 << false;
        QTest::newRow("one line") << 1 << false;
        QTest::newRow("two lines") << 2 << true;
    }
    void transfersInTheHeading() {
        QFETCH(int, lines);
        QFETCH(bool, offered);
        CvrPageHost host;
        host.addProject(targetProject, QStringLiteral("Quay"));
        CvrRecord record = liveTargetRecord(lines);
        // The labour model's trades were omitted from this CVR: only the lines above are left.
        record.excludedSourceKeys = {QStringLiteral("labour-trade:site-management"),
                                     QStringLiteral("labour-trade:joiner"), QStringLiteral("labour-trade:labourer")};
        host.seed(targetProject, {record});
        QVERIFY(host.open(targetProject));
        QCOMPARE(host.state().record()->lines.size(), qsizetype(lines));
        CvrSummariesHeading *heading = host.page->summariesHeading();
        QVERIFY(heading && heading->isVisible());
        QStringList labels;
        for (const QLabel *label : heading->findChildren<QLabel *>()) {
            labels.append(label->text());
        }
        QVERIFY2(labels.contains(QStringLiteral("CVR summaries")), qPrintable(labels.join(", ")));
        QVERIFY(heading->valueKeyButton()->isVisible());
        QAbstractButton *transfers = CvrPageHost::button(heading, QStringLiteral("Transfers"));
        QVERIFY(transfers);
        QCOMPARE(transfers->isEnabled(), offered);
        QVERIFY(CvrPageHost::button(heading, QStringLiteral("Add summary"))->isEnabled());
        if (!offered) {
            return;
        }
        transfers->click();
        QDialog *menu = CvrPageHost::dialog(QStringLiteral("cvrTransfersMenuDialog"));
        QVERIFY(menu);
        menu->reject();
    }

    // "Add summary" asks for a name; a trimmed name adds a custom summary under the others, drawn
    // with its own panel and stored; a cancel or a blank name adds nothing.
    void addSummaryFromTheHeading_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("added");
        QTest::newRow("named") << "  Design fees " << true << "Design fees";
        QTest::newRow("cancelled") << "Design fees" << false << "";
        QTest::newRow("blank") << "   " << true << "";
    }
    void addSummaryFromTheHeading() {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(QString, added);
        CvrPageHost host;
        host.addProject(targetProject, QStringLiteral("Quay"));
        host.seed(targetProject, {liveTargetRecord(1)});
        QVERIFY(host.open(targetProject));
        const QList<CvrSectionDefinition> before = host.state().record()->sections;
        const int writes = host.remote->writes;

        CvrPageHost::button(host.page->summariesHeading(), QStringLiteral("Add summary"))->click();
        QDialog *dialog = CvrPageHost::dialog(QStringLiteral("cvrSummaryNameDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add CVR summary"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("cvrSummaryName")), typed);
        if (accept) {
            CvrPageHost::button(dialog, QStringLiteral("Add summary"))->click();
        } else {
            CvrPageHost::button(dialog, QStringLiteral("Cancel"))->click();
            // The name was typed: closing asks first.
            QDialog *question = CvrPageHost::dialog(QStringLiteral("confirmActionDialog"));
            QVERIFY(question);
            CvrPageHost::button(question, QStringLiteral("Discard"))->click();
        }
        QTRY_VERIFY(!CvrPageHost::shown(QStringLiteral("cvrSummaryNameDialog")));

        if (added.isEmpty()) {
            QTest::qWait(1200); // past the save delay
            QCOMPARE(host.state().record()->sections.size(), before.size());
            QCOMPARE(host.remote->writes, writes);
            return;
        }
        QCOMPARE(host.state().record()->sections.size(), before.size() + 1);
        const CvrSectionDefinition summary = host.state().record()->sections.last();
        QVERIFY(summary.id.startsWith(QStringLiteral("custom-")));
        QCOMPARE(summary.baseSection, CvrSection::preliminaries);
        QTRY_VERIFY(host.page->sectionPanel(summary.id) && host.page->sectionPanel(summary.id)->isVisible());
        QCOMPARE(host.page->sectionPanel(summary.id)->findChild<QLabel *>(QStringLiteral("cvrSectionName"))->text(),
                 added);
        QTRY_VERIFY_WITH_TIMEOUT(host.state().isSaved(), 4000);
        const QList<CvrSectionDefinition> stored = storedTargetRecords(host).first().sections;
        QCOMPARE(stored.last().id, summary.id);
        QCOMPARE(stored.last().name, added);
    }
};

PELLORIN_TEST_MAIN(TestCvrPageTargets)
#include "test_cvr_page_targets.moc"
