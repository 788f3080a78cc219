/*
 * Shows the money figures of a commercial statement in two widgets: a grid of four headline cards,
 * and a panel with the valuation schedule above a reconciliation of contract, payment and tax
 * figures. The constructors create empty value labels, and the setFigures() calls fill them later
 * from a CommercialTotals, writing a text where it differs from the one shown. The cards are found
 * by position, the reconciliation values by their label text in a hash, so the constructors and
 * setFigures() have to agree on order and wording. Edits go the other way, out through the
 * callbacks.
 */
#include "features/commercial/presentation/commercial_statement_figures.h"

#include "core/theme/commercial_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "features/commercial/presentation/commercial_valuation_schedule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace pellorin::commercial {

namespace statement_figures {
namespace {

using commercial::moneyText;

constexpr int kMetricSpacing = 14;
// This bound is exclusive and the next one inclusive: the cards stand two to a row at 1180 and
// four at 1181, while the groups are side by side at 1100 and stacked at 1099.
constexpr int kMetricFourColumnsAbove = 1180;
constexpr int kGroupsSideBySideFrom = 1100;
constexpr int kGroupGap = 32;

// Plain text format stops Qt from guessing whether a text is rich text, so a statement name that
// looks like markup is shown as it is written. The label has no parent until the caller puts it in
// a widget's layout.
QLabel *label(const QString &text, const QString &role) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    setStyleRole(label, "textRole", role);
    return label;
}

} // namespace
} // namespace statement_figures

CommercialMetricsGrid::CommercialMetricsGrid(QWidget *parent)
    : CommercialResponsiveGrid([](int width) { return width > statement_figures::kMetricFourColumnsAbove ? 4 : 2; },
                               statement_figures::kMetricSpacing, parent) {
    setObjectName(QStringLiteral("commercialMetrics"));
    // The order here becomes the order of m_cards, and setFigures() matches its figures to the
    // cards by index, so a card added or moved here needs the same change there.
    const QList<std::pair<QString, QRgb>> metrics{
        {QStringLiteral("Authorised value"), commercialpalette::authorisedValue},
        {QStringLiteral("Current agreed value"), commercialpalette::agreedValue},
        {QStringLiteral("Pending change value"), commercialpalette::pendingValue},
        {QStringLiteral("Forecast final value"), commercialpalette::forecastValue},
    };
    for (const auto &[name, accent] : metrics) {
        auto *card = new QWidget;
        card->setAttribute(Qt::WA_StyledBackground);
        setStyleRole(card, "surface", QStringLiteral("projectCard"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(insets::card);
        row->setSpacing(space::items);
        row->addWidget(new CommercialAccentBar(QColor(accent)));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::tight);
        Card parts{statement_figures::label(name, QStringLiteral("muted")),
                   statement_figures::label(QString(), QStringLiteral("metricValue")),
                   statement_figures::label(QString(), QStringLiteral("caption"))};
        parts.caption->setWordWrap(true);
        texts->addWidget(parts.label);
        texts->addWidget(parts.value);
        texts->addWidget(parts.caption);
        row->addLayout(texts, 1);
        m_cards.append(parts);
        addCell(card);
    }
}

// With a statement given, the first caption names it; without one it says that all statements are
// combined. The agreed value is derived here: a contract sum of 100000 with an approved movement
// of -5000 shows as 95000.
void CommercialMetricsGrid::setFigures(const CommercialTotals &totals,
                                       const std::optional<ProjectFinancialStatement> &shown) {
    const double agreed = totals.contractSum + totals.approvedMovement;
    const QList<std::pair<double, QString>> figures{
        {totals.contractSum, shown ? shown->name + QStringLiteral(" authorised value")
                                   : QStringLiteral("All financial statements combined")},
        {agreed, QStringLiteral("Contract plus approved movement")},
        {totals.pendingMovement, QStringLiteral("Open movement not yet agreed")},
        {totals.potentialFinalAccount(), QStringLiteral("If all open items are approved")},
    };
    for (int i = 0; i < m_cards.size(); ++i) {
        const QString value = moneyText(figures[i].first);
        // Setting a label's text makes its layout be worked out again, so a refresh with the same
        // figures leaves the labels alone.
        if (m_cards[i].value->text() != value) {
            m_cards[i].value->setText(value);
        }
        if (m_cards[i].caption->text() != figures[i].second) {
            m_cards[i].caption->setText(figures[i].second);
        }
    }
}

QStringList CommercialMetricsGrid::shownFigures() const {
    QStringList figures;
    for (const Card &card : m_cards) {
        figures << card.label->text() + u'|' + card.value->text() + u'|' + card.caption->text();
    }
    return figures;
}

CommercialVatRateField::CommercialVatRateField(std::function<void(QString)> onChange, QWidget *parent)
    : QLineEdit(parent), m_onChange(std::move(onChange)) {
    setObjectName(QStringLiteral("commercialVatRate"));
    setFixedWidth(110);
    setAlignment(Qt::AlignRight);
    addAction(new QAction(QStringLiteral("%"), this), QLineEdit::TrailingPosition);
    // textEdited comes from the user's typing and not from setText(), so setRate() does not call
    // back and starts no loop of updates. The text goes out as typed, unparsed, also when it is
    // empty or half finished.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_onChange) {
            m_onChange(text);
        }
    });
}

void CommercialVatRateField::setRate(const QString &rate) {
    // setText() puts the cursor at the end and drops the undo history. The comparison spares the
    // user that when the text just typed comes back through
    // CommercialGrandTotalsPanel::setFigures().
    if (text() != rate) {
        setText(rate);
    }
}

CommercialGrandTotalsPanel::CommercialGrandTotalsPanel(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("commercialGrandTotals"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);

    // The add callback is wrapped so that the schedule gets a callable function even when addEntry
    // is empty. The other two are handed over as they are. All are read from m_callbacks, since
    // the constructor's parameter has been moved from by now.
    m_schedule = new CommercialValuationSchedule({[this] {
                                                      if (m_callbacks.addEntry) {
                                                          m_callbacks.addEntry();
                                                      }
                                                  },
                                                  m_callbacks.updateEntry, m_callbacks.removeEntry});
    column->addWidget(m_schedule);

    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    column->addWidget(divider);
    column->addWidget(statement_figures::label(QStringLiteral("Account reconciliation"), QStringLiteral("section")));

    // Made before the groups, because the tax group takes the field as its extra row.
    m_vat = new CommercialVatRateField(m_callbacks.changeVatRate);
    m_groups = new CommercialResponsiveGrid(
        [](int width) { return width >= statement_figures::kGroupsSideBySideFrom ? 3 : 1; },
        statement_figures::kGroupGap);
    // The label texts double as the keys of m_values. setFigures() has to spell them the same,
    // down to the middle dot, or the value stays empty.
    m_groups->addCell(group(QStringLiteral("Contract movement"),
                            {QStringLiteral("Original contract \u00B7 net"), QStringLiteral("Total omits"),
                             QStringLiteral("Total adds"), QStringLiteral("Approved movement")},
                            QStringLiteral("Approved final account \u00B7 net"), nullptr));
    m_groups->addCell(group(QStringLiteral("Payment position"),
                            {QStringLiteral("Net valued / invoiced"), QStringLiteral("Agreed outstanding \u00B7 net"),
                             QStringLiteral("Pending review")},
                            QStringLiteral("Potential final account \u00B7 net"), nullptr));
    m_groups->addCell(group(QStringLiteral("Tax & total"), {QStringLiteral("VAT total")},
                            QStringLiteral("Potential gross \u00B7 incl. VAT"), m_vat));
    column->addWidget(m_groups);
}

// Builds one reconciliation column: heading, optional extra row, a row for each label, then a
// divider and the total. The hash holds one value per key, so a label has to be unique across the
// three groups; a repeated one would take over the entry and leave the earlier value without
// updates.
QWidget *CommercialGrandTotalsPanel::group(const QString &heading, const QStringList &labels, const QString &totalLabel,
                                           QWidget *extra) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    column->addWidget(statement_figures::label(heading.toUpper(), QStringLiteral("caption")));
    const auto line = [&](const QString &label, QWidget *value, bool total) {
        auto *row = new QHBoxLayout;
        QLabel *name = statement_figures::label(label, total ? QStringLiteral("title") : QStringLiteral("muted"));
        name->setWordWrap(true);
        row->addWidget(name, 3);
        row->addWidget(value, 3, Qt::AlignRight | Qt::AlignVCenter);
        column->addLayout(row);
    };
    // The extra widget shows its own value and is not put in m_values, so figure() returns an
    // empty string for the VAT rate.
    if (extra) {
        line(QStringLiteral("VAT rate"), extra, false);
    }
    for (const QString &label : labels) {
        QLabel *value = statement_figures::label(QString(), QStringLiteral("title"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values.insert(label, value);
        line(label, value, false);
    }
    column->addStretch(1); // totals of groups side by side line up
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    column->addWidget(divider);
    QLabel *total = statement_figures::label(QString(), QStringLiteral("metricValue"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_values.insert(totalLabel, total);
    line(totalLabel, total, true);
    return box;
}

// QHash::value() gives a null pointer for a label that is not there, so an unknown label is passed
// over silently.
void CommercialGrandTotalsPanel::setFigure(const QString &label, const QString &value) {
    if (QLabel *shown = m_values.value(label); shown && shown->text() != value) {
        shown->setText(value);
    }
}

// The rate comes in twice: totals.vatRate is the number used in the sums, vatRate the text for the
// field, which can so keep the form in which it was typed.
void CommercialGrandTotalsPanel::setFigures(const CommercialTotals &totals, const QString &vatRate,
                                            const QList<CommercialValuationEntry> &entries, bool canAddEntry) {
    const double approvedFinal = totals.contractSum + totals.approvedMovement;
    const double potential = totals.potentialFinalAccount();
    const QString notSet = QStringLiteral("Not set");
    setFigure(QStringLiteral("Original contract \u00B7 net"), moneyText(totals.contractSum));
    setFigure(QStringLiteral("Total omits"),
              moneyText(totals.provisionalSumTotals.omitTotal + totals.variationTotals.omitTotal));
    setFigure(QStringLiteral("Total adds"),
              moneyText(totals.provisionalSumTotals.addTotal + totals.variationTotals.addTotal));
    setFigure(QStringLiteral("Approved movement"), moneyText(totals.approvedMovement));
    setFigure(QStringLiteral("Approved final account \u00B7 net"), moneyText(approvedFinal));
    setFigure(QStringLiteral("Net valued / invoiced"), entries.isEmpty() ? notSet : moneyText(totals.netInvoiced));
    // The outstanding sum does not go below zero: an approved account of 100000 with 120000
    // invoiced shows 0, not -20000.
    setFigure(QStringLiteral("Agreed outstanding \u00B7 net"),
              entries.isEmpty() ? notSet : moneyText(std::max(0.0, approvedFinal - totals.netInvoiced)));
    setFigure(QStringLiteral("Pending review"), moneyText(totals.pendingMovement));
    setFigure(QStringLiteral("Potential final account \u00B7 net"), moneyText(potential));
    // The rate is a percentage and is taken on the potential account, not the approved one: 50000
    // at 20 gives 10000.
    setFigure(QStringLiteral("VAT total"), moneyText(potential * totals.vatRate / 100));
    setFigure(QStringLiteral("Potential gross \u00B7 incl. VAT"), moneyText(totals.grossTotal()));
    m_vat->setRate(vatRate);
    m_schedule->setEntries(entries, canAddEntry);
}

QString CommercialGrandTotalsPanel::figure(const QString &label) const {
    const QLabel *value = m_values.value(label);
    return value ? value->text() : QString();
}

// The constructor's rule gives three columns or one, so three means side by side.
bool CommercialGrandTotalsPanel::groupsSideBySide() const { return m_groups->columns() == 3; }

void CommercialGrandTotalsPanel::placeFor(int width) { m_groups->placeFor(width); }

void CommercialGrandTotalsPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeFor(event->size().width());
}

} // namespace pellorin::commercial
