/*
 * Holds the default trade key, applies trade styles to planner rows, and reads and writes the
 * trade template as JSON. Rows carry their trade as text and a copy of its colour and pattern, so
 * a change to a programme's trades reaches the bars only when the rows are synced again. How names
 * are compared differs by task: styling wants the exact name, while clearing imported trades and
 * reading a template ignore case and outer spaces.
 */
#include "features/planner/domain/planner_trades.h"

#include "core/theme/series_palette.h"
#include "core/values/canonical_json.h"
#include "core/values/instant.h"
#include "core/values/row_reader.h"
#include "model/programme/domain/planner_sections.h"

#include <QCborArray>
#include <QCborMap>
#include <QHash>

#include <algorithm>

namespace pellorin::planner {

namespace {
// Both the reader and the writer of the template use this test, so the entry neither enters from a
// template nor is written to one.
bool isNoWorksTrade(const QString &name) { return name.trimmed().toLower() == QLatin1String("no works"); }
} // namespace

// Built once and shared by reference. The first entry doubles as the style for starter rows whose
// trade is not listed, so putting another trade first changes those rows too.
const QList<TradeStyle> &defaultTradeKey() {
    using P = BarPattern;
    static const QList<TradeStyle> key{
        {QStringLiteral("Preliminaries"), seriesRgb(SeriesHue::Violet), P::horizontal},
        {QStringLiteral("Procurement"), seriesRgb(SeriesHue::Grape), P::horizontal},
        {QStringLiteral("Demolition"), seriesRgb(SeriesHue::Slate), P::hatched},
        {QStringLiteral("Groundworks"), seriesRgb(SeriesHue::Umber), P::dotted},
        {QStringLiteral("Drainage"), seriesRgb(SeriesHue::Azure), P::water},
        {QStringLiteral("Concrete"), seriesRgb(SeriesHue::Stone), P::checkered},
        {QStringLiteral("Structural Steel"), seriesRgb(SeriesHue::Charcoal), P::hatched},
        {QStringLiteral("Metalwork"), seriesRgb(SeriesHue::Graphite), P::vertical},
        {QStringLiteral("Scaffolding"), seriesRgb(SeriesHue::Slate), P::crossHatched},
        {QStringLiteral("Roofing"), seriesRgb(SeriesHue::Charcoal), P::tile},
        {QStringLiteral("Brickwork"), seriesRgb(SeriesHue::Rust), P::brick},
        {QStringLiteral("Cladding"), seriesRgb(SeriesHue::Graphite), P::vertical},
        {QStringLiteral("Windows & Doors"), seriesRgb(SeriesHue::Sky), P::vertical},
        {QStringLiteral("Firestopping"), seriesRgb(SeriesHue::Crimson), P::crossHatched},
        {QStringLiteral("Drylining"), seriesRgb(SeriesHue::Orchid), P::vertical},
        {QStringLiteral("Plastering"), seriesRgb(SeriesHue::Purple), P::crossHatched},
        {QStringLiteral("External Render"), seriesRgb(SeriesHue::Orchid), P::horizontal},
        {QStringLiteral("Ceilings"), seriesRgb(SeriesHue::Magenta), P::checkered},
        {QStringLiteral("Joinery"), seriesRgb(SeriesHue::Oak), P::wood},
        {QStringLiteral("Manufactured Joinery"), seriesRgb(SeriesHue::Pine), P::wood},
        {QStringLiteral("Flooring"), seriesRgb(SeriesHue::Ocean), P::horizontal},
        {QStringLiteral("Ceramic Tiling"), seriesRgb(SeriesHue::Blue), P::tile},
        {QStringLiteral("Electrical"), seriesRgb(SeriesHue::Yellow), P::electric},
        {QStringLiteral("HVAC"), seriesRgb(SeriesHue::Steel), P::ducting},
        {QStringLiteral("Plumbing"), seriesRgb(SeriesHue::Ocean), P::water},
        {QStringLiteral("Decoration"), seriesRgb(SeriesHue::Red), P::dotted},
        {QStringLiteral("Silicone"), seriesRgb(SeriesHue::Pink), P::dotted},
        {QStringLiteral("Landscaping"), seriesRgb(SeriesHue::Olive), P::dotted},
        {QStringLiteral("Cleaning"), seriesRgb(SeriesHue::Graphite), P::checkered},
        {QStringLiteral("Testing & Commissioning"), seriesRgb(SeriesHue::Green), P::electric},
        {QStringLiteral("Snagging"), seriesRgb(SeriesHue::Orange), P::dotted},
        {QStringLiteral("Milestone"), seriesRgb(SeriesHue::Ink), P::solid},
        {QStringLiteral("Client"), seriesRgb(SeriesHue::Ocean), P::hatched},
    };
    return key;
}

// Compares the name as given, without trimming, and returns a copy of the style. The caller
// chooses the fallback for a name that is not found.
std::optional<TradeStyle> defaultTradeStyle(const QString &name, Qt::CaseSensitivity sensitivity) {
    for (const TradeStyle &style : defaultTradeKey()) {
        if (style.name.compare(name, sensitivity) == 0) {
            return style;
        }
    }
    return std::nullopt;
}

// Lists the trades in use for the filter. The first spelling met stands for the others:
// "Electrical" followed by "electrical" gives one option, "Electrical".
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
        // A row whose trade reads "all trades" is passed over, because that text is the filter's
        // own entry, added below.
        if (trade.isEmpty() || key == QLatin1String("all trades") || seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        spellings << trade;
    }
    std::stable_sort(spellings.begin(), spellings.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    // Added after the sort so that it stays first, and present even when no row has a trade.
    spellings.prepend(QStringLiteral("All trades"));
    return spellings;
}

// Sections keep their pastel colour, and a row whose trade is not in the list keeps the style it
// has. The first style with the exact name wins.
PlannerItem applyTradeStyle(const PlannerItem &row, const QList<TradeStyle> &trades) {
    if (row.type == ItemType::section) {
        return row;
    }
    for (const TradeStyle &style : trades) {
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

// Fits imported rows to the programme's own trades: a known trade takes the key's spelling and
// style, and any other is emptied and shown in the neutral style.
void clearUnknownImportedTrades(PlannerProgramme &programme) {
    QHash<QString, TradeStyle> byName;
    for (const TradeStyle &style : programme.trades) {
        // When two trades differ only by case or outer spaces, the later one replaces the earlier.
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
            // The spelling is replaced too, so "electrical" becomes "Electrical" and the exact
            // match in applyTradeStyle finds it from then on.
            row.trade = found->name;
            row.color = found->color;
            row.pattern = found->pattern;
        } else {
            row.trade = QString();
            row.color = unknownTradeColor;
            row.pattern = BarPattern::solid;
        }
    }
    // Runs after the rows have changed, since the selected trade may have just been emptied or
    // respelt. A filter left on it would match no row.
    if (!tradeOptions(programme.tasks).contains(programme.selectedTrade)) {
        programme.selectedTrade = QStringLiteral("All trades");
    }
}

// Returns none when the text as a whole is unusable, whereas a single bad entry is skipped and the
// rest are kept.
std::optional<QList<TradeStyle>> decodeTradeTemplate(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const auto parsed = parseKindedJson(text->toUtf8());
    if (!parsed) {
        return std::nullopt;
    }
    // A bare list, or a map with a missing or null version, counts as version 1. A version of
    // another kind, such as text, refuses the whole template.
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
    // From version 2 the list is complete, so it starts empty and a default trade left out stays
    // out. A version 1 list only adds to the defaults.
    const bool current = version >= 2;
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
        QString name = rows::textForm(map.value(QLatin1String("name"))).value_or(QString()).trimmed();
        // Older names are mapped before the duplicate test below, so "Mastic" and "Silicone" in
        // one template end as a single trade.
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
        } else if (const auto colorText = rows::textForm(colorValue)) {
            color = pellorin::detail::integerLiteral(*colorText);
        }
        if (!color) {
            continue;
        }
        // A version 1 entry cannot restyle a default trade: its colour is ignored and the default
        // one stays.
        if (!current && defaultTradeStyle(name, Qt::CaseInsensitive)) {
            continue;
        }
        // Of entries with the same name, the first is kept, whatever their case.
        if (holds(name)) {
            continue;
        }
        // Only the low 32 bits are kept as ARGB: 4294901760 becomes 0xFFFF0000, and -1 becomes
        // 0xFFFFFFFF.
        result << TradeStyle{name, quint32(quint64(*color) & 0xFFFFFFFFu),
                             patternFromName(rows::textForm(map.value(QLatin1String("pattern"))).value_or(QString()))};
    }
    return result;
}

QString tradeTemplateText(const QList<TradeStyle> &trades, const QDateTime &savedAt) {
    QCborMap document;
    // Marks the list as complete for decodeTradeTemplate. With a lower number, default trades the
    // user removed would return on the next read.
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

} // namespace pellorin::planner
