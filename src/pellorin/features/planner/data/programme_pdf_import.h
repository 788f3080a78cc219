#pragma once

#include "model/programme/domain/programme_task.h"
#include "state/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

namespace pellorin::planner {

// The largest programme PDF the import reads: 8 MiB; a file of exactly this size is read.
inline constexpr qint64 programmePdfSizeLimit = 8 * 1024 * 1024;
inline constexpr const char *programmePdfTooLargeMessage = "Please choose a PDF smaller than 8 MB.";
inline constexpr const char *programmePdfUnreadableMessage = "The selected PDF could not be read.";
inline constexpr const char *programmePdfDamagedMessage =
    "The selected PDF could not be opened. It may be damaged or not a PDF.";
inline constexpr const char *programmePdfLockedMessage =
    "The selected PDF is password protected. Save a copy without a password and choose that instead.";

// A fragment of a page's text with its box in page points, the vertical axis pointing up (top is
// greater than bottom).
struct PdfTextFragment {
    QString text;
    qreal left = 0;
    qreal top = 0;
    qreal right = 0;
    qreal bottom = 0;
};

// One page's text as the PDF engine gives it: the whole text in its own layout, and its fragments with
// their places.
struct PdfPageText {
    QString fullText;
    QList<PdfTextFragment> fragments;
};

// Reads a programme PDF into draft programme tasks. The document is read twice, once rebuilt into
// rows from where its text stands on each page (cells a PDF stores out of order come together on
// one line) and once in the engine's own text layout; both go through parseExtractedText and the
// richer result wins.
class ProgrammePdfImportService {
public:
    // The whole document is read and parsed on a worker thread. Throws AppError for an empty file, a
    // file over programmePdfSizeLimit, and a PDF the engine cannot open (damaged or protected).
    // An answer may be empty: a scanned programme has no text.
    static QCoro::Task<QList<ProgrammeTask>> extract(QByteArray bytes, QString fileName, QString projectId);
};

// The imported tasks of each project waiting for the programme builder to open them; empty until an
// import is accepted, and set back to empty when the project's programme is restarted.
inline const state::StateProviderFamily<QList<ProgrammeTask>, QString> programmePdfImportDraftProvider{
    [](state::Ref &, QString) { return QList<ProgrammeTask>(); }, state::Lifetime::KeepAlive,
    QStringLiteral("programmePdfImportDraftProvider")};

namespace detail {
// The page's text rebuilt into lines, one per row of the page from top to bottom, the fragments of a
// row left to right and joined by one blank.
QString reconstructRowsFromPositions(const PdfPageText &page);
// Both readings of the pages parsed; the plain text's tasks only when there are more of them.
QList<ProgrammeTask> richerProgrammeParse(const QList<PdfPageText> &pages, const QString &projectId);
// Opens the PDF with the engine and reads every page's text, on the calling thread. Throws AppError.
QList<PdfPageText> readProgrammePdfPages(const QByteArray &bytes);
} // namespace detail

} // namespace pellorin::planner
