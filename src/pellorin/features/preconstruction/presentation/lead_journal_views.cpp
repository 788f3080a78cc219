/*
 * Builds two small widgets wholly in their constructors: a card for one journal entry and a
 * caption-and-value line. The card gives its text labels fixed object names, and lines() later
 * finds them by those names, so the names tie the two together. Neither widget has code to refresh
 * itself, so a changed entry needs a new card.
 */
#include "features/preconstruction/presentation/lead_journal_views.h"

#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pellorin::preconstruction {

LeadJournalEntryCard::LeadJournalEntryCard(const LeadActionJournalEntry &entry, QWidget *parent)
    : QWidget(parent), m_entry(entry) {
    setObjectName(QStringLiteral("leadJournalEntry:") + entry.id);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::card);
    row->setSpacing(space::items);
    row->addWidget(new IconTile(entry.contacted ? QStringLiteral("forum") : QStringLiteral("change_circle"),
                                entry.contacted ? QStringLiteral("success") : QStringLiteral("accent"), 36),
                   0, Qt::AlignTop);
    auto *body = new QVBoxLayout;
    body->setSpacing(space::tight);
    auto *head = new QHBoxLayout;
    auto *kind = roleLabel(entry.contacted ? QStringLiteral("CLIENT CONTACT") : QStringLiteral("STATUS UPDATE"),
                           QStringLiteral("caption"), false);
    kind->setObjectName(QStringLiteral("entryKind"));
    head->addWidget(kind, 1);
    // Converted to local time before formatting: a moment stored as 23:30 UTC reads 00:30 on the
    // next day during British Summer Time.
    auto *when = roleLabel(formatDateTimePattern(entry.recordedAt.toLocalTime(), u"d MMM yyyy · HH:mm"),
                           QStringLiteral("muted"), false);
    when->setObjectName(QStringLiteral("entryTime"));
    head->addWidget(when);
    body->addLayout(head);
    auto *summary = wrappedLabel(entry.summary);
    summary->setObjectName(QStringLiteral("entrySummary"));
    body->addWidget(summary);
    // A missing name and one made only of spaces both end up empty here, and then no contact label
    // is created.
    const QString person = entry.contactName.value_or(QString()).trimmed();
    if (!person.isEmpty()) {
        auto *contact = roleLabel(QStringLiteral("Contact: ") + person, QStringLiteral("muted"));
        contact->setObjectName(QStringLiteral("entryContact"));
        body->addWidget(contact);
    }
    if (entry.nextFollowUpAt) {
        auto *followUp = roleLabel(QStringLiteral("Follow up ") +
                                       formatDateTimePattern(entry.nextFollowUpAt->toLocalTime(), u"d MMM yyyy"),
                                   QStringLiteral("section"), false);
        followUp->setObjectName(QStringLiteral("entryFollowUp"));
        body->addWidget(followUp);
    }
    row->addLayout(body, 1);
}

QStringList LeadJournalEntryCard::lines() const {
    QStringList shown;
    // The order of these names sets the order of the result. Optional labels that were never
    // created are skipped, so an entry without contact or follow-up gives three lines and a full
    // one gives five.
    for (const char *name : {"entryKind", "entryTime", "entrySummary", "entryContact", "entryFollowUp"}) {
        if (const auto *label = findChild<QLabel *>(QLatin1String(name)))
            shown << label->text();
    }
    return shown;
}

// Only the blank test uses the trimmed text; a value with content is kept with its outer spaces.
ManualLeadDetailLine::ManualLeadDetailLine(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent), m_label(label), m_value(value.trimmed().isEmpty() ? QStringLiteral("Not recorded") : value) {
    setObjectName(QStringLiteral("leadDetail:") + label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    auto *caption = roleLabel(label, QStringLiteral("muted"), false);
    // The fixed width makes the values line up when several of these lines are stacked.
    caption->setFixedWidth(labelWidth);
    row->addWidget(caption, 0, Qt::AlignTop);
    auto *shown = wrappedLabel(m_value);
    shown->setObjectName(QStringLiteral("detailValue"));
    row->addWidget(shown, 1);
}

} // namespace pellorin::preconstruction
