/*
 * Builds the bar above the team sheet for choosing a week, and the panel that explains the sheet's
 * codes. Presses on the bar go to the controller, and refresh() reads the week, counts, saving
 * state and key state back from it into the labels and buttons. The header connects to no signal
 * of the controller, so refresh() has to be called after a change there. The labour key knows
 * nothing of the controller: setHours() hands it the standard hours, and it rebuilds its chips
 * when they differ.
 */
#include "features/team_plan/presentation/team_sheet_week_header.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/team_plan/presentation/team_sheet_controller.h"
#include "core/theme/team_sheet_palette.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "async/detach.h"
#include "model/programme/data/programme_logging.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pellorin::team_plan {

namespace {

constexpr int keyOwnLineBelow = 620;

// The colour square of a key chip.
class TeamSheetKeySwatch : public QWidget {
public:
    TeamSheetKeySwatch(QRgb colour, bool split) : m_colour(colour), m_split(split) { setFixedSize(16, 16); }

protected:
    // Half a pixel comes off each side, so the 16 by 16 square is filled from 0.5 to 15.5 and its
    // smoothed edge stays inside the widget. The split mark needs a pen of its own, since text
    // drawn with the fill's NoPen would not show.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(teamsheetlook::colour(m_colour));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        if (m_split) {
            painter.setPen(teamsheetlook::colour(teamsheetlook::lightInk));
            painter.setFont(materialSymbolFont(12));
            painter.drawText(rect(), Qt::AlignCenter, materialSymbol(u"call_split"));
        }
    }

private:
    QRgb m_colour;
    bool m_split;
};

// The glyph lets mouse events through, so a press on it lands on the button it lies on.
QLabel *headerGlyph(const QString &symbol, int size) {
    auto *label = new QLabel(materialSymbol(symbol));
    label->setFont(materialSymbolFont(size));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// The Sunday is the given day plus six; the date is not checked to be a Monday. The year stands at
// the end alone, even across New Year: 30 Dec 2024 gives "30 Dec – 05 Jan 2025".
QString teamSheetWeekRangeText(const QDate &monday) {
    return formatDatePattern(monday, u"dd MMM") + QStringLiteral(" – ") +
           formatDatePattern(monday.addDays(6), u"dd MMM yyyy");
}

QString teamSheetWeekCountsText(int projects, int operatives, int allocated) {
    return QStringLiteral("%1 projects · %2 operatives · %3 allocated").arg(projects).arg(operatives).arg(allocated);
}

// The hours are appended as they are, so an empty text leaves a chip ending in its separator. The
// list order is the order on screen and in chipTexts().
QList<TeamSheetKeyChip> teamSheetKeyChips(const TeamSheetHoursSettings &hours) {
    using namespace teamsheetlook;
    return {
        {QStringLiteral("D · Day shift · ") + hours.dayHours, dayShift, false},
        {QStringLiteral("N · Night shift · ") + hours.nightHours, nightShift, false},
        {QStringLiteral("SP · Split allocation · D/N and number shown"), splitShift, true},
        {QStringLiteral("TP · To place"), toPlace, false},
        {QStringLiteral("TR · Training"), training, false},
        {QStringLiteral("AL · Annual leave"), annualLeave, false},
        {QStringLiteral("SL · Sick leave"), sickLeave, false},
    };
}

// The controller is held by a QPointer, so the header may outlive it: the press handlers and
// refresh() then do nothing.
TeamSheetWeekHeader::TeamSheetWeekHeader(TeamSheetController *sheet, QWidget *parent)
    : QWidget(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("teamSheetWeekHeader"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);
    m_topLine = new QHBoxLayout;
    m_topLine->setSpacing(space::items);
    column->addLayout(m_topLine);
    m_keyLine = new QHBoxLayout;
    // The stretch stays in this line for good, so a key button added after it sits at the right
    // edge.
    m_keyLine->addStretch(1);
    column->addLayout(m_keyLine);

    // The week's controls and counts wrap in a narrow window rather than widen the page. Each takes
    // focus when pressed, so a field being edited saves into its own week before the week changes.
    auto *weekControls = new QWidget;
    auto *flow = new FlowLayout(weekControls, space::related);
    flow->setContentsMargins(insets::flush);
    auto *previous = outlinedButton(QString(), QStringLiteral("chevron_left"));
    previous->setToolTip(QStringLiteral("Previous week"));
    previous->setAccessibleName(QStringLiteral("Previous week"));
    previous->setObjectName(QStringLiteral("teamSheetPreviousWeek"));
    m_week = outlinedButton(QString(), QStringLiteral("calendar_month"));
    m_week->setObjectName(QStringLiteral("teamSheetWeekButton"));
    auto *next = outlinedButton(QString(), QStringLiteral("chevron_right"));
    next->setToolTip(QStringLiteral("Next week"));
    next->setAccessibleName(QStringLiteral("Next week"));
    next->setObjectName(QStringLiteral("teamSheetNextWeek"));
    auto *thisWeek = textButton(QStringLiteral("This week"));
    thisWeek->setObjectName(QStringLiteral("teamSheetThisWeek"));
    // The casts give the list a single element type, which the loop needs when the buttons' own
    // pointer types differ.
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(previous), static_cast<QAbstractButton *>(m_week),
                                    static_cast<QAbstractButton *>(next), static_cast<QAbstractButton *>(thisWeek)}) {
        button->setFocusPolicy(Qt::StrongFocus);
        flow->addWidget(button);
    }
    connect(previous, &QAbstractButton::clicked, this, [this] {
        if (m_sheet) {
            m_sheet->moveWeek(-1);
        }
    });
    connect(next, &QAbstractButton::clicked, this, [this] {
        if (m_sheet) {
            m_sheet->moveWeek(1);
        }
    });
    connect(thisWeek, &QAbstractButton::clicked, this, [this] {
        if (m_sheet) {
            m_sheet->showThisWeek();
        }
    });
    connect(m_week, &QAbstractButton::clicked, this, [this] {
        if (m_sheet) {
            // Choosing a week is a coroutine, so the press starts it and returns at once, without
            // waiting for the choice.
            async::detach(m_sheet->chooseWeek(), m_sheet, lcProgramme);
        }
    });
    m_counts = roleLabel(QString(), QStringLiteral("muted"), false);
    m_counts->setObjectName(QStringLiteral("teamSheetFigures"));
    flow->addWidget(m_counts);
    m_saving = new QWidget;
    m_saving->setObjectName(QStringLiteral("teamSheetSaving"));
    auto *saving = new QHBoxLayout(m_saving);
    saving->setContentsMargins(insets::flush);
    saving->setSpacing(space::tight);
    saving->addWidget(new PellorinSpinner(14, 2));
    saving->addWidget(roleLabel(QStringLiteral("Saving…"), QStringLiteral("muted"), false));
    flow->addWidget(m_saving);
    // With a stretch of 1 the controls take the width the key button leaves, and the flow layout
    // wraps within that.
    m_topLine->addWidget(weekControls, 1);

    m_keyButton = new QPushButton;
    m_keyButton->setObjectName(QStringLiteral("teamSheetLabourKeyButton"));
    m_keyButton->setCheckable(true);
    m_keyButton->setFocusPolicy(Qt::StrongFocus);
    m_keyButton->setAccessibleName(QStringLiteral("Labour key"));
    setStyleRole(m_keyButton, "variant", QStringLiteral("segment"));
    auto *keyFace = new QHBoxLayout(m_keyButton);
    keyFace->setContentsMargins(space::items, space::tight, space::items, space::tight);
    keyFace->setSpacing(space::tight);
    keyFace->addWidget(headerGlyph(QStringLiteral("info"), 16));
    auto *keyText = new QLabel(QStringLiteral("Labour key"));
    keyText->setAttribute(Qt::WA_TransparentForMouseEvents);
    keyFace->addWidget(keyText);
    m_keyChevron = headerGlyph(QStringLiteral("expand_less"), 16);
    keyFace->addWidget(m_keyChevron);
    // A QPushButton works out its size from its own text and icon, not from a layout placed on it.
    // This one has no text of its own, so without this minimum it could be smaller than its glyphs
    // and label.
    m_keyButton->setMinimumSize(keyFace->sizeHint());
    connect(m_keyButton, &QPushButton::clicked, this, [this] {
        if (m_sheet) {
            // A checkable button has already toggled itself by now, so the new value is taken from
            // the controller and not from the button. refresh() then brings the button's state in
            // line.
            m_sheet->setShowLabourKey(!m_sheet->showLabourKey());
        }
    });
    // Top alignment keeps the button level with the first row when the week's controls wrap onto
    // more. placeKeyButton() repeats these arguments when it brings the button back.
    m_topLine->addWidget(m_keyButton, 0, Qt::AlignTop);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body));
    // This has to come last, as it writes to labels and buttons made above.
    refresh();
}

QPushButton *TeamSheetWeekHeader::weekButton() const { return m_week; }

void TeamSheetWeekHeader::refresh() {
    if (!m_sheet) {
        return;
    }
    m_week->setText(teamSheetWeekRangeText(m_sheet->weekStart()));
    m_counts->setText(teamSheetWeekCountsText(int(m_sheet->weekProjects().size()),
                                              int(m_sheet->availableOperatives().size()),
                                              m_sheet->placedOperativeCount()));
    m_saving->setVisible(m_sheet->saving());
    const bool shown = m_sheet->showLabourKey();
    // setChecked() does not emit clicked, so this cannot run the press handler and flip the
    // setting back.
    m_keyButton->setChecked(shown);
    m_keyChevron->setText(materialSymbol(shown ? u"expand_less" : u"expand_more"));
}

void TeamSheetWeekHeader::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeKeyButton();
}

// Moves the key button when the width crosses the limit: at 619 it goes to its own line, at 620 it
// stays on the top one. The early return leaves the layouts alone during other resizes. The flag
// starts false because the constructor puts the button on the top line, and it must change
// together with the move.
void TeamSheetWeekHeader::placeKeyButton() {
    const bool ownLine = width() < keyOwnLineBelow;
    if (ownLine == m_keyOnOwnLine) {
        return;
    }
    m_keyOnOwnLine = ownLine;
    if (ownLine) {
        m_topLine->removeWidget(m_keyButton);
        m_keyLine->addWidget(m_keyButton);
    } else {
        m_keyLine->removeWidget(m_keyButton);
        m_topLine->addWidget(m_keyButton, 0, Qt::AlignTop);
    }
}

TeamSheetLabourKey::TeamSheetLabourKey(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("teamSheetLabourKey"));
    m_chips = new QWidget;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(m_chips, insets::card));
    // Builds the chips from default hours, so the key has content before the first real hours
    // arrive.
    setHours(TeamSheetHoursSettings());
}

void TeamSheetLabourKey::setHours(const TeamSheetHoursSettings &hours) {
    // m_built lets the first call through. Without it the constructor's default hours would equal
    // the untouched m_hours and no chip would be made.
    if (m_built && hours == m_hours) {
        return;
    }
    m_built = true;
    m_hours = hours;
    // The old layout must go first, since a widget that still has one does not accept another.
    // Deleting a layout leaves its widgets alive, so they are deleted separately. Only direct
    // children are listed: a chip's swatch and text go with their box, and listing them too would
    // delete them twice.
    delete m_chips->layout();
    qDeleteAll(m_chips->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *flow = new FlowLayout(m_chips, space::items);
    flow->setContentsMargins(insets::flush);
    QLabel *caption = roleLabel(QStringLiteral("LABOUR SHEET KEY"), QStringLiteral("caption"), false);
    flow->addWidget(caption);
    for (const TeamSheetKeyChip &chip : teamSheetKeyChips(hours)) {
        // A box for each chip keeps the swatch and its text together when the key wraps.
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("teamSheetKeyChip"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(insets::flush);
        row->setSpacing(space::tight);
        row->addWidget(new TeamSheetKeySwatch(chip.swatch, chip.split));
        QLabel *text = roleLabel(chip.text, QStringLiteral("muted"), false);
        text->setObjectName(QStringLiteral("teamSheetKeyChipText"));
        row->addWidget(text);
        flow->addWidget(box);
    }
    flow->addWidget(roleLabel(QStringLiteral("Custom hours are shown against the individual allocation."),
                              QStringLiteral("muted"), false));
}

// The search goes below the direct children, because the texts sit inside the chip boxes. Matching
// by object name leaves out the caption and the closing note.
QStringList TeamSheetLabourKey::chipTexts() const {
    QStringList texts;
    for (QLabel *label : m_chips->findChildren<QLabel *>(QStringLiteral("teamSheetKeyChipText"))) {
        texts << label->text();
    }
    return texts;
}

} // namespace pellorin::team_plan
