/*
 * Shows one design record as a card that can be edited, saved and rearranged to its width. The
 * constructor builds the widgets once, choosing fields, buttons or plain labels by the callbacks
 * in the options; afterwards refresh writes the current state into them and relayout moves them
 * between a wide line and a narrow stack. Edits gather in m_pending and in the update box until
 * save passes them to a callback, and setRecord brings in a newer record without overwriting them.
 * Work that waits for a callback or a dialog holds a guarded pointer, because the card may be
 * deleted meanwhile.
 */
#include "features/design/presentation/design_register_row.h"

#include "async/detach.h"
#include "core/theme/document_palette.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/portal_palette.h"
#include "core/values/calendar.h"
#include "features/design/data/design_logging.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/sync/background_sync.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTextCursor>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::design {

namespace {

const QString notSavedMessage = QStringLiteral("Not saved. Copy your update before refreshing, then try again.");
const QString emptyCell = QString::fromUtf8("\u2014");

// Trimming removes the joining space when either half is missing, and leaves an empty text when
// both are, which callers replace with a dash.
QString referenceText(const QString &reference, const QString &revision) {
    return (reference + QLatin1Char(' ') + revision).trimmed();
}

QLabel *rowCaption(const QString &text) { return roleLabel(text, QStringLiteral("caption"), false); }

// A title on at most two lines of its width: the second ends in an ellipsis where the text runs on,
// and the whole title is then the tooltip.
class TwoLineTitle : public QLabel {
public:
    TwoLineTitle() {
        setWordWrap(true);
        setStyleRole(this, "textRole", QStringLiteral("cardTitle"));
    }

    // The whole title is kept apart from the label's text, which may be shortened, so a wider card
    // can bring the missing words back.
    void setTitle(const QString &title) {
        m_title = title;
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        fit();
    }

    // Another font or style changes how much fits on a line even though the width is the same.
    void changeEvent(QEvent *event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            fit();
        }
    }

private:
    // Lays the title out privately to see where its lines break. With no width yet, before the
    // card is laid out, the whole title is shown and a later resize fits it.
    void fit() {
        const int width = contentsRect().width();
        QString shown = m_title;
        if (width > 0) {
            QTextLayout layout(m_title, font());
            layout.beginLayout();
            QTextLine first = layout.createLine();
            // The width has to be set before the next line is created, since that line begins
            // where this one ends.
            first.setLineWidth(width);
            QTextLine second = layout.createLine();
            if (second.isValid()) {
                second.setLineWidth(width);
            }
            // A third line that can still be created means that two were not enough.
            const bool more = second.isValid() && layout.createLine().isValid();
            layout.endLayout();
            if (more) {
                // If the first line takes 20 characters, those are kept, and everything from the
                // start of the second line is shortened to one line with an ellipsis. The explicit
                // break keeps the label from wrapping somewhere else.
                shown = m_title.left(first.textLength()).trimmed() + QLatin1Char('\n') +
                        fontMetrics().elidedText(m_title.mid(second.textStart()).trimmed(), Qt::ElideRight, width);
            }
        }
        setToolTip(shown == m_title ? QString() : m_title);
        // Setting a text can cause a new layout and with it another resize that leads back here;
        // leaving an equal text alone ends that round.
        if (shown != text()) {
            setText(shown);
        }
    }

    QString m_title;
};

} // namespace

// Day first and without leading zeros: 5 March 2025 gives "5/3/2025". No date and an invalid date
// both give the dash.
QString designRowDate(const std::optional<QDate> &date) {
    if (!date || !date->isValid()) {
        return emptyCell;
    }
    return QStringLiteral("%1/%2/%3").arg(date->day()).arg(date->month()).arg(date->year());
}

DesignStatusPill::DesignStatusPill(QWidget *parent) : QToolButton(parent) { setAutoRaise(true); }

// The text is also set on the button itself, which paintEvent draws from. The size hint depends on
// its length, so the layout has to be told.
void DesignStatusPill::setMark(QColor colour, QString text, bool busy) {
    m_colour = std::move(colour);
    m_text = std::move(text);
    m_busy = busy;
    setText(m_text);
    updateGeometry();
    update();
}

// Must follow the spacing in paintEvent: 22 before the words and 10 after them make 32, and the
// remaining 2 leave room for the half-pixel insets of the box.
QSize DesignStatusPill::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 34, metrics.height() + 12};
}

// Paints the whole button without calling the base class, so the style's own frame and menu arrow
// do not appear.
void DesignStatusPill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel is taken off on each side so that the smoothed edge is not clipped by the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor tint = m_colour;
    tint.setAlphaF(isEnabled() ? 0.14 : 0.08);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QPointF centre(12, box.center().y());
    if (m_busy) {
        painter.setPen(QPen(m_colour, 1.6));
        painter.setBrush(Qt::NoBrush);
        // Angles are given in sixteenths of a degree: the ring starts at 30 degrees and runs for
        // 270, which leaves a quarter open. It stands still; nothing here animates it.
        painter.drawArc(QRectF(centre.x() - 4.5, centre.y() - 4.5, 9, 9), 30 * 16, 270 * 16);
    } else {
        painter.setBrush(m_colour);
        painter.drawEllipse(centre, 3.5, 3.5);
    }
    // The dot and the tint carry the status colour; the words are in the theme's ink, which stays
    // readable on every tint (a status colour as small text on its own tint does not). The button's
    // own text is drawn, so that what reads or changes the text sees what is shown.
    painter.setPen(portalPalette(PellorinTheme::of(this).isDark).titleText);
    painter.drawText(box.adjusted(22, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// The callbacks present in the options decide which widgets are made, and later methods test the
// optional pointers before use. The arranging and filling calls at the end need the pieces to
// exist already, so new widgets belong before them.
DesignRegisterRow::DesignRegisterRow(DesignRecord record, DesignRegisterRowOptions options, QWidget *parent)
    : QWidget(parent), m_record(std::move(record)), m_options(std::move(options)) {
    // Filling in the clock and the date picker here lets the other methods call them without a
    // test.
    if (!m_options.now) {
        m_options.now = [] { return QDateTime::currentDateTime(); };
    }
    if (!m_options.pickDate) {
        m_options.pickDate = [](QWidget *context, QDate initial, QDate first, QDate last) {
            return showPellorinDatePicker(context, initial, first, last);
        };
    }
    setAttribute(Qt::WA_StyledBackground);
    setStyleRole(this, "surface", QStringLiteral("projectCard"));
    // Holds the part above the details panel. relayout replaces its layout, while the widgets in
    // it stay.
    m_main = new QWidget(this);

    // Kind line and title block.
    m_kindLine = new QWidget(this);
    auto *kindRow = new QHBoxLayout(m_kindLine);
    kindRow->setContentsMargins(insets::flush);
    m_kindLabel = rowCaption(QString());
    kindRow->addWidget(m_kindLabel);
    m_kindLine->setVisible(m_options.showKind);
    m_titleBlock = buildTitleBlock();

    // ASSIGNED TO.
    if (inlineMode()) {
        m_assignedCell = labelled(QStringLiteral("ASSIGNED TO"), makeField(QStringLiteral("owner"), "ASSIGNED TO"));
    } else if (m_options.onAssign) {
        m_assignButton = textButton(QString());
        connect(m_assignButton, &QPushButton::clicked, this, [this] { m_options.onAssign(); });
        m_assignedCell = labelled(QStringLiteral("ASSIGNED TO"), m_assignButton);
    } else {
        m_assignedValue = roleLabel(QString(), QStringLiteral("note"));
        m_assignedCell = labelled(QStringLiteral("ASSIGNED TO"), m_assignedValue);
    }

    // REFERENCE: a cell of the main line, or in inline mode two fields in the details panel.
    if (inlineMode()) {
        m_documentFields = new QWidget(this);
        auto *fields = new QHBoxLayout(m_documentFields);
        fields->setContentsMargins(insets::flush);
        fields->addWidget(labelled(QStringLiteral("REFERENCE"), makeField(QStringLiteral("reference"), "REFERENCE")));
        fields->addWidget(labelled(QStringLiteral("REVISION"), makeField(QStringLiteral("revision"), "REVISION")));
    } else {
        m_referenceValue = roleLabel(QString(), QStringLiteral("note"));
        m_referenceCell = labelled(QStringLiteral("REFERENCE"), m_referenceValue);
    }

    // DUE, with the linked line under it.
    auto *dueValue = new QWidget(m_main);
    auto *dueRow = new QHBoxLayout(dueValue);
    dueRow->setContentsMargins(insets::flush);
    dueRow->setSpacing(space::tight);
    if (inlineMode()) {
        m_dueButton = outlinedButton(QString(), QStringLiteral("calendar_today"));
        connect(m_dueButton, &QPushButton::clicked, this, [this] { async::detach(pickDueDate(), this, lcDesign); });
        m_clearDue = symbolButton(QStringLiteral("close"), QStringLiteral("Clear due date"));
        // Clearing is itself an edit: it stores a JSON null, which a row save then sends, and does
        // not merely forget a chosen date.
        connect(m_clearDue, &QToolButton::clicked, this, [this] { setPendingDueDate(std::nullopt); });
        dueRow->addWidget(m_dueButton);
        dueRow->addWidget(m_clearDue);
    } else if (m_options.onAssign) {
        m_assignDueButton = textButton(QString());
        connect(m_assignDueButton, &QPushButton::clicked, this, [this] { m_options.onAssign(); });
        dueRow->addWidget(m_assignDueButton);
    } else {
        m_dueValue = roleLabel(QString(), QStringLiteral("note"));
        dueRow->addWidget(m_dueValue);
    }
    dueRow->addStretch(1);
    auto *dueColumn = new QWidget(m_main);
    auto *dueStack = new QVBoxLayout(dueColumn);
    dueStack->setContentsMargins(insets::flush);
    dueStack->setSpacing(space::hairline);
    dueStack->addWidget(dueValue);
    // Written once from the options; a new record does not change this line.
    if (m_options.linkedText) {
        m_linked = roleLabel(*m_options.linkedText, QStringLiteral("caption"));
        setStyleRole(m_linked, "notice", QStringLiteral("success"));
        m_linked->setToolTip(m_options.linkedTooltip.value_or(*m_options.linkedText));
        dueStack->addWidget(m_linked);
    }
    m_dueCell = labelled(QStringLiteral("DUE"), dueColumn);

    // The update column.
    m_updateColumn = new QWidget(this);
    auto *update = new QVBoxLayout(m_updateColumn);
    update->setContentsMargins(insets::flush);
    update->setSpacing(space::tight);
    if (m_options.programmePosition && !m_options.programmePosition->isEmpty()) {
        update->addWidget(rowCaption(QStringLiteral("PROGRAMME POSITION")));
        update->addWidget(roleLabel(*m_options.programmePosition, QStringLiteral("note")));
    }
    update->addWidget(rowCaption(QStringLiteral("CURRENT UPDATE")));
    // The box, the counter and the save button are made together, so refresh tests just the box
    // before using all three.
    if (m_options.onSaveUpdate) {
        m_updateEdit = new QPlainTextEdit;
        m_updateEdit->setPlaceholderText(m_options.updateHint);
        // Tab moves on to the next control and does not put a tab character in the text.
        m_updateEdit->setTabChangesFocus(true);
        const int lines = QFontMetrics(m_updateEdit->font()).lineSpacing();
        // Between two and five lines high, with 16 pixels to spare: a line spacing of 16 gives 48
        // to 96.
        m_updateEdit->setMinimumHeight(lines * 2 + 16);
        m_updateEdit->setMaximumHeight(lines * 5 + 16);
        // Filled before the signal is connected. The handler calls refresh, which uses the pill,
        // the toggle and the details panel, and none of those exist yet.
        m_updateEdit->setPlainText(m_record.currentUpdate);
        connect(m_updateEdit, &QPlainTextEdit::textChanged, this, [this] {
            if (m_options.updateMaxLength) {
                const QString text = m_updateEdit->toPlainText();
                // Runs after typing and pasting alike. With a limit of 500, a text of 520 is cut
                // to its first 500 and the cursor goes to the end.
                if (text.size() > *m_options.updateMaxLength) {
                    setUpdateText(text.left(*m_options.updateMaxLength));
                }
            }
            m_error.reset();
            refresh();
        });
        update->addWidget(m_updateEdit);
        auto *saveRow = new QHBoxLayout;
        m_counter = roleLabel(QString(), QStringLiteral("caption"), false);
        m_save = primaryButton(QString());
        connect(m_save, &QPushButton::clicked, this, [this] { async::detach(save(), this, lcDesign); });
        saveRow->addWidget(m_counter);
        saveRow->addStretch(1);
        saveRow->addWidget(m_save);
        update->addLayout(saveRow);
    } else {
        m_updateReadOnly = roleLabel(QString(), QStringLiteral("note"));
        update->addWidget(m_updateReadOnly);
    }
    m_errorLabel = roleLabel(QString(), QStringLiteral("error"));
    update->addWidget(m_errorLabel);
    update->addStretch(1);

    // The status pill and its menu.
    m_pill = new DesignStatusPill(this);
    // The menu starts empty and is filled by rebuildMenu at the first refresh.
    if (m_options.onStatusChanged) {
        m_menu = new QMenu(m_pill);
        m_pill->setMenu(m_menu);
        m_pill->setPopupMode(QToolButton::InstantPopup);
        m_pill->setToolTip(QStringLiteral("Change status"));
        m_pill->setCursor(Qt::PointingHandCursor);
    } else {
        // Without a status callback the pill only shows the status.
        m_pill->setFocusPolicy(Qt::NoFocus);
        m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The buttons.
    m_buttons = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(insets::flush);
    buttons->setSpacing(space::tight);
    if (m_options.onEdit) {
        m_edit = textButton(QStringLiteral("Edit / review"), QStringLiteral("edit"));
        connect(m_edit, &QPushButton::clicked, this, [this] { m_options.onEdit(); });
        buttons->addWidget(m_edit);
    }
    if (m_options.onDelete) {
        m_delete = textButton(QStringLiteral("Delete record"), QStringLiteral("delete"));
        connect(m_delete, &QPushButton::clicked, this, [this] { m_options.onDelete(); });
        buttons->addWidget(m_delete);
    }
    m_toggle = symbolButton(QStringLiteral("expand_more"), QStringLiteral("Show details"));
    // Opening the panel is the card's own state, so no callback is told.
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        m_expanded = !m_expanded;
        refresh();
    });
    buttons->addWidget(m_toggle);

    // The details panel.
    m_details = new QWidget(this);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(space::none, space::related, space::none, space::none);
    details->setSpacing(space::tight);
    auto *rule = new QWidget;
    setStyleRole(rule, "surface", QStringLiteral("divider"));
    rule->setFixedHeight(1);
    details->addWidget(rule);
    m_detailsLinked = roleLabel(QString(), QStringLiteral("muted"));
    m_detailsTitle = headingLabel(QString());
    m_detailsTitle->setWordWrap(true);
    m_detailsOwner = roleLabel(QString(), QStringLiteral("note"));
    details->addWidget(m_detailsLinked);
    details->addWidget(m_detailsTitle);
    details->addWidget(m_detailsOwner);
    m_detailsDocument = new QWidget;
    auto *document = new QVBoxLayout(m_detailsDocument);
    document->setContentsMargins(insets::flush);
    document->addWidget(rowCaption(QStringLiteral("DOCUMENT DETAILS (OPTIONAL)")));
    // In inline mode the two fields made earlier move into this panel, which means they can be
    // reached once the details are open. Otherwise a label shows both as one text.
    if (m_documentFields) {
        document->addWidget(m_documentFields);
    } else {
        m_detailsReference = roleLabel(QString(), QStringLiteral("note"));
        document->addWidget(labelled(QStringLiteral("REFERENCE"), m_detailsReference));
    }
    details->addWidget(m_detailsDocument);
    m_detailsNotes = roleLabel(QString(), QStringLiteral("note"));
    details->addWidget(m_detailsNotes);
    m_detailsReviewed = roleLabel(QString(), QStringLiteral("muted"));
    m_detailsNothing = roleLabel(QStringLiteral("No additional notes or evidence."), QStringLiteral("muted"));
    details->addWidget(m_detailsReviewed);
    details->addWidget(m_detailsNothing);
    details->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(space::items, space::items, space::items, space::items);
    outer->setSpacing(space::none);
    outer->addWidget(m_main);
    outer->addWidget(m_details);

    // Remembers the stored text behind each field, so that setRecord can tell which ones a newer
    // record really changed.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        m_fieldStored.insert(it.key(), storedValue(it.key()));
    }
    // The width at this point is not yet the final one; resizeEvent chooses again when the card
    // gets its place.
    relayout(width() >= wideWidth);
    rebuildDetails();
    refresh();

    // Unsaved input holds refreshes and desktop navigation back until it is saved or dropped.
    BackgroundSync::protect(
        this, [self = QPointer<DesignRegisterRow>(this)] { return self && (self->updateDirty() || self->m_saving); });
}

// Takes back the check registered in the constructor. That check also tests a guarded pointer, so
// it answers false for a card that is gone.
DesignRegisterRow::~DesignRegisterRow() { BackgroundSync::remove(this); }

// True where the main line has no separate reference cell, which leaves its share of the width to
// the title and the update.
bool DesignRegisterRow::compactDocumentFields() const {
    return inlineMode() || m_record.kind == DesignRecordKind::team || m_record.kind == DesignRecordKind::deliverable;
}

// Without an update box the text is compared with itself, so pending fields alone decide. An entry
// in m_pending counts even if its value equals the stored one, whereas an update typed back to its
// stored text is no longer a change.
bool DesignRegisterRow::updateDirty() const {
    const QString text = m_updateEdit ? m_updateEdit->toPlainText() : m_record.currentUpdate;
    return !m_pending.isEmpty() || text != m_record.currentUpdate;
}

QString DesignRegisterRow::errorText() const { return m_error.value_or(QString()); }

// Covers the keys that have a text field; the stage and the due date are handled apart because
// they are not plain text.
QString DesignRegisterRow::storedValue(const QString &key) const {
    if (key == QLatin1String("title")) {
        return m_record.title;
    }
    if (key == QLatin1String("package")) {
        return m_record.package;
    }
    if (key == QLatin1String("owner")) {
        return m_record.owner;
    }
    if (key == QLatin1String("reference")) {
        return m_record.reference;
    }
    if (key == QLatin1String("revision")) {
        return m_record.revision;
    }
    return {};
}

// The key is both the name under which the edit is saved and the field's place in m_fields,
// through which refresh disables it and setRecord updates it. An "ASSIGNED TO" label gives the
// placeholder "Enter assigned to".
QLineEdit *DesignRegisterRow::makeField(const QString &key, const QString &label) {
    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Enter ") + label.toLower());
    field->setAccessibleName(label);
    field->setText(storedValue(key));
    // This signal comes from the user's typing and not from setText, so setRecord can write to the
    // field without creating an edit.
    connect(field, &QLineEdit::textEdited, this, [this, key](const QString &text) {
        m_pending.insert(key, text);
        refresh();
    });
    m_fields.insert(key, field);
    return field;
}

// The layout takes over the value widget, whatever its parent was before. The stretch keeps
// caption and value at the top when a neighbouring cell is taller.
QWidget *DesignRegisterRow::labelled(const QString &label, QWidget *value) {
    auto *cell = new QWidget(m_main);
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::hairline);
    auto *caption = rowCaption(label);
    caption->setBuddy(value);
    column->addWidget(caption);
    column->addWidget(value);
    column->addStretch(1);
    return cell;
}

// Outside inline mode the block is three labels and no stage box is made, which is why other
// methods test m_stageBox.
QWidget *DesignRegisterRow::buildTitleBlock() {
    auto *block = new QWidget(this);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    if (!inlineMode()) {
        m_titleLabel = new TwoLineTitle;
        m_stageLine = roleLabel(QString(), QStringLiteral("muted"));
        m_packageLine = roleLabel(QString(), QStringLiteral("muted"));
        column->addWidget(m_titleLabel);
        column->addWidget(m_stageLine);
        column->addWidget(m_packageLine);
        return block;
    }
    column->addWidget(labelled(QStringLiteral("TITLE"), makeField(QStringLiteral("title"), "TITLE")));
    column->addWidget(labelled(m_options.packageLabel, makeField(QStringLiteral("package"), m_options.packageLabel)));
    if (m_options.showStage) {
        m_stageBox = new QComboBox;
        for (const DesignStage stage : designstage::all()) {
            m_stageBox->addItem(designstage::label(stage), designstage::name(stage));
        }
        // Uses the stage's number as the position in the box, so the numbers must match the order
        // in which the entries were added. Minus one leaves the box without a choice.
        m_stageBox->setCurrentIndex(m_record.ribaStage ? designstage::number(*m_record.ribaStage) : -1);
        // Sent when the user picks an entry, even the current one, and not when setRecord moves
        // the index.
        connect(m_stageBox, &QComboBox::activated, this, [this](int index) {
            m_pending.insert(QStringLiteral("riba_stage"), m_stageBox->itemData(index).toString());
            refresh();
        });
        column->addWidget(labelled(QStringLiteral("RIBA STAGE"), m_stageBox));
    }
    return block;
}

// A missing key means the stored date, while a pending null means that the date was cleared and
// gives none.
std::optional<QDate> DesignRegisterRow::shownDueDate() const {
    const auto pending = m_pending.constFind(QStringLiteral("due_date"));
    if (pending == m_pending.constEnd()) {
        return m_record.dueDate;
    }
    return pending->isString() ? parseDateOnly(pending->toString()) : std::nullopt;
}

// Writes the day as local midnight, so 5 March 2025 is held as "2025-03-05T00:00:00", which
// shownDueDate reads back as a date.
void DesignRegisterRow::setPendingDueDate(std::optional<QDate> date) {
    m_pending.insert(QStringLiteral("due_date"), date ? QJsonValue(QDateTime(*date, QTime(0, 0)).toString(Qt::ISODate))
                                                      : QJsonValue(QJsonValue::Null));
    refresh();
}

// Opens at the date now shown, pending or stored, or at today when there is none.
QCoro::Task<> DesignRegisterRow::pickDueDate() {
    QPointer<DesignRegisterRow> self(this);
    const QDate initial = shownDueDate().value_or(QDate::currentDate());
    auto picking = m_options.pickDate(this, initial, QDate(1900, 1, 1), QDate(2200, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    // The card may have been deleted or a save begun while the picker was open; in both cases the
    // choice is dropped, as is a picker closed without one. Members are reached through the
    // guarded pointer from here on.
    if (self && picked && !self->m_saving) {
        self->setPendingDueDate(*picked);
    }
}

// Blocking the signal keeps the text handler from running again, so callers have to call refresh
// themselves. Replacing the text puts the cursor at the start, hence the move to the end.
void DesignRegisterRow::setUpdateText(const QString &text) {
    const QSignalBlocker block(m_updateEdit);
    m_updateEdit->setPlainText(text);
    m_updateEdit->moveCursor(QTextCursor::End);
}

void DesignRegisterRow::setRecord(DesignRecord record) {
    // Taken before the record is replaced: the old values are what tell untouched input from
    // edited input.
    const QString previousUpdate = m_record.currentUpdate;
    const std::optional<DesignStage> previousStage = m_record.ribaStage;
    m_record = std::move(record);
    // Text the user has not touched follows the stored record; what they typed stays.
    if (m_updateEdit && m_updateEdit->toPlainText() == previousUpdate) {
        setUpdateText(m_record.currentUpdate);
    }
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QString stored = storedValue(it.key());
        // Fields whose stored text is unchanged are left alone, because setText would move the
        // cursor and clear the undo history while someone is typing.
        if (stored != m_fieldStored.value(it.key())) {
            m_fieldStored.insert(it.key(), stored);
            const auto pending = m_pending.constFind(it.key());
            // With "B" pending and the stored title going from "A" to "C", the field still shows
            // "B" while "C" is remembered as stored.
            it.value()->setText(pending != m_pending.constEnd() ? pending->toString() : stored);
        }
    }
    // A stage the user has picked but not saved stays in the box.
    if (m_stageBox && previousStage != m_record.ribaStage && !m_pending.contains(QStringLiteral("riba_stage"))) {
        m_stageBox->setCurrentIndex(m_record.ribaStage ? designstage::number(*m_record.ribaStage) : -1);
    }
    rebuildDetails();
    refresh();
}

// Shows the stored record and not the pending edits, so it runs when a record arrives and not on
// each refresh.
void DesignRegisterRow::rebuildDetails() {
    const DesignRecord &r = m_record;
    m_detailsLinked->setText(QStringLiteral("Linked responsibility: ") + r.responsibilityTitle);
    m_detailsLinked->setVisible(!r.responsibilityTitle.isEmpty());
    m_detailsTitle->setText(r.title);
    m_detailsOwner->setText(QStringLiteral("Owner: ") + (r.owner.isEmpty() ? QStringLiteral("Not assigned") : r.owner) +
                            QString::fromUtf8(" \u00b7 Package: ") + r.package);
    m_detailsDocument->setVisible(r.kind != DesignRecordKind::team);
    if (m_detailsReference) {
        const QString reference = referenceText(r.reference, r.revision);
        m_detailsReference->setText(reference.isEmpty() ? emptyCell : reference);
    }
    m_detailsNotes->setText(r.notes);
    m_detailsNotes->setVisible(!r.notes.isEmpty());
    // The evidence widget is made the first time a record has evidence and then kept. If the
    // callback returns nothing, the next record with evidence asks again.
    if (!r.evidence.isEmpty() && !m_detailsEvidence && m_options.evidence) {
        m_detailsEvidence = m_options.evidence();
        if (m_detailsEvidence) {
            // The cast holds because the constructor gave the panel a vertical layout. The widget
            // goes directly above the reviewed line.
            auto *column = static_cast<QVBoxLayout *>(m_details->layout());
            column->insertWidget(column->indexOf(m_detailsReviewed), m_detailsEvidence);
        }
    }
    if (m_detailsEvidence) {
        // Hidden and not deleted when a newer record has no evidence, so it can come back.
        m_detailsEvidence->setVisible(!r.evidence.isEmpty());
    }
    if (r.reviewedAt) {
        // The day is taken in local time: a review at 23:30 UTC on 4 March reads 5/3 where clocks
        // are one hour ahead.
        m_detailsReviewed->setText(QStringLiteral("Reviewed ") + designRowDate(r.reviewedAt->toLocalTime().date()) +
                                   QString::fromUtf8(" \u00b7 see revision history for reviewer"));
    }
    m_detailsReviewed->setVisible(r.reviewedAt.has_value());
    // A review date does not count as content, so a reviewed record without notes or evidence
    // shows both lines.
    m_detailsNothing->setVisible(r.notes.isEmpty() && r.evidence.isEmpty());
}

// Brings the widgets in line with the record, the pending edits and the flags. It can be called at
// any time after construction, and has to be called after a change to one of them.
void DesignRegisterRow::refresh() {
    const DesignRecord &r = m_record;
    const bool dirty = updateDirty();
    // Inputs are locked only while a save runs, so editing can go on. Assigning, editing
    // elsewhere, deleting and changing the status wait for unsaved edits as well.
    const bool busy = dirty || m_saving;

    m_kindLabel->setText(m_options.kindLabel.value_or(designkind::label(r.kind)));
    if (m_titleLabel) {
        // The cast holds because buildTitleBlock puts no other kind of label here.
        static_cast<TwoLineTitle *>(m_titleLabel)->setTitle(r.title);
        m_stageLine->setText(r.ribaStage ? QStringLiteral("Stage ") + designstage::label(*r.ribaStage)
                                         : QStringLiteral("RIBA stage not assigned"));
        m_stageLine->setVisible(r.kind == DesignRecordKind::deliverable);
        m_packageLine->setText(r.package);
        m_packageLine->setVisible(!r.package.isEmpty());
    }
    for (QLineEdit *field : std::as_const(m_fields)) {
        field->setEnabled(!m_saving);
    }
    if (m_stageBox) {
        m_stageBox->setEnabled(!m_saving);
    }

    if (m_assignedValue) {
        m_assignedValue->setText(r.owner.isEmpty() ? emptyCell : r.owner);
    }
    if (m_assignButton) {
        m_assignButton->setText(literalText(r.owner.isEmpty() ? QStringLiteral("Set assigned to") : r.owner));
        m_assignButton->setEnabled(!busy);
    }
    if (m_referenceValue) {
        const QString reference = referenceText(r.reference, r.revision);
        m_referenceValue->setText(reference.isEmpty() ? emptyCell : reference);
    }
    const std::optional<QDate> due = shownDueDate();
    if (m_dueValue) {
        m_dueValue->setText(designRowDate(due));
    }
    if (m_assignDueButton) {
        m_assignDueButton->setText(due ? designRowDate(due) : QStringLiteral("Set due"));
        m_assignDueButton->setEnabled(!busy);
    }
    if (m_dueButton) {
        m_dueButton->setText(due ? designRowDate(due) : QStringLiteral("Choose date"));
        m_dueButton->setEnabled(!m_saving);
        m_clearDue->setVisible(due.has_value());
        m_clearDue->setEnabled(!m_saving);
    }

    if (m_updateEdit) {
        m_updateEdit->setEnabled(!m_saving);
        const int length = int(m_updateEdit->toPlainText().size());
        m_counter->setText(m_options.updateMaxLength
                               ? QStringLiteral("%1/%2").arg(length).arg(*m_options.updateMaxLength)
                               : QString::number(length));
        m_counter->setVisible(dirty);
        // The button stays visible but disabled during a save, where it carries the progress text.
        m_save->setVisible(dirty || m_saving);
        m_save->setEnabled(!m_saving);
        m_save->setText(m_saving       ? QString::fromUtf8("Saving\u2026")
                        : inlineMode() ? QStringLiteral("Save row")
                                       : QStringLiteral("Save update"));
    }
    if (m_updateReadOnly) {
        m_updateReadOnly->setText(r.currentUpdate.isEmpty() ? QStringLiteral("No update yet") : r.currentUpdate);
    }
    m_errorLabel->setText(errorText());
    m_errorLabel->setVisible(m_error.has_value());

    // Judged from the stored record at this moment, so a pending due date does not change the
    // pill, and the passing of time shows at the next refresh.
    const DesignRag rag = designRecordRag(r, m_options.now());
    m_pill->setMark(QColor::fromRgba(docpalette::design::statusRgb(rag.tone)), m_options.statusLabel.value_or(rag.text),
                    m_statusSaving);
    if (m_menu) {
        rebuildMenu();
        m_pill->setEnabled(!m_statusSaving && !busy);
        m_pill->setAccessibleName(QStringLiteral("Change status: ") + designstatus::label(r.status));
    }

    if (m_edit) {
        m_edit->setEnabled(!busy);
    }
    if (m_delete) {
        m_delete->setEnabled(!busy);
    }
    const QString toggleText = m_expanded ? QStringLiteral("Hide details") : QStringLiteral("Show details");
    // The tooltip doubles as the note of which state the button shows, so the icon is not loaded
    // again on each keystroke. It starts as "Show details", matching the closed panel the button
    // was built for.
    if (m_toggle->toolTip() != toggleText) {
        m_toggle->setToolTip(toggleText);
        m_toggle->setAccessibleName(toggleText);
        const QColor ink = portalPalette(PellorinTheme::of(this).isDark).titleText;
        const QIcon icon =
            materialIcon(m_expanded ? u"expand_less" : u"expand_more", ink, m_toggle->iconSize().height());
        // Without a usable icon the earlier one stays, while the tooltip has already changed.
        if (!icon.isNull()) {
            m_toggle->setIcon(icon);
        }
    }
    m_details->setVisible(m_expanded);
    update();
}

// refresh calls this on each keystroke, so the entries are rebuilt only when the status or the
// kind has changed. The right to approve is read during a rebuild and does not cause one.
void DesignRegisterRow::rebuildMenu() {
    if (m_menuStatus == m_record.status && m_menuKind == m_record.kind) {
        return;
    }
    m_menuStatus = m_record.status;
    m_menuKind = m_record.kind;
    // The old entries may be the one being triggered right now: let them go later.
    for (QAction *old : m_menu->actions()) {
        m_menu->removeAction(old);
        old->deleteLater();
    }
    for (const DesignRecordStatus status : designStatusChoices(m_record.kind)) {
        if (designstatus::needsReview(status) && !m_options.canApprove) {
            continue;
        }
        auto *choice = new QAction(designstatus::label(status), m_menu);
        choice->setCheckable(true);
        // The tick marks the stored status, and it moves when a record with another status
        // arrives.
        choice->setChecked(status == m_record.status);
        choice->setData(static_cast<int>(status));
        // The caller's callback shows its own message; a failure past it is logged.
        connect(choice, &QAction::triggered, this,
                [this, status] { async::detach(chooseStatus(status), this, lcDesign); });
        m_menu->addAction(choice);
    }
}

// Does nothing while the card stays on the same side of the width limit, which spares a rebuild on
// each step of a resize. The first call always builds.
void DesignRegisterRow::relayout(bool wide) {
    if (m_laidOut && wide == m_wide) {
        return;
    }
    m_laidOut = true;
    m_wide = wide;
    // A widget accepts a new layout only once its old one is gone, so the deletion has to come
    // first.
    delete m_main->layout(); // the pieces stay; only their arrangement is rebuilt

    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(space::tight);
    titleColumn->addWidget(m_kindLine);
    titleColumn->addWidget(m_titleBlock);
    titleColumn->addStretch(1);
    const bool compact = compactDocumentFields();
    // Hidden explicitly, because a child left out of the layout would still be drawn wherever it
    // last stood.
    if (m_referenceCell) {
        m_referenceCell->setVisible(!compact);
    }

    if (wide) {
        auto *line = new QHBoxLayout(m_main);
        line->setContentsMargins(insets::flush);
        line->setSpacing(space::items);
        // The shares add up to 102 in both forms. Without the reference cell its 12 go to the
        // title, from 27 to 32, and to the update, from 26 to 33, so the other columns keep their
        // proportions.
        line->addLayout(titleColumn, compact ? 32 : 27);
        line->addWidget(m_assignedCell, 13);
        if (m_referenceCell && !compact) {
            line->addWidget(m_referenceCell, 12);
        }
        line->addWidget(m_dueCell, 12);
        line->addWidget(m_updateColumn, compact ? 33 : 26);
        // A column of its own keeps the pill at its natural height and at the top, beside a taller
        // update.
        auto *pillColumn = new QVBoxLayout;
        pillColumn->addWidget(m_pill, 0, Qt::AlignLeft | Qt::AlignTop);
        pillColumn->addStretch(1);
        line->addLayout(pillColumn, 12);
        line->addWidget(m_buttons, 0, Qt::AlignTop);
        return;
    }
    // Narrow cards put the title and buttons first, then the small cells, which wrap as they need
    // to, and the update across the full width.
    auto *stack = new QVBoxLayout(m_main);
    stack->setContentsMargins(insets::flush);
    stack->setSpacing(space::related);
    auto *first = new QHBoxLayout;
    first->addLayout(titleColumn, 1);
    first->addWidget(m_buttons, 0, Qt::AlignTop);
    stack->addLayout(first);
    auto *cells = new FlowLayout;
    cells->addWidget(m_assignedCell);
    if (m_referenceCell && !compact) {
        cells->addWidget(m_referenceCell);
    }
    cells->addWidget(m_dueCell);
    cells->addWidget(m_pill);
    stack->addLayout(cells);
    stack->addWidget(m_updateColumn);
}

void DesignRegisterRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout(event->size().width() >= wideWidth);
}

// Draws the style's background by hand, which a plain widget subclass needs for its style sheet to
// show. The highlight goes over that background and under the child widgets.
void DesignRegisterRow::paintEvent(QPaintEvent *event) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (!m_options.highlighted) {
        QWidget::paintEvent(event);
        return;
    }
    const DesignRag rag = designRecordRag(m_record, m_options.now());
    QColor fill = QColor::fromRgba(docpalette::design::statusRgb(rag.tone));
    fill.setAlphaF(0.06);
    // Border and fill share the status colour and differ in strength alone, 0.45 against 0.06.
    QColor border = fill;
    border.setAlphaF(0.45);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Sets m_saving before it waits for anything, so a second click returns at once and refresh locks
// the inputs for the whole save.
QCoro::Task<> DesignRegisterRow::save() {
    if (m_saving || (!m_options.onSaveRow && !m_options.onSaveUpdate)) {
        co_return;
    }
    QPointer<DesignRegisterRow> self(this);
    m_saving = true;
    m_error.reset();
    refresh();
    const QString text = m_updateEdit ? m_updateEdit->toPlainText() : m_record.currentUpdate;
    bool saved = false;
    try {
        // A row save takes precedence over an update save. It is given the pending fields plus the
        // current update, even when that text has not changed.
        if (m_options.onSaveRow) {
            QJsonObject edits = m_pending;
            edits.insert(QStringLiteral("current_update"), text);
            auto saving = m_options.onSaveRow(edits);
            saved = co_await std::move(saving);
        } else {
            auto saving = m_options.onSaveUpdate(text);
            saved = co_await std::move(saving);
        }
    } catch (const std::exception &) {
        saved = false; // callbacks answer false; a throwing one counts the same
    }
    // Nothing of the card may be touched past this point if it was deleted during the wait.
    if (!self) {
        co_return;
    }
    m_saving = false;
    if (saved) {
        // Everything pending can be dropped because the inputs were locked and pickDueDate
        // discards a choice made during a save. A changed update still counts as unsaved until
        // setRecord has brought a record that holds the same text.
        m_pending = QJsonObject();
    } else {
        m_error = notSavedMessage;
    }
    refresh();
}

// Turns away the current status, a second change while one runs, and a change over unsaved edits,
// even if a menu entry is triggered in such a moment. The stored status is not altered here; it
// changes when setRecord delivers a new record.
QCoro::Task<> DesignRegisterRow::chooseStatus(DesignRecordStatus status) {
    if (!m_options.onStatusChanged || status == m_record.status || m_statusSaving || m_saving || updateDirty()) {
        co_return;
    }
    QPointer<DesignRegisterRow> self(this);
    m_statusSaving = true;
    refresh();
    std::exception_ptr failure;
    try {
        auto changing = m_options.onStatusChanged(status);
        co_await std::move(changing);
    } catch (...) {
        // Kept for later so that the busy mark is removed first. After that the failure goes on to
        // the detached task, also when the card is gone, since rethrowing uses none of its
        // members.
        failure = std::current_exception();
    }
    if (self) {
        m_statusSaving = false;
        refresh();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace pellorin::design
