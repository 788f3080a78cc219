/*
 * Converts print options to and from JSON, and maps page sizes and orientations between enum,
 * stored text and PDF page format. The toJson method writes optional values through the put
 * helpers, which leave a key out when there is no value, and fromJson reads through the
 * printOption helpers, which turn a missing or wrongly typed value into none or a fallback. The
 * key strings are spelled out in both methods, so a key renamed in one must be renamed in the
 * other. Calendar values enter either from that JSON or through withCalendar, which works on a
 * copy.
 */
#include "model/programme/domain/programme_report_options.h"

#include "core/values/calendar.h"

#include <QJsonArray>

#include <algorithm>

namespace pellorin {

namespace {

constexpr qreal a1Width = 1683.78;
constexpr qreal a1Height = 2383.94;

// No value leaves the key out instead of writing null, while a present but empty text is still
// written, so reading back keeps the two apart.
void putPrintOptionText(QJsonObject &json, const char *key, const std::optional<QString> &value) {
    if (value) {
        json.insert(QLatin1String(key), *value);
    }
}

// An invalid date is treated like an absent one, so it comes back from storage as none.
void putPrintOptionDate(QJsonObject &json, const char *key, const std::optional<QDate> &value) {
    if (value && value->isValid()) {
        json.insert(QLatin1String(key), dateOnlyText(*value));
    }
}

void putPrintOptionBytes(QJsonObject &json, const char *key, const std::optional<QByteArray> &value) {
    if (value) {
        json.insert(QLatin1String(key), QString::fromLatin1(value->toBase64()));
    }
}

// Only a JSON string counts. A stored number is not converted: a weekNumber of 12 reads as none,
// "12" reads as the text.
std::optional<QString> printOptionText(const QJsonObject &json, const char *key) {
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<QDate> printOptionDate(const QJsonObject &json, const char *key) {
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? parseDateOnly(value.toString()) : std::nullopt;
}

std::optional<QByteArray> printOptionBytes(const QJsonObject &json, const char *key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString()) {
        return std::nullopt;
    }
    // With this option one illegal character fails the whole decode; the default mode would skip
    // it and hand back altered bytes as if they were the logo. The result tests true only when
    // decoding succeeded.
    const auto decoded =
        QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional<QByteArray>(*decoded) : std::nullopt;
}

// Only a JSON boolean counts, so 1 or "true" gives the fallback.
bool printOptionFlag(const QJsonObject &json, const char *key, bool fallback) {
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isBool() ? value.toBool() : fallback;
}

} // namespace

pdfkit::PageFormat programmePageFormat(ProgrammePageSize size) {
    switch (size) {
    case ProgrammePageSize::a4: return pdfkit::PageFormat::a4();
    case ProgrammePageSize::a3: return pdfkit::PageFormat::a3();
    case ProgrammePageSize::a1: return pdfkit::PageFormat::custom(a1Width, a1Height, 0);
    }
    // Reached only by a value outside the enumerators. The switch has no default case, so
    // compilers that check enum switches can point out a newly added size.
    return pdfkit::PageFormat::a3();
}

pdfkit::PageFormat applyOrientation(ProgrammePageOrientation orientation, const pdfkit::PageFormat &format) {
    return orientation == ProgrammePageOrientation::landscape ? format.landscape() : format.portrait();
}

// Spaces around the text and its case don't matter: " a4 " reads as A4. A3 has no test of its own
// because it is also the answer for anything unrecognised.
ProgrammePageSize programmePageSizeFromText(const QString &text) {
    const QString key = text.trimmed().toUpper();
    if (key == QLatin1String("A4")) {
        return ProgrammePageSize::a4;
    }
    if (key == QLatin1String("A1")) {
        return ProgrammePageSize::a1;
    }
    return ProgrammePageSize::a3;
}

// Only portrait is tested for, in any case, so every other text gives landscape.
ProgrammePageOrientation programmePageOrientationFromText(const QString &text) {
    return text.trimmed().compare(QLatin1String("Portrait"), Qt::CaseInsensitive) == 0
               ? ProgrammePageOrientation::portrait
               : ProgrammePageOrientation::landscape;
}

QString programmePageSizeText(ProgrammePageSize size) {
    switch (size) {
    case ProgrammePageSize::a4: return QStringLiteral("A4");
    case ProgrammePageSize::a1: return QStringLiteral("A1");
    // Leaves the switch for the shared return, so a value outside the enumerators is also written
    // as "A3", the size that unrecognised text reads as.
    case ProgrammePageSize::a3: break;
    }
    return QStringLiteral("A3");
}

QString programmePageOrientationText(ProgrammePageOrientation orientation) {
    return orientation == ProgrammePageOrientation::portrait ? QStringLiteral("Portrait") : QStringLiteral("Landscape");
}

ProgrammeReportOptions ProgrammeReportOptions::withCalendar(const ProgrammeWorkingCalendar &calendar) const {
    ProgrammeReportOptions copy = *this;
    copy.workingWeekDays = calendar.workingWeekDays;
    copy.workBankHolidays = calendar.workBankHolidays;
    copy.extraWorkingDates = QList<QDate>(calendar.extraWorkingDates.cbegin(), calendar.extraWorkingDates.cend());
    // List equality goes by position, so sorting lets options made from the same dates in a
    // different order compare equal. It also makes toJson write them in ascending order.
    std::sort(copy.extraWorkingDates.begin(), copy.extraWorkingDates.end());
    copy.nonWorkingPeriods = calendar.nonWorkingPeriods;
    return copy;
}

// The name, both titles, the calendar values and the flags are always written, even when blank or
// at their default. The optional details appear only when set.
QJsonObject ProgrammeReportOptions::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("projectName"), projectName);
    putPrintOptionText(json, "projectAddress", projectAddress);
    putPrintOptionText(json, "subtitle", subtitle);
    putPrintOptionText(json, "revision", revision);
    putPrintOptionText(json, "weekNumber", weekNumber);
    json.insert(QStringLiteral("projectManagerTitle"), projectManagerTitle);
    putPrintOptionText(json, "projectManagerName", projectManagerName);
    putPrintOptionText(json, "projectManagerPhone", projectManagerPhone);
    putPrintOptionText(json, "projectManagerEmail", projectManagerEmail);
    json.insert(QStringLiteral("siteManagerTitle"), siteManagerTitle);
    putPrintOptionText(json, "siteManagerName", siteManagerName);
    putPrintOptionText(json, "siteManagerPhone", siteManagerPhone);
    putPrintOptionText(json, "siteManagerEmail", siteManagerEmail);
    putPrintOptionBytes(json, "companyLogoBytes", companyLogoBytes);
    putPrintOptionBytes(json, "clientLogoBytes", clientLogoBytes);
    putPrintOptionDate(json, "printStartDate", printStartDate);
    putPrintOptionDate(json, "printEndDate", printEndDate);
    putPrintOptionDate(json, "startOnSiteDate", startOnSiteDate);
    json.insert(QStringLiteral("workingWeekDays"), workingWeekDays);
    json.insert(QStringLiteral("workBankHolidays"), workBankHolidays);
    QJsonArray extra;
    for (const QDate &date : extraWorkingDates) {
        extra.append(dateOnlyText(date));
    }
    json.insert(QStringLiteral("extraWorkingDates"), extra);
    QJsonArray periods;
    for (const ProgrammeNonWorkingPeriod &period : nonWorkingPeriods) {
        periods.append(QJsonObject{{QStringLiteral("startDate"), dateOnlyText(period.startDate)},
                                   {QStringLiteral("endDate"), dateOnlyText(period.endDate)},
                                   {QStringLiteral("reason"), period.reason}});
    }
    json.insert(QStringLiteral("nonWorkingPeriods"), periods);
    json.insert(QStringLiteral("showProgressPanel"), showProgressPanel);
    json.insert(QStringLiteral("showProgrammeFocus"), showProgrammeFocus);
    json.insert(QStringLiteral("showTradeKey"), showTradeKey);
    json.insert(QStringLiteral("hideCompletedTasks"), hideCompletedTasks);
    json.insert(QStringLiteral("showStartColumn"), showStartColumn);
    json.insert(QStringLiteral("showDurationColumn"), showDurationColumn);
    json.insert(QStringLiteral("showFinishColumn"), showFinishColumn);
    json.insert(QStringLiteral("showPlannedColumn"), showPlannedColumn);
    json.insert(QStringLiteral("showActualColumn"), showActualColumn);
    return json;
}

// Starts from the member defaults and replaces them with what can be read, so an empty object
// gives options equal to default-constructed ones.
ProgrammeReportOptions ProgrammeReportOptions::fromJson(const QJsonObject &json) {
    ProgrammeReportOptions options;
    // A missing name becomes a null QString, which compares equal to an empty one, so it still
    // matches the default.
    options.projectName = printOptionText(json, "projectName").value_or(QString());
    options.projectAddress = printOptionText(json, "projectAddress");
    options.subtitle = printOptionText(json, "subtitle");
    options.revision = printOptionText(json, "revision");
    options.weekNumber = printOptionText(json, "weekNumber");
    options.projectManagerTitle = printOptionText(json, "projectManagerTitle").value_or(QString());
    options.projectManagerName = printOptionText(json, "projectManagerName");
    options.projectManagerPhone = printOptionText(json, "projectManagerPhone");
    options.projectManagerEmail = printOptionText(json, "projectManagerEmail");
    options.siteManagerTitle = printOptionText(json, "siteManagerTitle").value_or(QString());
    options.siteManagerName = printOptionText(json, "siteManagerName");
    options.siteManagerPhone = printOptionText(json, "siteManagerPhone");
    options.siteManagerEmail = printOptionText(json, "siteManagerEmail");
    options.companyLogoBytes = printOptionBytes(json, "companyLogoBytes");
    options.clientLogoBytes = printOptionBytes(json, "clientLogoBytes");
    options.printStartDate = printOptionDate(json, "printStartDate");
    options.printEndDate = printOptionDate(json, "printEndDate");
    options.startOnSiteDate = printOptionDate(json, "startOnSiteDate");
    const QJsonValue weekDays = json.value(QStringLiteral("workingWeekDays"));
    // toInt gives 0 for a number that isn't whole, so 5.5 fails the comparison (5.5 against 0) and
    // the default of 5 stays, as it does for text such as "6". Whole numbers are then forced into
    // 5 to 7: 6 stays 6, 3 becomes 5 and 9 becomes 7.
    if (weekDays.isDouble() && weekDays.toDouble() == double(weekDays.toInt())) {
        options.workingWeekDays = std::clamp(weekDays.toInt(), 5, 7);
    }
    options.workBankHolidays = printOptionFlag(json, "workBankHolidays", false);
    // A missing or non-array value gives an empty array, so the loop doesn't run and the list
    // stays empty.
    for (const auto entries = json.value(QStringLiteral("extraWorkingDates")).toArray();
         const QJsonValue &entry : entries) {
        // Entries that don't parse are dropped, and so are repeats: the same day stored twice is
        // kept once, at its first place. The stored order is kept here, with no sorting as in
        // withCalendar.
        if (const auto date = parseDateOnly(entry.toString()); date && !options.extraWorkingDates.contains(*date)) {
            options.extraWorkingDates << *date;
        }
    }
    for (const auto entries = json.value(QStringLiteral("nonWorkingPeriods")).toArray();
         const QJsonValue &entry : entries) {
        // An entry that isn't an object becomes an empty one, so it yields no dates and is dropped
        // by the check below.
        const QJsonObject period = entry.toObject();
        const auto start = printOptionDate(period, "startDate");
        const auto end = printOptionDate(period, "endDate");
        // A period needs both dates, while a missing reason only becomes empty text. The reason is
        // trimmed on reading but written as it stands, so spaces around it don't survive a round
        // trip.
        if (start && end) {
            options.nonWorkingPeriods << ProgrammeNonWorkingPeriod{
                *start, *end, period.value(QStringLiteral("reason")).toString().trimmed()};
        }
    }
    // These fallbacks repeat the member initialisers in the header. A default changed in one place
    // must be changed in the other, or settings stored without the key will differ from fresh
    // options.
    options.showProgressPanel = printOptionFlag(json, "showProgressPanel", true);
    options.showProgrammeFocus = printOptionFlag(json, "showProgrammeFocus", true);
    options.showTradeKey = printOptionFlag(json, "showTradeKey", true);
    options.hideCompletedTasks = printOptionFlag(json, "hideCompletedTasks", false);
    options.showStartColumn = printOptionFlag(json, "showStartColumn", true);
    options.showDurationColumn = printOptionFlag(json, "showDurationColumn", true);
    options.showFinishColumn = printOptionFlag(json, "showFinishColumn", true);
    options.showPlannedColumn = printOptionFlag(json, "showPlannedColumn", true);
    options.showActualColumn = printOptionFlag(json, "showActualColumn", true);
    return options;
}

} // namespace pellorin
