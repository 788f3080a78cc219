/*
 * Draws one snag as a card and picks the card type for a register record. The constructor and
 * setRecord both go through build, which throws the old content away and makes it anew from the
 * stored record. Width is handled apart from content: arrange runs after each build and resize and
 * turns rows into columns when space is short. Presses call the commands with the record held at
 * that moment, and painting reads the accent and the selection, so selecting a card needs no
 * rebuild.
 */
#include "features/project_records/presentation/snag_row_card.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/series_palette.h"
#include "core/theme/status_tones.h"
#include "model/records/data/records_logging.h"
#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/snag_meta.h"
#include "features/project_records/presentation/photo_evidence_preview.h"
#include "features/project_records/presentation/record_view_parts.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/picture_button.h"
#include "shared/portal/portal_theme.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>

namespace pellorin::project_records {

namespace snag_row_card {
namespace {

constexpr int dueBlockWidth = 116;
constexpr int statusWidth = 168;
constexpr int thumbWidth = 132;
constexpr int thumbImageHeight = 86;

// The switch has no default, so a compiler that checks enum switches can point out an accent added
// later; pending and any such value reach the Warning tone at the end.
QColor accentOf(SnagRowAccent accent) {
    switch (accent) {
    case SnagRowAccent::signedOff: return statusToneColour(StatusTone::Success);
    case SnagRowAccent::ready: return seriesColour(SeriesHue::Blue);
    case SnagRowAccent::overdue: return statusToneColour(StatusTone::Danger);
    case SnagRowAccent::pending: break;
    }
    return statusToneColour(StatusTone::Warning);
}

QColor pillColour(const SnagPill &pill, const ProjectActionItem &snag) {
    switch (pill.role) {
    case SnagPillRole::trade: return statusToneColour(StatusTone::Info);
    case SnagPillRole::risk: return seriesColour(records::riskHue(snag.riskAllocation));
    case SnagPillRole::signedOff: return statusToneColour(StatusTone::Success);
    case SnagPillRole::ready: return seriesColour(SeriesHue::Blue);
    case SnagPillRole::completionPhotos: break;
    }
    return seriesColour(SeriesHue::Amber);
}

// Wrapped text of at most `maxLines` lines at the width it is given, the last one ending in an
// ellipsis when the text goes on.
class ClampedLabel : public QLabel {
public:
    // maxLines must be at least 1, since clamped reads the line at maxLines - 1. The full text is
    // set first and stays in the tooltip; the cut is made in resizeEvent, once a width is known.
    ClampedLabel(QString text, int maxLines) : m_full(std::move(text)), m_maxLines(maxLines) {
        setWordWrap(true);
        setText(m_full);
        setToolTip(m_full);
    }
    QString fullText() const { return m_full; }

protected:
    // Cuts from the full text each time, so a label that grows wider gets its words back. The
    // comparison matters: setText asks for a new layout pass, which could resize the label and
    // come back here.
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        const QString shown = clamped(contentsRect().width());
        if (shown != text()) {
            setText(shown);
        }
    }

private:
    // Lays the full text out at the given width to find where each line starts. With maxLines 3
    // and a text of 5 lines, the first two are kept as they are, and all from the start of the
    // third is put on one elided line.
    QString clamped(int width) const {
        if (width <= 0) {
            return m_full;
        }
        QTextLayout layout(m_full, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(line);
        }
        layout.endLayout();
        if (lines.size() <= m_maxLines) {
            return m_full;
        }
        const QTextLine &last = lines.at(m_maxLines - 1);
        const QString head = m_full.left(last.textStart());
        // simplified turns line breaks into spaces, so the rest can stand on one line. That may
        // shorten it until it fits the width, and the ellipsis added below then still shows that
        // the text was cut.
        const QString rest = m_full.mid(last.textStart()).simplified();
        return head + fontMetrics().elidedText(rest + QStringLiteral(" \u2026"), Qt::ElideRight, width);
    }

    QString m_full;
    int m_maxLines;
};

QLabel *heavyText(const QString &text, int pointDelta) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    // The floor of 6 points also covers a font sized in pixels, whose pointSizeF is -1: a delta of
    // 3 gives 2, which is raised to 6. A 9 point font with the same delta becomes 12.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() + pointDelta));
    label->setFont(font);
    return label;
}

// "Due" over the due text in the due colour, on a tint of it.
QWidget *dueBlock(const SnagDue &due, QWidget *context) {
    QColor colour = PortalTheme::mutedText(context);
    if (due.state == SnagDueState::overdue) {
        colour = statusToneColour(StatusTone::Danger);
    } else if (due.state == SnagDueState::dueSoon) {
        colour = statusToneColour(StatusTone::Warning);
    }
    auto *block = new TintedBox(colour, 0.10, 0.28, radius::control);
    block->setObjectName(QStringLiteral("snag-due"));
    block->setFixedWidth(dueBlockWidth);
    block->setProperty("dueColour", colour);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(space::related, space::tight, space::related, space::tight);
    column->setSpacing(space::hairline);
    column->addWidget(new QLabel(QStringLiteral("Due")));
    QLabel *text = heavyText(due.text, 0);
    text->setObjectName(QStringLiteral("snag-due-text"));
    text->setWordWrap(true);
    // The late and due-soon texts carry their colour on a dark card; on a light one the deeper
    // shade of the same tone keeps them readable.
    if (due.state != SnagDueState::later) {
        const StatusTone tone = due.state == SnagDueState::overdue ? StatusTone::Danger : StatusTone::Warning;
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText,
                         PortalTheme::isDark(context) ? statusToneColour(tone) : statusToneDeepColour(tone));
        text->setPalette(palette);
    }
    column->addWidget(text);
    return block;
}

// The edit and delete buttons, one above the other.
QWidget *iconActions(const std::function<void()> &edit, const std::function<void()> &remove) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    QToolButton *editButton = symbolButton(QStringLiteral("edit"), QStringLiteral("Edit snag and evidence."));
    editButton->setObjectName(QStringLiteral("record-edit"));
    QToolButton *deleteButton = symbolButton(QStringLiteral("delete"), QStringLiteral("Delete snag."));
    deleteButton->setObjectName(QStringLiteral("record-delete"));
    // Both functions are connected as they are, so an empty one would throw at the press; build
    // passes lambdas that check the card's commands themselves.
    QObject::connect(editButton, &QToolButton::clicked, box, edit);
    QObject::connect(deleteButton, &QToolButton::clicked, box, remove);
    column->addWidget(editButton);
    column->addWidget(deleteButton);
    column->addStretch(1);
    return box;
}

// The activity log: a history icon, "Activity log" and the activity text in at most five lines.
QWidget *journalBox(const QString &activity) {
    auto *box = new TintedBox(seriesColour(SeriesHue::Amber), 0.08, 0.28, radius::control);
    box->setObjectName(QStringLiteral("snag-activity"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(space::related, space::related, space::related, space::related);
    column->setSpacing(space::tight);
    auto *head = new QHBoxLayout;
    head->setSpacing(space::tight);
    head->addWidget(registerSymbol(QStringLiteral("history"), seriesColour(SeriesHue::Amber), 16));
    head->addWidget(heavyText(QStringLiteral("Activity log"), 0), 1);
    column->addLayout(head);
    auto *text =
        new ClampedLabel(activity.trimmed().isEmpty() ? QStringLiteral("No activity recorded yet.") : activity, 5);
    text->setObjectName(QStringLiteral("snag-activity-text"));
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

// One thumbnail: a label bar tinted with its colour over the picture cropped to fill, or "No
// photo"; a press on a picture opens it large.
QWidget *evidenceThumb(const QString &label, const std::optional<QByteArray> &bytes, const QColor &colour) {
    auto *thumb = new TintedBox(colour, 0.06, 0.34, radius::control);
    thumb->setObjectName(QStringLiteral("snag-evidence-") + label);
    thumb->setAccessibleName(label);
    thumb->setFixedWidth(thumbWidth);
    auto *column = new QVBoxLayout(thumb);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::none);
    auto *bar = new TintedBox(colour, 0.18, 0.0, radius::control);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(space::related, space::hairline, space::related, space::hairline);
    barRow->addWidget(heavyText(label, -1), 1);
    if (bytes) {
        barRow->addWidget(registerSymbol(QStringLiteral("open_in_full"), colour, 14));
    }
    column->addWidget(bar);
    const QSize area(thumbWidth - 2, thumbImageHeight);
    // Missing bytes and bytes that do not decode both end as a null image and share the "No photo"
    // label. Past that test, bytes is known to hold a value.
    const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
    if (image.isNull()) {
        auto *none = new QLabel(QStringLiteral("No photo"));
        none->setObjectName(QStringLiteral("snag-evidence-none"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedHeight(thumbImageHeight);
        column->addWidget(none);
        return thumb;
    }
    // Scales until the picture covers the area, then cuts the overflow evenly from both sides. The
    // area is 130 by 86, so a 1300 by 1000 photo becomes 130 by 100 and the copy starts at y =
    // (100 - 86) / 2 = 7, losing 7 rows at the top and 7 at the bottom.
    const QImage filled = image.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPixmap cropped = QPixmap::fromImage(filled.copy(
        (filled.width() - area.width()) / 2, (filled.height() - area.height()) / 2, area.width(), area.height()));
    auto *picture = new PictureButton(cropped, area);
    picture->setObjectName(QStringLiteral("snag-evidence-picture"));
    picture->setToolTip(label);
    picture->setAccessibleName(label);
    // The click comes after the evidence is gone, as build passes a temporary, so the lambda keeps
    // its own QByteArray. The preview gets these original bytes and not the cropped picture.
    const QByteArray shown = *bytes;
    QObject::connect(picture, &QAbstractButton::clicked, picture, [picture, shown, label] {
        async::detach(showActionImagePreview(picture, shown, label), QCoreApplication::instance(), lcRecords);
    });
    column->addWidget(picture, 0, Qt::AlignHCenter);
    return thumb;
}

// "Evidence" over the "Original" and "Completion" thumbnails, and "Snagging sketch" when there is
// one; none when the snag has no picture at all.
QWidget *evidenceStrip(const SnagEvidence &evidence) {
    if (!evidence.any()) {
        return nullptr;
    }
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("snag-evidence"));
    auto *column = new QVBoxLayout(strip);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    column->addWidget(heavyText(QStringLiteral("Evidence"), 0));
    auto *thumbs = new QWidget;
    auto *flow = new FlowLayout(thumbs, space::related);
    flow->setContentsMargins(insets::flush);
    flow->addWidget(evidenceThumb(QStringLiteral("Original"), evidence.original, seriesColour(SeriesHue::Rose)));
    flow->addWidget(evidenceThumb(QStringLiteral("Completion"), evidence.completion, seriesColour(SeriesHue::Forest)));
    if (evidence.sketch) {
        flow->addWidget(
            evidenceThumb(QStringLiteral("Snagging sketch"), evidence.sketch, seriesColour(SeriesHue::Indigo)));
    }
    column->addWidget(thumbs);
    return strip;
}

} // namespace
} // namespace snag_row_card

DesktopSnagRowCard::DesktopSnagRowCard(const ProjectActionItem &snag, const QString &dateFormat,
                                       RecordRowCommands commands, QWidget *parent)
    : QFrame(parent), m_record(snag), m_dateFormat(dateFormat), m_commands(std::move(commands)) {
    setObjectName(QStringLiteral("record-row-") + snag.id);
    // The list gives the card its width; what the card needs at that width is its height.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The layout has to exist before build, which adds the content through layout(). Its side
    // margins are what arrange takes off the width.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(space::items, space::items, space::items, space::items);
    build();
}

// Rebuilds the card in place for a new record. The selection is left as it was, but widgets
// fetched from the card earlier are no longer valid afterwards.
void DesktopSnagRowCard::setRecord(const ProjectActionItem &snag) {
    m_record = snag;
    setObjectName(QStringLiteral("record-row-") + snag.id);
    build();
}

QColor DesktopSnagRowCard::accentColour() const { return snag_row_card::accentOf(m_accent); }

bool DesktopSnagRowCard::activitySideBySide() const {
    return m_activityRow && m_activityRow->direction() == QBoxLayout::LeftToRight;
}

// Selection changes the border alone, so a repaint is enough and the content stays.
void DesktopSnagRowCard::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void DesktopSnagRowCard::build() {
    using namespace snag_row_card;
    m_accent = snagRowAccent(m_record);
    // This deletes the old layouts too, so m_headRow and m_activityRow point to deleted objects
    // until they are set again further down; arrange must not run before that.
    delete m_content;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    const ProjectActionItem &snag = m_record;

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    auto *top = new QHBoxLayout;
    top->setSpacing(space::items);
    top->addWidget(recordReferenceBadge(snag), 0, Qt::AlignTop);
    m_headRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_headRow->setSpacing(space::items);
    top->addLayout(m_headRow, 1);
    column->addLayout(top);

    auto *text = new QVBoxLayout;
    text->setSpacing(space::tight);
    auto *pillsHost = new QWidget;
    auto *pills = new FlowLayout(pillsHost, space::tight);
    pills->setContentsMargins(insets::flush);
    pills->addWidget(recordCategoryPill(snag.category));
    const QString rag = records::normalisedRag(snag.priority);
    pills->addWidget(new RecordPill(QStringLiteral("RAG: ") + rag, statusToneColour(records::ragTone(snag.priority))));
    auto *area = new RecordPill(records::snagArea(snag), statusToneColour(StatusTone::Info));
    area->setObjectName(QStringLiteral("snag-area"));
    pills->addWidget(area);
    text->addWidget(pillsHost);
    QLabel *title = heavyText(snag.title, 3);
    title->setObjectName(QStringLiteral("record-title"));
    title->setWordWrap(true);
    text->addWidget(title);
    if (records::hasText(snag.details)) {
        auto *details = new ClampedLabel(*snag.details, 3);
        details->setObjectName(QStringLiteral("record-details"));
        text->addWidget(details);
    }
    auto *statePillsHost = new QWidget;
    statePillsHost->setObjectName(QStringLiteral("snag-pills"));
    auto *statePills = new FlowLayout(statePillsHost, space::tight);
    statePills->setContentsMargins(insets::flush);
    for (const SnagPill &pill : snagRowPills(snag)) {
        statePills->addWidget(new RecordPill(pill.text, pillColour(pill, snag)));
    }
    text->addWidget(statePillsHost);
    m_headRow->addLayout(text, 1);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(space::related);
    controls->addWidget(dueBlock(snagDue(snag, m_dateFormat), this), 0, Qt::AlignTop);
    // The callbacks read the record and the commands from the card at the press and hold no
    // copies. The QPointer makes them do nothing once the card is gone, and an unset command is
    // passed over. Choosing a status reports the choice and leaves m_record as it is.
    const QPointer<DesktopSnagRowCard> self(this);
    auto *status = new ActionStatusSelectField(records::actionDisplayStatus(snag), [self](QString chosen) {
        if (self && self->m_commands.changeStatus) {
            self->m_commands.changeStatus(self->m_record, chosen);
        }
    });
    status->setMinimumWidth(statusWidth);
    controls->addWidget(status, 0, Qt::AlignTop);
    controls->addWidget(iconActions(
        [self] {
            if (self && self->m_commands.edit) {
                self->m_commands.edit(self->m_record);
            }
        },
        [self] {
            if (self && self->m_commands.remove) {
                self->m_commands.remove(self->m_record);
            }
        }));
    controls->addStretch(1);
    m_headRow->addLayout(controls);

    // Cleared first, because a record without activity makes no new row, and arrange would
    // otherwise use the one deleted with the old content.
    m_activityRow = nullptr;
    if (snagShowsActivity(snag)) {
        m_activityRow = new QBoxLayout(QBoxLayout::LeftToRight);
        m_activityRow->setSpacing(space::items);
        // Side by side, the log and the evidence share the width 3 to 2: of 1000 pixels the log
        // gets about 600 and the strip 400, minimum sizes permitting. Without a strip the log has
        // the row to itself.
        m_activityRow->addWidget(journalBox(records::formatActionJournal(snag)), 3);
        if (QWidget *strip = evidenceStrip(snagEvidence(snag))) {
            m_activityRow->addWidget(strip, 2);
        }
        column->addLayout(m_activityRow);
    }
    // The new rows start out left to right, and a rebuild at the same size brings no resize event,
    // so the present width is applied here.
    arrange(width());
    update();
}

// Chooses the direction of each row by the width inside the margins, each row with a threshold of
// its own. The threshold itself counts as wide: a card of wideRowWidth plus twice space::items has
// text and controls side by side, and one pixel less stacks them. Checking the direction first
// spares a needless layout pass.
void DesktopSnagRowCard::arrange(int width) {
    const int available = width - 2 * space::items;
    const QBoxLayout::Direction head = available >= wideRowWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_headRow && m_headRow->direction() != head) {
        m_headRow->setDirection(head);
    }
    const QBoxLayout::Direction activity =
        available >= sideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_activityRow && m_activityRow->direction() != activity) {
        m_activityRow->setDirection(activity);
    }
}

void DesktopSnagRowCard::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    arrange(width());
}

// Reports a press on the card. Plain text labels ignore mouse presses, so one on a label ends up
// here as well, while the buttons keep left presses to themselves.
void DesktopSnagRowCard::mousePressEvent(QMouseEvent *event) {
    QFrame::mousePressEvent(event);
    Q_EMIT pressed();
}

void DesktopSnagRowCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = accentColour();
    border.setAlphaF(m_selected ? 1.0 : 0.34);
    painter.setPen(QPen(border, m_selected ? 2 : 1));
    painter.setBrush(PortalTheme::softSurface(this));
    // A pen is drawn half on each side of its path, so the 2 pixel border of a selected card
    // reaches 1 pixel outwards; moving the rectangle in by 1 keeps the border from being clipped
    // at the card's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius::card, radius::card);
}

// Picks the card by the kind of record. The card is made without a parent, so the caller has to
// take it over.
QWidget *registerRowCard(const ProjectActionItem &record, const QString &dateFormat, RecordRowCommands commands) {
    if (records::isSnagItem(record)) {
        return new DesktopSnagRowCard(record, dateFormat, std::move(commands));
    }
    return new ActionRowCard(record, dateFormat, std::move(commands));
}

} // namespace pellorin::project_records
