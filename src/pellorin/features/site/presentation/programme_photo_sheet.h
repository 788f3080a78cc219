#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace pellorin::site {

// What the photo review of one programme row works on: the row's photos as they
// stand now, the removal of one and the picking of more.
struct ProgrammePhotoSheetActions {
    std::function<QStringList()> photos;
    std::function<void(QString photo)> remove;
    std::function<QCoro::Task<>()> addMore;
};

// A photo decoded at the thumbnail's size (82 × 82, cropped to fill); null when
// it does not decode.
QImage programmePhotoThumbnail(const QString &photo);

// "Programme photos": the row's name, its photos with "Attached programme
// evidence" and a delete control each (or "No photos attached to this programme
// row."), and "Add more photos". Redrawn after each change; completes when it
// closes.
QCoro::Task<> showProgrammePhotoSheet(QWidget *context, QString rowName, ProgrammePhotoSheetActions actions);

} // namespace pellorin::site
