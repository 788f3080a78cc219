/*
 * Builds the form controls from plain Qt widgets and passes what the user does to callbacks given
 * at construction. The text, date and drop-down fields share one sizing scheme: each constructor
 * applies the density once and adds a PlacementWatcher that applies it again when the field is
 * shown or gets another parent. Photos run from the panel through a scrolling strip to single
 * tiles, with each tile's callbacks bound to its index in the list. The date field is the one that
 * waits, since its picker runs as a coroutine that the field may not outlive.
 */
#include "shared/kit/form_fields.h"

#include "async/detach.h"
#include "core/errors/app_logging.h"
#include "core/theme/kit_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/date_forms.h"
#include "shared/input/voice_input.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin {

namespace {

// Runs `apply` whenever the watched field is shown or moved to another parent: the density of its
// place is known only once it is placed.
class PlacementWatcher : public QObject {
public:
    // The field owns its watcher, so the constructors below keep no pointer to it and nothing has
    // to remove the filter.
    PlacementWatcher(QWidget *field, std::function<void()> apply) : QObject(field), m_apply(std::move(apply)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parent() && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
            m_apply();
        }
        // The event is passed on rather than consumed, so the field still handles its own show or
        // parent change.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_apply;
};

bool touchDensity(const QWidget *widget) { return densityOf(widget) == Density::touch; }

QLabel *symbolLabel(const QString &symbol, const QColor &colour, int size) {
    auto *label = new QLabel;
    label->setPixmap(materialPixmap(symbol, colour, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// The photos' tiles in a row that scrolls across, as tall as a tile and its badge.
QWidget *photoStrip(const QList<QImage> &photos, PhotoTileSize size, const PhotoPanel::Actions &actions) {
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    for (int index = 0; index < photos.size(); ++index) {
        // Stays empty when the caller gave no action, so the tile can test for it. Wrapping an
        // empty function would hide that, and the tap would throw std::bad_function_call.
        std::function<void()> open;
        if (actions.open) {
            open = [open = actions.open, index] { open(index); };
        }
        std::function<void()> remove;
        if (actions.remove) {
            remove = [remove = actions.remove, index] { remove(index); };
        }
        row->addWidget(new PhotoThumbnail(photos.at(index), size, open, remove));
    }
    // Takes up the spare width, so a few tiles stay together at the left instead of spreading out.
    row->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(strip);
    // With a side of 80 and an offset of 6 this is 80 + 12 + space::tight, while the tile itself
    // is 86 tall. A negative offset keeps the badge inside the picture and adds nothing.
    scroll->setFixedHeight(size.side + 2 * std::max(0, size.badgeOffset) + space::tight);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

} // namespace

// Any `maxLines` but 1 makes a box of several lines, 0 included, and a `minLines` below 1 counts
// as 1. The kind of editor is settled here for good; text and setText rely on that.
TextField::TextField(QString hint, int minLines, int maxLines, std::optional<Qt::InputMethodHints> keyboard,
                     bool voiceInput, QWidget *parent)
    : QWidget(parent), m_multiLine(maxLines != 1), m_minLines(std::max(1, minLines)), m_maxLines(maxLines) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::tight);
    const Qt::InputMethodHints hints = keyboard.value_or(m_multiLine ? Qt::ImhMultiLine : Qt::ImhNone);
    if (m_multiLine) {
        auto *edit = new QPlainTextEdit;
        edit->setPlaceholderText(hint);
        edit->setInputMethodHints(hints);
        m_editor = edit;
    } else {
        auto *edit = new QLineEdit;
        edit->setPlaceholderText(hint);
        edit->setInputMethodHints(hints);
        m_editor = edit;
    }
    m_editor->setObjectName(QStringLiteral("textFieldEditor"));
    // Taken before any density is applied. applyDensity starts from this font each time, so a
    // field moved out of a touch place loses the large bold type again.
    m_baseFont = m_editor->font();
    row->addWidget(m_editor, 1);
    if (voiceInput) {
        row->addWidget(new VoiceInputButton(m_editor), 0, Qt::AlignBottom);
    }
    new PlacementWatcher(this, [this] { applyDensity(); });
    // Covers the time until the first show; the watcher repeats it once the field has its real
    // place.
    applyDensity();
}

void TextField::applyDensity() {
    QFont font = m_baseFont;
    if (touchDensity(this)) {
        font.setPointSize(touchField::inputPoints);
        font.setBold(true);
    }
    m_editor->setFont(font);
    if (m_multiLine) {
        const int line = QFontMetrics(font).lineSpacing();
        // Measured with the font just chosen, so the box holds whole lines in either density. With
        // 2 to 4 lines and a line spacing of 20, the height runs from 40 to 80, each plus
        // editorRoom; a `maxLines` of 0 lifts the upper bound.
        m_editor->setMinimumHeight(m_minLines * line + touchField::editorRoom);
        m_editor->setMaximumHeight(m_maxLines > 0 ? m_maxLines * line + touchField::editorRoom : QWIDGETSIZE_MAX);
    }
}

QString TextField::text() const {
    if (auto *edit = qobject_cast<QLineEdit *>(m_editor)) {
        return edit->text();
    }
    // The cast holds because the constructor makes no third kind of editor.
    return static_cast<QPlainTextEdit *>(m_editor)->toPlainText();
}

// Replaces the whole text, and in both kinds of editor the undo history goes with it.
void TextField::setText(const QString &text) {
    if (auto *edit = qobject_cast<QLineEdit *>(m_editor)) {
        edit->setText(text);
        return;
    }
    static_cast<QPlainTextEdit *>(m_editor)->setPlainText(text);
}

Qt::InputMethodHints TextField::keyboard() const { return m_editor->inputMethodHints(); }

DateSelect::DateSelect(QString label, std::optional<QDate> selected, std::function<void(QDate)> onChanged, Form form,
                       QWidget *parent)
    : QPushButton(parent), m_label(std::move(label)), m_selected(selected), m_onChanged(std::move(onChanged)),
      m_form(form ? form : &formatDateMediumPadded) {
    setObjectName(QStringLiteral("dateSelect"));
    setStyleRole(this, "variant", QStringLiteral("field"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::row);
    row->setSpacing(space::related);
    row->addWidget(symbolLabel(QStringLiteral("calendar_today"), QColor::fromRgba(PellorinTheme::accent), 20));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    auto *caption = sizedLabel(m_label, touchField::captionPoints, QFont::DemiBold, QStringLiteral("muted"), false);
    // Mouse events pass through the two texts to the button beneath, so a tap on them is a tap on
    // the box.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(caption);
    m_dateLabel = sizedLabel(dateText(), touchField::valuePoints, QFont::Bold, QStringLiteral("primary"), false);
    m_dateLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_dateLabel);
    row->addLayout(texts, 1);
    row->addWidget(symbolLabel(QStringLiteral("edit_calendar"), QColor::fromRgba(kitRole::fieldHint), 20));
    // The button has no text of its own, only child labels, so a screen reader needs this name.
    // choose sets it again with each new date.
    setAccessibleName(m_label + QLatin1Char(' ') + dateText());
    m_picker = [](QWidget *context, QDate initial, QDate first, QDate last) {
        return showPellorinDatePicker(context, initial, first, last);
    };
    // A clicked handler cannot wait for the picker, so the task is detached and choose itself must
    // cope with the box going away.
    connect(this, &QPushButton::clicked, this,
            [this] { async::detach(choose(), QCoreApplication::instance(), lcApp); });
    new PlacementWatcher(this, [this] { applyDensity(); });
    applyDensity();
}

// The two size hints below read the minimum height set here; updateGeometry makes the parent
// layout ask for them again.
void DateSelect::applyDensity() {
    setMinimumHeight(touchDensity(this) ? touchField::dateHeight : 0);
    updateGeometry();
}

// QPushButton would work out its size from its own text and icon, which are unset here. The inner
// layout knows the real content, and the density's minimum height is the floor.
QSize DateSelect::sizeHint() const {
    QSize hint = layout()->sizeHint();
    hint.setHeight(std::max(hint.height(), minimumHeight()));
    return hint;
}

QSize DateSelect::minimumSizeHint() const {
    QSize hint = layout()->minimumSize();
    hint.setHeight(std::max(hint.height(), minimumHeight()));
    return hint;
}

QString DateSelect::dateText() const { return m_selected ? m_form(*m_selected) : QStringLiteral("Select date"); }

QCoro::Task<> DateSelect::choose() {
    // The box can be destroyed while the picker is open, so after the wait its members are reached
    // through `self`, and only once that is known not to be null.
    QPointer<DateSelect> self(this);
    // A local copy keeps the function object alive through the wait, even if setPicker replaces
    // the member or the box is destroyed. A picker written as a coroutine lambda reads its
    // captures from that object.
    const auto picker = m_picker;
    const std::optional<QDate> chosen =
        co_await picker(this, m_selected.value_or(QDate::currentDate()), QDate(2020, 1, 1), QDate(2100, 1, 1));
    if (!self || !chosen || !chosen->isValid()) {
        co_return;
    }
    self->m_selected = *chosen;
    self->m_dateLabel->setText(self->dateText());
    self->setAccessibleName(self->m_label + QLatin1Char(' ') + self->dateText());
    // Runs last, so the callback already finds the new date in the box. It is called from a copy
    // because it may delete the box, and the member with it.
    if (const auto onChanged = self->m_onChanged) {
        onChanged(*chosen);
    }
}

// Row numbers in the combo box are indexes into m_values, so the two must keep the same length and
// order. A value reaches the callback by its index, never by its label, so labels may repeat.
Dropdown::Dropdown(std::optional<QVariant> selected, QList<QVariant> values, std::function<void(QVariant)> onChanged,
                   std::function<QString(const QVariant &)> label, std::optional<QString> hint, QWidget *parent)
    : QWidget(parent), m_box(new QComboBox), m_values(std::move(values)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_box);
    m_box->setObjectName(QStringLiteral("dropdownBox"));
    if (hint) {
        m_box->setPlaceholderText(*hint);
    }
    int current = -1;
    for (int index = 0; index < m_values.size(); ++index) {
        const QVariant &value = m_values.at(index);
        m_box->addItem(label ? label(value) : value.toString());
        // The last match wins: with the values A, B, B and B selected, row 2 is current. A
        // selected value that is not in the list leaves the box at -1.
        if (selected && *selected == value) {
            current = index;
        }
    }
    // Set even when it is -1, because filling an empty combo box can select its first row, which
    // would show a value nobody chose.
    m_box->setCurrentIndex(current);
    // `activated` comes from the user's choice and not from setCurrentIndex, so filling the box
    // calls nothing. Picking the current row again does call the action.
    connect(m_box, &QComboBox::activated, this, [this, onChanged = std::move(onChanged)](int index) {
        if (index >= 0 && index < m_values.size() && onChanged) {
            onChanged(m_values.at(index));
        }
    });
    new PlacementWatcher(this, [this] { applyDensity(); });
    applyDensity();
}

void Dropdown::applyDensity() { m_box->setMinimumHeight(touchDensity(this) ? touchTarget : 0); }

QLabel *fieldLabel(const QString &text) {
    return sizedLabel(text, touchField::labelPoints, QFont::Bold, QStringLiteral("primary"), false);
}

InlineErrorMessage::InlineErrorMessage(QString message, QWidget *parent)
    : PanelFrame(PanelLook{QColor::fromRgba(kitRole::errorNoticeFill), QColor::fromRgba(kitRole::errorNoticeBorder),
                           radius::card},
                 parent) {
    setObjectName(QStringLiteral("inlineErrorMessage"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    // Aligned to the top, so the symbol stays beside the first line when the message wraps.
    row->addWidget(symbolLabel(QStringLiteral("error"), QColor::fromRgba(kitRole::errorNoticeSymbol), 20), 0,
                   Qt::AlignTop);
    m_text = sizedLabel(message, touchField::messagePoints, QFont::Bold, QStringLiteral("primary"));
    row->addWidget(m_text, 1);
}

QString InlineErrorMessage::message() const { return m_text->text(); }

PhotoThumbnail::PhotoThumbnail(QImage image, PhotoTileSize size, std::function<void()> onOpen,
                               std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent), m_image(std::move(image)), m_size(size), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("photoThumbnail"));
    const int margin = std::max(0, size.badgeOffset);
    // A positive offset adds room above and to the right of the picture for the badge; a negative
    // one leaves the tile at the picture's own size.
    setFixedSize(size.side + margin, size.side + margin);
    auto *badge = new QToolButton(this);
    badge->setObjectName(QStringLiteral("photoRemove"));
    badge->setToolTip(QStringLiteral("Remove photo"));
    badge->setIcon(materialIcon(QStringLiteral("close"), QColor::fromRgba(kitRole::inkOnDark), 14));
    badge->setFixedSize(touchPhoto::badge, touchPhoto::badge);
    badge->setAutoRaise(true);
    // Inside the corner by a negative offset, or outside it by a positive one.
    const int badgeX = size.badgeOffset < 0 ? size.side + size.badgeOffset - touchPhoto::badge
                                            : size.side + size.badgeOffset - touchPhoto::badge + margin / 2;
    // For a side of 80, a badge of 24 and an offset of -4, x is 80 - 4 - 24 = 52 and y is 4, so
    // the badge sits 4 in from the right edge and from the top.
    const int badgeY = size.badgeOffset < 0 ? -size.badgeOffset : 0;
    badge->move(std::max(0, badgeX), badgeY);
    // The badge is a child button that takes its own clicks, so removing a photo does not also
    // reach mouseReleaseEvent and open it.
    connect(badge, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) {
            onRemove();
        }
    });
    m_badge = badge;
}

void PhotoThumbnail::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = m_size.side;
    // The picture fills the bottom left of the tile: with a side of 80 and an offset of 6 the tile
    // is 86 tall and the picture starts at y 6.
    const int top = height() - side;
    const QRectF box(0, top, side, side);
    QPainterPath clip;
    clip.addRoundedRect(box, m_size.radius, m_size.radius);
    if (m_size.tile) {
        painter.fillPath(clip, QColor::fromRgba(kitRole::photoTile));
    }
    if (!m_image.isNull()) {
        // Scaled until the shorter side fills the square, then centred so that the rest falls
        // outside the clip. A 400 by 200 photo at a side of 80 becomes 160 by 80 and is drawn from
        // x -40, losing 40 at each end.
        const QImage cropped = m_image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.setClipPath(clip);
        painter.drawImage(QPointF(box.left() - (cropped.width() - side) / 2.0, top - (cropped.height() - side) / 2.0),
                          cropped);
        // The badge's shade may reach past the picture's rounded corner, where the clip would cut
        // it off.
        painter.setClipping(false);
    } else {
        constexpr int symbol = 28;
        const QPixmap broken = materialPixmap(
            QStringLiteral("broken_image"), QColor::fromRgba(kitRole::brokenPhotoSymbol), symbol, devicePixelRatioF());
        if (!broken.isNull()) {
            painter.drawPixmap(int(box.center().x()) - symbol / 2, int(box.center().y()) - symbol / 2, broken);
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kitRole::photoBadgeShade));
    // Drawn last to lie over the photo. Child widgets paint after their parent, so the badge's
    // cross still lands on top of the shade.
    painter.drawEllipse(m_badge->geometry());
}

void PhotoThumbnail::mouseReleaseEvent(QMouseEvent *event) {
    // A press that is dragged off the tile before the release opens nothing.
    if (rect().contains(event->position().toPoint()) && m_onOpen) {
        m_onOpen();
    }
}

// `addButton` must not be null: its state is read at once. Adding it to the row makes the panel
// its parent, so the panel deletes it.
PhotoPanel::PhotoPanel(PanelLook look, QString summary, QList<QImage> photos, PhotoTileSize size,
                       QPushButton *addButton, Actions actions, QWidget *parent)
    : PanelFrame(std::move(look), parent), m_add(addButton) {
    setObjectName(QStringLiteral("photoPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::items);
    auto *row = new QHBoxLayout;
    row->addWidget(symbolLabel(QStringLiteral("photo_camera"), QColor::fromRgba(PellorinTheme::accent), 22));
    m_summary = sizedLabel(summary, touchField::messagePoints, QFont::Bold, QStringLiteral("primary"), false);
    row->addWidget(m_summary, 1);
    // This can only disable: a button handed over disabled stays so even when there is an add
    // action.
    m_add->setEnabled(m_add->isEnabled() && bool(actions.add));
    connect(m_add, &QPushButton::clicked, this, [add = actions.add] {
        if (add) {
            add();
        }
    });
    row->addWidget(m_add);
    column->addLayout(row);
    if (!photos.isEmpty()) {
        column->addWidget(photoStrip(photos, size, actions));
    }
}

QString PhotoPanel::summary() const { return m_summary->text(); }

// The search goes through all levels, which it must, since the tiles sit inside the scroll area's
// strip and not directly under the panel. The list is empty when there are no photos.
QList<PhotoThumbnail *> PhotoPanel::thumbnails() const { return findChildren<PhotoThumbnail *>(); }

namespace {

// Keeps no state about the fields it watches, so one filter can serve many of them. Other kinds of
// widget pass through unchanged.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FocusIn) {
            // The field may be deleted before the timer fires; the pointer is then null and both
            // casts fail quietly.
            const QPointer<QObject> field(watched);
            // Waits one turn of the event loop, because the click that brought the focus is
            // handled after FocusIn and would clear a selection made now. With `this` as context,
            // a destroyed filter cancels the call.
            QTimer::singleShot(0, this, [field] {
                if (auto *line = qobject_cast<QLineEdit *>(field.data())) {
                    line->selectAll();
                } else if (auto *area = qobject_cast<QPlainTextEdit *>(field.data())) {
                    area->selectAll();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QObject *selectAllOnFocus(QObject *owner) { return new SelectAllOnFocus(owner); }

} // namespace pellorin
