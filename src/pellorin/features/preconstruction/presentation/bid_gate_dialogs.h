#pragma once

#include "core/session/access_records.h"
#include "features/preconstruction/domain/bid_decision_pack.h"
#include "features/preconstruction/domain/bid_gate.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace pellorin {
class TextField;
} // namespace pellorin

namespace pellorin::preconstruction {

// The company template bar of the response checklist, made by another feature: given the apply
// action it answers the bar, and it takes the sheet's questions again as they change. Left empty,
// no bar is shown.
struct BidChecklistTemplates {
    std::function<QWidget *(QString workspaceId, std::function<QCoro::Task<>(QList<QJsonObject>)> apply)> create;
    std::function<void(QWidget *bar, QList<QJsonObject> entries)> setEntries;
};

// "Director bid / no-bid response": the tender, the stored pack's summary when there is a readable
// one, the company's checklist (questions held by text, so rows of one text tick together) and the
// response notes. Support needs enough ticks; the objection closes whatever was ticked. It writes
// nothing itself.
class BidGateDialog : public DialogFrame {
    Q_OBJECT

public:
    BidGateDialog(QWidget *parent, const TenderRecord &tender, const QDateTime &now, BidChecklistTemplates templates);

    // The answer once it closed with support or the objection.
    std::optional<BidGateResponse> response() const { return m_response; }

    QStringList questions() const { return m_questions; }
    QSet<QString> ticked() const { return m_ticked; }
    QList<QCheckBox *> questionBoxes() const { return m_boxes; }
    QWidget *packSummary() const { return m_summary; }     // none without a readable pack
    QWidget *templateBar() const { return m_templateBar; } // none without a workspace
    TextField *notesField() const { return m_notes; }
    PellorinButton *addQuestionButton() const { return m_add; }
    PellorinButton *objectionButton() const { return m_objection; }
    PellorinButton *supportButton() const { return m_support; }

    // Adds a question, or edits or removes `question`, through the question editor.
    QCoro::Task<> editQuestion(std::optional<QString> question);
    // A company template's entries in place of the questions, every tick cleared.
    QCoro::Task<> applyTemplate(QList<QJsonObject> entries);

private:
    void rebuildQuestions();
    void showSupport();
    void close(BidGateDecision decision);

    QStringList m_questions;
    QSet<QString> m_ticked;
    QList<QCheckBox *> m_boxes;
    BidChecklistTemplates m_templates;
    std::optional<BidGateResponse> m_response;
    QWidget *m_summary = nullptr;
    QWidget *m_templateBar = nullptr;
    QVBoxLayout *m_questionList;
    TextField *m_notes;
    PellorinButton *m_add;
    PellorinButton *m_objection;
    PellorinButton *m_support;
};

QCoro::Task<std::optional<BidGateResponse>> showBidGateDialog(QWidget *parent, TenderRecord tender,
                                                              BidChecklistTemplates templates);

// "Add company question" / "Edit company question": its text, at most 500 characters. Answers the
// trimmed text, an empty text for "Remove" (offered only when editing), or none when cancelled; a
// blank save keeps it open.
class BidQuestionDialog : public DialogFrame {
    Q_OBJECT

public:
    BidQuestionDialog(QWidget *parent, const std::optional<QString> &question);
    std::optional<QString> result() const { return m_result; }
    TextField *textField() const { return m_text; }
    PellorinButton *removeButton() const { return m_remove; } // none when adding
    PellorinButton *saveButton() const { return m_save; }

private:
    std::optional<QString> m_result;
    TextField *m_text;
    PellorinButton *m_remove = nullptr;
    PellorinButton *m_save;
};

// "Issue for project approval": the tender's facts, the approver and the copies, the recommendation,
// the nine sections (pre-filled from the tender) and the preparer's three declarations. "Issue formal
// decision pack" closes only once every section is filled in and every declaration ticked.
class BidDecisionPackDialog : public DialogFrame {
    Q_OBJECT

public:
    // The section fields, in the form's order.
    enum Field {
        preparedBy,
        executiveSummary,
        scopeAndProcurement,
        strategicFit,
        commercialPosition,
        tenderingCapacity,
        deliveryCapacity,
        keyRisks,
        winStrategy,
        assumptions,
    };

    BidDecisionPackDialog(QWidget *parent, const TenderRecord &tender, QList<WorkspaceMember> members,
                          const QDateTime &now);

    std::optional<BidDecisionPack> pack() const { return m_pack; }
    // Checks every section and declaration; closes with the pack once all are done.
    void issue();

    QComboBox *approverChoice() const { return m_approver; }
    // The copy chips shown, by user id (the approver's is hidden).
    QAbstractButton *copyChip(const QString &userId) const { return m_chips.value(userId); }
    QList<QAbstractButton *> recommendationButtons() const { return m_recommendations; }
    TextField *field(Field which) const { return m_fields.at(which); }
    // The field's message under it ("" while it passes).
    QString fieldProblem(Field which) const;
    QList<QCheckBox *> declarations() const { return m_declarations; }
    QLabel *declarationWarning() const { return m_declarationWarning; }
    PellorinButton *issueButton() const { return m_issue; }

private:
    void chooseApprover(int index);
    void showDeclarations();
    // The first field, declaration or choice the last issue found wanting, in the form's order.
    QWidget *firstFault() const;

    TenderRecord m_tender;
    QList<WorkspaceMember> m_members;
    QDateTime m_now;
    std::optional<BidDecisionPack> m_pack;
    QSet<QString> m_copies;
    BidPackRecommendation m_recommendation = BidPackRecommendation::conditionalBid;
    QComboBox *m_approver;
    QMap<QString, QAbstractButton *> m_chips;
    QList<QAbstractButton *> m_recommendations;
    QList<TextField *> m_fields;
    QList<QLabel *> m_problems;
    QList<QCheckBox *> m_declarations;
    QLabel *m_declarationWarning;
    PellorinButton *m_issue;
};

QCoro::Task<std::optional<BidDecisionPack>> showBidDecisionPackDialog(QWidget *parent, TenderRecord tender,
                                                                      QList<WorkspaceMember> members);

} // namespace pellorin::preconstruction
