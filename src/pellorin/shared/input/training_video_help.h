#pragma once

#include "core/ports/port.h"
#include "shared/input/training_lessons.h"
#include "shared/portal/desktop_portal_shell.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <memory>

class QMenu;

namespace pellorin {

namespace backend {
class BackendClient;
}

// Where the signed links of the training videos come from: the backend's storage in the app, a fake
// in tests.
class TrainingVideoLinks {
public:
    virtual ~TrainingVideoLinks() = default;
    // A link to `videoFile` of the "training-videos" bucket, valid for `seconds`.
    virtual QCoro::Task<QUrl> signedLink(QString videoFile, int seconds) = 0;
};

// The composition root binds the backend client's storage (makeStorageTrainingVideoLinks), or none
// when the app has no backend client.
inline const Port<std::shared_ptr<TrainingVideoLinks>> trainingVideoLinksPort =
    declarePort<std::shared_ptr<TrainingVideoLinks>>("trainingVideoLinksPort");
std::shared_ptr<TrainingVideoLinks> makeStorageTrainingVideoLinks(backend::BackendClient &client);

// The signed https link of a lesson's video (valid one hour), asked for at most 15 seconds; fails
// with "Training requires a secure video URL." for any other scheme, except an http link to this
// machine (a local backend). Kept while watched.
extern const state::FutureProviderFamily<QUrl, QString> trainingVideoUrlProvider;

struct TrainingHelpButtonOptions {
    bool compact = false; // a smaller button
    bool light = false;   // for a light surface
    bool square = false;  // a rounded square instead of a circle
    bool siteOnly = false;
};

// The "?" button: opens the guided lesson of its screen, or a menu when it offers several. Takes no
// space when it offers none.
class TrainingVideoHelpButton : public QToolButton {
    Q_OBJECT

public:
    using Options = TrainingHelpButtonOptions;
    explicit TrainingVideoHelpButton(QList<TrainingLesson> lessons, Options options = {}, QWidget *parent = nullptr);
    TrainingVideoHelpButton(QList<TrainingLesson> lessons, bool compact, bool light, bool square, bool siteOnly,
                            QWidget *parent = nullptr)
        : TrainingVideoHelpButton(std::move(lessons), Options{compact, light, square, siteOnly}, parent) { }

    const QList<TrainingLesson> &offered() const { return m_offered; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The menu a tap opens when several lessons are offered (built anew each time).
    QMenu *buildMenu();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onClicked();

    QList<TrainingLesson> m_offered;
    Options m_options;
};

// The lesson's dialog: it prepares the signed link and plays it in the system's video player.
// Completes when it closes (and, after "All lessons", when the library closes).
QCoro::Task<> openTrainingLesson(QWidget *context, TrainingLesson lesson, bool siteOnly = false);

// The lesson library; a chosen lesson's dialog opens when the calling screen is still shown.
QCoro::Task<> showTrainingLibrary(QWidget *context, bool siteOnly = false);

// The "?" button of a desktop page frame whose route has lessons (helpButtonFactoryPort's binding).
DesktopPortalShell::HelpButtonFactory trainingHelpButtonFactory();

// How training links leave the app (bound to the system's URL handler, QDesktopServices::openUrl).
using TrainingUrlOpener = std::function<bool(const QUrl &)>;
inline const Port<TrainingUrlOpener> trainingUrlOpenerPort = declarePort<TrainingUrlOpener>("trainingUrlOpenerPort");

namespace detail {
inline constexpr auto trainingLoadingText = "Preparing your training video\u2026";
inline constexpr auto trainingFailedText = "This video could not be loaded. Check your connection and workspace "
                                           "access, or open the Training Academy.";
inline constexpr auto trainingReadyText = "Open the video player to watch, pause, seek or use full screen. Return "
                                          "to Pellorin when you finish.";
inline constexpr auto trainingOpenFailedText =
    "The video player could not be opened. Please try the Training Academy link.";
inline constexpr auto trainingInsecureLinkText = "Training requires a secure video URL.";
// Hands `address` to the opener; on failure shows the message over `context` while it is shown.
void launchTrainingUrl(QWidget *context, const QUrl &address);
} // namespace detail

} // namespace pellorin
