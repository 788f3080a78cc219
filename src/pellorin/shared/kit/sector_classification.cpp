/*
 * Sorts a project into a sector by looking for words in its descriptive texts. The given texts are
 * joined into one lower-case string, which is tried against a fixed table from top to bottom, each
 * rule's plain keywords first and then its optional pattern. The first hit supplies the label and
 * icon, so the table's order settles texts that fit several sectors. With no hit the result is the
 * general construction label.
 */
#include "shared/kit/sector_classification.h"

#include <QRegularExpression>
#include <QStringList>

namespace pellorin {

namespace {

struct Rule {
    QString label;
    SectorIcon icon;
    QStringList keywords;
    QString pattern;
};

// The table is built on the first call and shared afterwards. Keywords and patterns must be in
// lower case, since they are compared with lower-cased text.
const QList<Rule> &rules() {
    static const QList<Rule> table{
        {"Healthcare",
         SectorIcon::Hospital,
         {"healthcare", "health care", "clinic", "medical", "dental", "care home"},
         "\\bhospital\\b"},
        {"Hotel", SectorIcon::Bed, {"hotel", "bedroom", "accommodation", "hostel"}, {}},
        {"Restaurant and hospitality",
         SectorIcon::Cutlery,
         {"restaurant", "cafe", QStringLiteral("caf\u00e9"), "coffee", "bar ", " pub", "dining", "food", "kitchen",
          "hospitality"},
         {}},
        {"Retail", SectorIcon::ShopFront, {"retail", "shop", "store", "supermarket", "showroom"}, {}},
        {"Sports venue",
         SectorIcon::Stadium,
         {"sport", "stadium", "football", "rugby", "cricket", "arena"},
         "\\bfc\\b"},
        {"Leisure",
         SectorIcon::Attractions,
         {"leisure", "theme park", "cinema", "theatre", "theater", "gym", "spa", "entertainment"},
         {}},
        {"Education", SectorIcon::School, {"school", "college", "university", "education", "academy", "nursery"}, {}},
        {"Residential", SectorIcon::House, {"residential", "housing", "apartment", "flat ", "homes", "dwelling"}, {}},
        {"Industrial and logistics",
         SectorIcon::Warehouse,
         {"warehouse", "industrial", "logistics", "factory", "manufacturing", "distribution centre",
          "distribution center"},
         {}},
        {"Public and heritage",
         SectorIcon::PublicBuilding,
         {"heritage", "listed building", "museum", "civic", "government", "public sector"},
         {}},
        {"Office and workplace",
         SectorIcon::OfficeBlock,
         {"office", "workplace", "headquarters", "head office", "commercial"},
         {}},
    };
    return table;
}

} // namespace

ProjectSectorClassification projectSectorClassification(const std::optional<QString> &client,
                                                        const std::optional<QString> &name,
                                                        const std::optional<QString> &projectType,
                                                        const std::optional<QString> &sector) {
    QStringList parts;
    // Absent values are skipped; if all four are absent the text is empty, no rule matches and the
    // fallback is returned.
    for (const auto *part : {&sector, &projectType, &name, &client}) {
        if (part->has_value()) {
            parts.append(**part);
        }
    }
    const QString text = parts.join(QLatin1Char(' ')).toLower();
    // Table order decides, not position in the text: "restaurant in a hotel" gives Hotel, whose
    // rule comes first.
    for (const Rule &rule : rules()) {
        for (const QString &keyword : rule.keywords) {
            if (text.contains(keyword)) {
                return {rule.label, rule.icon};
            }
        }
        // A pattern can demand a whole word where a keyword also matches inside longer ones:
        // "hospitality suite" does not match the hospital pattern and goes on to the restaurant
        // rule.
        if (!rule.pattern.isEmpty()) {
            const QRegularExpression pattern(rule.pattern, QRegularExpression::UseUnicodePropertiesOption);
            if (pattern.match(text).hasMatch()) {
                return {rule.label, rule.icon};
            }
        }
    }
    return {QStringLiteral("Construction project"), SectorIcon::Construction};
}

// The comparison is case-sensitive, so only a lower-case ending counts.
QString sectorAccessibleLabel(const QString &label) {
    return label.endsWith(QLatin1String("project")) ? label : label + QStringLiteral(" project");
}

} // namespace pellorin
