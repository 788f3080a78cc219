/*
 * Builds the time, optional-date and combined date-and-time inputs and keeps their text in step
 * with the values they hold. In the combined row, a typed time or a picked day goes through
 * change(), which stores the value, refreshes both controls and then tells the owner. Setting a
 * value from code does not call the owner back, and this split keeps updates from looping. The
 * pickers run as coroutines, so the widget may be destroyed while one is open; each coroutine
 * checks a QPointer before it touches the widget again.
 */
#include "features/preconstruction/presentation/tender_date_time_fields.h"
#include "shared/kit/typed_input_guard.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/domain/tender_intake.h"
#include "model/preconstruction/domain/programme_row_actions.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::preconstruction {

namespace tender_date_time_fields {
namespace {

QString returnDayText(const QDate &day) { return formatDateTimePattern(day.startOfDay(), u"d MMM yyyy"); }

// Shown in local time with the seconds dropped, so a value of 09:30:45 local reads "09:30".
QString timeText(const QDateTime &value) { return value.toLocalTime().time().toString(QStringLiteral("HH:mm")); }

} // namespace
} // namespace tender_date_time_fields

using namespace tender_date_time_fields;

// --- TenderReturnTimeField ---

TenderReturnTimeField::TenderReturnTimeField(QDateTime value, std::function<void(QDateTime)> onChanged,
                                             QString timeLabel, QWidget *parent)
    : QWidget(parent), m_value(std::move(value)), m_onChanged(std::move(onChanged)), m_edit(new QLineEdit) {
    setObjectName(QStringLiteral("tenderReturnTime"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    column->addWidget(fieldLabel(timeLabel));
    m_edit->setObjectName(QStringLiteral("tenderReturnTimeText"));
    m_edit->setPlaceholderText(QStringLiteral("HH:mm"));
    m_edit->setInputMethodHints(Qt::ImhTime);
    m_edit->addAction(materialIcon(u"schedule", palette().color(QPalette::PlaceholderText), 18),
                      QLineEdit::LeadingPosition);
    m_edit->setText(timeText(m_value));
    column->addWidget(m_edit);
    column->addWidget(roleLabel(QStringLiteral("24-hour time"), QStringLiteral("muted")));
    // QLineEdit emits textEdited for the user's edits but not for setText(), so setValue() can
    // rewrite the box without reporting a change back to the owner.
    connect(m_edit, &QLineEdit::textEdited, this, &TenderReturnTimeField::updateTime);
}

void TenderReturnTimeField::updateTime(const QString &text) {
    const std::optional<QTime> time = readReturnTime(text);
    if (!time)
        return;
    // m_value is not updated here. The field reports the new time and waits for its owner to pass
    // it back through setValue(); until then further edits still build on the day held in m_value.
    const QDateTime changed = withReturnTime(m_value, *time);
    if (m_onChanged)
        m_onChanged(changed);
}

void TenderReturnTimeField::setValue(const QDateTime &value) {
    const QTime before = m_value.toLocalTime().time();
    const QTime after = value.toLocalTime().time();
    m_value = value;
    // A change of day alone stops here, so half-typed text such as "09:" survives when the date
    // button moves the value to another day.
    if (before.hour() == after.hour() && before.minute() == after.minute())
        return;
    const QString text = timeText(value);
    // When the user types 09:30 over 12:00 and the owner hands 09:30 back, the text already
    // matches. Skipping setText() then leaves the cursor where the user is typing.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

// --- OptionalTenderDateButton ---

OptionalTenderDateButton::OptionalTenderDateButton(QString label, std::optional<QDate> value, QString symbol,
                                                   std::function<void(std::optional<QDate>)> onChanged,
                                                   LeadDatePicker picker, QWidget *parent)
    : QWidget(parent), m_label(std::move(label)), m_value(value), m_onChanged(std::move(onChanged)),
      m_picker(std::move(picker)), m_button(outlinedButton(QString(), symbol)),
      m_clear(symbolButton(QStringLiteral("close"), QStringLiteral("Clear ") + m_label)) {
    TypedInputGuard::markAsField(this); // the date and its clear button
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::tight);
    m_button->setObjectName(QStringLiteral("optionalDate"));
    // The Ignored policy lets the layout size the button without regard to its text;
    // minimumSizeHint() supplies the width that the text needs.
    m_button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_clear->setObjectName(QStringLiteral("optionalDateClear"));
    row->addWidget(m_button, 1);
    row->addWidget(m_clear);
    connect(m_button, &QPushButton::clicked, this, [this] { async::detach(choose(), this, lcPreconstruction); });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // setValue() does not report, so the owner is told separately, after the button already
        // shows the cleared state.
        setValue(std::nullopt);
        if (m_onChanged)
            m_onChanged(std::nullopt);
    });
    showValue();
}

void OptionalTenderDateButton::showValue() {
    const QString text =
        m_label + (m_value ? QStringLiteral(" · ") + returnDayText(*m_value) : QStringLiteral(" · not recorded"));
    m_button->setText(text);
    m_button->setToolTip(text);
    m_clear->setVisible(m_value.has_value());
}

QSize OptionalTenderDateButton::minimumSizeHint() const {
    QSize hint = m_button->sizeHint();
    // isHidden() is used because isVisible() is also false while a parent is not yet shown, which
    // would leave the clear button out of the first layout. With a 180-wide button and a 28-wide
    // clear button the hint is 208 plus the gap.
    if (!m_clear->isHidden()) {
        hint.rwidth() += space::tight + m_clear->sizeHint().width();
        hint.setHeight(std::max(hint.height(), m_clear->sizeHint().height()));
    }
    return hint;
}

void OptionalTenderDateButton::setValue(const std::optional<QDate> &value) {
    m_value = value;
    showValue();
}

QCoro::Task<> OptionalTenderDateButton::choose() {
    QPointer<OptionalTenderDateButton> self(this);
    // The local copy keeps the picker callable alive in the coroutine even if this widget, and
    // m_picker with it, is destroyed during the wait.
    const LeadDatePicker picker = m_picker;
    const QDate today = QDate::currentDate();
    const std::optional<QDate> picked =
        co_await picker(this, m_value.value_or(today), QDate(2020, 1, 1), tenYearsAhead(today));
    // self is tested first because the members are gone if the widget was destroyed. No pick or an
    // invalid date leaves the current value and reports nothing.
    if (!self || !picked || !picked->isValid())
        co_return;
    self->setValue(*picked);
    if (self->m_onChanged)
        self->m_onChanged(*picked);
}

// --- TenderReturnDateTimeFields ---

TenderReturnDateTimeFields::TenderReturnDateTimeFields(QDateTime value, Range range,
                                                       std::function<void(QDateTime)> onChanged, LeadDatePicker picker,
                                                       QString dateLabel, QString timeLabel, QWidget *parent)
    : QWidget(parent), m_value(std::move(value)), m_range(range), m_onChanged(std::move(onChanged)),
      m_picker(std::move(picker)), m_dateLabel(std::move(dateLabel)),
      m_dateButton(outlinedButton(QString(), QStringLiteral("calendar_today"))) {
    setObjectName(QStringLiteral("tenderReturnDateTime"));
    TypedInputGuard::markAsField(m_dateButton);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    m_dateButton->setObjectName(QStringLiteral("tenderReturnDate"));
    m_dateButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_time = new TenderReturnTimeField(
        m_value, [this](const QDateTime &changed) { change(changed); }, std::move(timeLabel));
    row->addWidget(m_dateButton, 1, Qt::AlignBottom);
    row->addWidget(m_time, 1);
    // Set directly rather than through change(), which would report the starting value to the
    // owner during construction.
    m_dateButton->setText(m_dateLabel + QStringLiteral(" · ") + returnDayText(m_value.toLocalTime().date()));
    connect(m_dateButton, &QPushButton::clicked, this,
            [this] { async::detach(chooseDate(), this, lcPreconstruction); });
}

// Both inputs end here. The value and both controls are updated before the callback runs, so an
// owner that reads value() from it gets the new one. Passing the value to m_time also completes
// the round trip that updateTime() began.
void TenderReturnDateTimeFields::change(const QDateTime &value) {
    m_value = value;
    m_dateButton->setText(m_dateLabel + QStringLiteral(" · ") + returnDayText(m_value.toLocalTime().date()));
    m_time->setValue(value);
    if (m_onChanged)
        m_onChanged(value);
}

QCoro::Task<> TenderReturnDateTimeFields::chooseDate() {
    QPointer<TenderReturnDateTimeFields> self(this);
    const LeadDatePicker picker = m_picker;
    const std::optional<QDate> picked =
        co_await picker(this, m_value.toLocalTime().date(), m_range.first, m_range.last);
    if (!self || !picked || !picked->isValid())
        co_return;
    // m_value is read after the wait, so a time changed while the picker was open is kept. Picking
    // 20 March over 14 March 12:00 gives 20 March 12:00.
    self->change(withPickedDay(self->m_value.toLocalTime(), *picked));
}

} // namespace pellorin::preconstruction
