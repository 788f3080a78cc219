#include "features/planner/data/programme_pdf_import.h"

#include "core/errors/app_error.h"
#include "features/planner/domain/programme_text_parser.h"

#include <poppler-qt6.h>

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <optional>

namespace pellorin::planner {

namespace {

struct PositionedPdfRow {
    qreal centerY = 0;
    qreal height = 0;
    QList<PdfTextFragment> fragments;
};

qreal rowTolerance(qreal height) { return std::clamp(height * 0.55, 2.0, 6.0); }
qreal fragmentCentre(const PdfTextFragment &f) { return (f.top + f.bottom) / 2; }
qreal fragmentHeight(const PdfTextFragment &f) { return f.top - f.bottom; }

// What the worker hands back: the tasks, or the message of why the file could not be read.
struct PdfImportOutcome {
    QList<ProgrammeTask> tasks;
    std::optional<QString> failure;
};

} // namespace

namespace detail {

QString reconstructRowsFromPositions(const PdfPageText &page) {
    QList<PdfTextFragment> fragments;
    for (const PdfTextFragment &fragment : page.fragments) {
        if (!fragment.text.trimmed().isEmpty()) {
            fragments << fragment;
        }
    }
    std::stable_sort(fragments.begin(), fragments.end(), [](const PdfTextFragment &a, const PdfTextFragment &b) {
        const qreal ca = fragmentCentre(a);
        const qreal cb = fragmentCentre(b);
        return ca != cb ? ca > cb : a.left < b.left;
    });
    // A fragment joins the first row, in the order rows were made, close enough to it. Fragments come
    // top first and a row's centre is an average of its fragments', so no row lies below the
    // fragment at hand; a row more than the largest tolerance above it can never be joined again
    // and leaves the rows still open. That keeps the search short on long pages.
    constexpr qreal largestTolerance = 6.0;
    QList<PositionedPdfRow> rows;
    QList<qsizetype> open; // indexes into rows, in the order the rows were made
    for (const PdfTextFragment &fragment : std::as_const(fragments)) {
        const qreal centre = fragmentCentre(fragment);
        const qreal height = fragmentHeight(fragment);
        const qreal own = rowTolerance(height);
        open.removeIf([&](qsizetype index) { return rows.at(index).centerY - centre > largestTolerance; });
        const auto row = std::find_if(open.cbegin(), open.cend(), [&](qsizetype index) {
            const PositionedPdfRow &candidate = rows.at(index);
            return std::max(rowTolerance(candidate.height), own) >= std::abs(candidate.centerY - centre);
        });
        if (row == open.cend()) {
            open << rows.size();
            rows << PositionedPdfRow{centre, height, {fragment}};
            continue;
        }
        PositionedPdfRow &joined = rows[*row];
        joined.fragments << fragment;
        joined.centerY = (joined.centerY + centre) / 2;
        joined.height = std::max(joined.height, height);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PositionedPdfRow &a, const PositionedPdfRow &b) { return a.centerY > b.centerY; });
    QStringList lines;
    for (PositionedPdfRow &row : rows) {
        std::stable_sort(row.fragments.begin(), row.fragments.end(),
                         [](const PdfTextFragment &a, const PdfTextFragment &b) { return a.left < b.left; });
        QStringList texts;
        for (const PdfTextFragment &fragment : std::as_const(row.fragments)) {
            const QString text = fragment.text.trimmed();
            if (!text.isEmpty()) {
                texts << text;
            }
        }
        lines << texts.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

QList<ProgrammeTask> richerProgrammeParse(const QList<PdfPageText> &pages, const QString &projectId) {
    QString positional;
    QString plain;
    for (const PdfPageText &page : pages) {
        if (page.fullText.trimmed().isEmpty()) {
            continue; // a scanned page has no text to read
        }
        positional += reconstructRowsFromPositions(page) + QLatin1Char('\n');
        plain += page.fullText + QLatin1Char('\n');
    }
    QList<ProgrammeTask> fromPositions = parseExtractedText(positional, projectId);
    QList<ProgrammeTask> fromPlain = parseExtractedText(plain, projectId);
    return fromPlain.size() > fromPositions.size() ? fromPlain : fromPositions;
}

QList<PdfPageText> readProgrammePdfPages(const QByteArray &bytes) {
    // The document is freed on every way out, failures included.
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document) {
        throw AppError(QString::fromUtf8(programmePdfDamagedMessage));
    }
    if (document->isLocked()) {
        throw AppError(QString::fromUtf8(programmePdfLockedMessage));
    }
    QList<PdfPageText> pages;
    const int count = document->numPages();
    for (int index = 0; index < count; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page) {
            throw AppError(QString::fromUtf8(programmePdfDamagedMessage));
        }
        PdfPageText text;
        text.fullText = page->text(QRectF(), Poppler::Page::PhysicalLayout);
        // The engine measures down from the top of the page; fragments measure up from the bottom.
        const qreal height = page->pageSizeF().height();
        for (const std::unique_ptr<Poppler::TextBox> &box : page->textList()) {
            const QRectF r = box->boundingBox();
            text.fragments << PdfTextFragment{box->text(), r.left(), height - r.top(), r.right(), height - r.bottom()};
        }
        pages << text;
    }
    return pages;
}

} // namespace detail

QCoro::Task<QList<ProgrammeTask>> ProgrammePdfImportService::extract(QByteArray bytes, QString fileName,
                                                                     QString projectId) {
    Q_UNUSED(fileName); // the engine reads from memory; the name only names the choice to the user
    if (bytes.isEmpty()) {
        throw AppError(QString::fromUtf8(programmePdfUnreadableMessage));
    }
    if (bytes.size() > programmePdfSizeLimit) {
        throw AppError(QString::fromUtf8(programmePdfTooLargeMessage));
    }
    QFuture<PdfImportOutcome> reading = QtConcurrent::run([bytes = std::move(bytes), projectId]() {
        PdfImportOutcome outcome;
        try {
            outcome.tasks = detail::richerProgrammeParse(detail::readProgrammePdfPages(bytes), projectId);
        } catch (const AppError &error) {
            outcome.failure = error.message();
        } catch (const std::exception &) {
            outcome.failure = QString::fromUtf8(programmePdfDamagedMessage);
        }
        return outcome;
    });
    PdfImportOutcome outcome = co_await reading;
    if (outcome.failure) {
        throw AppError(*outcome.failure);
    }
    co_return outcome.tasks;
}

} // namespace pellorin::planner
