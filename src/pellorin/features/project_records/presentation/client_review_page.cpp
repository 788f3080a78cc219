/*
 * Runs the page on which a client or a trade answers a project's records from a link, keeps a PDF
 * copy and sends the answers back. The constructor and setArguments() start loadReview(), and
 * applyLoaded() turns its payload into editors, statuses and photo lists keyed by record id.
 * rebuild() then lays out the whole body again from that state, while the editors themselves live
 * on from one body to the next. Downloads and submissions read the answers through responses().
 * The long steps are coroutines, so they check that the page still exists before using it after a
 * wait.
 */
#include "features/project_records/presentation/client_review_page.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/errors/app_error.h"
#include "core/values/tolerant_json.h"
#include "model/records/data/records_logging.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/snag_meta.h"
#include "features/project_records/presentation/action_form_theme.h"
#include "features/project_records/presentation/client_review_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/transient_message.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace {

constexpr int reviewMargin = 24;
constexpr QRgb reviewPageBackground = reviewpalette::frame;
const char *const noProjectMessage = "This action review link is not available.";

// Keeps the alpha byte of the value; the QColor constructor that takes a QRgb would ignore it and
// give an opaque colour.
QColor tone(QRgb value) { return QColor::fromRgba(value); }

// Other leaves the switch and shares the last return with any value outside the enumerators. As
// there is no default label, a compiler can warn when a new kind is added and not handled here.
ReviewLoadFailure friendlyKind(ReviewLoadFailureKind kind) {
    switch (kind) {
    case ReviewLoadFailureKind::BackendNotReady: return ReviewLoadFailure::BackendNotReady;
    case ReviewLoadFailureKind::LinkRefused: return ReviewLoadFailure::LinkUnavailable;
    case ReviewLoadFailureKind::Other: break;
    }
    return ReviewLoadFailure::Other;
}

// A framed dark panel of the review frame.
ReviewBox *darkPanel() {
    auto *panel = new ReviewBox(tone(reviewpalette::darkPanel), tone(reviewpalette::darkPanelBorder), 14);
    return panel;
}

QWidget *darkPanelWithText(const QString &text, const QString &objectName) {
    ReviewBox *panel = darkPanel();
    panel->setObjectName(objectName);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::panel);
    QLabel *label = reviewLabel(text, 15, true, tone(reviewpalette::darkInk));
    // The text can be found by a name made from the panel's: "client-review-error" gives
    // "client-review-error-text".
    label->setObjectName(objectName + QStringLiteral("-text"));
    column->addWidget(label);
    return panel;
}

// A caption over a control, in the light form.
QWidget *captioned(const QString &caption, QWidget *control, QColor captionColour) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    column->addWidget(reviewLabel(caption, 12, true, captionColour, false));
    column->addWidget(control);
    // A widget moved to a new parent stays hidden until it is shown, and the reused inputs come
    // here from a hidden holder. The call must follow addWidget(), which makes the box the parent;
    // a control without a parent would open as a window of its own.
    control->show();
    return box;
}

// Bounds the height of an editor in text lines, counting the document margin and frame on both
// sides plus 4 pixels. With a line spacing of 16, a margin of 4 and a frame of 1, the extra is 8 +
// 2 + 4 = 14, so a range of 2 to 5 lines gives 46 to 94 pixels. The font is read at the time of
// the call, so a later font change needs another call.
void setLineRange(QPlainTextEdit *edit, int fewest, int most) {
    const int line = edit->fontMetrics().lineSpacing();
    const int frame = 2 * int(edit->document()->documentMargin()) + 2 * edit->frameWidth() + 4;
    edit->setMinimumHeight(fewest * line + frame);
    edit->setMaximumHeight(most * line + frame);
}

// The header's logo: the company logo fitted inside 210 x 74, or the empty frame.
QWidget *clientLogo(const ProgrammeTitleDefaults &defaults) {
    auto *frame = new ReviewBox(tone(reviewpalette::card), tone(reviewpalette::border), 8);
    frame->setObjectName(QStringLiteral("client-logo"));
    frame->setFixedSize(210, 74);
    // Without logo bytes, or with bytes that do not decode to an image, the frame stays empty but
    // keeps its size, so the header does not shift.
    if (const std::optional<QByteArray> bytes = defaults.companyLogoBytes()) {
        const QImage image = QImage::fromData(*bytes);
        if (!image.isNull()) {
            auto *picture = new QLabel(frame);
            picture->setObjectName(QStringLiteral("client-logo-picture"));
            // The 194 x 58 area is the 210 x 74 frame less 8 pixels on each side. The proportions
            // are kept and small logos are enlarged: a 100 x 100 image becomes 58 x 58, centred in
            // the area.
            picture->setPixmap(
                QPixmap::fromImage(image.scaled(QSize(194, 58), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            picture->setAlignment(Qt::AlignCenter);
            picture->setGeometry(8, 8, 194, 58);
        }
    }
    return frame;
}

// A figure tile: the label over the value.
QWidget *clientMetric(const QString &label, int value) {
    auto *tile = new ReviewBox(tone(reviewpalette::frameTile), tone(reviewpalette::frameTileBorder), 10);
    // MetricRow finds its tiles by this name when it is resized. A name changed here alone would
    // leave the tiles at the width they had when they were added.
    tile->setObjectName(QStringLiteral("client-metric"));
    tile->setProperty("metricLabel", label);
    tile->setProperty("metricValue", value);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(insets::row);
    column->setSpacing(space::hairline);
    column->addWidget(reviewLabel(label, 12, true, tone(reviewpalette::darkMuted), false));
    column->addWidget(reviewLabel(QString::number(value), 22, true, tone(reviewpalette::darkInk), false));
    return tile;
}

// The wrapping row of figure tiles, each as wide as the row's width asks.
class MetricRow : public QWidget {
public:
    // add() reaches the flow layout through layout(), so it has to be in place from construction
    // on.
    MetricRow() { new FlowLayout(this, 12); }
    void add(QWidget *tile) {
        layout()->addWidget(tile);
        // Before the row has been laid out its width is provisional. The tile still gets a width
        // now, and resizeEvent() replaces it once the real one is known.
        tile->setFixedWidth(clientMetricTileWidth(width()));
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        const int tileWidth = clientMetricTileWidth(width());
        // The tiles are direct children because the row's own layout holds them, so the search
        // need not go into the tiles' labels.
        for (QWidget *tile : findChildren<QWidget *>(QStringLiteral("client-metric"), Qt::FindDirectChildrenOnly)) {
            tile->setFixedWidth(tileWidth);
        }
    }
};

// The choices before sending, as the dialog's result codes.
enum class SubmitPdfChoice { cancel = 10, submitWithoutPdf = 11, downloadPdf = 12 };

// "Download PDF before submitting?": Cancel, Submit without PDF, or Download PDF first.
QDialog *submitPdfChoiceDialog(QWidget *parent) {
    auto *dialog = new DialogFrame(parent, QStringLiteral("Download PDF before submitting?"), 520);
    dialog->setObjectName(QStringLiteral("client-submit-pdf-choice"));
    // Ending the dialog with done() also deletes it, so callers take the answer from the finished
    // result and must not use or delete the dialog afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QLabel *text = reviewLabel(QStringLiteral("This will give you a copy of the review with the current responses "
                                              "before they are sent back to Pellorin."),
                               14, false, dialog->palette().color(QPalette::WindowText));
    text->setStyleSheet(QString());
    dialog->content()->addWidget(text);
    // Ties a button to the result code the dialog ends with. The codes start at 10 to stay clear
    // of QDialog's own Rejected (0) and Accepted (1), so Escape gives 0 and cannot be taken for
    // one of the three buttons.
    const auto choice = [dialog](PellorinButton *button, SubmitPdfChoice code) {
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, code] { dialog->done(int(code)); });
    };
    choice(dialog->addButton(PellorinButton::Kind::text, QStringLiteral("Cancel")), SubmitPdfChoice::cancel);
    choice(dialog->addButton(PellorinButton::Kind::outlined, QStringLiteral("Submit without PDF")),
           SubmitPdfChoice::submitWithoutPdf);
    choice(dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Download PDF first"),
                             QStringLiteral("picture_as_pdf")),
           SubmitPdfChoice::downloadPdf);
    return dialog;
}

} // namespace

// --- Lifecycle -----------------------------------------------------------------------------------

ProjectActionsClientReviewPage::ProjectActionsClientReviewPage(Arguments arguments, ClientReviewServices services,
                                                               QWidget *parent)
    : QScrollArea(parent), m_arguments(std::move(arguments)), m_services(std::move(services)),
      m_kind(clientReviewKind(m_arguments.type)), m_tradeFilter(QString::fromLatin1(allTradesFilter)) {
    setObjectName(QStringLiteral("client-review-page"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // With the bar always shown, the width left for the body does not depend on its height. A bar
    // that came and went would change the width whenever a rebuild made the page longer or
    // shorter.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette background = palette();
    background.setColor(QPalette::Window, tone(reviewPageBackground));
    setPalette(background);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(background);

    // A hidden parent for the editors while no body shows them. rebuild() moves them back here
    // before it drops the old body, which is how typed text survives a new layout.
    m_holder = new QWidget(this);
    m_holder->hide();
    m_organisation = new QLineEdit(m_holder);
    m_organisation->setObjectName(QStringLiteral("client-review-organisation"));
    m_signatory = new QLineEdit(m_holder);
    m_signatory->setObjectName(QStringLiteral("client-review-signatory"));
    // textEdited is sent for the user's typing and not for setText(), so filling the field from
    // code would leave the copy flag alone.
    connect(m_organisation, &QLineEdit::textEdited, this, [this] { markClientPdfStale(); });
    connect(m_signatory, &QLineEdit::textEdited, this, [this] { markClientPdfStale(); });

    // Comes before the load so that the page has a body while the request is still out.
    rebuild();
    async::detach(loadReview(++m_generation), QCoreApplication::instance(), lcRecords);
}

ProjectActionsClientReviewPage::~ProjectActionsClientReviewPage() { clearReviewControllers(); }

void ProjectActionsClientReviewPage::setArguments(Arguments arguments) {
    // Setting the same arguments again must not restart the load, as that would throw away the
    // answers already typed.
    if (arguments == m_arguments) {
        return;
    }
    // Goes before rebuild(), which moves whatever is still in m_comments back to the holder. Once
    // the map is empty, the editors of the previous link are left to their deletion.
    clearReviewControllers();
    m_arguments = std::move(arguments);
    m_kind = clientReviewKind(m_arguments.type);
    m_loading = true;
    m_submitting = false;
    m_submitted = false;
    m_copyDownloaded = false;
    m_error.reset();
    m_visible.clear();
    rebuild();
    // The raised generation overtakes a load that is still running: its result or its failure is
    // dropped when it arrives, so a slow earlier link cannot replace the page of the later one.
    async::detach(loadReview(++m_generation), QCoreApplication::instance(), lcRecords);
}

void ProjectActionsClientReviewPage::clearReviewControllers() {
    for (QPlainTextEdit *input : std::as_const(m_comments)) {
        // The editors may still be part of the body on screen, so they go when control is back in
        // the event loop. The map is emptied at once, so lookups no longer find them.
        input->deleteLater();
    }
    m_comments.clear();
    m_statuses.clear();
    m_tradePhotos.clear();
    m_tradeFilter = QString::fromLatin1(allTradesFilter);
}

QCoro::Task<> ProjectActionsClientReviewPage::loadReview(int generation) {
    // Becomes null when the page is destroyed during a wait. The arguments and services are copied
    // for the same reason: the coroutine can outlive the page, and setArguments() can replace the
    // members while it waits.
    QPointer<ProjectActionsClientReviewPage> self(this);
    const Arguments arguments = m_arguments;
    const ClientReviewServices services = m_services;
    // True when the page is gone or a later load has begun. The order of the two tests matters, as
    // the generation can be read only from a live page.
    const auto overtaken = [&self, generation] { return !self || self->m_generation != generation; };
    std::exception_ptr failure;
    try {
        auto loading = services.loadPayload(arguments.projectId, arguments.token);
        const ActionReviewPayload loaded = co_await std::move(loading);
        if (overtaken()) {
            co_return;
        }
        if (!loaded.project) {
            // Joins the failure path at the end of the function. The reader sees the text chosen
            // there for the failure kind, not this message itself.
            throw AppError(QString::fromLatin1(noProjectMessage));
        }
        const Project project = *loaded.project;
        ProgrammeTitleDefaults defaults = loaded.settings.value_or(ProgrammeTitleDefaults::builtIn());
        const bool signedIn = services.signedIn && services.signedIn();
        // The stored defaults are asked for only when the payload brought no logo, someone is
        // signed in, the service is there and the project names a workspace. If one of these does
        // not hold, the payload's defaults or the built-in ones stand.
        if (!defaults.hasCompanyLogo() && signedIn && services.loadStoredDefaults && project.workspaceId) {
            // Only to find a logo; whatever goes wrong here leaves the payload's defaults.
            try {
                auto asking = services.loadStoredDefaults(*project.workspaceId);
                const std::optional<QString> stored = co_await std::move(asking);
                // A document that parses replaces the defaults as a whole, not just the logo. An
                // absent or unreadable one leaves them as they were.
                if (const std::optional<QJsonObject> document = stored ? parseJsonObject(*stored) : std::nullopt) {
                    defaults = ProgrammeTitleDefaults::fromJson(*document);
                }
            } catch (...) {
                qCWarning(lcRecords) << "Loading the stored title defaults failed:"
                                     << failureMessage(std::current_exception());
            }
            // Asked again because the page may have gone, or moved to another link, during this
            // second wait.
            if (overtaken()) {
                co_return;
            }
        }
        self->applyLoaded(loaded, std::move(defaults), loaded.actions, project);
    } catch (...) {
        // The failure is only kept here and dealt with after the handler, once it is known that
        // the page is still there and still wants this load.
        failure = std::current_exception();
    }
    if (!failure || overtaken()) {
        co_return;
    }
    // Without a classifier, a failure counts as Other and gets the text for that kind.
    const ReviewLoadFailureKind kind = services.classify ? services.classify(failure) : ReviewLoadFailureKind::Other;
    self->m_error = friendlyActionReviewError(friendlyKind(kind));
    self->m_loading = false;
    self->rebuild();
}

void ProjectActionsClientReviewPage::applyLoaded(const ActionReviewPayload &loaded, ProgrammeTitleDefaults defaults,
                                                 QList<ProjectActionItem> records, Project project) {
    m_project = std::move(project);
    m_defaults = std::move(defaults);
    // Must come before the next line, which moves the records away. m_visible holds just what this
    // review shows, while m_allRecords keeps the full list, from which the drawings for plans and
    // groups are taken.
    m_visible = clientReviewVisibleRecords(records, m_kind, m_arguments.snagList.value_or(QString()));
    m_allRecords = std::move(records);
    m_inlined = loaded.inlined;
    m_loading = false;
    m_copyDownloaded = false;
    const bool trade = isTradeSnagReview(m_kind);
    for (const ProjectActionItem &record : std::as_const(m_visible)) {
        auto *input = new QPlainTextEdit(m_holder);
        input->setObjectName(QStringLiteral("client-review-comment"));
        input->setProperty("recordId", record.id);
        // The text is set before the signal is connected, so filling in the stored comment does
        // not count as an edit by the reader.
        input->setPlainText(trade ? records::snagCompletionComment(record).value_or(QString())
                                  : record.clientComment.value_or(QString()));
        connect(input, &QPlainTextEdit::textChanged, this, [this] { markClientPdfStale(); });
        m_comments.insert(record.id, input);
        m_statuses.insert(record.id, clientReviewStatusFor(record.clientStatus, m_kind));
        if (trade) {
            // A working copy for this page: photos added or removed change this list, and the
            // record keeps its own until a trade update has been sent.
            m_tradePhotos.insert(record.id, records::snagCompletionPhotos(record));
        }
    }
    rebuild();
}

// --- Responses -----------------------------------------------------------------------------------

std::optional<QString> ProjectActionsClientReviewPage::statusFor(const QString &recordId) const {
    const auto found = m_statuses.constFind(recordId);
    return found == m_statuses.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

// Tells no entry from an empty list. None means that nothing is held for the record, as in a
// client review; an empty list means that there are no photos now, for example after the last was
// removed.
std::optional<QStringList> ProjectActionsClientReviewPage::tradePhotosFor(const QString &recordId) const {
    const auto found = m_tradePhotos.constFind(recordId);
    return found == m_tradePhotos.constEnd() ? std::nullopt : std::optional<QStringList>(*found);
}

QPlainTextEdit *ProjectActionsClientReviewPage::commentInput(const QString &recordId) const {
    // Null for an id that has no editor, so callers have to check.
    return m_comments.value(recordId);
}

QHash<QString, ClientRecordResponse> ProjectActionsClientReviewPage::responses() const {
    QHash<QString, ClientRecordResponse> held;
    // Walks every visible record and not just those the trade filter shows, so answers given under
    // one trade are still included after the filter moves to another.
    for (const ProjectActionItem &record : m_visible) {
        ClientRecordResponse response;
        if (QPlainTextEdit *input = m_comments.value(record.id)) {
            response.comment = input->toPlainText();
        }
        response.status = statusFor(record.id);
        response.tradePhotos = tradePhotosFor(record.id);
        held.insert(record.id, response);
    }
    return held;
}

// The downloaded copy no longer matches the answers, so the next submission offers the download
// again.
void ProjectActionsClientReviewPage::markClientPdfStale() { m_copyDownloaded = false; }

void ProjectActionsClientReviewPage::chooseStatus(const QString &recordId, const QString &status) {
    // An empty choice is ignored, so it cannot overwrite the status held. There is no rebuild,
    // since the combo box the choice came from already shows it.
    if (status.isEmpty()) {
        return;
    }
    m_statuses.insert(recordId, status);
    markClientPdfStale();
}

void ProjectActionsClientReviewPage::setTradeFilter(const QString &filter) {
    if (filter.isEmpty()) {
        return;
    }
    // The copy flag stays as it is: the PDF is made from m_visible and does not depend on the
    // filter.
    m_tradeFilter = filter;
    rebuild();
}

QCoro::Task<> ProjectActionsClientReviewPage::pickTradeCompletionPhotos(QString recordId) {
    if (!m_services.pickPhotos) {
        co_return;
    }
    QPointer<ProjectActionsClientReviewPage> self(this);
    auto picking = m_services.pickPhotos(this);
    const QStringList picked = co_await std::move(picking);
    // A dismissed picker leaves the photos, the copy flag and the layout untouched.
    if (!self || picked.isEmpty()) {
        co_return;
    }
    const auto record = std::find_if(self->m_visible.cbegin(), self->m_visible.cend(),
                                     [&recordId](const ProjectActionItem &item) { return item.id == recordId; });
    const QStringList stored =
        record == self->m_visible.cend() ? QStringList() : records::snagCompletionPhotos(*record);
    // The held list is read after the picker closes, so changes made while it was open are kept.
    // The new photos go to the end and repeats are not removed: held a, b and picked b, c give a,
    // b, b, c. The record's stored photos are the base only when no list is held.
    self->m_tradePhotos.insert(recordId, self->m_tradePhotos.value(recordId, stored) + picked);
    self->markClientPdfStale();
    self->rebuild();
}

void ProjectActionsClientReviewPage::removeTradeCompletionPhoto(const QString &recordId, int position) {
    QStringList photos;
    if (const std::optional<QStringList> held = tradePhotosFor(recordId)) {
        photos = *held;
    } else {
        for (const ProjectActionItem &record : std::as_const(m_visible)) {
            if (record.id == recordId) {
                photos = records::snagCompletionPhotos(record);
            }
        }
    }
    // Positions count from 0 in the list as last shown. With photos a, b, c, position 1 leaves a,
    // c, while -1 or 3 removes nothing. The rebuild that follows gives the remaining photos their
    // new positions.
    if (position >= 0 && position < photos.size()) {
        photos.removeAt(position);
    }
    m_tradePhotos.insert(recordId, photos);
    markClientPdfStale();
    rebuild();
}

// --- Review copy and submissions -----------------------------------------------------------------

QCoro::Task<bool> ProjectActionsClientReviewPage::downloadPdf() {
    // The answer is true only when a file was written. Missing services, a failed build, a
    // cancelled save and a page closed meanwhile all give false, and confirmPdfBeforeSubmit()
    // relies on this to stop a submission.
    if (!m_project || !m_services.buildPdf || !m_services.download) {
        co_return false;
    }
    QPointer<ProjectActionsClientReviewPage> self(this);
    const Project project = *m_project;
    const ClientReviewServices services = m_services;
    const QString title = clientReviewPdfTitle(m_kind);
    const Instant now = services.now ? services.now() : Instant::now();
    // The names and answers are read before the first wait, so the copy shows them as they stood
    // when it was asked for, whatever is typed while it is being built.
    const QString responder = m_organisation->text();
    const QString signature = m_signatory->text();
    const QList<ProjectActionItem> records =
        isTradeSnagReview(m_kind)
            ? tradeUpdatedRecords(m_visible, responses(), now, responder, signature, false)
            : clientReviewCopyRecords(m_visible, responses(), responder, signature, m_submitted, now);
    // The drawings come from m_allRecords, since m_visible has already been narrowed to the
    // records under review.
    const ClientReviewCopyRequest request{m_defaults, records::snagSelectableDrawingItems(m_allRecords), records,
                                          project, title};
    const QString fileName = clientReviewFileName(project.projectName, m_kind);
    QByteArray bytes;
    bool written = false;
    std::exception_ptr failure;
    try {
        auto building = services.buildPdf(request);
        bytes = co_await std::move(building);
        auto saving = services.download(bytes, fileName);
        written = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    // Has to come before the failure message, which needs the page as its parent.
    if (!self) {
        co_return false;
    }
    if (failure) {
        showTransientMessage(self, QStringLiteral("The review PDF could not be created: ") + failureMessage(failure));
        co_return false;
    }
    if (!written) {
        // The save panel was cancelled: the reader has no copy, so the next submission asks again.
        co_return false;
    }
    // Set as soon as the file is written and before the export is logged, so the outcome of the
    // log has no bearing on whether the reader has a copy.
    self->m_copyDownloaded = true;
    if (services.recordExport) {
        const bool signedIn = services.signedIn && services.signedIn();
        PdfReportExport entry;
        entry.bytes = bytes;
        entry.fileName = fileName;
        entry.issuedTo = project.clientName;
        entry.projectId = project.id;
        // The date is the local day, not the UTC one: a copy made at 23:30 UTC where the clock is
        // two hours ahead carries the next day's date.
        entry.reference = title + QStringLiteral(" - ") + formatDateNumericFull(now.toUtc().toLocalTime().date());
        entry.reportType = title;
        entry.title = title;
        // Without a signed-in user the entry stays on this computer.
        entry.workspaceId = signedIn ? project.workspaceId : std::nullopt;
        try {
            auto logging = services.recordExport(entry);
            // The rest of the function uses nothing of the page, so it is not checked again after
            // this wait. Callers that go on using the page check for themselves.
            co_await std::move(logging);
        } catch (...) {
            // The copy was written; a log that fails does not take it back.
            qCWarning(lcRecords) << "Logging a report export failed:" << failureMessage(std::current_exception());
        }
    }
    co_return true;
}

QCoro::Task<bool> ProjectActionsClientReviewPage::confirmPdfBeforeSubmit() {
    // A copy that still matches the answers makes the question needless, so the submission goes
    // straight on.
    if (m_copyDownloaded) {
        co_return true;
    }
    QPointer<ProjectActionsClientReviewPage> self(this);
    QDialog *dialog = submitPdfChoiceDialog(this);
    // Attached before the dialog opens, because the dialog deletes itself on closing and cannot be
    // asked for its result later.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (!self) {
        co_return false;
    }
    if (result == int(SubmitPdfChoice::submitWithoutPdf)) {
        co_return true;
    }
    // Covers the Cancel button (10) as well as Escape or closing the dialog (0). Only the two
    // explicit choices can lead to a submission.
    if (result != int(SubmitPdfChoice::downloadPdf)) {
        co_return false;
    }
    auto downloading = self->downloadPdf();
    const bool written = co_await std::move(downloading);
    // Asking for the PDF and then cancelling the save, or a build that fails, also holds back the
    // submission; the reader can press the button again.
    co_return written && !self.isNull();
}

QCoro::Task<> ProjectActionsClientReviewPage::submitReview() {
    // Stops a second send while one is running, and any send before a project has loaded.
    if (m_submitting || !m_project) {
        co_return;
    }
    if (isTradeSnagReview(m_kind)) {
        co_await submitTradeSnagReview();
        co_return;
    }
    // Both names are needed and blanks do not count: a field with nothing but spaces is treated as
    // empty. The check comes before the PDF question, so nobody is asked about a copy for a
    // submission that cannot go out.
    if (m_organisation->text().trimmed().isEmpty() || m_signatory->text().trimmed().isEmpty()) {
        showTransientMessage(this, QStringLiteral("Please add the client organisation and client signatory name."));
        co_return;
    }
    QPointer<ProjectActionsClientReviewPage> self(this);
    auto asking = confirmPdfBeforeSubmit();
    const bool goAhead = co_await std::move(asking);
    if (!self || !goAhead) {
        co_return;
    }
    // Raised only after the reader has agreed, so a cancelled question leaves the button usable.
    self->m_submitting = true;
    self->updateSubmitButton();
    const ClientReviewServices services = self->m_services;
    std::exception_ptr failure;
    try {
        // Built inside the try, so a failure in making the rows is reported in the same way as one
        // in sending them.
        const QJsonArray rows = clientReviewUpdateRows(self->m_visible, self->responses());
        auto sending = services.submitClient(self->m_arguments.projectId, self->m_organisation->text().trimmed(),
                                             self->m_signatory->text().trimmed(), self->m_arguments.token, rows);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // Lowered whatever the outcome, since the button stays disabled for as long as this is set.
    // After a failure the answers are still on the page and can be sent again.
    self->m_submitting = false;
    if (failure) {
        showTransientMessage(self, QStringLiteral("Submit failed: ") + failureMessage(failure));
    } else {
        self->m_submitted = true;
        showTransientMessage(self, QStringLiteral("Responses submitted to Pellorin."));
    }
    self->updateSubmitButton();
}

QCoro::Task<> ProjectActionsClientReviewPage::submitTradeSnagReview() {
    if (m_submitting || !m_project) {
        co_return;
    }
    if (m_organisation->text().trimmed().isEmpty() || m_signatory->text().trimmed().isEmpty()) {
        showTransientMessage(this,
                             QStringLiteral("Please add the trade/company and the person completing the update."));
        co_return;
    }
    QPointer<ProjectActionsClientReviewPage> self(this);
    auto asking = confirmPdfBeforeSubmit();
    const bool goAhead = co_await std::move(asking);
    if (!self || !goAhead) {
        co_return;
    }
    self->m_submitting = true;
    self->updateSubmitButton();
    const ClientReviewServices services = self->m_services;
    // Taken once, so all records of one update carry the same time.
    const Instant at = services.now ? services.now() : Instant::now();
    const QString responder = self->m_organisation->text().trimmed();
    const QString signature = self->m_signatory->text().trimmed();
    // Builds new records and leaves m_visible alone. If sending fails, the page still holds the
    // records as loaded, and the next try starts from them and the current answers instead of
    // adding to a half-applied update.
    const QList<ProjectActionItem> updated =
        tradeUpdatedRecords(self->m_visible, self->responses(), at, responder, signature, true);
    std::exception_ptr failure;
    try {
        const QJsonArray rows = tradeReviewUpdateRows(updated, self->m_inlined);
        auto sending =
            services.submitTrade(self->m_arguments.projectId, responder, signature, self->m_arguments.token, rows);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    self->m_submitting = false;
    if (failure) {
        showTransientMessage(self, QStringLiteral("Submit failed: ") + failureMessage(failure));
        self->updateSubmitButton();
        co_return;
    }
    // The page takes over the same records that were sent, so what it shows now matches the
    // submission.
    self->m_visible = updated;
    self->m_submitted = true;
    showTransientMessage(self, QStringLiteral("Trade update submitted to Pellorin."));
    // The whole body is laid out again, not just the button, because the cards and figures are
    // drawn from the records that have just been replaced. The editors keep their text, as they
    // are found by record id.
    self->rebuild();
}

// --- Screen --------------------------------------------------------------------------------------

void ProjectActionsClientReviewPage::updateSubmitButton() {
    // There is no button while the page loads or shows an error; buildReview() makes it and then
    // calls this function for its label.
    if (!m_submit) {
        return;
    }
    QString label;
    // Tested before m_submitted so that sending again after a success reads "Submitting" and not
    // "Submitted".
    if (m_submitting) {
        label = QStringLiteral("Submitting");
    } else if (m_submitted) {
        label = QStringLiteral("Submitted");
    } else {
        label = isTradeSnagReview(m_kind) ? QStringLiteral("Submit trade update") : QStringLiteral("Submit responses");
    }
    m_submit->setText(label);
    if (auto *button = qobject_cast<PellorinButton *>(m_submit.data())) {
        button->setSymbol(m_submitting ? QStringLiteral("hourglass_empty") : QStringLiteral("send"));
    }
    // Only a running submission disables the button. After a success it is enabled again, so
    // changed answers can be sent once more.
    m_submit->setEnabled(!m_submitting);
}

void ProjectActionsClientReviewPage::rebuild() {
    // The inputs outlive the body: take them back before the old body goes.
    m_organisation->setParent(m_holder);
    m_signatory->setParent(m_holder);
    for (QPlainTextEdit *input : std::as_const(m_comments)) {
        input->setParent(m_holder);
    }
    // takeWidget() hands the old body back to this function. It is deleted later, not at once,
    // because a rebuild can start from a signal of a control inside it, such as the trade filter,
    // which must live until its handler has returned.
    if (QWidget *old = takeWidget()) {
        old->deleteLater();
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("client-review-body"));
    content->setAutoFillBackground(false);
    // The light form is forced, so the editors and combo boxes on the light cards look the same
    // whatever the portal theme is. The controls added below inherit these colours.
    applyActionFormTheme(content, true);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(reviewMargin, reviewMargin, reviewMargin, reviewMargin);
    column->setSpacing(space::groups);
    if (m_loading) {
        auto *loading = new QWidget;
        loading->setObjectName(QStringLiteral("client-review-loading"));
        auto *centre = new QVBoxLayout(loading);
        centre->addStretch(1);
        centre->addWidget(new PellorinSpinner(34, 3), 0, Qt::AlignCenter);
        centre->addStretch(1);
        column->addWidget(loading, 1);
    } else if (m_error) {
        column->addWidget(darkPanelWithText(*m_error, QStringLiteral("client-review-error")));
        column->addStretch(1);
    } else {
        column->addWidget(buildReview());
        column->addStretch(1);
    }
    setWidget(content);
}

QWidget *ProjectActionsClientReviewPage::buildReview() {
    // buildHeader() reads m_project without a check, so this test has to come first.
    if (!m_project) {
        return darkPanelWithText(QString::fromLatin1(noProjectMessage), QStringLiteral("client-review-error"));
    }
    auto *review = new QWidget;
    auto *column = new QVBoxLayout(review);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    column->addWidget(buildHeader());
    column->addWidget(buildRespondentPanel());
    const bool trade = isTradeSnagReview(m_kind);
    if (trade) {
        column->addWidget(buildTradeFilter());
    }
    // The filter narrows the cards and nothing else. The figures in the header, the snag numbers,
    // the PDF and the submission all work from m_visible.
    const QList<ProjectActionItem> shown = trade ? tradeFilteredItems(m_visible, m_tradeFilter) : m_visible;
    if (shown.isEmpty()) {
        // An empty list under a chosen trade says that this trade has no snags; otherwise the text
        // for the review kind is used, as nothing is there to show at all.
        const QString empty = trade && m_tradeFilter != QLatin1String(allTradesFilter)
                                  ? QString::fromLatin1(noSnagsForTradeMessage)
                                  : emptyClientReviewMessage(m_kind);
        column->addWidget(darkPanelWithText(empty, QStringLiteral("client-review-empty")));
    } else {
        // Snag numbers count every visible snag, whatever the trade filter.
        const QHash<QString, int> numbers = isSnagReview(m_kind) ? snagNumberMap(m_visible) : QHash<QString, int>();
        if (isSnagReview(m_kind)) {
            column->addWidget(buildSnagGroups(shown, numbers));
        } else {
            for (const ProjectActionItem &record : shown) {
                column->addWidget(buildCard(record, numbers));
            }
        }
    }
    // Made without a label, which updateSubmitButton() sets below from the current state. A
    // rebuild during or after a submission therefore shows the right text.
    PellorinButton *submit = widePrimaryButton(QString(), QStringLiteral("send"));
    submit->setObjectName(QStringLiteral("client-review-submit"));
    connect(submit, &QPushButton::clicked, this,
            [this] { async::detach(submitReview(), QCoreApplication::instance(), lcRecords); });
    m_submit = submit;
    updateSubmitButton();
    column->addWidget(submit);
    // Comes last because it is handed the whole review, so the reference blocks of all the cards
    // have to be in it by now.
    alignClientRefBlocks(review);
    return review;
}

QWidget *ProjectActionsClientReviewPage::buildHeader() {
    ReviewBox *header = darkPanel();
    header->setObjectName(QStringLiteral("client-review-header"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::items);
    auto *top = new ResponsiveRow(860, 16);
    top->setObjectName(QStringLiteral("client-review-header-row"));
    top->addPart(clientLogo(m_defaults), 0);
    auto *titles = new QWidget;
    auto *titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(insets::flush);
    titleColumn->setSpacing(space::tight);
    QLabel *kindTitle = reviewLabel(clientReviewPdfTitle(m_kind), 24, true, tone(reviewpalette::darkInk));
    kindTitle->setObjectName(QStringLiteral("client-review-title"));
    titleColumn->addWidget(kindTitle);
    QLabel *projectName = reviewLabel(m_project->projectName, 16, true, tone(reviewpalette::darkInk));
    projectName->setObjectName(QStringLiteral("client-review-project"));
    titleColumn->addWidget(projectName);
    QLabel *address =
        reviewLabel(records::fallbackText(m_project->siteAddress, QStringLiteral("No site address recorded")), 13,
                    false, tone(reviewpalette::darkMuted));
    address->setObjectName(QStringLiteral("client-review-address"));
    titleColumn->addWidget(address);
    top->addPart(titles, 1);
    PellorinButton *download = outlinedButton(QStringLiteral("Download PDF"), QStringLiteral("picture_as_pdf"));
    download->setObjectName(QStringLiteral("client-review-download"));
    download->setFixedWidth(170);
    // The answer of downloadPdf() is not needed here: it reports a failed build to the reader and
    // sets the copy flag itself.
    connect(download, &QPushButton::clicked, this,
            [this] { async::detach(downloadPdf(), QCoreApplication::instance(), lcRecords); });
    top->addPart(download, 0);
    column->addWidget(top);

    // Counted over all visible records, so the figures do not change with the trade filter.
    const ClientReviewFigures figures = ClientReviewFigures::of(m_visible, m_kind);
    auto *metrics = new MetricRow;
    metrics->setObjectName(QStringLiteral("client-review-figures"));
    metrics->add(clientMetric(QStringLiteral("Open"), figures.open));
    metrics->add(clientMetric(QStringLiteral("Overdue"), figures.overdue));
    metrics->add(clientMetric(QStringLiteral("Due next 7 days"), figures.dueSoon));
    metrics->add(clientMetric(figures.fourthLabel, figures.fourth));
    column->addWidget(metrics);
    return header;
}

QWidget *ProjectActionsClientReviewPage::buildRespondentPanel() {
    ReviewBox *panel = darkPanel();
    panel->setObjectName(QStringLiteral("client-review-respondent"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::panel);
    const bool trade = isTradeSnagReview(m_kind);
    auto *row = new ResponsiveRow(760, 12);
    // Both review kinds use the same two editors and differ only in the captions. Placing an
    // editor here takes it out of the holder, which is why rebuild() has to fetch it back before
    // the panel is deleted.
    row->addPart(captioned(trade ? QStringLiteral("Trade / company") : QStringLiteral("Company / client organisation"),
                           m_organisation, tone(reviewpalette::darkMuted)),
                 1);
    row->addPart(
        captioned(trade ? QStringLiteral("Person completing update") : QStringLiteral("Client name / signatory"),
                  m_signatory, tone(reviewpalette::darkMuted)),
        1);
    column->addWidget(row);
    return panel;
}

QWidget *ProjectActionsClientReviewPage::buildTradeFilter() {
    ReviewBox *panel = darkPanel();
    panel->setObjectName(QStringLiteral("trade-snag-filter"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::panel);
    auto *row = new ResponsiveRow(720, 12);
    auto *texts = new QWidget;
    auto *textRow = new QHBoxLayout(texts);
    textRow->setContentsMargins(insets::flush);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(u"engineering", tone(reviewpalette::darkInk), 24));
    textRow->addWidget(icon, 0, Qt::AlignTop);
    auto *textColumn = new QVBoxLayout;
    textColumn->addWidget(reviewLabel(QStringLiteral("Trade snagging"), 16, true, tone(reviewpalette::darkInk)));
    textColumn->addWidget(reviewLabel(QStringLiteral("Filter the list to your trade, then upload completion photos or "
                                                     "add a reason where an item cannot be completed."),
                                      12, false, tone(reviewpalette::darkMuted)));
    textRow->addLayout(textColumn, 1);
    row->addPart(texts, 1);
    auto *choice = new QComboBox;
    choice->setObjectName(QStringLiteral("trade-snag-filter-choice"));
    choice->setMinimumWidth(300);
    QStringList offered;
    for (const QString &option : tradeFilterOptions(m_visible)) {
        // The entry for all trades is added by hand as the first one, with its own wording, so the
        // option that stands for it is skipped here, as are blank trades.
        if (option == QLatin1String(allTradesFilter) || option.trimmed().isEmpty()) {
            continue;
        }
        offered.append(option);
    }
    choice->addItem(QStringLiteral("All trades"), QString::fromLatin1(allTradesFilter));
    for (const QString &option : std::as_const(offered)) {
        choice->addItem(option, option);
    }
    const int current = choice->findData(m_tradeFilter);
    // findData() answers -1 when the filter in use is not among the options; the box then shows
    // its first entry, "All trades".
    choice->setCurrentIndex(current < 0 ? 0 : current);
    // activated is sent only when the user picks an entry. The setCurrentIndex() call above does
    // not send it, so building the box cannot start another rebuild.
    connect(choice, &QComboBox::activated, this,
            [this, choice](int index) { setTradeFilter(choice->itemData(index).toString()); });
    row->addPart(captioned(QStringLiteral("Show snags for"), choice, tone(reviewpalette::darkMuted)), 0);
    column->addWidget(row);
    return panel;
}

QWidget *ProjectActionsClientReviewPage::buildSnagGroups(const QList<ProjectActionItem> &shown,
                                                         const QHash<QString, int> &numbers) {
    auto *groupsView = new QWidget;
    auto *column = new QVBoxLayout(groupsView);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    // The groups hold the snags left by the filter, but their drawings are looked up in the full
    // record list, since the drawings are not among the snags.
    for (const ClientSnagDrawingGroup &group : clientSnagDrawingGroups(shown, m_allRecords)) {
        ReviewBox *panel = darkPanel();
        panel->setObjectName(QStringLiteral("client-snag-group"));
        panel->setProperty("groupTitle", group.title);
        auto *groupColumn = new QVBoxLayout(panel);
        groupColumn->setContentsMargins(insets::panel);
        groupColumn->setSpacing(space::items);
        auto *header = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(materialPixmap(u"map", tone(reviewpalette::darkInk), 24));
        header->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->addWidget(reviewLabel(group.title, 18, true, tone(reviewpalette::darkInk)));
        QLabel *summary = reviewLabel(snagGroupSummary(group.snags), 12, true, tone(reviewpalette::darkMuted));
        summary->setObjectName(QStringLiteral("client-snag-group-summary"));
        texts->addWidget(summary);
        header->addLayout(texts, 1);
        groupColumn->addLayout(header);
        // The drawing is dereferenced on the next line, so showsFullPlan() must be true only for a
        // group that has one.
        if (showsFullPlan(group)) {
            groupColumn->addWidget(new ClientSnagFullPlan(*group.drawing, group.snags));
        }
        for (const SnagAreaGroup &area : snagAreaGroups(group.snags)) {
            auto *bar = new ReviewBox(tone(reviewpalette::frameTile), tone(reviewpalette::frameTileBorder), 8);
            bar->setObjectName(QStringLiteral("client-snag-area"));
            auto *barRow = new QHBoxLayout(bar);
            barRow->setContentsMargins(insets::row);
            barRow->addWidget(reviewLabel(area.area, 14, true, tone(reviewpalette::darkInk)));
            groupColumn->addWidget(bar);
            for (const ProjectActionItem &snag : area.snags) {
                // The number map is shared by all groups and areas, so the numbering does not
                // restart: with a filter on, one area may show 2 and 5 and the next one 3.
                groupColumn->addWidget(buildCard(snag, numbers));
            }
        }
        column->addWidget(panel);
    }
    return groupsView;
}

QWidget *ProjectActionsClientReviewPage::buildCard(const ProjectActionItem &record,
                                                   const QHash<QString, int> &numbers) {
    const bool snags = isSnagReview(m_kind);
    auto *card = new ReviewBox(tone(reviewpalette::card), tone(reviewpalette::border), 12);
    card->setObjectName(QStringLiteral("client-record-card"));
    card->setProperty("recordId", record.id);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::items);

    auto *strip = new QHBoxLayout;
    strip->setSpacing(space::items);
    // Other reviews have no numbers, and the 0 is never displayed: their cards show the record's
    // reference instead.
    const int number = snags ? snagNumberIn(numbers, record) : 0;
    strip->addWidget(
        snags ? clientRefBlock(record, QString::number(number), tone(statusToneDeepRgb(clientSnagStatusTone(record))))
              : clientRefBlock(record, record.displayReference(), std::nullopt),
        0, Qt::AlignTop);
    auto *heading = new QVBoxLayout;
    QLabel *title = reviewLabel(record.title, 17, true, tone(reviewpalette::ink));
    title->setObjectName(QStringLiteral("client-record-title"));
    heading->addWidget(title);
    auto *chips = new QWidget;
    auto *chipFlow = new FlowLayout(chips, 6);
    chipFlow->setContentsMargins(insets::flush);
    // A chip is added only when there is a value for it, so a record without an owner or a due
    // date has a shorter row and no empty chips.
    if (const std::optional<QString> owner = records::text(record.ownerName)) {
        chipFlow->addWidget(clientMetaChip(QStringLiteral("person"), QStringLiteral("Owner"), *owner));
    }
    if (record.dueAt) {
        chipFlow->addWidget(clientMetaChip(QStringLiteral("event"), QStringLiteral("Due"),
                                           formatDateDottedShort(record.dueAt->calendarDate())));
    }
    if (!snags) {
        chipFlow->addWidget(
            clientMetaChip(QStringLiteral("flag"), QStringLiteral("RAG"), records::normalisedRag(record.priority)));
        chipFlow->addWidget(
            clientMetaChip(records::categoryIcon(record.category), QStringLiteral("Type"), record.category));
    }
    heading->addWidget(chips);
    strip->addLayout(heading, 1);
    column->addLayout(strip);

    if (snags) {
        const bool trade = isTradeSnagReview(m_kind);
        // A trade sees its working list, with photos added or removed but not yet sent. A client
        // sees the completion photos stored on the record.
        const QStringList completion = trade ? m_tradePhotos.value(record.id, records::snagCompletionPhotos(record))
                                             : records::snagCompletionPhotos(record);
        column->addWidget(new ClientSnagReviewEvidenceGrid(
            record, records::snagPlanInsetFor(record, m_allRecords, number, records::PlanInsetUse::Shown),
            clientRecordPhotos(record), completion, trade));
        column->addWidget(buildResponseControls(record));
        // Snag cards end here, with the photo grid and the response controls. What follows is the
        // layout for requests, with the details and the evidence side by side and the response
        // below them.
        return card;
    }

    auto *body = new ResponsiveRow(980, 16);
    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(insets::flush);
    leftColumn->setSpacing(space::related);
    leftColumn->addWidget(clientReviewSectionHeader(QStringLiteral("help"), QStringLiteral("Request"),
                                                    QStringLiteral("The information requiring your review.")));
    leftColumn->addWidget(
        clientNote(QStringLiteral("Request details"),
                   records::fallbackText(record.details, QStringLiteral("No additional request details were "
                                                                        "recorded."))));
    if (const std::optional<QString> note = records::text(record.evidenceNote)) {
        leftColumn->addWidget(clientNote(QStringLiteral("Supporting note"), *note));
    }
    // A null panel is simply left out, so a record without a history to show has no empty section.
    if (QWidget *history = actionResponseHistoryPanel(clientVisibleActionJournalEntries(record))) {
        leftColumn->addWidget(history);
    }
    // Takes up the spare height, so the sections stay at the top when the column beside this one
    // is taller.
    leftColumn->addStretch(1);
    body->addPart(left, 3);
    auto *right = new QWidget;
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(insets::flush);
    rightColumn->setSpacing(space::related);
    rightColumn->addWidget(clientReviewSectionHeader(QStringLiteral("photo_library"), QStringLiteral("Evidence"),
                                                     QStringLiteral("Open a photo to inspect it in detail.")));
    rightColumn->addWidget(new ClientEvidencePanel(clientRecordPhotos(record)));
    rightColumn->addStretch(1);
    body->addPart(right, 2);
    column->addWidget(body);

    auto *response = new ReviewBox(tone(reviewpalette::panelFill), tone(reviewpalette::border), 10);
    response->setObjectName(QStringLiteral("client-your-response"));
    auto *responseColumn = new QVBoxLayout(response);
    responseColumn->setContentsMargins(space::items, space::items, space::items, space::items);
    responseColumn->setSpacing(space::related);
    responseColumn->addWidget(
        clientReviewSectionHeader(QStringLiteral("edit_note"), QStringLiteral("Your response"),
                                  QStringLiteral("Add your reply and select the current outcome for this RFI.")));
    responseColumn->addWidget(buildResponseControls(record));
    column->addWidget(response);
    return card;
}

QWidget *ProjectActionsClientReviewPage::buildResponseControls(const ProjectActionItem &record) {
    const QColor captionColour = tone(reviewpalette::muted);
    QPlainTextEdit *comment = m_comments.value(record.id);
    if (isTradeSnagReview(m_kind)) {
        auto *controls = new QWidget;
        auto *column = new QVBoxLayout(controls);
        column->setContentsMargins(insets::flush);
        column->setSpacing(space::related);
        // The callbacks below keep a copy of the id and not the record, which is a reference into
        // a list that ends with the building of the page, long before a photo is clicked.
        const QString id = record.id;
        column->addWidget(new TradeCompletionUploadPanel(
            m_tradePhotos.value(id, records::snagCompletionPhotos(record)),
            [this, id] { async::detach(pickTradeCompletionPhotos(id), QCoreApplication::instance(), lcRecords); },
            [this, id](int position) { removeTradeCompletionPhoto(id, position); }));
        // A record without an editor still gets its other controls. The line range is set on every
        // rebuild because the same editor comes back each time.
        if (comment) {
            setLineRange(comment, 2, 5);
            column->addWidget(captioned(QStringLiteral("Trade completion comment (optional)"), comment, captionColour));
        }
        return controls;
    }
    // Trade reviews have returned above, so this marks a client's own snag review, where the
    // comment is optional and the choice is called a decision.
    const bool snag = m_kind == ClientReviewKind::Snag;
    auto *box = new ReviewBox(tone(reviewpalette::card), tone(reviewpalette::border), 10);
    box->setObjectName(QStringLiteral("client-response-controls"));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(space::items, space::items, space::items, space::items);
    auto *row = new ResponsiveRow(720, 12);
    if (comment) {
        setLineRange(comment, 3, 6);
        comment->setPlaceholderText(snag ? QString() : QStringLiteral("Enter your reply to this request"));
        row->addPart(
            captioned(snag ? QStringLiteral("Comment (optional)") : QStringLiteral("Response"), comment, captionColour),
            3);
    }
    auto *status = new QComboBox;
    status->setObjectName(QStringLiteral("client-review-status"));
    status->setProperty("recordId", record.id);
    const QStringList statuses = clientReviewStatusesFor(m_kind);
    status->addItems(statuses);
    const int shown = statuses.indexOf(m_statuses.value(record.id));
    // A held status that is not among those of this review kind shows the first entry, since an
    // index of -1 would leave the box blank.
    status->setCurrentIndex(shown < 0 ? 0 : shown);
    const QString id = record.id;
    // Sent only for a pick by the user, so setting the index above does not count as an answer and
    // does not make the downloaded copy stale.
    connect(status, &QComboBox::activated, this,
            [this, status, id](int index) { chooseStatus(id, status->itemText(index)); });
    row->addPart(
        captioned(snag ? QStringLiteral("Decision") : QStringLiteral("Response status"), status, captionColour), 1);
    boxColumn->addWidget(row);
    return box;
}

} // namespace pellorin::project_records
