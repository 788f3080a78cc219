// The weather report sheet driven as a user drives it, over fake reads, import, builder, log and
// review page: what it shows for the loaded days and period, its refresh and its issue with their
// failures, the presses it ignores while busy, and what a report carries.

#include "features/reports/presentation/weather_report_sheet.h"

#include "core/errors/app_error.h"
#include "core/theme/status_tones.h"
#include "model/report_log/domain/report_export_log_entry.h"
#include "features/reports/presentation/weather_day_table.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"

#include "event_turns.h"

#include <QCoroSignal>
#include <QLabel>
#include <QTableView>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Holds a fake call back until the test opens it.
class SheetGate : public QObject {
    Q_OBJECT
public:
    // Open from the start, so a fake answers without waiting unless a test calls hold first.
    bool open = true;
    void hold() { open = false; }
    void release() {
        // Set before the signal, so a call that arrives after the release finds the gate open and
        // does not wait for a signal that has already gone.
        open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// The flag is checked first because a signal is not remembered: waiting on a gate that is already
// open would hang until some later release. The gate is passed as a pointer and must outlive the
// waiting call.
QCoro::Task<> throughSheetGate(SheetGate *gate) {
    if (!gate->open) {
        co_await qCoro(gate, &SheetGate::opened);
    }
}

// What the fakes answer and what they were asked.
struct SheetCalls {
    QList<ProjectWeatherDay> days;
    // Here and in the other failure fields, a text makes the fake throw with it and an empty
    // optional lets the call succeed.
    std::optional<QString> listFailure;
    int listCalls = 0;
    WeatherImportResult imported;
    std::optional<QString> importFailure;
    // Filled before the gate is reached, as builds is, so a test can count the calls that were
    // started while they are still held back.
    QList<weather_sheet_rules::Period> importCalls;
    QStringList changed; // the projects whose days an import told their readers of, as the store does
    SheetGate importGate;
    std::optional<QString> buildFailure;
    QList<WeatherReportRequest> builds;
    SheetGate buildGate;
    QList<PdfReportExport> logged;
    std::optional<QString> refusedRevision;
    SheetGate logGate;
    QList<QByteArray> opened;
    std::optional<QString> openFailure;
    QList<DateRangePickerOptions> pickerOptions;
    QList<QList<QDate>> pickerDates; // first, last, initial start, initial end
    // What the fake picker answers; empty stands for a picker closed without a choice.
    std::optional<DateRange> picked;
};

class SheetLog : public ReportExportLog {
public:
    // The log borrows the calls and does not own them, so the SheetCalls must outlive every sheet
    // that holds this log.
    explicit SheetLog(SheetCalls *calls) : m_calls(calls) { }
    // Echoes the preferred revision, so the fake never brings a revision of its own into the
    // exported entry.
    QCoro::Task<QString> suggestNextRevision(PdfRevisionQuestion question) override {
        co_return question.preferredRevision;
    }
    // Waits at the gate, then refuses or stores. A refusal is thrown before the append, so a
    // refused report leaves logged empty.
    QCoro::Task<> record(PdfReportExport pdf) override {
        co_await throughSheetGate(&m_calls->logGate);
        if (m_calls->refusedRevision) {
            throw DuplicateReportRevisionException(*m_calls->refusedRevision);
        }
        m_calls->logged << pdf;
        co_return;
    }

private:
    SheetCalls *m_calls;
};

QCoro::Task<QList<ProjectWeatherDay>> sheetListStep(SheetCalls *calls) {
    // Counted before the failure is thrown, so listCalls tells how many reads were tried, not how
    // many succeeded.
    ++calls->listCalls;
    if (calls->listFailure) {
        throw AppError(*calls->listFailure);
    }
    co_return QList<ProjectWeatherDay>(calls->days);
}

// The order matters to the tests: the call is noted at once, the gate can then hold it, and
// changed is filled only after the failure check. A failed import therefore reports no changed
// project, while one that ends late still does, whether or not its sheet exists.
QCoro::Task<WeatherImportResult> sheetImportStep(SheetCalls *calls, QDate from, QDate to, QString projectId) {
    calls->importCalls << weather_sheet_rules::Period{from, to};
    co_await throughSheetGate(&calls->importGate);
    if (calls->importFailure) {
        throw AppError(*calls->importFailure);
    }
    calls->changed << projectId;
    co_return WeatherImportResult(calls->imported);
}

// Stores the request before waiting at the gate, so a test can compare the days held when the
// button was pressed with what the sheet loaded afterwards.
QCoro::Task<QByteArray> sheetBuildStep(SheetCalls *calls, WeatherReportRequest request) {
    calls->builds << request;
    co_await throughSheetGate(&calls->buildGate);
    if (calls->buildFailure) {
        throw AppError(*calls->buildFailure);
    }
    co_return QByteArray("%PDF-weather");
}

// Throws before noting the bytes, so opened stays empty when the review page fails.
QCoro::Task<> sheetOpenStep(SheetCalls *calls, QByteArray bytes) {
    if (calls->openFailure) {
        throw AppError(*calls->openFailure);
    }
    calls->opened << bytes;
    co_return;
}

// Notes what the sheet asked for and answers with picked. A missing initial range is stored as two
// invalid dates, so the entry has four dates either way.
QCoro::Task<std::optional<DateRange>> sheetPickStep(SheetCalls *calls, QDate first, QDate last,
                                                    std::optional<DateRange> initial, DateRangePickerOptions options) {
    calls->pickerOptions << options;
    calls->pickerDates << QList<QDate>{first, last, initial ? initial->start : QDate(),
                                       initial ? initial->end : QDate()};
    co_return std::optional<DateRange>(calls->picked);
}

// The lambdas are plain functions that start the coroutines above. A coroutine lambda would keep
// its captures in the closure, which may be gone when it resumes, whereas these steps copy their
// parameters into their own frame. The calls pointer is shared by the services and must outlive
// the sheet.
WeatherReportSheetServices fakeServices(SheetCalls *calls, QDate today) {
    WeatherReportSheetServices services;
    services.listDays = [calls](QString) { return sheetListStep(calls); };
    services.importDays = [calls](QDate from, QDate to, QString projectId) {
        return sheetImportStep(calls, from, to, std::move(projectId));
    };
    // The title defaults and project are dropped here; the tests see what the sheet makes of them
    // through the log entry instead.
    services.buildPdf = [calls](WeatherReportRequest request, ProgrammeTitleDefaults, Project) {
        return sheetBuildStep(calls, std::move(request));
    };
    services.log = std::make_shared<SheetLog>(calls);
    services.openPdf = [calls](QByteArray bytes) { return sheetOpenStep(calls, std::move(bytes)); };
    services.pickRange = [calls](QWidget *, QDate first, QDate last, std::optional<DateRange> initial,
                                 DateRangePickerOptions options) {
        return sheetPickStep(calls, first, last, initial, std::move(options));
    };
    // A fixed today keeps the opening period and the picker's last date the same whenever the
    // tests run.
    services.today = [today] { return today; };
    return services;
}

QDate march(int day) { return QDate(2026, 3, day); }

// Rain is missing unless given, so a day can count as recorded without adding to the rainfall. The
// source name is what the summary line later quotes.
ProjectWeatherDay sheetDay(QDate date, std::optional<double> rain = std::nullopt) {
    ProjectWeatherDay day;
    day.id = date.toString(Qt::ISODate);
    day.projectId = QStringLiteral("p1");
    day.weatherDate = date.startOfDay();
    day.rainfallMm = rain;
    day.sourceName = QStringLiteral("Met Office");
    return day;
}

// The project starts on 1 March, which with a today of 7 March gives the seven-day opening period.
// The slash and spaces in the project name are there for the PDF's file name, and the client and
// company names for the log entry's issuedTo and issuedBy.
WeatherSheetSubject sheetSubject() {
    WeatherSheetSubject subject;
    subject.titleDefaults.companyName = QStringLiteral("Northgate Build");
    subject.project.id = QStringLiteral("p1");
    subject.project.workspaceId = QStringLiteral("w1");
    subject.project.projectName = QStringLiteral("Unit 4 / Mill Lane");
    subject.project.clientName = QStringLiteral("Harbour Trust");
    subject.project.siteAddress = QStringLiteral("4 Mill Lane, Leeds");
    subject.project.projectStartDate = march(1);
    subject.thresholds.coldC = 3;
    subject.thresholds.rainfallMm = 3;
    subject.thresholds.windMph = 23;
    return subject; // a five-day week: 7 and 8 March are a weekend
}

// Answers an empty string when no message is showing, so a case that expects none can compare with
// QString().
QString sheetMessage(QWidget *sheet) {
    const TransientMessage *message = TransientMessage::current(sheet);
    return message ? message->text() : QString();
}

} // namespace

class TestWeatherReportSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<SheetCalls> m_calls;

    // A sheet over the fakes on 1 to 7 March, its days loaded.
    std::unique_ptr<WeatherReportSheetDialog> openSheet(WeatherSheetSubject subject = sheetSubject()) {
        // The fakes keep a pointer into m_calls, so a test has to drop its sheet before init
        // replaces the calls.
        auto sheet = std::make_unique<WeatherReportSheetDialog>(nullptr, std::move(subject),
                                                                fakeServices(m_calls.get(), march(7)));
        sheet->show();
        sheet->load();
        // The load is asynchronous; running the queued work here lets a test look at the loaded
        // days as soon as it has the sheet.
        testing::runQueuedWork();
        return sheet;
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }
    // Runs before each test function and each data row, so counts start at zero and no failure or
    // held gate is carried over.
    void init() { m_calls = std::make_unique<SheetCalls>(); }

    // Coverage counts the recorded dates of the period, a date recorded twice once, as its newer row.
    void coverageAndSelection_data() {
        QTest::addColumn<int>("recorded");
        QTest::addColumn<QString>("coverage");
        QTest::addColumn<bool>("complete");
        QTest::newRow("three of seven: amber") << 3 << "3 of 7 days" << false;
        QTest::newRow("seven of seven: green") << 7 << "7 of 7 days" << true;
    }
    void coverageAndSelection() {
        QFETCH(int, recorded);
        QFETCH(QString, coverage);
        QFETCH(bool, complete);
        for (int day = 1; day <= recorded; ++day) {
            m_calls->days << sheetDay(march(day), 1.0);
        }
        // The older row for 2 March is appended last, so the newer one must win by updatedAt and
        // not by its place in the list. With three recorded days the total must be 3.0 mm:
        // counting both rows would give 12.0, and keeping the older one 11.0.
        ProjectWeatherDay older = sheetDay(march(2), 9.0);
        older.updatedAt = QDateTime(march(2), QTime(6, 0));
        // Index 1 is 2 March, since the loop started at the 1st.
        m_calls->days[1].updatedAt = QDateTime(march(3), QTime(6, 0));
        m_calls->days << older << sheetDay(march(8), 5.0); // the 8th lies outside the period
        const auto sheet = openSheet();
        QCOMPARE(sheet->period(), (weather_sheet_rules::Period{march(1), march(7)}));
        QCOMPARE(sheet->cardValue("Selected dates")->text(), QStringLiteral("01 Mar 2026 \u2013 07 Mar 2026"));
        QCOMPARE(sheet->cardValue("Weather record coverage")->text(), coverage);
        QCOMPARE(sheet->coverageComplete(), complete);
        QCOMPARE(sheet->cardMarking("Weather record coverage"),
                 std::optional(complete ? StatusTone::Success : StatusTone::Warning));
        QCOMPARE(sheet->shownBody(), QStringLiteral("table"));
        // Days without a record get no row, so the table has 3 rows for the 3 of 7 case. Row 1 is
        // 2 March and must show the newer 1.0 mm, not 9.0.
        QCOMPARE(sheet->tableModel()->rowCount(), recorded);
        QCOMPARE(sheet->tableModel()->rows().at(1).rainfall, QStringLiteral("1.0 mm"));
        QCOMPARE(sheet->cardValue("Total recorded rainfall")->text(), QString::number(recorded) + ".0 mm");
    }

    // A rainy Sunday of a five-day week is grey, adds to the rainfall and to no count.
    void aRainySundayCountsOnlyTowardsTheRainfall() {
        // 6 March is a Friday with 1.5 mm, under the 3 mm limit, and 8 March a Sunday with 12.0
        // mm. The total is 1.5 + 12.0 = 13.5 mm, yet no day may count as a rainfall day or as red.
        m_calls->days = {sheetDay(march(6), 1.5), sheetDay(march(8), 12.0)};
        const auto sheet = openSheet();
        // The sheet opens on 1 to 7 March, so the period has to be moved before the 8th is
        // included.
        sheet->setPeriod({march(2), march(8)});
        QCOMPARE(sheet->figures().rainfallDays, 0);
        QCOMPARE(sheet->figures().highlightedDays, 0);
        QCOMPARE(sheet->cardValue("Total recorded rainfall")->text(), QStringLiteral("13.5 mm"));
        QCOMPARE(sheet->cardValue("Days highlighted red")->text(), QStringLiteral("0"));
        QCOMPARE(sheet->cardMarking("Days highlighted red"), std::optional(StatusTone::Success));
        QCOMPARE(sheet->cardValue("Project rainfall threshold")->text(), QStringLiteral("3.0 mm"));
        QCOMPARE(sheet->cardValue("Wind review threshold")->text(), QStringLiteral("23 mph"));
        QCOMPARE(sheet->cardValue("Cold-weather threshold")->text(), QStringLiteral("3\u00B0C or below"));
        const weather_sheet_rules::TableRow sunday = sheet->tableModel()->rows().at(1);
        QCOMPARE(sunday.shade, weather_sheet_rules::RowShade::nonWorking);
        QVERIFY(!sunday.rainfallRed);
        QVERIFY(sheet->summaryLabel()->text().startsWith(QStringLiteral("0 rainfall days, 0 wind days")));
        QVERIFY(sheet->summaryLabel()->text().contains(QStringLiteral("Weather data sources: Met Office.")));
        // The same rain on a weekday reaches the threshold.
        sheet->setPeriod({march(2), march(6)});
        // Changing the fake's answer does not touch the open sheet; the load that follows reads it
        // and keeps the period just set. 12.0 mm on Friday the 6th then makes one red day.
        m_calls->days = {sheetDay(march(6), 12.0)};
        sheet->load();
        testing::runQueuedWork();
        QCOMPARE(sheet->cardValue("Days highlighted red")->text(), QStringLiteral("1"));
        QCOMPARE(sheet->cardMarking("Days highlighted red"), std::optional(StatusTone::Danger));
    }

    // The picker opens on the period within the project's dates; a choice recomputes without a read.
    void changingTheDates() {
        m_calls->days = {sheetDay(march(2)), sheetDay(march(4))};
        const auto sheet = openSheet();
        // Of the two recorded days, only 4 March lies within 3 to 5 March, hence one row and 1 of
        // 3 days.
        m_calls->picked = DateRange{march(3), march(5)};
        sheet->changeDatesButton()->click();
        QTRY_COMPARE(sheet->period(), (weather_sheet_rules::Period{march(3), march(5)}));
        // The first two dates are the limits, the project start and today; the last two are the
        // period the sheet was showing.
        QCOMPARE(m_calls->pickerDates.first(), (QList<QDate>{march(1), march(7), march(1), march(7)}));
        QCOMPARE(m_calls->pickerOptions.first().helpText, std::optional<QString>("Select weather report dates"));
        QCOMPARE(m_calls->pickerOptions.first().confirmText, std::optional<QString>("Use dates"));
        QCOMPARE(sheet->tableModel()->rowCount(), 1);
        QCOMPARE(sheet->cardValue("Weather record coverage")->text(), QStringLiteral("1 of 3 days"));
        // Still the one read from opening: the new period is worked out from the days already
        // loaded.
        QCOMPARE(m_calls->listCalls, 1);
        m_calls->picked.reset();
        sheet->selectDatesButton()->click();
        // Waits until the second picker has been asked; checking the period straight after the
        // click could pass before anything had happened. With no choice made, the earlier period
        // must stay.
        QTRY_COMPARE(m_calls->pickerOptions.size(), 2);
        QCOMPARE(sheet->period(), (weather_sheet_rules::Period{march(3), march(5)}));
    }

    // A failed read must end the loading state, show its reason behind a fixed lead sentence and
    // leave the empty body with its refresh button. Issuing stays possible. The isVisible checks
    // depend on openSheet having shown the sheet, as a child of a hidden window is never visible.
    void aFailedLoadIsSaid() {
        m_calls->listFailure = QStringLiteral("The network is down.");
        const auto sheet = openSheet();
        QVERIFY(!sheet->isLoading());
        QCOMPARE(sheet->errorMessage(),
                 std::optional<QString>("Weather records could not be loaded. The network is down."));
        QVERIFY(sheet->errorBox()->isVisible());
        QCOMPARE(sheet->shownBody(), QStringLiteral("empty"));
        QVERIFY(sheet->emptyRefreshButton()->isVisible());
        QVERIFY(sheet->issueButton()->isEnabled());
    }

    // The message is the passing one and the error is the one that stays on the sheet. A blank
    // address uses the first without calling the import, and a failed import uses the second and
    // leaves the first empty.
    void refresh_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("imported");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<int>("importCalls");
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::optional<QString>>("error");
        const std::optional<QString> none;
        QTest::newRow("a blank address: said, nothing called")
            << "  " << 0 << none << 0 << "Add the project site address before importing weather data." << none;
        // One day and several days are separate rows because the wording changes between "day" and
        // "days".
        QTest::newRow("one day") << "4 Mill Lane" << 1 << none << 1 << "1 weather day refreshed from Met Office."
                                 << none;
        QTest::newRow("several days") << "4 Mill Lane" << 4 << none << 1 << "4 weather days refreshed from Met Office."
                                      << none;
        QTest::newRow("a failed import keeps the days")
            << "4 Mill Lane" << 0 << std::optional<QString>("No API key.") << 1 << QString()
            << std::optional<QString>(
                   "Weather could not be refreshed. Check that the weather service is configured. No API key.");
    }
    void refresh() {
        QFETCH(QString, address);
        QFETCH(int, imported);
        QFETCH(std::optional<QString>, failure);
        QFETCH(int, importCalls);
        QFETCH(QString, message);
        QFETCH(std::optional<QString>, error);
        WeatherSheetSubject subject = sheetSubject();
        subject.project.siteAddress = address;
        m_calls->days = {sheetDay(march(2))};
        m_calls->imported.imported = imported;
        m_calls->imported.sourceName = QStringLiteral("Met Office");
        m_calls->importFailure = failure;
        const auto sheet = openSheet(subject);
        // Added after the sheet has loaded, so it can reach the table only through a second read.
        // Two rows afterwards prove that the refresh reloaded, and one row that it did not.
        m_calls->days << sheetDay(march(3));
        sheet->refreshButton()->click();
        QTRY_VERIFY(!sheet->isImporting());
        testing::runQueuedWork();
        QCOMPARE(m_calls->importCalls.size(), importCalls);
        QCOMPARE(sheetMessage(sheet.get()), message);
        QCOMPARE(sheet->errorMessage(), error);
        // A reload is expected when the import was called and did not fail; the read count, the
        // changed projects and the row count follow from it.
        const bool refreshed = importCalls == 1 && !failure;
        QCOMPARE(m_calls->listCalls, refreshed ? 2 : 1);
        QCOMPARE(m_calls->changed, refreshed ? QStringList{"p1"} : QStringList());
        QCOMPARE(sheet->tableModel()->rowCount(), refreshed ? 2 : 1);
        if (importCalls) {
            QCOMPARE(m_calls->importCalls.first(), (weather_sheet_rules::Period{march(1), march(7)}));
        }
        QCOMPARE(sheet->refreshButton()->text(), QStringLiteral("Refresh weather"));
        QVERIFY(sheet->refreshButton()->isEnabled());
    }

    // While a refresh runs its buttons are busy and a second press does nothing; a report started
    // meanwhile keeps the days it started with.
    void pressesWhileBusy() {
        m_calls->days = {sheetDay(march(2), 4.0)};
        const auto sheet = openSheet();
        // Both gates are closed before the first press, so the refresh and the report are in
        // progress together and the test decides which ends first.
        m_calls->importGate.hold();
        m_calls->buildGate.hold();
        sheet->refreshButton()->click();
        QVERIFY(sheet->isImporting());
        QCOMPARE(sheet->refreshButton()->text(), QStringLiteral("Refreshing..."));
        QVERIFY(!sheet->refreshButton()->isEnabled());
        QVERIFY(!sheet->selectDatesButton()->isEnabled());
        // Called directly because a disabled button swallows clicks: refreshWeather and issuePdf
        // must themselves refuse to start a second run, as the counts of 1 below show.
        sheet->refreshWeather();
        // A running refresh does not block issuing, so this press starts a build with the one day
        // loaded so far.
        sheet->issueButton()->click();
        sheet->issuePdf();
        QCOMPARE(m_calls->importCalls.size(), 1);
        QCOMPARE(m_calls->builds.size(), 1);
        QCOMPARE(sheet->issueButton()->text(), QStringLiteral("Creating PDF..."));
        QVERIFY(!sheet->issueButton()->isEnabled());

        m_calls->days << sheetDay(march(3), 8.0);
        // The import ends first, so the table grows to two rows while the build is still held. The
        // request must keep its one day, which shows it was copied at the press and does not
        // follow the sheet.
        m_calls->importGate.release();
        QTRY_VERIFY(!sheet->isImporting());
        QCOMPARE(sheet->tableModel()->rowCount(), 2);
        m_calls->buildGate.release();
        // The sheet closes as accepted once the build, the log and the opening have finished.
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(m_calls->builds.first().days.size(), 1);
    }

    // A report is built from the period's days, entered in the log and opened; the sheet then closes
    // with true.
    void issuingLogsOpensAndAnswersTrue() {
        // 9 March lies after the period, so the request must carry one day and not two.
        m_calls->days = {sheetDay(march(3), 4.0), sheetDay(march(9), 1.0)};
        const WeatherSheetSubject subject = sheetSubject();
        QWidget window;
        window.resize(700, 500);
        window.show();
        // The outer optional tells whether the sheet's coroutine has finished, the inner one is
        // its answer; a single optional could not tell "still open" from "closed without an
        // answer".
        std::optional<std::optional<bool>> answer;
        // The lambda is a coroutine that captures by reference, so it is kept in a named variable:
        // the closure and the locals it refers to must live until the sheet has answered.
        auto showing = [&]() -> QCoro::Task<> {
            answer = co_await showWeatherReportSheet(&window, subject.titleDefaults, subject.project, subject.calendar,
                                                     subject.thresholds.coldC, subject.thresholds.rainfallMm,
                                                     subject.thresholds.windMph, fakeServices(m_calls.get(), march(7)));
        };
        auto shown = showing();
        WeatherReportSheetDialog *sheet = nullptr;
        // The dialog is made inside the call, so it is looked up as a child of the window. Waiting
        // for the load as well means the report is issued with its days in place.
        QTRY_VERIFY((sheet = window.findChild<WeatherReportSheetDialog *>()) && !sheet->isLoading());
        QVERIFY(sheet->isModal());
        // The height is compared with the same share of the window, cut to a whole number, so a
        // change to the shares does not break the test.
        QCOMPARE(sheet->height(), int(window.height() * WeatherReportSheetDialog::openingHeightShare));
        QCOMPARE(sheet->minimumHeight(), int(window.height() * WeatherReportSheetDialog::leastHeightShare));
        QCOMPARE(sheet->maximumHeight(), int(window.height() * WeatherReportSheetDialog::mostHeightShare));
        sheet->issueButton()->click();
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::optional<bool>(true));

        QCOMPARE(m_calls->builds.size(), 1);
        const WeatherReportRequest &request = m_calls->builds.first();
        QCOMPARE(request.from.date(), march(1));
        QCOMPARE(request.to.date(), march(7));
        QCOMPARE(request.days.size(), 1);
        QCOMPARE(request.thresholds.rainfallMm, 3.0);
        QCOMPARE(m_calls->logged.size(), 1);
        const PdfReportExport &pdf = m_calls->logged.first();
        QCOMPARE(pdf.bytes, QByteArray("%PDF-weather"));
        // The project name is put in lower case and " / " becomes a single hyphen; the period
        // follows as two yyyyMMdd dates.
        QCOMPARE(pdf.fileName, QStringLiteral("unit-4-mill-lane-weather-20260301-20260307.pdf"));
        QCOMPARE(pdf.reference, QStringLiteral("01/03/2026 - 07/03/2026"));
        QCOMPARE(pdf.reportType, QStringLiteral("Weather and Rainfall Report"));
        QCOMPARE(pdf.title, QStringLiteral("Weather and Rainfall Report"));
        QCOMPARE(pdf.issuedTo, std::optional<QString>("Harbour Trust"));
        QCOMPARE(pdf.projectId, QStringLiteral("p1"));
        QCOMPARE(pdf.workspaceId, std::optional<QString>("w1"));
        QCOMPARE(pdf.issuedBy, std::optional<QString>("Northgate Build"));
        QCOMPARE(pdf.periodStart, std::optional<QDate>(march(1)));
        QCOMPARE(pdf.periodEnd, std::optional<QDate>(march(7)));
        QCOMPARE(pdf.revisionReference, std::nullopt);
        QCOMPARE(m_calls->opened, QList<QByteArray>{"%PDF-weather"});
    }

    // The logged count shows how far an issue got before failing: 0 when the build fails or the
    // log refuses, 1 when the review fails. An entry already in the log is kept in that last case.
    void aFailedIssueKeepsTheSheetOpen_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("logged");
        QTest::addColumn<QString>("message");
        QTest::newRow("the build fails") << "build" << 0 << "The weather PDF could not be created. No fonts.";
        QTest::newRow("the log refuses the revision")
            << "log" << 0
            << "The weather PDF could not be created. Revision \"Issue 1\" has already been issued for this report.";
        QTest::newRow("the review fails after the log")
            << "open" << 1 << "The weather PDF could not be created. No window.";
    }
    void aFailedIssueKeepsTheSheetOpen() {
        QFETCH(QString, step);
        QFETCH(int, logged);
        QFETCH(QString, message);
        if (step == "build") {
            m_calls->buildFailure = QStringLiteral("No fonts.");
        } else if (step == "log") {
            m_calls->refusedRevision = QStringLiteral("Issue 1");
        } else if (step == "silent log") {
            m_calls->logGate.hold();
        } else {
            m_calls->openFailure = QStringLiteral("No window.");
        }
        WeatherReportSheetServices services = fakeServices(m_calls.get(), march(7));
        services.logLimit = std::chrono::milliseconds(20);
        WeatherReportSheetDialog sheetOnFakes(nullptr, sheetSubject(), services);
        WeatherReportSheetDialog *sheet = &sheetOnFakes;
        sheet->show();
        sheet->load();
        sheet->issueButton()->click();
        QTRY_VERIFY(!sheet->isCreating());
        QCOMPARE(m_calls->logged.size(), logged);
        // Holds for the three rows: the first two never reach the review page, and the third
        // throws before the bytes are noted.
        QVERIFY(m_calls->opened.isEmpty());
        QCOMPARE(sheetMessage(sheet), message);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->period(), (weather_sheet_rules::Period{march(1), march(7)}));
        // The button must be usable again with its idle text, so the user can retry without
        // reopening the sheet.
        QVERIFY(sheet->issueButton()->isEnabled());
        QCOMPARE(sheet->issueButton()->text(), QStringLiteral("Open branded PDF"));
        m_calls->logGate.release(); // a late answer changes nothing
        testing::runQueuedWork();
        QVERIFY(m_calls->opened.isEmpty());
    }

    // Work that ends after the sheet closed touches nothing.
    void aClosedSheetIgnoresLateResults() {
        m_calls->days = {sheetDay(march(2))};
        auto sheet = openSheet();
        m_calls->importGate.hold();
        sheet->refreshButton()->click();
        // Destroys the sheet while its import is still waiting. The gate belongs to m_calls and
        // outlives the sheet, so it can be released afterwards.
        sheet.reset();
        m_calls->importGate.release();
        testing::runQueuedWork();
        // The one read is from opening: the late import must not start a reload for a sheet that
        // is gone.
        QCOMPARE(m_calls->listCalls, 1);
        QCOMPARE(m_calls->changed, QStringList{"p1"}); // the days did change for the other screens
    }
};

PELLORIN_TEST_MAIN(TestWeatherReportSheet)
#include "test_weather_report_sheet.moc"
