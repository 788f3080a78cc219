/*
 * Shows site records as tappable rows: a list grouped by category, a single action row and a panel
 * of open items grouped by owner, along with the top bar and the chips they use. Widgets are built
 * from the records they are given, and a tap passes the record to the caller's callback; nothing
 * here changes a record. A category decides a row's symbol and tile colour, while the status chip
 * takes its colour from the record. The carried-forward panel is the one part that redraws itself:
 * each toggle flips its open flag, clears its layout and builds it again.
 */
#include "features/site/presentation/site_items_views.h"
#include "core/theme/site_palette.h"
#include "shared/kit/text_labels.h"

#include "core/values/date_forms.h"
#include "core/widgets/clear_layout.h"
#include "features/site/presentation/site_layout_views.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/site_notes.h"
#include "model/records/domain/site_pdf_names.h"
#include "model/records/domain/site_reports.h"
#include "shared/input/training_video_help.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"

#include "core/theme/metrics.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

const QColor mutedInk(siteRole::supportingText);
const QColor neutralChip(siteRole::neutralChip);

// Sets the opacity outright instead of scaling what the colour had: 0.16 on a half-transparent
// colour gives 0.16, not 0.08. The colour is a copy, so the caller's own stays as it was.
QColor alpha(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

// A row that opens its record when released inside.
class MobileCompactMeetingRow : public QFrame {
public:
    // The record is read here and not kept. Only the callback is stored, and MobileItemsList binds
    // the record into it.
    MobileCompactMeetingRow(const ProjectActionItem &record, bool divider, std::function<void()> onOpen)
        : m_onOpen(std::move(onOpen)) {
        setObjectName(QStringLiteral("siteItemRow-") + record.id);
        setCursor(Qt::PointingHandCursor);
        const site::SiteCategoryStyle style = site::siteCategoryStyle(record.category);
        const QColor colour = QColor::fromRgba(style.colour);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(insets::flush);
        outer->setSpacing(space::related);
        // The line is part of the row itself, not a widget between rows. MobileItemsList asks for
        // it from the second row on, so lines fall between records and none stands above the
        // first.
        if (divider) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setProperty("surface", QStringLiteral("divider"));
            outer->addWidget(line);
        }
        auto *row = new QHBoxLayout;
        row->setSpacing(space::items);
        row->addWidget(new IconTile(style.symbol, colour, 40, 22), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::tight);
        texts->addWidget(sizedLabel(record.title, 16, QFont::Black, QStringLiteral("primary")));
        // A record without usable details gets no label at all, so no empty line is left between
        // the title and the reference.
        if (const std::optional<QString> details = records::text(record.details)) {
            auto *detail = sizedLabel(*details, 13, QFont::Normal, QStringLiteral("secondary"));
            // Caps the details at about two lines plus 4 pixels: with a line spacing of 17 the
            // limit is 38. Longer text is cut off there without an ellipsis.
            detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 2 + 4);
            texts->addWidget(detail);
        }
        // The time is converted to local before the date is taken, since the day can differ: 23:30
        // UTC on 30 June is already 1 July one hour east.
        texts->addWidget(tintedLabel(record.displayReference() + QStringLiteral(" · ") +
                                         formatDateMedium(record.createdAt.toDateTime().toLocalTime().date()),
                                     11, QFont::Normal, neutralChip));
        // The chips get a box with a flow layout, so they can wrap onto further lines within the
        // text column. The status chip is added first and therefore leads.
        auto *chipBox = new QWidget;
        auto *chips = new FlowLayout(chipBox, 6);
        chips->addWidget(mobileActionStatusChip(record));
        for (const QString &chip : site::siteRecordChips(record)) {
            chips->addWidget(mobileSiteReportChip(chip, colour));
        }
        texts->addWidget(chipBox);
        row->addLayout(texts, 1);
        row->addWidget(mobileSymbol(QStringLiteral("chevron_right"), mutedInk, 22), 0, Qt::AlignVCenter);
        outer->addLayout(row);
    }

protected:
    // Qt sends the release to the widget that was pressed even when the pointer has since left it,
    // which is why the position is tested.
    void mouseReleaseEvent(QMouseEvent *event) override {
        QFrame::mouseReleaseEvent(event);
        if (rect().contains(event->position().toPoint()) && m_onOpen) {
            m_onOpen();
        }
    }

private:
    std::function<void()> m_onOpen;
};

} // namespace

MobileTapRow::MobileTapRow(QWidget *parent) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }

// Sends the same signal as a tap, so code can trigger the row without making up a mouse event.
void MobileTapRow::click() { Q_EMIT clicked(); }

// Only the left button counts, and only when it is let go inside the row; clicked carries no
// record, so the receiver must know what the row stands for.
void MobileTapRow::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
}

// Fill, border and ink are one colour at different strengths, so a new status colour needs no
// matching shades.
Pill *mobileActionStatusChip(const ProjectActionItem &record) {
    const QColor colour = QColor::fromRgba(site::siteStatusChipColour(record));
    auto *pill =
        new Pill(site::siteStatusChipText(record), alpha(colour, 0.16), alpha(colour, 0.38), colour, 11, QFont::Black);
    pill->setObjectName(QStringLiteral("siteStatusChip"));
    return pill;
}

// Without a colour the chip is neutral, as the item, owner and overdue counts use it; record chips
// pass their category's colour.
Pill *mobileSiteReportChip(const QString &text, std::optional<QColor> colour) {
    const QColor ink = colour.value_or(neutralChip);
    auto *pill = new Pill(text, alpha(ink, 0.11), alpha(ink, 0.18), ink, 11, QFont::Bold);
    pill->setObjectName(QStringLiteral("siteReportChip"));
    return pill;
}

// The size is chosen once from the parent given here, so moving the button to another parent later
// does not change it. The icon area is half the side: 22 for a side of 44, and 27 for 54.
MobileHeaderIconButton::MobileHeaderIconButton(QString symbol, std::function<void()> action, QWidget *parent)
    : QToolButton(parent) {
    const int side = mobileIsCompactPhone(parent) ? 44 : 54;
    setFixedSize(side, side);
    setIcon(materialIcon(symbol, siteColour(siteRole::onSurface), side == 44 ? 24 : 29));
    setIconSize(QSize(side / 2, side / 2));
    setProperty("variant", QStringLiteral("headerIcon"));
    setCursor(Qt::PointingHandCursor);
    // The button is connected and stays enabled even without an action; a click then does nothing.
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
}

MobileItemsTopBar::MobileItemsTopBar(QString title, std::function<void()> onBack, QColor accent,
                                     std::optional<QString> actionSymbol, std::function<void()> action,
                                     QList<TrainingLesson> lessons, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("siteItemsTopBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::related, space::related, space::related, space::related);
    row->setSpacing(space::related);
    m_back = new MobileHeaderIconButton(QStringLiteral("arrow_back"), std::move(onBack));
    m_back->setObjectName(QStringLiteral("siteTopBarBack"));
    m_back->setToolTip(QStringLiteral("Back"));
    row->addWidget(m_back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::tight);
    // The label holds the title as sitePdfDisplayTitle returns it, and title() reads the label, so
    // it can differ from the string passed in.
    m_title = sizedLabel(site::sitePdfDisplayTitle(title), 18, QFont::Black, QStringLiteral("primary"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("siteTopBarTitle"));
    titles->addWidget(m_title);
    auto *bar = new QFrame;
    bar->setFixedSize(34, 3);
    // QColor::name() writes only red, green and blue, so any transparency in the accent is lost
    // and the bar is solid.
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(accent.name()));
    titles->addWidget(bar, 0, Qt::AlignHCenter);
    row->addLayout(titles, 1);
    if (!lessons.isEmpty()) {
        auto *help = new TrainingVideoHelpButton(lessons, TrainingHelpButtonOptions{false, false, false, true});
        help->setObjectName(QStringLiteral("siteTopBarHelp"));
        row->addWidget(help);
    }
    // Both parts are needed: a symbol without a callback shows no button, and neither does a
    // callback without a symbol.
    if (actionSymbol && action) {
        m_action = new MobileHeaderIconButton(*actionSymbol, std::move(action));
        m_action->setObjectName(QStringLiteral("siteTopBarAction"));
        row->addWidget(m_action);
    } else {
        // An empty space as wide as the back button stands in for the missing action, which keeps
        // the title from sliding to the right. The width can be read before the bar is shown
        // because setFixedSize has already resized the button.
        row->addSpacing(m_back->width());
    }
}

QString MobileItemsTopBar::title() const { return m_title->text(); }

// Each group pairs a category with its records and becomes one card, in the order groupSiteRecords
// returns them. The list is built once, so changed records need a new list.
MobileItemsList::MobileItemsList(const QList<ProjectActionItem> &records,
                                 std::function<void(const ProjectActionItem &)> onOpen, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("siteItemsList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    for (const site::RecordGroup &group : site::groupSiteRecords(records)) {
        const site::SiteCategoryStyle style = site::siteCategoryStyle(group.first);
        const QColor colour = QColor::fromRgba(style.colour);
        auto *card = new PanelFrame(
            site::mobilePanelDecoration(siteColour(siteRole::groupCard), siteColour(siteRole::onSurface, 0.075)));
        card->setObjectName(QStringLiteral("siteCategoryCard-") + group.first);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(space::items, space::items, space::items, space::items);
        cardColumn->setSpacing(space::related);
        auto *header = new QHBoxLayout;
        header->setSpacing(space::related);
        header->addWidget(new IconTile(style.symbol, colour, 34, 20));
        auto *heading =
            sizedLabel(site::categoryReportHeading(group.first), 17, QFont::Black, QStringLiteral("primary"));
        heading->setObjectName(QStringLiteral("siteCategoryHeading"));
        header->addWidget(heading, 1);
        // This count drives both the wording and the row loop: 1 gives "1 item", while 2 gives "2
        // items".
        const qsizetype count = group.second.size();
        auto *countChip = mobileSiteReportChip(QString::number(count) +
                                               (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items")));
        countChip->setObjectName(QStringLiteral("siteCategoryCount"));
        header->addWidget(countChip);
        cardColumn->addLayout(header);
        for (qsizetype index = 0; index < count; ++index) {
            // The record is copied so that the callback can hold it by value; the groups are gone
            // once the constructor ends, long before a tap.
            const ProjectActionItem record = group.second.at(index);
            cardColumn->addWidget(new MobileCompactMeetingRow(record, index > 0, [onOpen, record] {
                if (onOpen) {
                    onOpen(record);
                }
            }));
        }
        column->addWidget(card);
    }
}

// A flatter row than the category list's: it leaves out the details and creation date, and shows
// the category as a chip, because its neighbours may come from other categories.
MobileActionListRow::MobileActionListRow(const ProjectActionItem &record, std::function<void()> onOpen, QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(siteColour(siteRole::rowCard), siteColour(siteRole::onSurface, 0.07)),
                 parent),
      m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("siteActionRow-") + record.id);
    setCursor(Qt::PointingHandCursor);
    const site::SiteCategoryStyle style = site::siteCategoryStyle(record.category);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->setSpacing(space::related);
    row->addWidget(new IconTile(style.symbol, QColor::fromRgba(style.colour), 42, 24));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(sizedLabel(record.title, 16, QFont::Black, QStringLiteral("primary"), false));
    auto *chipBox = new QWidget;
    auto *chips = new FlowLayout(chipBox, 6);
    chips->addWidget(mobileMiniMetaChip(record.displayReference()));
    chips->addWidget(mobileMiniMetaChip(record.category));
    chips->addWidget(mobileActionStatusChip(record));
    // Undated records get no due chip. The date is shown without a year, so 7 March reads "Due 07
    // Mar".
    if (record.dueAt) {
        chips->addWidget(mobileMiniMetaChip(QStringLiteral("Due ") +
                                            record.dueAt->calendarDate().toString(QStringLiteral("dd MMM"))));
    }
    texts->addWidget(chipBox);
    row->addLayout(texts, 1);
    row->addWidget(mobileSymbol(QStringLiteral("chevron_right"), siteColour(siteRole::onSurface), 22));
}

void MobileActionListRow::mouseReleaseEvent(QMouseEvent *event) {
    PanelFrame::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()) && m_onOpen) {
        m_onOpen();
    }
}

MobileCarriedForwardPanel::MobileCarriedForwardPanel(QList<ProjectActionItem> items,
                                                     std::function<void(const ProjectActionItem &)> onOpen,
                                                     QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(), parent), m_items(std::move(items)), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("siteCarriedForwardPanel"));
    // The layout must exist before rebuild runs, because rebuild fetches it from the panel and
    // never creates one.
    new QVBoxLayout(this);
    rebuild();
}

// This usually runs inside the clicked signal of the very header that rebuild clears, so take care
// with any code added after that signal or in the way widgets are cleared.
void MobileCarriedForwardPanel::toggle() {
    m_open = !m_open;
    rebuild();
}

// Builds the whole panel from m_items and m_open. The header and the count chips are made in both
// states, the owner groups only when open.
void MobileCarriedForwardPanel::rebuild() {
    // The cast is unchecked and relies on the constructor having installed a QVBoxLayout; another
    // layout type would have to be changed in both places.
    auto *column = static_cast<QVBoxLayout *>(layout());
    clearLayout(column);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    const QColor amber(siteRole::pending);
    const int count = int(m_items.size());
    auto *header = new MobileTapRow;
    header->setObjectName(QStringLiteral("siteCarriedForwardToggle"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(insets::flush);
    headerRow->addWidget(new IconTile(QStringLiteral("assignment_late"), amber, 40, 22));
    auto *texts = new QVBoxLayout;
    texts->addWidget(sizedLabel(QStringLiteral("Open items to review"), 16, QFont::Black, QStringLiteral("primary")));
    auto *line = sizedLabel(site::carriedForwardLine(count), 12, QFont::Normal, QStringLiteral("secondary"));
    line->setObjectName(QStringLiteral("siteCarriedForwardLine"));
    texts->addWidget(line);
    headerRow->addLayout(texts, 1);
    headerRow->addWidget(mobileMiniCountPill(QString::number(count), amber), 0, Qt::AlignVCenter);
    headerRow->addWidget(sizedLabel(m_open ? QStringLiteral("Hide") : QStringLiteral("View"), 12, QFont::Bold,
                                    QStringLiteral("primary")));
    // Each rebuild makes a new header, so the connection has to be made again each time.
    connect(header, &MobileTapRow::clicked, this, [this] { toggle(); });
    column->addWidget(header);

    // The groups are needed even while the panel is closed, since their number is the owner count.
    // Five items held by two people, one of them late, give "2 owners" and "1 overdue".
    const QList<site::RecordGroup> groups = site::groupOwnerActions(m_items);
    // Today is read once per rebuild, so all items are judged against the same day; a panel left
    // open past midnight keeps its old count until the next toggle.
    const QDate today = QDate::currentDate();
    const int overdue = int(std::count_if(m_items.cbegin(), m_items.cend(),
                                          [&](const ProjectActionItem &item) { return item.isOverdue(today); }));
    auto *chipBox = new QWidget;
    auto *chips = new FlowLayout(chipBox, 6);
    chips->addWidget(mobileSiteReportChip(QString::number(groups.size()) +
                                          (groups.size() == 1 ? QStringLiteral(" owner") : QStringLiteral(" owners"))));
    if (overdue > 0) {
        chips->addWidget(mobileSiteReportChip(QString::number(overdue) + QStringLiteral(" overdue")));
    }
    column->addWidget(chipBox);
    // Closed, the panel ends after the chips, and no record rows are created until it is opened.
    if (!m_open) {
        return;
    }
    for (const site::RecordGroup &group : groups) {
        const qsizetype size = group.second.size();
        auto *ownerRow = new QHBoxLayout;
        auto *owner = sizedLabel(group.first, 14, QFont::Black, QStringLiteral("primary"));
        owner->setObjectName(QStringLiteral("siteOwnerGroup"));
        ownerRow->addWidget(owner, 1);
        ownerRow->addWidget(
            sizedLabel(QString::number(size) + (size == 1 ? QStringLiteral(" item") : QStringLiteral(" items")), 12,
                       QFont::Normal, QStringLiteral("secondary")));
        column->addLayout(ownerRow);
        for (const ProjectActionItem &record : group.second) {
            // The row's callback holds copies of the record and of m_onOpen, so it depends on
            // neither the local groups, which end with this call, nor the panel's members.
            column->addWidget(new MobileActionListRow(record, [onOpen = m_onOpen, record] {
                if (onOpen) {
                    onOpen(record);
                }
            }));
        }
    }
}

} // namespace pellorin::site
