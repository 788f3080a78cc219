/*
 * Wraps the app's page in a widget that carries out desktop commands. Shortcuts and calls from the
 * host both end in runCommand, which picks the action by the command's name. The router's location
 * changes feed a route history that back and forward walk through, and the host is told after each
 * change which of the two are possible. Searching reads the labels under the page and scrolls to
 * the chosen one. Commands that would leave the page stop while BackgroundSync has drafts, and a
 * banner above the page shows while the network is disconnected.
 */
#include "app/desktop_commands_scope.h"
#include <QCoreApplication>
#include "async/detach.h"
#include "core/errors/app_logging.h"
#include "core/errors/app_error.h"
#include "shared/input/training_lessons.h"

#include "app/desktop_update_dialog.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "channels/standard_codec.h"
#include "core/platform/app_settings.h"
#include "core/platform/host_channels.h"
#include "core/theme/pellorin_theme.h"
#include "pellorin_build_config.h"
#include "routing/router.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/transient_message.h"
#include "shared/sync/background_sync.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QMetaMethod>
#include <QNetworkInformation>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {

// The label has no parent yet; the layout it is added to gives it one. Without a role it keeps the
// default text style.
QLabel *dialogText(const QString &text, const char *role = nullptr) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    if (role) {
        setStyleRole(label, "textRole", QString::fromLatin1(role));
    }
    return label;
}

// Scrolls every scroll area around `target` so that it shows 35 % down from the top, over 250 ms.
void revealInScrollAreas(QWidget *target) {
    // The walk goes on past the first scroll area, so that nested areas each move.
    for (QWidget *w = target->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        // mapTo below needs an ancestor of the target, so an area that does not hold the target in
        // its scrolled content is passed over.
        if (!area || !area->widget() || !area->widget()->isAncestorOf(target)) {
            continue;
        }
        const int top = target->mapTo(area->widget(), QPoint(0, 0)).y();
        QScrollBar *bar = area->verticalScrollBar();
        // For example, a target 1000 down in a viewport 400 high gives 1000 - 140 = 860; if the
        // bar ends at 700, it stops at 700.
        const int wanted = std::clamp(top - int(area->viewport()->height() * 0.35), bar->minimum(), bar->maximum());
        // No start value is set, so the animation runs from the bar's current position. It is the
        // bar's child and goes with it if the page closes midway.
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(250);
        animation->setEndValue(wanted);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// Takes the map by value, because recordRoute detaches this coroutine and its own map may be gone
// while the call is pending. Each failure ends here as a debug line, so navigation goes on without
// a host.
QCoro::Task<> tellNavigationState(QVariantMap state) {
    try {
        co_await invokeHostMethod(QString::fromLatin1(desktopChannelName), QStringLiteral("navigationState"), state);
    } catch (...) {
        // Never shown: a host without menus has nothing to update.
        qCDebug(lcApp) << "The host did not take the navigation state:" << failureMessage(std::current_exception());
    }
}

// The text editor an edit command acts on: the focused field itself (line edits and text editors
// answer undo, redo, cut, copy and paste) or the line edit inside a focused spin box or combo box.
QWidget *editTarget(QWidget *focused) {
    if (!focused) {
        return nullptr;
    }
    // Asking for both slots by name finds line edits and text editors without listing their
    // classes.
    if (focused->metaObject()->indexOfSlot("undo()") >= 0 && focused->metaObject()->indexOfSlot("paste()") >= 0) {
        return focused;
    }
    // lineEdit() is null for a combo box that is not editable, so such a box counts as no editor.
    if (auto *combo = qobject_cast<QComboBox *>(focused)) {
        return combo->lineEdit();
    }
    // A spin box keeps its line edit as a direct child; a deeper search would pick up fields
    // somewhere inside a focused container.
    return focused->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

// The keys of a standard action that this scope answers: the platform's own bindings and any
// extra keys, without those the host's menus take themselves.
QList<QKeySequence> scopeKeys(QKeySequence::StandardKey standard, QList<QKeySequence> extra,
                              const QList<QKeySequence> &hostKeys) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    for (const QKeySequence &key : extra) {
        // The same key twice would make two shortcuts for one sequence, which Qt treats as
        // ambiguous instead of activating either. On Windows Alt+Left is already a Back key, so
        // the extra one is not added again.
        if (!keys.contains(key)) {
            keys.append(key);
        }
    }
    keys.removeIf([&](const QKeySequence &key) { return key.isEmpty() || hostKeys.contains(key); });
    return keys;
}

} // namespace

// step moves the index before the router navigates, so the location it led to is already the
// current entry when it arrives here, and the list stays as it was. Another location cuts off the
// entries ahead: with a, b, c and the index on b, a visit to d leaves a, b, d and nothing to go
// forward to.
void DesktopRouteHistory::record(const QString &location) {
    if (m_pending == location) {
        m_pending.reset();
        return;
    }
    m_pending.reset();
    if (m_index >= 0 && m_entries.at(m_index) == location) {
        return;
    }
    m_entries.resize(m_index + 1);
    m_entries.append(location);
    m_index = m_entries.size() - 1;
}

// Moves the index at once and keeps the target in m_pending for record to recognise. At either end
// of the list it returns nothing and changes nothing.
std::optional<QString> DesktopRouteHistory::step(int direction) {
    if ((direction < 0 && !canGoBack()) || (direction > 0 && !canGoForward())) {
        return std::nullopt;
    }
    m_index += direction;
    m_pending = m_entries.at(m_index);
    return m_pending;
}

// Gathers the labels depth first, in child order. A null root gives an empty list.
QList<FindCandidate> findCandidates(QWidget *root) {
    QList<FindCandidate> found;
    if (!root) {
        return found;
    }
    const std::function<void(QWidget *)> walk = [&](QWidget *widget) {
        if (widget->isHidden()) {
            return; // not on screen, nor anything below it (pages under the current one included)
        }
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // Rich text is reduced to its plain words, so that a search does not match tag names.
            // A label set to plain text is taken as it is, even if it looks like HTML.
            const QString text = label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())
                                     ? label->text()
                                     : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
            if (!text.trimmed().isEmpty()) {
                found.append(FindCandidate{text, label});
            }
        }
        for (QObject *child : widget->children()) {
            // Windows parented to a page, such as its dialogs, are not part of the screen being
            // searched.
            if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow()) {
                walk(w);
            }
        }
    };
    walk(root);
    return found;
}

// A blank query matches nothing, where contains() would accept each text for an empty string.
// Otherwise the query keeps its spaces: "cost " finds "Cost plan" but not "Costs".
QList<FindCandidate> findMatches(const QList<FindCandidate> &candidates, const QString &query) {
    QList<FindCandidate> matches;
    if (query.trimmed().isEmpty()) {
        return matches;
    }
    const QString needle = query.toLower();
    for (const FindCandidate &candidate : candidates) {
        if (candidate.text.contains(needle, Qt::CaseInsensitive)) {
            matches.append(candidate);
        }
    }
    return matches;
}

// One match reads "1 match"; other counts take the plural, as in "0 matches".
QString findCountText(const QString &query, qsizetype matches) {
    if (query.trimmed().isEmpty()) {
        return QStringLiteral("Enter text to find.");
    }
    return QStringLiteral("%1 %2").arg(matches).arg(matches == 1 ? QStringLiteral("match") : QStringLiteral("matches"));
}

void showFindOnScreenDialog(QWidget *parent, QList<FindCandidate> candidates) {
    auto *dialog = new DialogFrame(parent, QStringLiteral("Find on this screen"), 500);
    dialog->setObjectName(QStringLiteral("findOnScreenDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(materialSymbol(u"search"));
    icon->setProperty("symbol", true);
    heading->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(dialogText(QStringLiteral("Find on this screen"), "title"));
    titles->addWidget(dialogText(QStringLiteral("Search the current page and jump to a result."), "muted"));
    heading->addLayout(titles, 1);
    dialog->content()->addLayout(heading);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("findQuery"));
    field->setPlaceholderText(QStringLiteral("Search text on this screen"));
    dialog->content()->addWidget(field);
    auto *count = dialogText(findCountText(QString(), 0), "muted");
    count->setObjectName(QStringLiteral("findCount"));
    dialog->content()->addWidget(count);
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("findMatches"));
    dialog->content()->addWidget(list);
    auto *empty = dialogText(QStringLiteral("Matching headings and text will appear here."), "note");
    empty->setObjectName(QStringLiteral("findEmpty"));
    dialog->content()->addWidget(empty);
    dialog->addRejectButton(QStringLiteral("Close"));

    // Shared by pointer because both lambdas below copy what they capture: the activation handler
    // must see the matches of the latest query, not the empty list made here.
    auto matches = std::make_shared<QList<FindCandidate>>();
    const auto update = [=](const QString &query) {
        *matches = findMatches(candidates, query);
        count->setText(findCountText(query, matches->size()));
        list->clear();
        // Rows follow the order of matches, so a row number is also the index used when an item is
        // activated. Sorting the list widget would break that link.
        for (const FindCandidate &match : *matches) {
            auto *item = new QListWidgetItem(materialIcon(u"arrow_forward", PellorinTheme::of(list).mutedText),
                                             match.text.simplified());
            list->addItem(item);
        }
        list->setVisible(!matches->isEmpty());
        empty->setVisible(matches->isEmpty());
        empty->setText(query.trimmed().isEmpty() ? QStringLiteral("Matching headings and text will appear here.")
                                                 : QStringLiteral("No results on this page. Try another word."));
        // At most 35 % of the window's height, between 80 and 300.
        const int windowHeight = parent && parent->window() ? parent->window()->height() : 640;
        // A window 200 high gives 70, raised to 80; one 1000 high gives 350, cut to 300.
        list->setFixedHeight(std::clamp(int(windowHeight * 0.35), 80, 300));
        dialog->fitToContent();
    };
    QObject::connect(field, &QLineEdit::textChanged, dialog, update);
    QObject::connect(list, &QListWidget::itemActivated, dialog, [dialog, list, matches](QListWidgetItem *item) {
        // The row is looked up before accept, because closing the dialog also leads to its
        // deletion, list included.
        const QPointer<QWidget> target = matches->value(list->row(item)).widget;
        dialog->accept();
        if (target) {
            revealInScrollAreas(target);
        }
    });
    // A single click is passed on as an activation, so mouse and keyboard reach the same handler.
    QObject::connect(list, &QListWidget::itemClicked, list, &QListWidget::itemActivated);
    // A first run with an empty query hides the list, shows the hint and sizes the dialog before
    // it opens.
    update(QString());
    dialog->open();
    field->setFocus();
}

DesktopCommandsScope::DesktopCommandsScope(QWidget *child, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::none);
    m_banner = new QLabel(offlineText);
    m_banner->setObjectName(QStringLiteral("offlineBanner"));
    m_banner->setWordWrap(true);
    m_banner->setContentsMargins(space::groups, space::tight, space::groups, space::tight);
    setStyleRole(m_banner, "textRole", QStringLiteral("note"));
    m_banner->hide();
    layout->addWidget(m_banner);
    // The banner stays outside this widget, so a search of the page does not list its text.
    m_findRoot = new QWidget;
    m_findRoot->setObjectName(QStringLiteral("findRoot"));
    auto *rootLayout = new QVBoxLayout(m_findRoot);
    rootLayout->setContentsMargins(insets::flush);
    layout->addWidget(m_findRoot, 1);
    // m_findRoot must have its layout by now, as setChild adds the page to it.
    setChild(child);

    // On macOS Qt reads CTRL as the Command key and META as the Control key; both are listed so
    // that either modifier works.
    const QList<std::pair<QKeySequence, QString>> shortcuts = {
        {QKeySequence(Qt::CTRL | Qt::Key_F), QStringLiteral("find")},
        {QKeySequence(Qt::META | Qt::Key_F), QStringLiteral("find")},
        {QKeySequence(Qt::CTRL | Qt::Key_Comma), QStringLiteral("settings")},
        {QKeySequence(Qt::META | Qt::Key_Comma), QStringLiteral("settings")},
        {QKeySequence(Qt::Key_F1), QStringLiteral("help")},
    };
    // These answer while the focus is inside this scope, so a dialog in a window of its own does
    // not trigger them.
    for (const auto &[keys, command] : shortcuts) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, command = command] { async::detach(runCommand(command), this, lcApp); });
    }
    // Back, forward, undo and redo answer anywhere in the window, also while no field has focus (a
    // focused text field takes its own undo and redo first). The host's menus take Ctrl+[ and Ctrl+].
    const QList<QKeySequence> hostKeys{QKeySequence(Qt::CTRL | Qt::Key_BracketLeft),
                                       QKeySequence(Qt::CTRL | Qt::Key_BracketRight)};
    const QList<std::pair<QList<QKeySequence>, QString>> windowShortcuts = {
        {scopeKeys(QKeySequence::Back, {QKeySequence(Qt::ALT | Qt::Key_Left)}, hostKeys), QStringLiteral("back")},
        {scopeKeys(QKeySequence::Forward, {QKeySequence(Qt::ALT | Qt::Key_Right)}, hostKeys),
         QStringLiteral("forward")},
        {scopeKeys(QKeySequence::Undo, {}, hostKeys), QStringLiteral("undo")},
        {scopeKeys(QKeySequence::Redo, {}, hostKeys), QStringLiteral("redo")},
    };
    for (const auto &[keys, command] : windowShortcuts) {
        for (const QKeySequence &key : keys) {
            auto *shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this,
                    [this, command = command] { async::detach(runCommand(command), this, lcApp); });
        }
    }

    // A guarded pointer, since the handler may be called when the scope is gone; it then answers
    // as if the method did not exist.
    QPointer<DesktopCommandsScope> guard(this);
    addHostCallHandler(
        QString::fromLatin1(desktopChannelName), this, [guard](channels::MethodCall call) -> QCoro::Task<QVariant> {
            static const QStringList commands = {"back",  "forward", "refresh", "settings", "find",     "help",
                                                 "about", "updates", "close",   "minimize", "maximize", "fullscreen",
                                                 "undo",  "redo",    "cut",     "copy",     "paste"};
            // The list must agree with the branches of runCommand: a name listed here without a
            // branch there would be answered as done although nothing happened.
            if (!guard || !commands.contains(call.method)) {
                throw channels::MethodNotImplemented(call.method);
            }
            co_await guard->runCommand(call.method);
            co_return QVariant();
        });
    // Comes last because it may call setOffline at once, which needs the banner.
    followConnectivity();
}

DesktopCommandsScope::~DesktopCommandsScope() {
    removeHostCallHandler(QString::fromLatin1(desktopChannelName), this);
    // ~QObject would cut this connection only after m_history and the other members that
    // recordRoute uses are gone.
    disconnect(m_routerConnection);
}

// Takes over the child: the layout reparents the new one and the old one is deleted. deleteLater
// lets a page be replaced from within one of its own signal handlers. Passing the same child again
// must do nothing, or it would be deleted while still in use; null leaves the scope empty.
void DesktopCommandsScope::setChild(QWidget *child) {
    if (m_child == child) {
        return;
    }
    if (m_child) {
        m_findRoot->layout()->removeWidget(m_child);
        m_child->deleteLater();
    }
    m_child = child;
    if (child) {
        m_findRoot->layout()->addWidget(child);
    }
}

// Follows another router, or none. The same router is ignored, which avoids a needless second
// record and report. Entries from the former router stay in the history.
void DesktopCommandsScope::setRouter(routing::Router *router) {
    if (m_router == router) {
        return;
    }
    disconnect(m_routerConnection);
    m_router = router;
    if (router) {
        m_routerConnection = connect(router, &routing::Router::locationChanged, this, [this] { recordRoute(); });
        // locationChanged reports later moves only, so the location already shown is recorded
        // here.
        recordRoute();
    }
}

void DesktopCommandsScope::recordRoute() {
    if (!m_router) {
        return;
    }
    m_history.record(m_router->currentLocation());
    // The host is told even when the history gained no entry, because a step back or forward
    // changes what is possible by moving the index alone.
    QVariantMap state;
    state.insert(QStringLiteral("back"), m_history.canGoBack());
    state.insert(QStringLiteral("forward"), m_history.canGoForward());
    async::detach(tellNavigationState(state), this, lcApp);
}

// Asks and tells in one: while there are drafts it shows the message and returns true, and the
// caller must then stop. A second call for the same command would show the message again.
bool DesktopCommandsScope::refused() {
    if (!BackgroundSync::hasDrafts()) {
        return false;
    }
    showTransientMessage(dialogParent(), refusal);
    return true;
}

QWidget *DesktopCommandsScope::dialogParent() {
    QWidget *page = m_child ? m_child : this;
    return page;
}

// The command is taken by value because the coroutine can be detached and outlive the caller's
// string. A name that fits no branch does nothing and reports no error. Settings, back, forward
// and close ask refused first; refresh and the window size commands do not.
QCoro::Task<> DesktopCommandsScope::runCommand(QString command) {
    if (command == QLatin1String("back") || command == QLatin1String("forward")) {
        const int delta = command == QLatin1String("back") ? -1 : 1;
        co_await step(delta);
    } else if (command == QLatin1String("refresh")) {
        requestAppDataRefresh(this);
    } else if (command == QLatin1String("settings")) {
        if (!refused() && m_router) {
            m_router->go(QStringLiteral("/settings"));
        }
    } else if (command == QLatin1String("find")) {
        showFind();
    } else if (command == QLatin1String("help")) {
        showHelp();
    } else if (command == QLatin1String("about")) {
        co_await showAbout();
    } else if (command == QLatin1String("updates")) {
        showDesktopUpdateDialog(dialogParent());
    } else if (command == QLatin1String("close")) {
        if (!refused()) {
            co_await windowAction(command);
        }
    } else if (command == QLatin1String("minimize") || command == QLatin1String("maximize") ||
               command == QLatin1String("fullscreen")) {
        co_await windowAction(command);
    } else if (command == QLatin1String("undo") || command == QLatin1String("redo") ||
               command == QLatin1String("cut") || command == QLatin1String("copy") ||
               command == QLatin1String("paste")) {
        edit(command);
    }
}

void DesktopCommandsScope::edit(const QString &command) {
    // The focused field of this window first; without one, undo steps back the planner shown.
    QWidget *focused = QApplication::focusWidget();
    // Focus in another window, such as a dialog, counts as no focus: undo then goes to the
    // planner, and the other edit commands do nothing.
    if (focused && focused->window() != window()) {
        focused = nullptr;
    }
    if (QWidget *target = editTarget(focused)) {
        // The command doubles as the slot's name, so "paste" calls paste(); a command spelled
        // differently from its slot would not reach it.
        QMetaObject::invokeMethod(target, command.toLatin1().constData());
        return;
    }
    if (command != QLatin1String("undo")) {
        return;
    }
    for (planner::ProgrammePlannerPage *planner : m_findRoot->findChildren<planner::ProgrammePlannerPage *>()) {
        // Several planner pages may be in the tree at once, so the first visible one is taken.
        if (planner->isVisible()) {
            planner->undo();
            return;
        }
    }
}

// Both checks come before m_history.step, which moves the index at once; a refusal after it would
// leave the index on a page that is not shown.
QCoro::Task<> DesktopCommandsScope::step(int direction) {
    if (refused() || !m_router) {
        co_return;
    }
    const std::optional<QString> location = m_history.step(direction);
    if (!location) {
        co_return;
    }
    // Back pops when the router can. Otherwise, and for forward, the recorded location is put in
    // place. Should the pop land on another location than the recorded one, record enters it as a
    // new visit.
    if (direction < 0 && m_router->canPop()) {
        m_router->pop();
    } else {
        m_router->replace(*location);
    }
}

// Only a host that lacks the method is passed over quietly; other failures go up through
// runCommand to whoever awaits it.
QCoro::Task<> DesktopCommandsScope::windowAction(QString action) {
    try {
        co_await invokeHostMethod(QString::fromLatin1(desktopChannelName), action);
    } catch (const channels::MethodNotImplemented &error) {
        // A host without window actions: nothing to do.
        qCDebug(lcApp) << "The host has no window actions:" << failureMessage(error);
    }
}

// The labels are gathered once, before the dialog exists, so labels added to the page while it is
// open are not searched.
void DesktopCommandsScope::showFind() { showFindOnScreenDialog(dialogParent(), findCandidates(m_findRoot)); }

void DesktopCommandsScope::showHelp() {
    auto *dialog = new DialogFrame(dialogParent(), QStringLiteral("Pellorin Help"), 430);
    dialog->setObjectName(QStringLiteral("helpDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(
        dialogText(QStringLiteral("Use the ? button on each screen for its guided training lesson.")));
    // Lessons are looked up by the path alone: "/projects/7?tab=cost" becomes "/projects/7".
    // Without a router the path is empty.
    const QString path = m_router ? QUrl(m_router->currentLocation()).path() : QString();
    for (const TrainingLesson &lesson : trainingLessonsForRoute(path)) {
        auto *row = textButton(lesson.title, QStringLiteral("open_in_new"));
        const QUrl address = lesson.websiteUri();
        connect(row, &QPushButton::clicked, dialog,
                [address] { async::detach(openExternalUrl(address.toString()), QCoreApplication::instance(), lcApp); });
        dialog->content()->addWidget(row);
    }
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    dialog->content()->addWidget(divider);
    dialog->content()->addWidget(dialogText(QStringLiteral("Refresh: ⌘R / Ctrl+R or F5\nFind on this screen: ⌘F / "
                                                           "Ctrl+F\nBack / Forward: Alt+Left / Alt+Right\nSettings: ⌘, "
                                                           "/ Ctrl+,"),
                                            "muted"));
    dialog->addRejectButton(QStringLiteral("Close"));
    dialog->open();
}

QCoro::Task<> DesktopCommandsScope::showAbout() {
    QPointer<DesktopCommandsScope> guard(this);
    QVariantMap info;
    // A host that does not know appInfo leaves the map empty and the dialog still opens; another
    // kind of failure ends the command before a dialog is made.
    try {
        const QVariant answer =
            co_await invokeHostMethod(QString::fromLatin1(desktopChannelName), QStringLiteral("appInfo"));
        info = answer.toMap();
    } catch (const channels::MethodNotImplemented &error) {
        // No host: the dialog says so by its plain line.
        qCDebug(lcApp) << "The host gave no app information:" << failureMessage(error);
    }
    // The scope may have been destroyed during the wait, so the guard is checked before a member
    // is touched.
    if (!guard) {
        co_return;
    }
    auto *dialog = new DialogFrame(dialogParent(), QStringLiteral("About Pellorin"), 430);
    dialog->setObjectName(QStringLiteral("aboutDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString version = info.value(QStringLiteral("version")).toString();
    const QString build = info.value(QStringLiteral("build")).toString();
    // A version of 2.1 without a build reads "Version 2.1 · Build —"; without a version the line
    // is "Pellorin desktop".
    auto *headline = dialogText(
        info.contains(QStringLiteral("version"))
            ? QStringLiteral("Version %1 · Build %2").arg(version, build.isEmpty() ? QStringLiteral("—") : build)
            : QStringLiteral("Pellorin desktop"),
        "section");
    headline->setObjectName(QStringLiteral("aboutVersion"));
    dialog->content()->addWidget(headline);
    dialog->content()->addWidget(
        dialogText(QStringLiteral("Pellorin · Project and commercial control.\nUse Help → Check "
                                  "for updates to view available releases.")));
    if (m_offline) {
        dialog->content()->addWidget(dialogText(QStringLiteral("You are currently offline."), "note"));
    }
    auto *downloads = dialog->addButton(PellorinButton::Kind::outlined, QStringLiteral("Open downloads"));
    connect(downloads, &QPushButton::clicked, dialog, [] {
        // The leading slash makes resolved() replace the site's whole path: a base path of /app
        // gives /download/, not /app/download/.
        const QString site = QString::fromUtf8(PELLORIN_BUILD_WEBSITE_URL);
        async::detach(openExternalUrl(QUrl(site).resolved(QUrl(QStringLiteral("/download/"))).toString()),
                      QCoreApplication::instance(), lcApp);
    });
    dialog->addRejectButton(QStringLiteral("Close"));
    dialog->open();
}

void DesktopCommandsScope::setOffline(bool offline) {
    m_offline = offline;
    m_banner->setVisible(offline);
}

// instance() is null until a backend has been loaded, so it is asked for again after loading.
void DesktopCommandsScope::followConnectivity() {
    // Where the platform reports reachability; without a backend for it the app counts as online.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return;
    }
    QNetworkInformation *information = QNetworkInformation::instance();
    // Serves both the first reading and later changes. Disconnected alone counts as offline:
    // Unknown, Local and Site leave the banner hidden.
    const auto apply = [this](QNetworkInformation::Reachability reachability) {
        setOffline(reachability == QNetworkInformation::Reachability::Disconnected);
    };
    apply(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this, apply);
}

} // namespace pellorin
