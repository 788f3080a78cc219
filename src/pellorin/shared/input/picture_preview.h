#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class QDialog;
class QWidget;

namespace pellorin {

// A picture in a modal preview over `context`'s window (at most 980 x 760, 28 in from its edges):
// the title, a close button and the picture fitted on white, zoomed with the wheel from 0.7 to 4
// times and moved by dragging. Completes when it closes.
QCoro::Task<> showActionImagePreview(QWidget *context, QByteArray bytes, QString title);
// A picture in a modal preview over `context`'s window (at most 1100 x 780, 24 in from its edges):
// the title, a close button, a divider and the picture fitted whole with a margin of 14, zoomed
// with the wheel from 0.8 to 5 times and moved by dragging. Does not wait for it to close: answers
// the open dialog, or null (opening nothing) when the bytes are not a picture.
QDialog *showClientPhotoPreview(QWidget *context, const QByteArray &bytes, const QString &title);

} // namespace pellorin
