/*
 * Builds the starter records of a project's design register from two tables and the deliverable
 * templates, and defines the order in which register records sort. The two halves are linked: a
 * template's position in the built list becomes its suggested sequence, looked up by kind and
 * title when a sort key is made. That lookup is filled on first use from a list built with an
 * empty project id, then shared by later calls. To sort many records, make one key per record and
 * compare the keys; compareDesignManagementRecords works out both keys again on each call.
 */
#include "model/records/domain/design_management_templates.h"

#include "model/records/domain/design_deliverable_templates.h"

#include <QHash>

#include <array>
#include <optional>

namespace pellorin {

namespace {

// The key goes into the record id and the title into the sequence key. Rewording a title therefore
// keeps the id, but a stored record with the old wording no longer finds its place in the
// suggested sequence.
struct ResponsibilityEntry {
    const char *key;
    const char *title;
    DesignStage stage;
};

// Row order counts within a stage, because the grouping keeps it: briefing yields brief, surveys,
// appointments, programme, approvals, safety, although the last two stand after the concept rows.
// The size is written out and must change with the rows; a surplus row fails to compile, while a
// missing one leaves a zeroed entry with a null key.
constexpr std::array<ResponsibilityEntry, 16> responsibilities{{
    {"brief", "Confirm the client brief, scope and design assumptions", DesignStage::briefing},
    {"surveys", "Coordinate site surveys and existing information", DesignStage::briefing},
    {"appointments", "Confirm designer appointments, scopes and interfaces", DesignStage::briefing},
    {"programme", "Maintain the design programme and information release dates", DesignStage::briefing},
    {"architecture", "Coordinate architectural design", DesignStage::conceptDesign},
    {"structure", "Coordinate structural and civil design", DesignStage::conceptDesign},
    {"services", "Coordinate building services design", DesignStage::conceptDesign},
    {"fire", "Coordinate fire strategy input and design interfaces", DesignStage::conceptDesign},
    {"approvals", "Track planning, building control and other required approvals", DesignStage::briefing},
    {"safety", "Confirm design safety responsibilities and risk reviews", DesignStage::briefing},
    {"coordination", "Chair design meetings and close coordination actions", DesignStage::coordination},
    {"client", "Obtain and record client design reviews and decisions", DesignStage::conceptDesign},
    {"cost", "Review design changes against budget and programme", DesignStage::coordination},
    {"specialists", "Coordinate specialist subcontractor design and interfaces", DesignStage::technical},
    {"release", "Check package readiness and control drawing revisions", DesignStage::technical},
    {"handover", "Coordinate as-built information and handover requirements", DesignStage::handover},
}};

// Unlike a responsibility, a check names its own kind and may have no stage.
struct CheckEntry {
    const char *key;
    std::optional<DesignStage> stage;
    DesignRecordKind kind;
    const char *title;
};

using S = DesignStage;
using K = DesignRecordKind;

// Kind and stage are independent: the coordination checks, for example, are spread over the
// coordinated, meeting and change sections. As above, row order decides the order within a stage,
// and the size must match the rows.
const std::array<CheckEntry, 34> checks{{
    {"objectives", S::strategic, K::brief, "Agree project objectives, success criteria and client decision makers"},
    {"feasibility", S::strategic, K::brief, "Review site feasibility, constraints, initial risks and available budget"},
    {"route", S::strategic, K::brief, "Confirm procurement approach and the scope of contractor design"},
    {"requirements", S::briefing, K::brief, "Agree employer requirements, exclusions and outstanding brief decisions"},
    {"isv", S::briefing, K::brief, "Review initial site visit findings and assign survey follow-up actions"},
    {"information", S::briefing, K::team, "Agree information standards, document control and review responsibilities"},
    {"consultation", S::briefing, K::brief, "Identify stakeholder consultations and applicable consent requirements"},
    {"strategies", S::briefing, K::brief,
     "Agree sustainability, accessibility, operational and maintenance objectives"},
    {"brief_approval", S::briefing, K::brief, "Record client acceptance of the brief and design programme"},
    {"concept_review", S::conceptDesign, K::conceptReview,
     "Review concept options with the client and record the preferred solution"},
    {"concept_cost", S::conceptDesign, K::conceptReview,
     "Check concept proposals against the cost plan and record departures from the brief"},
    {"early_strategies", S::conceptDesign, K::conceptReview,
     "Review fire, access, sustainability and planning principles with the design team"},
    {"concept_gate", S::conceptDesign, K::conceptReview,
     "Record concept review decisions and outstanding actions before coordination"},
    {"interfaces", S::coordination, K::coordinated,
     "Resolve architectural, structural and services interfaces and clashes"},
    {"coord_meeting", S::coordination, K::meeting,
     "Record coordination meeting decisions, owners and action deadlines"},
    {"change_control", S::coordination, K::change, "Log design changes, approvals and cost or programme consequences"},
    {"coord_gate", S::coordination, K::coordinated,
     "Review coordinated design, updated cost plan and unresolved risks"},
    {"consents", S::coordination, K::coordinated,
     "Confirm planning submission scope and track design-related consent conditions"},
    {"technical_review", S::technical, K::readiness,
     "Review technical packages for completeness, coordination and applicable compliance requirements"},
    {"specialist_review", S::technical, K::readiness, "Check specialist design submissions and close review comments"},
    {"samples", S::technical, K::deliverable, "Record material samples, mock-ups and client approval decisions"},
    {"design_risk", S::technical, K::readiness,
     "Record residual design risks and communicate them to the delivery team"},
    {"release_gate", S::technical, K::readiness,
     "Confirm package approval and information release before procurement or construction"},
    {"delivery_transfer", S::technical, K::awardHandover,
     "Transfer agreed design scope, information and outstanding decisions to delivery"},
    {"site_reviews", S::construction, K::meeting, "Record site design reviews and actions arising from inspections"},
    {"site_changes", S::construction, K::change,
     "Record site change requests and their design, cost and programme implications"},
    {"commission_review", S::construction, K::readiness,
     "Review commissioning evidence and resolve design-related performance issues"},
    {"handover_review", S::handover, K::handover,
     "Check record drawings, safety information and operating instructions are complete"},
    {"training", S::handover, K::handover,
     "Record client training, operational demonstrations and information acceptance"},
    {"aftercare", S::handover, K::handover, "Agree aftercare contacts and track remaining design-related defects"},
    {"seasonal", S::use, K::handover, "Review seasonal performance and any further commissioning actions"},
    {"lessons", S::use, K::handover, "Record lessons learned and update operational information where required"},
    // The tender checks belong to no stage.
    {"tender-review", std::nullopt, K::tenderReview,
     "Review tender design scope, assumptions, exclusions and submission approval"},
    {"clarifications", std::nullopt, K::clarification,
     "Record tender clarifications, revised proposals and agreed design commitments"},
}};

// Sets only what the tables supply. Everything else keeps the DesignRecord defaults, so a starter
// is open, has no due date and has version 0.
DesignRecord starter(const QString &projectId, const QString &family, const char *key, DesignRecordKind kind,
                     std::optional<DesignStage> stage, const char *title) {
    DesignRecord record;
    record.id = designTemplateId(projectId, family, QLatin1String(key));
    record.projectId = projectId;
    record.title = QString::fromUtf8(title);
    record.kind = kind;
    record.ribaStage = stage;
    return record;
}

// The kind keeps equal titles in different sections apart. The title is used as it stands, so a
// change of case or an extra space gives a different key.
QString sequenceKey(const DesignRecord &record) {
    return designkind::name(record.kind) + QLatin1Char(':') + record.title;
}

// Each template's place in the register, by kind and title; built once.
const QHash<QString, int> &suggestedSequence() {
    // The static is initialised once, even when several threads arrive together.
    // designManagementTemplates must not lead back here, for instance by sorting with the order
    // key, because re-entering the initialisation of a static is undefined behaviour.
    static const QHash<QString, int> sequence = [] {
        QHash<QString, int> positions;
        // An empty project id will do, since a position depends on kind and title and the ids of
        // these records are not used.
        const QList<DesignRecord> templates = designManagementTemplates(QString());
        for (int i = 0; i < templates.size(); ++i) {
            // insert replaces an existing value, so of two templates with the same kind and title
            // the later position would count.
            positions.insert(sequenceKey(templates.at(i)), i);
        }
        return positions;
    }();
    return sequence;
}

// Stage numbers run from 0 to 7, so 99 puts records without a stage after them all.
int stageRank(const DesignRecord &record) { return record.ribaStage ? designstage::number(*record.ribaStage) : 99; }

template<typename T>
int threeWay(const T &a, const T &b) {
    // Needs nothing but operator<, so one helper serves int, bool, QDate and QString. For bool,
    // false comes before true.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QList<DesignRecord> designManagementTemplates(const QString &projectId) {
    QList<DesignRecord> built;
    for (const ResponsibilityEntry &entry : responsibilities) {
        DesignRecord record = starter(projectId, QStringLiteral("design-responsibility"), entry.key,
                                      DesignRecordKind::team, entry.stage, entry.title);
        // Set on responsibilities only; the checks below start with empty notes.
        record.notes = QStringLiteral("Agree the scope, responsible person and due date for this project. Record "
                                      "supporting information or an external spreadsheet reference where used.");
        built << record;
    }
    for (const QString &key : deliverableTemplateKeys()) {
        built << deliverableTemplate(projectId, key);
    }
    for (const CheckEntry &entry : checks) {
        built << starter(projectId, QStringLiteral("design-management"), entry.key, entry.kind, entry.stage,
                         entry.title);
    }

    QList<DesignRecord> ordered;
    QList<std::optional<DesignStage>> groups;
    for (const DesignStage stage : designstage::all()) {
        groups << stage;
    }
    // The empty group comes last and collects the records without a stage, such as the two tender
    // checks.
    groups << std::nullopt;
    for (const std::optional<DesignStage> &group : groups) {
        for (const DesignRecord &record : built) {
            // Two empty optionals compare equal, which is how unstaged records match the last
            // group. Each pass scans the list in built order, so within a group responsibilities
            // come first, then deliverables, then checks.
            if (record.ribaStage == group) {
                ordered << record;
            }
        }
    }
    return ordered;
}

DesignRegisterOrderKey designRegisterOrderKey(const DesignRecord &record) {
    DesignRegisterOrderKey key;
    key.stage = stageRank(record);
    key.undated = !record.dueDate.has_value();
    key.due = record.dueDate.value_or(QDate());
    // 9999 lies beyond the template positions, so records the user added or retitled follow the
    // templates when stage and date are equal.
    key.sequence = suggestedSequence().value(sequenceKey(record), 9999);
    key.lowerTitle = record.title.toLower();
    key.id = record.id;
    return key;
}

// Each step decides only when all earlier ones tie. An undated concept record (stage 2) therefore
// comes before a technical one (stage 4), whatever the latter's due date.
int compareDesignRegisterOrderKeys(const DesignRegisterOrderKey &a, const DesignRegisterOrderKey &b) {
    if (const int byStage = threeWay(a.stage, b.stage)) {
        return byStage;
    }
    // undated is false for a record with a due date, and false sorts first, so dated records lead
    // their stage.
    if (const int byDated = threeWay(a.undated, b.undated)) {
        return byDated;
    }
    // The flags are equal here, so testing one record is enough; for two undated records due is
    // just a null placeholder.
    if (!a.undated) {
        if (const int byDate = threeWay(a.due, b.due)) {
            return byDate;
        }
    }
    if (const int bySequence = threeWay(a.sequence, b.sequence)) {
        return bySequence;
    }
    if (const int byTitle = threeWay(a.lowerTitle, b.lowerTitle)) {
        return byTitle;
    }
    // The id settles what is left, so records with different ids never compare equal and the order
    // does not depend on the input order.
    return threeWay(a.id, b.id);
}

int compareDesignManagementRecords(const DesignRecord &a, const DesignRecord &b) {
    return compareDesignRegisterOrderKeys(designRegisterOrderKey(a), designRegisterOrderKey(b));
}

} // namespace pellorin
