// Saving generated files where the user chooses: the offered name and panel title, the bytes as
// written, a cancelled panel, and a failed write that must not damage the file already there.

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/platform/file_download.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "file_size_limit.h"
#include "test_registry.h"

using namespace pellorin;

namespace {

// The chooser of the panel: records what it was asked and answers a path, or none to cancel.
struct DownloadPanelFake {
    QString title;
    QString name;
    // Tells a download that never reached the panel (0) from one that asked and was cancelled (1).
    int asked = 0;
    // Empty by default, so a test that sets no answer cancels the panel.
    std::optional<QString> answer;

    // The returned function keeps a pointer to this fake, so the fake must stay at its address for
    // as long as the chooser can be called. An answer set after binding still counts, because it
    // is read at the time of the call.
    SaveLocationChooser chooser() {
        return [this](QString t, QString n) -> QCoro::Task<std::optional<QString>> {
            title = t;
            name = n;
            ++asked;
            // A copy: g++ 12 moves a member named in co_return.
            const std::optional<QString> chosen = answer;
            co_return chosen;
        };
    }
};

// A file that can't be opened gives a marker instead of empty bytes, so a missing file can't pass
// for an empty one and shows plainly in a failed comparison.
QByteArray downloadedBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The panel state, container and screen are new for each test or row, but m_dir is shared by the
// whole run. Files saved by earlier tests are still in it, so a test must not assume that the
// folder is empty.
class TestFileDownload : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before m_container, whose bound chooser points here, so that it is destroyed after
    // the container.
    DownloadPanelFake m_panel;
    // A screen placed in the app: its downloads ask the panel bound in its container.
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<QObject> m_screen;

private Q_SLOTS:
    void init() {
        // Assigned in place, so the address captured by chooser() is that of the member. The reset
        // comes before the binding and clears the count and the answer left by the previous test.
        m_panel = DownloadPanelFake();
        m_container = std::make_unique<state::ProviderContainer>();
        bindPort(*m_container, downloadSaveLocationPort, m_panel.chooser());
        m_screen = std::make_unique<QObject>();
        state::attachProviderContainer(m_screen.get(), m_container.get());
    }
    void cleanup() {
        // The screen goes first, since it was attached to the container through a raw pointer.
        m_screen.reset();
        m_container.reset();
    }

    // An object with no container attached: the download must throw an error that names the port,
    // and the panel bound for m_screen must stay unasked.
    void aScreenOutsideTheAppHasNoPlaceToSave() {
        QObject loose;
        try {
            async::waitForTask(downloadBinaryFile(&loose, "bytes", "a.pdf", "application/pdf"));
            QFAIL("saved without a place to save to");
        } catch (const UnboundPortError &error) {
            QCOMPARE(error.port(), QStringLiteral("downloadSaveLocationPort"));
        }
        QCOMPARE(m_panel.asked, 0);
    }

    void thePanelOffersTheLastNameUnderItsTitle_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("PDF under folders") << "reports/2025/issue-log.pdf"
                                           << "application/pdf"
                                           << "issue-log.pdf"
                                           << "Save PDF";
        // A backslash separates folders on every platform here, not just on Windows. The offered
        // name is what follows the last separator of either kind.
        QTest::newRow("workbook with backslashes")
            << "C:\\exports\\harbour-view-financial-statement.xlsx"
            << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
            << "harbour-view-financial-statement.xlsx"
            << "Save file";
        QTest::newRow("both separators") << "a/b\\c/register.csv"
                                         << "text/csv;charset=utf-8"
                                         << "register.csv"
                                         << "Save file";
        // The title depends on the whole content type, so "application/pdf" with a parameter after
        // it gets the general title.
        QTest::newRow("a PDF type with parameters is not exactly PDF") << "plain.pdf"
                                                                       << "application/pdf; charset=binary"
                                                                       << "plain.pdf"
                                                                       << "Save file";
    }
    void thePanelOffersTheLastNameUnderItsTitle() {
        QFETCH(QString, fileName);
        QFETCH(QString, contentType);
        QFETCH(QString, name);
        QFETCH(QString, title);
        // The bytes go to the path the panel answers, while the offered name is only a suggestion.
        // Joining the expected name to m_dir keeps the write inside the temporary folder.
        m_panel.answer = m_dir.filePath(name);
        QVERIFY(async::waitForTask(downloadBinaryFile(m_screen.get(), "bytes", fileName, contentType)));
        QCOMPARE(m_panel.name, name);
        QCOMPARE(m_panel.title, title);
        QCOMPARE(downloadedBytes(m_dir.filePath(name)), QByteArray("bytes"));
    }

    void textIsWrittenAsUtf8WithoutAMark() {
        const QString path = m_dir.filePath("costs.csv");
        m_panel.answer = path;
        QVERIFY(async::waitForTask(
            downloadTextFile(m_screen.get(), QStringLiteral("Caf\u00e9,\u00a35\n\u2014 d\u00e9j\u00e0"), "costs.csv")));
        QCOMPARE(m_panel.title, "Save file");
        // The literal is split before the 5 because a hex escape takes in every hex digit after
        // it, and "\xa35" would be read as one number. The first byte expected is the C, which
        // rules out a byte order mark.
        QCOMPARE(downloadedBytes(path), QByteArray("Caf\xc3\xa9,\xc2\xa3"
                                                   "5\n\xe2\x80\x94 d\xc3\xa9j\xc3\xa0"));
    }

    void aSecondSaveReplacesTheFileWhole() {
        const QString path = m_dir.filePath("replace.xlsx");
        m_panel.answer = path;
        // The first save is much longer than the second, so bytes left over from the 5000 would
        // show if the file were overwritten without being cut short.
        QVERIFY(async::waitForTask(downloadBinaryFile(m_screen.get(), QByteArray(5000, 'a'), "replace.xlsx", "x")));
        QVERIFY(async::waitForTask(downloadBinaryFile(m_screen.get(), "short", "replace.xlsx", "x")));
        QCOMPARE(downloadedBytes(path), QByteArray("short"));
    }

    void cancellingWritesNothing() {
        m_panel.answer = std::nullopt;
        // Compared with the listing afterwards instead of with an empty list, as files from
        // earlier tests may be in m_dir.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        QVERIFY(!async::waitForTask(downloadBinaryFile(m_screen.get(), "bytes", "nothing.pdf", "application/pdf")));
        QCOMPARE(m_panel.asked, 1);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    }

    void aFailedWriteLeavesTheOldFileAsItWas() {
        // A folder of its own, so that the listing at the end can be checked exactly and a
        // leftover partial file would show up.
        QTemporaryDir folder;
        const QString path = folder.filePath("statement.xlsx");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the statement sent last week");
        }
        m_panel.answer = path;
        {
            // The limit lives only to the end of this block, so the checks below run without it.
            // The download is 262,144 bytes against the 1024 given here.
            const pellorin::testing::FileSizeLimit limit(1024);
            try {
                async::waitForTask(
                    downloadBinaryFile(m_screen.get(), QByteArray(256 * 1024, 'x'), "statement.xlsx", "x"));
                QFAIL("the write did not fail");
            } catch (const AppError &error) {
                // The message names the file alone, without the folder it was to be saved in.
                QCOMPARE(error.message(), "The file could not be saved to statement.xlsx.");
            }
        }
        // Both checks are needed: the first shows that the old content survived, the second that
        // the failed attempt left no other file beside it.
        QCOMPARE(downloadedBytes(path), QByteArray("the statement sent last week"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"statement.xlsx"});
    }

    // The missing folder is not created, and the failure arrives as an AppError, unlike a
    // cancelled panel, which gives false.
    void aPathThatCannotBeWrittenFails() {
        m_panel.answer = m_dir.filePath("no-such-folder/file.csv");
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(downloadTextFile(m_screen.get(), "a,b", "file.csv")));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestFileDownload)
#include "test_file_download.moc"
