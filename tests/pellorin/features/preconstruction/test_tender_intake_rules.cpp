// How a tender's entry is read: the return time as typed, the default return across a clock change,
// the last day a picker offers, the intake's money reader, what "Tender received" opens with for a
// lead, the checks of both intakes and what a tender built on the page alone holds.

#include "features/preconstruction/domain/tender_intake.h"

#include "tender_test_types.h"
#include "test_registry.h"

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

// The lead's texts and value are the same for each caller; only the id varies. receivedDefaults
// replaces the value with its row's, and the summary must not turn up in the notes expected there.
IntelligenceOpportunity leadCalled(const QString &id) {
    IntelligenceOpportunity lead;
    lead.id = id;
    lead.canonicalName = QStringLiteral("Canal flats");
    lead.sector = QStringLiteral("Residential");
    lead.projectType = QStringLiteral("New build");
    lead.address = QStringLiteral("Wharf Road, Leeds");
    lead.region = QStringLiteral("Yorkshire");
    lead.estimatedValue = 1250000.4;
    lead.summary = QStringLiteral("Brief expected");
    return lead;
}

// A minimal entry that passes checkReceivedTender: name, client, a positive value and a return
// time, with both dates unset. The blanks around the name and the pound sign and comma in the
// value are legal input, so localTendersAreNeverStoredIds can pass it on unchanged.
ReceivedTenderEntry validReceived() {
    ReceivedTenderEntry entry;
    entry.name = QStringLiteral("  Canal flats ");
    entry.client = QStringLiteral("Quay Trust");
    entry.value = QStringLiteral("£2,500");
    entry.returnAt = QDateTime(QDate(2026, 9, 1), QTime(17, 0));
    return entry;
}

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in _data. Q_OBJECT in a .cpp file needs the .moc include at the bottom, or the class's
// meta-object code is not built in.
class TestTenderIntakeRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The spring clock change of 2026 is on 29 March.
    void initTestCase() {
        // Qt Test calls this once, before the other slots. The zone must be set before any local
        // QDateTime is converted, and tzset makes the C library read the variable again; otherwise
        // the UTC check in returnMomentsKeepTheirDay would hang on the machine's own zone.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void returnTimeAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QTime>>("expected");
        // Expected cells are spelled out as std::optional<QTime> because Qt Test wants the type of
        // a cell to match its column exactly; a bare QTime would not be converted. Text literals
        // are fine, as Qt Test stores them as QString.
        QTest::newRow("one-digit hour") << "9:05" << std::optional<QTime>(QTime(9, 5));
        QTest::newRow("blanks around") << " 7:30 " << std::optional<QTime>(QTime(7, 30));
        QTest::newRow("last minute of the day") << "23:59" << std::optional<QTime>(QTime(23, 59));
        // Midnight is a real time, so the result must hold QTime(0, 0) and not be the empty
        // optional that means unreadable.
        QTest::newRow("midnight") << "00:00" << std::optional<QTime>(QTime(0, 0));
        // 24:00 is refused, not wrapped round to 00:00 of the next day.
        QTest::newRow("hour 24") << "24:00" << std::optional<QTime>();
        QTest::newRow("minute 60") << "12:60" << std::optional<QTime>();
        // The hour may have one digit but the minute needs two: 9:05 is read, 12:5 is not, so
        // nobody has to guess between 12:05 and 12:50.
        QTest::newRow("one-digit minute") << "12:5" << std::optional<QTime>();
        QTest::newRow("three-digit hour") << "123:45" << std::optional<QTime>();
        QTest::newRow("a full stop") << "12.30" << std::optional<QTime>();
        QTest::newRow("trailing letters") << "12:30pm" << std::optional<QTime>();
        QTest::newRow("empty") << "" << std::optional<QTime>();
    }
    void returnTimeAsTyped() {
        QFETCH(QString, text);
        QFETCH(std::optional<QTime>, expected);
        QCOMPARE(readReturnTime(text), expected);
    }

    // A typed time keeps the day and drops the seconds; the default return is 28 calendar days on at
    // 17:00 even when a clock change falls between.
    void returnMomentsKeepTheirDay() {
        const QDateTime current(QDate(2026, 4, 7), QTime(17, 0, 42));
        // QDateTime compares to the millisecond, so 42 seconds left over from the current value
        // would fail this.
        QCOMPARE(withReturnTime(current, QTime(9, 5)), QDateTime(QDate(2026, 4, 7), QTime(9, 5)));
        // 10 March plus 28 days is 7 April: 21 days to the end of the month, then 7. Adding 28
        // times 24 hours to 23:30:15 would cross the clock change and land on 8 April at 00:30:15,
        // so the days must be added to the date and the time set afterwards.
        QCOMPARE(defaultTenderReturn(QDateTime(QDate(2026, 3, 10), QTime(23, 30, 15))),
                 QDateTime(QDate(2026, 4, 7), QTime(17, 0)));
        // 17:00 on 7 April is summer time, one hour ahead of UTC, hence 16:00. Carrying over the
        // winter offset of 10 March would give 17:00 here.
        QCOMPARE(defaultTenderReturn(QDateTime(QDate(2026, 3, 10), QTime(9, 0))).toUTC().time(), QTime(16, 0));
    }

    // A fixed last day stays until ten years ahead passes it, so a picker always offers a day.
    void lastSelectableDay_data() {
        QTest::addColumn<QDate>("fixed");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        // The year ten ahead counts from its 1 January: 2026 gives 1 January 2036, which is later
        // than the fixed day and so wins.
        QTest::newRow("editing before 2028") << QDate(2028, 1, 1) << QDate(2026, 12, 19) << QDate(2036, 1, 1);
        // Ten years ahead is only 1 January 2036, so the later fixed day of 2040 stands.
        QTest::newRow("external, far later fixed day") << QDate(2040, 1, 1) << QDate(2026, 12, 19) << QDate(2040, 1, 1);
        QTest::newRow("editing after 2027") << QDate(2028, 1, 1) << QDate(2029, 6, 1) << QDate(2039, 1, 1);
        // The fixed day is already two months past on 1 March 2035; used alone it would leave the
        // picker with no day to offer.
        QTest::newRow("return to tendering in 2035") << QDate(2035, 1, 1) << QDate(2035, 3, 1) << QDate(2045, 1, 1);
    }
    void lastSelectableDay() {
        QFETCH(QDate, fixed);
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        // The namespace is needed: inside the class the plain name finds this slot, which takes no
        // arguments, and hides the free function.
        QCOMPARE(preconstruction::lastSelectableDay(fixed, today), expected);
        QVERIFY(preconstruction::lastSelectableDay(fixed, today) > today);
    }

    void intakeValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("pound sign and separators") << "£2,500" << std::optional<double>(2500);
        QTest::newRow("decimal") << " 1250000.50 " << std::optional<double>(1250000.5);
        // Zero, negative, unreadable and empty text all give the same empty optional, so a caller
        // cannot tell from the result which of them was typed.
        QTest::newRow("zero") << "0" << std::optional<double>();
        QTest::newRow("negative") << "-10" << std::optional<double>();
        // The whole text must be a number; the leading 1.2 is not picked out of it.
        QTest::newRow("letters") << "1.2m" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
    }
    void intakeValue() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(readIntakeValue(text), expected);
    }

    // What "Tender received" opens with: the lead's own texts, the client and contact from its
    // metadata or else its dossier, the value as a whole number, and the notes composed line by line.
    void receivedDefaults_data() {
        QTest::addColumn<bool>("withMetadata");
        QTest::addColumn<double>("estimatedValue");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("notes");
        // The notes run in a fixed order: owner, status, expected arrival, then the metadata's own
        // notes, with no line break at the end. The value loses its .4 and is plain digits,
        // without separators or exponent.
        QTest::newRow("metadata") << true << 1250000.4 << "Quay Trust"
                                  << "Nia Client"
                                  << "1250000"
                                  << "Lead owner: Mia Manager\nLead status: Brief due\n"
                                     "Expected tender arrival: 3 Feb 2027\nPhased delivery";
        // A value of zero opens as an empty field, not as "0". Neither would pass
        // checkReceivedTender, so a figure has to be typed before the tender is accepted.
        QTest::newRow("no metadata, no value") << false << 0.0 << "Client to be confirmed"
                                               << "Client to be confirmed"
                                               << ""
                                               << "Lead owner: Mia Manager\nLead status: Brief due";
        QTest::newRow("negative value") << false << -5.0 << "Client to be confirmed"
                                        << "Client to be confirmed"
                                        << ""
                                        << "Lead owner: Mia Manager\nLead status: Brief due";
    }
    void receivedDefaults() {
        QFETCH(bool, withMetadata);
        QFETCH(double, estimatedValue);
        QFETCH(QString, client);
        QFETCH(QString, contact);
        QFETCH(QString, value);
        QFETCH(QString, notes);
        IntelligenceOpportunity lead = leadCalled(QStringLiteral("lead-1"));
        lead.estimatedValue = estimatedValue;
        // Owners, status and metadata are separate maps keyed by the lead's id. Without metadata
        // no key is inserted at all, which is the case that falls back to the dossier.
        LeadRegisterState leads;
        leads.owners.insert(lead.id, QStringLiteral("Mia Manager"));
        leads.status.insert(lead.id, QStringLiteral("Brief due"));
        if (withMetadata) {
            LeadMetadata metadata;
            metadata.clientName = QStringLiteral("Quay Trust");
            metadata.contactName = QStringLiteral("Nia Client");
            metadata.contactPhone = QStringLiteral("0113 000");
            // Only the day of this moment reaches the notes, as 3 Feb 2027; the 9:00 is dropped.
            metadata.expectedTenderDate = QDateTime(QDate(2027, 2, 3), QTime(9, 0));
            metadata.expectedStartDate = QDateTime(QDate(2027, 6, 1), QTime(0, 0));
            metadata.notes = QStringLiteral("Phased delivery");
            leads.metadata.insert(lead.id, metadata);
        }
        const ReceivedTenderEntry entry =
            receivedTenderDefaults(lead, leads, QDateTime(QDate(2026, 3, 10), QTime(11, 0)));
        QCOMPARE(entry.name, QStringLiteral("Canal flats"));
        QCOMPARE(entry.workstream, QStringLiteral("Residential"));
        QCOMPARE(entry.projectType, QStringLiteral("New build"));
        QCOMPARE(entry.siteAddress, QStringLiteral("Wharf Road, Leeds"));
        QCOMPARE(entry.region, QStringLiteral("Yorkshire"));
        QCOMPARE(entry.client, client);
        QCOMPARE(entry.contactName, contact);
        QCOMPARE(entry.value, value);
        QCOMPARE(entry.notes, notes);
        // A null and an empty QString compare equal, so this holds whichever of the two is
        // returned.
        QCOMPARE(entry.contactPhone, withMetadata ? QStringLiteral("0113 000") : QString());
        QCOMPARE(entry.start, withMetadata ? std::optional<QDate>(QDate(2027, 6, 1)) : std::nullopt);
        // Handover stays unset even when the metadata gives a start; it is left for the user to
        // enter.
        QCOMPARE(entry.handover, std::optional<QDate>());
        QCOMPARE(entry.returnAt, QDateTime(QDate(2026, 4, 7), QTime(17, 0)));
    }

    // A blank owner or status line is left out rather than shown empty.
    void blankNoteSourcesAreLeftOut() {
        LeadRegisterState leads;
        // The owner is blank while the status has no entry at all, so both ways of lacking a text
        // are met. The result must be wholly empty, with no bare label or stray line break.
        leads.owners.insert(QStringLiteral("lead-1"), QStringLiteral("  "));
        LeadMetadata metadata;
        metadata.notes = QStringLiteral(" ");
        leads.metadata.insert(QStringLiteral("lead-1"), metadata);
        QCOMPARE(receivedTenderNotes(QStringLiteral("lead-1"), leads), QString());
    }

    void receivedEntryChecked_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<QDate>>("start");
        QTest::addColumn<std::optional<QDate>>("handover");
        QTest::addColumn<QString>("problem");
        // One message covers name, client and value alike, so the text does not say which of them
        // failed.
        const QString missing = QStringLiteral("Enter the project name, client and tender value.");
        const QString dates = QStringLiteral("Anticipated H/O cannot be before anticipated SOS.");
        const std::optional<QDate> none;
        const std::optional<QDate> tenth = QDate(2027, 3, 10);
        const std::optional<QDate> ninth = QDate(2027, 3, 9);
        QTest::newRow("accepted") << "Canal flats"
                                  << "Quay Trust"
                                  << "£2,500" << none << none << "";
        // Blanks alone count as no name, so the text is trimmed before it is tested for being
        // empty.
        QTest::newRow("blank name") << "  "
                                    << "Quay Trust"
                                    << "2500" << none << none << missing;
        QTest::newRow("no client") << "Canal flats"
                                   << ""
                                   << "2500" << none << none << missing;
        QTest::newRow("zero") << "Canal flats"
                              << "Quay Trust"
                              << "0" << none << none << missing;
        QTest::newRow("negative") << "Canal flats"
                                  << "Quay Trust"
                                  << "-1" << none << none << missing;
        QTest::newRow("letters") << "Canal flats"
                                 << "Quay Trust"
                                 << "abc" << none << none << missing;
        QTest::newRow("H/O a day before SOS") << "Canal flats"
                                              << "Quay Trust"
                                              << "2500" << tenth << ninth << dates;
        // Only a handover strictly before the start is refused; the same day passes.
        QTest::newRow("same day") << "Canal flats"
                                  << "Quay Trust"
                                  << "2500" << tenth << tenth << "";
        // The dates are compared only when both are set, so a handover without a start is
        // accepted.
        QTest::newRow("H/O alone") << "Canal flats"
                                   << "Quay Trust"
                                   << "2500" << none << ninth << "";
    }
    void receivedEntryChecked() {
        QFETCH(QString, name);
        QFETCH(QString, client);
        QFETCH(QString, value);
        QFETCH(std::optional<QDate>, start);
        QFETCH(std::optional<QDate>, handover);
        QFETCH(QString, problem);
        ReceivedTenderEntry entry = validReceived();
        entry.name = name;
        entry.client = client;
        entry.value = value;
        entry.start = start;
        entry.handover = handover;
        const auto checked = checkReceivedTender(entry);
        // The check returns either a message or the accepted tender. std::get throws for the
        // alternative not held, so a refused row has to return before the lines that read the
        // tender.
        if (!problem.isEmpty()) {
            QCOMPARE(std::get<QString>(checked), problem);
            return;
        }
        QVERIFY(std::holds_alternative<ReceivedTender>(checked));
        QCOMPARE(std::get<ReceivedTender>(checked).entry.name, name.trimmed());
        QVERIFY(std::get<ReceivedTender>(checked).value > 0);
    }

    // The external intake's own message, and its progress by the stage it is added at.
    void externalEntryChecked() {
        ExternalTenderEntry entry;
        entry.name = QStringLiteral("Dock hotel");
        entry.client = QStringLiteral("Harbour Estates");
        // The value is refused first, while both dates are still unset. Once it is valid below,
        // the dates are the only thing left that can be refused.
        entry.value = QStringLiteral("0");
        QCOMPARE(std::get<QString>(checkExternalTender(entry)),
                 QStringLiteral("Enter a project name, client and valid tender value."));
        entry.value = QStringLiteral("£1,000");
        entry.start = QDate(2027, 3, 10);
        entry.handover = QDate(2027, 3, 9);
        QCOMPARE(std::get<QString>(checkExternalTender(entry)),
                 QStringLiteral("Anticipated H/O cannot be before anticipated SOS."));
        entry.handover = entry.start;
        QCOMPARE(std::get<ExternalTender>(checkExternalTender(entry)).value, 1000.0);
    }

    void externalProgress_data() {
        QTest::addColumn<TenderWorkStatus>("stage");
        QTest::addColumn<double>("progress");
        QTest::newRow("received") << TenderWorkStatus::received << 0.12;
        QTest::newRow("estimating") << TenderWorkStatus::estimating << 0.35;
        QTest::newRow("internal review") << TenderWorkStatus::internalReview << 0.82;
        QTest::newRow("submitted") << TenderWorkStatus::submitted << 1.0;
        // A stage without a figure of its own falls back to the one for received.
        QTest::newRow("any other") << TenderWorkStatus::won << 0.12;
    }
    void externalProgress() {
        QFETCH(TenderWorkStatus, stage);
        QFETCH(double, progress);
        QCOMPARE(externalTenderProgress(stage), progress);
    }

    // Tenders built on the page alone carry ids that are never taken for stored ones.
    void localTendersAreNeverStoredIds() {
        const QDateTime now(QDate(2026, 3, 10), QTime(11, 0));
        const auto received = std::get<ReceivedTender>(checkReceivedTender(validReceived()));
        const TenderRecord tender = localReceivedTender(leadCalled(QStringLiteral("manual-7")), received, now);
        QVERIFY(tender.id.startsWith(QLatin1String("tender-")));
        // mid(7) skips the seven characters of "tender-". The rest is the creation time in
        // milliseconds times 1000, here 1773140400000000, which needs 64 bits.
        QCOMPARE(tender.id.mid(7).toLongLong(), now.toMSecsSinceEpoch() * 1000);
        QCOMPARE(tender.opportunityId, QStringLiteral("manual-7"));
        QCOMPARE(tender.status, TenderWorkStatus::received);
        QCOMPARE(tender.progress, 0.12);
        // The address comes from the entry, where it was never filled in, and not from the lead,
        // which has one. The optional is set and holds an empty text; an unset one would fail.
        QCOMPARE(tender.siteAddress, std::optional<QString>(QString()));
        QVERIFY(!isStoredRecordId(tender.id));
        QVERIFY(isStoredRecordId(QStringLiteral("4b8f0000-0000-4000-8000-00000000000a")));
        // An id in stored form behind a prefix does not count as stored; the text as a whole has
        // to fit.
        QVERIFY(!isStoredRecordId(QStringLiteral("preview-4b8f0000-0000-4000-8000-00000000")));

        ExternalTenderEntry entry;
        entry.name = QStringLiteral("Dock hotel");
        entry.client = QStringLiteral("Harbour Estates");
        entry.value = QStringLiteral("900");
        entry.stage = TenderWorkStatus::internalReview;
        const TenderRecord external = localExternalTender(std::get<ExternalTender>(checkExternalTender(entry)), now);
        QVERIFY(external.id.startsWith(QLatin1String("external-")));
        // An external tender has no lead behind it, so its own id also serves as its opportunity
        // id.
        QCOMPARE(external.opportunityId, external.id);
        QCOMPARE(external.progress, 0.82);
        QCOMPARE(sectionForTender(external), PreconstructionSection::tenders);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestTenderIntakeRules)
#include "test_tender_intake_rules.moc"
