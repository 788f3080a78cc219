// What the register's PDF export, collated ranges and review links decide: which document, title,
// page and file name; a day's context records; the days a range keeps; the review link's query; who
// a link covers and what each covered record gets.

#include "model/records/domain/register_exports.h"

#include "core/navigation/launch_address.h"
#include "model/records/domain/snag_meta.h"
#include "record_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include "test_registry.h"
#include "picture_data.h"

using namespace pellorin;
using namespace pellorin::recordfixtures;

namespace {

// Builds a snag whose list membership sits in its journal: the single snag-meta entry carries the
// list title and the date 2024-03-05. Tests that look a snag up by list key must use that same
// date. The journal is assigned whole, so a new snag starts with exactly one entry, and later
// tests count on that when they edit the last entry or compare sizes.
ProjectActionItem snagOf(const QString &id, const QString &listTitle, const QString &status = QStringLiteral("Open"),
                         const QString &clientStatus = QStringLiteral("Pending")) {
    ProjectActionItem snag = withTags(record(id, QStringLiteral("Snag")), {QStringLiteral("snag-list")});
    snag.status = status;
    snag.clientStatus = clientStatus;
    snag.clientJournal = {entry({{QStringLiteral("type"), QStringLiteral("snag-meta")},
                                 {QStringLiteral("list_title"), listTitle},
                                 {QStringLiteral("list_date"), QStringLiteral("2024-03-05")}})};
    return snag;
}

// Gives a white picture of the given pixel size as a data URL. The snapshot tests need a picture
// that really decodes, because they check crop positions and scaled sizes worked out from its
// width and height.
QString exportPngDataUrl(int width, int height) {
    return testing::imageDataUrl(testing::pictureBytes(QSize(width, height), Qt::white));
}

// Reduces records to their ids in list order. Comparing the result with an expected list therefore
// checks order and duplicates as well as membership.
QStringList ids(const QList<ProjectActionItem> &records) {
    QStringList out;
    for (const ProjectActionItem &r : records) {
        out << r.id;
    }
    return out;
}

// QTest finds the private slots through the meta-object and runs each as a test, feeding a slot
// from the function of the same name ending in _data where there is one. Each test builds its own
// records and the class holds no fields, so tests can be added, removed or reordered freely.
class TestRegisterExports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The document enum travels as an int, which QTest can store and print without any further
    // registration. An empty suffix in a row means that the option is left unset, not that it is
    // set to an empty string.
    void plansEachSectionsDocument_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("document");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("file");
        using D = registerexport::RecordDocument;
        // The file name joins the slug of the project, the slug of the section and, if there is
        // one, the suffix: "Kings Road" and "RFIs" give kings-road-rfis.pdf.
        QTest::newRow("rfis") << "RFIs"
                              << "" << int(D::actionRegister) << "RFI Register" << true << "kings-road-rfis.pdf";
        // With a day as suffix, the section "All" becomes a portrait progress meeting report. Its
        // file slug is project-records, so the section name itself does not appear in the file
        // name.
        QTest::newRow("all day") << "All"
                                 << "2024-03-05" << int(D::progressMeeting) << "Progress Meeting Report" << false
                                 << "kings-road-project-records-2024-03-05.pdf";
        QTest::newRow("photos") << "Photo Evidence"
                                << "" << int(D::photoLog) << "Photo Log Report" << false
                                << "kings-road-photo-evidence.pdf";
        QTest::newRow("diary") << "Daily Site Diary"
                               << "" << int(D::dailyDiary) << "Daily Site Diary Report" << false
                               << "kings-road-daily-site-diary.pdf";
        QTest::newRow("snags") << "Snag List"
                               << "" << int(D::actionRegister) << "Snag List Report" << true
                               << "kings-road-snag-list.pdf";
        // Two spaces are not an empty string, so this suffix does reach the options. The plan has
        // to treat it as absent, or the name would end in a stray separator. The row also shows
        // that title and file slug are chosen separately: "H&S" gives "H&S / Incident Report" but
        // health-safety.
        QTest::newRow("h&s blank suffix")
            << "H&S"
            << "  " << int(D::actionRegister) << "H&S / Incident Report" << true << "kings-road-health-safety.pdf";
        // A section name without a rule of its own falls back to the landscape register, with the
        // general title and file slug.
        QTest::newRow("unknown") << "Other"
                                 << "" << int(D::actionRegister) << "Project Records Report" << true
                                 << "kings-road-project-records.pdf";
    }
    void plansEachSectionsDocument() {
        QFETCH(QString, section);
        QFETCH(QString, suffix);
        QFETCH(int, document);
        QFETCH(QString, title);
        QFETCH(bool, landscape);
        QFETCH(QString, file);
        registerexport::PdfExportOptions options;
        // Keeps the two cases apart: rows with an empty suffix test the default options, while the
        // blank one tests a suffix that was given but holds nothing useful.
        if (!suffix.isEmpty()) {
            options.fileNameSuffix = suffix;
        }
        const registerexport::PdfExportPlan plan =
            registerexport::pdfExportPlan(QStringLiteral("Kings Road"), section, options);
        QCOMPARE(int(plan.document), document);
        QCOMPARE(plan.title, title);
        QCOMPARE(plan.landscape, landscape);
        QCOMPARE(plan.fileName, file);
    }

    // The section of a day's export depends on the records as a whole. When all of them are diary
    // entries the result is the diary, even if the user was in "Meeting Notes"; otherwise the
    // section passed in comes back unchanged.
    void aDayOfDiaryEntriesIsADiaryWhateverTheSection() {
        const ProjectActionItem diary = withTags(record(QStringLiteral("d")), {QStringLiteral("daily-site-diary")});
        const ProjectActionItem note = record(QStringLiteral("n"), QStringLiteral("Site note"));
        QCOMPARE(registerexport::dayExportSection(QStringLiteral("All"), {diary, diary}),
                 QStringLiteral("Daily Site Diary"));
        QCOMPARE(registerexport::dayExportSection(QStringLiteral("Meeting Notes"), {diary}),
                 QStringLiteral("Daily Site Diary"));
        // One record that is not a diary entry is enough to keep the section as it was.
        QCOMPARE(registerexport::dayExportSection(QStringLiteral("All"), {diary, note}), QStringLiteral("All"));
        // An empty day must not count as "all diary entries", which a plain all-of check would
        // report for an empty list.
        QCOMPARE(registerexport::dayExportSection(QStringLiteral("All"), {}), QStringLiteral("All"));
        QCOMPARE(registerexport::dayExportTitle(QStringLiteral("All")), QStringLiteral("Progress Meeting Report"));
        // The diary section gets no day title at all, so callers must handle an empty optional
        // here.
        QVERIFY(!registerexport::dayExportTitle(QStringLiteral("Daily Site Diary")));
    }

    // The title override changes only the title: the file name is still built from the section
    // slug and the suffix. The project name "!!!" has no character usable in a slug, so the name
    // starts with the fallback "pellorin" instead of a hyphen.
    void collatedDiaryNeedsNoPhotos() {
        registerexport::PdfExportOptions options;
        options.includeDailyDiaryPhotos = false;
        options.titleOverride = QStringLiteral("Collated Daily Site Diary");
        options.fileNameSuffix = QStringLiteral("2024-03-03-to-2024-03-05");
        const auto plan =
            registerexport::pdfExportPlan(QStringLiteral("!!!"), QStringLiteral("Daily Site Diary"), options);
        // Turning diary photos off is what lets the plan skip loading media. The last check of
        // this test makes a diary plan with default options, and that one does load it.
        QVERIFY(!plan.loadsMedia);
        QCOMPARE(plan.title, QStringLiteral("Collated Daily Site Diary"));
        QCOMPARE(plan.fileName, QStringLiteral("pellorin-daily-site-diary-2024-03-03-to-2024-03-05.pdf"));
        // Without photos turned off, every other section loads them.
        QVERIFY(registerexport::pdfExportPlan(QStringLiteral("A"), QStringLiteral("Daily Site Diary")).loadsMedia);
    }

    // The list for media loading starts with the exported records in their own order, then adds
    // context records that the section may need. Ids are unique in the result, and the section
    // decides which context records qualify.
    void mediaResolutionCollectsByIdInPlace() {
        ProjectActionItem drawing = withTags(record(QStringLiteral("d1")), {QStringLiteral("snag-drawing")});
        ProjectActionItem survey = withTags(record(QStringLiteral("d2")), {QStringLiteral("site-survey-drawing")});
        survey.photoUrls = {exportPngDataUrl(4, 4)};
        ProjectActionItem rfi = record(QStringLiteral("r1"), QStringLiteral("RFI"));
        // This copy keeps the id r1, so the exported record and the one in the context clash. The
        // exported copy must win, as it holds the newer content.
        ProjectActionItem newerRfi = rfi;
        newerRfi.title = QStringLiteral("newer");
        const QList<ProjectActionItem> context{rfi, drawing, survey};

        const auto snagPlan = registerexport::pdfExportPlan(QStringLiteral("P"), QStringLiteral("RFIs"));
        const auto forRfis =
            registerexport::recordsForMediaResolution({newerRfi}, context, QStringLiteral("RFIs"), snagPlan);
        // Both drawings follow the RFI, although d1 has no picture yet: outside surveys, a drawing
        // still waiting for its media is a reason to include it. The older r1 from the context is
        // not added a second time.
        QCOMPARE(ids(forRfis), QStringList({"r1", "d1", "d2"}));
        QCOMPARE(forRfis.first().title, QStringLiteral("newer"));

        const auto surveyPlan = registerexport::pdfExportPlan(QStringLiteral("P"), QStringLiteral("Site Survey"));
        QCOMPARE(ids(registerexport::recordsForMediaResolution({}, context, QStringLiteral("Site Survey"), surveyPlan)),
                 QStringList({"d2"})); // only drawings with a loaded picture are offered for surveys
        // For "All" the whole context is added. The exported d2 stays first, then r1 and d1 follow
        // in context order, and d2 is skipped when it comes up again.
        const auto allPlan = registerexport::pdfExportPlan(QStringLiteral("P"), QStringLiteral("All"));
        QCOMPARE(ids(registerexport::recordsForMediaResolution({survey}, context, QStringLiteral("All"), allPlan)),
                 QStringList({"d2", "r1", "d1"}));
        // A diary export takes nothing from the context, drawings included, so only the exported
        // record remains.
        const auto diaryPlan = registerexport::pdfExportPlan(QStringLiteral("P"), QStringLiteral("Daily Site Diary"));
        QCOMPARE(ids(registerexport::recordsForMediaResolution({rfi}, context, QStringLiteral("Daily Site Diary"),
                                                               diaryPlan)),
                 QStringList({"r1"}));

        // Once media is loaded, the resolved copies replace records of the same id at their old
        // positions. The drawing has no resolved copy and passes through unchanged, so the order
        // of the export is kept.
        ProjectActionItem resolvedRfi = rfi;
        resolvedRfi.photoUrls = {QStringLiteral("data:image/png;base64,AA==")};
        const auto replaced = registerexport::withResolvedRecords({drawing, rfi}, {resolvedRfi});
        QCOMPARE(ids(replaced), QStringList({"d1", "r1"}));
        QCOMPARE(replaced.at(1).photoUrls, resolvedRfi.photoUrls);
    }

    // A day's export begins with the records already grouped for that day, then adds the site
    // report raised on that date and the records tagged as belonging to it. A record may name its
    // report by the report's id or by the temporary id the report was created under.
    void dayContextTakesTheDaysSiteReportAndItsRecords() {
        const QDate day(2024, 3, 5);
        ProjectActionItem otherDayReport = withTags(record(QStringLiteral("rep0")), {QStringLiteral("site-report")});
        otherDayReport.raisedAt = at(QStringLiteral("2024-03-04T12:00:00"));
        // The second tag holds the creation id tmp-9. Records made before the report received its
        // id rep1 still point to tmp-9, so both ids have to be matched.
        ProjectActionItem report =
            withTags(record(QStringLiteral("rep1")),
                     {QStringLiteral("site-report"), QStringLiteral("offline-write:create:tmp-9")});
        report.raisedAt = at(QStringLiteral("2024-03-05T08:00:00"));
        // A second report on the same day with the same tags. It must stay out of the result: only
        // one report is taken for a date, here rep1, which comes earlier in the list.
        ProjectActionItem laterReport = report;
        laterReport.id = QStringLiteral("rep2");
        ProjectActionItem byId = withTags(record(QStringLiteral("a1")), {QStringLiteral("site-report:rep1")});
        ProjectActionItem byCreationId = withTags(record(QStringLiteral("a2")), {QStringLiteral("site-report:tmp-9")});
        // Linked to the report of 4 March, so it must not show up in the export for 5 March.
        ProjectActionItem elsewhere = withTags(record(QStringLiteral("a3")), {QStringLiteral("site-report:rep0")});
        ProjectActionItem groupRecord = record(QStringLiteral("g1"));
        const QList<ProjectActionItem> all{otherDayReport, report,    laterReport, byId,
                                           byCreationId,   elsewhere, groupRecord};

        // Traced: g1 and a1 come from the group and keep their order, then rep1 as the day's
        // report, then a2 through tmp-9. a1 is linked to rep1 as well but is already there, so it
        // is not repeated.
        QCOMPARE(ids(registerexport::reportItemsForDate(all, day, {groupRecord, byId})),
                 QStringList({"g1", "a1", "rep1", "a2"}));
        // No report was raised on 6 March, so the group comes back with nothing added.
        QCOMPARE(ids(registerexport::reportItemsForDate(all, QDate(2024, 3, 6), {groupRecord})), QStringList({"g1"}));
    }

    // Ranges compare calendar days and include both ends. The four times sit close to midnight on
    // either side of the range, where a comparison of instants would go wrong.
    void collatedRangesCountCalendarDaysWithTheEndDay() {
        QList<ProjectActionItem> diary;
        for (const char *raised :
             {"2024-03-02T23:30:00", "2024-03-03T00:00:00", "2024-03-05T23:59:00", "2024-03-06T00:00:00"}) {
            // The time string doubles as the record's id, so the id lists below show directly
            // which moments were kept.
            ProjectActionItem entry =
                withTags(record(QString::fromLatin1(raised)), {QStringLiteral("daily-site-diary")});
            entry.raisedAt = at(QString::fromLatin1(raised));
            diary.append(entry);
        }
        // Lacks the diary tag, so it has to be filtered out before bounds or ranges are worked
        // out; the count of 4 confirms this.
        diary.append(record(QStringLiteral("not diary"), QStringLiteral("Action")));
        const QList<ProjectActionItem> entries = registerexport::collatableDiaryEntries(diary);
        QCOMPARE(entries.size(), 4);
        // The bounds are the earliest and latest day found among the entries, and the day function
        // passed in decides which date of a record counts.
        const auto bounds = registerexport::dayBounds(entries, registerexport::diaryEntryDay);
        QVERIFY(bounds);
        QCOMPARE(bounds->first, QDate(2024, 3, 2));
        QCOMPARE(bounds->last, QDate(2024, 3, 6));
        // From 3 to 5 March: 00:00 on the 3rd and 23:59 on the 5th are in, 23:30 on the 2nd and
        // 00:00 on the 6th are out. Treating the end day as its midnight would lose the entry at
        // 23:59.
        const registerexport::DayRange range{QDate(2024, 3, 3), QDate(2024, 3, 5)};
        QCOMPARE(ids(registerexport::recordsWithinDays(entries, registerexport::diaryEntryDay, range)),
                 QStringList({"2024-03-03T00:00:00", "2024-03-05T23:59:00"}));
        QCOMPARE(registerexport::dayRangeSuffix(range), QStringLiteral("2024-03-03-to-2024-03-05"));
        // Without entries there is no first or last day, so the result is empty and must be
        // checked before use.
        QVERIFY(!registerexport::dayBounds({}, registerexport::diaryEntryDay));

        // A photo counts on the day its record was created, whatever day it was raised.
        ProjectActionItem photo = record(QStringLiteral("ph"), QStringLiteral("Photo evidence"));
        photo.photoUrls = {QStringLiteral("data:image/png;base64,AA==")};
        // Raised on 1 March but created on 4 March, so the two ranges below can tell which of the
        // dates is used.
        photo.raisedAt = at(QStringLiteral("2024-03-01T10:00:00"));
        photo.createdAt = at(QStringLiteral("2024-03-04T10:00:00Z"));
        const QList<ProjectActionItem> photos = registerexport::collatablePhotoRecords({photo});
        QCOMPARE(ids(registerexport::recordsWithinDays(photos, registerexport::photoRecordDay,
                                                       {QDate(2024, 3, 4), QDate(2024, 3, 4)})),
                 QStringList({"ph"}));
        // This range contains the raised date but ends the day before the creation date, so the
        // photo must be missing from it.
        QVERIFY(registerexport::recordsWithinDays(photos, registerexport::photoRecordDay,
                                                  {QDate(2024, 3, 1), QDate(2024, 3, 3)})
                    .isEmpty());
    }

    // Links keep only the scheme and host of the base address; its path, query and fragment are
    // dropped. The parameters have a fixed order, so whole strings can be compared.
    void linksKeepTheirQueryOrderAndEncoding() {
        const QUrl base(QStringLiteral("https://app.example.com/some/path?x=1#frag"));
        // Values use form encoding: a space becomes +, and a real + becomes %2B. Left bare, the &
        // in "p 1&2" would start a new parameter and the + in the token would be read back as a
        // space.
        QCOMPARE(registerexport::clientActionReviewLink(base, QStringLiteral("p 1&2"), QStringLiteral("t+/="),
                                                        QStringLiteral("rfi"), std::nullopt),
                 QStringLiteral("https://app.example.com/?clientActionsReview=p+1%262&token=t%2B%2F%3D&type=rfi"));
        // The snagList parameter is added at the end only when a key is given; the call above
        // passes none and its link stops at the type.
        QCOMPARE(registerexport::clientActionReviewLink(base, QStringLiteral("p1"), QStringLiteral("tok"),
                                                        QStringLiteral("snag"), QStringLiteral("level-2-2024-03-05")),
                 QStringLiteral("https://app.example.com/"
                                "?clientActionsReview=p1&token=tok&type=snag&snagList=level-2-2024-03-05"));
        // Letters outside ASCII are written as percent-encoded UTF-8 bytes, so é becomes %C3%A9,
        // while the characters _ . ~ stay as they are.
        QCOMPARE(registerexport::tradeSnagReviewLink(base, QStringLiteral("p1"), QStringLiteral("tok"),
                                                     QStringLiteral("café_list.~")),
                 QStringLiteral("https://app.example.com/?tradeSnagList=p1&token=tok&type=trade-snag"
                                "&snagList=caf%C3%A9_list.~"));
        // The launch address parser reads back what was written.
        const std::optional<LaunchAddress> parsed = LaunchAddress::parse(registerexport::tradeSnagReviewLink(
            base, QStringLiteral("p 1"), QStringLiteral("a+b"), QStringLiteral("k")));
        QVERIFY(parsed);
        // The space was sent as + and the + of the token as %2B. Reading both back correctly means
        // the parser turns + into a space without also changing an encoded plus.
        QCOMPARE(parsed->queryValue(QStringLiteral("tradeSnagList")), QStringLiteral("p 1"));
        QCOMPARE(parsed->queryValue(QStringLiteral("token")), QStringLiteral("a+b"));
    }

    // Each row lists the ids a link covers in the order of the records, next to the wording
    // derived from the same scope. The label is reused as the start of the journal comment, except
    // for snag lists, which name the list instead.
    void clientLinkScopeBySection_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("covered");
        QTest::addColumn<QString>("comment");
        // The closed RFI is left out, and so is the record whose category is "rfi" in lower case.
        QTest::newRow("rfis") << "RFIs"
                              << "rfi"
                              << "RFI Schedule - 05.03.2024"
                              << "RFI" << QStringList{"rfi-open", "rfi-open-2"}
                              << "RFI Schedule - 05.03.2024 issued to the client for RFI review.";
        // act-signed still has an open status; it is left out because the client has already
        // signed it off.
        QTest::newRow("actions") << "Actions"
                                 << "action"
                                 << "Action Tracker - 05.03.2024"
                                 << "Actions" << QStringList{"act-open"}
                                 << "Action Tracker - 05.03.2024 issued to the client for Actions review.";
        // A snag list is covered whole: closed and signed-off snags stay in, and only the list key
        // decides, which leaves out the one from "Roof". The label has two dates, the first from
        // the list's own name and the second from the day of issue; here they happen to be equal.
        QTest::newRow("snag list") << "Snag List"
                                   << "snag"
                                   << "Level 2 - 05.03.2024 Sign-off - 05.03.2024"
                                   << "Level 2 - 05.03.2024" << QStringList{"s-open", "s-closed", "s-signed"}
                                   << "Sign-off link issued to the client for Level 2 - 05.03.2024.";
        // Other sections share a general review that mixes RFIs and actions. They stay in record
        // order, so act-open sits between the two RFIs, and the type in the link is "action".
        QTest::newRow("other") << "Meeting Notes"
                               << "action"
                               << "Client Review - 05.03.2024"
                               << "action/RFI" << QStringList{"rfi-open", "act-open", "rfi-open-2"}
                               << "Client Review - 05.03.2024 issued to the client for action/RFI review.";
    }
    void clientLinkScopeBySection() {
        QFETCH(QString, section);
        QFETCH(QString, type);
        QFETCH(QString, label);
        QFETCH(QString, scope);
        QFETCH(QStringList, covered);
        QFETCH(QString, comment);
        ProjectActionItem closedRfi = record(QStringLiteral("rfi-closed"), QStringLiteral("RFI"));
        closedRfi.status = QStringLiteral("Closed");
        ProjectActionItem signedAction = record(QStringLiteral("act-signed"), QStringLiteral("Action"));
        signedAction.clientStatus = QStringLiteral("Signed off");
        // One list serves all rows, with a near miss for each rule: a closed status, a client
        // sign-off, a category in the wrong case and a snag from another list.
        const QList<ProjectActionItem> records{
            record(QStringLiteral("rfi-open"), QStringLiteral("RFI")),
            closedRfi,
            record(QStringLiteral("act-open"), QStringLiteral("Action")),
            signedAction,
            record(QStringLiteral("rfi-lower"), QStringLiteral("rfi")), // categories compare exactly
            record(QStringLiteral("rfi-open-2"), QStringLiteral("RFI")),
            snagOf(QStringLiteral("s-open"), QStringLiteral("Level 2")),
            snagOf(QStringLiteral("s-closed"), QStringLiteral("Level 2"), QStringLiteral("Closed")),
            snagOf(QStringLiteral("s-signed"), QStringLiteral("Level 2"), QStringLiteral("Closed"),
                   QStringLiteral("Signed off")),
            snagOf(QStringLiteral("s-other-list"), QStringLiteral("Roof")),
        };
        // Built from the same title and date that snagOf stores, so it matches the "Level 2"
        // snags. Each row passes it, and the rows for other sections show that it does not narrow
        // their records.
        const std::optional<QString> key =
            records::snagListKeyForTitleAndDate(QStringLiteral("Level 2"), QDate(2024, 3, 5));
        const auto clientScope =
            registerexport::clientReviewScope(section, QStringLiteral("Level 2 - 05.03.2024"), QDate(2024, 3, 5));
        QCOMPARE(clientScope.type, type);
        QCOMPARE(clientScope.linkLabel, label);
        QCOMPARE(clientScope.scopeLabel, scope);
        QCOMPARE(ids(registerexport::clientReviewRecords(records, section, key)), covered);
        // The journal entry has the type "contractor" in each row, whatever type the link itself
        // has. Its time is written in UTC with six decimal places, as the last check expects, so a
        // change of format would show here.
        const QCborMap issued = registerexport::clientLinkIssuedEntry(section, clientScope, QStringLiteral("Ann"),
                                                                      at(QStringLiteral("2024-03-05T10:00:00Z")));
        QCOMPARE(issued.value(QStringLiteral("comment")).toString(), comment);
        QCOMPARE(issued.value(QStringLiteral("status")).toString(), QStringLiteral("Client link issued"));
        QCOMPARE(issued.value(QStringLiteral("type")).toString(), QStringLiteral("contractor"));
        QCOMPARE(issued.value(QStringLiteral("responder")).toString(), QStringLiteral("Ann"));
        QCOMPARE(issued.value(QStringLiteral("created_at")).toString(), QStringLiteral("2024-03-05T10:00:00.000000Z"));
    }

    // The scope is built without looking at any records, so it carries the message for an empty
    // result in advance, worded for its section.
    void emptyScopesSayWhatIsMissing() {
        const QDate day(2024, 3, 5);
        QCOMPARE(registerexport::clientReviewScope(QStringLiteral("Actions"), std::nullopt, day).emptyMessage,
                 QStringLiteral("There are no open actions to send to the client."));
        // A list title of spaces counts as no title, and the label falls back to the section name.
        QCOMPARE(registerexport::clientReviewScope(QStringLiteral("Snag List"), QStringLiteral("  "), day).linkLabel,
                 QStringLiteral("Snag List Sign-off - 05.03.2024"));
        ProjectActionItem closed = record(QStringLiteral("a"), QStringLiteral("Action"));
        // Not literally "Closed", but this status also ends an action, and it is recognised in
        // lower case.
        closed.status = QStringLiteral("no action required");
        QVERIFY(registerexport::clientReviewRecords({closed}, QStringLiteral("Actions"), std::nullopt).isEmpty());
        // A snag list link without a key covers nothing rather than every snag.
        QVERIFY(registerexport::clientReviewRecords({snagOf(QStringLiteral("s"), QStringLiteral("L"))},
                                                    QStringLiteral("Snag List"), std::nullopt)
                    .isEmpty());
    }

    // The issuer is the first usable name among project manager, quantity surveyor and creator, in
    // that order, with "Contractor" as the last resort. Blank names and placeholders such as "TBC"
    // are passed over.
    void issuerFallsBackPastPlaceholders_data() {
        QTest::addColumn<QString>("manager");
        QTest::addColumn<QString>("surveyor");
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("issuer");
        QTest::newRow("manager") << "Ann Lee"
                                 << "Bob"
                                 << "u1"
                                 << "Ann Lee";
        QTest::newRow("manager tbc") << "tbc"
                                     << "Bob Gray"
                                     << "u1"
                                     << "Bob Gray";
        // The placeholder is recognised despite its outer spaces and capitals. The surveyor is
        // empty, so the search goes on to the creator.
        QTest::newRow("to be confirmed") << " To Be Confirmed "
                                         << ""
                                         << "Cara"
                                         << "Cara";
        // With a placeholder, a blank and an empty name, nothing usable is left and the fixed word
        // is returned, so the issuer is not empty.
        QTest::newRow("nobody") << "TBC"
                                << "  "
                                << ""
                                << "Contractor";
    }
    void issuerFallsBackPastPlaceholders() {
        QFETCH(QString, manager);
        QFETCH(QString, surveyor);
        QFETCH(QString, creator);
        QFETCH(QString, issuer);
        Project project;
        project.projectManagerName = manager;
        project.quantitySurveyorName = surveyor;
        project.createdBy = creator;
        QCOMPARE(registerexport::reviewLinkIssuer(project), issuer);
    }

    // Issuing a client link for snags takes two steps: first choose the records to stamp, then add
    // the journal entry to each and reopen it if it was closed. A trade link uses a separate
    // function that leaves the status alone.
    void clientSnagStampReopensClosedButSparesSignedOff() {
        const ProjectActionItem closed = snagOf(QStringLiteral("c"), QStringLiteral("L"), QStringLiteral("Completed"));
        // The odd spacing and capitals check that the sign-off is recognised after trimming and
        // without regard to case. If it were missed, a snag the client had already accepted would
        // be stamped and reopened.
        const ProjectActionItem signedOff =
            snagOf(QStringLiteral("s"), QStringLiteral("L"), QStringLiteral("Closed"), QStringLiteral(" signed OFF "));
        const ProjectActionItem inProgress =
            snagOf(QStringLiteral("i"), QStringLiteral("L"), QStringLiteral("In progress"));
        // "Completed" counts as closed, yet the snag is still stamped: what excludes a snag here
        // is the client's sign-off, not its own status.
        QCOMPARE(
            ids(registerexport::clientLinkStampedRecords({closed, signedOff, inProgress}, QStringLiteral("Snag List"))),
            QStringList({"c", "i"}));
        const QCborMap issued = entry({{QStringLiteral("status"), QStringLiteral("Client link issued")}});
        // The closed snag goes back to "Open" and the entry is added unchanged at the end, with
        // the earlier journal kept in front of it.
        const ProjectActionItem reopened =
            registerexport::withClientLinkIssued(closed, QStringLiteral("Snag List"), issued);
        QCOMPARE(reopened.status, QStringLiteral("Open"));
        QCOMPARE(reopened.clientJournal.size(), closed.clientJournal.size() + 1);
        QCOMPARE(reopened.clientJournal.last(), issued);
        // "In progress" is not a closed status, so there is nothing to reopen and it must not be
        // reset to "Open".
        QCOMPARE(registerexport::withClientLinkIssued(inProgress, QStringLiteral("Snag List"), issued).status,
                 QStringLiteral("In progress"));
        // Other sections never change a status.
        ProjectActionItem rfi = record(QStringLiteral("r"), QStringLiteral("RFI"));
        rfi.status = QStringLiteral("Closed");
        QCOMPARE(registerexport::withClientLinkIssued(rfi, QStringLiteral("RFIs"), issued).status,
                 QStringLiteral("Closed"));

        const Instant when = at(QStringLiteral("2024-03-05T10:00:00Z"));
        const QCborMap trade =
            registerexport::tradeLinkIssuedEntry(QStringLiteral("Level 2 - 05.03.2024"), QStringLiteral("Ann"), when);
        QCOMPARE(trade.value(QStringLiteral("comment")).toString(),
                 QStringLiteral("Trade snag completion link issued for Level 2 - 05.03.2024."));
        // Even a closed and signed-off snag can take a trade entry. Its status stays "Closed",
        // while the time passed in becomes the record's update time.
        const ProjectActionItem traded = registerexport::withTradeLinkIssued(signedOff, trade, when);
        QCOMPARE(traded.status, QStringLiteral("Closed"));
        QCOMPARE(traded.updatedAt, when);
        QCOMPARE(traded.clientJournal.last().value(QStringLiteral("status")).toString(),
                 QStringLiteral("Trade link issued"));
    }

    // A snapshot needs a drawing with a loaded picture and a position on it. When either is
    // missing the snag comes back with its journal unchanged, which callers detect with
    // clientJournalChanged.
    void embedsAPlanSnapshotOnlyWhereOneCanBeMade() {
        ProjectActionItem drawing =
            withTags(record(QStringLiteral("drawing-1")),
                     {QStringLiteral("snag-drawing"), QStringLiteral("offline-write:create:tmp-d")});
        drawing.title = QStringLiteral("Level 2 plan");
        // The stored link comes first on purpose: the snapshot has to pass over it and use the
        // embedded picture behind it.
        drawing.photoUrls = {QStringLiteral("storage://project-media/p-1/plan.png"), exportPngDataUrl(600, 400)};
        ProjectActionItem storedOnly = withTags(record(QStringLiteral("drawing-2")), {QStringLiteral("snag-drawing")});
        storedOnly.photoUrls = {QStringLiteral("storage://project-media/p-1/other.png")};

        ProjectActionItem snag = snagOf(QStringLiteral("s1"), QStringLiteral("Level 2"));
        // Added at the front so that the snag-meta entry stays last. The inserts that follow write
        // to the last entry and would otherwise change this client comment.
        snag.clientJournal.prepend(entry(
            {{QStringLiteral("type"), QStringLiteral("client")}, {QStringLiteral("comment"), QStringLiteral("kept")}}));
        // The snag refers to the drawing by its creation id, not by drawing-1, so the lookup must
        // also search the offline tag.
        snag.clientJournal.last().insert(QStringLiteral("drawing_id"), QStringLiteral("tmp-d"));
        // Positions are fractions of the plan's width and height: on the 600 x 400 picture, 0.1
        // and 0.5 mean the point 60, 200.
        snag.clientJournal.last().insert(QStringLiteral("location_x"), 0.1);
        snag.clientJournal.last().insert(QStringLiteral("location_y"), 0.5);
        const QList<ProjectActionItem> all{drawing, storedOnly, snag};
        const Instant now = at(QStringLiteral("2024-03-05T10:00:00Z"));

        const ProjectActionItem embedded = registerexport::snagWithEmbeddedPlanSnapshot(snag, all, now);
        QVERIFY(registerexport::clientJournalChanged(snag, embedded));
        QCOMPARE(embedded.updatedAt, now);
        // The snapshot is written into the existing snag-meta entry. A third entry would mean it
        // had been appended, and the client comment in front must survive the rewrite.
        QCOMPARE(embedded.clientJournal.size(), 2);
        QCOMPARE(embedded.clientJournal.first().value(QStringLiteral("comment")).toString(), QStringLiteral("kept"));
        const records::SnagMeta meta = records::snagMetaForAction(embedded);
        QCOMPARE(meta.listTitle, QStringLiteral("Level 2"));
        // Embedding keeps the drawing id as the snag stored it and does not replace it with
        // drawing-1; the title is filled in from the drawing found.
        QCOMPARE(meta.drawingId, QStringLiteral("tmp-d"));
        QCOMPARE(meta.drawingTitle, QStringLiteral("Level 2 plan"));
        QVERIFY(meta.planImage && meta.planImage->startsWith(QStringLiteral("data:image/jpeg;base64,")));
        QVERIFY(meta.planFullImage && meta.planFullImage->startsWith(QStringLiteral("data:image/jpeg;base64,")));
        QVERIFY(meta.planMarker);
        // The 252 x 168 crop around x = 60 of 600 is kept inside the image, so the snag sits at 60/252.
        QVERIFY(qAbs(meta.planMarker->x() - 60.0 / 252.0) < 0.01);
        // Vertically the crop fits without shifting: 168 pixels around y = 200 run from 116 to
        // 284, so the snag stays in the middle at 84/168 = 0.5.
        QVERIFY(qAbs(meta.planMarker->y() - 0.5) < 0.01);

        // Already embedded: unchanged, so nothing is saved again.
        QVERIFY(!registerexport::clientJournalChanged(
            embedded, registerexport::snagWithEmbeddedPlanSnapshot(embedded, all, now)));
        // A drawing with stored links only, or no place on the plan: unchanged.
        ProjectActionItem onStored = snag;
        // The journal still names tmp-d, which has a usable picture. That nothing changes shows
        // the linked reference takes precedence over the journal's drawing id.
        onStored.linkedCommercialReference = QStringLiteral("drawing-2");
        QVERIFY(!registerexport::clientJournalChanged(
            onStored, registerexport::snagWithEmbeddedPlanSnapshot(onStored, all, now)));
        ProjectActionItem unplaced = snagOf(QStringLiteral("s2"), QStringLiteral("Level 2"));
        // The drawing named here could supply a picture, but the snag's journal has no location,
        // so there is no point to crop around or mark.
        unplaced.linkedCommercialReference = QStringLiteral("drawing-1");
        QVERIFY(!registerexport::clientJournalChanged(
            unplaced, registerexport::snagWithEmbeddedPlanSnapshot(unplaced, all, now)));
    }

    // The longer side is limited to 1800 pixels and the proportions are kept: 3000 x 1000 is
    // scaled by 0.6 to 1800 x 600.
    void largeDrawingsAreReducedForTheFullPlan() {
        const std::optional<QString> reduced = registerexport::actionPdfSnapshotDataUrl(exportPngDataUrl(3000, 1000));
        QVERIFY(reduced);
        // The picture data follows the first comma of a data URL, so that part is decoded from
        // base64 and loaded to measure the real result.
        const QImage image = QImage::fromData(QByteArray::fromBase64(reduced->section(QLatin1Char(','), 1).toLatin1()));
        QCOMPARE(image.size(), QSize(1800, 600));
        // A well-formed data URL is not enough: if its content does not load as a picture, the
        // result is empty and no broken snapshot is produced.
        QVERIFY(!registerexport::actionPdfSnapshotDataUrl(QStringLiteral("data:image/png;base64,AAAA")));
    }

    // The flag tells whether the link was also copied. If so, the message says that in place of
    // naming the review, so the two wordings are separate sentences and not one with an ending
    // added.
    void readyMessages() {
        const auto scope = registerexport::clientReviewScope(QStringLiteral("RFIs"), std::nullopt, QDate(2024, 3, 5));
        QCOMPARE(registerexport::clientLinkReadyMessage(scope, true),
                 QStringLiteral("RFI Schedule - 05.03.2024 is ready to send and has also been copied."));
        QCOMPARE(registerexport::clientLinkReadyMessage(scope, false),
                 QStringLiteral("RFI Schedule - 05.03.2024 is ready to send for RFI review."));
        QCOMPARE(registerexport::tradeLinkReadyMessage(QStringLiteral("L - 05.03.2024"), false),
                 QStringLiteral("L - 05.03.2024 trade link is ready to send to the trades."));
    }
};

} // namespace

// The moc include below is needed because a class with Q_OBJECT is defined in this source file and
// not in a header; without it the generated meta-object code would be missing at link time.
PELLORIN_TEST_GUILESS_MAIN(TestRegisterExports)
#include "test_register_exports.moc"
