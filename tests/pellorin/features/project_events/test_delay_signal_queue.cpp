// The review queue's rules: signal keys, card colours, the review order, which signals are offered,
// when an event already stands for a signal, dismissing, and the draft event a signal becomes.

#include "features/project_events/domain/delay_signal_queue.h"

#include <QTest>

#include <ctime>

#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using pellorin::project_events::delayReferenceFromSignal;
using pellorin::project_events::delaySignalAlreadyAdded;
using pellorin::project_events::delaySignalsAwaitingReview;
using pellorin::project_events::eventFromDelaySignal;
using pellorin::project_events::programmeMovementSignalCount;
using pellorin::project_events::signalEvidenceSummary;
using pellorin::project_events::visibleDelaySignals;
using pellorin::project_events::withDelaySignalDismissed;
using pellorin::project_events::withEventFromDelaySignal;

namespace {

// Fills just the three fields that make up a signal's key. Dates, texts and amounts keep their
// defaults until a test sets them.
PotentialDelaySignal signalOf(const QString &source, const QString &reference, const QString &title) {
    PotentialDelaySignal signal;
    signal.source = source;
    signal.reference = reference;
    signal.title = title;
    return signal;
}

// Every event built here has the id "delay-1", so tests have to tell events apart by reference,
// title or evidence, not by id.
DelayEotEvent eventOf(const QString &reference, const QString &title, const QString &evidence) {
    DelayEotEvent event;
    event.id = "delay-1";
    event.reference = reference;
    event.title = title;
    event.evidenceSummary = evidence;
    return event;
}

// Reduces signals to their references, keeping order and duplicates, so that one list comparison
// covers both which signals came back and in what sequence.
QStringList referencesOf(const QList<PotentialDelaySignal> &signals) {
    QStringList references;
    for (const PotentialDelaySignal &signal : signals) {
        references << signal.reference;
    }
    return references;
}

// The texts passed in end in Z and so name a UTC moment. Without an offset, Qt would read the text
// as local time and the result would shift with the zone.
QDateTime utc(const QString &text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); }

// The functions under test take values and return values: a state goes in and a changed copy comes
// out, so each test builds its own input and can compare the result with the original. The key
// made from a signal is the link between dismissing and visibility, and the evidence written into
// a new event is what later marks its signal as added.
class TestDelaySignalQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The zone matters most to the event field rows below, where a UTC evening in July and the
    // March clock change decide which calendar day is expected.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void keysIgnoreCaseAndSpaces() {
        const PotentialDelaySignal plain = signalOf("Site visit", "VIS-003", "Site visit issue / risk");
        const PotentialDelaySignal spaced = signalOf("  SITE visit ", " vis-003", "Site Visit Issue / Risk  ");
        // The key is source, reference and title, each trimmed and in lower case, joined by "|".
        // Stored dismissals hold this text, so a change to its form would stop old dismissals from
        // matching.
        QCOMPARE(delaySignalKey(plain), QStringLiteral("site visit|vis-003|site visit issue / risk"));
        QCOMPARE(delaySignalKey(spaced), delaySignalKey(plain));

        // Dismissing one keeps both away.
        const DelayEotState dismissed = withDelaySignalDismissed(DelayEotState{}, spaced);
        QVERIFY(visibleDelaySignals({plain, spaced}, true, dismissed.dismissedSignalKeys).isEmpty());
        // Source and title are equal here and only the reference differs, which must be enough to
        // give a separate key. Otherwise dismissing one site visit would hide the others.
        QVERIFY(delaySignalKey(plain) != delaySignalKey(signalOf("Site visit", "VIS-004", plain.title)));
    }

    void sourceColours_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<uint>("colour");
        QTest::newRow("actions") << "Actions / RFIs" << 0xFF6C63FFu;
        QTest::newRow("notice") << "Early Warning Notice" << 0xFFFFB020u;
        QTest::newRow("programme") << "Programme" << 0xFF20A7DBu;
        QTest::newRow("changes") << "Programme changes" << 0xFF4ECDC4u;
        QTest::newRow("progress") << "Progress update" << 0xFF22C55Eu;
        QTest::newRow("visit") << "Site visit" << 0xFFFFA000u;
        QTest::newRow("weather") << "Verified weather" << 0xFF38BDF8u;
        // Colours are matched on the exact source text, unlike keys: lower-case "programme" gets
        // the same fallback colour as a source nobody knows.
        QTest::newRow("other case") << "programme" << 0xFF64748Bu;
        QTest::newRow("unknown") << "Diary" << 0xFF64748Bu;
    }
    void sourceColours() {
        QFETCH(QString, source);
        QFETCH(uint, colour);
        // The cast gives both sides the type of the uint column, as QCOMPARE expects two values of
        // one type.
        QCOMPARE(uint(signalSourceColour(source)), colour);
    }

    void reviewOrder() {
        PotentialDelaySignal undated = signalOf("Actions / RFIs", "U", "undated");
        PotentialDelaySignal dated2March = signalOf("Site visit", "D2", "dated");
        dated2March.eventDate = SignalDate::moment(utc("2025-03-02T09:00:00Z"));
        // This signal has both dates, and the due date of 1 March places it, not the event date of
        // 5 March. By its event date it would come after everything else that is dated.
        PotentialDelaySignal due1March = signalOf("Verified weather", "W1", "due");
        due1March.eventDate = SignalDate::day(QDate(2025, 3, 5));
        due1March.responseDueDate = SignalDate::day(QDate(2025, 3, 1));
        PotentialDelaySignal weather2March = signalOf("Verified weather", "W2", "weather");
        weather2March.eventDate = SignalDate::day(QDate(2025, 3, 2));
        // Only a due date is set, yet the signal still ranks among the dated ones. It ties with W2
        // at midnight on 2 March, and "Actions / RFIs" comes before "Verified weather".
        PotentialDelaySignal action2March = signalOf("Actions / RFIs", "A2", "action");
        action2March.responseDueDate = SignalDate::day(QDate(2025, 3, 2));
        // It shares its source with the first undated signal, so the source text cannot separate
        // the two.
        PotentialDelaySignal secondUndated = signalOf("Actions / RFIs", "U2", "undated too");

        const QList<PotentialDelaySignal> sorted =
            sortedDelaySignals({undated, weather2March, dated2March, action2March, due1March, secondUndated});
        // A local midnight sorts before a UTC morning of the same day; equal days by source text;
        // undated last, in the order given.
        QCOMPARE(referencesOf(sorted), (QStringList{"W1", "A2", "W2", "D2", "U", "U2"}));
    }

    void visibility() {
        const PotentialDelaySignal action = signalOf("Actions / RFIs", "RFI-1", "Door schedule");
        const PotentialDelaySignal movement = signalOf("Programme changes", "PM-001", "Steel - Delayed by 2 days");
        const PotentialDelaySignal weather = signalOf("Verified weather", "WTH-20250301", "Weather");
        const QList<PotentialDelaySignal> all{action, movement, weather};

        QCOMPARE(referencesOf(visibleDelaySignals(all, true, {})), (QStringList{"RFI-1", "PM-001", "WTH-20250301"}));
        // Turning the flag off removes just the "Programme changes" signal; the others stay, in
        // the order they were given.
        QCOMPARE(referencesOf(visibleDelaySignals(all, false, {})), (QStringList{"RFI-1", "WTH-20250301"}));
        // A dismissed key must match as a whole. The second one shares its source with RFI-1 but
        // has another reference and title, so it hides nothing.
        QCOMPARE(referencesOf(visibleDelaySignals(all, true, {delaySignalKey(weather), "actions / rfis|x|y"})),
                 (QStringList{"RFI-1", "PM-001"}));
        // The toggle stays while any programme change was loaded, dismissed or hidden.
        QCOMPARE(programmeMovementSignalCount(all), 1);
        QCOMPARE(programmeMovementSignalCount({action, weather}), 0);
    }

    // Three things can tie an event to a signal: an equal reference, the signal's reference
    // standing in the evidence, or an equal title together with the source named in the evidence.
    // The rows take each route in turn and then the near misses.
    void alreadyAdded_data() {
        QTest::addColumn<PotentialDelaySignal>("signal");
        QTest::addColumn<DelayEotEvent>("event");
        QTest::addColumn<bool>("added");

        const PotentialDelaySignal visit = signalOf("Site visit", "VIS-003", "Site visit issue / risk");
        QTest::newRow("same reference") << visit << eventOf(" vis-003 ", "Other", "") << true;
        QTest::newRow("reference in evidence")
            << visit << eventOf("PE-004", "Other", "Source Site visit: VIS-003\nNotes: crane") << true;
        // The event has its own number and the evidence never mentions VIS-003, so the match rests
        // on title and source, both compared without regard to case. The next row drops the source
        // and no longer matches.
        QTest::newRow("title and source named")
            << visit << eventOf("PE-004", " site visit issue / risk", "Raised from the SITE VISIT log") << true;
        QTest::newRow("title without the source")
            << visit << eventOf("PE-004", "Site visit issue / risk", "Raised at the meeting") << false;
        // Every site visit signal has the same title: another visit's event is not this one's.
        QTest::newRow("same title, made from another visit")
            << visit << eventOf("PE-004", "Site visit issue / risk", "Source Site visit: VIS-001\nNotes: crane")
            << false;
        QTest::newRow("unrelated") << visit << eventOf("PE-004", "Crane", "Source Site visit: VIS-002") << false;
        // A reference counts in the evidence only as a word of its own.
        QTest::newRow("reference inside a longer one")
            << signalOf("Programme", "PROG-100", "Groundworks")
            << eventOf("PE-002", "Drainage", "Source Programme: PROG-1000") << false;
        // The reference is the last thing in the text, with no character after it, so the end of
        // the evidence has to count as a word boundary. In the row above, the extra 0 of PROG-1000
        // prevents a match.
        QTest::newRow("reference at the end of a line")
            << signalOf("Programme", "PROG-100", "Groundworks")
            << eventOf("PE-002", "Drainage", "Source Programme: PROG-100") << true;
        // Records without a reference of their own share "ACT": only the title tells them apart.
        const PotentialDelaySignal steel = signalOf("Actions / RFIs", "ACT", "Steel details outstanding");
        // The steel event's evidence holds both the shared source and ACT as a word of its own.
        // Matching on either would take the scaffold signal out of the queue although nobody had
        // raised an event for it.
        QTest::newRow("unreferenced record, another's event")
            << signalOf("Actions / RFIs", "ACT", "Scaffold access blocked")
            << eventOf("PE-001", "Steel details outstanding", signalEvidenceSummary(steel)) << false;
        QTest::newRow("unreferenced record, its own event")
            << steel << eventOf("PE-001", "Steel details outstanding", signalEvidenceSummary(steel)) << true;
        // "Contract" ends in the letters "act", so a search that ignored case and word limits
        // would find the reference ACT in this evidence.
        QTest::newRow("unreferenced record, a contract in the evidence")
            << signalOf("Actions / RFIs", "ACT", "Scaffold access blocked")
            << eventOf("PE-001", "Other", "Contract clause 2.27 notice") << false;
        // Once trimmed, the reference is empty, and every text contains the empty string. Unless
        // blank references are left out of the search, this signal would match whatever event came
        // first.
        QTest::newRow("blank reference matches no evidence")
            << signalOf("Programme", " ", "Groundworks") << eventOf("PE-001", "Drainage", "Programme notes") << false;
    }
    void alreadyAdded() {
        QFETCH(PotentialDelaySignal, signal);
        QFETCH(DelayEotEvent, event);
        QFETCH(bool, added);
        // The unrelated event comes first, so the check has to look beyond the first entry of the
        // list.
        QCOMPARE(delaySignalAlreadyAdded(signal, {eventOf("PE-009", "Unrelated", "Nothing"), event}), added);
        // The awaiting list must agree with the check above: a signal already added leaves it
        // empty, and one not added stays as its single entry.
        QCOMPARE(delaySignalsAwaitingReview({signal}, {event}).size(), added ? 0 : 1);
    }

    void dismissalKeepsKeysSorted() {
        DelayEotState state;
        // These two keys start out of order, so the expected result shows the whole list being
        // sorted, not just the new key being put in place.
        state.dismissedSignalKeys = {"verified weather|wth-20250301|weather", "actions / rfis|rfi-1|door"};
        const DelayEotState once = withDelaySignalDismissed(state, signalOf("Programme", "PROG-002", "Roof"));
        QCOMPARE(once.dismissedSignalKeys, (QStringList{"actions / rfis|rfi-1|door", "programme|prog-002|roof",
                                                        "verified weather|wth-20250301|weather"}));
        // Dismissing again adds nothing; the events stay as they were.
        const DelayEotState twice = withDelaySignalDismissed(once, signalOf(" PROGRAMME", "prog-002", "Roof"));
        // Case and outer spaces differ in the second dismissal, but its key is the same,
        // "programme|prog-002|roof", and the list holds it once.
        QCOMPARE(twice.dismissedSignalKeys, once.dismissedSignalKeys);
        QCOMPARE(twice.events, state.events);
    }

    void referenceNumbers_data() {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("reference");
        QTest::newRow("one") << qint64(1) << "PE-001";
        QTest::newRow("seven") << qint64(7) << "PE-007";
        // Three digits is a minimum width: 7 is padded to 007, while 1234 keeps all four digits
        // and is not cut.
        QTest::newRow("four digits kept") << qint64(1234) << "PE-1234";
    }
    void referenceNumbers() {
        QFETCH(qint64, number);
        QFETCH(QString, reference);
        QCOMPARE(delayReferenceFromSignal(number), reference);
    }

    void addedEventFields_data() {
        QTest::addColumn<PotentialDelaySignal>("signal");
        // Entries are matched by position with the list of event fields built in the test below,
        // so a field added or moved in one place must be changed in the other.
        QTest::addColumn<QStringList>(
            "texts"); // cause, party, risk, eot, activity, impact, evidence, action, note, recipient
        QTest::addColumn<QString>("submissionType");
        QTest::addColumn<std::optional<QDate>>("eventDate");
        // An empty optional means that no date is expected. A missing due date stays missing,
        // whereas a missing event date is replaced by today.
        QTest::addColumn<std::optional<QDate>>("dueDate");

        PotentialDelaySignal visit = signalOf("Site visit", "VIS-002", "Site visit issue / risk");
        visit.cause = " Risks/issues: crane ";
        visit.responsibleParty = " Site team ";
        visit.riskAllocation = "TBC / under review";
        visit.eotStatus = "Review";
        visit.affectedActivity = "Site visit";
        visit.programmeImpact = " Notes may affect progress. ";
        // Only the outer spaces go; the line break inside is kept. The expected evidence puts a
        // line naming the source and VIS-002 in front, which is how the event can later be traced
        // to its signal.
        visit.evidence = " Risks/issues: crane\nPhotos: 2 ";
        visit.actionRequired = "Review site issue.";
        // 23:30 UTC on 1 July is already 2 July in London (summer time).
        visit.eventDate = SignalDate::moment(utc("2025-07-01T23:30:00Z"));
        QTest::newRow("site visit") << visit
                                    << QStringList{"Risks/issues: crane",
                                                   "Site team",
                                                   "TBC / under review",
                                                   "Review",
                                                   "Site visit",
                                                   "Notes may affect progress.",
                                                   "Source Site visit: VIS-002\nRisks/issues: crane\nPhotos: 2",
                                                   "Review site issue.",
                                                   "",
                                                   "Site team"}
                                    << "Other contractual notice or submission"
                                    << std::optional<QDate>(QDate(2025, 7, 2)) << std::optional<QDate>();

        // Texts are left unset to bring out the fallbacks. The responsible party becomes "TBC /
        // under review", but the letter recipient stays empty, so the placeholder is not carried
        // over as an addressee. Programme impact has no fallback either.
        PotentialDelaySignal blank = signalOf("Programme", "PROG-001", "Roof");
        blank.responseDueDate = SignalDate::day(QDate(2025, 4, 30));
        QTest::newRow("blank fields fall back, no date is today")
            << blank
            << QStringList{"Review potential event cause",
                           "TBC / under review",
                           "TBC / under review",
                           "Review",
                           "Programme activity",
                           "",
                           "Source Programme: PROG-001",
                           "Review and decide whether a contract-specific notification or formal submission is "
                           "required.",
                           "",
                           ""}
            << "Other contractual notice or submission" << std::optional<QDate>(QDate(2025, 3, 29))
            << std::optional<QDate>(QDate(2025, 4, 30));

        // A notice follows rules of its own. Its evidence is kept without the source line, and the
        // impact, action and commercial note set here are expected to be blank in the event. The
        // submission type also differs from the other rows.
        PotentialDelaySignal notice = signalOf("Early Warning Notice", "EW-003", "Late steel");
        notice.cause = "EWN EW-003 was issued";
        notice.responsibleParty = "Contract Administrator";
        notice.eotStatus = "Notice issued";
        notice.affectedActivity = "Steel frame";
        notice.programmeImpact = "Early Warning Notice issued to client";
        notice.evidence = "EWN EW-003, issued 01/03/2025 09:00 to Contract Administrator";
        notice.actionRequired = "Chase";
        notice.commercialNote = "Early Warning Notice preserves position";
        notice.eventDate = SignalDate::day(QDate(2025, 3, 1));
        QTest::newRow("early warning notice")
            << notice
            << QStringList{"EWN EW-003 was issued",
                           "Contract Administrator",
                           "TBC / under review",
                           "Notice issued",
                           "Steel frame",
                           "",
                           "EWN EW-003, issued 01/03/2025 09:00 to Contract Administrator",
                           "",
                           "",
                           "Contract Administrator"}
            << "Early warning notification" << std::optional<QDate>(QDate(2025, 3, 1)) << std::optional<QDate>();
    }
    void addedEventFields() {
        QFETCH(PotentialDelaySignal, signal);
        QFETCH(QStringList, texts);
        QFETCH(QString, submissionType);
        QFETCH(std::optional<QDate>, eventDate);
        QFETCH(std::optional<QDate>, dueDate);

        // Set after fetching, so every row carries the same amounts. Claimed and agreed days and
        // the potential cost must pass to the event, while the assessed figures start at zero.
        signal.daysClaimed = 3;
        signal.daysAgreed = 1;
        signal.potentialCost = 2500.5;
        // 23:30 on 29 March in London, the night the clocks go forward: seven calendar days on is
        // 5 April, where seven times 24 hours would reach 6 April.
        const Instant now = Instant::fromDateTime(utc("2025-03-29T23:30:00Z"));
        // With 4 as the count passed in, the new event takes the next number, PE-005. The instant
        // is passed in too, which makes the id and the dates that depend on today predictable.
        const DelayEotEvent event = eventFromDelaySignal(signal, 4, now);

        QCOMPARE(event.id, QStringLiteral("delay-") + QString::number(now.utcMicroseconds()));
        QCOMPARE(event.reference, QStringLiteral("PE-005"));
        QCOMPARE(event.title, signal.title);
        QCOMPARE((QStringList{event.cause, event.responsibleParty, event.riskAllocation, event.eotStatus,
                              event.affectedActivity, event.programmeImpact, event.evidenceSummary,
                              event.actionRequired, event.commercialNote, event.letterRecipient}),
                 texts);
        QCOMPARE(event.status, QStringLiteral("Draft"));
        QCOMPARE(event.submissionType, submissionType);
        QCOMPARE(event.eventDate, eventDate);
        // The notice date follows the event date in every row, including the one where that date
        // falls back to today, 29 March.
        QCOMPARE(event.noticeDate, eventDate);
        QCOMPARE(event.responseDueDate, dueDate);
        // Counting days gives 29 March plus seven, 5 April. Adding 168 hours would give 23:30 UTC
        // on 5 April, which is already 00:30 on 6 April in London summer time.
        QCOMPARE(event.nextReviewDate, std::optional<QDate>(QDate(2025, 4, 5)));
        QCOMPARE(event.daysClaimed, 3);
        QCOMPARE(event.daysAgreed, 1);
        QCOMPARE(event.daysAssessed, 0);
        QCOMPARE(event.potentialCost, 2500.5);
        QCOMPARE(event.assessedCost, 0.0);
        // From here on the values come from no signal field: every draft starts with the same
        // contract type and time unit, and with the remaining details empty.
        QCOMPARE(event.contractType, QStringLiteral("Not set"));
        QCOMPARE(event.timeUnit, QStringLiteral("Working days"));
        QVERIFY(event.claimUpdate.isEmpty() && event.contractClauseReference.isEmpty());
        QVERIFY(!event.meetingAssignee && !event.baselineHandoverDate && event.attachments.isEmpty());
    }

    // No separate step removes the signal: it drops out because the new event's evidence names its
    // reference.
    void addingPutsTheEventFirstAndTakesTheSignalOut() {
        DelayEotState state;
        state.events = {eventOf("PE-001", "Crane", ""), eventOf("PE-002", "Scaffold", "")};
        const PotentialDelaySignal signal = signalOf("Progress update", "PR-004", "Progress issue / risk");
        // The current time will do here, since no date or id is compared.
        const DelayEotState added = withEventFromDelaySignal(state, signal, Instant::now());
        QCOMPARE(added.events.size(), 3);
        // Two events are already held, so the new one is PE-003, and it goes in front of them with
        // their order unchanged.
        QCOMPARE(added.events.first().reference, QStringLiteral("PE-003"));
        QCOMPARE(added.events.mid(1), state.events);
        // Checked against the old events first, to show that the match below comes from the added
        // event alone. That event's own reference is PE-003, so PR-004 has to be found in its
        // evidence.
        QVERIFY(!delaySignalAlreadyAdded(signal, state.events));
        QVERIFY(delaySignalAlreadyAdded(signal, added.events));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelaySignalQueue)
#include "test_delay_signal_queue.moc"
