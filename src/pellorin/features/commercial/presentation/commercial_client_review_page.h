#pragma once

#include "features/commercial/domain/commercial_document.h"
#include "features/projects/domain/project.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace pellorin {

class CommercialStatementStorage;

namespace state {
class ProviderContainer;
}

// The page a client opens from a statement's live review link: one financial statement of a
// project, read through the token alone, with its header and a card per line the client reviews.
// Without a given storage it reads the composition's once attached to a provider scope.
class CommercialClientReviewPage : public QWidget {
    Q_OBJECT

public:
    struct Arguments {
        QString projectId;
        std::optional<QString> token;
        std::optional<QString> financialStatementId;
    };
    explicit CommercialClientReviewPage(Arguments arguments,
                                        std::shared_ptr<CommercialStatementStorage> storage = nullptr,
                                        QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    // The statement under review: the chosen financial statement's view, or the whole document.
    const std::optional<CommercialDocument> &statement() const { return m_statement; }
    const std::optional<CommercialDocument> &document() const { return m_document; }

    // The failure's text with the first "Bad state: " and then the first "Exception: " taken out.
    static QString friendlyReviewError(const QString &text);

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> loadReview(std::shared_ptr<CommercialStatementStorage> storage);
    void rebuild();
    QWidget *buildSection(const QString &title, const QString &subtitle, const QList<CommercialLine> &lines);

    Arguments m_arguments;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<Project> m_project;
    std::optional<CommercialDocument> m_document;
    std::optional<CommercialDocument> m_statement;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace pellorin
