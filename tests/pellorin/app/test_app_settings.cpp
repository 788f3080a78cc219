/*
 * Checks the app's key-value settings, the folder that holds them and the rejection of malformed
 * external addresses. resetAppPlatform points the settings at a folder and leaves them closed;
 * initialiseAppPlatform or a first write opens them. Reads are plain calls, while opening, writing
 * and removing are tasks that waitForTask runs to their end. The persistence tests therefore
 * write, reset to the same folder, open again and only then read.
 */
#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using pellorin::async::waitForTask;

class TestAppSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs before each test function, and again before each data row, so a test starts with a
    // closed store in a subfolder named after it and sees no keys from the others.
    void init() { detail::resetAppPlatform(m_dir.filePath(QTest::currentTestFunction())); }
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    void readsBeforeOpenAnswerNothingAndAWriteOpensTheStore() {
        QVERIFY(!detail::appPlatformIsOpen());
        QCOMPARE(readAppSetting("pellorin.a"), std::nullopt);
        QCOMPARE(readAppFlag("pellorin.f"), std::nullopt);
        QVERIFY(appSettingKeys().isEmpty());
        waitForTask(writeAppSetting("pellorin.a", "x"));
        QVERIFY(detail::appPlatformIsOpen());
        QCOMPARE(readAppSetting("pellorin.a"), std::optional<QString>("x"));
    }

    void flagsAreOnlySetAndNeverReadAsFalse() {
        waitForTask(initialiseAppPlatform());
        QCOMPARE(readAppFlag("pellorin.workspace.setupPromptDismissed.v1.w1"), std::nullopt);
        waitForTask(writeAppFlag("pellorin.workspace.setupPromptDismissed.v1.w1"));
        QCOMPARE(readAppFlag("pellorin.workspace.setupPromptDismissed.v1.w1"), std::optional<bool>(true));
        // Removing a key that is not there is no error.
        waitForTask(removeAppSetting("pellorin.never.written"));
    }

    void valuesSurviveReopeningAndKeysListEveryKey() {
        waitForTask(initialiseAppPlatform());
        waitForTask(writeAppSetting("pellorin.programmeState.v1.p1", "{\"a\":1}"));
        waitForTask(writeAppSetting("pellorin.programmeState.v1.p2", "{}"));
        waitForTask(writeAppSetting("other.tool.key", "kept"));
        waitForTask(writeAppFlag("pellorin.workspace.teamPromptDismissed.v1.w"));
        waitForTask(removeAppSetting("pellorin.programmeState.v1.p2"));
        // Close and open the same folder again, as a restart would.
        detail::resetAppPlatform(m_dir.filePath(QTest::currentTestFunction()));
        // The reset drops what was in memory, so the three keys found after reopening, four
        // written less the one removed, must come from disk.
        QVERIFY(appSettingKeys().isEmpty());
        waitForTask(initialiseAppPlatform());
        QCOMPARE(appSettingKeys(), (QSet<QString>{"pellorin.programmeState.v1.p1", "other.tool.key",
                                                  "pellorin.workspace.teamPromptDismissed.v1.w"}));
        QCOMPARE(readAppSetting("pellorin.programmeState.v1.p1"), std::optional<QString>("{\"a\":1}"));
    }

    void writesToOneKeyTakeEffectInOrder() {
        waitForTask(initialiseAppPlatform());
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < 20; ++i) {
            writes.push_back(writeAppSetting("pellorin.k", QString::number(i)));
            // Read before the write is awaited: the new value has to show as soon as the call
            // returns, so the first pass already reads "0".
            QCOMPARE(readAppSetting("pellorin.k"), std::optional<QString>(QString::number(i)));
        }
        for (auto &write : writes) {
            waitForTask(std::move(write));
        }
        // Without reopening, the last read could be answered from memory; this way it proves that
        // the twentieth write was also the last one stored.
        detail::resetAppPlatform(m_dir.filePath(QTest::currentTestFunction()));
        waitForTask(initialiseAppPlatform());
        QCOMPARE(readAppSetting("pellorin.k"), std::optional<QString>("19"));
    }

    void databaseFactoryCreatesTheSupportFolder() {
        const QString folder = m_dir.filePath("first-start/deeper/support");
        // Replaces the folder chosen by init with a nested one; the reset itself must not create
        // it, only the factory call below.
        detail::resetAppPlatform(folder);
        QVERIFY(!QDir(folder).exists());
        auto factory = waitForTask(localDatabaseFactory());
        QVERIFY(QDir(folder).exists());
        QCOMPARE(factory.directory(), folder);
        factory.open("pellorin-report-export-pdfs")->store("pdfs").putBytes("a", "b");
        QVERIFY(QFile::exists(QDir(folder).filePath("pellorin-report-export-pdfs")));
    }

    void databaseFactoryFailsWhenTheFolderCannotBeMade() {
        const QString blocker = m_dir.filePath("blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A regular file stands where a parent folder is needed, so creating the folder fails.
        detail::resetAppPlatform(blocker + "/support");
        QVERIFY_THROWS_EXCEPTION(store::StoreError, waitForTask(localDatabaseFactory()));
    }

    // Rows for the test of the same name: the first lacks a scheme, the second has a percent sign
    // without two hex digits after it.
    void externalUrlRejectsTextsThatAreNoAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("relative") << "example.com/page";
        QTest::newRow("bad escape") << "https://example.com/%zz";
        QTest::newRow("empty") << "";
    }
    void externalUrlRejectsTextsThatAreNoAddress() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(InvalidUrlError, waitForTask(openExternalUrl(text)));
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestAppSettings)
#include "test_app_settings.moc"
