/*
 * Lets the user edit two date lists of the programme calendar, closed periods and extra worked
 * dates, each in its own dialog, with a small further dialog that asks for a closing reason. Each
 * editor holds its list in a member, and a change goes through an add or remove method that
 * updates the member and then redraws the rows or chips from it. Adding runs as a coroutine that
 * awaits the date picker and then checks that the dialog still exists. The free functions open a
 * dialog through runPlannerDialog and read its result as an optional, where nullopt means it was
 * not accepted.
 */
#include "features/planner/presentation/programme_calendar_dialog.h"
#include <QCoreApplication>
#include "model/programme/data/programme_logging.h"
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/theme/pellorin_theme.h"
#include "core/widgets/clear_layout.h"
#include "features/planner/presentation/planner_dialog_run.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include "core/theme/metrics.h"

namespace pellorin::planner {

namespace {

QString longDate(const QDate &date) { return formatDateMedium(date); }

} // namespace

// The logo and heading are added here because a base constructor runs before the derived one, so
// whatever a subclass adds to content() lands below them in the order it is added.
ProgrammeCalendarDialog::ProgrammeCalendarDialog(QWidget *parent, const QString &title, int width)
    : DialogFrame(parent, title, width) {
    PellorinTheme::applyTo(this, PellorinTheme::light());
    auto *logo = new PellorinLogo(124, false);
    content()->addWidget(logo);
    content()->addWidget(headingLabel(title));
}

NonWorkingDaysDialog::NonWorkingDaysDialog(QList<NonWorkingPeriod> periods, QDate startOnSite, QWidget *parent)
    : ProgrammeCalendarDialog(parent, QStringLiteral("No working days"), 620), m_periods(std::move(periods)),
      m_startOnSite(startOnSite) {
    setObjectName(QStringLiteral("nonWorkingDays"));
    content()->addWidget(wrappedLabel(QStringLiteral("Add an inclusive date range and the reason it is closed. These "
                                                     "dates will be excluded from programme calculations.")));
    // The rows get a widget and layout of their own, so rebuild() can empty m_list without
    // touching the intro text or the buttons.
    auto *list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(insets::flush);
    auto *scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(280);
    scroll->setFrameShape(QFrame::NoFrame);
    content()->addWidget(scroll);
    auto *add = outlinedButton(QStringLiteral("Add no-working period"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("addNonWorkingPeriod"));
    // A click handler cannot await, so the sequence of questions is started here and left to
    // finish while the event loop keeps running.
    connect(add, &QPushButton::clicked, this,
            [this]() { async::detach(askForPeriod(), QCoreApplication::instance(), lcProgramme); });
    content()->addWidget(add);
    addRejectButton(QStringLiteral("Cancel"));
    addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save calendar"));
    // Has to come after m_list is created, since rebuild() writes into it; this first call shows
    // the periods passed in.
    rebuild();
}

// The new period is appended before the sort, so it lands after existing ones with the same start.
// With starts 3 March and 24 December, adding 4 August gives 3 March, 4 August, 24 December.
// Overlapping periods stay separate entries.
void NonWorkingDaysDialog::addPeriod(const NonWorkingPeriod &period) {
    m_periods << period;
    std::stable_sort(m_periods.begin(), m_periods.end(),
                     [](const NonWorkingPeriod &a, const NonWorkingPeriod &b) { return a.startDate < b.startDate; });
    rebuild();
}

// The index is a position in m_periods as last drawn; one outside the list is ignored. Removing
// index 1 of three moves the old index 2 down to 1, which is why the rows are redrawn at once.
void NonWorkingDaysDialog::removePeriod(int index) {
    if (index >= 0 && index < m_periods.size()) {
        m_periods.removeAt(index);
        rebuild();
    }
}

QCoro::Task<> NonWorkingDaysDialog::askForPeriod() {
    // The dialog can be destroyed while a picker is open, and the coroutine would then resume with
    // a dangling this. The guard is tested after each await, before any member is used.
    QPointer<NonWorkingDaysDialog> self = this;
    DatePickerOptions first;
    first.helpText = QStringLiteral("Select first no-working day");
    const auto from = co_await showPellorinDatePicker(this, m_startOnSite, QDate(2000, 1, 1), QDate(2100, 1, 1), first);
    if (!self || !from) {
        co_return;
    }
    DatePickerOptions last;
    last.helpText = QStringLiteral("Select final no-working day");
    // The chosen first day is passed as both the initial date and the lower bound, so a period
    // cannot end before it starts. From 24 December the earliest final day is 24 December itself,
    // a closure of one day.
    const auto to = co_await showPellorinDatePicker(this, *from, *from, QDate(2100, 1, 1), last);
    if (!self || !to) {
        co_return;
    }
    const auto reason = co_await showNonWorkingReasonDialog(this);
    if (!self || !reason) {
        co_return;
    }
    // Reached only with all three answers given; cancelling at any step returns earlier and leaves
    // the list as it was.
    addPeriod(NonWorkingPeriod{*from, *to, *reason});
}

void NonWorkingDaysDialog::rebuild() {
    clearLayout(m_list);
    if (m_periods.isEmpty()) {
        m_list->addWidget(roleLabel(QStringLiteral("No shutdown periods have been added."), QStringLiteral("muted")));
        return;
    }
    for (int i = 0; i < m_periods.size(); ++i) {
        const NonWorkingPeriod &period = m_periods[i];
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("period-") + QString::number(i));
        auto *row = new QHBoxLayout(line);
        auto *texts = new QVBoxLayout;
        texts->addWidget(roleLabel(period.reason, QStringLiteral("cardTitle")));
        texts->addWidget(roleLabel(longDate(period.startDate) + QStringLiteral(" – ") + longDate(period.endDate),
                                   QStringLiteral("muted")));
        row->addLayout(texts, 1);
        auto *remove = new QToolButton;
        remove->setText(QStringLiteral("✕"));
        remove->setToolTip(QStringLiteral("Remove shutdown period"));
        // Capturing the index by value is enough because addPeriod() and removePeriod() both
        // redraw after changing the list, so a row's number matches its period.
        connect(remove, &QToolButton::clicked, this, [this, i]() { removePeriod(i); });
        row->addWidget(remove);
        m_list->addWidget(line);
    }
}

QCoro::Task<std::optional<QList<NonWorkingPeriod>>>
showNonWorkingDaysDialog(QWidget *parent, QList<NonWorkingPeriod> periods, QDate startOnSite) {
    QPointer<NonWorkingDaysDialog> dialog = new NonWorkingDaysDialog(periods, startOnSite, parent);
    // An accepted dialog with no periods gives an empty list, not nullopt, so the caller can tell
    // clearing the calendar from cancelling. The optional type is spelled out because the two
    // branches of ?: need a common type.
    const auto read = [](NonWorkingDaysDialog &d) {
        return d.result() == QDialog::Accepted ? std::optional<QList<NonWorkingPeriod>>(d.periods()) : std::nullopt;
    };
    co_return co_await runPlannerDialog(dialog, read);
}

ExtraWorkingDatesDialog::ExtraWorkingDatesDialog(QList<QDate> dates, QDate startOnSite, QWidget *parent)
    : ProgrammeCalendarDialog(parent, QStringLiteral("Individual working dates"), 520), m_dates(std::move(dates)),
      m_startOnSite(startOnSite) {
    setObjectName(QStringLiteral("extraWorkingDates"));
    content()->addWidget(wrappedLabel(QStringLiteral(
        "Keep the normal working week, then add only the weekend or bank-holiday dates that will be worked.")));
    auto *add = outlinedButton(QStringLiteral("Add working date"), QStringLiteral("event_available"));
    add->setObjectName(QStringLiteral("addWorkingDate"));
    connect(add, &QPushButton::clicked, this,
            [this]() { async::detach(askForDate(), QCoreApplication::instance(), lcProgramme); });
    content()->addWidget(add);
    m_chips = new QWidget;
    // rebuild() reaches this layout through m_chips->layout(), so it must be in place before the
    // first rebuild at the end of the constructor.
    new FlowLayout(m_chips, 6);
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_chips);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(180);
    scroll->setFrameShape(QFrame::NoFrame);
    content()->addWidget(scroll);
    addRejectButton(QStringLiteral("Cancel"));
    addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save working dates"));
    rebuild();
}

// A date already in the list is not added again, so picking it twice still leaves one chip.
void ExtraWorkingDatesDialog::addDate(const QDate &date) {
    if (!m_dates.contains(date)) {
        m_dates << date;
    }
    rebuild();
}

// removeAll also clears repeats that the list passed to the constructor may have held, since that
// list is taken over unchecked.
void ExtraWorkingDatesDialog::removeDate(const QDate &date) {
    m_dates.removeAll(date);
    rebuild();
}

QCoro::Task<> ExtraWorkingDatesDialog::askForDate() {
    QPointer<ExtraWorkingDatesDialog> self = this;
    QDate initial = m_startOnSite;
    if (!m_dates.isEmpty()) {
        // m_dates is in the order of adding, so the latest date has to be searched for. With 6
        // June added before 9 May, the picker opens at 6 June; with no dates it opens at the start
        // on site.
        initial = *std::max_element(m_dates.begin(), m_dates.end());
    }
    DatePickerOptions options;
    options.helpText = QStringLiteral("Choose an individual working date");
    const auto picked = co_await showPellorinDatePicker(this, initial, QDate(2020, 1, 1), QDate(2100, 1, 1), options);
    if (self && picked) {
        addDate(*picked);
    }
}

void ExtraWorkingDatesDialog::rebuild() {
    clearLayout(m_chips->layout());
    // Sorts a copy for display, so m_dates, and with it the list that dates() returns, keeps the
    // order of adding.
    QList<QDate> sorted = m_dates;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.isEmpty()) {
        m_chips->layout()->addWidget(
            roleLabel(QStringLiteral("No individual weekend or holiday dates are enabled."), QStringLiteral("muted")));
        return;
    }
    for (const QDate &date : sorted) {
        auto *chip = new QToolButton;
        chip->setObjectName(QStringLiteral("working-date-") + date.toString(Qt::ISODate));
        chip->setText(plannerDateText(date) + QStringLiteral("  ✕"));
        connect(chip, &QToolButton::clicked, this, [this, date]() { removeDate(date); });
        m_chips->layout()->addWidget(chip);
    }
}

QCoro::Task<std::optional<QList<QDate>>> showExtraWorkingDatesDialog(QWidget *parent, QList<QDate> dates,
                                                                     QDate startOnSite) {
    QPointer<ExtraWorkingDatesDialog> dialog = new ExtraWorkingDatesDialog(dates, startOnSite, parent);
    const auto read = [](ExtraWorkingDatesDialog &d) {
        return d.result() == QDialog::Accepted ? std::optional<QList<QDate>>(d.dates()) : std::nullopt;
    };
    co_return co_await runPlannerDialog(dialog, read);
}

QCoro::Task<std::optional<QString>> showNonWorkingReasonDialog(QWidget *parent) {
    QPointer<ProgrammeCalendarDialog> dialog =
        new ProgrammeCalendarDialog(parent, QStringLiteral("Reason for no working"), 420);
    dialog->setObjectName(QStringLiteral("nonWorkingReason"));
    dialog->content()->addWidget(roleLabel(QStringLiteral("Reason"), QStringLiteral("caption")));
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("reason"));
    field->setPlaceholderText(QStringLiteral("Example: Christmas Break"));
    dialog->content()->addWidget(field);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    // Added with addButton and wired by hand, because accepting depends on the text check in
    // confirm.
    auto *add = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Add period"));
    // Blank or all-space text leaves the dialog open with no message. The button and the Enter key
    // share this handler, so neither gets round the check.
    const auto confirm = [dialog, field]() {
        if (!field->text().trimmed().isEmpty()) {
            dialog->accept();
        }
    };
    QObject::connect(add, &QPushButton::clicked, dialog, confirm);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, confirm);
    field->setFocus();
    const auto read = [field](ProgrammeCalendarDialog &d) -> std::optional<QString> {
        if (d.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        // Trimmed again here because confirm only tests the text and leaves the field unchanged: "
        // Christmas Break " comes back as "Christmas Break". The field belongs to the dialog, so
        // it must be read while the dialog exists.
        return field->text().trimmed();
    };
    co_return co_await runPlannerDialog(dialog, read);
}

} // namespace pellorin::planner
