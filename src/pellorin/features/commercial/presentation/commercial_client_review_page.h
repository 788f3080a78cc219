#pragma once

#include "model/commercial/data/commercial_statement_pdf.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/domain/commercial_document.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/report_log/data/report_export_log.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::commercial {

class ClientReviewHeader;
class ClientReviewLineCard;
class ClientReviewPhotoTiles;
class ClientReviewSection;

// Everything the client review page reaches outside itself. The link's token alone decides what is
// read and submitted; the workspace's stored title defaults are asked only with a signed-in user.
struct CommercialClientReviewServices {
    std::function<QCoro::Task<CommercialReviewPayload>(QString projectId, QString token)> loadPayload;
    std::function<QCoro::Task<>(QString projectId, QString token, QString documentText)> submit;
    std::function<bool()> signedIn;
    std::function<QCoro::Task<ProgrammeTitleDefaults>(std::optional<QString> workspaceId)> loadDefaults;
    std::function<QCoro::Task<QByteArray>(CommercialStatementPdfRequest request)> buildPdf;
    // Answers whether a file was written (false when the save panel was cancelled).
    std::function<QCoro::Task<bool>(QByteArray bytes, QString fileName)> download;
    std::function<QCoro::Task<>(PdfReportExport pdf)> recordExport;
    // A link to a breakdown file for the token's holder (a signed link for a signed-in member).
    std::function<QCoro::Task<QString>(QString storagePath, QString projectId, QString token)> attachmentLink;
    std::function<QCoro::Task<bool>(QString url)> openUrl;
    std::function<QDateTime()> now;

    // The app's own, through `container`: the commercial storage, the backend client, the save
    // panel, the title defaults and the export log. Without a container every call fails as offline.
    static CommercialClientReviewServices forApp(state::ProviderContainer *container);
};

// The page a client opens from a statement's live review link, without signing in: one financial
// statement of a project, its figures and a card per line the client reviews; the client answers
// each line, signs, may download the statement as a PDF, and submits the answers into the
// project's commercial document.
class CommercialClientReviewPage : public QScrollArea {
    Q_OBJECT

public:
    struct Arguments {
        QString projectId;
        std::optional<QString> token;
        std::optional<QString> financialStatementId;
    };
    CommercialClientReviewPage(Arguments arguments, CommercialClientReviewServices services, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSubmitting() const { return m_submitting; }
    bool isSubmitted() const { return m_submitted; }
    bool isPdfCurrent() const { return m_pdfCurrent; }
    const std::optional<QString> &error() const { return m_error; }
    // The statement under review: the chosen financial statement's view, or the whole document.
    const std::optional<CommercialDocument> &statement() const { return m_statement; }
    const std::optional<CommercialDocument> &document() const { return m_document; }
    // How many evidence photos the page has decoded (each once).
    int decodedPhotos() const;

    // The card of a shown line of `section` ("provisional" or "variation"), built now if it was
    // not yet; null for a line not shown.
    ClientReviewLineCard *lineCard(const QString &section, qint64 lineId);

    QLineEdit *nameInput() const { return m_name; }
    QLineEdit *signatureInput() const { return m_signature; }
    QPushButton *submitButton() const { return m_submit; }

    // The failure's text with the first "Bad state: " and then the first "Exception: " taken out.
    static QString friendlyReviewError(const QString &text);
    // The project shown while none was delivered.
    static Project reviewFallbackProject(const QString &projectId);

    // "Submit review": asks about the PDF copy unless one is current, then sends the answers.
    QCoro::Task<> submitReview();
    // "Download PDF": builds, saves and logs the statement; answers whether a file was written.
    QCoro::Task<bool> downloadPdf();

Q_SIGNALS:
    void loaded();
    void submissionFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> loadReview();
    QCoro::Task<bool> confirmPdfBeforeSubmit();
    QCoro::Task<> openAttachment(QPointer<QWidget> from, CommercialAttachment attachment);
    void editLine(const QString &section, qint64 lineId, const std::function<void(CommercialLine &)> &change);
    void markPdfStale();
    bool isNarrow() const;
    void rebuild();
    // Lays what is built out again for the width (the cards are kept, never built again).
    void reflow();
    ClientReviewHeader *makeHeader(bool narrow);
    // The cards of the first screen of a shown page, from their expected heights, before anything
    // is laid out.
    void buildFirstCards();
    // Builds (or shows again) the cards in or near the view; again after the layout while more
    // come near.
    void buildCardsInView();
    void scheduleCards();
    // Sets the cards far from the view aside, so a new width lays out only those near it.
    void setAsideCardsAwayFromView();
    void updateStatus();

    Arguments m_arguments;
    CommercialClientReviewServices m_services;
    bool m_loading = true;
    bool m_submitting = false;
    bool m_submitted = false;
    bool m_pdfCurrent = false;
    bool m_builtNarrow = false;
    bool m_cardsScheduled = false;
    std::optional<QString> m_error;
    std::optional<Project> m_project;
    std::optional<CommercialDocument> m_document;
    std::optional<CommercialDocument> m_statement;

    std::shared_ptr<ClientReviewPhotoTiles> m_photoTiles;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_content = nullptr;
    QPointer<ClientReviewHeader> m_header;
    QPointer<QWidget> m_reviewer;
    QList<QPointer<ClientReviewSection>> m_sections;
    QWidget *m_holder; // keeps the reviewer inputs while the body is rebuilt
    QLineEdit *m_name;
    QLineEdit *m_signature;
    QPointer<QPushButton> m_submit;
    QPointer<QWidget> m_notices; // "Review could not save" and "Review submitted"
};

} // namespace pellorin::commercial
