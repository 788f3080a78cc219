/*
 * Runs the backend start-up under a time limit and shows one content widget at a time: loading,
 * error, the full app or a client view. The state leaves Loading for Initialised or Failed, and
 * only after success does the view choose what the launch address opens. An address handed over
 * during loading is held and opened afterwards. Client views come from a registry shared by the
 * whole process, and the last functions build the initialiser that sets up the backend client with
 * or without a stored session.
 */
#include "app/startup_view.h"
#include "core/errors/app_logging.h"
#include "async/detach.h"

#include "app/pellorin_app.h"
#include "async/timeout.h"
#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/platform/startup_trace.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/text_labels.h"

#include <QDir>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {

// Made on first use, so a registration that runs during static initialisation elsewhere still
// finds a constructed registry.
QHash<int, ClientViewFactory> &clientViews() {
    static QHash<int, ClientViewFactory> registry;
    return registry;
}

QString describe(std::exception_ptr error) {
    try {
        // An exception_ptr does not show what it holds, so the error is thrown again to pick out
        // the time limit by its type.
        std::rethrow_exception(error);
    } catch (const async::TimeoutError &) {
        // The start-up's own time limit reads as an exception's text form, as the user sees it.
        return QStringLiteral("Exception: ") + failureMessage(error);
    } catch (...) {
        return failureMessage(error);
    }
}

} // namespace

void registerClientView(LaunchMode mode, ClientViewFactory factory) {
    // A second factory for the same mode replaces the first.
    clientViews().insert(int(mode), std::move(factory));
}

void unregisterClientView(LaunchMode mode) { clientViews().remove(int(mode)); }

namespace {
constexpr auto kMissingConfig = "Missing Supabase URL or anon key.";
} // namespace

QString StartupView::missingConfigMessage() {
    // errorView compares the stored error with this whole text to shorten it to the first
    // sentence, so the setup error has to be taken from here unchanged.
    return QString::fromLatin1(kMissingConfig) +
           QStringLiteral(" Launch Pellorin with the Supabase URL and anon key supplied as build-time definitions.");
}

QString StartupView::timeoutMessage() {
    return QStringLiteral("Pellorin could not reach Supabase quickly enough. Please check the internet connection "
                          "and try again.");
}

StartupView::StartupView(AppConfig config, QString launchAddress, BackendInitialiser initialiser, QWidget *parent,
                         std::chrono::milliseconds timeLimit)
    : QWidget(parent), m_config(std::move(config)), m_launchAddress(std::move(launchAddress)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    if (!m_config.hasBackendConfig()) {
        // Nothing else is tried: no backend call without an address and key.
        m_state = State::Failed;
        m_error = missingConfigMessage();
        showContent(errorView());
        // No stateChanged is emitted on this path, since nobody can have connected to a view that
        // is still being constructed.
        return;
    }
    // Shown before the task starts: a coroutine runs at once up to its first suspension, so a
    // quick failure may replace the content before the constructor returns.
    showContent(loadingView());
    async::detach(initialise(std::move(initialiser), timeLimit), this, lcApp);
}

void StartupView::fail(const QString &error) {
    // Setting the state also settles a start-up that is still running: when its result arrives,
    // initialise finds the state no longer Loading and leaves this error in place.
    m_state = State::Failed;
    m_error = error;
    showContent(errorView());
    Q_EMIT stateChanged(m_state);
}

QCoro::Task<> StartupView::initialise(BackendInitialiser initialiser, std::chrono::milliseconds timeLimit) {
    QPointer<StartupView> guard(this);
    // Copied, so the initialiser works on a value in the coroutine frame and not on a member of a
    // view that may be deleted during the wait.
    const AppConfig config = m_config;
    std::exception_ptr failure;
    try {
        if (!initialiser) {
            // Caught by the handler below, so a missing initialiser ends in the error view like
            // any other failure.
            throw std::logic_error("No backend initialisation was given.");
        }
        auto work = initialiser(config);
        auto limited = async::withTimeout(std::move(work), timeLimit, timeoutMessage());
        co_await std::move(limited);
    } catch (...) {
        // Kept instead of handled here, so that success and failure both pass the check on the
        // view and its state first.
        failure = std::current_exception();
    }
    // A result that arrives after the view has gone changes nothing.
    if (!guard || guard->m_state != State::Loading) {
        co_return;
    }
    if (failure) {
        guard->m_state = State::Failed;
        guard->m_error = describe(failure);
        guard->showContent(guard->errorView());
    } else {
        guard->m_state = State::Initialised;
        guard->m_choice = chooseLaunchMode(guard->m_launchAddress);
        guard->showContent(guard->chosenView());
    }
    // The state is read again and not assumed, because chosenView changes it to Failed when there
    // is no view for a client link.
    Q_EMIT guard->stateChanged(guard->m_state);
    // A slot connected to stateChanged may have deleted the view, hence the second test of the
    // guard.
    if (guard && guard->m_state == State::Initialised && guard->m_handedAddress) {
        // The held address is cleared before it is opened, so it is used only once.
        guard->openLaunchAddress(*std::exchange(guard->m_handedAddress, std::nullopt));
    }
}

void StartupView::openLaunchAddress(const QString &address) {
    switch (m_state) {
    // Only the latest address is held: of two that arrive during loading, the second replaces the
    // first.
    case State::Loading: m_handedAddress = address; return;
    case State::Failed: return; // the setup error stays until the app is restarted
    case State::Initialised: break;
    }
    const LaunchChoice choice = chooseLaunchMode(address);
    m_choice = choice;
    if (choice.mode == LaunchMode::FullApp) {
        // The cast gives null when a client view is showing. An app that is already open is kept
        // and simply given the new address.
        auto *app = qobject_cast<PellorinApp *>(m_content);
        if (!app) {
            // The new app starts with an empty launch address because the call below hands it the
            // real one; passing it in both places would open it twice.
            m_launchAddress.clear();
            app = new PellorinApp(m_launchAddress);
            showContent(app);
        }
        async::detach(app->openLaunchAddress(address), this, lcApp);
        return;
    }
    // The address and m_choice have to be set before chosenView runs, since it works from them and
    // takes no arguments.
    m_launchAddress = address;
    showContent(chosenView());
}

void StartupView::showContent(QWidget *content) {
    if (m_content) {
        layout()->removeWidget(m_content);
        // Deleted later and not at once, since this call may have been started by a signal from
        // the old content that is still being handled.
        m_content->deleteLater();
    }
    m_content = content;
    layout()->addWidget(content);
}

QWidget *StartupView::loadingView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("startupLoading"));
    view->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(view, "surface", QStringLiteral("startup"));
    auto *column = new QVBoxLayout(view);
    column->addStretch();
    column->addWidget(new PellorinSpinner(34, 3), 0, Qt::AlignHCenter);
    auto *title = roleLabel(QStringLiteral("Opening Pellorin..."), QStringLiteral("loadingTitle"), false);
    auto *detail = roleLabel(QStringLiteral("Checking the project connection"), QStringLiteral("muted"), false);
    column->addSpacing(space::items);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(detail, 0, Qt::AlignHCenter);
    column->addStretch();
    return view;
}

QWidget *StartupView::errorView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("startupError"));
    view->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(view, "surface", QStringLiteral("startup"));
    auto *outer = new QHBoxLayout(view);
    auto *box = new QWidget;
    box->setMinimumWidth(420);
    box->setMaximumWidth(560);
    auto *column = new QVBoxLayout(box);
    column->addStretch();
    auto *heading = headingLabel(QStringLiteral("Pellorin setup needed"));
    heading->setObjectName(QStringLiteral("startupErrorHeading"));
    auto *paragraph = wrappedLabel(QStringLiteral(
        "Run Pellorin with the Supabase URL and anon key supplied as build-time definitions "
        "(PELLORIN_BACKEND_URL and PELLORIN_BACKEND_ANON_KEY). If those are already included, restart the app "
        "and try again."));
    column->addWidget(heading);
    column->addSpacing(space::related);
    column->addWidget(paragraph);
    if (m_error && !m_error->isEmpty()) {
        // The paragraph above already asks for the settings; a missing one is named, not asked for twice.
        const QString shown = *m_error == missingConfigMessage() ? QString::fromLatin1(kMissingConfig) : *m_error;
        auto *error = roleLabel(shown, QStringLiteral("error"));
        error->setObjectName(QStringLiteral("startupErrorText"));
        // Selectable, so the user can copy the text of the error.
        error->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addSpacing(space::related);
        column->addWidget(error);
    }
    column->addStretch();
    outer->addStretch();
    outer->addWidget(box);
    outer->addStretch();
    return view;
}

QWidget *StartupView::chosenView() {
    // m_choice has to hold a value here; both callers set it just before the call.
    const LaunchChoice choice = *m_choice;
    if (choice.mode == LaunchMode::FullApp) {
        // Made in its place: what it builds at once (the first page) is not moved up once more.
        return new PellorinApp(m_launchAddress, this);
    }
    if (const auto factory = clientViews().value(int(choice.mode))) {
        // A factory may decline by returning null, which ends in the same error as having no
        // factory for the mode.
        if (QWidget *view = factory(choice)) {
            return view;
        }
    }
    // A client link this build has no view for.
    m_state = State::Failed;
    m_error = QStringLiteral("This link opens a client view that this version of Pellorin cannot show.");
    return errorView();
}

} // namespace pellorin

namespace pellorin {

QString sessionFilePath() { return QDir(appSupportDirectory()).filePath(QStringLiteral("auth-session.json")); }

BackendInitialiser backendInitialiser(QString launchAddress) {
    // The captured address lives in the closure and not in the coroutine frame, so it is read only
    // before the first co_await. Code added after that point should work from a local copy.
    return [launchAddress](AppConfig config) -> QCoro::Task<> {
        backend::BackendClientOptions options;
        if (chooseLaunchMode(launchAddress).mode == LaunchMode::FullApp) {
            // The signed-in user's tokens live in the client's own owner-only session file, never in
            // the general settings store.
            options.sessionStorage = std::make_shared<backend::FileSessionStorage>(sessionFilePath());
            options.autoRefreshToken = true;
            options.launchUrl = QUrl(launchAddress);
        } else {
            // A client link's view works as the anonymous role: no stored session is restored,
            // refreshed or used, so the link's token is the only credential.
            options.sessionStorage = nullptr;
            options.autoRefreshToken = false;
        }
        options.flowType = backend::AuthFlow::Pkce;
        options.storageKey = QStringLiteral("pellorin-auth");
        options.clientInfo = QByteArrayLiteral("pellorin-backend/0.1.0");
        // Both settings are trimmed, so a stray space or line break around a build-time definition
        // does not end up in the address or the key.
        auto initialise = backend::BackendClient::initialize(QUrl(config.backendUrl.trimmed()),
                                                             config.backendAnonKey.trimmed(), options);
        co_await std::move(initialise);
        // Reached only when the initialisation succeeds, as a failure throws out of the await. The
        // phase is marked for client links too, although they restore no session.
        markStartupPhase("session-restored");
    };
}

} // namespace pellorin
