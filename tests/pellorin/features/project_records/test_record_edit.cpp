// The record editor's rules without its widgets: what a record opens with, the replacement record a
// save builds, evidence entries and paths, the survey meta it writes, and the snapshot drawings.

#include "model/records/domain/inline_images.h"
#include "features/project_records/domain/record_edit.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/snag_meta.h"
#include "record_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include "test_registry.h"
#include "picture_data.h"

namespace {
namespace recordedittest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::records;
using namespace pellorin::recordfixtures;

// Save time that saved() and programmeLink() hand to updatedActionItem, so anything stamped during
// a save can be compared exactly. It is built without a zone and therefore means local time; the
// tests compare it through toUTC() or as text without a zone, which keeps them independent of
// where the machine is.
const QDateTime editNow(QDate(2026, 2, 3), QTime(14, 5));

// Encodes a real grey picture of the given size, so code that decodes the data URL finds actual
// pixels rather than placeholder text.
QString planDataUrl(int width, int height) {
    return testing::imageDataUrl(testing::pictureBytes(QSize(width, height), Qt::gray));
}

// Id and name are the two fields the task lookups here depend on; the rest keep their defaults.
ProgrammeTask task(const QString &id, const QString &name) {
    ProgrammeTask t;
    t.id = id;
    t.taskName = name;
    return t;
}

// One whole edit: the state is opened from the stored record, changed by the callback, and turned
// into a replacement record at editNow. The stored record stays untouched, so a result can be
// passed in again to test a second save. An empty callback stands for pressing save without
// changing anything. No tasks are given when the state is opened, so a programme link cannot be
// found by name on this path.
ProjectActionItem saved(const ProjectActionItem &stored, const std::function<void(ActionEditState &)> &edit,
                        const QList<ProjectActionItem> &drawings = {}) {
    ActionEditState state = actionEditStateFor(stored, {});
    edit(state);
    return updatedActionItem(stored, state, drawings, editNow);
}

// Keeps journal order. An entry without a type reads as an empty string and so matches none of the
// types asked for here.
QList<QCborMap> entriesOfType(const ProjectActionItem &item, const QString &type) {
    QList<QCborMap> found;
    for (const QCborMap &entry : item.clientJournal) {
        if (entry.value(QStringLiteral("type")).toString() == type) {
            found.append(entry);
        }
    }
    return found;
}

// Qt Test runs the private slots as tests, and a slot named with _data fills the rows for the slot
// of the same name without it.
class TestRecordEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so a picture remembered in one test cannot
    // answer for another.
    void init() { records::detail::clearImageMemos(); }

    // The field column is a key into the table that opening() builds. A key missing from that
    // table reads as an empty string, which no row expects, so a mistyped key fails instead of
    // passing unnoticed.
    void opening_data() {
        QTest::addColumn<ProjectActionItem>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        ProjectActionItem odd = record("a1");
        odd.status = QStringLiteral("Parked");
        odd.ownerType = QStringLiteral("Landlord");
        // Status and owner type are closed lists: a stored value outside them is replaced by the
        // default when the editor opens. The rows for risk and record type below show the opposite
        // rule.
        QTest::newRow("unknown status") << odd << "status"
                                        << "Open";
        QTest::newRow("unknown owner type") << odd << "owner"
                                            << "TBC / under review";
        // A risk outside the standard list is kept and added at the end of the options, so the
        // current value is among the choices offered.
        ProjectActionItem risky = record("a2");
        risky.riskAllocation = QStringLiteral("Insurer risk");
        QTest::newRow("own risk offered last and kept") << risky << "risk"
                                                        << "Insurer risk";
        QTest::newRow("own risk offered last") << risky << "risk-options-last"
                                               << "Insurer risk";
        // Spaces alone count as no value. Without that rule the blank text would be kept as an
        // option of its own, as "Insurer risk" is.
        ProjectActionItem blankRisk = record("a3");
        blankRisk.riskAllocation = QStringLiteral("  ");
        QTest::newRow("blank risk") << blankRisk << "risk"
                                    << "TBC / under review";
        QTest::newRow("other type kept") << record("w1", "Weather") << "category"
                                         << "Weather";
        QTest::newRow("other type offered after the ten") << record("w1", "Weather") << "type-options-last"
                                                          << "Weather";
        // The record holds an activity name and no task id. opening() offers Walls as t-1 and Roof
        // as t-2, so finding t-2 proves a match by name and not simply the first task.
        ProjectActionItem linked = record("a4");
        linked.linkedProgrammeActivity = QStringLiteral("Roof");
        QTest::newRow("task found by name") << linked << "task"
                                            << "t-2";
        // The number 1250.5 becomes text with two decimals, 1250.50, when the editor opens.
        ProjectActionItem cost = record("a5");
        cost.costImpact = QCborValue(1250.5);
        QTest::newRow("cost with two decimals") << cost << "cost"
                                                << "1250.50";
    }
    void opening() {
        QFETCH(ProjectActionItem, item);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const ActionEditState state = actionEditStateFor(item, {task(QStringLiteral("t-1"), QStringLiteral("Walls")),
                                                                task(QStringLiteral("t-2"), QStringLiteral("Roof"))});
        // All the values are worked out for each row and the row picks one by key. The two
        // options-last entries rebuild the lists with the record's own value, which is how an
        // added option becomes visible.
        const QHash<QString, QString> values{
            {QStringLiteral("status"), state.status},
            {QStringLiteral("owner"), state.ownerType},
            {QStringLiteral("risk"), state.risk},
            {QStringLiteral("risk-options-last"), actionEditRiskOptionsFor(state.risk).last()},
            {QStringLiteral("category"), state.category},
            {QStringLiteral("type-options-last"), actionEditTypeOptionsFor(item.category).last()},
            {QStringLiteral("task"), state.programmeTaskId.value_or(QString())},
            {QStringLiteral("cost"), state.cost},
        };
        QCOMPARE(values.value(field), expected);
        // Sizes for values that are already in the lists: nothing is appended, leaving seven risks
        // and ten types. A standard value added a second time would raise these counts.
        QCOMPARE(actionEditRiskOptionsFor(QStringLiteral("Client risk")).size(), 7);
        QCOMPARE(actionEditTypeOptionsFor(QStringLiteral("RFI")).size(), 10);
    }

    // Saving without a change must not look like activity: no journal entry is written, and the
    // client status set earlier stays Queried instead of moving to a response status.
    void unchangedSaveAddsNothing() {
        ProjectActionItem stored = record("a1", "Action", "ACT-001");
        stored.clientStatus = QStringLiteral("Queried");
        // The reference passes through the editor's text field and back. It has to be recognised
        // as already stored, or the save would report new photo evidence.
        stored.photoUrls = {QStringLiteral("https://example.test/a.jpg")};
        const ProjectActionItem item = saved(stored, [](ActionEditState &) {});
        QVERIFY(item.clientJournal.isEmpty());
        QCOMPARE(item.clientStatus, QStringLiteral("Queried"));
        QCOMPARE(item.photoUrls, stored.photoUrls);
        QCOMPARE(item.costImpact, stored.costImpact); // kind kept: the baseline sees no change
        QCOMPARE(item.raisedAt, stored.raisedAt);
        // The base time is the stored update time, not editNow: it tells which version of the
        // record the edit started from.
        QCOMPARE(item.baseTime(), stored.updatedAt);
    }

    // A photo reference that the stored record lacks counts as a contractor response even with no
    // response text typed, so the save supplies the comment itself, with the number of new
    // references in it.
    void newPhotoReferenceIsAResponse() {
        const ProjectActionItem item = saved(record("a1"), [](ActionEditState &state) {
            state.photos = QStringLiteral("site/photo-1.jpg");
            // A name made of spaces is treated as missing, so the responder falls back to the
            // owner company set on the next line.
            state.raisedBy = QStringLiteral("  ");
            state.ownerCompany = QStringLiteral("Acme Build");
        });
        QCOMPARE(item.clientJournal.size(), 1);
        const QCborMap entry = item.clientJournal.first();
        QCOMPARE(entry.value(QStringLiteral("type")).toString(), QStringLiteral("contractor"));
        QCOMPARE(entry.value(QStringLiteral("comment")).toString(),
                 QStringLiteral("Additional photo evidence added (1 new)."));
        QCOMPARE(entry.value(QStringLiteral("responder")).toString(), QStringLiteral("Acme Build"));
        // Local time without a zone; it still reads as the same moment.
        QCOMPARE(entry.value(QStringLiteral("created_at")).toString(), QStringLiteral("2026-02-03T14:05:00.000"));
        // Text without a zone is parsed as local time, so 14:05 goes out and comes back as the
        // same UTC moment.
        QCOMPARE(Instant::parse(entry.value(QStringLiteral("created_at")).toString())->toUtc(), editNow.toUTC());
        // The added response also moves the client status on, which the unchanged save above must
        // not do.
        QCOMPARE(item.clientStatus, QStringLiteral("Response provided"));
    }

    // One save can write two entries. The typed response comes first and the approval second, so
    // the journal reads in the order a reader expects: an answer, then its acceptance.
    void rfiApprovalIsRecordedOnce() {
        ProjectActionItem stored = record("r1", "RFI", "RFI-001");
        stored.requiresClientResponse = true;
        const ProjectActionItem approved = saved(stored, [](ActionEditState &state) {
            state.status = QStringLiteral("Approved");
            // The surrounding spaces are there to show that the comment is trimmed before it is
            // written.
            state.contractorResponse = QStringLiteral("  Revised detail attached ");
        });
        QCOMPARE(approved.clientJournal.size(), 2);
        QCOMPARE(approved.clientJournal[0].value(QStringLiteral("comment")).toString(),
                 QStringLiteral("Revised detail attached"));
        QCOMPARE(approved.clientJournal[1].value(QStringLiteral("status")).toString(), QStringLiteral("Approved"));
        QCOMPARE(approved.clientJournal[1].value(QStringLiteral("comment")).toString(),
                 QStringLiteral("RFI response reviewed and approved using the retained supporting evidence."));
        QCOMPARE(approved.clientStatus, QStringLiteral("Approved"));
        // Approval ends the wait for the client, so the flag set on the stored record is cleared
        // by the same save.
        QVERIFY(!approved.requiresClientResponse);

        // The second save opens from the approved record, whose status is still Approved. The
        // approval entry follows from the change of status, not from the status itself; otherwise
        // each later save would add another, and the size would be 3 here.
        const ProjectActionItem again = saved(approved, [](ActionEditState &) {});
        QCOMPARE(again.clientJournal.size(), 2);
    }

    // Three transitions are covered: open to closed stamps the save time, closed to open clears
    // it, and closed to closed leaves the earlier time alone.
    void closedTimes() {
        const ProjectActionItem closed =
            saved(record("a1"), [](ActionEditState &state) { state.status = QStringLiteral("Closed"); });
        QCOMPARE(closed.closedAt->toUtc(), editNow.toUTC());
        const ProjectActionItem reopened =
            saved(closed, [](ActionEditState &state) { state.status = QStringLiteral("Open"); });
        QVERIFY(!reopened.closedAt);
        // This record was closed in December 2025 and is saved in February 2026. Keeping the
        // December time shows that a later edit does not move the closing date.
        ProjectActionItem already = record("a2");
        already.status = QStringLiteral("Closed");
        already.closedAt = at(QStringLiteral("2025-12-01T08:00:00Z"));
        QCOMPARE(saved(already, [](ActionEditState &) {}).closedAt, already.closedAt);
    }

    // Changing the type to a site survey overrides the fields of an open action. The due date and
    // the waiting flag are set beforehand so that clearing them is a visible change.
    void siteSurveyForcedValues() {
        // The repeated tag is dropped and the survey tag added at the end: a, a, b becomes a, b,
        // site-survey.
        ProjectActionItem stored = withTags(record("s1", "Action", "ACT-004"), {"a", "a", "b"});
        stored.dueAt = at(QStringLiteral("2026-03-01"));
        stored.requiresClientResponse = true;
        // Two survey entries go in and a single one may come out. The later title has to survive
        // the merge, since the state is opened from the last entry.
        stored.clientJournal = {entry({{"type", "site-survey-meta"}, {"report_title", "Earlier"}}),
                                entry({{"type", "site-survey-meta"}, {"report_title", "Latest"}})};
        const ProjectActionItem item =
            saved(stored, [](ActionEditState &state) { state.category = QStringLiteral("Site survey"); });
        QCOMPARE(item.status, QStringLiteral("Closed"));
        QCOMPARE(item.priority, QStringLiteral("Green"));
        QCOMPARE(item.riskAllocation, QStringLiteral("Record only"));
        QCOMPARE(item.clientStatus, QStringLiteral("Not required"));
        // A survey has the status Closed yet no closing time, unlike the action in closedTimes(),
        // which is stamped when it is closed.
        QVERIFY(!item.dueAt && !item.closedAt && !item.requiresClientResponse);
        QCOMPARE(item.tags, (QStringList{"a", "b", "site-survey"}));
        QCOMPARE(entriesOfType(item, QStringLiteral("site-survey-meta")).size(), 1);
        QCOMPARE(siteSurveyMetaForAction(item).reportTitle, std::optional<QString>("Latest")); // read from the last
    }

    void rfiToActionDropsEvidence() {
        ProjectActionItem stored = record("r1", "RFI", "RFI-001");
        stored.clientJournal = {entry({{"type", "rfi-evidence"}, {"storage_path", "p-1/action-r1/1-a.pdf"}})};
        // Saving as an RFI first shows that the evidence entry outlives an ordinary save, so its
        // absence below is due to the change of type alone.
        QCOMPARE(entriesOfType(saved(stored, [](ActionEditState &) {}), QStringLiteral("rfi-evidence")).size(), 1);
        const ProjectActionItem action =
            saved(stored, [](ActionEditState &state) { state.category = QStringLiteral("Action"); });
        QVERIFY(entriesOfType(action, QStringLiteral("rfi-evidence")).isEmpty());
    }

    // A task id goes into the record only when it has the form of a UUID. A task with an id such
    // as local-7 is linked by its activity name, and the id field stays empty.
    void programmeLink() {
        ActionEditState state = actionEditStateFor(record("a1"), {});
        const QList<ProgrammeTask> tasks{
            task(QStringLiteral("local-7"), QStringLiteral("Groundworks")),
            task(QStringLiteral("8C5E1D4A-1B2C-4D3E-9F00-112233445566"), QStringLiteral("Roof"))};
        // The spaces around the id show that it is trimmed before the lookup.
        chooseProgrammeTask(state, QStringLiteral(" local-7 "), tasks);
        ProjectActionItem item = updatedActionItem(record("a1"), state, {}, editNow);
        QVERIFY(!item.linkedProgrammeTaskId);
        QCOMPARE(item.linkedProgrammeActivity, std::optional<QString>("Groundworks"));
        // The same state is reused, so this choice has to replace both the id and the name left by
        // the previous one.
        chooseProgrammeTask(state, tasks[1].id, tasks);
        item = updatedActionItem(record("a1"), state, {}, editNow);
        QCOMPARE(item.linkedProgrammeTaskId, std::optional<QString>(tasks[1].id));
        // An empty id means no task: it clears the id and the name together, so no activity text
        // is left without its task.
        chooseProgrammeTask(state, QString(), tasks);
        QVERIFY(!state.programmeTaskId && state.programme.isEmpty());
    }

    // Currency marks and thousands separators are ignored and the sign is kept. Text that cannot
    // be read gives zero, the same as a blank field, rather than an error.
    void typedValues_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("cost");
        QTest::newRow("GBP and commas") << "GBP 1,250.50" << 1250.5;
        QTest::newRow("pound sign") << QString::fromUtf8("£1,250") << 1250.0;
        QTest::newRow("unreadable") << "abc" << 0.0;
        QTest::newRow("blank") << "  " << 0.0;
        QTest::newRow("negative") << "-75" << -75.0;
    }
    void typedValues() {
        QFETCH(QString, typed);
        QFETCH(double, cost);
        QCOMPARE(costImpactFromText(typed), cost);
        // The day counts follow the same leniency: 4 with spaces around it reads as 4, and the
        // word two reads as 0.
        const ProjectActionItem item = saved(record("a1"), [&typed](ActionEditState &state) {
            state.cost = typed;
            state.claimed = QStringLiteral(" 4 ");
            state.agreed = QStringLiteral("two");
        });
        // The cost is a CBOR value that may hold an integer or a double. Reading both as a double
        // lets a whole amount such as 1250 match whichever kind was stored.
        QCOMPARE(item.costImpact.isInteger() ? double(item.costImpact.toInteger()) : item.costImpact.toDouble(), cost);
        QCOMPARE(item.delayDaysClaimed, 4);
        QCOMPARE(item.delayDaysAgreed, 0);
    }

    void textsAndReferences() {
        // Commas and line breaks both separate references. Empty pieces, such as those between two
        // commas or on a blank line, are dropped, and the order typed is kept.
        QCOMPARE(photoReferencesFromText(QStringLiteral(" a.jpg,\n\n b.jpg ,, \nc.jpg ")),
                 (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
        const ProjectActionItem item = saved(record("a1"), [](ActionEditState &state) {
            // A title may not end up blank, so spaces alone give the placeholder title; the
            // details are merely trimmed.
            state.title = QStringLiteral("   ");
            state.details = QStringLiteral("  Note  ");
        });
        QCOMPARE(item.title, QStringLiteral("Untitled action"));
        QCOMPARE(item.details, std::optional<QString>("Note"));
    }

    // The type is taken from the file name, not from the contents. Letter case is ignored, and a
    // name without an extension falls back to JPEG.
    void evidenceContentTypes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("upper-case pdf") << "A.PDF"
                                        << "application/pdf";
        QTest::newRow("no extension") << "notes"
                                      << "image/jpeg";
        QTest::newRow("mail") << "reply.eml"
                              << "message/rfc822";
        // The name has two dots, so this row shows that the part after the last one decides.
        QTest::newRow("workbook") << "rates.final.xlsx"
                                  << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        QTest::newRow("png") << "sketch.png"
                             << "image/png";
    }
    void evidenceContentTypes() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(rfiEvidenceContentType(name), type);
    }

    // A path belongs to the project when its first segment is exactly the project id, the next one
    // starts with action-, and no segment is a dot or a double dot.
    void evidencePaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("own");
        QTest::newRow("own record") << "p-1/action-r1/1700000000000000-a.pdf" << true;
        QTest::newRow("another project") << "p-2/action-r1/1-a.pdf" << false;
        // The path starts with the right folders but resolves to p-2/x.pdf, so comparing the
        // beginning alone would accept another project's file.
        QTest::newRow("climbs out") << "p-1/action-r1/../../p-2/x.pdf" << false;
        QTest::newRow("dot segment") << "p-1/action-r1/./a.pdf" << false;
        // The right project is not enough: the second segment is 42 and not a record's action-
        // folder.
        QTest::newRow("breakdown file") << "p-1/42/1-a.pdf" << false;
        // The id p-10 begins with p-1, so the comparison must cover the whole segment up to the
        // slash.
        QTest::newRow("project prefix only") << "p-10/action-r1/1-a.pdf" << false;
        QTest::newRow("blank") << "" << false;
    }
    void evidencePaths() {
        QFETCH(QString, path);
        QFETCH(bool, own);
        QCOMPARE(isOwnRecordEvidencePath(path, QStringLiteral("p-1")), own);
    }

    // One state is written three times with a different drawing chosen: one with an embedded
    // picture, one without, and one that is not in the list.
    void surveyMetaWriter() {
        ProjectActionItem drawing = record("d1", "Site survey drawing", "SSD-002");
        drawing.title = QStringLiteral("Ground floor");
        // The embedded picture comes second, after a web address, so the writer has to look
        // through the whole list rather than take the first entry.
        drawing.photoUrls = {QStringLiteral("https://example.test/plan.png"), planDataUrl(400, 300)};
        ProjectActionItem bare = record("d2", "Site survey drawing", "SSD-003");
        bare.photoUrls = {QStringLiteral("https://example.test/plan.png")};

        ActionEditState state = actionEditStateFor(record("s1", "Site survey"), {});
        state.surveyReportTitle = QStringLiteral("  ");
        state.surveyDrawingId = QStringLiteral("SSD-002"); // by display reference
        state.surveyLocation = QPointF(0.5, 0.5);
        state.surveySketch = QStringLiteral(" ");
        // The bare drawing is listed first, so a writer that took the first drawing would give
        // neither this title nor a plan image.
        QCborMap meta = siteSurveyMetaEntry(state, {bare, drawing});
        QCOMPARE(meta.value(QStringLiteral("report_title")).toString(), QStringLiteral("Site Survey"));
        QCOMPARE(meta.value(QStringLiteral("drawing_title")).toString(), QStringLiteral("Ground floor"));
        QVERIFY(
            meta.value(QStringLiteral("plan_image")).toString().startsWith(QLatin1String("data:image/jpeg;base64,")));
        QCOMPARE(meta.value(QStringLiteral("plan_marker_x")).toDouble(), 0.5);
        // Optional values left blank are omitted as keys, not written as empty text.
        QVERIFY(!meta.contains(QStringLiteral("sketch_image")));
        QVERIFY(!meta.contains(QStringLiteral("dimensions")));
        // QCborMap keeps insertion order, so this pins the type as the first key written.
        QCOMPARE(meta.keys().first().toString(), QStringLiteral("type"));

        state.surveyDrawingId = QStringLiteral("d2"); // a drawing without an inline picture
        meta = siteSurveyMetaEntry(state, {bare, drawing});
        // With no picture to mark, the chosen point is still kept as a location on the drawing.
        QCOMPARE(meta.value(QStringLiteral("location_x")).toDouble(), 0.5);
        QVERIFY(!meta.contains(QStringLiteral("plan_image")));

        // An id that matches no drawing is written as it stands, so the link is not lost, but
        // there is no title to go with it.
        state.surveyDrawingId = QStringLiteral("gone");
        meta = siteSurveyMetaEntry(state, {bare, drawing});
        QCOMPARE(meta.value(QStringLiteral("drawing_id")).toString(), QStringLiteral("gone"));
        QVERIFY(!meta.contains(QStringLiteral("drawing_title")));
    }

    void surveyMetaReader_data() {
        QTest::addColumn<QCborMap>("meta");
        QTest::addColumn<QString>("expected");
        // Coordinates are fractions of the drawing from 0 to 1, so 1.4 becomes 1. The second value
        // is text, and it still has to read as the number 0.25.
        QTest::newRow("clamped") << entry({{"type", "site-survey-meta"}, {"location_x", 1.4}, {"location_y", "0.25"}})
                                 << "1,0.25";
        // Half a location is no location: the missing coordinate is not filled in with zero.
        QTest::newRow("one coordinate") << entry({{"type", "site-survey-meta"}, {"location_x", 0.3}}) << "none";
        QTest::newRow("day first date") << entry({{"type", "site-survey-meta"}, {"report_date", "03/03/2025"}})
                                        << "2025-03-03";
    }
    void surveyMetaReader() {
        QFETCH(QCborMap, meta);
        QFETCH(QString, expected);
        const SiteSurveyMeta read = siteSurveyMetaForAction(withJournal(record("s1", "Site survey"), {meta}));
        // Reduces the reader's answer to one comparable text. A location comes before a date, and
        // none remains when neither was read.
        QString text = QStringLiteral("none");
        if (read.location) {
            text = QString::number(read.location->x()) + QLatin1Char(',') + QString::number(read.location->y());
        } else if (read.reportDate) {
            text = read.reportDate->toString(Qt::ISODate);
        }
        QCOMPARE(text, expected);
    }

    void snapshotDrawings() {
        ProjectActionItem known = record("d1", "Project drawing");
        known.tags = {QStringLiteral("project-drawing")};
        ProjectActionItem unnumbered = record("d2", "Project drawing"); // known as "ACT" too
        // Builds a snag whose single meta entry names a drawing. The title has spaces around it so
        // that trimming shows in the result, and the extra values add the pictures.
        const auto snag = [](const QString &id, const QString &drawingId, QList<QPair<QString, QString>> values) {
            QCborMap meta = entry({{"type", "snag-meta"}, {"drawing_id", drawingId}, {"drawing_title", " Level 2 "}});
            for (const auto &[key, value] : values) {
                meta.insert(key, value);
            }
            return withJournal(withTags(record(id, "Snag"), {"snag-list"}), {meta});
        };
        // s1 and s2 share one missing drawing and must give one snapshot. s3 names a known drawing
        // by id and s4 by reference, so neither gives any. s5 names an unknown drawing but has no
        // picture to build from.
        const QList<ProjectActionItem> snags{
            snag("s1", "gone",
                 {{"plan_image", "data:image/jpeg;base64,aW5zZXQ="},
                  {"plan_full_image", "data:image/jpeg;base64,ZnVsbA=="}}),
            snag("s2", "gone", {{"plan_image", "data:image/jpeg;base64,b3RoZXI="}}),
            snag("s3", "d1", {{"plan_image", "data:image/jpeg;base64,eA=="}}),
            snag("s4", "ACT", {{"plan_image", "data:image/jpeg;base64,eA=="}}),
            snag("s5", "nowhere", {}),
        };
        const QList<ProjectActionItem> result = snagDrawingItemsWithSnapshots({known, unnumbered}, snags);
        // Two known drawings and one snapshot for gone make three.
        QCOMPARE(result.size(), 3);
        const ProjectActionItem &snapshot = result.last();
        QCOMPARE(snapshot.id, QStringLiteral("gone"));
        // The snag knows the drawing by its id alone, so the id serves as the reference too.
        QCOMPARE(snapshot.reference, std::optional<QString>("gone"));
        QCOMPARE(snapshot.title, QStringLiteral("Level 2"));
        // The full plan from s1 is preferred to its smaller plan_image, and the picture from s2
        // does not replace it.
        QCOMPARE(snapshot.photoUrls, QStringList{"data:image/jpeg;base64,ZnVsbA=="});
        QCOMPARE(snapshot.category, QStringLiteral("Project drawing"));
        QCOMPARE(snapshot.tags, (QStringList{"project-drawing", "snag-drawing", "client-plan-snapshot"}));
        // The built item must pass the same test as a stored snag drawing, or code that filters
        // with isSnagDrawingItem would skip it.
        QVERIFY(isSnagDrawingItem(snapshot));
    }
};

} // namespace recordedittest

using recordedittest::TestRecordEdit;

} // namespace

// The .moc include that follows is needed because a Q_OBJECT class is defined in this .cpp;
// without it the class's meta-object code would be missing when linking.
PELLORIN_TEST_MAIN(TestRecordEdit)
#include "test_record_edit.moc"
