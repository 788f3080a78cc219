/*
 * Checks the account rules that need neither a backend nor a window: the wording of sign-in
 * failures, the sign-up metadata, the body and reply of a deletion request, and the addresses in
 * the settings. Most slots are table-driven, with a _data slot supplying rows that Qt Test feeds
 * one at a time to the slot of the same name. Each row calls the domain functions directly with
 * plain values and compares the text or JSON they give.
 */
#include "core/errors/app_error.h"
#include "model/members/domain/account_requests.h"
#include "model/members/domain/account_settings.h"
#include "features/auth/domain/auth_failure_text.h"
#include "backend/errors.h"

#include <QJsonDocument>
#include <QTimeZone>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::auth;

class TestAuthDomain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failed sign-in is read by the refusal's code and status, never by its wording.
    void signInFailureText_data() {
        QTest::addColumn<int>("status"); // 0: not a refusal of the auth service
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The text is shared by several rows, so they stay in step when the wording changes.
        const QString wrong = "Email or password is incorrect. If this is a new email, create an account first.";
        const QString key = "Pellorin is using an invalid Supabase anon key. Please restart the desktop preview with "
                            "the latest anon/public key from Supabase.";
        QTest::newRow("wrong password") << 400 << "invalid_credentials"
                                        << "Invalid login credentials" << wrong;
        QTest::newRow("unconfirmed") << 400 << "email_not_confirmed"
                                     << "Email not confirmed"
                                     << "Please confirm your email address first, then log in again.";
        // The key message needs a 401 and an empty code together; the rows below change one of
        // these at a time.
        QTest::newRow("gateway refuses the key") << 401 << ""
                                                 << "Invalid API key" << key;
        // The message speaks of the key, but the code names the credentials, so the credentials
        // text is shown.
        QTest::newRow("code wins over wording") << 400 << "invalid_credentials"
                                                << "Invalid API key" << wrong;
        // A code without a text of its own passes the message through, even when it reads like the
        // wrong-password one.
        QTest::newRow("banned, message as it stands") << 400 << "user_banned"
                                                      << "Invalid login credentials"
                                                      << "Invalid login credentials";
        // The status alone is not enough: with a code present, the 401 is shown in its own words.
        QTest::newRow("401 with a code is not the key") << 401 << "no_authorization"
                                                        << "Auth session missing!"
                                                        << "Auth session missing!";
        // The same wording as the key row, but carried by a plain AppError, which is shown
        // unchanged.
        QTest::newRow("not the auth service") << 0 << ""
                                              << "Invalid API key"
                                              << "Invalid API key";
    }
    void signInFailureText() {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // Status 0 selects the exception type: AppError has no status or code for the function to
        // read.
        if (status == 0) {
            QCOMPARE(friendlySignInError(AppError(message)), shown);
        } else {
            QCOMPARE(friendlySignInError(backend::AuthError(message, status, code)), shown);
        }
    }

    void signUpMetadata() {
        // The macro checks only the type thrown, so the call is repeated below to read the
        // message.
        QVERIFY_THROWS_EXCEPTION(AppError, accounts::requireLegalAcceptance(false));
        try {
            accounts::requireLegalAcceptance(false);
        } catch (const AppError &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Accept the Pellorin Terms and Conditions before creating an account."));
        }
        // The zone is 3600 seconds ahead of UTC, so 10:30 local must be recorded as 09:30 with a
        // trailing Z and milliseconds.
        const QDateTime local(QDate(2026, 8, 20), QTime(10, 30), QTimeZone(3600));
        const auto meta = accounts::signUpMetadata({"Ann Lee", "Acme", "0700"},
                                                   {"https://t.example", QString(64, 'a'), "https://p.example"}, local);
        QCOMPARE(meta.value("legal_acceptance_client_recorded_at").toString(),
                 QStringLiteral("2026-08-20T09:30:00.000Z"));
        QCOMPARE(meta.value("terms_version").toString(), QStringLiteral("2026-08-17"));
        QCOMPARE(meta.value("privacy_version").toString(), QStringLiteral("2026-08-17"));
        // Pins the full set of keys: one added or dropped fails here even if the values above
        // still match.
        QCOMPARE(meta.size(), 9);
    }

    void deletionBody_data() {
        // Typed as QJsonValue so that a row can hold null, which the test slot turns into an
        // absent optional.
        QTest::addColumn<QJsonValue>("workspace");
        QTest::addColumn<bool>("deleteWorkspace");
        QTest::addColumn<QJsonValue>("note");
        QTest::addColumn<QString>("expected");
        // A note of spaces counts as no note, and without a workspace its key is left out too, so
        // just the action and scope remain.
        QTest::newRow("personal, blank note")
            << QJsonValue() << false << QJsonValue("   ") << R"({"action":"request","scope":"personal_account"})";
        // The note loses its outer spaces, "  closing down " becoming "closing down", and the flag
        // switches the scope to the company workspace.
        QTest::newRow("workspace with note")
            << QJsonValue("w1") << true << QJsonValue("  closing down ")
            << R"({"action":"request","note":"closing down","scope":"company_workspace","workspaceId":"w1"})";
    }
    void deletionBody() {
        QFETCH(QJsonValue, workspace);
        QFETCH(bool, deleteWorkspace);
        QFETCH(QJsonValue, note);
        QFETCH(QString, expected);
        const auto body = accounts::accountDeletionBody(
            workspace.isString() ? std::optional<QString>(workspace.toString()) : std::nullopt, deleteWorkspace,
            note.isString() ? std::optional<QString>(note.toString()) : std::nullopt);
        // QJsonObject keeps its keys sorted, so the compact text is the same on each run and the
        // expected strings list keys alphabetically.
        QCOMPARE(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), expected);
    }

    void deletionReply_data() {
        QTest::addColumn<int>("status"); // -1: none
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("outcome"); // "pending", "new" or the error text
        // The fallback for a failed request whose reply carries no error text of its own.
        const QString fixed = "The account deletion request could not be saved.";
        QTest::newRow("recorded") << 200 << QByteArray(R"({"ok":true,"alreadyPending":false})") << "new";
        // A reply without a status is judged by its data alone, so ok true is enough.
        QTest::newRow("no alreadyPending") << -1 << QByteArray(R"({"ok":true})") << "new";
        QTest::newRow("already pending") << 200 << QByteArray(R"({"ok":true,"alreadyPending":true})") << "pending";
        // Only a JSON true means pending; the string "true" is read as a new request.
        QTest::newRow("pending as text") << 200 << QByteArray(R"({"ok":true,"alreadyPending":"true"})") << "new";
        QTest::newRow("ok false") << 200 << QByteArray(R"({"ok":false})") << fixed;
        // An error text in the reply takes precedence over the fixed one.
        QTest::newRow("409 with error") << 409 << QByteArray(R"({"error":"Only a company admin can do this."})")
                                        << "Only a company admin can do this.";
        QTest::newRow("500 no data") << 500 << QByteArray() << fixed;
        // A failing status outweighs ok true in the data, so the request is not reported as saved.
        QTest::newRow("ok true but 500") << 500 << QByteArray(R"({"ok":true})") << fixed;
    }
    void deletionReply() {
        QFETCH(int, status);
        QFETCH(QByteArray, data);
        QFETCH(QString, outcome);
        // Empty bytes stand for a reply with no data and become a JSON null, not an empty object.
        const QJsonValue value = data.isEmpty() ? QJsonValue() : QJsonValue(QJsonDocument::fromJson(data).object());
        QString actual;
        try {
            // Folds the three possible results into one string: true gives "pending", false gives
            // "new", and an AppError gives its message. One column can then cover success and
            // failure.
            actual =
                accounts::deletionReplyAlreadyPending(status < 0 ? std::nullopt : std::optional<int>(status), value)
                    ? "pending"
                    : "new";
        } catch (const AppError &e) {
            actual = e.message();
        }
        QCOMPARE(actual, outcome);
    }

    void websitePage_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("page");
        QTest::newRow("plain") << "https://maker.example"
                               << "/privacy/"
                               << "https://maker.example/privacy/";
        // Exactly one slash may join the two parts: here both sides bring one, and in the next row
        // neither does.
        QTest::newRow("site with slash") << "https://maker.example/"
                                         << "/terms/"
                                         << "https://maker.example/terms/";
        QTest::newRow("path without slash") << "https://maker.example"
                                            << "terms/"
                                            << "https://maker.example/terms/";
    }
    void websitePage() {
        QFETCH(QString, site);
        QFETCH(QString, path);
        QFETCH(QString, page);
        AccountSettings settings;
        settings.websiteAddress = site;
        QCOMPARE(settings.websitePage(path), page);
    }

    // The build settings the pages open and send must be real addresses, never blank.
    void builtSettingsAreAddresses() {
        // Reads the values this program was built with, so the outcome depends on the build
        // configuration and not on test data.
        const AccountSettings built = AccountSettings::built();
        for (const QString &address :
             {built.websiteAddress, built.legal.termsUrl, built.legal.privacyUrl, built.webAppAddress}) {
            const QUrl url(address);
            // The prefix test admits both http and https. The host is checked as well because a
            // URL can be valid without one, and on failure the message shows the address
            // concerned.
            QVERIFY2(url.isValid() && url.scheme().startsWith(QLatin1String("http")) && !url.host().isEmpty(),
                     qPrintable(address));
        }
        QVERIFY(built.supportEmail.contains(QLatin1Char('@')));
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestAuthDomain)
#include "test_auth_domain.moc"
