#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace pellorin {

namespace routing {
class Router;
}

// The locations visited on the desktop, for Back and Forward: a location reached by a step is not
// recorded again, and visiting somewhere new after stepping back drops what lay ahead.
class DesktopRouteHistory {
public:
    void record(const QString &location);
    // -1 back, +1 forward: the location to go to, or none when there is no step that way.
    std::optional<QString> step(int direction);
    bool canGoBack() const { return m_index >= 1; }
    bool canGoForward() const { return m_index >= 0 && m_index < m_entries.size() - 1; }
    const QStringList &entries() const { return m_entries; }
    int index() const { return int(m_index); }

private:
    QStringList m_entries;
    qsizetype m_index = -1;
    std::optional<QString> m_pending;
};

// One text on screen that find can jump to.
struct FindCandidate {
    QString text;
    QPointer<QWidget> widget;
};
// The shown texts below `root`, depth first in child order; hidden subtrees are skipped.
QList<FindCandidate> findCandidates(QWidget *root);
// The candidates whose text contains the query, ignoring case; none for a blank query.
QList<FindCandidate> findMatches(const QList<FindCandidate> &candidates, const QString &query);
// "Enter text to find.", or the number of matches with "match" or "matches".
QString findCountText(const QString &query, qsizetype matches);

// The app's end of the host's desktop menus and of the desktop shortcuts, around every routed page:
// Back and Forward through its own history of visited locations (the host is told after every move
// whether each is possible), settings, find on screen, help, about, the update check, refresh and the
// window actions, and the Edit commands: undo, redo, cut, copy and paste act on the focused field,
// and undo without one steps back the planner shown. Back, forward, settings and close are refused
// while an editor holds unsaved input.
// Shows an offline strip above the page while the machine has no network.
class DesktopCommandsScope : public QWidget {
    Q_OBJECT

public:
    static inline const QString refusal = QStringLiteral("Save or cancel your changes before leaving this screen.");
    static inline const QString offlineText =
        QStringLiteral("Offline · showing loaded data. Reconnect to refresh and save changes.");

    explicit DesktopCommandsScope(QWidget *child = nullptr, QWidget *parent = nullptr);
    ~DesktopCommandsScope() override;

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    // Follows this router's location from now on (a new router replaces the old one).
    void setRouter(routing::Router *router);

    // Runs a command by name, as the host's menus and the shortcuts do. Unknown names are ignored; a
    // window action the host refuses (other than "not implemented") fails the task.
    QCoro::Task<> runCommand(QString command);

    const DesktopRouteHistory &history() const { return m_history; }
    bool offline() const { return m_offline; }
    void setOffline(bool offline);

private:
    void recordRoute();
    bool refused();
    QCoro::Task<> step(int direction);
    QCoro::Task<> windowAction(QString action);
    void edit(const QString &command);
    QCoro::Task<> showAbout();
    void showFind();
    void showHelp();
    QWidget *dialogParent();
    void followConnectivity();

    QWidget *m_child = nullptr;
    QWidget *m_findRoot = nullptr;
    QLabel *m_banner = nullptr;
    QPointer<routing::Router> m_router;
    QMetaObject::Connection m_routerConnection;
    DesktopRouteHistory m_history;
    bool m_offline = false;
};

// The "Find on this screen" dialog over the candidates; choosing a match scrolls it into view.
void showFindOnScreenDialog(QWidget *parent, QList<FindCandidate> candidates);

} // namespace pellorin
