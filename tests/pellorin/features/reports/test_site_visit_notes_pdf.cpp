// A site visit's meeting notes: the owner list's rules, the status labels and tones, and the PDF read
// back, also as the site app builds it through the app's composition. Times are written without a
// zone, so they are local times.

#include "composed_app.h"
#include "features/reports/data/site_visit_notes_pdf.h"
#include "features/reports/domain/site_visit_notes.h"
#include "features/site/data/site_notes_port.h"
#include "pdf_readback.h"
#include "async/wait_for.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using pellorin::testing::pdfPageTexts;

namespace {

// The text must be one that Instant::parse can read, as the result is used without a check. A date
// without a time will do, as the due dates show.
Instant notesAt(const QString &text) { return *Instant::parse(text); }

// An open record with no owner and no due date, which the owner list leaves out. Each test adds
// only the field it is about, so that field explains the result.
ProjectActionItem note(const QString &id, const QString &category = QStringLiteral("Action")) {
    ProjectActionItem item;
    item.id = id;
    item.projectId = QStringLiteral("p-1");
    item.title = QStringLiteral("Title ") + id;
    item.category = category;
    item.ownerType = QString();
    item.status = QStringLiteral("Open");
    item.createdAt = notesAt(QStringLiteral("2025-05-12T09:00:00"));
    item.raisedAt = item.createdAt;
    return item;
}

// Raised an hour after the notes were created but on the same day, 12 May 2025, which is the date
// that the header titles show.
ProjectActionItem visitOf(const QString &title) {
    ProjectActionItem visit = note(QStringLiteral("visit"), QStringLiteral("Site meeting report"));
    visit.title = title;
    visit.raisedAt = notesAt(QStringLiteral("2025-05-12T10:00:00"));
    return visit;
}

// Has no address, so the PDF header prints "Site address not recorded"; the page test counts that
// text to find how often the header appears.
Project project() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.projectName = QStringLiteral("Mill Lane Flats");
    return project;
}

// Renders the real PDF and reads its text back, so the tests check what a reader would see. Pages
// are joined with a space, which keeps the last word of one apart from the first of the next. Pass
// `pages` to get the page count too.
QString pdfText(const QList<ProjectActionItem> &carried, const QList<ProjectActionItem> &own,
                const ProjectActionItem &visit, int *pages = nullptr) {
    // The time of issue is fixed at 13 May 2025, 08:30, so the result does not depend on the day
    // the test runs.
    const QByteArray bytes = pdfkit::renderPdf(siteVisitNotesDocument(
        carried, ProgrammeTitleDefaults(), own, project(), visit, QDateTime(QDate(2025, 5, 13), QTime(8, 30))));
    const QStringList texts = pdfPageTexts(bytes);
    if (pages) {
        *pages = int(texts.size());
    }
    return texts.join(QLatin1Char(' '));
}

} // namespace

class TestSiteVisitNotesPdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the function of the same name without "_data" once for each row. The rows show
    // the ranking: a finished status or a client sign-off beats a passed due date, and that beats
    // an open status.
    void statusLabelsAndTones_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<bool>("pastDue");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("tone");
        const int done = int(site_visit_notes::StatusTone::done);
        const int overdue = int(site_visit_notes::StatusTone::overdue);
        const int open = int(site_visit_notes::StatusTone::open);
        // A blank status keeps the label "Open" although its tone is overdue, whereas a written
        // "Open" that is past due has its label changed to "Overdue" as well.
        QTest::newRow("blank and past due") << ""
                                            << "Pending" << true << "Open" << overdue;
        // The spaces around the status are dropped, and an approved record no longer counts as
        // late.
        QTest::newRow("approved and past due") << " Approved "
                                               << "Pending" << true << "Approved" << done;
        // The client's sign-off finishes a record whose own status is still open, and gives the
        // label.
        QTest::newRow("client signed off") << "Open"
                                           << "Signed off" << false << "Signed off" << done;
        QTest::newRow("completed") << "Completed"
                                   << "Pending" << true << "Complete" << done;
        QTest::newRow("no action required") << "No action required"
                                            << "Pending" << false << "Closed" << done;
        QTest::newRow("open and overdue") << "Open"
                                          << "Pending" << true << "Overdue" << overdue;
        QTest::newRow("open") << "In progress"
                              << "Pending" << false << "In progress" << open;
    }
    void statusLabelsAndTones() {
        QFETCH(QString, status);
        QFETCH(QString, clientStatus);
        QFETCH(bool, pastDue);
        QFETCH(QString, label);
        QFETCH(int, tone);
        ProjectActionItem record = note(QStringLiteral("a"));
        record.status = status;
        record.clientStatus = clientStatus;
        // Measured against 12 May 2025, passed in below: 1 May is 11 days past and 1 June is 20
        // days ahead, so neither is near the edge.
        record.dueAt = notesAt(pastDue ? QStringLiteral("2025-05-01") : QStringLiteral("2025-06-01"));
        const QDate today(2025, 5, 12);
        QCOMPARE(site_visit_notes::statusLabel(record, today), label);
        QCOMPARE(int(site_visit_notes::statusTone(record, today)), tone);
    }

    // An owner or a due date is enough to list most records. A site note needs a due date, and
    // photo evidence stays out even with both.
    void ownerList_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("due");
        QTest::addColumn<bool>("listed");
        QTest::newRow("no owner, no due date") << "Action"
                                               << "" << false << false;
        QTest::newRow("owner") << "Early warning"
                               << "Zed Ltd" << false << true;
        QTest::newRow("due date") << "Early warning"
                                  << "" << true << true;
        QTest::newRow("site note with owner only") << "Site note"
                                                   << "Zed Ltd" << false << false;
        QTest::newRow("site note with due date") << " Site Note "
                                                 << "" << true << true;
        QTest::newRow("photo evidence with due date") << "Photo evidence"
                                                      << "Zed Ltd" << true << false;
    }
    void ownerList() {
        QFETCH(QString, category);
        QFETCH(QString, owner);
        QFETCH(bool, due);
        QFETCH(bool, listed);
        ProjectActionItem record = note(QStringLiteral("a"), category);
        record.ownerCompany = owner;
        // Without this the due date stays unset, which is a different case from a date that has
        // passed.
        if (due) {
            record.dueAt = notesAt(QStringLiteral("2025-05-20"));
        }
        QCOMPARE(site_visit_notes::isOwnerActionItem(record), listed);
    }

    void ownerGroupsInNameOrderUnassignedLast() {
        ProjectActionItem zed = note(QStringLiteral("z"));
        zed.ownerCompany = QStringLiteral("Zed Ltd");
        ProjectActionItem alpha = note(QStringLiteral("a"));
        alpha.ownerName = QStringLiteral("alpha");
        ProjectActionItem nobody = note(QStringLiteral("n"));
        // With no owner, the due date is what gets this record onto the list at all, under
        // "Unassigned".
        nobody.dueAt = notesAt(QStringLiteral("2025-05-01"));
        // Carried and own at once: listed once.
        const QList<site_visit_notes::OwnerGroup> groups = site_visit_notes::ownerGroups({zed}, {nobody, zed, alpha});
        QStringList owners;
        for (const site_visit_notes::OwnerGroup &group : groups) {
            owners << group.owner + QStringLiteral(":") + QString::number(group.records.size());
        }
        // Case is ignored in the order: by character code "Zed Ltd" would come before "alpha".
        // "Unassigned" goes last although it sorts before "Zed Ltd". Zed's record is in both lists
        // passed in, and without the check for repeats its group would count 2.
        QCOMPARE(owners,
                 (QStringList{QStringLiteral("alpha:1"), QStringLiteral("Zed Ltd:1"), QStringLiteral("Unassigned:1")}));
    }

    void shortNotesAndTitles() {
        ProjectActionItem record = note(QStringLiteral("a"));
        record.details = QStringLiteral("line one\n\n  line two");
        QCOMPARE(site_visit_notes::shortActionNote(record), QStringLiteral("line one line two"));
        // 130 characters are too many: the first 117 are kept and three dots added, which makes
        // 120.
        record.details = QString(130, QLatin1Char('x'));
        QCOMPARE(site_visit_notes::shortActionNote(record), QString(117, QLatin1Char('x')) + QStringLiteral("..."));
        // The outer spaces go, and so does the hyphen before the closing date; the hyphen after
        // the week stays.
        QCOMPARE(site_visit_notes::displayTitle(visitOf(QStringLiteral(" Week 3 - Progress meeting - 12/05/2025 "))),
                 QStringLiteral("Week 3 - Progress meeting 12/05/2025"));
        // The header keeps just the week from the title and adds the day the visit was raised. A
        // title without a week, as in the next case, leaves the date alone.
        QCOMPARE(site_visit_notes::headerTitle(visitOf(QStringLiteral("Week 3 - Progress meeting"))),
                 QStringLiteral("Week 3 - 12/05/2025"));
        QCOMPARE(site_visit_notes::headerTitle(visitOf(QStringLiteral("Progress meeting"))),
                 QStringLiteral("12/05/2025"));
        ProjectActionItem weather = note(QStringLiteral("w"), QStringLiteral("Weather"));
        QCOMPARE(site_visit_notes::actionDueLine(weather), QStringLiteral("No weather date"));
        QCOMPARE(site_visit_notes::actionDueLine(record), QStringLiteral("No due date"));
        weather.dueAt = notesAt(QStringLiteral("2025-05-10"));
        // Both records get the same date, so the difference in wording comes from the category
        // alone.
        record.dueAt = weather.dueAt;
        // The owner list breaks the weather line before the date, while recordDueText keeps the
        // same words on one line.
        QCOMPARE(site_visit_notes::actionDueLine(weather), QStringLiteral("Weather date\n10.05.2025"));
        QCOMPARE(site_visit_notes::actionDueLine(record), QStringLiteral("Due 10.05.2025"));
        QCOMPARE(site_visit_notes::recordDueText(weather), QStringLiteral("Weather date 10.05.2025"));
        QCOMPARE(site_visit_notes::recordDueText(record), QStringLiteral("Due 10.05.2025"));
    }

    // The visit's only own record is a potential event with an owner. It belongs in the action
    // list but is not a site note, so the PDF must also say that no site notes are linked.
    void carriedActionsWithoutOwnNotes() {
        ProjectActionItem carried = note(QStringLiteral("c"));
        carried.ownerCompany = QStringLiteral("Zed Ltd");
        carried.title = QStringLiteral("Fix the gutter");
        ProjectActionItem event = note(QStringLiteral("e"), QStringLiteral("Potential event"));
        event.ownerName = QStringLiteral("Jo");
        event.title = QStringLiteral("Late steel");
        const QString text = pdfText({carried}, {event}, visitOf(QStringLiteral("Week 3 - Progress meeting")));
        QVERIFY2(text.contains(QStringLiteral("Action list by owner")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Includes current meeting actions and unresolved items carried forward")));
        QVERIFY(text.contains(QStringLiteral("Action | Carried forward")));
        QVERIFY(text.contains(QStringLiteral("Late steel")));
        QVERIFY(text.contains(QStringLiteral("No site notes are linked to this visit.")));
        QVERIFY(text.contains(QStringLiteral("Site notes")));
        QVERIFY(text.contains(QStringLiteral("Week 3 - 12/05/2025")));
        // A carried action is printed in the owner list only; a second hit would mean that it was
        // also printed among this visit's records.
        QCOMPARE(text.count(QStringLiteral("Fix the gutter")), 1);
    }

    void recordBlocksAndPages() {
        QList<ProjectActionItem> own;
        ProjectActionItem weather = note(QStringLiteral("w"), QStringLiteral("Weather"));
        weather.title = QStringLiteral("Heavy rain");
        weather.dueAt = notesAt(QStringLiteral("2025-05-10"));
        // The photo addresses are mere placeholders, as the text checked below depends on how many
        // there are: one gives "1 photo", three give "3 photos".
        weather.photoUrls = {QStringLiteral("a")};
        own << weather;
        // Fourteen notes with a four-sentence description each are more than one page holds, which
        // the page numbers and the header check need.
        for (int i = 0; i < 14; ++i) {
            ProjectActionItem site = note(QStringLiteral("s%1").arg(i), QStringLiteral("Site note"));
            site.details = QStringLiteral("A long description of the work seen on site that day. ").repeated(4);
            site.photoUrls = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
            own << site;
        }
        int pages = 0;
        const QString text = pdfText({}, own, visitOf(QStringLiteral("Visit")), &pages);
        QVERIFY(pages > 1);
        QVERIFY(text.contains(QStringLiteral("Weather date 10.05.2025")));
        QVERIFY(text.contains(QStringLiteral("1 photo attached")));
        QVERIFY(text.contains(QStringLiteral("3 photos attached")));
        // Weather records come ahead of the site notes. The search minds case, so "Site Notes" is
        // not found in a lower-case "Site notes".
        QVERIFY(text.indexOf(QStringLiteral("Weather")) < text.indexOf(QStringLiteral("Site Notes")));
        QVERIFY(text.contains(QStringLiteral("Page 1 of %1").arg(pages)));
        // arg() fills both places marked %1, so with three pages this looks for "Page 3 of 3".
        QVERIFY(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
        // The header is on the first page only.
        QCOMPARE(text.count(QStringLiteral("Site address not recorded")), 1);
    }

    // The site app's meeting PDF, as the app binds it.
    void siteAppBuildsItThroughTheComposition() {
        // Held for the whole test, since the port is obtained from this container.
        const std::unique_ptr<state::ProviderContainer> container = testing::composedContainer();
        const std::shared_ptr<site::SiteNotesPort> port = site::containerSiteNotesPort(*container);
        // The builder is a callable that may be unset, so this shows that the composition has
        // bound it before the report is asked for.
        QVERIFY(port->buildSiteVisitNotesPdf);
        ProjectActionItem own = note(QStringLiteral("n"), QStringLiteral("Site note"));
        own.title = QStringLiteral("Scaffold checked");
        const QByteArray bytes = async::waitForTask(site::buildSiteRecordsReport(
            port, project(), {own}, {}, visitOf(QStringLiteral("Week 3 - Progress meeting"))));
        // The time of issue is not fixed on this path, so only texts that don't depend on the day
        // are checked.
        const QString text = pdfPageTexts(bytes).join(QLatin1Char(' '));
        QVERIFY(text.contains(QStringLiteral("Scaffold checked")));
        QVERIFY(text.contains(QStringLiteral("Site Notes")));
    }
};

// The test class is declared in this source file, so its moc output is included after it, below.
PELLORIN_TEST_MAIN(TestSiteVisitNotesPdf)
#include "test_site_visit_notes_pdf.moc"
