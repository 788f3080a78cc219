#pragma once

#include "model/records/domain/design_record.h"

#include <QList>
#include <QString>

namespace pellorin {

// The 72 starter records a project's register is seeded from (16 team responsibilities, 22
// deliverables, 32 management checks and 2 tender checks), in register order: grouped by stage from
// strategic to use, unstaged records last, each group in the order the families are listed. Ids are
// stable per project, so seeding twice adds nothing.
QList<DesignRecord> designManagementTemplates(const QString &projectId);

// The register's order: stage (unstaged last), then dated before undated and earlier dates first,
// then the templates' suggested sequence (kind and exact title; others after them), then title
// ignoring case, then id. Negative when `a` comes first.
int compareDesignManagementRecords(const DesignRecord &a, const DesignRecord &b);

// The same order as a key worked out once per record, for sorting many records.
struct DesignRegisterOrderKey {
    int stage = 0;
    bool undated = true;
    QDate due;
    int sequence = 0;
    QString lowerTitle;
    QString id;
};
DesignRegisterOrderKey designRegisterOrderKey(const DesignRecord &record);
int compareDesignRegisterOrderKeys(const DesignRegisterOrderKey &a, const DesignRegisterOrderKey &b);

} // namespace pellorin
