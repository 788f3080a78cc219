// The first visit's set-up and copying another project's CVR on a rendered page: which records are
// offered and in what order, the whole structure from the header and the set-up, the preliminaries
// from their summary, and what is stored.

#include "cvr_page_host.h"

#include "features/cvr/presentation/cvr_page/cvr_copy_dialogs.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "features/cvr/presentation/cvr_page/cvr_section_panel.h"

#include "async/wait_for.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QLabel>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// Checks copying a CVR between projects, once by calling the function that picks the candidates
// and otherwise through a rendered page. The small builders here make records whose lines carry
// both a budget and a committed cost, so that a copy which kept money would show. A page test adds
// projects and seeds their documents, opens the page, answers its dialogs, then looks at the
// messages, the live record and the stored document. Copying and saving run asynchronously, so
// results are polled for, and tests expecting nothing to happen wait a moment before they look.
CvrCostLine copyLine(CvrSection section, const QString &description, double budget) {
    CvrCostLine line;
    line.section = section;
    line.description = description;
    line.originalBudget = budget;
    line.committedCost = budget / 2;
    return line;
}

CvrRecord copyRecord(const QString &statementId, const QDate &ending, const QStringList &prelims) {
    CvrRecord record = CvrRecord::blank(statementId);
    record.periodEnding = ending;
    for (const QString &description : prelims) {
        record.lines.append(copyLine(CvrSection::preliminaries, description, 500));
    }
    return record;
}

CvrRecord closedRecord(const QString &statementId, const QDate &ending) {
    CvrRecord record = copyRecord(statementId, ending, {QStringLiteral("Closed prelim")});
    // The closing time is all that sets this apart from an open record. It is fixed at 18:00 UTC
    // on the period's last day, so it does not depend on the machine's clock or time zone.
    record.closedAt = Instant::fromDateTime(QDateTime(ending, QTime(18, 0), Qt::UTC));
    return record;
}

QString documentText(const QList<CvrRecord> &records, const QStringList &statements = {QStringLiteral("main")}) {
    QJsonArray list;
    for (const CvrRecord &record : records) {
        list.append(record.toJson());
    }
    QJsonArray statementList;
    for (const QString &id : statements) {
        // A statement's name is its id in capitals, which is why "main" and "loi" are expected as
        // "MAIN" and "LOI".
        statementList.append(QJsonObject{{"id", id}, {"name", id.toUpper()}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"cvr_records", list}, {"financial_statements", statementList}})
                                 .toJson(QJsonDocument::Compact));
}

Project copyProject(const QString &id, const QString &name) {
    Project project;
    project.id = id;
    project.projectName = name;
    return project;
}

QStringList descriptionsIn(const CvrRecord &record, const QString &sectionId) {
    QStringList out;
    for (const CvrCostLine &line : record.lines) {
        // Compares the section's id and not its kind, so a section a project added itself, such as
        // "fees", is kept apart from the standard section of the same kind.
        if (line.sectionId() == sectionId) {
            out.append(line.description);
        }
    }
    return out;
}

QString sectionName(const CvrRecord &record, const QString &sectionId) {
    for (const CvrSectionDefinition &section : record.sections) {
        if (section.id == sectionId) {
            return section.name;
        }
    }
    // An empty name means that the record has no such section.
    return {};
}

// The texts of the entries the open choice dialog lists, "project / detail", in order.
QStringList listedChoices(const QDialog *dialog) {
    QStringList out;
    // Entries come in the order they were added to the dialog, so comparing the result also checks
    // the order of the list.
    for (QWidget *entry : dialog->findChildren<QWidget *>(QStringLiteral("cvrDuplicateChoice"))) {
        out.append(entry->findChild<QLabel *>(QStringLiteral("cvrDuplicateProject"))->text() + QStringLiteral(" / ") +
                   entry->findChild<QLabel *>(QStringLiteral("cvrDuplicateDetail"))->text());
    }
    return out;
}

// Clicks the entry whose project name is `name`.
bool chooseEntry(const QDialog *dialog, const QString &name) {
    for (auto *entry : dialog->findChildren<QAbstractButton *>(QStringLiteral("cvrDuplicateChoice"))) {
        // The accessible name is compared whole with the project's name, so one containing "&" or
        // "<b>" has to arrive there unaltered.
        if (entry->accessibleName() == name) {
            entry->click();
            return true;
        }
    }
    // Lets the caller's QVERIFY fail when the project is not listed, instead of going on with
    // nothing pressed.
    return false;
}

const QString here = QStringLiteral("p-here");

} // namespace

class TestCvrPageCopying : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only open records of the other projects, in the register's order and then as each document
    // stores them; a project without a document, or with one that does not read, offers nothing.
    void offeredRecords_data() {
        QTest::addColumn<QStringList>("order"); // project ids as the register lists them
        QTest::addColumn<QStringList>("expected");
        // Bridge comes before Arches although its name sorts later, and its February record before
        // its January one, so neither name nor date decides the order. "here" stands between them
        // and has an open record, yet is left out.
        QTest::newRow("register order, then stored order")
            << QStringList{"b", "here", "a"}
            << QStringList{"Bridge|MAIN|2026-02-28", "Bridge|LOI|2026-01-31", "Arches|MAIN|2026-03-31"};
        QTest::newRow("the other order") << QStringList{"a", "b"}
                                         << QStringList{"Arches|MAIN|2026-03-31", "Bridge|MAIN|2026-02-28",
                                                        "Bridge|LOI|2026-01-31"};
        QTest::newRow("only this project") << QStringList{"here"} << QStringList{};
        QTest::newRow("no document, unreadable text or nothing open")
            << QStringList{"none", "broken", "closed"} << QStringList{};
    }
    void offeredRecords() {
        QFETCH(QStringList, order);
        QFETCH(QStringList, expected);
        // "a" stores a closed record ahead of its open one, so skipping closed records must not
        // end the search of a document. "none" has no entry here at all, while "broken" has one
        // that is not JSON.
        const QHash<QString, QString> documents{
            {"a", documentText({closedRecord("main", QDate(2026, 2, 28)), copyRecord("main", QDate(2026, 3, 31), {})})},
            {"b", documentText({copyRecord("main", QDate(2026, 2, 28), {}), copyRecord("loi", QDate(2026, 1, 31), {})},
                               {"main", "loi"})},
            {"here", documentText({copyRecord("main", QDate(2026, 4, 30), {})})},
            {"broken", QStringLiteral("{not json")},
            {"closed", documentText({closedRecord("main", QDate(2026, 2, 28))})},
        };
        const QHash<QString, QString> names{{"a", "Arches"},  {"b", "Bridge"},      {"here", "Here"},
                                            {"none", "None"}, {"broken", "Broken"}, {"closed", "Closed"}};
        QList<Project> projects;
        for (const QString &id : order) {
            projects.append(copyProject(id, names.value(id)));
        }
        QStringList offered;
        // The current project is the literal id "here" used in the tables above, not the constant
        // of the same name, whose value is "p-here".
        for (const CvrDuplicateChoice &choice : cvrDuplicateChoices(projects, QStringLiteral("here"), documents)) {
            offered.append(choice.projectName + "|" + choice.statementName + "|" +
                           choice.record.periodEnding.toString(Qt::ISODate));
        }
        QCOMPARE(offered, expected);
    }

    // "Use Pellorin default CVR" stores the blank record at once; the save button says so.
    void theDefaultRecordIsStoredAtOnce() {
        CvrPageHost host;
        host.addProject(here, "Here");
        QVERIFY(host.open(here));
        // The project was added without a document, so opening the page counts as a first visit
        // and brings up the set-up.
        QDialog *setup = CvrPageHost::dialog("cvrInitialSetupDialog");
        QVERIFY(setup);
        // Opening alone writes nothing; the record is stored only once the question is answered.
        QCOMPARE(host.remote->writes, 0);
        CvrPageHost::button(setup, "Use Pellorin default CVR")->click();
        // Saving finishes some time after the click, so the state is polled.
        QTRY_VERIFY(host.state().isSaved());
        QCOMPARE(host.remote->document(here).value("cvr_records").toArray().size(), 1);
        auto *save = host.control("cvrSave");
        QTRY_COMPARE(writtenText(save), QStringLiteral("Saved"));
    }

    // Escape closes the set-up without an answer: nothing is stored and it is not offered again.
    // With no other project to copy from, "Duplicate previous structure" says so and stores nothing.
    void theSetUpIsOfferedOnce_data() {
        QTest::addColumn<bool>("duplicate"); // pressed, else Escape
        QTest::newRow("escape") << false;
        QTest::newRow("duplicate without candidates") << true;
    }
    void theSetUpIsOfferedOnce() {
        QFETCH(bool, duplicate);
        CvrPageHost host;
        host.addProject(here, "Here");
        // The other project does have a document, but its one record is closed, so "Duplicate
        // previous structure" still finds nothing to offer.
        host.addProject("p-closed", "Only closed");
        host.seed("p-closed", {closedRecord("main", QDate(2026, 1, 31))});
        QVERIFY(host.open(here));
        QDialog *setup = CvrPageHost::dialog("cvrInitialSetupDialog");
        QVERIFY(setup);
        if (duplicate) {
            CvrPageHost::button(setup, "Duplicate previous structure")->click();
            QTRY_COMPARE(host.messages, QStringList{"No previous project CVRs are available."});
        } else {
            QTest::keyClick(setup, Qt::Key_Escape);
        }
        QTRY_VERIFY(!CvrPageHost::shown("cvrInitialSetupDialog"));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(100);
        QVERIFY(!CvrPageHost::shown("cvrInitialSetupDialog"));
        QVERIFY(!CvrPageHost::shown("cvrDuplicateDialog"));
        QVERIFY(!host.state().isSaved());
        // Not even an empty document was written for the project.
        QVERIFY(!host.remote->rows.contains(here));
    }

    // "Duplicate CVR" lists the other projects' live records; the one chosen becomes the live record
    // with its structure and no money, also when a closed period was on screen, and is stored.
    void theWholeStructureIsCopied_data() {
        QTest::addColumn<bool>("closedShown");
        QTest::newRow("live period shown") << false;
        QTest::newRow("closed period shown") << true;
    }
    void theWholeStructureIsCopied() {
        QFETCH(bool, closedShown);
        CvrPageHost host;
        host.addProject(here, "Here");
        host.addProject("p-arches", "Arches");
        // Holds characters that Qt can treat as a shortcut mark or as rich text. The list and the
        // final message both have to show them as they are.
        host.addProject("p-bridge", "Bridge & Co <b>");
        CvrRecord live = copyRecord("main", QDate(2026, 4, 30), {"Our own prelim"});
        const CvrRecord closed = closedRecord("main", QDate(2026, 3, 31));
        // The project has a closed and an open period, so the test can tell which of the two the
        // copy replaces.
        host.seed(here, {closed, live});
        CvrRecord source = copyRecord("main", QDate(2026, 2, 28), {"Site cabins", "Welfare"});
        // A section the standard set lacks. It has to come across with its name, not just the
        // lines of the standard sections.
        source.sections.append(CvrSectionDefinition{"fees", "Design fees", CvrSection::preliminaries});
        source.targetMarginPercent = 12.5;
        // An empty risk is enough, since the test only checks that the copied record has none.
        source.risksAndOpportunities.append(CvrRiskOpportunity{});
        host.seed("p-arches", {copyRecord("main", QDate(2026, 3, 31), {"Hoarding"})});
        host.seed("p-bridge", {source});
        QVERIFY(host.open(here));
        if (closedShown) {
            const QList<CvrRecord> periods = host.state().periodRecordsForSelectedStatement();
            QCOMPARE(periods.size(), 2);
            // Selecting a period is asynchronous, so it is waited for. The closed period is the
            // last in the list, which the next check confirms.
            async::waitForTask(host.state().selectPeriod(cvrPeriodKey(periods.last())));
            QVERIFY(host.state().record()->isClosed());
        }
        auto *duplicate = host.control("cvrDuplicate");
        // The button has to work with a closed period on screen too, because the copy goes to the
        // live record.
        QVERIFY(duplicate && duplicate->isEnabled());
        duplicate->click();
        QDialog *dialog = CvrPageHost::dialog("cvrDuplicateDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Duplicate a previous CVR structure"));
        QCOMPARE(listedChoices(dialog),
                 (QStringList{"Arches / MAIN · 31 Mar 2026", "Bridge & Co <b> / MAIN · 28 Feb 2026"}));
        QVERIFY(chooseEntry(dialog, "Bridge & Co <b>"));
        // The message marks the end of the copy. The record is fetched only after it, so the
        // reference below is to the copied record and not the one it replaced.
        QTRY_COMPARE(host.messages,
                     QStringList{"CVR structure copied from Bridge & Co <b>. Historic costs and transactions were not "
                                 "copied."});
        const CvrRecord &now = *host.state().record();
        // Where the closed period was on screen, the page has moved to the live record.
        QVERIFY(!now.isClosed());
        QCOMPARE(descriptionsIn(now, "preliminaries"), (QStringList{"Site cabins", "Welfare"}));
        QCOMPARE(sectionName(now, "fees"), QStringLiteral("Design fees"));
        QCOMPARE(now.targetMarginPercent, 12.5);
        QVERIFY(now.risksAndOpportunities.isEmpty());
        for (const CvrCostLine &line : now.lines) {
            // The source lines had a budget of 500 and a commitment of 250, so figures carried
            // over would show as 50000 and 25000 pence.
            QCOMPARE(line.originalBudgetPence(), 0);
            QCOMPARE(line.committedCostPence(), 0);
        }
        QTRY_VERIFY(host.state().isSaved());
        // The live record was replaced, the closed period kept.
        const QJsonArray stored = host.remote->document(here).value("cvr_records").toArray();
        // Still two, so the copy took the live record's place and was not added as a third.
        QCOMPARE(stored.size(), 2);
        QStringList storedPrelims;
        for (const QJsonValue &value : stored) {
            const CvrRecord record = CvrRecord::fromJson(value.toObject());
            // The closed record is reduced to one word, so a single comparison shows both that it
            // is still closed and that it still comes first.
            storedPrelims.append(record.isClosed() ? "closed" : descriptionsIn(record, "preliminaries").join(","));
        }
        QCOMPARE(storedPrelims, (QStringList{"closed", "Site cabins,Welfare"}));
    }

    // "Copy previous Prelims" on the preliminaries summary copies only that summary's name and lines;
    // the other summaries keep theirs. Cancel copies nothing.
    void thePreliminariesAreCopied_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void thePreliminariesAreCopied() {
        QFETCH(bool, choose);
        CvrPageHost host;
        host.addProject(here, "Here");
        host.addProject("p-arches", "Arches");
        CvrRecord mine = copyRecord("main", QDate(2026, 4, 30), {"Our own prelim"});
        // A line outside the preliminaries, with money on it, to show that the rest of the record
        // keeps its lines and its figures.
        mine.lines.append(copyLine(CvrSection::materials, "Bricks", 900));
        host.seed(here, {mine});
        CvrRecord source = copyRecord("main", QDate(2026, 3, 31), {"Site cabins"});
        for (CvrSectionDefinition &section : source.sections) {
            if (section.id == "preliminaries") {
                // Renamed so that a copied heading differs from the standard one; otherwise the
                // name check could pass without any copying.
                section.name = "Site set-up";
            }
        }
        // Must not turn up in the result, since only the preliminaries are asked for.
        source.lines.append(copyLine(CvrSection::materials, "Their bricks", 100));
        host.seed("p-arches", {source});
        QVERIFY(host.open(here));
        CvrSectionPanel *prelims = host.page->sectionPanel("preliminaries");
        QVERIFY(prelims);
        // Looked up inside the preliminaries panel, not on the whole page.
        QAbstractButton *copy = CvrPageHost::button(prelims, "Copy previous Prelims");
        QVERIFY(copy);
        copy->click();
        QDialog *dialog = CvrPageHost::dialog("cvrDuplicateDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Copy Preliminaries from a previous project"));
        if (!choose) {
            CvrPageHost::button(dialog, "Cancel")->click();
            QTRY_VERIFY(!CvrPageHost::shown("cvrDuplicateDialog"));
            QCOMPARE(descriptionsIn(*host.state().record(), "preliminaries"), QStringList{"Our own prelim"});
            // The state still counts as saved, so cancelling did not leave the record with changes
            // to store.
            QVERIFY(host.state().isSaved());
            QVERIFY(host.messages.isEmpty());
            return;
        }
        QVERIFY(chooseEntry(dialog, "Arches"));
        QTRY_COMPARE(host.messages,
                     QStringList{"Preliminaries headings copied from Arches. All financial values were reset."});
        const CvrRecord &now = *host.state().record();
        QCOMPARE(sectionName(now, "preliminaries"), QStringLiteral("Site set-up"));
        QCOMPARE(descriptionsIn(now, "preliminaries"), QStringList{"Site cabins"});
        QCOMPARE(descriptionsIn(now, "materials"), QStringList{"Bricks"});
        for (const CvrCostLine &line : now.lines) {
            // Labour lines come from the project's labour model, which the copy leaves alone.
            if (line.sectionId() != cvrSectionKey(CvrSection::labour)) {
                // The copied preliminaries are reset from 500 to 0, while our own "Bricks" keep
                // 900, which is 90000 pence.
                QCOMPARE(line.originalBudgetPence(), line.sectionId() == "preliminaries" ? 0 : 90000);
            }
        }
        QTRY_VERIFY(host.state().isSaved());
    }

    // "Duplicate CVR" is busy, and cannot be pressed again, while the records to copy from load.
    void duplicateIsBusyWhileCandidatesLoad() {
        CvrPageHost host;
        host.addProject(here, "Here");
        host.addProject("p-arches", "Arches");
        host.seed(here, {copyRecord("main", QDate(2026, 4, 30), {})});
        host.seed("p-arches", {copyRecord("main", QDate(2026, 3, 31), {"Hoarding"})});
        QVERIFY(host.open(here));
        // Set only after the page has opened, so that it holds back the reads for the candidates
        // and not those that load the page itself.
        host.remote->readsHeld = true;
        QAbstractButton *duplicate = host.control("cvrDuplicate");
        duplicate->click();
        // Checked straight after the click with nothing waited for, so the busy state has to be
        // set before the click returns.
        QVERIFY(host.state().isFindingCopies());
        QVERIFY(!duplicate->isEnabled());
        // click() does nothing on a disabled button. If this press were acted on or remembered, a
        // second dialog would follow the first.
        duplicate->click();
        host.remote->readsHeld = false;
        QDialog *dialog = CvrPageHost::dialog("cvrDuplicateDialog");
        QVERIFY(dialog);
        // The button is free again once the candidates have loaded, even though the dialog is
        // still open.
        QVERIFY(duplicate->isEnabled());
        QCOMPARE(listedChoices(dialog), QStringList{"Arches / MAIN · 31 Mar 2026"});
        CvrPageHost::button(dialog, "Cancel")->click();
        QTRY_VERIFY(!CvrPageHost::shown("cvrDuplicateDialog"));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        QVERIFY(!CvrPageHost::shown("cvrDuplicateDialog")); // the second press asked nothing
    }

    // A document the member may not read offers nothing.
    void unreadableDocumentsOfferNothing() {
        CvrPageHost host;
        host.addProject(here, "Here");
        host.addProject("p-secret", "Secret");
        host.seed(here, {copyRecord("main", QDate(2026, 4, 30), {})});
        // An open record that would be offered if it could be read, so an empty offer can come
        // only from the refused read.
        host.seed("p-secret", {copyRecord("main", QDate(2026, 3, 31), {"Hidden"})});
        host.remote->unreadable = QStringList{"p-secret"};
        QVERIFY(host.open(here));
        host.control("cvrDuplicate")->click();
        // A refused read ends in the same message as having no candidates and does not name the
        // project.
        QTRY_COMPARE(host.messages, QStringList{"No previous project CVRs are available."});
        QVERIFY(!CvrPageHost::shown("cvrDuplicateDialog"));
        // The failed read must not leave the button stuck in its busy state.
        QVERIFY(host.control("cvrDuplicate")->isEnabled());
    }
};

PELLORIN_TEST_MAIN(TestCvrPageCopying)
#include "test_cvr_page_copying.moc"
