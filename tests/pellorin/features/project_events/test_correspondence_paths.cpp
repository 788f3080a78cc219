// Which correspondence paths the repository uses (the bucket's "<project>/<folder>/<file>" shape,
// and, for a caller acting for one project, only that project's), the safe file names, and the
// PDFs a potential event's journal lists.

#include "features/project_events/data/project_event_correspondence.h"
#include "features/project_events/domain/potential_event_correspondence.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;

namespace {

// Written in lower case and containing letters, so that toUpper() in the table below gives a
// different text for the same id.
const QString project = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString otherProject = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

class TestCorrespondencePaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty `forProject` stands for a caller that names no project. The shape rules still apply
    // then, but any project id is accepted as the first segment.
    void pathShapes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("forProject");
        QTest::addColumn<bool>("used");
        QTest::newRow("an event's letter") << project + "/delay-1/1780000000-Letter.pdf" << QString() << true;
        QTest::newRow("under the asked project") << project + "/completion-evidence/1-a.pdf" << project << true;
        // The asked project is in lower case and the path in capitals, so the two must be compared
        // without regard to case.
        QTest::newRow("project id in capitals") << project.toUpper() + "/e/1-a.pdf" << project << true;
        QTest::newRow("under another project") << otherProject + "/e/1-a.pdf" << project << false;
        QTest::newRow("another project, nobody asked") << otherProject + "/e/1-a.pdf" << QString() << true;
        // This row and the next have the right number of segments, so a depth check alone would
        // let them through; "." and ".." have to be refused as segments.
        QTest::newRow("parent segment") << project + "/../1-a.pdf" << QString() << false;
        QTest::newRow("current segment") << project + "/e/." << QString() << false;
        // Split on "/" this is three segments with a plain file name at the end, so the
        // backslashes themselves must rule it out.
        QTest::newRow("backslash") << project + "/e\\..\\x/1-a.pdf" << QString() << false;
        QTest::newRow("too deep") << project + "/e/f/1-a.pdf" << QString() << false;
        QTest::newRow("too shallow") << project + "/1-a.pdf" << QString() << false;
        QTest::newRow("empty segment") << project + "//1-a.pdf" << QString() << false;
        // Right depth, but "p1" is not in the form of a project id.
        QTest::newRow("not a project id") << "p1/e/1-a.pdf" << QString() << false;
        QTest::newRow("leading slash") << "/" + project + "/e/1-a.pdf" << QString() << false;
        // The path is judged as it stands: a leading space is not trimmed away first.
        QTest::newRow("padded") << " " + project + "/e/1-a.pdf" << QString() << false;
    }
    void pathShapes() {
        QFETCH(QString, path);
        QFETCH(QString, forProject);
        QFETCH(bool, used);
        QCOMPARE(ProjectEventCorrespondenceRepository::isCorrespondencePath(path, forProject), used);
    }

    void safeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        // A run of characters outside the kept set becomes one dash: " (" turns into "-", and ")"
        // leaves the dash before ".pdf".
        QTest::newRow("spaces and brackets") << "Letter to client (final).pdf"
                                             << "Letter-to-client-final-.pdf";
        // The accented letter and the space after it form one run, hence a single dash.
        QTest::newRow("accented letter") << "Café notice.pdf"
                                         << "Caf-notice.pdf";
        // Dashes are stripped at the two ends of the whole name; the one before ".pdf" is inside
        // it and stays.
        QTest::newRow("dashes at both ends") << "-notice-.pdf-"
                                             << "notice-.pdf";
        // Nothing is left once the symbols are replaced and the ends stripped, so the fixed name
        // is used, as for a blank name.
        QTest::newRow("only symbols") << "%%%"
                                      << "contract-correspondence.pdf";
        QTest::newRow("blank") << "   "
                               << "contract-correspondence.pdf";
        QTest::newRow("no extension added") << "notice"
                                            << "notice";
    }
    void safeNames() {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(ProjectEventCorrespondenceRepository::safeFileName(name), safe);
    }

    void potentialEventJournal() {
        // Builds one journal entry. A null `uploaded` leaves the key out altogether, which differs
        // from storing a text that is not a time.
        const auto entry = [](const char *type, const char *name, const char *path, const char *uploaded) {
            QCborMap map;
            map.insert(QStringLiteral("type"), QString::fromUtf8(type));
            map.insert(QStringLiteral("file_name"), QString::fromUtf8(name));
            map.insert(QStringLiteral("storage_path"), QString::fromUtf8(path));
            if (uploaded) {
                map.insert(QStringLiteral("uploaded_at"), QString::fromUtf8(uploaded));
            }
            return map;
        };
        ProjectActionItem record;
        record.clientJournal = {
            entry("project-event-correspondence", "Second.pdf", " p/r/2-b.pdf ", "2026-06-05T09:30:00Z"),
            entry("client-update", "Note.pdf", "p/r/3-c.pdf", nullptr),
            entry("project-event-correspondence", "Lost.pdf", "  ", nullptr),
            entry("project-event-correspondence", " ", "p/r/1-a.pdf", "soon")};
        // Passed in rather than read from the clock, so the fallback upload time can be compared
        // exactly.
        const Instant now = Instant::fromUtcMicroseconds(1780000000000000);
        const QList<ProjectEventAttachment> files = potentialEventAttachments(record, now);
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).fileName, QString("Second.pdf"));
        QCOMPARE(files.at(0).storagePath, QString("p/r/2-b.pdf"));
        QCOMPARE(files.at(0).uploadedAt, *Instant::parse("2026-06-05T09:30:00Z"));
        QCOMPARE(files.at(1).fileName, QString("Correspondence.pdf"));
        QCOMPARE(files.at(1).uploadedAt, now);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCorrespondencePaths)
#include "test_correspondence_paths.moc"
