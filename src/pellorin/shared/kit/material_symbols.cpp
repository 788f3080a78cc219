/*
 * Turns a symbol name into something a widget can show: the name is looked up in a fixed table,
 * its code point becomes a one-character string, and that string is drawn in the icon font to give
 * a pixmap or an icon. The font's family name and a flag saying that loading was tried live in
 * function-local statics, which the loader writes and the font queries read. The first query loads
 * the font, so callers need no set-up step. When the font or the name is missing, an empty value
 * passes up the chain instead of an error. The plain dot icon at the end uses neither table nor
 * font.
 */
#include "shared/kit/material_symbols.h"

#include "pellorin_build_config.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <optional>

namespace pellorin {

namespace {

// The name is UTF-16 so that it can be compared with a QStringView without converting either side.
struct Symbol {
    const char16_t *name;
    char32_t codepoint;
};

// The symbols the screens use, with their code points in the icon font (from the font's own
// code point list). A new screen adds the names it needs here.
constexpr Symbol kSymbols[] = {
    {u"open_in_full", 0xf1ce},
    {u"meeting_room", 0xeb4f},
    {u"groups", 0xf233},
    {u"group_add", 0xe7f0},
    {u"rule_folder", 0xf1c9},
    {u"folder_copy", 0xebbd},
    {u"handshake", 0xebcb},
    {u"outbox", 0xef5f},
    {u"emoji_events", 0xea23},
    {u"add_comment", 0xe266},
    {u"replay", 0xe042},
    {u"local_shipping", 0xe558},
    {u"person_off", 0xe510},
    {u"location_off", 0xe0c7},
    {u"mark_email_read", 0xf18c},
    {u"assignment_turned_in", 0xe862},
    {u"share", 0xe80d},
    {u"place", 0xe55f},
    {u"add_location", 0xe567},
    {u"draw", 0xe746},
    {u"grid_on", 0xe3ec},
    {u"grid_off", 0xe3eb},
    {u"redo", 0xe15a},
    {u"clear", 0xe14c},
    {u"line_weight", 0xe91a},
    {u"location_on", 0xe0c8},
    {u"highlight", 0xe25f},
    {u"history", 0xe889},
    {u"horizontal_rule", 0xf108},
    {u"attach_file", 0xe226},
    {u"brush", 0xe3ae},
    {u"mail", 0xe158},
    {u"print", 0xe8ad},
    {u"search", 0xe8b6},
    {u"download", 0xe2c4},
    {u"notifications_none", 0xe7f5},
    {u"event", 0xe878},
    {u"event_note", 0xe616},
    {u"location_on", 0xe55f},
    {u"call", 0xe0b0},
    {u"home_work", 0xea09},
    {u"add_business", 0xe729},
    {u"circle", 0xe061},
    {u"logout", 0xe9ba},
    {u"calendar_month", 0xebcc},
    {u"book", 0xe865},
    {u"edit_note", 0xe745},
    {u"assignment", 0xe85d},
    {u"apartment", 0xea40},
    {u"cloud_off", 0xe2c1},
    {u"cloud_done", 0xe2bf},
    {u"cloud_upload", 0xe2c3},
    {u"sync", 0xe627},
    {u"folder_open", 0xe2c8},
    {u"account_circle", 0xe853},
    {u"error", 0xe000},
    {u"keyboard_arrow_up", 0xe316},
    {u"keyboard_arrow_down", 0xe313},
    {u"save", 0xe161},
    {u"architecture", 0xea3b},
    {u"calculate", 0xea5f},
    {u"request_quote", 0xf1b6},
    {u"lock", 0xe897},
    {u"lock_clock", 0xef57},
    {u"lock_reset", 0xeade},
    {u"visibility", 0xe8f4},
    {u"visibility_off", 0xe8f5},
    {u"close", 0xe5cd},
    {u"check", 0xe5ca},
    {u"delete", 0xe872},
    {u"delete_outline", 0xe92e},
    {u"alternate_email", 0xe0e6},
    {u"open_in_new", 0xe89e},
    {u"refresh", 0xe5d5},
    {u"arrow_back", 0xe5c4},
    {u"arrow_forward", 0xe5c8},
    {u"person", 0xe7fd},
    {u"admin_panel_settings", 0xef3d},
    {u"manage_accounts", 0xf02e},
    {u"supervisor_account", 0xe8d3},
    {u"group", 0xe7ef},
    {u"palette", 0xe40a},
    {u"edit", 0xe3c9},
    {u"functions", 0xe24a},
    {u"link", 0xe157},
    {u"link_off", 0xe16f},
    {u"priority_high", 0xe645},
    {u"error_outline", 0xe001},
    {u"warning", 0xe002},
    {u"help_outline", 0xe8fd},
    {u"dashboard", 0xe871},
    {u"trending_up", 0xe8e5},
    {u"trending_down", 0xe8e3},
    {u"swap_horiz", 0xe8d4},
    {u"auto_awesome", 0xe65f},
    {u"currency_pound", 0xeaf1},
    {u"add", 0xe145},
    {u"person_add", 0xe7fe},
    {u"badge", 0xea67},
    {u"work", 0xe8f9},
    {u"engineering", 0xea3d},
    {u"construction", 0xea3c},
    {u"storefront", 0xea12},
    {u"local_hospital", 0xe548},
    {u"hotel", 0xe53a},
    {u"beach_access", 0xeb3e},
    {u"restaurant", 0xe56c},
    {u"stadium", 0xeb90},
    {u"attractions", 0xea52},
    {u"school", 0xe80c},
    {u"house", 0xea44},
    {u"warehouse", 0xebb8},
    {u"account_balance", 0xe84f},
    {u"business", 0xe0af},
    {u"desktop_windows", 0xe30c},
    {u"devices", 0xe1b1},
    {u"send", 0xe163},
    {u"cancel", 0xe5c9},
    {u"check_circle", 0xe86c},
    {u"info", 0xe88e},
    {u"image", 0xe3f4},
    {u"upload", 0xf09b},
    {u"gavel", 0xe90e},
    {u"policy", 0xea17},
    {u"description", 0xe873},
    {u"settings", 0xe8b8},
    {u"expand_more", 0xe5cf},
    {u"more_vert", 0xe5d4},
    {u"chevron_right", 0xe5cc},
    {u"flag", 0xe153},
    {u"shield", 0xe9e0},
    {u"verified_user", 0xe8e8},
    {u"view_timeline", 0xeb85},
    {u"bar_chart", 0xe26b},
    {u"insights", 0xf092},
    {u"analytics", 0xef3e},
    {u"radar", 0xf04e},
    {u"receipt_long", 0xef6e},
    {u"phone", 0xe0cd},
    {u"email", 0xe0be},
    {u"timeline", 0xe922},
    {u"content_copy", 0xe14d},
    {u"tune", 0xe429},
    {u"upload_file", 0xe9fc},
    {u"change_circle", 0xe2e7},
    {u"picture_as_pdf", 0xe415},
    // the input kit: photos, gallery, voice, drawing pages, training help
    {u"mic", 0xe029},
    {u"photo_camera", 0xe412},
    {u"photo_library", 0xe413},
    {u"photo", 0xe410},
    {u"broken_image", 0xe3ad},
    {u"hourglass_empty", 0xe88b},
    {u"play_arrow", 0xe037},
    {u"play_circle", 0xe038},
    {u"chevron_left", 0xe5cb},
    {u"stop", 0xe047},
    // the project workspace, status sheet, project form and the records register
    {u"checklist", 0xe6b1},
    {u"checklist_rtl", 0xe6b3},
    {u"straighten", 0xe41c},
    {u"assignment_late", 0xe85f},
    {u"inventory_2", 0xe1a1},
    {u"record_voice_over", 0xe91f},
    {u"archive", 0xe149},
    {u"payments", 0xef63},
    {u"savings", 0xe2eb},
    {u"folder", 0xe2c7},
    {u"create_new_folder", 0xe2cc},
    {u"calendar_today", 0xe935},
    {u"arrow_drop_down", 0xe5c5},
    {u"dashboard_customize", 0xe99b},
    {u"menu_book", 0xea19},
    {u"notes", 0xe26c},
    {u"help", 0xe887},
    {u"task_alt", 0xe2e6},
    {u"notification_important", 0xe004},
    {u"health_and_safety", 0xe1d5},
    {u"water_drop", 0xe798},
    {u"ac_unit", 0xeb3b},
    {u"date_range", 0xe916},
    {u"thunderstorm", 0xebdb},
    {u"cloud", 0xe2bd},
    {u"wb_cloudy", 0xe42d},
    {u"filter_drama", 0xe3dd},
    {u"wb_sunny", 0xe430},
    {u"map", 0xe55b},
    {u"forum", 0xe0bf},
    {u"add_a_photo", 0xe439},
    {u"expand_less", 0xe5ce},
    {u"ballot", 0xe172},
    // the programme planner
    {u"account_tree", 0xe97a},
    {u"call_split", 0xe0b6},
    {u"compare_arrows", 0xe915},
    {u"compress", 0xe94d},
    {u"drag_indicator", 0xe945},
    {u"edit_calendar", 0xe742},
    {u"event_available", 0xe614},
    {u"event_repeat", 0xeb7b},
    {u"arrow_upward", 0xe5d8},
    {u"event_busy", 0xe615},
    {u"radio_button_checked", 0xe837},
    {u"radio_button_unchecked", 0xe836},
    {u"remove", 0xe15b},
    {u"restart_alt", 0xf053},
    {u"sort", 0xe164},
    {u"today", 0xe8df},
    {u"undo", 0xe166},
    {u"vertical_split", 0xe949},
    {u"view_column", 0xe8ec},
    // the statement workbook import
    {u"thumb_up", 0xe8dc},
    {u"table_chart", 0xe265},
    {u"schedule", 0xe8b5},
    // the team sheet: a night shift and the people still to place
    {u"bedtime", 0xef44},
    {u"person_search", 0xf106},
    // the empty lead register: nothing recorded, or nothing matching the search
    {u"note", 0xe06f},
    {u"search_off", 0xea76},
};

// An empty family stands for two states, nothing loaded yet and a load that failed;
// loadAttempted() tells them apart.
struct LoadedFont {
    std::optional<QString> family; // none when the font could not be loaded
};

// Created on the first call rather than at program start, so it exists for whoever asks first. It
// is returned by reference because the loader writes through it.
LoadedFont &loadedFont() {
    static LoadedFont font;
    return font;
}

// Kept apart from the family so that a failed load also counts as tried. If the empty family alone
// were the test, each lookup without the font would try the file and print the warning again.
bool &loadAttempted() {
    static bool attempted = false;
    return attempted;
}

// The queries below read the font state through here, which is what makes loading lazy. The
// loader's answer can be ignored, because a failure shows as an empty family. If
// loadMaterialSymbolFont() was called directly beforehand, the flag is already set and the
// built-in path is not tried.
const LoadedFont &font() {
    if (!loadAttempted()) {
        detail::loadMaterialSymbolFont(detail::materialSymbolFontPath());
    }
    return loadedFont();
}

} // namespace

namespace detail {

// QStringLiteral needs a literal, so the build setting must expand to a quoted string.
QString materialSymbolFontPath() { return QStringLiteral(PELLORIN_BUILD_MATERIAL_ICON_FONT); }

bool loadMaterialSymbolFont(const QString &path) {
    // Set before the outcome is known, so a failure is remembered just as a success is.
    loadAttempted() = true;
    // Dropping the old family first means that a failed reload leaves no font at all, not the one
    // loaded earlier.
    loadedFont().family.reset();
    const int id = QFontDatabase::addApplicationFont(path);
    // Qt answers -1 for a file it cannot load, and such an id must not be used to ask for
    // families. Both a rejected file and one without a family name therefore end in the same empty
    // list.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qWarning("Pellorin: the Material Design icon font could not be loaded from %s (Debian package "
                 "fonts-material-design-icons-iconfont); screens show their texts without icons.",
                 qPrintable(path));
        return false;
    }
    loadedFont().family = families.first();
    return true;
}

} // namespace detail

// Not a plain getter: the first call may load the font and print the warning.
bool materialSymbolsAvailable() { return font().family.has_value(); }

QFont materialSymbolFont(int pixelSize) {
    // The application font keeps the result usable when the icon font is missing; materialSymbol()
    // gives no glyphs in that case, so nothing is drawn with it as a symbol.
    QFont result = font().family ? QFont(*font().family) : QGuiApplication::font();
    // QFont accepts only pixel sizes above zero, so 0 or a negative size becomes 1.
    result.setPixelSize(qMax(1, pixelSize));
    result.setStyleStrategy(QFont::NoFontMerging); // never a stand-in glyph from another font
    return result;
}

QString materialSymbol(QStringView name) {
    // Checked before the table so that a missing font stays quiet here: the loader has already
    // warned once, whereas an unknown name warns on each lookup.
    if (!materialSymbolsAvailable()) {
        return {};
    }
    // A linear search from the top that compares whole names, case included; the first matching
    // row decides, so the order of rows matters for a name listed more than once.
    const auto *found = std::find_if(std::begin(kSymbols), std::end(kSymbols),
                                     [name](const Symbol &symbol) { return name == QStringView(symbol.name); });
    if (found == std::end(kSymbols)) {
        qWarning("Pellorin: no material symbol named %s", qPrintable(name.toString()));
        return {};
    }
    const char32_t codepoint = found->codepoint;
    // The length of 1 is needed because this is a single value without a terminating zero. The
    // table's code points all fit in 16 bits, so the string holds exactly one QChar: "mail" gives
    // the character 0xe158.
    return QString::fromUcs4(&codepoint, 1);
}

QPixmap materialPixmap(QStringView name, const QColor &colour, int pixelSize, qreal devicePixelRatio) {
    const QString glyph = materialSymbol(name);
    // Covers a missing font, an unknown name and a size that has no area; callers test the result
    // with isNull().
    if (glyph.isEmpty() || pixelSize <= 0) {
        return {};
    }
    // The pixmap is made in device pixels while the drawing below stays in logical ones: a size of
    // 20 at a ratio of 1.5 gives a side of 30.
    const int side = qRound(pixelSize * devicePixelRatio);
    QPixmap pixmap(side, side);
    // Must be set before the painter is opened. It makes the painter scale its coordinates, so the
    // font size and the rectangle can both use pixelSize unscaled.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined contents; without the fill, stray pixels could show around the
    // glyph.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(materialSymbolFont(pixelSize));
    painter.setPen(colour);
    painter.drawText(QRectF(0, 0, pixelSize, pixelSize), Qt::AlignCenter, glyph);
    return pixmap;
}

QIcon materialIcon(QStringView name, const QColor &colour, int pixelSize) {
    const QPixmap one = materialPixmap(name, colour, pixelSize, 1.0);
    // The second pixmap would be null for the same reason, so the answer is a null icon, which
    // callers can detect.
    if (one.isNull()) {
        return {};
    }
    QIcon icon(one);
    // Adds a version at double density so that the icon stays sharp on such screens: for a size of
    // 20, the icon holds pixmaps with sides of 20 and 40 device pixels.
    icon.addPixmap(materialPixmap(name, colour, pixelSize, 2.0));
    return icon;
}

// Names come in table order, neither sorted nor stripped of repeats, and the font is not needed
// for them.
QStringList materialSymbolNames() {
    QStringList names;
    for (const Symbol &symbol : kSymbols) {
        names << QString::fromUtf16(symbol.name);
    }
    return names;
}

QIcon dotIcon(const QColor &colour, int pixelSize, qreal diameter) {
    QPixmap pixmap(pixelSize, pixelSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Equal space on both sides centres the dot: 16 pixels with a diameter of 10 leave 3 on each
    // side. A diameter above pixelSize makes the inset negative, and the pixmap's edge then clips
    // the dot.
    const qreal inset = (pixelSize - diameter) / 2;
    painter.drawEllipse(QRectF(inset, inset, diameter, diameter));
    return QIcon(pixmap);
}

} // namespace pellorin
