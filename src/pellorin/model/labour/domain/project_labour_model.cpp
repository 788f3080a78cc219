/*
 * Reads the labour model from JSON, writes it back, and works out planned days, hours and money
 * from it. Reading runs from the model down through roles, weeks, entries and overrides; the
 * nested readers hand raw members to the labourdetail functions, which hold the rules for
 * defaults, limits and trimming. A wrong container under some keys throws LabourModelFormatError
 * and ends the read, while a bad single value mostly takes a default or is dropped. Weeks are
 * stored and looked up by their Monday. Forecast lookups go through layers: a statement's
 * extension weeks, then its commercial plan, which is the operational plan when the statement has
 * none.
 */
#include "model/labour/domain/project_labour_model.h"

#include "core/values/calendar.h"
#include "core/values/date_key_text.h"
#include "core/values/ids.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "core/values/money.h"
#include "model/labour/domain/project_labour_model_members.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace pellorin {

namespace {

// Shared by role and entry ids. Being atomic, it gives each call its own number even when several
// threads make ids at once. It starts at 1 again in each run, so the time stamp in the id is what
// tells runs apart.
std::atomic<qint64> labourIdSequence{1};

// The post-increment hands out the old value, so with the prefix "labour-" the first id of a run
// ends in "-1" and the next id, whatever its prefix, in "-2".
QString labourId(const QString &prefix) {
    return prefix + QString::number(uniqueMicrosecondStamp()) + u'-' + QString::number(labourIdSequence++);
}

// Limited number: below the range the lower limit, above it (or not a number) the upper one.
double labourDecimalIn(const QJsonValue &value, double low, double high) {
    const double number = jsonReal(value, 0, NumberText::plain);
    // The test for not-a-number has to be explicit: comparisons with such a value are false, so it
    // would otherwise fall through both limits and be returned as it is. With the limits 0 and
    // 1000, 1200 gives 1000 and -5 gives 0.
    if (std::isnan(number) || number > high) {
        return high;
    }
    return number < low ? low : number;
}

// Whole-number rule: a JSON number cut towards zero, a text read as a decimal integer, 0..999.
int labourWhole(const QJsonValue &value) {
    // The limits are applied to the double before the cast, because converting a double outside
    // the range of int is undefined. So 7.9 gives 7, -3 gives 0 and 1200 gives 999.
    const double number = std::trunc(jsonReal(value, 0, NumberText::whole));
    if (std::isnan(number) || number < 0) {
        return 0;
    }
    return number > 999 ? 999 : int(number);
}

// None when the value has no text form or the text is no date. What happens then is the caller's
// choice: a week or an entry takes today's week, a planning week is dropped.
std::optional<QDate> labourDate(const QJsonValue &value) {
    const std::optional<QString> text = rows::textForm(value);
    return text ? parseDateOnly(text->trimmed()) : std::nullopt;
}

QString labourFormatMessage(const QString &key, const QString &shape) {
    return labourdetail::formatMessage(key, shape);
}

// The braces fill EntryMembers by position, so the order must follow that of its fields; two
// swapped keys would still compile, as each is a Member. One set serves both actual entries and
// overrides, and a key that the JSON lacks arrives as an undefined value.
labourdetail::EntryMembers labourEntryMembers(const QJsonObject &map) {
    const auto member = [&map](const char *key) { return labourdetail::Member::of(map.value(QLatin1String(key))); };
    return {member("id"),          member("statement_id"),    member("week_start"),
            member("trade_name"),  member("operative_name"),  member("hours"),
            member("hourly_rate"), member("source_role_id"),  member("is_agency"),
            member("agency_name"), member("notes"),           member("team_sheet_source_key"),
            member("quantity"),    member("hours_per_person")};
}

// The items of a list key: an array, or nothing for null or a missing key; anything else fails.
QJsonArray labourList(const QJsonObject &map, const QString &key) {
    const QJsonValue value = map.value(key);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isArray()) {
        throw LabourModelFormatError(labourFormatMessage(key, QStringLiteral("a list")));
    }
    return value.toArray();
}

// Stricter than the week lists: a single value that is not a text fails the whole read instead of
// being skipped.
QMap<QString, QString> labourTextMap(const QJsonObject &map, const QString &key) {
    const QJsonValue value = map.value(key);
    QMap<QString, QString> out;
    if (value.isUndefined() || value.isNull()) {
        return out;
    }
    if (!value.isObject()) {
        throw LabourModelFormatError(labourFormatMessage(key, QStringLiteral("a map")));
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            throw LabourModelFormatError(labourFormatMessage(key, QStringLiteral("a map of texts")));
        }
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

// Items that are not objects are skipped. When two items fall in the same week, the later one
// replaces the earlier, because the map holds one plan per Monday.
LabourWeekMap labourWeeksOf(const QJsonArray &items) {
    LabourWeekMap weeks;
    for (const QJsonValue &item : items) {
        if (item.isObject()) {
            weeks.insert(LabourWeekPlan::fromJson(item.toObject()));
        }
    }
    return weeks;
}

// Leaving out unstaffed weeks suits the operational plan, where an absent week reads as zero
// operatives anyway. Extension weeks must be written in full: a stored zero there hides the
// commercial week beneath it, and dropping it would bring that week's operatives back into the
// forecast.
QJsonArray labourWeeksJson(const LabourWeekMap &weeks, bool onlyStaffed) {
    QJsonArray out;
    for (const LabourWeekPlan &plan : weeks) {
        if (!onlyStaffed || plan.quantity >= 1) {
            out.append(plan.toJson());
        }
    }
    return out;
}

QJsonObject labourStatementWeeksJson(const QMap<QString, LabourWeekMap> &byStatement) {
    QJsonObject out;
    for (auto it = byStatement.begin(); it != byStatement.end(); ++it) {
        // A statement whose plan is empty still gets its key with an empty list. commercialPlan()
        // goes by the presence of the key, so leaving it out would make the statement fall back to
        // the operational weeks on the next read.
        out.insert(it.key(), labourWeeksJson(it.value(), false));
    }
    return out;
}

QString labourIsoUtc(const Instant &at) { return Instant::fromUtcMicroseconds(at.utcMicroseconds()).toIsoText(); }

LabourRolePlan labourBlankRole(const QString &id, const QString &name) {
    LabourRolePlan role;
    role.id = id;
    role.name = name;
    return role;
}

} // namespace

QDate labourMondayOf(const QDate &date) { return startOfWeek(date); }

// Goes to the Monday once more on writing, so a week start set to a midweek date in memory is
// still saved as the Monday of its week.
QString labourWeekKey(const QDate &date) { return dateOnlyText(labourMondayOf(date)); }

namespace {

// ASCII names (nearly all) in one pass, with the same result as the patterns below: "agency" as a
// whole word (next to no letter, digit or "_") is a gap, each run of gaps is one "-", none at the
// ends. None for a name with any other character.
std::optional<QString> labourAsciiTradeKey(const QString &trade) {
    const qsizetype size = trade.size();
    const auto lowerAt = [&trade](qsizetype i) {
        const char16_t code = trade.at(i).unicode();
        return code >= u'A' && code <= u'Z' ? char16_t(code - u'A' + u'a') : code;
    };
    // Expects a character already put in lower case. "_" counts as part of a word here but becomes
    // a gap in the key, just as "\b" and the gap pattern treat it, so "agency_joiner" keeps its
    // first word and gives "agency-joiner".
    const auto isWord = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'; };
    static constexpr char16_t agency[] = u"agency";
    QString out;
    out.reserve(size);
    bool gap = false;
    for (qsizetype i = 0; i < size;) {
        // The look-ahead below may already have read a character beyond ASCII as a word end. That
        // does no harm, since the loop reaches that character later and gives up the whole result.
        if (trade.at(i).unicode() >= 0x80) {
            return std::nullopt;
        }
        // The length test comes first so that the reads up to i + 6 stay inside the text. "Joiner
        // (Agency) 2" gives "joiner-2", while "subagency" stays whole because a letter stands
        // before the match.
        bool word = i + 6 <= size && (i == 0 || !isWord(lowerAt(i - 1))) && (i + 6 == size || !isWord(lowerAt(i + 6)));
        for (qsizetype k = 0; word && k < 6; ++k) {
            word = lowerAt(i + k) == agency[k];
        }
        if (word) {
            gap = true;
            i += 6;
            continue;
        }
        const char16_t c = lowerAt(i);
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            // The "-" is written only once another kept character turns up. A gap at the end
            // therefore leaves nothing behind, and the test for an empty result does the same for
            // a gap at the start.
            if (gap && !out.isEmpty()) {
                out.append(u'-');
            }
            gap = false;
            out.append(QChar(c));
        } else {
            gap = true;
        }
        ++i;
    }
    return out;
}

} // namespace

// Singular, plural and agency spellings of the site manager share one key: "Site Manager", "site
// managers" and "Agency Site-Manager" all give "site-management". The rule stands in both branches
// and must be changed in both. A name with no ASCII letters or digits gives an empty key.
QString normaliseLabourTrade(const QString &trade) {
    if (std::optional<QString> key = labourAsciiTradeKey(trade)) {
        if (*key == QLatin1String("site-manager") || *key == QLatin1String("site-managers")) {
            return QStringLiteral("site-management");
        }
        return *key;
    }
    // The order of the steps matters. Lower case comes first because both patterns know only small
    // letters, and "agency" goes before the gaps are replaced, since turning "_" into "-" would
    // create word ends that were not there. "Café Agency Fitter" becomes "caf-fitter": the "é",
    // the blanks and the removed word form a single gap.
    static const QRegularExpression agency(QStringLiteral("\\bagency\\b"));
    static const QRegularExpression gaps(QStringLiteral("[^a-z0-9]+"));
    QString key = trade.trimmed().toLower();
    key.replace(agency, QStringLiteral(" "));
    key.replace(gaps, QStringLiteral("-"));
    while (key.startsWith(u'-')) {
        key.remove(0, 1);
    }
    while (key.endsWith(u'-')) {
        key.chop(1);
    }
    if (key == QLatin1String("site-manager") || key == QLatin1String("site-managers")) {
        return QStringLiteral("site-management");
    }
    return key;
}

QString newLabourRoleId() { return labourId(QStringLiteral("labour-")); }

QString newLabourEntryId() { return labourId(QStringLiteral("labour-entry-")); }

// ---- week plans

LabourWeekPlan LabourWeekPlan::zero(const QDate &date) { return {labourMondayOf(date), 0, {1, 2, 3, 4, 5}}; }

LabourWeekPlan LabourWeekPlan::fromJson(const QJsonObject &map) {
    const QJsonValue days = map.value(QStringLiteral("working_days"));
    // No value and an empty set mean different things. Without a working_days list the plan gets
    // Monday to Friday; with one it gets just the valid days named, so [] means no days at all and
    // [1, "2", 9] means Monday and Tuesday.
    std::optional<labourdetail::LabourDaySet> workingDays;
    if (days.isArray()) {
        workingDays.emplace(0);
        for (const auto itemsList = days.toArray(); const QJsonValue &item : itemsList) {
            if (const std::optional<int> day = labourdetail::workingDayOf(labourdetail::Member::of(item))) {
                workingDays = labourdetail::labourDaySetWith(*workingDays, *day);
            }
        }
    }
    return labourdetail::weekFrom(labourdetail::Member::of(map.value(QStringLiteral("week_start"))),
                                  labourdetail::Member::of(map.value(QStringLiteral("quantity"))), workingDays);
}

QJsonObject LabourWeekPlan::toJson() const {
    QJsonArray days;
    for (int day : workingDays) {
        days.append(day);
    }
    return {{QStringLiteral("week_start"), labourWeekKey(weekStart)},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("working_days"), days}};
}

// Days 6 and 7 are Saturday and Sunday. Two operatives on days 5, 6 and 7 make 2 * 2 = 4 weekend
// operative days.
int LabourWeekPlan::weekendOperativeDays() const {
    return quantity * int(std::count_if(workingDays.begin(), workingDays.end(), [](int day) { return day >= 6; }));
}

// Two operatives on Monday to Wednesday give "2:1,2,3". The week start is left out, so equal
// staffing in different weeks gives equal texts. The days are taken in list order, so the same
// days in another order would give another text.
QString LabourWeekPlan::fingerprint() const {
    QStringList days;
    for (int day : workingDays) {
        days.append(QString::number(day));
    }
    return QString::number(quantity) + u':' + days.join(u',');
}

namespace {

// Reduces the date to the Julian day number of its Monday, which is why a Wednesday finds the plan
// stored for that week.
qint64 labourWeekIndexKey(const QDate &date) { return labourMondayOf(date).toJulianDay(); }

} // namespace

// m_index holds the position in m_plans for each Monday, and the two must change together. A plan
// for a known week takes over the old one's place; a new week goes to the end, so iteration
// follows the order of insertion, not the dates. The stored copy's weekStart is set to the Monday
// in both cases.
void LabourWeekMap::insert(const LabourWeekPlan &plan) {
    const qint64 key = labourWeekIndexKey(plan.weekStart);
    const auto at = m_index.constFind(key);
    if (at != m_index.cend()) {
        m_plans[*at] = plan;
        m_plans[*at].weekStart = labourMondayOf(plan.weekStart);
        return;
    }
    m_index.insert(key, m_plans.size());
    m_plans.append(plan);
    m_plans.last().weekStart = labourMondayOf(plan.weekStart);
}

bool LabourWeekMap::remove(const QDate &date) {
    const auto at = m_index.constFind(labourWeekIndexKey(date));
    if (at == m_index.cend()) {
        return false;
    }
    // Removing a plan moves the later ones down by one place, so the positions in the index no
    // longer hold and the whole index is built again. The position is read through the iterator
    // before clear() ends its validity.
    m_plans.removeAt(*at);
    m_index.clear();
    for (qsizetype i = 0; i < m_plans.size(); ++i) {
        m_index.insert(labourWeekIndexKey(m_plans.at(i).weekStart), i);
    }
    return true;
}

// Null when the week has no plan. The pointer leads into m_plans, so use it before the next insert
// or remove, which may move or delete what it points to.
const LabourWeekPlan *LabourWeekMap::find(const QDate &date) const {
    const auto at = m_index.constFind(labourWeekIndexKey(date));
    return at == m_index.cend() ? nullptr : &m_plans.at(*at);
}

// ---- costings and roles

LabourRoleCosting LabourRoleCosting::fromJson(const QJsonObject &map) {
    return labourdetail::costingFrom(labourdetail::Member::of(map.value(QStringLiteral("hourly_rate"))),
                                     labourdetail::Member::of(map.value(QStringLiteral("hours_per_day"))),
                                     labourdetail::Member::of(map.value(QStringLiteral("client_paid_value"))));
}

QJsonObject LabourRoleCosting::toJson() const {
    return {{QStringLiteral("hourly_rate"), hourlyRate},
            {QStringLiteral("hours_per_day"), hoursPerDay},
            {QStringLiteral("client_paid_value"), clientPaidValue}};
}

LabourRolePlan LabourRolePlan::fromJson(const QJsonObject &map) {
    LabourRolePlan role = labourdetail::roleFrom(labourdetail::Member::of(map.value(QStringLiteral("id"))),
                                                 labourdetail::Member::of(map.value(QStringLiteral("name"))));
    role.weeks = labourWeeksOf(labourList(map, QStringLiteral("weeks")));

    const QJsonValue extension = map.value(QStringLiteral("commercial_extension_weeks"));
    if (!extension.isUndefined() && !extension.isNull()) {
        if (!extension.isObject()) {
            throw LabourModelFormatError(
                labourFormatMessage(QStringLiteral("commercial_extension_weeks"), QStringLiteral("a map")));
        }
        const QJsonObject byStatement = extension.toObject();
        for (auto it = byStatement.begin(); it != byStatement.end(); ++it) {
            if (!it.value().isArray()) {
                throw LabourModelFormatError(labourFormatMessage(QStringLiteral("commercial_extension_weeks"),
                                                                 QStringLiteral("a map of lists")));
            }
            role.commercialExtensionWeeks.insert(it.key(), labourWeeksOf(it.value().toArray()));
        }
    }
    // A wrong shape is passed over for these two keys, whereas for the weeks and extension weeks
    // above it throws: toObject() gives an empty object for anything else, and unsuitable values
    // are skipped. A skipped commercial plan leaves the statement on the operational weeks, a
    // skipped costing on the default rates.
    const QJsonObject commercial = map.value(QStringLiteral("commercial_weeks")).toObject();
    for (auto it = commercial.begin(); it != commercial.end(); ++it) {
        if (it.value().isArray()) {
            role.commercialWeeks.insert(it.key(), labourWeeksOf(it.value().toArray()));
        }
    }
    const QJsonObject costings = map.value(QStringLiteral("costings")).toObject();
    for (auto it = costings.begin(); it != costings.end(); ++it) {
        if (it.value().isObject()) {
            role.costings.insert(it.key(), LabourRoleCosting::fromJson(it.value().toObject()));
        }
    }
    return role;
}

QJsonObject LabourRolePlan::toJson() const {
    QJsonObject costingsJson;
    for (auto it = costings.begin(); it != costings.end(); ++it) {
        costingsJson.insert(it.key(), it.value().toJson());
    }
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("weeks"), labourWeeksJson(weeks, true)},
            {QStringLiteral("commercial_extension_weeks"), labourStatementWeeksJson(commercialExtensionWeeks)},
            {QStringLiteral("commercial_weeks"), labourStatementWeeksJson(commercialWeeks)},
            {QStringLiteral("costings"), costingsJson}};
}

// A week without a stored plan comes back as zero operatives on Monday to Friday. That plan is
// made for the answer only and is not added to the role.
LabourWeekPlan LabourRolePlan::week(const QDate &date) const {
    const LabourWeekPlan *plan = weeks.find(date);
    return plan ? *plan : LabourWeekPlan::zero(date);
}

// The choice is made for the whole plan, by whether the statement has a key; a stored but empty
// plan counts as a plan without labour. The reference leads into this role, so it lasts only as
// long as the role and its maps stay unchanged.
const LabourWeekMap &LabourRolePlan::commercialPlan(const QString &statementId) const {
    const auto it = commercialWeeks.constFind(statementId);
    return it == commercialWeeks.cend() ? weeks : *it;
}

// There is no fallback week by week. If the operational plan has 4 operatives in a week and the
// statement has its own plan without that week, the answer is 0, not 4.
LabourWeekPlan LabourRolePlan::commercialWeek(const QString &statementId, const QDate &date) const {
    const LabourWeekPlan *plan = commercialPlan(statementId).find(date);
    return plan ? *plan : LabourWeekPlan::zero(date);
}

// Works on a copy, so the role keeps its own plan. With 2 operatives planned in one week, and
// extension weeks of 0 for that week and 3 for a later one, the result holds 0 and 3. Weeks found
// only in the extension come at the end, so sort by date if the order matters.
LabourWeekMap LabourRolePlan::forecastPlan(const QString &statementId) const {
    LabourWeekMap plan = commercialPlan(statementId);
    const auto extension = commercialExtensionWeeks.constFind(statementId);
    if (extension != commercialExtensionWeeks.cend()) {
        for (const LabourWeekPlan &week : *extension) {
            plan.insert(week);
        }
    }
    return plan;
}

// Gives the same staffing for one week as forecastPlan() without building the merged map; keep the
// two in step. An extension week wins by being there, even with a quantity of 0.
LabourWeekPlan LabourRolePlan::forecastWeek(const QString &statementId, const QDate &date) const {
    const auto extension = commercialExtensionWeeks.constFind(statementId);
    if (extension != commercialExtensionWeeks.cend()) {
        if (const LabourWeekPlan *plan = extension->find(date)) {
            return *plan;
        }
    }
    return commercialWeek(statementId, date);
}

LabourRoleCosting LabourRolePlan::costing(const QString &statementId) const {
    return costings.value(statementId, LabourRoleCosting{});
}

// Extension weeks are not counted, and so they are also missing from totalHours() and budget(),
// which build on this sum.
int LabourRolePlan::commercialOperativeDays(const QString &statementId) const {
    int days = 0;
    for (const LabourWeekPlan &plan : commercialPlan(statementId)) {
        days += plan.operativeDays();
    }
    return days;
}

int LabourRolePlan::commercialWeekendDays(const QString &statementId) const {
    int days = 0;
    for (const LabourWeekPlan &plan : commercialPlan(statementId)) {
        days += plan.weekendOperativeDays();
    }
    return days;
}

// Counts the operational weeks, whatever plans the statements have of their own.
int LabourRolePlan::totalOperativeDays() const {
    int days = 0;
    for (const LabourWeekPlan &plan : weeks) {
        days += plan.operativeDays();
    }
    return days;
}

int LabourRolePlan::totalWeekendOperativeDays() const {
    int days = 0;
    for (const LabourWeekPlan &plan : weeks) {
        days += plan.weekendOperativeDays();
    }
    return days;
}

double LabourRolePlan::totalHours(const QString &statementId) const {
    return commercialOperativeDays(statementId) * costing(statementId).hoursPerDay;
}

// Goes to whole pence once, on the total, while weekBudget() does so for each week. With 5
// operative days a week, 7.5 hours a day and a rate of 13.33, a week is worth 499.875 pounds: two
// weeks make 999.75 here, but two rounded weeks cannot add up to that.
double LabourRolePlan::budget(const QString &statementId) const {
    return double(penceOf(totalHours(statementId) * costing(statementId).hourlyRate)) / 100;
}

// Takes the commercial week, not the forecast week, so labour planned only as an extension has no
// budget here. A week without a plan gives 0.
double LabourRolePlan::weekBudget(const QString &statementId, const QDate &date) const {
    const LabourRoleCosting rates = costing(statementId);
    return double(penceOf(commercialWeek(statementId, date).operativeDays() * rates.hoursPerDay * rates.hourlyRate)) /
           100;
}

// ---- entries and overrides

LabourActualEntry LabourActualEntry::fromJson(const QJsonObject &map) {
    return labourdetail::entryFrom(labourEntryMembers(map));
}

QJsonObject LabourActualEntry::toJson() const {
    QJsonObject out{{QStringLiteral("id"), id},
                    {QStringLiteral("statement_id"), statementId},
                    {QStringLiteral("week_start"), labourWeekKey(weekStart)},
                    {QStringLiteral("trade_name"), tradeName},
                    {QStringLiteral("operative_name"), operativeName},
                    {QStringLiteral("hours"), hours},
                    {QStringLiteral("hourly_rate"), hourlyRate},
                    {QStringLiteral("is_agency"), isAgency},
                    {QStringLiteral("agency_name"), agencyName},
                    {QStringLiteral("notes"), notes}};
    // The optional keys are written only when they hold a value, so that none reads back as none.
    if (sourceRoleId) {
        out.insert(QStringLiteral("source_role_id"), *sourceRoleId);
    }
    if (teamSheetSourceKey) {
        out.insert(QStringLiteral("team_sheet_source_key"), *teamSheetSourceKey);
    }
    return out;
}

double LabourActualEntry::cost() const { return double(penceOf(hours * hourlyRate)) / 100; }

LabourForecastOverride LabourForecastOverride::fromJson(const QJsonObject &map) {
    return labourdetail::overrideFrom(labourEntryMembers(map));
}

QJsonObject LabourForecastOverride::toJson() const {
    QJsonObject out{{QStringLiteral("id"), id},
                    {QStringLiteral("statement_id"), statementId},
                    {QStringLiteral("week_start"), labourWeekKey(weekStart)},
                    {QStringLiteral("trade_name"), tradeName},
                    {QStringLiteral("quantity"), quantity},
                    {QStringLiteral("hours_per_person"), hoursPerPerson},
                    {QStringLiteral("hourly_rate"), hourlyRate},
                    {QStringLiteral("is_agency"), isAgency},
                    {QStringLiteral("agency_name"), agencyName},
                    {QStringLiteral("notes"), notes}};
    if (sourceRoleId) {
        out.insert(QStringLiteral("source_role_id"), *sourceRoleId);
    }
    return out;
}

// ---- the member rules both readers share

namespace labourdetail {

namespace {

// Today only when asked for: reading the clock and the zone for each of thousands of weeks costs more
// than the rest of the week's read.
QDate labourDayOrToday(const std::optional<QDate> &day) { return day ? *day : QDate::currentDate(); }

// Monday to Friday: the days of a week whose plan names none.
constexpr LabourDaySet labourWeekdays = 0b111110;

// The ascending weekday list of a set. Nearly every week of a model has one of a few sets, so each
// set's list is made once and shared: a week read costs no list of its own (a plan that changes its
// days copies the list then).
QList<int> labourDayList(LabourDaySet days) {
    // Bit n of a set stands for day n, so 0b111110 gives the days 1 to 5 and bit 0 has no effect.
    // The table is filled on the first call, and the language makes sure that happens once even
    // when threads call at the same time.
    static const std::array<QList<int>, 256> lists = [] {
        std::array<QList<int>, 256> out;
        for (unsigned set = 0; set < out.size(); ++set) {
            for (int day = 1; day <= 7; ++day) {
                if (set & (1u << day)) {
                    out[set].append(day);
                }
            }
        }
        return out;
    }();
    // The mask keeps the index within the 256 lists, whatever the width of the set type.
    return lists[days & 0xFF];
}

// A member carries either a ready text or a JSON value, and the text comes first. Wrapping it as a
// JSON string lets the number rules above take both through the same path.
QJsonValue labourValueOf(const Member &member) { return member.text ? QJsonValue(*member.text) : member.value; }

// A text of nothing but blanks counts as none, so the caller's default applies: a trade name of
// two blanks becomes "Labour".
std::optional<QString> labourTrimmedOf(const Member &member) {
    if (!member.text) {
        return trimmedJsonText(member.value);
    }
    QString text = member.text->trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

} // namespace

QString formatMessage(const QString &key, const QString &shape) {
    return QStringLiteral("The labour model could not be read: \"%1\" is not %2.").arg(key, shape);
}

std::optional<QString> textFormOf(const Member &item) { return item.text ? item.text : rows::textForm(item.value); }

std::optional<int> workingDayOf(const Member &item) {
    // A whole number of 1..7 reads as its digits would.
    if (!item.text && item.value.isDouble()) {
        const double number = item.value.toDouble();
        if (number >= 1 && number <= 7 && number == std::trunc(number)) {
            return int(number);
        }
    }
    // A missing value turns into an empty text, which toInt() refuses, so it gives no day. " 6 "
    // gives 6, while "8" and "Mon" give none.
    bool ok = false;
    const int day = textFormOf(item).value_or(QString()).trimmed().toInt(&ok);
    return ok && day >= 1 && day <= 7 ? std::optional<int>(day) : std::nullopt;
}

std::optional<QDate> dateOf(const Member &item) {
    if (item.text) {
        // The text is tried as it stands first. Only when that finds no date does it go, trimmed,
        // to parseDateOnly, the parser that labourDate() uses for JSON values.
        if (const std::optional<QDate> day = dateOfDateKeyText(*item.text)) {
            return day;
        }
        return parseDateOnly(item.text->trimmed());
    }
    return labourDate(item.value);
}

// An item without a text form gives an empty key, which the model's reader then leaves out.
QString sourceKeyOf(const Member &item) { return textFormOf(item).value_or(QString()); }

LabourWeekPlan weekFrom(const Member &weekStart, const Member &quantity, std::optional<LabourDaySet> workingDays) {
    return weekFrom(dateOf(weekStart), quantity, workingDays);
}

// A week without a readable date is placed in the current week, so the result depends on the day
// of reading. The quantity ends up within 0 to 999, and a plan without a day set gets Monday to
// Friday.
LabourWeekPlan weekFrom(const std::optional<QDate> &weekStart, const Member &quantity,
                        std::optional<LabourDaySet> workingDays) {
    LabourWeekPlan plan;
    plan.weekStart = labourMondayOf(labourDayOrToday(weekStart));
    plan.quantity = labourWhole(labourValueOf(quantity));
    plan.workingDays = labourDayList(workingDays.value_or(labourWeekdays));
    return plan;
}

LabourRoleCosting costingFrom(const Member &hourlyRate, const Member &hoursPerDay, const Member &clientPaidValue) {
    return {jsonReal(labourValueOf(hourlyRate), 0, NumberText::plain),
            jsonReal(labourValueOf(hoursPerDay), 8, NumberText::plain),
            jsonReal(labourValueOf(clientPaidValue), 0, NumberText::plain)};
}

LabourActualEntry entryFrom(const EntryMembers &members) {
    LabourActualEntry entry;
    const std::optional<QString> id = textFormOf(members.id);
    // Only a missing id is replaced; an empty text is kept as the id. An entry stored without one
    // gets a different id on each read until it is saved with it.
    entry.id = id ? *id : newLabourEntryId();
    entry.statementId = textFormOf(members.statementId).value_or(QString());
    entry.weekStart = labourMondayOf(labourDayOrToday(dateOf(members.weekStart)));
    entry.tradeName = labourTrimmedOf(members.tradeName).value_or(QStringLiteral("Labour"));
    entry.operativeName = labourTrimmedOf(members.operativeName).value_or(QStringLiteral("Not recorded"));
    entry.hours = labourDecimalIn(labourValueOf(members.hours), 0, 1000);
    entry.hourlyRate = labourDecimalIn(labourValueOf(members.hourlyRate), 0, 10000);
    // A blank role id becomes none, not an empty id, which matters because an entry without a role
    // id is matched to its role by trade.
    entry.sourceRoleId = labourTrimmedOf(members.sourceRoleId);
    // Only a JSON true counts. The text "true" or the number 1 leaves the entry as not agency.
    entry.isAgency = !members.isAgency.text && members.isAgency.value.isBool() && members.isAgency.value.toBool();
    entry.agencyName = textFormOf(members.agencyName).value_or(QString()).trimmed();
    entry.notes = textFormOf(members.notes).value_or(QString()).trimmed();
    entry.teamSheetSourceKey = labourTrimmedOf(members.teamSheetSourceKey);
    return entry;
}

LabourForecastOverride overrideFrom(const EntryMembers &members) {
    // Overrides go through the reader for entries so that the fields they have in common follow
    // the same defaults and limits. The operative's name, the hours and the team sheet key are
    // read along with them and dropped. A missing override id is therefore made with the
    // "labour-entry-" prefix.
    const LabourActualEntry shared = entryFrom(members);
    LabourForecastOverride item;
    item.id = shared.id;
    item.statementId = shared.statementId;
    item.weekStart = shared.weekStart;
    item.tradeName = shared.tradeName;
    item.quantity = labourWhole(labourValueOf(members.quantity));
    item.hoursPerPerson = labourDecimalIn(labourValueOf(members.hoursPerPerson), 0, 1000);
    item.hourlyRate = shared.hourlyRate;
    item.sourceRoleId = shared.sourceRoleId;
    item.isAgency = shared.isAgency;
    item.agencyName = shared.agencyName;
    item.notes = shared.notes;
    return item;
}

// Fills in the id and name only; LabourRolePlan::fromJson adds the weeks, commercial plans and
// costings afterwards.
LabourRolePlan roleFrom(const Member &id, const Member &name) {
    LabourRolePlan role;
    const std::optional<QString> text = textFormOf(id);
    role.id = text ? *text : newLabourRoleId();
    role.name = labourTrimmedOf(name).value_or(QStringLiteral("Labour type"));
    return role;
}

} // namespace labourdetail

// ---- the model

ProjectLabourModel ProjectLabourModel::blank(const QString &projectId) {
    // The role ids are fixed words, not generated ones, so a model that falls back to these roles
    // has the same ids on each read. They are unique within one model but repeat from project to
    // project.
    ProjectLabourModel model;
    model.projectId = projectId;
    model.roles = {labourBlankRole(QStringLiteral("site-manager"), QStringLiteral("Site Manager")),
                   labourBlankRole(QStringLiteral("joiner"), QStringLiteral("Joiner")),
                   labourBlankRole(QStringLiteral("labourer"), QStringLiteral("Labourer"))};
    return model;
}

ProjectLabourModel ProjectLabourModel::fromJson(const QJsonObject &map) {
    ProjectLabourModel model;
    model.commercialBaselineEnds = labourTextMap(map, QStringLiteral("commercial_baseline_ends"));
    model.extensionReviews = labourTextMap(map, QStringLiteral("extension_reviews"));
    model.projectId = rows::textForm(map.value(QStringLiteral("project_id"))).value_or(QString());
    model.commercialAllowanceStatementId =
        rows::textForm(map.value(QStringLiteral("commercial_allowance_statement_id")));
    if (const std::optional<QString> stamp = rows::textForm(map.value(QStringLiteral("updated_at")))) {
        model.updatedAt = Instant::parse(stamp->trimmed());
    }
    for (const auto itemsList = labourList(map, QStringLiteral("roles")); const QJsonValue &item : itemsList) {
        if (item.isObject()) {
            model.roles.append(LabourRolePlan::fromJson(item.toObject()));
        }
    }
    // A missing or empty list, or one without a single object in it, gives the three starting
    // roles. A model saved with no roles therefore comes back with these.
    if (model.roles.isEmpty()) {
        model.roles = blank(model.projectId).roles;
    }
    for (const auto itemsList = labourList(map, QStringLiteral("planning_weeks")); const QJsonValue &item : itemsList) {
        // An unreadable date is left out here and not taken as today. A Tuesday and a Friday of
        // the same week both become its Monday, which is kept once.
        if (const std::optional<QDate> day = labourdetail::dateOf(labourdetail::Member::of(item))) {
            const QDate monday = labourMondayOf(*day);
            if (!model.planningWeeks.contains(monday)) {
                model.planningWeeks.append(monday);
            }
        }
    }
    // Sorted after the duplicates are gone, so the planning weeks ascend whatever their order in
    // the JSON.
    std::sort(model.planningWeeks.begin(), model.planningWeeks.end());
    for (const auto itemsList = labourList(map, QStringLiteral("actual_entries")); const QJsonValue &item : itemsList) {
        if (item.isObject()) {
            model.actualEntries.append(LabourActualEntry::fromJson(item.toObject()));
        }
    }
    for (const auto itemsList = labourList(map, QStringLiteral("archived_actual_entries"));
         const QJsonValue &item : itemsList) {
        if (item.isObject()) {
            model.archivedActualEntries.append(LabourActualEntry::fromJson(item.toObject()));
        }
    }
    for (const auto itemsList = labourList(map, QStringLiteral("forecast_overrides"));
         const QJsonValue &item : itemsList) {
        if (item.isObject()) {
            model.forecastOverrides.append(LabourForecastOverride::fromJson(item.toObject()));
        }
    }
    for (const auto itemsList = labourList(map, QStringLiteral("excluded_team_sheet_source_keys"));
         const QJsonValue &item : itemsList) {
        const QString key = labourdetail::sourceKeyOf(labourdetail::Member::of(item));
        if (!key.isEmpty()) {
            model.excludedTeamSheetSourceKeys.insert(key);
        }
    }
    return model;
}

QJsonObject ProjectLabourModel::toJson(const Instant &now) const {
    QJsonObject ends;
    for (auto it = commercialBaselineEnds.begin(); it != commercialBaselineEnds.end(); ++it) {
        ends.insert(it.key(), it.value());
    }
    QJsonObject reviews;
    for (auto it = extensionReviews.begin(); it != extensionReviews.end(); ++it) {
        reviews.insert(it.key(), it.value());
    }
    QJsonArray rolesJson;
    for (const LabourRolePlan &role : roles) {
        rolesJson.append(role.toJson());
    }
    QJsonArray weeksJson;
    for (const QDate &week : planningWeeks) {
        weeksJson.append(labourWeekKey(week));
    }
    QJsonArray entriesJson;
    for (const LabourActualEntry &entry : actualEntries) {
        entriesJson.append(entry.toJson());
    }
    QJsonArray archivedJson;
    for (const LabourActualEntry &entry : archivedActualEntries) {
        archivedJson.append(entry.toJson());
    }
    QJsonArray overridesJson;
    for (const LabourForecastOverride &item : forecastOverrides) {
        overridesJson.append(item.toJson());
    }
    // Sorted so that the same set of keys is written in the same order each time, whatever order
    // the set gives them in.
    QStringList excluded(excludedTeamSheetSourceKeys.begin(), excludedTeamSheetSourceKeys.end());
    std::sort(excluded.begin(), excluded.end());
    // `now` is written only when the model has no updatedAt of its own, and the model itself is
    // left unchanged. Saving thus does not mark a change; whoever edits the model has to set
    // updatedAt.
    QJsonObject out{{QStringLiteral("commercial_baseline_ends"), ends},
                    {QStringLiteral("extension_reviews"), reviews},
                    {QStringLiteral("project_id"), projectId},
                    {QStringLiteral("updated_at"), labourIsoUtc(updatedAt.value_or(now))},
                    {QStringLiteral("roles"), rolesJson},
                    {QStringLiteral("planning_weeks"), weeksJson},
                    {QStringLiteral("actual_entries"), entriesJson},
                    {QStringLiteral("archived_actual_entries"), archivedJson},
                    {QStringLiteral("forecast_overrides"), overridesJson},
                    {QStringLiteral("excluded_team_sheet_source_keys"), QJsonArray::fromStringList(excluded)}};
    if (commercialAllowanceStatementId) {
        out.insert(QStringLiteral("commercial_allowance_statement_id"), *commercialAllowanceStatementId);
    }
    return out;
}

// Returns the first match if an id occurs twice, and null if it does not occur. The pointer leads
// into `roles`, so do not keep it across a change to that list.
const LabourRolePlan *ProjectLabourModel::roleById(const QString &roleId) const {
    for (const LabourRolePlan &role : roles) {
        if (role.id == roleId) {
            return &role;
        }
    }
    return nullptr;
}

} // namespace pellorin
