/*
 * The code is the form for a site note and the two dialogs around it. The picks, the due date and
 * the photos are kept in a draft, while typed text stays in the editors until draft() joins the
 * two. Most changes end in refresh(), which derives from that state what is shown and rebuilds the
 * small controls that depend on it. save() checks the draft, collects what a variation needs,
 * writes the note and emits saved(), on which the sheet closes. The coroutines can outlast the
 * form, so they test a QPointer to it after a wait before they touch it again.
 */
#include "features/site/presentation/site_note_capture.h"
#include "async/detach.h"
#include "backend/errors.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/variation_resources_panel.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include <QCoreApplication>

#include "core/platform/dialog_result.h"
#include "core/widgets/clear_layout.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "shared/input/site_photo_picker.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include "core/theme/metrics.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

Q_LOGGING_CATEGORY(lcSiteCapture, "pellorin.site.capture")

QList<QVariant> variantsOf(const QStringList &texts) {
    QList<QVariant> values;
    for (const QString &text : texts) {
        values.append(text);
    }
    return values;
}

// A labelledField field: the white label above the control.
QWidget *labelledField(const QString &label, QWidget *field) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    column->addWidget(fieldLabel(label));
    column->addWidget(field);
    return box;
}

// The cast is unchecked, so the holder must be one made by holder(), which gives it a QVBoxLayout.
// A null replacement empties the holder and hides it, so that the column leaves no gap for it.
void replaceIn(QWidget *holder, QWidget *replacement) {
    auto *column = static_cast<QVBoxLayout *>(holder->layout());
    clearLayout(column);
    if (replacement) {
        column->addWidget(replacement);
    }
    holder->setVisible(replacement != nullptr);
}

QWidget *holder() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    return box;
}

QString evidenceHint(const QString &category) {
    if (category == QLatin1String("Variation")) {
        return QStringLiteral("Instruction / drawing / email reference");
    }
    if (category == QLatin1String("RFI")) {
        return QStringLiteral("Spec / drawing / email reference");
    }
    if (category == QLatin1String("H&S")) {
        return QStringLiteral("Accident book, permit or evidence reference");
    }
    return QStringLiteral("Evidence notes / email references");
}

// A TextField's editor may be a one-line or a multi-line widget, and the two share no placeholder
// setter, so each type is tried. An editor of another type is left as it is.
void setHint(TextField *field, const QString &hint) {
    if (auto *line = qobject_cast<QLineEdit *>(field->editor())) {
        line->setPlaceholderText(hint);
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(field->editor())) {
        text->setPlaceholderText(hint);
    }
}

} // namespace

// Builds every field once, whatever the category; refresh() then shows the ones that apply. Fields
// that are hidden keep their text, so going back to an earlier category brings it back.
MobileCaptureSheet::MobileCaptureSheet(std::shared_ptr<SiteNotesPort> port, Project project,
                                       QList<ProjectActionItem> records, QString siteReportId, QWidget *parent)
    : QWidget(parent), m_port(std::move(port)), m_project(std::move(project)), m_records(std::move(records)),
      m_siteReportId(std::move(siteReportId)) {
    setObjectName(QStringLiteral("mobileCaptureSheet"));
    m_draft.category = QStringLiteral("Site note");
    m_draft.dueDate = site::initialDateForCategory(m_draft.category, QDateTime::currentDateTime());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);

    m_categoryBox = new Dropdown(
        QVariant(m_draft.category), variantsOf(site::siteNoteCategories()),
        [this](QVariant value) { applySelectedCategory(value.toString()); },
        [](const QVariant &value) { return site::siteCategoryStyle(value.toString()).label; });
    m_categoryBox->setObjectName(QStringLiteral("siteNoteCategory"));
    column->addWidget(m_categoryBox);

    m_routeNote = sizedLabel(QString(), 13, QFont::DemiBold, QStringLiteral("secondary"));
    m_routeNote->setObjectName(QStringLiteral("siteNoteRouteNote"));
    column->addWidget(m_routeNote);

    m_title = new TextField(QString(), 1, 1);
    m_title->setObjectName(QStringLiteral("siteNoteTitle"));
    column->addWidget(m_title);

    m_eventFields = new QWidget;
    auto *eventColumn = new QVBoxLayout(m_eventFields);
    eventColumn->setContentsMargins(insets::flush);
    eventColumn->setSpacing(space::related);
    // The contract type starts with no choice and shows the prompt, while the two boxes below
    // start from the draft's defaults.
    m_contractBox = new Dropdown(
        std::nullopt, variantsOf(site::siteContractTypes()),
        [this](QVariant value) { setContractType(value.toString()); }, {}, QStringLiteral("Choose contract type"));
    m_contractBox->setObjectName(QStringLiteral("siteNoteContractType"));
    eventColumn->addWidget(labelledField(QStringLiteral("Contract type"), m_contractBox));
    m_notificationBox = new Dropdown(QVariant(m_draft.notificationType), variantsOf(site::siteNotificationTypes()),
                                     [this](QVariant value) { m_draft.notificationType = value.toString(); });
    m_notificationBox->setObjectName(QStringLiteral("siteNoteNotificationType"));
    eventColumn->addWidget(labelledField(QStringLiteral("Notification type"), m_notificationBox));
    m_communicationBox =
        new Dropdown(QVariant(m_draft.communicationStatus), variantsOf(site::siteCommunicationStatuses()),
                     [this](QVariant value) { m_draft.communicationStatus = value.toString(); });
    m_communicationBox->setObjectName(QStringLiteral("siteNoteCommunicationStatus"));
    eventColumn->addWidget(labelledField(QStringLiteral("Client communication status"), m_communicationBox));
    eventColumn->addWidget(sizedLabel(QStringLiteral("“Logged only” means the event is recorded internally and the "
                                                     "client has not yet been notified."),
                                      12, QFont::Normal, QStringLiteral("secondary")));
    column->addWidget(m_eventFields);

    m_score = new TextField(QStringLiteral("H&S score (%)"), 1, 1, Qt::ImhFormattedNumbersOnly);
    m_score->setObjectName(QStringLiteral("siteNoteScore"));
    column->addWidget(m_score);

    m_details = new TextField(QString(), 3, 6, std::nullopt, true);
    m_details->setObjectName(QStringLiteral("siteNoteDetails"));
    column->addWidget(m_details);

    // The lines live in the sheet; the panel edits them in place.
    m_resources = new MobileVariationResourcesEditor(&m_resourceLists, nullptr);
    column->addWidget(m_resources);

    auto *ownerRow = new QWidget;
    auto *ownerLayout = new QHBoxLayout(ownerRow);
    ownerLayout->setContentsMargins(insets::flush);
    ownerLayout->setSpacing(space::related);
    m_priorityBox = new Dropdown(QVariant(m_draft.priority),
                                 variantsOf({QStringLiteral("Green"), QStringLiteral("Amber"), QStringLiteral("Red")}),
                                 [this](QVariant value) { m_draft.priority = value.toString(); });
    m_priorityBox->setObjectName(QStringLiteral("siteNotePriority"));
    m_owner = new TextField(QString(), 1, 1);
    m_owner->setObjectName(QStringLiteral("siteNoteOwner"));
    ownerLayout->addWidget(m_priorityBox, 1);
    ownerLayout->addWidget(m_owner, 1);
    column->addWidget(ownerRow);

    // The due date, the toggle, the photos and the message are made anew by refresh(). Each has a
    // holder in the column, so the new control lands in the same place.
    m_dueHolder = holder();
    column->addWidget(m_dueHolder);
    m_toggleHolder = holder();
    column->addWidget(m_toggleHolder);

    m_optional = new QWidget;
    auto *optionalColumn = new QVBoxLayout(m_optional);
    optionalColumn->setContentsMargins(insets::flush);
    optionalColumn->setSpacing(space::related);
    m_impactRow = new QWidget;
    auto *impactLayout = new QHBoxLayout(m_impactRow);
    impactLayout->setContentsMargins(insets::flush);
    impactLayout->setSpacing(space::related);
    m_delayDays = new TextField(QStringLiteral("Delay days"), 1, 1, Qt::ImhDigitsOnly);
    m_delayDays->setObjectName(QStringLiteral("siteNoteDelayDays"));
    m_costImpact = new TextField(QStringLiteral("Cost impact"), 1, 1, Qt::ImhFormattedNumbersOnly);
    m_costImpact->setObjectName(QStringLiteral("siteNoteCostImpact"));
    impactLayout->addWidget(m_delayDays, 1);
    impactLayout->addWidget(m_costImpact, 1);
    optionalColumn->addWidget(m_impactRow);
    m_evidence = new TextField(QString(), 2, 4, std::nullopt, true);
    m_evidence->setObjectName(QStringLiteral("siteNoteEvidence"));
    optionalColumn->addWidget(m_evidence);
    m_photoHolder = holder();
    optionalColumn->addWidget(m_photoHolder);
    column->addWidget(m_optional);

    m_messageHolder = holder();
    column->addWidget(m_messageHolder);

    // The task is detached with the application, not the sheet, as its context; save() looks
    // itself whether the sheet is still there.
    m_saveButton = siteActionButton(QStringLiteral("Save site note"), QStringLiteral("save"),
                                    [this] { async::detach(save(), QCoreApplication::instance(), lcSite); });
    m_saveButton->setObjectName(QStringLiteral("siteNoteSave"));
    // Owned here until the sheet frame pins it as its footer, in reach however
    // long the form grows.
    m_saveButton->setParent(this);
    // Without a layout the button would lie over the form's top corner.
    // showSiteMeetingNotesSheet() shows it again once the shell has it as its footer.
    m_saveButton->hide();

    // These three texts decide in refresh() whether the optional part is shown as filled, so each
    // edit must run it. The editors themselves are not rebuilt there, so typing keeps its cursor.
    // The other texts matter only when draft() reads them.
    for (TextField *field : {m_delayDays, m_costImpact, m_evidence}) {
        if (auto *line = qobject_cast<QLineEdit *>(field->editor())) {
            connect(line, &QLineEdit::textChanged, this, [this] { refresh(); });
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(field->editor())) {
            connect(text, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
        }
    }
    // Has to come last, since refresh() uses the widgets and holders made above without testing
    // them for null.
    refresh();
}

// Starts from a copy of the stored picks, date and photos and fills in the seven texts from their
// editors. m_draft itself does not follow the typing, so code that needs the full note must call
// this. Text in a field hidden for the current category is included too.
site::SiteNoteDraft MobileCaptureSheet::draft() const {
    site::SiteNoteDraft draft = m_draft;
    draft.title = m_title->text();
    draft.details = m_details->text();
    draft.owner = m_owner->text();
    draft.healthSafetyScore = m_score->text();
    draft.evidenceNote = m_evidence->text();
    draft.delayDays = m_delayDays->text();
    draft.costImpact = m_costImpact->text();
    return draft;
}

void MobileCaptureSheet::applySelectedCategory(const QString &category) {
    // Choosing the same category again keeps a due date the user has picked; only a real change
    // brings the new category's initial date.
    if (category != m_draft.category) {
        m_draft.dueDate = site::initialDateForCategory(category, QDateTime::currentDateTime());
    }
    // Stored before the box is moved below: if the box reports that move back to this method, the
    // second call finds the same category and index and goes no further than a refresh.
    m_draft.category = category;
    // This closes the optional part but hides no data: refresh() keeps it in view while it holds
    // photos, evidence or impact text.
    m_optionalOpen = false;
    const int index = int(site::siteNoteCategories().indexOf(category));
    // indexOf() gives -1 for a category that is not in the list; the draft then takes it and the
    // box stays where it was.
    if (index >= 0 && m_categoryBox->box()->currentIndex() != index) {
        m_categoryBox->box()->setCurrentIndex(index);
    }
    refresh();
}

void MobileCaptureSheet::setDueDate(const QDateTime &date) {
    m_draft.dueDate = date;
    refresh();
}

void MobileCaptureSheet::setContractType(const QString &type) { m_draft.contractType = type; }

// Derives the whole form from the draft, the texts and the flags, so a method that changes one of
// them only has to call this afterwards. It can run as often as needed, since what it builds
// replaces what the last call built.
void MobileCaptureSheet::refresh() {
    const QString &category = m_draft.category;
    const site::SiteCategoryStyle style = site::siteCategoryStyle(category);
    const bool event = site::isPotentialEventCategory(category);
    const bool variation = category == QLatin1String("Variation");
    const bool healthSafety = category == QLatin1String("H&S");

    // Variation is tested first, so its own text wins even if the category counts as an event as
    // well. For other categories the label is empty and hidden.
    m_routeNote->setText(variation ? QStringLiteral("This record will be saved to Variation "
                                                    "Review, not duplicated in "
                                                    "Site Notes.")
                         : event   ? QStringLiteral("This record will be saved to the shared "
                                                      "Project Event Register, not "
                                                      "duplicated in Site Notes.")
                                   : QString());
    m_routeNote->setVisible(variation || event);
    setHint(m_title, style.titleHint);
    setHint(m_details, style.detailHint);
    setHint(m_owner, healthSafety ? QStringLiteral("Assessor / incident reporter") : style.ownerHint);
    setHint(m_evidence, evidenceHint(category));
    m_eventFields->setVisible(event);
    m_score->setVisible(healthSafety);
    m_resources->setVisible(variation);
    m_owner->setVisible(category != QLatin1String("Site note"));
    m_impactRow->setVisible(event);

    if (site::categoryNeedsDueDate(category)) {
        // Picking a date leads through setDueDate() back to refresh(), which replaces this very
        // control. The callback holds the sheet by QPointer, so a pick that arrives after the
        // sheet has gone does nothing.
        QPointer<MobileCaptureSheet> self(this);
        auto *select = new DateSelect(style.dueDateLabel, m_draft.dueDate.date(), [self](QDate date) {
            if (self) {
                // The control gives only a day, so the draft's time is carried over: a note due on
                // the 3rd at 17:00 and moved to the 5th is still due at 17:00.
                self->setDueDate(QDateTime(date, self->m_draft.dueDate.time()));
            }
        });
        select->setObjectName(QStringLiteral("siteNoteDueDate"));
        replaceIn(m_dueHolder, select);
    } else {
        replaceIn(m_dueHolder, nullptr);
    }

    // Spaces alone do not count as filled in.
    const bool evidence = !m_evidence->text().trimmed().isEmpty();
    const bool impact = !m_delayDays->text().trimmed().isEmpty() || !m_costImpact->text().trimmed().isEmpty();
    auto *toggle =
        new MobileOptionalDetailsToggle(m_optionalOpen, int(m_draft.photos.size()), evidence, impact, [this] {
            m_optionalOpen = !m_optionalOpen;
            refresh();
        });
    replaceIn(m_toggleHolder, toggle);
    // The toggle can close this part only while it is empty. With "2" in delay days, impact is
    // true and the part stays shown although m_optionalOpen is false, so entered details are not
    // overlooked.
    m_optional->setVisible(m_optionalOpen || !m_draft.photos.isEmpty() || evidence || impact);
    auto *picker = sitePhotoPicker(
        m_draft.photos, [this] { async::detach(pickPhotos(), QCoreApplication::instance(), lcSite); },
        [this](QString photo) {
            // Removes one entry even when the same picture was added twice, so the other copy
            // stays.
            m_draft.photos.removeOne(photo);
            refresh();
        },
        QStringLiteral("Add"));
    replaceIn(m_photoHolder, picker);

    // The message stays until save() clears it or another one replaces it, since each refresh
    // makes the label again from m_message.
    replaceIn(m_messageHolder, m_message.isEmpty() ? nullptr : new InlineErrorMessage(m_message));
    m_saveButton->setText(m_saving ? QStringLiteral("Saving...") : QStringLiteral("Save site note"));
    m_saveButton->setEnabled(!m_saving);
}

void MobileCaptureSheet::setMessage(const QString &message) {
    m_message = message;
    refresh();
}

QCoro::Task<> MobileCaptureSheet::pickPhotos() {
    QPointer<MobileCaptureSheet> self(this);
    const QStringList picked = co_await pickSitePhotoDataUrls(this);
    // The sheet may have been closed while the picker was open, so self is tested before any
    // member is used. An empty result changes nothing.
    if (!self || picked.isEmpty()) {
        co_return;
    }
    // New pictures are added after those already chosen.
    self->m_draft.photos.append(picked);
    self->refresh();
}

// Runs in three stages: the draft is checked, a variation gets its resources and statement, then
// the note is written. A return before the last stage has written nothing and leaves the form as
// filled in.
QCoro::Task<> MobileCaptureSheet::save() {
    QPointer<MobileCaptureSheet> self(this);
    if (m_saving) {
        co_return;
    }
    // Taken once, so typing during the waits below does not change the note that was checked. The
    // variation's resource lines are not part of it and are read after the connection check.
    const site::SiteNoteDraft current = draft();
    if (const std::optional<site::SiteNoteRefusal> refusal = site::siteNoteRefusal(current)) {
        // The refusal itself says where it belongs: as a lasting message in the form or as a
        // passing one.
        if (refusal->inSheet) {
            setMessage(refusal->message);
        } else {
            showTransientMessage(this, refusal->message);
        }
        co_return;
    }
    // The coroutine keeps its own share of the port, so the port outlives a sheet that is closed
    // during the write.
    const std::shared_ptr<SiteNotesPort> port = m_port;
    // Stays empty for the other categories, and is passed on like that to the record and the
    // write.
    std::optional<SiteVariationExtras> variation;
    if (current.category == QLatin1String("Variation")) {
        auto checking = port->hasNetworkRoute();
        const bool online = co_await std::move(checking);
        if (!self) {
            co_return;
        }
        // A variation is refused here without a connection, before the statements are read.
        if (!online) {
            setMessage(QString::fromUtf8(variationNeedsConnectionMessage));
            co_return;
        }
        variation = SiteVariationExtras{};
        variation->resources = m_resourceLists.itemsToStore();
        variation->resourceNotes = m_resourceLists.notes;
        QList<ProjectFinancialStatement> statements;
        // A failed read does not stop the save. The list stays empty, neither branch below
        // applies, and the variation goes on without a statement id, just as for a project that
        // has none.
        try {
            auto reading = port->financialStatements(m_project);
            statements = co_await std::move(reading);
        } catch (const std::exception &error) {
            qCWarning(lcSiteCapture) << "financial statements not read:" << error.what();
        }
        if (!self) {
            co_return;
        }
        // One statement is taken without asking; with two or more the user has to choose.
        if (statements.size() == 1) {
            variation->statementId = statements.first().id;
        } else if (statements.size() > 1) {
            const std::optional<QString> chosen = co_await chooseMobileFinancialStatement(this, statements);
            // A cancelled choice ends the save without a message, and the user can press the
            // button again.
            if (!self || !chosen) {
                co_return;
            }
            variation->statementId = chosen;
        }
    }

    // Set after the last question, so the returns above have nothing to reset. refresh() then
    // disables the button and changes its text for as long as the write runs.
    m_saving = true;
    m_message.clear();
    refresh();
    const ProjectActionItem note = site::siteNoteRecord(m_project, m_records, m_siteReportId, current, Instant::now(),
                                                        variation ? variation->statementId : std::nullopt);
    // A local copy, because the write can go on after the sheet and its members are gone.
    const Project project = m_project;
    QString failure;
    // Handlers are tried in order, so the specific errors must stand before std::exception. Each
    // one only fills in the failure text, and the code after them handles success and failure in
    // one place.
    try {
        co_await writeSiteNote(port, project, note, variation);
    } catch (const VariationNeedsConnection &error) {
        failure = error.message();
    } catch (const CommercialStatementConflict &error) {
        // The statement changed or was made meanwhile: the note was withdrawn, and
        // saving again reads the latest copy.
        failure = error.message();
    } catch (const backend::PostgrestError &error) {
        // The log gets the error's text even when the user sees only the general message. The code
        // 42501 tested below is PostgreSQL's insufficient_privilege.
        qCWarning(lcSiteCapture) << "Mobile site note save failed:" << error.what();
        // A refusal of the database's variation rules says why; anything else stays
        // general.
        failure =
            error.code() == QLatin1String("42501") ? error.message() : QString::fromUtf8(siteNoteSaveFailedMessage);
    } catch (const std::exception &error) {
        qCWarning(lcSiteCapture) << "Mobile site note save failed:" << error.what();
        failure = QString::fromUtf8(siteNoteSaveFailedMessage);
    }
    // The write has ended by now, well or badly; without a sheet there is just nobody left to
    // tell.
    if (!self) {
        co_return;
    }
    // Reset before setMessage(), whose refresh() would otherwise leave the button disabled and the
    // user unable to try again.
    m_saving = false;
    if (!failure.isEmpty()) {
        setMessage(failure);
        co_return;
    }
    refresh();
    // Comes last because the sheet closes on this signal, and the form inside it may go with it.
    Q_EMIT saved();
}

QCoro::Task<> showSiteMeetingNotesSheet(QWidget *context, std::shared_ptr<SiteNotesPort> port, Project project,
                                        QList<ProjectActionItem> records, QString siteReportId) {
    auto *form = new MobileCaptureSheet(port, project, records, siteReportId);
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("notes"), siteColour(siteRole::success),
                                             QStringLiteral("Site meeting notes"), form, form->saveButton());
    sheet->setObjectName(QStringLiteral("siteMeetingNotesSheet"));
    // Undoes the hide() of the form's constructor, now that the button has its place in the
    // footer.
    form->saveButton()->show();
    // Only a successful save closes the sheet this way; after a failure it stays open with the
    // message and the entries.
    QObject::connect(form, &MobileCaptureSheet::saved, sheet, &QDialog::accept);
    co_await openMobileSheet(sheet);
}

// Asks which statement a variation belongs to. The result is empty unless one of the statement
// buttons was pressed, so cancelling or closing the dialog gives no id.
QCoro::Task<std::optional<QString>> chooseMobileFinancialStatement(QWidget *context,
                                                                   QList<ProjectFinancialStatement> statements) {
    QPointer<DialogFrame> dialog = new DialogFrame(context, QStringLiteral("Choose financial statement"), 430);
    dialog->setObjectName(QStringLiteral("chooseFinancialStatement"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(wrappedLabel(QStringLiteral("This project has more than one client funding pot. "
                                                             "Choose where this pending variation should be sent.")));
    // The dialog deletes itself on closing, so the answer lives in a shared value that the buttons
    // and this coroutine both hold, and can still be read afterwards.
    auto chosen = std::make_shared<std::optional<QString>>();
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    for (const ProjectFinancialStatement &statement : statements) {
        // The fixed UK locale makes the amount look the same on every device: 1250000.5 becomes
        // "GBP 1,250,000.50".
        auto *button = outlinedButton(statement.name + QStringLiteral(" — GBP ") +
                                      locale.toString(statement.authorisedValue, 'f', 2));
        button->setObjectName(QStringLiteral("statement-") + statement.id);
        // The id is copied into the slot, since the loop's reference is gone by the time of a
        // click. It is stored before accept(), which ends the wait below.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, chosen, id = statement.id] {
            *chosen = id;
            dialog->accept();
        });
        dialog->content()->addWidget(button);
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    // Made before open(), so that it is already listening when the dialog finishes.
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    co_return std::optional<QString>(*chosen);
}

} // namespace pellorin::site
