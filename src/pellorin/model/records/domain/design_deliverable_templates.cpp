/*
 * Builds ready-made design records from a fixed table of deliverables. A caller takes a key from
 * the key list and passes it back with a project id to get a filled record. The record's id is
 * computed from those same inputs, so nothing has to be stored to recognise a deliverable that was
 * added before.
 */
#include "model/records/domain/design_deliverable_templates.h"

#include "core/values/ids.h"

#include <array>
#include <stdexcept>

namespace pellorin {

namespace {

struct DeliverableEntry {
    // Part of the id's input as well as the lookup name, so renaming a key gives its deliverable a
    // new id in every project, and records already added under the old one no longer match.
    const char *key;
    DesignStage stage;
    const char *title;
};

// Row order is the order in which the keys are listed. The array size has to follow the row count:
// a row too many does not compile, while a row too few compiles and leaves an entry with a null
// key.
constexpr std::array<DeliverableEntry, 22> deliverables{{
    {"options", DesignStage::strategic, "Options appraisal and client requirements"},
    {"brief", DesignStage::briefing, "Project brief and accommodation schedule"},
    {"survey", DesignStage::briefing, "Existing site survey drawings and reports"},
    {"concept_plans", DesignStage::conceptDesign, "Concept plans, sections and elevations"},
    {"concept_structure", DesignStage::conceptDesign, "Structural concept and design strategy"},
    {"concept_services", DesignStage::conceptDesign, "Building services concept and strategy"},
    {"outline_spec", DesignStage::conceptDesign, "Outline specification and material proposals"},
    {"coordinated_plans", DesignStage::coordination, "Coordinated architectural plans, sections and elevations"},
    {"coordinated_structure", DesignStage::coordination, "Coordinated structural layouts"},
    {"coordinated_services", DesignStage::coordination, "Coordinated services layouts and plant requirements"},
    {"planning", DesignStage::coordination, "Planning submission drawings and supporting information"},
    {"technical_architecture", DesignStage::technical, "Detailed construction drawings and schedules"},
    {"technical_structure", DesignStage::technical, "Structural calculations and construction details"},
    {"technical_services", DesignStage::technical, "Building services calculations, details and schedules"},
    {"specification", DesignStage::technical, "Technical specifications"},
    {"fire", DesignStage::technical, "Coordinated fire strategy drawings and report"},
    {"specialist", DesignStage::technical, "Specialist subcontractor design and fabrication drawings"},
    {"site_queries", DesignStage::construction, "Site query responses and design clarifications"},
    {"commissioning", DesignStage::construction, "Commissioning and test records"},
    {"asbuilt", DesignStage::handover, "As-built drawings and record information"},
    {"manuals", DesignStage::handover, "Building manual, O&M information and warranties"},
    {"performance", DesignStage::use, "Post-occupancy performance review"},
}};

} // namespace

QString designTemplateId(const QString &projectId, const QString &family, const QString &key) {
    // For project "p1", family "design-deliverable" and key "brief" the hashed name is
    // "pellorin:p1:design-deliverable:brief". The family keeps equal keys of different record
    // families apart, and a change to any part or separator changes every id.
    return uuidV5Url(QStringLiteral("pellorin:") + projectId + QLatin1Char(':') + family + QLatin1Char(':') + key);
}

QStringList deliverableTemplateKeys() {
    QStringList keys;
    for (const DeliverableEntry &entry : deliverables) {
        keys << QLatin1String(entry.key);
    }
    return keys;
}

DesignRecord deliverableTemplate(const QString &projectId, const QString &key) {
    for (const DeliverableEntry &entry : deliverables) {
        // The match is exact and case-sensitive: "brief" is found, "Brief" runs through the table
        // and ends in the exception below.
        if (key != QLatin1String(entry.key)) {
            continue;
        }
        // Fields not set here keep the defaults of DesignRecord.
        DesignRecord record;
        record.id = designTemplateId(projectId, QStringLiteral("design-deliverable"), key);
        record.projectId = projectId;
        record.title = QString::fromUtf8(entry.title);
        record.kind = DesignRecordKind::deliverable;
        record.ribaStage = entry.stage;
        record.notes = QStringLiteral(
            "Agree the document scope, designer, required date and review requirements for this project.");
        return record;
    }
    throw std::invalid_argument("unknown design deliverable key: " + key.toStdString());
}

} // namespace pellorin
