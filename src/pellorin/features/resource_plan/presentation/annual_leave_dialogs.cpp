/*
 * Lets a user edit one person's annual leave in two nested modal dialogs: a list of periods, and a
 * form for the dates and cover of a single period. The list works on its own copy and the form
 * hands a period back only when accepted, so cancelling either drops what was changed in it. In
 * both, a handler changes the members and then calls redraw, which derives the widgets from them
 * again. Handlers that wait for a dialog or a date are coroutines and check that their own dialog
 * still exists before touching it. Nothing is stored here: the caller receives the edited list, or
 * nullopt.
 */
#include "features/resource_plan/presentation/annual_leave_dialogs.h"
#include "shared/kit/typed_input_guard.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "model/programme/data/programme_logging.h"
#include "features/planner/presentation/planner_dialog_run.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::resource_plan {

namespace {

// Both date pickers of the period form share these bounds.
const QDate leavePickerFirst(2000, 1, 1);
const QDate leavePickerLast(2100, 1, 1);

QString leaveDayText(const QDate &date) { return formatDatePattern(date, u"dd MMM yyyy"); }

// The sort is stable, so periods that start on the same day keep their relative order and a newly
// appended one lands after those already there.
void sortLeaveByStart(QList<ResourceLeavePeriod> &periods) {
    std::stable_sort(periods.begin(), periods.end(), [](const ResourceLeavePeriod &a, const ResourceLeavePeriod &b) {
        return a.startDate < b.startDate;
    });
}

} // namespace

// The default picker of the period form, used when no other is injected. The help text and dates
// are taken by value, so they live in the coroutine's frame while the picker is open.
QCoro::Task<std::optional<QDate>> pickResourcePlanDate(QWidget *context, QString help, QDate initial, QDate first,
                                                       QDate last) {
    DatePickerOptions options;
    options.helpText = help;
    co_return co_await showPellorinDatePicker(context, initial, first, last, options);
}

// The title reads inputs.personName before inputs is moved into the member, which works because
// the base class is initialised first. An empty pickDate is allowed here: it is handed on to the
// period form, which falls back to the default picker.
AnnualLeavePlanDialog::AnnualLeavePlanDialog(AnnualLeaveInputs inputs, QList<ResourceLeavePeriod> periods,
                                             QWidget *parent, ResourcePlanPickDate pickDate)
    : DialogFrame(parent, QStringLiteral("Annual leave — ") + inputs.personName, 520), m_inputs(std::move(inputs)),
      m_periods(std::move(periods)), m_pickDate(std::move(pickDate)) {
    setObjectName(QStringLiteral("annualLeavePlanDialog"));
    QVBoxLayout *column = content();
    column->addWidget(wrappedLabel(QStringLiteral("Leave is shown on the 12-week resource plan. If this person has "
                                                  "projects during the leave, a cover person is required.")));
    auto *list = new QWidget;
    m_lines = new QVBoxLayout(list);
    m_lines->setContentsMargins(insets::flush);
    m_lines->setSpacing(space::tight);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(320);
    scroll->setWidget(list);
    column->addWidget(scroll);
    PellorinButton *add = outlinedButton(QStringLiteral("Add annual leave"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("addAnnualLeave"));
    connect(add, &QPushButton::clicked, this, [this] { async::detach(editPeriod(std::nullopt), this, lcProgramme); });
    column->addWidget(add, 0, Qt::AlignLeft);
    addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *save =
        addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save annual leave"), QStringLiteral("save"));
    save->setObjectName(QStringLiteral("saveAnnualLeave"));
    redraw();
}

// Sorts the periods and rebuilds every line from them. It must follow each change to m_periods,
// because the buttons of a line carry the position their period had when the line was built.
void AnnualLeavePlanDialog::redraw() {
    sortLeaveByStart(m_periods);
    while (QLayoutItem *item = m_lines->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // This can run inside the clicked signal of a remove button that sits on one of these
            // lines, so the widget is deleted later and not while its signal is still being
            // delivered. The layout item is no longer owned by the layout after takeAt and is
            // freed at once.
            widget->deleteLater();
        }
        delete item;
    }
    if (m_periods.isEmpty()) {
        QLabel *none = roleLabel(QStringLiteral("No annual leave recorded."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("annualLeaveLine"));
        m_lines->addWidget(none);
    }
    for (qsizetype i = 0; i < m_periods.size(); ++i) {
        const ResourceLeavePeriod &period = m_periods.at(i);
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("annualLeaveLine"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(insets::flush);
        auto *texts = new QVBoxLayout;
        texts->addWidget(
            wrappedLabel(leaveDayText(period.startDate) + QStringLiteral(" – ") + leaveDayText(period.endDate)));
        texts->addWidget(roleLabel(period.coverPersonName ? QStringLiteral("Covered by ") + *period.coverPersonName
                                                          : QStringLiteral("No project cover required"),
                                   QStringLiteral("muted")));
        row->addLayout(texts, 1);
        QToolButton *edit = symbolButton(QStringLiteral("edit"), QStringLiteral("Edit leave and cover"));
        edit->setObjectName(QStringLiteral("editAnnualLeave"));
        // The index is captured by value and matches m_periods because the sort above ran before
        // the lines were made.
        connect(edit, &QToolButton::clicked, this, [this, i] { async::detach(editPeriod(i), this, lcProgramme); });
        row->addWidget(edit);
        QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Remove annual leave"));
        remove->setObjectName(QStringLiteral("removeAnnualLeave"));
        connect(remove, &QToolButton::clicked, this, [this, i] { removePeriod(i); });
        row->addWidget(remove);
        m_lines->addWidget(line);
    }
    // The constructor also calls this, before the dialog is shown, and then there is no visible
    // size to adjust.
    if (isVisible()) {
        fitToContent();
    }
}

// Reads the lines through the layout, so old widgets still waiting for deletion are not counted.
// The empty-list line is itself a label; a period line is a plain widget whose labels are joined,
// for example "07 Jul 2025 – 11 Jul 2025 / No project cover required".
QStringList AnnualLeavePlanDialog::lineTexts() const {
    QStringList texts;
    for (int i = 0; i < m_lines->count(); ++i) {
        QWidget *widget = m_lines->itemAt(i)->widget();
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            texts << label->text();
            continue;
        }
        QStringList parts;
        for (QLabel *label : widget->findChildren<QLabel *>()) {
            parts << label->text();
        }
        texts << parts.join(QStringLiteral(" / "));
    }
    return texts;
}

// Adds a period when index is empty and replaces the one at index otherwise. An index out of range
// leaves `existing` empty and so also ends up adding.
QCoro::Task<> AnnualLeavePlanDialog::editPeriod(std::optional<qsizetype> index) {
    std::optional<ResourceLeavePeriod> existing;
    if (index && *index >= 0 && *index < m_periods.size()) {
        existing = m_periods.at(*index);
    }
    QPointer<AnnualLeavePeriodDialog> dialog = new AnnualLeavePeriodDialog(m_inputs, existing, this, m_pickDate);
    dialog->setWindowModality(Qt::WindowModal);
    // The list dialog can be destroyed while the form is open, so the members are used after the
    // wait only if this pointer is still set.
    const QPointer<AnnualLeavePlanDialog> self(this);
    const auto read = [](AnnualLeavePeriodDialog &shown) -> std::optional<ResourceLeavePeriod> {
        if (shown.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return shown.period();
    };
    const std::optional<ResourceLeavePeriod> chosen = co_await planner::runPlannerDialog(dialog, read);
    if (!self || !chosen) {
        co_return;
    }
    if (existing) {
        // The position is still the one read before the wait: the form is window-modal over this
        // dialog, which keeps the edit and remove buttons out of the user's reach meanwhile.
        m_periods[*index] = *chosen;
    } else {
        m_periods.append(*chosen);
    }
    redraw();
}

void AnnualLeavePlanDialog::removePeriod(qsizetype index) {
    if (index >= 0 && index < m_periods.size()) {
        m_periods.removeAt(index);
        redraw();
    }
}

// Starts from the given period, or from a single day, today, for a new one. The closing redraw
// fills in the texts left empty here and drops an existing cover person who is no longer offered
// for those dates.
AnnualLeavePeriodDialog::AnnualLeavePeriodDialog(AnnualLeaveInputs inputs, std::optional<ResourceLeavePeriod> period,
                                                 QWidget *parent, ResourcePlanPickDate pickDate)
    : DialogFrame(parent, period ? QStringLiteral("Edit annual leave") : QStringLiteral("Add annual leave"), 500),
      m_inputs(std::move(inputs)), m_pickDate(std::move(pickDate)) {
    setObjectName(QStringLiteral("annualLeavePeriodDialog"));
    if (!m_pickDate) {
        m_pickDate = pickResourcePlanDate;
    }
    m_start = period ? period->startDate : QDate::currentDate();
    m_end = period ? period->endDate : m_start;
    if (period) {
        m_cover = period->coverPersonName;
    }
    QVBoxLayout *column = content();
    column->addWidget(roleLabel(m_inputs.personName + QStringLiteral(" • ") + resourceRoleLabel(m_inputs.role),
                                QStringLiteral("muted")));
    auto *dates = new QHBoxLayout;
    m_from = outlinedButton(QString(), QStringLiteral("event"));
    m_from->setObjectName(QStringLiteral("leaveFrom"));
    m_to = outlinedButton(QString(), QStringLiteral("event"));
    m_to->setObjectName(QStringLiteral("leaveTo"));
    TypedInputGuard::markAsField(m_from);
    TypedInputGuard::markAsField(m_to);
    connect(m_from, &QPushButton::clicked, this, [this] { async::detach(pickStart(), this, lcProgramme); });
    connect(m_to, &QPushButton::clicked, this, [this] { async::detach(pickEnd(), this, lcProgramme); });
    dates->addWidget(m_from);
    dates->addWidget(m_to);
    dates->addStretch(1);
    column->addLayout(dates);
    m_notice = wrappedLabel(QString());
    m_notice->setObjectName(QStringLiteral("leaveNotice"));
    column->addWidget(m_notice);
    m_coverCaption = roleLabel(QString(), QStringLiteral("caption"));
    column->addWidget(m_coverCaption);
    m_coverBox = new QComboBox;
    m_coverBox->setObjectName(QStringLiteral("leaveCover"));
    // The activated signal comes only from a choice by the user, so redraw can clear and refill
    // the box without ending up back in chooseCover.
    connect(m_coverBox, &QComboBox::activated, this, [this](int index) {
        const QVariant name = m_coverBox->itemData(index);
        // The "No cover person" entry is added without data, so its invalid QVariant becomes
        // nullopt; the other entries carry the name itself.
        chooseCover(name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt);
    });
    column->addWidget(m_coverBox);
    m_noCover = roleLabel(QString(), QStringLiteral("error"));
    column->addWidget(m_noCover);
    addRejectButton(QStringLiteral("Cancel"));
    m_confirm = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Use leave dates"));
    m_confirm->setObjectName(QStringLiteral("useLeaveDates"));
    redraw();
}

QString AnnualLeavePeriodDialog::noticeText() const { return m_notice->text(); }

// Worked out anew from the current dates at each call, so the offer follows every date change.
QStringList AnnualLeavePeriodDialog::offeredCover() const {
    return leaveCoverNames(m_inputs.coverNames, m_inputs.personName, m_inputs.role, m_inputs.allLeave, m_start, m_end);
}

QString AnnualLeavePeriodDialog::coverCaption() const { return m_coverCaption->text(); }

// Uses isHidden and not isVisible, so the answer is also right before the dialog is shown: only an
// explicit hide counts.
QString AnnualLeavePeriodDialog::noCoverText() const { return m_noCover->isHidden() ? QString() : m_noCover->text(); }

// A name that offeredCover does not contain is dropped again by redraw.
void AnnualLeavePeriodDialog::chooseCover(const std::optional<QString> &name) {
    m_cover = name;
    redraw();
}

// Moves the start and pulls the end along when it would fall before it: with leave from 10 to 14
// July, choosing 20 July gives 20 to 20 July. A cancelled picker changes nothing.
QCoro::Task<> AnnualLeavePeriodDialog::pickStart() {
    const QPointer<AnnualLeavePeriodDialog> self(this);
    // The local copy keeps the callable alive through the wait even if the dialog, and m_pickDate
    // with it, is destroyed.
    const ResourcePlanPickDate pick = m_pickDate;
    const std::optional<QDate> chosen =
        co_await pick(this, QStringLiteral("Choose leave start date"), m_start, leavePickerFirst, leavePickerLast);
    if (!self || !chosen) {
        co_return;
    }
    m_start = *chosen;
    m_end = std::max(m_end, m_start);
    // The cover person was chosen for the old dates, so the user has to choose again.
    m_cover.reset();
    redraw();
}

// The mirror of pickStart: with leave from 10 to 14 July, choosing 5 July as the end gives 5 to 5
// July, so the start never lies after the end.
QCoro::Task<> AnnualLeavePeriodDialog::pickEnd() {
    const QPointer<AnnualLeavePeriodDialog> self(this);
    const ResourcePlanPickDate pick = m_pickDate;
    const std::optional<QDate> chosen =
        co_await pick(this, QStringLiteral("Choose leave end date"), m_end, leavePickerFirst, leavePickerLast);
    if (!self || !chosen) {
        co_return;
    }
    m_end = *chosen;
    m_start = std::min(m_start, m_end);
    m_cover.reset();
    redraw();
}

ResourceLeavePeriod AnnualLeavePeriodDialog::period() const {
    return {resourceRoleName(m_inputs.role), m_inputs.personName, m_start, m_end, m_cover};
}

// Recomputes the affected projects and the offered names, then settles m_cover before the box and
// the confirm button are derived from it.
void AnnualLeavePeriodDialog::redraw() {
    const QList<MasterProgrammeProjectRow> affected =
        leaveAffectedRows(m_inputs.rows, m_inputs.personName, m_inputs.role, m_start, m_end);
    const QStringList names = offeredCover();
    if (m_cover && !names.contains(*m_cover)) {
        m_cover.reset();
    }
    m_from->setText(QStringLiteral("From ") + leaveDayText(m_start));
    m_to->setText(QStringLiteral("To ") + leaveDayText(m_end));
    m_notice->setText(leaveAffectedNotice(affected));
    m_notice->setProperty("notice", affected.isEmpty() ? QStringLiteral("success") : QStringLiteral("error"));
    // A style sheet rule that depends on a dynamic property is not applied again by setProperty
    // alone; unpolish and polish make the new value show.
    m_notice->style()->unpolish(m_notice);
    m_notice->style()->polish(m_notice);
    m_coverCaption->setText(affected.isEmpty() ? QStringLiteral("Cover person (optional)")
                                               : QStringLiteral("Cover person (required)"));
    // The first entry added to an empty box becomes the current one, so "No cover person" stays
    // selected unless a name below matches m_cover.
    m_coverBox->clear();
    m_coverBox->addItem(QStringLiteral("No cover person"));
    for (const QString &name : names) {
        m_coverBox->addItem(name, name);
        if (m_cover && *m_cover == name) {
            m_coverBox->setCurrentIndex(m_coverBox->count() - 1);
        }
    }
    m_noCover->setText(QStringLiteral("No available person with this specialism can cover these dates. Adjust the "
                                      "leave dates or add another team member first."));
    m_noCover->setVisible(!affected.isEmpty() && names.isEmpty());
    // Dates that touch no project can be confirmed without cover. If even one project is affected,
    // the button stays disabled until a cover person is chosen, and with no names on offer only
    // other dates can enable it.
    m_confirm->setEnabled(affected.isEmpty() || m_cover.has_value());
    if (isVisible()) {
        fitToContent();
    }
}

// Answers nullopt when the dialog is cancelled, which differs from an empty list: that means the
// user accepted with no leave left. The caller has to tell the two apart before saving.
QCoro::Task<std::optional<QList<ResourceLeavePeriod>>>
showAnnualLeavePlanDialog(QWidget *parent, AnnualLeaveInputs inputs, QList<ResourceLeavePeriod> periods) {
    QPointer<AnnualLeavePlanDialog> dialog = new AnnualLeavePlanDialog(std::move(inputs), std::move(periods), parent);
    dialog->setWindowModality(Qt::WindowModal);
    const auto read = [](AnnualLeavePlanDialog &shown) -> std::optional<QList<ResourceLeavePeriod>> {
        if (shown.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        QList<ResourceLeavePeriod> sorted = shown.periods();
        sortLeaveByStart(sorted);
        return sorted;
    };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

} // namespace pellorin::resource_plan
