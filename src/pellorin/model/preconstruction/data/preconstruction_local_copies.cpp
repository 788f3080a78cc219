/*
 * Turns the lead journal and the lead owner map into text and back, each under its own settings
 * key. A missing setting becomes an empty string before it is parsed, and the journal parser also
 * receives the current UTC time.
 */
#include "model/preconstruction/data/preconstruction_local_copies.h"

#include "core/platform/app_settings.h"

namespace pellorin {

QCoro::Task<> persistLeadActionJournal(LeadJournalMap journal) {
    co_await writeAppSetting(QString::fromLatin1(leadJournalSettingKey), leadJournalText(journal));
}

QCoro::Task<> persistLeadOwnerAssignments(LeadOwnerMap owners) {
    co_await writeAppSetting(QString::fromLatin1(leadOwnersSettingKey), leadOwnersText(owners));
}

LeadJournalMap loadLocalLeadActionJournal() {
    return leadJournalFromText(readAppSetting(QString::fromLatin1(leadJournalSettingKey)).value_or(QString()),
                               QDateTime::currentDateTimeUtc());
}

LeadOwnerMap loadLeadOwnerAssignments() {
    return leadOwnersFromText(readAppSetting(QString::fromLatin1(leadOwnersSettingKey)).value_or(QString()));
}

} // namespace pellorin
