#pragma once

#include "model/records/domain/design_record.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace pellorin::design {

// Whether `candidate` is already in the register: a record with its id, or with its kind and title.
// The suggested checklist compares titles ignoring case, the company template exactly.
enum class DesignTitleMatch { ignoringCase, exact };
bool isDesignRecordPresent(const DesignRecord &candidate, const QList<DesignRecord> &registerRecords,
                           DesignTitleMatch match);

// The built-in templates the register does not hold yet, in template order.
QList<DesignRecord> suggestedDesignChecklist(const QString &projectId, const QList<DesignRecord> &registerRecords);

// The register as the company template keeps it: per record its id as `key`, title, kind name,
// package and stage name (or null), in the register's order. People, dates and statuses stay out.
QList<QJsonObject> designCompanyTemplateEntries(const QList<DesignRecord> &registerRecords);

// A new open record of the project from a company template entry, its id name-based on the project
// and the entry's key. Throws AppError when the entry has no title or no known kind.
DesignRecord designRecordFromCompanyEntry(const QString &projectId, const QJsonObject &entry);

// The records the chosen entries add to the register: every entry is built first (one bad entry
// fails them all, before anything is written), then those already present are left out.
QList<DesignRecord> designRecordsFromCompanyEntries(const QString &projectId, const QList<QJsonObject> &entries,
                                                    const QList<DesignRecord> &registerRecords);

} // namespace pellorin::design
