/*
 * Builds the three dialogs of the team sheet's week (standard hours, status days and a person's
 * leave) and the coroutines that show them. Each dialog edits its own copy of the data and writes
 * nothing to a store; the matching show function opens it window-modal and awaits the value read
 * from it. The days and leave dialogs hand back a value only when accepted, while the hours dialog
 * accepts itself once its four times have passed the check. Fields and buttons are found again by
 * object name.
 */
#include "features/team_plan/presentation/team_sheet_week_dialogs.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "model/programme/data/programme_logging.h"
#include "model/programme/domain/team_sheet_calculations.h"
#include "features/team_plan/domain/team_sheet_dialog_rules.h"
#include "features/planner/presentation/planner_dialog_run.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::team_plan {

namespace {

// The order matters: 0 and 1 are the day shift's start and end, 2 and 3 the night shift's. The
// constructor and save() both go by these positions, and the names are also the object names by
// which the inputs are found.
const QStringList hourFields{QStringLiteral("dayStart"), QStringLiteral("dayEnd"), QStringLiteral("nightStart"),
                             QStringLiteral("nightEnd")};

// The message label is named after the input, so "dayStart" gets "dayStartError", which is the
// name errorOf() looks up. It stays hidden until save() finds something wrong.
QWidget *timeField(const QString &name, const QString &caption, const QString &value) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    auto *input = new QLineEdit(value);
    input->setObjectName(name);
    input->setInputMethodHints(Qt::ImhTime);
    column->addWidget(captionedControl(caption, input));
    QLabel *error = roleLabel(QString(), QStringLiteral("error"));
    error->setObjectName(name + QStringLiteral("Error"));
    error->hide();
    column->addWidget(error);
    return box;
}

// Takes its arguments by value because it is a coroutine: they must last while the picker is open,
// when the caller's temporaries may be gone.
QCoro::Task<std::optional<QDate>> pickLeaveDate(QWidget *context, QString help, QDate initial, QDate first,
                                                QDate last) {
    DatePickerOptions options;
    options.helpText = help;
    co_return co_await showPellorinDatePicker(context, initial, first, last, options);
}

QString leaveDate(const QDate &date) { return formatDatePattern(date, u"dd MMM yyyy"); }

} // namespace

StandardHoursDialog::StandardHoursDialog(const TeamSheetHoursSettings &hours, QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Standard working hours"), 460) {
    setObjectName(QStringLiteral("standardHoursDialog"));
    // In the team sheet's own light look, as the page it is opened from.
    PellorinTheme::applyTo(this, PellorinTheme::teamSheet());
    const auto day = teamSheetHoursParts(hours.dayHours, QStringLiteral("07:00"), QStringLiteral("19:00"));
    const auto night = teamSheetHoursParts(hours.nightHours, QStringLiteral("19:00"), QStringLiteral("07:00"));
    QVBoxLayout *column = content();
    column->addWidget(wrappedLabel(QStringLiteral("These company defaults appear in the Team Plan key and PDF. "
                                                  "Individual allocations can still use different hours.")));
    const auto shiftRow = [column](const QString &heading, QWidget *start, QWidget *end) {
        column->addWidget(headingLabel(heading));
        auto *row = new QHBoxLayout;
        row->addWidget(start);
        row->addWidget(end);
        column->addLayout(row);
    };
    shiftRow(QStringLiteral("Day shift"), timeField(hourFields.at(0), QStringLiteral("Starts"), day.first),
             timeField(hourFields.at(1), QStringLiteral("Finishes"), day.second));
    shiftRow(QStringLiteral("Night shift"), timeField(hourFields.at(2), QStringLiteral("Starts"), night.first),
             timeField(hourFields.at(3), QStringLiteral("Finishes"), night.second));
    addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *save =
        addButton(PellorinButton::Kind::primary, QStringLiteral("Save standard hours"), QStringLiteral("save"));
    save->setObjectName(QStringLiteral("saveStandardHours"));
    // Runs save() instead of accepting directly, so the dialog stays open while a time is wrong.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
}

// Null for a name that is not in hourFields. save() uses the result unchecked, so the constructor
// must create an input and a message label for each of those names.
QLineEdit *StandardHoursDialog::field(const QString &name) const { return findChild<QLineEdit *>(name); }

QLabel *StandardHoursDialog::errorOf(const QString &name) const {
    return findChild<QLabel *>(name + QStringLiteral("Error"));
}

// Checks all four times before it decides, so every wrong field gets its message in one go. Only
// when all are right does it store the hours and close.
void StandardHoursDialog::save() {
    bool valid = true;
    for (const QString &name : hourFields) {
        const bool ok = isTeamSheetTime(field(name)->text());
        // Set for correct fields too, which clears the message of an earlier attempt.
        errorOf(name)->setText(ok ? QString() : QStringLiteral("Use 24-hour time, for example 07:00"));
        errorOf(name)->setVisible(!ok);
        valid = valid && ok;
    }
    if (!valid) {
        // The messages that have just appeared or gone change the height the content needs.
        fitToContent();
        return;
    }
    // Each shift is stored as one text: "07:00" and "19:00" become "07:00-19:00".
    const auto text = [this](const QString &name) { return field(name)->text().trimmed(); };
    TeamSheetHoursSettings hours;
    hours.dayHours = text(hourFields.at(0)) + QLatin1Char('-') + text(hourFields.at(1));
    hours.nightHours = text(hourFields.at(2)) + QLatin1Char('-') + text(hourFields.at(3));
    // Stored before accept(), so the hours are in place when the finished dialog is read.
    m_saved = hours;
    accept();
}

// Days run from 1 for Monday to 7 for Sunday. m_selected starts as the caller's set, and the chips
// then add and remove single days, so the result also holds days the user never touched.
StatusDaysDialog::StatusDaysDialog(const StatusDaysOptions &options, QWidget *parent)
    : DialogFrame(parent, options.title, 460), m_selected(options.selected) {
    setObjectName(QStringLiteral("statusDaysDialog"));
    // In the team sheet's own light look, as the page it is opened from.
    PellorinTheme::applyTo(this, PellorinTheme::teamSheet());
    QVBoxLayout *column = content();
    column->addWidget(headingLabel(options.name));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(space::tight);
    static const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int day = 1; day <= 7; ++day) {
        auto *chip = new QPushButton(QString::fromLatin1(names[day - 1]));
        chip->setObjectName(QStringLiteral("dayChip%1").arg(day));
        setStyleRole(chip, "variant", QStringLiteral("segment"));
        chip->setCheckable(true);
        chip->setChecked(m_selected.contains(day));
        // A day can be selected without being selectable: its chip is checked but cannot be
        // clicked, and the day stays in the result. With 2 and 5 selected and 3 and 5 selectable,
        // switching Wednesday on and Friday off gives 2 and 3.
        chip->setEnabled(options.selectable.contains(day));
        // Connected after the first setChecked(), so only later changes reach m_selected.
        connect(chip, &QPushButton::toggled, this, [this, day](bool on) {
            if (on) {
                m_selected.insert(day);
            } else {
                m_selected.remove(day);
            }
        });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    column->addWidget(roleLabel(options.note, QStringLiteral("note")));
    addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *save = addAcceptButton(PellorinButton::Kind::primary, options.saveLabel, QStringLiteral("save"));
    save->setObjectName(QStringLiteral("saveStatusDays"));
}

// Null for a day outside 1 to 7.
QAbstractButton *StatusDaysDialog::chip(int day) const {
    return findChild<QAbstractButton *>(QStringLiteral("dayChip%1").arg(day));
}

// The title can still use `name` although it is moved into m_name, because the base class is
// initialised before the members.
OperativeLeaveDialog::OperativeLeaveDialog(QString name, QList<ResourceLeavePeriod> periods, QWidget *parent,
                                           PickDate pickDate)
    : DialogFrame(parent, QStringLiteral("Holiday and sickness - ") + name, 520), m_name(std::move(name)),
      m_periods(std::move(periods)), m_pickDate(std::move(pickDate)) {
    setObjectName(QStringLiteral("operativeLeaveDialog"));
    // In the team sheet's own light look, as the page it is opened from.
    PellorinTheme::applyTo(this, PellorinTheme::teamSheet());
    // Without a picker from the caller the theme's date picker is used, so addPeriod() can call
    // m_pickDate without checking it.
    if (!m_pickDate) {
        m_pickDate = pickLeaveDate;
    }
    QVBoxLayout *column = content();
    auto *lines = new QWidget;
    // This layout holds nothing but the leave lines, so redraw() can empty it completely without
    // touching the buttons below.
    m_lines = new QVBoxLayout(lines);
    m_lines->setContentsMargins(insets::flush);
    m_lines->setSpacing(space::tight);
    column->addWidget(lines);
    auto *adds = new QHBoxLayout;
    auto *annual = outlinedButton(QStringLiteral("Add annual leave"), QStringLiteral("beach_access"));
    annual->setObjectName(QStringLiteral("addAnnualLeave"));
    auto *sick = outlinedButton(QStringLiteral("Add sick leave"), QStringLiteral("local_hospital"));
    sick->setObjectName(QStringLiteral("addSickLeave"));
    adds->addWidget(annual);
    adds->addWidget(sick);
    adds->addStretch(1);
    column->addLayout(adds);
    connect(annual, &QPushButton::clicked, this, [this] { async::detach(addPeriod(false), this, lcProgramme); });
    connect(sick, &QPushButton::clicked, this, [this] { async::detach(addPeriod(true), this, lcProgramme); });
    addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *save = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save holiday and sickness"),
                                           QStringLiteral("save"));
    save->setObjectName(QStringLiteral("saveLeave"));
    redraw();
}

// Sorts the periods and rebuilds all lines from them. It has to run after each change of
// m_periods, because the delete buttons carry positions in that list. The stable sort keeps
// periods with the same first day in their previous order.
void OperativeLeaveDialog::redraw() {
    std::stable_sort(
        m_periods.begin(), m_periods.end(),
        [](const ResourceLeavePeriod &a, const ResourceLeavePeriod &b) { return a.startDate < b.startDate; });
    // takeAt() hands the item over, so it is deleted here. The widget goes later, because a click
    // on its own delete button may be what led here, and that button must outlive its signal.
    while (QLayoutItem *item = m_lines->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    if (m_periods.isEmpty()) {
        QLabel *none =
            roleLabel(QStringLiteral("No annual leave or sick leave dates recorded."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("leaveLine"));
        m_lines->addWidget(none);
    }
    const PellorinTheme &theme = PellorinTheme::of(this);
    for (qsizetype i = 0; i < m_periods.size(); ++i) {
        const ResourceLeavePeriod &period = m_periods.at(i);
        // Any other role key is shown as annual leave.
        const bool sick = period.roleKey == QLatin1String("siteOperativeSick");
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(insets::flush);
        auto *icon = new QLabel;
        icon->setPixmap(materialPixmap(sick ? u"local_hospital" : u"beach_access",
                                       theme.tone(sick ? QStringLiteral("danger") : QStringLiteral("warning")).ink, 20,
                                       devicePixelRatioF()));
        row->addWidget(icon);
        QLabel *text = wrappedLabel((sick ? QStringLiteral("Sick leave") : QStringLiteral("Annual leave")) +
                                    QStringLiteral(" · ") + leaveDate(period.startDate) + QStringLiteral(" - ") +
                                    leaveDate(period.endDate));
        text->setObjectName(QStringLiteral("leaveLine"));
        row->addWidget(text, 1);
        QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("deleteLeave"));
        // The position holds until the next redraw(), which replaces all lines. With three
        // periods, deleting the second passes 1; the former third is then drawn anew with position
        // 1.
        connect(remove, &QToolButton::clicked, this, [this, i] { removePeriod(i); });
        row->addWidget(remove);
        m_lines->addWidget(line);
    }
    // Skipped for the call from the constructor, when the dialog is not on screen yet.
    if (isVisible()) {
        fitToContent();
    }
}

// Reads the texts from the layout, so lines already taken out but not yet deleted do not count.
// The "no dates" message is itself the label in the layout, while a period's label sits inside its
// line; both cases are handled.
QStringList OperativeLeaveDialog::lineTexts() const {
    QStringList texts;
    for (int i = 0; i < m_lines->count(); ++i) {
        QWidget *widget = m_lines->itemAt(i)->widget();
        auto *label = qobject_cast<QLabel *>(widget);
        if (!label && widget) {
            label = widget->findChild<QLabel *>(QStringLiteral("leaveLine"));
        }
        if (label) {
            texts << label->text();
        }
    }
    return texts;
}

void OperativeLeaveDialog::removePeriod(qsizetype index) {
    if (index >= 0 && index < m_periods.size()) {
        m_periods.removeAt(index);
        redraw();
    }
}

// Asks for the first day, then the final one, and adds the period only when both were chosen;
// cancelling either picker leaves the list unchanged.
QCoro::Task<> OperativeLeaveDialog::addPeriod(bool sick) {
    // The dialog can be destroyed while a picker is open. This has to be checked after each await,
    // before any member is used.
    const QPointer<OperativeLeaveDialog> self(this);
    const QString kind = sick ? QStringLiteral("sick leave") : QStringLiteral("annual leave");
    const QDate last(2100, 1, 1);
    // A copy of its own, so the function being awaited still exists if the dialog goes in the
    // meantime.
    const PickDate pick = m_pickDate;
    const std::optional<QDate> first =
        co_await pick(this, QStringLiteral("Choose the first ") + kind + QStringLiteral(" day"), QDate::currentDate(),
                      QDate(2000, 1, 1), last);
    if (!self || !first) {
        co_return;
    }
    // The first day is both the initial date and the lower limit, so the range offered cannot end
    // before it starts. Choosing the same day again gives a leave of one day.
    const std::optional<QDate> lastDay =
        co_await pick(this, QStringLiteral("Choose the final ") + kind + QStringLiteral(" day"), *first, *first, last);
    if (!self || !lastDay) {
        co_return;
    }
    ResourceLeavePeriod period;
    period.roleKey = sick ? QStringLiteral("siteOperativeSick") : QStringLiteral("siteOperative");
    period.personName = m_name;
    period.startDate = *first;
    period.endDate = *lastDay;
    // Added at the end; redraw() sorts it into place by its first day.
    m_periods << period;
    redraw();
}

// Unlike the two functions below, the reader does not look at result(): save() fills in the hours
// only right before it accepts.
QCoro::Task<std::optional<TeamSheetHoursSettings>> showStandardHoursDialog(QWidget *parent,
                                                                           TeamSheetHoursSettings hours) {
    QPointer<StandardHoursDialog> dialog = new StandardHoursDialog(hours, parent);
    dialog->setWindowModality(Qt::WindowModal);
    const auto read = [](StandardHoursDialog &shown) { return shown.savedHours(); };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

// No value means cancelled, while an empty set means saved with no day selected. Callers must keep
// the two apart, as the second asks for the days to be cleared.
QCoro::Task<std::optional<TeamSheetDaySet>> showStatusDaysDialog(QWidget *parent, StatusDaysOptions options) {
    QPointer<StatusDaysDialog> dialog = new StatusDaysDialog(options, parent);
    dialog->setWindowModality(Qt::WindowModal);
    const auto read = [](StatusDaysDialog &shown) -> std::optional<TeamSheetDaySet> {
        if (shown.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return shown.selected();
    };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

// Answers with the complete list as edited, not just the changes. An empty list means that all
// periods were removed and saved; no value means the dialog was cancelled.
QCoro::Task<std::optional<QList<ResourceLeavePeriod>>> showOperativeLeaveDialog(QWidget *parent, QString name,
                                                                                QList<ResourceLeavePeriod> periods) {
    QPointer<OperativeLeaveDialog> dialog = new OperativeLeaveDialog(std::move(name), std::move(periods), parent);
    dialog->setWindowModality(Qt::WindowModal);
    const auto read = [](OperativeLeaveDialog &shown) -> std::optional<QList<ResourceLeavePeriod>> {
        if (shown.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return shown.periods();
    };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

} // namespace pellorin::team_plan
