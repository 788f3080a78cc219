#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace pellorin {

// The project sidebar of a desktop screen: the logo, the app's sections, the project card and the
// project's pages, with the entries of the current route highlighted. It goes nowhere itself: its
// signals ask the screen to.
class PortalSidebar : public QWidget {
    Q_OBJECT

public:
    PortalSidebar(QString currentRoute, QString projectId, std::optional<QString> projectName, QWidget *parent);

    // Whether the "Portfolio Review & Actions" entry may be shown; none while the answer is loading.
    void setActionLogAccess(std::optional<bool> access);

    QStringList activeEntries() const; // labels of the highlighted entries
    QStringList entries() const;       // labels of every entry shown
    QString projectCardName() const;

    // An entry is active when its path (without the query) is the current route's.
    static bool isEntryActive(const QString &entryRoute, const QString &currentRoute);

Q_SIGNALS:
    void homeRequested();
    // The entry's route, to replace the current location with (no history entry).
    void entryChosen(const QString &route);

private:
    void rebuildEntries();

    QString m_currentRoute;
    QString m_projectId;
    std::optional<QString> m_projectName;
    std::optional<bool> m_actionLogAccess;
    QVBoxLayout *m_entries = nullptr;
    QList<QPair<QString, QWidget *>> m_entryWidgets;
};

} // namespace pellorin
