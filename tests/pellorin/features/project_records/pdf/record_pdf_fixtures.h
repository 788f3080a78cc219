#pragma once

// Records, projects and pictures for the record document tests.

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "picture_data.h"
#include "scoped_time_zone.h"

#include <QBuffer>
#include <QCborMap>
#include <QColor>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTime>

#include <time.h>

namespace pellorin::testing {

// The cases of a test run in London time (local days, the summer hour).
struct LondonTime : testing::ScopedTimeZone {
    LondonTime() : testing::ScopedTimeZone("Europe/London") { }
};

inline Instant recordDay(const QDate &date, int hour = 9) {
    return Instant::fromDateTime(QDateTime(date, QTime(hour, 0)));
}

inline ProjectActionItem recordNamed(const QString &id, const QString &reference, const QString &title) {
    ProjectActionItem record;
    record.id = id;
    record.projectId = QStringLiteral("p-1");
    record.reference = reference;
    record.title = title;
    record.raisedAt = recordDay(QDate(2026, 3, 2));
    record.createdAt = record.raisedAt;
    return record;
}

inline ProjectActionItem snagNamed(const QString &id, const QString &reference, const QString &title) {
    ProjectActionItem snag = recordNamed(id, reference, title);
    snag.category = QStringLiteral("Snag");
    snag.tags = {QStringLiteral("snag-list")};
    return snag;
}

inline ProjectActionItem surveyNamed(const QString &id, const QString &reference, const QString &title) {
    ProjectActionItem survey = recordNamed(id, reference, title);
    survey.category = QStringLiteral("Site survey");
    survey.tags = {QStringLiteral("site-survey")};
    return survey;
}

// A PNG picture as the records hold photos.
inline QString pictureUrl(int width = 64, int height = 48, QColor fill = QColor(0x33, 0x66, 0x99)) {
    return testing::imageDataUrl(testing::pictureBytes(QSize(width, height), fill));
}

// A JPEG of `stored` size whose left half is red and right half blue, tagged (EXIF orientation 6)
// to be turned a quarter clockwise to show: upright it is red on top, blue below.
inline QByteArray sidewaysJpeg(QSize stored) {
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(stored.width() / 2, 0, stored.width() - stored.width() / 2, stored.height(), Qt::blue);
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    const QByteArray body = QByteArray("Exif\0\0", 6) + QByteArray::fromHex("4d4d002a000000080001"
                                                                            "011200030000000100060000"
                                                                            "00000000");
    QByteArray app1 = QByteArray::fromHex("ffe1");
    app1.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xff)).append(body);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

inline QCborMap metaEntry(const QString &type, const QCborMap &values) {
    QCborMap entry = values;
    entry.insert(QStringLiteral("type"), type);
    return entry;
}

inline Project recordProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.projectName = QStringLiteral("Mill Lane");
    project.siteAddress = QStringLiteral("Mill Lane, 4 High Street");
    project.jobNumber = QStringLiteral("J-77");
    project.clientName = QStringLiteral("Oak Homes");
    return project;
}

} // namespace pellorin::testing
