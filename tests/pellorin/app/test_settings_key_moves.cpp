// Settings stored under a key's former name are moved to the current one the first time their
// feature reads them, on the real settings store, and stay moved after the store is reopened.
#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "features/dashboard/data/inbox_alert_store.h"
#include "features/dashboard/domain/dashboard_page_rules.h"
#include "features/settings/domain/settings_rules.h"
#include "features/site/data/client_submissions_service.h"
#include "state/container.h"

#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include "fake_commercial_remote.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::async::waitForTask;

namespace {

// What a feature's reader answers, as text.
using KeyReader = std::function<QString()>;

// QSet has no fixed order, so the keys are sorted to give text that can be compared: the set of b
// and a becomes "a,b".
QString sortedJoined(const QSet<QString> &keys) {
    QStringList list(keys.begin(), keys.end());
    std::sort(list.begin(), list.end());
    return list.join(QLatin1Char(','));
}

// Keeps a flag that was never stored ("none") apart from one stored as false ("0").
QString flagText(const std::optional<bool> &flag) {
    return flag ? QString::number(int(*flag)) : QStringLiteral("none");
}

} // namespace

// Lets a QVariant hold the reader, which addColumn and QFETCH need. The macro has to stand at
// global scope, hence after the namespace is closed.
Q_DECLARE_METATYPE(KeyReader)

class TestSettingsKeyMoves : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives each test and row its own folder, such as "formerKeyIsMovedOnFirstRead-team prompt
    // flag", so no row sees another's settings. Within one row the name stays the same, which is
    // what lets a test reopen its store.
    QString folder() const {
        return m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-') +
                              QString::fromLatin1(QTest::currentDataTag()));
    }

private Q_SLOTS:
    // Runs before every row and only points the platform at the folder; each test still has to
    // wait for initialiseAppPlatform() before using the settings.
    void init() { detail::resetAppPlatform(folder()); }
    // Turns the platform away from the temporary folder before m_dir removes it.
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    void formerKeyIsMovedOnFirstRead_data() {
        QTest::addColumn<QString>("oldKey");
        QTest::addColumn<QString>("newKey");
        // Chooses between the flag and the text functions for writing and checking; flag rows
        // leave stored unused.
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<KeyReader>("read");
        QTest::addColumn<QString>("seen");

        // The current name holds a user as well as the project. The reader passes only p1, so the
        // storage must find the user part itself.
        QTest::newRow("statement draft")
            << "pellorin.statementDraft.v1.p1"
            << "pellorin.statementDraft.v2.user-a.p1" << false << R"({"lines":[]})" << KeyReader([] {
                   const auto storage =
                       std::make_shared<CommercialStatementStorage>(std::make_shared<FakeCommercialRemote>());
                   return storage->readCommercialStatementDraft(QStringLiteral("p1")).value_or(QStringLiteral("none"));
               })
            << R"({"lines":[]})";
        // The slash in w1/u1 becomes an underscore in the key.
        QTest::newRow("dashboard reviewed submissions")
            << "pellorin.dashboard.reviewed_client_submissions.w1_u1"
            << "pellorin.dashboard.reviewed_client_submissions.v1.w1_u1" << false << R"(["b","a"])"
            << KeyReader([] { return sortedJoined(dashboard::reviewedClientSubmissionKeys(QStringLiteral("w1/u1"))); })
            << "a,b";
        // The container is new for each call, so the second read cannot be answered from state
        // kept by the first.
        QTest::newRow("site reviewed submissions")
            << "pellorin.mobile.reviewed_client_submissions"
            << "pellorin.mobile.reviewed_client_submissions.v1" << false << R"(["p1:rfi:7"])" << KeyReader([] {
                   state::ProviderContainer container;
                   return sortedJoined(
                       site::reviewedClientSubmissionKeys(*site::containerClientSubmissionServices(container)));
               })
            << "p1:rfi:7";
        // The workspace id changes place, from the middle of the key to its end.
        QTest::newRow("team prompt flag")
            << "pellorin.workspace.w1.teamPromptDismissed"
            << "pellorin.workspace.teamPromptDismissed.v1.w1" << true << QString() << KeyReader([] {
                   return flagText(readMovedAppFlag(settings::teamPromptKey(QStringLiteral("w1")),
                                                    settings::formerTeamPromptKey(QStringLiteral("w1"))));
               })
            << "1";
        QTest::newRow("setup prompt flag")
            << "pellorin.workspace.w1.setupPromptDismissed"
            << "pellorin.workspace.setupPromptDismissed.v1.w1" << true << QString() << KeyReader([] {
                   return flagText(readMovedAppFlag(dashboard::setupPromptFlagKey(QStringLiteral("w1")),
                                                    dashboard::formerSetupPromptFlagKey(QStringLiteral("w1"))));
               })
            << "1";
    }

    void formerKeyIsMovedOnFirstRead() {
        QFETCH(QString, oldKey);
        QFETCH(QString, newKey);
        QFETCH(bool, flag);
        QFETCH(QString, stored);
        QFETCH(KeyReader, read);
        QFETCH(QString, seen);
        waitForTask(initialiseAppPlatform());
        if (flag) {
            waitForTask(writeAppFlag(oldKey));
        } else {
            waitForTask(writeAppSetting(oldKey, stored));
        }

        // Reading is what triggers the move, so the key checks have to come after it.
        QCOMPARE(read(), seen);
        QVERIFY(!appSettingKeys().contains(oldKey));
        QVERIFY(appSettingKeys().contains(newKey));
        // A second read finds it under the new name.
        QCOMPARE(read(), seen);

        // Closing saves the move; the reopened store has the new name only.
        detail::resetAppPlatform(folder());
        waitForTask(initialiseAppPlatform());
        QVERIFY(!appSettingKeys().contains(oldKey));
        if (flag) {
            QCOMPARE(readAppFlag(newKey), std::optional<bool>(true));
        } else {
            // Compares the raw text, so the move must not rewrite the value: ["b","a"] keeps its
            // order.
            QCOMPARE(readAppSetting(newKey), std::optional<QString>(stored));
        }
    }

    void currentKeyWinsOverItsFormerName() {
        waitForTask(initialiseAppPlatform());
        waitForTask(writeAppSetting("pellorin.statementDraft.v1.p1", "current"));
        waitForTask(writeAppSetting("pellorin.statementDraft.p1", "former"));
        // Here v1 is the current name. When both hold a value nothing is moved or deleted, and the
        // former entry stays as it was.
        QCOMPARE(readMovedAppSetting("pellorin.statementDraft.v1.p1", "pellorin.statementDraft.p1"),
                 std::optional<QString>("current"));
        QCOMPARE(readAppSetting("pellorin.statementDraft.p1"), std::optional<QString>("former"));
        // With neither name stored, the read answers nullopt and must not create an entry.
        QCOMPARE(readMovedAppSetting("pellorin.never.v1", "pellorin.never"), std::nullopt);
        QVERIFY(!appSettingKeys().contains("pellorin.never.v1"));
    }

    void clearedDraftDoesNotComeBackFromItsFormerName() {
        waitForTask(initialiseAppPlatform());
        waitForTask(writeAppSetting("pellorin.statementDraft.p2", "former"));
        const auto storage = std::make_shared<CommercialStatementStorage>(std::make_shared<FakeCommercialRemote>());
        // Clearing has to remove the former name too. Otherwise the next read would find no
        // current draft, move "former" across and bring the cleared draft back.
        waitForTask(storage->clearCommercialStatementDraft("p2"));
        QCOMPARE(storage->readCommercialStatementDraft("p2"), std::nullopt);
        QVERIFY(!appSettingKeys().contains("pellorin.statementDraft.p2"));
    }
};

PELLORIN_TEST_MAIN(TestSettingsKeyMoves)
#include "test_settings_key_moves.moc"
