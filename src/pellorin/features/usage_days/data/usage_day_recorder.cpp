/*
 * Sends a usage day report to the backend when a press, a change of application state or a rebuild
 * leads to one. The three paths meet in record(), which gathers the current situation and lets the
 * throttle decide, by answering a workspace id or nothing. A report runs detached and its failure
 * is merely logged, so callers learn that it was started, not that it arrived.
 */
#include "features/usage_days/data/usage_day_recorder.h"
#include "features/usage_days/data/usage_days_logging.h"
#include "async/detach.h"

#include "async/timeout.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

namespace pellorin::usage_days {

namespace {
Q_LOGGING_CATEGORY(lcUsage, "pellorin.usage")
}

UsageDayRecorder::UsageDayRecorder(std::shared_ptr<AccountsBackend> backend, QString ownerEmail, QObject *parent)
    : QObject(parent), m_backend(std::move(backend)), m_throttle(std::move(ownerEmail)) { }

UsageDayRecorder::~UsageDayRecorder() {
    // The recorder may outlive the application object, in which case there is no filter left to
    // remove.
    if (m_watching && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void UsageDayRecorder::setUser(std::optional<SignedInUser> user) { m_user = std::move(user); }
void UsageDayRecorder::setActiveWorkspaceId(std::optional<QString> workspaceId) {
    m_workspaceId = std::move(workspaceId);
}
void UsageDayRecorder::setSupportWorkspaceSet(bool set) { m_supportSet = set; }

void UsageDayRecorder::watchApplication() {
    if (!m_watching && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_watching = true;
    }
}

UsageDaySituation UsageDayRecorder::situation() const {
    UsageDaySituation s;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Without a GUI application, resumed keeps its default value.
        s.resumed = app->applicationState() == Qt::ApplicationActive;
    }
    s.supportWorkspaceSet = m_supportSet;
    if (m_user) {
        s.userId = m_user->id;
        s.userEmail = m_user->email;
    }
    s.workspaceId = m_workspaceId;
    return s;
}

void UsageDayRecorder::rebuilt() {
    if (!m_throttle.isReportable(situation())) {
        return;
    }
    // record() reads the situation again when the timer fires, so changes made in between count.
    // The timer is tied to this object and is dropped if the recorder is destroyed first.
    QTimer::singleShot(0, this, [this] { record(); });
}

bool UsageDayRecorder::record() {
    const auto workspaceId = m_throttle.attempt(situation(), QDateTime::currentDateTime());
    if (!workspaceId) {
        return false;
    }
    // Counted before the backend answers, so reports that later fail or time out are included.
    ++m_sent;
    async::detach(submit(*workspaceId), QCoreApplication::instance(),
                  lcUsageDays); // not awaited: a report never holds up the press that caused it
    return true;
}

QCoro::Task<> UsageDayRecorder::submit(QString workspaceId) {
    // The coroutine's own reference keeps the backend alive should the recorder be destroyed while
    // the call is pending.
    auto backend = m_backend;
    try {
        QString name = QStringLiteral("record_subscriber_usage_day");
        QJsonObject params{{QStringLiteral("p_workspace_id"), workspaceId},
                           {QStringLiteral("p_device_group"), QStringLiteral("desktop")}};
        QString message = QStringLiteral("Recording the usage day timed out.");
        auto call = backend->rpc(name, params);
        co_await async::withTimeout(std::move(call), sendLimit, message);
    } catch (const std::exception &error) {
        qCDebug(lcUsage) << "usage day not recorded:" << error.what();
    }
}

bool UsageDayRecorder::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The application object sees each press once per receiving widget; count the window's.
        if (watched && watched->isWidgetType()) {
            record();
        }
        break;
    case QEvent::ApplicationStateChange:
        if (watched == QCoreApplication::instance()) {
            // Leaving the foreground also comes here, with resumed then false in the situation.
            record();
        }
        break;
    default: break;
    }
    // The base class answers false, so watched events still reach their receivers.
    return QObject::eventFilter(watched, event);
}

} // namespace pellorin::usage_days
