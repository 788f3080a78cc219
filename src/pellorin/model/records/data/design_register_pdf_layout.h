#pragma once

#include "core/theme/document_palette.h"
#include "model/records/domain/design_record.h"
#include "model/records/domain/design_record_rag.h"
#include "pdfkit/pdfkit.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The layout engine behind the design register PDFs: page frame, register table with its cells and
// row splitting, and the two appendices. The documents fill a RegisterContent and hand it over; the
// portfolio report adds its bands, blocks before the table and sections after the appendices
// through the same content.
namespace pellorin::designpdf {

namespace colours {
inline const QColor navy = QColor::fromRgba(docpalette::design::navy);
inline const QColor grey = QColor::fromRgba(docpalette::design::grey);
inline const QColor purple = QColor::fromRgba(docpalette::design::purple);
inline const QColor alternateRow = QColor::fromRgba(docpalette::design::alternateRow);
inline const QColor rule = QColor::fromRgba(docpalette::design::rule);
inline const QColor panel = QColor::fromRgba(docpalette::design::panel);
} // namespace colours

// A coloured heading row spanning the table before a register row (a group, a stage, a project).
// With `cells`, the row shows one text per column (white, bold) instead of the spanning label.
struct Band {
    QString label;
    QColor colour = colours::grey;
    QStringList cells;
};

struct RegisterRow {
    DesignRecord record;
    QList<Band> bandsBefore;
    QString titleCell;  // title, section and stage lines, already cut
    QString statusText; // with its overdue suffix
    QColor statusColour;
    QString fullUpdate;  // the whole update; the cell shows it or points to the appendix
    QString projectName; // of the appendix band
};

struct RegisterContent {
    QString reportTitle;
    QString footerTitle;
    QString projectLine;
    QString detailLine; // "Job ... | site address"
    QString companyName;
    QString viewLine;
    std::optional<QByteArray> logo;
    QDateTime now;
    QString titleHeading; // "ACTION / SECTION / STAGE" or "RESPONSIBILITY / RECORD"
    QList<RegisterRow> rows;
    QList<pdfkit::Block> beforeTable;
    QList<pdfkit::Block> afterAppendices;
    bool recordDetails = true; // the single-project details appendix
    bool columnHeader = true;  // the column titles head every page (else the rows' bands carry them)
    bool healthChecklist = false;
};

// The document of the content: A4 landscape, 28-point margins, header and footer on every page.
pdfkit::Document registerDocument(const RegisterContent &content);

// The texts a cell or paragraph prints: dashes U+2010..U+2015 become "-", arrows "->", ellipses "...".
QString printable(const QString &text);
// The first `limit` characters (one fewer when that would split a surrogate pair) followed by "..."
// when the text is longer than `limit`.
QString cutWithEllipsis(const QString &text, int limit);
// At most `limit` characters from the front, never ending inside a surrogate pair.
QString leadingPiece(const QString &text, int limit);
// A cell text cut into the pieces of its table rows: at most 500 characters and twelve line breaks
// each, ended after a white-space character in the piece's second half when one is there. An empty
// text gives one empty piece.
QStringList cellPieces(const QString &text);
// An appendix paragraph's pieces: the text's non-empty lines, each cut into pieces of at most 900
// characters (ended after the last space when it lies beyond character 450).
QStringList paragraphPieces(const QString &text);
// Whether an update goes to the appendix: more than 500 characters or more than 10 line breaks.
bool isLongUpdate(const QString &update);
// The status column's text and colour: the record's mark, with " - Overdue" when marked.
std::pair<QString, QColor> statusCell(const DesignRecord &record, const QDateTime &now);

} // namespace pellorin::designpdf
