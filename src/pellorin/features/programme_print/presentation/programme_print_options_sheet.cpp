/*
 * Shows the print form for a programme, and previews or downloads the PDF made from it. The
 * constructor fills the form from the inputs; the date and logo pickers change m_range and
 * m_clientLogo, and reportOptions() gathers widgets and members into one options value. preview()
 * and download() both run buildPdf(), which takes copies of what it needs before its first wait,
 * and a download is recorded in the export log only after the file was saved. The work runs in
 * coroutines that may resume after the sheet is gone, so they check a QPointer before touching it
 * again.
 */
#include "features/programme_print/presentation/programme_print_options_sheet.h"
#include "shared/kit/typed_input_guard.h"
#include <QCoreApplication>
#include "model/report_log/data/report_log_providers.h"
#include "features/programme_print/data/programme_print_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/date_forms.h"
#include "model/programme/data/print/programme_pdf_geometry.h"
#include "features/programme_print/data/logo_file_picker_native.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include "core/theme/metrics.h"

namespace pellorin::programme_print {

namespace {

// These bound what the date picker offers. A range taken from the tasks is not held to them: a
// task ending in 2036 still sets the end of the print range.
const QDate firstPrintDate(2020, 1, 1);
const QDate lastPrintDate(2035, 1, 1);

struct PrintSwitch {
    const char *label;
    const char *explanation;
};
// Position is meaning here: switchValues in the constructor and the indices 0 to 3 in
// reportOptions() follow this order, so a switch that moves has to move in all three places.
const std::array<PrintSwitch, 4> printSwitches{{
    {"Show header progress panel", "Displays planned and actual progress in the PDF header. When a client logo is "
                                   "selected, the progress panel sits to its left."},
    {"Show programme focus strip", "Past due, live now and next 7 days at the top of the PDF."},
    {"Show trade key", "Prints the colour and pattern key on each programme page."},
    {"Hide completed task rows", "Keeps summary rows but removes 100% complete task detail from the PDF."},
}};
// reportOptions() reads the column boxes by these positions, 0 for the start date up to 4 for
// actual progress.
const std::array<const char *, 5> columnLabels{"Start date", "Duration", "Finish date", "Planned progress",
                                               "Actual progress"};
// The radio buttons are appended in this order, which lets pageSizeChoice() turn a position here
// into a button. The orientations below work the same way.
const std::array<ProgrammePageSize, 3> sizeChoices{ProgrammePageSize::a4, ProgrammePageSize::a3, ProgrammePageSize::a1};
const std::array<ProgrammePageOrientation, 2> orientationChoices{ProgrammePageOrientation::landscape,
                                                                 ProgrammePageOrientation::portrait};

QString printDateText(const std::optional<QDate> &date) {
    return dateTextOr(date, formatDateShortNumeric, QStringLiteral("Not set"));
}

QLineEdit *sheetField(const QString &objectName, const QString &value) {
    auto *field = new QLineEdit(value);
    field->setObjectName(objectName);
    return field;
}

QLabel *sectionHeading(const QString &text) { return roleLabel(text, QStringLiteral("section"), false); }

// The result is set even for an emptied field, so clearing the address or week number gives an
// empty text in the options rather than none.
std::optional<QString> typed(const QLineEdit *field) { return field->text(); }

// What the log is asked about a revision of the project's programme series.
PdfRevisionQuestion programmeRevisionQuestion(const ProgrammePrintRange &range, const QString &projectId,
                                              const QString &preferred) {
    // Both the suggestion made when the sheet opens and the check before a download build their
    // question here, so they ask about the same series and differ only in the preferred revision
    // and the range of the moment.
    PdfRevisionQuestion question;
    question.periodEnd = range.to;
    question.periodStart = range.from;
    question.preferredRevision = preferred;
    question.projectId = projectId;
    question.reference = QStringLiteral("Programme");
    question.reportType = QStringLiteral("Programme");
    return question;
}

// The user's choice of panels and columns, in the order the sheet lists them.
bool checked(const QList<QCheckBox *> &boxes, int index) { return boxes.value(index) && boxes[index]->isChecked(); }

} // namespace

// Settles the services and starting values first, then builds the form from top to bottom. Inputs
// and services have been moved into members by the time the body runs, so the body must read
// m_inputs and m_services, not the parameters.
ProgrammePrintOptionsSheet::ProgrammePrintOptionsSheet(QWidget *parent, ProgrammePrintSheetInputs inputs,
                                                       ProgrammePrintSheetServices services)
    : DialogFrame(parent, QStringLiteral("Print Preview"), 640), m_inputs(std::move(inputs)),
      m_services(std::move(services)) {
    setObjectName(QStringLiteral("programmePrintOptionsSheet"));
    // A caller may leave out the PDF service or the log; each is filled in here so the later code
    // can use them without a check.
    if (!m_services.pdf) {
        m_services.pdf = std::make_shared<ProgrammePdfService>();
    }
    if (!m_services.log) {
        // The log over the backend of the screen that opened the sheet.
        m_services.log =
            ReportExportLog::over(reportExportRemoteOf(parent ? state::providerContainerOf(parent) : nullptr));
    }
    const ProgrammeTitleDefaults &defaults = m_inputs.titleDefaults;
    const Project &project = m_inputs.project;
    m_pageSetup = programmePageSetupFromDefaults(defaults.pageSize, defaults.orientation);
    m_range = programmePrintRange(m_inputs.tasks);
    m_companyLogo = defaults.companyLogoBytes();

    QVBoxLayout *column = content();
    column->setSpacing(space::items);

    auto *banner = new QWidget;
    setStyleRole(banner, "surface", QStringLiteral("infoNotice"));
    auto *bannerLayout = new QHBoxLayout(banner);
    QLabel *bannerText = wrappedLabel(QStringLiteral("PDF content: ") + m_inputs.contentLabel);
    bannerText->setObjectName(QStringLiteral("contentBanner"));
    bannerLayout->addWidget(bannerText);
    column->addWidget(banner);

    m_projectName = sheetField(QStringLiteral("projectName"), project.projectName);
    m_projectAddress = sheetField(QStringLiteral("projectAddress"), project.siteAddress.value_or(QString()));
    column->addWidget(captionedControl(QStringLiteral("Project name"), m_projectName));
    column->addWidget(captionedControl(QStringLiteral("Project address"), m_projectAddress));
    // This text is only the start: loadSuggestedRevision() may replace it shortly after opening,
    // as long as the user has not changed it.
    m_revision = sheetField(QStringLiteral("revision"), initialProgrammePrintRevision(m_inputs.revision));
    m_weekNumber = sheetField(QStringLiteral("weekNumber"), QString());
    auto *revisionRow = new QHBoxLayout;
    revisionRow->addWidget(captionedControl(QStringLiteral("Revision"), m_revision));
    revisionRow->addWidget(captionedControl(QStringLiteral("Week no."), m_weekNumber));
    column->addLayout(revisionRow);

    column->addWidget(sectionHeading(QStringLiteral("Print range")));
    m_fromButton = outlinedButton(QString(), QStringLiteral("calendar_today"));
    m_fromButton->setObjectName(QStringLiteral("printFrom"));
    m_toButton = outlinedButton(QString(), QStringLiteral("event"));
    m_toButton->setObjectName(QStringLiteral("printTo"));
    TypedInputGuard::markAsField(m_fromButton);
    TypedInputGuard::markAsField(m_toButton);
    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(m_fromButton);
    rangeRow->addWidget(m_toButton);
    rangeRow->addStretch();
    column->addLayout(rangeRow);
    // The task gets the application as its context, not the sheet, so choosePrintDate() itself has
    // to notice when the sheet has gone.
    connect(m_fromButton, &QPushButton::clicked, this,
            [this] { async::detach(choosePrintDate(true), QCoreApplication::instance(), lcProgrammePrint); });
    connect(m_toButton, &QPushButton::clicked, this,
            [this] { async::detach(choosePrintDate(false), QCoreApplication::instance(), lcProgrammePrint); });

    column->addWidget(sectionHeading(QStringLiteral("Header logos")));
    auto *logos = new QWidget;
    setStyleRole(logos, "surface", QStringLiteral("projectCard"));
    auto *logosLayout = new QVBoxLayout(logos);
    m_companyLogoLine = wrappedLabel(m_companyLogo ? QStringLiteral("Using saved company branding")
                                                   : QStringLiteral("No company logo saved — header will be blank"));
    m_companyLogoLine->setObjectName(QStringLiteral("companyLogoLine"));
    logosLayout->addWidget(m_companyLogoLine);
    logosLayout->addWidget(roleLabel(QStringLiteral("Managed by a company administrator in Settings and applied "
                                                    "automatically to PDFs and shared links."),
                                     QStringLiteral("muted")));
    m_clientLogoLine = wrappedLabel(QString());
    m_clientLogoLine->setObjectName(QStringLiteral("clientLogoLine"));
    m_chooseLogo = outlinedButton(QStringLiteral("Choose client logo"), QStringLiteral("image"));
    m_chooseLogo->setObjectName(QStringLiteral("chooseClientLogo"));
    m_removeLogo = symbolButton(QStringLiteral("close"), QStringLiteral("Remove client logo"));
    m_removeLogo->setObjectName(QStringLiteral("removeClientLogo"));
    auto *clientRow = new QHBoxLayout;
    clientRow->addWidget(m_clientLogoLine, 1);
    clientRow->addWidget(m_chooseLogo);
    clientRow->addWidget(m_removeLogo);
    logosLayout->addLayout(clientRow);
    column->addWidget(logos);
    connect(m_chooseLogo, &QPushButton::clicked, this,
            [this] { async::detach(chooseClientLogo(), QCoreApplication::instance(), lcProgrammePrint); });
    // Drops only the logo picked in this sheet; the company logo is held separately and stays.
    connect(m_removeLogo, &QToolButton::clicked, this, [this] {
        m_clientLogo.reset();
        showClientLogo();
    });

    // The order is that of printSwitches. The company's defaults decide the focus strip and the
    // trade key, while the progress panel starts on and hiding completed rows starts off for
    // everyone.
    const std::array<bool, 4> switchValues{true, defaults.showProgrammeFocus, defaults.showTradeKey, false};
    for (std::size_t index = 0; index < printSwitches.size(); ++index) {
        auto *box = new QCheckBox(QString::fromUtf8(printSwitches[index].label));
        box->setChecked(switchValues[index]);
        m_switches.append(box);
        column->addWidget(box);
        column->addWidget(roleLabel(QString::fromUtf8(printSwitches[index].explanation), QStringLiteral("muted")));
    }

    column->addWidget(sectionHeading(QStringLiteral("Programme table columns")));
    column->addWidget(roleLabel(
        QStringLiteral("Choose the row information to print. Hidden columns give the Gantt chart more width."),
        QStringLiteral("muted")));
    auto *columnsBox = new QWidget;
    auto *columnsRow = new FlowLayout(columnsBox, 16);
    for (const char *label : columnLabels) {
        auto *box = new QCheckBox(QString::fromUtf8(label));
        box->setChecked(true);
        m_columns.append(box);
        columnsRow->addWidget(box);
    }
    column->addWidget(columnsBox);

    // The order of these two calls matters: the first puts its fields at 0 to 2 of m_contactFields
    // and the second at 3 to 5, and reportOptions() reads them by those positions.
    column->addWidget(
        contactSection(programmeContactTitle(defaults.projectManagerTitle, QStringLiteral("Project Manager")),
                       {project.projectManagerName, project.projectManagerPhone, project.projectManagerEmail}));
    column->addWidget(contactSection(programmeContactTitle(defaults.siteManagerTitle, QStringLiteral("Site Manager")),
                                     {project.siteManagerName, project.siteManagerPhone, project.siteManagerEmail}));

    // Radio buttons under one parent exclude each other by default, so without two groups choosing
    // a page size would clear the orientation.
    auto *sizes = new QButtonGroup(this);
    auto *orientations = new QButtonGroup(this);
    auto *sheetRow = new QHBoxLayout;
    for (const ProgrammePageSize size : sizeChoices) {
        auto *choice = new QRadioButton(programmePageSizeText(size));
        // Set before the connection below is made, so showing the starting choice does not run the
        // handler.
        choice->setChecked(size == m_pageSetup.size);
        sizes->addButton(choice);
        m_sizeChoices.append(choice);
        sheetRow->addWidget(choice);
        // A change fires toggled twice, once for the button going off and once for the one coming
        // on. Going from A3 to A1, the A3 handler gets false and is ignored, and the A1 handler
        // stores the new size.
        connect(choice, &QRadioButton::toggled, this, [this, size](bool on) {
            if (on) {
                m_pageSetup.size = size;
            }
        });
    }
    sheetRow->addSpacing(24);
    for (const ProgrammePageOrientation orientation : orientationChoices) {
        auto *choice = new QRadioButton(programmePageOrientationText(orientation));
        choice->setChecked(orientation == m_pageSetup.orientation);
        orientations->addButton(choice);
        m_orientationChoices.append(choice);
        sheetRow->addWidget(choice);
        connect(choice, &QRadioButton::toggled, this, [this, orientation](bool on) {
            if (on) {
                m_pageSetup.orientation = orientation;
            }
        });
    }
    sheetRow->addStretch();
    column->addWidget(sectionHeading(QStringLiteral("Page")));
    column->addLayout(sheetRow);

    addRejectButton(QStringLiteral("Close"));
    m_previewButton =
        addButton(PellorinButton::Kind::outlined, QStringLiteral("Preview PDF"), QStringLiteral("visibility"));
    m_previewButton->setObjectName(QStringLiteral("previewPdf"));
    m_downloadButton =
        addButton(PellorinButton::Kind::primary, QStringLiteral("Download PDF"), QStringLiteral("download"));
    m_downloadButton->setObjectName(QStringLiteral("downloadPdf"));
    connect(m_previewButton, &QPushButton::clicked, this,
            [this] { async::detach(preview(), QCoreApplication::instance(), lcProgrammePrint); });
    connect(m_downloadButton, &QPushButton::clicked, this,
            [this] { async::detach(download(), QCoreApplication::instance(), lcProgrammePrint); });

    // These come last because they write to widgets made above: the date buttons were created
    // without text, and the remove button must start hidden while no client logo is chosen.
    showRange();
    showClientLogo();
}

// Expects the values as name, phone, email, matching the captions. A shorter list is allowed,
// since value() gives an unset entry past its end. The fields are read-only but still feed the
// PDF, because each is appended to m_contactFields.
QWidget *ProgrammePrintOptionsSheet::contactSection(const QString &title, const QList<std::optional<QString>> &values) {
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    layout->addWidget(sectionHeading(title));
    const QStringList captions{QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("Email")};
    auto *row = new QHBoxLayout;
    for (int index = 0; index < captions.size(); ++index) {
        auto *field = new QLineEdit(externalProjectTeamValue(values.value(index)));
        field->setReadOnly(true);
        if (index == 0) {
            field->setPlaceholderText(QStringLiteral("Not assigned in Master Programme"));
        }
        m_contactFields.append(field);
        auto *box = new QWidget;
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(insets::flush);
        boxLayout->setSpacing(space::tight);
        boxLayout->addWidget(captionedControl(captions[index], field));
        boxLayout->addWidget(roleLabel(QStringLiteral("Managed in Master Programme"), QStringLiteral("muted")));
        row->addWidget(box);
    }
    layout->addLayout(row);
    return section;
}

// Finds a switch by its visible text, so the label must match the one in printSwitches exactly; an
// unknown label gives null.
QCheckBox *ProgrammePrintOptionsSheet::optionSwitch(const QString &label) const {
    const auto found = std::find_if(m_switches.cbegin(), m_switches.cend(),
                                    [&label](const QCheckBox *box) { return box->text() == label; });
    return found == m_switches.cend() ? nullptr : *found;
}

QCheckBox *ProgrammePrintOptionsSheet::columnBox(const QString &label) const {
    const auto found = std::find_if(m_columns.cbegin(), m_columns.cend(),
                                    [&label](const QCheckBox *box) { return box->text() == label; });
    return found == m_columns.cend() ? nullptr : *found;
}

QRadioButton *ProgrammePrintOptionsSheet::pageSizeChoice(ProgrammePageSize size) const {
    // A size that is not among the choices gives a position one past the end, for which value()
    // answers null instead of reading outside the list.
    const auto found = std::find(sizeChoices.cbegin(), sizeChoices.cend(), size);
    return m_sizeChoices.value(int(found - sizeChoices.cbegin()));
}

QRadioButton *ProgrammePrintOptionsSheet::orientationChoice(ProgrammePageOrientation orientation) const {
    const auto found = std::find(orientationChoices.cbegin(), orientationChoices.cend(), orientation);
    return m_orientationChoices.value(int(found - orientationChoices.cbegin()));
}

// Takes a snapshot of the form as it stands, mixing what the user typed with values passed through
// from the inputs. It reads live widgets, so it may run only while the sheet exists; buildPdf()
// calls it before its first wait.
ProgrammeReportOptions ProgrammePrintOptionsSheet::reportOptions() const {
    const ProgrammeTitleDefaults &defaults = m_inputs.titleDefaults;
    ProgrammeReportOptions options;
    options.projectName = m_projectName->text();
    options.projectAddress = typed(m_projectAddress);
    options.subtitle = defaults.subtitle;
    options.revision = typed(m_revision);
    options.weekNumber = typed(m_weekNumber);
    options.projectManagerTitle =
        programmeContactTitle(defaults.projectManagerTitle, QStringLiteral("Project Manager"));
    // Positions 0 to 2 are the project manager's name, phone and email, and 3 to 5 the site
    // manager's, as set by the order of the contactSection() calls.
    options.projectManagerName = externalProjectTeamNullable(m_contactFields[0]->text());
    options.projectManagerPhone = externalProjectTeamNullable(m_contactFields[1]->text());
    options.projectManagerEmail = externalProjectTeamNullable(m_contactFields[2]->text());
    options.siteManagerTitle = programmeContactTitle(defaults.siteManagerTitle, QStringLiteral("Site Manager"));
    options.siteManagerName = externalProjectTeamNullable(m_contactFields[3]->text());
    options.siteManagerPhone = externalProjectTeamNullable(m_contactFields[4]->text());
    options.siteManagerEmail = externalProjectTeamNullable(m_contactFields[5]->text());
    options.companyLogoBytes = m_companyLogo;
    options.clientLogoBytes = m_clientLogo;
    options.printStartDate = m_range.from;
    options.printEndDate = m_range.to;
    // Start on site is the programme's anchor row when any row is dated, else the first printed day.
    const bool anyStart = std::any_of(m_inputs.tasks.cbegin(), m_inputs.tasks.cend(),
                                      [](const ProgrammeTask &task) { return task.startDate.has_value(); });
    // With no task start at all, the computed range has no first day either, so the fallback is
    // then the day the user picked under "From", or nothing.
    options.startOnSiteDate =
        anyStart ? std::optional<QDate>(detail::inferStartOnSiteDate(m_inputs.tasks, QDateTime())) : m_range.from;
    options.workingWeekDays = m_inputs.workingWeekDays;
    options.workBankHolidays = m_inputs.workBankHolidays;
    options.extraWorkingDates = m_inputs.extraWorkingDates;
    options.nonWorkingPeriods = m_inputs.nonWorkingPeriods;
    // The indices follow printSwitches here and columnLabels below. A box missing from the list
    // reads as off.
    options.showProgressPanel = checked(m_switches, 0);
    options.showProgrammeFocus = checked(m_switches, 1);
    options.showTradeKey = checked(m_switches, 2);
    options.hideCompletedTasks = checked(m_switches, 3);
    options.showStartColumn = checked(m_columns, 0);
    options.showDurationColumn = checked(m_columns, 1);
    options.showFinishColumn = checked(m_columns, 2);
    options.showPlannedColumn = checked(m_columns, 3);
    options.showActualColumn = checked(m_columns, 4);
    return options;
}

// The buttons do not follow m_range by themselves, so this has to be called after each change to
// it. An unset end reads "From Not set" or "To Not set".
void ProgrammePrintOptionsSheet::showRange() {
    m_fromButton->setText(QStringLiteral("From ") + printDateText(m_range.from));
    m_toButton->setText(QStringLiteral("To ") + printDateText(m_range.to));
}

// Brings the line and the remove button into step with m_clientLogo; call it after setting or
// clearing the logo.
void ProgrammePrintOptionsSheet::showClientLogo() {
    m_clientLogoLine->setText(m_clientLogo ? QStringLiteral("Client logo selected")
                                           : QStringLiteral("No client logo selected"));
    m_removeLogo->setVisible(m_clientLogo.has_value());
}

// The flag makes buildPdf() turn away a second run, and the disabled buttons show that to the
// user. The preview button carries the progress text for a download as well.
void ProgrammePrintOptionsSheet::setBuilding(bool building) {
    m_building = building;
    m_previewButton->setEnabled(!building);
    m_downloadButton->setEnabled(!building);
    m_previewButton->setText(building ? QStringLiteral("Building PDF...") : QStringLiteral("Preview PDF"));
}

// Asks the log for the next revision while the form is already in use. The text is remembered
// before the wait so that an answer arriving late cannot overwrite what the user typed meanwhile.
QCoro::Task<> ProgrammePrintOptionsSheet::loadSuggestedRevision() {
    const QPointer<ProgrammePrintOptionsSheet> self(this);
    const QString remembered = m_revision->text();
    PdfRevisionQuestion question = programmeRevisionQuestion(m_range, m_inputs.project.id, remembered);
    // A copy of the shared pointer keeps the log alive through the wait even if the sheet is
    // closed and deleted.
    const std::shared_ptr<ReportExportLog> log = m_services.log;
    QString suggested;
    try {
        suggested = co_await log->suggestNextRevision(std::move(question));
    } catch (...) {
        // The field keeps what it holds; a download then numbers the issue or says why it cannot.
        co_return;
    }
    // With "Draft 1" remembered and "Draft 2" suggested, the field changes only if it still says
    // "Draft 1"; if the user has typed "Rev C" by then, that stays.
    if (self && self->m_revision->text() == remembered && suggested != remembered) {
        self->m_revision->setText(suggested);
    }
}

// One coroutine serves both ends of the range, with `from` choosing which one is read and written.
// It accepts an end before the start, because buildPdf() checks the pair when the user asks for
// output.
QCoro::Task<> ProgrammePrintOptionsSheet::choosePrintDate(bool from) {
    const QPointer<ProgrammePrintOptionsSheet> self(this);
    const std::optional<QDate> current = from ? m_range.from : m_range.to;
    // The services can supply the current day; without that function the system date is used.
    const QDate today = m_services.today ? m_services.today() : QDate::currentDate();
    // The picker must open inside its own bounds: a start of 1 December 2019 opens it on 1 January
    // 2020, and an unset end opens it on today. The stored range stays as it is until a day is
    // chosen.
    const QDate initial = std::clamp(current.value_or(today), firstPrintDate, lastPrintDate);
    const std::optional<QDate> chosen = co_await showPellorinDatePicker(this, initial, firstPrintDate, lastPrintDate);
    // A cancelled picker leaves the range alone, and a sheet deleted during the wait must not be
    // written to.
    if (!self || !chosen) {
        co_return;
    }
    (from ? self->m_range.from : self->m_range.to) = *chosen;
    self->showRange();
}

QCoro::Task<> ProgrammePrintOptionsSheet::chooseClientLogo() {
    const QPointer<ProgrammePrintOptionsSheet> self(this);
    // A file that cannot be read is said by the picker's failure; the logo stays as it was.
    std::optional<QByteArray> picked;
    try {
        // The port is looked up inside the try block, so a failure there is shown to the user in
        // the same way as an unreadable file.
        picked = co_await pickLogoBytes(portOf(this, logoFileDialogPort));
    } catch (...) {
        if (self) {
            showTransientMessage(self, failureMessage(std::current_exception()));
        }
        co_return;
    }
    // Cancelling keeps the logo chosen earlier; removing it is left to the remove button.
    if (!self || !picked || picked->isEmpty()) {
        co_return;
    }
    self->m_clientLogo = std::move(picked);
    self->showClientLogo();
}

QCoro::Task<> ProgrammePrintOptionsSheet::preview() { co_await buildPdf(Output::preview); }

QCoro::Task<> ProgrammePrintOptionsSheet::download() { co_await buildPdf(Output::download); }

// Runs one preview or download from check to finish. It refuses a reversed range, locks the
// buttons, copies its inputs, and then either shows the PDF or goes through revision check, build,
// save and log entry in that order. Failures in those later steps end in the one handler, so the
// buttons are released on the way out whatever happened, provided the sheet still exists.
QCoro::Task<> ProgrammePrintOptionsSheet::buildPdf(Output output) {
    // No wait comes between this test and setBuilding(true), so two quick presses cannot both get
    // through.
    if (m_building) {
        co_return;
    }
    // Checked before the buttons are locked, so this early return has nothing to undo. From 10 May
    // to 9 May is refused, while 10 May to 10 May goes on.
    if (const std::optional<QString> problem = programmePrintRangeProblem(m_range)) {
        showTransientMessage(this, *problem, std::chrono::seconds(4));
        co_return;
    }
    const QPointer<ProgrammePrintOptionsSheet> self(this);
    setBuilding(true);
    // From here on the work uses copies. The user can edit the form or close the sheet while the
    // PDF is being built, and the file and its log entry must still describe the same programme,
    // range and revision.
    const ProgrammeReportOptions options = reportOptions();
    const ProgrammePageSetup setup = m_pageSetup;
    const Project project = m_inputs.project;
    const QList<ProgrammeTask> tasks = m_inputs.tasks;
    // Shared ownership keeps the PDF service, and the log below it, alive if the sheet is deleted
    // during a wait.
    const std::shared_ptr<const ProgrammePdfService> pdf = m_services.pdf;
    const std::shared_ptr<ReportExportLog> log = m_services.log;
    const QString revision = m_revision->text().trimmed();
    const QString issuedBy = m_inputs.titleDefaults.companyName;
    const ProgrammePrintRange range = m_range;
    try {
        // Looked up while the sheet surely exists, since `this` may be gone after the first wait.
        SaveLocationChooser choose = portOf(this, pdfSaveLocationPort);
        // A preview ends after showing the document: it checks no revision and writes nothing to
        // the log.
        if (output == Output::preview) {
            QCoro::Task<QByteArray> shown =
                pdf->previewProgramme(options, setup.orientation, setup.size, project, tasks);
            co_await std::move(shown);
        } else {
            // A revision the series already holds is refused before anything is built or saved, so
            // the user never keeps a file that carries an issued revision.
            if (!revision.isEmpty()) {
                PdfRevisionQuestion question = programmeRevisionQuestion(range, project.id, revision);
                QCoro::Task<QString> asking = log->suggestNextRevision(std::move(question));
                const QString free = co_await std::move(asking);
                // The log answers with the preferred revision when it is free. Asking for "Rev B"
                // and getting "Rev B" goes on; getting "Rev C" means "Rev B" is taken, and the
                // exception skips the build and goes to the handler below.
                if (free != revision) {
                    throw DuplicateReportRevisionException(revision);
                }
            }
            QCoro::Task<QByteArray> built = pdf->build(options, setup.orientation, setup.size, project, tasks);
            const QByteArray bytes = co_await std::move(built);
            // Comes before the save dialog, so bytes that fail the check are never offered for
            // saving.
            PdfOutput::validate(bytes);
            const QString fileName = programmeReportFileName(project.projectName);
            QCoro::Task<bool> saving = saveFileForUser(std::move(choose), bytes, fileName, QStringLiteral("Save PDF"));
            const bool saved = co_await std::move(saving);
            // A download the user cancelled issued nothing, so it takes no revision.
            if (saved) {
                PdfReportExport issued;
                issued.bytes = bytes;
                issued.fileName = fileName;
                issued.issuedTo = project.clientName;
                issued.projectId = project.id;
                issued.workspaceId = project.workspaceId;
                // A blank revision is listed under the reference "Programme".
                issued.reference = programmeReportReference(revision);
                issued.reportType = QStringLiteral("Programme");
                issued.title = QStringLiteral("Programme PDF");
                issued.issuedBy = issuedBy;
                issued.periodStart = range.from;
                issued.periodEnd = range.to;
                // A blank revision was not checked above, and the entry then leaves its revision
                // field unset instead of storing an empty text.
                if (!revision.isEmpty()) {
                    issued.revisionReference = revision;
                }
                // Uses the local copies throughout, so a saved file is still recorded when the
                // sheet was closed while the save dialog was open.
                QCoro::Task<> recording = log->record(std::move(issued));
                co_await std::move(recording);
            }
        }
    } catch (...) {
        const QString prefix = output == Output::preview
                                   ? QStringLiteral("PDF preview could not open. Try Download PDF instead. ")
                                   : QStringLiteral("PDF download could not start. ");
        // The message needs the sheet to appear on, so a failure after it has closed is not shown.
        if (self) {
            showTransientMessage(self, prefix + failureMessage(std::current_exception()));
        }
    }
    // Reached after success, a cancelled save and a failure alike, because the handler above does
    // not throw on. Leaving early after setBuilding(true) would keep both buttons disabled.
    if (self) {
        self->setBuilding(false);
    }
}

// Opens the sheet over `context` and finishes when it closes, so a caller can await the whole
// visit.
QCoro::Task<> showProgrammePrintOptionsSheet(QWidget *context, ProgrammePrintSheetInputs inputs,
                                             ProgrammePrintSheetServices services) {
    // The sheet deletes itself on closing, which is why it is held by a QPointer and not owned
    // here.
    QPointer<ProgrammePrintOptionsSheet> sheet =
        new ProgrammePrintOptionsSheet(context, std::move(inputs), std::move(services));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Created before open(), so it is in place by the time the sheet can close.
    DialogResult closed(sheet);
    sheet->open();
    async::detach(sheet->loadSuggestedRevision(), QCoreApplication::instance(),
                  lcProgrammePrint); // not awaited: the user may type meanwhile
    co_await closed;
}

} // namespace pellorin::programme_print
