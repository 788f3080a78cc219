#pragma once

#include "app/launch_mode.h"
#include "core/config/app_config.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QStackedLayout;

namespace pellorin {

// Makes the backend client ready for the whole process (given the build's address and key).
using BackendInitialiser = std::function<QCoro::Task<>(AppConfig)>;

// Builds a single-purpose client view for a launch (registered by the screens that provide them).
using ClientViewFactory = std::function<QWidget *(const LaunchChoice &)>;
void registerClientView(LaunchMode mode, ClientViewFactory factory);
void unregisterClientView(LaunchMode mode);

// The first view: loading while the backend initialises, then the view the launch address asks for,
// or the setup error when the build lacks its backend settings or the initialisation fails.
class StartupView : public QWidget {
    Q_OBJECT

public:
    enum class State { Loading, Initialised, Failed };

    static constexpr std::chrono::seconds backendTimeLimit{12};
    static QString missingConfigMessage();
    static QString timeoutMessage();

    StartupView(AppConfig config, QString launchAddress, BackendInitialiser initialiser, QWidget *parent = nullptr,
                std::chrono::milliseconds timeLimit = backendTimeLimit);

    State state() const { return m_state; }
    std::optional<QString> error() const { return m_error; }
    // The launch chosen once initialised.
    std::optional<LaunchChoice> launchChoice() const { return m_choice; }
    QWidget *content() const { return m_content; }
    // Shows a failure that happened before this view could try (the settings store would not open).
    void fail(const QString &error);
    // An address a later launch handed over: the running application follows it; a client link
    // opens its view in place of the current one. Kept until the backend is ready while loading.
    void openLaunchAddress(const QString &address);

Q_SIGNALS:
    void stateChanged(StartupView::State state);

private:
    QCoro::Task<> initialise(BackendInitialiser initialiser, std::chrono::milliseconds timeLimit);
    void showContent(QWidget *content);
    QWidget *loadingView();
    QWidget *errorView();
    QWidget *chosenView();

    AppConfig m_config;
    QString m_launchAddress;
    std::optional<QString> m_handedAddress; // arrived while loading
    State m_state = State::Loading;
    std::optional<QString> m_error;
    std::optional<LaunchChoice> m_choice;
    QWidget *m_content = nullptr;
};

} // namespace pellorin

namespace pellorin {
// The app's backend initialisation: the one backend client of the process, with code-exchange sign-in,
// automatic token refresh, a sign-in carried by the launch address taken over, and the session kept
// in its own file (sessionFilePath) and restored.
BackendInitialiser backendInitialiser(QString launchAddress);
QString sessionFilePath();
} // namespace pellorin
