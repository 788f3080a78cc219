#pragma once

#include "model/report_log/domain/report_export_log_entry.h"
#include "features/reports/domain/pdf_issue_log.h"
#include "state/async_value.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::reports {

// One issued PDF of the log: its pills, title, issue line, predecessor, file, fingerprint and the
// reprint button, which sits to the right of the text from 780 wide and below it when narrower.
class PdfIssueLogRow : public QWidget {
    Q_OBJECT
public:
    PdfIssueLogRow(const ReportExportLogEntry &entry, bool isCurrent, const std::optional<QString> &supersededLabel,
                   bool reprinting, QWidget *parent = nullptr);
    PellorinButton *button() const { return m_button; }
    const ReportExportLogEntry &entry() const { return m_entry; }
    void setReprinting(bool reprinting);
    bool stacked() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ReportExportLogEntry m_entry;
    QBoxLayout *m_row = nullptr;
    PellorinButton *m_button = nullptr;
};

// The PDF issue log of the reports page's Commercial tab: every PDF logged for the project, by local
// day, with filters by report type and by revision, and the client issue register's button. It is
// fed the page's read of the log and busy flags; the filters live here and are lost with it. A long
// log shows its newest rows first and the rest a batch at a time ("Show more"), so that a project
// of thousands of issues opens at once.
class PdfIssueLog : public QWidget {
    Q_OBJECT
public:
    explicit PdfIssueLog(QWidget *parent = nullptr);

    // The page's read: the rows of the previous read stay while a reload runs.
    void setLog(const state::AsyncValue<QList<ReportExportLogEntry>> &log);
    void setReprinting(bool reprinting);
    void setExportingRegister(bool exporting);

    // The type chosen (kept even while the log lacks it) and the current-issues-only switch.
    void chooseType(const std::optional<QString> &type);
    void chooseCurrentOnly(bool currentOnly);
    const pdf_issue_log::PdfIssueLogView &view() const { return m_view; }
    // The rows made at first, and how many more each "Show more" adds.
    static constexpr int rowBatch = 60;
    void showMore();

Q_SIGNALS:
    void reprintRequested(const pellorin::ReportExportLogEntry &entry);
    void registerRequested();

private:
    void rebuild();
    QWidget *header();
    QWidget *filters();
    void applyBusy();

    state::AsyncValue<QList<ReportExportLogEntry>> m_log;
    bool m_reprinting = false;
    bool m_exporting = false;
    std::optional<QString> m_selectedType;
    bool m_currentOnly = false;
    int m_rowLimit = rowBatch;
    pdf_issue_log::PdfIssueLogView m_view;
    QVBoxLayout *m_column = nullptr;
    QPointer<PellorinButton> m_registerButton;
    QList<QPointer<PdfIssueLogRow>> m_rows;
};

} // namespace pellorin::reports
