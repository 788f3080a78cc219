#pragma once

#include "model/records/domain/project_action_item.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace pellorin::commercial {

// A client's answer "approved", "agreed", "disputed", "rejected", "needs clarification" or
// "breakdown requested" (whole texts, any case and spacing) in the commercial document's words;
// any other text is "Pending".
QString normaliseCommercialActionStatus(const QString &text);

// What a variation record that a client may already have answered brings to the variation line
// it becomes: the answer, comment, responder, response time, evidence note and client journal.
struct CommercialActionHandover {
    QString lineStatus;         // status
    QString clientStatus;       // client_status
    QString clientComment;      // client_comment
    QString clientResponder;    // client_responder
    QString clientRespondedAt;  // client_responded_at, UTC ISO-8601; empty when none
    QString evidenceNote;       // comments
    QList<QJsonObject> journal; // communication_journal

    static CommercialActionHandover fromAction(const ProjectActionItem &item);
};

} // namespace pellorin::commercial
