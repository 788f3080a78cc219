#pragma once

#include "channels/method_channel.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QAction;
class QMainWindow;
class QMenuBar;

namespace pellorin::host {

// The host's side of the desktop channel: the app reports whether Back and Forward are possible,
// asks for the version and for window actions; the menus send the app their commands by name.
class DesktopMenus : public QObject {
    Q_OBJECT

public:
    DesktopMenus(QMainWindow *window, channels::BinaryMessenger *messenger, QObject *parent = nullptr);

    // Serves the app's calls; a method the host does not know is answered "not implemented".
    QCoro::Task<QVariant> handle(channels::MethodCall call);

    // The menu bar as the window starts with it: an application menu (About, Preferences…), Edit
    // (with Find), View and Help, in the platform's usual order.
    static QMenuBar *standardMenuBar();
    // Retargets and adds the desktop items on `bar` (see the .cpp for the steps); runs once.
    void installDesktopMenus(QMenuBar *bar);

    bool canNavigateBack() const { return m_canBack; }
    bool canNavigateForward() const { return m_canForward; }
    QAction *backAction() const { return m_back; }
    QAction *forwardAction() const { return m_forward; }

    // Sends a command to the app without waiting for its reply.
    void sendCommand(const QString &command);

    // The property a command item carries its command in.
    static constexpr auto commandProperty = "desktopCommand";

private:
    QAction *commandAction(const QString &title, const QString &command, const QKeySequence &keys = {});
    void bindCommand(QAction *action, const QString &command);

    QPointer<QMainWindow> m_window;
    channels::BinaryMessenger *m_messenger;
    bool m_canBack = false;
    bool m_canForward = false;
    QPointer<QAction> m_back;
    QPointer<QAction> m_forward;
    bool m_installed = false;
};

} // namespace pellorin::host
