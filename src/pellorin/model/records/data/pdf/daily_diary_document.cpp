/*
 * Turns site records into the daily diary document, a description of pages that a later step
 * writes out as PDF. Records are put in time order, grouped into days and then into pages, and
 * each day becomes one panel of questions and answers. The first three photos of a day are printed
 * in its panel; later ones go to evidence sections after the body, so the panel and the section
 * loop must agree on that three. Headers and footers are callbacks that own copies of what they
 * print, because they run after the document has been returned.
 */
#include "model/records/data/pdf/action_register_document.h"

#include "model/records/data/pdf/record_pdf_kit.h"
#include "model/records/domain/record_pdf_rules.h"

#include <QImage>
#include <QLocale>

#include <algorithm>

namespace pellorin::recordpdf {

namespace {

using namespace recordpdfkit;
using pdfkit::Block;
using pdfkit::CrossAlign;
using pdfkit::FlexOptions;
using pdfkit::MainAlign;

const QColor diaryRule(colour::outline);
const QColor diaryTint(colour::diaryTint);
const QColor diaryAccent(colour::cyan);

// The locale is fixed rather than taken from the machine, so day and month names are in English
// wherever the diary is built, as in "Saturday 31 January 2026".
QString diaryLongDate(const QDate &date) {
    static const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    return uk.toString(date, QStringLiteral("dddd dd MMMM yyyy"));
}

pdfkit::BoxStyle diaryWhiteBox(qreal padding) {
    pdfkit::BoxStyle style =
        pdfkit::BoxStyle{}.withBackground(QColor(docpalette::paper)).withBorder(pdfkit::Border{0.6, diaryRule});
    style.radius = 5;
    style.padding = QMarginsF(padding, padding, padding, padding);
    return style;
}

// Gives an empty block for a logo that is absent or does not decode. Both headers repeat this test
// before adding the logo, since otherwise the gap beside it would still indent the title.
Block fittedLogo(const std::optional<QByteArray> &logo, qreal width, qreal height) {
    if (!logo || QImage::fromData(*logo).isNull()) {
        return Block();
    }
    pdfkit::ImageOptions fit;
    // The 6 points taken off each way are the padding of 3 on both sides added below: a box of 86
    // by 34 leaves 80 by 28 for the picture.
    fit.width = width - 6;
    fit.height = height - 6;
    pdfkit::BoxStyle style =
        pdfkit::BoxStyle{}.withBackground(QColor(docpalette::paper)).withWidth(width).withHeight(height);
    style.padding = QMarginsF(3, 3, 3, 3);
    return pdfkit::box(pdfkit::image(*logo, fit), style);
}

// Built once for the whole diary, so its date range and day count cover all the days and not those
// of the page it stands on.
Block compactHeader(const QString &title, const Project &project, const std::optional<QByteArray> &logo,
                    const QList<DiaryDay> &days) {
    QList<Block> cells;
    const Block logoBox = fittedLogo(logo, 86, 34);
    if (logo && !QImage::fromData(*logo).isNull()) {
        cells << logoBox << pdfkit::hspace(10);
    }
    QList<Block> lines{pdfkit::text(title, bold(15)),
                       pdfkit::text(project.projectName + QStringLiteral(" - ") + diaryDateRangeText(days), bold(8.5))};
    // Job and client are collected first and joined afterwards, so the dash appears only when both
    // are there. Values that are missing or only blanks are left out, and with neither the line is
    // dropped instead of printing empty.
    QStringList jobClient;
    if (project.jobNumber && !project.jobNumber->trimmed().isEmpty()) {
        jobClient << QStringLiteral("Job ") + project.jobNumber->trimmed();
    }
    if (project.clientName && !project.clientName->trimmed().isEmpty()) {
        jobClient << QStringLiteral("Client ") + project.clientName->trimmed();
    }
    if (!jobClient.isEmpty()) {
        lines << pdfkit::text(jobClient.join(QStringLiteral(" - ")), plain(7.2));
    }
    lines << pdfkit::text(headingSiteAddress(project), plain(7.5));
    cells << pdfkit::expanded(pdfkit::column(lines)) << pdfkit::hspace(8);
    pdfkit::BoxStyle count = pdfkit::BoxStyle{}.withBackground(diaryTint).withWidth(72);
    count.radius = 4;
    count.padding = QMarginsF(8, 5, 8, 5);
    cells << pdfkit::box(pdfkit::column({pdfkit::text(QStringLiteral("DIARY DAYS"), label()),
                                         pdfkit::text(QString::number(days.size()), bold(10))}),
                         count);
    return pdfkit::box(pdfkit::row(cells, FlexOptions{MainAlign::Start, CrossAlign::Center, 0}), diaryWhiteBox(8));
}

Block diaryPhotoTile(const QByteArray &bytes, qreal size) {
    return coverTile(bytes, QSizeF(size, size), QString(), 3, diaryRule);
}

// One question with its answer beside it. The label column has a fixed width so that answers line
// up from row to row, while the answer takes the remaining width and may wrap.
Block answerRow(const QString &labelText, const QString &answer, bool compact, bool shaded) {
    pdfkit::BoxStyle style = pdfkit::BoxStyle{};
    if (shaded) {
        style.background = QColor(colour::diaryAnswerFill);
    }
    style.bottom = pdfkit::Border{0.4, diaryRule};
    const qreal vertical = compact ? 2.3 : 3.2;
    style.padding = QMarginsF(6, vertical, 6, vertical);
    // A blank answer is printed as a statement, so a question that was not filled in still shows
    // on the page.
    const QString text = answer.trimmed().isEmpty() ? QStringLiteral("Nothing recorded.") : answer.trimmed();
    return pdfkit::box(
        pdfkit::row({pdfkit::box(pdfkit::text(labelText, bold(compact ? 6.4 : 7.2, QColor(colour::slate))),
                                 pdfkit::BoxStyle{}.withWidth(compact ? 118 : 135)),
                     pdfkit::hspace(7), pdfkit::expanded(pdfkit::text(text, plain(compact ? 6.8 : 7.8)))}),
        style);
}

// The panel of one day. The compact form has smaller type, padding and photos, and the caller asks
// for it when two days share a page.
Block dayPanel(const DiaryDay &day, bool compact, bool includePhotos) {
    pdfkit::BoxStyle strip = pdfkit::BoxStyle{}.withBackground(diaryTint);
    strip.radius = 3;
    strip.padding = QMarginsF(6, 4, 6, 4);
    QList<Block> blocks{pdfkit::box(
        pdfkit::row({pdfkit::box(Block(), pdfkit::BoxStyle{}.withBackground(diaryAccent).withWidth(4).withHeight(16)),
                     pdfkit::hspace(6), pdfkit::expanded(pdfkit::text(diaryLongDate(day.date), bold(9.5))),
                     pdfkit::text(diaryDayTimesAndPeople(day), plain(6.8).withMaxLines(2))},
                    FlexOptions{MainAlign::Start, CrossAlign::Center, 0}),
        strip)};
    blocks << pdfkit::vspace(5);
    const QList<DiaryQuestion> &questions = diaryQuestions();
    for (qsizetype i = 0; i < questions.size(); ++i) {
        // Rows follow the order of the question list, not that of the stored answers. A key
        // without an answer yields an empty string, which the row prints as "Nothing recorded.".
        // Even positions are shaded, so the first row of each panel is.
        blocks << answerRow(questions[i].label, day.answers.value(questions[i].key), compact, i % 2 == 0);
    }
    if (includePhotos && !day.photos.isEmpty()) {
        // Three tiles have to fit side by side inside the margins and the panel's padding: 3 x 156
        // = 468 points of roughly 520 available on a portrait A4 page. The remainder becomes the
        // gaps between them.
        const qreal size = compact ? 142 : 156;
        QList<Block> slots;
        // There are three slots whatever the number of photos. The spacers keep the columns in
        // place, as the row spreads its children apart and would otherwise push two photos to
        // opposite edges.
        for (int i = 0; i < 3; ++i) {
            slots << (i < day.photos.size() ? diaryPhotoTile(day.photos[i], size) : pdfkit::spacer(size, size));
        }
        blocks << pdfkit::vspace(6) << pdfkit::row(slots, FlexOptions{MainAlign::SpaceBetween, {}, 0});
        // A day with 5 photos announces 2 more here, and those two are what the evidence loop
        // prints from index 3 on.
        if (day.photos.size() > 3) {
            blocks << pdfkit::vspace(3)
                   << pdfkit::text(QString::number(day.photos.size() - 3) +
                                       QStringLiteral(" additional photo(s) continue on the dated evidence page(s)."),
                                   bold(6.5, QColor(colour::slate)));
        }
    } else if (includePhotos) {
        blocks << pdfkit::vspace(4) << pdfkit::text(QStringLiteral("Photos / evidence: none attached."), plain(6.5));
    }
    // Keeping the panel together moves a day to the next page rather than splitting it at the foot
    // of this one.
    return pdfkit::keepTogether(pdfkit::box(pdfkit::column(blocks), diaryWhiteBox(compact ? 7 : 9)));
}

Block evidenceHeader(const Project &project, const std::optional<QByteArray> &logo, const DiaryDay &day) {
    QList<Block> cells;
    if (logo && !QImage::fromData(*logo).isNull()) {
        cells << fittedLogo(logo, 78, 31) << pdfkit::hspace(10);
    }
    cells << pdfkit::expanded(
        pdfkit::column({pdfkit::text(QStringLiteral("Daily Site Diary - Photo Evidence"), bold(14)),
                        pdfkit::text(project.projectName + QStringLiteral(" - ") + diaryLongDate(day.date), bold(8))}));
    pdfkit::BoxStyle count = pdfkit::BoxStyle{}.withBackground(diaryTint);
    count.radius = 4;
    count.padding = QMarginsF(8, 5, 8, 5);
    // This is the day's total, including the three photos already in its panel. A day with 13
    // photos says "13 PHOTOS" on both of its evidence pages, which hold 9 and 1.
    cells << pdfkit::box(pdfkit::text(QString::number(day.photos.size()) + QStringLiteral(" PHOTOS"), bold(7)), count);
    return pdfkit::box(pdfkit::row(cells, FlexOptions{MainAlign::Start, CrossAlign::Center, 0}), diaryWhiteBox(8));
}

// Lays photos out in rows of three, filling the last row with spacers so its photos stay under the
// columns above. The nine photos a section passes make three rows, 3 x 158 + 2 x 9 = 492 points
// high.
Block evidenceGrid(const QList<QByteArray> &photos) {
    QList<Block> rows;
    for (qsizetype i = 0; i < photos.size(); i += 3) {
        QList<Block> slots;
        for (qsizetype j = i; j < i + 3; ++j) {
            slots << (j < photos.size() ? diaryPhotoTile(photos[j], 158) : pdfkit::spacer(158, 158));
        }
        rows << pdfkit::row(slots, FlexOptions{MainAlign::SpaceBetween, {}, 0});
    }
    return pdfkit::column(rows, FlexOptions{MainAlign::Start, {}, 9});
}

} // namespace

pdfkit::Document dailySiteDiaryDocument(const ProgrammeTitleDefaults &defaults, const QList<ProjectActionItem> &records,
                                        const Project &project, const QString &title, bool includePhotos) {
    const std::optional<QByteArray> logo = defaults.companyLogoBytes();
    // The sort works on a copy, and it is stable: records raised at the same moment keep the order
    // the caller gave them.
    QList<ProjectActionItem> sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.raisedAt < b.raisedAt; });
    const QList<DiaryDay> days = diaryDays(sorted, includePhotos);
    QList<QList<DiaryDay>> pages = diaryPageGroups(days);
    // Without any day there is still one empty page, which the loop below turns into the notice
    // that nothing was recorded.
    if (pages.isEmpty()) {
        pages.append(QList<DiaryDay>());
    }

    // Every page, diary or evidence, carries the same footer; the compact header describes the whole
    // diary and is the diary pages' header, so a day too long for its page continues under it.
    const pdfkit::PageFormat format = pdfkit::PageFormat::a4().withMargins(QMarginsF(28, 24, 28, 24));
    const QString footerText = QStringLiteral("Daily Site Diary - ") + project.projectName;
    // Page number and count are only known once the pages are laid out, so the footer is a
    // function called for each page. It owns its text, as the project may be gone by then.
    const pdfkit::PageDecoration footer = [footerText](const pdfkit::PageInfo &page) {
        return pdfkit::column(
            {pdfkit::divider(0.5, diaryRule), pdfkit::vspace(5),
             pdfkit::row({pdfkit::expanded(pdfkit::text(footerText, plain(6.5).withMaxLines(1))),
                          pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                                       bold(6.5, QColor(colour::slate)))})});
    };

    pdfkit::Document document;
    document.format = format;
    document.title = title;
    const Block header = compactHeader(title, project, logo, days);
    document.header = [header](const pdfkit::PageInfo &) { return header; };
    document.headerSpacing = 9;
    document.footer = footer;
    document.footerSpacing = 8;
    bool first = true;
    for (const QList<DiaryDay> &page : pages) {
        // The break goes before each page except the first, so the document neither starts nor
        // ends with a blank page.
        if (!first) {
            document.body << pdfkit::pageBreak();
        }
        first = false;
        if (page.isEmpty()) {
            pdfkit::BoxStyle empty = diaryWhiteBox(12);
            // The fixed height gives the centred notice room to sit in the middle of the page
            // instead of directly below the header.
            empty.height = 600;
            document.body << pdfkit::box(
                pdfkit::column(
                    {pdfkit::text(QStringLiteral("No Daily Site Diary information has been recorded for this date."),
                                  plain(9).withAlign(pdfkit::TextAlign::Center))},
                    FlexOptions{MainAlign::Center, {}, 0}),
                empty);
            continue;
        }
        for (qsizetype i = 0; i < page.size(); ++i) {
            if (i > 0) {
                document.body << pdfkit::vspace(9);
            }
            document.body << dayPanel(page[i], page.size() == 2, includePhotos);
        }
    }
    if (includePhotos) {
        for (const DiaryDay &day : days) {
            // Starts after the three panel photos and takes nine at a time. With 13 photos the
            // sections begin at 3 and 12 and the loop ends at 21; with three or fewer no section
            // is made.
            for (qsizetype start = 3; start < day.photos.size(); start += 9) {
                pdfkit::DocumentSection evidence;
                evidence.format = format;
                // Each section has its own header because the date changes from day to day, while
                // the footer is shared with the diary pages.
                const Block dayHeader = evidenceHeader(project, logo, day);
                evidence.header = [dayHeader](const pdfkit::PageInfo &) { return dayHeader; };
                evidence.headerSpacing = 12;
                evidence.footer = footer;
                evidence.footerSpacing = 8;
                evidence.body << evidenceGrid(day.photos.mid(start, 9));
                document.sections << evidence;
            }
        }
    }
    return document;
}

} // namespace pellorin::recordpdf
