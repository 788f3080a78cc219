// The labour model document: tolerant reading of weeks, entries and costings, the shapes that make a
// read fail, what writing and reading again keeps and normalises, week keys, trade keys and ids.

#include "model/labour/domain/project_labour_model.h"

#include "core/values/canonical_json.h"
#include "core/values/json_text_writer.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <limits>

#include "test_registry.h"

using namespace pellorin;

// Checks the labour model by passing small JSON fixtures and hand-built models through its readers
// and writers and comparing the results. Some tests hold the expected values or bytes themselves;
// others take one code path as the standard for another, such as the parsed reader for the direct
// text reader, or the shared kinded writer for the model's own number output. Most tests come as a
// pair, where a slot ending in _data fills a table and the slot of the same name runs once per
// row. The tests share no mutable state, only the constant stamp and the helpers below, so they
// can run alone or in any order.
Q_DECLARE_METATYPE(pellorin::ProjectLabourModel)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A text that fails to parse gives a null document, whose object is empty, so a typing slip in a
// fixture is not reported here: it reads as {} and shows up only as unexpected default values in
// the test.
QJsonObject labourJson(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Serves both as the small model's own time and as the time handed to the writer for models that
// carry none. A fixed value keeps the written text the same from run to run.
const Instant labourStamp = Instant::fromUtcMicroseconds(1709633230123000); // 2024-03-05T10:07:10.123Z

// A small model with one of every record: a staffed and an idle operational week, commercial and
// extension weeks of 0 operatives, a whole and a fractional costing, an entry booked to a role and
// made from the team sheet, a typed entry, an archived entry and an override without a role.
ProjectLabourModel labourSmallModel() {
    // Everything set below appears again, byte for byte, in the expected text of storedText, so a
    // change here must be made there too. Several other tests also copy this model and alter the
    // copy.
    ProjectLabourModel model;
    model.projectId = QStringLiteral("p1");
    LabourRolePlan role;
    role.id = QStringLiteral("r1");
    role.name = QStringLiteral("Joiner");
    role.weeks.insert({QDate(2024, 3, 4), 2, {1, 2, 3}});
    // Writing drops this operational week because its quantity is 0, while the commercial week
    // with the same date and quantity, added next, is kept. The pair shows that the two kinds of
    // week follow different rules.
    role.weeks.insert({QDate(2024, 3, 11), 0, {1, 2, 3, 4, 5}});
    LabourWeekMap priced;
    priced.insert({QDate(2024, 3, 11), 0, {1, 2, 3, 4, 5}});
    role.commercialWeeks.insert(QStringLiteral("main"), priced);
    LabourWeekMap extension;
    extension.insert({QDate(2024, 3, 18), 1, {6}});
    role.commercialExtensionWeeks.insert(QStringLiteral("main"), extension);
    // An untouched costing is stored as a rate of 0.0, 8.0 hours per day and a client value of
    // 0.0, so this entry pins the defaults. The fractional one below is given in the order rate,
    // hours per day, client value.
    role.costings.insert(QStringLiteral("main"), LabourRoleCosting{});
    role.costings.insert(QStringLiteral("loi"), {21.5, 7.5, 1200});
    model.roles = {role};
    model.planningWeeks = {QDate(2024, 3, 4)};

    LabourActualEntry booked;
    booked.id = QStringLiteral("e1");
    booked.statementId = QStringLiteral("main");
    booked.weekStart = QDate(2024, 3, 4);
    booked.tradeName = QStringLiteral("Joiner");
    booked.operativeName = QStringLiteral("Sam \"Chips\" Lee");
    booked.hours = 40;
    booked.hourlyRate = 18.25;
    booked.sourceRoleId = QStringLiteral("r1");
    // Only this entry has a source role and a team sheet key. The expected text has those two
    // members here and leaves them out of the entry that follows, so unset means no member, not an
    // empty text.
    booked.teamSheetSourceKey = QStringLiteral("ts|a1");
    // Statement, trade, operative and rate are left alone on purpose: they are stored as an empty
    // text, "Labour", "Not recorded" and 0.0, which fixes the defaults of a new entry.
    LabourActualEntry typed;
    typed.id = QStringLiteral("e2");
    typed.weekStart = QDate(2024, 3, 4);
    typed.hours = 7.5;
    typed.isAgency = true;
    typed.agencyName = QStringLiteral("Hire Co");
    typed.notes = QStringLiteral("late");
    model.actualEntries = {booked, typed};
    // A copy with a new id, so the archived list must be written with the same members and
    // defaults as the active one.
    LabourActualEntry archived = typed;
    archived.id = QStringLiteral("e0");
    model.archivedActualEntries = {archived};

    LabourForecastOverride item;
    item.id = QStringLiteral("o1");
    item.statementId = QStringLiteral("main");
    item.weekStart = QDate(2024, 3, 25);
    item.tradeName = QStringLiteral("Roofer");
    item.quantity = 2;
    item.hoursPerPerson = 37.5;
    item.hourlyRate = 30;
    model.forecastOverrides = {item};

    model.commercialBaselineEnds = {{QStringLiteral("main"), QStringLiteral("2024-03-11")}};
    model.extensionReviews = {{QStringLiteral("main|r1|2024-03-18"), QStringLiteral("1:6")}};
    // Put in with b before a, and a QSet has no order of its own, so the stored list can match the
    // expected a, b only if the writer sorts the keys.
    model.excludedTeamSheetSourceKeys = {QStringLiteral("ts|b"), QStringLiteral("ts|a")};
    model.updatedAt = labourStamp;
    return model;
}

// What a read gave, as its stored text, with generated ids made one mark so two reads compare; or
// the message of the read's failure.
QString labourReadOutcome(const std::function<ProjectLabourModel()> &read) {
    // Turning both success and failure into one text lets two readers be compared with a single
    // equality check, including the wording of a refusal. Only the model's format error is caught;
    // another exception would escape and fail the test.
    try {
        // Matches role ids such as labour-12-3 and entry ids such as labour-entry-12-3. Two reads
        // of a record without an id generate different ones, so without this step equal reads
        // would look unequal. If the form of generated ids changes, this pattern must follow.
        static const QRegularExpression generated(QStringLiteral("labour-(entry-)?\\d+-\\d+"));
        // The stamp fills in for a model that read no time of its own; otherwise the outcome could
        // depend on when each read ran.
        return QString::fromUtf8(read().toJsonText(labourStamp)).replace(generated, QStringLiteral("<generated>"));
    } catch (const LabourModelFormatError &error) {
        // Stored text starts with a brace, so this prefix cannot be confused with a successful
        // read, and textReadsAsTheParse relies on it to tell the two apart.
        return QStringLiteral("refused: ") + error.message();
    }
}

// Qt Test runs each private slot as a test and calls the matching _data slot first. A pair is
// linked by name alone, so both must be renamed together, and the names given to QFETCH must match
// the columns added.
class TestLabourModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void weekObjects_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QList<int>>("days");
        const QDate monday(2024, 3, 4);
        // 6 March 2024 is a Wednesday, so the week is stored under 4 March. With no day list
        // given, the week gets Monday to Friday.
        QTest::newRow("midweek date filed under its Monday")
            << R"({"week_start":"2024-03-06","quantity":2})" << monday << 2 << QList<int>{1, 2, 3, 4, 5};
        // 10 March is the Sunday that ends the week of 4 March. The time of day after the T does
        // not affect the result.
        QTest::newRow("Sunday belongs to the week before")
            << R"({"week_start":"2024-03-10T18:00:00","quantity":1})" << monday << 1 << QList<int>{1, 2, 3, 4, 5};
        // Days run from 1 for Monday to 7 for Sunday, so 0 and 8 are dropped. The text "3" counts
        // as 3, "x" is dropped, and the second 3 is a duplicate, which leaves just {3}. The
        // missing quantity reads as 0.
        QTest::newRow("working days cleaned")
            << R"({"week_start":"2024-03-04","working_days":[0,8,"3","x",3]})" << monday << 0 << QList<int>{3};
        QTest::newRow("days sorted, weekend kept")
            << R"({"week_start":"2024-03-04","working_days":[7,6,1]})" << monday << 0 << QList<int>{1, 6, 7};
        // An empty list and a missing one differ: here the week keeps no days, while the rows
        // without the member get Monday to Friday.
        QTest::newRow("empty day list is no days")
            << R"({"week_start":"2024-03-04","working_days":[]})" << monday << 0 << QList<int>{};
        QTest::newRow("quantity capped") << R"({"week_start":"2024-03-04","quantity":1500})" << monday << 999
                                         << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("negative quantity")
            << R"({"week_start":"2024-03-04","quantity":-3})" << monday << 0 << QList<int>{1, 2, 3, 4, 5};
        // A JSON number loses its fraction, so 2.7 becomes 2, but the same digits as a text in the
        // next row are not a whole number and give 0 instead. Blanks around a whole text number
        // are ignored, as " 4 " shows.
        QTest::newRow("real quantity cut")
            << R"({"week_start":"2024-03-04","quantity":2.7})" << monday << 2 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("text quantity must be whole")
            << R"({"week_start":"2024-03-04","quantity":"2.7"})" << monday << 0 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("text quantity") << R"({"week_start":"2024-03-04","quantity":" 4 "})" << monday << 4
                                       << QList<int>{1, 2, 3, 4, 5};
    }
    void weekObjects() {
        QFETCH(QString, json);
        QFETCH(QDate, monday);
        QFETCH(int, quantity);
        QFETCH(QList<int>, days);
        const LabourWeekPlan plan = LabourWeekPlan::fromJson(labourJson(json.toUtf8().constData()));
        QCOMPARE(plan.weekStart, monday);
        QCOMPARE(plan.quantity, quantity);
        QCOMPARE(plan.workingDays, days);
    }

    // "soon" is no date, so the week falls back to today's. The expected Monday has to be worked
    // out at run time, and the weekday check holds the result to a Monday without leaning on
    // labourMondayOf.
    void weekWithoutDateFallsInTheCurrentWeek() {
        const LabourWeekPlan plan = LabourWeekPlan::fromJson(labourJson(R"({"quantity":1,"week_start":"soon"})"));
        QCOMPARE(plan.weekStart, labourMondayOf(QDate::currentDate()));
        QCOMPARE(plan.weekStart.dayOfWeek(), 1);
    }

    void entriesAndCostings() {
        // One entry with a fault in nearly every member. Hours of 5000 are cut to the limit of
        // 1000 and a rate of -1 is raised to 0. The text "true" does not count as agency work, a
        // blank trade becomes "Labour", and a blank source role becomes unset rather than empty.
        const LabourActualEntry entry = LabourActualEntry::fromJson(labourJson(
            R"({"hours":5000,"hourly_rate":-1,"is_agency":"true","trade_name":"  ",)"
            R"("operative_name":" Sam ","source_role_id":"  ","agency_name":" Hire Co ","week_start":"2024-03-07"})"));
        QCOMPARE(entry.hours, 1000.0);
        QCOMPARE(entry.hourlyRate, 0.0);
        QVERIFY(!entry.isAgency);
        QCOMPARE(entry.tradeName, QStringLiteral("Labour"));
        QCOMPARE(entry.operativeName, QStringLiteral("Sam"));
        QVERIFY(!entry.sourceRoleId);
        QCOMPARE(entry.agencyName, QStringLiteral("Hire Co"));
        QCOMPARE(entry.statementId, QString());
        QCOMPARE(entry.weekStart, QDate(2024, 3, 4));
        // The fixture has no id, so one is generated. Its value changes from run to run, and only
        // the prefix can be checked.
        QVERIFY(entry.id.startsWith(QStringLiteral("labour-entry-")));

        // Numbers may arrive as texts, exponents included: "1e5" is read as 100000 and then held
        // to the rate limit of 10000. The JSON value true, unlike the text in the entry above,
        // does set the agency flag.
        const LabourActualEntry textual =
            LabourActualEntry::fromJson(labourJson(R"({"hours":"12.5","hourly_rate":"1e5","is_agency":true})"));
        QCOMPARE(textual.hours, 12.5);
        QCOMPARE(textual.hourlyRate, 10000.0);
        QVERIFY(textual.isAgency);

        const LabourForecastOverride item = LabourForecastOverride::fromJson(
            labourJson(R"({"quantity":"3","hours_per_person":"NaN","hourly_rate":"x","notes":" n "})"));
        QCOMPARE(item.quantity, 3);
        QCOMPARE(item.hoursPerPerson, 1000.0); // not a number counts as above the limit
        QCOMPARE(item.hourlyRate, 0.0);
        QCOMPARE(item.notes, QStringLiteral("n"));

        // Costings are treated more loosely than entries. A missing hours_per_day gives 8, but an
        // explicit 0 stays 0, and a rate of -4 is kept where an entry would raise a negative rate
        // to 0.
        QCOMPARE(LabourRoleCosting::fromJson(labourJson(R"({"hourly_rate":21.5})")).hoursPerDay, 8.0);
        QCOMPARE(LabourRoleCosting::fromJson(labourJson(R"({"hours_per_day":0})")).hoursPerDay, 0.0);
        QCOMPARE(LabourRoleCosting::fromJson(labourJson(R"({"hourly_rate":-4})")).hourlyRate, -4.0);
    }

    // Each row has one container of the wrong kind, or one wrong value in a map of texts. The read
    // must fail as a whole here, since carrying on would treat stored data as if it were absent.
    // Wrong items inside a well-formed list are another matter, covered by
    // irregularItemsAreAbsorbed.
    void malformedShapesFail_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("roles a map") << R"({"roles":{}})";
        QTest::newRow("planning weeks a text") << R"({"planning_weeks":"2024-03-04"})";
        QTest::newRow("entries a number") << R"({"actual_entries":3})";
        QTest::newRow("archived entries a map") << R"({"archived_actual_entries":{}})";
        QTest::newRow("overrides a text") << R"({"forecast_overrides":"x"})";
        QTest::newRow("excluded keys a map") << R"({"excluded_team_sheet_source_keys":{}})";
        QTest::newRow("baseline ends a list") << R"({"commercial_baseline_ends":[]})";
        QTest::newRow("baseline end a number") << R"({"commercial_baseline_ends":{"main":3}})";
        // Null is refused as a value inside this map, although null in place of a whole map, such
        // as commercial_baseline_ends, is read as nothing there.
        QTest::newRow("review a null value") << R"({"extension_reviews":{"a":null}})";
        QTest::newRow("role weeks a map") << R"({"roles":[{"name":"Joiner","weeks":{}}]})";
        QTest::newRow("extension weeks a list") << R"({"roles":[{"name":"Joiner","commercial_extension_weeks":[]}]})";
        // Extension weeks are stricter than commercial weeks: a map where a list belongs fails the
        // read here, while the same mistake under commercial_weeks only drops that one statement.
        QTest::newRow("extension entry a map")
            << R"({"roles":[{"name":"Joiner","commercial_extension_weeks":{"main":{}}}]})";
    }
    void malformedShapesFail() {
        QFETCH(QString, json);
        // Passes only when the read throws this exception type; a normal return or an unrelated
        // exception fails the row.
        QVERIFY_THROWS_EXCEPTION(LabourModelFormatError,
                                 ProjectLabourModel::fromJson(labourJson(json.toUtf8().constData())));
    }

    // The counterpart of malformedShapesFail: here the outer shapes are right or null, and only
    // single items are wrong, so the read succeeds and leaves those items out.
    void irregularItemsAreAbsorbed() {
        const ProjectLabourModel model = ProjectLabourModel::fromJson(labourJson(
            R"({"project_id":"p1","roles":[3,{"id":"r1","name":" ","weeks":null,)"
            R"("commercial_weeks":{"main":{"week_start":"2024-03-04"},"loi":[{"week_start":"2024-03-04","quantity":2}]},)"
            R"("costings":{"main":[1],"loi":{"hourly_rate":"20"}}}],)"
            R"("planning_weeks":["2024-03-06","2024-03-04","not a date",null],)"
            R"("actual_entries":[1,{"hours":2}],"excluded_team_sheet_source_keys":["b","a","b",""],)"
            R"("commercial_baseline_ends":null,"updated_at":"yesterday"})"));
        QCOMPARE(model.projectId, QStringLiteral("p1"));
        // The bare 3 in the role list is skipped, and the null weeks of the other item do not stop
        // it from being read as a role.
        QCOMPARE(model.roles.size(), 1);
        const LabourRolePlan &role = model.roles.first();
        QCOMPARE(role.name, QStringLiteral("Labour type"));
        // "main" holds a single week object instead of a list and is dropped, while "loi"
        // survives. The costings behave alike: "main" is a list where an object is needed, and the
        // text "20" under "loi" is read as 20.
        QCOMPARE(role.commercialWeeks.keys(), QStringList{"loi"});
        QCOMPARE(role.costings.keys(), QStringList{"loi"});
        QCOMPARE(role.costings.value("loi").hourlyRate, 20.0);
        // 6 and 4 March share a Monday, so they become one week. The unreadable text and the null
        // are dropped, unlike a week object without a usable date, which falls back to the current
        // week.
        QCOMPARE(model.planningWeeks, QList<QDate>{QDate(2024, 3, 4)});
        QCOMPARE(model.actualEntries.size(), 1);
        // The repeated b collapses in the set and the empty key is left out.
        QCOMPARE(model.excludedTeamSheetSourceKeys, (QSet<QString>{"a", "b"}));
        // A time that cannot be read leaves the model without one; it does not fail the read or
        // take the current time.
        QVERIFY(!model.updatedAt);
        QVERIFY(!model.commercialAllowanceStatementId);
    }

    void noRolesReadAsTheBlankRoles_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("no key") << R"({})";
        QTest::newRow("empty list") << R"({"roles":[]})";
        // Skipping each item leaves an empty role list, so the fallback must be decided after the
        // items are filtered, not by whether the list in the JSON was empty.
        QTest::newRow("only non-objects") << R"({"roles":[1,"x",null]})";
    }
    void noRolesReadAsTheBlankRoles() {
        QFETCH(QString, json);
        const ProjectLabourModel model = ProjectLabourModel::fromJson(labourJson(json.toUtf8().constData()));
        // Joining id and name lets one comparison check the ids, the names, their order and the
        // number of roles.
        QStringList names;
        for (const LabourRolePlan &role : model.roles) {
            names.append(role.id + u'=' + role.name);
        }
        QCOMPARE(names, (QStringList{"site-manager=Site Manager", "joiner=Joiner", "labourer=Labourer"}));
    }

    void writingAndReadingBack() {
        ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p9"));
        // A reference into the role list, so no role may be added or removed while it is in use.
        // Index 1 is the joiner in the blank model's order.
        LabourRolePlan &joiner = model.roles[1];
        joiner.weeks.insert({QDate(2024, 3, 11), 0, {1, 2, 3, 4, 5}});
        joiner.weeks.insert({QDate(2024, 3, 4), 2, {1, 2, 3}});
        LabourWeekMap commercial;
        // One week of 0 operatives goes into both the commercial and the extension map, to show
        // that neither drops it as the operational weeks do.
        commercial.insert({QDate(2024, 3, 11), 0, {1, 2}});
        joiner.commercialWeeks.insert(QStringLiteral("main"), commercial);
        joiner.commercialExtensionWeeks.insert(QStringLiteral("main"), commercial);
        joiner.costings.insert(QStringLiteral("main"), {25.5, 7.5, 120});
        model.planningWeeks = {QDate(2024, 3, 4)};
        model.excludedTeamSheetSourceKeys = {"z", "a"};
        // This sets the optional to an empty text, which is not the same as leaving it unset: an
        // empty text is written as a member, an unset one is not.
        model.commercialAllowanceStatementId = QString();
        // The offset is taken off when writing, so 10:20:30 at +01:00 becomes 09:20:30Z, and all
        // six fraction digits are kept.
        model.updatedAt = Instant::parse(QStringLiteral("2024-03-05T10:20:30.123456+01:00"));

        const QJsonObject json = model.toJson();
        QCOMPARE(json.value("updated_at").toString(), QStringLiteral("2024-03-05T09:20:30.123456Z"));
        QCOMPARE(json.value("excluded_team_sheet_source_keys").toArray(), (QJsonArray{"a", "z"}));
        // The fallback "absent" tells a missing member from an empty one; with a plain toString
        // both would compare equal to the empty text.
        QCOMPARE(json.value("commercial_allowance_statement_id").toString("absent"), QString());
        const QJsonObject joinerJson = json.value("roles").toArray().at(1).toObject();
        QCOMPARE(joinerJson.value("weeks").toArray().size(), 1); // the week of 0 operatives is dropped
        QCOMPARE(joinerJson.value("commercial_weeks").toObject().value("main").toArray().size(), 1);
        QCOMPARE(joinerJson.value("commercial_extension_weeks").toObject().value("main").toArray().size(), 1);

        // The comparison is made on the JSON, not on the models: the first model still has its
        // week of 0 operatives, so it holds two operational weeks where the one read back holds
        // one.
        const ProjectLabourModel back = ProjectLabourModel::fromJson(json);
        QCOMPARE(back.toJson(), json);
        QCOMPARE(back.roles.at(1).weeks.size(), 1);
        QCOMPARE(back.roles.at(1).costings.value("main"), (LabourRoleCosting{25.5, 7.5, 120}));
        QCOMPARE(back.commercialAllowanceStatementId, std::optional<QString>(QString()));

        // With no time in the model, the time passed to the writer is used: 1700000000000000
        // microseconds is 2023-11-14T22:13:20Z. A time in whole milliseconds is written with three
        // fraction digits, not six.
        ProjectLabourModel unstamped = back;
        unstamped.updatedAt.reset();
        unstamped.commercialAllowanceStatementId.reset();
        const QJsonObject fresh = unstamped.toJson(Instant::fromUtcMicroseconds(1700000000000000));
        QCOMPARE(fresh.value("updated_at").toString(), QStringLiteral("2023-11-14T22:13:20.000Z"));
        QVERIFY(!fresh.contains("commercial_allowance_statement_id"));
    }

    // Compares exact bytes, so the order of members and the form of numbers are part of the check.
    // Rates, hours and client values are written with a decimal part even when whole, as in 40.0,
    // while quantities and days stay integers.
    void storedText() {
        const QByteArray expected =
            R"({"commercial_baseline_ends":{"main":"2024-03-11"},)"
            R"("extension_reviews":{"main|r1|2024-03-18":"1:6"},)"
            R"("project_id":"p1","updated_at":"2024-03-05T10:07:10.123Z",)"
            R"("roles":[{"id":"r1","name":"Joiner",)"
            R"("weeks":[{"week_start":"2024-03-04","quantity":2,"working_days":[1,2,3]}],)"
            R"("commercial_extension_weeks":{"main":[{"week_start":"2024-03-18","quantity":1,"working_days":[6]}]},)"
            R"("commercial_weeks":{"main":[{"week_start":"2024-03-11","quantity":0,"working_days":[1,2,3,4,5]}]},)"
            R"("costings":{"loi":{"hourly_rate":21.5,"hours_per_day":7.5,"client_paid_value":1200.0},)"
            R"("main":{"hourly_rate":0.0,"hours_per_day":8.0,"client_paid_value":0.0}}}],)"
            R"("planning_weeks":["2024-03-04"],)"
            R"("actual_entries":[{"id":"e1","statement_id":"main","week_start":"2024-03-04","trade_name":"Joiner",)"
            // A quote escaped inside the text (an ordinary literal: the escape is the point).
            "\"operative_name\":\"Sam \\\"Chips\\\" "
            "Lee\",\"hours\":40.0,\"hourly_rate\":18.25,\"source_role_id\":\"r1\","
            R"("is_agency":false,"agency_name":"","notes":"","team_sheet_source_key":"ts|a1"},)"
            R"({"id":"e2","statement_id":"","week_start":"2024-03-04","trade_name":"Labour",)"
            R"("operative_name":"Not recorded","hours":7.5,"hourly_rate":0.0,)"
            R"("is_agency":true,"agency_name":"Hire Co","notes":"late"}],)"
            R"("archived_actual_entries":[{"id":"e0","statement_id":"","week_start":"2024-03-04","trade_name":"Labour",)"
            R"("operative_name":"Not recorded","hours":7.5,"hourly_rate":0.0,)"
            R"("is_agency":true,"agency_name":"Hire Co","notes":"late"}],)"
            R"("forecast_overrides":[{"id":"o1","statement_id":"main","week_start":"2024-03-25","trade_name":"Roofer",)"
            R"("quantity":2,"hours_per_person":37.5,"hourly_rate":30.0,"is_agency":false,"agency_name":"","notes":""}],)"
            R"("excluded_team_sheet_source_keys":["ts|a","ts|b"]})";
        const ProjectLabourModel model = labourSmallModel();
        QCOMPARE(model.toJsonText(), expected);
        // The records write the same objects on their own.
        QCOMPARE(model.roles.first().costings.value("main").toJsonText(),
                 QByteArray(R"({"hourly_rate":0.0,"hours_per_day":8.0,"client_paid_value":0.0})"));
        // Finding each record's own text inside the whole document shows that a record is written
        // the same way alone as when nested, down to the byte.
        QVERIFY(expected.contains(model.actualEntries.first().toJsonText()));
        QVERIFY(expected.contains(model.forecastOverrides.first().toJsonText()));
        QVERIFY(expected.contains(model.roles.first().toJsonText()));
        // The object form holds the same document.
        QCOMPARE(QJsonDocument::fromJson(expected).object(), model.toJson());
    }

    void allowanceStatementInTheText_data() {
        QTest::addColumn<std::optional<QString>>("statement");
        QTest::addColumn<QByteArray>("written");
        // The expected fragment joins the project id directly to updated_at, so a match proves
        // that nothing was written between them. The other rows find the member in that same gap.
        QTest::newRow("not set: no key") << std::optional<QString>() << QByteArray(R"("project_id":"p1","updated_at")");
        QTest::newRow("empty text kept") << std::optional<QString>(QString())
                                         << QByteArray(R"("project_id":"p1","commercial_allowance_statement_id":"",)"
                                                       R"("updated_at")");
        QTest::newRow("a statement") << std::optional<QString>(QStringLiteral("main"))
                                     << QByteArray(R"("project_id":"p1","commercial_allowance_statement_id":"main",)"
                                                   R"("updated_at")");
    }
    void allowanceStatementInTheText() {
        QFETCH(std::optional<QString>, statement);
        QFETCH(QByteArray, written);
        ProjectLabourModel model = labourSmallModel();
        model.commercialAllowanceStatementId = statement;
        const QByteArray text = model.toJsonText();
        QVERIFY2(text.contains(written), text.constData());
        // Reading back must keep three states apart: unset, empty and a real statement. Treating
        // empty as unset would pass the text check and fail here.
        QCOMPARE(ProjectLabourModel::fromJson(QJsonDocument::fromJson(text).object()).commercialAllowanceStatementId,
                 statement);
    }

    void storedTextReadsBackToItself_data() {
        QTest::addColumn<ProjectLabourModel>("model");
        QTest::newRow("blank model") << ProjectLabourModel::blank(QStringLiteral("p2"));
        QTest::newRow("every record kind") << labourSmallModel();
        ProjectLabourModel awkward = labourSmallModel();
        awkward.commercialAllowanceStatementId = QString();
        awkward.roles.first().name = QString::fromUtf8("Pl\u00e2trier \U0001F528 \t/");
        // Very small and very large values, along with 0.1, which has no exact binary form, must
        // read back as the very same double, or the second writing would differ from the first.
        awkward.roles.first().costings.insert(QStringLiteral("tiny"), {0.1, 1e-7, 1e21});
        // Negative costings survive a read because they are not raised to 0, so they can stand in
        // a round trip.
        awkward.roles.first().costings.insert(QStringLiteral("negative"), {-4, -0.5, -1200});
        // Exactly the upper limit for hours, so reading leaves it alone. A larger value would be
        // cut and the text could not come back unchanged.
        awkward.actualEntries.first().hours = 1000;
        awkward.actualEntries.first().hourlyRate = 0.07;
        awkward.updatedAt = Instant::fromUtcMicroseconds(1709633230123456);
        QTest::newRow("awkward numbers and texts") << awkward;
    }
    void storedTextReadsBackToItself() {
        QFETCH(ProjectLabourModel, model);
        const QByteArray text = model.toJsonText(labourStamp);
        // Checking for a parse error comes first, since a text that failed to parse would read as
        // an empty object and be reported as a puzzling difference in content.
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const ProjectLabourModel back = ProjectLabourModel::fromJson(document.object());
        // Written again at another time: the stored time is the model's own.
        QCOMPARE(back.toJsonText(Instant::fromUtcMicroseconds(0)), text);
    }

    // Every real the stored text holds is written as the kinded writer writes it: the amounts a model
    // usually holds (pence, half hours) by the writer's own short path, the rest through the kinded
    // writer, with no difference at the edge between the two.
    void realsWrittenAsTheKindedWriter_data() {
        QTest::addColumn<double>("value");
        // The list mixes signed zero, whole pence, fractions finer than pence, values around 1e13
        // and the extremes of double. Neighbouring doubles are 1 apart from 2^52 upwards, so
        // 4503599627370496.5 is already rounded to 4503599627370496 when it gets here.
        const double values[] = {0.0,
                                 -0.0,
                                 8,
                                 -1200,
                                 21.25,
                                 18.5,
                                 2500.75,
                                 0.05,
                                 0.07,
                                 0.1,
                                 -0.5,
                                 -3.75,
                                 0.125,
                                 1.0 / 3,
                                 1e-7,
                                 123456789012.34,
                                 9999999999999.99,
                                 1e13,
                                 -1e13,
                                 4503599627370496.5,
                                 1e21,
                                 1e300,
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity()};
        int row = 0;
        for (const double value : values) {
            // The running number keeps row names distinct even where two values would print alike.
            QTest::addRow("%d: %s", row++, kindedJsonText(QCborValue(value)).constData()) << value;
        }
    }
    void realsWrittenAsTheKindedWriter() {
        QFETCH(double, value);
        // The expected text comes from the kinded writer itself, so the test demands agreement
        // rather than a fixed format, for NaN and infinity too. A QCborValue made from a double
        // stays a real, so 8 is expected as 8.0, not 8.
        const QByteArray kinded = kindedJsonText(QCborValue(value));
        QCOMPARE(LabourRoleCosting({value, value, value}).toJsonText(), "{\"hourly_rate\":" + kinded +
                                                                            ",\"hours_per_day\":" + kinded +
                                                                            ",\"client_paid_value\":" + kinded + "}");
    }

    // Names are written as the app writes every JSON text, plain ASCII and escapes alike.
    void textsWrittenAsTheAppWritesThem_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("Joiner 2");
        QTest::newRow("empty") << QString();
        QTest::newRow("quote and backslash") << QStringLiteral("Sam \"Chips\" \\ Lee");
        // JSON requires the character 0x01 to be escaped but not 0x7f, so the pair sits on both
        // sides of that rule.
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc") + QChar(0x01) + QChar(0x7f);
        QTest::newRow("accents and a pair") << QString::fromUtf8("Pl\u00e2trier \U0001F528");
        // Half of a surrogate pair has no valid UTF-8 form. The test asks only that the model's
        // writer treats it just as appendJsonString does.
        QTest::newRow("a lone surrogate") << QStringLiteral("x") + QChar(0xd800) + QStringLiteral("y");
    }
    void textsWrittenAsTheAppWritesThem() {
        QFETCH(QString, name);
        LabourRolePlan role;
        role.id = name;
        role.name = name;
        QByteArray quoted;
        appendJsonString(quoted, name);
        const QByteArray text = role.toJsonText();
        // The role has no weeks, so the text must go on with an empty list straight after the
        // name. That pins where both quoted texts end as well as what they hold.
        QVERIFY2(text.startsWith("{\"id\":" + quoted + ",\"name\":" + quoted + ",\"weeks\":[]"), text.constData());
    }

    // The stored text read straight into the records gives exactly what the parsed reader gives on
    // Qt's parse of it: today's form, the odd forms peers and older copies wrote, and the same
    // refusal for a document of the wrong shape.
    void textReadsAsTheParse_data() {
        QTest::addColumn<QByteArray>("text");
        // A separate expectation is needed because two readers that both refuse, or both accept,
        // would agree even if the fixture had stopped showing what its name says.
        QTest::addColumn<bool>("refused"); // what the parsed reader does, so each fixture is what it says
        QTest::newRow("today's form") << labourSmallModel().toJsonText(labourStamp) << false;
        ProjectLabourModel awkward = labourSmallModel();
        awkward.roles.first().name = QString::fromUtf8("Pl\u00e2trier \U0001F528 \"lead\" \t/");
        awkward.roles.first().costings.insert(QStringLiteral("tiny"), {0.1, 1e-7, 1e21});
        awkward.actualEntries.first().operativeName = QString::fromUtf8("Zo\u00eb \u0106wik\u0142a");
        awkward.commercialAllowanceStatementId = QString();
        QTest::newRow("unicode names, awkward numbers") << awkward.toJsonText(labourStamp) << false;
        QTest::newRow("empty object: the blank roles") << QByteArray("{}") << false;
        // Two reads generate different ids for these records, which is why the outcomes are
        // compared with generated ids masked.
        QTest::newRow("missing ids, names, dates and days")
            << QByteArray(R"({"roles":[{"weeks":[{"quantity":1}]}],"actual_entries":[{}],"forecast_overrides":[{}]})")
            << false;
        // No expected values are listed for this mixture; the parsed reader's result is the
        // standard, so each conversion rule must be matched by the text reader as well.
        QTest::newRow("numbers as texts, texts as numbers")
            << QByteArray(
                   R"({"project_id":12,"updated_at":" 2024-03-05T10:07:10Z ","roles":[{"id":7,"name":" Joiner ",)"
                   R"("weeks":[{"week_start":"2024-03-06T10:00:00Z","quantity":"3","working_days":["1"," 2",3.0,9,)"
                   R"("x",null,[4],{"a":5},5,5,7.5]},{"week_start":20240311,"quantity":2.9,"working_days":"1"}],)"
                   R"("costings":{"main":{"hourly_rate":"21.5","hours_per_day":"nan","client_paid_value":true}}}],)"
                   R"("actual_entries":[{"id":12,"hours":"40","hourly_rate":"1e3","is_agency":"true",)"
                   R"("week_start":" 2024-03-04 ","trade_name":" ","operative_name":{"a":1},"source_role_id":" r1 ",)"
                   R"("notes":5,"agency_name":null}],"forecast_overrides":[{"quantity":"2","hours_per_person":1e9,)"
                   R"("hourly_rate":-3,"statement_id":4.5}],"planning_weeks":["2024-03-06","2024-03-04",20240311,)"
                   R"(null,"no"],"excluded_team_sheet_source_keys":["b",1,"",null,"b"]})")
            << false;
        QTest::newRow("extra keys and items skipped")
            << QByteArray(
                   R"({"future":{"deep":[[[{"x":1}]]]},"roles":[3,null,{"id":"r","name":"N","extra":[1,{"a":null}],)"
                   R"("commercial_weeks":{"main":[{"week_start":"2024-03-04","quantity":1,"note":"x"},"w"],"bad":3},)"
                   R"("commercial_extension_weeks":null,"costings":{"main":[1],"loi":{"hourly_rate":20}}}],)"
                   R"("commercial_baseline_ends":null,"extension_reviews":{"k":"1:6"}})")
            << false;
        QTest::newRow("same Monday twice, escaped names")
            << QByteArray(
                   "{\"pro\\u006aect_id\":\"p\\u00e9\",\"roles\":[{\"id\":\"r\",\"name\":\"\\ud83d\\ude00 \\\"q\\\" "
                   "\\\\ \\/\","
                   R"("weeks":[{"week_start":"2024-03-04","quantity":1},{"week_start":"2024-03-10","quantity":4}]}]})")
            << false;
        // 9223372036854775807 is the largest signed 64-bit integer and the number after it no
        // longer fits. 2e0 and 6.0 are whole numbers spelt as reals. The dates include a day that
        // does not exist, a month without its leading zero, and a year whose first digit is an
        // escape.
        QTest::newRow("days and quantities as integers at their edges")
            << QByteArray(
                   R"({"roles":[{"id":"r","weeks":[{"week_start":"2024-03-04","quantity":-0,)"
                   R"("working_days":[-1,0,1,7,8,9223372036854775807,9223372036854775808,-0,2e0,6.0,4,4]},)"
                   R"({"week_start":"2024-03-11","quantity":9223372036854775808,"working_days":[5,1]},)"
                   R"({"week_start":"2024-03-18","quantity":1000,"working_days":[]},)"
                   R"({"week_start":"2024-02-30","quantity":1},{"week_start":"2024-3-25","quantity":2},)"
                   R"({"week_start":"\u0032024-04-01","quantity":3},{"week_start":" 2024-04-08","quantity":4}]}]})")
            << false;
        // The later "m" is a plain 3, so the list read for the first "m" must not survive. A
        // reader that fills records as it goes has to undo what the earlier value put there.
        QTest::newRow("a member named twice: the last counts")
            << QByteArray(R"({"project_id":"a","project_id":"b","roles":[{"id":"r","weeks":[],)"
                          R"("commercial_weeks":{"m":[{"quantity":1}],"m":3}}]})")
            << false;
        // Strict JSON rules out a raw control character inside a text and a number ending in its
        // decimal point, and the lone surrogate escape names no character. The text reader must
        // still give what Qt's parse gives.
        QTest::newRow("forms only Qt takes")
            << QByteArray(
                   "{\"project_id\":\"p\\ud800\",\"roles\":[{\"name\":\"A\x01\",\"weeks\":[{\"quantity\":1.}]}]}")
            << false;
        QTest::newRow("roles a map") << QByteArray(R"({"roles":{}})") << true;
        QTest::newRow("baseline end a number") << QByteArray(R"({"commercial_baseline_ends":{"main":3}})") << true;
        QTest::newRow("extension entry a map")
            << QByteArray(R"({"roles":[{"name":"Joiner","commercial_extension_weeks":{"main":{}}}]})") << true;
        // The outcomes include the error message, so the text reader must report the same failure
        // as the parsed reader, even if it meets another wrong member earlier in the text.
        QTest::newRow("two wrong shapes: the parsed reader's first")
            << QByteArray(R"({"planning_weeks":"x","commercial_baseline_ends":[],"roles":[{"weeks":{}}]})") << true;
        // The first "roles" would be refused on its own, but the later empty list replaces it. The
        // text reader therefore cannot refuse as soon as it meets a wrong shape.
        QTest::newRow("a wrong shape hidden by the later value") << QByteArray(R"({"roles":{},"roles":[]})") << false;
        QTest::newRow("not an object") << QByteArray("[]") << false;
        QTest::newRow("not JSON") << QByteArray("{\"roles\":[") << false;
        // Qt rejects the whole document for the trailing x, leaving an empty object. The text
        // reader must then discard the project id it has already passed, and it learns this only
        // at the end.
        QTest::newRow("text after the object") << QByteArray(R"({"project_id":"p"} x)") << false;
    }
    void textReadsAsTheParse() {
        QFETCH(QByteArray, text);
        QFETCH(bool, refused);
        const QString parsed =
            labourReadOutcome([&text] { return ProjectLabourModel::fromJson(QJsonDocument::fromJson(text).object()); });
        // Checks the fixture before the comparison, so a failure here points to the row or the
        // parsed reader, and one on the next check to the text reader.
        QCOMPARE(parsed.startsWith(QStringLiteral("refused: ")), refused);
        QCOMPARE(labourReadOutcome([&text] { return ProjectLabourModel::fromJsonText(text); }), parsed);
    }

    // 13 March is the Wednesday of the week of 11 March, so the third week replaces the first: its
    // quantity goes from 1 to 4, still in first place. Weeks therefore stay in the order they
    // first appeared, not in date order.
    void laterWeekOfTheSameMondayKeepsItsPlace() {
        const LabourRolePlan role = LabourRolePlan::fromJson(
            labourJson(R"({"id":"r","name":"Joiner","weeks":[{"week_start":"2024-03-11","quantity":1},)"
                       R"({"week_start":"2024-03-04","quantity":1},{"week_start":"2024-03-13","quantity":4}]})"));
        QCOMPARE(role.weeks.size(), 2);
        QCOMPARE(role.weeks.plans().first().weekStart, QDate(2024, 3, 11));
        QCOMPARE(role.weeks.plans().first().quantity, 4);
    }

    void weekKeys_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("key");
        QTest::newRow("Monday") << QDate(2024, 3, 4) << "2024-03-04";
        QTest::newRow("Sunday") << QDate(2024, 3, 10) << "2024-03-04";
        // 1 January 2025 is a Wednesday, so the key belongs to the Monday two days earlier and
        // carries the old year.
        QTest::newRow("across a year") << QDate(2025, 1, 1) << "2024-12-30";
        // This Sunday lies six days after its Monday, and stepping back must count calendar days,
        // not blocks of 24 hours, to land on 25 March.
        QTest::newRow("over the clocks going forward") << QDate(2024, 3, 31) << "2024-03-25";
        QTest::newRow("over the clocks going back") << QDate(2024, 10, 30) << "2024-10-28";
    }
    void weekKeys() {
        QFETCH(QDate, date);
        QFETCH(QString, key);
        QCOMPARE(labourWeekKey(date), key);
    }

    void tradeKeys_data() {
        QTest::addColumn<QString>("trade");
        QTest::addColumn<QString>("key");
        QTest::newRow("agency word dropped") << "Agency Joiner"
                                             << "joiner";
        QTest::newRow("blanks around") << "  joiner "
                                       << "joiner";
        QTest::newRow("agency inside a word stays") << "Agencyworks"
                                                    << "agencyworks";
        // An underscore counts as part of a word, so "agency" does not stand alone here and is
        // kept; only afterwards does the underscore turn into a hyphen. Dropping the word after
        // replacing symbols would give "labour" instead.
        QTest::newRow("underscore is a word character") << "agency_labour"
                                                        << "agency-labour";
        QTest::newRow("site managers") << "Site Managers"
                                       << "site-management";
        // The double blank and the exclamation mark show that a run of other characters makes one
        // gap and that none is left at the end, so this matches the same special case as the
        // plural above.
        QTest::newRow("site manager") << "site  manager!"
                                      << "site-management";
        QTest::newRow("site management") << "Site Management"
                                         << "site-management";
        QTest::newRow("brackets and digits") << "Ground Worker (2nd fix)"
                                             << "ground-worker-2nd-fix";
        // With no letters or digits left, the key is empty rather than a lone hyphen, so callers
        // must expect an empty key. "agency" alone ends the same way.
        QTest::newRow("only symbols") << " & "
                                      << "";
        // Each separate "agency" goes, whatever its case or place, and the hyphen before the last
        // one does not stay behind.
        QTest::newRow("agency twice and at the end") << "Agency agency JOINER-AGENCY"
                                                     << "joiner";
        QTest::newRow("agency alone") << "agency"
                                      << "";
        QTest::newRow("agency joined to letters on one side") << "xagency agencyx"
                                                              << "xagency-agencyx";
        // Only plain ASCII letters and digits are kept: the accented letter becomes a gap instead
        // of turning into a plain a, which splits the word into "pl-trier".
        QTest::newRow("accented letter is a gap") << QString::fromUtf8("Pl\u00e2trier (agency)") << "pl-trier";
    }
    void tradeKeys() {
        QFETCH(QString, trade);
        QFETCH(QString, key);
        QCOMPARE(normaliseLabourTrade(trade), key);
    }

    // Both kinds of id go into one set, so 200 rounds must give 400 entries: no repeats within a
    // kind and none between the two. The loop runs fast enough that a coarse clock reading alone
    // would not keep the ids apart.
    void idsNeverRepeat() {
        QSet<QString> ids;
        for (int i = 0; i < 200; ++i) {
            ids.insert(newLabourRoleId());
            ids.insert(newLabourEntryId());
        }
        QCOMPARE(ids.size(), 400);
        // The masking pattern in labourReadOutcome depends on this prefix.
        QVERIFY(newLabourRoleId().startsWith(QStringLiteral("labour-")));
    }
};

} // namespace

// The class carries Q_OBJECT inside a .cpp file, so its moc output has to be included here, after
// the class is defined; without it the test's meta-object would be missing at link time.
PELLORIN_TEST_GUILESS_MAIN(TestLabourModel)
#include "test_labour_model.moc"
