/*
 * Keeps a record list on screen when a refresh fails, and runs the button that opens a report
 * pack. The frame has one content slot under a warning strip; the template built on it picks the
 * widget for each state and hands it to present(). The button runs openPack() as a detached
 * coroutine, and setOpening() alone changes its flag, text, icon, ring and enabled state, so these
 * cannot drift apart.
 */
#include "features/site/presentation/site_retained_records.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_status_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/transient_message.h"

#include "core/theme/metrics.h"
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::site {

MobileRetainedRecordsFrame::MobileRetainedRecordsFrame(std::function<void()> retry, QWidget *parent)
    : QWidget(parent), m_strip(new PanelFrame(site::PanelDecoration{QColor::fromRgba(siteRole::warningStrip),
                                                                    QColor::fromRgba(siteRole::warningStrip), 12})),
      m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(insets::flush);
    m_column->setSpacing(space::related);
    m_strip->setObjectName(QStringLiteral("retainedRecordsStrip"));
    auto *row = new QHBoxLayout(m_strip);
    row->setContentsMargins(space::items, space::related, space::related, space::related);
    row->addWidget(tintedLabel(QStringLiteral("Showing saved records. The latest refresh failed."), 13, QFont::DemiBold,
                               QColor::fromRgba(siteRole::warningInk)),
                   1);
    m_retryButton = textButton(QStringLiteral("Retry"));
    m_retryButton->setObjectName(QStringLiteral("retainedRecordsRetry"));
    connect(m_retryButton, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry) {
            retry();
        }
    });
    row->addWidget(m_retryButton);
    m_column->addWidget(m_strip);
    m_strip->hide();
}

// Asks for the hidden flag, not isVisible(): the answer also holds while the frame itself is not
// on screen yet.
bool MobileRetainedRecordsFrame::stripShown() const { return !m_strip->isHidden(); }

// Takes over `view`, which must be non-null and not the current content, as the current one is
// given up for deletion here.
void MobileRetainedRecordsFrame::present(QWidget *view, bool strip) {
    m_strip->setHidden(!strip);
    if (m_content) {
        // Hidden at once because deleteLater() leaves it alive until the event loop runs; until
        // then it would share the column with the new content.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = view;
    m_content->setObjectName(QStringLiteral("records-content"));
    m_column->addWidget(m_content, 1);
}

MobileReportPackButton::MobileReportPackButton(OpenAction open, QWidget *parent)
    : QPushButton(parent), m_open(std::move(open)) {
    setObjectName(QStringLiteral("mobileReportPackButton"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout holds only the ring; the button paints its text and icon itself.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::items, space::none, space::none, space::none);
    m_ring = new PellorinSpinner(18, 2);
    row->addWidget(m_ring, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch();
    connect(this, &QPushButton::clicked, this,
            [this] { async::detach(openPack(), QCoreApplication::instance(), lcSite); });
    // Sets the idle look. It has to come after m_ring is created, since setOpening() uses the
    // ring.
    setOpening(false);
}

void MobileReportPackButton::setOpening(bool opening) {
    m_opening = opening;
    m_ring->setVisible(opening);
    setEnabled(!opening);
    setText(literalText(opening ? QStringLiteral("Opening report pack…") : QStringLiteral("Choose Reports & Share")));
    setIcon(opening ? QIcon() : materialIcon(QStringLiteral("link"), siteColour(siteRole::onSurface), 20));
}

QCoro::Task<> MobileReportPackButton::openPack() {
    // Disabling the button stops clicks, but openPack() is public and can also be called directly.
    if (m_opening) {
        co_return;
    }
    // The button may be destroyed while the task is suspended, so `self` is checked before members
    // are touched again.
    QPointer<MobileReportPackButton> self(this);
    setOpening(true);
    // A copy in the coroutine frame keeps the action and its captures alive even if the button
    // goes away during the wait.
    const OpenAction open = m_open;
    bool failed = false;
    try {
        // Lets the action restore the button before its task ends; the setOpening(false) at the
        // end then just repeats the same state.
        const std::function<void()> ready = [self] {
            if (self) {
                self->setOpening(false);
            }
        };
        // An empty action throws std::bad_function_call here, which ends in the same message as a
        // failed open.
        QCoro::Task<> opening = open(ready);
        co_await std::move(opening);
    } catch (const std::exception &) {
        // Only noted here: the message needs a living button, which is checked first.
        failed = true;
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        showTransientMessage(this, QStringLiteral("The report pack could not be opened. Please try again."));
    }
    setOpening(false);
}

} // namespace pellorin::site
