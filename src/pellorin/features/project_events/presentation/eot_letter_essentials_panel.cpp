/*
 * Builds the editing form for one submission and keeps it in step with the working copy held by
 * its owner. Field handlers wrap an edit in a small closure and pass it to the `update` callback;
 * the changed event returns through setEvent, which compares it with the stored copy and rebuilds
 * the date fields, the file list, both or neither. Date fields sit in slots so that they can be
 * swapped one by one without disturbing text the user is typing. The optional sections exist as
 * widgets while they are open, and a null body pointer is what marks one as closed.
 */
#include "features/project_events/presentation/eot_letter_essentials_panel.h"

#include "core/theme/metrics.h"
#include "features/project_events/domain/eot_submission_rules.h"
#include "features/project_events/presentation/delay_form_fields.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::project_events {

namespace essentials_panel {
namespace {

using detail::doubleValue;
using detail::intValue;

// Returns the widget and hands its layout back through the out parameter, so the caller fills the
// one and places the other. The widget has no parent yet: it is owned once the caller adds it to a
// layout that belongs to a widget.
QWidget *column(QVBoxLayout **layout, int spacing) {
    auto *widget = new QWidget;
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(insets::flush);
    (*layout)->setSpacing(spacing);
    return widget;
}

// A holder whose one child is replaced when what it shows changes.
QWidget *slot() {
    auto *slot = new QWidget;
    // The layout must be there from the start, because placeDate and setSectionOpen add to
    // `layout()` without checking it.
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(insets::flush);
    return slot;
}

// Used both when the field is made and when refreshDates renames it, so the two wordings cannot
// drift apart. A timeUnit of "weeks" gives "Time assessed (weeks)".
QString assessedLabel(const DelayEotEvent &event) {
    return QStringLiteral("Time assessed (") + event.timeUnit + QLatin1Char(')');
}
QString agreedLabel(const DelayEotEvent &event) {
    return QStringLiteral("Time agreed (") + event.timeUnit + QLatin1Char(')');
}

// Looks the label up by object name inside a finished field. The result is null if no label has
// that name, which is why refreshDates tests the stored pointers before it sets a text.
QLabel *fieldLabel(QWidget *field) { return field->findChild<QLabel *>(QStringLiteral("delayFieldLabel")); }

} // namespace
} // namespace essentials_panel

// The order of the calls is the order on screen, and m_input is filled before the body runs
// because the helpers read their start values from it. mainRows calls refreshDates while no
// section is open, so that first pass fills just the response date.
EotLetterEssentialsPanel::EotLetterEssentialsPanel(Input input, QWidget *parent)
    : QWidget(parent), m_input(std::move(input)) {
    setObjectName(QStringLiteral("eotLetterEssentials"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::groups);
    QVBoxLayout *heading = nullptr;
    QWidget *headingColumn = essentials_panel::column(&heading, space::tight);
    heading->addWidget(headingLabel(QStringLiteral("Submission details")));
    heading->addWidget(roleLabel(QStringLiteral("Select the contract and submission type, record the claimed position "
                                                "and attach the correspondence actually issued."),
                                 QStringLiteral("muted")));
    heading->addWidget(roleLabel(QStringLiteral("Required fields are marked *"), QStringLiteral("caption")));
    layout->addWidget(headingColumn);
    layout->addWidget(mainRows());
    QVBoxLayout *claimed = nullptr;
    QWidget *claimedColumn = essentials_panel::column(&claimed, space::tight);
    claimed->addWidget(roleLabel(QStringLiteral("Claimed position (optional)"), QStringLiteral("title")));
    claimed->addWidget(roleLabel(QStringLiteral("Only enter time or cost that is actually stated in the issued "
                                                "submission."),
                                 QStringLiteral("muted")));
    layout->addWidget(claimedColumn);
    layout->addWidget(claimedRow());
    layout->addWidget(section(Section::assessment, QStringLiteral("Assessment and handover details"),
                              QStringLiteral("Complete this later if the recipient assesses or agrees a different "
                                             "time or cost position.")));
    layout->addWidget(section(Section::supporting, QStringLiteral("Supporting record details"),
                              QStringLiteral("Add the factual background, programme effect, evidence and response "
                                             "requested when they are relevant.")));
    layout->addWidget(correspondenceBox());
    // Must come after correspondenceBox, which creates the button, spinner and list layout that
    // this call uses without null checks.
    refreshCorrespondence();
}

// Makes a text field that reports edits through `update`. `assign` is a plain function pointer, so
// the lambdas passed for it must not capture: they may touch the event they are given and nothing
// else.
QWidget *EotLetterEssentialsPanel::textField(const QString &suffix, const QString &label, const QString &initial,
                                             void (*assign)(DelayEotEvent &, const QString &),
                                             std::optional<QString> help, std::optional<QString> hint, int maxLines) {
    DelayTextField::Options options;
    // The event id keeps keys of different submissions apart, and the suffix keeps fields of one
    // submission apart. A new field needs a suffix of its own: id "7" with "-letter-title" gives
    // "7-letter-title".
    options.key = m_input.event.id + suffix;
    options.label = label;
    options.initial = initial;
    options.help = std::move(help);
    options.hint = std::move(hint);
    options.maxLines = maxLines;
    options.labelAbove = true;
    // The handler takes its own copy of the callback and does not reach through `this`. setEvent
    // leaves the callbacks alone, so the copy stays the current one.
    const auto update = m_input.update;
    options.onChange = [update, assign](QString text) {
        if (update) {
            // The closure owns the text by value, so it does not depend on this handler's
            // parameter still being alive when the owner applies it. `event` here is the owner's
            // copy, not m_input.event; the panel's copy changes when setEvent is called.
            update([assign, text](DelayEotEvent &event) { assign(event, text); });
        }
    };
    return new DelayTextField(options);
}

// Works as textField does, with a conversion at both ends: eotDayCountText turns the stored count
// into the start text, and detail::intValue turns typed text back into a count.
QWidget *EotLetterEssentialsPanel::dayField(const QString &suffix, const QString &label, qint64 initial,
                                            void (*assign)(DelayEotEvent &, qint64), const QString &hint) {
    const auto update = m_input.update;
    return new DelayNumberField(
        m_input.event.id + suffix, label, eotDayCountText(initial),
        [update, assign](QString text) {
            if (update) {
                // The text is wrapped as a JSON string because the shared helper reads a
                // QJsonValue. Parsing happens before `update`, so the closure carries a finished
                // number.
                const qint64 days = detail::intValue(QJsonValue(text));
                update([assign, days](DelayEotEvent &event) { assign(event, days); });
            }
        },
        std::nullopt, hint);
}

// The money counterpart of dayField: it stores a double and passes a pound prefix to the field.
// The prefix is a separate argument and is not part of the start text.
QWidget *EotLetterEssentialsPanel::amountField(const QString &suffix, const QString &label, double initial,
                                               void (*assign)(DelayEotEvent &, double), const QString &hint) {
    const auto update = m_input.update;
    return new DelayNumberField(
        m_input.event.id + suffix, label, eotAmountText(initial),
        [update, assign](QString text) {
            if (update) {
                const double amount = detail::doubleValue(QJsonValue(text));
                update([assign, amount](DelayEotEvent &event) { assign(event, amount); });
            }
        },
        QStringLiteral("£ "), hint);
}

// Returns a field without a parent, so the caller must hand it on at once; the callers here pass
// it straight to placeDate, which takes it over. `alert` is fixed when the field is made, so
// showing another state means making another field.
DelayDateField *EotLetterEssentialsPanel::dateField(const QString &label, const std::optional<QDate> &date,
                                                    void (*assign)(DelayEotEvent &, const QDate &), bool alert) {
    const auto update = m_input.update;
    auto *field = new DelayDateField(
        label, date, m_input.dateFormat,
        [update, assign](QDate day) {
            if (update) {
                update([assign, day](DelayEotEvent &event) { assign(event, day); });
            }
        },
        alert);
    // Passes the function itself, not a date worked out now, so the field gets the same source of
    // today's date that the panel uses for the overdue test.
    field->setToday(m_input.today);
    return field;
}

// Swaps the content of a slot and takes ownership of `field` whatever the outcome. The slot must
// have been made by essentials_panel::slot, since its layout is used directly.
void EotLetterEssentialsPanel::placeDate(QWidget *slot, DelayDateField *field) {
    if (!slot) {
        // The new field has no parent and the caller keeps no pointer to it, so without a slot it
        // would leak.
        delete field;
        return;
    }
    // Direct children are enough, as the field's inner widgets go with it. If two refreshes come
    // before the event loop runs, this also meets fields already waiting for deletion; a second
    // deleteLater on them does no harm.
    for (QWidget *old : slot->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The old field may be running the pick that led here.
        old->hide();
        old->deleteLater();
    }
    // Adding to the layout makes the slot the field's parent. While the panel is still being built
    // the slot is not visible, and the field then appears together with its parents.
    slot->layout()->addWidget(field);
    if (slot->isVisible()) {
        field->show(); // at once, not on the layout's next turn
    }
}

// Builds the fields that are always on screen. Choice and text fields are made once here; of the
// two dates, the response date is made again by refreshDates.
QWidget *EotLetterEssentialsPanel::mainRows() {
    const DelayEotEvent &event = m_input.event;
    const auto update = m_input.update;
    // Captures the callback by value, and the inner handler copies it again, because the handlers
    // outlive this function. The `event` reference above is read just while the fields are being
    // built.
    const auto choice = [update](const QString &label, const QString &value, const QStringList &options,
                                 void (*assign)(DelayEotEvent &, const QString &)) {
        return new DelayChoiceField(label, value, options, [update, assign](QString picked) {
            if (update) {
                update([assign, picked](DelayEotEvent &e) { assign(e, picked); });
            }
        });
    };
    QVBoxLayout *rows = nullptr;
    QWidget *column = essentials_panel::column(&rows, DelayResponsiveFields::gap);
    rows->addWidget(new DelayResponsiveFields(
        {choice(QStringLiteral("Contract framework *"), event.contractType, eotContractFrameworks(),
                [](DelayEotEvent &e, const QString &v) { e.contractType = v; }),
         choice(QStringLiteral("Submission type *"), event.submissionType, eotSubmissionTypes(),
                [](DelayEotEvent &e, const QString &v) { e.submissionType = v; }),
         choice(QStringLiteral("Submission status"), event.status, delayEotSubmissionStatuses(),
                [](DelayEotEvent &e, const QString &v) { e.status = v; })},
        250));
    rows->addWidget(new DelayResponsiveFields(
        {textField(
             QStringLiteral("-letter-reference"), QStringLiteral("Submission reference *"), event.reference,
             [](DelayEotEvent &e, const QString &v) { e.reference = v; }, std::nullopt,
             QStringLiteral("e.g. EOT-001 or CE-004"), 1),
         textField(
             QStringLiteral("-letter-title"), QStringLiteral("Submission subject *"), event.title,
             [](DelayEotEvent &e, const QString &v) { e.title = v; },
             QStringLiteral("Short subject for the PDF heading, e.g. Client instruction delayed ceiling works."),
             QStringLiteral("Client instruction delayed ceiling works"), 1)},
        300));
    rows->addWidget(new DelayResponsiveFields(
        {textField(
             QStringLiteral("-letter-recipient"), QStringLiteral("Submitted / sent to *"), event.letterRecipient,
             [](DelayEotEvent &e, const QString &v) { e.letterRecipient = v; },
             QStringLiteral("This can be the client, CA, employer agent or other named recipient."),
             QStringLiteral("Client-side Contract Administrator"), 1),
         textField(
             QStringLiteral("-letter-signatory"), QStringLiteral("Submitted by"), event.signatoryName,
             [](DelayEotEvent &e, const QString &v) { e.signatoryName = v; }, std::nullopt,
             QStringLiteral("Name of the person issuing the letter"), 1),
         textField(
             QStringLiteral("-letter-signatory-role"), QStringLiteral("Submitter role"), event.signatoryRole,
             [](DelayEotEvent &e, const QString &v) { e.signatoryRole = v; }, std::nullopt,
             QStringLiteral("Quantity Surveyor"), 1)},
        260));
    // The submission date is placed once, so a local slot will do. The response date gets a member
    // slot because refreshDates has to find it again later.
    auto *noticeSlot = essentials_panel::slot();
    placeDate(noticeSlot, dateField(
                              QStringLiteral("Submission date *"), event.noticeDate,
                              [](DelayEotEvent &e, const QDate &d) { e.noticeDate = d; }, false));
    m_responseDueSlot = essentials_panel::slot();
    rows->addWidget(new DelayResponsiveFields({noticeSlot, m_responseDueSlot}, 280));
    // The slot must be set before this call, or the response date would not be placed at all.
    // Nothing else is filled yet, as the assessment body is still null.
    refreshDates();
    return column;
}

// The unit chosen here applies to more than this row: when the changed event comes back, setEvent
// sees the new timeUnit and refreshDates rewrites the assessed and agreed labels.
QWidget *EotLetterEssentialsPanel::claimedRow() {
    const DelayEotEvent &event = m_input.event;
    const auto update = m_input.update;
    auto *unit =
        new DelayChoiceField(QStringLiteral("Time unit"), event.timeUnit, eotTimeUnits(), [update](QString picked) {
            if (update) {
                update([picked](DelayEotEvent &e) { e.timeUnit = picked; });
            }
        });
    return new DelayResponsiveFields(
        {dayField(
             QStringLiteral("-letter-days-claimed"), QStringLiteral("Time claimed"), event.daysClaimed,
             [](DelayEotEvent &e, qint64 v) { e.daysClaimed = v; }, QStringLiteral("Enter number claimed")),
         unit,
         amountField(
             QStringLiteral("-letter-cost-impact"), QStringLiteral("Amount claimed (£)"), event.potentialCost,
             [](DelayEotEvent &e, double v) { e.potentialCost = v; }, QStringLiteral("Enter cost claimed"))},
        250);
}

// Builds the lasting frame of a collapsible section: toggle, explanation and an empty host. The
// fields are not made here; setSectionOpen puts them into the host and removes them again.
QWidget *EotLetterEssentialsPanel::section(Section which, const QString &title, const QString &explanation) {
    QVBoxLayout *layout = nullptr;
    QWidget *column = essentials_panel::column(&layout, space::items);
    column->setObjectName(which == Section::assessment ? QStringLiteral("eotAssessmentSection")
                                                       : QStringLiteral("eotSupportingSection"));
    auto *toggle = new PellorinButton(PellorinButton::Kind::text, title, QStringLiteral("expand_more"));
    toggle->setObjectName(QStringLiteral("eotSectionToggle"));
    toggle->setCheckable(true);
    toggle->setChecked(false);
    layout->addWidget(toggle);
    layout->addWidget(roleLabel(explanation, QStringLiteral("muted")));
    // Adding the host to `layout` makes the column its parent. setSectionOpen relies on this: it
    // goes from the host to its parent to find the toggle.
    QWidget *host = essentials_panel::slot();
    layout->addWidget(host);
    (which == Section::assessment ? m_assessmentHost : m_supportingHost) = host;
    connect(toggle, &QPushButton::toggled, this, [this, which](bool open) { setSectionOpen(which, open); });
    return new PortalPanel(column, insets::card, true);
}

// Whether a section is open is read from the body pointer, not from the toggle, so there is no
// separate flag to keep in step.
bool EotLetterEssentialsPanel::isSectionOpen(Section which) const {
    return which == Section::assessment ? bool(m_assessmentBody) : bool(m_supportingBody);
}

// Reached both from the toggle's signal and from direct calls, so it brings button, body and dates
// into line whichever way it was started. `body` is a reference to the member pointer, and
// assigning to it changes what isSectionOpen reports.
void EotLetterEssentialsPanel::setSectionOpen(Section which, bool open) {
    QPointer<QWidget> &body = which == Section::assessment ? m_assessmentBody : m_supportingBody;
    QWidget *host = which == Section::assessment ? m_assessmentHost : m_supportingHost;
    // Opening an open section leaves its fields, and whatever is typed in them, as they are. The
    // host test covers a call made before section() has built the frame.
    if (open == bool(body) || !host) {
        return;
    }
    for (QPushButton *toggle : host->parentWidget()->findChildren<QPushButton *>(QStringLiteral("eotSectionToggle"))) {
        // Without the blocker, setChecked would emit `toggled` and run this method again before
        // `body` changes. On opening, the inner call would make one body and the outer call a
        // second; on closing, the inner call would clear `body` and the outer one would then use a
        // null pointer.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(open);
    }
    if (!open) {
        // A collapsed section keeps nothing: its fields are made again from the event.
        body->hide();
        body->deleteLater();
        // deleteLater leaves the widget alive until control returns to the event loop, so the
        // guarded pointer would not clear itself yet. Clearing it now makes the section count as
        // closed at once and lets it be reopened straight away.
        body = nullptr;
        return;
    }
    // Must be assigned before refreshDates runs, because that method skips the assessment part
    // while its body pointer is null.
    body = which == Section::assessment ? assessmentFields() : supportingFields();
    host->layout()->addWidget(body);
    body->show();
    // Fills the three handover slots that assessmentFields leaves empty. For the supporting
    // section it merely renews the dates already shown.
    refreshDates();
}

// Makes new fields from the current event and points the label and slot members at them. If an
// earlier body is still waiting for deletion, its end does not clear these members, since they
// already refer to the new widgets.
QWidget *EotLetterEssentialsPanel::assessmentFields() {
    const DelayEotEvent &event = m_input.event;
    QVBoxLayout *rows = nullptr;
    QWidget *column = essentials_panel::column(&rows, DelayResponsiveFields::gap);
    auto *eventSlot = essentials_panel::slot();
    placeDate(eventSlot, dateField(
                             QStringLiteral("Event / delay date"), event.eventDate,
                             [](DelayEotEvent &e, const QDate &d) { e.eventDate = d; }, false));
    QWidget *assessed = dayField(
        QStringLiteral("-time-assessed"), essentials_panel::assessedLabel(event), event.daysAssessed,
        [](DelayEotEvent &e, qint64 v) { e.daysAssessed = v; }, QStringLiteral("Enter assessed time"));
    QWidget *agreed = dayField(
        QStringLiteral("-time-agreed"), essentials_panel::agreedLabel(event), event.daysAgreed,
        [](DelayEotEvent &e, qint64 v) { e.daysAgreed = v; }, QStringLiteral("Enter agreed time"));
    // Kept so that a change of time unit can rename these two fields in place. Making them again
    // would throw away the user's cursor and half-typed number.
    m_assessedLabel = essentials_panel::fieldLabel(assessed);
    m_agreedLabel = essentials_panel::fieldLabel(agreed);
    rows->addWidget(new DelayResponsiveFields(
        {eventSlot, assessed, agreed,
         amountField(
             QStringLiteral("-amount-assessed"), QStringLiteral("Amount assessed (£)"), event.assessedCost,
             [](DelayEotEvent &e, double v) { e.assessedCost = v; }, QStringLiteral("Enter assessed amount")),
         amountField(
             QStringLiteral("-amount-agreed"), QStringLiteral("Amount agreed (£)"), event.agreedCost,
             [](DelayEotEvent &e, double v) { e.agreedCost = v; }, QStringLiteral("Enter agreed amount"))},
        230));
    // Left empty here, because which dates to show is decided in refreshDates. That keeps the
    // choice in one place for both opening and later changes.
    m_contractSlot = essentials_panel::slot();
    m_forecastSlot = essentials_panel::slot();
    m_revisedSlot = essentials_panel::slot();
    rows->addWidget(new DelayResponsiveFields({m_contractSlot, m_forecastSlot, m_revisedSlot}, 260));
    return column;
}

// Makes the long text fields from the event as it stands at opening. No member points at them, so
// refreshDates does not reach them and they live until the section closes.
QWidget *EotLetterEssentialsPanel::supportingFields() {
    const DelayEotEvent &event = m_input.event;
    QVBoxLayout *rows = nullptr;
    QWidget *column = essentials_panel::column(&rows, DelayResponsiveFields::gap);
    rows->addWidget(textField(
        QStringLiteral("-letter-clause"), QStringLiteral("Contract clause / entitlement reference"),
        event.contractClauseReference, [](DelayEotEvent &e, const QString &v) { e.contractClauseReference = v; },
        std::nullopt, QStringLiteral("Optional: record the clause or bespoke amendment relied upon."), 2));
    rows->addWidget(textField(
        QStringLiteral("-letter-cause"), QStringLiteral("Linked event / background"), event.cause,
        [](DelayEotEvent &e, const QString &v) { e.cause = v; },
        QStringLiteral("This is the factual background; Pellorin does not determine entitlement."),
        QStringLiteral("Summarise the event and identify any linked potential-event or early-warning record."), 3));
    rows->addWidget(textField(
        QStringLiteral("-letter-activity"), QStringLiteral("Affected programme activity"), event.affectedActivity,
        [](DelayEotEvent &e, const QString &v) { e.affectedActivity = v; }, std::nullopt,
        QStringLiteral("Programme activity or trade affected."), 2));
    // The start text comes from a domain function that is given the whole event, while typed text
    // is stored in programmeImpact alone. The evidence, response and commercial fields below
    // follow the same pattern, so do not assume that the text shown equals the stored field.
    rows->addWidget(textField(
        QStringLiteral("-letter-impact"), QStringLiteral("Time / programme effect claimed"),
        eotProgrammeImpactText(event), [](DelayEotEvent &e, const QString &v) { e.programmeImpact = v; }, std::nullopt,
        QStringLiteral("What is the assessed delay, which activity/handover date is affected, "
                       "and how has the programme moved?"),
        3));
    rows->addWidget(textField(
        QStringLiteral("-letter-claim-update"), QStringLiteral("Current submission position"), event.claimUpdate,
        [](DelayEotEvent &e, const QString &v) { e.claimUpdate = v; }, std::nullopt,
        QStringLiteral("Record acknowledgements, requests for information, assessments, "
                       "decisions or superseding submissions."),
        4));
    rows->addWidget(textField(
        QStringLiteral("-letter-evidence"), QStringLiteral("Evidence relied upon"), eotSupportingEvidenceText(event),
        [](DelayEotEvent &e, const QString &v) { e.evidenceSummary = v; }, std::nullopt,
        QStringLiteral("Briefly list the records relied upon: EWN, photos, emails, instructions, "
                       "specialist records, certificates, programme records."),
        3));
    rows->addWidget(textField(
        QStringLiteral("-letter-action"), QStringLiteral("Response / decision requested"),
        eotMitigationActionText(event), [](DelayEotEvent &e, const QString &v) { e.actionRequired = v; }, std::nullopt,
        QStringLiteral("What do you need the recipient to confirm, assess, instruct or respond "
                       "to?"),
        2));
    rows->addWidget(textField(
        QStringLiteral("-letter-commercial"), QStringLiteral("Financial / commercial impact"),
        eotCommercialPositionText(event), [](DelayEotEvent &e, const QString &v) { e.commercialNote = v; },
        std::nullopt,
        QStringLiteral("Is there a cost, loss and expense, prolongation or reservation position "
                       "to state?"),
        2));
    return column;
}

// Creates the card and the widgets that change, but leaves the button state and the rows to
// refreshCorrespondence.
QWidget *EotLetterEssentialsPanel::correspondenceBox() {
    QVBoxLayout *layout = nullptr;
    QWidget *column = essentials_panel::column(&layout, space::items);
    column->setObjectName(QStringLiteral("eotIssuedCorrespondence"));
    auto *heading = new QWidget;
    auto *headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(insets::flush);
    headingRow->setSpacing(space::items);
    QVBoxLayout *texts = nullptr;
    QWidget *textColumn = essentials_panel::column(&texts, space::tight);
    texts->addWidget(roleLabel(QStringLiteral("Issued correspondence"), QStringLiteral("title")));
    texts->addWidget(roleLabel(QStringLiteral("Upload the PDF actually sent or received. Pellorin does not alter its "
                                              "wording."),
                               QStringLiteral("muted")));
    headingRow->addWidget(textColumn, 1);
    m_uploadSpinner = new PellorinSpinner(18, 2);
    headingRow->addWidget(m_uploadSpinner, 0, Qt::AlignVCenter);
    m_upload = outlinedButton(QStringLiteral("Upload PDF"), QStringLiteral("upload_file"));
    m_upload->setObjectName(QStringLiteral("eotUploadPdf"));
    const auto upload = m_input.upload;
    // A click just asks the owner to upload. The button is not disabled here; that happens when
    // the owner calls setEvent with `uploading` set.
    connect(m_upload, &QPushButton::clicked, this, [upload] {
        if (upload) {
            upload();
        }
    });
    headingRow->addWidget(m_upload, 0, Qt::AlignVCenter);
    layout->addWidget(heading);
    auto *list = new QWidget;
    m_attachments = new QVBoxLayout(list);
    m_attachments->setContentsMargins(insets::flush);
    m_attachments->setSpacing(space::related);
    layout->addWidget(list);
    m_uploadingNote = nullptr;
    return new PortalPanel(column, insets::card, true);
}

// Sets the upload controls and makes the whole file list again from m_input. With `uploading` true
// the button reads "Uploading...", is disabled and has the spinner beside it; with false the three
// are reversed.
void EotLetterEssentialsPanel::refreshCorrespondence() {
    m_upload->setText(m_input.uploading ? QStringLiteral("Uploading...") : QStringLiteral("Upload PDF"));
    m_upload->setEnabled(!m_input.uploading);
    m_uploadSpinner->setVisible(m_input.uploading);
    // Takes from the front until takeAt returns null, which is how an empty layout ends the loop.
    while (QLayoutItem *item = m_attachments->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A row's remove button may be running the click that led here.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt passes the layout item to the caller, and deleting the item does not delete its
        // widget, so the two are disposed of separately.
        delete item;
    }
    const auto remove = m_input.remove;
    for (const ProjectEventAttachment &attachment : m_input.event.attachments) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("eotUploadedPdf"));
        row->setAccessibleName(attachment.fileName);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(insets::flush);
        line->setSpacing(space::items);
        line->addWidget(new IconTile(QStringLiteral("picture_as_pdf"), QStringLiteral("danger"), 32), 0,
                        Qt::AlignVCenter);
        QVBoxLayout *texts = nullptr;
        QWidget *textColumn = essentials_panel::column(&texts, space::hairline);
        texts->addWidget(roleLabel(attachment.fileName, QStringLiteral("title")));
        // The time is turned into the reader's own time zone before it is formatted: an upload at
        // 14:05 UTC reads 15:05 on a machine one hour ahead.
        texts->addWidget(roleLabel(QStringLiteral("Uploaded ") + attachment.uploadedAt.toUtc().toLocalTime().toString(
                                                                     QStringLiteral("dd MMM yyyy HH:mm")),
                                   QStringLiteral("caption"), false));
        line->addWidget(textColumn, 1);
        QToolButton *removeButton =
            delayLightSymbolButton(QStringLiteral("delete"), QStringLiteral("Remove uploaded PDF"));
        removeButton->setObjectName(QStringLiteral("eotRemoveUploadedPdf"));
        // The attachment is captured by value, so the handler still names the right file after
        // setEvent has replaced the list that the loop runs over.
        connect(removeButton, &QToolButton::clicked, this, [remove, attachment] {
            if (remove) {
                remove(attachment);
            }
        });
        line->addWidget(removeButton, 0, Qt::AlignVCenter);
        m_attachments->addWidget(row);
        // Rows added to a panel already on screen are shown explicitly. On the first call, from
        // the constructor, the panel is hidden and the rows appear along with it.
        if (isVisible()) {
            row->show();
        }
    }
}

// Renews the date fields that can change as a result of other edits, and the labels that carry the
// time unit. It reads m_input, so setEvent must store the new event first.
void EotLetterEssentialsPanel::refreshDates() {
    const DelayEotEvent &event = m_input.event;
    if (m_responseDueSlot) {
        // The overdue state is worked out here for the new field. `today` is called without a
        // test, unlike the other callbacks, so Input must hold a callable function for it.
        placeDate(m_responseDueSlot, dateField(
                                         QStringLiteral("Response due"), event.responseDueDate,
                                         [](DelayEotEvent &e, const QDate &d) { e.responseDueDate = d; },
                                         event.isResponseOverdue(m_input.today())));
    }
    // The body pointer decides, not the slots: after a close the old slots can live on until the
    // event loop deletes them, and filling those would be wasted work.
    if (!m_assessmentBody) {
        return;
    }
    if (m_assessedLabel) {
        m_assessedLabel->setText(essentials_panel::assessedLabel(event));
    }
    if (m_agreedLabel) {
        m_agreedLabel->setText(essentials_panel::agreedLabel(event));
    }
    // Picks the three dates from the event and the two project dates. The project dates are set at
    // construction and setEvent does not change them.
    const EotShownHandoverDates shown =
        eotShownHandoverDates(event, m_input.projectProposedHandover, m_input.projectForecastHandover);
    // The date shown comes from `shown`, while a pick is written to the event's own
    // baselineHandoverDate. The forecast and revised fields below separate reading and writing in
    // the same way.
    placeDate(m_contractSlot, dateField(
                                  QStringLiteral("Contract handover"), shown.contract,
                                  [](DelayEotEvent &e, const QDate &d) { e.baselineHandoverDate = d; }, false));
    placeDate(m_forecastSlot, dateField(
                                  QStringLiteral("Current forecast handover"), shown.forecast,
                                  [](DelayEotEvent &e, const QDate &d) { e.programmeHandoverDate = d; }, false));
    placeDate(m_revisedSlot, dateField(
                                 QStringLiteral("Revised handover requested"), shown.revised,
                                 [](DelayEotEvent &e, const QDate &d) { e.revisedHandoverDate = d; }, false));
}

// The return path of every edit, often called while the handler of the edited field is still
// running; this is why replaced widgets are hidden and deleted later. Text, number and choice
// fields are left alone, so one panel serves one event, and another event needs a new panel.
void EotLetterEssentialsPanel::setEvent(const DelayEotEvent &event, bool uploading) {
    // The comparison must be made before m_input.event is overwritten, or nothing would ever
    // differ. Texts, costs and the assessed time are not in the list, so editing them rebuilds no
    // date field. A new value that refreshDates depends on has to be added here.
    const bool datesChanged =
        event.noticeDate != m_input.event.noticeDate || event.responseDueDate != m_input.event.responseDueDate ||
        event.status != m_input.event.status || event.timeUnit != m_input.event.timeUnit ||
        event.daysClaimed != m_input.event.daysClaimed || event.daysAgreed != m_input.event.daysAgreed ||
        event.eventDate != m_input.event.eventDate ||
        event.baselineHandoverDate != m_input.event.baselineHandoverDate ||
        event.programmeHandoverDate != m_input.event.programmeHandoverDate ||
        event.revisedHandoverDate != m_input.event.revisedHandoverDate;
    // The upload flag counts as well as the list: when an upload starts, the files are still the
    // same but the button and spinner must change.
    const bool filesChanged = event.attachments != m_input.event.attachments || uploading != m_input.uploading;
    m_input.event = event;
    m_input.uploading = uploading;
    if (datesChanged) {
        refreshDates();
    }
    if (filesChanged) {
        refreshCorrespondence();
    }
}

} // namespace pellorin::project_events
