/*
 * Draws the status pill and runs the bottom sheet behind it, from choosing a status to the write
 * that follows. The sheet itself changes no project: a tile or the delete button closes it with a
 * number, and showMobileProjectStatusSheet reads that number and starts the matching coroutine.
 * The verbal sign-off is the exception, as it runs while the sheet is still open. Access to the
 * repository, the offline queue and the dialogs goes through MobileProjectStatusServices, whose
 * functions may be empty, which hides the button that needs them. The hub and the sheet are held
 * by QPointer and tested after a wait, because either can be destroyed meanwhile.
 */
#include "features/site/presentation/site_project_status.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "core/errors/app_error.h"
#include "core/session/current_member.h"
#include "core/theme/pellorin_theme.h"
#include "features/site/data/site_defects_workflow.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_project_ports.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "model/projects/data/projects_providers.h"
#include "model/projects/domain/project_status.h"
#include "model/records/data/project_action_items_providers.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "core/theme/metrics.h"
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// What the sheet closes with besides a status (QDialog's own codes are 0 and
// 1).
constexpr int statusResultBase = 100;
// Lies below statusResultBase so that it cannot equal a status result, and above QDialog's 0 and
// 1. The reader has to test for it before it discards everything under 100.
constexpr int deleteResult = 99;

QColor statusTint(const QColor &colour, double opacity) { return site::withOpacity(colour, opacity); }

// One status of the sheet: a dot, the label and, for the current status, a
// border and a check mark.
class MobileStatusTile : public QPushButton {
public:
    // The button has no text of its own, since the label is a child widget, so the accessible name
    // has to be set by hand.
    MobileStatusTile(ProjectStatus status, bool current) : m_colour(projectstatus::color(status)), m_current(current) {
        setObjectName(QStringLiteral("mobile-status-") + projectstatus::valueName(status));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(56);
        setAccessibleName(mobileProjectStatusLabel(status));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(space::groups, space::related, space::groups, space::related);
        row->setSpacing(space::items);
        row->addWidget(mobileSymbol(QStringLiteral("circle"), m_colour, 14));
        QLabel *label = sizedLabel(mobileProjectStatusLabel(status), 15, QFont::Bold, QStringLiteral("primary"), false);
        // Without this the label would take the press, and a tap on the words would not reach the
        // button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 1);
        if (current) {
            row->addWidget(mobileSymbol(QStringLiteral("check"), m_colour, 20));
        }
    }

protected:
    // Replaces the QPushButton painting altogether: no base call is made, so no style frame shows
    // behind the tile. The 1 pixel inset leaves room for the border, whose 1.5 pixel pen reaches
    // 0.75 outside the path.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        painter.fillPath(path, statusTint(m_colour, m_current ? 0.18 : 0.08));
        if (m_current) {
            painter.setPen(QPen(m_colour, 1.5));
            painter.drawPath(path);
        }
    }

private:
    QColor m_colour;
    bool m_current;
};

// Runs over the open sheet, which the user may close in the meantime, hence the guarded pointer.
// The services come by value because their closures must live as long as the suspended call.
QCoro::Task<> recordMobileVerbalSignoff(QPointer<MobileBottomSheetShell> sheet, QString projectId,
                                        MobileProjectStatusServices services) {
    if (!sheet) {
        co_return;
    }
    const bool completed = co_await services.verbalSignoff(sheet, projectId);
    if (!completed || !sheet) {
        co_return;
    }
    // A completed sign-off has nothing left to choose. Rejecting gives QDialog's 0, which is below
    // statusResultBase, so the code waiting on the sheet makes no further status write.
    sheet->reject();
}

// The write goes ahead even when the hub is gone; the hub is needed just for the message. The
// failure text doubles as the flag that the write failed.
QCoro::Task<> changeMobileProjectStatus(QPointer<QWidget> hub, Project project, ProjectStatus chosen,
                                        MobileProjectStatusServices services) {
    std::optional<QString> failure;
    try {
        co_await services.updateStatus(project.id, chosen);
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    if (failure) {
        if (hub) {
            showTransientMessage(hub, QStringLiteral("Project status could not be updated. ") + *failure);
        }
        co_return;
    }
    if (hub) {
        showTransientMessage(hub,
                             QStringLiteral("Project moved to ") + projectstatus::label(chosen) + QStringLiteral("."));
    }
}

// Confirms, checks for waiting records, deletes and then tells the caller. Any std::exception on
// the way, an unreadable queue included, counts as not deleted and ends in the same fixed message
// as a refusal.
QCoro::Task<> deleteMobileProject(QPointer<QWidget> hub, Project project, std::function<void()> onDeleted,
                                  MobileProjectStatusServices services) {
    if (!hub) {
        co_return;
    }
    const bool confirmed = co_await services.confirmDelete(
        hub, QStringLiteral("Delete project permanently?"),
        QStringLiteral("Delete \u201C") + project.projectName +
            QStringLiteral("\u201D and its linked project records? This cannot be undone."));
    // A hub destroyed during the question cancels the deletion even if the answer was yes.
    if (!confirmed || !hub) {
        co_return;
    }
    bool deleted = false;
    try {
        const QSet<QString> pending = co_await services.pendingProjectIds();
        // Records waiting to be sent would be orphaned: the project stays until
        // they have gone.
        if (!pending.contains(project.id)) {
            co_await services.deleteProject(project.id);
            // Reached after the awaited delete returned without throwing, so the flag stays false
            // both for a refused and for a failed deletion.
            deleted = true;
        }
    } catch (const std::exception &) {
        deleted = false;
    }
    if (!deleted) {
        if (hub) {
            showTransientMessage(hub, mobileProjectDeletionFailure(), std::chrono::seconds(4));
        }
        co_return;
    }
    // The callback belongs to the hub's screen, so it is skipped once the hub is gone, although
    // the project has been deleted.
    if (hub && onDeleted) {
        onDeleted();
    }
}

} // namespace

void followCurrentMember(QWidget *view, std::function<void(const std::optional<WorkspaceMember> &)> onChange) {
    QPointer<QWidget> guard(view);
    attachToProviderScope(view, [guard, onChange = std::move(onChange)](state::ProviderContainer &container) {
        // The scope callback can come after the view has been destroyed; listening then would have
        // no owner to end it.
        if (!guard) {
            return;
        }
        container.listen(
            currentWorkspaceMemberProvider, guard,
            [onChange](const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
                // There are two levels here: a null pointer means no value is loaded, and a loaded
                // value may itself hold no member. Both reach the callback as an empty optional.
                const std::optional<WorkspaceMember> *loaded = member.valuePtr();
                onChange(loaded ? *loaded : std::nullopt);
            },
            true);
    });
}

QString mobileProjectStatusLabel(ProjectStatus status) {
    return status == ProjectStatus::completed ? QStringLiteral("Closed") : projectstatus::label(status);
}

QString mobileProjectDeletionFailure() {
    return QStringLiteral("Project could not be deleted. Sync pending updates "
                          "and check your connection and permissions.");
}

// The label set here is what sizeHint() measures and paintEvent() draws, so all three use the same
// text. An empty onPressed is allowed and makes the click do nothing.
MobileProjectStatusButton::MobileProjectStatusButton(ProjectStatus status, std::function<void()> onPressed,
                                                     QWidget *parent)
    : QPushButton(parent), m_colour(projectstatus::color(status)) {
    setObjectName(QStringLiteral("mobileProjectStatusButton"));
    setCursor(Qt::PointingHandCursor);
    setText(mobileProjectStatusLabel(status));
    setIcon(materialIcon(QStringLiteral("circle"), m_colour, 10));
    QPalette palette = this->palette();
    palette.setColor(QPalette::ButtonText, m_colour);
    setPalette(palette);
    QFont font = this->font();
    font.setBold(true);
    setFont(font);
    setMinimumHeight(36);
    connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) {
            onPressed();
        }
    });
}

namespace {
// The pill's inner spacing: side padding, the dot and the gap after it.
constexpr int statusPillPadding = 14;
// Used for the width in sizeHint() and for the positions in paintEvent(); the two must keep using
// the same three constants or the label no longer fits its space.
constexpr int statusPillDot = 10;
constexpr int statusPillGap = 8;
} // namespace

// Adds both side paddings, the dot and the gap to the text: 2 * 14 + 10 + 8 = 46, so a label 60
// pixels wide gives 106 by 36.
QSize MobileProjectStatusButton::sizeHint() const {
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    return {2 * statusPillPadding + statusPillDot + statusPillGap + textWidth, std::max(36, minimumHeight())};
}

void MobileProjectStatusButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel on each side keeps the 1 pixel outline inside the widget. A pill 36 high gives
    // a box of 35 and a corner radius of 17.5, which makes the ends round.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(site::withOpacity(m_colour, 0.14));
    painter.setPen(QPen(site::withOpacity(m_colour, 0.45), 1));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    icon().paint(&painter, QRect(statusPillPadding, (height() - statusPillDot) / 2, statusPillDot, statusPillDot));
    painter.setPen(m_colour);
    painter.setFont(font());
    // The text starts at 14 + 10 + 8 = 32 and stops 14 before the right edge, which leaves exactly
    // the text width at the size that sizeHint() asks for.
    painter.drawText(rect().adjusted(statusPillPadding + statusPillDot + statusPillGap, 0, -statusPillPadding, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

// Binds the services to the scope around the context. The container is held by QPointer and read
// at each call, so a scope that goes away later gives an error or no member instead of a dangling
// read.
MobileProjectStatusServices MobileProjectStatusServices::standard(QWidget *context) {
    QPointer<state::ProviderContainer> container = state::providerContainerOf(context);
    MobileProjectStatusServices services;
    // Called inside the coroutines below, so its AppError surfaces where the task is awaited and
    // lands in the caller's try block.
    const auto repository = [container]() {
        auto projects = container ? container->read(projectsRepositoryProvider) : nullptr;
        if (!projects) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return projects;
    };
    services.currentMember = [container]() -> std::optional<WorkspaceMember> {
        if (!container) {
            return std::nullopt;
        }
        const auto member = container->read(currentWorkspaceMemberProvider);
        const std::optional<WorkspaceMember> *loaded = member.valuePtr();
        return loaded ? *loaded : std::nullopt;
    };
    // A coroutine lambda keeps its captures in the closure and not in its own frame. The services
    // object that holds it must therefore outlive the task, which is why the coroutines above take
    // their own copy.
    services.updateStatus = [repository](QString projectId, ProjectStatus status) -> QCoro::Task<> {
        co_await repository()->updateStatus(projectId, status);
    };
    services.deleteProject = [repository](QString projectId) -> QCoro::Task<> {
        co_await repository()->deleteProject(projectId);
    };
    // Read once, here, unlike the providers. Without a container the ports are empty, and the
    // sign-off and the delete confirmation stay empty too.
    const SiteProjectPorts projectPorts = siteProjectPortsOf(container);
    services.verbalSignoff = projectPorts.verbalSignoff;
    services.pendingProjectIds = [container]() -> QCoro::Task<QSet<QString>> {
        const auto queue = container ? container->read(offlineActionQueueProvider) : nullptr;
        if (!queue) {
            // Throws instead of returning an empty set, because an empty set would mean that
            // nothing is waiting and would let the deletion go on.
            throw AppError(QStringLiteral("The offline queue is not available."));
        }
        // The ids are read after this wait, as the set has to include the records the queue loads
        // while it initialises.
        co_await queue->initialise();
        co_return queue->pendingProjectIds();
    };
    // Wrapped just when the port is bound. A wrapper around an empty function would look usable,
    // and the sheet would then offer a delete button that cannot ask its question.
    if (const auto confirm = projectPorts.confirm) {
        services.confirmDelete = [confirm](QWidget *at, QString title, QString message) {
            return confirm(at, title, message, QStringLiteral("Delete project"));
        };
    }
    return services;
}

QCoro::Task<> showMobileProjectStatusSheet(QWidget *hub, Project project, std::function<void()> onDeleted,
                                           std::optional<MobileProjectStatusServices> given) {
    QPointer<QWidget> guard(hub);
    const MobileProjectStatusServices services = given ? *given : MobileProjectStatusServices::standard(hub);
    // The right to delete is settled once, as the sheet opens. A member who is still loading
    // counts as none, so the button is left out and does not appear later.
    const std::optional<WorkspaceMember> member = services.currentMember ? services.currentMember() : std::nullopt;
    const bool mayDelete = member && member->isCompanyAdmin();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    // The history comes from the container's ports even when the caller passes its own services;
    // where the port is not bound, the panel is left out.
    if (const auto history = siteProjectPortsOf(state::providerContainerOf(hub)).signoffHistory) {
        column->addWidget(history(project.id));
    }
    auto *sheet = new MobileBottomSheetShell(hub, QStringLiteral("flag"), QColor::fromRgba(siteRole::accent),
                                             QStringLiteral("Change project status"), content);
    sheet->setObjectName(QStringLiteral("mobileProjectStatusSheet"));
    QPointer<MobileBottomSheetShell> sheetGuard(sheet);
    for (const ProjectStatus status : allProjectStatuses) {
        auto *tile = new MobileStatusTile(status, status == project.status);
        // The result carries the status: one whose value is 2 closes the sheet with 102. The sheet
        // is the connection's context, so the handler ends with it.
        QObject::connect(tile, &QPushButton::clicked, sheet,
                         [sheet, status] { sheet->done(statusResultBase + int(status)); });
        column->addWidget(tile);
    }
    if (project.status != ProjectStatus::completed && services.verbalSignoff) {
        auto *verbal = new QPushButton(QStringLiteral("Record verbal client sign-off\u2026"));
        verbal->setObjectName(QStringLiteral("mobileVerbalSignoff"));
        setStyleRole(verbal, "variant", QStringLiteral("text"));
        // Starts the sign-off without closing the sheet. The lambda takes the guarded pointer and
        // copies of the id and the services, since the detached coroutine may outlast the sheet.
        QObject::connect(verbal, &QPushButton::clicked, sheet, [sheetGuard, id = project.id, services] {
            async::detach(recordMobileVerbalSignoff(sheetGuard, id, services), QCoreApplication::instance(), lcSite);
        });
        column->addWidget(verbal, 0, Qt::AlignLeft);
    }
    if (mayDelete && services.confirmDelete) {
        auto *remove = new QPushButton(QStringLiteral("Delete project"));
        remove->setObjectName(QStringLiteral("mobileDeleteProject"));
        remove->setIcon(materialIcon(QStringLiteral("delete"), siteColour(siteRole::softDanger), 18));
        setStyleRole(remove, "variant", QStringLiteral("text"));
        QPalette palette = remove->palette();
        palette.setColor(QPalette::ButtonText, siteColour(siteRole::softDanger));
        remove->setPalette(palette);
        QObject::connect(remove, &QPushButton::clicked, sheet, [sheet] { sheet->done(deleteResult); });
        column->addWidget(remove, 0, Qt::AlignLeft);
    }

    const int result = co_await openMobileSheet(sheet);
    // With the hub gone the choice is dropped, so neither the status write nor the deletion
    // starts.
    if (!guard) {
        co_return;
    }
    // Has to come before the range test below: 99 is under 100 and would otherwise be taken for a
    // plain close.
    if (result == deleteResult) {
        co_await deleteMobileProject(guard, project, std::move(onDeleted), services);
        co_return;
    }
    if (result < statusResultBase) {
        co_return;
    }
    // Reverses the tile's sum, so 102 gives back the status with value 2. Picking the current
    // status ends here without a write.
    const auto chosen = ProjectStatus(result - statusResultBase);
    if (chosen == project.status) {
        co_return;
    }
    co_await changeMobileProjectStatus(guard, project, chosen, services);
}

} // namespace pellorin::site
