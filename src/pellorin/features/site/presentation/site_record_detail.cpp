/*
 * Builds the detail sheet of one site record and carries out its writes through the notes port.
 * Each action follows the same path: set a busy flag, call refresh(), await writeRecords(), check
 * that the widget still exists, clear the flag and refresh again. m_item holds the record as last
 * known here, and edits are made on copies of it. A saved response or a deletion emits finished(),
 * on which showRecordDetailSheet closes the sheet and shows the text on the screen below; photo
 * changes leave it open.
 */
#include "features/site/presentation/site_record_detail.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "core/widgets/clear_layout.h"
#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "model/records/domain/record_annotations.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/site_notes.h"
#include "shared/input/site_photo_picker.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/transient_message.h"

#include "core/theme/metrics.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// Used for failed record writes, apart from lcSite, which goes along with the detached coroutines.
Q_LOGGING_CATEGORY(lcSiteDetail, "pellorin.site.detail")

QWidget *detailHolder() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    return box;
}

// Swaps the content of a holder. The cast is unchecked, so the holder must come from
// detailHolder(), which gives it a QVBoxLayout. A null replacement empties the holder and hides
// it, so that it takes no room in the column.
void replaceHeld(QWidget *holder, QWidget *replacement) {
    auto *column = static_cast<QVBoxLayout *>(holder->layout());
    clearLayout(column);
    if (replacement) {
        column->addWidget(replacement);
    }
    holder->setVisible(replacement != nullptr);
}

// Drops the record that an update returns, so that updates and deletions can both go through
// writeRecords() as a task without a result. An exception still passes through to the awaiting
// side.
QCoro::Task<> savedRecord(QCoro::Task<ProjectActionItem> saving) { co_await std::move(saving); }

// Runs one write of the project's records (the store tells their readers);
// false, with the failure logged after `what`, when it failed.
QCoro::Task<bool> writeRecords(QCoro::Task<> write, QString what) {
    // An exception from the write comes out at the co_await, so this is where failure turns into
    // false. Callers therefore need no try block and pick their own wording for the user.
    try {
        co_await std::move(write);
        co_return true;
    } catch (const std::exception &error) {
        qCWarning(lcSiteDetail).noquote() << what + QString::fromUtf8(error.what());
    }
    co_return false;
}

} // namespace

// The status is worked out from m_item, not from the moved-from parameter. This relies on m_item
// being declared before m_status in the class, as members are initialised in that order.
MobileRecordDetailSheet::MobileRecordDetailSheet(std::shared_ptr<SiteNotesPort> port, ProjectActionItem record,
                                                 QWidget *parent)
    : QWidget(parent), m_port(std::move(port)), m_item(std::move(record)),
      m_status(site::initialSiteResponseStatus(m_item)) {
    setObjectName(QStringLiteral("mobileRecordDetailSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);

    auto *pills = new QWidget;
    auto *pillRow = new FlowLayout(pills, 8);
    pillRow->addWidget(mobileDetailPill(m_item.displayReference()));
    pillRow->addWidget(mobileDetailPill(m_item.category));
    pillRow->addWidget(mobileActionStatusChip(m_item));
    // A record without an owner text gets no owner pill, so no hint is left with nothing after its
    // colon.
    if (const std::optional<QString> owner = records::text(m_item.ownerName)) {
        pillRow->addWidget(
            mobileDetailPill(site::siteCategoryStyle(m_item.category).ownerHint + QStringLiteral(": ") + *owner));
    }
    column->addWidget(pills);

    const std::optional<QString> details = records::text(m_item.details);
    column->addWidget(
        mobileRecordDetailBlock(QStringLiteral("Notes"), details.value_or(QStringLiteral("No notes recorded."))));
    if (const std::optional<QString> evidence = records::text(m_item.evidenceNote)) {
        column->addWidget(mobileRecordDetailBlock(QStringLiteral("Evidence"), *evidence));
    }
    column->addWidget(tintedLabel(QStringLiteral("Logged ") + m_item.createdAt.toDateTime().toLocalTime().toString(
                                                                  QStringLiteral("d MMM yyyy · HH:mm")),
                                  11, QFont::Normal, siteColour(siteRole::neutralChip)));
    // Added empty to keep its place in the column; refresh() fills it and fills it again after
    // each change.
    m_photoHolder = detailHolder();
    column->addWidget(m_photoHolder);
    if (!m_item.clientJournal.isEmpty() || records::hasText(m_item.clientComment)) {
        auto *history = mobileRecordDetailBlock(QStringLiteral("Response history"), site::siteJournalText(m_item));
        history->setObjectName(QStringLiteral("siteResponseHistory"));
        column->addWidget(history);
    }

    // A site note gets no response panel, so the status box, both text fields and the save button
    // stay null for it. setStatus(), refresh() and saveResponse() test for that.
    if (m_item.category != QLatin1String("Site note")) {
        auto *panel = new PanelFrame(site::mobilePanelDecoration());
        panel->setObjectName(QStringLiteral("siteResponsePanel"));
        auto *panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(insets::panel);
        panelColumn->setSpacing(space::related);
        panelColumn->addWidget(
            sizedLabel(QStringLiteral("Site Response"), 16, QFont::Black, QStringLiteral("primary")));
        panelColumn->addWidget(sizedLabel(QStringLiteral("Record an answer, decision or close-out from site."), 12,
                                          QFont::Normal, QStringLiteral("secondary")));
        panelColumn->addWidget(fieldLabel(QStringLiteral("Status")));
        QList<QVariant> statuses;
        for (const QString &status : site::siteResponseStatuses()) {
            statuses.append(status);
        }
        // The choice is written straight to m_status, and saveResponse() reads it from there, not
        // from the box.
        auto *dropdown =
            new Dropdown(QVariant(m_status), statuses, [this](QVariant value) { m_status = value.toString(); });
        dropdown->setObjectName(QStringLiteral("siteResponseStatus"));
        m_statusBox = dropdown->box();
        panelColumn->addWidget(dropdown);
        panelColumn->addWidget(fieldLabel(QStringLiteral("Answered By")));
        m_responder = new TextField(QStringLiteral("Answered by / party"), 1, 1, std::nullopt, true);
        m_responder->setObjectName(QStringLiteral("siteResponseResponder"));
        m_responder->setText(site::initialSiteResponder(m_item));
        panelColumn->addWidget(m_responder);
        panelColumn->addWidget(fieldLabel(QStringLiteral("Answer / Close-out")));
        m_response = new TextField(QStringLiteral("Answer / close-out comment"), 3, 6, std::nullopt, true);
        m_response->setObjectName(QStringLiteral("siteResponseComment"));
        panelColumn->addWidget(m_response);
        m_saveButton = siteActionButton(QStringLiteral("Save Site Response"), QStringLiteral("save"), [this] {
            // The click handler cannot wait for the coroutine, which may still be running when the
            // sheet is gone. That is why saveResponse() guards itself with a QPointer.
            async::detach(saveResponse(), QCoreApplication::instance(), lcSite);
        });
        m_saveButton->setObjectName(QStringLiteral("siteResponseSave"));
        panelColumn->addWidget(m_saveButton);
        column->addWidget(panel);
    }

    m_messageHolder = detailHolder();
    column->addWidget(m_messageHolder);
    m_deleteButton = new QPushButton(QStringLiteral("Delete Record"));
    m_deleteButton->setObjectName(QStringLiteral("siteRecordDelete"));
    m_deleteButton->setProperty("variant", QStringLiteral("destructive"));
    m_deleteButton->setIcon(materialIcon(u"delete", siteColour(siteRole::overdue)));
    connect(m_deleteButton, &QPushButton::clicked, this,
            [this] { async::detach(deleteRecord(), QCoreApplication::instance(), lcSite); });
    column->addWidget(m_deleteButton);
    // Must stay last: refresh() uses both holders and the delete button without a null test, and
    // those pointers have no value until the lines above create them.
    refresh();
}

// Sets the member as well as the box, so it also works for a record without a response panel. A
// status outside the list gives index -1, which clears a QComboBox's selection.
void MobileRecordDetailSheet::setStatus(const QString &status) {
    m_status = status;
    if (m_statusBox) {
        m_statusBox->setCurrentIndex(int(site::siteResponseStatuses().indexOf(status)));
    }
}

// Brings the widgets in line with the busy flags, the message and m_item. It does not watch them,
// so code that changes one of these has to call it afterwards.
void MobileRecordDetailSheet::refresh() {
    std::function<void()> add;
    std::function<void(QString)> remove;
    // While a photo write runs, both functions stay empty, so the rebuilt photo view gets nothing
    // to start a second write with, which would begin from a record about to be replaced.
    if (!m_photosBusy) {
        add = [this] { async::detach(addEvidencePhotos(), QCoreApplication::instance(), lcSite); };
        remove = [this](QString photo) {
            async::detach(removeEvidencePhoto(photo), QCoreApplication::instance(), lcSite);
        };
    }
    replaceHeld(m_photoHolder, siteEvidencePhotos(m_item.photoUrls, m_photosBusy, add, remove));
    replaceHeld(m_messageHolder, m_message.isEmpty() ? nullptr : new InlineErrorMessage(m_message));
    if (m_saveButton) {
        m_saveButton->setText(m_saving ? QStringLiteral("Saving update...") : QStringLiteral("Save Site Response"));
        m_saveButton->setEnabled(!m_saving);
    }
    m_deleteButton->setText(m_deleting ? QStringLiteral("Deleting...") : QStringLiteral("Delete Record"));
    // Deletion also waits for a running save, so that the two writes do not meet on the same
    // record; deleteRecord() makes the same test on entry.
    m_deleteButton->setEnabled(!m_deleting && !m_saving);
}

QCoro::Task<> MobileRecordDetailSheet::saveResponse() {
    // Taken before the first wait. Once it reads null, the members belong to a destroyed widget
    // and must not be touched.
    QPointer<MobileRecordDetailSheet> self(this);
    if (m_saving || !m_response) {
        co_return;
    }
    const QString comment = m_response->text().trimmed();
    const QString typedResponder = m_responder->text().trimmed();
    // A blank or all-space name is recorded as this general party, so the response never goes in
    // without one.
    const QString responder = typedResponder.isEmpty() ? QStringLiteral("Client / Designer") : typedResponder;
    // Either a comment or a changed status is enough to save; with neither there would be nothing
    // to record.
    if (comment.isEmpty() && m_status == m_item.status) {
        showTransientMessage(this, QStringLiteral("Add a comment or change the status first."));
        co_return;
    }
    // Set before the wait, so a second click during the write returns at the test above.
    m_saving = true;
    refresh();
    // Builds a new record and leaves m_item alone, so after a failed write the sheet still holds
    // the old record and the user can try again with the typed text.
    const ProjectActionItem updated = recordSiteActionResponse(comment, m_item, Instant::now(), responder, m_status);
    auto writing = writeRecords(savedRecord(m_port->update(updated)), QStringLiteral("site response not saved: "));
    const bool failed = !co_await std::move(writing);
    if (!self) {
        co_return;
    }
    m_saving = false;
    refresh();
    if (failed) {
        showTransientMessage(this, QStringLiteral("Unable to save the site response. Please try again."));
        co_return;
    }
    // Comes after the flag is cleared and the widgets are refreshed, because the receiver closes
    // the sheet.
    Q_EMIT finished(m_item.displayReference() + QStringLiteral(" updated."));
}

QCoro::Task<> MobileRecordDetailSheet::deleteRecord() {
    QPointer<MobileRecordDetailSheet> self(this);
    if (m_deleting || m_saving) {
        co_return;
    }
    // Copied up front because it is used in the question and again, after two waits, in the
    // closing message.
    const QString reference = m_item.displayReference();
    auto asking =
        askMobileQuestion(this, QStringLiteral("Delete this item?"),
                          QStringLiteral("This removes ") + reference +
                              QStringLiteral(" from the mobile workflow and desktop registers. Use "
                                             "this only when it is no longer required."),
                          QStringLiteral("Cancel"), QStringLiteral("Delete"), true, QStringLiteral("deleteSiteItem"));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed) {
        co_return;
    }
    // Set after the confirmation, so a cancelled question leaves no busy state to undo.
    m_deleting = true;
    m_message.clear();
    refresh();
    auto writing = writeRecords(m_port->deleteRecord(m_item.id), QStringLiteral("site record not deleted: "));
    const bool failed = !co_await std::move(writing);
    if (!self) {
        co_return;
    }
    m_deleting = false;
    if (failed) {
        // The failure stays in the sheet as a lasting message, and the next deletion or photo
        // write clears it. The button is enabled again for another try.
        m_message = QString::fromUtf8(deleteFailedMessage);
        refresh();
        co_return;
    }
    refresh();
    Q_EMIT finished(reference + QStringLiteral(" deleted."));
}

// The shared write for adding and removing photos. False means that the write failed or that the
// sheet has gone, so callers must check their own guard before touching members.
QCoro::Task<bool> MobileRecordDetailSheet::savePhotos(ProjectActionItem updated) {
    QPointer<MobileRecordDetailSheet> self(this);
    m_photosBusy = true;
    m_message.clear();
    refresh();
    auto writing = writeRecords(savedRecord(m_port->update(updated)), QStringLiteral("evidence photos not saved: "));
    const bool failed = !co_await std::move(writing);
    if (!self) {
        co_return false;
    }
    m_photosBusy = false;
    if (failed) {
        m_message = QString::fromUtf8(photosFailedMessage);
    } else {
        // Taken over just after a successful write. On failure m_item keeps its earlier photos,
        // and the refresh shows those again.
        m_item = updated;
    }
    refresh();
    co_return !failed;
}

QCoro::Task<> MobileRecordDetailSheet::addEvidencePhotos() {
    QPointer<MobileRecordDetailSheet> self(this);
    const QStringList picked = co_await pickSitePhotoDataUrls(this);
    if (!self || picked.isEmpty()) {
        co_return;
    }
    // Copied after the picker has closed, so the edit starts from the current m_item and not from
    // what it was when the picker opened. A cancelled pick has already returned with an empty
    // list.
    ProjectActionItem updated = m_item.editedCopy();
    updated.photoUrls.append(picked);
    updated.updatedAt = Instant::now();
    const bool saved = co_await savePhotos(updated);
    if (self && saved) {
        showTransientMessage(this, site::photosAddedMessage(int(picked.size()), m_item.displayReference()));
    }
}

QCoro::Task<> MobileRecordDetailSheet::removeEvidencePhoto(QString photo) {
    ProjectActionItem updated = m_item.editedCopy();
    // Removes the first match and no more: from a, b, a, removing a leaves b, a. A photo that is
    // not in the list leaves it as it was, and the record is still written with a new time.
    updated.photoUrls.removeOne(photo);
    updated.updatedAt = Instant::now();
    co_await savePhotos(updated);
}

QCoro::Task<> showRecordDetailSheet(QWidget *context, std::shared_ptr<SiteNotesPort> port, ProjectActionItem record) {
    // The screen may be destroyed while the sheet is open, so it is tested again before the
    // closing message.
    QPointer<QWidget> screen(context);
    const site::SiteCategoryStyle style = site::siteCategoryStyle(record.category);
    auto *detail = new MobileRecordDetailSheet(port, record);
    auto *sheet =
        new MobileBottomSheetShell(context, style.symbol, QColor::fromRgba(style.colour), record.title, detail);
    sheet->setObjectName(QStringLiteral("siteRecordDetailSheet"));
    // Shared by the handler and this coroutine, so the text is still there when the sheet and its
    // connections are gone. It stays empty when the sheet is closed without a saved response or a
    // deletion.
    auto message = std::make_shared<QString>();
    QObject::connect(detail, &MobileRecordDetailSheet::finished, sheet, [sheet, message](QString text) {
        *message = text;
        // Comes after the text is stored, since accepting ends the wait below, which then reads
        // it.
        sheet->accept();
    });
    co_await openMobileSheet(sheet);
    if (screen && !message->isEmpty()) {
        showTransientMessage(screen, *message);
    }
}

} // namespace pellorin::site
