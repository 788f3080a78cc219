/*
 * Runs the two actions of a submitted tender row: recording a follow-up and showing the status
 * journal. Both work through a `TenderFollowUpServices`, either passed in or built by `standard`,
 * which finds the repository through the row's provider container when a call is made. An update
 * goes from dialog to local copies, then through the time and likelihood checks to one repository
 * write; the journal loads its events first and opens a dialog only if that worked. Widgets can be
 * destroyed during any wait, so they are held in `QPointer` and tested again after a `co_await`
 * before being touched.
 */
#include "features/preconstruction/presentation/tender_follow_up.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/errors/app_error.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/preconstruction/domain/pipeline_follow_up.h"
#include "shared/kit/symbol_label.h"
#include "shared/kit/today_ring_calendar.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_theme.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include "core/theme/metrics.h"

namespace pellorin::preconstruction {

namespace tender_follow_up {
namespace {

// Shows the date in the moment's own time zone, so pass local time. Just before midnight UTC the
// local day may already be the next one.
QString followUpDay(const QDateTime &moment) { return formatDateMedium(moment.date()); }

// A destroyed context, a missing container and a null repository all end in the same `AppError`,
// so callers can use the result without a null check.
std::shared_ptr<PreconstructionRepository> tenderRepositoryAbove(const QPointer<QWidget> &context) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    auto repository = container ? container->read(preconstructionRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

// Arguments are copies that live in the coroutine frame, and the local `shared_ptr` keeps the
// repository alive until the write ends. An `AppError` from the lookup is stored in the task and
// surfaces where the caller awaits it.
QCoro::Task<> updateAbove(QPointer<QWidget> context, QString tenderId, QJsonObject fields, QString eventType,
                          QString summary) {
    const auto repository = tenderRepositoryAbove(context);
    co_await repository->updateTender(tenderId, fields, eventType, summary);
}

QCoro::Task<QList<PreconstructionTenderEvent>> eventsAbove(QPointer<QWidget> context, QString tenderId) {
    const auto repository = tenderRepositoryAbove(context);
    co_return co_await repository->listTenderEvents(tenderId);
}

// The same time of day on another day, in local time.
QDateTime onDay(const QDate &day, const QDateTime &moment) { return QDateTime(day, moment.time(), Qt::LocalTime); }

} // namespace
} // namespace tender_follow_up

using namespace tender_follow_up;

// The closures hold a `QPointer` and not the raw widget, so they may outlive the row. If it has
// gone by the time one is called, the lookup throws instead of reading a dangling pointer.
TenderFollowUpServices TenderFollowUpServices::standard(QWidget *context) {
    const QPointer<QWidget> scope(context);
    TenderFollowUpServices services;
    // A plain lambda that forwards copies to a coroutine. Were the lambda itself a coroutine, it
    // would reach `scope` through the closure object, which would then have to outlive every
    // suspension.
    services.updateTender = [scope](QString tenderId, QJsonObject fields, QString eventType, QString summary) {
        return updateAbove(scope, tenderId, fields, eventType, summary);
    };
    services.listEvents = [scope](QString tenderId) { return eventsAbove(scope, tenderId); };
    services.pickDate = showPellorinDatePicker;
    services.now = [] { return QDateTime::currentDateTime(); };
    return services;
}

// Initialisers run in the order the members are declared, so `m_now` has to stay declared before
// `m_return` and `m_contacted`, which fall back to it when the tender has no such date. Stored
// moments are turned into local time here, and the rest of the dialog relies on that. An empty
// picker is replaced by the app's own.
TenderFollowUpDialog::TenderFollowUpDialog(QWidget *parent, const PreconstructionTenderSummary &tender,
                                           FollowUpDatePicker picker, QDateTime now)
    : DialogFrame(parent, QStringLiteral("Update submitted tender"), 560),
      m_picker(picker ? std::move(picker) : FollowUpDatePicker(showPellorinDatePicker)), m_now(now.toLocalTime()),
      m_return(tender.returnDate ? tender.returnDate->toLocalTime() : m_now),
      m_contacted(tender.lastFollowUpAt ? tender.lastFollowUpAt->toLocalTime() : m_now), m_status(new QPlainTextEdit),
      m_likelihood(new QLineEdit), m_time(new QLineEdit),
      m_returnButton(outlinedButton(QString(), QStringLiteral("event"))),
      m_contactedButton(outlinedButton(QString(), QStringLiteral("event_available"))),
      m_nextButton(outlinedButton(QString(), QStringLiteral("edit_calendar"))) {
    setObjectName(QStringLiteral("tenderFollowUpDialog"));
    PellorinTheme::applyTo(this, PellorinTheme::light());
    // Without a stored follow-up `m_next` stays empty, unlike the other two dates, which fall back
    // to now. The dialog then reports none unless a day is picked.
    if (tender.nextFollowUpAt) {
        m_next = tender.nextFollowUpAt->toLocalTime();
    }
    const QString status = tender.followUpStatus.value_or(QString());
    content()->addWidget(headingLabel(tender.name));
    // Trimmed for the test only: a status of blanks gets no label, while the editor below still
    // receives the text as stored.
    if (!status.trimmed().isEmpty()) {
        QLabel *latest = roleLabel(QStringLiteral("Latest recorded status: ") + status, QStringLiteral("muted"));
        latest->setObjectName(QStringLiteral("latestStatus"));
        content()->addWidget(latest);
    }

    m_returnButton->setObjectName(QStringLiteral("returnDateButton"));
    // A slot cannot await, so the picker coroutine is handed to `async::detach` together with this
    // dialog and the logging category.
    connect(m_returnButton, &QPushButton::clicked, this,
            [this] { async::detach(pickReturnDate(), this, lcPreconstruction); });
    m_time->setObjectName(QStringLiteral("returnTime"));
    m_time->setPlaceholderText(QStringLiteral("HH:mm"));
    // From here on the typed time is separate from `m_return`: picking another day leaves this
    // text alone, and the save takes its time of day from the text.
    m_time->setText(m_return.toString(QStringLiteral("HH:mm")));
    m_time->addAction(materialIcon(u"today", PellorinTheme::light().mutedText), QLineEdit::LeadingPosition);
    auto *timeColumn = new QWidget;
    auto *timeLayout = new QVBoxLayout(timeColumn);
    timeLayout->setContentsMargins(insets::flush);
    timeLayout->setSpacing(space::hairline);
    timeLayout->addWidget(captionedControl(QStringLiteral("Tender return time *"), m_time));
    timeLayout->addWidget(roleLabel(QStringLiteral("24-hour time"), QStringLiteral("note")));
    auto *returnRow = new QHBoxLayout;
    returnRow->setSpacing(space::items);
    returnRow->addWidget(m_returnButton, 1, Qt::AlignBottom);
    returnRow->addWidget(timeColumn, 1);
    content()->addLayout(returnRow);

    m_status->setObjectName(QStringLiteral("followUpStatus"));
    m_status->setPlaceholderText(QStringLiteral("For example: Chased client for an update · awaiting response"));
    // Prefilled with the stored status, so saving without typing records the same words again as a
    // new update.
    m_status->setPlainText(status);
    // Height follows the font: with a line spacing of 16 the editor may be 44 to 76 pixels high,
    // which is two to four lines plus 12.
    const int line = m_status->fontMetrics().lineSpacing();
    m_status->setMinimumHeight(line * 2 + 12);
    m_status->setMaximumHeight(line * 4 + 12);
    // Tab moves on to the next control instead of typing a tab character into the status.
    m_status->setTabChangesFocus(true);
    content()->addWidget(captionedControl(QStringLiteral("Write a new status update"), m_status));

    m_likelihood->setObjectName(QStringLiteral("likelihood"));
    m_likelihood->setPlaceholderText(QStringLiteral("Enter a percentage"));
    // This is a hint to on-screen keyboards and does not restrict what can be typed, so the text
    // still has to be parsed and range-checked after closing.
    m_likelihood->setInputMethodHints(Qt::ImhDigitsOnly);
    // Tests whether a value is present, not whether it is non-zero: a stored 0 shows as "0", and a
    // missing one leaves the placeholder visible.
    if (tender.masterProgrammeProbability) {
        m_likelihood->setText(QString::number(*tender.masterProgrammeProbability));
    }
    auto *likelihoodRow = new QWidget;
    auto *likelihoodLayout = new QHBoxLayout(likelihoodRow);
    likelihoodLayout->setContentsMargins(insets::flush);
    likelihoodLayout->addWidget(m_likelihood, 1);
    likelihoodLayout->addWidget(new QLabel(QStringLiteral("%")));
    content()->addWidget(captionedControl(QStringLiteral("Likelihood of securing"), likelihoodRow));

    m_contactedButton->setObjectName(QStringLiteral("contactedButton"));
    connect(m_contactedButton, &QPushButton::clicked, this,
            [this] { async::detach(pickContacted(), this, lcPreconstruction); });
    m_nextButton->setObjectName(QStringLiteral("nextFollowUpButton"));
    connect(m_nextButton, &QPushButton::clicked, this,
            [this] { async::detach(pickNextFollowUp(), this, lcPreconstruction); });
    auto *dates = new QHBoxLayout;
    dates->setSpacing(space::items);
    dates->addWidget(m_contactedButton, 1);
    dates->addWidget(m_nextButton, 1);
    content()->addLayout(dates);

    addRejectButton(QStringLiteral("Cancel"));
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save status"));
    m_save->setObjectName(QStringLiteral("saveFollowUp"));
    // The flag is set before `accept()` because closing the dialog is what lets the waiting
    // coroutine go on and read `saved()`.
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_saved = true;
        accept();
    });
    // The three date buttons were created with empty text, and this gives them their first labels.
    refresh();
}

// Trimmed, so a status of only spaces or line breaks reads as empty and `updateTenderFollowUp`
// writes nothing.
QString TenderFollowUpDialog::statusText() const { return m_status->toPlainText().trimmed(); }

QString TenderFollowUpDialog::likelihoodText() const { return m_likelihood->text().trimmed(); }

QString TenderFollowUpDialog::timeText() const { return m_time->text().trimmed(); }

// Has to run after every change to the three dates, as the buttons keep their own copy of the
// text.
void TenderFollowUpDialog::refresh() {
    m_returnButton->setText(QStringLiteral("Return date · ") + followUpDay(m_return));
    m_contactedButton->setText(QStringLiteral("Contacted · ") + followUpDay(m_contacted));
    m_nextButton->setText(m_next ? QStringLiteral("Next follow-up · ") + followUpDay(*m_next)
                                 : QStringLiteral("Set next follow-up"));
}

// Touches no member after the wait, so it can finish even if the dialog was destroyed meanwhile.
// The callers hold the guard for what follows.
QCoro::Task<std::optional<QDate>> TenderFollowUpDialog::pick(QDate initial, QDate first, QDate last) {
    DatePickerOptions options;
    options.builder = pellorinCalendarBuilder;
    auto picking = m_picker(this, initial, first, last, options);
    co_return co_await std::move(picking);
}

// The days on offer run from 1 January 2020 to 1 January five years after the current year, so in
// 2025 up to 1 January 2030. Cancelling yields no date and leaves `m_return` as it was. `self` is
// tested after the wait because the dialog may have been destroyed with the calendar open.
QCoro::Task<> TenderFollowUpDialog::pickReturnDate() {
    QPointer<TenderFollowUpDialog> self(this);
    auto picking = pick(m_return.date(), QDate(2020, 1, 1), QDate(m_now.date().year() + 5, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    if (self && picked) {
        self->m_return = onDay(*picked, self->m_return);
        self->refresh();
    }
}

// Works like `pickReturnDate`, but the upper limit is 1 January two years on. The time of day of
// the earlier contact is kept and only the day changes.
QCoro::Task<> TenderFollowUpDialog::pickContacted() {
    QPointer<TenderFollowUpDialog> self(this);
    auto picking = pick(m_contacted.date(), QDate(2020, 1, 1), QDate(m_now.date().year() + 2, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    if (self && picked) {
        self->m_contacted = onDay(*picked, self->m_contacted);
        self->refresh();
    }
}

QCoro::Task<> TenderFollowUpDialog::pickNextFollowUp() {
    QPointer<TenderFollowUpDialog> self(this);
    // With nothing set, the calendar opens a week ahead: on 3 March it starts at 10 March. The
    // proposal lives only in this local, so cancelling leaves `m_next` empty, and a picked day
    // takes its time of day from it.
    const QDateTime initial = m_next.value_or(m_now.addDays(7));
    auto picking = pick(initial.date(), m_now.date(), QDate(m_now.date().year() + 2, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    if (self && picked) {
        self->m_next = onDay(*picked, initial);
        self->refresh();
    }
}

QCoro::Task<> updateTenderFollowUp(QWidget *row, PreconstructionTenderSummary tender,
                                   std::optional<TenderFollowUpServices> given) {
    // The window is guarded and not the row, because messages are shown on the window and the row
    // may be rebuilt while the dialog is open. A null row ends the action before anything is
    // shown.
    const QPointer<QWidget> screen(row ? row->window() : nullptr);
    if (!screen) {
        co_return;
    }
    const TenderFollowUpServices services = given ? *given : TenderFollowUpServices::standard(row);
    QPointer<TenderFollowUpDialog> dialog = new TenderFollowUpDialog(screen, tender, services.pickDate, services.now());
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    // The dialog is a child of the window and can be destroyed with it during the wait.
    if (!dialog) {
        co_return;
    }
    // Everything is copied out before `deleteLater()`, since the later wait for the repository
    // lets the event loop run and delete the dialog.
    const bool saved = dialog->saved();
    const QString status = dialog->statusText();
    const QString likelihoodText = dialog->likelihoodText();
    const QString timeText = dialog->timeText();
    const QDateTime returnMoment = dialog->returnMoment();
    const QDateTime contacted = dialog->contacted();
    const std::optional<QDateTime> next = dialog->nextFollowUp();
    dialog->deleteLater();
    // Cancelling and saving an empty status both end here without a message or a write.
    if (!saved || status.isEmpty()) {
        co_return;
    }
    const std::optional<QTime> time = pipeline_follow_up::parseReturnTime(timeText);
    if (!time) {
        if (screen) {
            showTransientMessage(screen, QString::fromUtf8(pipeline_follow_up::timeRefusal));
        }
        co_return;
    }
    // An absent likelihood is allowed and goes on as none. Only a parsed number is range-checked,
    // and one outside the range stops the whole update, status included.
    const std::optional<int> likelihood = pipeline_follow_up::parseLikelihood(likelihoodText);
    if (likelihood && !pipeline_follow_up::likelihoodInRange(*likelihood)) {
        if (screen) {
            showTransientMessage(screen, QString::fromUtf8(pipeline_follow_up::likelihoodRefusal));
        }
        co_return;
    }
    // Joins the picked day with the typed time: a return moment of 12 June 09:00 and a parsed time
    // of 14:30 give 12 June 14:30, local time.
    const QDateTime returnAt(returnMoment.date(), *time, Qt::LocalTime);
    const QJsonObject fields = pipeline_follow_up::followUpFields(status, returnAt, contacted, next, likelihood);
    // Starting the call and awaiting it both sit inside the `try`, so a service that throws at
    // once and one that fails later end in the same message.
    try {
        // The status is passed twice: inside `fields` as the tender's current value and again as
        // the summary of the journal event.
        auto updating = services.updateTender(tender.id, fields, QStringLiteral("submitted_tender_follow_up"), status);
        co_await std::move(updating);
    } catch (...) {
        // The dialog has closed, so the user would take the update as saved without this.
        if (screen) {
            showTransientMessage(screen, QString::fromUtf8(pipeline_follow_up::followUpFailure) +
                                             failureMessage(std::current_exception()));
        }
        co_return;
    }
}

QCoro::Task<> viewTenderJournal(QWidget *row, PreconstructionTenderSummary tender,
                                std::optional<TenderFollowUpServices> given) {
    // The row is guarded as well as the window here: if it goes away while the events load, no
    // journal is opened for it.
    const QPointer<QWidget> rowGuard(row);
    const QPointer<QWidget> screen(row ? row->window() : nullptr);
    if (!screen) {
        co_return;
    }
    const TenderFollowUpServices services = given ? *given : TenderFollowUpServices::standard(row);
    QList<PreconstructionTenderEvent> events;
    // The handler only sets a flag, so one check of the guards below covers success and failure
    // before either touches the window.
    bool failed = false;
    try {
        auto listing = services.listEvents(tender.id);
        QList<PreconstructionTenderEvent> listed = co_await std::move(listing);
        events = pipeline_follow_up::journalEvents(std::move(listed));
    } catch (...) {
        failed = true;
    }
    if (!rowGuard || !screen) {
        co_return;
    }
    if (failed) {
        showTransientMessage(screen, QString::fromUtf8(pipeline_follow_up::journalFailure));
        co_return;
    }
    QPointer<DialogFrame> dialog = new DialogFrame(screen, tender.name + QStringLiteral(" · status journal"), 520);
    dialog->setObjectName(QStringLiteral("tenderJournalDialog"));
    PellorinTheme::applyTo(dialog, PellorinTheme::light());
    if (events.isEmpty()) {
        QLabel *empty = roleLabel(QString::fromUtf8(pipeline_follow_up::emptyJournal), QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("emptyJournal"));
        dialog->content()->addWidget(empty);
    }
    for (qsizetype i = 0; i < events.size(); ++i) {
        const PreconstructionTenderEvent &event = events.at(i);
        // Dividers go between entries and not before the first, so three events get two lines.
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            setStyleRole(divider, "surface", QStringLiteral("divider"));
            dialog->content()->addWidget(divider);
        }
        auto *entry = new QWidget;
        entry->setObjectName(QStringLiteral("journalEntry"));
        auto *layout = new QHBoxLayout(entry);
        layout->setContentsMargins(space::none, space::tight, space::none, space::tight);
        layout->setSpacing(space::related);
        layout->addWidget(symbolLabel(QStringLiteral("timeline"), PellorinTheme::light().mutedText, 20), 0,
                          Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        QLabel *summary = headingLabel(event.summary);
        summary->setObjectName(QStringLiteral("journalSummary"));
        summary->setWordWrap(true);
        texts->addWidget(summary);
        // The recorded moment is converted to local time before formatting, giving for example "5
        // Mar 2025 · 14:05" followed by the event's label.
        QLabel *detail = roleLabel(formatDateTimePattern(event.recordedAt.toLocalTime(), u"d MMM yyyy · HH:mm") +
                                       QStringLiteral(" · ") + pipeline_follow_up::journalEventLabel(event.eventType),
                                   QStringLiteral("muted"));
        detail->setObjectName(QStringLiteral("journalDetail"));
        texts->addWidget(detail);
        layout->addLayout(texts, 1);
        dialog->content()->addWidget(entry);
    }
    dialog->addRejectButton(QStringLiteral("Close"));
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    // How the journal was closed does not matter, so no result is read; the dialog only needs
    // deleting if its window has not already done so.
    if (dialog) {
        dialog->deleteLater();
    }
}

} // namespace pellorin::preconstruction
