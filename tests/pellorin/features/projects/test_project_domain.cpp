// The project record's tolerant readers, the status rules and their alignment, the stored detail
// overrides and the shaping of the register.

#include "core/errors/app_error.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/project_detail_overrides.h"
#include "model/projects/domain/project_register.h"
#include "model/projects/domain/project_update.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "project_rows.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::row;

// Needed for the status columns of the data tables below.
Q_DECLARE_METATYPE(ProjectStatus)

namespace {

// The compact form in which stored overrides are handed to detailoverrides::apply().
QString text(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Passed in wherever a rule depends on the day, so the results do not change with the clock.
const QDate today(2026, 6, 10);

} // namespace

// Checks functions that work on values alone: rows go in as JSON, and projects, payloads or lists
// come out. The slots share nothing but the fixed date, so they can run in any order.
class TestProjectDomain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timestampReader_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid for none
        // The expected instant keeps milliseconds only, so the .123456 of the first row has to be
        // cut to .123. That row's 08:00 at +01:00 is 07:00 UTC.
        const QDateTime seven(QDate(2026, 6, 5), QTime(7, 0, 0, 123), Qt::UTC);
        QTest::newRow("offset, microseconds") << "2026-06-05T08:00:00.123456+01:00" << seven;
        QTest::newRow("short offset") << "2026-06-05T08:00:00.123+01" << seven;
        QTest::newRow("zulu") << "2026-06-05T07:00:00.123Z" << seven;
        // 23:00 on 4 June at eight hours behind UTC is 07:00 on 5 June. The text has no fraction,
        // so `seven` cannot be used here.
        QTest::newRow("negative offset across midnight")
            << "2026-06-04T23:00:00-08:00" << QDateTime(QDate(2026, 6, 5), QTime(7, 0), Qt::UTC);
        QTest::newRow("space separator") << "2026-06-05 07:00:00.123+00" << seven;
        // A date without a time means midnight in local time, not in UTC.
        QTest::newRow("date only") << "2026-06-05" << QDateTime(QDate(2026, 6, 5), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("nonsense") << "soon" << QDateTime();
        // Hour 25 is refused and does not roll over into the next day.
        QTest::newRow("impossible hour") << "2026-06-05T25:00:00Z" << QDateTime();
    }
    void timestampReader() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto read = projectrows::dateTime(QJsonValue(text));
        QCOMPARE(read.has_value(), expected.isValid());
        if (read) {
            // Compares instants, since the value read may carry another offset than the expected
            // one.
            QCOMPARE(read->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        }
    }

    void recordReading() {
        // Wordings that are not known fall back instead of failing: "design_build" gives an
        // unconfirmed route, the text "true" does not count as a boolean, and "archived" becomes
        // planned.
        const Project p = Project::fromJson(row("p1", {{"procurement_route", "design_build"},
                                                       {"contractor_design", "true"},
                                                       {"design_stage", ""},
                                                       {"status", "archived"},
                                                       {"project_start_date", "2026-03-02"},
                                                       {"project_visibility", "tender_workspace"}}));
        QCOMPARE(p.procurementRoute, ProcurementRoute::unconfirmed);
        QVERIFY(!p.contractorDesign);
        QCOMPARE(p.designStage, QString());
        QCOMPARE(p.designApproach, QStringLiteral("Not yet confirmed"));
        QCOMPARE(p.status, ProjectStatus::planned);
        QCOMPARE(p.projectStartDate, QDate(2026, 3, 2));
        QVERIFY(p.isTenderWorkspace);
        // The route is recognised in this spelling, unlike the snake case one above.
        QCOMPARE(Project::fromJson(row("p2", {{"procurement_route", "designBuild"}})).procurementRoute,
                 ProcurementRoute::designBuild);
    }

    // The limit of the tolerance: a missing id, or a number where text belongs, makes the whole
    // row unreadable, even in an optional column such as the client's name.
    void rowsThatCannotBeRead_data() {
        QTest::addColumn<QJsonObject>("bad");
        QTest::newRow("no id") << QJsonObject{{"project_name", "A"}};
        QTest::newRow("numeric name") << QJsonObject{{"id", "p"}, {"project_name", 5}};
        QTest::newRow("numeric client") << row("p", {{"client_name", 7}});
    }
    void rowsThatCannotBeRead() {
        QFETCH(QJsonObject, bad);
        QVERIFY_THROWS_EXCEPTION(RowTypeError, Project::fromJson(bad));
    }

    void defectsFieldsImplyStatus_data() {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<ProjectStatus>("expected");
        // With no usable status, a liability period or a defects end date is enough to place the
        // project in its defects period.
        QTest::newRow("no status, months")
            << QJsonObject{{"status", QJsonValue::Null}, {"defects_liability_months", 12}}
            << ProjectStatus::defectsPeriod;
        QTest::newRow("blank status, end date")
            << QJsonObject{{"status", "  "}, {"defects_end_date", "2027-01-01"}} << ProjectStatus::defectsPeriod;
        QTest::newRow("no status, nothing") << QJsonObject{{"status", ""}} << ProjectStatus::planned;
        // A written status wins over the defects fields, so this one stays active.
        QTest::newRow("active keeps") << QJsonObject{{"status", "Active"}, {"defects_start_date", "2026-01-01"}}
                                      << ProjectStatus::active;
    }
    void defectsFieldsImplyStatus() {
        QFETCH(QJsonObject, fields);
        QFETCH(ProjectStatus, expected);
        QCOMPARE(Project::fromJson(row("p", fields)).status, expected);
    }

    void cacheRoundTrip_data() {
        QTest::addColumn<ProjectStatus>("status");
        for (const ProjectStatus s : allProjectStatuses) {
            QTest::newRow(qPrintable(projectstatus::valueName(s))) << s;
        }
    }
    void cacheRoundTrip() {
        QFETCH(ProjectStatus, status);
        // Brings a date, a time with milliseconds, a fraction, a whole number and a route through
        // the cache. The defects months also check that the cached status is read as written: a
        // planned project must not come back as one in its defects period.
        Project p = Project::fromJson(row("p1", {{"client_name", "Acme"},
                                                 {"project_start_date", "2026-02-03"},
                                                 {"created_at", "2026-01-05T10:00:00.123Z"},
                                                 {"contract_value", 1250.5},
                                                 {"defects_liability_months", 12},
                                                 {"procurement_route", "traditional"}}));
        p.status = status;
        const QJsonObject cached = p.toCacheJson();
        // The cache holds the label, not the database text: planned is cached as "Pre-start", and
        // the reader has to accept both.
        QCOMPARE(cached.value("status").toString(), projectstatus::label(status));
        const Project back = Project::fromJson(cached);
        // Comparing the second cache document with the first covers all cached fields at once.
        QCOMPARE(back.toCacheJson(), cached);
        QCOMPARE(back.status, status);
    }

    // Letter case, outer blanks, and the choice of blank, hyphen or underscore between words make
    // no difference.
    void fromDatabase_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<ProjectStatus>("expected");
        QTest::newRow("ACTIVE") << "ACTIVE" << ProjectStatus::active;
        QTest::newRow("on_hold") << "on_hold" << ProjectStatus::onHold;
        QTest::newRow("On hold") << "On hold" << ProjectStatus::onHold;
        QTest::newRow("On-Hold") << "On-Hold" << ProjectStatus::onHold;
        QTest::newRow("Pre-start") << "Pre-start" << ProjectStatus::planned;
        QTest::newRow("PRE_START") << "PRE_START" << ProjectStatus::planned;
        QTest::newRow("Defects-Period") << "Defects-Period" << ProjectStatus::defectsPeriod;
        QTest::newRow("liability with blanks") << "  Defects liability period " << ProjectStatus::defectsPeriod;
        QTest::newRow("delayed") << "delayed" << ProjectStatus::planned;
        // Near matches do not count: "complete" is unknown and falls back to planned, while
        // "completed" is read.
        QTest::newRow("complete") << "complete" << ProjectStatus::planned;
        QTest::newRow("blank") << "   " << ProjectStatus::planned;
        QTest::newRow("Completed") << "completed" << ProjectStatus::completed;
    }
    void fromDatabase() {
        QFETCH(QString, written);
        QFETCH(ProjectStatus, expected);
        QCOMPARE(projectstatus::fromDatabase(written), expected);
    }

    // Each status has a text for the database and a label for display. They differ for planned, so
    // using one for the other would write "Pre-start" to the table.
    void storedText() {
        QCOMPARE(projectstatus::storedText(ProjectStatus::planned), QStringLiteral("Planned"));
        QCOMPARE(projectstatus::label(ProjectStatus::planned), QStringLiteral("Pre-start"));
        QCOMPARE(projectstatus::storedText(ProjectStatus::onHold), QStringLiteral("On-Hold"));
        QCOMPARE(projectstatus::fromDatabase(std::nullopt), ProjectStatus::planned);
    }

    // A planned project becomes active once its start date is reached, unless its status was set
    // at or after midnight, local time, of the start day.
    void alignment_data() {
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDateTime>("changedAt"); // invalid for none
        QTest::addColumn<ProjectStatus>("expected");
        const QDate yesterday = today.addDays(-1);
        const auto local = [](QDate d, int h, int m = 0) { return QDateTime(d, QTime(h, m), Qt::LocalTime); };
        QTest::newRow("starts today") << ProjectStatus::planned << today << QDateTime() << ProjectStatus::active;
        QTest::newRow("starts tomorrow") << ProjectStatus::planned << today.addDays(1) << QDateTime()
                                         << ProjectStatus::planned;
        // Set at 09:00 today with a start yesterday: the choice is later than the start, so it
        // stands.
        QTest::newRow("set by hand this morning")
            << ProjectStatus::planned << yesterday << local(today, 9) << ProjectStatus::planned;
        // Set at 23:00 two days ago, one hour before the start day began, so the start date
        // overrides it.
        QTest::newRow("set by hand before the start")
            << ProjectStatus::planned << yesterday << local(today.addDays(-2), 23) << ProjectStatus::active;
        // The boundary belongs to the start day: 00:00 keeps the choice, and 23:59 on the day
        // before does not.
        QTest::newRow("set at exactly midnight of the start day")
            << ProjectStatus::planned << today << local(today, 0) << ProjectStatus::planned;
        QTest::newRow("set a minute before midnight")
            << ProjectStatus::planned << today << local(today.addDays(-1), 23, 59) << ProjectStatus::active;
        // The same instant as local noon, written in UTC. The rule has to compare it with local
        // midnight.
        QTest::newRow("set by hand, UTC time converted")
            << ProjectStatus::planned << today << local(today, 12).toUTC() << ProjectStatus::planned;
        QTest::newRow("no start date") << ProjectStatus::planned << QDate() << QDateTime() << ProjectStatus::planned;
        // Alignment does not go backwards: with a start 30 days ahead, these statuses are not
        // turned into planned.
        for (const ProjectStatus s :
             {ProjectStatus::active, ProjectStatus::onHold, ProjectStatus::completed, ProjectStatus::defectsPeriod}) {
            QTest::newRow(qPrintable("never moves: " + projectstatus::valueName(s)))
                << s << today.addDays(30) << QDateTime() << s;
        }
    }
    void alignment() {
        QFETCH(ProjectStatus, status);
        QFETCH(QDate, start);
        QFETCH(QDateTime, changedAt);
        QFETCH(ProjectStatus, expected);
        // Invalid dates in the table stand for absent ones, and the rule takes those as nullopt.
        const auto startDate = start.isValid() ? std::optional<QDate>(start) : std::nullopt;
        const auto changed = changedAt.isValid() ? std::optional<QDateTime>(changedAt) : std::nullopt;
        QCOMPARE(projectstatus::alignedToStartDate(status, startDate, changed, today), expected);
    }

    // Placeholder wordings count as no value, as empty text in one form and nullopt in the other.
    // Real names are only trimmed.
    void teamPlaceholders() {
        QCOMPARE(externalProjectTeamValue(QStringLiteral("  TBC ")), QString());
        QCOMPARE(externalProjectTeamNullable(QStringLiteral("To be confirmed")), std::nullopt);
        QCOMPARE(externalProjectTeamValue(QStringLiteral("  Jo Bloggs ")), QStringLiteral("Jo Bloggs"));
    }

    void clientProfiles() {
        const auto project = [](const char *id, const char *client, const char *created, QJsonObject extra = {}) {
            // Inserted into the lambda's own copy of `extra`, so the caller's object stays as it
            // was.
            extra.insert("client_name", client);
            extra.insert("created_at", created);
            return Project::fromJson(row(id, extra));
        };
        const QList<Project> projects{
            project("a", "Acme Homes", "2026-03-01T00:00:00Z"),
            project("b", "ACME HOMES", "2026-01-01T00:00:00Z", {{"client_phone", "0123"}}),
            project("c", "acme homes ltd", "2026-02-01T00:00:00Z"),
            project("d", "!!!", "2026-02-01T00:00:00Z"),
        };
        const auto profiles = ProjectClientProfile::fromProjects(projects);
        // Four projects give two clients. The first two differ only in letter case and are joined,
        // "ltd" makes the third a client of its own, and "!!!" gets no profile.
        QCOMPARE(profiles.size(), 2);
        QCOMPARE(profiles[0].name, QStringLiteral("Acme Homes"));
        // Project a has no phone, so the number comes from the older project b of the same client.
        QCOMPARE(profiles[0].phone, QStringLiteral("0123"));
        QCOMPARE(profiles[1].matchKey(), QStringLiteral("acmehomesltd"));
    }

    // Overrides apply where the row lacks the column or the device saved after the row's update;
    // they expire once the row holds the same value or was changed after them.
    void overrides_data() {
        QTest::addColumn<QJsonObject>("rowExtra");
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<QString>("expectedPhone"); // "<none>" for null
        QTest::addColumn<bool>("expires");
        // saved_at holds a time for each key. These two lie on either side of the row's update on
        // 5 June.
        const QJsonObject newer{{"client_phone", "2026-06-10T12:00:00.000Z"}};
        const QJsonObject older{{"client_phone", "2026-06-01T12:00:00.000Z"}};
        const QJsonObject updated{{"updated_at", "2026-06-05T08:00:00.123456+00:00"}, {"client_phone", "0100"}};
        // The saved time is older than the row's update, yet the override applies: a row without
        // the column cannot hold a newer value.
        QTest::newRow("row lacks the column")
            << QJsonObject{{"updated_at", "2026-06-05T08:00:00+00:00"}}
            << QJsonObject{{"client_phone", "0200"}, {"saved_at", older}} << "0200" << false;
        QTest::newRow("saved after the row's update")
            << updated << QJsonObject{{"client_phone", "0200"}, {"saved_at", newer}} << "0200" << false;
        QTest::newRow("row changed since: override expires")
            << updated << QJsonObject{{"client_phone", "0200"}, {"saved_at", older}} << "0100" << true;
        // The override was saved later, but it has nothing left to change and is dropped.
        QTest::newRow("row holds the same value: expires")
            << updated << QJsonObject{{"client_phone", "0100"}, {"saved_at", newer}} << "0100" << true;
        // A stored null is a value and clears the phone, whereas a missing key leaves the row's
        // phone alone.
        QTest::newRow("null override clears a newer-saved phone")
            << updated << QJsonObject{{"client_phone", QJsonValue::Null}, {"saved_at", newer}} << "<none>" << false;
        QTest::newRow("no key keeps the row") << updated << QJsonObject{{"site_address", "x"}} << "0100" << false;
        // One value of the wrong type voids the whole document, so the valid phone beside it is
        // not applied either.
        QTest::newRow("a text key holding a number is ignored whole")
            << QJsonObject{} << QJsonObject{{"client_phone", "0200"}, {"client_name", 5}} << "<none>" << false;
    }
    void overrides() {
        QFETCH(QJsonObject, rowExtra);
        QFETCH(QJsonObject, stored);
        QFETCH(QString, expectedPhone);
        QFETCH(bool, expires);
        const QJsonObject r = row("p1", rowExtra);
        // The raw row goes in beside the project read from it, because it is the row that shows
        // whether a column is there at all.
        const auto applied = detailoverrides::apply(Project::fromJson(r), r, text(stored));
        QCOMPARE(applied.project.clientPhone.value_or(QStringLiteral("<none>")), expectedPhone);
        // A document comes back only when an override expired. It is what should remain stored,
        // without the expired key.
        QCOMPARE(applied.keptDocument.has_value(), expires);
        if (expires) {
            QVERIFY(!applied.keptDocument->contains("client_phone"));
        }
    }

    void overrideValueReading() {
        const QJsonObject r = row("p1", {{"client_name", "Row Client"}});
        // No saved_at is needed here, as the row lacks these columns. "£1,200" is read as 1200,
        // "TBC" as no sum, and 6.8 months are cut to 6, not rounded to 7. An address of blanks
        // becomes none, while a real one keeps its outer blanks.
        const QJsonObject stored{{"site_address", "  12 High St "},
                                 {"client_address", "   "},
                                 {"contract_value", "£1,200"},
                                 {"original_tender_sum", "TBC"},
                                 {"defects_liability_months", 6.8},
                                 {"project_start_date", "2026-07-01"},
                                 {"forecast_handover_date", "2027-01-01"}};
        const Project p = detailoverrides::apply(Project::fromJson(r), r, text(stored)).project;
        QCOMPARE(p.siteAddress, QStringLiteral("  12 High St "));
        QCOMPARE(p.clientAddress, std::nullopt);
        QCOMPARE(p.contractValue, 1200.0);
        QCOMPARE(p.originalTenderSum, std::nullopt);
        QCOMPARE(p.defectsLiabilityMonths, 6);
        QCOMPARE(p.projectStartDate, QDate(2026, 7, 1));
        QCOMPARE(p.forecastHandoverDate, std::nullopt); // stored, never applied
        QCOMPARE(p.clientName, QStringLiteral("Row Client"));
        // Text that is not JSON leaves the project as the row gave it and does not throw.
        const Project untouched = detailoverrides::apply(Project::fromJson(r), r, QStringLiteral("not json")).project;
        QCOMPARE(untouched.toCacheJson(), Project::fromJson(r).toCacheJson());
    }

    void fullSaveAndPatch() {
        Project values = Project::fromJson(row("p1", {{"client_name", "  Acme "}, {"job_number", " "}}));
        values.status = ProjectStatus::planned;
        const QDateTime at(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC);
        // A full save trims texts, turns blank ones into null, writes the status as its label and
        // stamps its keys with the given time.
        const QJsonObject saved = detailoverrides::fullSave(values, at);
        QCOMPARE(saved.value("client_name").toString(), QStringLiteral("Acme"));
        QVERIFY(saved.value("job_number").isNull());
        QCOMPARE(saved.value("status").toString(), QStringLiteral("Pre-start"));
        QCOMPARE(saved.value("saved_at").toObject().value("client_name").toString(),
                 QStringLiteral("2026-06-01T09:00:00.000Z"));
        // A patch adds to the saved document: the new key gets the time of the patch, 2 June, and
        // the client's name is carried over.
        const QJsonObject patched =
            detailoverrides::patched(saved, {{"forecast_handover_date", "2027-01-01"}}, at.addDays(1));
        QCOMPARE(patched.value("forecast_handover_date").toString(), QStringLiteral("2027-01-01"));
        QCOMPARE(patched.value("client_name").toString(), QStringLiteral("Acme"));
        QCOMPARE(patched.value("saved_at").toObject().value("forecast_handover_date").toString(),
                 QStringLiteral("2026-06-02T09:00:00.000Z"));
    }

    void registerShaping() {
        const QString past = today.addDays(-3).toString(Qt::ISODate);
        // The tender workspace and the archived project must drop out, which leaves six of these
        // eight rows. The by-hand project was set to planned at 08:00 today, after its start, so
        // it must stay planned.
        const QJsonArray rows{
            row("tender", {{"project_visibility", "tender_workspace"}}),
            row("archived", {{"archived_at", "2026-05-01T00:00:00Z"}, {"status", "Active"}}),
            row("z-planned", {{"client_name", "Zeta"}, {"status", "Planned"}, {"project_start_date", past}}),
            row("a-active", {{"client_name", "alpha"}, {"status", "Active"}, {"project_name", "beta"}}),
            row("a-active2", {{"client_name", "Alpha"}, {"status", "Active"}, {"project_name", "Alpha works"}}),
            row("hold", {{"client_name", "Alpha"}, {"status", "On-Hold"}}),
            row("future", {{"client_name", "Zeta"}, {"status", "Planned"}, {"project_start_date", "2030-01-01"}}),
            row("by-hand", {{"status", "Planned"},
                            {"project_start_date", past},
                            {"status_changed_at", QDateTime(today, QTime(8, 0)).toUTC().toString(Qt::ISODate)}}),
        };
        // The middle argument looks up the stored overrides of a project. There are none here, so
        // the rows alone decide.
        const auto shaped = projectregister::shape(
            rows, [](const QString &) { return std::nullopt; }, today);
        QStringList order;
        for (const Project &p : shaped.projects) {
            order.append(p.id + "=" + projectstatus::valueName(p.status));
        }
        // Sorted by status after alignment, then client, then project name, both without regard to
        // letter case. So "Alpha works" comes before "beta", the project without a client leads
        // its group, and z-planned stands among the active ones.
        QCOMPARE(order, (QStringList{"by-hand=planned", "future=planned", "a-active2=active", "a-active=active",
                                     "z-planned=active", "hold=onHold"}));
        // Only a status that alignment changed is to be written back. The key joins the id and the
        // new status.
        QCOMPARE(shaped.writeBacks.size(), 1);
        QCOMPARE(shaped.writeBacks.first().key(), QStringLiteral("z-planned:active"));
    }

    void defectsDatesOfAnUpdate_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDate>("forecast");
        QTest::addColumn<int>("months");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate none;
        // The end is counted from the forecast handover. The start stays empty because the project
        // is not yet in its defects period.
        QTest::newRow("twelve months from the forecast")
            << "Active" << QDate(2026, 1, 31) << 12 << false << none << QDate(2027, 1, 31);
        // The day is carried over, not cut to the month's end: 31 January plus one month is 31
        // February, three days past the 28th, so 3 March. QDate::addMonths() would give 28
        // February instead.
        QTest::newRow("one month overflows")
            << "Active" << QDate(2026, 1, 31) << 1 << false << none << QDate(2026, 3, 3);
        // February 2028 has 29 days, so the same step lands on 2 March.
        QTest::newRow("one month, leap year")
            << "Active" << QDate(2028, 1, 31) << 1 << false << none << QDate(2028, 3, 2);
        QTest::newRow("defects period starts at the forecast")
            << "Defects Period" << QDate(2026, 1, 31) << 12 << false << QDate(2026, 1, 31) << QDate(2027, 1, 31);
        // Clearing wins over the twelve months given in the same update.
        QTest::newRow("cleared") << "Defects Period" << QDate(2026, 1, 31) << 12 << true << none << none;
    }
    void defectsDatesOfAnUpdate() {
        QFETCH(QString, status);
        QFETCH(QDate, forecast);
        QFETCH(int, months);
        QFETCH(bool, clear);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const Project project = Project::fromJson(
            row("p1", {{"status", status}, {"forecast_handover_date", forecast.toString(Qt::ISODate)}}));
        ProjectUpdate update;
        update.defectsLiabilityMonths = months;
        update.clearDefectsPeriod = clear;
        const QJsonObject payload = projectupdate::payload(projectupdate::effectiveValues(project, update), update);
        // A null or missing entry is read as an invalid date, which equals the empty dates in the
        // table.
        const auto dateOf = [&](const char *key) {
            return QDate::fromString(payload.value(key).toString(), Qt::ISODate);
        };
        QCOMPARE(dateOf("defects_start_date"), start);
        QCOMPARE(dateOf("defects_end_date"), end);
        // The inspection falls on the day the defects period ends, and is cleared along with it.
        QCOMPARE(dateOf("defects_inspection_date"), end);
        QCOMPARE(payload.value("defects_liability_months").isNull(), clear);
        // The update sets no route, so none may be sent. Sending one would write a column the user
        // did not touch.
        QVERIFY(!payload.contains("procurement_route"));
    }

    void updateKeepsBlankTextsAndClearsSums() {
        const Project project = Project::fromJson(row("p1", {{"client_name", "Acme"}, {"purchase_order_value", 10}}));
        ProjectUpdate update;
        // A blank name is taken as no change, so the payload still carries "Acme".
        update.clientName = "   ";
        update.purchaseOrderValue = 500;
        // Set together with a new sum of 500 to show that the clear flag wins.
        update.clearPurchaseOrderValue = true;
        update.contractorDesign = true;
        const QJsonObject payload = projectupdate::payload(projectupdate::effectiveValues(project, update), update);
        QCOMPARE(payload.value("client_name").toString(), QStringLiteral("Acme"));
        QVERIFY(payload.value("purchase_order_value").isNull());
        QCOMPARE(payload.value("contractor_design").toBool(), true);
        // The row has no status and is read as planned. The payload carries the database text, not
        // the label "Pre-start".
        QCOMPARE(payload.value("status").toString(), QStringLiteral("Planned"));
        QCOMPARE(projectupdate::reducedPayload(projectupdate::effectiveValues(project, update)).keys().size(), 5);
    }

    // An assignment opens a project only while it is not revoked and allows viewing. Each of the
    // three projects has one assignment, and only that of p2 meets both conditions.
    void visibility() {
        QList<Project> projects;
        for (const char *id : {"p1", "p2", "p3"}) {
            projects.append(Project::fromJson(row(id)));
        }
        ProjectAssignment viewable;
        viewable.projectId = "p2";
        ProjectAssignment revoked;
        revoked.projectId = "p3";
        revoked.revokedAt = QDateTime::currentDateTimeUtc();
        ProjectAssignment hidden;
        hidden.projectId = "p1";
        hidden.canView = false;
        const auto visible = projectregister::visibleThrough(projects, {viewable, revoked, hidden});
        QCOMPARE(visible.size(), 1);
        QCOMPARE(visible.first().id, QStringLiteral("p2"));

        WorkspaceMember member;
        member.companyRole = CompanyRole::user;
        QVERIFY(!projectregister::seesWholeRegister(member));
        member.companyRole = CompanyRole::companyAdmin;
        QVERIFY(projectregister::seesWholeRegister(member));
        // With no member at all the answer is yes, so nullopt must not be passed to mean a member
        // without rights.
        QVERIFY(projectregister::seesWholeRegister(std::nullopt));
    }
};

PELLORIN_TEST_MAIN(TestProjectDomain)
#include "test_project_domain.moc"
