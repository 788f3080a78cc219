/*
 * Prepares the photo log in steps that must run in order. photoLogPhotos flattens the records into
 * entries without bytes or orientation; these are filled in afterwards, with isPortraitPhoto as
 * the test for the flag. photoLogOrder sorts the entries, and photoLogPages and photoLogNotes must
 * both get that same sorted list, because each numbers a photo by its place in it. The portrait
 * flags have to be set before paging, since they decide how many photos a page takes.
 */
#include "features/project_records/domain/photo_log_pages.h"

#include "core/values/date_forms.h"
#include "model/records/domain/meeting_record_rules.h"
#include "model/records/domain/record_pdf_rules.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace pellorin::project_records {

bool isPlanDrawingRecord(const ProjectActionItem &record) {
    static const QStringList categories{QStringLiteral("site survey drawing"), QStringLiteral("project drawing"),
                                        QStringLiteral("snag drawing")};
    static const QStringList tags{QStringLiteral("site-survey-drawing"), QStringLiteral("project-drawing"),
                                  QStringLiteral("snag-drawing")};
    // Either sign is enough, the category or one tag, compared trimmed and without regard to case.
    if (categories.contains(record.category.trimmed().toLower())) {
        return true;
    }
    return std::any_of(record.tags.cbegin(), record.tags.cend(),
                       [](const QString &tag) { return tags.contains(tag.trimmed().toLower()); });
}

bool isPortraitPhoto(const std::optional<QByteArray> &bytes) {
    if (!bytes || bytes->isEmpty()) {
        return false;
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader gives the size as stored, before rotation. An image stored 4000 by 3000 with a
    // quarter turn is 3000 by 4000 upright, so it counts as portrait. The tested bit is also set
    // in the 270 degree and the mirrored quarter turns.
    QSize size = reader.size();
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
        size.transpose();
    }
    // Unreadable data gives a size of -1 by -1, which the checks above zero turn away.
    return size.width() > 0 && size.height() > 0 && size.width() < size.height();
}

QString photoLogVisitLabel(const std::optional<ProjectActionItem> &report) {
    if (!report) {
        return QStringLiteral("Project photo record");
    }
    const QString date = formatDateNumericFull(recordpdf::recordLocalDay(report->raisedAt));
    if (const std::optional<int> week = recordpdf::reportWeekNumber(*report)) {
        return QStringLiteral("Week %1 - Site meeting notes - %2").arg(*week).arg(date);
    }
    return QStringLiteral("Site meeting notes - ") + date;
}

QList<PhotoLogPhoto> photoLogPhotos(const QList<ProjectActionItem> &records) {
    QList<PhotoLogPhoto> photos;
    for (const ProjectActionItem &record : records) {
        if (isPlanDrawingRecord(record)) {
            continue;
        }
        for (qsizetype index = 0; index < record.photoUrls.size(); ++index) {
            const QString source = record.photoUrls[index].trimmed();
            if (!source.isEmpty()) {
                photos.append(PhotoLogPhoto{record, index + 1, source, std::nullopt, false});
            }
        }
    }
    return photos;
}

QList<PhotoLogPhoto> photoLogOrder(QList<PhotoLogPhoto> photos) {
    std::stable_sort(photos.begin(), photos.end(), [](const PhotoLogPhoto &a, const PhotoLogPhoto &b) {
        return b.record.createdAt < a.record.createdAt;
    });
    return photos;
}

QList<PhotoLogPage> photoLogPages(const QList<PhotoLogPhoto> &ordered) {
    if (ordered.isEmpty()) {
        return {PhotoLogPage{}};
    }
    QList<PhotoLogPage> pages;
    int number = 1;
    qsizetype index = 0;
    while (index < ordered.size()) {
        // The ordered photos run newest first, so each local day is one run of them.
        const QDate day = recordpdf::recordLocalDay(ordered[index].record.createdAt);
        qsizetype dayEnd = index;
        // The first photo matches its own day, so dayEnd moves past index and the outer loop
        // advances.
        while (dayEnd < ordered.size() && recordpdf::recordLocalDay(ordered[dayEnd].record.createdAt) == day) {
            ++dayEnd;
        }
        bool continued = false;
        while (index < dayEnd) {
            // With six photos of a day and the third portrait, the first window of four holds a
            // portrait, so the page takes photos 1 and 2; the next pages take 3 and 4, then 5 and
            // 6, with first numbers 1, 3 and 5.
            const qsizetype ahead = std::min<qsizetype>(4, dayEnd - index);
            const bool portraitAhead = std::any_of(ordered.cbegin() + index, ordered.cbegin() + index + ahead,
                                                   [](const PhotoLogPhoto &photo) { return photo.portrait; });
            const qsizetype taken = portraitAhead ? std::min<qsizetype>(2, ahead) : ahead;
            PhotoLogPage page;
            page.day = day;
            page.entries = ordered.mid(index, taken);
            page.firstNumber = number;
            page.continued = continued;
            // Looks at the photos taken, not at the window: in that example page one stays
            // landscape although a portrait shortened it.
            page.portraitLayout = std::any_of(page.entries.cbegin(), page.entries.cend(),
                                              [](const PhotoLogPhoto &photo) { return photo.portrait; });
            pages.append(page);
            number += int(taken);
            index += taken;
            continued = true;
        }
    }
    return pages;
}

QList<PhotoLogNote> photoLogNotes(const QList<PhotoLogPhoto> &ordered) {
    QList<PhotoLogNote> notes;
    for (qsizetype index = 0; index < ordered.size(); ++index) {
        // The number is the photo's place in the whole log, not a count of notes: if photos 1 and
        // 4 have notes, the cards read 1 and 4.
        const QString note = recordpdf::recordPhotoNote(ordered[index].record, ordered[index].photoIndex);
        if (!note.isEmpty()) {
            notes.append(PhotoLogNote{ordered[index], int(index + 1), note});
        }
    }
    return notes;
}

} // namespace pellorin::project_records
