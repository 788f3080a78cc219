/*
 * Turns a click on a status into one repository write, and a click on the verbal sign-off button
 * into a second dialog. Both run as detached coroutines that end by accepting the sheet. When the
 * write fails, choose() leaves the sheet open and puts the reason in its error line. m_busy,
 * changed through setBusy(), keeps a second write from starting while one is under way. The sheet
 * can be closed and destroyed while a coroutine is suspended, so both coroutines hold a QPointer
 * to it and test that before touching a member again.
 */
#include "features/projects/presentation/project_status_sheet.h"
#include <QCoreApplication>
#include "model/projects/data/projects_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/theme/contrast.h"
#include "core/theme/portal_palette.h"
#include "model/projects/data/projects_providers.h"
#include "features/projects/presentation/verbal_completion_dialog.h"
#include "shared/kit/badges.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/text_labels.h"
#include "state/provider_scope.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::projects {

namespace {

// The face of a status's choice: its colour, deepened where neither ink would read on it (the accent
// of a completed project carries white at only 4.3:1).
QColor statusChoiceFace(QColor fill) { return contrast::readableFace(fill, StatusBadge::labelColourFor); }

// A full-width button in a status's own colour; the current status's carries a white ring.
class StatusChoiceButton : public QPushButton {
public:
    // The readable face is worked out once here, and paintEvent() takes both the fill and the ink
    // from it, so the two stay matched.
    StatusChoiceButton(ProjectStatus status, bool current)
        : QPushButton(projectstatus::label(status)), m_colour(statusChoiceFace(projectstatus::color(status))),
          m_current(current) {
        setMinimumHeight(44);
        setCursor(Qt::PointingHandCursor);
        setProperty("current", current);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_colour;
        // Only the fill fades; the ring and the label keep their full strength.
        if (!isEnabled()) {
            fill.setAlphaF(0.45);
        }
        // The ring's pen is 2 wide and centred on the path, so it reaches 1 beyond it. With a
        // height of 44 the path runs from 1 to 43 and the ring from 0 to 44, which just fits.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        painter.fillPath(path, fill);
        if (m_current) {
            painter.setPen(QPen(QColor::fromRgba(overlaypalette::onColour), 2));
            painter.drawPath(path);
        }
        // Chosen from the unfaded colour, so the label's ink does not change when the button is
        // disabled.
        painter.setPen(StatusBadge::labelColourFor(m_colour));
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_colour;
    bool m_current;
};

// Gives null when the widget has no provider container; choose() turns that into an error the user
// can read.
std::shared_ptr<ProjectsRepository> projectsRepositoryOf(QWidget *widget) {
    state::ProviderContainer *container = state::providerContainerOf(widget);
    return container ? container->read(projectsRepositoryProvider) : nullptr;
}

} // namespace

ProjectStatusSheet::ProjectStatusSheet(ProjectStatus current, QString projectId, QWidget *parent)
    : ProjectStatusSheet(current, std::move(projectId), showVerbalCompletionDialog, parent) { }

ProjectStatusSheet::ProjectStatusSheet(ProjectStatus current, QString projectId, VerbalDialog verbalDialog,
                                       QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Update Status"), 440), m_current(current), m_projectId(std::move(projectId)),
      m_verbalDialog(std::move(verbalDialog)) {
    setObjectName(QStringLiteral("projectStatusSheet"));
    QVBoxLayout *layout = content();
    layout->setSpacing(space::related);
    m_error = roleLabel(QString(), QStringLiteral("error"));
    m_error->hide();
    layout->addWidget(m_error);
    // For a completed project m_verbal stays null, which is why setBusy() tests it.
    if (m_current != ProjectStatus::completed) {
        m_verbal = new PellorinButton(PellorinButton::Kind::text, QStringLiteral("Record verbal client sign-off…"),
                                      QStringLiteral("record_voice_over"));
        layout->addWidget(m_verbal);
        connect(m_verbal, &QPushButton::clicked, this,
                [this] { async::detach(recordVerbalSignoff(), QCoreApplication::instance(), lcProjects); });
    }
    m_history = new ProjectCompletionSignoffHistory(m_projectId);
    layout->addWidget(m_history);
    for (const ProjectStatus status : allProjectStatuses) {
        auto *button = new StatusChoiceButton(status, status == m_current);
        // Stored under the status's integer value, the same key statusButton() looks up.
        m_buttons.insert(int(status), button);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [this, status] { async::detach(choose(status), QCoreApplication::instance(), lcProjects); });
    }
    addRejectButton(QStringLiteral("Close"));
}

// isHidden() reads the label's own hidden flag, so the text is reported even while the sheet
// itself is not yet on screen.
QString ProjectStatusSheet::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

// The Close button is left enabled, so the sheet can go away during a write.
void ProjectStatusSheet::setBusy(bool busy) {
    m_busy = busy;
    for (QPushButton *button : std::as_const(m_buttons)) {
        button->setEnabled(!busy);
    }
    if (m_verbal) {
        m_verbal->setEnabled(!busy);
    }
}

QCoro::Task<> ProjectStatusSheet::choose(ProjectStatus status) {
    // Disabled buttons stop clicks, but this method is public and can also be called directly.
    if (m_busy) {
        co_return;
    }
    setBusy(true);
    m_error->clear();
    m_error->hide();
    QPointer<ProjectStatusSheet> self(this);
    // Keeping the failure until after the try block lets one test of self cover both success and
    // failure.
    std::optional<QString> failure;
    try {
        const std::shared_ptr<ProjectsRepository> repository = projectsRepositoryOf(this);
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        // From this suspension until self is tested, no member may be used: the sheet may be gone.
        co_await repository->updateStatus(m_projectId, status);
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    if (!self) {
        co_return;
    }
    if (!failure) {
        // The busy state is kept on success, so the buttons stay disabled while the sheet closes.
        accept();
        co_return;
    }
    // Enabled again so the user can choose once more after a failure.
    setBusy(false);
    m_error->setText(QStringLiteral("Project status could not be updated. ") + *failure);
    m_error->show();
}

QCoro::Task<> ProjectStatusSheet::recordVerbalSignoff() {
    if (m_busy || !m_verbalDialog) {
        co_return;
    }
    QPointer<ProjectStatusSheet> self(this);
    // The copy lives in the coroutine's own frame, so the callable survives the sheet being
    // destroyed while its dialog is open.
    auto open = m_verbalDialog;
    const bool completed = co_await open(this, m_projectId);
    // Any other ending of the dialog leaves the sheet open and unchanged.
    if (completed && self) {
        accept();
    }
}

QCoro::Task<> showStatusSelectorSheet(QWidget *context, ProjectStatus current, QString projectId) {
    auto *sheet = new ProjectStatusSheet(current, std::move(projectId), context);
    // Without this a closed sheet would live on as a child of the context widget until that is
    // destroyed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Made before open(), so the wait is in place before the user can close the sheet.
    DialogResult finished(sheet);
    sheet->open();
    co_await finished;
}

} // namespace pellorin::projects
