// What a lead's dossier works out: the fit ring's colour, the action position, the tile rows at
// their widths, the delivery window (across the autumn clock change), the capacity check, the
// learning texts, which practices count as named and the professional network searches, read back
// from the address built.

#include "features/preconstruction/domain/lead_dossier.h"

#include "test_registry.h"

#include <QUrlQuery>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;

// Lets a test table column hold a list of journal entries. The macro belongs outside any
// namespace, hence the full type name, and has to come before the type is used in a column.
Q_DECLARE_METATYPE(QList<pellorin::LeadActionJournalEntry>)

namespace {

// The summary doubles as the id, so entries that must be told apart need different summaries. Name
// and follow-up are absent unless given.
LeadActionJournalEntry journalEntry(const QString &summary, const QDateTime &at, bool contacted,
                                    std::optional<QString> name = std::nullopt,
                                    std::optional<QDateTime> followUp = std::nullopt) {
    LeadActionJournalEntry entry;
    entry.id = summary;
    entry.summary = summary;
    entry.recordedAt = at;
    entry.contacted = contacted;
    entry.contactName = std::move(name);
    entry.nextFollowUpAt = followUp;
    return entry;
}

// The label is the same for all signals, as the capacity cases depend on the load alone.
CapacitySignal signal(double load) {
    CapacitySignal s;
    s.label = QStringLiteral("Project management");
    s.load = load;
    return s;
}

// Decodes the query value completely, so it can be compared with the text searched for. A missing
// address gives a readable text instead of dereferencing an empty optional.
QString keywordsOf(const std::optional<QUrl> &address) {
    return address ? QUrlQuery(*address).queryItemValue(QStringLiteral("keywords"), QUrl::FullyDecoded)
                   : QStringLiteral("no address");
}

// Works on the dossier's calculations alone, without a page. Most cases sit on both sides of a
// limit, so moving a limit or swapping "at least" for "more than" makes a row fail.
class TestLeadDossierRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes the zone before any date is built, so the delivery windows below cross the British
    // clock changes on whatever machine the tests run.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void fitScoreAndRing() {
        IntelligenceOpportunity lead;
        // The score is the plain sum of the six parts: 18 + 15 + 15 + 12 + 10 + 5 = 75.
        lead.fitBreakdown = FitBreakdown{18, 15, 15, 12, 10, 5};
        QCOMPARE(leadFitScore(lead), 75);
        // The success colour starts at 90 itself.
        QVERIFY(!fitRingSucceeds(89));
        QVERIFY(fitRingSucceeds(90));
        // Shown unclamped, as the components add up.
        lead.fitBreakdown = FitBreakdown{30, 20, 20, 15, 10, 10};
        QCOMPARE(leadFitScore(lead), 105);
    }

    void actionPosition_data() {
        QTest::addColumn<QList<LeadActionJournalEntry>>("entries");
        QTest::addColumn<std::optional<QString>>("owner");
        QTest::addColumn<QStringList>("shown");
        const QDateTime may(QDate(2026, 5, 4), QTime(10, 0));
        const QDateTime june(QDate(2026, 6, 1), QTime(9, 0));
        // The expected texts are, in order, current position, owner, last contact, next follow-up
        // and the owner button. With nothing recorded, each has its own fallback wording.
        QTest::newRow("nothing recorded")
            << QList<LeadActionJournalEntry>() << std::optional<QString>()
            << QStringList{"Qualification required", "Unassigned", "Not contacted", "Not scheduled", "Assign owner"};
        // The owner's label goes by the trimmed text and so reads "Unassigned", while the button
        // goes by whether an owner is held and offers a change. A contact without a name shows its
        // date alone.
        QTest::newRow("contact without a name, owner of blanks")
            << QList<LeadActionJournalEntry>{journalEntry("Spoke to the client", may, true)}
            << std::optional<QString>("   ")
            << QStringList{"Spoke to the client", "Unassigned", "4 May 2026", "Not scheduled", "Change owner"};
        // Position and follow-up come from the June entry. It is not a contact, so the last
        // contact is taken from the older May entry, with the name trimmed and put before the
        // date.
        QTest::newRow("newest entry leads, named contact earlier")
            << QList<LeadActionJournalEntry>{journalEntry("  Tender due in July ", june, false, std::nullopt,
                                                          QDateTime(QDate(2026, 6, 15), QTime(0, 0))),
                                             journalEntry("Met on site", may, true, QStringLiteral(" Dana Reed "))}
            << std::optional<QString>("Ben Best")
            << QStringList{"Tender due in July", "Ben Best", "Dana Reed · 4 May 2026", "15 Jun 2026", "Change owner"};
    }
    void actionPosition() {
        QFETCH(QList<LeadActionJournalEntry>, entries);
        QFETCH(std::optional<QString>, owner);
        QFETCH(QStringList, shown);
        // The namespace is written out because this slot has the same name and would hide the
        // rule. The journal is first reduced by dossierJournal, here with no follow-up from the
        // page.
        const ActionPosition position = preconstruction::actionPosition(owner, dossierJournal(entries, std::nullopt));
        QCOMPARE((QStringList{position.currentPosition, position.actionOwner, position.lastContact,
                              position.nextFollowUp, position.ownerButton}),
                 shown);
    }

    void followUpFallsBackToThePage() {
        const QDateTime pageFollowUp(QDate(2026, 7, 1), QTime(0, 0));
        const QDateTime at(QDate(2026, 6, 1), QTime(9, 0));
        QCOMPARE(dossierJournal({}, pageFollowUp).nextFollowUpAt, std::optional<QDateTime>(pageFollowUp));
        // An entry that has no follow-up of its own does not hide the page's date.
        QCOMPARE(dossierJournal({journalEntry("No date", at, false)}, pageFollowUp).nextFollowUpAt,
                 std::optional<QDateTime>(pageFollowUp));
    }

    void tileRows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("wideFrom");
        QTest::addColumn<int>("wide");
        QTest::addColumn<int>("narrow");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<double>("tileWidth");
        // One pixel below the limit the narrow count applies: one gap of 10 leaves 749, shared by
        // two tiles as 374.5.
        QTest::newRow("action tiles 759") << 759 << 760 << 4 << 2 << 10 << 2 << 374.5;
        // The limit itself is already wide: three gaps of 10 leave 730, and a quarter of that is
        // 182.5.
        QTest::newRow("action tiles 760") << 760 << 760 << 4 << 2 << 10 << 4 << 182.5;
        // A single tile has no gap beside it and takes the full 519.
        QTest::newRow("stakeholders 519") << 519 << 520 << 2 << 1 << 8 << 1 << 519.0;
        QTest::newRow("stakeholders 520") << 520 << 520 << 2 << 1 << 8 << 2 << 256.0;
        // Two gaps leave 830 for three tiles. The width stays fractional instead of being rounded
        // to whole pixels.
        QTest::newRow("practices 850") << 850 << 850 << 3 << 1 << 10 << 3 << 830.0 / 3;
    }
    void tileRows() {
        QFETCH(int, width);
        QFETCH(int, wideFrom);
        QFETCH(int, wide);
        QFETCH(int, narrow);
        QFETCH(int, gap);
        QFETCH(int, perRow);
        QFETCH(double, tileWidth);
        const TileRow row = tileRow(width, wideFrom, wide, narrow, gap);
        QCOMPARE(row.perRow, perRow);
        QCOMPARE(row.tileWidth, tileWidth);
    }

    void duration_data() {
        QTest::addColumn<QString>("projectType");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("weeks");
        // The project type is looked at before the value: by value, 3 million already means 32
        // weeks, yet this stays at 12. Case is ignored.
        QTest::newRow("rollout whatever its value") << "Store ROLLOUT" << 5'000'000.0 << 12;
        QTest::newRow("seasonal") << "Seasonal refresh" << 5'000'000.0 << 14;
        // With both words in the type the rollout wins, giving 12 and not 14.
        QTest::newRow("rollout over seasonal") << "seasonal Rollout" << 0.0 << 12;
        QTest::newRow("999,999") << "Fit out" << 999'999.0 << 12;
        // A round million opens the next band: 999,999 is still 12 weeks, 1,000,000 is 18.
        QTest::newRow("exactly 1 million") << "Fit out" << 1'000'000.0 << 18;
        QTest::newRow("exactly 2 million") << "Fit out" << 2'000'000.0 << 24;
        QTest::newRow("exactly 3 million") << "Fit out" << 3'000'000.0 << 32;
    }
    void duration() {
        QFETCH(QString, projectType);
        QFETCH(double, value);
        QFETCH(int, weeks);
        IntelligenceOpportunity lead;
        lead.projectType = projectType;
        lead.estimatedValue = value;
        QCOMPARE(indicativeLeadDurationWeeks(lead), weeks);
    }

    // Calendar days, so the hour lost or gained moves nothing: 12 weeks from Monday 5 October 2026
    // (the clocks go back on 25 October) end on Sunday 27 December.
    void windowAcrossTheClockChange() {
        // The start day counts as the first: 12 weeks are 84 days, so the end is 83 days after 5
        // October.
        QCOMPARE(deliveryCompletion(QDate(2026, 10, 5), 12), QDate(2026, 12, 27));
        QCOMPARE(deliveryCompletion(QDate(2026, 10, 5), 12).dayOfWeek(), 7);
        // 28 days from 1 March end on 28 March 2027, the day the clocks go forward, so the spring
        // change is covered too.
        QCOMPARE(deliveryCompletion(QDate(2027, 3, 1), 4), QDate(2027, 3, 28));
    }

    void capacity_data() {
        QTest::addColumn<QList<double>>("loads");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tone");
        // No signals is a state of its own and asks for a review; it must not be read as a load of
        // zero.
        QTest::newRow("no signals") << QList<double>() << "Programme review required"
                                    << "warning";
        QTest::newRow("0.749") << QList<double>{0.2, 0.749} << "Capacity available"
                               << "success";
        // From 0.75 the wording changes but the tone stays at success; from 0.85 the tone changes
        // as well.
        QTest::newRow("0.75") << QList<double>{0.75} << "Capacity available with coordination"
                              << "success";
        // The peak comes first here and last in the other two-load rows, so it has to be the
        // highest load, not the first, the last or an average.
        QTest::newRow("0.849") << QList<double>{0.849, 0.1} << "Capacity available with coordination"
                               << "success";
        QTest::newRow("0.85") << QList<double>{0.3, 0.85} << "Capacity pressure identified"
                              << "danger";
    }
    void capacity() {
        QFETCH(QList<double>, loads);
        QFETCH(QString, text);
        QFETCH(QString, tone);
        // This name compiles only where Qt's lower-case keyword macros are switched off, since
        // signals is otherwise one of them; code here has to use Q_SLOTS and its relatives.
        QList<CapacitySignal> signals;
        for (double load : loads)
            signals << signal(load);
        const CapacityCheck check = capacityCheck(peakUtilisation(signals));
        QCOMPARE(check.text, text);
        QCOMPARE(check.tone, tone);
    }

    void utilisationRoundsHalvesAway() {
        // 62.5 becomes 63 and 84.5 becomes 85; rounding halves to the even number would give 62
        // and 84.
        QCOMPARE(utilisationPercent(0.625), 63);
        QCOMPARE(utilisationPercent(0.845), 85);
        QCOMPARE(utilisationPercent(0.0), 0);
    }

    void learning() {
        const LearningTexts none = learningTexts(std::nullopt, 75, 75);
        QCOMPARE(none.heading, QStringLiteral("No outcome has been recorded yet."));
        QCOMPARE(none.button, QStringLiteral("Record outcome"));
        // The fit score is passed before the win probability. Two different numbers are used so
        // that swapping them would show in the sentence below.
        const LearningTexts won = learningTexts(QStringLiteral("Won on price"), 89, 62);
        QCOMPARE(won.heading, QStringLiteral("Won on price"));
        QCOMPARE(won.explanation,
                 QStringLiteral("Pellorin will compare this result with the original 89 Fit score and 62% win "
                                "probability."));
        QCOMPARE(won.button, QStringLiteral("Update outcome"));
    }

    void practiceNaming_data() {
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<bool>("named");
        // This wording and the one in the next row mean that nobody is appointed yet; upper and
        // lower case make no difference.
        QTest::newRow("to be confirmed") << "To be confirmed" << false;
        QTest::newRow("not yet appointed") << "NOT YET appointed" << false;
        QTest::newRow("not verified is a name") << "Not verified" << true;
        QTest::newRow("a firm") << "Hale & Partners" << true;
    }
    void practiceNaming() {
        QFETCH(QString, organisation);
        QFETCH(bool, named);
        QCOMPARE(practiceIsNamed(organisation), named);
    }

    // The keywords come back from the built address exactly as searched for, whatever they hold.
    void searches_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("keywords");
        // A named person is searched for with the organisation; the role is left out.
        QTest::newRow("person") << "people" << QStringList{"Dana Reed", "Developer", "Quay Trust"}
                                << "Dana Reed Quay Trust";
        // When the name is only a placeholder the role takes its place, so the placeholder is not
        // sent as a search word.
        QTest::newRow("person not yet verified")
            << "people" << QStringList{"Contact not yet verified", "Development Director", "Harbour Estates"}
            << "Development Director Harbour Estates";
        // An unescaped & would end the keywords early and start a second query item.
        QTest::newRow("named practice with &")
            << "companies" << QStringList{"Hale & Partners", "PQS", "", ""} << "Hale & Partners PQS";
        // Without a practice name the words are rearranged: the third text leads, then the second,
        // then the fourth.
        QTest::newRow("practice not named")
            << "companies" << QStringList{"", "ARCHITECTURAL PRACTICE", "Hospitality", "Leeds"}
            << "Hospitality ARCHITECTURAL PRACTICE Leeds";
        // Double spaces, plus and equals signs have to survive unchanged, as have the accented
        // letters.
        QTest::newRow("spaces, plus and letters beyond ASCII")
            << "companies" << QStringList{"Bäckström  +  Søn=", "PQS", "", ""} << "Bäckström  +  Søn= PQS";
    }
    void searches() {
        QFETCH(QString, kind);
        QFETCH(QStringList, given);
        QFETCH(QString, keywords);
        QString words;
        QString path;
        if (kind == QLatin1String("people")) {
            IntelligenceContact contact;
            contact.name = given.at(0);
            contact.role = given.at(1);
            contact.organisation = given.at(2);
            words = peopleSearchKeywords(contact);
            path = QString::fromLatin1(peopleSearchPath);
        } else {
            words = companySearchKeywords(given.at(0), given.at(1), given.at(2), given.at(3));
            path = QString::fromLatin1(companySearchPath);
        }
        // The words are checked before the address is built, so a failure shows whether the
        // wording or the encoding is at fault.
        QCOMPARE(words, keywords);
        const std::optional<QUrl> address = professionalNetworkAddress(QStringLiteral("www.linkedin.com"), path, words);
        QVERIFY(address);
        QCOMPARE(address->scheme(), QStringLiteral("https"));
        QCOMPARE(address->host(), QStringLiteral("www.linkedin.com"));
        QCOMPARE(address->path(), path);
        // A single item proves that nothing inside the keywords was taken for a separator.
        QCOMPARE(QUrlQuery(*address).queryItems().size(), 1);
        QCOMPARE(keywordsOf(address), keywords);
    }

    void onlyAPlainHostIsSearched_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("host") << "www.linkedin.com" << true;
        QTest::newRow("local test host") << "network-test.local" << true;
        // In a full address the text before the @ would be a user name and not the host, so host
        // text containing one yields no address.
        QTest::newRow("with a user") << "evil.example@www.linkedin.com" << false;
        QTest::newRow("with a path") << "evil.example/www.linkedin.com" << false;
        // A port is refused even behind a host that is accepted on its own.
        QTest::newRow("with a port") << "www.linkedin.com:8080" << false;
        QTest::newRow("a scheme") << "javascript:alert(1)" << false;
        QTest::newRow("spaces") << "www linkedin com" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyAPlainHostIsSearched() {
        QFETCH(QString, host);
        QFETCH(bool, accepted);
        const std::optional<QUrl> address =
            professionalNetworkAddress(host, QString::fromLatin1(peopleSearchPath), QStringLiteral("Dana"));
        QCOMPARE(address.has_value(), accepted);
        // For accepted text the built address must have exactly that host; a refused one has no
        // address to look at.
        if (address)
            QCOMPARE(address->host(), host);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLeadDossierRules)
#include "test_lead_dossier_rules.moc"
