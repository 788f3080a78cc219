#pragma once

#include <QCoroTask>
#include <QWidget>

namespace pellorin::report_log {

// Around every routed page, inside the project data scope: on every background refresh starts one
// upload run of the report export log's pending entries for the active workspace, over the app's
// backend, without waiting for it. Shows its child unchanged.
class ReportExportSyncScope : public QWidget {
    Q_OBJECT

public:
    explicit ReportExportSyncScope(QWidget *child = nullptr, QWidget *parent = nullptr);
    ~ReportExportSyncScope() override;

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

private:
    QCoro::Task<> refresh();

    QWidget *m_child = nullptr;
};

} // namespace pellorin::report_log
