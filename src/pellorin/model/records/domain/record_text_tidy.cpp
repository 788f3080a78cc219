/*
 * Tidies the free text of a project record: spacing, quotes, text typed in capitals, frequent
 * misspellings, sentence capitals and the closing full stop. tidyProjectRecordText sends the
 * title, details and evidence note through commonTidy when their text has changed, the title as a
 * single line and the other two as blocks. The order inside commonTidy counts: addresses are
 * swapped for placeholders before the first rule and put back after the last, and the word fixes
 * sit between the two letter-case steps. Apart from compiled patterns in function-local statics,
 * nothing is kept between calls.
 */
#include "model/records/domain/record_text_tidy.h"

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace pellorin {

namespace {

struct Fix {
    QRegularExpression pattern;
    // QString::replace reads a backslash and digit in this text as a reference to a capture, so a
    // plain replacement must not contain one.
    QString replacement;
};

std::vector<Fix> buildFixes(std::initializer_list<std::pair<const char *, const char *>> table) {
    std::vector<Fix> fixes;
    for (const auto &[word, replacement] : table) {
        // Escaping makes the entry literal. The word boundaries around it need a letter, digit or
        // underscore at both ends of the entry, as in "h&s"; an entry ending in a mark would not
        // match before a space.
        QString escaped = QRegularExpression::escape(QString::fromUtf8(word));
        fixes.push_back(
            Fix{QRegularExpression(QStringLiteral("\\b%1\\b").arg(escaped), QRegularExpression::CaseInsensitiveOption),
                QString::fromUtf8(replacement)});
    }
    return fixes;
}

// Phrases, then words, then acronyms; each entry replaces whole-word matches in any letter case.
const std::vector<Fix> &textFixes() {
    static const std::vector<Fix> fixes = [] {
        // The fixes run one after another over the same text, so a later entry sees what an
        // earlier one wrote. Entries that map to themselves still act, because matching ignores
        // case: "Photos Attached" becomes "photos attached". Whole-word matching is what lets
        // "conc" become "concrete" without touching "concrete" itself.
        std::vector<Fix> all = buildFixes({
            {"needs done", "needs to be done"},
            {"need done", "needs to be done"},
            {"needs issued", "needs to be issued"},
            {"need issued", "needs to be issued"},
            {"to be confirm", "to be confirmed"},
            {"to confirm asap", "to confirm as soon as possible"},
            {"chase up", "follow up"},
            {"photos attached", "photos attached"},
            {"accomodation", "accommodation"},
            {"acommodation", "accommodation"},
            {"agreeded", "agreed"},
            {"availible", "available"},
            {"beleive", "believe"},
            {"cant", "can't"},
            {"certifcate", "certificate"},
            {"certificte", "certificate"},
            {"conc", "concrete"},
            {"definately", "definitely"},
            {"definatly", "definitely"},
            {"dont", "don't"},
            {"drawng", "drawing"},
            {"drawngs", "drawings"},
            {"enginere", "engineer"},
            {"finalise", "finalise"},
            {"foward", "forward"},
            {"gaurd", "guard"},
            {"infomation", "information"},
            {"insualtion", "insulation"},
            {"intumesant", "intumescent"},
            {"neccessary", "necessary"},
            {"necesary", "necessary"},
            {"occured", "occurred"},
            {"occuring", "occurring"},
            {"omision", "omission"},
            {"omitted", "omitted"},
            {"pls", "please"},
            {"recieve", "receive"},
            {"recieved", "received"},
            {"requirment", "requirement"},
            {"requirments", "requirements"},
            {"seperate", "separate"},
            {"subbie", "subcontractor"},
            {"subbies", "subcontractors"},
            {"tempory", "temporary"},
            {"thru", "through"},
            {"tommorow", "tomorrow"},
            {"wont", "won't"},
            {"rfi", "RFI"},
            {"rfis", "RFIs"},
            {"eot", "EOT"},
            {"ewn", "EWN"},
            {"tbc", "TBC"},
            {"tba", "TBA"},
            {"rams", "RAMS"},
            {"h&s", "H&S"},
            {"cdm", "CDM"},
            {"m&e", "M&E"},
            {"o&m", "O&M"},
            {"qa", "QA"},
        });
        return all;
    }();
    return fixes;
}

bool isMark(QChar c) { return c == u',' || c == u'.' || c == u';' || c == u':' || c == u'!' || c == u'?'; }
bool isSpaceOrTab(QChar c) { return c == u' ' || c == u'\t'; }
// Accented letters are left out, so they count on neither side of the capitals share in
// commonTidy.
bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// E-mail and web addresses and file names, kept out of every rule: a file name is a name with the
// extension of a document, drawing, photo or sheet a site sends ("ground-floor-plan.png"). Trailing
// sentence marks are not part of them.
const QRegularExpression &addressPattern() {
    // The alternatives are, in order, web address, e-mail address and file name. The web form must
    // end on a character that is no sentence mark, which leaves a closing full stop outside the
    // match. The file-name form allows dots inside, as in "plan.rev2.pdf", and its look-behind
    // keeps it from starting partway through a word.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"((?:[A-Za-z][A-Za-z0-9+.\-]*://|www\.)[^\s<>"]*[^\s<>".,;:!?)]|[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,})"
            R"(|(?<![\w.\-])[\w\-]+(?:\.[\w\-]+)*\.(?:pdf|png|jpe?g|gif|heic|webp|tiff?|bmp|svg|dwg|dxf|ifc|rvt|docx?|xlsx?|csv|txt|pptx?|zip|msg|eml|mp4|mov)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Placeholders stand in for addresses while the rules run: private-use characters around the
// address's number, so no rule sees letters or sentence marks in them.
constexpr char16_t placeholderOpen = 0xE000;
constexpr char16_t placeholderClose = 0xE001;

// Fills addresses and returns the text with a numbered placeholder for each one: "a.pdf and b.pdf"
// leaves placeholders 0 and 1 around " and ". The list has to reach restoreAddresses unchanged,
// since the numbers are positions in it.
QString shieldAddresses(const QString &text, QStringList &addresses) {
    QString out;
    qsizetype last = 0;
    auto matches = addressPattern().globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        out += text.mid(last, match.capturedStart() - last);
        out += QChar(placeholderOpen);
        // Taken before the append below, so the number is the index the address is about to get.
        out += QString::number(addresses.size());
        out += QChar(placeholderClose);
        addresses.append(match.captured());
        last = match.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

QString restoreAddresses(const QString &text, const QStringList &addresses) {
    if (addresses.isEmpty()) {
        return text;
    }
    static const QRegularExpression placeholder(
        QStringLiteral("%1(\\d+)%2").arg(QChar(placeholderOpen), QChar(placeholderClose)));
    QString out;
    qsizetype last = 0;
    auto matches = placeholder.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        out += text.mid(last, match.capturedStart() - last);
        // value() gives empty text for a number outside the list, where operator[] would be out of
        // bounds. The output is built in a single pass, so restored addresses are not searched
        // again.
        out += addresses.value(match.captured(1).toInt());
        last = match.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

QString normaliseSpacing(const QString &input) {
    QString text = input;
    // The pair goes first; with the lone carriage return first, each "\r\n" would turn into two
    // line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    // Runs of spaces and tabs become one space; spaces around line feeds go; at most one blank line.
    QString lines;
    lines.reserve(text.size());
    // Counts line feeds since the last visible character. Blanks do not reset it, so a line of
    // spaces counts as empty: "a\n \n\nb" becomes "a\n\nb".
    int newlines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isSpaceOrTab(c)) {
            if (newlines > 0 || lines.isEmpty() || lines.back() == u' ') {
                continue;
            }
            lines += u' ';
        } else if (c == u'\n') {
            if (!lines.isEmpty() && lines.back() == u' ') {
                lines.chop(1);
            }
            if (++newlines <= 2) {
                lines += u'\n';
            }
        } else {
            newlines = 0;
            lines += c;
        }
    }

    // White space before a mark goes; a mark directly followed by anything but white space gets
    // one space after it, unless digits stand on both sides of it.
    QString marks;
    marks.reserve(lines.size() + 16);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QChar c = lines.at(i);
        if (isMark(c)) {
            // isSpace covers line feeds too, so a mark that begins a line is drawn up to the end
            // of the line before.
            while (!marks.isEmpty() && marks.back().isSpace()) {
                marks.chop(1);
            }
            marks += c;
            // Read from marks, after the blanks are gone, so it is the character the mark now
            // touches: "3 .5" becomes "3.5". With a digit on both sides "10:30" stays whole,
            // "ok,then" becomes "ok, then", and the dots of "..." are not spread apart.
            const QChar before = marks.size() >= 2 ? marks.at(marks.size() - 2) : QChar();
            const QChar after = i + 1 < lines.size() ? lines.at(i + 1) : QChar();
            if (!after.isNull() && !after.isSpace() && !isMark(after) && !(isDigit(before) && isDigit(after))) {
                marks += u' ';
            }
        } else {
            marks += c;
        }
    }
    return marks.trimmed();
}

// Line mode folds all white space, line feeds included, into single spaces; block mode keeps the
// line breaks and closes the text with a full stop. Absent or blank input gives an empty string.
QString commonTidy(const std::optional<QString> &input, bool lineMode) {
    const QString trimmed = input.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return QString();
    }
    QStringList addresses;
    // Shielding has to come first: the spacing rule would turn "plan.pdf" into "plan. pdf", and
    // later steps would change its letters.
    QString text = normaliseSpacing(shieldAddresses(trimmed, addresses));
    if (lineMode) {
        static const QRegularExpression whiteRun(QStringLiteral("\\s+"));
        text.replace(whiteRun, QStringLiteral(" "));
    }
    text.replace(QChar(0x2019), u'\'');
    text.replace(QChar(0x2018), u'\'');
    text.replace(QChar(0x201C), u'"');
    text.replace(QChar(0x201D), u'"');

    int letters = 0;
    int capitals = 0;
    for (const QChar c : std::as_const(text)) {
        if (isAsciiLetter(c)) {
            ++letters;
            capitals += c.isUpper() ? 1 : 0;
        }
    }
    // Text mostly in capitals is lowered as a whole, with any names in it. The minimum of 8
    // letters spares short labels: "FIX DOOR" has 7 and stays, "FIX DOORS" has 8 and is lowered.
    // It also keeps the division away from zero.
    if (letters >= 8 && double(capitals) / letters >= 0.72) {
        text = text.toLower();
    }

    // Runs after the lowering so that "rfi" becomes "RFI" again, and before the capitals pass
    // because replacements come out in the table's own case, even at the start of a sentence.
    for (const Fix &fix : textFixes()) {
        text.replace(fix.pattern, fix.replacement);
    }

    // Starts true for the first letter and stays pending across blanks, quotes and line feeds. A
    // digit clears it, so "2 doors" and the "m" of "3.5m" stay small. A line feed does not set it,
    // so a new line gets a capital only after a full stop, exclamation or question mark.
    bool capitalise = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (capitalise && c >= u'a' && c <= u'z') {
            text[i] = c.toUpper();
            capitalise = false;
        } else if ((c >= u'A' && c <= u'Z') || isDigit(c)) {
            capitalise = false;
        } else if (c == u'.' || c == u'!' || c == u'?') {
            capitalise = true;
        } else if (c == QChar(placeholderOpen)) {
            capitalise = false; // an address starts mid-sentence as far as the next word goes
        }
    }

    if (!lineMode && !text.isEmpty()) {
        // Addresses are still placeholders here, so a text ending in a file name gets a full stop
        // after it: "see plan.pdf" becomes "See plan.pdf."
        const QChar last = text.back();
        if (last != u'.' && last != u'!' && last != u'?' && last != u':' && last != u';') {
            text += u'.';
        }
    }
    return restoreAddresses(text, addresses).trimmed();
}

// Compares the text's hash with the one stored for its column. Without stored hashes, or without
// one for this column, the text counts as changed and is tidied. Absent text is hashed as null,
// not as an empty string.
bool textChanged(const ProjectActionItem &record, const char *column, const std::optional<QString> &value) {
    if (!record.baseFieldHashes) {
        return true;
    }
    const QString key = QString::fromLatin1(column);
    if (!record.baseFieldHashes->contains(key)) {
        return true;
    }
    const QCborValue present = value ? QCborValue(*value) : QCborValue(nullptr);
    return record.baseFieldHashes->value(key) != actionFieldHash(present);
}

} // namespace

QString tidyProjectRecordLine(const std::optional<QString> &text) {
    QString tidied = commonTidy(text, true);
    // Drops one full stop only and leaves other closing marks: "Check door." gives "Check door",
    // while "Ready?" stays.
    if (tidied.endsWith(u'.')) {
        tidied.chop(1);
    }
    return tidied;
}

// Text that tidies to nothing becomes nullopt, so a blank block ends up absent instead of empty.
std::optional<QString> tidyProjectRecordBlock(const std::optional<QString> &text) {
    const QString tidied = commonTidy(text, false);
    if (tidied.isEmpty()) {
        return std::nullopt;
    }
    return tidied;
}

// Works on a copy and reads from the original. A field whose hash still matches keeps its text
// exactly, so editing the title does not reword details that were left alone.
ProjectActionItem tidyProjectRecordText(const ProjectActionItem &record) {
    ProjectActionItem tidied = record;
    if (textChanged(record, "title", record.title)) {
        const QString title = tidyProjectRecordLine(record.title);
        // A title tidied to nothing keeps its text; the record always has a title.
        if (!title.isEmpty()) {
            tidied.title = title;
        }
    }
    if (textChanged(record, "details", record.details)) {
        tidied.details = tidyProjectRecordBlock(record.details);
    }
    if (textChanged(record, "evidence_note", record.evidenceNote)) {
        tidied.evidenceNote = tidyProjectRecordBlock(record.evidenceNote);
    }
    return tidied;
}

} // namespace pellorin
