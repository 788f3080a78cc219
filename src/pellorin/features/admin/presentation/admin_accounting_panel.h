#pragma once

#include "features/admin/domain/accounting_report.h"
#include "features/admin/domain/admin_dashboard_summary.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::admin {

class AdminBusinessRecordsPanel;

// The platform company's bookkeeping on the owner portal: a period of whole days, the live figures of
// that period loaded from the backend's report, the accountant PDF and workbook of the full detail,
// and the records panel of expenses and reserve pots. A report belongs to its period: a new period or
// any change of the records drops it. The exports use the portal summary kept when the report loaded.
class AdminAccountingPanel : public QWidget {
    Q_OBJECT

public:
    // `today` starts the period: 1 January of its year to that day.
    explicit AdminAccountingPanel(const AdminDashboardSummary &summary, QDate today = QDate::currentDate(),
                                  QWidget *parent = nullptr);

    QDate periodStart() const { return m_start; }
    QDate periodEnd() const { return m_end; }
    bool busy() const { return m_loading || m_exporting; }
    const std::optional<AdminAccountingReport> &report() const { return m_report; }
    QString errorText() const;
    PellorinButton *periodButton() const { return m_periodButton; }
    PellorinButton *loadButton() const { return m_loadButton; }
    PellorinButton *pdfButton() const { return m_pdfButton; }
    PellorinButton *excelButton() const { return m_excelButton; }
    AdminBusinessRecordsPanel *records() const { return m_records; }
    // The texts the panel shows under its records, in order.
    QStringList shownTexts() const;

    // The summary later loads and exports take.
    void setSummary(const AdminDashboardSummary &summary) { m_summary = summary; }

    // What the four buttons run.
    QCoro::Task<> choosePeriod();
    QCoro::Task<> load();
    QCoro::Task<> exportWorkbook();
    QCoro::Task<> exportPdf();

    // "dd MMM yyyy to dd MMM yyyy".
    static QString periodText(const QDate &start, const QDate &end);
    // "Payment flags: <n> red / <n> amber. Export the payment actions sheet for details."
    static QString paymentFlagsLine(const AdminAccountingReport &report);

private:
    void setPeriod(const QDate &start, const QDate &end);
    void dropReport();
    void setError(const QString &text);
    void refresh();

    AdminDashboardSummary m_summary;
    QDate m_start;
    QDate m_end;
    std::optional<AdminAccountingReport> m_report;
    int m_keptWorkspaces = 0;
    bool m_loading = false;
    bool m_exporting = false;
    QString m_error;
    PellorinButton *m_periodButton;
    PellorinButton *m_loadButton;
    PellorinButton *m_pdfButton;
    PellorinButton *m_excelButton;
    AdminBusinessRecordsPanel *m_records;
    QLabel *m_errorLabel;
    QWidget *m_figures;
    QVBoxLayout *m_figuresLayout;
    QLabel *m_askToLoad;
};

} // namespace pellorin::admin
