// The built-in design register templates: their order, stable ids and the register's sort order.

#include "design_test_types.h"
#include "model/records/domain/design_deliverable_templates.h"
#include "model/records/domain/design_management_templates.h"

#include "test_registry.h"

#include <QSet>

#include <algorithm>

using namespace pellorin;

namespace {

// The template ids are derived from this value, so changing it also changes the two literal ids
// expected in idsAreStablePerProject.
const QString templatesProject = "8f0c2a8e-1111-4a4a-9b9b-000000000001";

// Sets just the fields the sort cases vary. Leaving out the stage or the due date is meaningful,
// since the register order treats a missing value as last.
DesignRecord registerRecord(const QString &id, const QString &title, DesignRecordKind kind,
                            std::optional<DesignStage> stage, std::optional<QDate> due = std::nullopt) {
    DesignRecord record;
    record.id = id;
    record.projectId = templatesProject;
    record.title = title;
    record.kind = kind;
    record.ribaStage = stage;
    record.dueDate = due;
    return record;
}

// Works on its own copy, so the caller's list keeps its order. The sort is stable: two records
// that compare as equal stay as they were given, which registerOrder uses to find ties.
QStringList orderedIds(QList<DesignRecord> records) {
    std::stable_sort(records.begin(), records.end(), [](const DesignRecord &a, const DesignRecord &b) {
        return compareDesignManagementRecords(a, b) < 0;
    });
    QStringList ids;
    for (const DesignRecord &record : records) {
        ids << record.id;
    }
    return ids;
}

class TestDesignTemplates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pins the first entries and the last two by position, then walks the list to check that
    // stages never go back and that each template starts as a blank, valid, open record of this
    // project.
    void listRunsByStage() {
        const QList<DesignRecord> templates = designManagementTemplates(templatesProject);
        QCOMPARE(templates.size(), 72);
        QCOMPARE(templates.at(0).title, QString("Options appraisal and client requirements"));
        QCOMPARE(templates.at(0).kind, DesignRecordKind::deliverable);
        QCOMPARE(templates.at(1).title,
                 QString("Agree project objectives, success criteria and client decision makers"));
        QCOMPARE(templates.at(2).title,
                 QString("Review site feasibility, constraints, initial risks and available budget"));
        QCOMPARE(templates.at(3).title, QString("Confirm procurement approach and the scope of contractor design"));
        // Within the briefing stage the responsibilities come first.
        QCOMPARE(templates.at(4).title, QString("Confirm the client brief, scope and design assumptions"));
        QCOMPARE(templates.at(4).kind, DesignRecordKind::team);
        QCOMPARE(templates.at(70).kind, DesignRecordKind::tenderReview);
        QCOMPARE(templates.at(71).kind, DesignRecordKind::clarification);
        // The tender review and the clarification belong to no stage, which is why they close the
        // list.
        QVERIFY(!templates.at(70).ribaStage && !templates.at(71).ribaStage);

        // Lower than a stage numbered 0, so the first record passes.
        int lastStage = -1;
        QMap<DesignRecordKind, int> kinds;
        for (const DesignRecord &record : templates) {
            // Records without a stage count as 99, so one that stood before a staged record would
            // fail the next check.
            const int stage = record.ribaStage ? designstage::number(*record.ribaStage) : 99;
            QVERIFY2(stage >= lastStage, qPrintable(record.title));
            lastStage = stage;
            kinds[record.kind]++;
            QCOMPARE(record.status, DesignRecordStatus::open);
            QCOMPARE(record.version, qint64(0));
            QCOMPARE(record.projectId, templatesProject);
            QVERIFY(!record.dueDate && !record.responsibilityId);
            // A result that tests as false means validate() found nothing to report.
            QVERIFY(!record.validate());
        }
        QCOMPARE(kinds.value(DesignRecordKind::team), 16 + 1); // the responsibilities and one check
        // The 22 are the deliverables that have a key, the same number deliverablesByKey expects.
        // One more template shares their kind.
        QCOMPARE(kinds.value(DesignRecordKind::deliverable), 22 + 1);
        // Already in register order: sorting changes nothing.
        QStringList ids;
        for (const DesignRecord &record : templates) {
            ids << record.id;
        }
        QCOMPARE(orderedIds(templates), ids);
    }

    // Ids have to come out the same on each call for one project, differ between projects at each
    // position, and not repeat within a list. The set drops duplicates, so 72 entries mean 72
    // different ids.
    void idsAreStablePerProject() {
        const QList<DesignRecord> first = designManagementTemplates(templatesProject);
        const QList<DesignRecord> again = designManagementTemplates(templatesProject);
        const QList<DesignRecord> other = designManagementTemplates("8f0c2a8e-1111-4a4a-9b9b-000000000002");
        QSet<QString> ids;
        for (int i = 0; i < first.size(); ++i) {
            QCOMPARE(again.at(i).id, first.at(i).id);
            QVERIFY(other.at(i).id != first.at(i).id);
            ids << first.at(i).id;
        }
        QCOMPARE(ids.size(), 72);
        // Known name-based ids (version 5, URL namespace), worked out independently.
        QCOMPARE(deliverableTemplate(templatesProject, "options").id, QString("d6f4bf8d-8986-5bb8-9de1-363f08bb401c"));
        // Position 70 is the tender review, so the second known id covers a template outside the
        // keyed deliverables.
        QCOMPARE(first.at(70).id, QString("2dd13c88-c9e1-5c40-8ce4-858344f1ad75"));
    }

    void deliverablesByKey() {
        const DesignRecord asBuilt = deliverableTemplate(templatesProject, "asbuilt");
        QCOMPARE(asBuilt.title, QString("As-built drawings and record information"));
        QCOMPARE(asBuilt.ribaStage, DesignStage::handover);
        QCOMPARE(
            asBuilt.notes,
            QString("Agree the document scope, designer, required date and review requirements for this project."));
        QCOMPARE(deliverableTemplateKeys().size(), 22);
        // Keys are matched by case: "options" is found in the test above, while "Options" throws
        // and does not return an empty record.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, deliverableTemplate(templatesProject, "Options"));
    }

    // In most cases one rule decides against what the next would give, so a rule that was dropped
    // or moved shows up as a different order. The ranking is stage, due date, template sequence,
    // title without case, then id.
    void registerOrder_data() {
        QTest::addColumn<QList<DesignRecord>>("records");
        QTest::addColumn<QStringList>("expected");
        using K = DesignRecordKind;
        using S = DesignStage;
        const QDate june(2026, 6, 1);
        QTest::newRow("stage first, unstaged last")
            << QList<DesignRecord>{registerRecord("a", "Zeta", K::brief, std::nullopt),
                                   registerRecord("b", "Alpha", K::brief, S::use),
                                   registerRecord("c", "Alpha", K::brief, S::strategic, june)}
            << QStringList{"c", "b", "a"};
        // The dates are 1 June for c and 6 June for b, with none for a. Titles alone would give a,
        // b, c, the exact reverse.
        QTest::newRow("dated before undated, earlier first")
            << QList<DesignRecord>{registerRecord("a", "Alpha", K::brief, S::conceptDesign),
                                   registerRecord("b", "Beta", K::brief, S::conceptDesign, june.addDays(5)),
                                   registerRecord("c", "Gamma", K::brief, S::conceptDesign, june)}
            << QStringList{"c", "b", "a"};
        // "Aardvark check" comes first by title but is no template, so it follows both template
        // records.
        QTest::newRow("template sequence before titles")
            << QList<DesignRecord>{registerRecord("a", "Aardvark check", K::conceptReview, S::conceptDesign),
                                   registerRecord(
                                       "b",
                                       "Record concept review decisions and outstanding actions before coordination",
                                       K::conceptReview, S::conceptDesign),
                                   registerRecord("c", "Coordinate architectural design", K::team, S::conceptDesign)}
            << QStringList{"c", "b", "a"};
        // A template is recognised by title and kind together. Record a has a template's title but
        // the kind brief, so it sorts by title with b, after the real template c, although its
        // title comes before c's.
        QTest::newRow("same title, other kind: not the template")
            << QList<DesignRecord>{registerRecord("a", "Coordinate architectural design", K::brief, S::conceptDesign),
                                   registerRecord("b", "Zulu", K::brief, S::conceptDesign),
                                   registerRecord("c", "Coordinate structural and civil design", K::team,
                                                  S::conceptDesign)}
            << QStringList{"c", "a", "b"};
        // "beta" and "BETA" are equal once case is ignored, so the ids decide and a precedes b.
        QTest::newRow("title ignores case, then id")
            << QList<DesignRecord>{registerRecord("b", "beta", K::brief, S::conceptDesign),
                                   registerRecord("c", "Alpha", K::brief, S::conceptDesign),
                                   registerRecord("a", "BETA", K::brief, S::conceptDesign)}
            << QStringList{"c", "a", "b"};
    }
    void registerOrder() {
        QFETCH(QList<DesignRecord>, records);
        QFETCH(QStringList, expected);
        QCOMPARE(orderedIds(records), expected);
        // The second pass starts from the opposite order. A pair the comparison left undecided
        // would keep its input order and so come out differently in one of the two passes.
        std::reverse(records.begin(), records.end());
        QCOMPARE(orderedIds(records), expected);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestDesignTemplates)
#include "test_design_templates.moc"
