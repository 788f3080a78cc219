/*
 * Lets the owner choose an accounting period, load its live records, see the key figures and
 * export them as a PDF or a workbook. The buttons start coroutines that change the panel's fields
 * and then call refresh, which redraws the widgets from those fields. A loaded report is kept with
 * the workspace count of its load, and both exports work from that pair. Changing the period, a
 * failed load or a call from the records panel drops the report, so it must be loaded again before
 * exporting. After each wait a coroutine checks that the panel still exists.
 */
#include "features/admin/presentation/admin_accounting_panel.h"

#include "features/admin/data/admin_accounting_exports.h"
#include "features/admin/data/admin_accounting_report.h"
#include "features/admin/data/admin_logging.h"
#include "features/admin/data/admin_providers.h"
#include "features/admin/domain/platform_accounting.h"
#include "features/admin/presentation/admin_business_records_panel.h"
#include "features/admin/presentation/admin_panel_kit.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/file_download.h"
#include "core/theme/admin_palette.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "state/provider_scope.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::admin {

namespace {

// A free coroutine with parameters by value, so its frame owns the report and logo. Were the
// lambda in exportPdf itself a coroutine, its captures would live in the lambda object and could
// be gone when it resumes.
QCoro::Task<QByteArray> layOutAccountantPdf(AdminAccountingReport report, int totalWorkspaces, QByteArray logo) {
    co_return co_await buildAccountingPdf(std::move(report), totalWorkspaces, std::move(logo));
}

QWidget *figureTile(const QString &label, const QString &value) {
    auto *tile = new QWidget;
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::tight);
    column->addWidget(roleLabel(label, QStringLiteral("muted")));
    column->addWidget(sizedLabel(value, 17, QFont::Bold, QStringLiteral("primary")));
    return tile;
}

// Shared by both exports; the actual cause goes to the log only.
const QString exportFailure = QStringLiteral("The accountant report could not be exported. Please try again.");

} // namespace

QString AdminAccountingPanel::periodText(const QDate &start, const QDate &end) {
    return formatDatePattern(start, u"dd MMM yyyy") + QStringLiteral(" to ") + formatDatePattern(end, u"dd MMM yyyy");
}

// Counts by exact text, so invoices with another flag or none are in neither number. With flags
// Red, Amber, Red and Green the line says 2 red / 1 amber.
QString AdminAccountingPanel::paymentFlagsLine(const AdminAccountingReport &report) {
    int red = 0;
    int amber = 0;
    for (const QJsonObject &invoice : report.invoices) {
        const QString rag = invoice.value(QStringLiteral("rag")).toString();
        red += rag == QLatin1String("Red") ? 1 : 0;
        amber += rag == QLatin1String("Amber") ? 1 : 0;
    }
    return QStringLiteral("Payment flags: %1 red / %2 amber. Export the payment actions sheet for details.")
        .arg(red)
        .arg(amber);
}

// The period starts as 1 January of this year up to today. Nothing is loaded here; the owner has
// to ask for it.
AdminAccountingPanel::AdminAccountingPanel(const AdminDashboardSummary &summary, QDate today, QWidget *parent)
    : QWidget(parent), m_summary(summary), m_start(QDate(today.year(), 1, 1)), m_end(today) {
    setObjectName(QStringLiteral("adminAccountingPanel"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(
        sizedLabel(QStringLiteral("Accounting, VAT & payment actions"), 15, QFont::Bold, QStringLiteral("primary")));
    column->addWidget(roleLabel(QStringLiteral("Choose any start and end dates for your financial year or a shorter "
                                               "period. Live Stripe invoices, payments, credits and VAT are separate "
                                               "from subscriber forecasts."),
                                QStringLiteral("muted")));

    m_periodButton = outlinedButton(periodText(m_start, m_end), QStringLiteral("date_range"));
    m_loadButton = primaryButton(QStringLiteral("Load accounting period"), QStringLiteral("sync"));
    m_pdfButton = outlinedButton(QStringLiteral("Accountant PDF"), QStringLiteral("picture_as_pdf"));
    m_excelButton = outlinedButton(QStringLiteral("Accountant Excel"), QStringLiteral("table_chart"));
    // The clicks cannot await, so each coroutine is detached. With the panel as the connection's
    // context, no click reaches it after it is destroyed.
    connect(m_periodButton, &QPushButton::clicked, this, [this] { async::detach(choosePeriod(), this, lcAdmin); });
    connect(m_loadButton, &QPushButton::clicked, this, [this] { async::detach(load(), this, lcAdmin); });
    connect(m_pdfButton, &QPushButton::clicked, this, [this] { async::detach(exportPdf(), this, lcAdmin); });
    connect(m_excelButton, &QPushButton::clicked, this, [this] { async::detach(exportWorkbook(), this, lcAdmin); });
    // One row that wraps when the panel is narrow.
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, space::related);
    flow->setContentsMargins(insets::flush);
    for (PellorinButton *button : {m_periodButton, m_loadButton, m_pdfButton, m_excelButton}) {
        flow->addWidget(button);
    }
    column->addWidget(buttons);

    // Gives the records panel a way to discard the loaded report, which disables both exports
    // until the next load.
    m_records = new AdminBusinessRecordsPanel([this] { dropReport(); });
    column->addWidget(m_records);
    m_errorLabel = roleLabel(QString(), QStringLiteral("error"));
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    m_figures = new QWidget;
    m_figuresLayout = new QVBoxLayout(m_figures);
    m_figuresLayout->setContentsMargins(insets::flush);
    m_figuresLayout->setSpacing(space::items);
    m_figures->hide();
    column->addWidget(m_figures);
    m_askToLoad = roleLabel(QStringLiteral("Load live records to verify income and VAT. No accounting totals are "
                                           "assumed from the subscription prices."),
                            QStringLiteral("muted"));
    column->addWidget(m_askToLoad);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content, insets::panel));
    // Comes last because refresh touches the buttons, labels and figures created above.
    refresh();
}

QString AdminAccountingPanel::errorText() const { return m_error; }

// Collects the panel's own visible texts, leaving out those of the records panel inside it.
// Visibility is judged relative to this panel, so the answer does not depend on the panel itself
// being on screen.
QStringList AdminAccountingPanel::shownTexts() const {
    QStringList texts;
    for (const QLabel *label : findChildren<QLabel *>()) {
        // The hidden check also leaves out old figures that refresh has hidden but the event loop
        // has not deleted yet.
        if (!label->isHidden() && label->isVisibleTo(const_cast<AdminAccountingPanel *>(this)) &&
            !label->text().isEmpty() && !m_records->isAncestorOf(label)) {
            texts << label->text();
        }
    }
    return texts;
}

void AdminAccountingPanel::setError(const QString &text) {
    m_error = text;
    refresh();
}

// Unlike setPeriod, this keeps the chosen dates and a shown error.
void AdminAccountingPanel::dropReport() {
    m_report.reset();
    m_keptWorkspaces = 0;
    refresh();
}

void AdminAccountingPanel::setPeriod(const QDate &start, const QDate &end) {
    m_start = start;
    m_end = end;
    // The report covers the old dates; if kept, its figures would stand under the new period and
    // be exported with it. The kept workspace count may stay, as it is read only while there is a
    // report.
    m_report.reset();
    m_error.clear();
    refresh();
}

// Brings every widget in line with the fields, so any method that changes them must call it
// afterwards. The figures are rebuilt from nothing on each call.
void AdminAccountingPanel::refresh() {
    const bool idle = !busy();
    m_periodButton->setText(periodText(m_start, m_end));
    m_periodButton->setEnabled(idle);
    m_loadButton->setEnabled(idle);
    m_loadButton->setText(m_loading ? QStringLiteral("Checking live records...")
                                    : QStringLiteral("Load accounting period"));
    m_loadButton->setSymbol(m_loading ? QString() : QStringLiteral("sync"));
    m_pdfButton->setEnabled(idle && m_report.has_value());
    m_excelButton->setEnabled(idle && m_report.has_value());
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    // The hint would contradict the button's "Checking live records..." during a load, so it is
    // hidden then too.
    m_askToLoad->setVisible(!m_report && !m_loading);

    // takeAt hands over the layout item but not its widget, so both must be disposed of. The
    // widget is hidden at once because deleteLater waits for the event loop, and until then old
    // and new figures would show together.
    while (QLayoutItem *item = m_figuresLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_figures->setVisible(m_report.has_value());
    if (!m_report) {
        return;
    }
    const AdminAccountingReport &report = *m_report;
    m_figuresLayout->addWidget(roleLabel(report.registrationDescription(), QStringLiteral("primary")));
    auto *tiles = new QWidget;
    auto *grid = new QGridLayout(tiles);
    grid->setContentsMargins(insets::flush);
    grid->setSpacing(space::related);
    // Each caption is paired with the report's key for its amount; the order here is the order of
    // the tiles.
    const QList<std::pair<QString, QString>> figures{
        {QStringLiteral("Sales excluding VAT / tax"), QStringLiteral("invoiceNet")},
        {QStringLiteral("VAT / tax charged"), QStringLiteral("invoiceVat")},
        {QStringLiteral("Invoice payments recorded"), QStringLiteral("invoicePayments")},
        {QStringLiteral("VAT / tax credited"), QStringLiteral("creditVat")},
        {QStringLiteral("Output tax after credits"), QStringLiteral("salesTaxAfterCredits")},
        {QStringLiteral("Current unpaid balance"), QStringLiteral("currentOutstandingAllInvoices")}};
    for (int i = 0; i < figures.size(); ++i) {
        // Fills rows of three: the fifth figure, i = 4, lands in row 1, column 1. Amounts are in
        // pence, so 1250 shows as £12.50.
        grid->addWidget(figureTile(figures.at(i).first, accountingMoney(report.amount(figures.at(i).second))), i / 3,
                        i % 3);
    }
    m_figuresLayout->addWidget(tiles);
    m_figuresLayout->addWidget(roleLabel(paymentFlagsLine(report), QStringLiteral("primary")));
    m_figuresLayout->addWidget(sizedLabel(
        QStringLiteral("Output tax is VAT / sales tax on invoices less issued credit notes. Your accountant must apply "
                       "input VAT, your accounting scheme and other adjustments before deciding the amount payable to "
                       "HMRC."),
        9, QFont::Normal, QStringLiteral("muted")));
    // Warns that the totals above do not cover everything; left out when all documents are in
    // pounds.
    if (report.nonGbpDocumentCount > 0) {
        m_figuresLayout->addWidget(
            tintedLabel(QString::number(report.nonGbpDocumentCount) +
                            QStringLiteral(" non-GBP documents are listed separately and excluded from GBP totals."),
                        10, QFont::Normal, QColor(adminpalette::warningAmber)));
    }
}

// Asks for the start and then the end. The fields change only once both are given, so leaving
// either picker without a date keeps the old period and its report.
QCoro::Task<> AdminAccountingPanel::choosePeriod() {
    // Becomes null if the panel is destroyed while a picker is open. After a co_await the members
    // may be reached only through it, and only once it has been checked.
    QPointer<AdminAccountingPanel> self(this);
    if (busy()) {
        co_return;
    }
    // The last day of next year, so in 2026 dates up to 31 December 2027 can be chosen.
    const QDate lastDay(QDate::currentDate().year() + 1, 12, 31);
    DatePickerOptions startOptions;
    startOptions.helpText = QStringLiteral("Accounting period start");
    startOptions.confirmText = QStringLiteral("Next");
    const std::optional<QDate> start =
        co_await showPellorinDatePicker(this, m_start, QDate(2020, 1, 1), lastDay, startOptions);
    if (!self || !start) {
        co_return;
    }
    DatePickerOptions endOptions;
    endOptions.helpText = QStringLiteral("Accounting period end");
    endOptions.confirmText = QStringLiteral("Use these dates");
    // The end picker allows no day before the start, so its first value is moved up if needed:
    // with an old end of 1 February and a new start of 10 March it opens on 10 March.
    const QDate initialEnd = self->m_end < *start ? *start : self->m_end;
    const std::optional<QDate> end =
        co_await showPellorinDatePicker(self.data(), initialEnd, *start, lastDay, endOptions);
    if (!self || !end) {
        co_return;
    }
    self->setPeriod(*start, *end);
}

// Fetches the report for the current period and replaces the kept one, or on failure clears it and
// shows why.
QCoro::Task<> AdminAccountingPanel::load() {
    QPointer<AdminAccountingPanel> self(this);
    if (busy()) {
        co_return;
    }
    // Set and shown before the first wait, so that the button reads "Checking live records..." for
    // as long as the load lasts.
    m_loading = true;
    m_error.clear();
    refresh();
    // The count, the container's remote and the dates are all taken before the wait, so nothing is
    // read from the panel while it may be gone.
    const int workspaces = m_summary.totalWorkspaces;
    state::ProviderContainer *container = state::providerContainerOf(this);
    // Without a container the loader is still called, with an empty pointer.
    std::shared_ptr<AdminDashboardRemote> remote =
        container ? container->read(adminDashboardRemoteProvider) : std::shared_ptr<AdminDashboardRemote>();
    const QString from = m_start.toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = m_end.toString(QStringLiteral("yyyy-MM-dd"));
    std::optional<AdminAccountingReport> report;
    QString failure;
    try {
        report = co_await loadAdminAccountingReport(std::move(remote), from, to);
    } catch (...) {
        // The exception is only current inside this handler, so its message is kept as text for
        // use after the panel check.
        failure = failureMessage(std::current_exception());
    }
    // The panel was closed during the load; touching any member now would use freed memory.
    if (!self) {
        co_return;
    }
    self->m_loading = false;
    if (report) {
        self->m_report = std::move(report);
        // Kept beside the report so that an export uses the count that belongs to these figures.
        self->m_keptWorkspaces = workspaces;
    } else {
        // An earlier report is dropped too, otherwise its figures would stand beside an error
        // saying the records could not be verified.
        self->m_report.reset();
        self->m_error = QStringLiteral("Accounting records could not be verified. ") + failure;
    }
    self->refresh();
}

// Builds the workbook from the kept report and waits while it is saved. A failure is logged with
// its cause and shown to the owner as the general message.
QCoro::Task<> AdminAccountingPanel::exportWorkbook() {
    QPointer<AdminAccountingPanel> self(this);
    if (busy() || !m_report) {
        co_return;
    }
    m_exporting = true;
    m_error.clear();
    refresh();
    state::ProviderContainer *container = state::providerContainerOf(this);
    bool failed = false;
    try {
        // The save place is taken now: the panel may close before the bytes are ready.
        if (!container) {
            // Thrown inside the try so that a missing container ends like any other failed export,
            // with the exporting state cleared.
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        SaveLocationChooser choose = container->read(downloadSaveLocationPort);
        // The bytes and the name are finished before the wait, so the save no longer needs the
        // report or the panel.
        QByteArray bytes = buildAccountingWorkbook(*m_report, m_keptWorkspaces, PellorinLogo::reportPng());
        const QString name = accountingExportName(*m_report, QStringLiteral("xlsx"));
        co_await downloadBinaryFile(std::move(choose), std::move(bytes), name,
                                    QString::fromLatin1(accountingWorkbookType));
    } catch (...) {
        qCWarning(lcAdmin) << "The accountant workbook was not saved:" << failureMessage(std::current_exception());
        // Only noted here, because the error may be written to the panel only after the check that
        // it still exists.
        failed = true;
    }
    if (!self) {
        co_return;
    }
    self->m_exporting = false;
    if (failed) {
        self->m_error = exportFailure;
    }
    self->refresh();
}

// Follows the same steps as exportWorkbook, but hands over a layout function that makes the
// document when called.
QCoro::Task<> AdminAccountingPanel::exportPdf() {
    QPointer<AdminAccountingPanel> self(this);
    if (busy() || !m_report) {
        co_return;
    }
    m_exporting = true;
    m_error.clear();
    refresh();
    bool failed = false;
    try {
        // The logo is painted here, on the interface thread; the document is built on a worker.
        PdfOutput::Layout layout = [report = *m_report, workspaces = m_keptWorkspaces,
                                    logo = PellorinLogo::reportPng()](pdfkit::PageFormat) {
            // The captures are constant here and are copied into each call, so the layout can be
            // called more than once. The page format passed in is not used.
            return layOutAccountantPdf(report, workspaces, logo);
        };
        const QString name = accountingExportName(*m_report, QStringLiteral("pdf"));
        co_await PdfOutput::layoutPdf(std::move(layout), pdfkit::PageFormat::a4(pdfkit::Orientation::Landscape, 28),
                                      name);
    } catch (...) {
        qCWarning(lcAdmin) << "The accountant PDF was not made:" << failureMessage(std::current_exception());
        failed = true;
    }
    if (!self) {
        co_return;
    }
    // Cleared on success and failure alike; otherwise the panel would go on counting as exporting.
    self->m_exporting = false;
    if (failed) {
        self->m_error = exportFailure;
    }
    self->refresh();
}

} // namespace pellorin::admin
