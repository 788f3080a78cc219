// The site app's rules without widgets: the layout rule and its sizes, the texts that count things,
// and the project lists (join, stored copy, navigation and search).

#include "features/site/domain/retained_list.h"
#include "features/site/domain/site_layout.h"
#include "features/site/domain/site_projects.h"

#include <QJsonDocument>
#include <QTimeZone>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;

namespace {

// Sets only what the rules below need. Other fields keep their defaults, so a test that depends on
// a client, an address or a job number sets it itself.
Project ruleProject(const QString &id, const QString &name, ProjectStatus status = ProjectStatus::active) {
    Project project;
    project.id = id;
    project.projectName = name;
    project.status = status;
    return project;
}

// Keeps the order of the list, so comparing ids checks the sorting and the joining as well as the
// content.
QStringList idsOf(const QList<Project> &projects) {
    QStringList ids;
    for (const Project &project : projects) {
        ids << project.id;
    }
    return ids;
}

class SiteRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two panes depend on the row width alone, from 720 up. The wide look also needs enough
    // display: 844 by 390 has two panes but is not wide, and 720 by 599 misses it by one where 720
    // by 600 passes. No row tells a limit on the height from one on the shorter side.
    void layoutRule_data() {
        QTest::addColumn<int>("rowWidth");
        QTest::addColumn<QSize>("display");
        QTest::addColumn<bool>("twoPanes");
        QTest::addColumn<bool>("wide");
        QTest::newRow("720 wide tablet") << 720 << QSize(720, 900) << true << true;
        QTest::newRow("719 wide") << 719 << QSize(719, 900) << false << false;
        QTest::newRow("phone sideways keeps narrow screens") << 844 << QSize(844, 390) << true << false;
        QTest::newRow("720 by 599") << 720 << QSize(720, 599) << true << false;
        QTest::newRow("720 by 600") << 720 << QSize(720, 600) << true << true;
        QTest::newRow("tablet") << 1024 << QSize(1024, 768) << true << true;
        QTest::newRow("phone upright") << 390 << QSize(390, 844) << false << false;
    }
    void layoutRule() {
        QFETCH(int, rowWidth);
        QFETCH(QSize, display);
        QFETCH(bool, twoPanes);
        QFETCH(bool, wide);
        QCOMPARE(showsTwoPanes(rowWidth), twoPanes);
        QCOMPARE(contentIsWide(rowWidth, display), wide);
    }

    // The wide flag wins over the width: at 700 it gives a side padding of 24, where the narrow
    // rule gives 28. Without it the steps are 12 up to 430, 20 from 431 to 699, and 28 from 700.
    // The badge is 40 when wide, 42 when compact and 52 otherwise.
    void pagePaddingAndSizes_data() {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("width");
        QTest::addColumn<QMargins>("padding");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("badge");
        QTest::newRow("tablet pane 700 wide takes the wide padding")
            << true << 700 << QMargins(24, 20, 24, 32) << false << 40;
        QTest::newRow("narrow 700") << false << 700 << QMargins(28, 26, 28, 42) << false << 52;
        QTest::newRow("compact 430") << false << 430 << QMargins(12, 10, 12, 22) << true << 42;
        QTest::newRow("431") << false << 431 << QMargins(20, 18, 20, 34) << false << 52;
        QTest::newRow("699") << false << 699 << QMargins(20, 18, 20, 34) << false << 52;
    }
    void pagePaddingAndSizes() {
        QFETCH(bool, wide);
        QFETCH(int, width);
        QFETCH(QMargins, padding);
        QFETCH(bool, compact);
        QFETCH(int, badge);
        QCOMPARE(pagePadding(wide, width), padding);
        QCOMPARE(isCompactPhoneWidth(width), compact);
        QCOMPARE(iconBadgeMetrics(wide, compact).side, badge);
    }

    // With the first flag set, the navigation grows from 300 to 360 at a width of 1000. The
    // frame's flag sets a floor of 1100 and not a fixed width: 760 is raised to 1100, while 1400
    // stays as it is.
    void navigationAndFrameWidths() {
        QCOMPARE(navigationWidth(true, 1000), 360);
        QCOMPARE(navigationWidth(true, 999), 300);
        QCOMPARE(navigationWidth(false, 1400), 240);
        QCOMPARE(frameMaximumWidth(760, true), 1100.0);
        QCOMPARE(frameMaximumWidth(760, false), 760.0);
        QCOMPARE(frameMaximumWidth(1400, true), 1400.0);
    }

    void sheetAndButtonRules() {
        // A wide sheet on a short window never drops below 200.
        QCOMPARE(wideSheetMaximumHeight(800), 736);
        // 300 less 120 is 180, already under the floor, so the answer is 200. The call above shows
        // the usual case, where 800 gives 736, a margin of 64.
        QCOMPARE(wideSheetMaximumHeight(300, 120), 200);
        QCOMPARE(sheetTitlePoints(true, true), 20);
        QCOMPARE(sheetTitlePoints(false, false), 26);
        QCOMPARE(sheetTitlePoints(false, true), 22);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments. Each of the first three calls sets one flag and the last sets none; which
        // flag wins when several are set is not checked.
        QCOMPARE(primaryButtonMetrics(true, false, false), (PrimaryButtonMetrics{46, 20, 14, false}));
        QCOMPARE(primaryButtonMetrics(false, true, false), (PrimaryButtonMetrics{46, 12, 16, true}));
        QCOMPARE(primaryButtonMetrics(false, false, true), (PrimaryButtonMetrics{52, 12, 18, true}));
        QCOMPARE(primaryButtonMetrics(false, false, false), (PrimaryButtonMetrics{64, 20, 22, true}));
    }

    void panelDecoration() {
        const PanelDecoration plain = mobilePanelDecoration();
        // fromRgba keeps the alpha part of the role's value, whereas building a QColor from the
        // same number directly would make it opaque.
        QCOMPARE(plain.fill, QColor::fromRgba(siteRole::panel));
        QCOMPARE(plain.border, withOpacity(Qt::white, 0.08));
        QCOMPARE(plain.radius, 18);
        // The first argument is left empty and falls back to the panel colour, so giving a border
        // must not change the fill.
        const PanelDecoration bordered = mobilePanelDecoration(std::nullopt, QColor(Qt::red));
        QCOMPARE(bordered.fill, QColor::fromRgba(siteRole::panel));
        QCOMPARE(bordered.border, QColor(Qt::red));
    }

    // Only 1 takes the singular, so 0 reads "0 projects found". Photos are the exception, with a
    // sentence of their own for 0. The syncing texts end in the single ellipsis character, and
    // three dots would fail the comparison.
    void countingTexts() {
        QCOMPARE(projectCountLine(3, true), QStringLiteral("3 projects found"));
        QCOMPARE(projectCountLine(1, false), QStringLiteral("1 project"));
        QCOMPARE(projectCountLine(2, false), QStringLiteral("2 projects"));
        QCOMPARE(projectCountLine(0, true), QStringLiteral("0 projects found"));
        QCOMPARE(offlineBannerText(1, false), QStringLiteral("1 saved update awaiting sync"));
        QCOMPARE(offlineBannerText(2, false), QStringLiteral("2 saved updates awaiting sync"));
        QCOMPARE(offlineBannerText(1, true), QStringLiteral("Syncing 1 saved item…"));
        QCOMPARE(offlineBannerText(9, true), QStringLiteral("Syncing 9 saved items…"));
        QCOMPARE(photoSummary(0), QStringLiteral("No photos attached"));
        QCOMPARE(photoSummary(1), QStringLiteral("1 photo attached"));
        QCOMPARE(photoSummary(3), QStringLiteral("3 photos attached"));
    }

    // The parts come in a fixed order, photos, evidence, impact, joined by " / ", and a part that
    // is absent leaves no separator behind. With nothing added the text turns into an invitation
    // to add details.
    void optionalDetails_data() {
        QTest::addColumn<int>("photos");
        QTest::addColumn<bool>("evidence");
        QTest::addColumn<bool>("impact");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0 << false << false << "Add evidence, impact or photos";
        QTest::newRow("one photo and evidence") << 1 << true << false << "Added 1 photo / evidence";
        QTest::newRow("impact only") << 0 << false << true << "Added impact";
        QTest::newRow("two photos and impact") << 2 << false << true << "Added 2 photos / impact";
        QTest::newRow("everything") << 3 << true << true << "Added 3 photos / evidence / impact";
    }
    void optionalDetails() {
        QFETCH(int, photos);
        QFETCH(bool, evidence);
        QFETCH(bool, impact);
        QFETCH(QString, text);
        QCOMPARE(optionalDetailsText(photos, evidence, impact), text);
    }

    // The second list shares the id p2 with the first. Its project takes over the second place,
    // and t1, whose id is new, goes to the end even though it comes first in its own list.
    void tenderWithADeliveryIdReplacesItInPlace() {
        Project tenderCopy = ruleProject("p2", "Tender record", ProjectStatus::planned);
        tenderCopy.isTenderWorkspace = true;
        const QList<Project> joined =
            joinSiteProjects({ruleProject("p1", "One"), ruleProject("p2", "Two"), ruleProject("p3", "Three")},
                             {ruleProject("t1", "Tender"), tenderCopy});
        QCOMPARE(idsOf(joined), (QStringList{"p1", "p2", "p3", "t1"}));
        QCOMPARE(joined.at(1).projectName, QStringLiteral("Tender record"));
        QVERIFY(joined.at(1).isTenderWorkspace);
    }

    // Job number, status and start date have to survive the trip through text. The status is one
    // other than the helper's default, so a status lost on the way would show.
    void storedCopyReadsBack() {
        Project withJob = ruleProject("p1", "Quay", ProjectStatus::defectsPeriod);
        withJob.jobNumber = QStringLiteral("J-9");
        withJob.projectStartDate = QDate(2026, 2, 1);
        const QList<Project> list{withJob, ruleProject("p2", "Annex")};
        const std::optional<QList<Project>> back = decodeSiteProjectCopy(encodeSiteProjectCopy(list));
        // Has to come before the checks below, which read through the optional without testing it.
        QVERIFY(back);
        QCOMPARE(idsOf(*back), (QStringList{"p1", "p2"}));
        QCOMPARE(back->first().jobNumber, withJob.jobNumber);
        QCOMPARE(back->first().status, ProjectStatus::defectsPeriod);
        QCOMPARE(back->first().projectStartDate, withJob.projectStartDate);
        // The key ends with the id passed in, so two different ids get two different keys.
        QCOMPARE(siteProjectCopyKey("u1"), QStringLiteral("pellorin.mobile.projects.v1.u1"));
    }

    // An unusable copy gives no value at all, which a caller can tell from a stored but empty
    // list. In the last row p1 is complete, yet the missing name of p2 makes the whole copy
    // unusable.
    void storedCopyThatCannotBeUsed_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("blank") << "  ";
        QTest::newRow("not json") << "[{";
        QTest::newRow("an object") << R"({"id":"p1"})";
        QTest::newRow("a project without a name spoils the copy") << R"([{"id":"p1","project_name":"A"},{"id":"p2"}])";
    }
    void storedCopyThatCannotBeUsed() {
        QFETCH(QString, text);
        QCOMPARE(decodeSiteProjectCopy(text), std::nullopt);
    }

    // Not every odd entry spoils the copy: an archived project and an entry that is no object,
    // here the number 7, are left out one by one and the rest is kept.
    void storedCopyDropsArchivedAndStrayEntries() {
        const QString text = QStringLiteral(
            R"([{"id":"p1","project_name":"Kept"},{"id":"p2","project_name":"Gone","archived_at":"2026-01-02T10:00:00Z"},7])");
        const std::optional<QList<Project>> read = decodeSiteProjectCopy(text);
        QVERIFY(read);
        QCOMPARE(idsOf(*read), QStringList{"p1"});
    }

    // An on-hold project is listed only when its id is the selected one, while a completed one is
    // listed either way. The selected project gets no special place: p2 comes first because
    // "Alpha" sorts before "Gamma".
    void navigationListsOnHoldOnlyWhileSelected() {
        const QList<Project> projects{ruleProject("p1", "beta"), ruleProject("p2", "Alpha", ProjectStatus::onHold),
                                      ruleProject("p3", "Zulu", ProjectStatus::completed),
                                      ruleProject("p4", "Gamma", ProjectStatus::planned)};
        // Character-code order: capitals before lower case.
        QCOMPARE(idsOf(siteNavigationProjects(projects, std::nullopt)), (QStringList{"p4", "p3", "p1"}));
        QCOMPARE(idsOf(siteNavigationProjects(projects, QStringLiteral("p2"))), (QStringList{"p2", "p4", "p3", "p1"}));
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        // The filter travels through the table as an int and is cast back to SiteProjectFilter at
        // the call.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("no query") << "" << int(SiteProjectFilter::all) << QStringList{"p1", "p2", "p3"};
        // The query is trimmed and compared without regard to case: "  ACME " becomes a search for
        // acme and finds both "Acme Health" and "ACME Council".
        QTest::newRow("client, any case, padded")
            << "  ACME " << int(SiteProjectFilter::all) << QStringList{"p1", "p3"};
        QTest::newRow("site address") << "quay st" << int(SiteProjectFilter::all) << QStringList{"p2"};
        QTest::newRow("job number") << "j-102" << int(SiteProjectFilter::all) << QStringList{"p3"};
        // Blanks count as no query, but the filter still applies, so the planned p3 drops out.
        QTest::newRow("spaces only is no query") << "   " << int(SiteProjectFilter::active) << QStringList{"p1", "p2"};
        // Filter and query both have to match: p1 has an Acme client too but is active, which
        // leaves p3.
        QTest::newRow("filter and query") << "acme" << int(SiteProjectFilter::planned) << QStringList{"p3"};
        QTest::newRow("defects") << "" << int(SiteProjectFilter::defects) << QStringList{};
        QTest::newRow("no match") << "nowhere" << int(SiteProjectFilter::all) << QStringList{};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(int, filter);
        QFETCH(QStringList, ids);
        Project one = ruleProject("p1", "Clinic");
        one.clientName = QStringLiteral("Acme Health");
        Project two = ruleProject("p2", "Depot");
        two.siteAddress = QStringLiteral("4 Quay Street");
        Project three = ruleProject("p3", "Library", ProjectStatus::planned);
        three.clientName = QStringLiteral("ACME Council");
        three.jobNumber = QStringLiteral("J-102");
        QCOMPARE(idsOf(matchingSiteProjects({one, two, three}, SiteProjectFilter(filter), query)), ids);
    }

    void retainedListKeepsTheLastSettledList() {
        using Value = state::AsyncValue<QList<int>>;
        // Every call below gets this same variable and may update it, so the order of the calls is
        // part of the test. It starts without a value, which is not the same as holding an empty
        // list.
        std::optional<QList<int>> retained;
        const auto failure = std::make_exception_ptr(std::runtime_error("offline"));
        QCOMPARE(retainedListView(Value::loading(), retained).view, RetainedView::loading);
        // A first failure has nothing to keep.
        QCOMPARE(retainedListView(Value::error(failure), retained).view, RetainedView::error);
        // This call also stores {1, 2} in the retained variable, which the failure further down
        // depends on.
        const auto loaded = retainedListView(Value::data({1, 2}), retained);
        QCOMPARE(loaded.view, RetainedView::data);
        // A reload still carries the values it had, so the list stays on screen while the new
        // answer is on its way.
        QCOMPARE(retainedListView(Value::data({1, 2}).reloading(), retained).records, (QList<int>{1, 2}));
        const auto kept = retainedListView(Value::error(failure), retained);
        // The same failure gave the error view before anything had loaded; now it gives the
        // retained view with the old records.
        QCOMPARE(kept.view, RetainedView::retained);
        QCOMPARE(kept.records, (QList<int>{1, 2}));
        QCOMPARE(retainedListView(Value::data({3}), retained).view, RetainedView::data);
        // The newer list has replaced the first one, so a failure now falls back to {3} and not to
        // {1, 2}.
        QCOMPARE(retainedListView(Value::error(failure), retained).records, QList<int>{3});
    }
};

} // namespace

// The tests use only value types such as QColor, QSize and QMargins, which need no GUI
// application. A QWidget needs a QApplication, so a test that creates one does not belong in this
// class.
PELLORIN_TEST_GUILESS_MAIN(SiteRulesTest)
#include "test_site_rules.moc"
