/*
 * Builds the two dialogs of the bid gate, the director's response and the decision pack issued for
 * approval, with a small editor for single questions. The response dialog keeps its questions as
 * texts and its ticks as a set of those texts, and redraws every row whenever the list changes.
 * The pack dialog keeps its text fields and their problem labels in two parallel lists that an
 * enum indexes, so the order in which they are built matters. Each show function is a coroutine
 * that opens its dialog, waits for it to finish and copies the answer out before releasing it.
 * Both give none on cancel or when the dialog is gone.
 */
#include "features/preconstruction/presentation/bid_gate_dialogs.h"

#include "async/detach.h"
#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/domain/pipeline_money.h"
#include "features/preconstruction/presentation/pipeline_dialog_support.h"
#include "shared/kit/field_reveal.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::preconstruction {

namespace bid_gate_dialogs {
namespace {

// The objection's close code beside Accepted (support) and Rejected.
constexpr int objectionCode = 2;
// Counted as QString counts, in UTF-16 units; applied while typing and again on saving.
constexpr int questionLimit = 500;
// Width of the caption column in a review line, and of a whole fact box in the pack's header.
constexpr int reviewLabelWidth = 150;

// The returned widget has no parent yet; the layout it is added to gives it one. The styled
// background attribute asks Qt to draw the style sheet's background on a plain widget.
QWidget *noticeBox(const QString &text) {
    auto *frame = new QWidget;
    frame->setProperty("surface", QStringLiteral("infoNotice"));
    frame->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(space::items, space::items, space::items, space::items);
    layout->addWidget(wrappedLabel(text));
    return frame;
}

// A caption in a fixed column with its value beside it, or "Not recorded".
QWidget *reviewLine(const QString &label, const QString &value) {
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("bidPackLine:") + label);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(insets::flush);
    auto *caption = roleLabel(label, QStringLiteral("caption"));
    caption->setFixedWidth(reviewLabelWidth);
    // Only the emptiness test is trimmed; a value that has text is shown as it was given.
    auto *shown = wrappedLabel(value.trimmed().isEmpty() ? QStringLiteral("Not recorded") : value);
    shown->setObjectName(QStringLiteral("bidPackValue"));
    row->addWidget(caption, 0, Qt::AlignTop);
    row->addWidget(shown, 1);
    return line;
}

// Key and title both carry the question's text, since a question has no other identity here.
// applyTemplate reads back the title alone.
QList<QJsonObject> questionEntries(const QStringList &questions) {
    QList<QJsonObject> entries;
    for (const QString &question : questions)
        entries << QJsonObject{{"key", question}, {"title", question}};
    return entries;
}

// A section of the pack: its two-digit number, its title in capitals, then a rule.
QWidget *sectionTitle(const QString &number, const QString &title) {
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(insets::flush);
    row->addWidget(roleLabel(number, QStringLiteral("section"), false));
    row->addWidget(roleLabel(title.toUpper(), QStringLiteral("caption"), false));
    auto *rule = new QWidget;
    rule->setProperty("surface", QStringLiteral("divider"));
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setFixedHeight(1);
    row->addWidget(rule, 1, Qt::AlignVCenter);
    return line;
}

// Unlike reviewLine it has no fallback for an empty value, so the caller supplies one, as the lead
// estimator's "Not allocated" does.
QWidget *fact(const QString &label, const QString &value) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("bidPackFact:") + label);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->addWidget(roleLabel(label.toUpper(), QStringLiteral("caption"), false));
    auto *shown = wrappedLabel(value);
    shown->setObjectName(QStringLiteral("bidPackFactValue"));
    column->addWidget(shown);
    box->setFixedWidth(reviewLabelWidth);
    return box;
}

// A job title that is missing or blank leaves the name alone, without a dangling separator.
QString memberItemText(const WorkspaceMember &member) {
    const QString title = member.jobTitle.value_or(QString()).trimmed();
    return title.isEmpty() ? member.displayName() : member.displayName() + QStringLiteral(" · ") + title;
}

// The template bar's apply action: a plain coroutine, so that nothing it needs lives in a lambda.
QCoro::Task<> applyToBidGate(QPointer<BidGateDialog> dialog, QList<QJsonObject> entries) {
    // The dialog can be closed and deleted while the template bar still holds this action; the
    // applied entries are then dropped.
    if (dialog)
        co_await dialog->applyTemplate(std::move(entries));
}

} // namespace
} // namespace bid_gate_dialogs

using namespace bid_gate_dialogs;

// --- Director bid / no-bid response ---

BidGateDialog::BidGateDialog(QWidget *parent, const TenderRecord &tender, const QDateTime &now,
                             BidChecklistTemplates templates)
    : DialogFrame(parent, QStringLiteral("Director bid / no-bid response"), 620),
      m_questions(defaultBidGateQuestions()), m_templates(std::move(templates)) {
    lightDialog(this, QStringLiteral("bidGateDialog"));
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    form->addWidget(headingLabel(tender.name));
    // The return is turned into local time before its date is taken, as the day can differ: 23:30
    // UTC on 30 June is already 1 July in British summer time.
    form->addWidget(roleLabel(tender.client + QStringLiteral(" · ") + pipelineMoney(tender.tenderValue) +
                                  QStringLiteral(" · Return ") +
                                  formatDateTimePattern(tender.returnDate.toLocalTime(), u"d MMM yyyy"),
                              QStringLiteral("muted")));
    form->addWidget(noticeBox(QStringLiteral(
        "PELLORIN VIEW · BID, subject to revalidation if the received tender changes the value, programme, scope or "
        "contract risk. This response records director knowledge or objection but does not rely on silence to "
        "authorise progress.")));
    // A tender from which no pack can be read simply shows no summary, and the response can still
    // be given.
    if (const std::optional<BidDecisionPack> pack = BidDecisionPack::fromTender(tender, now)) {
        m_summary = new QWidget;
        m_summary->setObjectName(QStringLiteral("bidPackSummary"));
        auto *lines = new QVBoxLayout(m_summary);
        lines->setContentsMargins(insets::flush);
        lines->addWidget(roleLabel(QStringLiteral("DECISION PACK SUMMARY"), QStringLiteral("caption")));
        lines->addWidget(
            reviewLine(QStringLiteral("Recommendation"), bidPackRecommendationLabel(pack->recommendation)));
        lines->addWidget(reviewLine(QStringLiteral("Executive summary"), pack->executiveSummary));
        lines->addWidget(reviewLine(QStringLiteral("Commercial position"), pack->commercialPosition));
        lines->addWidget(reviewLine(QStringLiteral("Tendering capacity"), pack->tenderingCapacity));
        lines->addWidget(reviewLine(QStringLiteral("Delivery capacity"), pack->deliveryCapacity));
        lines->addWidget(reviewLine(QStringLiteral("Key risks & controls"), pack->keyRisks));
        form->addWidget(m_summary);
    }
    // The template bar needs both a workspace and a factory; without either one the questions are
    // edited by hand only.
    const QString workspaceId = tender.workspaceId.value_or(QString());
    if (!workspaceId.isEmpty() && m_templates.create) {
        QPointer<BidGateDialog> self(this);
        // The lambda is not itself a coroutine. It hands its captured pointer to applyToBidGate as
        // an argument, which the coroutine frame copies and keeps across suspension.
        m_templateBar = m_templates.create(
            workspaceId, [self](QList<QJsonObject> entries) { return applyToBidGate(self, std::move(entries)); });
        // The factory may return nothing, so rebuildQuestions tests the bar as well.
        if (m_templateBar)
            form->addWidget(m_templateBar);
    }
    m_add =
        new PellorinButton(PellorinButton::Kind::text, QStringLiteral("Add company question"), QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("addBidQuestion"));
    // editQuestion waits for the editor to close, so it is started detached and the click returns
    // at once.
    connect(m_add, &QPushButton::clicked, this,
            [this] { async::detach(editQuestion(std::nullopt), this, lcPreconstruction); });
    form->addWidget(m_add, 0, Qt::AlignLeft);
    auto *list = new QWidget;
    m_questionList = new QVBoxLayout(list);
    m_questionList->setContentsMargins(insets::flush);
    form->addWidget(list);
    m_notes = new TextField(QStringLiteral("Record assumptions, exclusions or approval conditions"), 2, 3);
    m_notes->setObjectName(QStringLiteral("bidResponseNotes"));
    form->addWidget(labelled(QStringLiteral("Response notes / objection conditions"), m_notes));

    addRejectButton(QStringLiteral("Cancel"));
    m_objection =
        addButton(PellorinButton::Kind::outlined, QStringLiteral("Raise No-bid objection"), QStringLiteral("close"));
    m_objection->setObjectName(QStringLiteral("raiseNoBid"));
    connect(m_objection, &QPushButton::clicked, this, [this] { close(BidGateDecision::noBid); });
    // Created without a text: showSupport writes the label from the tick counts.
    m_support = addButton(PellorinButton::Kind::primary, QString(), QStringLiteral("gavel"));
    m_support->setObjectName(QStringLiteral("supportBid"));
    connect(m_support, &QPushButton::clicked, this, [this] {
        // Asks the same rule that enables the button, so a bid cannot be recorded from a click
        // while the rule is unmet.
        if (bidSupportEnabled(m_ticked.size(), m_questions.size()))
            close(BidGateDecision::bid);
    });
    // Has to come last, because it uses the question list, the template bar and the support button
    // made above.
    rebuildQuestions();
}

// Records the answer before ending the dialog, since showBidGateDialog reads the response as soon
// as the wait is over. Cancel does not come through here, which leaves the response unset, and
// that is how a cancel is told from an answer.
void BidGateDialog::close(BidGateDecision decision) {
    m_response = BidGateResponse{decision, bidResponseNotes(m_notes->text(), m_questions, m_ticked)};
    // An objection ends with its own code, so it is neither an acceptance nor a cancel.
    done(decision == BidGateDecision::bid ? QDialog::Accepted : objectionCode);
}

// Throws away all rows and builds them again from m_questions, taking ticks from m_ticked. To be
// called after every change to the question list; until then the rows show the old texts.
void BidGateDialog::rebuildQuestions() {
    // takeAt hands over the layout item but not its widget, so both are freed. The widget goes
    // through deleteLater, which waits for the event loop in case one of its signals is still
    // being handled.
    while (QLayoutItem *item = m_questionList->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The old boxes are about to be deleted, so their pointers must not stay in the list.
    m_boxes.clear();
    for (const QString &question : m_questions) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(insets::flush);
        auto *box = new QCheckBox(literalText(question));
        box->setObjectName(QStringLiteral("bidQuestion"));
        // Set before the signal is connected, so that restoring a tick does not run the handler
        // below.
        box->setChecked(m_ticked.contains(question));
        // The handler keeps its own copy of the text, which identifies the row even if positions
        // in the list change.
        connect(box, &QCheckBox::toggled, this, [this, question](bool checked) {
            if (checked)
                m_ticked.insert(question);
            else
                m_ticked.remove(question);
            // Rows of one text tick together.
            for (int i = 0; i < m_boxes.size() && i < m_questions.size(); ++i) {
                // setChecked fires this handler again for the other row. The comparison ends the
                // recursion: with two equal rows, ticking the first ticks the second, whose own
                // run finds both alike and changes nothing more.
                if (m_questions.at(i) == question && m_boxes.at(i)->isChecked() != checked)
                    m_boxes.at(i)->setChecked(checked);
            }
            showSupport();
        });
        QToolButton *edit = symbolButton(QStringLiteral("edit"), QStringLiteral("Edit question"));
        edit->setObjectName(QStringLiteral("editBidQuestion"));
        connect(edit, &QToolButton::clicked, this,
                [this, question] { async::detach(editQuestion(question), this, lcPreconstruction); });
        line->addWidget(box, 1);
        line->addWidget(edit);
        m_questionList->addWidget(row);
        // Appended once per question in the same order, so that an index means the same row in
        // m_boxes and m_questions.
        m_boxes << box;
    }
    // Hands the bar the current questions after each rebuild, including one that the bar's own
    // template caused.
    if (m_templateBar && m_templates.setEntries)
        m_templates.setEntries(m_templateBar, questionEntries(m_questions));
    showSupport();
}

// Label and enabled state come from the same two counts, so it runs after every tick and every
// rebuild.
void BidGateDialog::showSupport() {
    m_support->setText(bidSupportText(m_ticked.size(), m_questions.size()));
    m_support->setEnabled(bidSupportEnabled(m_ticked.size(), m_questions.size()));
}

// Without a question it adds one, otherwise it edits or removes the one given. The question is
// identified by its text and not by its row, because the list can change while the editor is open.
QCoro::Task<> BidGateDialog::editQuestion(std::optional<QString> question) {
    QPointer<BidGateDialog> self(this);
    QPointer<BidQuestionDialog> editor = new BidQuestionDialog(this, question);
    DialogResult finished(editor);
    editor->open();
    co_await finished;
    // Either dialog can be destroyed during the wait. Until this test has passed, no member may be
    // touched.
    if (!self || !editor)
        co_return;
    // Three outcomes: none for a cancel, an empty text for Remove, any other text for Save.
    const std::optional<QString> result = editor->result();
    editor->deleteLater();
    // The response dialog may also have been closed but not yet deleted, and then the edit is
    // dropped.
    if (!result || !isVisible())
        co_return;
    if (!question) {
        // Adding a text that is already listed leaves the list as it is.
        if (!m_questions.contains(*result))
            m_questions << *result;
    } else {
        const qsizetype at = m_questions.indexOf(*question);
        // The question is no longer in the list, for instance because a template replaced it
        // meanwhile, so there is nothing to edit.
        if (at < 0)
            co_return;
        // A tick confirms the old wording, so it is dropped even when the text is saved unchanged.
        m_ticked.remove(*question);
        if (result->isEmpty())
            m_questions.removeAt(at);
        else
            m_questions[at] = *result;
    }
    rebuildQuestions();
}

// Replaces the whole list and clears every tick, including those of questions that the template
// repeats. It waits for nothing and is a coroutine only to suit the bar's action.
QCoro::Task<> BidGateDialog::applyTemplate(QList<QJsonObject> entries) {
    QStringList titles;
    for (const QJsonObject &entry : entries)
        titles << entry.value(QLatin1String("title")).toString();
    m_questions = questionsFromTemplate(titles);
    m_ticked.clear();
    rebuildQuestions();
    co_return;
}

// The tender and the templates are taken by value, so the coroutine owns them however long the
// dialog stays open.
QCoro::Task<std::optional<BidGateResponse>> showBidGateDialog(QWidget *parent, TenderRecord tender,
                                                              BidChecklistTemplates templates) {
    QPointer<BidGateDialog> dialog =
        new BidGateDialog(parent, tender, QDateTime::currentDateTime(), std::move(templates));
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    // The dialog can disappear with its parent during the wait; this counts as no response.
    if (gone())
        co_return std::nullopt;
    // Copied out before the dialog is released. The finish code needs no test, because a cancelled
    // dialog holds no response.
    const std::optional<BidGateResponse> response = dialog->response();
    releaseLater(dialog);
    co_return response;
}

// --- The question editor ---

BidQuestionDialog::BidQuestionDialog(QWidget *parent, const std::optional<QString> &question)
    : DialogFrame(parent, question ? QStringLiteral("Edit company question") : QStringLiteral("Add company question"),
                  460) {
    lightDialog(this, QStringLiteral("bidQuestionDialog"));
    m_text = new TextField(QString(), 1, 3);
    m_text->setObjectName(QStringLiteral("bidQuestionText"));
    // Filled before the length check is connected, so a longer existing question opens uncut and
    // is shortened at the first change or on saving.
    m_text->setText(question.value_or(QString()));
    if (auto *editor = qobject_cast<QPlainTextEdit *>(m_text->editor())) {
        // setPlainText emits textChanged again, but the text then has exactly the limit's length,
        // so the second run does nothing.
        connect(editor, &QPlainTextEdit::textChanged, editor, [editor] {
            if (editor->toPlainText().size() > questionLimit)
                editor->setPlainText(editor->toPlainText().left(questionLimit));
        });
    }
    content()->addWidget(labelled(QStringLiteral("Question / check"), m_text));
    addRejectButton(QStringLiteral("Cancel"));
    if (question) {
        m_remove = addButton(PellorinButton::Kind::outlined, QStringLiteral("Remove"));
        m_remove->setObjectName(QStringLiteral("removeBidQuestion"));
        connect(m_remove, &QPushButton::clicked, this, [this] {
            // An empty text, not none: editQuestion takes it as the order to remove the question.
            m_result = QString();
            accept();
        });
    }
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("saveBidQuestion"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString text = m_text->text().trimmed();
        // Blank text keeps the editor open, so that Save cannot yield the empty text that means
        // removal.
        if (text.isEmpty())
            return;
        // This second cut covers a question that was opened but not changed, and a field whose
        // editor is not a QPlainTextEdit.
        m_result = text.left(questionLimit);
        accept();
    });
}

// --- Issue for project approval ---

BidDecisionPackDialog::BidDecisionPackDialog(QWidget *parent, const TenderRecord &tender,
                                             QList<WorkspaceMember> members, const QDateTime &now)
    : DialogFrame(parent, QStringLiteral("Issue for project approval"), 760), m_tender(tender),
      m_members(std::move(members)), m_now(now) {
    lightDialog(this, QStringLiteral("bidDecisionPackDialog"));
    setWindowHeightShare(0.9, 0.6, 0.95);
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    form->addWidget(roleLabel(QStringLiteral("BID / NO-BID DECISION PACK"), QStringLiteral("section")));

    auto *header = new QWidget;
    header->setProperty("surface", QStringLiteral("procurementHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->addWidget(headingLabel(tender.name));
    auto *facts = new FlowLayout;
    facts->addWidget(fact(QStringLiteral("Client"), tender.client));
    facts->addWidget(fact(QStringLiteral("Tender value"), pipelineMoney(tender.tenderValue)));
    facts->addWidget(
        fact(QStringLiteral("Return"), formatDateTimePattern(tender.returnDate.toLocalTime(), u"d MMM yyyy · HH:mm")));
    facts->addWidget(fact(QStringLiteral("Proposed margin"), proposedMarginText(tender.tenderMargin)));
    facts->addWidget(
        fact(QStringLiteral("Lead estimator"), tender.estimator.value_or(QStringLiteral("Not allocated"))));
    headerColumn->addLayout(facts);
    form->addWidget(header);

    const BidPackDraft draft = bidPackDraft(tender, now);
    // Adds a field and its hidden problem label at the same position of two lists. Field values
    // index both lists, so the calls must follow the enum's order: prepared by is 0, the executive
    // summary 1, the scope 2. The caller places the label itself, through m_problems.last(),
    // before it adds another field.
    const auto addField = [this](const QString &name, const QString &text, const QString &hint) {
        auto *field = new TextField(hint, 2, 4);
        field->setObjectName(name);
        field->setText(text);
        auto *problem = roleLabel(QString(), QStringLiteral("error"));
        problem->setVisible(false);
        m_fields << field;
        m_problems << problem;
        return field;
    };

    form->addWidget(sectionTitle(QStringLiteral("01"), QStringLiteral("Authority and distribution")));
    m_approver = new QComboBox;
    m_approver->setObjectName(QStringLiteral("bidPackApprover"));
    // Items follow m_members one for one, which lets the combo box's index serve as the member's
    // index. The tooltip adds the job title that the item leaves out.
    for (const WorkspaceMember &member : m_members) {
        m_approver->addItem(member.displayName());
        m_approver->setItemData(m_approver->count() - 1, memberItemText(member), Qt::ToolTipRole);
    }
    TextField *prepared =
        addField(QStringLiteral("bidPackPreparedBy"), draft.preparedBy, QStringLiteral("Name and role"));
    auto *preparedBox = new QWidget;
    auto *preparedColumn = new QVBoxLayout(preparedBox);
    preparedColumn->setContentsMargins(insets::flush);
    preparedColumn->addWidget(labelled(QStringLiteral("Prepared by"), prepared));
    preparedColumn->addWidget(m_problems.last());
    form->addWidget(sideBySide(labelled(QStringLiteral("Required approver"), m_approver), preparedBox));
    auto *copies = new QWidget;
    copies->setProperty("surface", QStringLiteral("procurementHeader"));
    copies->setAttribute(Qt::WA_StyledBackground);
    auto *copiesColumn = new QVBoxLayout(copies);
    copiesColumn->addWidget(roleLabel(QStringLiteral("COPY FOR INFORMATION"), QStringLiteral("caption")));
    copiesColumn->addWidget(
        roleLabel(QStringLiteral("CC recipients are notified when the pack is issued and again when "
                                 "the decision is recorded. They cannot approve it."),
                  QStringLiteral("muted")));
    auto *chips = new FlowLayout;
    for (const WorkspaceMember &member : m_members) {
        auto *chip = new PellorinButton(PellorinButton::Kind::outlined, member.displayName());
        chip->setObjectName(QStringLiteral("bidPackCopy"));
        chip->setCheckable(true);
        // Copies are tracked by user id, so members with the same name stay apart.
        const QString userId = member.userId;
        connect(chip, &QPushButton::toggled, this, [this, userId](bool on) {
            if (on)
                m_copies.insert(userId);
            else
                m_copies.remove(userId);
        });
        chips->addWidget(chip);
        m_chips.insert(userId, chip);
    }
    copiesColumn->addLayout(chips);
    form->addWidget(copies);
    // Connected after the combo box is filled and the chips exist. The first member was selected
    // while filling, so the constructor calls chooseApprover itself at the end.
    connect(m_approver, &QComboBox::currentIndexChanged, this, &BidDecisionPackDialog::chooseApprover);

    form->addWidget(sectionTitle(QStringLiteral("02"), QStringLiteral("Recommendation and executive summary")));
    auto *segments = new QWidget;
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(insets::flush);
    segmentRow->setSpacing(space::none);
    auto *group = new QButtonGroup(segments);
    group->setExclusive(true);
    for (BidPackRecommendation choice :
         {BidPackRecommendation::bid, BidPackRecommendation::conditionalBid, BidPackRecommendation::noBid}) {
        auto *segment = new PellorinButton(PellorinButton::Kind::outlined, bidPackRecommendationLabel(choice));
        segment->setObjectName(QStringLiteral("bidPackRecommendation"));
        segment->setCheckable(true);
        // The preset choice is marked before the signal is connected, so it does not write
        // m_recommendation back.
        segment->setChecked(choice == m_recommendation);
        group->addButton(segment);
        connect(segment, &QPushButton::toggled, this, [this, choice](bool on) {
            // The exclusive group also unticks the former segment, and that signal must not change
            // the choice.
            if (on)
                m_recommendation = choice;
        });
        segmentRow->addWidget(segment);
        m_recommendations << segment;
    }
    segmentRow->addStretch(1);
    form->addWidget(segments);

    // Uses addField and places the label right under the field. The calls below therefore fix the
    // positions that issue() reads by name; a new section needs its enum value at the same place.
    const auto section = [&](const QString &name, const QString &text, const QString &label, const QString &hint) {
        TextField *field = addField(name, text, hint);
        form->addWidget(labelled(label, field));
        form->addWidget(m_problems.last());
    };
    section(QStringLiteral("bidPackExecutiveSummary"), draft.executiveSummary,
            QStringLiteral("Executive opportunity summary"),
            QStringLiteral("Why the opportunity exists, what is being requested and the proposed pursuit position"));
    form->addWidget(sectionTitle(QStringLiteral("03"), QStringLiteral("Bid assessment")));
    section(QStringLiteral("bidPackScope"), draft.scopeAndProcurement,
            QStringLiteral("Scope, procurement route and key dates"), QString());
    section(QStringLiteral("bidPackStrategicFit"), draft.strategicFit,
            QStringLiteral("Strategic fit and client relationship"),
            QStringLiteral("Sector fit, repeat-client value, relationship strength and reasons to pursue"));
    section(QStringLiteral("bidPackCommercial"), draft.commercialPosition, QStringLiteral("Commercial position"),
            QStringLiteral("Value, target margin, pricing confidence, contract/payment concerns and exposure"));
    section(QStringLiteral("bidPackTendering"), draft.tenderingCapacity,
            QStringLiteral("Tendering capacity and return-date confidence"),
            QStringLiteral("Estimator workload, support required, internal review time and ability to submit by the "
                           "deadline"));
    section(QStringLiteral("bidPackDelivery"), draft.deliveryCapacity,
            QStringLiteral("Delivery capacity and Master Programme impact"), QString());
    section(QStringLiteral("bidPackRisks"), draft.keyRisks, QStringLiteral("Principal risks and proposed controls"),
            QStringLiteral("Commercial, contractual, programme, design, procurement, client and delivery risks"));
    section(QStringLiteral("bidPackWinStrategy"), draft.winStrategy,
            QStringLiteral("Win strategy and competitive position"),
            QStringLiteral("Why the client should select us, known competition and actions required to improve "
                           "probability"));
    section(QStringLiteral("bidPackAssumptions"), draft.assumptions,
            QStringLiteral("Conditions, assumptions and revalidation triggers"), QString());

    form->addWidget(sectionTitle(QStringLiteral("04"), QStringLiteral("Preparer declaration")));
    for (const QString &text :
         {QStringLiteral("The project facts, value, return date and named recipients are correct."),
          QStringLiteral("Known commercial, contractual and delivery risks have been declared."),
          QStringLiteral("Programme and resource capacity have been reviewed at the level currently possible.")}) {
        auto *box = new QCheckBox(literalText(text));
        box->setObjectName(QStringLiteral("bidPackDeclaration"));
        connect(box, &QCheckBox::toggled, this, &BidDecisionPackDialog::showDeclarations);
        form->addWidget(box);
        m_declarations << box;
    }
    m_declarationWarning =
        roleLabel(QStringLiteral("Complete all three declarations before issuing the pack."), QStringLiteral("error"));
    form->addWidget(m_declarationWarning);

    addRejectButton(QStringLiteral("Cancel"));
    m_issue =
        addButton(PellorinButton::Kind::primary, QStringLiteral("Issue formal decision pack"), QStringLiteral("send"));
    m_issue->setObjectName(QStringLiteral("issueBidPack"));
    connect(m_issue, &QPushButton::clicked, this, &BidDecisionPackDialog::issue);
    // Brings the chips and the warning into line with the starting state: the first approver's
    // chip is hidden and the warning shows, as no declaration is ticked yet.
    chooseApprover(m_approver->currentIndex());
    showDeclarations();
}

// Keeps the approver out of the copy list. The chosen member's copy is removed and the chip
// hidden; when another approver is chosen later, the chip returns unticked.
void BidDecisionPackDialog::chooseApprover(int index) {
    // Without members the combo box's index is -1, and nothing is to be done.
    if (index < 0 || index >= m_members.size())
        return;
    const QString approver = m_members.at(index).userId;
    m_approver->setToolTip(memberItemText(m_members.at(index)));
    m_copies.remove(approver);
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it) {
        // m_copies has been corrected above, so unticking the chip need not report back.
        const QSignalBlocker quiet(it.value());
        if (it.key() == approver)
            it.value()->setChecked(false);
        it.value()->setVisible(it.key() != approver);
    }
}

void BidDecisionPackDialog::showDeclarations() {
    bool all = true;
    for (QCheckBox *box : m_declarations)
        all = all && box->isChecked();
    m_declarationWarning->setVisible(!all);
}

// Gives the message only while the label is really on screen, so it is empty as long as the dialog
// is not shown.
QString BidDecisionPackDialog::fieldProblem(Field which) const {
    return m_problems.at(which)->isVisible() ? m_problems.at(which)->text() : QString();
}

// Searches in the order approver, text fields, declarations, and gives null when all are in order.
// It relies on the problem labels, so issue() must have refreshed them first.
QWidget *BidDecisionPackDialog::firstFault() const {
    if (m_approver->currentIndex() < 0 || m_approver->currentIndex() >= m_members.size())
        return m_approver;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        // isVisibleTo asks whether the label would show with the dialog, so the answer does not
        // depend on the dialog being on screen.
        if (m_problems.at(i)->isVisibleTo(this))
            return m_fields.at(i);
    }
    for (QCheckBox *box : m_declarations) {
        if (!box->isChecked())
            return box;
    }
    return nullptr;
}

// Checks everything before it stops, so that all blank fields are marked at once, then either
// leads to the first fault or builds the pack and accepts.
void BidDecisionPackDialog::issue() {
    bool complete = true;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const bool blank = m_fields.at(i)->text().trimmed().isEmpty();
        // Labels of fields completed since the last attempt are cleared here as well.
        m_problems.at(i)->setText(blank ? QStringLiteral("Complete this section before issuing the pack.") : QString());
        m_problems.at(i)->setVisible(blank);
        complete = complete && !blank;
    }
    showDeclarations();
    for (QCheckBox *box : m_declarations)
        complete = complete && box->isChecked();
    const int index = m_approver->currentIndex();
    if (!complete || index < 0 || index >= m_members.size()) {
        // Labels have just appeared or gone, so the dialog is fitted before the faulty field is
        // brought into view.
        fitToContent();
        revealField(firstFault());
        return;
    }
    const WorkspaceMember &approver = m_members.at(index);
    BidDecisionPack pack;
    pack.approver = approver.displayName();
    pack.approverUserId = approver.userId;
    for (const WorkspaceMember &member : m_members) {
        // Walks the members and not the set of copies, which gives the recipients a stable order.
        // The approver is excluded here too, whatever the set holds.
        if (m_copies.contains(member.userId) && member.userId != approver.userId)
            pack.ccRecipients << BidPackRecipient{member.userId, member.displayName()};
    }
    const auto text = [this](Field which) { return m_fields.at(which)->text().trimmed(); };
    pack.preparedBy = text(preparedBy);
    pack.recommendation = m_recommendation;
    pack.executiveSummary = text(executiveSummary);
    pack.scopeAndProcurement = text(scopeAndProcurement);
    pack.strategicFit = text(strategicFit);
    pack.commercialPosition = text(commercialPosition);
    pack.tenderingCapacity = text(tenderingCapacity);
    pack.deliveryCapacity = text(deliveryCapacity);
    pack.keyRisks = text(keyRisks);
    pack.winStrategy = text(winStrategy);
    pack.assumptionsAndConditions = text(assumptions);
    // Taken at the moment of issue, not from m_now, as the form may have been open for a long
    // time.
    pack.issuedAt = QDateTime::currentDateTime();
    // Stored before accept(), which ends the wait in showBidDecisionPackDialog.
    m_pack = pack;
    accept();
}

// Works like showBidGateDialog, with the tender and the members owned by the coroutine.
QCoro::Task<std::optional<BidDecisionPack>> showBidDecisionPackDialog(QWidget *parent, TenderRecord tender,
                                                                      QList<WorkspaceMember> members) {
    QPointer<BidDecisionPackDialog> dialog =
        new BidDecisionPackDialog(parent, tender, std::move(members), QDateTime::currentDateTime());
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (gone())
        co_return std::nullopt;
    const std::optional<BidDecisionPack> pack = dialog->pack();
    releaseLater(dialog);
    // Here the finish code is tested as well, so a pack is handed on only after an accepted issue.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return pack;
}

} // namespace pellorin::preconstruction
