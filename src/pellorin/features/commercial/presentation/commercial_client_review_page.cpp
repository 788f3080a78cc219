#include "features/commercial/presentation/commercial_client_review_page.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/theme/metrics.h"
#include "features/commercial/data/commercial_logging.h"
#include "features/commercial/data/commercial_providers.h"
#include "features/commercial/data/commercial_statement_storage.h"
#include "features/commercial/domain/commercial_approval_status.h"
#include "features/commercial/domain/commercial_totals.h"
#include "features/commercial/domain/statement_selection.h"
#include "shared/kit/provider_attachment.h"
#include "state/container.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pellorin {

namespace {

const QString missingTokenText = QStringLiteral("This review link is missing its secure token.");
const QString invalidLinkText = QStringLiteral("This review link is invalid or no longer available.");

// Text written by the other side, never read as markup.
QLabel *reviewPlainLabel(const QString &text, QWidget *parent = nullptr) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

CommercialClientReviewPage::CommercialClientReviewPage(Arguments arguments,
                                                       std::shared_ptr<CommercialStatementStorage> storage,
                                                       QWidget *parent)
    : QWidget(parent), m_arguments(std::move(arguments)) {
    setObjectName(QStringLiteral("commercialClientReviewPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    auto *centring = new QHBoxLayout(m_body);
    auto *column = new QWidget(m_body);
    column->setMaximumWidth(1180);
    centring->addStretch();
    centring->addWidget(column, 1);
    centring->addStretch();
    m_content = new QVBoxLayout(column);
    m_content->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_body);
    outer->addWidget(scroll);
    rebuild();
    if (storage) {
        async::detach(loadReview(std::move(storage)), this, lcCommercial);
    } else {
        attachToProviderScope(this, [this](state::ProviderContainer &container) {
            async::detach(loadReview(container.read(commercialStatementStorageProvider)), this, lcCommercial);
        });
    }
}

QString CommercialClientReviewPage::friendlyReviewError(const QString &text) {
    QString result = text;
    for (const QString &prefix : {QStringLiteral("Bad state: "), QStringLiteral("Exception: ")}) {
        const qsizetype at = result.indexOf(prefix);
        if (at >= 0) {
            result.remove(at, prefix.size());
        }
    }
    return result;
}

QCoro::Task<> CommercialClientReviewPage::loadReview(std::shared_ptr<CommercialStatementStorage> storage) {
    QPointer<CommercialClientReviewPage> guard(this);
    const QString token = m_arguments.token.value_or(QString()).trimmed();
    try {
        if (token.isEmpty()) {
            throw AppError(missingTokenText);
        }
        if (!storage) {
            throw AppError(QString::fromLatin1(noBackendMessage));
        }
        const CommercialReviewPayload payload =
            co_await storage->loadCommercialReviewPayload(m_arguments.projectId, token);
        if (!guard) {
            co_return;
        }
        if (payload.statement.isEmpty()) {
            throw AppError(invalidLinkText);
        }
        CommercialDocument document;
        try {
            document = CommercialDocument::fromJson(payload.statement);
        } catch (...) {
            throw AppError(invalidLinkText);
        }
        m_document = document;
        m_statement = commercial::financialStatementView(document, m_arguments.financialStatementId);
        m_project = payload.project;
    } catch (const std::exception &error) {
        if (!guard) {
            co_return;
        }
        m_error = friendlyReviewError(failureMessage(error));
    }
    m_loading = false;
    rebuild();
    Q_EMIT loaded();
}

QWidget *CommercialClientReviewPage::buildSection(const QString &title, const QString &subtitle,
                                                  const QList<CommercialLine> &lines) {
    auto *section = new QFrame;
    section->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(section);
    auto *heading = new QLabel(title, section);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(subtitle, section));
    for (const CommercialLine &line : lines) {
        auto *card = new QFrame(section);
        card->setObjectName(QStringLiteral("commercialClientReviewCard"));
        card->setFrameShape(QFrame::StyledPanel);
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->addWidget(reviewPlainLabel(line.item + QStringLiteral("  ") + line.description, card));
        cardLayout->addWidget(
            reviewPlainLabel(QStringLiteral("Omit: ") + line.omit + QStringLiteral("   Add: ") + line.add, card));
        cardLayout->addWidget(
            reviewPlainLabel(QStringLiteral("Response: ") + commercial::clientResponseValue(line.clientStatus), card));
        layout->addWidget(card);
    }
    return section;
}

void CommercialClientReviewPage::rebuild() {
    while (QLayoutItem *item = m_content->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_loading) {
        m_content->addSpacing(120);
        m_content->addWidget(new QLabel(QStringLiteral("Loading"), this), 0, Qt::AlignHCenter);
        return;
    }
    if (!m_statement) {
        auto *notice = new QFrame(this);
        notice->setObjectName(QStringLiteral("commercialClientReviewFailed"));
        auto *layout = new QVBoxLayout(notice);
        layout->addWidget(new QLabel(QStringLiteral("Secure review link required"), notice));
        layout->addWidget(reviewPlainLabel(
            m_error.value_or(QStringLiteral("This commercial review cannot be opened without a valid client token.")),
            notice));
        m_content->addWidget(notice);
        return;
    }
    const Project project = m_project.value_or(Project());
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("commercialClientReviewHeader"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->addWidget(reviewPlainLabel(project.projectName, header));
    headerLayout->addWidget(reviewPlainLabel(commercial::statementLabel(*m_statement), header));
    headerLayout->addWidget(reviewPlainLabel(project.siteAddress.value_or(QString()).trimmed().isEmpty()
                                                 ? QStringLiteral("No site address recorded")
                                                 : project.siteAddress->trimmed(),
                                             header));
    m_content->addWidget(header);
    QList<CommercialLine> allowances;
    for (const CommercialLine &line : m_statement->provisionalSums) {
        if (commercial::isClientReviewableProvisionalSum(line)) {
            allowances.append(line);
        }
    }
    if (!allowances.isEmpty()) {
        m_content->addWidget(buildSection(QStringLiteral("Allowances register"),
                                          QStringLiteral("Review each substantiated allowance and leave a clear "
                                                         "response."),
                                          allowances));
    }
    m_content->addWidget(buildSection(QStringLiteral("Change control register"),
                                      QStringLiteral("Approve, dispute or request clarification on each proposed "
                                                     "change."),
                                      m_statement->variations));
}

} // namespace pellorin
