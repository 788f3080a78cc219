/*
 * Decides which project records belong to which register section, and serves the fixed section
 * tables that are looked up by label. Each membership question goes the same way: ruleOf turns the
 * section's label into a rule, SectionTraits works out what kind of record it is, and sectionHolds
 * combines the two. The tables are function-local statics built on first use and handed out by
 * const reference, so a reference to an entry stays good after the call. Two different sections
 * carry the label "All", and which one a caller gets depends on the function it asks.
 */
#include "model/records/domain/record_sections.h"

#include "model/records/domain/record_kinds.h"

namespace pellorin::records {

namespace {

// Stands in for the category list of a section that has none, which is how the full register is
// stored. "Snag", "Site survey" and "Photo evidence" are not in it, so records of those categories
// are not held by the full register.
const QStringList &fullRegisterCategories() {
    static const QStringList categories{QStringLiteral("Site note"),       QStringLiteral("RFI"),
                                        QStringLiteral("Action"),          QStringLiteral("H&S"),
                                        QStringLiteral("Variation"),       QStringLiteral("Early warning"),
                                        QStringLiteral("Daily site diary")};
    return categories;
}

// Builds one table row from UTF-8 literals. An empty categories list is a choice with a meaning:
// under the plain category rule it selects the full register's list.
RecordSection section(const char *label, const char *title, const char *description, const char *icon, SeriesHue hue,
                      QStringList categories) {
    return RecordSection{QString::fromUtf8(label),
                         QString::fromUtf8(title),
                         QString::fromUtf8(description),
                         QString::fromUtf8(icon),
                         hue,
                         std::move(categories)};
}

// What membership asks of a record, worked out once per record.
struct SectionTraits {
    // Covers snag drawings and survey drawings alike; sectionHolds tests it before anything else.
    bool drawing = false;
    bool survey = false;
    bool snag = false;
    bool diary = false;
    bool photos = false;

    // The photos flag is independent of the others, so a snag with photos can count under Snag
    // List and Photo Evidence at once.
    explicit SectionTraits(const ProjectActionItem &record)
        : drawing(isSnagDrawingItem(record) || isSiteSurveyDrawingItem(record)), survey(isSiteSurveyItem(record)),
          snag(isSnagItem(record)), diary(isDailyDiaryItem(record)), photos(!record.photoUrls.isEmpty()) { }
};

// How a section picks its records: categories compares the record's category with a list, while
// the other four go by SectionTraits, photoEvidence with the category as a second way in.
enum class SectionRule { categories, photoEvidence, snags, surveys, diary };

// The choice rests on the label alone, compared exactly. Renaming one of these four sections in
// the table without changing the text here would silently turn it into a plain category match.
// Both "All" sections fall through to categories.
SectionRule ruleOf(const RecordSection &section) {
    if (section.label == QLatin1String("Photo Evidence")) {
        return SectionRule::photoEvidence;
    }
    if (section.label == QLatin1String("Snag List")) {
        return SectionRule::snags;
    }
    if (section.label == QLatin1String("Site Survey")) {
        return SectionRule::surveys;
    }
    if (section.label == QLatin1String("Daily Site Diary")) {
        return SectionRule::diary;
    }
    return SectionRule::categories;
}

// Membership is decided here for single records, lists and counts alike, so a list and its count
// agree when they use the same section. The rule and traits must have been worked out from this
// same section and record; nothing here checks that.
bool sectionHolds(const RecordSection &section, SectionRule rule, const SectionTraits &traits,
                  const ProjectActionItem &record) {
    // Comes before the switch so that a drawing is refused even when it has photos or a listed
    // category.
    if (traits.drawing) {
        return false;
    }
    switch (rule) {
    case SectionRule::photoEvidence:
        // Survey records stay out even with photos. Others get in with at least one photo or by
        // category, so an RFI with a photo is held here as well as under RFIs.
        return !traits.survey && (traits.photos || record.category == QLatin1String("Photo evidence"));
    case SectionRule::snags: return traits.snag;
    case SectionRule::surveys: return traits.survey;
    case SectionRule::diary: return traits.diary;
    case SectionRule::categories: break;
    }
    // An empty list means the full register, not an empty section. The comparison is
    // case-sensitive: "Site note" matches, "Site Note" does not.
    return (section.categories.isEmpty() ? fullRegisterCategories() : section.categories).contains(record.category);
}

} // namespace

// The full register has to stay first, because recordSectionForLabel falls back to front(). For
// the four labels that ruleOf singles out, the categories given here play no part in membership.
const QList<RecordSection> &recordSections() {
    static const QList<RecordSection> sections{
        section("All", "Full register",
                "Daily Site Diary entries, meeting notes, RFIs, actions and evidence in one searchable record set.",
                "dashboard_customize", SeriesHue::Lavender, {}),
        section("Daily Site Diary", "Daily progress record",
                "Prompted daily records of work, labour, deliveries, weather impact, issues, decisions and evidence.",
                "menu_book", SeriesHue::Sky, {QStringLiteral("Daily site diary")}),
        section("Meeting Notes", "Minutes and site notes",
                "Site meeting minutes, observations, agreements and general project notes.", "notes", SeriesHue::Green,
                {QStringLiteral("Site note")}),
        section("RFIs", "Formal queries",
                "Requests for information, design queries and items needing a formal response.", "help_outline",
                SeriesHue::Sky, {QStringLiteral("RFI")}),
        section("Actions", "Owners and due dates",
                "Meeting actions and tasks with owners, RAG status and close-out tracking.", "task_alt",
                SeriesHue::Violet, {QStringLiteral("Action")}),
        section("Variations", "Variation requests",
                "Variation requests captured in Site Notes and their current client review status.", "request_quote",
                SeriesHue::Teal, {QStringLiteral("Variation")}),
        section("Early Warnings", "Risk / early warning",
                "Risks and early warnings raised from site for formal review and follow-up.", "notification_important",
                SeriesHue::Amber, {QStringLiteral("Early warning")}),
        section("Snag List", "Rooms and close-out",
                "Snag, defect and completion items with photos, owners, due dates and client sign-off.",
                "assignment_late", SeriesHue::Rose, {QStringLiteral("Snag")}),
        section("Site Survey", "Pre-start survey",
                "Survey photographs, dimensions / quantities and plan locations captured before works start.",
                "straighten", SeriesHue::Teal, {QStringLiteral("Site survey")}),
        section("Photo Evidence", "Photos by date",
                "All project photo evidence grouped by date, including photos attached to other record categories.",
                "photo_camera", SeriesHue::Purple, {QStringLiteral("Photo evidence")}),
        section("H&S", "Safety / incident records",
                "Health and safety observations, accidents, injuries, inspection scores and close-out records.",
                "health_and_safety", SeriesHue::Pink, {QStringLiteral("H&S")}),
    };
    return sections;
}

// Narrower than the full register although it shares its label: a "Variation" or "Early warning"
// record is held there and not here.
const RecordSection &siteNotesRegister() {
    static const RecordSection notes =
        section("All", "Site notes register",
                "Daily Site Diary entries, meeting notes, actions, RFIs and H&S records in one searchable register.",
                "dashboard_customize", SeriesHue::Lavender,
                {QStringLiteral("Daily site diary"), QStringLiteral("Site note"), QStringLiteral("Action"),
                 QStringLiteral("RFI"), QStringLiteral("H&S")});
    return notes;
}

const RecordSection &recordSectionForLabel(const QString &label) {
    // Caught before the loop, which would otherwise stop at the full register, the first entry
    // with that label.
    if (label == QLatin1String("All")) {
        return siteNotesRegister();
    }
    for (const RecordSection &candidate : recordSections()) {
        if (candidate.label == label) {
            return candidate;
        }
    }
    // A label no section has ends here, so the caller still gets a usable reference. Case counts:
    // "rfis" gives the full register, "RFIs" its own section.
    return recordSections().front();
}

const QList<RecordSection> &siteNotesRecordSections() {
    static const QList<RecordSection> tabs = [] {
        QList<RecordSection> list{siteNotesRegister()};
        // These labels must equal those in recordSections to the letter. A misspelt one would not
        // fail but add the full register as a second "All" tab.
        for (const char *label : {"Daily Site Diary", "Meeting Notes", "RFIs", "Actions", "H&S"}) {
            list.append(recordSectionForLabel(QString::fromUtf8(label)));
        }
        return list;
    }();
    return tabs;
}

// filteredItems compares its filter argument with the same texts written out again, so a change
// here has to be made there too.
const QStringList &workflowFilters() {
    static const QStringList filters{QStringLiteral("Open"), QStringLiteral("Overdue"), QStringLiteral("Due 7 days"),
                                     QStringLiteral("Closed"), QStringLiteral("All")};
    return filters;
}

// Works out the rule and the traits anew on each call; for a whole list, forEachInSection takes
// the rule just once.
bool RecordSection::matches(const ProjectActionItem &record) const {
    return sectionHolds(*this, ruleOf(*this), SectionTraits(record), record);
}

bool RecordSection::usesWorkflowFilters() const {
    return label == QLatin1String("RFIs") || label == QLatin1String("Actions");
}

// visit receives a reference into records, so it must not change that list while the loop runs,
// nor keep the reference longer than the list lives.
void forEachInSection(const QList<ProjectActionItem> &records, const RecordSection &section,
                      const std::function<void(const ProjectActionItem &)> &visit) {
    const SectionRule rule = ruleOf(section);
    for (const ProjectActionItem &record : records) {
        if (sectionHolds(section, rule, SectionTraits(record), record)) {
            visit(record);
        }
    }
}

QList<ProjectActionItem> itemsForSection(const QList<ProjectActionItem> &records, const RecordSection &section) {
    QList<ProjectActionItem> kept;
    forEachInSection(records, section, [&kept](const ProjectActionItem &record) { kept.append(record); });
    return kept;
}

QList<ProjectActionItem> filteredItems(const QList<ProjectActionItem> &records, const QString &sectionLabel,
                                       const QString &workflowFilter, const QDate &today) {
    const RecordSection &section = recordSectionForLabel(sectionLabel);
    // Outside RFIs and Actions the filter text is ignored, so a "Closed" passed along with "Snag
    // List" still returns the open snags.
    const bool filtered = section.usesWorkflowFilters() && workflowFilter != QLatin1String("All");
    QList<ProjectActionItem> kept;
    const SectionRule rule = ruleOf(section);
    for (const ProjectActionItem &record : records) {
        if (!sectionHolds(section, rule, SectionTraits(record), record)) {
            continue;
        }
        if (filtered) {
            bool passes = false;
            if (workflowFilter == QLatin1String("Overdue")) {
                passes = record.isOverdue(today);
            } else if (workflowFilter == QLatin1String("Due 7 days")) {
                passes = record.isDueSoon(today);
            } else if (workflowFilter == QLatin1String("Closed")) {
                passes = record.isClosed();
            } else {
                // Reached for "Open" and also for a filter text that is not known, which therefore
                // shows the unclosed records instead of none.
                passes = !record.isClosed();
            }
            if (!passes) {
                continue;
            }
        }
        kept.append(record);
    }
    return kept;
}

// One record adds to each section that holds it, so the counts can sum to more than the number of
// records. With recordSections, an RFI with a photo adds one each to All, RFIs and Photo Evidence.
QList<int> sectionCounts(const QList<ProjectActionItem> &records, const QList<RecordSection> &sections) {
    QList<int> counts(sections.size(), 0);
    // Runs parallel to sections: rules[i] belongs to sections[i], and counts[i] to both.
    QList<SectionRule> rules;
    for (const RecordSection &section : sections) {
        rules.append(ruleOf(section));
    }
    for (const ProjectActionItem &record : records) {
        const SectionTraits traits(record);
        for (qsizetype i = 0; i < sections.size(); ++i) {
            if (sectionHolds(sections[i], rules[i], traits, record)) {
                ++counts[i];
            }
        }
    }
    return counts;
}

int recordSectionTabColumns(double availableWidth) {
    if (availableWidth >= 1480) {
        return 8;
    }
    if (availableWidth >= 1040) {
        return 4;
    }
    if (availableWidth >= 680) {
        return 2;
    }
    return 1;
}

} // namespace pellorin::records
