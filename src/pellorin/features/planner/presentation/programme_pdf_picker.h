#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace pellorin::planner {

// One PDF the user chose. A file larger than the import reads is not loaded: its bytes stay empty and
// its size says why.
struct PickedProgrammePdf {
    QString name; // the file's name without its folder
    qint64 size = 0;
    QByteArray bytes;
};

// Lets the user choose one PDF file; none when the choice is cancelled. Shows nothing else itself.
QCoro::Task<std::optional<PickedProgrammePdf>> pickProgrammePdf();

// Why a chosen file is refused before it is read, or none when it may be read: an empty or unreadable
// file, or one over the import's size limit.
std::optional<QString> programmePdfRefusal(const PickedProgrammePdf &file);

} // namespace pellorin::planner
