#pragma once

#include "features/reports/domain/client_report_pack_reply.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QLabel>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::reports {

// What the pack viewer reaches outside itself. The app's reads the pack through the backend client
// the container holds; tests put fakes in.
struct ClientReportPackPageServices {
    // The token procedure's reply; a failure of the call is thrown.
    std::function<QCoro::Task<QJsonValue>(QString token)> load;
    // The public address of a stored file.
    std::function<QUrl(QString storagePath)> downloadUrl;
    // Hands an address to the system; nothing waits for the outcome.
    std::function<void(QUrl address)> openUrl;
    std::function<QDateTime()> now;

    static ClientReportPackPageServices forApp(state::ProviderContainer *container);
};

// A file name in at most two lines, the second cut with an ellipsis when the name needs more.
class TwoLineElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit TwoLineElidedLabel(QString text, QWidget *parent = nullptr);
    QString fullText() const { return m_full; }
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString m_full;
};

// The failed state: a broken-link icon, "Report pack unavailable", the failure and "Try again".
class ReportPackMessage : public QWidget {
    Q_OBJECT

public:
    ReportPackMessage(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);
    PellorinButton *retryButton() const { return m_retry; }

private:
    PellorinButton *m_retry;
};

// One PDF of the pack: its icon, title, file name and "Download", which opens the file's address.
class ReportPackFileCard : public QFrame {
    Q_OBJECT

public:
    ReportPackFileCard(const client_report_pack_reply::PackFileView &file, QUrl address, std::function<void(QUrl)> open,
                       QWidget *parent = nullptr);
    QUrl address() const { return m_address; }
    PellorinButton *downloadButton() const { return m_download; }

private:
    QUrl m_address;
    PellorinButton *m_download;
};

// The one screen a client sees when they open a report pack link: the pack's PDFs, each with a
// download button, read by the link's token alone. The token is never shown or logged.
class ClientReportPackPage : public QWidget {
    Q_OBJECT

public:
    enum class State { loading, failed, loaded };

    ClientReportPackPage(QString token, ClientReportPackPageServices services, QWidget *parent = nullptr);

    State state() const { return m_state; }
    QString failure() const { return m_failure; }
    const std::optional<client_report_pack_reply::PackView> &pack() const { return m_pack; }
    QList<ReportPackFileCard *> fileCards() const;

    // Starts a new load; one still running is dropped when it ends.
    void reload();

private:
    QCoro::Task<> load(int generation);
    void finish(int generation, std::optional<client_report_pack_reply::PackView> pack, QString failure);
    void rebuild();
    QWidget *loadedView();

    QString m_token;
    ClientReportPackPageServices m_services;
    State m_state = State::loading;
    int m_generation = 0;
    std::optional<client_report_pack_reply::PackView> m_pack;
    QString m_failure;
    QVBoxLayout *m_root;
    QWidget *m_body = nullptr;
};

} // namespace pellorin::reports
