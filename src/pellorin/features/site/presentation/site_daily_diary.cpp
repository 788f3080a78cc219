/*
 * Lets a site member start, edit, delete and print daily diary reports, on one screen that
 * switches between the list and a single report. The screen regroups its records whenever it needs
 * them and remembers only the key of the selected report. Adding leads from the start dialog to
 * the editor sheet, unless the chosen date already has a report, which is then opened instead. The
 * longer steps are coroutines started from button callbacks; as a widget may be destroyed while
 * one waits, they reach it afterwards through a QPointer that they test first.
 */
#include "features/site/presentation/site_daily_diary.h"
#include "core/theme/site_palette.h"
#include "features/site/presentation/site_report_list.h"
#include "shared/kit/text_labels.h"

#include "async/detach.h"
#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/widgets/clear_layout.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/site_drawings_library.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_photo_markup.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "features/site/presentation/snag_inputs.h"
#include "features/site/presentation/snag_location_sheet.h"
#include "model/records/data/site_record_pdfs.h"
#include "model/records/domain/daily_diary.h"
#include "model/records/domain/photo_thumbnails.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_references.h"
#include "shared/input/site_photo_picker.h"
#include "shared/input/training_lessons.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/transient_message.h"

#include "core/theme/metrics.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// Failed saves and deletes are logged here with the error's own text, because the member sees only
// a fixed message for them.
Q_LOGGING_CATEGORY(lcSiteDiary, "pellorin.site.diary")

const QColor diaryAccent(siteRole::diaryAccent);
const QColor diaryMuted(siteRole::supportingText);

QCoro::Task<QStringList> appPickCapturePhotos(QWidget *context, bool allowMultiple) {
    return pickSitePhotoDataUrls(context, allowMultiple);
}

QCoro::Task<std::optional<QDate>> appPickCaptureDate(QWidget *context, QDate initial, QDate first, QDate last) {
    return showPellorinDatePicker(context, initial, first, last);
}

// The entry card's picture: the first photo cropped square, else the edit-note
// badge.
class DiaryEntryThumbnail : public QWidget {
public:
    explicit DiaryEntryThumbnail(const QStringList &photos) {
        setObjectName(QStringLiteral("dailyDiaryEntryThumbnail"));
        setFixedSize(66, 66);
        if (!photos.isEmpty()) {
            m_image = site::photoThumbnail(photos.first(), QSize(66, 66));
        }
        // The test is on the image and not on the photo list, so an entry whose first photo yields
        // no thumbnail gets the same badge as an entry without photos.
        if (m_image.isNull()) {
            auto *layout = new QVBoxLayout(this);
            layout->setContentsMargins(insets::flush);
            layout->addWidget(new IconTile(QStringLiteral("edit_note"), diaryAccent, 66, 30));
        }
    }
    bool decoded() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override {
        // Without an image the badge is a child widget and paints itself.
        if (m_image.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The clip must be in place before the image is drawn, since it is what rounds the
        // picture's corners.
        QPainterPath clip;
        clip.addRoundedRect(rect(), 14, 14);
        painter.setClipPath(clip);
        painter.drawImage(rect(), m_image);
    }

private:
    QImage m_image;
};

// Runs detached after a tap on the date tile. The arguments are taken by value, so they live in
// the coroutine's frame while the picker is open; the date itself is shared with the start sheet,
// which reads it on "Continue".
QCoro::Task<> chooseDiaryDay(QPointer<QWidget> at, QPointer<QLabel> label, std::shared_ptr<QDate> chosen,
                             SiteCaptureServices services) {
    if (!at) {
        co_return;
    }
    auto picking = services.pickDate(at, *chosen, QDate(2020, 1, 1), QDate(2045, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    // A cancelled picker keeps the earlier date. A null label means that the dialog has gone, and
    // the shared date is then left alone too.
    if (!picked || !label) {
        co_return;
    }
    *chosen = *picked;
    label->setText(site::englishDate(*chosen, QStringLiteral("dddd dd MMMM yyyy")));
}

} // namespace

namespace daily_diary {

// Asks before something is deleted and waits for the answer. Only the "Delete" button gives true;
// a rejected dialog counts as no.
QCoro::Task<bool> confirmCaptureDelete(QWidget *context, QString title, QString text, QString objectName) {
    QPointer<DialogFrame> dialog = new DialogFrame(context, title, 400);
    dialog->setObjectName(objectName);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("dialogText"));
    label->setWordWrap(true);
    dialog->content()->addWidget(label);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Delete"));
    // The result object is made before the dialog opens, so it is already in place when an answer
    // comes.
    DialogResult finished(dialog);
    dialog->open();
    const int answer = co_await finished;
    // The dialog can be destroyed during the wait, for instance along with its parent; the
    // QPointer is null then and there is nothing left to release.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return answer == QDialog::Accepted;
}

// Picks the text by the dynamic type of the error. AppError and TimeoutError carry a message of
// their own, which is returned unchanged; other exceptions fall back to what(), read as UTF-8.
// Callers decide whether the text is shown or only logged.
QString captureErrorText(const std::exception &error) {
    if (const auto *app = dynamic_cast<const AppError *>(&error)) {
        return app->message();
    }
    if (const auto *timeout = dynamic_cast<const async::TimeoutError *>(&error)) {
        return timeout->message();
    }
    return QString::fromUtf8(error.what());
}

} // namespace daily_diary

// Fills only the empty slots, so a service supplied by the caller is kept and a second pass
// changes nothing. The second pass does happen: the screen completes its services and hands them
// to the start sheet and the editor, which complete them again.
SiteCaptureServices completedCaptureServices(SiteCaptureServices services) {
    if (!services.pickPhotos) {
        services.pickPhotos = appPickCapturePhotos;
    }
    if (!services.pickDate) {
        services.pickDate = appPickCaptureDate;
    }
    if (!services.pickRange) {
        services.pickRange = showPellorinDateRangePicker;
    }
    if (!services.markUp) {
        services.markUp = [](QWidget *context, QString image, QString title) {
            return showMobilePhotoMarkupSheet(context, std::move(image), std::move(title));
        };
    }
    if (!services.markLocation) {
        services.markLocation = showMobileSnagLocationSheet;
    }
    if (!services.addDrawings) {
        // The wrapper fixes the library kind to SiteSurvey, as the slot's parameters have no place
        // for one.
        services.addDrawings = [](QWidget *context, std::shared_ptr<SiteNotesPort> port, Project project,
                                  QList<ProjectActionItem> records) {
            return addMobileDrawings(context, std::move(port), std::move(project), std::move(records),
                                     site::DrawingLibraryKind::SiteSurvey);
        };
    }
    // The diary and survey PDFs left empty come from the screen's container when
    // printed.
    return services;
}

// ---- the editor
// ----------------------------------------------------------------------------------

MobileDailyDiaryEditorSheet::MobileDailyDiaryEditorSheet(SiteCaptureServices services,
                                                         std::shared_ptr<SiteNotesPort> port, Project project,
                                                         QList<ProjectActionItem> records,
                                                         site::MobileDailyDiaryReportPreset preset,
                                                         std::optional<ProjectActionItem> existing, QWidget *parent)
    : QWidget(parent), m_services(completedCaptureServices(std::move(services))), m_port(std::move(port)),
      m_project(std::move(project)), m_records(std::move(records)), m_preset(std::move(preset)),
      m_existing(std::move(existing)) {
    setObjectName(QStringLiteral("dailyDiaryEditor"));
    // A new entry starts from default meta, and the answers of an existing one are read from its
    // record.
    const site::MobileDailyDiaryMeta meta =
        m_existing ? site::dailyDiaryMetaFor(*m_existing) : site::MobileDailyDiaryMeta();
    // The sheet edits its own copy of the photo list, so adding or removing a picture does not
    // reach the stored entry until save writes it.
    if (m_existing) {
        m_photos = m_existing->photoUrls;
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);

    auto *datePanel = new PanelFrame(site::mobilePanelDecoration());
    auto *dateRow = new QHBoxLayout(datePanel);
    dateRow->setContentsMargins(space::items, space::items, space::items, space::items);
    dateRow->addWidget(mobileSymbol(QStringLiteral("calendar_today"), diaryAccent, 20));
    // The day comes from the preset and cannot be changed in this sheet. For a new entry it was
    // chosen in the start dialog; for an existing one editSelected passes the report's date.
    auto *dateText = sizedLabel(site::englishDate(m_preset.date, QStringLiteral("dddd d MMMM yyyy")), 15, QFont::Bold,
                                QStringLiteral("primary"));
    dateText->setObjectName(QStringLiteral("dailyDiaryEditorDate"));
    dateRow->addWidget(dateText, 1);
    layout->addWidget(datePanel);

    // The save button and the photo row take plain callbacks without a receiver object, so Qt
    // cannot disconnect them when the form dies. Testing this pointer takes the place of that.
    QPointer<MobileDailyDiaryEditorSheet> self(this);
    for (const records::DailyDiaryPrompt &prompt : records::siteDailyDiaryPrompts()) {
        // A heading is added for each prompt with a non-empty section, without comparing it with
        // the one before. Two prompts that both name a section would therefore get two headings.
        if (!prompt.section.isEmpty()) {
            layout->addSpacing(6);
            layout->addWidget(mobileSectionLabel(prompt.section));
        }
        layout->addWidget(fieldLabel(prompt.question));
        // The photo picker sits between the question and the text field of the prompt keyed
        // "photos". The prompt list has to contain that key, because showPhotos uses the holder
        // without a null check.
        if (prompt.key == QLatin1String("photos")) {
            m_photoHolder = new QWidget;
            auto *holderColumn = new QVBoxLayout(m_photoHolder);
            holderColumn->setContentsMargins(insets::flush);
            layout->addWidget(m_photoHolder);
        }
        auto *field = new MobileSnagTextField(prompt.hint, prompt.symbol, 1, 5, true);
        field->setObjectName(QStringLiteral("dailyDiaryPrompt-") + prompt.key);
        field->setText(meta.answers.value(prompt.key));
        layout->addWidget(field);
        // Save and answerField read the answers through this list of key and field pairs, so a
        // field that is not added here would be shown but not saved.
        m_answers.append({prompt.key, field});
    }

    // The footer is kept out of this form's layout, because showMobileDailyDiaryEditor hands it to
    // the sheet separately. Its buttons may thus have a different lifetime from the form.
    m_footer = new QWidget;
    auto *footRow = new QHBoxLayout(m_footer);
    footRow->setContentsMargins(insets::flush);
    footRow->setSpacing(space::related);
    // Only an existing entry can be deleted. For a new one no button is made, which is why refresh
    // tests m_delete before using it.
    if (m_existing) {
        m_delete = outlinedButton(QStringLiteral("Delete Diary Report"), QStringLiteral("delete"));
        m_delete->setObjectName(QStringLiteral("dailyDiaryDelete"));
        connect(m_delete, &QPushButton::clicked, this, [self] {
            if (self) {
                async::detach(self->deleteEntry(), self, lcSite);
            }
        });
        footRow->addWidget(m_delete);
    }
    m_save = siteActionButton(QStringLiteral("Save Diary Report"), QStringLiteral("save"), [self] {
        if (self) {
            async::detach(self->save(), self, lcSite);
        }
    });
    m_save->setObjectName(QStringLiteral("dailyDiarySave"));
    footRow->addWidget(m_save, 1);
    // These two calls come last because they use the photo holder and the buttons created above.
    showPhotos();
    refresh();
}

void MobileDailyDiaryEditorSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The sheet settles its form (phone or wide) once placed over the window; the
    // save button takes that form's height then.
    QPointer<PellorinButton> button(m_save);
    // A zero timer runs once control is back in the event loop, after the current show handling.
    // The timer is dropped if the form dies first, and the button is guarded separately because it
    // lives in the footer.
    QTimer::singleShot(0, this, [button] {
        if (button) {
            remeasureSiteAction(button);
        }
    });
}

// Finds the field of a prompt by its key; an unknown key gives null, so callers have to check.
TextField *MobileDailyDiaryEditorSheet::answerField(const QString &key) const {
    for (const auto &answer : m_answers) {
        if (answer.first == key) {
            return answer.second;
        }
    }
    return nullptr;
}

// Brings the buttons in line with m_saving. It has to be called after each change of that flag, as
// save and deleteEntry do when they raise it and when they clear it.
void MobileDailyDiaryEditorSheet::refresh() {
    m_save->setText(m_saving ? QStringLiteral("Saving...") : QStringLiteral("Save Diary Report"));
    m_save->setEnabled(!m_saving);
    if (m_delete) {
        m_delete->setEnabled(!m_saving);
    }
}

void MobileDailyDiaryEditorSheet::showPhotos() {
    auto *column = static_cast<QVBoxLayout *>(m_photoHolder->layout());
    // The row is thrown away and built again from m_photos instead of being updated, so the list
    // remains the single source of what is shown. Code that changes m_photos must call showPhotos
    // afterwards.
    clearLayout(column);
    QPointer<MobileDailyDiaryEditorSheet> self(this);
    // The row's mark-up button has nothing to do here: diary evidence is kept as
    // it was taken.
    auto *picker = new MobileSnagPhotoRow(
        QStringLiteral("Photo Evidence"), m_photos,
        [self] {
            if (self) {
                async::detach(self->pickPhotos(), self, lcSite);
            }
        },
        [self](const QString &photo) {
            if (self) {
                // Only the first equal photo is removed. If A was picked twice, a list of A, B, A
                // becomes B, A, and one copy is still there.
                self->m_photos.removeOne(photo);
                self->showPhotos();
            }
        },
        [](const QString &) {});
    picker->setObjectName(QStringLiteral("dailyDiaryPhotos"));
    column->addWidget(picker);
}

QCoro::Task<> MobileDailyDiaryEditorSheet::pickPhotos() {
    QPointer<MobileDailyDiaryEditorSheet> self(this);
    auto picking = m_services.pickPhotos(this, true);
    const QStringList picked = co_await std::move(picking);
    // An empty result covers a cancelled picker and leaves the list as it was. Otherwise the new
    // photos are added after the present ones, without a check for repeats.
    if (!self || picked.isEmpty()) {
        co_return;
    }
    self->m_photos += picked;
    self->showPhotos();
}

// Gathers the answers, writes the entry and emits finished only when the write succeeds. After a
// failure the sheet stays open with its text and photos, so the member can try again.
QCoro::Task<> MobileDailyDiaryEditorSheet::save() {
    QPointer<MobileDailyDiaryEditorSheet> self(this);
    // Nothing suspends between this test and the line that raises the flag, so a second tap cannot
    // start a second write.
    if (m_saving) {
        co_return;
    }
    QMap<QString, QString> texts;
    for (const auto &answer : m_answers) {
        texts.insert(answer.first, answer.second->text());
    }
    site::MobileDailyDiaryEntryInput input;
    input.answers = site::trimmedDiaryAnswers(texts);
    // One answer or one photo is enough to save. The message appears only when the trimmed answers
    // come back empty and no photo is attached.
    if (input.answers.isEmpty() && m_photos.isEmpty()) {
        showTransientMessage(this, QString::fromUtf8(site::dailyDiaryNothingToSaveMessage));
        co_return;
    }
    m_saving = true;
    refresh();
    input.existing = m_existing;
    input.project = m_project;
    input.reference = records::nextReference(m_records, QStringLiteral("Daily site diary"));
    input.preset = m_preset;
    input.photos = m_photos;
    const ProjectActionItem entry = site::mobileDailyDiaryEntryForSave(input, Instant::now());
    // A local copy of the pointer keeps the port alive if the sheet is closed during the write.
    const std::shared_ptr<SiteNotesPort> port = m_port;
    QString failure;
    try {
        // The write is started inside the try block, so an error thrown at once is handled like
        // one that arrives during the wait.
        auto writing = m_existing ? port->updateWithoutResponse(entry) : port->createWithoutResponse(entry);
        // A write that exceeds saveLimit is treated as a failed save. The text given here goes to
        // the log, while the member sees the general message.
        auto limited =
            async::withTimeout(std::move(writing), m_services.saveLimit, QStringLiteral("The diary save timed out."));
        co_await std::move(limited);
    } catch (const std::exception &error) {
        failure = daily_diary::captureErrorText(error);
    }
    if (!self) {
        co_return;
    }
    // The flag is cleared before the outcome is examined, so a failed save leaves the buttons
    // usable again.
    self->m_saving = false;
    self->refresh();
    if (!failure.isEmpty()) {
        qCWarning(lcSiteDiary).noquote() << QStringLiteral("Mobile diary save failed: ") + failure;
        showTransientMessage(self, QString::fromUtf8(site::dailyDiarySaveFailedMessage));
        co_return;
    }
    // This comes last because the sheet accepts itself on the signal, and nothing here may touch
    // the form after that.
    Q_EMIT self->finished();
}

// Asks first, then deletes the existing entry and closes the sheet through finished. It does
// nothing for a new entry or while a save is running.
QCoro::Task<> MobileDailyDiaryEditorSheet::deleteEntry() {
    QPointer<MobileDailyDiaryEditorSheet> self(this);
    if (!m_existing || m_saving) {
        co_return;
    }
    // The entry is copied so that its id and reference remain available after the waits, even if
    // the form has gone.
    const ProjectActionItem entry = *m_existing;
    auto asking = daily_diary::confirmCaptureDelete(this, QStringLiteral("Delete diary entry?"),
                                                    QStringLiteral("This removes ") + entry.displayReference() +
                                                        QStringLiteral(" from the report."),
                                                    QStringLiteral("dailyDiaryDeleteConfirm"));
    const bool yes = co_await std::move(asking);
    if (!self || !yes) {
        co_return;
    }
    // The flag is raised only after a yes, so cancelling leaves the buttons untouched. Save tests
    // the same flag and is blocked while the delete runs.
    self->m_saving = true;
    self->refresh();
    const std::shared_ptr<SiteNotesPort> port = m_port;
    bool failed = false;
    try {
        auto deleting = port->deleteRecord(entry.id);
        co_await std::move(deleting);
    } catch (const std::exception &error) {
        // Logged ahead of the test on self, so a failed delete is recorded even if the sheet was
        // closed in the meantime.
        qCWarning(lcSiteDiary).noquote() << QStringLiteral("Mobile diary delete failed: ") +
                                                daily_diary::captureErrorText(error);
        failed = true;
    }
    if (!self) {
        co_return;
    }
    self->m_saving = false;
    self->refresh();
    if (failed) {
        showTransientMessage(self, QString::fromUtf8(site::dailyDiaryDeleteFailedMessage));
        co_return;
    }
    Q_EMIT self->finished();
}

// Opens the editor for a new entry or, when one is passed, for an existing entry, and finishes
// when the sheet is done. The caller is not told whether something was saved, deleted or cancelled
// and has to look at the records for that.
QCoro::Task<> showMobileDailyDiaryEditor(QWidget *context, SiteCaptureServices services,
                                         std::shared_ptr<SiteNotesPort> port, Project project,
                                         QList<ProjectActionItem> records, site::MobileDailyDiaryReportPreset preset,
                                         std::optional<ProjectActionItem> existing) {
    // Read before the optional is moved into the form, so the sheet's title does not depend on a
    // moved-from value.
    const bool editing = existing.has_value();
    auto *form = new MobileDailyDiaryEditorSheet(std::move(services), port, project, std::move(records),
                                                 std::move(preset), std::move(existing));
    auto *sheet = new MobileBottomSheetShell(
        context, QStringLiteral("menu_book"), diaryAccent,
        editing ? QStringLiteral("Edit Diary Report") : QStringLiteral("Add Diary Report"), form, form->footer(), 780);
    sheet->setObjectName(QStringLiteral("dailyDiaryEditorSheet"));
    // Both a save and a delete end in finished, so this one connection closes the sheet for
    // either.
    QObject::connect(form, &MobileDailyDiaryEditorSheet::finished, sheet, [sheet] { sheet->accept(); });
    co_await openMobileSheet(sheet);
}

// ---- the start dialog
// ----------------------------------------------------------------------------

QCoro::Task<std::optional<site::MobileDailyDiaryReportPreset>>
showMobileDailyDiaryStartSheet(QWidget *context, SiteCaptureServices services) {
    // Completing the services first guarantees that pickDate can be called when the date tile is
    // tapped.
    services = completedCaptureServices(std::move(services));
    QPointer<QWidget> guard(context);
    // The date is shared because three parties use it: this function, the tile's callback and the
    // picker coroutine, which can still be running when the dialog closes.
    auto chosen = std::make_shared<QDate>(QDate::currentDate());
    QPointer<DialogFrame> dialog = new DialogFrame(context, QStringLiteral("New Daily Site Diary"), 420);
    dialog->setObjectName(QStringLiteral("dailyDiaryStart"));
    auto *text = new QLabel(QStringLiteral("Choose the date this diary relates to. Today "
                                           "is selected automatically."));
    text->setWordWrap(true);
    dialog->content()->addWidget(text);
    auto *tile = new MobileTapRow;
    tile->setObjectName(QStringLiteral("dailyDiaryDateTile"));
    auto *tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(insets::row);
    tileRow->addWidget(mobileSymbol(QStringLiteral("calendar_today"), diaryAccent, 20));
    auto *tileTexts = new QVBoxLayout;
    tileTexts->setSpacing(space::hairline);
    tileTexts->addWidget(new QLabel(QStringLiteral("Diary date")));
    QPointer<QLabel> dateLabel = new QLabel(site::englishDate(*chosen, QStringLiteral("dddd dd MMMM yyyy")));
    dateLabel->setObjectName(QStringLiteral("dailyDiaryStartDate"));
    tileTexts->addWidget(dateLabel);
    tileRow->addLayout(tileTexts, 1);
    tileRow->addWidget(mobileSymbol(QStringLiteral("edit_calendar"), diaryAccent, 20));
    dialog->content()->addWidget(tile);
    QPointer<QWidget> at(dialog.data());
    // The click handler captures copies and guarded pointers only, and the dialog as receiver ends
    // the connection when it is destroyed.
    QObject::connect(tile, &MobileTapRow::clicked, dialog.data(), [at, dateLabel, chosen, services] {
        async::detach(chooseDiaryDay(at, dateLabel, chosen, services), at, lcSite);
    });
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Continue"));
    DialogResult finished(dialog);
    dialog->open();
    const int answer = co_await finished;
    if (dialog) {
        dialog->deleteLater();
    }
    // Cancelling gives no preset, and neither does a context that vanished during the wait, even
    // if "Continue" was pressed.
    if (!guard || answer != QDialog::Accepted) {
        co_return std::nullopt;
    }
    // The date is read only now, so it is the last one picked, or today if the tile was never
    // used.
    co_return site::MobileDailyDiaryReportPreset{QString::fromUtf8(site::dailyDiaryDefaultTitle), *chosen};
}

// ---- the screen
// ----------------------------------------------------------------------------------

MobileDailyDiaryScreen::MobileDailyDiaryScreen(SiteScreenContext context, SiteCaptureServices services,
                                               std::shared_ptr<SiteNotesPort> port, QWidget *parent)
    : SiteRecordsScreen(std::move(context), std::move(port), parent),
      m_services(completedCaptureServices(std::move(services))) {
    setObjectName(QStringLiteral("mobileDailyDiaryScreen"));
}

// Groups the diary entries among the screen's records afresh on each call. No result is kept, so
// callers see the present records but should hold on to the list if they need it twice.
QList<site::CaptureReportGroup> MobileDailyDiaryScreen::reports() const {
    QList<ProjectActionItem> entries;
    for (const ProjectActionItem &record : records()) {
        if (records::isDailyDiaryItem(record)) {
            entries.append(record);
        }
    }
    return site::mobileDailyDiaryReportGroups(entries);
}

// Looks up the remembered key in the current groups. The result is empty when nothing is selected
// and also when the selected report no longer exists.
std::optional<site::CaptureReportGroup> MobileDailyDiaryScreen::selectedReport() const {
    if (!m_selected) {
        return std::nullopt;
    }
    for (const site::CaptureReportGroup &report : reports()) {
        if (report.key == *m_selected) {
            return report;
        }
    }
    return std::nullopt;
}

// Switches the view: a key opens that report and nullopt goes back to the list. The key must be
// stored before the rebuild, since buildContent reads it.
void MobileDailyDiaryScreen::select(std::optional<QString> key) {
    m_selected = std::move(key);
    rebuildContent();
}

QWidget *MobileDailyDiaryScreen::buildContent(const QList<ProjectActionItem> &) {
    const QList<site::CaptureReportGroup> all = reports();
    // A key without a matching report falls through to the list, so deleting the last entry of the
    // open report does not leave an empty page.
    if (const std::optional<site::CaptureReportGroup> report = selectedReport()) {
        return buildReport(*report);
    }
    return buildList(all);
}

namespace {

// Shared by the list and the report page, which differ in where back leads. The PDF button goes to
// print, which works out from the selection what to print.
QWidget *diaryTopBar(MobileDailyDiaryScreen *screen, bool hasReports, std::function<void()> onBack) {
    QPointer<MobileDailyDiaryScreen> self(screen);
    std::optional<QString> symbol;
    std::function<void()> action;
    // Without reports both the symbol and the action stay empty, so there is no printing to offer.
    if (hasReports) {
        symbol = QStringLiteral("picture_as_pdf");
        action = [self] {
            if (self) {
                async::detach(self->print(), self, lcSite);
            }
        };
    }
    auto *bar = new MobileItemsTopBar(QStringLiteral("Site Diary"), std::move(onBack), diaryAccent, symbol, action,
                                      {trainingLesson(8)});
    bar->setObjectName(QStringLiteral("dailyDiaryTopBar"));
    return bar;
}

// Builds the list's card for one report. The callback is called unchecked, so it must not be
// empty.
QWidget *diaryReportCard(const site::CaptureReportGroup &report, std::function<void()> onTap) {
    auto *card = new MobileTapRow;
    card->setObjectName(QStringLiteral("dailyDiaryReportCard"));
    card->setProperty("reportKey", report.key);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->setSpacing(space::items);
    row->addWidget(new IconTile(QStringLiteral("menu_book"), diaryAccent, 44, 22), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(sizedLabel(site::englishDate(report.date, QStringLiteral("dddd d MMMM")), 16, QFont::Black,
                                QStringLiteral("primary"), false));
    texts->addWidget(sizedLabel(report.date.toString(QStringLiteral("yyyy")), 12, QFont::Normal,
                                QStringLiteral("secondary"), false));
    const site::DailyDiaryCardText cardText = site::dailyDiaryCardText(report);
    if (cardText.summary) {
        auto *summary = sizedLabel(*cardText.summary, 13, QFont::Normal, QStringLiteral("primary"));
        summary->setObjectName(QStringLiteral("dailyDiarySummary"));
        // Limits the summary to two lines plus two pixels. With a line spacing of 17 the limit is
        // 17 * 2 + 2 = 36 pixels, and longer text is cut off there.
        summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(summary);
    }
    if (cardText.areas) {
        auto *areas = sizedLabel(QStringLiteral("Areas: ") + *cardText.areas, 12, QFont::Normal,
                                 QStringLiteral("secondary"), false);
        areas->setObjectName(QStringLiteral("dailyDiaryAreas"));
        texts->addWidget(areas);
    }
    auto *counts = sizedLabel(cardText.counts, 12, QFont::Bold, QStringLiteral("secondary"), false);
    counts->setObjectName(QStringLiteral("dailyDiaryCounts"));
    texts->addWidget(counts);
    row->addLayout(texts, 1);
    row->addWidget(mobileSymbol(QStringLiteral("chevron_right"), diaryMuted, 22));
    QObject::connect(card, &MobileTapRow::clicked, card, [onTap] { onTap(); });
    return card;
}

// Builds the card at the top of a report page. As with the report card, the callback must not be
// empty.
QWidget *diaryEntryCard(const ProjectActionItem &entry, std::function<void()> onTap) {
    auto *card = new MobileTapRow;
    card->setObjectName(QStringLiteral("dailyDiaryEntryCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->setSpacing(space::items);
    row->addWidget(new DiaryEntryThumbnail(entry.photoUrls));
    const site::MobileDailyDiaryMeta meta = site::dailyDiaryMetaFor(entry);
    auto *texts = new QVBoxLayout;
    // The date shown is derived from the entry together with its meta, not taken from the group
    // that it belongs to.
    texts->addWidget(
        sizedLabel(site::englishDate(site::dailyDiaryReportDateOf(entry, meta), QStringLiteral("dddd d MMMM yyyy")), 15,
                   QFont::Black, QStringLiteral("primary")));
    auto *line = sizedLabel(site::dailyDiaryEntryLine(entry), 12, QFont::Normal, QStringLiteral("secondary"));
    line->setObjectName(QStringLiteral("dailyDiaryEntryLine"));
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addWidget(mobileSymbol(QStringLiteral("edit"), diaryAccent, 20));
    QObject::connect(card, &MobileTapRow::clicked, card, [onTap] { onTap(); });
    return card;
}

} // namespace

QWidget *MobileDailyDiaryScreen::buildList(const QList<site::CaptureReportGroup> &reports) {
    QPointer<MobileDailyDiaryScreen> self(this);
    report_list::ReportList list;
    list.topBar = diaryTopBar(this, !reports.isEmpty(), m_context.onBack);
    list.projectName = m_context.project.projectName;
    list.countLine =
        mobileSectionLabel(QStringLiteral("Diary Reports (") + QString::number(reports.size()) + QLatin1Char(')'));
    list.countLine->setObjectName(QStringLiteral("dailyDiaryReportCount"));
    list.emptyState = report_list::noReportsPanel(QStringLiteral("dailyDiaryEmpty"),
                                                  QStringLiteral("No Daily Site Diary reports have been started yet."));
    for (const site::CaptureReportGroup &report : reports) {
        // The key is copied because the callback runs long after the loop; a reference to the
        // report would dangle by then.
        const QString key = report.key;
        list.reports.append(diaryReportCard(report, [self, key] {
            if (self) {
                self->select(key);
            }
        }));
    }
    list.addButton = siteActionButton(QStringLiteral("Add Diary Report"), QStringLiteral("menu_book"), [self] {
        if (self) {
            async::detach(self->addReport(), self, lcSite);
        }
    });
    list.addButton->setObjectName(QStringLiteral("dailyDiaryAdd"));
    return report_list::reportListScreen(list);
}

// Builds the page of one report: the entry card, a panel per answered question and the edit
// button. The report must hold at least one record, since the first is read without a check.
QWidget *MobileDailyDiaryScreen::buildReport(const site::CaptureReportGroup &report) {
    QVBoxLayout *layout = nullptr;
    QWidget *content = report_list::captureColumn(&layout, space::items);
    layout->setContentsMargins(space::groups, space::items, space::groups, space::sections);
    QPointer<MobileDailyDiaryScreen> self(this);
    // Back on this page returns to the list inside the same screen; only the list's top bar uses
    // the onBack of the context.
    layout->addWidget(diaryTopBar(this, true, [self] {
        if (self) {
            self->select(std::nullopt);
        }
    }));
    layout->addWidget(sizedLabel(m_context.project.projectName, 12, QFont::Normal, QStringLiteral("secondary")));
    // The card and the button share this callback. It captures no record: editSelected looks the
    // report up again, so editing starts from the current data.
    const auto edit = [self] {
        if (self) {
            async::detach(self->editSelected(), self, lcSite);
        }
    };
    // The page shows the first record of the group, and editSelected opens that same one, so the
    // two have to stay in step. Printing takes all records of the group.
    const ProjectActionItem &first = report.records.first();
    layout->addWidget(diaryEntryCard(first, edit));
    const site::MobileDailyDiaryMeta meta = site::dailyDiaryMetaFor(first);
    for (const records::DailyDiaryPrompt &prompt : records::siteDailyDiaryPrompts()) {
        // An answer made only of spaces counts as unanswered and gets no panel.
        const QString answer = meta.answers.value(prompt.key).trimmed();
        if (answer.isEmpty()) {
            continue;
        }
        auto *panel = new PanelFrame(site::mobilePanelDecoration());
        panel->setObjectName(QStringLiteral("dailyDiaryAnswer-") + prompt.key);
        auto *panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(space::items, space::items, space::items, space::items);
        auto *heading = new QHBoxLayout;
        heading->addWidget(mobileSymbol(prompt.symbol, diaryAccent, 18));
        heading->addWidget(sizedLabel(prompt.question, 13, QFont::Bold, QStringLiteral("secondary")), 1);
        panelColumn->addLayout(heading);
        panelColumn->addWidget(sizedLabel(answer, 14, QFont::Normal, QStringLiteral("primary")));
        layout->addWidget(panel);
    }
    layout->addStretch(1);
    auto *button = siteActionButton(QStringLiteral("Edit Diary Details"), QStringLiteral("edit"), edit);
    button->setObjectName(QStringLiteral("dailyDiaryEdit"));
    return report_list::capturePage(content, button);
}

// Asks for a date and then either opens the report that is already there or starts the editor for
// a new one.
QCoro::Task<> MobileDailyDiaryScreen::addReport() {
    QPointer<MobileDailyDiaryScreen> self(this);
    auto starting = showMobileDailyDiaryStartSheet(this, m_services);
    const std::optional<site::MobileDailyDiaryReportPreset> preset = co_await std::move(starting);
    if (!self || !preset) {
        co_return;
    }
    // The reports are read after the dialog has closed, so one that arrived while it was open is
    // found too. Opening it keeps a second report for the same day from being started here.
    if (const std::optional<site::CaptureReportGroup> existing =
            site::dailyDiaryReportOn(self->reports(), preset->date)) {
        self->select(existing->key);
        co_return;
    }
    auto editing = showMobileDailyDiaryEditor(self, self->m_services, self->port(), self->m_context.project,
                                              self->records(), *preset);
    co_await std::move(editing);
}

// Opens the editor on the selected report's first record, with the preset rebuilt from the report
// so that title and date carry over. Nothing after the wait uses the screen, so no guard is
// needed.
QCoro::Task<> MobileDailyDiaryScreen::editSelected() {
    const std::optional<site::CaptureReportGroup> report = selectedReport();
    if (!report || report->records.isEmpty()) {
        co_return;
    }
    const site::MobileDailyDiaryReportPreset preset{report->title, report->date};
    auto editing = showMobileDailyDiaryEditor(this, m_services, port(), m_context.project, records(), preset,
                                              report->records.first());
    co_await std::move(editing);
}

// An open report is printed at once with all its records; from the list, the member is asked for a
// range of dates first. A selected key whose report has gone also leads to the range.
QCoro::Task<> MobileDailyDiaryScreen::print() {
    if (const std::optional<site::CaptureReportGroup> report = selectedReport()) {
        auto printing = printReport(report->records, site::mobileDailyDiaryReportTitle(*report));
        co_await std::move(printing);
        co_return;
    }
    auto ranging = printRange();
    co_await std::move(ranging);
}

// The groups are read once and used both for the limits of the picker and for the selection
// afterwards, so the two agree even if records change while the picker is open.
QCoro::Task<> MobileDailyDiaryScreen::printRange() {
    QPointer<MobileDailyDiaryScreen> self(this);
    const QList<site::CaptureReportGroup> all = reports();
    const std::optional<site::DailyDiaryRangeSpan> span = site::dailyDiaryRangeSpan(all);
    if (!span) {
        co_return;
    }
    DateRangePickerOptions options;
    options.helpText = QStringLiteral("Select diary dates to print");
    options.confirmText = QStringLiteral("Create PDF");
    // The picker starts with the whole span selected, so confirming straight away covers all the
    // reports.
    const std::optional<DateRange> initial = DateRange{span->first, span->last};
    auto picking = m_services.pickRange(this, span->first, span->last, initial, options);
    const std::optional<DateRange> range = co_await std::move(picking);
    if (!self || !range) {
        co_return;
    }
    const site::DailyDiaryRangePrint chosen = site::dailyDiaryRangePrint(all, range->start, range->end);
    // A range inside the span can still be empty: with diaries on the 2nd, 5th and 9th, choosing
    // the 6th to the 8th finds nothing, and no PDF is made.
    if (chosen.entries.isEmpty()) {
        showTransientMessage(self, QString::fromUtf8(site::dailyDiaryEmptyRangeMessage));
        co_return;
    }
    auto printing = self->printReport(chosen.entries, chosen.title);
    co_await std::move(printing);
}

// Builds the PDF and opens its preview. Project and port are copied before the first wait, so the
// later steps do not need the screen's members.
QCoro::Task<> MobileDailyDiaryScreen::printReport(QList<ProjectActionItem> entries, QString title) {
    QPointer<MobileDailyDiaryScreen> self(this);
    const Project project = m_context.project;
    const std::shared_ptr<SiteNotesPort> notes = port();
    QString failure;
    try {
        // A builder given in the services wins, and the container is asked only when there is
        // none. The local copy keeps the function object alive while its task is awaited.
        const auto build =
            m_services.diaryPdf ? m_services.diaryPdf : portOf(this, siteRecordPdfBuildersPort).dailySiteDiary;
        auto building = build(entries, project, title);
        const QByteArray bytes = co_await std::move(building);
        // If the screen was left while the PDF was being built, the bytes are dropped and no
        // preview opens.
        if (!self) {
            co_return;
        }
        auto previewing =
            previewSitePdf(notes, bytes, site::capturePdfFileName(project.projectName, title), project, title, title);
        co_await std::move(previewing);
    } catch (const std::exception &error) {
        failure = daily_diary::captureErrorText(error);
    }
    // Here the member sees the error's own text, unlike the fixed messages for saving and
    // deleting.
    if (self && !failure.isEmpty()) {
        showTransientMessage(self, failure);
    }
}

// Ties the diary's screen id to a factory that passes only the context. The services then get
// their defaults in the constructor, and the PDF builder is taken from the container when
// printing.
void registerSiteDiaryScreen() {
    registerSiteScreen(site::SiteScreen::dailyDiary,
                       [](const SiteScreenContext &context) { return new MobileDailyDiaryScreen(context); });
}

} // namespace pellorin::site
