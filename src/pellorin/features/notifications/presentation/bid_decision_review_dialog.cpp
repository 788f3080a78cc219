/*
 * Shows a bid approval as a decision pack and, when it still requires a decision, lets the
 * director record one. The constructor builds the page from the notification and its JSON
 * snapshot: heading, facts, the sections that have text, and last the recorded outcome, the input
 * controls or neither. The bid_review functions turn loosely typed JSON values into display text
 * and fall back to one shared placeholder. Recording runs through save(), which checks the input,
 * locks the buttons with setSaving, writes through the provider container and accepts the dialog
 * only after the write succeeded.
 */
#include "features/notifications/presentation/bid_decision_review_dialog.h"
#include "features/notifications/data/notifications_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"
#include "model/preconstruction/data/bid_approval_providers.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::notifications {

namespace {

const QString notRecorded = QStringLiteral("Not recorded");

struct PackSection {
    const char *title;
    const char *key;
};
// The order here is the order on screen. The key selects the text in the snapshot and must match
// it exactly, while the title is only for display: "Key risks & controls" shows what is stored
// under "key_risks".
const PackSection packSections[] = {
    {"Executive summary", "executive_summary"},
    {"Scope, procurement & key dates", "scope_and_procurement"},
    {"Strategic fit & client position", "strategic_fit"},
    {"Commercial position", "commercial_position"},
    {"Tendering capacity", "tendering_capacity"},
    {"Delivery capacity", "delivery_capacity"},
    {"Key risks & controls", "key_risks"},
    {"Win strategy", "win_strategy"},
    {"Assumptions & conditions", "assumptions_and_conditions"},
};

// A small box with its label in capitals above its value.
QWidget *packFact(const QString &label, const QString &value) {
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("bidFact"));
    box->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(insets::row);
    layout->setSpacing(space::tight);
    layout->addWidget(roleLabel(label.toUpper(), QStringLiteral("caption")));
    QLabel *text = roleLabel(value, QStringLiteral("section"));
    text->setObjectName(QStringLiteral("bidFactValue"));
    // All value labels share one object name, so the accessible name is what tells them apart.
    text->setAccessibleName(label);
    layout->addWidget(text);
    return box;
}

// Requires a recorded outcome, which is dereferenced without a test; the constructor calls this
// only after checking for one.
QWidget *outcomePanel(const BidApprovalNotification &notification) {
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("bidOutcomePanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(insets::card);
    QLabel *heading =
        roleLabel(bidapproval::decisionLabel(*notification.decisionOutcome) + QStringLiteral(" DECISION RECORDED"),
                  QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("bidOutcomeHeading"));
    layout->addWidget(heading);
    if (notification.responseNotes && !notification.responseNotes->isEmpty()) {
        QLabel *notes = wrappedLabel(*notification.responseNotes);
        notes->setObjectName(QStringLiteral("bidOutcomeNotes"));
        layout->addWidget(notes);
    }
    return panel;
}

} // namespace

namespace bid_review {

// Whatever Instant::parse rejects comes back as "Not recorded"; a parsed instant is shown in the
// local time zone.
QString dateText(const QJsonValue &value) {
    const std::optional<Instant> at = Instant::parse(jsonScalarText(value).trimmed());
    if (!at) {
        return notRecorded;
    }
    return formatDateTimePattern(at->toUtc().toLocalTime(), u"d MMM yyyy · HH:mm");
}

// Takes a JSON number or a text holding one, so 1250000 and "1250000" give the same amount, while
// a text such as "TBC" gives "Not recorded". The optional keeps a real amount of 0 apart from a
// missing one.
QString moneyText(const QJsonValue &value) {
    std::optional<double> amount;
    if (value.isDouble()) {
        amount = value.toDouble();
    } else {
        bool ok = false;
        const double parsed = jsonScalarText(value).trimmed().toDouble(&ok);
        if (ok) {
            amount = parsed;
        }
    }
    return amount ? formatMoney(*amount, 0, QStringLiteral("GBP ")) : notRecorded;
}

// The value is taken as being in percent already and is not scaled: 7.5 stands for "7.5%", not for
// 750%.
QString marginText(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull()) {
        return notRecorded;
    }
    return jsonScalarText(value).trimmed() + QLatin1Char('%');
}

} // namespace bid_review

// The base class is initialised first and reads the tender name before the notification is moved
// into the member. From then on the parameter is moved-from, so the body uses m_notification only.
BidDecisionReviewDialog::BidDecisionReviewDialog(QWidget *parent, QString workspaceId,
                                                 BidApprovalNotification notification)
    : DialogFrame(parent, notification.tenderName, 760), m_workspaceId(std::move(workspaceId)),
      m_notification(std::move(notification)) {
    setObjectName(QStringLiteral("bidDecisionReviewDialog"));
    // Pins the dialog to the light theme, whichever theme the window around it uses.
    PellorinTheme::applyTo(this, PellorinTheme::light());
    const QJsonObject &pack = m_notification.decisionSnapshot;
    const QJsonValue projectValue = pack.value(QLatin1String("project_snapshot"));
    // If the project part is missing or is not an object, an empty object takes its place; its
    // lookups yield undefined values, and the facts read "Not recorded".
    const QJsonObject project = projectValue.isObject() ? projectValue.toObject() : QJsonObject();
    const auto orNotRecorded = [](const QString &text) { return text.isEmpty() ? notRecorded : text; };

    // Header.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(roleLabel(QStringLiteral("FORMAL BID / NO-BID DECISION PACK"), QStringLiteral("caption")));
    QLabel *title = headingLabel(m_notification.tenderName);
    title->setObjectName(QStringLiteral("bidPackTitle"));
    titles->addWidget(title);
    QLabel *preparedBy =
        roleLabel(m_notification.clientName + QStringLiteral(" · Prepared by ") +
                      orNotRecorded(jsonScalarText(pack.value(QLatin1String("prepared_by"))).trimmed()),
                  QStringLiteral("muted"));
    preparedBy->setObjectName(QStringLiteral("bidPackPreparedBy"));
    titles->addWidget(preparedBy);
    header->addLayout(titles, 1);
    QToolButton *close = symbolButton(QStringLiteral("close"), QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("bidPackClose"));
    connect(close, &QToolButton::clicked, this, &DialogFrame::closeByUser);
    header->addWidget(close, 0, Qt::AlignTop);
    content()->addLayout(header);

    // Facts.
    auto *facts = new QGridLayout;
    const QList<QPair<QString, QString>> factValues{
        {QStringLiteral("Client"), m_notification.clientName},
        {QStringLiteral("Tender value"), bid_review::moneyText(project.value(QLatin1String("tender_value")))},
        {QStringLiteral("Return date"), bid_review::dateText(project.value(QLatin1String("tender_return_at")))},
        {QStringLiteral("Proposed margin"), bid_review::marginText(project.value(QLatin1String("proposed_margin")))},
        {QStringLiteral("Recommendation"), bidapproval::recommendationLabel(m_notification.recommendation)},
        {QStringLiteral("Approver"), orNotRecorded(jsonScalarText(pack.value(QLatin1String("approver"))).trimmed())},
    };
    for (int i = 0; i < factValues.size(); ++i) {
        // Fills the grid row by row in three columns: index 3, the recommendation, lands in row 3
        // / 3 = 1 and column 3 % 3 = 0.
        facts->addWidget(packFact(factValues[i].first, factValues[i].second), i / 3, i % 3);
    }
    content()->addLayout(facts);

    // Sections with text.
    for (const PackSection &section : packSections) {
        const QString text = jsonScalarText(pack.value(QLatin1String(section.key))).trimmed();
        // An empty section is left out altogether, whereas an empty fact above keeps its box with
        // the placeholder.
        if (text.isEmpty()) {
            continue;
        }
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("bidPackSection"));
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(space::none, space::related, space::none, space::none);
        layout->addWidget(roleLabel(QString::fromUtf8(section.title).toUpper(), QStringLiteral("caption")));
        layout->addWidget(wrappedLabel(text));
        content()->addWidget(box);
    }

    // Decision.
    if (m_notification.decisionOutcome) {
        content()->addWidget(outcomePanel(m_notification));
    } else if (m_notification.requiresDecision()) {
        content()->addWidget(decisionControls());
        m_cancel = addRejectButton(QStringLiteral("Cancel"));
        m_record = addButton(PellorinButton::Kind::primary, QStringLiteral("Record director decision"),
                             QStringLiteral("gavel"));
        m_record->setObjectName(QStringLiteral("recordDecision"));
        connect(m_record, &QPushButton::clicked, this, [this] { async::detach(save(), this, lcNotifications); });
    }
}

QWidget *BidDecisionReviewDialog::decisionControls() {
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("bidDecisionArea"));
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(space::none, space::items, space::none, space::none);
    layout->addWidget(roleLabel(QStringLiteral("DIRECTOR DECISION"), QStringLiteral("caption")));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(space::none);
    // The group belongs to `area` and keeps one segment checked at a time; the buttons get their
    // parent from the layout.
    m_choices = new QButtonGroup(area);
    m_choices->setExclusive(true);
    for (const char *decision : bidapproval::decisions) {
        const QString value = QString::fromLatin1(decision);
        auto *segment = new QPushButton(bidapproval::decisionLabel(value));
        segment->setObjectName(QStringLiteral("decision_") + value);
        segment->setCheckable(true);
        // Checked before the signal is connected, so showing the initial choice does not run the
        // handler below.
        segment->setChecked(value == m_decision);
        setStyleRole(segment, "variant", QStringLiteral("segment"));
        // Changing the choice emits toggled twice, once for the segment going off and once for the
        // one going on. Only the latter writes m_decision, so the order of the two signals does
        // not matter.
        connect(segment, &QPushButton::toggled, this, [this, value](bool on) {
            if (on) {
                m_decision = value;
            }
        });
        m_choices->addButton(segment);
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    layout->addLayout(segments);
    m_comments = new QPlainTextEdit;
    m_comments->setObjectName(QStringLiteral("directorComments"));
    m_comments->setPlaceholderText(QStringLiteral("Record the decision rationale, conditions or required controls…"));
    // Keeps the editor between three and six lines high. With a line spacing of 16, a frame width
    // of 1 and a document margin of 4, the extra is 2 + 8 = 10, so the limits are 58 and 106
    // pixels.
    const int line = m_comments->fontMetrics().lineSpacing();
    const int frame = 2 * m_comments->frameWidth() + int(2 * m_comments->document()->documentMargin());
    m_comments->setMinimumHeight(3 * line + frame);
    m_comments->setMaximumHeight(6 * line + frame);
    layout->addWidget(captionedControl(QStringLiteral("Director comments / approval conditions"), m_comments));
    return area;
}

// Besides locking the buttons, the flag makes save() return early, so a decision is not sent twice
// while the first write is pending.
void BidDecisionReviewDialog::setSaving(bool saving) {
    m_saving = saving;
    if (m_record) {
        m_record->setEnabled(!saving);
        m_record->setSymbol(saving ? QStringLiteral("hourglass_empty") : QStringLiteral("gavel"));
    }
    if (m_cancel) {
        m_cancel->setEnabled(!saving);
    }
}

QCoro::Task<> BidDecisionReviewDialog::save() {
    if (m_saving || !m_comments) {
        co_return;
    }
    const QString comments = m_comments->toPlainText().trimmed();
    // Only "bid" may be recorded without comments. The text has been trimmed, so blanks and line
    // breaks alone do not count as a rationale.
    if (m_decision != QLatin1String("bid") && comments.isEmpty()) {
        showTransientMessage(this, QStringLiteral("Add the director rationale or conditions first."));
        co_return;
    }
    // Taken before the first suspension: after the write the dialog may no longer exist, so the
    // code below reaches it only through `self`.
    QPointer<BidDecisionReviewDialog> self(this);
    QPointer<state::ProviderContainer> container(state::providerContainerOf(this));
    setSaving(true);
    try {
        const std::shared_ptr<BidApprovalWrites> writes =
            container ? container->read(bidApprovalWritesProvider) : nullptr;
        if (!writes) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await writes->respond(m_decision, comments, m_notification);
    } catch (...) {
        const QString message = failureMessage(std::current_exception());
        // The dialog stays open with the choice and the comments intact and its buttons enabled
        // again, so the director can retry.
        if (self) {
            self->setSaving(false);
            showTransientMessage(self, QStringLiteral("The director decision could not be recorded. ") + message);
        }
        co_return;
    }
    if (self) {
        // Accepting comes first, so the buttons stay locked until the dialog has closed. Qt defers
        // the deletion under WA_DeleteOnClose to the event loop, which is why `self` can still be
        // used afterwards.
        self->accept();
        self->setSaving(false);
    }
}

// Finishes when the dialog closes, whether or not a decision was recorded; the result is awaited
// but not passed on to the caller.
QCoro::Task<> showBidDecisionReviewDialog(QWidget *parent, QString workspaceId, BidApprovalNotification notification) {
    auto *dialog = new BidDecisionReviewDialog(parent, std::move(workspaceId), std::move(notification));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
}

} // namespace pellorin::notifications
