#pragma once

#include "features/design/domain/design_record.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace pellorin {

// The fixed colours a design record's status carries on screens and in PDFs.
namespace designcolours {
inline constexpr QRgb grey = 0xFF64748B;
inline constexpr QRgb green = 0xFF087F4F;
inline constexpr QRgb amber = 0xFF946000;
inline constexpr QRgb red = 0xFFB42332;
} // namespace designcolours

// A record's status as a colour and a label: not applicable is grey "N/A"; complete, approved and
// issued are green; revise, withdrawn and anything overdue are red; the rest amber. `overdueMark` is
// true when the label should be followed by an overdue suffix (overdue and not withdrawn).
struct DesignStatusMark {
    QColor colour;
    QString label;
    bool overdueMark = false;
};
DesignStatusMark designStatusMark(const DesignRecord &record, const QDateTime &now);

// The register row's status pill: the mark's colour and its label, followed by " · Overdue" when
// marked.
struct DesignRag {
    QColor colour;
    QString text;
};
DesignRag designRecordRag(const DesignRecord &record, const QDateTime &now);

} // namespace pellorin
