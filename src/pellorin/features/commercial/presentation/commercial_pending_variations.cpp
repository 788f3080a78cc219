/*
 * Builds a panel that lists pending variation records and hands a record back through a callback
 * when one of its buttons is clicked. The constructor lays out the fixed header and an empty row
 * layout; setRecords then takes the full list each time, updates the count and rebuilds all rows,
 * unless its input equals that of the last call. The panel keeps copies of that input for the
 * comparison and never edits a record itself. The reading methods find rows and labels by the
 * object names setRecords gives them, so a name has to change in both places.
 */
#include "features/commercial/presentation/commercial_pending_variations.h"

#include "core/theme/commercial_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "features/commercial/domain/internal_estimate.h"
#include "features/commercial/domain/pending_variations.h"
#include "features/commercial/presentation/commercial_view_parts.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pellorin::commercial {

namespace pending_variations_panel {
namespace {

// The same for each badge whatever its reference, so the titles of all rows start at the same
// distance from the left.
constexpr int kBadgeWidth = 76;
// What a row keeps for its title and summary before its buttons go under them.
constexpr int kTextRoom = 240;

// Sets plain text explicitly, since a QLabel by default detects rich text and would render markup
// typed into a record. An empty role leaves the label's style alone.
QLabel *text(const QString &text, const QString &role = {}) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

// Joins the parts that exist with " | ". A record with no owner and a cost of zero reads as
// "Raised" and its date alone.
QString summary(const ProjectActionItem &record) {
    QStringList parts{QStringLiteral("Raised ") + record.raisedAt.calendarDate().toString(QStringLiteral("dd/MM/yy"))};
    const QString owner = commercial::actionOwnerLabel(record);
    if (!owner.isEmpty()) {
        parts << QStringLiteral("Requested by ") + owner;
    }
    const double cost = record.costImpact.toDouble();
    // Only zero is left out; a negative cost, a saving, is shown too.
    if (cost != 0) {
        parts << QStringLiteral("Value ") + commercial::moneyText(cost);
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace
} // namespace pending_variations_panel

// The panel has no rows and an empty pill until the first setRecords. Any callback may be empty:
// the click handlers test it before the call.
CommercialPendingVariationsPanel::CommercialPendingVariationsPanel(
    std::function<void(const ProjectActionItem &)> add, std::function<void(const ProjectActionItem &)> notRequired,
    std::function<void(const ProjectActionItem &)> requestBreakdown, QWidget *parent)
    : QWidget(parent), m_add(std::move(add)), m_notRequired(std::move(notRequired)),
      m_requestBreakdown(std::move(requestBreakdown)) {
    setObjectName(QStringLiteral("pendingVariationsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    auto *header = new QHBoxLayout;
    header->setSpacing(space::items);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(u"sync", QColor(commercialpalette::pendingValue), 24));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(
        pending_variations_panel::text(QStringLiteral("Pending variations from Actions"), QStringLiteral("section")));
    QLabel *line = pending_variations_panel::text(
        QStringLiteral("Variation items logged in Actions / RFIs can be added into the commercial "
                       "statement and edited below."),
        QStringLiteral("muted"));
    line->setWordWrap(true);
    titles->addWidget(line);
    header->addLayout(titles, 1);
    auto *pill = new QWidget;
    pill->setAttribute(Qt::WA_StyledBackground);
    // A figure tile on the statement's light panel: the panel's ink reads on its pale face (a dark
    // card there left the panel's dark ink on dark).
    setStyleRole(pill, "surface", QStringLiteral("lightTile"));
    auto *pillColumn = new QVBoxLayout(pill);
    pillColumn->setContentsMargins(insets::chip);
    pillColumn->setSpacing(space::none);
    // Both pill labels last as long as the panel; setRecords changes just their texts.
    m_pillCaption = pending_variations_panel::text(QString(), QStringLiteral("caption"));
    m_pillValue = pending_variations_panel::text(QString(), QStringLiteral("title"));
    pillColumn->addWidget(m_pillCaption);
    pillColumn->addWidget(m_pillValue);
    header->addWidget(pill, 0, Qt::AlignTop);
    column->addLayout(header);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    column->addWidget(divider);
    // Holds nothing but what setRecords adds, so emptying it leaves the header and the divider in
    // place.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(space::items);
    column->addLayout(m_rows);
}

// Takes the whole state, not a change to it: a record missing from the list loses its row, and
// leaving out the estimates clears those shown before.
void CommercialPendingVariationsPanel::setRecords(const QList<ProjectActionItem> &pending, bool loading,
                                                  const QMap<QString, VariationResourceEstimate> &estimates) {
    // m_set is needed for the first call: an empty list, not loading and without estimates equals
    // the members' initial values, and without the flag the pill would stay blank instead of
    // reading "Pending 0". Returning early also keeps the existing buttons, so a refresh with
    // equal data doesn't replace one under the pointer.
    if (m_set && pending == m_shown && loading == m_shownLoading && estimates == m_shownEstimates) {
        return; // nothing the panel shows changed
    }
    m_set = true;
    m_shown = pending;
    m_shownLoading = loading;
    m_shownEstimates = estimates;
    m_pillCaption->setText(loading ? QStringLiteral("Checking") : QStringLiteral("Pending"));
    // Loading hides the count but not the rows: three known records during a reload show "Checking
    // ..." above their three rows.
    m_pillValue->setText(loading ? QStringLiteral("...") : QString::number(pending.size()));
    // takeAt passes the layout item to the caller, who must delete it, but that doesn't delete the
    // widget. The widget is hidden at once and deleted later, because the rebuild can be started
    // by a click on a button inside this very row, which has to survive until its handler returns.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The placeholder stands in only while nothing is known yet. An empty list that has finished
    // loading leaves the layout without rows.
    if (loading && pending.isEmpty()) {
        m_rows->addWidget(pending_variations_panel::text(
            QStringLiteral("Checking action register for pending variations..."), QStringLiteral("muted")));
        return;
    }
    for (const ProjectActionItem &record : pending) {
        auto *row = new QWidget;
        // The record id in the name is how rowButton finds this row again.
        row->setObjectName(QStringLiteral("pendingVariation-") + record.id);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(insets::flush);
        rowLayout->setSpacing(space::items);
        const QString reference = record.reference.value_or(QString()).trimmed();
        // A pill of fixed width on the amber tint; a reference longer than its room ends in an
        // ellipsis, the whole of it in the tooltip.
        const QString shownReference = reference.isEmpty() ? record.displayReference() : reference;
        // Created without text so that its own font and margins can be measured before the
        // reference is fitted to them.
        auto *badge = new Pill(QString(), QColor::fromRgba(commercialpalette::noticeFill),
                               QColor::fromRgba(commercialpalette::noticeBorder),
                               QColor::fromRgba(commercialpalette::noticeText), 9, QFont::Bold);
        badge->setTextFormat(Qt::PlainText);
        badge->setObjectName(QStringLiteral("pendingBadge"));
        badge->setFixedWidth(pending_variations_panel::kBadgeWidth);
        badge->setAlignment(Qt::AlignCenter);
        const QMargins padding = badge->contentsMargins();
        // The room for text is the fixed width less both paddings and 2 pixels more: with paddings
        // of 8, 76 - 8 - 8 - 2 leaves 58.
        const QString fitted = badge->fontMetrics().elidedText(shownReference, Qt::ElideRight,
                                                               pending_variations_panel::kBadgeWidth - padding.left() -
                                                                   padding.right() - 2);
        badge->setText(fitted);
        if (fitted != shownReference) {
            badge->setToolTip(shownReference);
        }
        rowLayout->addWidget(badge, 0, Qt::AlignTop);
        auto *textsBox = new QWidget;
        auto *texts = new QVBoxLayout(textsBox);
        texts->setContentsMargins(insets::flush);
        texts->setSpacing(space::hairline);
        QLabel *title = new ElidedLabel(record.title, QStringLiteral("title"));
        title->setObjectName(QStringLiteral("pendingTitle"));
        texts->addWidget(title);
        QLabel *summary = new ElidedLabel(pending_variations_panel::summary(record), QStringLiteral("muted"));
        summary->setObjectName(QStringLiteral("pendingSummary"));
        texts->addWidget(summary);
        const QString details = record.details.value_or(QString()).trimmed();
        if (!details.isEmpty()) {
            QLabel *more = pending_variations_panel::text(details, QStringLiteral("caption"));
            more->setWordWrap(true);
            // Caps the details at two lines of text; with a line spacing of 16 that is 32 pixels,
            // and anything beyond is cut off.
            more->setMaximumHeight(more->fontMetrics().lineSpacing() * 2);
            texts->addWidget(more);
        }
        // An estimate that exists but is empty counts as none: it gets no summary row and doesn't
        // end the wait for a breakdown.
        const auto estimate = estimates.constFind(record.id);
        const bool hasEstimate = estimate != estimates.cend() && !estimate->isEmpty();
        if (hasEstimate) {
            auto *summaryRow = new QHBoxLayout;
            summaryRow->setSpacing(space::hairline);
            auto *lock = new QLabel;
            lock->setPixmap(materialPixmap(u"lock", QColor(commercialpalette::estimateAction), 14));
            summaryRow->addWidget(lock);
            QLabel *estimateText = pending_variations_panel::text(commercial::internalEstimateSummary(*estimate),
                                                                  QStringLiteral("caption"));
            estimateText->setObjectName(QStringLiteral("pendingEstimateSummary"));
            estimateText->setWordWrap(true);
            summaryRow->addWidget(estimateText, 1);
            texts->addLayout(summaryRow);
        }
        auto *requestBox = new QWidget;
        auto *buttons = new QHBoxLayout(requestBox);
        buttons->setContentsMargins(insets::flush);
        buttons->setSpacing(space::items);
        // The tag alone disables the button, but an estimate that has arrived overrules it. Tagged
        // without an estimate reads "Breakdown requested" and can't be clicked; tagged with one
        // reads "Request breakdown" and can be used again.
        const bool requested = record.tags.contains(commercial::variation_tags::breakdownRequested) && !hasEstimate;
        PellorinButton *request =
            outlinedButton(requested ? QStringLiteral("Breakdown requested") : QStringLiteral("Request breakdown"),
                           QStringLiteral("engineering"));
        request->setObjectName(QStringLiteral("pendingRequestBreakdown"));
        request->setEnabled(!requested);
        // Captures the record by value, because the loop variable refers to the caller's list,
        // which may be gone by the time of the click.
        connect(request, &QPushButton::clicked, this, [this, record] {
            if (m_requestBreakdown) {
                m_requestBreakdown(record);
            }
        });
        buttons->addWidget(request);
        PellorinButton *notRequired = outlinedButton(QStringLiteral("Not required"), QStringLiteral("cancel"));
        notRequired->setObjectName(QStringLiteral("pendingNotRequired"));
        connect(notRequired, &QPushButton::clicked, this, [this, record] {
            if (m_notRequired) {
                m_notRequired(record);
            }
        });
        buttons->addWidget(notRequired);
        PellorinButton *add = primaryButton(QStringLiteral("Add variation"), QStringLiteral("add"));
        add->setObjectName(QStringLiteral("addPendingVariation"));
        connect(add, &QPushButton::clicked, this, [this, record] {
            if (m_add) {
                m_add(record);
            }
        });
        auto *buttonsBox = new CommercialWrapRow(requestBox, add);
        // The buttons stand beside the texts while the row leaves the texts room to read, else
        // under them.
        rowLayout->addWidget(new CommercialWrapRow(textsBox, buttonsBox, pending_variations_panel::kTextRoom), 1);
        m_rows->addWidget(row);
    }
}

// Gives, for example, "Pending 3", or "Checking ..." during a load.
QString CommercialPendingVariationsPanel::pillText() const {
    return m_pillCaption->text() + u' ' + m_pillValue->text();
}

// Tells the two kinds of entry apart by type: the loading placeholder is a bare QLabel and returns
// its own text, while a record's row is a plain widget whose labels are looked up by name.
QStringList CommercialPendingVariationsPanel::rows() const {
    QStringList texts;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        if (auto *label = qobject_cast<QLabel *>(row)) {
            texts << label->text();
        } else if (row) {
            // Relies on setRecords giving each record row all three labels, whatever the record
            // lacks.
            const QLabel *badge = row->findChild<QLabel *>(QStringLiteral("pendingBadge"));
            const QLabel *title = row->findChild<QLabel *>(QStringLiteral("pendingTitle"));
            const QLabel *summary = row->findChild<QLabel *>(QStringLiteral("pendingSummary"));
            // The badge contributes its fitted text, so a long reference appears here with its
            // ellipsis.
            texts << QStringList{badge->text(), title->text(), summary->text()}.join(u'|');
        }
    }
    return texts;
}

// Compares the whole object name, so the id "1" doesn't match the row of "12". The button is then
// sought inside that row alone, which lets all rows use the same button names. Null when the id
// has no row, as with the loading placeholder.
PellorinButton *CommercialPendingVariationsPanel::rowButton(const QString &id, const QString &name) const {
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        if (row && row->objectName() == QStringLiteral("pendingVariation-") + id) {
            return row->findChild<PellorinButton *>(name);
        }
    }
    return nullptr;
}

PellorinButton *CommercialPendingVariationsPanel::addButton(const QString &id) const {
    return rowButton(id, QStringLiteral("addPendingVariation"));
}

// Also returns the button while it is disabled after a request; null means that the record has no
// row.
PellorinButton *CommercialPendingVariationsPanel::requestBreakdownButton(const QString &id) const {
    return rowButton(id, QStringLiteral("pendingRequestBreakdown"));
}

PellorinButton *CommercialPendingVariationsPanel::notRequiredButton(const QString &id) const {
    return rowButton(id, QStringLiteral("pendingNotRequired"));
}

} // namespace pellorin::commercial
