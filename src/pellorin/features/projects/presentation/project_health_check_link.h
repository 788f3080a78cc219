#pragma once

#include <QString>
#include <QWidget>

namespace pellorin::projects {

// The card from a project's workspace to its health check: a click goes to the project's health check
// page, showing the pre-start stage first while the project's status fixes none.
class ProjectHealthCheckLink : public QWidget {
    Q_OBJECT

public:
    explicit ProjectHealthCheckLink(QString projectId, QWidget *parent = nullptr);

    // Where the card leads for a project.
    static QString locationFor(const QString &projectId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_projectId;
};

} // namespace pellorin::projects
