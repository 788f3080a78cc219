// The procurement schedule's rows as stored in the commercial document, the trade key that ties
// them to the programme, and the reconciliation that keeps the schedule in line with the programme.

#include "model/commercial/domain/commercial_document.h"
#include "model/commercial/domain/procurement_schedule.h"
#include "features/procurement/domain/procurement_schedule_view.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Checks the procurement rules by feeding them small inputs and comparing the results, mostly as
// short text shapes. Rows are built from compact strings by scheduleRow, passed through the
// reading, totalling, reconciling or display functions, and turned back into text so that a
// failure shows the whole list at once. A slot whose name ends in _data fills the table that Qt
// Test runs through the slot of the same name, so column names and types must agree between the
// two. Tests share no state, and dates that depend on the current day are passed in.
QString scheduleDate(const std::optional<QDate> &date) {
    return date ? date->toString(Qt::ISODate) : QStringLiteral("-");
}

// "trade|programme start|critical order date" per row, in order.
QStringList scheduleRowShapes(const QList<ProcurementScheduleRow> &rows) {
    // Row order is part of the result, so comparing the returned list also checks sorting. Ids are
    // not shown, and tests that care about them compare them separately.
    QStringList out;
    for (const ProcurementScheduleRow &row : rows) {
        out.append(row.trade + u'|' + scheduleDate(row.programmeStartDate) + u'|' +
                   scheduleDate(row.criticalOrderDate()));
    }
    return out;
}

// A row from "trade|start|lead" where lead is a number with "d" or "w" ("2w"); blank parts unset.
ProcurementScheduleRow scheduleRow(const QString &shape) {
    // Reading the parts with value() gives an empty string past the end of the list, so a shape
    // with missing bars is read as one with blank parts.
    const QStringList parts = shape.split(u'|');
    ProcurementScheduleRow row;
    row.trade = parts.value(0);
    if (!parts.value(1).isEmpty()) {
        row.programmeStartDate = QDate::fromString(parts.value(1), Qt::ISODate);
    }
    const QString lead = parts.value(2);
    if (!lead.isEmpty()) {
        // The last character is cut off as the unit before the number is read, so "2w" gives 2
        // with weeks. A lead without a unit letter would lose its last digit: "2" would give 0. An
        // ending other than "w" counts as days.
        row.leadTime = lead.chopped(1).toInt();
        row.leadTimeUnit = lead.endsWith(u'w') ? ProcurementLeadTimeUnit::weeks : ProcurementLeadTimeUnit::days;
    }
    return row;
}

// The programme functions take the stored state as text, so the tasks are wrapped in an object
// under "tasks" and written out as JSON instead of being passed as an array.
QString programmeText(const QJsonArray &tasks) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson(QJsonDocument::Compact));
}

// The start is a QJsonValue and not a string so that a table row can also pass something that is
// no date at all, such as the number 17.
QJsonObject programmeTask(const QString &trade, const QJsonValue &start, const QString &type = QStringLiteral("task")) {
    return QJsonObject{{"type", type}, {"trade", trade}, {"startDate", start}};
}

QStringList startShapes(const ProcurementTradeStarts &starts) {
    QStringList out;
    // Goes through the key list and looks up each date, so the order in which the keys were
    // recorded shows in the output and a wrong order fails the comparison.
    for (const QString &key : starts.keys) {
        out.append(key + u'=' + starts.values.value(key).toString(Qt::ISODate));
    }
    return out;
}

class TestProcurementSchedule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The key is what makes two spellings one trade, so a change in these expectations would also
    // change which stored rows match the programme and the excluded trades.
    void tradeKeyAndLabel_data() {
        QTest::addColumn<QString>("trade");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("ampersand") << "Mechanical & Electrical"
                                   << "mechanical and electrical"
                                   << "Mechanical And Electrical";
        // The ampersand becomes "and" with no spaces added around it, so "M&E" is the single word
        // "mande", while "M & E" would give "m and e".
        QTest::newRow("ampersand without spaces") << "M&E"
                                                  << "mande"
                                                  << "Mande";
        QTest::newRow("punctuation runs") << "  Roofing // Cladding!! "
                                          << "roofing cladding"
                                          << "Roofing Cladding";
        QTest::newRow("digits kept") << "Level 2 - Fit-out"
                                     << "level 2 fit out"
                                     << "Level 2 Fit Out";
        QTest::newRow("nothing left") << " -- "
                                      << ""
                                      << "";
        // Ampersands are replaced one by one and never merged: the two in the middle give
        // "andand", and those at the ends join on to the neighbouring word.
        QTest::newRow("ampersands at the ends and doubled") << "&Joinery&&Trim&"
                                                            << "andjoineryandandtrimand"
                                                            << "Andjoineryandandtrimand";
        QTest::newRow("tab and line feed are gaps") << "Tiling\tand\nGrouting"
                                                    << "tiling and grouting"
                                                    << "Tiling And Grouting";
        // The accented letter and the space after it together leave a single gap, so the key is
        // "caf and bar" with no doubled space.
        QTest::newRow("accented letter is a gap") << QString::fromUtf8("Caf\u00e9 & Bar") << "caf and bar"
                                                  << "Caf And Bar";
        // Lowercasing has to come before other characters are turned into gaps. The Kelvin sign
        // lowers to a plain "k" and gives "kitchen"; the other way round it would be dropped and
        // leave "itchen".
        QTest::newRow("Kelvin sign lowers to k") << QString::fromUtf16(u"\u212Aitchen Fit-Out") << "kitchen fit out"
                                                 << "Kitchen Fit Out";
    }
    void tradeKeyAndLabel() {
        QFETCH(QString, trade);
        QFETCH(QString, key);
        QFETCH(QString, label);
        QCOMPARE(normaliseProcurementTrade(trade), key);
        // The label is made from the key and not from the trade as typed, so capitals and
        // punctuation of the original are gone: "Fit-out" comes back as "Fit Out".
        QCOMPARE(procurementTradeLabel(key), label);
    }

    // The critical order date is the programme start less the lead time, with a week as seven
    // days: 14 April less 2 weeks is 31 March.
    void criticalOrderDate_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("critical");
        QTest::newRow("two weeks") << "Roofing|2025-04-14|2w"
                                   << "2025-03-31";
        QTest::newRow("three days") << "Roofing|2025-03-10|3d"
                                    << "2025-03-07";
        // Three weeks are 21 calendar days, so 10 April leads to 20 March. Arithmetic on elapsed
        // hours could land a day off when the clocks change in between.
        QTest::newRow("across the spring clock change") << "Roofing|2025-04-10|3w"
                                                        << "2025-03-20";
        QTest::newRow("across the autumn clock change") << "Roofing|2025-11-01|1w"
                                                        << "2025-10-25";
        QTest::newRow("no lead time") << "Roofing|2025-03-10|"
                                      << "2025-03-10";
        // A lead time without a start gives no date at all, which scheduleDate shows as "-". The
        // opposite case above, a start without a lead time, gives the start itself.
        QTest::newRow("no start") << "Roofing||2w"
                                  << "-";
    }
    void criticalOrderDate() {
        QFETCH(QString, shape);
        QFETCH(QString, critical);
        QCOMPARE(scheduleDate(scheduleRow(shape).criticalOrderDate()), critical);
    }

    // Stored enumeration keys are neither trimmed nor folded in case. A value that does not match
    // falls back to outstanding and days without an error, so renaming a key would silently reset
    // stored rows.
    void enumerationKeysMatchExactly_data() {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<QJsonValue>("unit");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<int>("expectedUnit");
        QTest::newRow("exact") << QJsonValue("orderPlaced") << QJsonValue("weeks")
                               << int(ProcurementQuoteStatus::orderPlaced) << int(ProcurementLeadTimeUnit::weeks);
        QTest::newRow("other case") << QJsonValue("OrderPlaced") << QJsonValue("Weeks")
                                    << int(ProcurementQuoteStatus::outstanding) << int(ProcurementLeadTimeUnit::days);
        QTest::newRow("leading space") << QJsonValue(" quoteReceived") << QJsonValue(" weeks")
                                       << int(ProcurementQuoteStatus::outstanding)
                                       << int(ProcurementLeadTimeUnit::days);
        // A default QJsonValue is null, so both keys hold null here and still give the two
        // defaults.
        QTest::newRow("missing") << QJsonValue() << QJsonValue() << int(ProcurementQuoteStatus::outstanding)
                                 << int(ProcurementLeadTimeUnit::days);
    }
    void enumerationKeysMatchExactly() {
        QFETCH(QJsonValue, status);
        QFETCH(QJsonValue, unit);
        QFETCH(int, expectedStatus);
        QFETCH(int, expectedUnit);
        const ProcurementScheduleRow row = ProcurementScheduleRow::fromJson(
            QJsonObject{{"trade", "Roofing"}, {"status", status}, {"lead_time_unit", unit}});
        // Compared as int because the table columns are int, which needs no registration of the
        // enumerations with Qt's type system.
        QCOMPARE(int(row.status), expectedStatus);
        QCOMPARE(int(row.leadTimeUnit), expectedUnit);
    }

    void rowKeepsItsStoredForm() {
        const QJsonObject stored{{"id", "proc-1"},
                                 {"trade", "Roofing"},
                                 {"company_name", "Slate Co"},
                                 {"contact_name", "Ann"},
                                 {"contact_number", "0123"},
                                 {"contact_email", "ann@slate.test"},
                                 {"quote_requested_date", "2025-02-01T00:00:00.000"},
                                 {"quote_required_by", QJsonValue::Null},
                                 {"quote_received_date", "2025-02-10T00:00:00.000"},
                                 {"quoted_value", 12500.5},
                                 {"programme_start_date", "2025-04-14T00:00:00.000"},
                                 {"lead_time", 2},
                                 {"lead_time_unit", "weeks"},
                                 {"order_value", 12000},
                                 {"order_number", "PO-7"},
                                 {"status", "orderPlaced"},
                                 {"notes", "Net 30"},
                                 {"cvr_financial_statement_id", "fs-1"},
                                 {"cvr_line_id", "cvr-9"}};
        // The comparison covers the full object, so a key added, dropped or renamed in either
        // direction fails. It also fixes the written forms: dates carry a time with milliseconds,
        // and the unset quote_required_by is written as null, not left out.
        QCOMPARE(ProcurementScheduleRow::fromJson(stored).toJson(), stored);

        // Without a link both keys are left out; an unreadable date reads as none.
        QJsonObject unlinked = stored;
        unlinked.remove("cvr_financial_statement_id");
        unlinked.remove("cvr_line_id");
        unlinked.insert("quote_received_date", "soon");
        const QJsonObject written = ProcurementScheduleRow::fromJson(unlinked).toJson();
        QVERIFY(!written.contains("cvr_financial_statement_id"));
        QVERIFY(!written.contains("cvr_line_id"));
        // Looking up a key that is absent gives Undefined, which is not equal to Null. This
        // therefore proves that the key is still written after the date could not be read.
        QCOMPARE(written.value("quote_received_date"), QJsonValue(QJsonValue::Null));

        // The whole schedule written at once gives each row's own map.
        const QList<ProcurementScheduleRow> rows{ProcurementScheduleRow::fromJson(stored),
                                                 ProcurementScheduleRow::fromJson(unlinked)};
        QCOMPARE(procurementRowsJson(rows), (QJsonArray{stored, written}));
        QCOMPARE(procurementRowsJson({}), QJsonArray());
    }

    // A row stored without an id gets a fresh one from each call of fromJson. Code that reads the
    // same document twice can't match such rows by id until the row has been written back.
    void missingIdIsNewOnEveryReading() {
        const QJsonObject stored{{"trade", "Roofing"}};
        const QString first = ProcurementScheduleRow::fromJson(stored).id;
        const QString second = ProcurementScheduleRow::fromJson(stored).id;
        QVERIFY(first.startsWith("proc-"));
        QVERIFY(first != second);
        // An empty id stays empty until the reconciliation renews it.
        QCOMPARE(ProcurementScheduleRow::fromJson(QJsonObject{{"id", ""}, {"trade", "Roofing"}}).id, QString());
    }

    void numericKeysMustHoldNumbers_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("order value as text") << "order_value" << QJsonValue("12,000");
        QTest::newRow("quoted value as a list") << "quoted_value" << QJsonValue(QJsonArray{1});
        QTest::newRow("lead time as a flag") << "lead_time" << QJsonValue(true);
    }
    // A value of the wrong type stops the reading of the schedule, in contrast to an unreadable
    // date, which is taken as none. The exception keeps a mistyped amount from being read as zero
    // and then saved over the stored one.
    void numericKeysMustHoldNumbers() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // The faulty row comes second, after a valid one, so the check for "Glazing" shows that
        // the message names the row at fault and not simply the first.
        const QJsonObject document{
            {"procurement_schedule",
             QJsonArray{QJsonObject{{"trade", "Roofing"}}, QJsonObject{{"trade", "Glazing"}, {key, value}}}}};
        try {
            procurementRowsFromCommercialJson(document);
            QFAIL("a schedule with a malformed number was read");
        } catch (const CommercialFormatError &error) {
            QVERIFY(error.message().contains(key));
            QVERIFY(error.message().contains("Glazing"));
        }
    }

    void leadTimeIsCutTowardZero() {
        // Truncation and rounding down differ below zero: -2.9 must give -2, where a floor would
        // give -3. Null is accepted and counts as 0, unlike the text, list and flag values that
        // are refused.
        QCOMPARE(ProcurementScheduleRow::fromJson(QJsonObject{{"lead_time", 2.9}}).leadTime, 2);
        QCOMPARE(ProcurementScheduleRow::fromJson(QJsonObject{{"lead_time", -2.9}}).leadTime, -2);
        QCOMPARE(ProcurementScheduleRow::fromJson(QJsonObject{{"lead_time", QJsonValue::Null}}).leadTime, 0);
    }

    void documentReaders() {
        // A schedule that is not a list reads as empty and does not throw, so the whole-document
        // readers are more lenient here than with a number inside a row.
        QVERIFY(procurementRowsFromCommercialJson(QJsonObject{{"procurement_schedule", "rows"}}).isEmpty());
        // Of the five schedule entries two survive: the text and the number are not objects, and
        // the third object has a blank trade. Skipping them moves Glazing from position 4 in the
        // stored list to index 1.
        const QJsonObject document{
            {"procurement_schedule", QJsonArray{QJsonObject{{"trade", "Roofing"}}, "not a row", 3,
                                                QJsonObject{{"trade", "   "}}, QJsonObject{{"trade", "Glazing"}}}},
            {"procurement_excluded_trades", QJsonArray{" PILING ", "", "piling", "M&E", 7}}};
        const QList<ProcurementScheduleRow> rows = procurementRowsFromCommercialJson(document);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].trade, QStringLiteral("Glazing"));
        // Excluded trades come back as keys in the order first met. " PILING " and "piling" share
        // one key and appear once, the empty entry is dropped, and the number 7 is kept as the
        // text "7".
        QCOMPARE(procurementExcludedTradeKeysFromCommercialJson(document), (QStringList{"piling", "mande", "7"}));
        QVERIFY(procurementExcludedTradeKeysFromCommercialJson(QJsonObject{{"procurement_excluded_trades", "piling"}})
                    .isEmpty());
    }

    void placedValuesSummedPerKey() {
        auto placed = [](const QString &trade, std::optional<double> value,
                         ProcurementQuoteStatus status = ProcurementQuoteStatus::orderPlaced) {
            ProcurementScheduleRow row;
            row.trade = trade;
            row.orderValue = value;
            row.status = status;
            return row;
        };
        // Roofing comes to 1000 + 500 = 1500, as "roofing " has the same key. The -20 must be left
        // out, or the total would be 1480, and a row without a value adds nothing. Steel has a
        // value but its order is not placed, so it gets no key at all.
        const ProcurementTradeTotals totals =
            placedProcurementOrderValues({placed("Glazing", 50), placed("Roofing", 1000), placed("roofing ", 500),
                                          placed("Roofing", 0), placed("Roofing", -20), placed("Roofing", std::nullopt),
                                          placed("Steel", 900, ProcurementQuoteStatus::quoteReceived)});
        QCOMPARE(totals.keys, (QStringList{"glazing", "roofing"}));
        QCOMPARE(totals.value("roofing"), std::optional<double>(1500));
        QVERIFY(!totals.contains("steel"));
    }

    void tradeStartsFromProgramme_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("starts");
        // Three spellings of roofing fold into one key with the dates 3, 1 and 2 March, and the
        // earliest wins even though it is neither first nor last. The key keeps its place from the
        // first task, ahead of glazing.
        QTest::newRow("earliest start per key, first order kept")
            << programmeText({programmeTask("Roofing", "2025-03-03"), programmeTask("Glazing", "2025-05-01"),
                              programmeTask("roofing", "2025-03-01T00:00:00.000"),
                              programmeTask("ROOFING!", "2025-03-02")})
            << QStringList{"roofing=2025-03-01", "glazing=2025-05-01"};
        // Each task before Piling is dropped for its own reason: a section, a blank or unallocated
        // trade, a start that is unreadable, of the wrong type or missing, or an entry that is no
        // object. Piling stands last to show that none of them ends the reading.
        QTest::newRow("ignored tasks") << programmeText({programmeTask("Roofing", "2025-03-03", "SECTION"),
                                                         programmeTask("  ", "2025-03-03"),
                                                         programmeTask(" unALLOCATED ", "2025-03-03"),
                                                         programmeTask("Glazing", "next week"),
                                                         programmeTask("Glazing", 17), QJsonObject{{"trade", "Steel"}},
                                                         "not a task", programmeTask("Piling", "2025-01-02")})
                                       << QStringList{"piling=2025-01-02"};
        // start_date is used when startDate is absent and also when it is present but null. These
        // tasks carry no type and still count.
        QTest::newRow("older start key")
            << programmeText(
                   {QJsonObject{{"trade", "Piling"}, {"start_date", "2025-01-02"}},
                    QJsonObject{{"trade", "Steel"}, {"startDate", QJsonValue::Null}, {"start_date", "2025-02-03"}}})
            << QStringList{"piling=2025-01-02", "steel=2025-02-03"};
        // Text that can't be used gives no starts instead of an exception. For the reconciliation
        // that is the same as an empty programme, in which rows keep their own dates.
        QTest::newRow("not JSON") << "{tasks:" << QStringList{};
        QTest::newRow("not an object") << "[1, 2]" << QStringList{};
        QTest::newRow("tasks not a list") << R"({"tasks": {"a": 1}})" << QStringList{};
        QTest::newRow("blank") << "  " << QStringList{};
    }
    void tradeStartsFromProgramme() {
        QFETCH(QString, state);
        QFETCH(QStringList, starts);
        QCOMPARE(startShapes(procurementTradeStartsFromProgrammeState(state)), starts);
    }

    void reconciliation_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QStringList>("programme"); // "key=date"
        QTest::addColumn<QStringList>("expected");
        // The new row's trade is the label made from the key, since the programme side supplies no
        // other spelling. With no lead time its critical date equals its start, and it is placed
        // by trade after Glazing.
        QTest::newRow("blank row for a programme trade without rows")
            << QStringList{"Glazing||"} << QStringList{} << QStringList{"roofing and cladding=2025-03-01"}
            << QStringList{"Glazing|-|-", "Roofing And Cladding|2025-03-01|2025-03-01"};
        // Matching goes by key, but the trade stays as the user wrote it. The stored start is
        // replaced by 10 March, and one week before that gives 3 March.
        QTest::newRow("row of the trade written differently is dated, nothing added")
            << QStringList{"ROOFING & cladding|2024-01-01|1w"} << QStringList{}
            << QStringList{"roofing and cladding=2025-03-10"}
            << QStringList{"ROOFING & cladding|2025-03-10|2025-03-03"};
        // Exclusion has two effects, shown by one trade each: Piling has a row, which stays but is
        // not given the programme's date, and Roofing has none, so none is added.
        QTest::newRow("excluded trade: no new row, own dates kept")
            << QStringList{"Piling|2024-01-01|"} << QStringList{"piling", "roofing"}
            << QStringList{"piling=2025-03-10", "roofing=2025-03-10"} << QStringList{"Piling|2024-01-01|2024-01-01"};
        QTest::newRow("custom package keeps its own start")
            << QStringList{"Specialist metalwork|2025-06-01|"} << QStringList{} << QStringList{}
            << QStringList{"Specialist metalwork|2025-06-01|2025-06-01"};
        // Rows are grouped by key, so "roofing" and "Roofing" sort as one trade. With the same
        // start of 10 March, two weeks give 24 February and come before three days, which give 7
        // March.
        QTest::newRow("most urgent first within a trade, undated last")
            << QStringList{"roofing||", "Roofing|2025-03-10|3d", "Roofing|2025-03-10|2w", "glazing||"} << QStringList{}
            << QStringList{}
            << QStringList{"glazing|-|-", "Roofing|2025-03-10|2025-02-24", "Roofing|2025-03-10|2025-03-07",
                           "roofing|-|-"};
        QTest::newRow("programme start replaces the rows' own")
            << QStringList{"Roofing|2024-01-01|2w", "Roofing||3d"} << QStringList{} << QStringList{"roofing=2025-03-10"}
            << QStringList{"Roofing|2025-03-10|2025-02-24", "Roofing|2025-03-10|2025-03-07"};
    }
    void reconciliation() {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, excluded);
        QFETCH(QStringList, programme);
        QFETCH(QStringList, expected);
        QList<ProcurementScheduleRow> input;
        for (const QString &shape : rows) {
            input.append(scheduleRow(shape));
        }
        ProcurementTradeStarts starts;
        for (const QString &entry : programme) {
            // The text before the first "=" is the trade key and the rest is the date. Keys must
            // already be in normalised form here, as must the excluded ones, because the test does
            // not convert them.
            starts[entry.section(u'=', 0, 0)] = QDate::fromString(entry.section(u'=', 1), Qt::ISODate);
        }
        const QSet<QString> excludedKeys(excluded.begin(), excluded.end());
        const QList<ProcurementScheduleRow> once = reconcileProcurementSchedule(excludedKeys, starts, input);
        QCOMPARE(scheduleRowShapes(once), expected);

        // A second run changes nothing, not even an id.
        const QList<ProcurementScheduleRow> twice = reconcileProcurementSchedule(excludedKeys, starts, once);
        QCOMPARE(scheduleRowShapes(twice), expected);
        // Indexing both lists is sound because the shape comparison above returns from the test on
        // a mismatch. The ids matter for rows the first run created: the second run must find them
        // by trade and not replace them.
        for (qsizetype i = 0; i < once.size(); ++i) {
            QCOMPARE(twice[i].id, once[i].id);
        }
    }

    void reconciliationRepairsIds() {
        QList<ProcurementScheduleRow> rows;
        for (const char *given : {"a", "a", "  ", "b", "b "}) {
            const QString id = QString::fromLatin1(given);
            ProcurementScheduleRow row = scheduleRow("Roofing||");
            row.id = id;
            rows.append(row);
        }
        const QList<ProcurementScheduleRow> before = rows;
        // The five rows have the same trade and no date, so nothing but their input order can rank
        // them. The index checks below rely on that order being kept.
        const QList<ProcurementScheduleRow> out = reconcileProcurementSchedule({}, {}, rows);
        QStringList ids;
        for (const ProcurementScheduleRow &row : out) {
            ids.append(row.id);
        }
        // The first holder of a repeated id keeps it, and the later one is given a new id, as is
        // the blank one. The two new ids must also differ from each other.
        QCOMPARE(ids.mid(0, 1), QStringList{"a"});
        QVERIFY(ids[1].startsWith("proc-"));
        QVERIFY(ids[2].startsWith("proc-"));
        QVERIFY(ids[1] != ids[2]);
        // Ids are compared exactly as stored: "b" and "b " count as different, so neither is
        // replaced. Trimming before the comparison would renew the second one and break what
        // refers to it.
        QCOMPARE(ids.mid(3), (QStringList{"b", "b "}));
        // The input is left as it was.
        QCOMPARE(rows[1].id, before[1].id);
        QCOMPARE(rows[2].id, QStringLiteral("  "));
    }

    void criticalColour_data() {
        QTest::addColumn<int>("daysAhead"); // 9999: no date
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QRgb>("colour");
        // These rows pin the edges of the ranges: a date before today has one tone, today up to
        // and including 7 days ahead another, and 8 days the next. A placed order takes that last
        // tone however late its date is.
        QTest::newRow("yesterday") << -1 << false << QRgb(0xFFDC2626);
        QTest::newRow("today") << 0 << false << QRgb(0xFFD97706);
        QTest::newRow("7 days ahead") << 7 << false << QRgb(0xFFD97706);
        QTest::newRow("8 days ahead") << 8 << false << QRgb(0xFF16A34A);
        QTest::newRow("placed and late") << -30 << true << QRgb(0xFF16A34A);
        QTest::newRow("no date") << 9999 << false << QRgb(0xFF64748B);
    }
    void criticalColour() {
        QFETCH(int, daysAhead);
        QFETCH(bool, placed);
        QFETCH(QRgb, colour);
        const QDate today(2026, 3, 27); // the clocks change two days later
        const std::optional<QDate> date = daysAhead == 9999 ? std::nullopt : std::optional(today.addDays(daysAhead));
        // The rule under test returns a tone, not a colour, so it goes through statusToneDeepRgb
        // first. A change to that palette would fail this test too.
        QCOMPARE(statusToneDeepRgb(procurement::procurementCriticalTone(date, placed, today)), colour);
    }

    void typedMoney_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("grouped") << "12,500.50" << std::optional<double>(12500.5);
        QTest::newRow("currency word") << "GBP 1,000" << std::optional<double>(1000);
        QTest::newRow("letters") << "about 5k" << std::optional<double>();
        QTest::newRow("empty") << "  " << std::optional<double>();
        // Qt reads "inf" as a valid double, so a check for successful conversion is not enough.
        // The parser also has to refuse values that are not finite, or the amount would spoil each
        // sum it enters.
        QTest::newRow("not finite") << "inf" << std::optional<double>();
    }
    void typedMoney() {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, value);
        QCOMPARE(procurement::procurementMoneyFromText(typed), value);
        // The two writers differ on purpose in form: the display text has the currency and
        // grouping, and the field text has neither but keeps two decimals.
        QCOMPARE(procurement::procurementMoneyText(12500), QStringLiteral("GBP 12,500.00"));
        QCOMPARE(procurement::procurementMoneyFieldText(12500.5), QStringLiteral("12500.50"));
    }

    void overviewFigures() {
        const QDate today(2026, 3, 2);
        // With today at 2 March the critical dates are 26 February, 23 April and 1 March, in row
        // order. Two of them are past, but the third row's order is placed, which leaves one
        // overdue in the project figures.
        QList<ProcurementScheduleRow> rows{scheduleRow("Roofing|2026-03-05|1w"), scheduleRow("roofing|2026-04-30|1w"),
                                           scheduleRow("Glazing|2026-03-01|")};
        rows[2].status = ProcurementQuoteStatus::orderPlaced;
        rows[2].orderValue = 1200;
        rows[1].status = ProcurementQuoteStatus::quoteReceived;
        rows[1].quotedValue = 300;
        rows[1].quoteRequiredBy = QDate(2026, 2, 1);
        rows[0].quoteRequiredBy = QDate(2026, 2, 1);

        // Roofing and roofing are two packages here; the late unplaced row is overdue.
        const procurement::ProcurementOverview project = procurement::procurementOverview(rows, false, today);
        QCOMPARE(project.trades, (QStringList{"Glazing", "Roofing", "roofing"}));
        QCOMPARE(project.overdue, 1);
        QCOMPARE(project.progressed, 1);
        QCOMPARE(project.money, 1200.0);

        // In a tender a past deadline is overdue unless the quote came in.
        const procurement::ProcurementOverview tender = procurement::procurementOverview(rows, true, today);
        // The tender figures go by quoteRequiredBy. Rows 0 and 1 both had a deadline of 1
        // February, but row 1 has its quote, so one is overdue. The money is now the quoted 300,
        // not the ordered 1200.
        QCOMPARE(tender.overdue, 1);
        QCOMPARE(tender.progressed, 1);
        QCOMPARE(tender.money, 300.0);

        // The result holds indexes into the given list, not rows, so they are valid only as long
        // as that list is unchanged. By critical date the order is 26 February, 1 March, 23 April,
        // hence 0, 2, 1.
        QCOMPARE(
            procurement::visibleProcurementRows(rows, std::nullopt, procurement::ProcurementSort::criticalDate, false),
            (QList<qsizetype>{0, 2, 1}));
        QCOMPARE(procurement::visibleProcurementRows(rows, std::nullopt, procurement::ProcurementSort::trade, false),
                 (QList<qsizetype>{2, 0, 1}));
        // The filter compares the trade as written and not its key, in line with the separate
        // entries in trades, so "roofing" does not bring in row 0.
        QCOMPARE(procurement::visibleProcurementRows(rows, QStringLiteral("roofing"),
                                                     procurement::ProcurementSort::trade, false),
                 QList<qsizetype>{1});
        QCOMPARE(procurement::visibleProcurementRows(rows, QStringLiteral("Steel"), procurement::ProcurementSort::trade,
                                                     false),
                 QList<qsizetype>{});
    }
};

} // namespace

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
PELLORIN_TEST_MAIN(TestProcurementSchedule)
#include "test_procurement_schedule.moc"
