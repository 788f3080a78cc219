/*
 * Builds a bottom sheet in which the user moves one programme row's dates and says why, and hands
 * the result back as a date adjustment. The content widget keeps the working dates and the
 * follow-on choice in m_values; each date pick or switch tap changes m_values and then calls
 * rebuildDates() to redraw from it. The two text fields stay outside that cycle and are read when
 * apply() runs. The coroutine at the end wraps the content in a sheet, waits for it to close and
 * returns the adjustment, or nullopt when nothing was applied.
 */
#include "features/site/presentation/programme_date_sheet.h"

#include "core/theme/metrics.h"
#include "core/theme/site_palette.h"
#include "core/widgets/clear_layout.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "model/programme/domain/programme_update_view.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_frame.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace pellorin::site {

namespace {

// The follow-on switch: a tappable panel.
class ProgrammeFollowOnSwitch : public PanelFrame {
public:
    ProgrammeFollowOnSwitch(std::function<void()> onTap)
        : PanelFrame(site::mobilePanelDecoration(siteColour(siteRole::rowCard), siteColour(siteRole::onSurface, 0.1))),
          m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, not press, and only while the pointer is still inside the panel, so a press
    // that slides off before letting go does not flip the switch.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
};

// Joins whichever sentences apply with a space. A critical row with 2 followers gives "This row is
// marked as critical path. 2 linked follow-on rows found."; a row that is neither critical nor
// followed gives an empty string, which the constructor takes to mean no notice panel.
QString pdsNotice(const site::MobileProgrammeTask &row, qsizetype followers) {
    QStringList sentences;
    if (row.critical) {
        sentences << QStringLiteral("This row is marked as critical path.");
    }
    if (followers > 0) {
        sentences << QString::number(followers) +
                         (followers == 1 ? QStringLiteral(" linked follow-on row")
                                         : QStringLiteral(" linked follow-on rows")) +
                         QStringLiteral(" found.");
    }
    return sentences.join(QLatin1Char(' '));
}

} // namespace

// The start values are worked out from m_row because row has already been moved from. Members
// initialise in declaration order, so m_row has to stay declared ahead of m_values. A missing
// earlier adjustment is passed on as a null pointer.
MobileProgrammeDateSheetContent::MobileProgrammeDateSheetContent(
    site::MobileProgrammeTask row, std::optional<site::MobileProgrammeDateAdjustment> existing,
    QList<site::MobileProgrammeTask> followOn, QDate today, std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent), m_row(std::move(row)), m_followOn(std::move(followOn)), m_now(std::move(now)),
      m_values(site::programmeDateSheetStart(m_row, existing ? &*existing : nullptr, today)) {
    setObjectName(QStringLiteral("programmeDateSheetContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    auto *name = sizedLabel(m_row.name, 16, QFont::Bold, QStringLiteral("primary"));
    name->setObjectName(QStringLiteral("programmeDateRowName"));
    column->addWidget(name);
    m_current = tintedLabel(currentText(), 13, QFont::DemiBold, siteColour(siteRole::supportingText));
    m_current->setObjectName(QStringLiteral("programmeDateCurrent"));
    column->addWidget(m_current);
    const QString notice = pdsNotice(m_row, m_followOn.size());
    if (!notice.isEmpty()) {
        auto *panel = new PanelFrame(
            site::mobilePanelDecoration(siteColour(siteRole::pending, 0.08), siteColour(siteRole::pending, 0.6)));
        panel->setObjectName(QStringLiteral("programmeDateNotice"));
        auto *panelRow = new QHBoxLayout(panel);
        panelRow->setContentsMargins(insets::card);
        m_notice = tintedLabel(notice, 13, QFont::DemiBold, siteColour(siteRole::pending));
        panelRow->addWidget(m_notice);
        column->addWidget(panel);
    }
    // The date pickers get a layout of their own so that rebuildDates() can empty it without
    // touching the text fields or what has been typed in them.
    m_dates = new QVBoxLayout;
    m_dates->setSpacing(space::related);
    column->addLayout(m_dates);
    // The switch exists only when there are rows to move; rebuildDates() tests m_switch before it
    // touches the mark and the text.
    if (!m_followOn.isEmpty()) {
        QPointer<MobileProgrammeDateSheetContent> self(this);
        m_switch = new ProgrammeFollowOnSwitch([self] {
            if (self) {
                self->toggleFollowOn();
            }
        });
        m_switch->setObjectName(QStringLiteral("programmeFollowOnSwitch"));
        auto *switchRow = new QHBoxLayout(m_switch);
        switchRow->setContentsMargins(insets::card);
        switchRow->setSpacing(space::related);
        m_switchMark = new QLabel;
        switchRow->addWidget(m_switchMark);
        m_switchText = sizedLabel(QString(), 13, QFont::DemiBold, QStringLiteral("primary"));
        m_switchText->setObjectName(QStringLiteral("programmeFollowOnText"));
        switchRow->addWidget(m_switchText, 1);
        column->addWidget(m_switch);
    }
    m_responsibility = new TextField(QStringLiteral("Responsibility / fault"), 1, 1);
    m_responsibility->setObjectName(QStringLiteral("programmeDateResponsibility"));
    m_responsibility->setText(m_values.responsibility);
    column->addWidget(captionedControl(QStringLiteral("Responsibility / fault"), m_responsibility));
    m_reason = new TextField(QStringLiteral("Reason for date change"), 3, 4, std::nullopt, true);
    m_reason->setObjectName(QStringLiteral("programmeDateReason"));
    m_reason->setText(m_values.reason);
    column->addWidget(captionedControl(QStringLiteral("Reason for date change"), m_reason));
    // Comes last because it also fills in the switch's mark and label, which must exist by then.
    rebuildDates();
}

QString MobileProgrammeDateSheetContent::currentText() const {
    return QStringLiteral("Current: ") + site::mobileShortDate(m_values.currentStart) + QStringLiteral(" - ") +
           site::mobileShortDate(m_values.currentEnd);
}

QString MobileProgrammeDateSheetContent::noticeText() const { return m_notice ? m_notice->text() : QString(); }

// The wording depends on how far the revised dates lie from the current ones, so it has to be
// worked out again after every pick.
QString MobileProgrammeDateSheetContent::switchText() const {
    return site::programmeFollowOnSwitchText(site::programmeSuccessorShiftDays(
        m_values.revisedEnd, m_values.revisedStart, m_values.currentEnd, m_values.currentStart));
}

// Keeps the finish on or after the start by pulling the finish along, not by refusing the pick.
// With 3 to 7 May, picking 10 May gives 10 to 10 May, while picking 5 May leaves the finish at 7
// May. The row's length is not preserved.
void MobileProgrammeDateSheetContent::pickRevisedStart(const QDate &date) {
    m_values.revisedStart = date;
    if (m_values.revisedEnd < date) {
        m_values.revisedEnd = date;
    }
    rebuildDates();
}

// The mirror case: a finish before the start pulls the start back to the same day. With 3 to 7
// May, picking 1 May gives 1 to 1 May.
void MobileProgrammeDateSheetContent::pickRevisedEnd(const QDate &date) {
    m_values.revisedEnd = date;
    if (date < m_values.revisedStart) {
        m_values.revisedStart = date;
    }
    rebuildDates();
}

void MobileProgrammeDateSheetContent::toggleFollowOn() {
    m_values.moveLinkedRows = !m_values.moveLinkedRows;
    rebuildDates();
}

// Recreates both pickers, since one pick can change both dates, and then refreshes the switch from
// the same values.
void MobileProgrammeDateSheetContent::rebuildDates() {
    clearLayout(m_dates);
    QPointer<MobileProgrammeDateSheetContent> self(this);
    auto *start = new DateSelect(QStringLiteral("Revised start"), m_values.revisedStart, [self](QDate date) {
        if (self) {
            self->pickRevisedStart(date);
        }
    });
    start->setObjectName(QStringLiteral("programmeRevisedStart"));
    m_dates->addWidget(start);
    auto *end = new DateSelect(QStringLiteral("Revised finish"), m_values.revisedEnd, [self](QDate date) {
        if (self) {
            self->pickRevisedEnd(date);
        }
    });
    end->setObjectName(QStringLiteral("programmeRevisedEnd"));
    m_dates->addWidget(end);
    if (m_switch) {
        m_switchText->setText(switchText());
        const bool on = m_values.moveLinkedRows;
        m_switchMark->setPixmap(materialPixmap(on ? u"check_circle" : u"radio_button_unchecked",
                                               on ? siteColour(siteRole::success) : siteColour(siteRole::mutedText), 22,
                                               m_switchMark->devicePixelRatioF()));
    }
}

// Returns nullopt and shows a message when either text is blank after trimming; the caller then
// leaves the sheet open with the input intact.
std::optional<site::MobileProgrammeDateAdjustment> MobileProgrammeDateSheetContent::apply() {
    const QString responsibility = m_responsibility->text().trimmed();
    const QString reason = m_reason->text().trimmed();
    if (responsibility.isEmpty() || reason.isEmpty()) {
        showTransientMessage(this, QString::fromUtf8(programmeDateReasonMissingMessage));
        return std::nullopt;
    }
    site::MobileProgrammeDateAdjustment change;
    change.taskId = m_row.id;
    change.taskName = m_row.name;
    // A row without a trade takes the responsibility text instead, so the adjustment's trade is
    // never empty.
    const QString trade = m_row.trade.trimmed();
    change.trade = trade.isEmpty() ? responsibility : trade;
    change.oldStart = m_values.currentStart;
    change.oldEnd = m_values.currentEnd;
    change.revisedStart = m_values.revisedStart;
    change.revisedEnd = m_values.revisedEnd;
    change.reason = reason;
    change.responsibility = responsibility;
    // Without an injected clock the system time is used.
    change.changedAt = m_now ? m_now() : QDateTime::currentDateTime();
    // The start values may ask for linked rows to move, but with no followers the flag is forced
    // to false. The follower ids below are recorded whatever the flag says, so the ids alone do
    // not mean those rows move.
    change.moveLinkedRows = m_values.moveLinkedRows && !m_followOn.isEmpty();
    for (const site::MobileProgrammeTask &follower : m_followOn) {
        change.linkedRowIds << follower.id;
    }
    return change;
}

QCoro::Task<std::optional<site::MobileProgrammeDateAdjustment>>
showMobileProgrammeDateAdjustmentSheet(QWidget *parent, std::optional<site::MobileProgrammeDateAdjustment> existing,
                                       QList<site::MobileProgrammeTask> followOnRows, site::MobileProgrammeTask row) {
    // The parent may be destroyed while the coroutine is suspended, so it is watched here and
    // checked after the wait.
    QPointer<QWidget> guard(parent);
    auto *content = new MobileProgrammeDateSheetContent(std::move(row), std::move(existing), std::move(followOnRows),
                                                        QDate::currentDate(), nullptr);
    auto result = std::make_shared<std::optional<site::MobileProgrammeDateAdjustment>>();
    // The button is needed to construct the sheet, yet its handler has to close that sheet. The
    // handler therefore captures this shared holder, which is filled once the sheet exists.
    auto sheetHolder = std::make_shared<QPointer<MobileBottomSheetShell>>();
    QPointer<MobileProgrammeDateSheetContent> contentGuard(content);
    auto *apply = siteActionButton(
        QStringLiteral("Apply date change"), QStringLiteral("save"),
        [contentGuard, result, sheetHolder] {
            if (!contentGuard) {
                return;
            }
            *result = contentGuard->apply();
            // Closes only on a complete adjustment. A refused attempt leaves nullopt in the
            // result, and the next tap overwrites it.
            if (*result && *sheetHolder) {
                (*sheetHolder)->accept();
            }
        },
        false, siteColour(siteRole::pending));
    apply->setObjectName(QStringLiteral("programmeApplyDateChange"));
    auto *sheet = new MobileBottomSheetShell(parent, QStringLiteral("event_repeat"), siteColour(siteRole::pending),
                                             QStringLiteral("Adjust dates"), content, apply);
    sheet->setObjectName(QStringLiteral("programmeDateSheet"));
    sheet->setMaximumHeightShare(1.0);
    *sheetHolder = sheet;
    const int answer = co_await openMobileSheet(sheet);
    // Dismissing the sheet, or losing the parent meanwhile, counts as no change, even if an
    // adjustment had been stored.
    if (!guard || answer != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return std::optional<site::MobileProgrammeDateAdjustment>(*result);
}

} // namespace pellorin::site
