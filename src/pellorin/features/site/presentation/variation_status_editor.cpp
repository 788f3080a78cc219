/*
 * Builds the variation status form, keeps its edits in memory and writes them when asked. The
 * constructor creates the fixed fields once; the decision block, pricer buttons and photo picker
 * are redone by their own rebuild methods as the status, member or photo list changes. The
 * coroutines for saving, removing and pricing end by emitting `finished`, which accepts the sheet.
 * `m_busy` is shared by saving and removing, so the two can't overlap. Each coroutine keeps a
 * `QPointer` to the editor and checks it after waiting, because the sheet may close meanwhile.
 */
#include "features/site/presentation/variation_status_editor.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/theme/metrics.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/variation_pricing_sheet.h"
#include "features/site/presentation/variation_resources_panel.h"
#include "model/commercial/domain/variation_pricing.h"
#include "model/commercial/domain/variation_status_edit.h"
#include "model/records/domain/site_values.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

QColor editorAccent() { return siteColour(siteRole::variationsTile); }

// The layout has to stay a `QVBoxLayout`, since `putInEditorHolder` casts to that type without
// checking.
QWidget *editorHolder() {
    auto *box = new QWidget;
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(insets::flush);
    inner->setSpacing(space::related);
    return box;
}

// Empties a holder and puts `view` in it; none hides it.
void putInEditorHolder(QWidget *holder, QWidget *view) {
    auto *layout = static_cast<QVBoxLayout *>(holder->layout());
    // `takeAt` hands over the layout item but not its widget, so the two are freed separately. The
    // widget goes through `deleteLater` because it may be the one whose callback is running:
    // removing a photo rebuilds the picker from inside the picker's own handler.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    if (view) {
        layout->addWidget(view);
    }
    // An empty holder is hidden so that it takes no room or spacing in the column.
    holder->setVisible(view != nullptr);
}

// Shows the time in the device's zone: 14:05 UTC reads as 15:05 where local time is one hour
// ahead. With no time it gives a sentence saying that saving will record one.
QString decisionTimeText(const std::optional<Instant> &time) {
    if (!time) {
        return QStringLiteral("Decision time recorded automatically when saved");
    }
    return QStringLiteral("Decision time: ") +
           time->toUtc().toLocalTime().toString(QStringLiteral("dd MMM yyyy, HH:mm"));
}

// The message of an `AppError` is shown to the user as it stands. Any other exception gives the
// caller's general sentence, and its details go only to the log.
QString editorFailureText(const std::exception &error, const QString &general) {
    if (const auto *refusal = dynamic_cast<const AppError *>(&error)) {
        return refusal->message();
    }
    return general;
}

// The trimmed `sourceActionId` wins, and the linked action's id is used only when that is blank: "
// a1 " gives "a1", while "  " with a linked action "a7" gives "a7". With neither, the result is
// empty, and the estimate is then neither read nor written. Opening and saving both use this
// function, so they agree on the estimate's key.
QString sourceKeyOf(const site::MobileVariationStatus &status) {
    const QString key = status.sourceActionId.trimmed();
    if (!key.isEmpty()) {
        return key;
    }
    return status.sourceAction ? status.sourceAction->id : QString();
}

} // namespace

// The initialisers after `m_status` read the member and not the moved-from parameter, so
// `m_status` must stay declared before `m_sourceKey`, `m_notRequired`, `m_selected` and the others
// that copy from it.
MobileVariationStatusEditor::MobileVariationStatusEditor(VariationEditorServices services, Project project,
                                                         site::MobileVariationStatus status,
                                                         std::optional<VariationResourceEstimate> estimate,
                                                         QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_project(std::move(project)), m_status(std::move(status)),
      m_sourceKey(sourceKeyOf(m_status)), m_notRequired(site::isNotRequiredVariation(m_status.status)),
      m_selected(site::normaliseVariationStatus(m_status.status)), m_decisionTime(m_status.clientRespondedAt),
      m_photos(m_status.photoUrls), m_requestedDate(m_status.requestedDate) {
    setObjectName(QStringLiteral("variationStatusEditor"));
    // The lists are filled before the resources panel is created, as the panel is given a pointer
    // to them.
    if (estimate) {
        m_lists = site::resourceListsOf(*estimate);
    }
    QPointer<MobileVariationStatusEditor> self(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);

    m_priceHolder = editorHolder();
    column->addWidget(m_priceHolder);

    column->addWidget(fieldLabel(QStringLiteral("Variation Description")));
    m_description = new TextField(QStringLiteral("Variation description"), 1, 3, std::nullopt, true);
    m_description->setObjectName(QStringLiteral("variationDescription"));
    m_description->setText(m_status.title);
    column->addWidget(m_description);

    column->addWidget(fieldLabel(QStringLiteral("Requested By")));
    m_requestedBy = new TextField(QStringLiteral("Requested by"), 1, 1, std::nullopt, true);
    m_requestedBy->setObjectName(QStringLiteral("variationRequestedBy"));
    m_requestedBy->setText(site::cleanVariationRequestedBy(m_status.requestedBy));
    column->addWidget(m_requestedBy);

    column->addWidget(fieldLabel(QStringLiteral("Date Requested")));
    // The callback is the only way the control changes `m_requestedDate`. Until a date is picked,
    // the text that came with the variation is kept and saved unchanged, even if it can't be read
    // as a date.
    m_date = new DateSelect(QStringLiteral("Date Requested"), site::mobileDateFromValue(QJsonValue(m_requestedDate)),
                            [self](QDate date) {
                                if (self) {
                                    self->setRequestedDate(date);
                                }
                            });
    m_date->setObjectName(QStringLiteral("variationDateRequested"));
    column->addWidget(m_date);

    // The panel edits `m_lists` in place, so `save()` reads the current lines and notes from there
    // without asking the panel. No change callback is passed because nothing else in this form
    // depends on the lines.
    m_resources = new MobileVariationResourcesEditor(&m_lists, nullptr);
    column->addWidget(m_resources);

    // Created whatever the status is, and shown or hidden by `rebuildDecision()`. A blank comment
    // falls back to the default request text.
    m_breakdownBlock =
        mobileDetailBlock(QStringLiteral("QS resource request"),
                          m_status.comment.trimmed().isEmpty() ? site::status_editor_messages::defaultResourceRequest
                                                               : m_status.comment.trimmed());
    m_breakdownBlock->setObjectName(QStringLiteral("variationResourceRequest"));
    column->addWidget(m_breakdownBlock);

    column->addWidget(
        tintedLabel(QStringLiteral("Decision"), 12, QFont::Black, siteColour(siteRole::mutedText), false));
    QList<QVariant> statuses;
    for (const QString &value :
         {site::variation_status::pending, site::variation_status::breakdownRequested, site::variation_status::approved,
          site::variation_status::rejected, site::variation_status::notRequired}) {
        statuses.append(value);
    }
    m_statusBox = new Dropdown(
        QVariant(m_selected), statuses,
        [self](QVariant value) {
            if (self) {
                self->selectStatus(value.toString());
            }
        },
        {}, QStringLiteral("Select variation status"));
    m_statusBox->setObjectName(QStringLiteral("variationStatus"));
    // `m_notRequired` is fixed from the status the variation had on opening. Such a variation
    // shows its status but can't change it, and it gets neither a save nor a delete button.
    m_statusBox->setEnabled(!m_notRequired);
    column->addWidget(m_statusBox);

    if (m_notRequired) {
        auto *block =
            mobileDetailBlock(QStringLiteral("QS decision \u2014 do not proceed"),
                              m_status.comment.trimmed().isEmpty() ? site::status_editor_messages::defaultNotRequired
                                                                   : m_status.comment.trimmed());
        block->setObjectName(QStringLiteral("variationNotRequiredBlock"));
        column->addWidget(block);
    }

    // The client's name and the decision time share one container, so they appear and disappear
    // together.
    m_decisionBlock = new QWidget;
    auto *decision = new QVBoxLayout(m_decisionBlock);
    decision->setContentsMargins(insets::flush);
    decision->setSpacing(space::related);
    decision->addWidget(fieldLabel(QStringLiteral("Client Decision By")));
    m_clientName = new TextField(QString(), 1, 1, std::nullopt, true);
    m_clientName->setObjectName(QStringLiteral("variationClientName"));
    m_clientName->setText(m_status.clientResponder);
    decision->addWidget(m_clientName);
    // Starts blank; `rebuildDecision()` at the end of the constructor fills it in.
    m_decisionTimeText = tintedLabel(QString(), 13, QFont::DemiBold, siteColour(siteRole::supportingText));
    m_decisionTimeText->setObjectName(QStringLiteral("variationDecisionTime"));
    decision->addWidget(m_decisionTimeText);
    column->addWidget(m_decisionBlock);

    m_photoHolder = editorHolder();
    column->addWidget(m_photoHolder);
    m_deleteHolder = editorHolder();
    column->addWidget(m_deleteHolder);

    // For a not-required variation `m_save` stays null, which is why its users test it first.
    if (!m_notRequired) {
        m_save = siteActionButton(QStringLiteral("Save Variation Status"), QStringLiteral("save"), [self] {
            if (self) {
                async::detach(self->save(), QCoreApplication::instance(), lcSite);
            }
        });
        m_save->setObjectName(QStringLiteral("variationStatusSave"));
        // Owned here until the sheet frame pins it as its footer.
        m_save->setParent(this);
        // An explicit hide keeps the button from appearing loose over the form when the editor is
        // shown. It also means that whoever places the button has to call `show()`.
        m_save->hide();
    }

    // Called directly and not through `selectStatus()`, so merely opening a decided variation that
    // has no recorded time doesn't stamp one.
    rebuildDecision();
    rebuildPhotos();
    rebuildPricerActions();
    // Comes last so that a member delivered straight away finds the price and delete holders
    // already built. Until a member arrives, `m_member` is empty.
    if (m_services.watchMember) {
        m_services.watchMember(this, [self](std::optional<WorkspaceMember> member) {
            if (self) {
                self->setMember(std::move(member));
            }
        });
    }
}

bool MobileVariationStatusEditor::isPricer() const {
    return site::mayPriceProject(m_member, m_project.workspaceId.value_or(QString()));
}

// Only the pricer buttons are rebuilt, so text already typed in the form survives a change of
// member.
void MobileVariationStatusEditor::setMember(std::optional<WorkspaceMember> member) {
    m_member = std::move(member);
    rebuildPricerActions();
}

// The time is taken when a decision is first chosen and is then kept. Choosing approved at 10:00
// and rejected at 10:05 leaves 10:00, as does going back to pending in between; a time loaded with
// the variation is not replaced either.
void MobileVariationStatusEditor::selectStatus(const QString &status) {
    m_selected = status;
    if (site::isMobileVariationDecisionStatus(status) && !m_decisionTime) {
        m_decisionTime = Instant::now();
    }
    rebuildDecision();
}

// The date is stored as display text with a two-digit day, so the 5th is written "05". An invalid
// date gives an empty string.
void MobileVariationStatusEditor::setRequestedDate(const QDate &date) {
    m_requestedDate = date.toString(QStringLiteral("dd MMM yyyy"));
}

void MobileVariationStatusEditor::rebuildDecision() {
    m_breakdownBlock->setVisible(m_selected == site::variation_status::breakdownRequested);
    const bool decision = site::isMobileVariationDecisionStatus(m_selected);
    m_decisionBlock->setVisible(decision);
    // The placeholder is set only if the field's editor is a single-line `QLineEdit`; for another
    // kind the cast gives null and this step is skipped. Statuses other than approved get the
    // rejecting wording, which is seen only while the decision block is visible.
    if (auto *line = qobject_cast<QLineEdit *>(m_clientName->editor())) {
        line->setPlaceholderText(m_selected == site::variation_status::approved
                                     ? QStringLiteral("Approving client name")
                                     : QStringLiteral("Rejecting client name"));
    }
    m_decisionTimeText->setText(decisionTimeText(m_decisionTime));
}

// Makes both buttons afresh on each call, and a null button empties and hides its holder. Pricing
// depends only on the member's rights, while deleting also needs a variation that wasn't marked
// not required.
void MobileVariationStatusEditor::rebuildPricerActions() {
    QPointer<MobileVariationStatusEditor> self(this);
    const bool pricer = isPricer();
    PellorinButton *price = nullptr;
    if (pricer) {
        price = siteActionButton(QStringLiteral("Price & Submit Variation"), QStringLiteral("request_quote"), [self] {
            if (self) {
                async::detach(self->openPricing(), QCoreApplication::instance(), lcSite);
            }
        });
        price->setObjectName(QStringLiteral("variationPriceButton"));
    }
    putInEditorHolder(m_priceHolder, price);
    PellorinButton *remove = nullptr;
    if (pricer && !m_notRequired) {
        remove = new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Delete variation"),
                                    QStringLiteral("delete"));
        remove->setObjectName(QStringLiteral("variationDeleteButton"));
        connect(remove, &QPushButton::clicked, this, [self] {
            if (self) {
                async::detach(self->deleteVariation(), QCoreApplication::instance(), lcSite);
            }
        });
    }
    putInEditorHolder(m_deleteHolder, remove);
}

// The picker is given the photo list when it is created, so each change to `m_photos` is followed
// by a new picker.
void MobileVariationStatusEditor::rebuildPhotos() {
    QPointer<MobileVariationStatusEditor> self(this);
    auto *picker = sitePhotoPicker(
        m_photos,
        [self] {
            if (self) {
                async::detach(self->addPhotos(), QCoreApplication::instance(), lcSite);
            }
        },
        [self](QString photo) {
            if (self) {
                // Removes one matching entry: with the list a, b, a, removing a leaves b, a.
                self->m_photos.removeOne(photo);
                self->rebuildPhotos();
            }
        },
        QStringLiteral("Add"));
    putInEditorHolder(m_photoHolder, picker);
}

void MobileVariationStatusEditor::showMessage(const QString &message) {
    m_lastMessage = message;
    showTransientMessage(this, message);
}

QCoro::Task<> MobileVariationStatusEditor::addPhotos() {
    if (!m_services.pickPhotos) {
        co_return;
    }
    QPointer<MobileVariationStatusEditor> self(this);
    const QStringList picked = co_await m_services.pickPhotos(this);
    // The editor may have been destroyed while the user was choosing photos, so no member is
    // touched before this check.
    if (!self) {
        co_return;
    }
    // Picks are added at the end without looking for duplicates. They stay in the form until
    // `save()` writes them.
    self->m_photos.append(picked);
    self->rebuildPhotos();
}

// Collects the form into one edit before the first wait, then runs the writes one after another.
// An exception skips the writes that remain, and those already done stand.
QCoro::Task<> MobileVariationStatusEditor::save() {
    if (m_busy) {
        co_return;
    }
    QPointer<MobileVariationStatusEditor> self(this);
    site::VariationStatusEdit edit;
    edit.clientName = m_clientName->text().trimmed();
    const bool decision = site::isMobileVariationDecisionStatus(m_selected);
    // Checked before `m_busy` is set, so this early return has no state to undo.
    if (decision && edit.clientName.isEmpty()) {
        showMessage(site::status_editor_messages::clientNameNeeded);
        co_return;
    }
    edit.index = m_status.index;
    // The title as it was on opening travels beside the description, which the user may have
    // changed, so the edit carries both the old and the new wording.
    edit.listedTitle = m_status.title;
    edit.sourceKey = m_sourceKey;
    edit.description = m_description->text().trimmed();
    edit.requester = site::cleanVariationRequestedBy(m_requestedBy->text());
    edit.requestedDate = m_requestedDate;
    edit.status = m_selected;
    // Every time this save writes is this one.
    const Instant now = Instant::now();
    // The time from `m_decisionTime` is used if there is one, otherwise the moment of saving. For
    // a status that isn't a decision none is set, even if one was stamped earlier in the form.
    if (decision) {
        edit.decisionTime = m_decisionTime ? *m_decisionTime : now;
    }
    edit.photos = m_photos;
    const QList<VariationResourceItem> items = m_lists.itemsToStore();
    const QString notes = m_lists.notes;
    // Copies: the sheet may close while the writes run.
    const VariationEditorServices services = m_services;
    const Project project = m_project;
    const std::shared_ptr<const ProjectActionItem> note = m_status.sourceAction;
    const QString workspaceId = project.workspaceId.value_or(QString());

    // Set before the first wait, so a second click on save, or a removal started meanwhile,
    // returns at its own check.
    m_busy = true;
    if (m_save) {
        m_save->setEnabled(false);
    }
    QString failure;
    try {
        std::optional<ProjectActionItem> saved;
        // Without a linked note or a record service this write is skipped and `saved` stays empty,
        // which also rules out the marking step further down.
        if (note && services.records) {
            const ProjectActionItem edited = site::statusEditedRecord(*note, edit, now);
            saved = co_await services.records.update(edited);
        }
        // A negative index means there is no statement line to update.
        if (edit.index >= 0) {
            co_await updateSiteVariationStatusRow(services.storage, project.id, edit, now);
        }
        // The estimate is touched only when both callbacks exist and the workspace and source key
        // are known.
        if (services.upsertEstimate && services.removeEstimate && !workspaceId.isEmpty() && !edit.sourceKey.isEmpty()) {
            // Lines or notes alone are enough to store an estimate. If the user removed all the
            // lines and cleared the notes, the stored one is deleted instead of being kept empty.
            if (!items.isEmpty() || !notes.trimmed().isEmpty()) {
                co_await services.upsertEstimate(edit.requester, items, notes, project.id, edit.sourceKey, workspaceId);
            } else {
                co_await services.removeEstimate(project.id, edit.sourceKey);
            }
            // Needs at least one resource line; notes alone don't mark the breakdown as supplied.
            // It starts from `saved`, the result of the first update, because starting from `note`
            // would put the old values back over the edit just written.
            if (!items.isEmpty() && saved) {
                const ProjectActionItem marked = site::breakdownSuppliedRecord(*saved, edit, now);
                co_await services.records.update(marked);
            }
        }
    } catch (const std::exception &error) {
        // Logged before the check on `self`, so a failure is recorded even if the sheet has been
        // closed.
        qCWarning(lcSite) << "Saving the variation status failed:" << failureMessage(error);
        failure = editorFailureText(error, site::status_editor_messages::saveFailed);
    }
    if (!self) {
        co_return;
    }
    self->m_busy = false;
    if (self->m_save) {
        self->m_save->setEnabled(true);
    }
    // After a failure the sheet stays open with everything the user entered and the button enabled
    // again, so the save can be repeated.
    if (!failure.isEmpty()) {
        self->showMessage(failure);
        co_return;
    }
    Q_EMIT self->finished();
}

QCoro::Task<> MobileVariationStatusEditor::deleteVariation() {
    QPointer<MobileVariationStatusEditor> self(this);
    const bool confirmed = co_await askMobileQuestion(
        this, QStringLiteral("Delete variation?"),
        QStringLiteral("Remove this pending variation from mobile and the "
                       "desktop Financial Statement? The original "
                       "site note will remain in the project history."),
        QStringLiteral("Cancel"), QStringLiteral("Delete"), true, QStringLiteral("deleteVariationQuestion"));
    // Dismissing the question and losing the editor while it was open both end here with nothing
    // removed.
    if (!self || !confirmed) {
        co_return;
    }
    co_await self->remove();
}

// Works from copies, as `save()` does, so the removal can run to its end after the editor is gone.
// The save button stays enabled meanwhile, but `save()` returns at once while `m_busy` is set.
QCoro::Task<> MobileVariationStatusEditor::remove() {
    if (m_busy) {
        co_return;
    }
    QPointer<MobileVariationStatusEditor> self(this);
    const VariationEditorServices services = m_services;
    const Project project = m_project;
    const int index = m_status.index;
    const QString sourceKey = m_sourceKey;
    const QString title = m_status.title;
    m_busy = true;
    QString failure;
    try {
        std::optional<WorkspaceMember> member;
        // The member is read again at the moment of removal instead of using `m_member`, which may
        // be out of date. With no reader the removal is called without a member.
        if (services.readMember) {
            member = co_await services.readMember();
        }
        co_await removeSitePendingVariation(services.storage, services.records, project, member, index, sourceKey,
                                            title);
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "Removing the pending variation failed:" << failureMessage(error);
        failure = editorFailureText(error, site::removal_messages::failed);
    }
    if (!self) {
        co_return;
    }
    self->m_busy = false;
    if (!failure.isEmpty()) {
        self->showMessage(failure);
        co_return;
    }
    Q_EMIT self->finished();
}

QCoro::Task<> MobileVariationStatusEditor::openPricing() {
    QPointer<MobileVariationStatusEditor> self(this);
    site::PricingInputs inputs;
    inputs.projectId = m_project.id;
    inputs.projectWorkspaceId = m_project.workspaceId.value_or(QString());
    inputs.projectName = m_project.projectName;
    inputs.financialStatementId = m_status.financialStatementId;
    inputs.rowIndex = m_status.index;
    // The price form starts from the description as now typed, while `rowDescription` below keeps
    // the title the row had on opening.
    inputs.initialDescription = m_description->text().trimmed();
    inputs.reference = m_status.reference;
    inputs.sourceActionId = m_sourceKey;
    inputs.rowDescription = m_status.title;
    co_await showMobileVariationPricing(this, m_services, m_project, inputs);
    if (self) {
        Q_EMIT self->finished();
    }
}

// Answers true or none, never false. The estimate is read before anything is shown, so the editor
// has its resource lines from the start.
QCoro::Task<std::optional<bool>> showMobileVariationStatusEditor(QWidget *context, VariationEditorServices services,
                                                                 Project project, site::MobileVariationStatus status) {
    QPointer<QWidget> at(context);
    const QString key = sourceKeyOf(status);
    std::optional<VariationResourceEstimate> estimate;
    if (services.listEstimates && !key.isEmpty()) {
        try {
            const QMap<QString, VariationResourceEstimate> estimates = co_await services.listEstimates(project.id);
            // The project's estimates come back keyed by source action, and one that isn't there
            // leaves the panel empty.
            if (estimates.contains(key)) {
                estimate = estimates.value(key);
            }
        } catch (const std::exception &error) {
            // The editor opens without the estimate.
            qCWarning(lcSite) << "Reading the variation's estimate failed:" << failureMessage(error);
        }
    }
    // The calling widget may have gone while the estimates were read, and the sheet would then
    // have no parent to open over.
    if (!at) {
        co_return std::nullopt;
    }
    auto *editor = new MobileVariationStatusEditor(services, project, status, estimate);
    auto *sheet = new MobileBottomSheetShell(at, QStringLiteral("swap_horiz"), editorAccent(),
                                             QStringLiteral("Variation Status"), editor, editor->saveButton(), 780);
    sheet->setObjectName(QStringLiteral("variationStatusSheet"));
    // Undoes the hide from the constructor, now that the sheet has been given the button as its
    // footer. A not-required variation has none.
    if (editor->saveButton()) {
        editor->saveButton()->show();
    }
    // With the sheet as context, the connection ends when the sheet is destroyed. Accepting it
    // completes the wait below with `Accepted`; closing it in another way gives none.
    QObject::connect(editor, &MobileVariationStatusEditor::finished, sheet, [sheet] { sheet->accept(); });
    const int result = co_await openMobileSheet(sheet);
    if (result == QDialog::Accepted) {
        co_return true;
    }
    co_return std::nullopt;
}

// A null context or one without a container gives false and opens nothing. A dismissed sheet also
// gives false, so the caller can't tell the two apart.
QCoro::Task<bool> openVariationStatusEditor(QWidget *context, Project project, site::MobileVariationStatus status) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    if (!container) {
        co_return false;
    }
    const VariationEditorServices services = variationEditorServicesOf(*container);
    const std::optional<bool> answer = co_await showMobileVariationStatusEditor(context, services, project, status);
    co_return answer.value_or(false);
}

} // namespace pellorin::site
