/*
 * Shows a strip about writes still held on the device and opens a sheet from which they can be
 * sent again. The queue port is the shared state: the strip and the sheet's view both register
 * with onChanged() and read pendingWrites() and isSyncing() afresh when it calls back. A tap on
 * the strip runs showPendingMobileUpdates(), which puts the view in a bottom sheet and waits for
 * it to close. The view's retry coroutine can outlive the view, so it checks that the view still
 * exists after its wait.
 */
#include "features/site/presentation/site_offline_banner.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "core/widgets/clear_layout.h"
#include "features/site/data/site_offline_flush.h"
#include "features/site/domain/site_layout.h"
#include "features/site/domain/site_projects.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "model/records/domain/pending_action_write.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/transient_message.h"

#include "core/theme/metrics.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::site {

MobileOfflineSyncBanner::MobileOfflineSyncBanner(std::shared_ptr<SiteOfflineFlushPort> queue, QWidget *parent)
    : QFrame(parent), m_queue(std::move(queue)) {
    setObjectName(QStringLiteral("mobileOfflineSyncBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::row);
    row->setSpacing(space::related);
    m_icon = mobileSymbol(QStringLiteral("cloud_off"), siteColour(siteRole::onSurface), 20);
    m_spinner = new PellorinSpinner(16, 2);
    m_text = sizedLabel(QString(), 13, QFont::Bold, QStringLiteral("primary"), false);
    m_text->setObjectName(QStringLiteral("mobileOfflineSyncText"));
    m_details = sizedLabel(QStringLiteral("Details"), 13, QFont::Black, QStringLiteral("primary"), false);
    row->addWidget(m_icon);
    row->addWidget(m_spinner);
    row->addWidget(m_text, 1);
    row->addWidget(m_details);
    // A null queue is allowed: nothing is followed then, and refresh() counts 0 writes and hides
    // the strip.
    if (m_queue) {
        m_queue->onChanged(this, [this] { refresh(); });
    }
    refresh();
}

// isHidden() reflects the strip's own hide() or show(), so the text is still returned while a
// parent page is off screen.
QString MobileOfflineSyncBanner::text() const { return isHidden() ? QString() : m_text->text(); }

// Visibility depends on m_active, the number of pending writes and whether a flush is running.
// With 0 writes and a flush still running the strip stays up; with 2 writes and m_active false it
// hides.
void MobileOfflineSyncBanner::refresh() {
    const int count = m_queue ? int(m_queue->pendingWrites().size()) : 0;
    m_syncing = m_queue && m_queue->isSyncing();
    if (!m_active || (count == 0 && !m_syncing)) {
        hide();
        return;
    }
    m_text->setText(site::offlineBannerText(count, m_syncing));
    m_icon->setVisible(!m_syncing);
    m_spinner->setVisible(m_syncing);
    m_details->setVisible(!m_syncing);
    setCursor(m_syncing ? Qt::ArrowCursor : Qt::PointingHandCursor);
    show();
    // paintEvent() picks the background from m_syncing, so a repaint is requested even if the
    // strip was already showing.
    update();
}

void MobileOfflineSyncBanner::setActive(bool active) {
    m_active = active;
    refresh();
}

// Uses the m_syncing value of the last refresh(). Letting go outside the strip cancels the tap.
void MobileOfflineSyncBanner::mouseReleaseEvent(QMouseEvent *event) {
    if (m_syncing || !rect().contains(event->position().toPoint())) {
        return;
    }
    async::detach(showPendingMobileUpdates(this, m_queue), QCoreApplication::instance(), lcSite);
}

void MobileOfflineSyncBanner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(m_syncing ? siteRole::syncingBanner : siteRole::waitingBanner));
}

namespace {

// The sheet's rows and button, rebuilt whenever the queue changes.
class PendingUpdatesView : public QWidget {
public:
    PendingUpdatesView(std::shared_ptr<SiteOfflineFlushPort> queue, QWidget *parent = nullptr)
        : QWidget(parent), m_queue(std::move(queue)), m_rows(new QVBoxLayout) {
        setObjectName(QStringLiteral("pendingUpdatesView"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(insets::flush);
        column->setSpacing(space::items);
        column->addWidget(sizedLabel(QStringLiteral("These updates are kept on this device until "
                                                    "the server confirms they have saved."),
                                     13, QFont::Normal, QStringLiteral("muted")));
        m_rows->setSpacing(space::related);
        column->addLayout(m_rows);
        m_button = new QPushButton;
        m_button->setObjectName(QStringLiteral("retrySync"));
        connect(m_button, &QPushButton::clicked, this,
                [this] { async::detach(retry(), QCoreApplication::instance(), lcSite); });
        column->addWidget(m_button);
        // Registered once m_button exists, because rebuild() sets the button's text, icon and
        // enabled state.
        m_queue->onChanged(this, [this] { rebuild(); });
        rebuild();
    }

    // Replaces the rows alone. The button lies outside m_rows, so a rebuild started by its own
    // click doesn't remove it.
    void rebuild() {
        clearLayout(m_rows);
        const QList<PendingActionWrite> writes = m_queue->pendingWrites();
        if (writes.isEmpty()) {
            m_rows->addWidget(
                sizedLabel(QStringLiteral("All updates synced."), 14, QFont::Bold, QStringLiteral("primary")));
        }
        for (const PendingActionWrite &write : writes) {
            auto *row = new PanelFrame(site::mobilePanelDecoration());
            row->setObjectName(QStringLiteral("pendingUpdateRow"));
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(insets::row);
            layout->addWidget(mobileSymbol(QStringLiteral("upload"), siteColour(siteRole::onSurface), 20), 0,
                              Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->addWidget(sizedLabel(write.item.title, 14, QFont::Bold, QStringLiteral("primary")));
            texts->addWidget(sizedLabel(pendingActionSyncExplanation(write.lastFailure), 12, QFont::Normal,
                                        QStringLiteral("muted")));
            layout->addLayout(texts, 1);
            m_rows->addWidget(row);
        }
        // m_retrying covers the moments when retry() is running but the queue doesn't report a
        // flush, which keeps a second click from starting another one.
        const bool syncing = m_queue->isSyncing() || m_retrying;
        m_button->setText(syncing ? QStringLiteral("Syncing…") : QStringLiteral("Retry sync"));
        m_button->setIcon(materialIcon(QStringLiteral("sync"), siteColour(siteRole::onSurface), 20));
        m_button->setEnabled(!syncing && !writes.isEmpty());
    }

private:
    // Sets m_retrying and redraws before the flush, then undoes both on success and on failure
    // alike. The failure is carried out of the catch block in a flag, so one path handles the
    // clean-up.
    QCoro::Task<> retry() {
        QPointer<PendingUpdatesView> self(this);
        // The coroutine keeps its own share of the queue, so the port lives until flush() ends
        // even if the view is destroyed meanwhile.
        const auto queue = m_queue;
        m_retrying = true;
        rebuild();
        bool failed = false;
        try {
            co_await queue->flush(true);
        } catch (const std::exception &) {
            failed = true;
        }
        // The sheet may have been closed during the flush; past this point members are used, so a
        // destroyed view ends the coroutine here.
        if (!self) {
            co_return;
        }
        m_retrying = false;
        rebuild();
        if (failed) {
            showTransientMessage(this, QStringLiteral("Unable to sync yet. Your saved "
                                                      "updates are still on this device."));
        }
    }

    std::shared_ptr<SiteOfflineFlushPort> m_queue;
    QVBoxLayout *m_rows;
    QPushButton *m_button;
    bool m_retrying = false;
};

} // namespace

QCoro::Task<> showPendingMobileUpdates(QWidget *context, std::shared_ptr<SiteOfflineFlushPort> queue) {
    // Without a parent widget or a queue there is nothing to show, and the task completes at once.
    if (!context || !queue) {
        co_return;
    }
    auto *view = new PendingUpdatesView(queue);
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("cloud_off"), QColor::fromRgba(siteRole::accent),
                                             QStringLiteral("Saved updates"), view);
    sheet->setObjectName(QStringLiteral("pendingMobileUpdatesSheet"));
    co_await openMobileSheet(sheet);
}

} // namespace pellorin::site
