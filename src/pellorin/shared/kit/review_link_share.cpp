/*
 * Shares a text that may hold a review link, going from one route to the next. The text is put on
 * the clipboard first; a review link then gets an email dialog, and other texts, or a user who
 * asks for other options, go on to the share sheet. If the sheet throws, a mail program is tried,
 * and if that does not open, a dialog shows the text for copying by hand. Widgets can vanish
 * during each wait, so they are held in guarded pointers and checked again before use.
 */
#include "shared/kit/review_link_share.h"
#include "async/detach.h"

#include "async/timeout.h"
#include "core/config/app_config.h"
#include "core/errors/app_error.h"
#include "core/errors/app_logging.h"
#include "core/platform/app_settings.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/link_security.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <stdexcept>

namespace pellorin {

namespace {

// Must differ from QDialog::Rejected (0) and QDialog::Accepted (1), because all three come back as
// the same dialog's result code.
constexpr int otherShareOptions = 2;

QJsonObject reviewEmailRequest(const QString &email, const QUrl &link) {
    return QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("url"), link.toString()}};
}

// Sent only when the function answers an object whose "ok" is exactly true.
QCoro::Task<> sendReviewEmail(std::shared_ptr<AccountsBackend> backend, QString email, QUrl link) {
    if (!backend) {
        throw std::runtime_error("The email could not be sent.");
    }
    const FunctionReply reply = co_await async::withTimeout(
        backend->invoke(QStringLiteral("send-action-review-link"), reviewEmailRequest(email, link)), reviewEmailLimit,
        QStringLiteral("Sending the email took too long."));
    const QJsonValue ok = reply.data.toObject().value(QStringLiteral("ok"));
    // toObject() gives an empty object for any other reply, and a value such as 1 or "true" is not
    // a bool, so each of these counts as not sent.
    if (!reply.data.isObject() || !ok.isBool() || !ok.toBool()) {
        throw std::runtime_error("The email could not be sent.");
    }
}

// Asks for a recipient and sends the link. It closes with Accepted only after a confirmed send,
// with otherShareOptions on that button, and otherwise as rejected; showReviewEmailDialog()
// translates these codes.
class ReviewEmailDialog : public DialogFrame {
public:
    ReviewEmailDialog(QWidget *parent, QUrl link)
        : DialogFrame(parent, QStringLiteral("Email secure review link"), 420 + 2 * margin), m_link(std::move(link)) {
        setObjectName(QStringLiteral("reviewEmailDialog"));
        auto *intro = new QLabel(
            QStringLiteral("Send a neatly formatted email with a labelled button instead of a long web address."));
        intro->setWordWrap(true);
        content()->addWidget(intro);
        auto *label = new QLabel(QStringLiteral("Recipient email"));
        content()->addWidget(label);
        m_field = new QLineEdit;
        m_field->setObjectName(QStringLiteral("recipientEmail"));
        m_field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        label->setBuddy(m_field);
        content()->addWidget(m_field);
        m_error = new QLabel;
        m_error->setObjectName(QStringLiteral("recipientError"));
        m_error->setWordWrap(true);
        setStyleRole(m_error, "textRole", QStringLiteral("error"));
        m_error->hide();
        content()->addWidget(m_error);
        // Cancel stays usable while sending: the late answer is then dropped.
        addRejectButton(QStringLiteral("Cancel"));
        m_other = addButton(PellorinButton::Kind::outlined, QStringLiteral("Other share options"));
        connect(m_other, &QPushButton::clicked, this, [this] { done(otherShareOptions); });
        m_send = addButton(PellorinButton::Kind::primary, QStringLiteral("Send email"), QStringLiteral("mail"));
        connect(m_send, &QPushButton::clicked, this, [this] { async::detach(send(), this, lcApp); });
        connect(m_field, &QLineEdit::returnPressed, this, [this] { async::detach(send(), this, lcApp); });
    }

    QCoro::Task<> send() {
        // Both the button and the Return key start a send, so a second start during a running one
        // is ignored here.
        if (m_sending) {
            co_return;
        }
        // The address pattern refuses white space, so a pasted address with a trailing space would
        // fail without the trim.
        const QString email = m_field->text().trimmed();
        if (!isPlausibleEmail(email)) {
            showError(QStringLiteral("Enter a valid email address."));
            co_return;
        }
        // The dialog can be destroyed while the send is awaited; the members may be touched
        // afterwards only if this is still set.
        QPointer<ReviewEmailDialog> guard(this);
        setSending(true);
        showError(QString());
        bool sent = false;
        try {
            co_await sendReviewEmail(portOf(this, reviewLinkBackendPort), email, m_link);
            sent = true;
        } catch (...) {
            // Details go to the log alone; the user gets the general message below, whatever the
            // failure was.
            qCWarning(lcApp) << "Sending the review email failed:" << failureMessage(std::current_exception());
        }
        // The guard is tested first because isVisible() already needs a living dialog. A dialog
        // closed by Cancel may still exist but is hidden, and must not be accepted or changed any
        // more.
        if (!guard || !isVisible()) {
            co_return;
        }
        if (sent) {
            accept();
            co_return;
        }
        // Unlocks the field and the buttons with the typed address still in place, so the user can
        // retry at once.
        setSending(false);
        showError(QStringLiteral("Email could not be sent. Try again or use other share options."));
    }

private:
    void setSending(bool sending) {
        m_sending = sending;
        m_field->setEnabled(!sending);
        m_other->setEnabled(!sending);
        m_send->setEnabled(!sending);
        m_send->setText(sending ? QStringLiteral("Sending…") : QStringLiteral("Send email"));
    }
    void showError(const QString &text) {
        m_error->setText(text);
        // Empty text hides the label, so the same call both shows and clears an error; the dialog
        // is refitted afterwards because its height changes either way.
        m_error->setHidden(text.isEmpty());
        fitToContent();
    }

    QUrl m_link;
    QLineEdit *m_field;
    QLabel *m_error;
    PellorinButton *m_other;
    PellorinButton *m_send;
    bool m_sending = false;
};

QCoro::Task<> showLinkReadyDialog(QWidget *parent, QString text) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Link ready to send"));
    dialog->setObjectName(QStringLiteral("linkReadyDialog"));
    auto *message = new QLabel(text);
    message->setObjectName(QStringLiteral("linkReadyText"));
    message->setWordWrap(true);
    // Lets the user select and copy the link by mouse or keyboard, since this dialog is the last
    // route left.
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    dialog->content()->addWidget(message);
    dialog->addRejectButton(QStringLiteral("Close"));
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    // The parent may have deleted the dialog during the wait, in which case there is nothing left
    // to release.
    if (dialog) {
        dialog->deleteLater();
    }
}

} // namespace

QCoro::Task<> openDesktopShareSheet(QString, QString, QRect) {
    throw std::runtime_error("This desktop has no share sheet.");
    // Never reached, but it makes the function a coroutine, so the exception is stored in the task
    // and thrown where the caller awaits it.
    co_return;
}

QCoro::Task<bool> launchSystemMailProgram(QUrl address) { co_return co_await openExternalUrl(address.toString()); }

bool isPlausibleEmail(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(text).hasMatch();
}

std::optional<QUrl> lastSecureLink(const QString &text) {
    static const QRegularExpression link(QStringLiteral("https?://[^\\s]+"));
    std::optional<QString> last;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        // Each match runs to the next white space and overwrites the one before, so the last link
        // in the text remains.
        last = it.next().captured(0);
    }
    if (!last) {
        return std::nullopt;
    }
    const QUrl url(*last, QUrl::TolerantMode);
    // Only that last link is judged; if it does not qualify, earlier links are not tried instead.
    return isSecureOrLoopbackLink(url) ? std::optional<QUrl>(url) : std::nullopt;
}

bool isReviewLink(const QUrl &link, const QUrl &backendAddress) {
    const QUrlQuery query(link);
    for (const char *key : {"clientActionsReview", "tradeSnagList", "clientReview"}) {
        // The presence of one of these keys is enough, whatever its value.
        if (query.hasQueryItem(QString::fromLatin1(key))) {
            return true;
        }
    }
    // Otherwise the link must match the backend's scheme, host and port as well as this exact
    // path. A missing port is replaced by the scheme's default, so an https address without a port
    // equals one that spells out 443.
    return backendAddress.isValid() && !backendAddress.host().isEmpty() && link.scheme() == backendAddress.scheme() &&
           link.host() == backendAddress.host() &&
           link.port(link.scheme() == QLatin1String("https") ? 443 : 80) ==
               backendAddress.port(backendAddress.scheme() == QLatin1String("https") ? 443 : 80) &&
           link.path() == QLatin1String("/functions/v1/client-report-pack");
}

QUrl externalReviewEmailUri(const QString &subject, const QString &text) {
    // Encoding keeps the text from breaking up the address: "A & B" becomes "A%20%26%20B", so the
    // ampersand cannot start a new field.
    const auto encode = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    return QUrl(QStringLiteral("mailto:?subject=") + encode(subject) + QStringLiteral("&body=") + encode(text),
                QUrl::StrictMode);
}

// Gives the share sheet a 1 by 1 anchor in window coordinates, at the centre of the visible part
// of the context. In a window of 800 by 600, a context of 200 by 200 at (700, 500) is clipped to
// 100 by 100, and the anchor lands at (749, 549). A hidden, empty or fully clipped context falls
// back to the centre of the window.
QRect nativeShareOrigin(QWidget *context) {
    QWidget *window = context ? context->window() : nullptr;
    const QRect view = window ? window->rect() : QRect();
    QRect box = view;
    if (context && window && context->isVisible() && !context->size().isEmpty()) {
        const QRect mapped(context->mapTo(window, QPoint(0, 0)), context->size());
        const QRect clipped = mapped.intersected(view);
        if (clipped.width() > 0 && clipped.height() > 0) {
            box = clipped;
        }
    }
    return QRect(box.center(), QSize(1, 1));
}

// Answers true when the email was sent, false when the user wants other share options, and nothing
// when the dialog was closed or cancelled.
QCoro::Task<std::optional<bool>> showReviewEmailDialog(QWidget *parent, QUrl link) {
    QPointer<ReviewEmailDialog> dialog = new ReviewEmailDialog(parent, std::move(link));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (dialog) {
        dialog->deleteLater();
    }
    if (result == QDialog::Accepted) {
        co_return true;
    }
    if (result == otherShareOptions) {
        co_return false;
    }
    co_return std::nullopt;
}

QCoro::Task<ExternalReviewLinkShareResult> shareExternalReviewLink(QWidget *context, QString subject, QString text) {
    QPointer<QWidget> screen(context);
    // Read while the context is certainly there.
    const ShareSheet sheet = portOf(context, shareSheetPort);
    const MailLauncher launch = portOf(context, mailLauncherPort);
    const QRect anchor = nativeShareOrigin(context);
    ExternalReviewLinkShareResult result;
    if (QClipboard *clipboard = QApplication::clipboard()) {
        clipboard->setText(text);
        // setText() reports no failure, so the text is read back and compared to learn whether the
        // copy worked.
        result.copiedToClipboard = clipboard->text() == text;
    }
    if (const auto link = lastSecureLink(text); link && isReviewLink(*link, QUrl(AppConfig::built().backendUrl))) {
        if (!screen || !screen->isVisible()) {
            co_return result;
        }
        const std::optional<bool> chosen = co_await showReviewEmailDialog(screen, *link);
        // Only an explicit false goes on to the share sheet; a cancelled dialog ends the sharing,
        // with the text still copied.
        if (!chosen || *chosen) {
            co_return result; // sent, or cancelled
        }
    }
    // C++ allows no co_await inside a catch block, so the failure is noted here and the next route
    // starts after it.
    bool sheetFailed = false;
    try {
        co_await sheet(subject, text, anchor);
    } catch (...) {
        sheetFailed = true;
    }
    if (!sheetFailed) {
        co_return result;
    }
    const bool launched = co_await launch(externalReviewEmailUri(subject, text));
    // The last dialog needs a visible screen to open over; without one, the clipboard result is
    // all that is reported.
    if (launched || !screen || !screen->isVisible()) {
        co_return result;
    }
    co_await showLinkReadyDialog(screen, text);
    co_return result;
}

} // namespace pellorin
