// The delay log CSV: the quoting of every cell, the three kinds of rows and what each writes where,
// the formula guard on text cells (and not on days and money), and the file name.

#include "features/project_events/domain/delay_log_csv.h"

#include <QTest>

#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using pellorin::project_events::delayLogCsv;
using pellorin::project_events::delayLogCsvFileName;

namespace {

// The cells of one CSV line as written, quotes included (no cell of these cases holds a comma
// outside its quotes).
QStringList csvCells(const QString &line) {
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (const QChar c : line) {
        // A doubled quote flips the flag twice and so leaves it unchanged. In "Steel ""phase 2"",
        // level 3" the comma comes after five quotes, so the flag is on and the cell stays whole.
        // The quote itself is still appended below, which is why the expected cells carry their
        // quotes.
        if (c == u'"') {
            quoted = !quoted;
        }
        if (c == u',' && !quoted) {
            cells << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no comma after it, so it is added here, even when it is empty.
    cells << cell;
    return cells;
}

// The four dates are cleared explicitly so that the expected cells do not depend on what a new
// event starts with. Each case then sets just the fields it is about.
DelayEotEvent csvEvent() {
    DelayEotEvent event;
    event.id = QStringLiteral("delay-1");
    event.reference = QStringLiteral("EOT-001");
    event.title = QStringLiteral("Late steel");
    event.eventDate.reset();
    event.noticeDate.reset();
    event.responseDueDate.reset();
    event.nextReviewDate.reset();
    return event;
}

// Status and movement are the two inputs that vary, since together they decide what the money
// columns hold. The other values are fixed and reappear in the expected cells.
LinkedCommercialEotItem csvItem(const QString &status, double movement) {
    LinkedCommercialEotItem item;
    item.reference = QStringLiteral("VAR-3");
    item.section = QStringLiteral("Variations");
    item.description = QStringLiteral("Extra piling");
    item.bqRef = QStringLiteral("B/12");
    item.status = status;
    item.requestedDays = 10;
    item.agreedDays = 8;
    item.movement = movement;
    item.requestedDate = QDate(2025, 3, 4);
    return item;
}

class TestDelayLogCsv : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFileIsOneQuotedTable() {
        // The title holds quotes and a comma, and the cause holds a line break: the three
        // characters that could split a cell or a row if the quoting were wrong.
        DelayEotEvent event = csvEvent();
        event.title = QStringLiteral("Steel \"phase 2\", level 3");
        event.cause = QStringLiteral("Line one\nline two");
        const QString text = delayLogCsv({event}, {}, {});
        // The text begins directly with the header, without a byte order mark, and ends without a
        // line break. Splitting it therefore gives one element for each row and no empty one at
        // the end.
        QVERIFY(!text.startsWith(QChar(0xFEFF)));
        QVERIFY(!text.endsWith(QStringLiteral("\r\n")));
        // Rows end in a carriage return and line feed, while the break inside the cause is a lone
        // line feed, so this split leaves that cell in one piece.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 2);
        const QStringList header = csvCells(lines.first());
        QCOMPARE(header.size(), 28);
        QCOMPARE(header.first(), QStringLiteral("\"Source\""));
        QCOMPARE(header.last(), QStringLiteral("\"Uploaded correspondence\""));
        const QStringList row = csvCells(lines.at(1));
        QCOMPARE(row.size(), 28);
        // Quotes inside the text are doubled, and one more pair goes round the whole cell.
        QCOMPARE(row.at(2), QStringLiteral("\"Steel \"\"phase 2\"\", level 3\""));
        QCOMPARE(row.at(20), QStringLiteral("\"Line one\nline two\""));
    }

    // Column by column, for one row of each kind.
    void eachKindWritesItsColumns_data() {
        QTest::addColumn<QList<DelayEotEvent>>("events");
        QTest::addColumn<QList<LinkedCommercialEotItem>>("items");
        QTest::addColumn<QList<PotentialDelaySignal>>("signalList");
        QTest::addColumn<QList<int>>("columns"); // 1-based
        QTest::addColumn<QStringList>("cells");

        // A missing date gives an empty quoted cell, whereas a zero is written out: "0" for days
        // and "0.00" for money.
        DelayEotEvent undated = csvEvent();
        QTest::newRow("event without dates, 0 days")
            << QList<DelayEotEvent>{undated} << QList<LinkedCommercialEotItem>() << QList<PotentialDelaySignal>()
            << QList<int>{1, 9, 10, 11, 12, 14, 18}
            << QStringList{"\"Formal submission\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"0\"", "\"0.00\""};
        // Money gets two decimals and keeps its sign, so 1234.5 becomes 1234.50 and -250 becomes
        // -250.00. The file names share the last cell, joined by " | " in the order they were
        // attached.
        DelayEotEvent dated = csvEvent();
        dated.eventDate = QDate(2025, 3, 4);
        dated.potentialCost = 1234.5;
        dated.agreedCost = -250;
        dated.daysAgreed = -3;
        for (const QString &name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")}) {
            ProjectEventAttachment attachment;
            attachment.fileName = name;
            dated.attachments << attachment;
        }
        QTest::newRow("event with a date, money and three files")
            << QList<DelayEotEvent>{dated} << QList<LinkedCommercialEotItem>() << QList<PotentialDelaySignal>()
            << QList<int>{9, 16, 18, 20, 28}
            << QStringList{"\"04/03/2025\"", "\"-3\"", "\"1234.50\"", "\"-250.00\"", "\"a.pdf | b.pdf | c.pdf\""};
        // The movement of a linked item goes to column 18 whatever its status. Column 20 stays
        // empty for an item that is not approved, so 1500 shows up once.
        QTest::newRow("linked item not approved")
            << QList<DelayEotEvent>() << QList<LinkedCommercialEotItem>{csvItem(QStringLiteral("Pending"), 1500)}
            << QList<PotentialDelaySignal>() << QList<int>{1, 5, 6, 8, 9, 13, 17, 18, 20, 22, 25}
            << QStringList{"\"Linked commercial statement\"",
                           "\"Commercial statement change\"",
                           "\"Logged only\"",
                           "\"Commercial item\"",
                           "\"04/03/2025\"",
                           "\"Variations\"",
                           "\"Working days\"",
                           "\"1500.00\"",
                           "\"\"",
                           "\"Commercial time-adjustment request linked from Variations.\"",
                           "\"Commercial statement reference B/12\""};
        // A movement of zero is still written as "0.00" in column 18, while column 20 is empty
        // rather than zero.
        QTest::newRow("linked item rejected")
            << QList<DelayEotEvent>() << QList<LinkedCommercialEotItem>{csvItem(QStringLiteral("Rejected"), 0)}
            << QList<PotentialDelaySignal>() << QList<int>{18, 20} << QStringList{"\"0.00\"", "\"\""};
        // Approval repeats the movement in column 20, so 900 appears twice. Column 6 reads "Logged
        // only" as it does for the pending item.
        QTest::newRow("linked item approved")
            << QList<DelayEotEvent>() << QList<LinkedCommercialEotItem>{csvItem(QStringLiteral("Approved"), 900)}
            << QList<PotentialDelaySignal>() << QList<int>{6, 18, 20}
            << QStringList{"\"Logged only\"", "\"900.00\"", "\"900.00\""};
        // A signal's source becomes part of the first cell, and its evidence goes to column 25. It
        // has a single date, written in column 9, and column 10 stays empty.
        PotentialDelaySignal signal;
        signal.source = QStringLiteral("Site visit");
        signal.reference = QStringLiteral("SV-2");
        signal.title = QStringLiteral("Crane down");
        signal.eventDate = SignalDate::day(QDate(2025, 5, 6));
        signal.evidence = QStringLiteral("Visit notes");
        QTest::newRow("signal") << QList<DelayEotEvent>() << QList<LinkedCommercialEotItem>()
                                << QList<PotentialDelaySignal>{signal} << QList<int>{1, 5, 9, 10, 17, 25}
                                << QStringList{"\"Potential event signal - Site visit\"",
                                               "\"Potential event\"",
                                               "\"06/05/2025\"",
                                               "\"\"",
                                               "\"Working days\"",
                                               "\"Visit notes\""};
    }
    // Each data row fills just one of the three lists, so the second line of the file is the row
    // under test. Columns and cells are parallel lists and need the same length.
    void eachKindWritesItsColumns() {
        QFETCH(QList<DelayEotEvent>, events);
        QFETCH(QList<LinkedCommercialEotItem>, items);
        QFETCH(QList<PotentialDelaySignal>, signalList);
        QFETCH(QList<int>, columns);
        QFETCH(QStringList, cells);
        const QStringList lines = delayLogCsv(events, items, signalList).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 2); // the header and the one row
        const QStringList row = csvCells(lines.at(1));
        QCOMPARE(row.size(), 28);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // The data counts columns from 1 and the list from 0, so column 28 is read at index
            // 27.
            QCOMPARE(row.at(columns.at(i) - 1), cells.at(i));
        }
    }

    // Texts typed by users never run as formulas; days and money keep their sign.
    void textCellsAreGuardedAgainstFormulas_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // The apostrophe goes inside the quotes, in front of the typed text, when that text starts
        // with an equals sign, plus, minus or at sign. Other text is written as typed.
        QTest::newRow("sum") << "=SUM(A1)"
                             << "\"'=SUM(A1)\"";
        QTest::newRow("phone") << "+44 20 7946 0000"
                               << "\"'+44 20 7946 0000\"";
        QTest::newRow("dash") << "-see note"
                              << "\"'-see note\"";
        QTest::newRow("at") << "@x"
                            << "\"'@x\"";
        QTest::newRow("plain") << "See note"
                               << "\"See note\"";
    }
    // Puts the same text in two different text columns and negative numbers in a days and a money
    // column. "-see note" gains an apostrophe while -3 does not, so the guard depends on the kind
    // of column and not on the first character alone.
    void textCellsAreGuardedAgainstFormulas() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        DelayEotEvent event = csvEvent();
        event.title = typed;
        event.commercialNote = typed;
        event.potentialCost = -250;
        event.daysClaimed = -3;
        const QStringList row = csvCells(delayLogCsv({event}, {}, {}).split(QStringLiteral("\r\n")).at(1));
        QCOMPARE(row.at(2), written);
        QCOMPARE(row.at(26), written);
        QCOMPARE(row.at(13), QStringLiteral("\"-3\""));
        QCOMPARE(row.at(17), QStringLiteral("\"-250.00\""));
    }

    void rowsFollowInTheirOrder() {
        DelayEotEvent second = csvEvent();
        second.reference = QStringLiteral("EOT-002");
        PotentialDelaySignal signal;
        signal.source = QStringLiteral("Programme");
        // Two events, one item and one signal under the header make five lines. Events keep the
        // order they were given, items follow them and signals come last.
        const QStringList lines = delayLogCsv({csvEvent(), second}, {csvItem(QStringLiteral("Pending"), 1)}, {signal})
                                      .split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("\"Formal submission\",\"EOT-001\"")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("\"Formal submission\",\"EOT-002\"")));
        QVERIFY(lines.at(3).startsWith(QStringLiteral("\"Linked commercial statement\"")));
        QVERIFY(lines.at(4).startsWith(QStringLiteral("\"Potential event signal - Programme\"")));
    }

    void theFileIsNamedAfterTheProject_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("name");
        // Letters are lowered, each run of other characters becomes one hyphen, and none is left
        // at the ends. " & " gives a single hyphen and the closing ") " gives nothing, which
        // leaves hall-annex-phase-2 before the fixed ending.
        QTest::newRow("words and symbols") << " Hall & Annex (Phase 2) "
                                           << "hall-annex-phase-2-delay-eot-log.csv";
        // Nothing usable is left of this name, so "pellorin" takes its place and the file name
        // does not start with a hyphen.
        QTest::newRow("symbols only") << " &% () "
                                      << "pellorin-delay-eot-log.csv";
    }
    void theFileIsNamedAfterTheProject() {
        QFETCH(QString, project);
        QFETCH(QString, name);
        QCOMPARE(delayLogCsvFileName(project), name);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelayLogCsv)
#include "test_delay_log_csv.moc"
