#pragma once

#include "model/records/domain/design_record.h"

#include <QStringList>

namespace pellorin {

// The keys of the built-in design deliverables, in register order (options appraisal to
// post-occupancy review).
QStringList deliverableTemplateKeys();

// The built-in deliverable `key` for a project: kind deliverable, open, with its stage and a stable
// name-based id, so that adding it twice never makes two records. Throws std::invalid_argument for a
// key that is not one of deliverableTemplateKeys().
DesignRecord deliverableTemplate(const QString &projectId, const QString &key);

// The stable id of a built-in record: the name-based (version 5, URL namespace) UUID of
// "pellorin:" + project id + ":" + family + ":" + key.
QString designTemplateId(const QString &projectId, const QString &family, const QString &key);

} // namespace pellorin
