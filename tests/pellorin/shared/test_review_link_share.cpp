/*
 * Drives the sharing of a review link from start to end, with fakes standing in for the backend,
 * the share sheet and the mail program, and checks which of them were reached and what they
 * received. init builds a new container, binds the fakes to its ports and attaches it to a new
 * screen widget, so no case inherits dialogs or recorded steps. A dialog case starts the task,
 * waits for the dialog by object name, presses buttons by their text and then waits for the task's
 * result. The sheet and mail flags are read when the fakes run, so a case sets them before it
 * starts the share.
 */
#include "async/timeout.h"
#include "async/wait_for.h"
#include "fake_accounts_backend.h"
#include "shared/kit/review_link_share.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "test_registry.h"
#include "condition_wait.h"

using pellorin::testing::waitFor;

using namespace pellorin;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;

namespace {

// Compares the whole button text, so a button whose label changes while it works is found under
// its current label alone. Returns null when nothing matches.
QPushButton *buttonIn(QWidget *dialog, const QString &text) {
    for (auto *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

class TestReviewLinkShare : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeAccountsBackend> m_backend;
    QStringList m_steps; // what the share reached: "sheet", "mail <subject>"
    // By default the sheet throws and the mail launcher reports false, which pushes a share all
    // the way down to the copy dialog. A case flips one flag to stop it earlier.
    bool m_sheetFails = true;
    bool m_mailOpens = false;
    // Declared before the screen, which holds a raw pointer to it: members are destroyed in
    // reverse order, so the screen goes first here as well as in cleanup.
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<QWidget> m_screen;

    // The dialog is opened by a running task and may not exist yet, so this polls for up to two
    // seconds. The predicate stores the match in found; on a timeout the result is null, which
    // callers check before using it.
    QDialog *dialogNamed(const char *name) {
        QDialog *found = nullptr;
        if (!waitFor([&] { return (found = m_screen->findChild<QDialog *>(name)) != nullptr; },
                     QStringLiteral("the dialog %1 to open").arg(QLatin1String(name)), 2000)) {
            return nullptr;
        }
        return found;
    }

private Q_SLOTS:
    void init() {
        m_steps.clear();
        m_sheetFails = true;
        m_mailOpens = false;
        m_backend = std::make_shared<FakeAccountsBackend>();
        // The default reply is a successful send. A case replaces it before its dialog sends
        // anything.
        m_backend->answer = [](const BackendCall &) {
            return QJsonObject{{"status", 200}, {"data", QJsonObject{{"ok", true}}}};
        };
        m_container = std::make_unique<state::ProviderContainer>();
        // The port takes the interface pointer, while m_backend keeps the fake's own type, so that
        // cases can still change its answer and delays and read its calls.
        bindPort(*m_container, reviewLinkBackendPort, std::shared_ptr<AccountsBackend>(m_backend));
        bindPort(*m_container, shareSheetPort, ShareSheet([this](QString, QString, QRect) -> QCoro::Task<> {
            // Recorded before the throw, so a failed attempt still shows up in the steps.
            m_steps << "sheet";
            if (m_sheetFails) {
                throw std::runtime_error("no sheet");
            }
            // This makes the lambda a coroutine, so the exception above travels in the task and
            // reaches whoever awaits it.
            co_return;
        }));
        bindPort(*m_container, mailLauncherPort, MailLauncher([this](QUrl address) -> QCoro::Task<bool> {
            m_steps << "mail " + address.toString(QUrl::FullyEncoded);
            co_return std::as_const(m_mailOpens);
        }));
        m_screen = std::make_unique<QWidget>();
        state::attachProviderContainer(m_screen.get(), m_container.get());
        m_screen->resize(900, 640);
        m_screen->show();
    }
    void cleanup() {
        // The screen goes before the container it was attached to by raw pointer.
        m_screen.reset();
        m_container.reset();
    }

    void reviewLinks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("review");
        QTest::newRow("client action review")
            << "Snags\nhttps://app.pellorin.app/?clientActionsReview=1&token=t" << true;
        QTest::newRow("trade snag list") << "https://app.pellorin.app/review?tradeSnagList=1&token=t" << true;
        QTest::newRow("commercial review") << "https://app.pellorin.app/?clientReview=t" << true;
        QTest::newRow("report pack on the backend")
            << "Pack https://db.pellorin.app/functions/v1/client-report-pack?t=1" << true;
        // The report pack path counts only on the backend's own host, which the test passes to
        // isReviewLink.
        QTest::newRow("report pack on another host")
            << "https://evil.example/functions/v1/client-report-pack?t=1" << false;
        QTest::newRow("report pack, another path") << "https://db.pellorin.app/functions/v1/other?t=1" << false;
        QTest::newRow("no review key") << "https://app.pellorin.app/projects/1" << false;
        QTest::newRow("only plain http") << "http://app.pellorin.app/?clientReview=t" << false;
        // Plain http is accepted for localhost, unlike the row above with a public host.
        QTest::newRow("plain http on this machine") << "Yard\nhttp://localhost:3000/?clientReview=p&token=t" << true;
        // The text before the at-sign is a user name, so the host is evil.example and the
        // localhost exception does not apply.
        QTest::newRow("plain http to a name behind this machine's")
            << "http://localhost@evil.example/?clientReview=t" << false;
        // The later plain link makes the answer false: the search does not fall back to the
        // earlier secure one.
        QTest::newRow("plain http elsewhere after a secure link")
            << "https://app.pellorin.app/?clientReview=t then http://evil.example/?clientReview=t" << false;
        QTest::newRow("last link decides")
            << "https://app.pellorin.app/?clientReview=t then https://pellorin.app/" << false;
    }
    void reviewLinks() {
        QFETCH(QString, text);
        QFETCH(bool, review);
        const auto link = lastSecureLink(text);
        // Either step may refuse: no link was picked from the text, or the picked one is not a
        // review link. The second call runs only when there is a link.
        QCOMPARE(link.has_value() && isReviewLink(*link, QUrl("https://db.pellorin.app")), review);
    }

    void emailAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plausible");
        QTest::newRow("plain") << "sam@client.co.uk" << true;
        QTest::newRow("no dot after the at-sign") << "sam@client" << false;
        QTest::newRow("a space inside") << "sam smith@client.com" << false;
        QTest::newRow("two at-signs") << "sam@x@client.com" << false;
    }
    void emailAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, plausible);
        QCOMPARE(isPlausibleEmail(address), plausible);
    }

    // The body's own & and = become %26 and %3D. Left bare, the & before y=2 would end the body
    // field and start another mailto field.
    void mailAddressIsEncoded() {
        QCOMPARE(externalReviewEmailUri("Yard - Snags", "Title\nhttps://a.b/?x=1&y=2").toString(QUrl::FullyEncoded),
                 QString("mailto:?subject=Yard%20-%20Snags&body=Title%0Ahttps%3A%2F%2Fa.b%2F%3Fx%3D1%26y%3D2"));
    }

    // The anchor is a single pixel. For the element at 100, 50 sized 40 x 20 it is 119, 59, since
    // QRect's centre rounds down; for the 900 x 640 screen it is 449, 319.
    void anchorIsTheCentreOfTheElementOrTheView() {
        auto *inside = new QWidget(m_screen.get());
        inside->setGeometry(100, 50, 40, 20);
        inside->show();
        QCOMPARE(nativeShareOrigin(inside), QRect(QRect(100, 50, 40, 20).center(), QSize(1, 1)));
        auto *outside = new QWidget(m_screen.get());
        outside->setGeometry(2000, 2000, 40, 20);
        outside->show();
        QCOMPARE(nativeShareOrigin(outside), QRect(m_screen->rect().center(), QSize(1, 1)));
        // A child created after its parent was shown stays hidden until show is called, so this
        // one has no visible place to anchor to.
        auto *hidden = new QWidget(m_screen.get());
        QCOMPARE(nativeShareOrigin(hidden), QRect(m_screen->rect().center(), QSize(1, 1)));
    }

    // example.org is no review link, so the email dialog is skipped: the sheet throws, the mail
    // launcher reports false, and the text is offered for copying.
    void plainLinkFallsBackToMailThenToTheCopyDialog() {
        const QString text = "Yard snag list\nhttps://example.org/list?id=7";
        auto share = shareExternalReviewLink(m_screen.get(), "Yard - Snag list", text);
        QDialog *ready = dialogNamed("linkReadyDialog");
        QVERIFY(ready);
        QCOMPARE(ready->findChild<QLabel *>("linkReadyText")->text(), text);
        QVERIFY(ready->findChild<QLabel *>("linkReadyText")->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(m_steps.size(), 2);
        QCOMPARE(m_steps.at(0), QString("sheet"));
        QVERIFY(m_steps.at(1).startsWith("mail mailto:?subject=Yard%20-%20Snag%20list&body="));
        // The dialog has to be closed before the wait below, because the share finishes only after
        // it. The text is on the clipboard although no copy button was pressed.
        buttonIn(ready, "Close")->click();
        const ExternalReviewLinkShareResult result = async::waitForTask(std::move(share));
        QVERIFY(result.copiedToClipboard);
        QCOMPARE(QApplication::clipboard()->text(), text);
        QVERIFY(m_backend->calls.isEmpty());
    }

    // The sheet still fails here, so the two steps are the sheet and then the mail program, whose
    // true ends the share without the copy dialog.
    void openedMailProgramEndsTheShare() {
        m_mailOpens = true;
        async::waitForTask(shareExternalReviewLink(m_screen.get(), "S", "https://example.org/x"));
        QCOMPARE(m_steps.size(), 2);
        QVERIFY(!m_screen->findChild<QDialog *>("linkReadyDialog"));
    }

    void reviewLinkIsMailedThroughTheBackend() {
        const QUrl link("https://app.pellorin.app/?clientActionsReview=1&token=abc");
        auto dialogTask = showReviewEmailDialog(m_screen.get(), link);
        QDialog *dialog = dialogNamed("reviewEmailDialog");
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>("recipientEmail");
        auto *error = dialog->findChild<QLabel *>("recipientError");
        // The domain has no dot, so the dialog shows the error, stays open and sends nothing.
        field->setText("sam@client");
        buttonIn(dialog, "Send email")->click();
        QCOMPARE(error->text(), QString("Enter a valid email address."));
        QVERIFY(m_backend->calls.isEmpty());

        // The spaces around the address are trimmed before it is checked and sent, as the recorded
        // call shows.
        field->setText("  sam@client.co.uk ");
        buttonIn(dialog, "Send email")->click();
        // The result has three states: true for a sent email, false for a request for the other
        // share options, and empty for a cancel.
        QCOMPARE(async::waitForTask(std::move(dialogTask)), std::optional<bool>(true));
        const BackendCall *call = m_backend->last("invoke send-action-review-link");
        QVERIFY(call);
        QCOMPARE(call->values, QJsonObject({{"email", "sam@client.co.uk"}, {"url", link.toString()}}));
    }

    // Each row answers with status 200, so the data alone makes the send fail. It has to be an
    // object whose ok is the boolean true; the text "true" is not enough.
    void failedSendKeepsTheDialogOpen_data() {
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("ok false") << QJsonValue(QJsonObject{{"ok", false}});
        QTest::newRow("not an object") << QJsonValue("sent");
        QTest::newRow("ok as text") << QJsonValue(QJsonObject{{"ok", "true"}});
    }
    void failedSendKeepsTheDialogOpen() {
        QFETCH(QJsonValue, data);
        m_backend->answer = [data](const BackendCall &) { return QJsonObject{{"status", 200}, {"data", data}}; };
        auto dialogTask = showReviewEmailDialog(m_screen.get(), QUrl("https://app.pellorin.app/?clientReview=t"));
        QDialog *dialog = dialogNamed("reviewEmailDialog");
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>("recipientEmail")->setText("sam@client.co.uk");
        buttonIn(dialog, "Send email")->click();
        auto *error = dialog->findChild<QLabel *>("recipientError");
        // The reply arrives through the event loop, hence the wait. Afterwards the address is kept
        // and the button is back under its first label, ready for another try.
        QTRY_COMPARE(error->text(), QString("Email could not be sent. Try again or use other share options."));
        QCOMPARE(dialog->findChild<QLineEdit *>("recipientEmail")->text(), QString("sam@client.co.uk"));
        QVERIFY(buttonIn(dialog, "Send email")->isEnabled());
        buttonIn(dialog, "Other share options")->click();
        QCOMPARE(async::waitForTask(std::move(dialogTask)), std::optional<bool>(false));
    }

    void slowSendCanBeCancelled() {
        // Holds the reply back so that the dialog is still sending while its buttons are checked.
        m_backend->delays.insert("invoke", 5000);
        auto dialogTask = showReviewEmailDialog(m_screen.get(), QUrl("https://app.pellorin.app/?clientReview=t"));
        QDialog *dialog = dialogNamed("reviewEmailDialog");
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>("recipientEmail")->setText("sam@client.co.uk");
        buttonIn(dialog, "Send email")->click();
        // The label changes during the click itself, so no wait is needed. While sending, the
        // other share options are disabled but Cancel still works.
        QCOMPARE(buttonIn(dialog, "Sending…") != nullptr, true);
        QVERIFY(!buttonIn(dialog, "Other share options")->isEnabled());
        buttonIn(dialog, "Cancel")->click();
        QCOMPARE(async::waitForTask(std::move(dialogTask)), std::optional<bool>());
    }

    // The sheet succeeds in both rows. Comparing the whole step list also proves that the mail
    // program is not tried after a sheet that worked.
    void cancelEndsTheShareWithoutTheSheet_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("cancel") << "Cancel" << QStringList();
        QTest::newRow("other share options") << "Other share options" << QStringList({"sheet"});
    }
    void cancelEndsTheShareWithoutTheSheet() {
        QFETCH(QString, choice);
        QFETCH(QStringList, steps);
        m_sheetFails = false;
        auto share =
            shareExternalReviewLink(m_screen.get(), "Yard", "Review\nhttps://app.pellorin.app/?clientReview=t");
        QDialog *dialog = dialogNamed("reviewEmailDialog");
        QVERIFY(dialog);
        buttonIn(dialog, choice)->click();
        async::waitForTask(std::move(share));
        QCOMPARE(m_steps, steps);
    }
};

} // namespace

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
PELLORIN_TEST_MAIN(TestReviewLinkShare)
#include "test_review_link_share.moc"
