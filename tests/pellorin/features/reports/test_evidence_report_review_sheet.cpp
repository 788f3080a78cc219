// The evidence report's options sheet: what each section would hold, the preview's chips, the
// switches and the set of sections they choose, the button that confirms them and the handle that
// sizes the sheet.

#include "features/reports/presentation/evidence_report_review_sheet.h"

#include "shared/kit/buttons.h"

#include "event_turns.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// The id joins the category to the number of tags, so "Snag" with one tag becomes "Snag1" and an
// untagged "Action" becomes "Action0". Two records alike in both get the same id, so a test that
// needs distinct ids must set them itself.
ProjectActionItem sheetRecord(const QString &category, const QStringList &tags = {}) {
    ProjectActionItem record;
    record.id = category + QString::number(tags.size());
    record.projectId = QStringLiteral("p-1");
    record.category = category;
    record.title = QStringLiteral("Record");
    record.source = QStringLiteral("Site meeting");
    record.tags = tags;
    return record;
}

// Midnight local time on the given day, with the ISO date as the id, so a list should hold a date
// once if its ids are to differ.
ProjectWeatherDay sheetWeather(const QDate &date, double rainfall) {
    ProjectWeatherDay day;
    day.id = date.toString(Qt::ISODate);
    day.weatherDate = QDateTime(date, QTime(0, 0));
    day.rainfallMm = rainfall;
    return day;
}

// One project with a little of everything. countsPerSection() spells out the totals these lists
// lead to, and the switch test relies on the 4 for site evidence, so a record added here changes
// expectations in both.
EvidenceReviewInputs sheetInputs() {
    EvidenceReviewInputs inputs;
    inputs.project.id = QStringLiteral("p-1");
    inputs.project.projectName = QStringLiteral("Harbour View Flats");
    // The project runs from 2 to 31 March 2026. The weather days below are placed against the
    // start: 7 and 9 March fall inside, 20 February before it.
    inputs.project.projectStartDate = QDate(2026, 3, 2);
    inputs.project.proposedHandoverDate = QDate(2026, 3, 31);
    inputs.programmeTasks = {ProgrammeTask(), ProgrammeTask()};
    ProgrammeMovement moved;
    // The one source of delay days in these inputs: 3 days with a reason that names the client,
    // which the sheet is expected to show as "Client: 3d".
    moved.finishDeltaDays = 3;
    moved.reason = QStringLiteral("Client instruction");
    inputs.programmeMovements = {moved};
    inputs.progressUpdates = {ProgressUpdate()};
    inputs.siteVisits = {SiteVisit(), SiteVisit()};
    DelayLog drawings;
    // Starts with a number that is not a count of days. If it were read as 10 days, the Architect
    // would become a second delay party and both the chips and the delayAttribution count would
    // change.
    drawings.impact = QStringLiteral("10 drawings late");
    drawings.responsibleParty = QStringLiteral("Architect");
    inputs.delayLogs = {drawings};
    inputs.variationLogs = {VariationLog(), VariationLog(), VariationLog()};
    // A Saturday over the rainfall threshold, a dry weekday and a wet day before the start.
    inputs.weatherDays = {sheetWeather(QDate(2026, 3, 7), 12), sheetWeather(QDate(2026, 3, 9), 0),
                          sheetWeather(QDate(2026, 2, 20), 20)};
    ProjectActionItem rfi = sheetRecord(QStringLiteral("RFI"));
    rfi.photoUrls = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
    inputs.records = {rfi,
                      sheetRecord(QStringLiteral("Action")),
                      sheetRecord(QStringLiteral("Variation")),
                      sheetRecord(QStringLiteral("Early warning")),
                      sheetRecord(QStringLiteral("Snag"), {QStringLiteral("snag-list")}),
                      sheetRecord(QStringLiteral("Site Diary"))};
    inputs.reportExportLog = {ReportExportLogEntry()};
    return inputs;
}

// The sheet over a shown window, as the reports page opens it.
struct SheetHost {
    QWidget window;
    std::unique_ptr<AdjudicationReportReviewSheet> sheet;

    // The window is sized and shown first because the sheet takes its height from the room there,
    // and the queued work is run so that a test reads the sheet after its deferred set-up.
    explicit SheetHost(EvidenceReviewInputs inputs) {
        window.resize(1200, 1000);
        window.show();
        sheet = std::make_unique<AdjudicationReportReviewSheet>(&window, std::move(inputs));
        sheet->show();
        testing::runQueuedWork();
    }
    // The sheet is destroyed while the window it was built on is still alive.
    ~SheetHost() { sheet.reset(); }
};

// Walks the full key list and not a fixed selection, so a section added to allKeys() makes
// countsPerSection() fail until it is given an expected number. The label is dereferenced
// unchecked: a key without a count label crashes here.
QMap<QString, QString> shownCounts(const AdjudicationReportReviewSheet &sheet) {
    QMap<QString, QString> counts;
    for (const QString &key : evidence_report_data::allKeys()) {
        counts.insert(key, sheet.sectionCount(key)->text());
    }
    return counts;
}

// Sends press, move and release straight to the handle, with a positive dy meaning down.
// sendEvent() delivers at once, so the new height can be read on return. Local and global
// positions shift by the same dy and are not clamped, which lets a caller drag far beyond the
// sheet.
void dragHandle(QWidget *handle, int dy) {
    const QPointF local(handle->width() / 2.0, handle->height() / 2.0);
    const QPointF start = handle->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    const QPointF end = start + QPointF(0, dy);
    // A move has no button that caused it, but the left one is still held; the release is the
    // reverse, caused by the left button with none held afterwards.
    QMouseEvent move(QEvent::MouseMove, local + QPointF(0, dy), end, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(0, dy), end, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
}

class TestEvidenceReportReviewSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countsPerSection() {
        SheetHost host(sheetInputs());
        // Three variation logs and one "Variation" record go in and 3 is expected, so the two
        // sources are not added up. Weather is 2 out of three days because 20 February lies before
        // the start.
        const QMap<QString, QString> expected{
            {"projectParticulars", "1"}, {"delayAttribution", "1"}, {"programmeRecord", "2"},
            {"programmeMovements", "1"}, {"rfiSchedule", "1"},      {"actionTracker", "1"},
            {"variations", "3"},         {"eotAndEwn", "1"},        {"progressOverview", "1"},
            {"weatherRecord", "2"},      {"siteEvidence", "4"},     {"projectRecords", "2"},
            {"issuedPdfs", "1"},
        };
        QCOMPARE(shownCounts(*host.sheet), expected);
        // The drawings are no days; the weekend's rain counts.
        QCOMPARE(host.sheet->previewChips(), (QStringList{"Delay parties: 1", "RFIs: 1", "Variations: 3",
                                                          "Weather threshold days: 1 day highlighted"}));
        QCOMPARE(host.sheet->delayChips(), QStringList{"Client: 3d"});
        // The heading exists as long as there are delay chips; nothingToPreview() checks that it
        // is absent without them.
        QVERIFY(host.sheet->findChild<QLabel *>(QStringLiteral("evidenceDelayHeading")));
    }

    void nothingToPreview() {
        EvidenceReviewInputs inputs;
        inputs.project.projectName = QStringLiteral("Empty Yard");
        SheetHost host(inputs);
        QCOMPARE(host.sheet->previewChips(), (QStringList{"Delay parties: 0", "RFIs: 0", "Variations: 0",
                                                          "Weather threshold days: 0 days highlighted"}));
        QVERIFY(host.sheet->delayChips().isEmpty());
        QVERIFY(!host.sheet->findChild<QLabel *>(QStringLiteral("evidenceDelayHeading")));
        // The project itself fills this section, so it holds 1 even when the lists are empty.
        QCOMPARE(host.sheet->sectionCount(QStringLiteral("projectParticulars"))->text(), QStringLiteral("1"));
        // Every section starts on, also one that would hold nothing.
        QCOMPARE(host.sheet->includedSections(), evidence_report_data::allKeys());
        QVERIFY(host.sheet->sectionSwitch(QStringLiteral("rfiSchedule"))->isChecked());
    }

    void theLeadingEightPartiesAreShown() {
        EvidenceReviewInputs inputs;
        for (int i = 1; i <= 12; ++i) {
            ProjectActionItem record = sheetRecord(QStringLiteral("Action"));
            // Twelve companies claim 1 to 12 days, entered in rising order so that the expected
            // falling order must come from sorting. With the owner type and risk allocation blank,
            // the company name is what the chips show.
            record.ownerCompany = QStringLiteral("Party %1").arg(i);
            record.ownerType = QString();
            record.riskAllocation = QString();
            record.delayDaysClaimed = i;
            inputs.records << record;
        }
        SheetHost host(inputs);
        // The count and the preview chip cover all twelve parties; the limit of eight applies to
        // the delay chips alone, which end at "Party 5: 5d".
        QCOMPARE(host.sheet->sectionCount(QStringLiteral("delayAttribution"))->text(), QStringLiteral("12"));
        QCOMPARE(host.sheet->previewChips().first(), QStringLiteral("Delay parties: 12"));
        QCOMPARE(host.sheet->delayChips(),
                 (QStringList{"Party 12: 12d", "Party 11: 11d", "Party 10: 10d", "Party 9: 9d", "Party 8: 8d",
                              "Party 7: 7d", "Party 6: 6d", "Party 5: 5d"}));
    }

    void theSwitchesChooseTheSections() {
        SheetHost host(sheetInputs());
        PellorinButton *create = host.sheet->createButton();
        QVERIFY(create->isEnabled());
        // Switched off and on again, a key moves to the end of the set.
        host.sheet->sectionSwitch(QStringLiteral("rfiSchedule"))->click();
        QVERIFY(!host.sheet->includedSections().contains(QStringLiteral("rfiSchedule")));
        host.sheet->sectionSwitch(QStringLiteral("rfiSchedule"))->click();
        QCOMPARE(host.sheet->includedSections().last(), QStringLiteral("rfiSchedule"));
        // Still 13, so switching back on neither loses the key nor adds it twice.
        QCOMPARE(host.sheet->includedSections().size(), 13);

        // All 13 switches are on at this point, so one click on each turns the whole set off. A
        // section left off before the loop would be turned on by it.
        for (const QString &key : evidence_report_data::allKeys()) {
            host.sheet->sectionSwitch(key)->click();
        }
        QVERIFY(host.sheet->includedSections().isEmpty());
        // An empty set cannot be confirmed; one section is enough to enable the button again.
        QVERIFY(!create->isEnabled());
        host.sheet->sectionSwitch(QStringLiteral("issuedPdfs"))->click();
        QVERIFY(create->isEnabled());
        QCOMPARE(host.sheet->options().sections, QStringList{"issuedPdfs"});
        // The counts stay what the records hold.
        QCOMPARE(host.sheet->sectionCount(QStringLiteral("siteEvidence"))->text(), QStringLiteral("4"));
    }

    void theHandleSizesTheSheetWithinItsBounds() {
        SheetHost host(sheetInputs());
        // The sheet is bounded by the window or the screen's free area, whichever is lower, so the
        // expectations follow the machine. With a room of 1000 the heights are 900 at first, 550
        // at least, 960 at most and 940 after the last drag.
        int room = host.window.height();
        if (const QScreen *screen = host.sheet->screen()) {
            room = qMin(room, screen->availableGeometry().height());
        }
        QCOMPARE(host.sheet->height(), int(room * 0.9));
        dragHandle(host.sheet->dragHandle(), room); // far down: the least height
        QCOMPARE(host.sheet->height(), int(room * 0.55));
        dragHandle(host.sheet->dragHandle(), -room); // far up: the most height
        QCOMPARE(host.sheet->height(), int(room * 0.96));
        // The drag before overshot the upper bound by far. This one must count from the height
        // reached, not from where the pointer went, so 20 down gives exactly 20 less.
        dragHandle(host.sheet->dragHandle(), 20);
        QCOMPARE(host.sheet->height(), int(room * 0.96) - 20);
    }
};

} // namespace

// The class is declared in a source file with Q_OBJECT, so the .moc include below is needed: it
// holds the meta-object through which Qt Test finds the private slots to run.
PELLORIN_TEST_MAIN(TestEvidenceReportReviewSheet)
#include "test_evidence_report_review_sheet.moc"
