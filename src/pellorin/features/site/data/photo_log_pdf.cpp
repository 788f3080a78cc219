#include "features/site/data/photo_log_pdf.h"
#include "core/theme/site_palette.h"

#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "features/records/domain/inline_images.h"
#include "features/records/domain/record_annotations.h"
#include "features/records/domain/record_kinds.h"
#include "features/site/domain/photo_log.h"
#include "pdfkit/pdfkit.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QtConcurrent>
#include <QCoroFuture>

#include <algorithm>
#include <map>

namespace pellorin {

namespace {
namespace photologpdf {

const QColor photoInk(siteRole::documentInk);
const QColor photoMutedInk = siteColour(siteRole::documentMutedInk);
const QColor photoFrame = siteColour(siteRole::documentFrame);
const QColor photoShade = siteColour(siteRole::documentShade);
constexpr qreal photoGap = 12;

pdfkit::TextStyle photoStyle(qreal size, bool bold = false, QColor colour = photoInk) {
    pdfkit::TextStyle s;
    s.size = size;
    s.bold = bold;
    s.colour = colour;
    return s;
}

bool isPortrait(const QString &photo) {
    const std::optional<QByteArray> bytes = records::inlineImageBytes(photo);
    if (!bytes) {
        return false;
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
        size.transpose();
    }
    return size.isValid() && size.height() > size.width();
}

pdfkit::Block photoLogHeader(const ProgrammeTitleDefaults &defaults, const Project &project, const QString &visit) {
    QList<pdfkit::Block> lines{pdfkit::text(QStringLiteral("Photo Log"), photoStyle(20, true)),
                               pdfkit::text(project.projectName.trimmed(), photoStyle(12, true)),
                               pdfkit::text(visit, photoStyle(10, false, photoMutedInk))};
    if (!defaults.companyName.trimmed().isEmpty()) {
        lines << pdfkit::text(defaults.companyName.trimmed(), photoStyle(9, true, photoMutedInk));
    }
    QList<pdfkit::Block> cells;
    const std::optional<QByteArray> logo = defaults.companyLogoBytes();
    if (logo && !QImage::fromData(*logo).isNull()) {
        pdfkit::ImageOptions fit;
        fit.width = 110;
        fit.height = 46;
        fit.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        cells << pdfkit::box(pdfkit::image(*logo, fit), pdfkit::BoxStyle{}.withWidth(110)) << pdfkit::hspace(12);
    }
    cells << pdfkit::expanded(pdfkit::column(lines, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 3}));
    pdfkit::BoxStyle box = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{0.6, photoFrame}).withPadding(10);
    box.radius = 4;
    return pdfkit::box(pdfkit::row(cells), box);
}

pdfkit::Block photoCell(const PhotoLogPdfPhoto &photo, qreal imageHeight) {
    // Every cell the full width of its column and the same height; the photo contained in it.
    pdfkit::ImageOptions fit;
    fit.width = 10000;
    fit.height = imageHeight;
    fit.fit = pdfkit::ImageFit::Contain;
    const std::optional<QByteArray> bytes = records::pdfReadyInlineImageBytes(photo.photo);
    pdfkit::Block picture =
        bytes ? pdfkit::image(*bytes, fit)
              : pdfkit::box(pdfkit::text(QStringLiteral("Photo unavailable"), photoStyle(9, false, photoMutedInk)),
                            pdfkit::BoxStyle{}.withHeight(imageHeight).withBackground(photoShade));
    QList<pdfkit::Block> lines{
        picture,
        pdfkit::text(photo.record.displayReference() + QStringLiteral(" · ") + site::photoTileTitle(photo.record),
                     photoStyle(9, true).withMaxLines(2)),
        pdfkit::text(photo.record.createdAt.toUtc().toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) +
                         QStringLiteral(" · Photo ") + QString::number(photo.position),
                     photoStyle(8, false, photoMutedInk))};
    const QString note = photoNoteForIndex(photo.record.evidenceNote, photo.position, true).trimmed();
    if (!note.isEmpty()) {
        lines << pdfkit::text(note, photoStyle(8.5));
    }
    return pdfkit::column(lines, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 4});
}

pdfkit::Block pageOfPhotos(const QList<PhotoLogPdfPhoto> &photos, bool portrait) {
    // Two rows of two landscape photos, or one row of two tall ones.
    const qreal imageHeight = portrait ? 440 : 210;
    QList<pdfkit::Block> rows;
    for (qsizetype index = 0; index < photos.size(); index += 2) {
        QList<pdfkit::Block> cells{pdfkit::expanded(photoCell(photos[index], imageHeight))};
        cells << pdfkit::hspace(photoGap);
        cells << pdfkit::expanded(index + 1 < photos.size() ? photoCell(photos[index + 1], imageHeight)
                                                            : pdfkit::spacer(0, 0));
        rows << pdfkit::keepTogether(pdfkit::row(cells));
    }
    return pdfkit::column(rows, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, photoGap});
}

} // namespace photologpdf
} // namespace

QString photoLogVisitName(const QList<ProjectActionItem> &records) {
    const ProjectActionItem *latest = nullptr;
    for (const ProjectActionItem &record : records) {
        if (!records::isSiteReportItem(record)) {
            continue;
        }
        if (!latest || record.raisedAt.calendarDate() > latest->raisedAt.calendarDate() ||
            (record.raisedAt.calendarDate() == latest->raisedAt.calendarDate() &&
             record.createdAt > latest->createdAt)) {
            latest = &record;
        }
    }
    return latest ? latest->title : QStringLiteral("Project photo record");
}

QList<QList<PhotoLogPdfPhoto>> photoLogPdfPages(const QList<PhotoLogPdfPhoto> &dayPhotos) {
    QList<QList<PhotoLogPdfPhoto>> pages;
    qsizetype index = 0;
    while (index < dayPhotos.size()) {
        const qsizetype candidates = std::min<qsizetype>(4, dayPhotos.size() - index);
        bool portrait = false;
        for (qsizetype offset = 0; offset < candidates; ++offset) {
            portrait = portrait || dayPhotos[index + offset].portrait;
        }
        const qsizetype taken = portrait ? std::min<qsizetype>(2, candidates) : candidates;
        pages.append(dayPhotos.mid(index, taken));
        index += taken;
    }
    return pages;
}

pdfkit::Document photoLogPdfDocument(const QList<ProjectActionItem> &records, const ProgrammeTitleDefaults &defaults,
                                     const Project &project, const QList<ProjectActionItem> &photoRecords) {
    using namespace photologpdf;
    requireResolvedActionMedia(photoRecords);
    std::map<QDate, QList<PhotoLogPdfPhoto>> byDay;
    for (const ProjectActionItem &record : photoRecords) {
        if (records::isDrawingItem(record)) {
            continue;
        }
        for (qsizetype index = 0; index < record.photoUrls.size(); ++index) {
            const QString &photo = record.photoUrls[index];
            byDay[site::localDay(record.createdAt)].append(
                PhotoLogPdfPhoto{record, photo, int(index + 1), isPortrait(photo)});
        }
    }
    const QString visit = photoLogVisitName(records);
    pdfkit::Document document;
    document.format = pdfkit::PageFormat::a4().withMargin(34);
    document.title = QStringLiteral("Photo Log - ") + project.projectName.trimmed();
    document.author = defaults.companyName;
    const QString footerText = project.projectName.trimmed() + QStringLiteral(" | Photo Log | ") + visit;
    document.footer = [footerText](const pdfkit::PageInfo &page) {
        return pdfkit::column(
            {pdfkit::divider(0.5, photoFrame), pdfkit::vspace(4),
             pdfkit::row(
                 {pdfkit::expanded(pdfkit::text(footerText, photoStyle(7, false, photoMutedInk).withMaxLines(1))),
                  pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                               photoStyle(7, false, photoMutedInk))})});
    };
    document.footerSpacing = 10;
    document.body << photoLogHeader(defaults, project, visit) << pdfkit::vspace(14);
    if (byDay.empty()) {
        document.body << pdfkit::text(QStringLiteral("No photos were logged for this visit."),
                                      photoStyle(10, false, photoMutedInk));
        return document;
    }
    static const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    bool first = true;
    for (auto &[day, photos] : byDay) {
        std::stable_sort(photos.begin(), photos.end(), [](const PhotoLogPdfPhoto &a, const PhotoLogPdfPhoto &b) {
            return a.record.createdAt < b.record.createdAt;
        });
        const QList<QList<PhotoLogPdfPhoto>> pages = photoLogPdfPages(photos);
        for (qsizetype page = 0; page < pages.size(); ++page) {
            if (!first) {
                document.body << pdfkit::pageBreak();
            }
            first = false;
            QString heading = uk.toString(day, QStringLiteral("dddd d MMMM yyyy"));
            if (page > 0) {
                heading += QStringLiteral(" (continued)");
            }
            const bool portrait = std::any_of(pages[page].cbegin(), pages[page].cend(),
                                              [](const PhotoLogPdfPhoto &photo) { return photo.portrait; });
            document.body << pdfkit::text(heading, photoStyle(12, true)) << pdfkit::vspace(8)
                          << pageOfPhotos(pages[page], portrait);
        }
    }
    return document;
}

QCoro::Task<QByteArray> buildSharedPhotoLogPdf(QList<ProjectActionItem> records, ProgrammeTitleDefaults defaults,
                                               Project project, QList<ProjectActionItem> photoRecords) {
    co_await pellorinPdfTheme();
    requireResolvedActionMedia(photoRecords);
    // The photos are decoded and re-encoded for the page while the document is made: off the UI loop.
    QFuture<pdfkit::Document> making = QtConcurrent::run([records, defaults, project, photoRecords] {
        return photoLogPdfDocument(records, defaults, project, photoRecords);
    });
    pdfkit::Document document = co_await making;
    co_return co_await pdfkit::buildPdf(std::move(document));
}

QCoro::Task<QByteArray> buildPhotoLogPdfOfEntries(std::shared_ptr<SiteNotesPort> port, Project project,
                                                  QList<site::PhotoLogEntry> entries,
                                                  std::optional<ProjectActionItem> report, PhotoLogPdfBuilder builder) {
    auto reading = port->reportDefaults(project.workspaceId);
    const ProgrammeTitleDefaults defaults = co_await std::move(reading);
    const QList<ProjectActionItem> photoRecords = site::photoRecordsOfEntries(entries);
    const QList<ProjectActionItem> handed = site::photoLogPdfRecords(report, photoRecords);
    if (builder) {
        auto building = builder(handed, defaults, project, photoRecords);
        co_return co_await std::move(building);
    }
    auto building = buildSharedPhotoLogPdf(handed, defaults, project, photoRecords);
    co_return co_await std::move(building);
}

} // namespace pellorin
