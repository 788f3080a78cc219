#pragma once

#include "core/theme/status_tones.h"
#include "model/records/domain/design_record.h"

#include <QDateTime>
#include <QString>

namespace pellorin {

// A record's status as a tone and a label: not applicable is neutral "N/A"; complete, approved and
// issued are success; revise, withdrawn and anything overdue are danger; the rest warning. `overdueMark` is
// true when the label should be followed by an overdue suffix (overdue and not withdrawn).
struct DesignStatusMark {
    StatusTone tone = StatusTone::Neutral;
    QString label;
    bool overdueMark = false;
};
DesignStatusMark designStatusMark(const DesignRecord &record, const QDateTime &now);

// The register row's status pill: the mark's tone and its label, followed by " · Overdue" when
// marked.
struct DesignRag {
    StatusTone tone = StatusTone::Neutral;
    QString text;
};
DesignRag designRecordRag(const DesignRecord &record, const QDateTime &now);

} // namespace pellorin
