/*
 * Lists the subscriber companies with a search, a limit on the rows shown and four actions per
 * row. The search text and the limit live in a shared list state: each input changes that state
 * and then calls rebuild(), which asks for the matching rows and pours them into the tiles. A tile
 * passes its row on to its actions, so tile and buttons change company together. The actions that
 * wait for a dialog or the backend are coroutines, and they check that their widget still exists
 * before they touch it again.
 */
#include "features/admin/presentation/admin_subscriber_panel.h"

#include "features/admin/data/admin_logging.h"
#include "features/admin/data/admin_providers.h"
#include "features/admin/domain/subscriber_list.h"
#include "features/admin/presentation/admin_company_forms.h"
#include "features/admin/presentation/admin_panel_kit.h"
#include "features/dashboard/data/dashboard_page_data.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/admin_palette.h"
#include "core/theme/metrics.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_theme.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace pellorin::admin {

namespace {

// Notices go on the window: the panel is rebuilt when the summary reloads, the window stays.
void notify(QWidget *panel, const QString &text) {
    // A panel that is gone, or hidden itself or through a parent, gets no notice: the text is
    // dropped, failures included.
    if (panel && panel->isVisible()) {
        showTransientMessage(panel->window(), text);
    }
}

// The rounded box behind a row. The list's rows share a size or two, so the box of each size is
// painted once into an image the rows blit on every repaint.
class RowFrame : public QWidget {
public:
    RowFrame() { setAttribute(Qt::WA_StyledBackground, true); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.drawImage(QPoint(),
                          box(size(), devicePixelRatioF(), PortalTheme::divider(this), PortalTheme::softSurface(this)));
    }

private:
    // The colours are part of the key along with size and scale, so a changed theme gets a new
    // image and not the old box. The store is shared by all frames and has no lock, which works
    // because widgets paint on the GUI thread alone.
    static QImage box(QSize size, qreal scale, const QColor &border, const QColor &fill) {
        struct Kept {
            QSize size;
            qreal scale;
            QColor border;
            QColor fill;
            QImage image;
        };
        static std::vector<Kept> kept;
        for (const Kept &entry : kept) {
            if (entry.size == size && entry.scale == scale && entry.border == border && entry.fill == fill) {
                return entry.image;
            }
        }
        // At most four images are kept. The one added first goes, even if it was used a moment
        // ago; a fifth size, for instance one met while the window is being resized, pushes it
        // out.
        if (kept.size() == 4) {
            kept.erase(kept.begin());
        }
        // The image has real pixels while painting uses logical ones: a row of 300 by 60 at a
        // scale of 2 gets 600 by 120 pixels. Its memory starts out undefined, so it is filled with
        // transparent first, or the corners outside the curve would show rubbish.
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is copied into the store and
            // returned. The copies then share the same pixels.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(border, 1));
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(QPointF(), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), radius::card,
                                    radius::card);
        }
        kept.push_back(Kept{size, scale, border, fill, image});
        return image;
    }
};

} // namespace

AdminSubscriberRowActions::AdminSubscriberRowActions(AdminSubscriberRow row, AppNavigation *navigation, QWidget *parent)
    : QWidget(parent), m_row(std::move(row)), m_navigation(navigation) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    m_view = symbolButton(QStringLiteral("visibility"), QStringLiteral("View dashboard"));
    m_email = symbolButton(QStringLiteral("mail"), QStringLiteral("Send secure setup email"));
    m_manage = symbolButton(QStringLiteral("edit"), QStringLiteral("Manage company"));
    m_delete = symbolButton(QStringLiteral("delete"), QStringLiteral("Delete company"));
    for (QToolButton *button : {m_view, m_email, m_manage, m_delete}) {
        layout->addWidget(button);
    }
    connect(m_view, &QToolButton::clicked, this, [this] { viewDashboard(); });
    connect(m_email, &QToolButton::clicked, this, [this] { async::detach(sendSetupEmail(), this, lcAdmin); });
    connect(m_manage, &QToolButton::clicked, this, [this] { async::detach(manageCompany(), this, lcAdmin); });
    connect(m_delete, &QToolButton::clicked, this, [this] { async::detach(deleteCompany(), this, lcAdmin); });
    // Sets the state of the email button for the first row. The argument is a copy, so passing the
    // member to a method that overwrites it does no harm.
    setRow(m_row);
}

void AdminSubscriberRowActions::setRow(AdminSubscriberRow row) {
    m_row = std::move(row);
    // A missing address and one of just spaces count the same: the button is off and its tooltip
    // says what to add.
    const bool hasEmail = !m_row.firstAdminEmail.value_or(QString()).trimmed().isEmpty();
    m_email->setEnabled(hasEmail);
    m_email->setToolTip(hasEmail ? QStringLiteral("Send secure setup email")
                                 : QStringLiteral("Add the first admin email before sending setup"));
}

// Without a navigation of its own the widget looks up the current one at each call, so nothing
// outdated is stored.
AppNavigation *AdminSubscriberRowActions::navigation() const {
    return m_navigation ? m_navigation : AppNavigation::current();
}

void AdminSubscriberRowActions::viewDashboard() {
    state::ProviderContainer *container = state::providerContainerOf(this);
    AppNavigation *nav = navigation();
    // Both are checked before anything happens, so support view is not entered when there is no
    // navigation to follow it.
    if (!container || !nav) {
        return;
    }
    // The id first: the route table lets a platform administrator leave the portal only in support view.
    dashboard::enterDashboardSupportView(*container, m_row.workspaceId);
    nav->go(QStringLiteral("/dashboard"));
}

QCoro::Task<> AdminSubscriberRowActions::sendSetupEmail() {
    // The tile may be deleted while the request runs. The pointer then turns null, and each use of
    // the widget after the wait checks it first.
    QPointer<AdminSubscriberRowActions> self(this);
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        co_return;
    }
    // A copy for the whole run: the search can give this tile another company while the email is
    // on its way, and the notice must name the address that was used.
    const AdminSubscriberRow row = m_row;
    try {
        std::shared_ptr<AdminDashboardRepository> repository = container->read(adminDashboardRepositoryProvider);
        if (!repository) {
            // Thrown and not shown directly, so that a missing backend and a failed request end in
            // the same handler below.
            throw AppError(QStringLiteral("The owner portal is not connected to a backend."));
        }
        co_await repository->sendSubscriberAdminInvite(row);
    } catch (...) {
        if (self) {
            notify(self, failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (self) {
        notify(self,
               QStringLiteral("Setup email sent to ") + row.firstAdminEmail.value_or(QString()) + QStringLiteral("."));
    }
}

QCoro::Task<> AdminSubscriberRowActions::manageCompany() {
    QPointer<AdminSubscriberRowActions> self(this);
    try {
        // The dialog's result is not used here; just a failure leads to a notice.
        co_await showEditSubscriberDialog(this, m_row); // a saved edit tells the portal's summary
    } catch (...) {
        if (self) {
            notify(self, failureMessage(std::current_exception()));
        }
        co_return;
    }
}

QCoro::Task<> AdminSubscriberRowActions::deleteCompany() {
    QPointer<AdminSubscriberRowActions> self(this);
    // The dialog can stay open for long, and the provider scope may be gone by the time it is
    // answered, so the container is held by a pointer that turns null with it.
    QPointer<state::ProviderContainer> scope(state::providerContainerOf(this));
    const QString text = QStringLiteral("This will remove ") + m_row.companyName +
                         QStringLiteral(" and its linked projects, team and records. Use this only for test or "
                                        "wrongly-created companies.");
    const bool confirmed =
        co_await confirmAction(window(), QStringLiteral("Delete company?"), text, QStringLiteral("Delete"), true);
    // Cancelling ends here without a notice. The check on the widget must come before its row is
    // read below.
    if (!confirmed || !self || !scope) {
        co_return;
    }
    const QString workspaceId = m_row.workspaceId;
    try {
        std::shared_ptr<AdminDashboardRepository> repository = scope->read(adminDashboardRepositoryProvider);
        if (!repository) {
            throw AppError(QStringLiteral("The owner portal is not connected to a backend."));
        }
        co_await repository->deleteSubscriberCompany(workspaceId);
    } catch (...) {
        if (self) {
            notify(self, failureMessage(std::current_exception()));
        }
        co_return;
    }
}

AdminSubscriberRowTile::AdminSubscriberRowTile(const AdminSubscriberRow &row, AppNavigation *navigation,
                                               QWidget *parent)
    : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    // The frame paints the box and holds the row's layout, so the texts and buttons lie on top of
    // it.
    auto *frame = new RowFrame;
    outer->addWidget(frame);
    auto *line = new QHBoxLayout(frame);
    line->setContentsMargins(insets::card);
    line->setSpacing(space::items);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    // The three lines start empty, and setRow() at the end fills them, so first use and reuse of a
    // tile go through the same code. The lines and the actions must all exist before that call.
    m_name = elidedLine(QString(), 11, QFont::Bold, QStringLiteral("primary"));
    m_counts = elidedLine(QString(), 10, QFont::Normal, QStringLiteral("muted"));
    m_contact = elidedLine(QString(), 10, QFont::Normal, QStringLiteral("muted"));
    texts->addWidget(m_name);
    texts->addWidget(m_counts);
    texts->addWidget(m_contact);
    line->addLayout(texts, 1);
    m_actions = new AdminSubscriberRowActions(row, navigation);
    line->addWidget(m_actions, 0, Qt::AlignVCenter);
    setRow(row);
}

void AdminSubscriberRowTile::setRow(const AdminSubscriberRow &row) {
    m_workspaceId = row.workspaceId;
    m_name->setFullText(row.companyName);
    m_counts->setFullText(QString::number(row.memberCount) + QStringLiteral(" users · ") +
                          QString::number(row.projectCount) + QStringLiteral(" projects"));
    const QString contact = subscriber_list::billingContactSummary(row);
    m_contact->setFullText(contact);
    // A company without a contact shows two lines, and the hidden one takes no room. The
    // visibility is set each time because the tile may have shown another company before.
    m_contact->setVisible(!contact.isEmpty());
    m_actions->setRow(row);
}

AdminSubscriberPanel::AdminSubscriberPanel(QList<AdminSubscriberRow> subscribers,
                                           std::shared_ptr<AdminSubscriberListState> state, AppNavigation *navigation,
                                           QWidget *parent)
    : QWidget(parent), m_subscribers(std::move(subscribers)),
      m_state(state ? std::move(state) : std::make_shared<AdminSubscriberListState>()), m_navigation(navigation) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    m_search = new AdminTextField(QStringLiteral("Search company, contact email or phone"), QStringLiteral("search"));
    // Set before the text signal is connected further down, so restoring a search does not call
    // rebuild() while the rows and the footer are still missing.
    m_search->setText(m_state->search);
    column->addWidget(m_search);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(insets::flush);
    m_rows->setSpacing(space::related);
    column->addWidget(rows);
    m_empty = emptyLine(QStringLiteral("No subscriber companies match this view."));
    column->addWidget(m_empty);

    m_footer = new QWidget;
    auto *footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(insets::flush);
    footer->setSpacing(space::items);
    m_hidden = roleLabel(QString(), QStringLiteral("muted"));
    footer->addWidget(m_hidden, 1);
    m_showMore = outlinedButton(QStringLiteral("Show more"), QStringLiteral("expand_more"));
    m_showAll = textButton(QStringLiteral("Show all"));
    footer->addWidget(m_showMore);
    footer->addWidget(m_showAll);
    column->addWidget(m_footer);
    connect(m_showMore, &QPushButton::clicked, this, [this] {
        // Raises the limit kept in the shared state, so the longer list also holds for later
        // searches.
        m_state->limit += subscriber_list::limitStep;
        rebuild();
    });
    connect(m_showAll, &QPushButton::clicked, this, [this] {
        // Never lowers the limit: with a limit of 50 and 120 matches it becomes 120, and with 30
        // matches it stays 50. The number is what is kept, so a later search with 300 matches
        // shows 120 of them.
        m_state->limit = std::max(m_state->limit, m_matches);
        rebuild();
    });

    auto *panel = new AdminPanel(QStringLiteral("business"), QStringLiteral("Subscribers"), QString(), body,
                                 QColor(adminpalette::violet));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    // Adding the panel to this layout makes it a direct child, which is how subtitle() and
    // rebuild() find it.
    outer->addWidget(panel);
    if (auto *edit = qobject_cast<QLineEdit *>(m_search->field()->editor())) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_state->search = text;
            rebuild();
        });
    }
    // Must come last: it uses the tiles' layout, the empty notice, the footer and the panel's
    // subtitle.
    rebuild();
}

QString AdminSubscriberPanel::subtitle() const {
    // Looks among direct children only, so the search does not go down into the tiles.
    const auto *panel = findChild<AdminPanel *>(QString(), Qt::FindDirectChildrenOnly);
    return panel ? panel->subtitle() : QString();
}

// Tiles are kept and given other rows as the search changes, so that a keystroke builds no widget
// unless more rows show than before.
void AdminSubscriberPanel::rebuild() {
    // The matches are positions in the full list and not rows: a match of 7 means rows[7].
    const QList<qsizetype> matches = m_subscribers.matching(m_state->search);
    const QList<AdminSubscriberRow> &rows = m_subscribers.rows();
    // Kept as a member because "Show all" needs the count later.
    m_matches = int(matches.size());
    if (auto *panel = findChild<AdminPanel *>(QString(), Qt::FindDirectChildrenOnly)) {
        panel->setSubtitle(QString::number(m_matches) + QStringLiteral(" shown from ") + QString::number(rows.size()) +
                           QStringLiteral(" subscriber companies."));
    }
    // With 30 matches and a limit of 25, tiles 0 to 24 are filled and shown, the footer appears
    // and its text reads "5 more hidden".
    m_shown = std::min(m_matches, m_state->limit);
    for (int i = 0; i < m_shown; ++i) {
        // A tile belongs to a place in the list and not to a company: tile i takes whichever row
        // is match i now. It may have been hidden by a narrower search, so it is shown again.
        if (i < m_tiles.size()) {
            m_tiles[i]->setRow(rows[matches[i]]);
            m_tiles[i]->show();
        } else {
            auto *tile = new AdminSubscriberRowTile(rows[matches[i]], m_navigation);
            // Added to the list and the layout together, so that a tile's index is also its place
            // on screen.
            m_tiles.append(tile);
            m_rows->addWidget(tile);
        }
    }
    // Tiles that are not needed are hidden and kept, so the number of tiles stays at the most ever
    // shown by this panel.
    for (int i = m_shown; i < m_tiles.size(); ++i) {
        m_tiles[i]->hide();
    }
    // The notice and the footer never show together: with no match nothing is shown and nothing is
    // left over, so the footer's test is 0 < 0.
    m_empty->setVisible(m_matches == 0);
    m_footer->setVisible(m_shown < m_matches);
    m_hidden->setText(QString::number(m_matches - m_shown) + QStringLiteral(" more hidden"));
}

} // namespace pellorin::admin
