// Breakdown attachments without a backend: safe names, the object paths, which deletes reach the
// storage, and which link a reader is given.

#include "async/wait_for.h"
#include "model/records/data/commercial_breakdown_attachments.h"

#include "test_registry.h"

using namespace pellorin;

namespace {

// Records every storage call; links are made up from the path.
class RecordingAttachmentStorage : public CommercialAttachmentStorage {
public:
    // Starts false, so a repository over this storage treats its reader as a client without an
    // account unless a test sets it.
    bool signedIn = false;
    QStringList uploads;
    // One entry per call, so a test can tell one batch of paths from several separate deletes.
    QList<QStringList> removals;
    QStringList signedPaths;

    bool hasSignedInUser() const override { return signedIn; }
    QString backendAddress() const override { return QStringLiteral("https://backend.example"); }
    QCoro::Task<> upload(QString path, QByteArray, QString contentType) override {
        uploads.append(path + u' ' + contentType);
        co_return;
    }
    QCoro::Task<> remove(QStringList paths) override {
        removals.append(paths);
        co_return;
    }
    QCoro::Task<QString> signedLink(QString path, int seconds) override {
        signedPaths.append(path);
        // The lifetime goes into the link, which lets the tests check how many seconds the
        // repository asked for.
        co_return QStringLiteral("https://backend.example/storage/v1/object/sign/") + path +
            QStringLiteral("?s=%1").arg(seconds);
    }
};

class TestBreakdownAttachments : public QObject {
    Q_OBJECT

    std::shared_ptr<RecordingAttachmentStorage> m_storage;
    std::unique_ptr<CommercialBreakdownAttachmentRepository> m_repository;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so the recorded calls, the
    // signed-in flag and the repository's numbering start afresh.
    void init() {
        m_storage = std::make_shared<RecordingAttachmentStorage>();
        // The clock stands still, so the time part of every path can be written down in full; a
        // second upload has to get its own number without help from the clock.
        m_repository = std::make_unique<CommercialBreakdownAttachmentRepository>(
            m_storage, [] { return qint64(1734300000000000); });
    }

    void safeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        // Outer spaces go, " (" becomes a single hyphen, and the one made from ")" stays because
        // it stands before ".pdf", not at an end.
        QTest::newRow("spaces and brackets") << "  Quote (rev 2).pdf "
                                             << "Quote-rev-2-.pdf";
        QTest::newRow("kept as it is") << "a__b..c-d.PDF"
                                       << "a__b..c-d.PDF";
        QTest::newRow("hyphens collapse, none at the ends") << "--draft -- v3--"
                                                            << "draft-v3";
        // Dots are kept but slashes become hyphens, so ".." can remain in a name without being a
        // path segment of its own.
        QTest::newRow("folders flatten") << "../../etc/passwd"
                                         << "..-..-etc-passwd";
        QTest::newRow("backslashes") << "C:\\temp\\site.jpg"
                                     << "C-temp-site.jpg";
        QTest::newRow("letters beyond ASCII") << QStringLiteral("caf\u00e9 menu.pdf") << "caf-menu.pdf";
        QTest::newRow("only symbols") << "***"
                                      << "breakdown-evidence.pdf";
        QTest::newRow("only spaces") << "    "
                                     << "breakdown-evidence.pdf";
        // Hyphens are allowed characters, but trimming them at the ends leaves nothing here, so
        // the fallback name is used.
        QTest::newRow("only hyphens") << "---"
                                      << "breakdown-evidence.pdf";
    }
    void safeNames() {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(safeCommercialAttachmentName(name), safe);
    }

    // All uploads of one repository draw on the same counter: with the clock fixed at
    // 1734300000000, the three files get ...000, ...001 and ...002, though the last one goes
    // through uploadRecordEvidence.
    void pathsStartWithTheProjectAndNeverOpenAnotherFolder() {
        const QString line =
            async::waitForTask(m_repository->upload("x", "application/pdf", "Quote (rev 2).pdf", 1700000000123, "p-1"));
        QCOMPARE(line, "p-1/1700000000123/1734300000000000-Quote-rev-2-.pdf");
        const QString again =
            async::waitForTask(m_repository->upload("x", "application/pdf", "Quote (rev 2).pdf", 1700000000123, "p-1"));
        QCOMPARE(again, "p-1/1700000000123/1734300000000001-Quote-rev-2-.pdf");
        // In a record id "/../" collapses to one hyphen, dots included, and a hyphen at the end
        // stays: "ACT/../7 aé" gives "ACT-7-a-". The id therefore adds exactly one folder level.
        const QString evidence = async::waitForTask(
            m_repository->uploadRecordEvidence("x", "image/png", "gate.png", "p-1", "ACT/../7 a\u00e9"));
        QCOMPARE(evidence, QStringLiteral("p-1/action-ACT-7-a-/1734300000000002-gate.png"));
        QCOMPARE(m_storage->uploads,
                 QStringList({line + " application/pdf", again + " application/pdf", evidence + " image/png"}));
    }

    void blankPathsAreNeverSent() {
        async::waitForTask(m_repository->deleteFiles({"", "   ", "\t"}));
        async::waitForTask(m_repository->deleteFiles({}));
        QVERIFY(m_storage->removals.isEmpty());
        // The blank entry is dropped and the rest go out in one call. The leading space of "
        // p-1/5/b.pdf" is kept, since a trimmed path would name a different object.
        async::waitForTask(m_repository->deleteFiles({" ", "p-1/5/a.pdf", " p-1/5/b.pdf"}));
        QCOMPARE(m_storage->removals, QList<QStringList>({{"p-1/5/a.pdf", " p-1/5/b.pdf"}}));
    }

    void readersGetTheLinkTheirAccessAllows_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<QString>>("projectId");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QString>("link");
        const QString signedLink = "https://backend.example/storage/v1/object/sign/p 1/5/a&b.pdf?s=3600";
        QTest::newRow("signed in, even with a token")
            << true << std::optional<QString>("p 1") << std::optional<QString>("tok") << signedLink;
        // Project and token are trimmed before they are encoded. The path is encoded whole,
        // slashes too; a bare "&" would end the path parameter after "p 1/5/a".
        QTest::newRow("a client with a token")
            << false << std::optional<QString>(" p 1 ") << std::optional<QString>(" t+k/= ")
            << "https://backend.example/functions/v1/project-evidence-file?projectId=p%201&token=t%2Bk%2F%3D"
               "&path=p%201%2F5%2Fa%26b.pdf";
        // A token of spaces counts as none, so the reader falls back to a signed link although
        // nobody is signed in.
        QTest::newRow("a blank token") << false << std::optional<QString>("p 1") << std::optional<QString>("  ")
                                       << signedLink;
        QTest::newRow("no project") << false << std::optional<QString>() << std::optional<QString>("tok") << signedLink;
    }
    void readersGetTheLinkTheirAccessAllows() {
        QFETCH(bool, signedIn);
        QFETCH(std::optional<QString>, projectId);
        QFETCH(std::optional<QString>, token);
        QFETCH(QString, link);
        m_storage->signedIn = signedIn;
        QCOMPARE(async::waitForTask(m_repository->createReviewUrl("p 1/5/a&b.pdf", projectId, token)), link);
        // The function link must be built without asking the storage to sign anything, so the
        // count is 0 there and 1 for signed links.
        QCOMPARE(m_storage->signedPaths.size(), link.contains("/sign/") ? 1 : 0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestBreakdownAttachments)
#include "test_breakdown_attachments.moc"
