/*
 * Lets a member price one variation: it loads the project's commercial document, edits a draft of
 * cost rows, markups and statement fields, writes the result back and can share it with the
 * client. m_draft holds the truth; the fields write into it on each edit and refreshFigures()
 * writes the sums back into labels. Adding or removing rows goes through rebuildBody(), which
 * recreates the body, while render() only switches visibility, enabling and the error text. load()
 * has to bring a document before save() does anything, and m_busy keeps edits and closing out
 * while either runs.
 */
#include "features/site/presentation/variation_pricing_sheet.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/site_palette.h"
#include "core/values/json_value_text.h"
#include "core/values/link_security.h"
#include "core/widgets/clear_layout.h"
#include "features/site/data/site_logging.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_sheet.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/data/site_variation_writes.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/panel_frame.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

QColor pricingAccent() { return siteColour(siteRole::variationsTile); }

// Created without a parent; the layout it is added to takes it over.
PanelFrame *pricingCard() {
    return new PanelFrame(
        site::mobilePanelDecoration(siteColour(siteRole::groupCard), siteColour(siteRole::onSurface, 0.075)));
}

QLabel *pricingText(const QString &text, int points = 13, QFont::Weight weight = QFont::Normal,
                    QRgb role = siteRole::supportingText) {
    return tintedLabel(text, points, weight, siteColour(role));
}

// Runs `changed` with the field's text on every edit.
void onPricingEdit(TextField *field, QObject *context, std::function<void(QString)> changed) {
    // The editor is a QLineEdit or a QPlainTextEdit depending on how the field was made.
    // textChanged also fires on setText(), not just on typing, so code that fills a field after
    // this connection runs `changed` as well. With another kind of editor nothing is connected.
    if (auto *line = qobject_cast<QLineEdit *>(field->editor())) {
        QObject::connect(line, &QLineEdit::textChanged, context, [changed](const QString &text) { changed(text); });
    } else if (auto *box = qobject_cast<QPlainTextEdit *>(field->editor())) {
        QObject::connect(box, &QPlainTextEdit::textChanged, context, [changed, box] { changed(box->toPlainText()); });
    }
}

// A label over a one-line field; a numeric one offers the decimal keyboard and
// no dictation.
TextField *pricingField(QVBoxLayout *column, const QString &label, const QString &text, bool numeric,
                        const QString &name) {
    column->addWidget(fieldLabel(label));
    auto *field = numeric ? new TextField(QString(), 1, 1, Qt::ImhFormattedNumbersOnly)
                          : new TextField(QString(), 1, 1, std::nullopt, true);
    field->setObjectName(name);
    // Filled before the caller attaches onPricingEdit, so showing the stored text does not count
    // as an edit.
    field->setText(text);
    column->addWidget(field);
    return field;
}

QString sectionSubtitle(int rows, double total) {
    return QString::number(rows) + QStringLiteral(" items \u00B7 \u00A3") + site::pricingMoneyText(total);
}

// The widget a share anchors at and a closing message is shown on: the screen
// beneath every sheet.
QWidget *screenBeneathSheets(QWidget *context) {
    // Climbs from sheet to sheet through their parents. For a pricing form in a sheet opened from
    // an editor that sits in a sheet over a screen, `at` goes from the form to the editor's widget
    // and then to the screen, where window() is no longer a sheet. A null context gives null.
    QWidget *at = context;
    while (at) {
        auto *sheet = qobject_cast<MobileBottomSheetShell *>(at->window());
        // A sheet without a parent also ends the climb, so the result may then still lie inside
        // that sheet rather than be null.
        if (!sheet || !sheet->parentWidget()) {
            break;
        }
        at = sheet->parentWidget();
    }
    return at;
}

QString pricingFailureText(const std::exception &error) {
    // An AppError carries text meant for the reader and is shown as it is; other exceptions get
    // the general message, and their details go to the log alone.
    if (const auto *refusal = dynamic_cast<const AppError *>(&error)) {
        return refusal->message();
    }
    return site::pricing_messages::shareFailed;
}

QString personText(double value) { return jsonNumberText(value); }

} // namespace

// Builds the fixed parts once: description, error holder, revise holder, body and footer. The body
// stays empty here, because its content depends on the document that load() fetches; the closing
// render() hides body and footer until then.
MobileVariationPricingSheet::MobileVariationPricingSheet(VariationEditorServices services, Project project,
                                                         site::PricingInputs inputs, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_project(std::move(project)), m_inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("variationPricingSheet"));
    m_draft.variationDescription = m_inputs.initialDescription;
    // Labour starts open; a section with no entry in this map starts closed.
    m_expanded.insert(QStringLiteral("Labour"), true);
    QPointer<MobileVariationPricingSheet> self(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(fieldLabel(QStringLiteral("Variation Description")));
    m_description = new TextField(QString(), 2, 4, std::nullopt, true);
    m_description->setObjectName(QStringLiteral("pricingDescription"));
    m_description->setText(m_draft.variationDescription);
    onPricingEdit(m_description, this, [self](QString text) {
        if (self) {
            self->m_draft.variationDescription = text;
        }
    });
    column->addWidget(m_description);
    column->addWidget(pricingText(QStringLiteral("Price internally. Share the lump sum by default.")));
    // The error and the revise button come and go inside holders of their own, which keeps their
    // place above the body without any index into the outer column.
    m_errorHolder = new QWidget;
    new QVBoxLayout(m_errorHolder);
    m_errorHolder->layout()->setContentsMargins(insets::flush);
    column->addWidget(m_errorHolder);
    m_reviseHolder = new QWidget;
    new QVBoxLayout(m_reviseHolder);
    m_reviseHolder->layout()->setContentsMargins(insets::flush);
    column->addWidget(m_reviseHolder);
    m_body = new QWidget;
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(insets::flush);
    m_bodyColumn->setSpacing(space::items);
    column->addWidget(m_body);

    // The footer is not added to this widget's column. Whoever opens the form passes footer() to
    // the sheet shell, which shows it apart from the form's own content.
    m_footer = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_footer);
    buttons->setContentsMargins(insets::flush);
    buttons->setSpacing(space::related);
    m_savePricing = siteActionButton(QStringLiteral("Save Pricing"), QStringLiteral("save"), [self] {
        if (self) {
            // The application is the context here, not the sheet, because a save can still be
            // writing when the sheet has gone. save() tests its own pointer after each wait that
            // precedes a use of the sheet.
            async::detach(self->save(false), QCoreApplication::instance(), lcSite);
        }
    });
    m_savePricing->setObjectName(QStringLiteral("pricingSave"));
    m_saveShare = siteActionButton(QStringLiteral("Save & Share"), QStringLiteral("share"), [self] {
        if (self) {
            async::detach(self->chooseShare(), QCoreApplication::instance(), lcSite);
        }
    });
    m_saveShare->setObjectName(QStringLiteral("pricingSaveShare"));
    buttons->addWidget(m_savePricing, 1);
    buttons->addWidget(m_saveShare, 1);
    render();
}

// `row` is the index in the draft's priceRows, counted over all sections. An index out of range, a
// row without widgets or an unknown field name gives null.
TextField *MobileVariationPricingSheet::rowField(int row, const QString &field) const {
    return row >= 0 && row < m_rowFields.size() ? m_rowFields.at(row).value(field) : nullptr;
}

// Takes "cost", "markup" or "client" for the totals; another text is treated as a section title
// and gives that section's total including markup. The pound sign is left to the caller.
QString MobileVariationPricingSheet::figureText(const QString &figure) const {
    if (figure == QLatin1String("cost")) {
        return site::pricingMoneyText(m_draft.cost());
    }
    if (figure == QLatin1String("markup")) {
        // The percentage is written with one decimal: a markup of 12.5 per cent ends in "(12.5%)".
        return site::pricingMoneyText(m_draft.markup()) + QStringLiteral(" (") +
               QString::number(m_draft.markupPercentage(), 'f', 1) + QStringLiteral("%)");
    }
    if (figure == QLatin1String("client")) {
        return site::pricingMoneyText(m_draft.clientValue());
    }
    return site::pricingMoneyText(m_draft.sectionTotal(figure));
}

// Replaces the shown message and the stored one together. nullopt clears both.
void MobileVariationPricingSheet::setError(std::optional<QString> message) {
    m_error = std::move(message);
    clearLayout(static_cast<QVBoxLayout *>(m_errorHolder->layout()));
    if (m_error) {
        auto *text = new InlineErrorMessage(*m_error);
        text->setObjectName(QStringLiteral("pricingError"));
        m_errorHolder->layout()->addWidget(text);
    }
    // An empty but visible holder would still take the column's spacing and leave a gap.
    m_errorHolder->setVisible(m_error.has_value());
}

// Brings visibility, enabling and button texts in line with the state, without touching the fields
// of the body. State changes such as m_busy, m_error or m_decisionLocked show only after this is
// called, so each of them is followed by a call.
void MobileVariationPricingSheet::render() {
    QPointer<MobileVariationPricingSheet> self(this);
    setError(m_error);
    clearLayout(static_cast<QVBoxLayout *>(m_reviseHolder->layout()));
    // The button is offered just when the row is locked by a decision and the user has not yet
    // chosen to revise it. revise() flips both conditions, so the render() it makes removes the
    // button.
    if (m_decisionLocked && !m_draft.revising) {
        auto *revise = siteActionButton(QStringLiteral("Revise Pricing"), QStringLiteral("edit"), [self] {
            if (self) {
                async::detach(self->revise(), QCoreApplication::instance(), lcSite);
            }
        });
        revise->setObjectName(QStringLiteral("pricingRevise"));
        revise->setEnabled(!m_busy);
        m_reviseHolder->layout()->addWidget(revise);
    }
    m_reviseHolder->setVisible(m_decisionLocked && !m_draft.revising);
    // Pricing fields and save buttons make no sense without a document, so both depend on it. The
    // description and any error above stay visible.
    const bool loaded = m_draft.document.has_value();
    m_body->setVisible(loaded);
    m_body->setEnabled(!m_busy);
    m_description->setEnabled(!m_busy);
    m_footer->setVisible(loaded);
    m_savePricing->setEnabled(!m_busy);
    m_saveShare->setEnabled(!m_busy);
    // A first load is busy too but has no document yet, so it does not read as saving.
    m_saveShare->setText(m_busy && loaded ? QStringLiteral("Saving\u2026") : QStringLiteral("Save & Share"));
}

QWidget *MobileVariationPricingSheet::statementDetails() {
    auto *card = pricingCard();
    card->setObjectName(QStringLiteral("pricingStatementDetails"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);
    auto *toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("pricingStatementToggle"));
    toggle->setAutoRaise(true);
    QFont heading = toggle->font();
    heading.setBold(true);
    toggle->setFont(heading);
    toggle->setText(QStringLiteral("Financial Statement Line Details"));
    toggle->setCheckable(true);
    // The open state is kept in m_expanded because rebuildBody() makes new toggles; without it
    // each added or removed row would fold the panels. It is set before the connection below, so
    // restoring it raises no toggled handler.
    toggle->setChecked(m_expanded.value(QStringLiteral("statement"), false));
    column->addWidget(toggle);
    column->addWidget(pricingText(QStringLiteral("Optional \u2014 can be completed on desktop later"), 12));
    auto *fields = new QWidget;
    auto *fieldColumn = new QVBoxLayout(fields);
    fieldColumn->setContentsMargins(insets::flush);
    QPointer<MobileVariationPricingSheet> self(this);
    const struct {
        const char *key;
        const char *label;
        bool numeric;
    } rows[] = {{"bq_ref", "BQ / Line Reference", false},
                {"quantity", "Statement Quantity", true},
                {"unit", "Statement Unit", false},
                {"rate", "Statement Rate (\u00A3)", true}};
    for (const auto &row : rows) {
        const QString key = QString::fromLatin1(row.key);
        // The label is read as UTF-8 because of the pound sign, which takes two bytes there and
        // would show as two characters through fromLatin1. The keys are plain ASCII and also name
        // the entries of statementFields.
        TextField *field = pricingField(fieldColumn, QString::fromUtf8(row.label), m_draft.statementFields.value(key),
                                        row.numeric, QStringLiteral("pricingStatement-") + key);
        onPricingEdit(field, this, [self, key](QString text) {
            if (self) {
                self->m_draft.statementFields[key] = text;
            }
        });
        m_statementFields.insert(key, field);
    }
    fields->setVisible(toggle->isChecked());
    connect(toggle, &QToolButton::toggled, this, [self, fields](bool open) {
        if (self) {
            self->m_expanded.insert(QStringLiteral("statement"), open);
            fields->setVisible(open);
        }
    });
    column->addWidget(fields);
    return card;
}

// Read-only: it shows what the site team estimated beside the pricing, and nothing here writes to
// the draft.
QWidget *MobileVariationPricingSheet::estimateCard(const VariationResourceEstimate &estimate) {
    auto *card = pricingCard();
    card->setObjectName(QStringLiteral("pricingEstimateCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);
    column->addWidget(
        sizedLabel(QStringLiteral("Site Team Resource Estimate"), 15, QFont::Bold, QStringLiteral("primary")));
    column->addWidget(pricingText(QStringLiteral("Site estimate \u2014 adjust the pricing below as needed.")));
    for (const VariationResourceItem &item : estimate.items) {
        // Labour is counted in people times hours, other types in their own unit. Two people at 8
        // hours each are shown with a product of 16 hours.
        const QString line =
            item.type == VariationResourceType::labour
                ? item.description + QStringLiteral(": ") + personText(item.quantity) +
                      QStringLiteral(" people \u00D7 ") + personText(item.hoursPerPerson) +
                      QStringLiteral(" hours = ") + personText(item.quantity * item.hoursPerPerson) +
                      QStringLiteral(" hours")
                : item.description + QStringLiteral(": ") + personText(item.quantity) + QLatin1Char(' ') + item.unit;
        auto *label = pricingText(line);
        label->setObjectName(QStringLiteral("pricingEstimateLine"));
        column->addWidget(label);
    }
    if (!estimate.notes.trimmed().isEmpty()) {
        column->addWidget(pricingText(estimate.notes.trimmed()));
    }
    return card;
}

// Builds one collapsible section: its rows, the add button, the markup field and three figures.
// Labels whose text depends on sums are created empty and registered in the member maps, where
// refreshFigures() finds them, so the panel is complete only after that call.
QWidget *MobileVariationPricingSheet::sectionPanel(const QString &section) {
    QPointer<MobileVariationPricingSheet> self(this);
    auto *card = pricingCard();
    card->setObjectName(QStringLiteral("pricingSection-") + section);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);
    auto *toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("pricingSectionToggle"));
    toggle->setAutoRaise(true);
    QFont heading = toggle->font();
    heading.setBold(true);
    toggle->setFont(heading);
    toggle->setText(section);
    toggle->setCheckable(true);
    toggle->setChecked(m_expanded.value(section, false));
    column->addWidget(toggle);
    auto *subtitle = pricingText(QString(), 12);
    m_sectionSubtitles.insert(section, subtitle);
    column->addWidget(subtitle);

    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(insets::flush);
    inner->setSpacing(space::related);
    if (section == QLatin1String("Prelims")) {
        inner->addWidget(pricingText(QStringLiteral("Travel, accommodation and other supporting costs"), 12));
    }
    const bool quotes = section == QLatin1String("Subcontractors / Consultants");
    // Walks the whole list and picks this section's rows, so `i` stays the index in priceRows.
    // That index is what rowField(), removeRow() and m_rowCosts use.
    for (int i = 0; i < m_draft.priceRows.size(); ++i) {
        if (m_draft.priceRows.at(i).category != section) {
            continue;
        }
        const site::PriceRow &row = m_draft.priceRows.at(i);
        // The id is copied for the edit handlers. The reference above points into the list and
        // must not be captured, since adding or removing a row can move or destroy the element.
        const QString id = row.id;
        auto *rowBox = new QWidget;
        auto *rowColumn = new QVBoxLayout(rowBox);
        rowColumn->setContentsMargins(insets::flush);
        QMap<QString, TextField *> fields;
        fields.insert(
            QStringLiteral("description"),
            pricingField(rowColumn,
                         quotes ? QStringLiteral("Company / Quote Description") : QStringLiteral("Description"),
                         row.description, false, QStringLiteral("pricingRowDescription")));
        auto *numbers = new QHBoxLayout;
        const struct {
            const char *key;
            const char *label;
            bool numeric;
        } parts[] = {{"quantity", "Quantity", true}, {"unit", "Unit", false}, {"rate", "Rate (\u00A3)", true}};
        for (const auto &part : parts) {
            auto *box = new QVBoxLayout;
            const QString key = QString::fromLatin1(part.key);
            const QString text = key == QLatin1String("quantity") ? row.quantity
                                 : key == QLatin1String("unit")   ? row.unit
                                                                  : row.rate;
            fields.insert(key, pricingField(box, QString::fromUtf8(part.label), text, part.numeric,
                                            QStringLiteral("pricingRow-") + key));
            numbers->addLayout(box, 1);
        }
        rowColumn->addLayout(numbers);
        // The handlers are attached after all four fields exist and hold their texts, so building
        // the row does not write to the draft.
        for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
            const QString key = field.key();
            onPricingEdit(field.value(), this, [self, id, key](QString text) {
                if (!self) {
                    return;
                }
                // The row is looked up by id on each edit, and the conditional picks the member to
                // assign: key "unit" writes priced.unit, and a key that is none of the first three
                // writes priced.rate. A row that is no longer there is simply not found.
                for (site::PriceRow &priced : self->m_draft.priceRows) {
                    if (priced.id == id) {
                        (key == QLatin1String("description") ? priced.description
                         : key == QLatin1String("quantity")  ? priced.quantity
                         : key == QLatin1String("unit")      ? priced.unit
                                                             : priced.rate) = text;
                    }
                }
                // Only labels are refreshed. Calling rebuildBody() here would replace the very
                // field being typed in and lose its focus and cursor.
                self->refreshFigures();
            });
        }
        auto *costLine = new QHBoxLayout;
        auto *cost = pricingText(QString(), 13, QFont::DemiBold);
        cost->setObjectName(QStringLiteral("pricingRowCost"));
        costLine->addWidget(cost, 1);
        QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Remove item"));
        remove->setObjectName(QStringLiteral("pricingRowRemove"));
        // Capturing the index is sound because both addRow() and removeRow() rebuild the body,
        // which gives every remaining row a new button with its new index.
        connect(remove, &QToolButton::clicked, this, [self, i] {
            if (self) {
                self->removeRow(i);
            }
        });
        costLine->addWidget(remove);
        rowColumn->addLayout(costLine);
        inner->addWidget(rowBox);
        // Sections are built one after another but share one index range, so the lists grow with
        // empty places. If the first section owns rows 0 and 3, both lists reach length 4, and
        // places 1 and 2 stay empty until the sections owning those rows fill them.
        while (m_rowFields.size() <= i) {
            m_rowFields.append(QMap<QString, TextField *>());
            m_rowCosts.append(nullptr);
        }
        m_rowFields[i] = fields;
        m_rowCosts[i] = cost;
    }
    auto *add = siteActionButton(
        quotes ? QStringLiteral("Add Quote") : QStringLiteral("Add Item"), QStringLiteral("add"),
        [self, section] {
            if (self) {
                self->addRow(section);
            }
        },
        true, pricingAccent(), true);
    add->setObjectName(QStringLiteral("pricingAddRow"));
    inner->addWidget(add);

    auto *markupLine = new QHBoxLayout;
    auto *markupColumn = new QVBoxLayout;
    TextField *markup = pricingField(markupColumn, QStringLiteral("Markup (%)"), m_draft.markupTexts.value(section),
                                     true, QStringLiteral("pricingMarkup"));
    if (auto *line = qobject_cast<QLineEdit *>(markup->editor())) {
        line->setPlaceholderText(QStringLiteral("0"));
    }
    onPricingEdit(markup, this, [self, section](QString text) {
        // The setText() calls below raise textChanged on other markup fields and come back into
        // this same handler. The flag stops those nested calls, which would otherwise be taken for
        // edits by the user.
        if (!self || self->m_applyingMarkup) {
            return;
        }
        // The draft decides which other sections take over this markup and returns their names; it
        // has already stored their texts, and the loop only copies these into the fields.
        const QStringList followers = self->m_draft.markupChanged(section, text);
        self->m_applyingMarkup = true;
        for (const QString &follower : followers) {
            // A follower without a field in the map is passed over.
            if (TextField *field = self->m_markups.value(follower)) {
                field->setText(self->m_draft.markupTexts.value(follower));
            }
        }
        self->m_applyingMarkup = false;
        // Runs once, after all followers are filled, so the sums are worked out from the finished
        // set of markups.
        self->refreshFigures();
    });
    m_markups.insert(section, markup);
    markupLine->addLayout(markupColumn, 1);
    auto *figures = new QVBoxLayout;
    // The order matters: refreshFigures() writes cost, markup and total by position.
    QList<QLabel *> labels;
    for (int i = 0; i < 3; ++i) {
        auto *label = pricingText(QString(), 12, QFont::DemiBold);
        figures->addWidget(label);
        labels.append(label);
    }
    m_sectionFigures.insert(section, labels);
    markupLine->addLayout(figures, 1);
    inner->addLayout(markupLine);

    content->setVisible(toggle->isChecked());
    connect(toggle, &QToolButton::toggled, this, [self, section, content](bool open) {
        if (self) {
            self->m_expanded.insert(section, open);
            content->setVisible(open);
        }
    });
    column->addWidget(content);
    return card;
}

// Holds the sums over all sections and the Omit field. Omit is stored among the statement fields
// but is edited here, beside the client value it lowers, and unlike the fields in
// statementDetails() it refreshes the figures on each edit.
QWidget *MobileVariationPricingSheet::totalsPanel() {
    QPointer<MobileVariationPricingSheet> self(this);
    auto *card = pricingCard();
    card->setObjectName(QStringLiteral("pricingTotals"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);
    for (const char *figure : {"cost", "markup"}) {
        auto *label = pricingText(QString(), 14, QFont::DemiBold, siteRole::onSurface);
        label->setObjectName(QStringLiteral("pricingTotal-") + QString::fromLatin1(figure));
        // The key is the name that figureText() understands.
        m_totals.insert(QString::fromLatin1(figure), label);
        column->addWidget(label);
    }
    TextField *omit = pricingField(column, QStringLiteral("Omit (\u00A3) \u2014 optional deduction"),
                                   m_draft.statementFields.value(QStringLiteral("omit")), true,
                                   QStringLiteral("pricingStatement-omit"));
    onPricingEdit(omit, this, [self](QString text) {
        if (self) {
            self->m_draft.statementFields[QStringLiteral("omit")] = text;
            self->refreshFigures();
        }
    });
    m_statementFields.insert(QStringLiteral("omit"), omit);
    auto *client = pricingText(QString(), 20, QFont::Black, siteRole::onSurface);
    client->setObjectName(QStringLiteral("pricingTotal-client"));
    m_totals.insert(QStringLiteral("client"), client);
    column->addWidget(client);
    column->addWidget(pricingText(QStringLiteral("Calculated cost plus markup, less Omit. This "
                                                 "value is submitted to the client."),
                                  12));
    return card;
}

// Recreates all fields from the draft. It is needed when the set of rows changes or a new document
// arrives; edits of single values go through refreshFigures() instead. What the user typed
// survives because each edit was already written to the draft.
void MobileVariationPricingSheet::rebuildBody() {
    QPointer<MobileVariationPricingSheet> self(this);
    clearLayout(m_bodyColumn);
    // These maps and lists point at widgets of the body just cleared. They are emptied before
    // anything can look a stale pointer up, and the panels below fill them again.
    m_markups.clear();
    m_statementFields.clear();
    m_rowFields.clear();
    m_rowCosts.clear();
    m_sectionSubtitles.clear();
    m_sectionFigures.clear();
    m_totals.clear();
    if (!m_draft.document) {
        return;
    }
    m_bodyColumn->addWidget(statementDetails());
    // An unread estimate is only a warning, and the pricing fields follow it as usual.
    if (m_estimateWarning) {
        auto *warning = pricingText(*m_estimateWarning, 13, QFont::DemiBold, siteRole::waitingBanner);
        warning->setObjectName(QStringLiteral("pricingEstimateWarning"));
        m_bodyColumn->addWidget(warning);
    }
    if (m_draft.estimate) {
        m_bodyColumn->addWidget(estimateCard(*m_draft.estimate));
    }
    for (const QString &section : site::pricingSections()) {
        m_bodyColumn->addWidget(sectionPanel(section));
    }
    m_bodyColumn->addWidget(totalsPanel());
    m_bodyColumn->addWidget(fieldLabel(QStringLiteral("Financial Statement Status")));
    QList<QVariant> statuses{QStringLiteral("Pending"), QStringLiteral("Client review"),
                             QStringLiteral("Not required")};
    auto *status = new Dropdown(QVariant(m_draft.status), statuses, [self](QVariant value) {
        if (self) {
            self->setStatus(value.toString());
        }
    });
    status->setObjectName(QStringLiteral("pricingStatus"));
    m_bodyColumn->addWidget(status);
    auto *breakdown = new QCheckBox(QStringLiteral("Include breakdown for client"));
    breakdown->setObjectName(QStringLiteral("pricingIncludeBreakdown"));
    breakdown->setChecked(m_draft.includeBreakdown);
    connect(breakdown, &QCheckBox::toggled, this, [self](bool on) {
        if (self) {
            self->setIncludeBreakdown(on);
        }
    });
    m_bodyColumn->addWidget(breakdown);
    m_bodyColumn->addWidget(pricingText(QStringLiteral("Only select when requested. This exposes the cost lines, "
                                                       "including any overhead/profit line."),
                                        12));
    // Has to come last: the panels above were built with empty figure labels and have registered
    // them by now.
    refreshFigures();
}

// Writes every computed figure into its label from the draft. It is cheap enough for each
// keystroke because it creates no widgets, and it skips labels that have not been built.
void MobileVariationPricingSheet::refreshFigures() {
    // Both lengths are checked because the label list ends at the highest row that was given
    // widgets. A row whose category is not among the sections has a null label or none.
    for (int i = 0; i < m_rowCosts.size() && i < m_draft.priceRows.size(); ++i) {
        if (QLabel *cost = m_rowCosts.at(i)) {
            cost->setText(QStringLiteral("Cost: \u00A3") + site::pricingMoneyText(m_draft.priceRows.at(i).total()));
        }
    }
    for (const QString &section : site::pricingSections()) {
        if (QLabel *subtitle = m_sectionSubtitles.value(section)) {
            subtitle->setText(sectionSubtitle(m_draft.sectionRowCount(section), m_draft.sectionTotal(section)));
        }
        const QList<QLabel *> figures = m_sectionFigures.value(section);
        // A section not yet built gives an empty list, so the size test protects the three
        // positions below.
        if (figures.size() == 3) {
            figures[0]->setText(QStringLiteral("Cost \u00A3") + site::pricingMoneyText(m_draft.sectionCost(section)));
            figures[1]->setText(QStringLiteral("Markup \u00A3") +
                                site::pricingMoneyText(m_draft.sectionMarkup(section)));
            figures[2]->setText(QStringLiteral("Total \u00A3") + site::pricingMoneyText(m_draft.sectionTotal(section)));
        }
    }
    if (QLabel *cost = m_totals.value(QStringLiteral("cost"))) {
        cost->setText(QStringLiteral("Total cost: \u00A3") + figureText(QStringLiteral("cost")));
    }
    if (QLabel *markup = m_totals.value(QStringLiteral("markup"))) {
        markup->setText(QStringLiteral("Total markup: \u00A3") + figureText(QStringLiteral("markup")));
    }
    if (QLabel *client = m_totals.value(QStringLiteral("client"))) {
        client->setText(QStringLiteral("Client value: \u00A3") + figureText(QStringLiteral("client")));
    }
}

// The new row goes to the end of the list, so the indexes of the existing rows stay as they were.
// Ignored while a load or save runs.
void MobileVariationPricingSheet::addRow(const QString &section) {
    if (m_busy) {
        return;
    }
    m_draft.priceRows.append(m_draft.newRow(section));
    // Opens the section so that the new row is visible after the rebuild.
    m_expanded.insert(section, true);
    rebuildBody();
}

// `row` counts over all sections, as in rowField(). Later rows move down by one: after removing
// row 1, the former row 2 is row 1, which is why the body has to be rebuilt at once.
void MobileVariationPricingSheet::removeRow(int row) {
    if (m_busy || row < 0 || row >= m_draft.priceRows.size()) {
        return;
    }
    m_draft.priceRows.removeAt(row);
    rebuildBody();
}

void MobileVariationPricingSheet::setStatus(const QString &status) { m_draft.status = status; }

void MobileVariationPricingSheet::setIncludeBreakdown(bool include) { m_draft.includeBreakdown = include; }

// Fetches the document, finds or prepares the row to price and adds the site team's estimate.
// Results are gathered in locals and put into the sheet in one go at the end, so a sheet closed
// during a wait is never touched and a failed load leaves the draft alone.
QCoro::Task<> MobileVariationPricingSheet::load() {
    QPointer<MobileVariationPricingSheet> self(this);
    // Copied before the first wait, because the members go away with the sheet while the coroutine
    // may still be running.
    const VariationEditorServices services = m_services;
    const site::PricingInputs inputs = m_inputs;
    const bool revising = m_draft.revising;
    std::optional<QString> refusal;
    bool locked = false;
    std::optional<StoredCommercialDocument> document;
    site::PricingRowLoad rowLoad;
    std::optional<VariationResourceEstimate> estimate;
    std::optional<QString> warning;
    try {
        if (!services.storage) {
            // Handled by the catch below like any failed load: this text reaches the log, and the
            // sheet shows loadFailed.
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        const std::optional<QJsonObject> answer = co_await services.storage->loadCommercialVariations(inputs.projectId);
        if (answer) {
            document = StoredCommercialDocument::ofJson(*answer);
        }
        if (!document) {
            refusal = site::pricing_messages::noDocument;
        } else {
            // A refusal can come with the locked flag set; render() then offers Revise Pricing
            // beside the error. The revising flag taken at the start is what lets a second load be
            // judged differently from the first.
            rowLoad = site::pricingRowOf(*document, inputs, revising, Instant::now().utcMicroseconds());
            refusal = rowLoad.refusal;
            locked = rowLoad.decisionLocked;
        }
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "Loading the variation pricing failed:" << failureMessage(error);
        refusal = site::pricing_messages::loadFailed;
    }
    if (!refusal) {
        // Estimates are keyed by the source record's id. The id in the document's row comes first,
        // and the one the caller passed is used if the row names none.
        QString sourceId = jsonScalarText(rowLoad.row.value(LineKey::sourceRecord));
        if (sourceId.isEmpty()) {
            sourceId = inputs.sourceActionId;
        }
        if (!sourceId.isEmpty() && services.listEstimates) {
            // A separate try, so that failing to read estimates costs the user the estimate card
            // and not the whole pricing.
            try {
                const QMap<QString, VariationResourceEstimate> estimates =
                    co_await services.listEstimates(inputs.projectId);
                if (estimates.contains(sourceId)) {
                    estimate = estimates.value(sourceId);
                }
            } catch (const std::exception &error) {
                qCWarning(lcSite) << "Reading the site estimates for pricing failed:" << failureMessage(error);
                warning = site::pricing_messages::estimateUnread;
            }
        }
    }
    // First use of the sheet after the waits; everything above worked on copies.
    if (!self) {
        co_return;
    }
    // Cleared on both the refused and the successful path, as the close guard and the buttons
    // depend on it.
    self->m_busy = false;
    self->m_estimateWarning = warning;
    if (refusal) {
        self->m_error = refusal;
        self->m_decisionLocked = locked;
        self->render();
        co_return;
    }
    // The draft is filled first, then the fields are built from it, and render() last makes them
    // visible, since it shows the body only once the draft has a document.
    site::applyPricingLoad(self->m_draft, *document, rowLoad, estimate);
    self->rebuildBody();
    self->render();
}

QCoro::Task<> MobileVariationPricingSheet::revise() {
    // Set before load(), which copies the flag at its start. Set any later, the row would be
    // looked up as if it were not being revised.
    m_draft.revising = true;
    m_decisionLocked = false;
    m_draft.status = QStringLiteral("Pending");
    m_error.reset();
    m_busy = true;
    // Shows the busy state and removes the old error and the revise button before the wait begins.
    render();
    co_await load();
}

// Asks for the kind of sharing first and saves afterwards, so dismissing the chooser leaves the
// stored pricing as it was.
QCoro::Task<> MobileVariationPricingSheet::chooseShare() {
    QPointer<MobileVariationPricingSheet> self(this);
    auto *choices = new QWidget;
    auto *column = new QVBoxLayout(choices);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *sheet = new MobileBottomSheetShell(this, QStringLiteral("share"), pricingAccent(),
                                             QStringLiteral("Save & Share"), choices, nullptr, 430);
    sheet->setObjectName(QStringLiteral("pricingShareChooser"));
    QPointer<MobileBottomSheetShell> shell(sheet);
    // The chooser's result carries the choice: 1 for the approval link, 2 for the PDF. Button two
    // therefore leads to save(true, true) and button one to save(true, false); any other result
    // means it was dismissed.
    auto *link = siteActionButton(QStringLiteral("Client Approval Link"), QStringLiteral("link"), [shell] {
        if (shell) {
            shell->done(1);
        }
    });
    link->setObjectName(QStringLiteral("pricingShareLink"));
    auto *pdf = siteActionButton(QStringLiteral("Financial Statement PDF"), QStringLiteral("picture_as_pdf"), [shell] {
        if (shell) {
            shell->done(2);
        }
    });
    pdf->setObjectName(QStringLiteral("pricingSharePdf"));
    column->addWidget(link);
    column->addWidget(pdf);
    const int choice = co_await openMobileSheet(sheet);
    if (!self || (choice != 1 && choice != 2)) {
        co_return;
    }
    co_await self->save(true, choice == 2);
}

// Checks, writes the pricing, updates the source record and then shares if asked. The order
// matters: the PDF and the link have to show the pricing just saved. `pdf` has a meaning only when
// `share` is true.
QCoro::Task<> MobileVariationPricingSheet::save(bool share, bool pdf) {
    if (m_busy || !m_draft.document) {
        co_return;
    }
    QPointer<MobileVariationPricingSheet> self(this);
    std::optional<WorkspaceMember> member;
    if (m_services.readMember) {
        // The member is read afresh on each save. A failed read leaves `member` empty, and the
        // refusal check below then decides on that.
        try {
            member = co_await m_services.readMember();
        } catch (const std::exception &error) {
            qCWarning(lcSite) << "Reading the member before pricing failed:" << failureMessage(error);
        }
    }
    if (!self) {
        co_return;
    }
    if (const std::optional<QString> refusal =
            site::pricingSaveRefusal(self->m_draft, member, self->m_inputs.projectWorkspaceId)) {
        self->m_error = refusal;
        self->render();
        co_return;
    }
    // Dereferencing `member` relies on pricingSaveRefusal having refused an empty one. The build
    // works on the draft alone and can refuse too, and nothing has been written up to here.
    const site::PricingSave build = site::buildPricingSave(self->m_draft, member->displayName(), Instant::now(), share);
    if (build.refusal) {
        self->m_error = build.refusal;
        self->render();
        co_return;
    }
    self->m_busy = true;
    self->m_error.reset();
    self->render();
    // Copies: the sheet may close while the writes run.
    const VariationEditorServices services = self->m_services;
    const Project project = self->m_project;
    const site::PricingInputs inputs = self->m_inputs;
    // The marker of the document as it was read goes along with the write, and the revision that
    // comes back is put into the draft. A second save from the same sheet thus starts from the
    // state the first one left.
    const QJsonValue marker = self->m_draft.document->readMarker();
    const bool includeBreakdown = self->m_draft.includeBreakdown;
    const QString description = self->m_draft.variationDescription.trimmed();
    const double clientValue = self->m_draft.clientValue();
    std::optional<QString> failure;
    std::optional<StoredCommercialDocument> savedDocument;
    try {
        const QString revision = co_await saveSiteVariationPricing(services.storage, project.id, marker, build);
        // The writes go on without the sheet; only the draft's update needs it.
        if (self) {
            applySiteVariationPricingSaved(self->m_draft, build, revision);
            savedDocument = self->m_draft.document;
        }
        // Same rule as in load(): the row's own source id first, then the caller's.
        QString noteId = jsonScalarText(build.row.value(LineKey::sourceRecord));
        if (noteId.isEmpty()) {
            noteId = inputs.sourceActionId;
        }
        // The pricing is stored already at this point. If listing or updating the records throws,
        // the sheet stays open with an error, but the saved pricing is not taken back.
        if (!noteId.isEmpty() && services.records) {
            const QList<ProjectActionItem> records = co_await services.records.list(project.id);
            for (const ProjectActionItem &record : records) {
                if (record.id == noteId) {
                    const ProjectActionItem priced =
                        site::pricedMobileVariationSource(record, description, site::pricedRowItemReference(build.row));
                    co_await services.records.update(priced);
                    // Ids identify one record, so the search ends with the first match.
                    break;
                }
            }
        }
        // Sharing needs a widget to anchor at, so it is left out when the sheet has gone; the two
        // writes above are complete by then.
        if (!self) {
            co_return;
        }
        if (share) {
            const QString title = site::pricingShareTitle(project.projectName, QDate::currentDate());
            QWidget *anchor = screenBeneathSheets(self.data());
            if (pdf) {
                // No statement id means the PDF is not limited to one statement.
                const std::optional<QString> statement = inputs.financialStatementId.isEmpty()
                                                             ? std::nullopt
                                                             : std::optional<QString>(inputs.financialStatementId);
                // The statement's PDF is drawn from the document as saved.
                const QJsonObject document = savedDocument ? savedDocument->json() : QJsonObject();
                const QByteArray bytes =
                    co_await services.buildStatementPdf(statement, includeBreakdown, project, document);
                co_await services.sharePdf(anchor, bytes, title + QStringLiteral(".pdf"));
            } else {
                // A link to no web app (the setting left empty, or plain http to
                // another machine) would reach nobody safely.
                if (!isSecureOrLoopbackLink(services.webAppAddress)) {
                    throw AppError(site::pricing_messages::noClientLink);
                }
                // The token is asked for only after the address has passed the check, and having
                // none ends with the same message as having no usable address.
                const std::optional<QString> token = co_await services.storage->getCommercialReviewToken(project.id);
                if (!token) {
                    throw AppError(site::pricing_messages::noClientLink);
                }
                const QUrl link =
                    site::clientApprovalLink(services.webAppAddress, project.id, *token, inputs.financialStatementId);
                // Description and client value were taken before the writes, so the message quotes
                // the figures that this save was built from.
                const QString text = site::clientApprovalText(title, description, clientValue, link);
                co_await services.shareLink(anchor, title, text);
            }
        }
    } catch (const std::exception &error) {
        // Never the link itself: it carries the client's token.
        qCWarning(lcSite) << "Saving or sharing the variation pricing failed:" << failureMessage(error);
        failure = pricingFailureText(error);
    }
    if (!self) {
        co_return;
    }
    // Released before the outcome is shown: after a failure the user can correct and save again,
    // and after a success the close guard no longer holds the sheet.
    self->m_busy = false;
    if (failure) {
        self->m_error = failure;
        self->render();
        co_return;
    }
    // Emitted last, as its receiver closes the sheet. The message tells a plain save from one that
    // was shared.
    Q_EMIT self->saved(share ? site::pricing_messages::savedForReview : site::pricing_messages::savedPricing);
}

// Opens the pricing form in a sheet and resumes when that sheet closes. A member who may not price
// the project, or whose reading failed and is therefore absent, is put to mayPriceProject() before
// any widget is made; a refusal ends here without a message.
QCoro::Task<> showMobileVariationPricing(QWidget *context, VariationEditorServices services, Project project,
                                         site::PricingInputs inputs) {
    QPointer<QWidget> at(context);
    std::optional<WorkspaceMember> member;
    if (services.readMember) {
        try {
            member = co_await services.readMember();
        } catch (const std::exception &error) {
            qCWarning(lcSite) << "Reading the member before pricing failed:" << failureMessage(error);
        }
    }
    // The calling widget may have gone while the member was read, and the sheet needs it as its
    // parent.
    if (!at || !site::mayPriceProject(member, inputs.projectWorkspaceId)) {
        co_return;
    }
    auto *form = new MobileVariationPricingSheet(services, project, inputs);
    auto *sheet = new MobileBottomSheetShell(at, QStringLiteral("request_quote"), pricingAccent(),
                                             QStringLiteral("Price Variation"), form, form->footer(), 780);
    sheet->setObjectName(QStringLiteral("variationPricing"));
    // Closing without saving is refused while a load or save runs.
    QPointer<MobileVariationPricingSheet> guarded(form);
    sheet->setCloseGuard([guarded] { return !guarded || !guarded->busy(); });
    // Found before the sheet opens and held weakly, since the closing message is shown on that
    // screen after an edit of any length.
    QPointer<QWidget> beneath(screenBeneathSheets(at.data()));
    QObject::connect(form, &MobileVariationPricingSheet::saved, sheet, [sheet, beneath](const QString &message) {
        // The sheet is closed first and the message goes to the screen beneath, where it remains
        // visible.
        sheet->accept();
        if (beneath) {
            showTransientMessage(beneath, message);
        }
    });
    // Started before the wait below, which lasts until the sheet is closed; started after it, the
    // form would never be filled while on view.
    async::detach(form->load(), form, lcSite);
    co_await openMobileSheet(sheet);
}

} // namespace pellorin::site
