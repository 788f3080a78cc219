#pragma once

#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/data/action_review_calls.h"
#include "features/project_records/domain/client_review.h"
#include "model/report_log/data/report_export_log.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QScrollArea>

#include <exception>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::project_records {

// What the review copy PDF is built from.
struct ClientReviewCopyRequest {
    ProgrammeTitleDefaults defaults;
    QList<ProjectActionItem> drawings;
    QList<ProjectActionItem> records;
    Project project;
    QString title;
};

// Everything the review page reaches outside itself. Only the link's token opens the payload and
// answers it; the stored title defaults are asked only with a signed-in user.
struct ClientReviewServices {
    std::function<QCoro::Task<ActionReviewPayload>(QString projectId, QString token)> loadPayload;
    std::function<bool()> signedIn;
    std::function<QCoro::Task<std::optional<QString>>(QString workspaceId)> loadStoredDefaults;
    std::function<QCoro::Task<>(QString projectId, QString responder, QString signature, QString token,
                                QJsonArray rows)>
        submitClient;
    std::function<QCoro::Task<>(QString projectId, QString responder, QString signature, QString token,
                                QJsonArray rows)>
        submitTrade;
    std::function<QCoro::Task<QStringList>(QWidget *context)> pickPhotos;
    std::function<QCoro::Task<QByteArray>(ClientReviewCopyRequest request)> buildPdf;
    // Answers whether a file was written (false when the save panel was cancelled).
    std::function<QCoro::Task<bool>(QByteArray bytes, QString fileName)> download;
    std::function<QCoro::Task<>(PdfReportExport pdf)> recordExport;
    std::function<ReviewLoadFailureKind(std::exception_ptr failure)> classify;
    std::function<Instant()> now;

    // The app's own, through `container`: its backend client, photo picker, save panel and record
    // documents, and the export log. Without a container every backend call fails as offline.
    static ClientReviewServices forApp(state::ProviderContainer *container);
};

// The page a client or trade contractor opens from a review link, without signing in: the project's
// records of the link's scope, read, answered, signed off or completed, and sent back with the
// link's token.
class ProjectActionsClientReviewPage : public QScrollArea {
    Q_OBJECT

public:
    struct Arguments {
        QString projectId;
        QString token;
        std::optional<QString> type;
        std::optional<QString> snagList;
        bool operator==(const Arguments &) const = default;
    };

    ProjectActionsClientReviewPage(Arguments arguments, ClientReviewServices services, QWidget *parent = nullptr);
    ~ProjectActionsClientReviewPage() override;

    // A changed link: the per-record state goes and the review loads again. Unchanged does nothing.
    void setArguments(Arguments arguments);

    // The working state.
    bool isLoading() const { return m_loading; }
    bool isSubmitting() const { return m_submitting; }
    bool isSubmitted() const { return m_submitted; }
    bool copyDownloaded() const { return m_copyDownloaded; }
    std::optional<QString> errorMessage() const { return m_error; }
    std::optional<Project> project() const { return m_project; }
    const ProgrammeTitleDefaults &titleDefaults() const { return m_defaults; }
    const QList<ProjectActionItem> &allRecords() const { return m_allRecords; }
    const QList<ProjectActionItem> &visibleRecords() const { return m_visible; }
    ClientReviewKind kind() const { return m_kind; }
    QString tradeFilter() const { return m_tradeFilter; }
    std::optional<QString> statusFor(const QString &recordId) const;
    std::optional<QStringList> tradePhotosFor(const QString &recordId) const;

    // The inputs.
    QLineEdit *organisationInput() const { return m_organisation; }
    QLineEdit *signatoryInput() const { return m_signatory; }
    QPlainTextEdit *commentInput(const QString &recordId) const;
    QPushButton *submitButton() const { return m_submit; }

    // What the controls do.
    void chooseStatus(const QString &recordId, const QString &status);
    void setTradeFilter(const QString &filter);
    QCoro::Task<> pickTradeCompletionPhotos(QString recordId);
    void removeTradeCompletionPhoto(const QString &recordId, int position);
    QCoro::Task<> submitReview();
    // Builds, saves and logs the review copy; answers whether a file was written.
    QCoro::Task<bool> downloadPdf();

private:
    QCoro::Task<> loadReview(int generation);
    QCoro::Task<> submitTradeSnagReview();
    QCoro::Task<bool> confirmPdfBeforeSubmit();
    void markClientPdfStale();
    void clearReviewControllers();
    void applyLoaded(const ActionReviewPayload &loaded, ProgrammeTitleDefaults defaults,
                     QList<ProjectActionItem> records, Project project);
    QHash<QString, ClientRecordResponse> responses() const;
    void rebuild();
    void updateSubmitButton();
    QWidget *buildReview();
    QWidget *buildHeader();
    QWidget *buildRespondentPanel();
    QWidget *buildTradeFilter();
    QWidget *buildCard(const ProjectActionItem &record, const QHash<QString, int> &numbers);
    QWidget *buildSnagGroups(const QList<ProjectActionItem> &shown, const QHash<QString, int> &numbers);
    QWidget *buildResponseControls(const ProjectActionItem &record);

    Arguments m_arguments;
    ClientReviewServices m_services;
    ClientReviewKind m_kind;
    int m_generation = 0;

    std::optional<Project> m_project;
    ProgrammeTitleDefaults m_defaults;
    QList<ProjectActionItem> m_allRecords;
    QList<ProjectActionItem> m_visible;
    QHash<QString, QString> m_inlined;
    bool m_loading = true;
    bool m_submitting = false;
    bool m_submitted = false;
    bool m_copyDownloaded = false;
    std::optional<QString> m_error;
    QString m_tradeFilter;

    QLineEdit *m_organisation;
    QLineEdit *m_signatory;
    QHash<QString, QPlainTextEdit *> m_comments;
    QHash<QString, QString> m_statuses;
    QHash<QString, QStringList> m_tradePhotos;
    QPointer<QPushButton> m_submit;
    QWidget *m_holder; // keeps the inputs while the body is rebuilt
};

} // namespace pellorin::project_records
