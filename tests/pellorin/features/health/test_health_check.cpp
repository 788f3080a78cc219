// The health check's records: entries to check records and back, the stage of a record, the order
// of checks, the areas, linked sources, the built-in standards, the page's filters and headings, and
// the plan that adds entries without doubling what is there.

#include "core/errors/app_error.h"
#include "model/records/domain/health_check.h"
#include "features/health/domain/health_check_view.h"
#include "features/health/domain/health_standards.h"

#include <QJsonArray>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::health;

namespace {

// Tests the health check rules on records built in memory, with no backend. An entry becomes a
// check record whose stage, role, area and source are kept as tags, and the later tests read those
// tags back for sorting, filtering, linking, editing and turning a check into a template entry.
// The helpers build records carrying just the tags a case needs, and all of them share this
// project id and a fixed clock. The closing tests put the pieces together in planHealthApply,
// which compares new entries with the records already there.
const QString healthProjectId = QStringLiteral("3f6d2c1a-0000-4000-8000-000000000001");

// Manager and surveyor have different names, so a test can see which role supplied a check's
// owner.
Project healthProject(ProcurementRoute route = ProcurementRoute::traditional) {
    Project p;
    p.id = healthProjectId;
    p.workspaceId = QStringLiteral("w1");
    p.projectName = QStringLiteral("Quay Street");
    p.procurementRoute = route;
    p.projectManagerName = QStringLiteral("Pat Manager");
    p.quantitySurveyorName = QStringLiteral("Quinn Surveyor");
    return p;
}

// Counts whole seconds from one fixed instant, so healthTime(3) lies 3,000,000 microseconds after
// healthTime(0) and results do not depend on the real clock.
Instant healthTime(int seconds) { return Instant::fromUtcMicroseconds(1780000000000000LL + qint64(seconds) * 1000000); }

// A check as a record with the given tags after the marker.
ProjectActionItem taggedCheck(const QString &id, const QStringList &tags, int createdSecond = 0) {
    ProjectActionItem record;
    record.id = id;
    record.projectId = healthProjectId;
    record.title = QStringLiteral("Check ") + id;
    record.tags = QStringList{QStringLiteral("project-health-check")} + tags;
    record.createdAt = healthTime(createdSecond);
    // Both times start equal, so a changed updatedAt would show that a function had touched it.
    record.updatedAt = record.createdAt;
    return record;
}

ProjectActionItem stagedCheck(const QString &id, int stage, bool closed = false) {
    // Writes the current stage tag, not the older milestone tag, so the number given is the stage
    // read back.
    ProjectActionItem check = taggedCheck(id, {QStringLiteral("health-phase:%1").arg(stage)});
    check.status = closed ? QStringLiteral("Closed") : QStringLiteral("Open");
    return check;
}

QStringList idsOf(const QList<ProjectActionItem> &records) {
    QStringList ids;
    for (const ProjectActionItem &record : records) {
        ids.append(record.id);
    }
    return ids;
}

QStringList keysOf(const QList<QJsonObject> &entries) {
    QStringList keys;
    for (const QJsonObject &entry : entries) {
        keys.append(entry.value("key").toString());
    }
    return keys;
}

QList<int> countsPerStage(const QList<QJsonObject> &entries) {
    // Seven counters, one for each stage, with stage 1 at index 0: an entry of phase 4 raises
    // counts[3]. A phase outside 1 to 7, or a missing one, would index outside the list.
    QList<int> counts(7, 0);
    for (const QJsonObject &entry : entries) {
        counts[entry.value("phase").toInt() - 1] += 1;
    }
    return counts;
}

// Takes any stage and title without checking them, which lets the tests build the invalid entries
// they need.
QJsonObject healthEntry(const QString &key, const QString &title, int stage) {
    return QJsonObject{{"key", key}, {"title", title}, {"phase", stage}, {"role", "Project Manager"}};
}

class TestHealthCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkFromEntryHasItsTagsInOrder() {
        // Milestone 5 is on the older scale and becomes stage 4, so the tags expected below show 4
        // in both places.
        const QJsonObject entry{{"key", "health-26"}, {"title", "Invitation to Tender Received"},
                                {"milestone", 5},     {"role", "Quantity Surveyor"},
                                {"sequence", 12},     {"area", "commercial"}};
        const ProjectActionItem check = healthAction(healthProject(), entry, healthTime(3));
        // The id is pinned because building the same entry for the same project must give the same
        // id; planHealthApply finds existing checks by it.
        QCOMPARE(check.id, QStringLiteral("6af38a3a-67f5-557d-b0ab-d0c83cca1900"));
        // The order of the tags is part of the expectation. Milestone and phase both carry the
        // converted stage, and a commercial check gets one more tag at the end.
        QCOMPARE(check.tags,
                 (QStringList{"project-health-check", "health-created", "health-key:health-26", "health-milestone:4",
                              "health-phase:4", "health-sequence:12", "health-role:Quantity Surveyor",
                              "health-area:commercial", "health-route:traditional", "commercial-action"}));
        // The owner is looked up from the role: Quantity Surveyor takes the surveyor's name from
        // the project.
        QCOMPARE(check.ownerName, std::optional<QString>(QStringLiteral("Quinn Surveyor")));
        QCOMPARE(check.category, QStringLiteral("Project Health Check"));
        QCOMPARE(check.source, QStringLiteral("Project Health Check"));
        QCOMPARE(check.riskAllocation, QStringLiteral("Under review"));
        QCOMPARE(check.ownerType, QStringLiteral("Contractor"));
        QCOMPARE(check.createdAt, healthTime(3));
        QCOMPARE(check.raisedAt, healthTime(3));
        QCOMPARE(check.workspaceId, std::optional<QString>(QStringLiteral("w1")));
        QVERIFY(isHealthCheck(check));

        Project other = healthProject(ProcurementRoute::designBuild);
        other.id = QStringLiteral("3f6d2c1a-0000-4000-8000-000000000002");
        // A sparse entry in another project: without a stage it gets 1, without a sequence it has
        // no such tag, and its area comes from the title, where "Other" matches no rule and gives
        // "actions".
        const ProjectActionItem elsewhere = healthAction(
            other, QJsonObject{{"key", "health-26"}, {"title", "Other"}, {"role", "Director"}}, healthTime(9));
        // The key is the same as above but the id differs, so two projects can hold the same
        // standard check side by side.
        QCOMPARE(elsewhere.id, QStringLiteral("65cebade-74a0-5878-985f-ee6d9fe48d21"));
        QCOMPARE(elsewhere.tags, (QStringList{"project-health-check", "health-created", "health-key:health-26",
                                              "health-milestone:1", "health-phase:1", "health-role:Director",
                                              "health-area:actions", "health-route:designBuild"}));
        // The project names nobody for the role of Director, so the owner stays unset and is not
        // an empty name.
        QVERIFY(!elsewhere.ownerName);
        QCOMPARE(healthAction(healthProject(), QJsonObject{{"key", "k"}, {"title", "T"}, {"role", "Project Manager"}},
                              healthTime(0))
                     .ownerName,
                 std::optional<QString>(QStringLiteral("Pat Manager")));
        // An entry whose title is a number and which names no role raises AppError instead of
        // becoming a record.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 healthAction(healthProject(), QJsonObject{{"key", "k"}, {"title", 4}}, healthTime(0)));
    }

    void entryStage_data() {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<int>("stage"); // 0: the call fails
        // The older scale is longer than the seven stages: 5 becomes 4, 8 becomes 5 and 9 becomes
        // 6.
        QTest::newRow("older milestone 5") << QJsonObject{{"milestone", 5}} << 4;
        // A phase is already on the current scale and is taken as it is; the milestone beside it
        // is ignored.
        QTest::newRow("phase wins over milestone") << QJsonObject{{"phase", 2}, {"milestone", 9}} << 2;
        QTest::newRow("neither") << QJsonObject{{"title", "x"}} << 1;
        QTest::newRow("older milestone 9") << QJsonObject{{"milestone", 9}} << 6;
        // A whole number the older scale does not know falls back to stage 1, while a value of the
        // wrong kind is an error.
        QTest::newRow("older milestone out of scale") << QJsonObject{{"milestone", 12}} << 1;
        // Null counts as absent, so the milestone is used and 8 gives stage 5.
        QTest::newRow("null phase falls to milestone") << QJsonObject{{"phase", QJsonValue()}, {"milestone", 8}} << 5;
        // Text is refused even when it looks like a number. There is no fallback to stage 1, which
        // would hide a damaged entry.
        QTest::newRow("phase as text fails") << QJsonObject{{"phase", "3"}} << 0;
        QTest::newRow("fractional milestone fails") << QJsonObject{{"milestone", 2.5}} << 0;
    }
    void entryStage() {
        QFETCH(QJsonObject, entry);
        QFETCH(int, stage);
        if (stage == 0) {
            QVERIFY_THROWS_EXCEPTION(AppError, normalizeHealthEntry(entry));
            return;
        }
        const QJsonObject normalised = normalizeHealthEntry(entry);
        // Both fields end up with the stage. Since phase wins, normalizing the result again keeps
        // it: a milestone of 4 that came from 5 is not converted a second time.
        QCOMPARE(normalised.value("phase").toInt(), stage);
        QCOMPARE(normalised.value("milestone").toInt(), stage);
    }

    void recordStage_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<int>("stage");
        // The order of the tags does not matter: the phase wins although the milestone tag stands
        // first.
        QTest::newRow("phase tag") << QStringList{"health-milestone:9", "health-phase:3"} << 3;
        QTest::newRow("older milestone 8") << QStringList{"health-milestone:8"} << 5;
        QTest::newRow("neither") << QStringList{} << 1;
        // Records are read more leniently than entries. A phase that is no number is skipped, and
        // milestone 6 of the older scale gives stage 4.
        QTest::newRow("unreadable phase") << QStringList{"health-phase:x", "health-milestone:6"} << 4;
        // With no readable stage left the check lands in stage 1 instead of failing, so it still
        // appears in a list.
        QTest::newRow("unreadable milestone") << QStringList{"health-milestone:late"} << 1;
    }
    void recordStage() {
        QFETCH(QStringList, tags);
        QTEST(healthMilestone(taggedCheck("a", tags)), "stage");
    }

    void checksOrder() {
        ProjectActionItem laterStage = taggedCheck("a-later-stage", {"health-phase:3"}, 0);
        // Due date and sequence contradict each other on purpose: the check due later has the
        // lower sequence number, so the expected order shows that the date is compared first.
        ProjectActionItem dueLate = taggedCheck("b-due-late", {"health-phase:2", "health-sequence:1"}, 0);
        dueLate.dueAt = healthTime(500);
        ProjectActionItem dueEarly = taggedCheck("c-due-early", {"health-phase:2", "health-sequence:9"}, 0);
        dueEarly.dueAt = healthTime(100);
        // Created later than the checks without a sequence, yet expected before them, since having
        // a sequence outranks the creation time.
        ProjectActionItem sequenced = taggedCheck("d-sequenced", {"health-phase:2", "health-sequence:5"}, 9);
        ProjectActionItem createdEarly = taggedCheck("f-created-early", {"health-phase:2"}, 1);
        ProjectActionItem sameTimeB = taggedCheck("h-same", {"health-phase:2"}, 2);
        ProjectActionItem sameTimeA = taggedCheck("g-same", {"health-phase:2"}, 2);
        // Its stage comes from an older milestone tag. It was created last but has sequence 4,
        // which puts it ahead of the check with 5.
        ProjectActionItem olderScale = taggedCheck("e-older-scale", {"health-milestone:2"}, 50);
        olderScale.tags.append("health-sequence:4");
        const QList<ProjectActionItem> shuffled{sameTimeB,  laterStage, createdEarly, sequenced,
                                                olderScale, dueLate,    sameTimeA,    dueEarly};
        // The keys in turn are stage, due date with dated checks first, sequence with numbered
        // checks first, creation time and finally id. The id decides between g-same and h-same,
        // which are equal in everything before it.
        QCOMPARE(idsOf(healthChecksOf(shuffled)),
                 (QStringList{"c-due-early", "b-due-late", "e-older-scale", "d-sequenced", "f-created-early", "g-same",
                              "h-same", "a-later-stage"}));
        // Comparing a check with itself must give 0, as a sort needs a consistent comparison.
        QCOMPARE(compareHealthActions(sameTimeA, sameTimeA), 0);
    }

    void checksOfLeavesOutRemovedAndOtherRecords() {
        ProjectActionItem removed = stagedCheck("removed", 1);
        // Removal is a tag on a record that stays stored; planHealthApply uses such records to
        // bring a check back.
        removed.tags.append("health-removed");
        ProjectActionItem plain;
        plain.id = "plain";
        // A stage tag alone does not make a health check. The marker tag is missing, so this
        // record is left out.
        plain.tags = {"health-phase:1"};
        QCOMPARE(idsOf(healthChecksOf({removed, plain, stagedCheck("kept", 1)})), QStringList{"kept"});
    }

    void areaOfTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("area");
        QTest::newRow("cashflow") << "Complete Cashflow document"
                                  << "commercial";
        // The title contains "programme"-like planning words as well as "CVR"; the rules are tried
        // in order and the first match decides.
        QTest::newRow("first rule wins") << "CVR profit plan compilation"
                                         << "cvr";
        QTest::newRow("photo log") << "Condition photo log of all areas"
                                   << "photo-log";
        // The survey rule must come before the design rule, and the abbreviation alone is enough
        // for a match.
        QTest::newRow("isv before design") << "ISV to determine scope"
                                           << "site-survey";
        // Both words have a rule of their own, so swapping the two rules would change the area of
        // this title.
        QTest::newRow("variation before programme") << "Variation programme"
                                                    << "variations";
        QTest::newRow("labour") << "Complete Labour model"
                                << "labour-model";
        QTest::newRow("snag") << "Snagging list"
                              << "snag-list";
        QTest::newRow("design") << "Design review"
                                << "design";
        // "actions" is the area for titles that no rule recognises, so a check has an area in any
        // case.
        QTest::newRow("nothing matches") << "Credit check"
                                         << "actions";
    }
    void areaOfTitle() {
        QFETCH(QString, title);
        QTEST(healthArea(title), "area");
    }

    void templateEntryReadsTheTags() {
        // Milestone 7 is on the older scale, and the template entry gives it as stage 5 in both
        // fields, so an exported entry no longer uses the older numbers.
        ProjectActionItem check = taggedCheck("id-1", {"health-key:db-3", "health-milestone:7", "health-sequence:14",
                                                       "health-role:Design Manager", "health-area:design"});
        check.title = "Set the design programme";
        // The title comes from the record, so wording edited on the project goes into the template
        // under the old key.
        QCOMPARE(healthTemplateEntry(check), (QJsonObject{{"key", "db-3"},
                                                          {"title", "Set the design programme"},
                                                          {"milestone", 5},
                                                          {"phase", 5},
                                                          {"role", "Design Manager"},
                                                          {"area", "design"},
                                                          {"sequence", 14}}));
        const QJsonObject bare = healthTemplateEntry(taggedCheck("id-2", {"health-sequence:soon"}));
        // Without a key tag the record's own id becomes the key, so the entry still has one.
        QCOMPARE(bare.value("key").toString(), QStringLiteral("id-2"));
        // A sequence that is no number is left out; writing 0 instead would move the check to the
        // front of its stage.
        QVERIFY(!bare.contains("sequence"));
        QCOMPARE(bare.value("role").toString(), QString());
    }

    void tagRewrites() {
        const QStringList tags{"project-health-check", "health-role:Estimator", "keep-me",     "health-phase:2",
                               "health-milestone:2",   "health-area:cvr",       "health-key:k"};
        // The tags for role, milestone, phase and area are taken out and new ones appended, while
        // the rest, "keep-me" included, hold their order. Leaving an old phase tag in place would
        // give the check two stages.
        QCOMPARE(classifiedHealthTags(tags, "Director", 6, "design"),
                 (QStringList{"project-health-check", "keep-me", "health-key:k", "health-role:Director",
                              "health-milestone:6", "health-phase:6", "health-area:design"}));
        const QStringList linked{"project-health-check", "health-source-action:r1", "health-source-unavailable"};
        // A check has at most one source. Setting the design link drops the old action link and
        // the unavailable mark, which spoke of the old source.
        QCOMPARE(linkedHealthTags(linked, "d1", QString()),
                 (QStringList{"project-health-check", "health-source-design:d1"}));
        QCOMPARE(linkedHealthTags(linked, QString(), "r2"),
                 (QStringList{"project-health-check", "health-source-action:r2"}));
        // Two empty ids unlink the check, which then keeps its own status again.
        QCOMPARE(linkedHealthTags(linked, QString(), QString()), QStringList{"project-health-check"});
    }

    void linkedSources() {
        ProjectActionItem closedSource;
        closedSource.id = "source-closed";
        closedSource.projectId = healthProjectId;
        closedSource.status = "Closed";
        // The checks below have no closing date of their own, so this date can reach them through
        // the link alone.
        closedSource.closedAt = Instant::parse("2026-03-04T00:00:00Z");
        ProjectActionItem noActionSource = closedSource;
        noActionSource.id = "source-no-action";
        noActionSource.status = "No action required";
        // Closed and in the same project, yet itself a health check, which makes it unusable as a
        // source for another check.
        const ProjectActionItem otherCheck = stagedCheck("other-check", 1, true);

        ProjectActionItem onDesignNa = taggedCheck("on-design-na", {"health-source-design:d-na"});
        ProjectActionItem onDesignOpen = taggedCheck("on-design-open", {"health-source-design:d-open"});
        ProjectActionItem onClosed = taggedCheck("on-closed", {"health-source-action:source-closed"});
        ProjectActionItem onNoAction = taggedCheck("on-no-action", {"health-source-action:source-no-action"});
        ProjectActionItem onMissing = taggedCheck("on-missing", {"health-source-action:gone"});
        // Starts with the unavailable mark already set and, below, the status Closed, to show that
        // resolving corrects an old state and does not merely add to it.
        ProjectActionItem onCheck =
            taggedCheck("on-check", {"health-source-unavailable", "health-source-action:other-check"});
        onCheck.status = "Closed";
        ProjectActionItem standAlone = stagedCheck("stand-alone", 1, true);

        // Checks and source actions go in as one list, design sources as a second. The results are
        // read by position, so the order of the first list must be kept.
        const QList<ProjectActionItem> resolved =
            resolveHealthSources({onDesignNa, onDesignOpen, onClosed, onNoAction, onMissing, onCheck, standAlone,
                                  closedSource, noActionSource, otherCheck},
                                 {HealthDesignSource{"d-na", false, true}, HealthDesignSource{"d-open", false, false}});
        QCOMPARE(resolved.at(0).status, QStringLiteral("No action required"));
        QCOMPARE(resolved.at(1).status, QStringLiteral("Open"));
        // An open source is still a source that was found, so the check stays open without the
        // unavailable mark.
        QVERIFY(!resolved.at(1).tags.contains("health-source-unavailable"));
        QCOMPARE(resolved.at(2).status, QStringLiteral("Closed"));
        // Status and closing date both come from the source action.
        QCOMPARE(resolved.at(2).closedAt.value_or(Instant()).calendarDate(), QDate(2026, 3, 4));
        QCOMPARE(resolved.at(3).status, QStringLiteral("No action required"));
        QCOMPARE(resolved.at(4).status, QStringLiteral("Open"));
        // A source that cannot be found leaves the check open and marked. The status line reads
        // that mark and asks for the link to be reviewed.
        QCOMPARE(resolved.at(4).tags.last(), QStringLiteral("health-source-unavailable"));
        QCOMPARE(healthRowStatusLine(resolved.at(4)), QStringLiteral("Linked source unavailable — review link"));
        QCOMPARE(resolved.at(5).status, QStringLiteral("Open")); // a check is no source
        // The mark was there before; adding it blindly would make it appear twice.
        QCOMPARE(resolved.at(5).tags.count("health-source-unavailable"), 1);
        QCOMPARE(resolved.at(6).status, QStringLiteral("Closed")); // stand-alone: unchanged
        QCOMPARE(healthRowStatusLine(resolved.at(6)), QStringLiteral("Project check"));
        QCOMPARE(healthRowStatusLine(resolved.at(2)), QStringLiteral("Completion linked to source"));
        QCOMPARE(resolved.at(2).id, onClosed.id);
        // Resolving changes the returned copy and does not count as an edit: id and updatedAt
        // remain the check's own.
        QCOMPARE(resolved.at(2).updatedAt, onClosed.updatedAt);
    }

    void designSourceClosesOnlyWhenComplete_data() {
        QTest::addColumn<DesignRecordStatus>("status");
        QTest::addColumn<QString>("checkStatus");
        QTest::newRow("open") << DesignRecordStatus::open << "Open";
        QTest::newRow("in review") << DesignRecordStatus::inReview << "Open";
        QTest::newRow("revise") << DesignRecordStatus::revise << "Open";
        // Approved and issued sound final, but the check stays open until the design record itself
        // is complete.
        QTest::newRow("approved") << DesignRecordStatus::approved << "Open";
        QTest::newRow("issued") << DesignRecordStatus::issued << "Open";
        QTest::newRow("withdrawn") << DesignRecordStatus::withdrawn << "Open";
        QTest::newRow("complete") << DesignRecordStatus::complete << "Closed";
        // Not applicable gives its own status, not Closed, so the two outcomes stay distinct on
        // the check.
        QTest::newRow("not applicable") << DesignRecordStatus::notApplicable << "No action required";
    }
    void designSourceClosesOnlyWhenComplete() {
        QFETCH(DesignRecordStatus, status);
        QFETCH(QString, checkStatus);
        DesignRecord design;
        design.id = "design-1";
        design.title = "Structural calculations";
        design.status = status;
        // Goes through the real conversion from a design record, unlike linkedSources, which fills
        // in the two flags by hand.
        const HealthDesignSource source = healthDesignSource(design);
        QCOMPARE(source.title, design.title);
        const QList<ProjectActionItem> resolved =
            resolveHealthSources({taggedCheck("on-design", {"health-source-design:design-1"})}, {source});
        QCOMPARE(resolved.at(0).status, checkStatus);
        QVERIFY(!resolved.at(0).tags.contains("health-source-unavailable"));
    }

    void standardsCounts_data() {
        QTest::addColumn<ProcurementRoute>("route");
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("perStage");
        // The stages add up to the total: 10 + 4 + 14 + 59 + 26 + 3 + 3 = 119.
        QTest::newRow("traditional") << ProcurementRoute::traditional << 119 << QList<int>{10, 4, 14, 59, 26, 3, 3};
        QTest::newRow("design and build")
            << ProcurementRoute::designBuild << 144 << QList<int>{13, 23, 6, 66, 29, 4, 3};
        // Until a route is chosen there is no standard to apply, so the list is empty and all
        // seven counts are 0.
        QTest::newRow("unconfirmed") << ProcurementRoute::unconfirmed << 0 << QList<int>(7, 0);
    }
    void standardsCounts() {
        QFETCH(ProcurementRoute, route);
        const QList<QJsonObject> standard = healthStandard(route);
        QTEST(int(standard.size()), "total");
        QTEST(countsPerStage(standard), "perStage");
        QSet<QString> keys;
        for (const QJsonObject &entry : standard) {
            // Built-in entries are already normalized, with both stage fields on the current
            // scale.
            QCOMPARE(entry.value("phase"), entry.value("milestone"));
            QVERIFY2(!entry.value("title").toString().isEmpty(), qPrintable(entry.value("key").toString()));
            QVERIFY(health::areas().contains(entry.value("area").toString()));
            keys.insert(entry.value("key").toString());
        }
        // The set drops repeated keys, so equal sizes mean that every key is unique. Two entries
        // with one key would be written once when applied.
        QCOMPARE(int(keys.size()), int(standard.size()));
    }

    void traditionalOrder() {
        const QList<QJsonObject> standard = healthStandard(ProcurementRoute::traditional);
        const QStringList keys = keysOf(standard);
        QCOMPARE(keys.mid(0, 3), (QStringList{"health-26", "health-27", "health-28"}));
        // Stage 4 opens with milestone 4 of the older scale, runs through 5 and 6 and ends with the hand-over.
        const int stage4 = keys.indexOf("health-57");
        // Stages 1 to 3 hold 10 + 4 + 14 = 28 entries, so stage 4 starts at index 28.
        QCOMPARE(stage4, 28);
        QCOMPARE(keys.at(stage4 + 19), QStringLiteral("health-77"));
        // health-77 is followed directly by health-79 in this route; the numbers in the keys are
        // names, and gaps between them are expected.
        QCOMPARE(keys.at(stage4 + 20), QStringLiteral("health-79"));
        QCOMPARE(keys.at(stage4 + 57), QStringLiteral("health-118"));
        // Stage 4 has 59 entries, so its last one stands 58 places after the first, at index 86.
        QCOMPARE(keys.at(stage4 + 58), QStringLiteral("ops-handover"));
        // The last stage has three entries, which makes 116 the first index of it in a list of
        // 119.
        QCOMPARE(keys.mid(116), (QStringList{"final-closeout", "final-commercial-closeout", "lessons-learned"}));
        for (const QJsonObject &entry : standard) {
            // This list relies on its order alone. planHealthApply gives the records rising
            // creation times, and those decide the order when no sequence is set.
            QVERIFY(!entry.contains("sequence"));
        }
        QCOMPARE(standard.at(keys.indexOf("health-47")).value("area").toString(), QStringLiteral("commercial"));
        // The title is compared letter for letter, including the double space. Tidying it would
        // change the wording that planHealthApply matches existing checks by.
        QCOMPARE(standard.at(keys.indexOf("health-51")).value("title").toString(),
                 QStringLiteral("Make changes to BoQ where required  including Prov Sums"));
    }

    void designBuildOrder() {
        const QList<QJsonObject> standard = healthStandard(ProcurementRoute::designBuild);
        const QStringList keys = keysOf(standard);
        // Shared and added entries are interleaved, and health-57, which opens stage 4 on the
        // traditional route, comes early here.
        QCOMPARE(keys.mid(0, 10), (QStringList{"health-26", "health-27", "db-0", "health-30", "health-31", "health-57",
                                               "health-34", "db-consent-strategy", "db-project-budget", "db-1"}));
        for (int index = 0; index < standard.size(); ++index) {
            // The sequence repeats the list position, 0 to 143, so the order survives once the
            // entries are stored as separate records.
            QCOMPARE(standard.at(index).value("sequence").toInt(), index);
        }
        const QJsonObject jobNumber = standard.at(keys.indexOf("health-80"));
        QCOMPARE(jobNumber.value("title").toString(), QStringLiteral("Job number request"));
        QCOMPARE(jobNumber.value("phase").toInt(), 4);
        // The place after health-79 is fixed separately from the stage, since a stage alone would
        // not order these two.
        QCOMPARE(keys.indexOf("health-80"), keys.indexOf("health-79") + 1);
        QCOMPARE(standard.at(keys.indexOf("db-6")).value("phase").toInt(), 4);
        QCOMPARE(standard.at(keys.indexOf("db-7")).value("phase").toInt(), 4);
        const QJsonObject reworded = standard.at(keys.indexOf("health-35"));
        // This shared entry changes stage and wording for design and build but keeps its key.
        QCOMPARE(reworded.value("phase").toInt(), 2);
        QCOMPARE(reworded.value("title").toString(),
                 QStringLiteral("Prepare outline contractor’s proposals alongside the concept, budget and summary "
                                "programme"));
        // The area is not worked out again from the new title; otherwise its words about budget
        // and programme could move it.
        QCOMPARE(reworded.value("area").toString(), QStringLiteral("actions")); // from the shared list's title
        QCOMPARE(standard.at(keys.indexOf("db-final-labour")).value("area").toString(), QStringLiteral("labour-model"));
        QCOMPARE(keys.last(), QStringLiteral("lessons-learned"));
    }

    void designBuildConversionOfUnknownKeys() {
        const QList<QJsonObject> converted = designBuildHealthStandard(
            {QJsonObject{{"key", "custom"}, {"title", "Own"}, {"phase", 1}, {"milestone", 1}}});
        QCOMPARE(converted.size(), 9); // the entry and the eight additions
        QCOMPARE(converted.first().value("key").toString(), QStringLiteral("custom"));
        // A key that the design and build order does not know gets -1 and stays ahead of the
        // numbered additions, so a caller's own entry is kept and not dropped.
        QCOMPARE(converted.first().value("sequence").toInt(), -1);
    }

    void defaultStage_data() {
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<int>("stage");
        QTest::newRow("active") << ProjectStatus::active << 5;
        QTest::newRow("defects") << ProjectStatus::defectsPeriod << 6;
        QTest::newRow("completed") << ProjectStatus::completed << 7;
        // 0 is no stage but stands for all stages, the same meaning it has as a default stage in
        // visibleChecks.
        QTest::newRow("on hold shows all") << ProjectStatus::onHold << 0;
        // Planned projects take the stage the caller passes in.
        QTest::newRow("planned takes the given stage") << ProjectStatus::planned << 2;
    }
    void defaultStage() {
        QFETCH(ProjectStatus, status);
        // The caller's stage is 2 in every row, so the results 5, 6, 7 and 0 show where the status
        // overrules it.
        QTEST(healthDefaultStage(status, 2), "stage");
    }

    void visibleChecks_data() {
        QTest::addColumn<int>("defaultStage");
        QTest::addColumn<QString>("action"); // "", "stage:N", "all", "outstanding", "outstanding-off"
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // The untouched page shows all of stage 5 and carries over what is still open from before
        // it. The closed check of stage 2 and the one of stage 6 stay hidden.
        QTest::newRow("active: stage 5 and open earlier checks")
            << 5 << ""
            << "" << QStringList{"s2-open", "s4-open", "s5-open", "s5-closed"};
        QTest::newRow("on hold: every check")
            << 0 << ""
            << "" << QStringList{"s2-open", "s2-closed", "s4-open", "s5-open", "s5-closed", "s6-open"};
        // Choosing a stage by hand shows that stage alone, closed checks included; open checks
        // from elsewhere are no longer mixed in.
        QTest::newRow("stage chip hides carried checks") << 5 << "stage:2"
                                                         << "" << QStringList{"s2-open", "s2-closed"};
        QTest::newRow("all stages") << 5 << "all"
                                    << "" << QStringList{"s2-open", "s2-closed", "s4-open",
                                                         "s5-open", "s5-closed", "s6-open"};
        // Outstanding looks at all stages, so the open check of stage 6 appears although the
        // project is at stage 5.
        QTest::newRow("outstanding across stages") << 5 << "outstanding"
                                                   << "" << QStringList{"s2-open", "s4-open", "s5-open", "s6-open"};
        // Switching the filter off does not go back to the default view; the page stays on all
        // stages.
        QTest::newRow("outstanding off leaves all stages")
            << 5 << "outstanding-off"
            << "" << QStringList{"s2-open", "s2-closed", "s4-open", "s5-open", "s5-closed", "s6-open"};
        QTest::newRow("search by owner, any case") << 0 << ""
                                                   << "PAT" << QStringList{"s4-open"};
        QTest::newRow("search by role") << 0 << ""
                                        << "surveyor" << QStringList{"s6-open"};
        // Lower case finds "Check s5-closed", and the last letter keeps "Check s5-open" out.
        QTest::newRow("search by title") << 0 << ""
                                         << "check s5-c" << QStringList{"s5-closed"};
    }
    void visibleChecks() {
        QFETCH(int, defaultStage);
        QFETCH(QString, action);
        QFETCH(QString, search);
        ProjectActionItem owned = stagedCheck("s4-open", 4);
        // One check has an owner and another a role tag, so each search row can match in one
        // place.
        owned.ownerName = "Pat Manager";
        ProjectActionItem roled = stagedCheck("s6-open", 6);
        roled.tags.append("health-role:Quantity Surveyor");
        const QList<ProjectActionItem> checks{stagedCheck("s2-open", 2), stagedCheck("s2-closed", 2, true), owned,
                                              stagedCheck("s5-open", 5), stagedCheck("s5-closed", 5, true), roled};
        HealthCheckFilter filter;
        filter.search = search;
        if (action.startsWith("stage:")) {
            // Switched on first so that the check below shows chooseStage clearing it. The six
            // characters cut from the action are "stage:".
            filter.setOutstandingOnly(true);
            filter.chooseStage(action.mid(6).toInt());
            QVERIFY(!filter.outstandingOnly);
        } else if (action == "all") {
            filter.chooseAllStages();
        } else if (action == "outstanding") {
            filter.setOutstandingOnly(true);
        } else if (action == "outstanding-off") {
            filter.setOutstandingOnly(true);
            filter.setOutstandingOnly(false);
            // 0 means all stages here, although defaultStage is 5 in this row.
            QCOMPARE(filter.shownStage(defaultStage), 0);
        }
        // The expected lists also fix the order, because ids are compared position by position.
        QTEST(idsOf(visibleHealthChecks(checks, filter, defaultStage)), "expected");
    }

    void headingsCountEveryCheckOfTheStage() {
        QList<ProjectActionItem> checks;
        for (int i = 0; i < 20; ++i) {
            // Checks 0, 1 and 2 are closed and seventeen are open, which gives 3/20.
            checks.append(stagedCheck(QString::number(i), 4, i < 3));
        }
        checks.append(stagedCheck("other", 5, true));
        QCOMPARE(healthStageSectionHeading(4, checks), QStringLiteral("4. Pre-start · 3/20 closed"));
        // A stage without checks still has a heading, and its count is 0/0.
        QCOMPARE(healthStageSectionHeading(6, checks), QStringLiteral("6. Defects Period · 0/0 closed"));
        ProjectActionItem overdue = stagedCheck("late", 1);
        overdue.dueAt = Instant::parse("2026-01-01");
        checks.append(overdue);
        // The summary takes in all stages: 20 + 1 + 1 = 22 checks and 3 + 1 = 4 closed. The one
        // due on 1 January is overdue because the date passed in is 1 February; checks without a
        // due date do not count.
        QCOMPARE(healthSummaryLine(ProcurementRoute::designBuild, checks, QDate(2026, 2, 1)),
                 QStringLiteral("Design & Build · 4 of 22 closed · 1 overdue"));
    }

    void rowEditsToColumns_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QJsonObject>("expected"); // the columns but the journal; {"error": message} when refused
        QTest::addColumn<QString>("journal");      // the new journal entry's "status/comment", empty for none
        // The row's own tags plus the mark that an owner or due date was set by hand, which either
        // of those edits adds.
        const QJsonArray assigned{"project-health-check", "health-phase:2", "health-role:Estimator", "keep",
                                  "meeting-assignee-override"};
        QTest::newRow("title trimmed") << false << QJsonObject{{"title", " New wording "}}
                                       << QJsonObject{{"title", "New wording"}} << "";
        QTest::newRow("blank title refused")
            << false << QJsonObject{{"title", "  "}} << QJsonObject{{"error", "Title required"}} << "";
        // The owner is trimmed and the due time is cut to its date before it is stored.
        QTest::newRow("owner and due date")
            << false << QJsonObject{{"owner", " Sam "}, {"due_date", "2026-05-04T00:00"}}
            << QJsonObject{{"owner_name", "Sam"}, {"due_at", "2026-05-04"}, {"tags", assigned}} << "";
        // Clearing writes null, not an empty text, and still counts as a choice made by hand, so
        // the mark is added here too.
        QTest::newRow("cleared owner and date")
            << false << QJsonObject{{"owner", " "}, {"due_date", ""}}
            << QJsonObject{{"owner_name", QJsonValue()}, {"due_at", QJsonValue()}, {"tags", assigned}} << "";
        // The closing date is the date of the moment passed in. A change of status also writes a
        // journal entry, here with an empty comment.
        QTest::newRow("completed") << false << QJsonObject{{"status", "complete"}}
                                   << QJsonObject{{"status", "Closed"}, {"closed_at", "2026-02-01"}} << "Closed/";
        QTest::newRow("not applicable") << false << QJsonObject{{"status", "notApplicable"}}
                                        << QJsonObject{{"status", "No action required"}, {"closed_at", "2026-02-01"}}
                                        << "No action required/";
        // Choosing the status the check already has produces neither a column nor a journal entry.
        QTest::newRow("already open: nothing to write")
            << false << QJsonObject{{"status", "open"}} << QJsonObject{} << "";
        QTest::newRow("unknown status refused")
            << false << QJsonObject{{"status", "done"}} << QJsonObject{{"error", "Unsupported action status"}} << "";
        // A linked check takes its completion from its source, so a status set here would be
        // overruled by resolveHealthSources; the edit is refused.
        QTest::newRow("linked status refused")
            << true << QJsonObject{{"status", "complete"}}
            << QJsonObject{{"error", "Update completion in the linked source record."}} << "";
        // The link blocks the status alone. The source tag must survive the rewriting of the tags,
        // or the check would lose its link.
        QTest::newRow("linked other fields saved")
            << true << QJsonObject{{"owner", "Sam"}}
            << QJsonObject{{"owner_name", "Sam"},
                           {"tags",
                            QJsonArray{"project-health-check", "health-source-design:d1", "meeting-assignee-override"}}}
            << "";
        // Allowed on a linked check because it leaves the status alone. The journal entry repeats
        // the current status, Open, beside the comment.
        QTest::newRow("progress update journalled")
            << true << QJsonObject{{"current_update", "Drawings chased"}} << QJsonObject{} << "Open/Drawings chased";
        // 501 characters, one over the limit.
        QTest::newRow("update over 500 characters refused")
            << false << QJsonObject{{"current_update", QString(501, QLatin1Char('x'))}}
            << QJsonObject{{"error", "Keep meeting updates within 500 characters"}} << "";
        // The role has no column: "package" replaces the role tag, and the new tag goes to the
        // end. The assignee mark is not added for a change of role.
        QTest::newRow("role kept in its tag")
            << false << QJsonObject{{"package", "Director"}}
            << QJsonObject{{"tags",
                            QJsonArray{"project-health-check", "health-phase:2", "keep", "health-role:Director"}}}
            << "";
        // The owner's mark goes in before the new role tag, whatever order the changes are listed
        // in.
        QTest::newRow("role and owner: both tags")
            << false << QJsonObject{{"package", "Director"}, {"owner", "Sam"}}
            << QJsonObject{{"owner_name", "Sam"},
                           {"tags", QJsonArray{"project-health-check", "health-phase:2", "keep",
                                               "meeting-assignee-override", "health-role:Director"}}}
            << "";
    }
    void rowEditsToColumns() {
        QFETCH(bool, linked);
        QFETCH(QJsonObject, changes);
        QFETCH(QJsonObject, expected);
        QFETCH(QString, journal);
        ProjectActionItem check = taggedCheck("row", {"health-phase:2", "health-role:Estimator", "keep"});
        if (linked) {
            // Replaces the whole list, so the linked row has no stage or role tag; the expected
            // tags of the linked rows are shorter for that reason.
            check.tags = {"project-health-check", "health-source-design:d1"};
        }
        // A fixed local time, as the closing date is expected to be 2026-02-01 wherever the test
        // runs.
        const QDateTime now(QDate(2026, 2, 1), QTime(10, 30), Qt::LocalTime);
        try {
            QJsonObject update = healthCheckUpdate(check, changes, now, QStringLiteral("user-7"));
            // Reaching this line means that nothing was refused, so a row that expects an error
            // must fail here.
            QVERIFY(!expected.contains("error"));
            // The journal is taken out first, so that the remaining columns can be compared as a
            // whole and an unexpected column shows up.
            const QJsonArray entries = update.take("client_journal").toArray();
            QCOMPARE(update, expected);
            if (journal.isEmpty()) {
                QVERIFY(entries.isEmpty());
            } else {
                QCOMPARE(entries.size(), 1);
                const QJsonObject entry = entries.last().toObject();
                // Status and comment are joined with a slash: "Closed/" is a change of status
                // without a comment.
                QCOMPARE(entry.value("status").toString() + "/" + entry.value("comment").toString(), journal);
                QCOMPARE(entry.value("user_id").toString(), QStringLiteral("user-7"));
                QCOMPARE(entry.value("type").toString(), QStringLiteral("project-action-update"));
            }
        } catch (const AppError &error) {
            // Also catches a refusal nobody expected: without an "error" the expected text is
            // empty and does not match the message.
            QCOMPARE(error.message(), expected.value("error").toString());
        }
    }

    void applyPlan() {
        const Project project = healthProject();
        const QList<QJsonObject> entries{healthEntry("a", "First", 1), healthEntry("b", "Second", 2),
                                         healthEntry("c", "Third", 3)};
        const HealthApplyPlan first = planHealthApply(project, entries, {}, {}, healthTime(0));
        QVERIFY(!first.invalidEntry);
        QCOMPARE(first.steps.size(), 3);
        // Each record is created one microsecond after the one before, which keeps the order of
        // the entries when the checks are sorted by creation time.
        QCOMPARE(first.steps.at(1).record.createdAt.utcMicroseconds(), healthTime(0).utcMicroseconds() + 1);

        // Applying again: everything is there, by id; a check of the same wording and stage counts too.
        QList<ProjectActionItem> present;
        for (const HealthApplyStep &step : first.steps) {
            present.append(step.record);
        }
        // The later time makes no difference, since the ids do not depend on when the plan is
        // made.
        QVERIFY(planHealthApply(project, entries, present, {}, healthTime(5)).steps.isEmpty());
        ProjectActionItem sameWording = stagedCheck("typed-by-hand", 2);
        sameWording.title = "Second";
        const HealthApplyPlan wording = planHealthApply(project, entries, {sameWording}, {}, healthTime(5));
        // The check typed by hand matches entry "b" by title and stage under a different id, so
        // only "a" and "c" remain.
        QCOMPARE(wording.steps.size(), 2);

        // A removed check comes back instead of a second row.
        ProjectActionItem removed = first.steps.at(0).record;
        removed.tags.append("health-removed");
        // The removed record is passed both among the records present and as removed. Counting it
        // as present would skip the entry and leave the check hidden.
        const HealthApplyPlan restore = planHealthApply(project, entries, {removed}, {removed}, healthTime(5));
        QCOMPARE(restore.steps.size(), 3);
        // Restoring reuses the old row, so its id stays; inserting would meet a row with the same
        // id.
        QCOMPARE(restore.steps.at(0).kind, HealthApplyStep::Kind::restore);
        // The mark is taken off while the other tags stay, with the marker first, so
        // healthChecksOf lists the check again.
        QVERIFY(!restore.steps.at(0).restoredTags.contains("health-removed"));
        QCOMPARE(restore.steps.at(0).restoredTags.first(), QStringLiteral("project-health-check"));
        QCOMPARE(restore.steps.at(1).kind, HealthApplyStep::Kind::insert);

        // The same key twice in one run is written once.
        QCOMPARE(planHealthApply(project, {entries.at(0), entries.at(0)}, {}, {}, healthTime(0)).steps.size(), 1);
    }

    void applyPlanStopsAtAnInvalidEntry_data() {
        QTest::addColumn<QJsonObject>("bad");
        // Stage 0 and stage 8 lie just outside the range of 1 to 7.
        QTest::newRow("stage 0") << healthEntry("x", "Zero", 0);
        QTest::newRow("stage 8") << healthEntry("x", "Eight", 8);
        // Spaces alone count as a blank title.
        QTest::newRow("blank title") << healthEntry("x", "   ", 3);
        // normalizeHealthEntry throws for a phase given as text. The plan reports the entry's
        // position instead of letting the exception through.
        QTest::newRow("unreadable stage") << QJsonObject{{"key", "x"}, {"title", "T"}, {"phase", "two"}};
    }
    void applyPlanStopsAtAnInvalidEntry() {
        QFETCH(QJsonObject, bad);
        // The bad entry stands between two good ones, to show what happens on either side of it.
        const HealthApplyPlan plan = planHealthApply(
            healthProject(), {healthEntry("a", "First", 1), bad, healthEntry("c", "Third", 3)}, {}, {}, healthTime(0));
        // The position counts from 0, so the second entry is 1.
        QCOMPARE(plan.invalidEntry, std::optional<int>(1));
        // The plan keeps the step before the bad entry and stops there: "c" is valid but is not
        // planned.
        QCOMPARE(plan.steps.size(), 1);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestHealthCheck)
#include "test_health_check.moc"
