// Tidying the free texts of a record before a save, and the photo notes and site rules kept in
// records.

#include "model/records/domain/record_annotations.h"
#include "model/records/domain/record_text_tidy.h"

#include <QCborMap>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Builds the record the later cases start from. With fromServer false the row carries
// _base_updated_at with a null value, and tidyProjectRecordText then tidies every text; with
// fromServer true the key is absent and texts that were not edited stay as they are. The title,
// details and evidence note are untidy on purpose, so a skipped or an extra tidy shows.
ProjectActionItem textRecord(bool fromServer) {
    QCborMap row;
    row.insert(QStringLiteral("id"), QStringLiteral("a-1"));
    row.insert(QStringLiteral("project_id"), QStringLiteral("p-1"));
    row.insert(QStringLiteral("title"), QStringLiteral("WALL  painted"));
    row.insert(QStringLiteral("details"), QStringLiteral("see note:level 2"));
    row.insert(QStringLiteral("evidence_note"), QStringLiteral("  "));
    if (!fromServer) {
        row.insert(QStringLiteral("_base_updated_at"), QCborValue(nullptr));
    }
    return ProjectActionItem::fromJson(row);
}

// Qt Test calls the slots in the order they are declared and pairs a slot with the one named after
// it plus _data, running it once per row. The table-driven cases pin plain text-in, text-out
// functions, while the later slots build records with textRecord, change a few fields and check
// the copy that comes back. No state is shared between slots, so a row or a case can be added
// without touching the others.
class TestRecordText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tidiesALine_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Several rules meet in one row: the outer spaces go, "chase up" and the misspelt
        // "ENGINERE" are replaced from the known fixes, "rfi" becomes the acronym, and the first
        // letter is raised last.
        QTest::newRow("fixes and acronyms") << "  chase up the ENGINERE re rfi  "
                                            << "Follow up the engineer re RFI";
        QTest::newRow("trailing stop") << "Pour complete."
                                       << "Pour complete";
        // A line wholly in capitals is lowered to sentence case. The next row is the
        // counterweight: "RFI to QS" holds a lower-case word, so its capitals are left alone.
        QTest::newRow("shouting") << "WALL PAINTED IN CORRIDOR"
                                  << "Wall painted in corridor";
        QTest::newRow("short capitals stay") << "RFI to QS"
                                             << "RFI to QS";
        // "conc" is expanded as a whole word. If it also matched inside words, the second
        // "concrete" would come out as "concreterete".
        QTest::newRow("whole words only") << "dont use conc here, concrete stays"
                                          << "Don't use concrete here, concrete stays";
        QTest::newRow("comma spacing") << "item one ,item two"
                                       << "Item one, item two";
        QTest::newRow("colon spacing") << "see note:level 2"
                                       << "See note: level 2";
        // Curly quotes become straight ones, and the opening quote does not use up the sentence
        // capital: it goes to the "g" after it.
        QTest::newRow("typographic quotes")
            << QString::fromUtf8("\u201cgate\u201d isn\u2019t shut") << "\"Gate\" isn't shut";
        QTest::newRow("identity fix folds case") << "FINALISE drawings"
                                                 << "Finalise drawings";
        QTest::newRow("accented start") << QString::fromUtf8("\u00e9t\u00e9 works")
                                        << QString::fromUtf8("\u00e9T\u00e9 works");
        // A line field has no line breaks, so a newline is treated like any other space. The block
        // version keeps breaks.
        QTest::newRow("two lines become one") << "first line\nsecond line"
                                              << "First line second line";
        QTest::newRow("sentence capitals") << "done. next one? yes"
                                           << "Done. Next one? Yes";
        // A stop gets a space after it unless digits stand on both sides, so 2.5m survives. The
        // time row shows the same for the colon in 10:30.
        QTest::newRow("decimal kept") << "install 2.5m of kerb"
                                      << "Install 2.5m of kerb";
        QTest::newRow("time kept") << "meet at 10:30 on site"
                                   << "Meet at 10:30 on site";
        // Both behaviours in one text: the stop in 1.2 sits between digits and stays, while the
        // comma after the 2 is followed by a letter and gets its space.
        QTest::newRow("reference kept") << "see RFI-1.2,then chase"
                                        << "See RFI-1.2, then chase";
        // A digit before the stop is not enough to protect it. In "2.next" a letter follows, so
        // the stop ends a sentence and "next" is capitalised.
        QTest::newRow("number then word still spaced") << "level 2.next floor"
                                                       << "Level 2. Next floor";
        // Addresses must pass through unchanged, capitals and inner stops included, or they would
        // no longer lead anywhere. The web address row adds a colon, a comma, a question mark and
        // "RFI.pdf", which the spacing rules would otherwise break up.
        QTest::newRow("email untouched") << "send to Jo.Smith@Example.co.uk today"
                                         << "Send to Jo.Smith@Example.co.uk today";
        QTest::newRow("web address untouched") << "details at https://example.com/a,b?x=RFI.pdf now"
                                               << "Details at https://example.com/a,b?x=RFI.pdf now";
        // The last stop belongs to the sentence and not to the address, so the next word is still
        // capitalised.
        QTest::newRow("www address ends a sentence") << "see www.site.co.uk. thanks"
                                                     << "See www.site.co.uk. Thanks";
        // The lower-case letters of the address do not count when the line is judged to be in
        // capitals; otherwise one address would keep the rest shouting.
        QTest::newRow("address does not shout") << "CHECK FENCE LINE WITH info@site.com"
                                                << "Check fence line with info@site.com";
        // A file name at the start of a line does not take the sentence capital, since a changed
        // name would no longer match the file.
        QTest::newRow("file name alone untouched") << "ground-floor-plan.png"
                                                   << "ground-floor-plan.png";
        // The punctuation right after an extension is ordinary text: the comma gets its space, and
        // the stop after JPEG starts a new sentence. The names keep their own case.
        QTest::newRow("file names in a sentence") << "see ground-floor-plan.png,and Site_Photo 2.JPEG.thanks"
                                                  << "See ground-floor-plan.png, and Site_Photo 2.JPEG. Thanks";
        QTest::newRow("file name ends a sentence") << "uploaded rev-c.dwg. pls check"
                                                   << "Uploaded rev-c.dwg. Please check";
        QTest::newRow("blank") << "   "
                               << "";
    }
    void tidiesALine() {
        QFETCH(QString, input);
        QTEST(tidyProjectRecordLine(input), "expected");
    }

    void tidiesABlock_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty: none
        // Blocks end with a full stop, the reverse of a line, which loses it: "Pour complete."
        // becomes "Pour complete" there.
        QTest::newRow("full stop added") << "pour complete"
                                         << "Pour complete.";
        QTest::newRow("exclamation kept") << "Done!"
                                          << "Done!";
        // Six newlines shrink to two, which leaves one blank line between the paragraphs.
        QTest::newRow("one blank line") << "para one.\n\n\n\n\n\npara two"
                                        << "Para one.\n\nPara two.";
        // Runs of spaces and tabs become one space, CRLF becomes a plain newline and the spaces
        // around the break go. "c" stays small because no sentence ended before it: a single line
        // break is not a sentence end.
        QTest::newRow("crlf and spaces") << "a  \t b \r\n  c"
                                         << "A b\nc.";
        // White space before a mark is removed even when it contains a line break, so the stop
        // joins "finished" again.
        QTest::newRow("space before mark") << "finished \n. ok"
                                           << "Finished. Ok.";
        QTest::newRow("only spaces") << "    "
                                     << "";
    }
    void tidiesABlock() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(tidyProjectRecordBlock(input).value_or(QString()), expected);
        // value_or hides the difference between no value and an empty string, so this second check
        // insists that a blank block gives no value at all.
        QCOMPARE(tidyProjectRecordBlock(input).has_value(), !expected.isEmpty());
    }

    void tidiesOnlyChangedTexts() {
        const ProjectActionItem stored = textRecord(true);
        // editedCopy keeps what is needed to tell edited texts from stored ones. A change of
        // status alone must not rewrite words somebody else saved earlier.
        ProjectActionItem statusOnly = stored.editedCopy();
        statusOnly.status = QStringLiteral("Closed");
        const ProjectActionItem kept = tidyProjectRecordText(statusOnly);
        QCOMPARE(kept.title, QStringLiteral("WALL  painted"));
        QCOMPARE(kept.details, std::optional<QString>(QStringLiteral("see note:level 2")));

        ProjectActionItem detailsEdited = stored.editedCopy();
        detailsEdited.details = QStringLiteral("pour complete");
        // The comparison is made per field: the edited details are tidied while the untouched
        // title keeps its double space.
        const ProjectActionItem tidied = tidyProjectRecordText(detailsEdited);
        QCOMPARE(tidied.title, QStringLiteral("WALL  painted"));
        QCOMPARE(tidied.details, std::optional<QString>(QStringLiteral("Pour complete.")));

        // With no stored version to compare against, all the texts are tidied. The title follows
        // the line rules and gets no stop, the details follow the block rules and do.
        const ProjectActionItem fresh = tidyProjectRecordText(textRecord(false));
        QCOMPARE(fresh.title, QStringLiteral("WALL painted"));
        QCOMPARE(fresh.details, std::optional<QString>(QStringLiteral("See note: level 2.")));
        QVERIFY(!fresh.evidenceNote);
        // An absent key would read as undefined, not null, so this also proves that the blank note
        // is written out as an explicit null.
        QVERIFY(fresh.toDatabaseJson().value(QStringLiteral("evidence_note")).isNull());
    }

    void photoNotes_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("photo");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QString>("expected");
        // Text before the first label belongs to no photo. A photo's note runs from its label to
        // the next label or the end.
        const QString labelled = QStringLiteral("General view\nPhoto 1: north wall\nPhoto 2: gate");
        QTest::newRow("labelled") << labelled << 2 << false << "gate";
        QTest::newRow("missing number") << labelled << 3 << false << "";
        // The fallback is for notes without any label. Once a note has labels, a missing number
        // means that photo has no note, and the lead text is not offered instead.
        QTest::newRow("no fallback when labelled") << labelled << 3 << true << "";
        QTest::newRow("plain note") << "Fence damaged" << 2 << false << "";
        QTest::newRow("plain note as fallback") << "Fence damaged" << 2 << true << "Fence damaged";
        QTest::newRow("any case and spacing") << "PHOTO   2 :x" << 2 << false << "x";
        QTest::newRow("label mid line") << "wide shot photo 3: crack here" << 3 << false << "crack here";
        // A label also ends the text before it on the same line, so the first note is "a" and the
        // second "b", and the later one wins.
        QTest::newRow("repeated number keeps last") << "Photo 1: a Photo 1: b" << 1 << false << "b";
    }
    void photoNotes() {
        QFETCH(QString, note);
        QFETCH(int, photo);
        QFETCH(bool, fallback);
        QTEST(photoNoteForIndex(note, photo, fallback), "expected");
    }

    void setsAndRemovesPhotoNotes_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("photo");
        QTest::addColumn<QString>("text"); // "<remove>" removes
        QTest::addColumn<QString>("expected");
        QTest::newRow("first note") << "" << 2 << "  scratch "
                                    << "Photo 2: scratch";
        // Labels are not sorted by number: a new one goes to the end, and an existing one is
        // rewritten where it stands.
        QTest::newRow("new number goes last") << "Photo 2: gate" << 1 << "crack"
                                              << "Photo 2: gate\nPhoto 1: crack";
        QTest::newRow("existing keeps place") << "Photo 2: gate\nPhoto 1: crack" << 2 << "fence"
                                              << "Photo 2: fence\nPhoto 1: crack";
        // Setting a blank text removes the label with its text, so no empty "Photo 1:" is left
        // behind. The lead stays.
        QTest::newRow("blank removes") << "Lead\nPhoto 1: a\nPhoto 2: b" << 1 << "  "
                                       << "Lead\nPhoto 2: b";
        QTest::newRow("only note removed") << "Photo 1: a" << 1 << ""
                                           << "";
        QTest::newRow("plain note becomes lead") << "Fence damaged" << 1 << "post"
                                                 << "Fence damaged\nPhoto 1: post";
        // Removing a note does not renumber the others: photo 3 is still labelled 3 afterwards.
        QTest::newRow("remove keeps numbers") << "Photo 1: a\nPhoto 2: b\nPhoto 3: c" << 2 << "<remove>"
                                              << "Photo 1: a\nPhoto 3: c";
    }
    void setsAndRemovesPhotoNotes() {
        QFETCH(QString, note);
        QFETCH(int, photo);
        QFETCH(QString, text);
        const QString result = text == QLatin1String("<remove>") ? removePhotoNoteForIndex(note, photo)
                                                                 : setPhotoNoteForIndex(note, photo, text);
        QTEST(result, "expected");
    }

    void recordsTheContractorsSiteUpdate() {
        // The record already has a closing date, so the next step can show that a later closing
        // status keeps it.
        ProjectActionItem closed = textRecord(true);
        closed.closedAt = Instant::parse(QStringLiteral("2026-05-01"));
        // The microseconds are there to show that the journal's created_at keeps the full
        // precision.
        const Instant at = Instant::parse(QStringLiteral("2026-06-02T08:15:00.000123Z")).value();
        const ProjectActionItem approved = recordSiteActionResponse(QStringLiteral(" Checked "), closed, at,
                                                                    QStringLiteral("Sam"), QStringLiteral("Approved"));
        QCOMPARE(approved.closedAt->calendarDate(), QDate(2026, 5, 1));
        QCOMPARE(approved.status, QStringLiteral("Approved"));
        QCOMPARE(approved.updatedAt, at);
        // The time the record had before the change stays on as its base, while updatedAt moves on
        // to the new moment.
        QCOMPARE(approved.baseTime(), closed.updatedAt);
        const QCborMap entry = approved.clientJournal.last();
        QCOMPARE(entry.value(QStringLiteral("type")).toString(), QStringLiteral("contractor"));
        QCOMPARE(entry.value(QStringLiteral("comment")).toString(), QStringLiteral("Checked"));
        QCOMPARE(entry.value(QStringLiteral("created_at")).toString(), QStringLiteral("2026-06-02T08:15:00.000123Z"));
        QCOMPARE(entry.value(QStringLiteral("source")).toString(), QStringLiteral("Mobile site update"));

        // Going on from the approved record, a status that does not close clears closedAt. The
        // blank comment is replaced by a sentence naming the new status, and the entry is added
        // after the first.
        const ProjectActionItem reopened =
            recordSiteActionResponse(QStringLiteral("  "), approved, at, std::nullopt, QStringLiteral("In progress"));
        QVERIFY(!reopened.closedAt);
        QCOMPARE(reopened.clientJournal.size(), 2);
        QCOMPARE(reopened.clientJournal.last().value(QStringLiteral("comment")).toString(),
                 QStringLiteral("Status updated on site to In progress."));
        QVERIFY(reopened.clientJournal.last().value(QStringLiteral("responder")).isNull());

        // " closed " with spaces and a small letter still counts as closing. There was no earlier
        // date, so closedAt takes the time of the update.
        const ProjectActionItem newlyClosed =
            recordSiteActionResponse(QString(), textRecord(true), at, std::nullopt, QStringLiteral(" closed "));
        QCOMPARE(*newlyClosed.closedAt, at);
    }

    void siteNoteAndSignOffRules() {
        ProjectActionItem tagged = textRecord(true);
        // The tag is recognised despite its outer spaces and capitals, and the category is
        // recognised when written with a space instead of a hyphen.
        tagged.tags = {QStringLiteral(" Programme-Update ")};
        ProjectActionItem category = textRecord(true);
        category.category = QStringLiteral("Programme Update");
        ProjectActionItem plain = textRecord(true);
        // textRecord gives every record the same id, so the plain one needs its own to be told
        // apart in the result.
        plain.id = QStringLiteral("keep");
        QVERIFY(isAutomaticProgrammeHistory(tagged));
        QVERIFY(isAutomaticProgrammeHistory(category));
        const auto notes = recordsForSiteNotes({tagged, plain, category});
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().id, QStringLiteral("keep"));

        // Three conditions have to hold together: a closed status, a true second argument and no
        // sign-off by the client yet. The checks below break them one at a time.
        ProjectActionItem snag = textRecord(true);
        QVERIFY(!snagReadyForSignOff(snag, true));
        snag.status = QStringLiteral("Closed");
        QVERIFY(!snagReadyForSignOff(snag, false));
        QVERIFY(snagReadyForSignOff(snag, true));
        snag.clientStatus = QStringLiteral("Signed off");
        QVERIFY(!snagReadyForSignOff(snag, true));
    }
};

} // namespace

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included after it or the program will not link.
PELLORIN_TEST_GUILESS_MAIN(TestRecordText)
#include "test_record_text.moc"
