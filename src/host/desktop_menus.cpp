/*
 * Joins the window's menus to the app over the desktop channel, in both directions.
 * standardMenuBar() builds the plain bar, and installDesktopMenus() later finds most of its menus
 * by title, retargets some items and inserts others, so the titles in the two must agree. A
 * triggered command item goes through the connection made by bindCommand() to sendCommand(), which
 * sends the command's name to the app. The other way, handle() answers the app's calls;
 * navigationState is kept in two flags as well as in the Back and Forward items, since it can
 * arrive before those items exist.
 */
#include "host/desktop_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVariantMap>

namespace pellorin::host {

namespace {

// Matches the whole title, character for character, so a title with a mnemonic such as "&View" is
// not found as "View". Callers take null to mean there is no such menu: they skip their step or,
// for File, add the menu.
QAction *topLevel(QMenuBar *bar, const QString &title) {
    for (QAction *action : bar->actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

// Strict about types: a missing key, arguments that are no map, or a value such as the integer 1
// all count as false. Only a real bool holding true gives true.
bool flag(const QVariant &arguments, const char *key) {
    if (arguments.typeId() != QMetaType::QVariantMap) {
        return false;
    }
    const QVariant value = arguments.toMap().value(QString::fromLatin1(key));
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Keys the app answers itself (refresh, find, settings) are shown in the menus but taken by the app,
// so one key press never reaches two handlers.
void showKeys(QAction *action, const QKeySequence &keys, bool appHandlesThem) {
    action->setShortcut(keys);
    // Qt::WidgetShortcut limits the key to the time when a widget holding the action has the
    // focus, so the menu mainly displays it; Qt::WindowShortcut fires throughout the active
    // window.
    action->setShortcutContext(appHandlesThem ? Qt::WidgetShortcut : Qt::WindowShortcut);
}

} // namespace

DesktopMenus::DesktopMenus(QMainWindow *window, channels::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_window(window), m_messenger(messenger) { }

// The bar is returned without a parent, so the caller must take ownership, as
// QMainWindow::setMenuBar does. Quit and Full Screen look up bar->window() when triggered, because
// the bar is in no window yet while they are made.
QMenuBar *DesktopMenus::standardMenuBar() {
    auto *bar = new QMenuBar;
    QMenu *application = bar->addMenu(QStringLiteral("Pellorin"));
    application->addAction(QStringLiteral("About Pellorin"));
    QAction *preferences = application->addAction(QStringLiteral("Preferences…"));
    showKeys(preferences, QKeySequence(Qt::CTRL | Qt::Key_Comma), true);
    application->addSeparator();
    QAction *quit = application->addAction(QStringLiteral("Quit Pellorin"));
    quit->setShortcut(QKeySequence::Quit);
    QObject::connect(quit, &QAction::triggered, bar, [bar] {
        if (QWidget *window = bar->window()) {
            window->close();
        }
    });
    QMenu *edit = bar->addMenu(QStringLiteral("Edit"));
    QMenu *find = edit->addMenu(QStringLiteral("Find"));
    find->addAction(QStringLiteral("Find…"));
    QMenu *view = bar->addMenu(QStringLiteral("View"));
    QAction *fullScreen = view->addAction(QStringLiteral("Full Screen"));
    fullScreen->setShortcut(QKeySequence::FullScreen);
    QObject::connect(fullScreen, &QAction::triggered, bar, [bar] {
        if (QWidget *window = bar->window()) {
            // XOR flips the full-screen bit alone: a maximized window becomes maximized plus full
            // screen, and the next trigger leaves it maximized again.
            window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
        }
    });
    bar->addMenu(QStringLiteral("Help"));
    return bar;
}

QCoro::Task<QVariant> DesktopMenus::handle(channels::MethodCall call) {
    const QString &method = call.method;
    if (method == QLatin1String("navigationState")) {
        m_canBack = flag(call.arguments, "back");
        m_canForward = flag(call.arguments, "forward");
        if (m_back) {
            m_back->setEnabled(m_canBack);
        }
        if (m_forward) {
            m_forward->setEnabled(m_canForward);
        }
        co_return QVariant();
    }
    // Answered ahead of the window check, since it needs only the application object. A build
    // property that was never set is an invalid QVariant and is sent as an empty string.
    if (method == QLatin1String("appInfo")) {
        const QVariant version = QCoreApplication::applicationVersion();
        const QVariant build = QCoreApplication::instance()->property("pellorinBuild");
        QVariantMap info;
        info.insert(QStringLiteral("version"), version.typeId() == QMetaType::QString ? version.toString() : QString());
        info.insert(QStringLiteral("build"), build.typeId() == QMetaType::QString ? build.toString() : QString());
        co_return info;
    }
    // The methods below act on the window. m_window turns null by itself once the window is
    // destroyed, and such a call is then refused as not implemented.
    if (!m_window) {
        throw channels::MethodNotImplemented(method);
    }
    if (method == QLatin1String("minimize")) {
        m_window->showMinimized();
    } else if (method == QLatin1String("maximize")) {
        m_window->setWindowState(m_window->windowState() ^ Qt::WindowMaximized);
    } else if (method == QLatin1String("fullscreen")) {
        m_window->setWindowState(m_window->windowState() ^ Qt::WindowFullScreen);
    } else if (method == QLatin1String("close")) {
        m_window->close(); // the only window: this ends the program
    } else {
        throw channels::MethodNotImplemented(method); // setNotificationBadge among them: no badge here
    }
    co_return QVariant();
}

void DesktopMenus::sendCommand(const QString &command) {
    if (!m_messenger) {
        return;
    }
    channels::MethodChannel desktop(QStringLiteral("com.quillmoor/desktop"), m_messenger);
    // The app's reply is not waited for.
    m_messenger->send(desktop.name(), channels::StandardMethodCodec::encodeMethodCall({command, QVariant()}),
                      [](const QByteArray &) {});
}

void DesktopMenus::bindCommand(QAction *action, const QString &command) {
    action->setProperty(commandProperty, command);
    // Drops earlier connections from this item to this object, so an item that is bound twice
    // sends only its latest command. Connections to other receivers stay.
    disconnect(action, &QAction::triggered, this, nullptr);
    connect(action, &QAction::triggered, this, [this, command] { sendCommand(command); });
}

QAction *DesktopMenus::commandAction(const QString &title, const QString &command, const QKeySequence &keys) {
    auto *action = new QAction(title, this);
    bindCommand(action, command);
    if (!keys.isEmpty()) {
        // Commands whose keys the app takes itself. For example, "refresh" with Ctrl+R gets the
        // widget context, while "back" with Ctrl+[ is not in the list and fires from the menu.
        static const QStringList appKeys{"refresh", "find", "undo", "redo", "cut", "copy", "paste"};
        const bool appHandles = appKeys.contains(command);
        showKeys(action, keys, appHandles);
    }
    return action;
}

void DesktopMenus::installDesktopMenus(QMenuBar *bar) {
    // The flag is needed because the steps for View, Edit and Help insert without looking for
    // items already there, so a second run would add them twice.
    if (!bar || m_installed) {
        return;
    }
    m_installed = true;
    // 1. The application menu's About and Preferences (or Settings) items.
    const QList<QAction *> top = bar->actions();
    if (!top.isEmpty() && top.first()->menu()) {
        const QList<QAction *> items = top.first()->menu()->actions();
        for (QAction *item : items) {
            if (item->text().startsWith(QLatin1String("About "))) {
                bindCommand(item, QStringLiteral("about"));
                break;
            }
        }
        for (QAction *item : items) {
            if (item->text().startsWith(QLatin1String("Preferences")) ||
                item->text().startsWith(QLatin1String("Settings"))) {
                // Only the text and the command change; the shortcut that standardMenuBar() put on
                // the item stays.
                item->setText(QStringLiteral("Settings…"));
                bindCommand(item, QStringLiteral("settings"));
                break;
            }
        }
    }
    // 2. A File menu with Close Window when the bar has none, right after the application menu.
    if (!topLevel(bar, QStringLiteral("File"))) {
        auto *file = new QMenu(QStringLiteral("File"), bar);
        QAction *closeWindow = file->addAction(QStringLiteral("Close Window"));
        closeWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        connect(closeWindow, &QAction::triggered, this, [this] {
            if (m_window) {
                m_window->close();
            }
        });
        const QList<QAction *> now = bar->actions();
        // On the standard bar the list is Pellorin, Edit, View, Help, so at(1) is Edit and File
        // lands before it. With fewer than two menus the null makes insertMenu() append.
        bar->insertMenu(now.size() > 1 ? now.at(1) : nullptr, file);
    }
    // 3. Back, Forward, Refresh and Find at the top of View.
    if (QAction *view = topLevel(bar, QStringLiteral("View")); view && view->menu()) {
        QMenu *menu = view->menu();
        // A null first item makes insertActions() append, so an empty View menu is filled as well.
        QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().constFirst();
        m_back =
            commandAction(QStringLiteral("Back"), QStringLiteral("back"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
        m_forward = commandAction(QStringLiteral("Forward"), QStringLiteral("forward"),
                                  QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
        QAction *refresh =
            commandAction(QStringLiteral("Refresh"), QStringLiteral("refresh"), QKeySequence(Qt::CTRL | Qt::Key_R));
        QAction *find = commandAction(QStringLiteral("Find on This Screen…"), QStringLiteral("find"),
                                      QKeySequence(Qt::CTRL | Qt::Key_F));
        auto *separator = new QAction(this);
        separator->setSeparator(true);
        m_back->setEnabled(m_canBack);
        m_forward->setEnabled(m_canForward);
        // The standard View menu then reads Back, Forward, Refresh, Find on This Screen…, a
        // separator, Full Screen.
        menu->insertActions(first, {m_back, m_forward, refresh, find, separator});
    }
    // 4. Edit starts with Undo, Redo, Cut, Copy and Paste, which the app applies to the focused field
    // (undo without one steps back the planner), and its Find becomes Find on This Screen….
    if (QAction *edit = topLevel(bar, QStringLiteral("Edit")); edit && edit->menu()) {
        QMenu *menu = edit->menu();
        QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().constFirst();
        auto *separator = new QAction(this);
        separator->setSeparator(true);
        menu->insertActions(
            first, {commandAction(QStringLiteral("Undo"), QStringLiteral("undo"), QKeySequence::Undo),
                    commandAction(QStringLiteral("Redo"), QStringLiteral("redo"), QKeySequence::Redo),
                    commandAction(QStringLiteral("Cut"), QStringLiteral("cut"), QKeySequence::Cut),
                    commandAction(QStringLiteral("Copy"), QStringLiteral("copy"), QKeySequence::Copy),
                    commandAction(QStringLiteral("Paste"), QStringLiteral("paste"), QKeySequence::Paste), separator});
    }
    if (QAction *edit = topLevel(bar, QStringLiteral("Edit")); edit && edit->menu()) {
        for (QAction *item : edit->menu()->actions()) {
            if (item->text() == QLatin1String("Find")) {
                // A submenu's item belongs to the submenu, so a plain item takes its place.
                QAction *find = commandAction(QStringLiteral("Find on This Screen…"), QStringLiteral("find"),
                                              QKeySequence(Qt::CTRL | Qt::Key_F));
                // Inserted before the old item is removed, because that item marks the position.
                // On the standard bar Edit ends up as Undo, Redo, Cut, Copy, Paste, a separator
                // and this item.
                edit->menu()->insertAction(item, find);
                edit->menu()->removeAction(item);
                break;
            }
        }
    }
    // 5. Help and the update check at the end of Help.
    if (QAction *help = topLevel(bar, QStringLiteral("Help")); help && help->menu()) {
        help->menu()->addAction(commandAction(QStringLiteral("Pellorin Help"), QStringLiteral("help")));
        help->menu()->addAction(commandAction(QStringLiteral("Check for Updates…"), QStringLiteral("updates")));
    }
}

} // namespace pellorin::host
