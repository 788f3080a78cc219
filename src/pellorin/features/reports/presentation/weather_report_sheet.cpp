/*
 * Shows a project's stored weather days for a chosen period, refreshes them from the weather
 * service and issues them as a PDF. The setters hold the state: load fills m_days, setPeriod sets
 * m_period, and recompute derives the figures, cards, table and summary from the two. The
 * coroutines load, changeDates, refreshWeather and issuePdf await injected services and test a
 * QPointer to the dialog before using it again. showWeatherReportSheet opens the dialog, starts
 * load and returns once the dialog has closed.
 */
#include "features/reports/presentation/weather_report_sheet.h"

#include "async/detach.h"
#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/status_tones.h"
#include "model/report_log/data/report_log_providers.h"
#include "features/reports/data/project_weather_providers.h"
#include "features/reports/data/reports_logging.h"
#include "features/reports/domain/weather_report_table.h"
#include "features/reports/presentation/weather_day_table.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace {

using WeatherScope = QPointer<state::ProviderContainer>;

constexpr int sheetWidth = 760;
// The seven cards fill one row of four and one of three.
constexpr int cardsPerRow = 4;
constexpr int markSize = 14;
constexpr int tableHeight = 320;

// These values are used as page indexes of m_body, so the constructor must add its pages in this
// order.
enum WeatherBody { loadingBody, tableBody, emptyBody };

// The container is looked up when the call is made, through a QPointer, so one that has been
// destroyed gives an AppError instead of a dangling read. The local shared_ptr keeps the
// repository alive while the list is awaited.
QCoro::Task<QList<ProjectWeatherDay>> listWeatherDaysOf(WeatherScope scope, QString projectId) {
    const std::shared_ptr<ProjectWeatherRepository> repository =
        scope ? scope->read(projectWeatherRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_return co_await repository->list(projectId);
}

QCoro::Task<WeatherImportResult> importWeatherOf(WeatherScope scope, QDate from, QDate to, QString projectId) {
    const std::shared_ptr<ProjectWeatherRepository> repository =
        scope ? scope->read(projectWeatherRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_return co_await repository->importFromProjectAddress(from, to, projectId);
}

// Wraps finished bytes in a task, the form the layout callback has to return.
QCoro::Task<QByteArray> issuedWeatherBytes(QByteArray bytes) { co_return bytes; }

QCoro::Task<> openWeatherPdf(QByteArray bytes) {
    // The page format asked for is ignored: the PDF is already laid out, so the bytes opened are
    // the ones that were built and logged.
    const PdfOutput::Layout layout = [bytes](pdfkit::PageFormat) { return issuedWeatherBytes(bytes); };
    co_await PdfOutput::layoutPdf(layout);
}

// The services given, the missing ones taken from `container`.
WeatherReportSheetServices completedWeatherServices(WeatherReportSheetServices given,
                                                    state::ProviderContainer *container) {
    // Makes a full default set and uses it only to fill gaps. A caller that gives just today keeps
    // its own and gets the other six from here; values not tested below, such as logLimit, stay as
    // given.
    const WeatherReportSheetServices app = WeatherReportSheetServices::ofContainer(container);
    if (!given.listDays) {
        given.listDays = app.listDays;
    }
    if (!given.importDays) {
        given.importDays = app.importDays;
    }
    if (!given.buildPdf) {
        given.buildPdf = app.buildPdf;
    }
    if (!given.log) {
        given.log = app.log;
    }
    if (!given.openPdf) {
        given.openPdf = app.openPdf;
    }
    if (!given.pickRange) {
        given.pickRange = app.pickRange;
    }
    if (!given.today) {
        given.today = app.today;
    }
    return given;
}

// A button of the sheet's row with the small spinner it shows while its work runs.
struct BusyButton {
    QWidget *box = nullptr;
    PellorinButton *button = nullptr;
    PellorinSpinner *spinner = nullptr;
};

// Puts the button and its spinner in one box, so the flow layout moves them together. The row
// takes over both widgets, and the box gets its own parent when the caller adds it to a layout.
BusyButton busyButton(PellorinButton *button) {
    BusyButton made;
    made.box = new QWidget;
    auto *row = new QHBoxLayout(made.box);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::tight);
    made.spinner = new PellorinSpinner(16, 2);
    // Hidden explicitly so it stays out of sight when its parent is shown; setImporting or
    // setCreating brings it up.
    made.spinner->hide();
    made.button = button;
    row->addWidget(made.spinner);
    row->addWidget(button);
    return made;
}

} // namespace

// Builds the services the app uses by default. Listing and importing capture a QPointer to the
// container and read the repository at each call, so they end in an error if the container is gone
// by then.
WeatherReportSheetServices WeatherReportSheetServices::ofContainer(state::ProviderContainer *container) {
    const WeatherScope scope(container);
    WeatherReportSheetServices services;
    services.listDays = [scope](QString projectId) { return listWeatherDaysOf(scope, std::move(projectId)); };
    services.importDays = [scope](QDate from, QDate to, QString projectId) {
        return importWeatherOf(scope, from, to, std::move(projectId));
    };
    services.buildPdf = [](WeatherReportRequest request, ProgrammeTitleDefaults defaults, Project project) {
        return WeatherReportPdfService::build(std::move(request), std::move(defaults), std::move(project));
    };
    // Unlike the two calls above, the log's remote is taken from the container now, not when a
    // report is recorded.
    services.log = ReportExportLog::over(reportExportRemoteOf(container));
    services.openPdf = [](QByteArray bytes) { return openWeatherPdf(std::move(bytes)); };
    services.pickRange = showPellorinDateRangePicker;
    services.today = [] { return QDate::currentDate(); };
    return services;
}

// Builds the whole sheet but fetches nothing; load has to be started separately, as
// showWeatherReportSheet does. Services left empty are completed before the body runs, which is
// why today can be called for the first period.
WeatherReportSheetDialog::WeatherReportSheetDialog(QWidget *parent, WeatherSheetSubject subject,
                                                   WeatherReportSheetServices services)
    : DialogFrame(parent, QStringLiteral("Weather and Rainfall Report"), sheetWidth), m_subject(std::move(subject)),
      m_services(completedWeatherServices(std::move(services), parent ? state::providerContainerOf(parent) : nullptr)) {
    setObjectName(QStringLiteral("weatherReportSheet"));
    setWindowHeightShare(openingHeightShare, leastHeightShare, mostHeightShare);
    m_period = weather_sheet_rules::initialPeriod(m_subject.project, m_services.today());

    QVBoxLayout *column = content();
    column->setSpacing(space::items);

    auto *header = new QHBoxLayout;
    header->setSpacing(space::related);
    auto *badge = new QLabel;
    badge->setPixmap(materialPixmap(u"water_drop", QColor(namedColour::sky), 28, devicePixelRatioF()));
    header->addWidget(badge, 0, Qt::AlignTop);
    // The title shows inside as well: a sheet over its window has no title bar on every platform.
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::tight);
    titles->addWidget(headingLabel(QStringLiteral("Weather and Rainfall Report")));
    titles->addWidget(roleLabel(QStringLiteral("Review a date range, threshold exceedances and the branded PDF."),
                                QStringLiteral("muted")));
    header->addLayout(titles, 1);
    QToolButton *close = symbolButton(QStringLiteral("close"), QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeWeatherSheet"));
    connect(close, &QToolButton::clicked, this, &DialogFrame::closeByUser);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *cards = new QWidget;
    auto *cardsGrid = new QGridLayout(cards);
    cardsGrid->setContentsMargins(insets::flush);
    cardsGrid->setSpacing(space::related);
    // Made before the cards because summaryCard places it inside the "Selected dates" card.
    m_changeDates = textButton(QStringLiteral("Change dates"), QStringLiteral("date_range"));
    m_changeDates->setObjectName(QStringLiteral("changeDates"));
    int placed = 0;
    // These texts are also keys: recompute finds each value label by the same text and uses the
    // result without a null test. A label changed here must be changed there too, and in
    // summaryCard if it carries a dot.
    for (const char *label :
         {"Selected dates", "Weather record coverage", "Total recorded rainfall", "Project rainfall threshold",
          "Wind review threshold", "Cold-weather threshold", "Days highlighted red"}) {
        const QString name = QString::fromUtf8(label);
        QWidget *card = summaryCard(name, name == QStringLiteral("Selected dates") ? m_changeDates : nullptr);
        // Cards run left to right: the sixth has placed at 5, so it lands in row 5 / 4 = 1, column
        // 5 % 4 = 1.
        cardsGrid->addWidget(card, placed / cardsPerRow, placed % cardsPerRow);
        ++placed;
    }
    for (int at = 0; at < cardsPerRow; ++at) {
        cardsGrid->setColumnStretch(at, 1);
    }
    column->addWidget(cards);

    m_errorBox = wrappedLabel(QString());
    m_errorBox->setObjectName(QStringLiteral("weatherError"));
    setStyleRole(m_errorBox, "notice", QStringLiteral("error"));
    m_errorBox->hide();
    column->addWidget(m_errorBox);

    m_body = new QStackedWidget;
    // Page 0, loadingBody; the table follows as page 1 and the empty notice as page 2.
    m_body->addWidget(new PellorinLoadingState(QStringLiteral("Loading weather records")));
    m_model = new WeatherDayTableModel(this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("weatherTable"));
    PellorinTheme::applyTo(m_table, PellorinTheme::light()); // the days as the report prints them
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setFixedHeight(tableHeight);
    m_body->addWidget(m_table);
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(insets::flush);
    emptyColumn->setSpacing(space::tight);
    emptyColumn->addWidget(headingLabel(QStringLiteral("No weather records are saved for these dates.")));
    emptyColumn->addWidget(
        roleLabel(QStringLiteral("Refresh from the project site address or select another date range."),
                  QStringLiteral("muted")));
    // A second way into refreshWeather, shown only on the empty page. It has no spinner of its
    // own, and setImporting disables it along with the main button.
    m_emptyRefresh = outlinedButton(QStringLiteral("Refresh weather"), QStringLiteral("refresh"));
    m_emptyRefresh->setObjectName(QStringLiteral("emptyRefreshWeather"));
    emptyColumn->addWidget(m_emptyRefresh, 0, Qt::AlignLeft);
    emptyColumn->addStretch();
    m_body->addWidget(empty);
    column->addWidget(m_body);

    m_summary = wrappedLabel(QString());
    m_summary->setObjectName(QStringLiteral("weatherSummary"));
    column->addWidget(m_summary);
    column->addWidget(roleLabel(QStringLiteral("Weather evidence is limited to the project Start on Site through "
                                               "Handover period. The calendar can narrow that lifecycle period when a "
                                               "shorter report is required."),
                                QStringLiteral("muted")));

    auto *actions = new QWidget;
    auto *actionsFlow = new FlowLayout(actions, space::related);
    m_selectDates = outlinedButton(QStringLiteral("Select dates"), QStringLiteral("date_range"));
    m_selectDates->setObjectName(QStringLiteral("selectDates"));
    const BusyButton refresh = busyButton(outlinedButton(QStringLiteral("Refresh weather"), QStringLiteral("refresh")));
    m_refresh = refresh.button;
    m_refresh->setObjectName(QStringLiteral("refreshWeather"));
    m_refreshSpinner = refresh.spinner;
    const BusyButton issue =
        busyButton(primaryButton(QStringLiteral("Open branded PDF"), QStringLiteral("picture_as_pdf")));
    m_issue = issue.button;
    m_issue->setObjectName(QStringLiteral("openBrandedPdf"));
    m_issueSpinner = issue.spinner;
    actionsFlow->addWidget(m_selectDates);
    actionsFlow->addWidget(refresh.box);
    actionsFlow->addWidget(issue.box);
    column->addWidget(actions);

    const auto start = [this](QCoro::Task<> task) {
        // The tasks are detached with the application object as context, not this dialog, and the
        // methods guard their own use of the dialog after an await.
        async::detach(std::move(task), QCoreApplication::instance(), lcReports);
    };
    connect(m_changeDates, &QPushButton::clicked, this, [this, start] { start(changeDates()); });
    connect(m_selectDates, &QPushButton::clicked, this, [this, start] { start(changeDates()); });
    connect(m_refresh, &QPushButton::clicked, this, [this, start] { start(refreshWeather()); });
    connect(m_emptyRefresh, &QPushButton::clicked, this, [this, start] { start(refreshWeather()); });
    connect(m_issue, &QPushButton::clicked, this, [this, start] { start(issuePdf()); });

    // Comes last because it runs recompute, which writes to every card, the model, the page stack
    // and the summary. The sheet then stays on the loading page until load ends.
    setLoading(true);
}

// Makes one card and files its value label under the card's text for cardValue. The caption is
// shown in capitals, but the key keeps the original spelling. extra may be null and otherwise goes
// below the value.
QWidget *WeatherReportSheetDialog::summaryCard(const QString &label, QWidget *extra) {
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("weatherCard"));
    setStyleRole(card, "surface", QStringLiteral("projectCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setSpacing(space::tight);
    layout->addWidget(roleLabel(label.toUpper(), QStringLiteral("caption")));
    QLabel *value = sizedLabel(QString(), 14, QFont::Bold, QStringLiteral("primary"));
    value->setAccessibleName(label);
    // The two cards whose colour is their message carry a dot in it before the value.
    if (label == QStringLiteral("Weather record coverage") || label == QStringLiteral("Days highlighted red")) {
        auto *row = new QHBoxLayout;
        row->setSpacing(space::tight);
        auto *dot = new QLabel;
        dot->setObjectName(QStringLiteral("weatherCardMark"));
        // Neutral is only a placeholder: the dot has no picture until recompute calls markCard.
        m_cardMarks.append({label, {dot, StatusTone::Neutral}});
        row->addWidget(dot);
        row->addWidget(value, 1);
        layout->addLayout(row);
    } else {
        layout->addWidget(value);
    }
    if (extra) {
        layout->addWidget(extra, 0, Qt::AlignLeft);
    }
    layout->addStretch();
    m_cardValues.append({label, value});
    return card;
}

// Draws the dot and also stores the tone, so cardMarking can report it without reading the
// picture. A label whose card has no dot is passed over.
void WeatherReportSheetDialog::markCard(const QString &label, StatusTone tone) {
    for (auto &[name, mark] : m_cardMarks) {
        if (name == label) {
            mark.second = tone;
            // The dot takes 0.7 of the square, 9.8 of 14, which leaves a margin around it.
            mark.first->setPixmap(dotIcon(statusToneColour(tone), markSize, markSize * 0.7).pixmap(markSize, markSize));
        }
    }
}

// Gives nullopt for the five cards without a dot as well as for an unknown label.
std::optional<StatusTone> WeatherReportSheetDialog::cardMarking(const QString &label) const {
    for (const auto &[name, mark] : m_cardMarks) {
        if (name == label) {
            return mark.second;
        }
    }
    return std::nullopt;
}

// Gives null for a text no card was made with.
QLabel *WeatherReportSheetDialog::cardValue(const QString &label) const {
    for (const auto &[name, value] : m_cardValues) {
        if (name == label) {
            return value;
        }
    }
    return nullptr;
}

// Accepts the dates in either order: 10 May to 3 May is stored as 3 May to 10 May. Nothing is
// fetched, because load lists days by project alone and recompute picks the period out of them.
void WeatherReportSheetDialog::setPeriod(weather_sheet_rules::Period period) {
    if (period.end < period.start) {
        std::swap(period.start, period.end);
    }
    m_period = period;
    recompute();
}

// The days kept by the last recompute, not everything in m_days; issuePdf reports exactly these.
QList<ProjectWeatherDay> WeatherReportSheetDialog::selectedDays() const { return m_figures.rows; }

QString WeatherReportSheetDialog::shownBody() const {
    switch (m_body->currentIndex()) {
    case loadingBody: return QStringLiteral("loading");
    case tableBody: return QStringLiteral("table");
    default: return QStringLiteral("empty");
    }
}

// Compares the number of rows with the number of days: a seven-day period with six rows is
// incomplete.
bool WeatherReportSheetDialog::coverageComplete() const {
    return m_figures.rows.size() == weather_sheet_rules::periodDayCount(m_period);
}

// The one place that turns state into what is shown. It works from m_days, m_period, m_loading and
// the subject, so it can be run again after any change to them; setPeriod and setLoading do so.
void WeatherReportSheetDialog::recompute() {
    const ProgrammeWorkingCalendar calendar = m_subject.calendar;
    const WeatherNonWorkingTest nonWorking = [calendar](const QDate &date) { return calendar.isNonWorkingDay(date); };
    // Has to run first, since coverageComplete and everything below read m_figures.
    m_figures = WeatherReportFigures::of(m_days, m_period.start.startOfDay(), m_period.end.startOfDay(),
                                         m_subject.project.id, m_subject.thresholds, nonWorking);
    const int periodDays = weather_sheet_rules::periodDayCount(m_period);
    const WeatherThresholds &t = m_subject.thresholds;

    cardValue(QStringLiteral("Selected dates"))->setText(weather_sheet_rules::periodText(m_period));
    QLabel *coverage = cardValue(QStringLiteral("Weather record coverage"));
    coverage->setText(weather_sheet_rules::coverageText(int(m_figures.rows.size()), periodDays));
    markCard(QStringLiteral("Weather record coverage"), coverageComplete() ? StatusTone::Success : StatusTone::Warning);
    cardValue(QStringLiteral("Total recorded rainfall"))
        ->setText(weather_report_table::oneDecimal(m_figures.totalRainfallMm) + QStringLiteral(" mm"));
    cardValue(QStringLiteral("Project rainfall threshold"))
        ->setText(weather_report_table::oneDecimal(t.rainfallMm) + QStringLiteral(" mm"));
    cardValue(QStringLiteral("Wind review threshold"))
        ->setText(weather_report_table::whole(t.windMph) + QStringLiteral(" mph"));
    cardValue(QStringLiteral("Cold-weather threshold"))
        ->setText(weather_report_table::whole(t.coldC) + QStringLiteral("\u00B0C or below"));
    QLabel *highlighted = cardValue(QStringLiteral("Days highlighted red"));
    highlighted->setText(QString::number(m_figures.highlightedDays));
    // One highlighted day is enough for the danger tone; zero gives success.
    markCard(QStringLiteral("Days highlighted red"),
             m_figures.highlightedDays > 0 ? StatusTone::Danger : StatusTone::Success);

    m_model->setRows(weather_sheet_rules::tableRows(m_figures.rows, t, calendar));
    // Loading is tested before emptiness, otherwise the sheet would say that no records are saved
    // before the answer had arrived.
    m_body->setCurrentIndex(m_loading ? loadingBody : (m_figures.rows.isEmpty() ? emptyBody : tableBody));
    m_summary->setText(weather_sheet_rules::summaryLine(m_figures));
}

// An empty optional clears the message and hides its box, so this also serves to remove an old
// error.
void WeatherReportSheetDialog::setError(std::optional<QString> message) {
    m_error = std::move(message);
    m_errorBox->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
}

void WeatherReportSheetDialog::setLoading(bool loading) {
    m_loading = loading;
    // The PDF button waits for both flags, and setCreating tests both as well. If loading ends
    // while a PDF is being made, the button stays disabled until that is finished too.
    m_issue->setEnabled(!m_loading && !m_creating);
    // Also what brings newly stored days on screen: load sets m_days and relies on this call.
    recompute();
}

// Holds the date buttons and both refresh buttons for the length of an import. The PDF button is
// left alone, since issuePdf works from its own copy of the days.
void WeatherReportSheetDialog::setImporting(bool importing) {
    m_importing = importing;
    m_selectDates->setEnabled(!importing);
    m_changeDates->setEnabled(!importing);
    m_refresh->setEnabled(!importing);
    m_emptyRefresh->setEnabled(!importing);
    m_refresh->setText(importing ? QStringLiteral("Refreshing...") : QStringLiteral("Refresh weather"));
    m_refreshSpinner->setVisible(importing);
}

void WeatherReportSheetDialog::setCreating(bool creating) {
    m_creating = creating;
    m_issue->setEnabled(!m_loading && !creating);
    m_issue->setText(creating ? QStringLiteral("Creating PDF...") : QStringLiteral("Open branded PDF"));
    m_issueSpinner->setVisible(creating);
}

// Replaces m_days with the project's stored days. It does not set the loading state itself: the
// constructor does that for the first run, and a run after an import leaves the current page up
// until the new days arrive.
QCoro::Task<> WeatherReportSheetDialog::load() {
    const QPointer<WeatherReportSheetDialog> self(this);
    auto listing = m_services.listDays(m_subject.project.id);
    std::optional<QList<ProjectWeatherDay>> days;
    QString failure;
    try {
        days = co_await std::move(listing);
    } catch (...) {
        // A failed listing becomes text here instead of leaving load as an exception, so
        // refreshWeather can await load and carry on.
        failure = failureMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (days) {
        self->m_days = std::move(*days);
        self->setError(std::nullopt);
    } else {
        // m_days is left as it was, so earlier days stay visible beneath the error; if the first
        // load fails, the empty page shows.
        self->setError(QStringLiteral("Weather records could not be loaded. ") + failure);
    }
    self->setLoading(false);
}

// Lets the user pick a new period within the project's selectable dates, starting from the current
// one.
QCoro::Task<> WeatherReportSheetDialog::changeDates() {
    const QPointer<WeatherReportSheetDialog> self(this);
    const QDate today = m_services.today();
    const QDate first = weather_sheet_rules::firstSelectableDate(m_subject.project, today);
    const QDate last = weather_sheet_rules::lastSelectableDate(m_subject.project, today);
    DateRangePickerOptions options;
    options.helpText = QStringLiteral("Select weather report dates");
    options.confirmText = QStringLiteral("Use dates");
    const std::optional<DateRange> initial = DateRange{m_period.start, m_period.end};
    auto picking = m_services.pickRange(this, first, last, initial, options);
    const std::optional<DateRange> chosen = co_await std::move(picking);
    // A picker closed without a choice leaves the period untouched.
    if (!self || !chosen) {
        co_return;
    }
    self->setPeriod(weather_sheet_rules::Period{chosen->start, chosen->end});
}

// Imports the current period from the weather service, then loads the stored days again so the
// sheet shows what was saved.
QCoro::Task<> WeatherReportSheetDialog::refreshWeather() {
    if (m_importing) {
        co_return;
    }
    // Tested before setImporting, so a missing address, or one made only of spaces, leaves the
    // buttons as they were.
    if (m_subject.project.siteAddress.value_or(QString()).trimmed().isEmpty()) {
        showTransientMessage(this, QStringLiteral("Add the project site address before importing weather data."));
        co_return;
    }
    const QPointer<WeatherReportSheetDialog> self(this);
    // Copies held by the coroutine, so the import does not depend on members of a dialog that may
    // be destroyed while it runs.
    const WeatherReportSheetServices services = m_services;
    const QString projectId = m_subject.project.id;
    setImporting(true);
    setError(std::nullopt);
    try {
        auto importing = services.importDays(m_period.start, m_period.end, projectId);
        const WeatherImportResult result = co_await std::move(importing);
        if (self) {
            auto loading = self->load();
            co_await std::move(loading);
        }
        // Tested again because the dialog may also have gone while load was waiting.
        if (self) {
            showTransientMessage(self, weather_sheet_rules::refreshedMessage(result));
        }
    } catch (...) {
        if (self) {
            self->setError(
                QStringLiteral("Weather could not be refreshed. Check that the weather service is configured. ") +
                failureMessage(std::current_exception()));
        }
    }
    // Reached after success and failure alike, so the buttons come back either way.
    if (self) {
        self->setImporting(false);
    }
}

// Builds the PDF, records it in the report log, opens it and then closes the sheet, in that order.
// An error at any step skips the rest and leaves the sheet open with a message.
QCoro::Task<> WeatherReportSheetDialog::issuePdf() {
    if (m_creating) {
        co_return;
    }
    const QPointer<WeatherReportSheetDialog> self(this);
    // These copies let building, logging and opening run to the end even if the dialog is
    // destroyed meanwhile.
    const WeatherReportSheetServices services = m_services;
    const WeatherSheetSubject subject = m_subject;
    const weather_sheet_rules::Period period = m_period;
    // The days shown now: a refresh that ends meanwhile does not change the report.
    WeatherReportRequest request;
    request.from = period.start.startOfDay();
    request.to = period.end.startOfDay();
    request.days = selectedDays();
    request.thresholds = subject.thresholds;
    request.calendar = subject.calendar;
    setCreating(true);
    std::exception_ptr failure;
    try {
        auto building = services.buildPdf(request, subject.titleDefaults, subject.project);
        const QByteArray bytes = co_await std::move(building);
        PdfReportExport pdf;
        pdf.bytes = bytes;
        pdf.fileName = weather_sheet_rules::reportFileName(subject.project.projectName, period);
        pdf.issuedTo = subject.project.clientName;
        pdf.projectId = subject.project.id;
        pdf.reference = weather_sheet_rules::reportReference(period);
        pdf.reportType = QStringLiteral("Weather and Rainfall Report");
        pdf.title = QStringLiteral("Weather and Rainfall Report");
        pdf.workspaceId = subject.project.workspaceId;
        pdf.issuedBy = subject.titleDefaults.companyName;
        pdf.periodStart = period.start;
        pdf.periodEnd = period.end;
        // Recording comes before opening, so a report that could not be logged is not opened.
        // logLimit bounds the wait, so a silent log cannot hold the sheet in its creating state.
        auto recording = async::withTimeout(services.log->record(std::move(pdf)), services.logLimit,
                                            QStringLiteral("The report log did not answer in time."));
        co_await std::move(recording);
        auto opening = services.openPdf(bytes);
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the dialog gone there is nowhere to show a result, so a failure is dropped here too.
    if (!self) {
        co_return;
    }
    self->setCreating(false);
    if (failure) {
        showTransientMessage(self, QStringLiteral("The weather PDF could not be created. ") + failureMessage(failure));
        co_return;
    }
    // Closes with the accepted result, which showWeatherReportSheet turns into true.
    self->accept();
}

// Returns true once a PDF has been issued and nullopt for any other way of closing; it never
// returns false.
QCoro::Task<std::optional<bool>> showWeatherReportSheet(QWidget *context, ProgrammeTitleDefaults titleDefaults,
                                                        Project project, ProgrammeWorkingCalendar calendar,
                                                        double coldC, double rainfallMm, double windMph,
                                                        std::optional<WeatherReportSheetServices> services) {
    WeatherSheetSubject subject;
    subject.titleDefaults = std::move(titleDefaults);
    subject.project = std::move(project);
    subject.calendar = std::move(calendar);
    subject.thresholds.coldC = coldC;
    subject.thresholds.rainfallMm = rainfallMm;
    subject.thresholds.windMph = windMph;
    QPointer<WeatherReportSheetDialog> sheet =
        new WeatherReportSheetDialog(context, std::move(subject), services.value_or(WeatherReportSheetServices()));
    sheet->setWindowModality(Qt::WindowModal);
    // The dialog deletes itself on closing, so the code after the await reads the result from
    // closed and does not touch sheet.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    DialogResult closed(sheet);
    sheet->open();
    // Detached rather than awaited, so the open sheet shows its loading page and can be closed
    // before the days arrive.
    async::detach(sheet->load(), QCoreApplication::instance(), lcReports);
    const int result = co_await closed;
    if (result == QDialog::Accepted) {
        co_return true;
    }
    co_return std::nullopt;
}

} // namespace pellorin::reports
