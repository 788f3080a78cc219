/*
 * Shows one financial statement to a client holding a review token, collects their answers and
 * sends the whole document back. The load coroutine stores the document, the statement view
 * derived from it and the project, then rebuild() makes the widgets for the current state:
 * loading, failed or open. Edits from the cards go into the document first, and the view is
 * derived again from it. Line cards are built lazily, a few per pass, as scrolling, resizing or
 * showing brings them near the viewport. Every coroutine that touches the page after a wait checks
 * a QPointer first, since the page may be gone by then.
 */
#include "features/commercial/presentation/commercial_client_review_page.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/portal_palette.h"
#include "model/commercial/data/commercial_logging.h"
#include "features/commercial/domain/client_review_answers.h"
#include "model/commercial/domain/commercial_totals.h"
#include "model/commercial/domain/statement_selection.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "features/commercial/presentation/commercial_client_review_cards.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/transient_message.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace pellorin::commercial {

namespace {

namespace crp = commercialreviewpalette;

// Used both for an empty statement and for one that cannot be parsed, so the client reads the same
// sentence in either case.
const QString invalidLinkText = QStringLiteral("This review link is invalid or no longer available.");
// These two keys travel with each register: the section gets one, its cards hand it back through
// the edit callback, and editLine() and lineCard() compare against it. The strings must therefore
// stay the same on every side.
const QString provisionalSection = QStringLiteral("provisional");
const QString variationSection = QStringLiteral("variation");
constexpr int widestContent = 1180;

// fromRgba() keeps the alpha part of the value; the QColor constructor taking a QRgb would ignore
// it and make a translucent palette entry opaque.
QColor pageColour(QRgb value) { return QColor::fromRgba(value); }

// The answer of the PDF question, as the dialog's result codes.
enum class SubmitPdfChoice { cancel = 10, submitWithoutPdf = 11, downloadPdf = 12 };

// "Download PDF before submitting?": Cancel, Submit without PDF, or Download PDF first.
QDialog *submitPdfChoiceDialog(QWidget *parent) {
    auto *dialog = new DialogFrame(parent, QStringLiteral("Download PDF before submitting?"), 520);
    dialog->setObjectName(QStringLiteral("commercialSubmitPdfChoice"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(new QLabel(QStringLiteral("This will give you a copy of the review with the current "
                                                           "responses before they are sent back to Pellorin.")));
    // The label was added a moment ago without a name, so it is fetched back as the last item of
    // the content layout. Adding another widget between the two statements would wrap the wrong
    // one.
    qobject_cast<QLabel *>(dialog->content()->itemAt(dialog->content()->count() - 1)->widget())->setWordWrap(true);
    // Each button ends the dialog with its own code. The codes start at 10 to stay apart from
    // QDialog's own results, 0 for rejected and 1 for accepted, so Escape (0) cannot be taken for
    // one of the buttons.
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

// The input starts inside `holder`, which the page keeps hidden, and is lent to a reviewer panel
// later. The label serves as placeholder and as the accessible name, which remains once text is
// typed.
QLineEdit *reviewerInput(const QString &label, QWidget *holder) {
    auto *input = new QLineEdit(holder);
    input->setPlaceholderText(label);
    input->setAccessibleName(label);
    return input;
}

// The reviewer's name and signature under their captions: side by side, stacked when narrow.
QWidget *reviewerPanel(QLineEdit *name, QLineEdit *signature, bool narrow) {
    auto *panel = new ClientReviewBox(pageColour(crp::card), pageColour(crp::cardRule), 16);
    panel->setObjectName(QStringLiteral("clientReviewerPanel"));
    // Both branches give a QBoxLayout, and reflow() relies on that: it casts this panel's layout
    // and only turns its direction instead of making a new panel.
    QBoxLayout *layout = narrow ? static_cast<QBoxLayout *>(new QVBoxLayout(panel)) : new QHBoxLayout(panel);
    layout->setContentsMargins(insets::panel);
    layout->setSpacing(space::items);
    for (const auto &[caption, input] : {std::pair{QStringLiteral("Your name / company"), name},
                                         std::pair{QStringLiteral("Typed signature"), signature}}) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(insets::flush);
        column->setSpacing(space::tight);
        column->addWidget(clientReviewText(caption, 12, true, pageColour(crp::muted)));
        // The input moves here from the hidden holder. Changing a widget's parent hides it, so
        // without the show() below the field would stay invisible in the new panel.
        input->setParent(box);
        column->addWidget(input);
        input->show();
        layout->addWidget(box, 1);
    }
    return panel;
}

QString documentText(CommercialDocument document) { return StoredCommercialDocument::ofStatement(document).text(); }

} // namespace

// --- Lifecycle -----------------------------------------------------------------------------------

CommercialClientReviewPage::CommercialClientReviewPage(Arguments arguments, CommercialClientReviewServices services,
                                                       QWidget *parent)
    : QScrollArea(parent), m_arguments(std::move(arguments)), m_services(std::move(services)),
      m_photoTiles(std::make_shared<ClientReviewPhotoTiles>()) {
    setObjectName(QStringLiteral("commercialClientReviewPage"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette background = palette();
    background.setColor(QPalette::Window, pageColour(crp::page));
    setPalette(background);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(background);
    setStyleSheet(review_cards::styleSheet());

    // The two inputs are created once and outlive every rebuild. While the column is emptied they
    // wait in this hidden widget, so the typed name and signature, and their connections, are
    // kept.
    m_holder = new QWidget(this);
    m_holder->hide();
    m_name = reviewerInput(QStringLiteral("Your name / company"), m_holder);
    m_name->setObjectName(QStringLiteral("clientReviewName"));
    m_signature = reviewerInput(QStringLiteral("Typed signature"), m_holder);
    m_signature->setObjectName(QStringLiteral("clientReviewSignature"));
    // The name or signature changing makes an earlier PDF copy outdated, so the next submission
    // offers the download again.
    connect(m_name, &QLineEdit::textChanged, this, [this] { markPdfStale(); });
    connect(m_signature, &QLineEdit::textChanged, this, [this] { markPdfStale(); });

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("commercialClientReviewBody"));
    body->setAutoFillBackground(true);
    body->setPalette(background);
    auto *centring = new QHBoxLayout(body);
    m_column = new QWidget(body);
    m_column->setObjectName(QStringLiteral("commercialClientReviewColumn"));
    m_column->setMaximumWidth(widestContent);
    // The column takes the width up to its maximum of 1180 and the two stretches share what is
    // left: in a view 1600 wide, roughly 210 stays free on either side.
    centring->addStretch();
    centring->addWidget(m_column, 1);
    centring->addStretch();
    m_content = new QVBoxLayout(m_column);
    m_content->setContentsMargins(insets::flush);
    m_content->setSpacing(space::groups);
    // The blocks stand at the top, held there by a stretch after them (see rebuild()): a layout
    // aligned to the top is given its preferred height, less than its wrapped texts need.
    setWidget(body);
    // A scroll brings other cards near the view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleCards(); });
    // Gives the page its first content before the load starts, so there is something to see while
    // the backend answers; loadReview() rebuilds once more when it ends.
    rebuild();
    async::detach(loadReview(), QCoreApplication::instance(), lcCommercial);
}

QString CommercialClientReviewPage::friendlyReviewError(const QString &text) {
    QString result = text;
    // Removes the first occurrence of each prefix, wherever it stands in the text. "Exception: Bad
    // state: link expired" loses "Bad state: " in the first round and "Exception: " in the second,
    // leaving "link expired". A text with neither comes back unchanged.
    for (const QString &prefix : {QStringLiteral("Bad state: "), QStringLiteral("Exception: ")}) {
        const qsizetype at = result.indexOf(prefix);
        if (at >= 0) {
            result.remove(at, prefix.size());
        }
    }
    return result;
}

int CommercialClientReviewPage::decodedPhotos() const { return m_photoTiles->decodes(); }

// Stands in when the payload carried no project. Only the id and a general name are set; the
// header and the PDF both fall back to it.
Project CommercialClientReviewPage::reviewFallbackProject(const QString &projectId) {
    Project project;
    project.id = projectId;
    project.projectName = QStringLiteral("Pellorin project");
    return project;
}

// Every outcome meets at the end: a failure is turned into text, the loading flag falls, the page
// is rebuilt and loaded() is emitted, also after an error. Only a page destroyed meanwhile ends
// the coroutine silently.
QCoro::Task<> CommercialClientReviewPage::loadReview() {
    QPointer<CommercialClientReviewPage> self(this);
    const Arguments arguments = m_arguments;
    const auto load = m_services.loadPayload;
    const QString token = arguments.token.value_or(QString()).trimmed();
    std::optional<QString> failure;
    try {
        // A missing token and one made of blanks both end up empty here and fail before the
        // backend is asked.
        if (token.isEmpty()) {
            throw AppError(commercial_messages::missingReviewToken);
        }
        if (!load) {
            throw AppError(QString::fromLatin1(noBackendMessage));
        }
        auto loading = load(arguments.projectId, token);
        const CommercialReviewPayload payload = co_await std::move(loading);
        if (!self) {
            co_return;
        }
        if (payload.statement.isEmpty()) {
            throw AppError(invalidLinkText);
        }
        CommercialDocument document;
        // Whatever the parser throws is replaced by the general link message, so no parsing detail
        // reaches the client.
        try {
            document = CommercialDocument::fromJson(payload.statement);
        } catch (...) {
            throw AppError(invalidLinkText);
        }
        // Reached only with a parsed document. On the failures above m_statement stays empty, and
        // that is what makes rebuild() show the locked notice instead of the registers.
        self->m_document = document;
        self->m_statement = commercial::financialStatementView(document, arguments.financialStatementId);
        self->m_project = payload.project;
        self->m_pdfCurrent = false;
    } catch (...) {
        failure = friendlyReviewError(failureMessage(std::current_exception()));
    }
    if (!self) {
        co_return;
    }
    self->m_error = failure;
    self->m_loading = false;
    self->rebuild();
    Q_EMIT self->loaded();
}

// --- Client edits --------------------------------------------------------------------------------

void CommercialClientReviewPage::editLine(const QString &section, qint64 lineId,
                                          const std::function<void(CommercialLine &)> &change) {
    if (!m_document) {
        return;
    }
    // Any section other than "provisional" is taken as the variations, so a mistyped key would
    // search the wrong list without an error. Every line with the id gets the change, and an
    // unknown id changes nothing.
    QList<CommercialLine> &lines = section == provisionalSection ? m_document->provisionalSums : m_document->variations;
    for (CommercialLine &line : lines) {
        if (line.id == lineId) {
            change(line);
        }
    }
    // The statement is a view derived from the document, so it must be derived again or the header
    // totals and the PDF would work from the old line. The cards are not rebuilt, which leaves the
    // client's cursor where it is.
    m_statement = commercial::financialStatementView(*m_document, m_arguments.financialStatementId);
    m_pdfCurrent = false;
    // A change after a successful submission has not been sent yet, so the "Review submitted"
    // notice is taken away until the client submits again.
    if (m_submitted) {
        m_submitted = false;
        updateStatus();
    }
}

void CommercialClientReviewPage::markPdfStale() { m_pdfCurrent = false; }

QCoro::Task<> CommercialClientReviewPage::openAttachment(QPointer<QWidget> from, CommercialAttachment attachment) {
    QPointer<CommercialClientReviewPage> self(this);
    // The callbacks, project id and token are copied into the coroutine before the first wait, so
    // opening the file can finish even if the page is closed in between.
    const CommercialClientReviewServices services = m_services;
    const QString projectId = m_arguments.projectId;
    const QString token = m_arguments.token.value_or(QString()).trimmed();
    try {
        if (!services.attachmentLink || !services.openUrl) {
            throw AppError(QString::fromLatin1(noBackendMessage));
        }
        const QString link = co_await services.attachmentLink(attachment.storagePath, projectId, token);
        const bool opened = co_await services.openUrl(link);
        if (!opened) {
            throw AppError(QStringLiteral("No application on this computer could open it."));
        }
    } catch (...) {
        const QString message = failureMessage(std::current_exception());
        // The message appears only if the button that was pressed is still visible. If its card
        // was rebuilt or set aside during the wait, the failure passes without a message.
        if (self && from && from->isVisible()) {
            showTransientMessage(self, QStringLiteral("The attachment could not open. ") + message);
        }
    }
}

// --- PDF copy and submission ---------------------------------------------------------------------

QCoro::Task<bool> CommercialClientReviewPage::downloadPdf() {
    // The result is true only when a file was really written. Missing data or callbacks, an
    // exception and a cancelled save all give false, and confirmPdfBeforeSubmit() stops the
    // submission on that.
    if (!m_statement || !m_services.buildPdf || !m_services.download) {
        co_return false;
    }
    // All that the export needs is copied before the first wait. From there on the page is touched
    // only through `self`, so the file and its log entry can still be completed after the page has
    // closed.
    QPointer<CommercialClientReviewPage> self(this);
    const CommercialClientReviewServices services = m_services;
    const Project project = m_project.value_or(reviewFallbackProject(m_arguments.projectId));
    const CommercialDocument statement = *m_statement;
    const bool signedIn = services.signedIn && services.signedIn();
    const QDateTime now = services.now ? services.now() : QDateTime::currentDateTime();
    const QString label = commercial::statementLabel(statement);
    const QString fileName = commercialStatementPdfFileName(project, label);
    QByteArray bytes;
    bool written = false;
    try {
        CommercialStatementPdfRequest request;
        // The defaults stored with the statement come first and need no request. Only without
        // them, and only for a signed-in user, are the workspace's defaults loaded; a failure
        // there is caught below and ends the export.
        if (statement.documentDefaults) {
            request.defaults = *statement.documentDefaults;
        } else if (signedIn && services.loadDefaults) {
            // Signed out the stored defaults would be refused: the built-in ones stand.
            request.defaults = co_await services.loadDefaults(project.workspaceId);
        }
        request.forClientReview = false;
        request.project = project;
        request.statement = statement;
        request.hideUnpricedProvisionalSums = true;
        request.now = now;
        bytes = co_await services.buildPdf(std::move(request));
        written = co_await services.download(bytes, fileName);
    } catch (...) {
        const QString message = failureMessage(std::current_exception());
        if (self) {
            showTransientMessage(self, QStringLiteral("The PDF could not be saved: ") + message);
        }
        co_return false;
    }
    if (!written) {
        // The save panel was cancelled: the client holds no copy, so the next submission asks again.
        co_return false;
    }
    if (self) {
        self->m_pdfCurrent = true;
    }
    // Only a copy that was written gets this far, so cancelled and failed exports leave no entry.
    // Without the callback the entry is skipped and the download still counts as done.
    if (services.recordExport) {
        PdfReportExport entry;
        entry.bytes = bytes;
        entry.fileName = fileName;
        entry.issuedTo = project.clientName;
        entry.projectId = project.id;
        entry.reference =
            label + QStringLiteral(" - Financial statement - ") + now.toString(QStringLiteral("dd/MM/yyyy"));
        entry.reportType = QStringLiteral("Commercial");
        entry.title = QStringLiteral("Commercial Financial Statement");
        // Signed out the entry stays on this computer.
        entry.workspaceId = signedIn ? project.workspaceId : std::nullopt;
        entry.periodStart = now.date();
        entry.periodEnd = now.date();
        try {
            co_await services.recordExport(std::move(entry));
        } catch (...) {
            // The copy was written; a log that fails does not take it back.
            qCWarning(lcCommercial) << "Logging the review PDF failed:" << failureMessage(std::current_exception());
        }
    }
    co_return true;
}

// Decides whether a submission may go on. 11 (without PDF) gives true at once, 12 (download first)
// gives true only if the file was written, and 10 (Cancel) or 0 (Escape) gives false. With a
// current PDF copy nothing is asked.
QCoro::Task<bool> CommercialClientReviewPage::confirmPdfBeforeSubmit() {
    if (m_pdfCurrent) {
        co_return true;
    }
    QPointer<CommercialClientReviewPage> self(this);
    QDialog *dialog = submitPdfChoiceDialog(this);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // The dialog is a child of the page and goes with it, so the page may no longer exist when the
    // wait ends.
    if (!self) {
        co_return false;
    }
    if (result == int(SubmitPdfChoice::submitWithoutPdf)) {
        co_return true;
    }
    if (result != int(SubmitPdfChoice::downloadPdf)) {
        co_return false;
    }
    const bool written = co_await self->downloadPdf();
    co_return written && !self.isNull();
}

QCoro::Task<> CommercialClientReviewPage::submitReview() {
    if (!m_statement || !m_document || m_submitting) {
        co_return;
    }
    QPointer<CommercialClientReviewPage> self(this);
    const bool goAhead = co_await confirmPdfBeforeSubmit();
    // The flag is tested a second time because it is not set while the PDF question is open.
    // Another submission may have started during that wait, and this one must then give way.
    if (!self || !goAhead || self->m_submitting) {
        co_return;
    }
    // Set before the request is awaited, so a further press returns at the first check.
    // updateStatus() also disables the button and removes the message of an earlier failure.
    self->m_submitting = true;
    self->m_error.reset();
    self->updateStatus();
    const CommercialClientReviewServices services = self->m_services;
    const QString now =
        (services.now ? services.now() : QDateTime::currentDateTime()).toUTC().toString(Qt::ISODateWithMs);
    // The order matters: the submission is written into the document, the view is derived again,
    // and only then is the text made that is sent. Text made earlier would lack the name, the
    // signature and the time.
    commercial::applyClientReviewSubmission(*self->m_document, *self->m_statement, now, self->m_name->text().trimmed(),
                                            self->m_signature->text().trimmed());
    self->m_statement = commercial::financialStatementView(*self->m_document, self->m_arguments.financialStatementId);
    const QString text = documentText(*self->m_document);
    const QString projectId = self->m_arguments.projectId;
    const QString token = self->m_arguments.token.value_or(QString()).trimmed();
    std::optional<QString> failure;
    try {
        if (!services.submit) {
            throw AppError(QString::fromLatin1(noBackendMessage));
        }
        co_await services.submit(projectId, token, text);
    } catch (...) {
        failure = friendlyReviewError(failureMessage(std::current_exception()));
    }
    if (!self) {
        co_return;
    }
    // The flag must fall before rebuild(), which makes a new submit button and sets it from this
    // flag; otherwise the button would stay disabled. After a failure the document keeps the
    // answers and the client can submit again.
    self->m_submitting = false;
    self->m_error = failure;
    self->m_submitted = !failure;
    self->rebuild();
    Q_EMIT self->submissionFinished();
}

// --- Layout --------------------------------------------------------------------------------------

bool CommercialClientReviewPage::isNarrow() const { return width() < review_cards::narrowBelow; }

// Only a change of width moves or sets aside cards. width() already holds the new value here, so
// reflow() can switch the layout before the base class passes the size on to the body. A change of
// height alone just looks for cards newly near the view.
void CommercialClientReviewPage::resizeEvent(QResizeEvent *event) {
    if (event->size().width() != event->oldSize().width()) {
        // Before the body takes the new width: only the cards near the view are laid out for it.
        setAsideCardsAwayFromView();
        if (isNarrow() != m_builtNarrow) {
            reflow();
        }
    }
    QScrollArea::resizeEvent(event);
    scheduleCards();
}

void CommercialClientReviewPage::setAsideCardsAwayFromView() {
    if (!isVisible()) {
        return;
    }
    const QRect view = viewport()->rect();
    for (const QPointer<ClientReviewSection> &section : std::as_const(m_sections)) {
        if (!section) {
            continue;
        }
        // The viewport's origin in the section's own coordinates. With a section starting 1000
        // above a viewport 800 high, the offset is 1000 and the band runs from 600 to 2199; a
        // shown card entirely outside it is set aside. buildCardsInView() uses the same band.
        const QPoint offset = section->mapFrom(viewport(), QPoint(0, 0));
        const int top = view.top() + offset.y() - view.height() / 2;
        const int bottom = view.bottom() + offset.y() + view.height() / 2;
        for (qsizetype index = 0; index < section->lineCount(); ++index) {
            const QRect place = section->placeOf(index);
            if (section->isShown(index) && (place.bottom() < top || place.top() > bottom)) {
                section->setAside(index);
            }
        }
    }
}

// The first cards are built at once from estimated heights, so the page does not open on
// placeholders alone; the scheduled pass then corrects the choice by real positions.
void CommercialClientReviewPage::showEvent(QShowEvent *event) {
    QScrollArea::showEvent(event);
    buildFirstCards();
    scheduleCards();
}

// Finds a line's card by register and id and builds it if needed, so a call can change the layout.
// Gives null when the register or the line does not exist. The loop variable has its underscore
// because `register` is a reserved word.
ClientReviewLineCard *CommercialClientReviewPage::lineCard(const QString &section, qint64 lineId) {
    for (const QPointer<ClientReviewSection> &register_ : std::as_const(m_sections)) {
        if (!register_ || register_->property("section").toString() != section) {
            continue;
        }
        for (qsizetype index = 0; index < register_->lineCount(); ++index) {
            if (register_->lineId(index) == lineId) {
                return register_->card(index);
            }
        }
    }
    return nullptr;
}

// Switches between narrow and wide without a rebuild, so built cards and typed text stay. Only the
// header is made anew. While the page is loading or has failed there is no header, panel or
// section, and only the margins change.
void CommercialClientReviewPage::reflow() {
    const bool narrow = isNarrow();
    m_builtNarrow = narrow;
    const int margin = narrow ? 14 : 28;
    m_column->layout()->setContentsMargins(margin, margin, margin, margin);
    if (m_header) {
        ClientReviewHeader *header = makeHeader(narrow);
        // replaceWidget() hands back the old layout item, which the caller owns, but does not
        // delete the old header itself; hence the two deletes.
        delete m_content->replaceWidget(m_header, header);
        delete m_header.data();
        m_header = header;
    }
    if (m_reviewer) {
        static_cast<QBoxLayout *>(m_reviewer->layout())
            ->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }
    for (const QPointer<ClientReviewSection> &section : std::as_const(m_sections)) {
        if (section) {
            section->setNarrow(narrow);
        }
    }
}

// Needs m_statement to be set, as it is read without a check. rebuild() calls this after its own
// test, and reflow() only when a header already exists.
ClientReviewHeader *CommercialClientReviewPage::makeHeader(bool narrow) {
    const Project project = m_project.value_or(reviewFallbackProject(m_arguments.projectId));
    const ProgrammeTitleDefaults defaults = m_statement->documentDefaults.value_or(ProgrammeTitleDefaults::builtIn());
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    auto *header =
        new ClientReviewHeader(project, CommercialTotals::from(project, *m_statement), defaults, narrow, now);
    connect(header, &ClientReviewHeader::downloadRequested, this,
            [this] { async::detach(downloadPdf(), this, lcCommercial); });
    return header;
}

void CommercialClientReviewPage::buildFirstCards() {
    if (!isVisible()) {
        // Nothing is in view yet: the first screen is built when the page is shown.
        return;
    }
    // Above the registers: about the header's and the reviewer panel's height.
    int reached = m_builtNarrow ? 640 : 420;
    // One and a half page heights are filled by estimate, since nothing is laid out yet. Wide and
    // 900 high the goal is 1350: the count starts at 420, a heading makes it 510, and cards
    // expected at 300 each bring it to 810, 1110 and 1410, so three are built.
    const int enough = height() + height() / 2;
    for (const QPointer<ClientReviewSection> &section : std::as_const(m_sections)) {
        reached += 90; // the register's own heading
        for (qsizetype index = 0; section && index < section->lineCount() && reached < enough; ++index) {
            reached += section->expectedHeight(index);
            section->card(index);
        }
    }
}

void CommercialClientReviewPage::scheduleCards() {
    // Many scroll and resize events share one pass: while one is waiting, further calls do
    // nothing.
    if (m_cardsScheduled || m_sections.isEmpty()) {
        return;
    }
    m_cardsScheduled = true;
    // Once the layout has placed what changed.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass runs, because buildCardsInView() may ask for another one, which
        // would be refused with the flag still set.
        m_cardsScheduled = false;
        buildCardsInView();
    });
}

void CommercialClientReviewPage::buildCardsInView() {
    if (!isVisible()) {
        return;
    }
    // The limit covers all registers together and keeps each pass short, so the page can react in
    // between. With ten cards due, the passes build six, then four, then none, and the pass that
    // builds none ends the series.
    constexpr int cardsPerPass = 6;
    const QRect view = viewport()->rect();
    int built = 0;
    for (const QPointer<ClientReviewSection> &section : std::as_const(m_sections)) {
        if (!section) {
            continue;
        }
        // The view widened by half its height above and below, so cards are ready before they show.
        const QPoint offset = section->mapFrom(viewport(), QPoint(0, 0));
        const int top = view.top() + offset.y() - view.height() / 2;
        const int bottom = view.bottom() + offset.y() + view.height() / 2;
        for (qsizetype index = 0; index < section->lineCount() && built < cardsPerPass; ++index) {
            const QRect place = section->placeOf(index);
            if (place.bottom() < top) {
                continue;
            }
            // The cards stand below one another in index order, so once one starts under the band
            // all later ones do too. Cards above it are merely skipped.
            if (place.top() > bottom) {
                break;
            }
            if (!section->isShown(index)) {
                section->card(index);
                ++built;
            }
        }
    }
    if (built > 0) {
        // The shown cards' own heights move the places after them: look again once laid out.
        scheduleCards();
    }
}

// Brings the button and notices in line with the flags without a rebuild, which leaves the cards
// and scroll position alone. Both widgets may be absent, as while loading, and are then passed
// over.
void CommercialClientReviewPage::updateStatus() {
    if (m_submit) {
        m_submit->setEnabled(!m_submitting);
        auto *button = static_cast<PellorinButton *>(m_submit.data());
        button->setText(m_submitting ? QStringLiteral("Submitting") : QStringLiteral("Submit review"));
        button->setSymbol(m_submitting ? QStringLiteral("hourglass_empty") : QStringLiteral("send"));
    }
    if (!m_notices) {
        return;
    }
    // Taking an item out of the layout passes it to the caller, and deleting the item does not
    // delete its widget, so both are deleted here.
    while (QLayoutItem *item = m_notices->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_error) {
        m_notices->layout()->addWidget(clientReviewNotice(
            QStringLiteral("warning"), QStringLiteral("Review could not save"), *m_error, pageColour(crp::red)));
    }
    if (m_submitted) {
        m_notices->layout()->addWidget(clientReviewNotice(
            QStringLiteral("check_circle"), QStringLiteral("Review submitted"),
            QStringLiteral("Your comments and approval responses have been sent back to the Pellorin commercial "
                           "statement."),
            pageColour(crp::green)));
    }
    m_notices->setVisible(m_error || m_submitted);
}

void CommercialClientReviewPage::rebuild() {
    const int scrolled = verticalScrollBar()->value();
    // The inputs must leave the reviewer panel before the loop below deletes it, or they would be
    // deleted with it and m_name and m_signature would dangle. Spacings and stretches in the loop
    // have no widget, and deleting null does nothing.
    m_name->setParent(m_holder);
    m_signature->setParent(m_holder);
    while (QLayoutItem *item = m_content->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_sections.clear();
    // Adds the closing stretch on whichever return is taken: loading, failed or complete. It runs
    // last, so the stretch ends up below all the blocks.
    const auto closeColumn = qScopeGuard([this] { m_content->addStretch(1); });
    const bool narrow = isNarrow();
    m_builtNarrow = narrow;
    const int margin = narrow ? 14 : 28;
    m_column->layout()->setContentsMargins(margin, margin, margin, margin);

    if (m_loading) {
        m_content->addSpacing(120);
        auto *spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("clientReviewLoading"));
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedWidth(160);
        m_content->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    // Only a review that never loaded ends here. After a failed submission the statement is still
    // set, so the registers stay and the error appears among the notices instead.
    if (!m_statement) {
        auto *logoBox = new ClientReviewBox(pageColour(crp::logoBox), pageColour(crp::headerBorder), 12);
        logoBox->setFixedWidth(180);
        auto *logoLayout = new QVBoxLayout(logoBox);
        logoLayout->setContentsMargins(insets::row);
        logoLayout->addWidget(new PellorinLogo(150, true), 0, Qt::AlignCenter);
        m_content->addWidget(logoBox, 0, Qt::AlignLeft);
        QWidget *notice = clientReviewNotice(
            QStringLiteral("lock"), QStringLiteral("Secure review link required"),
            m_error.value_or(QStringLiteral("This commercial review cannot be opened without a valid client token.")),
            pageColour(crp::red));
        notice->setObjectName(QStringLiteral("commercialClientReviewFailed"));
        m_content->addWidget(notice);
        return;
    }

    m_header = makeHeader(narrow);
    m_content->addWidget(m_header);

    m_notices = new QWidget;
    m_notices->setObjectName(QStringLiteral("clientReviewNotices"));
    auto *notices = new QVBoxLayout(m_notices);
    notices->setContentsMargins(insets::flush);
    notices->setSpacing(space::items);
    m_content->addWidget(m_notices);

    m_reviewer = reviewerPanel(m_name, m_signature, narrow);
    m_content->addWidget(m_reviewer);

    ClientReviewCardContext context;
    context.projectId = m_arguments.projectId;
    context.token = m_arguments.token.value_or(QString()).trimmed();
    context.narrow = narrow;
    context.photoTiles = m_photoTiles;
    // The callbacks hold the page's plain pointer, which works because the sections calling them
    // sit in the page's own column and are destroyed with it.
    context.edit = [this](const QString &section, qint64 lineId, std::function<void(CommercialLine &)> change) {
        editLine(section, lineId, change);
    };
    context.openAttachment = [this](QWidget *from, CommercialAttachment attachment) {
        async::detach(openAttachment(from, std::move(attachment)), this, lcCommercial);
    };
    const QList<CommercialLine> allowances = commercial::reviewedProvisionalSums(*m_statement);
    const auto addSection = [this](ClientReviewSection *section) {
        m_sections.append(section);
        m_content->addWidget(section);
    };
    // The allowances register is left out when it has no lines, while the change register is
    // always built, even empty.
    if (!allowances.isEmpty()) {
        addSection(
            new ClientReviewSection(QStringLiteral("Allowances register"),
                                    QStringLiteral("Review each substantiated allowance and leave a clear response."),
                                    allowances, pageColour(crp::sky), provisionalSection, context));
    }
    addSection(
        new ClientReviewSection(QStringLiteral("Change control register"),
                                QStringLiteral("Approve, dispute or request clarification on each proposed change."),
                                m_statement->variations, pageColour(crp::amber), variationSection, context));
    // Must follow the sections being added, as it walks m_sections. On a page not yet visible it
    // does nothing and showEvent() does the work.
    buildFirstCards();
    scheduleCards();

    auto *submit =
        new PellorinButton(PellorinButton::Kind::primary, QStringLiteral("Submit review"), QStringLiteral("send"));
    submit->setObjectName(QStringLiteral("clientReviewSubmit"));
    connect(submit, &QPushButton::clicked, this, [this] { async::detach(submitReview(), this, lcCommercial); });
    m_submit = submit;
    m_content->addWidget(submit, 0, Qt::AlignRight);
    m_content->addWidget(pellorinFooterNote());
    // Called once both the notice area and the button exist, so the new widgets take over the
    // error, submitted and submitting states from before the rebuild.
    updateStatus();
    // Puts the client back where they were reading before the column was emptied; the scroll bar
    // limits a value outside its range.
    verticalScrollBar()->setValue(scrolled);
}

} // namespace pellorin::commercial
