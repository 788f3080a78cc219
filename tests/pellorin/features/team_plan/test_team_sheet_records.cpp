// The team sheet's stored records: how tolerant each reader is, the exact text each writer gives
// (other programs read it), and the week rules.

#include "model/programme/domain/team_sheet_assignment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::day;

namespace {

// Checks the readers and writers of the stored rows, people and hours, and the rules for week
// keys, Mondays and manager schedule ids. Rows that were read are flattened to one line of text,
// so a single comparison covers their fields and a failure shows which one differs. Writers are
// compared with their full text, key order included. The readers that take raw text are held
// against the readers that take parsed JSON: both get the same bytes, and their results have to
// describe the same records. Text that is not a JSON object becomes an empty object here.
QJsonObject sheetObject(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// A row of 12 March 2025 (a Wednesday) with `extra` laid over it.
QJsonObject wednesdayRow(const QJsonObject &extra) {
    // The default row has no days, and a row without them is dropped, so cases that expect a kept
    // row have to supply a list.
    QJsonObject row{{"weekStart", "2025-03-12"}, {"projectId", "p"}, {"operativeId", "o"}, {"operativeName", "A"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        // Inserting an existing key replaces its value, which is how a case overrides one of the
        // defaults above.
        row.insert(it.key(), it.value());
    }
    return row;
}

// "weekStart|project|operative|name|job|days|shift|nights|hours|comments", or "dropped".
QString describeRow(const std::optional<TeamSheetAssignment> &row) {
    if (!row) {
        return QStringLiteral("dropped");
    }
    const auto numbers = [](const TeamSheetDaySet &days) {
        QStringList parts;
        for (int d : days) {
            parts << QString::number(d);
        }
        return parts.join(',');
    };
    // Empty fields keep their place between the bars: "1|day|||" at the end means day 1, a day
    // shift, and no nights, hours or comments. The expected texts in the tables depend on this
    // order.
    return QStringList{row->weekStart.toString(Qt::ISODate),
                       row->projectId,
                       row->operativeId,
                       row->operativeName,
                       row->jobDescription,
                       numbers(row->days),
                       row->shift,
                       numbers(row->nightDays),
                       row->workingHours,
                       row->comments}
        .join('|');
}

// Qt's parse of a document's text (null for text that is not JSON), as the column reached the
// readers before they read text.
QJsonValue sheetParsedDocument(const QByteArray &text) {
    // QJsonDocument takes an object or an array at the top level, so the brackets let a bare value
    // such as null through as well. Broken text gives an empty array, and so does empty text,
    // which becomes "[]"; both then end as null below.
    const QJsonArray wrapped = QJsonDocument::fromJson("[" + text + "]").array();
    return wrapped.size() == 1 ? wrapped.first() : QJsonValue(QJsonValue::Null);
}

QString describeRows(const QList<TeamSheetAssignment> &rows) {
    QStringList lines;
    // Lines follow the order of the list, so two readers that keep the same rows in a different
    // order do not compare equal.
    for (const TeamSheetAssignment &row : rows) {
        lines << describeRow(row);
    }
    return lines.join('\n');
}

} // namespace

// QTest columns and QFETCH need the type known to QMetaType, and the macro has to stand outside
// any namespace and ahead of its first use.
Q_DECLARE_METATYPE(TeamSheetAssignment)

class TestTeamSheetRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A reader may repair a row or drop it whole. These rows fix where that line runs: a missing
    // or unreadable week, project or name costs the row, while an odd shift or a stray day is put
    // right.
    void assignmentReading_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("expected");
        const QJsonArray mixedDays{3, "4", 9, "x", 3};
        // The start stays on Wednesday 12 March, since the reader does not move it to a Monday. Of
        // the days 3, "4", 9, "x" and 3, the text "4" counts as a number, 9 and "x" go, and the
        // repeated 3 is kept once. A missing job becomes "Site Operative".
        QTest::newRow("Wednesday kept, days parsed and collapsed")
            << wednesdayRow({{"days", mixedDays}}) << "2025-03-12|p|o|A|Site Operative|3,4|day|||";
        // Days run from 1 to 7, so 0 is dropped here while 7 stays, and " 2 " is trimmed before it
        // is read.
        QTest::newRow("texts trimmed") << QJsonObject{{"weekStart", "2025-03-10T00:00:00.000"},
                                                      {"projectId", " p "},
                                                      {"operativeId", " o "},
                                                      {"operativeName", " Ann "},
                                                      {"jobDescription", " Joiner "},
                                                      {"days", QJsonArray{" 2 ", 0, 7}},
                                                      {"workingHours", " 08:00-16:00 "},
                                                      {"comments", " late start "}}
                                       << "2025-03-10|p|o|Ann|Joiner|2,7|day||08:00-16:00|late start";
        // In UTC this moment is already 04:30 on 10 March. The reader takes the date as written,
        // so the row stays on the 9th wherever it is read.
        QTest::newRow("date-time keeps its own calendar day")
            << wednesdayRow({{"weekStart", "2025-03-09T23:30:00-05:00"}, {"days", QJsonArray{1}}})
            << "2025-03-09|p|o|A|Site Operative|1|day|||";
        QTest::newRow("unreadable week start")
            << wednesdayRow({{"weekStart", "12/03/2025"}, {"days", QJsonArray{1}}}) << "dropped";
        QTest::newRow("missing week start")
            << QJsonObject{{"projectId", "p"}, {"operativeId", "o"}, {"operativeName", "A"}, {"days", QJsonArray{1}}}
            << "dropped";
        // Required texts are judged after trimming, so a name of two spaces counts as missing.
        QTest::newRow("blank operative name")
            << wednesdayRow({{"operativeName", "  "}, {"days", QJsonArray{1}}}) << "dropped";
        QTest::newRow("missing project") << QJsonObject{{"weekStart", "2025-03-10"},
                                                        {"operativeId", "o"},
                                                        {"operativeName", "A"},
                                                        {"days", QJsonArray{1}}}
                                         << "dropped";
        QTest::newRow("empty days") << wednesdayRow({{"days", QJsonArray{}}}) << "dropped";
        // "x" is no number, 8 is out of range and 2.5 is not whole, so nothing is left and the row
        // is treated like one with an empty list.
        QTest::newRow("only unreadable days") << wednesdayRow({{"days", QJsonArray{"x", 8, 2.5}}}) << "dropped";
        // A comment is reason enough to keep a row whose list of days is empty.
        QTest::newRow("empty days with a comment")
            << wednesdayRow({{"days", QJsonArray{}}, {"comments", "  waiting for card  "}})
            << "2025-03-12|p|o|A|Site Operative||day|||waiting for card";
        // The prefix of the operative id marks a manager's schedule, and such a row is kept with
        // an empty list even without a comment.
        QTest::newRow("empty days of a manager row")
            << wednesdayRow({{"operativeId", "site-manager-schedule:p:sam"}, {"days", QJsonArray{}}})
            << "2025-03-12|p|site-manager-schedule:p:sam|A|Site Operative||day|||";
        // The comment saves a row whose list is present and empty, not one where the list is
        // missing or, as in the next case, is text.
        QTest::newRow("days missing, commented") << wednesdayRow({{"comments", "card"}}) << "dropped";
        QTest::newRow("days as text, commented") << wednesdayRow({{"days", "1,2"}, {"comments", "card"}}) << "dropped";
        // With no night days given, a night shift covers all the days of the row: 1 and 2 come
        // back as nights 1 and 2.
        QTest::newRow("night without night days") << wednesdayRow({{"days", QJsonArray{1, 2}}, {"shift", "night"}})
                                                  << "2025-03-12|p|o|A|Site Operative|1,2|night|1,2||";
        // The shift is matched by exact case, and what does not match becomes a day shift, which
        // also means that no nights are filled in.
        QTest::newRow("Night is a day shift") << wednesdayRow({{"days", QJsonArray{1, 2}}, {"shift", "Night"}})
                                              << "2025-03-12|p|o|A|Site Operative|1,2|day|||";
        // Night days are kept within the days worked, so 6 goes and 1 stays. The shift can remain
        // "day" while one of its days is a night.
        QTest::newRow("night days outside days dropped")
            << wednesdayRow({{"days", QJsonArray{1, 2}}, {"nightDays", QJsonArray{1, 6}}})
            << "2025-03-12|p|o|A|Site Operative|1,2|day|1||";
        // A list that is present wins even when it is empty, so the filling-in from the shift
        // applies to a missing list and not to an empty one.
        QTest::newRow("night days list wins over the shift")
            << wednesdayRow({{"days", QJsonArray{1, 2}}, {"shift", "night"}, {"nightDays", QJsonArray{}}})
            << "2025-03-12|p|o|A|Site Operative|1,2|night|||";
        QTest::newRow("training and sick shifts kept")
            << wednesdayRow({{"days", QJsonArray{5}}, {"shift", "sickLeave"}})
            << "2025-03-12|p|o|A|Site Operative|5|sickLeave|||";
        QTest::newRow("unknown shift") << wednesdayRow({{"days", QJsonArray{5}}, {"shift", "Training"}})
                                       << "2025-03-12|p|o|A|Site Operative|5|day|||";
    }
    void assignmentReading() {
        QFETCH(QJsonObject, json);
        QFETCH(QString, expected);
        QCOMPARE(describeRow(TeamSheetAssignment::fromJson(json)), expected);
    }

    void assignmentWriting_data() {
        QTest::addColumn<TeamSheetAssignment>("row");
        QTest::addColumn<QString>("expected");
        // The shift is left unset on purpose of the check: the expected text says "day", which is
        // the default of a new row.
        TeamSheetAssignment plain;
        plain.weekStart = day(2025, 3, 10);
        plain.projectId = "p1";
        plain.operativeId = "o1";
        plain.operativeName = "Ann Lee";
        plain.jobDescription = "Joiner";
        plain.days = {5, 1, 3};
        // The text is compared as a whole, so changing the order of keys, the spacing or the empty
        // values breaks this case. The days were given as 5, 1, 3 and have to come out as [1,3,5].
        QTest::newRow("keys in order, days ascending")
            << plain
            << "{\"weekStart\":\"2025-03-10\",\"projectId\":\"p1\",\"operativeId\":\"o1\",\"operativeName\":\"Ann "
               "Lee\",\"jobDescription\":\"Joiner\",\"days\":[1,3,5],\"shift\":\"day\",\"nightDays\":[],"
               "\"workingHours\":\"\",\"comments\":\"\"}";
        TeamSheetAssignment nights = plain;
        nights.days = {1, 2};
        // Day 6 is not among the days 1 and 2, so the writer leaves it out and writes [2].
        nights.nightDays = {6, 2};
        nights.shift = "night";
        nights.workingHours = "  19:00-05:00 ";
        nights.comments = " \"gate\" code ";
        QTest::newRow("night days outside days left out, texts trimmed")
            << nights
            << "{\"weekStart\":\"2025-03-10\",\"projectId\":\"p1\",\"operativeId\":\"o1\",\"operativeName\":\"Ann "
               "Lee\",\"jobDescription\":\"Joiner\",\"days\":[1,2],\"shift\":\"night\",\"nightDays\":[2],"
               "\"workingHours\":\"19:00-05:00\",\"comments\":\"\\\"gate\\\" code\"}";
        TeamSheetAssignment early = plain;
        // The year is padded to four digits, 0999, which keeps the date in ISO form and readable
        // again.
        early.weekStart = day(999, 1, 5);
        early.days = {};
        // With no days at all no night can lie inside them, so both lists are written empty.
        early.nightDays = {6};
        QTest::newRow("four-digit year, empty lists")
            << early
            << "{\"weekStart\":\"0999-01-05\",\"projectId\":\"p1\",\"operativeId\":\"o1\",\"operativeName\":\"Ann "
               "Lee\",\"jobDescription\":\"Joiner\",\"days\":[],\"shift\":\"day\",\"nightDays\":[],\"workingHours\":"
               "\"\",\"comments\":\"\"}";
    }
    void assignmentWriting() {
        QFETCH(TeamSheetAssignment, row);
        QFETCH(QString, expected);
        QCOMPARE(teamSheetAssignmentsJsonText({row}), "[" + expected + "]");
        // What was written reads back as the same row (night days then lie inside the days).
        const auto back = TeamSheetAssignment::fromJson(sheetObject(expected.toUtf8()));
        // A row with an empty list and no comment is dropped when read, so the year 999 row is
        // checked for its text and not for its way back.
        if (!row.days.isEmpty()) {
            QVERIFY(back);
            // The nights given as 6 and 2 come back as 2 alone, so the comparison is with the part
            // that lies inside the days.
            QCOMPARE(back->nightDays, row.nightDays.intersected(row.days));
            QCOMPARE(back->days, row.days);
        }
    }

    void changedKeepsWhatIsNotGiven() {
        TeamSheetAssignment row;
        row.weekStart = day(2025, 3, 10);
        row.projectId = "p";
        row.operativeId = "o";
        row.operativeName = "A";
        row.jobDescription = "Joiner";
        row.days = {1, 2};
        row.comments = "keep";
        // Fields that are not named here stay unset in the change and keep the row's own value;
        // the result is a new row.
        const TeamSheetAssignment next = row.changed({.shift = QString("night"), .nightDays = TeamSheetDaySet{2}});
        QCOMPARE(next.days, (TeamSheetDaySet{1, 2}));
        QCOMPARE(next.shift, QStringLiteral("night"));
        QCOMPARE(next.nightDays, (TeamSheetDaySet{2}));
        QCOMPARE(next.comments, QStringLiteral("keep"));
        // The source row still has its default shift, which shows that changed() leaves it alone.
        QCOMPARE(row.shift, QStringLiteral("day"));
    }

    void operativeReading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // the written text, or "dropped"
        // Optional contact texts that are blank or missing are written as null, while a missing
        // home location is written as an empty text. Programs that read this output see the two
        // differently.
        QTest::newRow("agency labour with spaces")
            << QByteArray("{\"id\":\" op1 \",\"name\":\" Bo \",\"jobDescription\":\" Labourer \",\"resourceType\":\" "
                          "agency_labour \",\"agencyName\":\" Crew Ltd \",\"contactPhone\":\"   \"}")
            << "{\"id\":\"op1\",\"name\":\"Bo\",\"jobDescription\":\"Labourer\",\"homeLocation\":\"\",\"resourceType\":"
               "\"agency_labour\",\"contactPhone\":null,\"contactEmail\":null,\"agencyName\":\"Crew "
               "Ltd\",\"agencyContactName\":null,\"agencyPhone\":null,\"agencyEmail\":null}";
        // Resource types are matched by exact case, so "Agency_Labour" falls back to
        // "site_operative" instead of costing the record.
        QTest::newRow("capitals are a site operative")
            << QByteArray(
                   "{\"id\":\"op2\",\"name\":\"Cy\",\"jobDescription\":\"Joiner\",\"resourceType\":\"Agency_Labour\","
                   "\"homeLocation\":\" Leeds \",\"contactPhone\":\" 0113 \",\"contactEmail\":\"cy@x.test\"}")
            << "{\"id\":\"op2\",\"name\":\"Cy\",\"jobDescription\":\"Joiner\",\"homeLocation\":\"Leeds\","
               "\"resourceType\":\"site_operative\",\"contactPhone\":\"0113\",\"contactEmail\":\"cy@x.test\","
               "\"agencyName\":null,\"agencyContactName\":null,\"agencyPhone\":null,\"agencyEmail\":null}";
        QTest::newRow("site manager") << QByteArray("{\"id\":\"op3\",\"name\":\"Di\",\"jobDescription\":\"Site "
                                                    "Manager\",\"resourceType\":\"site_manager\"}")
                                      << "{\"id\":\"op3\",\"name\":\"Di\",\"jobDescription\":\"Site "
                                         "Manager\",\"homeLocation\":\"\",\"resourceType\":\"site_manager\","
                                         "\"contactPhone\":null,\"contactEmail\":null,\"agencyName\":null,"
                                         "\"agencyContactName\":null,\"agencyPhone\":null,\"agencyEmail\":null}";
        // Unlike the rows of the sheet, where a missing job gets a default, a person without a job
        // is dropped.
        QTest::newRow("blank job") << QByteArray("{\"id\":\"op4\",\"name\":\"Ed\",\"jobDescription\":\"  \"}")
                                   << "dropped";
        QTest::newRow("missing id") << QByteArray("{\"name\":\"Ed\",\"jobDescription\":\"Joiner\"}") << "dropped";
    }
    void operativeReading() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto person = TeamSheetOperative::fromJson(sheetObject(json));
        // The person is compared through the writer, so one case covers the reader, the key order
        // and the null values together.
        QCOMPARE(person ? teamSheetOperativesJsonText({*person}) : QStringLiteral("dropped"),
                 expected == "dropped" ? expected : "[" + expected + "]");
    }

    void operativeKinds_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<bool>("agency");
        QTest::addColumn<bool>("operative");
        QTest::newRow("direct") << "site_operative" << false << false << true;
        QTest::newRow("manager") << "site_manager" << true << false << false;
        // Agency labour counts as a site operative too. The site manager is the one type of the
        // three that does not, so the kinds are not exclusive.
        QTest::newRow("agency") << "agency_labour" << false << true << true;
    }
    void operativeKinds() {
        QFETCH(QString, type);
        QFETCH(bool, manager);
        QFETCH(bool, agency);
        QFETCH(bool, operative);
        const auto person = TeamSheetOperative::fromJson(
            QJsonObject{{"id", "o"}, {"name", "N"}, {"jobDescription", "J"}, {"resourceType", type}});
        QVERIFY(person);
        QCOMPARE(person->isSiteManager(), manager);
        QCOMPARE(person->isAgencyLabour(), agency);
        QCOMPARE(person->isSiteOperative(), operative);
    }

    void hours_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // A blank text gets the default, 07:00-19:00 for the day, and the night beside it keeps
        // its own trimmed value.
        QTest::newRow("blank day, own night") << QByteArray("{\"dayHours\":\" \",\"nightHours\":\" 18:00-06:00 \"}")
                                              << "{\"dayHours\":\"07:00-19:00\",\"nightHours\":\"18:00-06:00\"}";
        QTest::newRow("missing both") << QByteArray("{}")
                                      << "{\"dayHours\":\"07:00-19:00\",\"nightHours\":\"19:00-07:00\"}";
        // The hours are free text without a check of their form, and a number is turned into text,
        // so 7 becomes "7".
        QTest::newRow("free text kept") << QByteArray("{\"dayHours\":\"early\",\"nightHours\":7}")
                                        << "{\"dayHours\":\"early\",\"nightHours\":\"7\"}";
    }
    void hours() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(teamSheetHoursJsonText(TeamSheetHoursSettings::fromJson(sheetObject(json))), expected);
    }

    // One bad entry does not cost the rest of the list: the text, the number and the object with
    // just a week start are passed over, and the complete row remains.
    void listsSkipWhatIsNotARecord() {
        const QJsonArray list{QJsonObject{{"weekStart", "2025-03-10"},
                                          {"projectId", "p"},
                                          {"operativeId", "o"},
                                          {"operativeName", "A"},
                                          {"days", QJsonArray{1}}},
                              "text", 4, QJsonObject{{"weekStart", "2025-03-10"}}};
        QCOMPARE(teamSheetAssignmentsFromJson(list).size(), 1);
        QCOMPARE(teamSheetAssignmentsFromJson(QJsonObject{{"0", list.first()}}).size(), 0);
        // This value is a JSON string that happens to hold brackets. The parsed reader does not
        // parse it again, so it counts as no list.
        QCOMPARE(teamSheetOperativesFromJson(QJsonValue("[]")).size(), 0);
        QCOMPARE(teamSheetAssignmentsJsonText({}), QStringLiteral("[]"));
    }

    // The stored documents read from their text give exactly what the parsed readers give: today's
    // form, and the odd forms peers and older copies wrote or the parsed reader absorbs.
    void assignmentsReadFromTextAsFromTheParse_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("rows"); // what the parsed reader keeps, so each fixture is what it says
        TeamSheetAssignment written;
        written.weekStart = QDate(2025, 3, 10);
        written.projectId = QStringLiteral("p1");
        written.operativeId = QStringLiteral("o1");
        written.operativeName = QStringLiteral("Ann");
        written.jobDescription = QStringLiteral("Joiner");
        written.days = {1, 2, 3, 4, 5};
        written.shift = QStringLiteral("night");
        written.nightDays = {4, 5};
        written.workingHours = QStringLiteral("18:00-06:00");
        written.comments = QStringLiteral("Induction");
        TeamSheetAssignment manager = written;
        // The manager row has neither days nor a comment, so it is its id alone that keeps it and
        // brings the count to 2.
        manager.operativeId = siteManagerScheduleId(QStringLiteral("p1"), QStringLiteral("Di"));
        manager.days = {};
        manager.comments.clear();
        QTest::newRow("today's form") << teamSheetAssignmentsJsonText({written, manager}).toUtf8() << 2;
        QTest::newRow("missing keys: night shift without night days, no job")
            << QByteArray(R"([{"weekStart":"2025-03-10","projectId":"p","operativeId":"o","operativeName":"A",)"
                          R"("days":[1,2],"shift":"night"}])")
            << 1;
        // The text reader has to step over unknown values whole, including nested ones, to find
        // the keys that follow them.
        QTest::newRow("extra keys, nested")
            << QByteArray(R"([{"weekStart":"2025-03-10","future":{"a":[1,{"b":null}]},"projectId":"p",)"
                          R"("operativeId":"o","operativeName":"A","days":[3],"flag":true,"n":1.5e3}])")
            << 1;
        // The row is kept, so 42, 7.5 and true have to pass as texts for the required fields. The
        // last day is 2^53 + 1, which a double cannot hold exactly, so both readers have to treat
        // large numbers alike.
        QTest::newRow("numbers and flags as texts, texts as numbers")
            << QByteArray(R"([{"weekStart":"2025-03-12T08:00:00.000","projectId":42,"operativeId":7.5,)"
                          R"("operativeName":true,"jobDescription":null,"days":["1"," 2 ",3.0,"x",8,null,[4],)"
                          R"({"d":5},6,1e0,9007199254740993],"nightDays":"4","shift":" night ","workingHours":{},)"
                          R"("comments":12}])")
            << 1;
        QTest::newRow("unicode names and escapes")
            << QByteArray("[{\"weekStart\":\" 2025-03-10 \",\"projectId\":\"p\\/1\",\"operativeId\":\"o\",") +
                   QByteArray("\"operativeName\":\"Zo\xc3\xab \\u0106wik\\u0142a \\ud83d\\ude00\",") +
                   QByteArray("\"jobDescription\":\"Pl\xc3\xa2trier \\\"lead\\\"\",\"day\\u0073\":[1]}]")
            << 1;
        // The one row kept is the empty list with the comment "to place". The others fail on 30
        // February, a blank project, days given as text, an empty list without a comment, not
        // being an object, or a month written with one digit.
        QTest::newRow("rows dropped and kept")
            << QByteArray(
                   R"([{"weekStart":"2025-02-30","projectId":"p","operativeId":"o","operativeName":"A","days":[1]},)"
                   R"({"weekStart":"2025-03-10","projectId":" ","operativeId":"o","operativeName":"A","days":[1]},)"
                   R"({"weekStart":"2025-03-10","projectId":"p","operativeId":"o","operativeName":"A","days":"1"},)"
                   R"({"weekStart":"2025-03-10","projectId":"p","operativeId":"o","operativeName":"A","days":[]},)"
                   R"({"weekStart":"2025-03-10","projectId":"p","operativeId":"o","operativeName":"A","days":[],)"
                   R"("comments":"to place"},"text",4,null,[],)"
                   R"({"weekStart":"2025-3-10","projectId":"p","operativeId":"o","operativeName":"A","days":[2]}])")
            << 1;
        // If the first "days" counted, its 9 would be out of range and the row would be lost, so
        // the count of 1 also shows that the last one is used.
        QTest::newRow("a member named twice: the last counts")
            << QByteArray(R"([{"weekStart":"2025-03-10","projectId":"a","projectId":"b","operativeId":"o",)"
                          R"("operativeName":"A","days":[9],"days":[1]}])")
            << 1;
        // Strict JSON forbids a raw control character inside a string and a number ending in its
        // point, but Qt's parser takes both, as it does half of a surrogate pair. The text reader
        // has to accept them too, or rows would vanish.
        QTest::newRow("forms only Qt takes")
            << QByteArray("[{\"weekStart\":\"2025-03-10\",\"projectId\":\"p\",\"operativeId\":\"o\\ud800\",") +
                   QByteArray("\"operativeName\":\"A\x01\",\"days\":[1.,2]}]")
            << 1;
        QTest::newRow("spread over lines")
            << QByteArray(
                   "[\n  {\n    \"weekStart\": \"2025-03-10\",\r\n\t\"projectId\" : \"p\", \"operativeId\": \"o\",") +
                   QByteArray(" \"operativeName\": \"A\", \"days\": [ 1 , 2 ]\n  }\n]\n")
            << 1;
        QTest::newRow("not a list") << QByteArray(R"({"0":{"weekStart":"2025-03-10"}})") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        // Text cut off in the middle gives no rows at all rather than the part read so far.
        QTest::newRow("not JSON") << QByteArray("[{\"weekStart\":") << 0;
        QTest::newRow("empty text") << QByteArray() << 0;
    }
    void assignmentsReadFromTextAsFromTheParse() {
        QFETCH(QByteArray, text);
        QFETCH(int, rows);
        const QList<TeamSheetAssignment> parsed = teamSheetAssignmentsFromJson(sheetParsedDocument(text));
        // Without this count two readers that both returned nothing would agree, and the case
        // would pass without testing its point.
        QCOMPARE(parsed.size(), rows);
        QCOMPARE(describeRows(teamSheetAssignmentsFromJsonText(text)), describeRows(parsed));
    }

    void operativesAndHoursReadFromTextAsFromTheParse_data() {
        QTest::addColumn<QByteArray>("people");
        QTest::addColumn<QByteArray>("hours");
        TeamSheetOperative agency;
        agency.id = QStringLiteral("op1");
        agency.name = QStringLiteral("Bo");
        agency.jobDescription = QStringLiteral("Labourer");
        agency.resourceType = QStringLiteral("agency_labour");
        agency.agencyName = QStringLiteral("Crew Ltd");
        agency.contactPhone = QStringLiteral("0113");
        QTest::newRow("today's form") << teamSheetOperativesJsonText({agency}).toUtf8()
                                      << teamSheetHoursJsonText(TeamSheetHoursSettings()).toUtf8();
        // A blank last "dayHours" replaces the "early" before it, so the default applies. Among
        // the people, the number as id, the object as agency name and the repeated id have to be
        // read alike by both readers.
        QTest::newRow("odd members")
            << QByteArray(R"([{"id":5,"name":" Émile ","jobDescription":"Joiner","resourceType":" site_manager ",)"
                          R"("contactPhone":"  ","contactEmail":3,"agencyName":{"a":1},"extra":[1]},)"
                          R"({"id":"x","name":"Y"},7,{"id":"a","id":"b","name":"N","jobDescription":"J"}])")
            << QByteArray(R"({"dayHours":" early ","nightHours":7,"dayHours":" "})");
        // Each reader gets the other's shape here: an object where a list belongs, and a list
        // where an object belongs.
        QTest::newRow("not lists") << QByteArray(R"({"id":"a"})") << QByteArray("[]");
        QTest::newRow("not JSON") << QByteArray("[{") << QByteArray("{\"dayHours\":");
    }
    void operativesAndHoursReadFromTextAsFromTheParse() {
        QFETCH(QByteArray, people);
        QFETCH(QByteArray, hours);
        QCOMPARE(teamSheetOperativesJsonText(teamSheetOperativesFromJsonText(people)),
                 teamSheetOperativesJsonText(teamSheetOperativesFromJson(sheetParsedDocument(people))));
        const QJsonValue parsedHours = sheetParsedDocument(hours);
        // A document that is not an object stands for the default hours, the same result an empty
        // object gives.
        const TeamSheetHoursSettings expected = parsedHours.isObject()
                                                    ? TeamSheetHoursSettings::fromJson(parsedHours.toObject())
                                                    : TeamSheetHoursSettings();
        QCOMPARE(teamSheetHoursJsonText(teamSheetHoursFromJsonText(hours)), teamSheetHoursJsonText(expected));
    }

    void weekRules_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QDate>("monday");
        // The key pads the year to four digits, and the Monday of 5 January 999 lies in the year
        // before.
        QTest::newRow("year 999") << day(999, 1, 5) << "0999-01-05" << day(998, 12, 31);
        QTest::newRow("Sunday") << day(2025, 3, 16) << "2025-03-16" << day(2025, 3, 10);
        QTest::newRow("Monday") << day(2025, 3, 10) << "2025-03-10" << day(2025, 3, 10);
        // Where clocks change on 30 March 2025 this Sunday has 23 hours, yet its Monday is still
        // the 24th, since the rule counts calendar days.
        QTest::newRow("Sunday of the clock change") << day(2025, 3, 30) << "2025-03-30" << day(2025, 3, 24);
        QTest::newRow("across a year") << day(2026, 1, 1) << "2026-01-01" << day(2025, 12, 29);
    }
    void weekRules() {
        QFETCH(QDate, date);
        QFETCH(QString, key);
        QFETCH(QDate, monday);
        // The key is the date it is given and not its Monday: 16 March stays "2025-03-16", so
        // callers that want a key for the week have to pass the Monday.
        QCOMPARE(teamSheetWeekKey(date), key);
        QCOMPARE(team_plan::mondayOf(date), monday);
    }

    void scheduleIds_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        // A run of other characters becomes one hyphen, so " (" gives a single one. The closing
        // bracket still leaves a hyphen at the end, while the leading space leaves none at the
        // front.
        QTest::newRow("runs made one hyphen, ends kept") << "p1"
                                                         << " Crew (B) "
                                                         << "site-manager-schedule:p1:crew-b-";
        QTest::newRow("digits kept") << "p2"
                                     << "Sam O'Neil 2"
                                     << "site-manager-schedule:p2:sam-o-neil-2";
        // Letters outside a to z are treated like punctuation: "zo" is followed by one hyphen for
        // the run "ë Æ", then "r", then one for "ø", which gives "zo-r-".
        QTest::newRow("letters beyond a to z") << "p3"
                                               << "Zoë Ærø"
                                               << "site-manager-schedule:p3:zo-r-";
    }
    void scheduleIds() {
        QFETCH(QString, project);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QCOMPARE(siteManagerScheduleId(project, name), id);
        TeamSheetAssignment row;
        // Nothing but the id is set on this row, so recognising a manager's schedule rests on the
        // id alone. A change to the prefix would leave stored rows unrecognised, and those with no
        // days and no comment would then be dropped.
        row.operativeId = id;
        QVERIFY(isSiteManagerSchedule(row));
    }
};

PELLORIN_TEST_MAIN(TestTeamSheetRecords)
#include "test_team_sheet_records.moc"
