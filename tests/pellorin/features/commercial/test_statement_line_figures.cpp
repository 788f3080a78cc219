// The line figures the statement view keeps across edits: after any run of edits to either register
// (amounts, statuses, a line moved to another financial statement, lines added, removed or reordered)
// every sum equals the same sum worked out again from all the lines, and an edit reads only the lines
// it changed.

#include "features/commercial/domain/statement_line_figures.h"

#include "test_registry.h"

#include <functional>

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// Runs lists of edits on a small document and compares the kept figures with a full recompute
// after each one. An edit is a function that changes the document in place;
// StatementLineFigures::update must then be called before any total is read, as it is what brings
// the kept sums in line. The comparison covers four views, and a count of the lines read by the
// last update shows that the result did not come from simply reading everything again. A second
// test checks the figures of a single line against the functions that work on lists of lines.
struct SlfEdit {
    std::function<void(CommercialDocument &)> apply;
};

// The amounts are passed as text because that is how a line holds them, which lets a test use an
// empty amount, grouped digits or an expression such as "2 x 12.5".
CommercialLine slfLine(qint64 id, const QString &statement, const QString &omit, const QString &add,
                       const QString &status) {
    CommercialLine line = CommercialLine::blank(QString::number(id));
    line.id = id;
    line.financialStatementId = statement;
    line.omit = omit;
    line.add = add;
    line.status = status;
    line.description = QStringLiteral("Line %1").arg(id);
    return line;
}

CommercialDocument slfDocument() {
    CommercialDocument document;
    document.financialStatements = {ProjectFinancialStatement{QStringLiteral("a"), QStringLiteral("Main"), 1000},
                                    ProjectFinancialStatement{QStringLiteral("b"), QStringLiteral("Extra"), 250}};
    document.vatRate = QStringLiteral("20");
    // Amounts like 100.10, 0.3 and 0.7 have no exact binary form, so adding them in a different
    // order can change the last digits and be caught by the exact comparison.
    document.provisionalSums = {slfLine(1, "a", "100.10", "0", "Approved"), slfLine(2, "b", "0", "0.3", "Pending"),
                                slfLine(3, "a", "", "2 x 12.5", "Client review")};
    document.variations = {slfLine(11, "a", "0", "1,250.55", "Approved"), slfLine(12, "b", "40", "0.1", "Disputed"),
                           slfLine(13, "", "5", "7", "Rejected"), slfLine(14, "a", "0.7", "0.2", "Agreed")};
    return document;
}

// The reference points into the list and must not be kept past a change to it. An unknown id ends
// the program through qFatal, which is why no return follows the loop.
CommercialLine &slfFind(QList<CommercialLine> &lines, qint64 id) {
    for (CommercialLine &line : lines) {
        if (line.id == id) {
            return line;
        }
    }
    qFatal("no line %lld", id);
}

// No statement means all lines, while an id that no line has gives an empty list. The lines stay
// in document order, on which the exact sums depend.
QList<CommercialLine> slfOf(const QList<CommercialLine> &lines, const std::optional<QString> &statement) {
    QList<CommercialLine> shown;
    for (const CommercialLine &line : lines) {
        if (!statement || line.financialStatementId == *statement) {
            shown.append(line);
        }
    }
    return shown;
}

// Doubles compared exactly: the kept sums must add in the same order as the full ones.
bool slfSame(const CommercialTotals &a, const CommercialTotals &b) {
    // vatRate and netInvoiced are compared here but not printed by slfText, so a failure showing
    // two equal texts points to one of them.
    return a.contractSum == b.contractSum && a.provisionalSumTotals.omitTotal == b.provisionalSumTotals.omitTotal &&
           a.provisionalSumTotals.addTotal == b.provisionalSumTotals.addTotal &&
           a.variationTotals.omitTotal == b.variationTotals.omitTotal &&
           a.variationTotals.addTotal == b.variationTotals.addTotal && a.vatRate == b.vatRate &&
           a.pendingMovement == b.pendingMovement && a.approvedMovement == b.approvedMovement &&
           a.netInvoiced == b.netInvoiced;
}

QString slfText(const CommercialTotals &t) {
    // Seventeen significant digits are enough to tell any two different doubles apart, so a
    // difference in the last bit is visible in the message.
    return QStringLiteral("contract %1 ps %2/%3 var %4/%5 pending %6 approved %7")
        .arg(t.contractSum, 0, 'g', 17)
        .arg(t.provisionalSumTotals.omitTotal, 0, 'g', 17)
        .arg(t.provisionalSumTotals.addTotal, 0, 'g', 17)
        .arg(t.variationTotals.omitTotal, 0, 'g', 17)
        .arg(t.variationTotals.addTotal, 0, 'g', 17)
        .arg(t.pendingMovement, 0, 'g', 17)
        .arg(t.approvedMovement, 0, 'g', 17);
}

// Every view the screen shows (combined, each statement, an id no statement has) against a full recompute.
void slfCompareWithFullRecompute(const commercial::StatementLineFigures &kept, const CommercialDocument &document) {
    Project project;
    project.contractValue = 5000;
    for (const std::optional<QString> &id : {std::optional<QString>(), std::optional<QString>("a"),
                                             std::optional<QString>("b"), std::optional<QString>("gone")}) {
        // Stays empty both for the combined view and for "gone". The two cases differ just in the
        // id, which is why totals is given the id as well as the statement.
        std::optional<ProjectFinancialStatement> shown;
        for (const ProjectFinancialStatement &statement : document.financialStatements) {
            if (id && statement.id == *id) {
                shown = statement;
            }
        }
        CommercialTotals::View view;
        view.financialStatement = shown;
        view.provisionalSums = slfOf(document.provisionalSums, id);
        view.variations = slfOf(document.variations, id);
        // Both sides are given no valuation entries, so a difference can come only from the line
        // sums and the values taken from project and document.
        view.valuationEntries = QList<CommercialValuationEntry>();
        const CommercialTotals full = CommercialTotals::from(project, document, view);
        const CommercialTotals incremental = kept.totals(project, document, shown, id, {});
        QVERIFY2(slfSame(incremental, full), qPrintable(id.value_or("combined") + QStringLiteral(": ") +
                                                        slfText(incremental) + QStringLiteral(" vs ") + slfText(full)));
        const double approved = commercial::approvedMovement(slfOf(document.allLines(), id));
        QVERIFY2(kept.approvedMovement(id) == approved, qPrintable(id.value_or("combined")));
    }
}

} // namespace

// The macro specialises a Qt template and has to stand outside any namespace, so the unnamed one
// is closed before it and opened again after it.
Q_DECLARE_METATYPE(SlfEdit)

namespace {

class TestStatementLineFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editsAgreeWithFullRecompute_data() {
        QTest::addColumn<QList<SlfEdit>>("edits");
        QTest::addColumn<int>("readByLast"); // lines the last edit's update reads
        // The edit runs after this function has returned, so its values are captured by copy. The
        // line is looked up by id at that time, so the edit does not depend on the line's
        // position.
        const auto change = [](bool variation, qint64 id, QString CommercialLine::*field, QString value) {
            return SlfEdit{[=](CommercialDocument &document) {
                (slfFind(variation ? document.variations : document.provisionalSums, id).*field) = value;
            }};
        };
        const SlfEdit typeDescription = change(true, 12, &CommercialLine::description, "Line 12 moved");
        QTest::newRow("a description typed reads nothing") << QList<SlfEdit>{typeDescription} << 0;
        QTest::newRow("variation add typed digit by digit")
            << QList<SlfEdit>{change(true, 11, &CommercialLine::add, "1"), change(true, 11, &CommercialLine::add, "12"),
                              change(true, 11, &CommercialLine::add, "12.7")}
            << 1;
        QTest::newRow("provisional omit to an expression")
            << QList<SlfEdit>{change(false, 1, &CommercialLine::omit, "3 x 0.1")} << 1;
        QTest::newRow("status to rejected and back")
            << QList<SlfEdit>{change(false, 3, &CommercialLine::status, "Rejected"),
                              change(false, 3, &CommercialLine::status, "Approved")}
            << 1;
        QTest::newRow("client rejects an approved variation")
            << QList<SlfEdit>{change(true, 14, &CommercialLine::clientStatus, "Rejected")} << 1;
        // One line is read, yet two statements change: its amounts must leave the sums of "a" and
        // enter those of "b".
        QTest::newRow("line moved to the other statement")
            << QList<SlfEdit>{change(true, 11, &CommercialLine::financialStatementId, "b")} << 1;
        QTest::newRow("variation added") << QList<SlfEdit>{{[](CommercialDocument &document) {
            document.variations.append(slfLine(15, "b", "0", "99.99", "Pending"));
        }}} << 1;
        // Adding at the top shifts the other lines by one place. They must be recognised by id and
        // not by position, or they would be read again and the count would exceed 1.
        QTest::newRow("provisional sum added at the top") << QList<SlfEdit>{{[](CommercialDocument &document) {
            document.provisionalSums.prepend(slfLine(4, "a", "0.2", "0.1", "Approved"));
        }}} << 1;
        QTest::newRow("line removed from each register") << QList<SlfEdit>{{[](CommercialDocument &document) {
            document.provisionalSums.removeAt(1);
            document.variations.removeFirst();
        }}} << 0;
        QTest::newRow("lines reordered") << QList<SlfEdit>{{[](CommercialDocument &document) {
            document.variations.move(3, 0);
        }}} << 0;
        QTest::newRow("a removed id comes back with other amounts")
            << QList<SlfEdit>{{[](CommercialDocument &document) { document.variations.removeAt(1); }},
                              {[](CommercialDocument &document) {
                                  document.variations.append(slfLine(12, "b", "1", "2", "Approved"));
                              }}}
            << 1;
        // The text is put together anew but equals the stored "1,250.55". Changes must be judged
        // by content, not by whether the string is the same object.
        QTest::newRow("the same text read afresh reads nothing")
            << QList<SlfEdit>{change(true, 11, &CommercialLine::add, QStringLiteral("1,250.") + QStringLiteral("55"))}
            << 0;
    }
    void editsAgreeWithFullRecompute() {
        QFETCH(QList<SlfEdit>, edits);
        QFETCH(int, readByLast);
        CommercialDocument document = slfDocument();
        commercial::StatementLineFigures kept;
        kept.update(document);
        // The first update has nothing to build on and reads all lines, 3 provisional sums and 4
        // variations.
        QCOMPARE(kept.linesReadLastUpdate(), 7);
        slfCompareWithFullRecompute(kept, document);
        for (const SlfEdit &edit : edits) {
            edit.apply(document);
            kept.update(document);
            slfCompareWithFullRecompute(kept, document);
            // A failed check inside the helper returns from the helper alone, so the loop has to
            // ask for the failure itself, or later edits would pile further messages on the first.
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QCOMPARE(kept.linesReadLastUpdate(), readByLast);
    }

    // A line's figures against the functions a full recompute uses, line by line.
    void lineFigures_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::newRow("approved") << "Approved"
                                  << "";
        QTest::newRow("pending") << "Pending"
                                 << "";
        QTest::newRow("both sets") << "Approved pending invoice"
                                   << "";
        QTest::newRow("withdrawn") << "Withdrawn"
                                   << "";
        QTest::newRow("rejected in capitals") << "REJECTED"
                                              << "";
        QTest::newRow("client question over approved") << "Approved"
                                                       << "Needs clarification";
        QTest::newRow("client rejects") << "Approved"
                                        << "Rejected";
    }
    void lineFigures() {
        QFETCH(QString, status);
        QFETCH(QString, clientStatus);
        CommercialLine line = slfLine(1, "a", "12.5", "40", status);
        line.clientStatus = clientStatus;
        const commercial::LineFigures figures = commercial::LineFigures::of(line);
        QCOMPARE(figures.omit, commercial::effectiveOmit(line));
        QCOMPARE(figures.add, commercial::effectiveAdd(line));
        // When both amounts count, the movement is 40 - 12.5 = 27.5, so a wrong flag can't pass
        // for the 0.0 of a line outside the set. The two flags are checked apart because a status
        // may belong to both sets.
        QCOMPARE(figures.approved ? figures.add - figures.omit : 0.0, commercial::approvedMovement({line}));
        QCOMPARE(figures.pending ? figures.add - figures.omit : 0.0, commercial::pendingMovement({line}));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestStatementLineFigures)
#include "test_statement_line_figures.moc"
