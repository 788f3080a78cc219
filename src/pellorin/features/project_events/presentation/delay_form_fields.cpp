/*
 * Builds the input widgets of a submission form and reports edits through callbacks that the
 * caller supplies. The text, number and choice fields are put together from kit inputs under a
 * shared caption helper, while the date field paints itself and awaits a picker. Starting values
 * are set before the change signals of the text and number inputs are connected, so filling a form
 * does not look like typing. The responsive container lays given fields out in a grid and rebuilds
 * it when the number of columns that fit changes.
 */
#include "features/project_events/presentation/delay_form_fields.h"

#include "async/detach.h"
#include "core/theme/contrast.h"
#include "core/theme/delay_palette.h"
#include "core/theme/kit_palette.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "features/project_events/data/project_events_logging.h"
#include "features/project_events/domain/delay_register_rules.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::project_events {

namespace form_fields {
namespace {

// Shared by the size hint and the painting of the date field, so the space asked for matches the
// space drawn in.
constexpr int padding = 14;

} // namespace
} // namespace form_fields

// The fields are arranged once here, before a resize event has come, so that they have grid places
// from the start. `m_columns` begins at 0, which differs from a count of at least one, so this
// first call does not stop at the early return.
DelayResponsiveFields::DelayResponsiveFields(QList<QWidget *> fields, int minimumFieldWidth, QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields)), m_minimum(minimumFieldWidth) {
    setObjectName(QStringLiteral("delayResponsiveFields"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(insets::flush);
    m_grid->setHorizontalSpacing(gap);
    m_grid->setVerticalSpacing(gap);
    arrange(width());
}

void DelayResponsiveFields::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

void DelayResponsiveFields::arrange(int width) {
    const int columns = responsiveFieldColumns(width, m_minimum, int(m_fields.size()));
    // Resize events arrive in quick succession while a window is dragged. The grid stretches the
    // existing columns by itself, so it is rebuilt only when the count changes.
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    // Removing a widget from the layout neither deletes it nor changes its parent, so the same
    // fields, with what was typed in them, are placed again below.
    for (QWidget *field : m_fields) {
        m_grid->removeWidget(field);
    }
    // A QGridLayout does not forget columns it once had. Going from 3 columns to 2 without this
    // reset would leave column 2 with stretch 1, and the empty column would still take a share of
    // the width.
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        m_grid->setColumnStretch(column, 0);
    }
    for (int column = 0; column < columns; ++column) {
        m_grid->setColumnStretch(column, 1);
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        m_fields.at(i)->setMinimumWidth(0);
        // With the horizontal policy ignored, a field's own size hint no longer counts and the
        // equal stretches alone divide the width. The vertical policy is kept, so multi-line
        // fields can still grow as they were set up to.
        m_fields.at(i)->setSizePolicy(QSizePolicy::Ignored, m_fields.at(i)->sizePolicy().verticalPolicy());
        // Fields fill row by row in the order given: with 2 columns, field 3 goes to row 3 / 2 =
        // 1, column 3 % 2 = 1. Top alignment keeps a short field level with a taller neighbour.
        m_grid->addWidget(m_fields.at(i), i / columns, i % columns, Qt::AlignTop);
    }
}

QToolButton *delayLightSymbolButton(const QString &symbol, const QString &tooltip) {
    QToolButton *button = symbolButton(symbol, tooltip);
    // Replaces the icon the kit button came with, at the size that button already uses.
    button->setIcon(materialIcon(symbol, QColor::fromRgba(kitRole::inkOnLight), button->iconSize().width()));
    return button;
}

// The box is returned without a parent; adding it to a layout gives it one. `field` becomes a
// child of the box, so the two are destroyed together.
QWidget *delayFieldWithLabel(const QString &label, QWidget *field) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);
    QLabel *caption = sizedLabel(label, 13, QFont::Black, QStringLiteral("secondary"));
    caption->setObjectName(QStringLiteral("delayFieldLabel"));
    caption->setBuddy(field);
    layout->addWidget(caption);
    layout->addWidget(field);
    return box;
}

DelayChoiceField::DelayChoiceField(const QString &label, const QString &value, QStringList options,
                                   std::function<void(QString)> onChange, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_onChange(std::move(onChange)) {
    setObjectName(QStringLiteral("delayChoiceField"));
    QList<QVariant> values;
    for (const QString &option : m_options) {
        values << option;
    }
    // `value(0)` gives an empty string when there are no options, where `first()` would not be
    // allowed.
    const QString shown = m_options.contains(value) ? value : m_options.value(0);
    // An invalid or null choice is dropped here, so the callback does not hear of a cleared box.
    m_dropdown = new Dropdown(std::optional<QVariant>(shown), values, [this](QVariant chosen) {
        if (chosen.isValid() && !chosen.isNull()) {
            choose(chosen.toString());
        }
    });
    m_dropdown->box()->setAccessibleName(label);
    // Long options are cut in the closed box rather than widening the column.
    m_dropdown->box()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_dropdown->box()->setMinimumContentsLength(12);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(delayFieldWithLabel(label, m_dropdown));
}

QString DelayChoiceField::shownValue() const { return m_dropdown->box()->currentText(); }

// Serves both a pick in the drop-down and a direct call from code. An option outside the list is
// ignored without calling back. Row numbers of the box are taken to follow the order of
// `m_options`.
void DelayChoiceField::choose(const QString &option) {
    if (!m_options.contains(option)) {
        return;
    }
    const int index = int(m_options.indexOf(option));
    // When the box already shows the option, its index is left alone, and the callback still runs
    // below.
    if (m_dropdown->box()->currentIndex() != index) {
        m_dropdown->box()->setCurrentIndex(index);
    }
    if (m_onChange) {
        // The local copy keeps the callable alive if the callback destroys this field, for example
        // by rebuilding the form.
        const auto onChange = m_onChange;
        onChange(option);
    }
}

// The line limit decides both layout values: 1 gives one line with the label inside unless
// `labelAbove` is set, while 4 gives a minimum of two lines with the label above.
DelayTextField::DelayTextField(Options options, QWidget *parent) : QWidget(parent) {
    setObjectName(options.key);
    m_minLines = options.maxLines < 2 ? 1 : 2;
    m_above = options.maxLines != 1 || options.labelAbove;
    // Inside the field the label stands where the hint would, until the user types.
    const QString placeholder = m_above ? options.hint.value_or(QString()) : options.hint.value_or(options.label);
    m_input = new TextField(placeholder, m_minLines, options.maxLines);
    m_input->setText(options.initial);
    m_input->setAccessibleName(options.label);
    // The accessible name goes on the inner editor as well, because that is the widget that takes
    // the keyboard focus.
    m_input->editor()->setAccessibleName(options.label);
    const auto onChange = options.onChange;
    // The kind of editor inside the kit field settles which signal to use. QPlainTextEdit's signal
    // carries no text, so the second branch reads it from the box.
    if (auto *line = qobject_cast<QLineEdit *>(m_input->editor())) {
        connect(line, &QLineEdit::textChanged, this, [onChange](const QString &text) {
            if (onChange) {
                onChange(text);
            }
        });
    } else if (auto *box = qobject_cast<QPlainTextEdit *>(m_input->editor())) {
        connect(box, &QPlainTextEdit::textChanged, this, [onChange, box] {
            if (onChange) {
                onChange(box->toPlainText());
            }
        });
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    // The cast gives both branches of the conditional the same pointer type.
    layout->addWidget(m_above ? delayFieldWithLabel(options.label, m_input) : static_cast<QWidget *>(m_input));
    if (options.help && !options.help->isEmpty()) {
        layout->addWidget(roleLabel(*options.help, QStringLiteral("muted")));
    }
}

DelayNumberField::DelayNumberField(const QString &key, const QString &label, const QString &initial,
                                   std::function<void(QString)> onChange, const std::optional<QString> &prefix,
                                   const std::optional<QString> &hint, QWidget *parent)
    : QWidget(parent) {
    setObjectName(key);
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(insets::flush);
    rowLayout->setSpacing(space::tight);
    if (prefix && !prefix->isEmpty()) {
        QLabel *sign = sizedLabel(*prefix, 11, QFont::Black, QStringLiteral("primary"), false);
        sign->setObjectName(QStringLiteral("delayNumberPrefix"));
        rowLayout->addWidget(sign);
    }
    m_editor = new QLineEdit(initial);
    // The hint only suggests a keyboard to input methods. It validates nothing, so letters can
    // still be typed and reach the callback.
    m_editor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_editor->setPlaceholderText(hint.value_or(QString()));
    m_editor->setAccessibleName(label);
    connect(m_editor, &QLineEdit::textChanged, this, [onChange](const QString &text) {
        if (onChange) {
            onChange(text);
        }
    });
    rowLayout->addWidget(m_editor, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(delayFieldWithLabel(label, row));
}

DelayDateField::DelayDateField(const QString &label, std::optional<QDate> date, QString format,
                               std::function<void(QDate)> onChange, bool alert, QWidget *parent)
    : QPushButton(parent), m_label(label), m_date(date), m_format(std::move(format)), m_onChange(std::move(onChange)),
      m_alert(alert) {
    setObjectName(QStringLiteral("delayDateField"));
    setProperty("variant", QStringLiteral("plain"));
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // The default picker; `setPicker` can replace it before the button is pressed.
    m_picker = [](QWidget *context, QDate initial, QDate first, QDate last) {
        return showPellorinDatePicker(context, initial, first, last);
    };
    connect(this, &QPushButton::clicked, this, [this] { async::detach(choose(), this, lcProjectEvents); });
}

QString DelayDateField::dateText() const {
    return m_date && m_date->isValid() ? formatDatePattern(*m_date, m_format) : QStringLiteral("Not set");
}

// Control returns to the event loop while the picker is open, and the field may be destroyed in
// that time. What the wait needs is therefore copied into locals, and members are touched again
// only after `guard` has been checked.
QCoro::Task<> DelayDateField::choose() {
    auto guard = QPointer<DelayDateField>(this);
    const QDate today = m_today();
    const QDate initial = m_date && m_date->isValid() ? *m_date : today;
    const Picker picker = m_picker;
    const std::optional<QDate> chosen =
        co_await picker(this, initial, delayDateFieldFirstDay(today), delayDateFieldLastDay(today));
    // A destroyed field, a cancelled picker and an invalid date end alike, with the old date kept
    // and no callback made.
    if (!guard || !chosen || !chosen->isValid()) {
        co_return;
    }
    m_date = *chosen;
    // The date is painted by hand, so a repaint has to be requested for the new one to show.
    update();
    if (m_onChange) {
        const auto onChange = m_onChange;
        onChange(*chosen);
    }
}

QSize DelayDateField::sizeHint() const {
    const QFontMetrics metrics(font());
    // The label is measured at full font size although it is painted smaller, which errs on the
    // wide side.
    const int text = std::max(metrics.horizontalAdvance(m_label), metrics.horizontalAdvance(dateText()));
    // The 22 is the icon's column. For the height, a font 16 pixels high gives 28 + 32 + 2 = 62.
    return {form_fields::padding * 2 + 22 + space::related + text, form_fields::padding * 2 + metrics.height() * 2 + 2};
}

void DelayDateField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(delaypalette::dateFieldBorder), 1));
    painter.setBrush(QColor::fromRgba(delaypalette::dateFieldFace));
    // The half-pixel inset puts the one-pixel border on pixel centres, so it is drawn crisp and is
    // not cut off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius::control, radius::control);
    const QColor mark = QColor::fromRgba(m_alert ? delaypalette::registerAlert : delaypalette::registerAccent);
    // A missed date keeps its red, deepened until it reads on the field's face.
    const QColor ink = m_alert ? contrast::readableInk(mark, QColor::fromRgba(delaypalette::dateFieldFace))
                               : QColor::fromRgba(delaypalette::dateFieldInk);
    const QPixmap icon = materialPixmap(u"calendar_today", mark, 20, devicePixelRatioF());
    painter.drawPixmap(form_fields::padding, (height() - 20) / 2, icon);
    const int x = form_fields::padding + 22 + space::related;
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    painter.setFont(small);
    painter.setPen(PortalTheme::bodyText(this, true));
    const QFontMetrics smallMetrics(small);
    // Label and date are centred as one block: at height 62, with lines of 14 and 16, the top is
    // (62 - 30) / 2 = 16.
    const int top = (height() - smallMetrics.height() - QFontMetrics(font()).height()) / 2;
    // `drawText` at a point takes the baseline, so the ascent is added to the top of the line.
    painter.drawText(x, top + smallMetrics.ascent(), m_label);
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(x, top + smallMetrics.height() + QFontMetrics(font()).ascent(), dateText());
}

} // namespace pellorin::project_events
