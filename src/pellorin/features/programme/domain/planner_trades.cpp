/*
 * Holds the built-in trade key and keeps planner rows, the trade filter and saved trade templates
 * in step with a programme's trades. Imported rows are matched loosely and take the key's own
 * spelling, colour and pattern, while later restyling compares names exactly. Templates travel as
 * JSON: decodeTradeTemplate reads both a complete list and the older form that only adds to the
 * built-in key, and tradeTemplateText writes the complete form.
 */
#include "features/programme/domain/planner_trades.h"

#include "core/values/canonical_json.h"
#include "core/values/instant.h"
#include "features/programme/domain/planner_sections.h"

#include <QCborArray>
#include <QCborMap>
#include <QHash>

#include <algorithm>

namespace pellorin {

namespace {
// Case and outer spaces are ignored, so " No Works " matches too. Templates leave this name out
// both when read and when written.
bool isNoWorksTrade(const QString &name) { return name.trimmed().toLower() == QLatin1String("no works"); }
} // namespace

// Built once, on the first call, and shared by reference. Its order is also the order in which an
// older template's trades begin, because decodeTradeTemplate starts from a copy of it.
const QList<TradeStyle> &defaultTradeKey() {
    using P = BarPattern;
    static const QList<TradeStyle> key{
        {QStringLiteral("Preliminaries"), 0xFF6C63FF, P::horizontal},
        {QStringLiteral("Procurement"), 0xFF7C3AED, P::horizontal},
        {QStringLiteral("Demolition"), 0xFF64748B, P::hatched},
        {QStringLiteral("Groundworks"), 0xFF78350F, P::dotted},
        {QStringLiteral("Drainage"), 0xFF0284C7, P::water},
        {QStringLiteral("Concrete"), 0xFF78716C, P::checkered},
        {QStringLiteral("Structural Steel"), 0xFF334155, P::hatched},
        {QStringLiteral("Metalwork"), 0xFF475467, P::vertical},
        {QStringLiteral("Scaffolding"), 0xFF64748B, P::crossHatched},
        {QStringLiteral("Roofing"), 0xFF334155, P::tile},
        {QStringLiteral("Brickwork"), 0xFF92400E, P::brick},
        {QStringLiteral("Cladding"), 0xFF475467, P::vertical},
        {QStringLiteral("Windows & Doors"), 0xFF38BDF8, P::vertical},
        {QStringLiteral("Firestopping"), 0xFFDC2626, P::crossHatched},
        {QStringLiteral("Drylining"), 0xFFA855F7, P::vertical},
        {QStringLiteral("Plastering"), 0xFF8B5CF6, P::crossHatched},
        {QStringLiteral("External Render"), 0xFFA855F7, P::horizontal},
        {QStringLiteral("Ceilings"), 0xFFD946EF, P::checkered},
        {QStringLiteral("Joinery"), 0xFFB7791F, P::wood},
        {QStringLiteral("Manufactured Joinery"), 0xFFC0842D, P::wood},
        {QStringLiteral("Flooring"), 0xFF0EA5E9, P::horizontal},
        {QStringLiteral("Ceramic Tiling"), 0xFF2563EB, P::tile},
        {QStringLiteral("Electrical"), 0xFFFACC15, P::electric},
        {QStringLiteral("HVAC"), 0xFF94A3B8, P::ducting},
        {QStringLiteral("Plumbing"), 0xFF0EA5E9, P::water},
        {QStringLiteral("Decoration"), 0xFFEF4444, P::dotted},
        {QStringLiteral("Silicone"), 0xFFEC4899, P::dotted},
        {QStringLiteral("Landscaping"), 0xFF4D7C0F, P::dotted},
        {QStringLiteral("Cleaning"), 0xFF475467, P::checkered},
        {QStringLiteral("Testing & Commissioning"), 0xFF22C55E, P::electric},
        {QStringLiteral("Snagging"), 0xFFF97316, P::dotted},
        {QStringLiteral("Milestone"), 0xFF111827, P::solid},
        {QStringLiteral("Client"), 0xFF0EA5E9, P::hatched},
    };
    return key;
}

std::optional<TradeStyle> defaultTradeStyle(const QString &name, Qt::CaseSensitivity sensitivity) {
    for (const TradeStyle &style : defaultTradeKey()) {
        if (style.name.compare(name, sensitivity) == 0) {
            return style;
        }
    }
    return std::nullopt;
}

// Builds the filter's choices from the trades that rows really use, not from the programme's key,
// so a trade with no row is not offered.
QStringList tradeOptions(const QList<PlannerItem> &rows) {
    const PlannerSectionIndex sections(rows);
    QStringList spellings;
    QSet<QString> seen;
    for (const PlannerItem &row : rows) {
        if (sections.isSectionRow(row)) {
            continue;
        }
        const QString trade = row.trade.trimmed();
        const QString key = trade.toLower();
        // The first spelling met stands for the rest: rows with "Roofing" and then " roofing" give
        // the single choice "Roofing". A row whose trade reads "all trades" is passed over, since
        // that choice is added below.
        if (trade.isEmpty() || key == QLatin1String("all trades") || seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        spellings << trade;
    }
    std::stable_sort(spellings.begin(), spellings.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    // Added after the sort so that it stays first instead of falling among the names by letter.
    spellings.prepend(QStringLiteral("All trades"));
    return spellings;
}

// Returns a restyled copy, or the row unchanged when it is a section or its trade is not in the
// list. A row with an unknown trade therefore keeps the colour and pattern it had.
PlannerItem applyTradeStyle(const PlannerItem &row, const QList<TradeStyle> &trades) {
    if (row.type == ItemType::section) {
        return row;
    }
    for (const TradeStyle &style : trades) {
        // The comparison is exact, case and spaces included, and the first style with the name
        // wins.
        if (style.name == row.trade) {
            PlannerItem styled = row;
            styled.color = style.color;
            styled.pattern = style.pattern;
            return styled;
        }
    }
    return row;
}

void syncTasksToTradeStyles(PlannerProgramme &programme) {
    for (PlannerItem &row : programme.tasks) {
        row = applyTradeStyle(row, programme.trades);
    }
}

void clearUnknownImportedTrades(PlannerProgramme &programme) {
    // Keyed by trimmed lower-case name so that imported spellings can differ from the key's. If
    // two styles share such a name, the later one replaces the earlier.
    QHash<QString, TradeStyle> byName;
    for (const TradeStyle &style : programme.trades) {
        byName.insert(style.name.trimmed().toLower(), style);
    }
    const PlannerSectionIndex sections(programme.tasks);
    for (PlannerItem &row : programme.tasks) {
        if (sections.isSectionRow(row)) {
            continue;
        }
        const QString trade = row.trade.trimmed();
        const auto found = byName.constFind(trade.toLower());
        if (!trade.isEmpty() && found != byName.constEnd()) {
            // The row takes the key's spelling along with its style: " roofing" becomes "Roofing",
            // which the exact comparison in applyTradeStyle can then match.
            row.trade = found->name;
            row.color = found->color;
            row.pattern = found->pattern;
        } else {
            row.trade = QString();
            row.color = unknownTradeColor;
            row.pattern = BarPattern::solid;
        }
    }
    // Checked after the rows are rewritten, because clearing or respelling trades can remove the
    // selected choice from the options. The filter would otherwise point at a trade that no row
    // has.
    if (!tradeOptions(programme.tasks).contains(programme.selectedTrade)) {
        programme.selectedTrade = QStringLiteral("All trades");
    }
}

// Gives nothing when the text is blank, cannot be parsed, states a version that is not an integer,
// or has no list of trades. Single unusable entries are skipped and do not fail the whole
// template.
std::optional<QList<TradeStyle>> decodeTradeTemplate(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const auto parsed = parseKindedJson(text->toUtf8());
    if (!parsed) {
        return std::nullopt;
    }
    // A bare array, or a map with no version or a null one, counts as version 1.
    qint64 version = 1;
    QCborValue list = *parsed;
    if (parsed->isMap()) {
        const QCborValue stated = parsed->toMap().value(QLatin1String("version"));
        if (stated.isInteger()) {
            version = stated.toInteger();
        } else if (!stated.isNull() && !stated.isUndefined()) {
            return std::nullopt;
        }
        list = parsed->toMap().value(QLatin1String("trades"));
    }
    if (!list.isArray()) {
        return std::nullopt;
    }
    const bool current = version >= 2;
    // From version 2 the saved list is the whole key, so an empty list gives an empty key. Before
    // that it only adds to the built-in trades, so an empty list gives the built-in key.
    QList<TradeStyle> result = current ? QList<TradeStyle>() : defaultTradeKey();
    const auto holds = [&result](const QString &name) {
        return std::any_of(result.cbegin(), result.cend(), [&name](const TradeStyle &style) {
            return style.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    for (const QCborValue &entry : list.toArray()) {
        if (!entry.isMap()) {
            continue;
        }
        const QCborMap map = entry.toMap();
        QString name = detail::stateText(map.value(QLatin1String("name"))).value_or(QString()).trimmed();
        // These two earlier names are read as the built-in "Silicone", before the checks for
        // built-in and repeated trades, so they cannot come in as separate trades.
        if (name == QLatin1String("Silicone / Mastic") || name == QLatin1String("Mastic")) {
            name = QStringLiteral("Silicone");
        }
        if (name.isEmpty() || isNoWorksTrade(name)) {
            continue;
        }
        const QCborValue colorValue = map.value(QLatin1String("color"));
        std::optional<qint64> color;
        if (colorValue.isInteger()) {
            color = colorValue.toInteger();
        } else if (colorValue.isDouble()) {
            // A real is no colour, not even a whole one.
        } else if (const auto colorText = detail::stateText(colorValue)) {
            color = detail::integerLiteral(*colorText);
        }
        // An entry without a readable colour is dropped, not given a substitute.
        if (!color) {
            continue;
        }
        // In an older template a built-in trade keeps its built-in colour and pattern, whatever
        // the entry says.
        if (!current && defaultTradeStyle(name, Qt::CaseInsensitive)) {
            continue;
        }
        // Names are unique without regard to case, and the first entry wins.
        if (holds(name)) {
            continue;
        }
        // Only the low 32 bits of the colour are kept, so a value stored as -1 becomes 0xFFFFFFFF.
        result << TradeStyle{
            name, quint32(quint64(*color) & 0xFFFFFFFFu),
            patternFromName(detail::stateText(map.value(QLatin1String("pattern"))).value_or(QString()))};
    }
    return result;
}

QString tradeTemplateText(const QList<TradeStyle> &trades, const QDateTime &savedAt) {
    QCborMap document;
    // With version 2 stated, decodeTradeTemplate takes the list as complete. Without it, built-in
    // trades the user had removed would return on the next read.
    document.insert(QStringLiteral("version"), 2);
    document.insert(QStringLiteral("updatedAt"), formatUtcIso(savedAt));
    QCborArray list;
    for (const TradeStyle &style : trades) {
        if (!isNoWorksTrade(style.name)) {
            list.append(tradeStyleToJson(style));
        }
    }
    document.insert(QStringLiteral("trades"), list);
    return QString::fromUtf8(kindedJsonText(document));
}

} // namespace pellorin
