/*
 * Collects actual and forecast labour entries in two form dialogs, and asks for confirmation
 * before a removal. Each form keeps its week and agency flag in shared objects, because the week
 * tile, the agency switch and the save handler all work on them while the coroutine is suspended.
 * Clicking an unlocked tile starts a second, detached coroutine that shows a date picker and
 * writes the chosen week back. Saving gathers the fields as raw text and lets a form check decide:
 * a refused form keeps the dialog open, an accepted one is stored and closes it.
 */
#include "features/labour/presentation/labour_entry_dialogs.h"

#include "async/detach.h"
#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "model/labour/data/labour_logging.h"
#include "features/labour/presentation/labour_budget_rates_dialog.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/transient_message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace pellorin::labour {

namespace entry_dialogs {
namespace {

// Plain text keeps messages and labels passed in by callers from being read as markup. The label
// has no parent until a layout takes it.
QLabel *textLabel(const QString &text, const QString &role = {}) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

// QColor::fromRgba keeps the alpha of the theme value, which the plain QColor constructor from a
// QRgb would ignore.
QLabel *icon(const QString &symbol) {
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(symbol, QColor::fromRgba(PellorinTheme::accent), 20));
    return icon;
}

// The trade drop-down over the trade text: the roles' names and the text itself, sorted; choosing
// an item writes it into the text, and typing edits it.
QWidget *tradeField(QComboBox *box, const QStringList &roleNames, const QString &text) {
    // A throwaway model holding nothing but names, built because labourTradeItems takes a model
    // while the dialogs are given a plain list of names.
    ProjectLabourModel names;
    for (const QString &name : roleNames) {
        LabourRolePlan role;
        role.name = name;
        names.roles.append(role);
    }
    box->setEditable(true);
    // Without this, pressing Enter in the editable box would add the typed text to the list as a
    // new item.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(labourTradeItems(names, text));
    // Filling an empty combo box selects its first item, so blank text has to reset the index to
    // -1 or the first trade would appear chosen. findText also gives -1 when the text is not among
    // the items.
    box->setCurrentIndex(text.trimmed().isEmpty() ? -1 : box->findText(text.trimmed()));
    // Has to follow setCurrentIndex, which overwrites the edit text with that of the selected
    // item, or clears it for -1.
    box->setEditText(text.trimmed());
    box->setAccessibleName(QStringLiteral("In-house labour type"));
    auto *wrap = new QWidget;
    auto *column = new QVBoxLayout(wrap);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    auto *label = textLabel(QStringLiteral("In-house labour type"));
    label->setBuddy(box);
    column->addWidget(label);
    column->addWidget(box);
    return wrap;
}

// The agency switch and the agency name, present only while the flag is on: switched off, both go
// for the rest of the dialog.
// Answers the agency name field, or null when the flag is off: nothing is shown then.
QLineEdit *agency(QWidget *dialog, QVBoxLayout *content, bool on, const QString &subtitle, const QString &name,
                  const QString &hint, std::shared_ptr<bool> flag) {
    // Callers keep the null result and test it when they read the form. The flag is already false
    // in this case, as both callers seed it from the same value they pass as the switch.
    if (!on) {
        return nullptr;
    }
    auto *box = new QWidget(dialog);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    auto *toggle = new QCheckBox(QStringLiteral("Agency labour"), box);
    toggle->setObjectName(QStringLiteral("labourAgencySwitch"));
    toggle->setChecked(true);
    column->addWidget(toggle);
    column->addWidget(textLabel(subtitle, QStringLiteral("muted")));
    content->addWidget(box);
    auto *field = new QLineEdit(name, dialog);
    field->setObjectName(QStringLiteral("labourAgencyName"));
    QWidget *nameField = labourDialogField(field, QStringLiteral("Agency company name"), hint);
    content->addWidget(nameField);
    // Connected after the initial setChecked(true), so only the user can trigger it. The switch
    // hides its own box, which makes turning it off final: there is no control left to turn it on
    // again. The name field sits in a separate wrapper and is hidden separately. It stays alive,
    // so the save handler can still read its text, and the flag is what says whether agency
    // applies.
    QObject::connect(toggle, &QCheckBox::toggled, dialog, [box, nameField, flag](bool checked) {
        if (!checked) {
            *flag = false;
            box->hide();
            nameField->hide();
        }
    });
    return field;
}

// Runs detached from the click that started it, so its arguments are taken by value: the QPointers
// notice when the dialog or tile is destroyed, and the shared week stays valid even then.
QCoro::Task<> pickWeek(QPointer<QWidget> context, QPointer<LabourWeekPicker> picker, QDate first, QDate last,
                       std::shared_ptr<QDate> week) {
    if (!context || !picker) {
        co_return;
    }
    // Opens at the current week. The limits apply to the day offered for picking, not to the
    // Monday derived from it: 1 January 2020 is a Wednesday, so its week starts on 30 December
    // 2019.
    const std::optional<QDate> picked = co_await showPellorinDatePicker(context, *week, first, last);
    // The picker is tested again because the dialog may have closed during the wait, taking the
    // tile with it. A cancelled pick leaves the week as it was. Otherwise the shared week is
    // updated along with the tile, since the save handler reads the shared value and not the tile:
    // picking Wednesday 12 March 2025 stores and shows Monday 10 March.
    if (!picked || !picker) {
        co_return;
    }
    *week = labourMondayOf(*picked);
    picker->setWeek(*week);
}

} // namespace
} // namespace entry_dialogs

// An empty `pick` makes the tile read-only, which shows as an arrow cursor and a lock icon. The
// body tests m_pick because `pick` has already been moved from.
LabourWeekPicker::LabourWeekPicker(const QString &label, const QDate &week, std::function<void()> pick, QWidget *parent)
    : QWidget(parent), m_week(week), m_pick(std::move(pick)) {
    setObjectName(QStringLiteral("labourWeekPicker"));
    // A QWidget subclass does not paint a style sheet background by default, so the card surface
    // needs this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleRole(this, "surface", QStringLiteral("projectCard"));
    setCursor(m_pick ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::card);
    row->setSpacing(space::items);
    row->addWidget(entry_dialogs::icon(QStringLiteral("calendar_month")));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(entry_dialogs::textLabel(label, QStringLiteral("caption")));
    m_text = entry_dialogs::textLabel(QString(), QStringLiteral("section"));
    m_text->setObjectName(QStringLiteral("labourWeekPickerText"));
    texts->addWidget(m_text);
    row->addLayout(texts, 1);
    row->addWidget(entry_dialogs::icon(m_pick ? QStringLiteral("edit_calendar") : QStringLiteral("lock")));
    // Comes last because setWeek writes into m_text, which has to exist by then.
    setWeek(week);
}

// Shows and stores the date exactly as given. Callers pass a Monday, and a change made here does
// not reach the week shared with the dialog.
void LabourWeekPicker::setWeek(const QDate &week) {
    m_week = week;
    m_text->setText(formatDatePattern(week, u"d MMMM yyyy"));
}

// Acts on release inside the tile, so pressing and then dragging off cancels the click as with a
// button. The m_pick test is needed because calling an empty std::function throws.
void LabourWeekPicker::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && m_pick && rect().contains(event->position().toPoint())) {
        m_pick();
    }
}

// The request is taken by value and lives in the coroutine frame, which keeps the `start`
// reference below valid across the wait.
QCoro::Task<std::optional<LabourActualForm>> showActualLabourDialog(QWidget *parent,
                                                                    LabourActualDialogRequest request) {
    QPointer<DialogFrame> dialog = new DialogFrame(
        parent, request.editing ? QStringLiteral("Edit actual labour") : QStringLiteral("Add actual labour"), 620);
    dialog->setObjectName(QStringLiteral("labourActualDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const LabourActualForm &start = request.start;
    // Shared between the date picker coroutine, which writes it, and the save handler, which reads
    // it.
    auto week = std::make_shared<QDate>(labourMondayOf(start.week));
    auto agencyOn = std::make_shared<bool>(start.agency);
    QVBoxLayout *content = dialog->content();

    const QDate today = request.today;
    // The tile's callback needs the tile itself, which does not exist while the callback is being
    // made. The holder is captured empty and filled once the tile is constructed, and its QPointer
    // turns null when the tile is destroyed.
    auto holder = std::make_shared<QPointer<LabourWeekPicker>>();
    // Actual labour can be dated from 1 January 2020 up to today, so the picker offers no future
    // day. The application object is handed to detach in place of the dialog, and pickWeek does
    // its own checks for a dialog that has closed.
    auto *tile =
        new LabourWeekPicker(QStringLiteral("Week commencing"), *week, [dialog = dialog.data(), holder, week, today] {
            async::detach(entry_dialogs::pickWeek(dialog, *holder, QDate(2020, 1, 1), today, week),
                          QCoreApplication::instance(), lcLabour);
        });
    *holder = tile;
    content->addWidget(tile);

    auto *trade = new QComboBox(dialog);
    trade->setObjectName(QStringLiteral("labourTradeField"));
    content->addWidget(entry_dialogs::tradeField(trade, request.roleNames, start.trade));
    auto *operative = new QLineEdit(start.operative, dialog);
    operative->setObjectName(QStringLiteral("labourOperativeName"));
    content->addWidget(labourDialogField(operative, QStringLiteral("Operative name"),
                                         QStringLiteral("Person recorded on the timesheet")));
    auto *figures = new QHBoxLayout;
    figures->setSpacing(space::items);
    // Hours and rate stay as text throughout, so a half-typed or invalid figure is kept in the
    // field for the user to correct.
    auto *hours = new QLineEdit(start.hours, dialog);
    hours->setObjectName(QStringLiteral("labourHoursWorked"));
    figures->addWidget(labourDialogField(hours, QStringLiteral("Hours worked"), {}, true));
    auto *rate = new QLineEdit(start.rate, dialog);
    rate->setObjectName(QStringLiteral("labourHourlyRate"));
    figures->addWidget(labourDialogField(rate, QStringLiteral("Hourly cost rate"), {}, true, QStringLiteral("\u00A3")));
    content->addLayout(figures);
    // Null when the entry did not start as agency labour. This dialog then offers no way to turn
    // it into one.
    QLineEdit *agencyName = entry_dialogs::agency(
        dialog, content, start.agency, QStringLiteral("Record the supplying agency for accounts and contact."),
        start.agencyName, QStringLiteral("Agency supplying this operative"), agencyOn);
    auto *notes = new QLineEdit(start.notes, dialog);
    notes->setObjectName(QStringLiteral("labourNotes"));
    content->addWidget(labourDialogField(notes, QStringLiteral("Reference / notes"),
                                         QStringLiteral("Timesheet, invoice or payroll reference")));

    auto answer = std::make_shared<std::optional<LabourActualForm>>();
    dialog->addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *save = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Save actual labour"));
    save->setObjectName(QStringLiteral("labourActualSave"));
    // The copy capture takes the field pointers and the shared objects by value. The fields belong
    // to the dialog, which is also the connection's context, so the handler cannot run after they
    // are gone. The dialog is captured again as a raw pointer to replace the QPointer.
    QObject::connect(save, &QPushButton::clicked, dialog, [=, dialog = dialog.data()] {
        LabourActualForm form;
        form.week = *week;
        form.trade = trade->currentText();
        form.operative = operative->text();
        form.hours = hours->text();
        form.rate = rate->text();
        form.agency = *agencyOn;
        // A missing field gives an empty name. After the switch was turned off the field still
        // exists, so its text is passed on together with a false agency flag.
        form.agencyName = agencyName ? agencyName->text() : QString();
        form.notes = notes->text();
        // A refusal returns before the answer is set, so the dialog stays open with everything
        // typed and the user can try again.
        if (!labourActualFormAccepted(form)) {
            showTransientMessage(dialog,
                                 QStringLiteral("Enter the trade, operative, hours, rate and agency where applicable."),
                                 std::chrono::seconds(4));
            return;
        }
        *answer = form;
        dialog->accept();
    });
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // The answer is stored just before accept(), so it is filled whenever this test passes.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *answer;
}

// Follows the same course as the actual labour dialog, but records a number of operatives with
// weekly hours each in place of a named person. When editing, the week is fixed.
QCoro::Task<std::optional<LabourForecastForm>> showForecastLabourDialog(QWidget *parent,
                                                                        LabourForecastDialogRequest request) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent,
                                                   request.editing ? QStringLiteral("Override future labour forecast")
                                                                   : QStringLiteral("Add extra forecast labour"),
                                                   620);
    dialog->setObjectName(QStringLiteral("labourForecastDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const LabourForecastForm &start = request.start;
    auto week = std::make_shared<QDate>(labourMondayOf(start.week));
    auto agencyOn = std::make_shared<bool>(start.agency);
    QVBoxLayout *content = dialog->content();

    auto holder = std::make_shared<QPointer<LabourWeekPicker>>();
    std::function<void()> pick;
    // An override belongs to the week it was opened for, so `pick` stays empty when editing and
    // the tile is locked. For an added line the bounds come from the request, and are copied into
    // the callback because it is called later.
    if (!request.editing) {
        pick = [dialog = dialog.data(), holder, week, first = request.firstWeek, last = request.lastDay] {
            async::detach(entry_dialogs::pickWeek(dialog, *holder, first, last, week), QCoreApplication::instance(),
                          lcLabour);
        };
    }
    auto *tile = new LabourWeekPicker(QStringLiteral("Future week commencing"), *week, pick);
    *holder = tile;
    content->addWidget(tile);

    auto *trade = new QComboBox(dialog);
    trade->setObjectName(QStringLiteral("labourTradeField"));
    content->addWidget(entry_dialogs::tradeField(trade, request.roleNames, start.trade));
    auto *figures = new QHBoxLayout;
    figures->setSpacing(space::items);
    auto *operatives = new QLineEdit(start.operatives, dialog);
    operatives->setObjectName(QStringLiteral("labourForecastOperatives"));
    figures->addWidget(labourDialogField(operatives, QStringLiteral("Number of operatives"), {}, true));
    auto *hours = new QLineEdit(start.weeklyHours, dialog);
    hours->setObjectName(QStringLiteral("labourForecastHours"));
    figures->addWidget(labourDialogField(hours, QStringLiteral("Weekly hours each"), {}, true));
    auto *rate = new QLineEdit(start.rate, dialog);
    rate->setObjectName(QStringLiteral("labourForecastRate"));
    figures->addWidget(labourDialogField(rate, QStringLiteral("Hourly cost rate"), {}, true, QStringLiteral("\u00A3")));
    content->addLayout(figures);
    // As in the actual dialog, null unless the form started as agency labour, so the save handler
    // has to test it.
    QLineEdit *agencyName = entry_dialogs::agency(
        dialog, content, start.agency, QStringLiteral("Use for agency backfill or extra agency operatives."),
        start.agencyName, QStringLiteral("Agency to contact for this requirement"), agencyOn);
    auto *notes = new QLineEdit(start.notes, dialog);
    notes->setObjectName(QStringLiteral("labourNotes"));
    content->addWidget(labourDialogField(notes, QStringLiteral("Forecast notes"),
                                         QStringLiteral("Reason for the override or extra labour")));

    auto answer = std::make_shared<std::optional<LabourForecastForm>>();
    dialog->addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *save = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Save forecast"));
    save->setObjectName(QStringLiteral("labourForecastSave"));
    // Reads the shared week and flag at the moment of saving, which picks up a new week or a
    // switched-off agency without further signals.
    QObject::connect(save, &QPushButton::clicked, dialog, [=, dialog = dialog.data()] {
        LabourForecastForm form;
        form.week = *week;
        form.trade = trade->currentText();
        form.operatives = operatives->text();
        form.weeklyHours = hours->text();
        form.rate = rate->text();
        form.agency = *agencyOn;
        form.agencyName = agencyName ? agencyName->text() : QString();
        form.notes = notes->text();
        // The check works on the raw text, and the answer is written only after it passes, so a
        // refused attempt leaves nothing behind for a later Cancel to return.
        if (!labourForecastFormAccepted(form)) {
            showTransientMessage(
                dialog, QStringLiteral("Enter the trade, quantity, weekly hours, rate and agency where applicable."),
                std::chrono::seconds(4));
            return;
        }
        *answer = form;
        dialog->accept();
    });
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // Covers Cancel and dismissal alike: the form is handed back only for an accepted dialog.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *answer;
}

// The caller supplies the wording, so one dialog serves different kinds of removal. It deletes
// nothing itself: it answers true for Confirm and false for any other way of closing, and the
// caller acts on that.
QCoro::Task<bool> showConfirmLabourRemovalDialog(QWidget *parent, QString title, QString message) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, title, 440);
    dialog->setObjectName(QStringLiteral("labourRemovalDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(entry_dialogs::textLabel(message));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Confirm"))
        ->setObjectName(QStringLiteral("labourRemovalConfirm"));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

} // namespace pellorin::labour
