/*
 * Decides which delay signals still wait for a decision and turns a chosen one into a register
 * event. Signals are first filtered by source and dismissed key, then compared with the events,
 * and those an event already stands for are dropped. No link is stored between the two: the
 * comparison reads references, titles and the evidence text, so the "Source ...: ..." line that
 * signalEvidenceSummary writes and compared reads must change together. The functions that change
 * the register return a new state and leave the given one alone.
 */
#include "features/project_events/domain/delay_signal_queue.h"

#include <QMultiHash>
#include <QSet>

#include <algorithm>

namespace pellorin::project_events {

namespace {

// The text comes back trimmed, while the fallback is returned exactly as given.
QString fallbackText(const QString &text, const QString &fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

bool isEarlyWarningSignal(const PotentialDelaySignal &signal) {
    return signal.source == delaysignalsource::earlyWarning;
}

std::optional<QDate> signalDay(const std::optional<SignalDate> &date) {
    if (!date) {
        return std::nullopt;
    }
    return date->dateOnly();
}

// Whether `text` holds `word` with no letter or digit joined to it on either side, so "VIS-100"
// is not found inside "VIS-1000", nor "act" inside "contract".
bool containsWord(const QString &text, const QString &word) {
    const auto joined = [](const QString &in, qsizetype at) {
        // Positions outside the text count as not joined, so a word at the very start or end is
        // found.
        return at >= 0 && at < in.size() && in.at(at).isLetterOrNumber();
    };
    // front() and back() need a non-empty word, which standsFor checks before calling. A word that
    // begins or ends with punctuation needs no boundary on that side.
    const bool opensOnWord = word.front().isLetterOrNumber();
    const bool closesOnWord = word.back().isLetterOrNumber();
    // A rejected place does not end the search: in "VIS-1000, VIS-100" the word "VIS-100" fails at
    // 0, where a digit follows, and is accepted at 10.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        if ((!opensOnWord || !joined(text, at - 1)) && (!closesOnWord || !joined(text, at + word.size()))) {
            return true;
        }
    }
    return false;
}

} // namespace

QList<PotentialDelaySignal> visibleDelaySignals(const QList<PotentialDelaySignal> &signals, bool showProgrammeChanges,
                                                const QStringList &dismissedKeys) {
    const QSet<QString> dismissed(dismissedKeys.cbegin(), dismissedKeys.cend());
    QList<PotentialDelaySignal> visible;
    for (const PotentialDelaySignal &signal : signals) {
        // Hidden programme changes are not dismissed; they return as soon as the flag is set.
        if (!showProgrammeChanges && signal.source == delaysignalsource::programmeChanges) {
            continue;
        }
        // Must use the same key function as withDelaySignalDismissed, or dismissed signals would
        // show up again.
        if (dismissed.contains(delaySignalKey(signal))) {
            continue;
        }
        visible.append(signal);
    }
    return visible;
}

// Looks at the source alone, so dismissed signals are counted if the list passed in still holds
// them.
qsizetype programmeMovementSignalCount(const QList<PotentialDelaySignal> &signals) {
    return std::count_if(signals.cbegin(), signals.cend(), [](const PotentialDelaySignal &signal) {
        return signal.source == delaysignalsource::programmeChanges;
    });
}

namespace {

// The register's events in the lower-cased form the queue compares signals with, worked out once
// for all the signals: the references, every evidence summary in one text, and the events by title.
struct ComparedRegister {
    struct Event {
        QString evidence;
        // The source and reference its evidence names when the event was made from a signal
        // ("Source <source>: <reference>" on its first line); empty otherwise.
        QString madeFromSource;
        QString madeFromReference;
    };
    QList<Event> events;
    // An event without a reference puts an empty text in this set, so a lookup must rule out an
    // empty reference first, as standsFor does.
    QSet<QString> references;
    // Maps a title to positions in `events`. Several events may share a title, hence the
    // multi-hash.
    QMultiHash<QString, qsizetype> byTitle;
    // Each summary followed by a mark that is neither a letter nor a digit, so a word found in it
    // lies within one summary.
    QString evidence;
};

// Lower-cases everything it stores, and trims references and titles, so the signal's side must be
// prepared the same way before comparing.
ComparedRegister compared(const QList<DelayEotEvent> &events) {
    static const QString sourceMark = QStringLiteral("source ");
    static const QString referenceMark = QStringLiteral(": ");
    ComparedRegister prepared;
    prepared.events.reserve(events.size());
    for (const DelayEotEvent &event : events) {
        ComparedRegister::Event entry{event.evidenceSummary.toLower(), QString(), QString()};
        const QString firstLine = entry.evidence.section(u'\n', 0, 0);
        const qsizetype split = firstLine.indexOf(referenceMark);
        // "source visits: vis-100" splits at 13 into "visits" and "vis-100". The split must lie
        // beyond the mark's 7 characters, or the source would be empty.
        if (firstLine.startsWith(sourceMark) && split > sourceMark.size()) {
            entry.madeFromSource = firstLine.mid(sourceMark.size(), split - sourceMark.size());
            entry.madeFromReference = firstLine.mid(split + referenceMark.size()).trimmed();
        }
        prepared.references.insert(event.reference.trimmed().toLower());
        // The size before the append is the position this entry is about to take, so the insert
        // has to come before it.
        prepared.byTitle.insert(event.title.trimmed().toLower(), prepared.events.size());
        prepared.evidence += entry.evidence;
        prepared.evidence += QChar(u'\x1f');
        // Moved last, because the joined evidence above still needs the entry's text.
        prepared.events.append(std::move(entry));
    }
    return prepared;
}

bool standsFor(const PotentialDelaySignal &signal, const ComparedRegister &register_) {
    // Kept next to `reference`, which may be cleared below: the title test still has to compare
    // the reference as it was given, even the shared one for unreferenced records.
    const QString givenReference = signal.reference.trimmed().toLower();
    QString reference = givenReference;
    if (reference == unreferencedRecordReference.toString().toLower()) {
        // Shared by every record without a reference of its own: it names none of them.
        reference.clear();
    }
    // The reference may be an event's own or be named in any evidence summary, so an event made
    // from a signal is still recognised after its title has been edited.
    if (!reference.isEmpty() &&
        (register_.references.contains(reference) || containsWord(register_.evidence, reference))) {
        return true;
    }
    const QString title = signal.title.trimmed().toLower();
    // Without this, a signal with no title could match events that have none either.
    if (title.isEmpty()) {
        return false;
    }
    const QString source = signal.source.toLower();
    // Entries with equal keys lie next to each other in a QMultiHash, so the loop ends at the
    // first other title.
    for (auto at = register_.byTitle.constFind(title); at != register_.byTitle.cend() && at.key() == title; ++at) {
        const ComparedRegister::Event &event = register_.events.at(at.value());
        // Site visits and progress updates share one title per source: an event made from another
        // signal of the same source stands for that one only.
        const bool madeFromAnother = event.madeFromSource == source && event.madeFromReference != givenReference;
        // With an event made from "VIS-100", a signal "VIS-101" of the same source and title stays
        // in the queue. Evidence that names the source without the "Source ...: ..." first line
        // does count as standing for the signal.
        if (event.evidence.contains(source) && !madeFromAnother) {
            return true;
        }
    }
    return false;
}

} // namespace

// Prepares the whole register on each call; for a list of signals, delaySignalsAwaitingReview
// prepares it once.
bool delaySignalAlreadyAdded(const PotentialDelaySignal &signal, const QList<DelayEotEvent> &events) {
    return standsFor(signal, compared(events));
}

// Does not filter by dismissal or source, so the list should already have passed through
// visibleDelaySignals. The order is kept, and with no events every signal waits.
QList<PotentialDelaySignal> delaySignalsAwaitingReview(const QList<PotentialDelaySignal> &visible,
                                                       const QList<DelayEotEvent> &events) {
    const ComparedRegister register_ = compared(events);
    QList<PotentialDelaySignal> waiting;
    for (const PotentialDelaySignal &signal : visible) {
        if (!standsFor(signal, register_)) {
            waiting.append(signal);
        }
    }
    return waiting;
}

QString signalEvidenceSummary(const PotentialDelaySignal &signal) {
    // An early warning keeps its own wording, untrimmed and without an added source line; if its
    // evidence is blank it gets the source line like the others.
    if (isEarlyWarningSignal(signal) && !signal.evidence.trimmed().isEmpty()) {
        return signal.evidence;
    }
    QString summary = QStringLiteral("Source ") + signal.source + QStringLiteral(": ") + signal.reference;
    const QString evidence = signal.evidence.trimmed();
    // The evidence starts on a new line because compared reads the source and reference from the
    // first line only.
    if (!evidence.isEmpty()) {
        summary += u'\n' + evidence;
    }
    return summary;
}

QString delayReferenceFromSignal(qint64 number) {
    // Three digits is a minimum, not a limit: 7 gives "PE-007" and 1234 gives "PE-1234".
    return QStringLiteral("PE-") + QStringLiteral("%1").arg(number, 3, 10, QChar(u'0'));
}

DelayEotState withDelaySignalDismissed(const DelayEotState &state, const PotentialDelaySignal &signal) {
    // Going through a set means that dismissing the same signal twice leaves one key.
    QSet<QString> keys(state.dismissedSignalKeys.cbegin(), state.dismissedSignalKeys.cend());
    keys.insert(delaySignalKey(signal));
    QStringList sorted(keys.cbegin(), keys.cend());
    // QSet has no fixed order, so sorting makes the same keys always give the same list.
    std::sort(sorted.begin(), sorted.end());
    return state.copyWith(std::nullopt, sorted);
}

// Blank fields get a placeholder for the user to review. Early warnings instead leave programme
// impact, required action and commercial note empty, even if the signal has them.
DelayEotEvent eventFromDelaySignal(const PotentialDelaySignal &signal, qsizetype eventCount, const Instant &now) {
    const bool earlyWarning = isEarlyWarningSignal(signal);
    const QDate today = now.toUtc().toLocalTime().date();
    DelayEotEvent event;
    event.id = QStringLiteral("delay-") + QString::number(now.utcMicroseconds());
    event.reference = delayReferenceFromSignal(eventCount + 1);
    event.title = signal.title;
    event.cause = fallbackText(signal.cause, QStringLiteral("Review potential event cause"));
    event.responsibleParty = fallbackText(signal.responsibleParty, QStringLiteral("TBC / under review"));
    event.riskAllocation = fallbackText(signal.riskAllocation, QStringLiteral("TBC / under review"));
    event.status = QStringLiteral("Draft");
    event.eotStatus = fallbackText(signal.eotStatus, QStringLiteral("Review"));
    event.affectedActivity = fallbackText(signal.affectedActivity, QStringLiteral("Programme activity"));
    event.programmeImpact = earlyWarning ? QString() : signal.programmeImpact.trimmed();
    event.evidenceSummary = signalEvidenceSummary(signal);
    event.actionRequired =
        earlyWarning ? QString()
                     : fallbackText(signal.actionRequired,
                                    QStringLiteral("Review and decide whether a contract-specific notification or "
                                                   "formal submission is required."));
    event.commercialNote = earlyWarning ? QString() : signal.commercialNote.trimmed();
    // No placeholder here, unlike the responsible party above: an unknown recipient stays blank.
    event.letterRecipient = signal.responsibleParty.trimmed();
    event.eventDate = signalDay(signal.eventDate).value_or(today);
    // Copies the event date just set, so it must follow that line. The response date has no
    // fallback and stays unset if the signal has none.
    event.noticeDate = event.eventDate;
    event.responseDueDate = signalDay(signal.responseDueDate);
    event.nextReviewDate = today.addDays(7);
    // Claimed and agreed days carry over from the signal, but the assessed and agreed costs start
    // at zero.
    event.daysClaimed = signal.daysClaimed;
    event.daysAgreed = signal.daysAgreed;
    event.daysAssessed = 0;
    event.potentialCost = signal.potentialCost;
    event.assessedCost = 0;
    event.agreedCost = 0;
    event.contractType = QStringLiteral("Not set");
    event.submissionType = earlyWarning ? QStringLiteral("Early warning notification")
                                        : QStringLiteral("Other contractual notice or submission");
    event.timeUnit = QStringLiteral("Working days");
    return event;
}

DelayEotState withEventFromDelaySignal(const DelayEotState &state, const PotentialDelaySignal &signal,
                                       const Instant &now) {
    QList<DelayEotEvent> events = state.events;
    // The number comes from the count before the new event is added: 4 events give "PE-005". The
    // new event goes to the front of the list. Dismissed keys are not touched, so whether the
    // signal leaves the queue depends on what standsFor finds in the new event.
    events.prepend(eventFromDelaySignal(signal, state.events.size(), now));
    return state.copyWith(events);
}

} // namespace pellorin::project_events
