/*
 * Shows the stored bytes against the quota, with a bar and a line per month. The panel's heading
 * is built once; below it, the state layout is emptied and filled again by render() whenever the
 * listened provider reports a loading, failed or loaded value. The retry button invalidates that
 * provider and leaves the drawing to the listener. Thresholds, ratios and size texts come from the
 * storage_usage functions, so the widgets here just turn them into colours, labels and a painted
 * bar.
 */
#include "features/admin/presentation/admin_storage_usage_panel.h"

#include "features/admin/data/admin_providers.h"

#include "core/theme/admin_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/buttons.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace pellorin::admin {

namespace admin_storage_usage_panel {
namespace {

// Empties the layout by taking its first item until none is left. An item does not own its widget,
// so both are dealt with; spacing has no widget and loses just its item. Widgets in a nested
// layout would not be reached, so add widgets and spacing directly.
void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Deletion waits for the event loop, because the retry button may be cleared away
            // while its own click is still being handled. Hiding it first keeps the old widget
            // from showing beside the new ones until then.
            widget->deleteLater();
        }
        delete item;
    }
}

QWidget *monthLine(const StorageUsageMonth &month) {
    using storage_usage::formatSize;
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    QLabel *name =
        sizedLabel(formatDatePattern(month.month, u"MMM yyyy"), 10, QFont::Bold, QStringLiteral("primary"), false);
    // One fixed width for the month names makes the columns line up, since each month is a
    // separate widget with its own layout. The two texts after it have the same stretch.
    name->setFixedWidth(92);
    row->addWidget(name);
    // A month without an average says so and does not show a zero. With one, the number of sampled
    // days follows: 1 gives "1 day", 12 gives "12 days".
    const QString average = month.averageBytes
                                ? QStringLiteral("Avg stored ") + formatSize(*month.averageBytes) +
                                      QStringLiteral(" · ") + QString::number(month.sampledDays) +
                                      (month.sampledDays == 1 ? QStringLiteral(" day") : QStringLiteral(" days"))
                                : QStringLiteral("No daily readings");
    row->addWidget(roleLabel(average, QStringLiteral("muted")), 1);
    row->addWidget(
        roleLabel(QStringLiteral("Files still held ") + formatSize(month.retainedUploadBytes), QStringLiteral("muted")),
        1);
    return line;
}

} // namespace
} // namespace admin_storage_usage_panel

StorageUsageBar::StorageUsageBar(double ratio, QColor colour, QWidget *parent)
    : QWidget(parent), m_ratio(ratio), m_colour(std::move(colour)) {
    setFixedHeight(10);
    setAccessibleName(QStringLiteral("Current file storage"));
    // Assistive technology gets the figure as text, since the bar is only painted: a ratio of
    // 0.756 is read as "76 %".
    setAccessibleDescription(QStringLiteral("%1 %").arg(std::lround(m_ratio * 100)));
}

void StorageUsageBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    painter.setBrush(PortalTheme::divider(this));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The fill is the track's width times the ratio: 240 at 0.25 gives 60. At 0 nothing is drawn
    // over the track. The ratio is used as given, so the caller has to pass one from 0 to 1.
    if (m_ratio > 0) {
        painter.setBrush(m_colour);
        const QRectF fill(track.left(), track.top(), track.width() * m_ratio, track.height());
        painter.drawRoundedRect(fill, track.height() / 2, track.height() / 2);
    }
}

// The limits belong to levelOf(); here a level just gets its colour. The context widget serves to
// find the theme that the normal level's primary colour comes from.
QColor AdminStorageUsagePanel::barColour(double ratio, const QWidget *context) {
    switch (storage_usage::levelOf(ratio)) {
    case storage_usage::StorageLevel::full: return QColor(PellorinTheme::danger);
    case storage_usage::StorageLevel::near: return QColor(adminpalette::warningAmber);
    case storage_usage::StorageLevel::normal: break;
    }
    return PellorinTheme::of(context).primary;
}

AdminStorageUsagePanel::AdminStorageUsagePanel(QWidget *parent) : QWidget(parent) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(sizedLabel(QStringLiteral("File storage usage"), 18, QFont::Black, QStringLiteral("primary")));
    column->addWidget(roleLabel(QStringLiteral("Photos, PDFs, drawings and other files across the Pellorin project, "
                                               "including demo and retained files."),
                                QStringLiteral("muted")));
    // This layout must exist before the provider is listened to below, because render() starts by
    // clearing it.
    m_state = new QVBoxLayout;
    m_state->setSpacing(space::related);
    column->addLayout(m_state);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content));
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        // Kept for the retry button, which needs the container long after this callback has
        // returned.
        m_container = &container;
        container.listen(
            adminStorageUsageProvider, this, [this](const state::AsyncValue<StorageUsage> &usage) { render(usage); },
            true);
    });
}

void AdminStorageUsagePanel::render(const state::AsyncValue<StorageUsage> &usage) {
    using storage_usage::formatSize;
    admin_storage_usage_panel::clearLayout(m_state);
    // Loading is tested first, so a reload replaces the figures with the bar whatever else the
    // value holds. A range of 0 to 0 makes QProgressBar show a busy state without a percentage.
    if (usage.isLoading()) {
        auto *bar = new QProgressBar;
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        m_state->addWidget(bar);
        return;
    }
    // A value that is neither loading nor present counts as failed too, so value() below is read
    // only when there is one.
    if (usage.hasError() || !usage.hasValue()) {
        PellorinButton *retry =
            outlinedButton(QStringLiteral("Storage usage could not load. Retry"), QStringLiteral("refresh"));
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_container) {
                m_container->invalidate(adminStorageUsageProvider);
            }
        });
        m_state->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    const StorageUsage &figures = usage.value();
    m_state->addWidget(sizedLabel(formatSize(figures.storedBytes) + QStringLiteral(" of ") +
                                      formatSize(figures.quotaBytes) + QStringLiteral(" stored"),
                                  14, QFont::Black, QStringLiteral("primary")));
    const double ratio = storage_usage::fillRatio(figures.storedBytes, figures.quotaBytes);
    m_state->addWidget(new StorageUsageBar(ratio, barColour(ratio, this)));
    // The time of the reading is turned into local time for display; a missing one is shown as
    // "unknown".
    const QString checked =
        figures.asOf ? formatDateTimePattern(figures.asOf->toLocalTime(), u"d MMM, HH:mm") : QStringLiteral("unknown");
    m_state->addWidget(roleLabel(formatGrouped(figures.objects) + QStringLiteral(" files · Checked ") + checked,
                                 QStringLiteral("muted")));
    if (figures.unknownSizes >= 1) {
        m_state->addWidget(tintedLabel(QStringLiteral("Size unavailable for ") + formatGrouped(figures.unknownSizes) +
                                           QStringLiteral(" files."),
                                       10, QFont::Normal, QColor(PellorinTheme::danger)));
    }
    m_state->addSpacing(space::related);
    m_state->addWidget(sizedLabel(QStringLiteral("Monthly history"), 12, QFont::Black, QStringLiteral("primary")));
    m_state->addWidget(roleLabel(QStringLiteral("Average stored uses daily readings from when tracking began. Files "
                                                "still held are grouped by their original upload month. Supabase "
                                                "bills using its own billing-period average."),
                                 QStringLiteral("muted")));
    // Months appear in the order they arrive; with none, the heading and its explanation stand
    // alone.
    for (const StorageUsageMonth &month : figures.months) {
        m_state->addWidget(admin_storage_usage_panel::monthLine(month));
    }
}

} // namespace pellorin::admin
