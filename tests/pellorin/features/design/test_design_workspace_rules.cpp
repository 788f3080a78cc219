// The design workspace's rules without widgets: visible rows, evidence links, row status changes,
// revision history values and seeding matches.

#include "core/errors/app_error.h"
#include "core/values/ids.h"
#include "design_test_types.h"
#include "fake_design_repository.h"
#include "model/records/domain/design_history.h"
#include "model/records/domain/design_management_templates.h"
#include "features/design/domain/design_seeding.h"
#include "features/design/domain/design_workspace_rules.h"

#include "test_registry.h"

#include <QJsonArray>

using namespace pellorin;
using namespace pellorin::design;
using namespace pellorin::testing;

namespace {

// A register of six records over two stages and none, with one record of each interesting status.
QList<DesignRecord> workspaceRegister() {
    // The only record of the six that is both past due on the 1 April 2026 test clock and still
    // open, so the Overdue row rests on it. Its package and owner appear in no other record, which
    // lets a search for either expect exactly r1.
    DesignRecord facade = fakeDesignRecord("r1", "Facade package", DesignRecordKind::deliverable,
                                           DesignStage::technical, DesignRecordStatus::open, QDate(2026, 3, 1));
    facade.package = "Envelope";
    facade.owner = "Ana Smith";
    DesignRecord fire = fakeDesignRecord("r2", "Fire strategy", DesignRecordKind::team, DesignStage::conceptDesign,
                                         DesignRecordStatus::approved, QDate(2026, 2, 1));
    fire.reference = "FS-001";
    // No stage and no due date, so this record must sort last of all, behind the undated-free r6
    // that also lacks a stage. It is the one record that checks both optional fields when empty.
    DesignRecord minutes = fakeDesignRecord("r3", "Design meeting 4", DesignRecordKind::meeting, std::nullopt,
                                            DesignRecordStatus::inReview);
    // The two spaces before "comments" matter: one search row looks for the same double space, and
    // tidying either string would break the match.
    minutes.currentUpdate = "Awaiting MEP  comments";
    // Issued and due on 1 January, well before the test clock. It must still stay out of Overdue,
    // because an issued record counts as closed.
    DesignRecord roof = fakeDesignRecord("r4", "Roof drainage", DesignRecordKind::deliverable, DesignStage::technical,
                                         DesignRecordStatus::issued, QDate(2026, 1, 1));
    DesignRecord lift = fakeDesignRecord("r5", "Lift pit", DesignRecordKind::change, DesignStage::technical,
                                         DesignRecordStatus::revise, QDate(2026, 5, 1));
    DesignRecord scope = fakeDesignRecord("r6", "Scope gap", DesignRecordKind::brief, std::nullopt,
                                          DesignRecordStatus::notApplicable, QDate(2026, 1, 5));
    // This is not the sorted order, so a result that merely passed the list through would fail.
    // The round trip test also reads this list by position: 0 is the facade with a stage and 2 is
    // the meeting without one, so moving entries changes what it checks.
    return {facade, fire, minutes, roof, lift, scope};
}

// Keeps the order of the records, so comparing the result with a list of ids checks sorting as
// well as membership.
QStringList idsOf(const QList<DesignRecord> &records) {
    QStringList ids;
    for (const DesignRecord &record : records) {
        ids << record.id;
    }
    return ids;
}

// Builds one stored history row with a fixed time and user. An undefined previous leaves the key
// out, while a JSON null is written as an explicit null. Both forms have to be read as an added
// record, so callers choose between them on purpose.
QJsonObject workspaceHistoryRow(const QJsonValue &previous, const QJsonValue &current) {
    QJsonObject row{{"changed_at", "2026-03-05T09:07:00Z"}, {"changed_by", "u-1"}};
    if (!previous.isUndefined()) {
        row.insert("previous", previous);
    }
    row.insert("current", current);
    return row;
}

// Qt Test runs each private slot as a test. Where a slot has a partner of the same name ending in
// _data, that partner fills the table first and the slot then runs once per row, so the two names
// must stay in step. The class has no fields: each test builds its own records and can run alone.
class TestDesignWorkspaceRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void visibleRowsFilterAndSearch_data() {
        QTest::addColumn<bool>("issuedOnly");
        QTest::addColumn<QString>("search");
        QTest::addColumn<std::optional<DesignRecordKind>>("kind");
        QTest::addColumn<std::optional<DesignStage>>("stage");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("ids");
        // Rows need values of exactly the column's type. A bare std::nullopt has a type of its own
        // and would not fit the optional column, so these typed empty values stand for "no
        // filter".
        const std::optional<DesignRecordKind> anyKind;
        const std::optional<DesignStage> anyStage;
        // Register order: stage order with unassigned last, dated before undated, then by title.
        QTest::newRow("everything in register order")
            << false << "" << anyKind << anyStage << "All" << QStringList{"r2", "r4", "r1", "r5", "r6", "r3"};
        QTest::newRow("issued view keeps issued only")
            << true << "" << anyKind << anyStage << "All" << QStringList{"r4"};
        // Approved (r2), issued (r4) and not applicable (r6) count as closed. Open, revise and in
        // review stay, and the undated r3 stays too, since this view does not ask for a due date.
        QTest::newRow("outstanding drops closed statuses")
            << false << "" << anyKind << anyStage << "Outstanding" << QStringList{"r1", "r5", "r3"};
        // Today is 1 April 2026: the open facade (1 March) is overdue; the undated meeting, the
        // approved and the N/A records never are, nor the revise record due in May.
        QTest::newRow("overdue never undated or closed")
            << false << "" << anyKind << anyStage << "Overdue" << QStringList{"r1"};
        QTest::newRow("kind filter") << false << "" << std::optional(DesignRecordKind::deliverable) << anyStage << "All"
                                     << QStringList{"r4", "r1"};
        QTest::newRow("stage filter") << false << "" << anyKind << std::optional(DesignStage::technical) << "All"
                                      << QStringList{"r4", "r1", "r5"};
        // The typed text is in none of r2's own fields. It matches the label of the concept design
        // stage, with letter case ignored.
        QTest::newRow("search finds a stage label")
            << false << "2 - concept" << anyKind << anyStage << "All" << QStringList{"r2"};
        // Only r5 has the kind called change in code, and its title says nothing of value
        // engineering, so the match has to come from the label of the kind.
        QTest::newRow("search finds a kind's own label")
            << false << "value engineering" << anyKind << anyStage << "All" << QStringList{"r5"};
        QTest::newRow("search package, owner, reference, update")
            << false << "ENVELOPE" << anyKind << anyStage << "All" << QStringList{"r1"};
        QTest::newRow("search owner") << false << "ana smith" << anyKind << anyStage << "All" << QStringList{"r1"};
        QTest::newRow("search reference") << false << "fs-001" << anyKind << anyStage << "All" << QStringList{"r2"};
        QTest::newRow("search keeps inner double space")
            << false << "mep  comments" << anyKind << anyStage << "All" << QStringList{"r3"};
        // The search text is not trimmed. "Roof drainage" has a space before the word and matches.
        QTest::newRow("leading space matches only text with it")
            << false << " drainage" << anyKind << anyStage << "All" << QStringList{"r4"};
        // "Facade package" opens with the word, so no space stands before it and nothing matches.
        // Trimming the search text would wrongly bring back r1.
        QTest::newRow("leading space before a word start")
            << false << " facade" << anyKind << anyStage << "All" << QStringList{};
        // "Lift pit" ends in "pit", yet the search with a space after it must find r5. The match
        // therefore needs a space following the title in the text that is searched.
        QTest::newRow("trailing space") << false << "pit " << anyKind << anyStage << "All" << QStringList{"r5"};
        // r4 passes the search, the kind and the stage, but it is issued and so falls out of
        // Outstanding. The empty result shows that a record must pass all filters at once.
        QTest::newRow("filters combine") << false << "roof" << std::optional(DesignRecordKind::deliverable)
                                         << std::optional(DesignStage::technical) << "Outstanding" << QStringList{};
    }
    void visibleRowsFilterAndSearch() {
        QFETCH(bool, issuedOnly);
        QFETCH(QString, search);
        QFETCH(std::optional<DesignRecordKind>, kind);
        QFETCH(std::optional<DesignStage>, stage);
        QFETCH(QString, view);
        QFETCH(QStringList, ids);
        DesignRegisterView filters;
        filters.issuedOnly = issuedOnly;
        filters.searchText = search;
        filters.kind = kind;
        filters.stage = stage;
        filters.viewFilter = view;
        // A fixed clock keeps the overdue rows stable whatever day the tests run.
        const QDateTime now(QDate(2026, 4, 1), QTime(10, 0));
        QCOMPARE(idsOf(visibleDesignRecords(workspaceRegister(), filters, now)), ids);
    }

    void countsHeadingsAndKindLabels() {
        // Only the count of one takes the singular; zero reads as a plural.
        QCOMPARE(designRecordCountText(0), QString("0 records"));
        QCOMPARE(designRecordCountText(1), QString("1 record"));
        QCOMPARE(designRecordCountText(2), QString("2 records"));
        QCOMPARE(designStageHeading(std::nullopt), QString("Stage not assigned"));
        // The heading spells out "RIBA Stage" before the number, unlike the history value for a
        // stage, which reads "4 - Technical Design".
        QCOMPARE(designStageHeading(DesignStage::briefing), QString("RIBA Stage 1 - Preparation and Briefing"));
        // A team record shows as "Responsibility" here, while its history value reads "Design team
        // & responsibilities". The two texts come from different functions and must not be merged.
        QCOMPARE(designKindDisplayLabel(DesignRecordKind::team), QString("Responsibility"));
        QCOMPARE(designKindDisplayLabel(DesignRecordKind::deliverable), QString("Deliverable"));
        QCOMPARE(designKindDisplayLabel(DesignRecordKind::meeting), QString("Design meetings & decisions"));
    }

    // Evidence is free text, and it becomes a link only when it is an http or https address with a
    // host. An empty link column means that the text gives no link.
    void evidenceLinks_data() {
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<QString>("link");
        QTest::newRow("https") << "https://docs.example.com/a?b=1"
                               << "https://docs.example.com/a?b=1";
        // Outer spaces are removed before the text is read as an address, so pasted text with
        // blanks around it still links.
        QTest::newRow("http trimmed") << "  http://example.com/x  "
                                      << "http://example.com/x";
        // No scheme is added on the user's behalf, so a bare host name stays plain text.
        QTest::newRow("host without scheme") << "www.example.com"
                                             << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("https without host") << "https:///path"
                                            << "";
        QTest::newRow("mail") << "mailto:someone@example.com"
                              << "";
        QTest::newRow("drawing number") << "DWG-104 rev C"
                                        << "";
        QTest::newRow("bad characters") << "https://exa mple.com/"
                                        << "";
        QTest::newRow("empty") << "   "
                               << "";
    }
    void evidenceLinks() {
        QFETCH(QString, evidence);
        QFETCH(QString, link);
        const std::optional<QUrl> url = designEvidenceLink(evidence);
        // A missing result is turned into an empty string, so one text column can cover both
        // outcomes.
        QCOMPARE(url ? url->toString() : QString(), link);
    }

    void statusChangeValidation_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<DesignRecordStatus>("status");
        QTest::addColumn<QString>("problem");
        // Each refusal ends with this sentence, so it is joined to the expected text of both
        // failing rows.
        const QString suffix = " Use Edit / review to add the missing information.";
        QTest::newRow("approve without owner") << ""
                                               << "https://x.test"
                                               << "" << DesignRecordStatus::approved
                                               << "Approval or issue requires a responsible person and an evidence "
                                                  "reference." +
                                                      suffix;
        // Owner and evidence are present, so the first rule is met and the second one, which
        // concerns issue alone, gives the message.
        QTest::newRow("issue without reference")
            << "Ana"
            << "https://x.test"
            << "" << DesignRecordStatus::issued
            << "Issued information requires a document reference and revision." + suffix;
        QTest::newRow("issue complete") << "Ana"
                                        << "https://x.test"
                                        << "A-1" << DesignRecordStatus::issued << "";
        // Complete is accepted with owner, evidence and reference all empty; the demands tested
        // above belong to approval and issue.
        QTest::newRow("complete needs nothing") << ""
                                                << ""
                                                << "" << DesignRecordStatus::complete << "";
    }
    void statusChangeValidation() {
        QFETCH(QString, owner);
        QFETCH(QString, evidence);
        QFETCH(QString, reference);
        QFETCH(DesignRecordStatus, status);
        QFETCH(QString, problem);
        DesignRecord record = fakeDesignRecord("r1", "Façade", DesignRecordKind::deliverable);
        record.owner = owner;
        record.evidence = evidence;
        record.reference = reference;
        // Revision follows reference: both are filled or both are empty. The row without a
        // reference therefore lacks both items named in its message, and the complete row has A-1
        // with P1.
        record.revision = reference.isEmpty() ? QString() : QStringLiteral("P1");
        // No problem comes back as an empty optional, which is compared as an empty string, so an
        // empty problem column means that the change is allowed.
        QCOMPARE(designStatusChangeProblem(record, status).value_or(QString()), problem);
    }

    // Changes arrive under their stored JSON names and are laid over the record: the date text
    // becomes a real date and fields that are not named, such as the title, keep their values. The
    // version stays at 7, since applying changes does not count it up.
    void changesKeepVersionAndRefuseUnreadable() {
        DesignRecord record = fakeDesignRecord("r1", "Façade", DesignRecordKind::deliverable);
        record.version = 7;
        const DesignRecord changed =
            designRecordWithChanges(record, QJsonObject{{"current_update", "Sent"}, {"due_date", "2026-05-02"}});
        QCOMPARE(changed.version, 7);
        QCOMPARE(changed.currentUpdate, QString("Sent"));
        QCOMPARE(changed.dueDate, QDate(2026, 5, 2));
        QCOMPARE(changed.title, record.title);
        // "done" is not a known status, so the whole change is refused with an exception and no
        // fallback status is used.
        QVERIFY_THROWS_EXCEPTION(std::exception, designRecordWithChanges(record, QJsonObject{{"status", "done"}}));
    }

    void historyValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        // Missing, null and blank values all read "Not set", whatever the field.
        QTest::newRow("missing") << "title" << QJsonValue(QJsonValue::Undefined) << "Not set";
        QTest::newRow("null") << "owner" << QJsonValue(QJsonValue::Null) << "Not set";
        QTest::newRow("spaces") << "notes" << QJsonValue("   ") << "Not set";
        QTest::newRow("stage") << "riba_stage" << QJsonValue("technical") << "4 - Technical Design";
        // A value that cannot be matched is shown as it was stored, so old or foreign entries stay
        // readable. The same holds below for unknown statuses, routes and dates.
        QTest::newRow("stage label as stored") << "riba_stage" << QJsonValue("Stage 9") << "Stage 9";
        QTest::newRow("status") << "status" << QJsonValue("issued") << "Issued for construction";
        QTest::newRow("unknown status as stored") << "status" << QJsonValue("superseded") << "superseded";
        QTest::newRow("kind") << "kind" << QJsonValue("team") << "Design team & responsibilities";
        QTest::newRow("date") << "due_date" << QJsonValue("2026-03-05") << "5 Mar 2026";
        // A date stored with a midnight time must read the same as the plain date.
        QTest::newRow("date with time") << "due_date" << QJsonValue("2026-03-05T00:00:00") << "5 Mar 2026";
        QTest::newRow("unreadable date") << "due_date" << QJsonValue("next week") << "next week";
        QTest::newRow("route design build") << "procurement_route" << QJsonValue("designBuild") << "Design & Build";
        QTest::newRow("route traditional") << "procurement_route" << QJsonValue("traditional") << "Traditional";
        QTest::newRow("route unconfirmed") << "procurement_route" << QJsonValue("unconfirmed") << "Not confirmed";
        QTest::newRow("route unknown") << "procurement_route" << QJsonValue("framework") << "framework";
        QTest::newRow("yes") << "contractor_design" << QJsonValue(true) << "Yes";
        QTest::newRow("no") << "contractor_design" << QJsonValue(false) << "No";
        QTest::newRow("whole number") << "version" << QJsonValue(3) << "3";
        QTest::newRow("plain text") << "design_approach" << QJsonValue("Two-stage / PCSA") << "Two-stage / PCSA";
    }
    void historyValues() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        QCOMPARE(historyValue(key, value), shown);
    }

    void historyChangedFields_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("title");
        // The base record for most rows below. Its empty owner and its version number are there to
        // be left out of the expected field lists.
        const QJsonObject before{
            {"title", "Roof"}, {"owner", ""}, {"due_date", "2026-03-05"}, {"status", "open"}, {"version", 2}};
        // Three differences that must not show: owner goes from empty to missing, the same day is
        // written with a time, and version rises from 2 to 3. The expected list is empty.
        QJsonObject after = before;
        after.remove("owner");
        after.insert("due_date", "2026-03-05T00:00:00");
        after.insert("version", 3);
        QTest::newRow("empty to missing and two date forms are no change")
            << workspaceHistoryRow(before, after) << int(DesignHistoryEntry::Change::updated) << QStringList{}
            << "Roof";
        QJsonObject issued = before;
        issued.insert("status", "issued");
        issued.insert("riba_stage", "technical");
        // The fields come in the display order, which is not alphabetical: further down, title
        // stands before due_date and design_stage before design_approach.
        QTest::newRow("changes in display order")
            << workspaceHistoryRow(before, issued) << int(DesignHistoryEntry::Change::updated)
            << QStringList{"riba_stage", "status"} << "Roof";
        // With nothing to compare against, the filled fields are listed. An empty string and a
        // null count as unfilled, but two spaces count as filled, even though historyValue shows
        // blank text as "Not set".
        QTest::newRow("added lists filled fields, spaces included")
            << workspaceHistoryRow(
                   QJsonValue(QJsonValue::Undefined),
                   QJsonObject{{"title", "Roof"}, {"owner", ""}, {"notes", "  "}, {"package", QJsonValue()}})
            << int(DesignHistoryEntry::Change::added) << QStringList{"title", "notes"} << "Roof";
        // Apart from the deleted flag both sides are equal, so a comparison would list nothing. A
        // deleted row lists its filled fields instead: title, due_date and status, without the
        // empty owner, the version or the flag itself.
        QJsonObject gone = before;
        gone.insert("deleted", true);
        QTest::newRow("deleted wins over previous")
            << workspaceHistoryRow(before, gone) << int(DesignHistoryEntry::Change::deleted)
            << QStringList{"title", "due_date", "status"} << "Roof";
        // Neither side has a title, and the entry is named "Project design settings" instead.
        // contractor_design is false on both sides and so is not listed.
        QTest::newRow("project settings")
            << workspaceHistoryRow(
                   QJsonObject{{"design_stage", "Briefing"}, {"design_approach", ""}, {"contractor_design", false}},
                   QJsonObject{{"design_stage", "Technical design"},
                               {"design_approach", "Single-stage"},
                               {"contractor_design", false}})
            << int(DesignHistoryEntry::Change::updated) << QStringList{"design_stage", "design_approach"}
            << "Project design settings";
        QTest::newRow("null previous reads as added")
            << workspaceHistoryRow(QJsonValue(QJsonValue::Null), QJsonObject{{"title", "Roof"}})
            << int(DesignHistoryEntry::Change::added) << QStringList{"title"} << "Roof";
    }
    void historyChangedFields() {
        QFETCH(QJsonObject, row);
        QFETCH(int, change);
        QFETCH(QStringList, fields);
        QFETCH(QString, title);
        const DesignHistoryEntry entry = DesignHistoryEntry::fromJson(row);
        QCOMPARE(int(entry.change()), change);
        QCOMPARE(changedDesignFields(entry), fields);
        QCOMPARE(entry.title(), title);
    }

    void historyTimeAndVersion() {
        // The empty braces make a JSON null, not an undefined value, so this row carries an
        // explicit null previous.
        DesignHistoryEntry entry = DesignHistoryEntry::fromJson(workspaceHistoryRow({}, QJsonObject{{"version", 4}}));
        // The stored time is UTC but is shown in local time. The expected text goes through the
        // same conversion, so the test holds in any time zone.
        const QDateTime local = QDateTime(QDate(2026, 3, 5), QTime(9, 7), Qt::UTC).toLocalTime();
        QCOMPARE(entry.timeText(), QLocale(QLocale::English, QLocale::UnitedKingdom)
                                       .toString(local, QStringLiteral("d MMM yyyy \u00B7 HH:mm")));
        QCOMPARE(entry.versionText(), QString("4"));
        // The stored text is read each time timeText is called, so changing the field is enough.
        // Text that is not a time gives a fixed phrase and no exception.
        entry.changedAt = "yesterday";
        QCOMPARE(entry.timeText(), QString("Date unavailable"));
        entry = DesignHistoryEntry::fromJson(workspaceHistoryRow({}, QJsonObject{{"version", QJsonValue()}}));
        QVERIFY(!entry.versionText());
        QCOMPARE(designHistoryFieldLabel("evidence"), QString("Evidence / external reference"));
    }

    void suggestedChecklistIgnoresCaseButCompanyTemplateDoesNot() {
        const QString project = "9a0c3c0e-0000-4000-8000-000000000001";
        const QList<DesignRecord> templates = designManagementTemplates(project);
        // The result of the search is used without a check, so the test needs at least one team
        // record among the templates. The reference points into the templates list, which must
        // outlive it.
        const DesignRecord &firstTeam = *std::find_if(
            templates.begin(), templates.end(), [](const DesignRecord &r) { return r.kind == DesignRecordKind::team; });
        // A user-made responsibility titled like a template in other letter case hides it from the
        // checklist, and a stored template (by id) hides itself.
        DesignRecord own = fakeDesignRecord("own-1", firstTeam.title.toUpper(), DesignRecordKind::team);
        own.projectId = project;
        const QList<DesignRecord> stored{own, templates.last()};
        const QList<DesignRecord> candidates = suggestedDesignChecklist(project, stored);
        // Two templates drop out, one by title and one by id. The sum holds only while the last
        // template is not also the first team record.
        QCOMPARE(candidates.size(), templates.size() - 2);
        QVERIFY(!idsOf(candidates).contains(firstTeam.id));
        QVERIFY(!idsOf(candidates).contains(templates.last().id));
        QVERIFY(suggestedDesignChecklist(project, templates).isEmpty());

        // The company template compares titles exactly: the same title in other case is added.
        const QJsonObject entry{{"key", "k-1"},
                                {"title", firstTeam.title},
                                {"kind", "team"},
                                {"package", "MEP"},
                                {"riba_stage", "briefing"}};
        // The stored list holds the same title in capitals, which hid the template above but does
        // not count as a match here, so one record is added.
        const QList<DesignRecord> added = designRecordsFromCompanyEntries(project, {entry}, stored);
        QCOMPARE(added.size(), 1);
        // The id is derived from the project and the entry key, so applying the same entry to the
        // same project gives the same id again.
        QCOMPARE(added.first().id, uuidV5Url("pellorin:" + project + ":company-design:k-1"));
        QCOMPARE(added.first().ribaStage, DesignStage::briefing);
        QCOMPARE(added.first().package, QString("MEP"));
        QCOMPARE(added.first().status, DesignRecordStatus::open);
        QCOMPARE(added.first().version, 0);
        // Applied again: the id (or kind and exact title) is present, nothing is added.
        QVERIFY(designRecordsFromCompanyEntries(project, {entry}, added).isEmpty());
        // Despite its name, this copy keeps its title and changes only its id. The id check can no
        // longer match, so kind and exact title alone must stop the second copy.
        DesignRecord renamedCopy = added.first();
        renamedCopy.id = "other";
        QVERIFY(designRecordsFromCompanyEntries(project, {entry}, {renamedCopy}).isEmpty());
    }

    void companyEntriesRoundTripAndRefuseBadEntries() {
        QList<DesignRecord> source = workspaceRegister();
        source[0].owner = "Someone";
        const QList<QJsonObject> entries = designCompanyTemplateEntries(source);
        QCOMPARE(entries.size(), source.size());
        // QJsonObject returns its keys sorted. Comparing the full list shows that owner, due date
        // and status are not carried into the template, although this record has them.
        QCOMPARE(entries[0].keys(), (QStringList{"key", "kind", "package", "riba_stage", "title"}));
        // A record without a stage writes an explicit null; a left-out key would read as undefined
        // and fail this comparison.
        QCOMPARE(entries[2].value("riba_stage"), QJsonValue(QJsonValue::Null));
        const QString other = "9a0c3c0e-0000-4000-8000-000000000002";
        // The six titles differ and nothing is stored yet, so each entry gives a record, in the
        // same order as the source. The loop below relies on that when it pairs them by index.
        const QList<DesignRecord> copies = designRecordsFromCompanyEntries(other, entries, {});
        QCOMPARE(copies.size(), source.size());
        for (qsizetype i = 0; i < copies.size(); ++i) {
            QCOMPARE(copies[i].title, source[i].title);
            QCOMPARE(copies[i].kind, source[i].kind);
            QCOMPARE(copies[i].ribaStage, source[i].ribaStage);
            QCOMPARE(copies[i].package, source[i].package);
            QVERIFY(copies[i].owner.isEmpty());
            QVERIFY(!copies[i].dueDate);
            // Each copy starts as open, whatever its source was: the roof record, for one, was
            // issued.
            QCOMPARE(copies[i].status, DesignRecordStatus::open);
            QCOMPARE(copies[i].projectId, other);
            QVERIFY(copies[i].id != source[i].id);
        }
        // Six good entries and one with an unknown kind: the call throws as a whole and returns no
        // partial list.
        QList<QJsonObject> broken = entries;
        broken.append(QJsonObject{{"key", "x"}, {"title", "Unknown"}, {"kind", "drawing"}});
        QVERIFY_THROWS_EXCEPTION(AppError, designRecordsFromCompanyEntries(other, broken, {}));
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 designRecordFromCompanyEntry(other, QJsonObject{{"key", "x"}, {"kind", "team"}}));
    }
};

} // namespace

// The moc include after this line supplies the meta-object code for a Q_OBJECT class defined in a
// .cpp file. It must stay below the class, because the generated code needs the full definition.
PELLORIN_TEST_GUILESS_MAIN(TestDesignWorkspaceRules)
#include "test_design_workspace_rules.moc"
