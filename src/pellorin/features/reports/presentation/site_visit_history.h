#pragma once

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "features/reports/data/site_visit_exports.h"
#include "features/reports/domain/site_visit_selection.h"
#include "state/async_value.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::reports {

// One listed site visit: its title, dates, snapshot line and counts, and its buttons, which go below
// the text when the row is narrower than 820 and into a 620-wide area at its right otherwise.
class SiteVisitHistoryRow : public QWidget {
    Q_OBJECT
public:
    SiteVisitHistoryRow(const site_visit_selection::HistoryRow &row, const Project &project, QWidget *parent = nullptr);
    void setBusy(bool openingVisitReport, bool deleting);
    const site_visit_selection::HistoryRow &row() const { return m_row; }
    bool buttonsBelow() const;

Q_SIGNALS:
    void openRequested(site_visit_exports::VisitReportType type);
    void packRequested();
    void deleteRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    site_visit_selection::HistoryRow m_row;
    QBoxLayout *m_layout = nullptr;
    QWidget *m_buttons = nullptr;
    QList<std::pair<site_visit_exports::VisitReportType, QPointer<PellorinButton>>> m_pdfButtons;
    QPointer<PellorinButton> m_pack;
    QPointer<PellorinButton> m_delete;
};

// The site visit reports of the project, the latest visit first, each with its PDFs, its report pack
// and its deletion. The rows are worked out again when the records change; a failed or running
// re-read keeps the rows shown.
class SiteVisitHistory : public QWidget {
    Q_OBJECT
public:
    explicit SiteVisitHistory(Project project, QWidget *parent = nullptr);
    void setRecords(const state::AsyncValue<QList<ProjectActionItem>> &records);
    void setBusy(bool openingVisitReport, const QSet<QString> &deletingIds);
    QList<SiteVisitHistoryRow *> rows() const;

Q_SIGNALS:
    void openRequested(const pellorin::ProjectActionItem &visit, site_visit_exports::VisitReportType type);
    void packRequested(const pellorin::ProjectActionItem &visit);
    void deleteRequested(const pellorin::ProjectActionItem &visit);
    void retryRequested();

private:
    void rebuild();

    Project m_project;
    state::AsyncValue<QList<ProjectActionItem>> m_records;
    std::optional<QList<ProjectActionItem>> m_shownRecords;
    bool m_opening = false;
    QSet<QString> m_deleting;
    QVBoxLayout *m_column = nullptr;
    QList<QPointer<SiteVisitHistoryRow>> m_rows;
};

} // namespace pellorin::reports
