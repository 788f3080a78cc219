/*
 * Offers training videos from a "?" button, fetches a signed link for the chosen one and hands it
 * to the system's opener. A click leads to openTrainingLesson, whose dialog listens to
 * trainingVideoUrlProvider, which asks the bound TrainingVideoLinks port and rejects insecure
 * links. The lesson dialog and the library lead to one another through numeric dialog results,
 * each awaited in a coroutine. Because widgets can vanish during those waits, both coroutines keep
 * QPointer guards and test them before touching the calling screen again.
 */
#include "shared/input/training_video_help.h"
#include <QCoreApplication>
#include "core/errors/app_logging.h"
#include "async/detach.h"

#include "async/timeout.h"
#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/link_security.h"
#include "shared/kit/dialog_frame.h"
#include "shared/portal/desktop_portal_shell.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {

constexpr int kSignedLinkSeconds = 3600;
// Used twice for one request: as the bucket's own timeout and as the limit around the whole task
// in trainingVideoUrlProvider.
constexpr auto kSignedLinkLimit = std::chrono::seconds(15);
constexpr int kTooltipDelayMs = 450;
// Dialog results beside Qt's own Rejected (0) and Accepted (1), so they must stay clear of both. A
// library row closes with kLibraryRowResult plus its index.
constexpr int kAllLessonsResult = 2;
constexpr int kLibraryRowResult = 100;

// Keeps a plain reference to the client, so the client must outlive this object and the tasks it
// has started.
class StorageTrainingVideoLinks : public TrainingVideoLinks {
public:
    explicit StorageTrainingVideoLinks(backend::BackendClient &client) : m_client(client) { }
    QCoro::Task<QUrl> signedLink(QString videoFile, int seconds) override {
        auto bucket = m_client.storage().from(QStringLiteral("training-videos"));
        bucket.timeout(kSignedLinkLimit);
        co_return co_await bucket.createSignedUrl(videoFile, seconds);
    }

private:
    backend::BackendClient &m_client;
};

// One state of the lesson dialog: its text over the one action it offers.
QWidget *lessonStatePage(const QString &text, const char *textName, QPushButton *action) {
    // Built without a parent: the stacked widget takes over the page, and the page's layout takes
    // over the label and the button.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(insets::flush);
    auto *label = wrappedLabel(text);
    label->setObjectName(QLatin1String(textName));
    column->addWidget(label);
    column->addWidget(action, 0, Qt::AlignLeft);
    return page;
}

} // namespace

std::shared_ptr<TrainingVideoLinks> makeStorageTrainingVideoLinks(backend::BackendClient &client) {
    return std::make_shared<StorageTrainingVideoLinks>(client);
}

// Keyed by video file, so lessons sharing a file share a link. What is thrown here reaches the
// dialog as an error value, and the dialog then shows its own fixed failure text instead of the
// exception's message.
const state::FutureProviderFamily<QUrl, QString> trainingVideoUrlProvider{
    [](state::Ref &ref, QString videoFile) -> QCoro::Task<QUrl> {
        // This local shared pointer keeps the link source alive across the co_await below, where
        // the port could be its last other owner.
        std::shared_ptr<TrainingVideoLinks> links = ref.watch(trainingVideoLinksPort);
        if (!links) {
            throw AppError(QString::fromLatin1(noBackendMessage));
        }
        QCoro::Task<QUrl> signing =
            async::withTimeout(links->signedLink(videoFile, kSignedLinkSeconds), kSignedLinkLimit,
                               QStringLiteral("The training video link timed out."));
        const QUrl link = co_await std::move(signing);
        // Checked after signing, since the scheme is known only from the link that came back. A
        // rejected link counts as a failed load and so never reaches the play button.
        if (!isSecureOrLoopbackLink(link)) {
            throw AppError(QString::fromLatin1(detail::trainingInsecureLinkText));
        }
        co_return link;
    },
    state::Lifetime::AutoDispose, QStringLiteral("trainingVideoUrlProvider")};

// Returns null for a route without lessons, so the caller must expect no button. The button is
// made without a parent and belongs to whoever places it.
DesktopPortalShell::HelpButtonFactory trainingHelpButtonFactory() {
    return [](const QString &route, DesktopPortalShell::HelpButtonLook look) -> QWidget * {
        const QList<TrainingLesson> lessons = trainingLessonsForRoute(route);
        if (lessons.isEmpty()) {
            return nullptr;
        }
        return new TrainingVideoHelpButton(lessons, {look.compact, look.light, false, false});
    };
}

namespace detail {

// Treats an opener that throws like one that returns false, so both end in the same message.
void launchTrainingUrl(QWidget *context, const QUrl &address) {
    const TrainingUrlOpener open = portOf(context, trainingUrlOpenerPort);
    bool opened = false;
    try {
        opened = open(address);
    } catch (...) {
        opened = false;
    }
    // The opener may have run for a while or closed the screen, so the message is shown only over
    // a widget that is still visible.
    if (!opened && context && context->isVisible()) {
        showTransientMessage(context, QString::fromLatin1(trainingOpenFailedText), std::chrono::seconds(4));
    }
}

} // namespace detail

// ---- the "?" button ----

TrainingVideoHelpButton::TrainingVideoHelpButton(QList<TrainingLesson> lessons, Options options, QWidget *parent)
    : QToolButton(parent), m_offered(offeredTrainingLessons(lessons, options.siteOnly)), m_options(options) {
    setObjectName(QStringLiteral("trainingHelpButton"));
    setCursor(Qt::PointingHandCursor);
    setProperty(kTooltipDelayProperty, kTooltipDelayMs);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // With nothing to offer, the button stays hidden and its click is never connected. sizeHint
    // and paintEvent test the same list, so even a later show() by a layout owner gives an empty,
    // zero-sized hint.
    if (m_offered.isEmpty()) {
        setVisible(false);
        return;
    }
    // The wording follows the branch onClicked takes: one lesson names itself, several announce a
    // choice.
    if (m_offered.size() == 1) {
        setToolTip(m_offered.first().tooltip());
        setAccessibleName(m_offered.first().tooltip());
    } else {
        setToolTip(QStringLiteral("Choose a guided training lesson for this screen."));
        setAccessibleName(toolTip());
    }
    setAccessibleDescription(QStringLiteral("link"));
    connect(this, &QToolButton::clicked, this, &TrainingVideoHelpButton::onClicked);
}

QSize TrainingVideoHelpButton::sizeHint() const {
    if (m_offered.isEmpty()) {
        return {0, 0};
    }
    // Square wins over compact: a compact square is 40 pixels, a compact circle 42 and a full
    // circle 48.
    const int side = m_options.square ? 40 : (m_options.compact ? 42 : 48);
    return {side, side};
}

// The menu is a child of the button, so a caller that drops it without deleting it keeps it until
// the button goes.
QMenu *TrainingVideoHelpButton::buildMenu() {
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("trainingLessonMenu"));
    menu->setToolTipsVisible(true);
    const QColor ink = PellorinTheme::of(this).onSurface;
    for (const TrainingLesson &lesson : m_offered) {
        QAction *action = menu->addAction(materialIcon(u"open_in_new", ink, 18), lesson.menuText());
        const bool siteOnly = m_options.siteOnly;
        QPointer<TrainingVideoHelpButton> self(this);
        // The lesson and the flag are captured by value, so the action needs nothing from the
        // button's list. The guard covers a button destroyed before the action fires.
        connect(action, &QAction::triggered, this, [self, lesson, siteOnly] {
            if (self) {
                async::detach(openTrainingLesson(self, lesson, siteOnly), QCoreApplication::instance(), lcApp);
            }
        });
    }
    return menu;
}

void TrainingVideoHelpButton::onClicked() {
    if (m_offered.size() == 1) {
        // A single lesson skips the menu and opens directly.
        async::detach(openTrainingLesson(this, m_offered.first(), m_options.siteOnly), this, lcApp);
        return;
    }
    QMenu *menu = buildMenu();
    // A new menu is built per click, and without this the closed ones would pile up as children of
    // the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once, unlike exec(), and the point is the button's lower left corner.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void TrainingVideoHelpButton::paintEvent(QPaintEvent *) {
    if (m_offered.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize side = sizeHint();
    // Centres the shape when the widget is larger than its hint: a 42 pixel circle in a 48 pixel
    // widget starts 3 pixels in from the edge.
    const QRectF box(QPointF((width() - side.width()) / 2.0, (height() - side.height()) / 2.0), side);
    QColor fill;
    QColor ink;
    if (m_options.light) {
        const auto tone = PellorinTheme::light().tone(QStringLiteral("accent"));
        fill = tone.fill;
        ink = tone.ink;
    } else {
        // The ink is copied to the fill before the alpha is lowered, so the question mark stays
        // opaque over a faint disc that gets stronger under the mouse.
        ink = PellorinTheme::dark().onSurface;
        fill = ink;
        fill.setAlphaF(underMouse() ? 0.24 : 0.14);
    }
    QPainterPath shape;
    if (m_options.square) {
        shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    } else {
        shape.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(PellorinTheme::accent), 2));
        painter.drawPath(shape);
    }
    QFont face = font();
    face.setWeight(QFont::Black);
    face.setPixelSize(m_options.compact ? 18 : 22);
    painter.setFont(face);
    painter.setPen(ink);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
}

// ---- the lesson dialog ----

QCoro::Task<> openTrainingLesson(QWidget *context, TrainingLesson lesson, bool siteOnly) {
    // The coroutine may resume after the calling screen is gone, so the context is used after the
    // wait only through this guard. The lesson is taken by value for the same reason.
    QPointer<QWidget> guard(context);
    QPointer<DialogFrame> dialog = new DialogFrame(context, lesson.title, 420);
    dialog->setObjectName(QStringLiteral("trainingLessonDialog"));

    // The order in which pages are added fixes their indexes: 0 loading, 1 failed, 2 ready. The
    // listener below switches by these numbers.
    auto *pages = new QStackedWidget;
    pages->setObjectName(QStringLiteral("trainingLessonState"));

    auto *loading = new QWidget;
    auto *loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(insets::flush);
    loadingRow->addWidget(new PellorinSpinner(20, 2));
    auto *loadingText = wrappedLabel(QString::fromUtf8(detail::trainingLoadingText));
    loadingText->setObjectName(QStringLiteral("trainingLoadingText"));
    loadingRow->addWidget(loadingText, 1);
    pages->addWidget(loading);

    auto *retry = outlinedButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
    retry->setObjectName(QStringLiteral("trainingRetry"));
    pages->addWidget(lessonStatePage(QString::fromLatin1(detail::trainingFailedText), "trainingFailedText", retry));
    auto *play = primaryButton(QStringLiteral("Play training video"), QStringLiteral("play_arrow"));
    play->setObjectName(QStringLiteral("trainingPlay"));
    pages->addWidget(lessonStatePage(QString::fromLatin1(detail::trainingReadyText), "trainingReadyText", play));
    dialog->content()->addWidget(pages);

    auto *academy = dialog->addButton(PellorinButton::Kind::text, QStringLiteral("Training Academy"));
    academy->setObjectName(QStringLiteral("trainingAcademy"));
    auto *all = dialog->addButton(PellorinButton::Kind::text,
                                  siteOnly ? QStringLiteral("All site lessons") : QStringLiteral("All lessons"));
    all->setObjectName(QStringLiteral("trainingAllLessons"));
    dialog->addRejectButton(QStringLiteral("Close"));

    // Shared by the listener, which fills it, and the play button, which reads it on click. The
    // ready page appears only after the link is stored, so play does not see an empty one.
    auto link = std::make_shared<QUrl>();
    const auto provider = trainingVideoUrlProvider(lesson.videoFile);
    state::ProviderContainer *container = state::providerContainerOf(context);
    if (container) {
        container->listen(
            provider, dialog.data(),
            [pages, link](const state::AsyncValue<QUrl> &value) {
                // Loading is tested first, so a retry shows the spinner even if the value still
                // carries the earlier outcome. A value that is neither loading nor filled counts
                // as failed.
                if (value.isLoading()) {
                    pages->setCurrentIndex(0);
                } else if (value.hasError() || !value.hasValue()) {
                    pages->setCurrentIndex(1);
                } else {
                    *link = value.value();
                    pages->setCurrentIndex(2);
                }
            },
            true);
        // Retry drops the provider's result instead of asking for a link itself, so the new
        // outcome arrives through the same listener.
        QObject::connect(retry, &QPushButton::clicked, dialog,
                         [container, provider] { container->invalidate(provider); });
    } else {
        pages->setCurrentIndex(1);
    }
    QObject::connect(play, &QPushButton::clicked, dialog,
                     [d = dialog.data(), link] { detail::launchTrainingUrl(d, *link); });
    QObject::connect(academy, &QPushButton::clicked, dialog,
                     [d = dialog.data(), lesson] { detail::launchTrainingUrl(d, lesson.websiteUri()); });
    QObject::connect(all, &QPushButton::clicked, dialog, [d = dialog.data()] { d->done(kAllLessonsResult); });

    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    DialogResult finished(dialog);
    const int result = co_await finished;
    // The dialog can be destroyed while open, for example along with its parent, and the pointer
    // is then null.
    if (dialog) {
        // The subscription ends with the dialog, which lets the link go.
        dialog->deleteLater();
    }
    // The library opens only once this dialog has closed, and this task completes only when the
    // library's has. Other results simply end it.
    if (result == kAllLessonsResult && guard) {
        co_await showTrainingLibrary(guard, siteOnly);
    }
}

QCoro::Task<> showTrainingLibrary(QWidget *context, bool siteOnly) {
    QPointer<QWidget> guard(context);
    QPointer<DialogFrame> dialog = new DialogFrame(context, QStringLiteral("Training videos"), 480);
    dialog->setObjectName(QStringLiteral("trainingLibrary"));
    // Taken once and kept for the whole wait, so a row's index still names the same lesson when
    // the result is decoded.
    const QList<TrainingLesson> lessons = siteOnly ? siteTrainingLessons() : trainingLessons();
    for (int i = 0; i < lessons.size(); ++i) {
        auto *row = textButton(lessons.at(i).title, QStringLiteral("play_circle"));
        row->setObjectName(QStringLiteral("trainingLibraryRow"));
        row->setToolTip(lessons.at(i).tooltip());
        dialog->content()->addWidget(row, 0, Qt::AlignLeft);
        // Row 3 closes the dialog with 100 + 3 = 103.
        QObject::connect(row, &QPushButton::clicked, dialog,
                         [d = dialog.data(), i] { d->done(kLibraryRowResult + i); });
    }
    dialog->addRejectButton(QStringLiteral("Close"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    DialogResult finished(dialog);
    const int result = co_await finished;
    if (dialog) {
        dialog->deleteLater();
    }
    // Reverses the row's sum: 103 gives lesson 3, while a rejected dialog (0) gives -100 and fails
    // the range check.
    const int index = result - kLibraryRowResult;
    if (index >= 0 && index < lessons.size() && guard && guard->isVisible()) {
        co_await openTrainingLesson(guard, lessons.at(index), siteOnly);
    }
}

} // namespace pellorin
