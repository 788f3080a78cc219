#pragma once

#include <QCoroTask>
#include <QWidget>

#include <memory>

namespace pellorin {

// Around every routed page, inside the project data scope: gives the report export log the app's
// backend while it stands, and on every background refresh starts one upload run of the log's
// pending entries for the active workspace, without waiting for it. Shows its child unchanged.
class ReportExportSyncScope : public QWidget {
    Q_OBJECT

public:
    explicit ReportExportSyncScope(QWidget *child = nullptr, QWidget *parent = nullptr);
    ~ReportExportSyncScope() override;

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

protected:
    bool event(QEvent *event) override;

private:
    // Attaches the container's remote once the scope stands in the app.
    void attachRemote();
    QCoro::Task<> refresh();

    QWidget *m_child = nullptr;
    std::shared_ptr<void> m_attachment;
};

} // namespace pellorin
