/*
 * Builds the client's review of a commercial statement: a header with the main figures, registers
 * of lines, a card for a line with its history, breakdown, evidence and inputs, and the photo
 * tiles. A register starts with placeholders of an estimated height; card() builds a card when it
 * is asked for, and setAside() hides it behind a placeholder of its real height. A card does not
 * change the line it was built from: it hands a function to the context's edit callback, which
 * applies it. Photos are decoded on worker threads through a store shared by reference, and their
 * tiles are filled on return.
 */
#include "features/commercial/presentation/commercial_client_review_cards.h"

#include "async/detach.h"
#include "core/theme/contrast.h"
#include "core/theme/metrics.h"
#include "core/theme/portal_palette.h"
#include "features/commercial/domain/client_review_answers.h"
#include "model/commercial/data/commercial_logging.h"
#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_journal.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "model/commercial/domain/project_week.h"
#include "model/records/domain/cover_tile.h"
#include "model/records/domain/inline_images.h"
#include "shared/input/picture_preview.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/picture_button.h"

#include <QComboBox>
#include <QCoroFuture>
#include <QtConcurrent>
#include <QHeaderView>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::commercial {

namespace {

namespace crp = commercialreviewpalette;

// fromRgba keeps the alpha held in the value; the QColor constructor that takes a QRgb would drop
// it and make the colour opaque.
QColor reviewColour(QRgb value) { return QColor::fromRgba(value); }

// Works on its own copy and replaces the alpha outright: a share of 0.10 gives 10% whatever alpha
// the colour had before.
QColor withAlpha(QColor colour, qreal share) {
    colour.setAlphaF(float(share));
    return colour;
}

// Writes the alpha as a fraction with three decimals, so opaque red becomes "rgba(255, 0, 0,
// 1.000)". The fixed notation keeps an exponent out of the style sheet for very small values.
QString cssColour(const QColor &colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

// A figure box of the header: the label over the value, the value cut with an ellipsis.
QWidget *reviewMetric(const QString &label, const QString &value, bool highlighted) {
    const QColor white = reviewColour(crp::darkInk);
    // The highlighted figure sits on the accent, deepened where white would not read on it.
    const QColor fill =
        highlighted ? contrast::readableFace(reviewColour(crp::accent), [white](const QColor &) { return white; })
                    : reviewColour(crp::logoBox);
    // The highlighted box has a border of its own fill, so no edge shows around it. The label and
    // value are also set as properties, which lets the box be read without searching its labels.
    auto *box = new ClientReviewBox(fill, highlighted ? fill : reviewColour(crp::headerBorder), 10);
    box->setObjectName(QStringLiteral("clientReviewMetric"));
    box->setProperty("metricLabel", label);
    box->setProperty("metricValue", value);
    box->setFixedWidth(210);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::row);
    column->setSpacing(space::hairline);
    column->addWidget(clientReviewText(label, 12, false, highlighted ? white : reviewColour(crp::darkMuted), false));
    QLabel *figure = clientReviewText(value, 18, true, white, false);
    figure->setMinimumWidth(0);
    // The box has a fixed width of 210 pixels, so the tool tip carries the full value for a figure
    // that does not fit.
    figure->setToolTip(value);
    column->addWidget(figure);
    return box;
}

// A money chip of a line: the label over the amount.
QWidget *moneyChip(const QString &label, double amount) {
    // The fixed width keeps the three chips of a card in line with those of the cards above and
    // below it.
    auto *chip = new ClientReviewBox(reviewColour(crp::nearWhite), reviewColour(crp::greyBorder), 8);
    chip->setObjectName(QStringLiteral("clientMoneyChip"));
    chip->setProperty("chipLabel", label);
    chip->setProperty("chipValue", commercial::moneyText(amount));
    chip->setFixedWidth(114);
    auto *column = new QVBoxLayout(chip);
    column->setContentsMargins(insets::chip);
    column->setSpacing(space::none);
    column->addWidget(clientReviewText(label, 11, false, reviewColour(crp::muted), false));
    column->addWidget(clientReviewText(commercial::moneyText(amount), 13, true, reviewColour(crp::ink), false));
    return chip;
}

// "Status: Approved" on a tint of the pill's colour.
QWidget *historyPill(const QString &label, const QString &value, QColor colour, const QColor &ground) {
    // The radius of 999 stands for fully round ends, as ClientReviewBox::paintEvent() cuts it to
    // half the height of the pill.
    auto *pill = new ClientReviewBox(withAlpha(colour, 0.10), withAlpha(colour, 0.28), 999);
    // Readability is judged against what the eye sees, the 10% tint laid over `ground`. The caller
    // must therefore pass the colour the pill really sits on; another one could give an ink that
    // is too faint.
    const QColor ink = contrast::readableInk(colour, contrast::laidOver(withAlpha(colour, 0.10), ground));
    pill->setObjectName(QStringLiteral("clientHistoryPill"));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(insets::chip);
    QLabel *text = clientReviewText(label + QStringLiteral(": ") + value, 12, true, ink, false);
    text->setObjectName(QStringLiteral("clientHistoryPillText"));
    row->addWidget(text);
    return pill;
}

// One entry of the history. Whether it came from the contractor decides the colour, the title, the
// form of the date and the name used when no responder was recorded. `ground` is the face of the
// panel around it and is passed on to the pills.
QWidget *historyEntry(const CommercialJournalEntry &entry, const QColor &ground) {
    const bool contractor = commercial::isContractorEntry(entry);
    const QColor colour = reviewColour(contractor ? crp::amber : crp::sky);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("clientHistoryEntry"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    auto *title = new QHBoxLayout;
    auto *bar = new ClientReviewBox(colour, colour, 2);
    bar->setFixedSize(4, 16);
    title->addWidget(bar);
    title->addWidget(
        clientReviewText(contractor ? QStringLiteral("Contractor update") : QStringLiteral("Client response"), 13, true,
                         reviewColour(crp::ink), false),
        1);
    // A contractor entry shows the date alone, a client response may show the time as well. Where
    // no date text results, the label is left out.
    const QString date = contractor ? commercial::clientResponseDate(entry.createdAt)
                                    : commercial::clientResponseDateAndOptionalTime(entry.createdAt);
    if (!date.isEmpty()) {
        title->addWidget(clientReviewText(date, 12, false, reviewColour(crp::muted), false));
    }
    column->addLayout(title);
    auto *pills = new QWidget;
    auto *flow = new FlowLayout(pills, space::related);
    flow->setContentsMargins(insets::flush);
    if (!entry.status.trimmed().isEmpty()) {
        flow->addWidget(historyPill(QStringLiteral("Status"), entry.status.trimmed(), colour, ground));
    }
    // A blank responder falls back to the side that wrote the entry, so the "By" pill is present
    // even when the status and signature pills are not.
    const QString by = entry.responder.trimmed().isEmpty()
                           ? (contractor ? QStringLiteral("Contractor") : QStringLiteral("Client"))
                           : entry.responder.trimmed();
    flow->addWidget(historyPill(QStringLiteral("By"), by, reviewColour(crp::slate), ground));
    if (!entry.signature.trimmed().isEmpty()) {
        flow->addWidget(
            historyPill(QStringLiteral("Signed"), entry.signature.trimmed(), reviewColour(crp::slate), ground));
    }
    column->addWidget(pills);
    if (!entry.comment.trimmed().isEmpty()) {
        column->addWidget(clientReviewText(QStringLiteral("Comment"), 11, true, reviewColour(crp::muted), false));
        column->addWidget(clientReviewText(entry.comment.trimmed(), 13, false, reviewColour(crp::ink)));
    }
    if (!entry.rejectedValueNote.trimmed().isEmpty()) {
        column->addWidget(clientReviewText(entry.rejectedValueNote.trimmed(), 12, false, reviewColour(crp::darkAmber)));
    }
    return box;
}

// The five newest shown entries, newest first, and the contractor's note when flagged.
QWidget *historyPanel(const QList<CommercialJournalEntry> &history, bool flagged) {
    // Expects the entries already cut to five and in order, which the card's constructor does. The
    // list may be empty when `flagged` is set, and the panel then holds the heading and the
    // contractor's notice alone.
    auto *panel = new ClientReviewBox(reviewColour(flagged ? crp::flaggedCard : crp::nearWhite),
                                      reviewColour(flagged ? crp::amber : crp::greyBorder), 10);
    panel->setObjectName(QStringLiteral("clientResponseHistory"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::row);
    column->setSpacing(space::related);
    column->addWidget(clientReviewText(QStringLiteral("Response history"), 13, true, reviewColour(crp::ink), false));
    if (flagged) {
        column->addWidget(clientReviewText(QStringLiteral("Contractor update since your last response."), 12, true,
                                           reviewColour(crp::darkAmber)));
    }
    for (const CommercialJournalEntry &entry : history) {
        // The ground must be the same colour as the fill chosen for the panel above, since the ink
        // of the pills is worked out against it.
        column->addWidget(historyEntry(entry, reviewColour(flagged ? crp::flaggedCard : crp::nearWhite)));
    }
    return panel;
}

// The contractor's issued breakdown: its items, total, notes and files.
QWidget *breakdownPanel(const CommercialLine &line, const ClientReviewCardContext &context) {
    // Lays out the heading, rows, total, notes and files from top to bottom. The rows, notes and
    // files are left out when empty, while the divider and the total are shown in any case.
    auto *panel = new ClientReviewBox(reviewColour(crp::violetPanel), reviewColour(crp::violetBorder), 10);
    panel->setObjectName(QStringLiteral("clientBreakdownPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::row);
    column->setSpacing(space::related);
    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(u"request_quote", reviewColour(crp::accent), 18));
    heading->addWidget(icon);
    heading->addWidget(
        clientReviewText(QStringLiteral("Contractor cost breakdown"), 13, true, reviewColour(crp::ink), false), 1);
    // A missing or unreadable issue date gives an invalid value, and the heading then goes without
    // its "Resubmitted" text.
    const QDateTime issued = commercial::isoDateTime(line.breakdownIssuedAt.trimmed());
    if (issued.isValid()) {
        QLabel *when = clientReviewText(
            QStringLiteral("Resubmitted ") + issued.toLocalTime().toString(QStringLiteral("dd MMM yyyy HH:mm")), 12,
            false, contrast::readableInk(reviewColour(crp::muted), reviewColour(crp::violetPanel)), false);
        when->setObjectName(QStringLiteral("clientBreakdownIssued"));
        heading->addWidget(when);
    }
    column->addLayout(heading);
    if (!line.breakdownItems.isEmpty()) {
        // The six columns must agree with the header labels and with the `cells` list below, as
        // all three are matched by position.
        auto *table = new QTableWidget(int(line.breakdownItems.size()), 6);
        table->setObjectName(QStringLiteral("clientBreakdownTable"));
        table->setHorizontalHeaderLabels({QStringLiteral("Category"), QStringLiteral("Description"),
                                          QStringLiteral("Qty"), QStringLiteral("Unit"), QStringLiteral("Rate"),
                                          QStringLiteral("Total")});
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The table does not scroll downwards by itself; the page does. This relies on the fixed
        // height set below being enough for every row.
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setWordWrap(false);
        for (int row = 0; row < line.breakdownItems.size(); ++row) {
            const CommercialBreakdownItem &item = line.breakdownItems.at(row);
            // Rate and quantity are stored as text and read as numbers here. The quantity cell
            // shows the stored text, while the last cell shows the product: a quantity of 3 at a
            // rate of 45.50 comes to 136.50.
            const double rate = commercial::moneyValue(QJsonValue(item.rate));
            const double quantity = commercial::moneyValue(QJsonValue(item.quantity));
            const QStringList cells{item.category,
                                    item.description,
                                    item.quantity,
                                    item.unit,
                                    commercial::moneyText(rate),
                                    commercial::moneyText(quantity * rate)};
            for (int cell = 0; cell < cells.size(); ++cell) {
                // The table takes ownership of the item and deletes it.
                table->setItem(row, cell, new QTableWidgetItem(cells.at(cell)));
            }
        }
        // Done once the cells are filled, as the widths are measured from their contents. The
        // description column is then set to 240 pixels, so that one long description cannot
        // stretch the table.
        table->resizeColumnsToContents();
        table->setColumnWidth(1, 240);
        // Adds up the header, both frame edges and the rows, and the horizontal scroll bar below.
        // A header of 24, a frame of 1, three rows of 30 and a bar of 14 give 24 + 2 + 90 + 14 =
        // 130. The bar's height is counted even when it is not shown, so that it cannot cover the
        // last row.
        int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
        for (int row = 0; row < table->rowCount(); ++row) {
            height += table->rowHeight(row);
        }
        table->setFixedHeight(height + table->horizontalScrollBar()->sizeHint().height());
        column->addWidget(table);
    }
    auto *divider = new ClientReviewBox(reviewColour(crp::violetBorder), reviewColour(crp::violetBorder), 0);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    // The total is asked of the domain function for the line and is not a sum of the cells above.
    QLabel *total =
        clientReviewText(QStringLiteral("Breakdown total: ") + commercial::moneyText(commercial::breakdownTotal(line)),
                         13, true, reviewColour(crp::ink), false);
    total->setObjectName(QStringLiteral("clientBreakdownTotal"));
    total->setAlignment(Qt::AlignRight);
    column->addWidget(total);
    if (!line.breakdownNotes.trimmed().isEmpty()) {
        column->addWidget(clientReviewText(line.breakdownNotes.trimmed(), 13, false, reviewColour(crp::ink)));
    }
    if (!line.breakdownAttachments.isEmpty()) {
        auto *files = new QWidget;
        auto *flow = new FlowLayout(files, space::related);
        flow->setContentsMargins(insets::flush);
        for (const CommercialAttachment &attachment : line.breakdownAttachments) {
            // The button keeps its own copies of the attachment and the callback, so it does not
            // depend on the line or the context after this method returns.
            auto *button = new ClientBreakdownAttachmentButton(attachment, context.openAttachment);
            flow->addWidget(button);
        }
        column->addWidget(files);
    }
    return panel;
}

// The references of a line's photos: the inline pictures as bytes (those that decode as base64;
// the rest dropped) and the other references, trimmed, as text.
struct EvidenceReferences {
    QList<QPair<QString, QByteArray>> images; // the reference and its bytes
    QStringList others;
};

// Sorts the references while keeping their order in both lists. An inline picture that decodes,
// one that does not, a blank text and "Photo 12" give one image and one other reference.
EvidenceReferences evidenceReferences(const QStringList &references) {
    EvidenceReferences found;
    for (const QString &reference : references) {
        if (records::isInlineImage(reference)) {
            if (const std::optional<QByteArray> bytes = records::inlineImageBytes(reference)) {
                found.images.append({reference, *bytes});
            }
        } else if (!reference.trimmed().isEmpty()) {
            found.others.append(reference.trimmed());
        }
    }
    return found;
}

// `tiles` may be null. With it, the pictures are decoded off this thread and shared between tiles;
// without it, a tile decodes its own picture while it is being constructed, which holds up the
// caller.
QWidget *evidencePanel(const EvidenceReferences &evidence, ClientReviewPhotoTiles *tiles) {
    auto *panel = new ClientReviewBox(reviewColour(crp::evidencePanel), reviewColour(crp::greyBorder), 10);
    panel->setObjectName(QStringLiteral("clientEvidencePanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::row);
    column->setSpacing(space::related);
    auto *heading = new QHBoxLayout;
    auto *bar = new ClientReviewBox(reviewColour(crp::amber), reviewColour(crp::amber), 2);
    bar->setFixedSize(4, 16);
    heading->addWidget(bar);
    heading->addWidget(clientReviewText(QStringLiteral("Variation evidence"), 13, true, reviewColour(crp::ink), false));
    // Counts the pictures that could be read, not the references listed as text, so it may say 0
    // above a list of references.
    QLabel *count = clientReviewText(review_cards::photoCountText(int(evidence.images.size())), 12, false,
                                     reviewColour(crp::muted), false);
    count->setObjectName(QStringLiteral("clientEvidenceCount"));
    heading->addWidget(count, 1);
    column->addLayout(heading);
    if (!evidence.images.isEmpty()) {
        auto *row = new QWidget;
        auto *flow = new FlowLayout(row, 10);
        flow->setContentsMargins(insets::flush);
        for (int index = 0; index < evidence.images.size(); ++index) {
            const auto &[reference, bytes] = evidence.images.at(index);
            // Photos are numbered from 1 by their place among the readable pictures, so one that
            // was dropped leaves no gap in the numbers.
            const QString caption = QStringLiteral("Variation photo ") + QString::number(index + 1);
            flow->addWidget(tiles ? new CommercialClientPhotoTile(bytes, caption, tiles->tile(reference, bytes))
                                  : new CommercialClientPhotoTile(bytes, caption));
        }
        column->addWidget(row);
    }
    // The text references have a numbering of their own, which starts again at 1.
    for (int index = 0; index < evidence.others.size(); ++index) {
        QLabel *other = clientReviewText(QString::number(index + 1) + QStringLiteral(". ") + evidence.others.at(index),
                                         12, false, reviewColour(crp::ink));
        other->setObjectName(QStringLiteral("clientEvidenceReference"));
        column->addWidget(other);
    }
    return panel;
}

// A response in the list: a dot of its colour beside the RAG label.
class RagOptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the style draw the row with its hover and selection, then paints the dot and the label
    // over it. The response is read from the item's user data, where the card stores the plain
    // value.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // Without this the style would draw the item's text as well, beneath the label painted
        // below.
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        const QString response = index.data(Qt::UserRole).toString();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The dot is 9 pixels across and centred on the row: a centre at 20 puts it on pixels 16
        // to 24.
        const QRect dot(option.rect.left() + 10, option.rect.center().y() - 4, 9, 9);
        painter->setPen(Qt::NoPen);
        painter->setBrush(review_cards::ragColour(response));
        painter->drawEllipse(dot);
        painter->setPen(option.palette.color(QPalette::Text));
        // The text begins 28 pixels in, clear of the dot that ends at 19, and stops 6 short of the
        // right edge, where a longer label is cut with an ellipsis.
        const QRect text = option.rect.adjusted(28, 0, -6, 0);
        painter->drawText(
            text, Qt::AlignVCenter | Qt::AlignLeft,
            option.fontMetrics.elidedText(review_cards::ragLabel(response), Qt::ElideRight, text.width()));
        // The view goes on to paint other items with this painter, so its pen, brush and hints are
        // put back.
        painter->restore();
    }
};

QIcon ragDot(const QString &response) {
    QPixmap dot(9, 9);
    // A new pixmap has undefined contents, so it is cleared first; otherwise stray pixels could
    // show around the dot.
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(review_cards::ragColour(response));
    painter.drawEllipse(QRectF(0, 0, 9, 9));
    return QIcon(dot);
}

} // namespace

// --- Rules ---------------------------------------------------------------------------------------

namespace review_cards {

// Approved gives "Green - Approved", Disputed and Rejected give red, and whatever else comes back
// from clientResponseValue() is amber. The first word matters beyond the display: the style sheet
// and the cards' "rag" property are both taken from it.
QString ragLabel(const QString &response) {
    const QString value = commercial::clientResponseValue(response);
    QString word = QStringLiteral("Amber");
    if (value == QLatin1String("Approved")) {
        word = QStringLiteral("Green");
    } else if (value == QLatin1String("Disputed") || value == QLatin1String("Rejected")) {
        word = QStringLiteral("Red");
    }
    return word + QStringLiteral(" - ") + value;
}

// Makes the same three-way choice as ragLabel(). The two must change together, because
// styleSheet() pairs the colour from here with the word from there.
QColor ragColour(const QString &response) {
    const QString value = commercial::clientResponseValue(response);
    if (value == QLatin1String("Approved")) {
        return reviewColour(crp::green);
    }
    if (value == QLatin1String("Disputed") || value == QLatin1String("Rejected")) {
        return reviewColour(crp::red);
    }
    return reviewColour(crp::amber);
}

// The style sheet for the review page. Its rules find the widgets by object name, so a name
// changed where a widget is built must be changed here as well.
QString styleSheet() {
    const auto css = [](QRgb value) { return cssColour(reviewColour(value)); };
    QString sheet =
        // The text boxes take their ink from the palette: a colour given here would paint their
        // placeholders in it at half strength, too faint on the white card.
        QStringLiteral("QLineEdit#clientReviewName, QLineEdit#clientReviewSignature, "
                       "QPlainTextEdit#clientReviewComment { background: %1; border: 1px solid %3; "
                       "border-radius: 8px; padding: 6px; }"
                       "QLineEdit#clientReviewName:focus, QLineEdit#clientReviewSignature:focus, "
                       "QPlainTextEdit#clientReviewComment:focus { border: 2px solid %4; }"
                       "QTableWidget#clientBreakdownTable { background: %1; color: %2; gridline-color: %5; }"
                       "QLabel#clientPhotoEnlarge { background: %6; border-radius: 12px; }"
                       "QComboBox#clientReviewResponse { color: %2; border-radius: 8px; padding: 6px 8px; }"
                       "QComboBox#clientReviewResponse QAbstractItemView { background: %1; color: %2; }")
            .arg(css(crp::card), css(crp::ink), css(crp::inputBorder), css(crp::accent), css(crp::greyBorder),
                 css(crp::enlargeCircle));
    // One response stands for each colour: Approved for green, Rejected for red, which Disputed
    // shares, and Pending for amber.
    for (const QString &response :
         {QStringLiteral("Approved"), QStringLiteral("Rejected"), QStringLiteral("Pending")}) {
        const QColor colour = ragColour(response);
        // Takes the word before the first space in lower case, so "Green - Approved" becomes
        // "green". styleResponse() derives the property in the same way; if the two differed, the
        // rule would match no box.
        const QString rag = ragLabel(response).section(QLatin1Char(' '), 0, 0).toLower();
        sheet += QStringLiteral("QComboBox#clientReviewResponse[rag=\"%1\"] { background: %2; border: 1px solid %3; }"
                                "QComboBox#clientReviewResponse[rag=\"%1\"]:focus { border: 2px solid %3; }")
                     .arg(rag, cssColour(withAlpha(colour, 0.08)), cssColour(colour));
    }
    return sheet;
}

// One reads "1 photo attached"; other counts, zero included, take the plural.
QString photoCountText(int count) {
    return QString::number(count) + QStringLiteral(" photo") + (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" attached");
}

} // namespace review_cards

// --- Boxes and text ------------------------------------------------------------------------------

ClientReviewBox::ClientReviewBox(QColor fill, QColor border, int radius, QWidget *parent)
    : QFrame(parent), m_fill(std::move(fill)), m_border(std::move(border)), m_radius(radius) { }

// Paints the box directly, so its colours do not depend on a style sheet. The base class paints
// last, over the fill.
void ClientReviewBox::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_border, 1));
    painter.setBrush(m_fill);
    // Half the shorter side is the largest radius that fits: 999 on a box 26 pixels high becomes
    // 13, which gives round ends.
    const qreal radius = std::min<qreal>(m_radius, std::min(width(), height()) / 2.0);
    // The pen is centred on the path, so half a pixel is taken off at each side. The one-pixel
    // border then lies wholly inside the widget and is not clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QFrame::paintEvent(event);
}

// Makes the labels used throughout the review. The colour goes in through the palette and the size
// in pixels, so a label needs no style rule of its own.
QLabel *clientReviewText(const QString &text, int pixelSize, bool heavy, QColor colour, bool wrap) {
    auto *label = new QLabel(text);
    // Comments, names and descriptions are shown as they were typed. Left to guess, QLabel could
    // take a text with angle brackets for rich text and format it.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(heavy ? QFont::Black : QFont::Normal);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setWordWrap(wrap);
    return label;
}

// --- Header --------------------------------------------------------------------------------------

QWidget *clientReviewLogo(const ProgrammeTitleDefaults &defaults, bool narrow) {
    // Shows the company's logo, or its name when there is no picture that can be read. The outer
    // size depends on `narrow` alone, so the header keeps its shape in both cases.
    auto *box = new ClientReviewBox(reviewColour(crp::logoBox), reviewColour(crp::headerBorder), 12);
    box->setObjectName(QStringLiteral("clientReviewLogo"));
    const QSize size = narrow ? QSize(160, 82) : QSize(188, 76);
    box->setFixedSize(size);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(insets::row);
    const std::optional<QByteArray> bytes = defaults.companyLogoBytes();
    // Missing, empty and undecodable bytes all end in a null image, and from there in the name.
    const QImage image = bytes && !bytes->isEmpty() ? QImage::fromData(*bytes) : QImage();
    if (!image.isNull()) {
        auto *picture = new QLabel(box);
        picture->setObjectName(QStringLiteral("clientReviewLogoPicture"));
        // The picture is scaled to the box less its margins and keeps its proportions, so a wide
        // logo leaves room above and below and is not stretched.
        const QSize inner = size.shrunkBy(insets::row);
        picture->setPixmap(QPixmap::fromImage(image.scaled(inner, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        picture->setAlignment(Qt::AlignCenter);
        layout->addWidget(picture);
        return box;
    }
    const QString name =
        defaults.companyName.trimmed().isEmpty() ? QStringLiteral("Pellorin") : defaults.companyName.trimmed();
    QLabel *text = clientReviewText(name, 16, true, reviewColour(crp::darkInk), true);
    text->setObjectName(QStringLiteral("clientReviewLogoName"));
    text->setAlignment(Qt::AlignCenter);
    // At most two lines, cut with an ellipsis.
    const QFontMetrics metrics(text->font());
    // The room for one line of text; both lines are measured against it with the label's own font.
    const int width = size.width() - insets::row.left() - insets::row.right();
    QString first = name;
    QString rest;
    if (metrics.horizontalAdvance(name) > width) {
        // Breaks at the last space at or before the middle. In "alpha beta gamma delta", 22
        // characters, the search starts at 12 and finds the space at 10, which gives "alpha beta"
        // and "gamma delta".
        const qsizetype cut = name.lastIndexOf(QLatin1Char(' '), name.size() / 2 + 1);
        // With no space to break at, the name stays on one line and is cut with an ellipsis.
        first = cut > 0 ? name.left(cut) : name;
        rest = cut > 0 ? name.mid(cut + 1) : QString();
    }
    text->setText(
        metrics.elidedText(first, Qt::ElideRight, width) +
        (rest.isEmpty() ? QString() : QStringLiteral("\n") + metrics.elidedText(rest, Qt::ElideRight, width)));
    text->setToolTip(name);
    layout->addWidget(text);
    return box;
}

// The arrangement is settled here from `narrow`: logo, texts and button are stacked, or set side
// by side with the spare width going to the texts. Without totals the header ends below them and
// shows no figures.
ClientReviewHeader::ClientReviewHeader(const Project &project, const std::optional<CommercialTotals> &totals,
                                       const ProgrammeTitleDefaults &defaults, bool narrow, const QDateTime &now,
                                       QWidget *parent)
    : ClientReviewBox(reviewColour(crp::headerCard), reviewColour(crp::headerBorder), 16, parent) {
    setObjectName(QStringLiteral("commercialClientReviewHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::page);
    column->setSpacing(space::groups);
    auto *texts = new QWidget;
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(insets::flush);
    textColumn->setSpacing(space::tight);
    QLabel *title = clientReviewText(QStringLiteral("Client Review Financial Statement"), narrow ? 22 : 28, true,
                                     reviewColour(crp::darkInk));
    title->setObjectName(QStringLiteral("clientReviewTitle"));
    textColumn->addWidget(title);
    textColumn->addWidget(clientReviewText(project.projectName, 18, true, reviewColour(crp::darkInk)));
    const QString site = project.siteAddress.value_or(QString()).trimmed();
    textColumn->addWidget(clientReviewText(site.isEmpty() ? QStringLiteral("No site address recorded") : site, 14,
                                           false, reviewColour(crp::darkMuted)));
    // The week is worked out for the moment passed in, not for the clock at the time of painting,
    // so the label stays as it was built.
    textColumn->addWidget(
        clientReviewText(QStringLiteral("Project week: ") + commercial::projectWeekLabel(project, now), 14, false,
                         reviewColour(crp::darkMuted)));
    m_download = new PellorinButton(PellorinButton::Kind::primary, QStringLiteral("Download PDF"),
                                    QStringLiteral("picture_as_pdf"));
    m_download->setObjectName(QStringLiteral("clientReviewDownloadPdf"));
    // The header passes the click on as its own signal; producing the PDF is up to whoever is
    // connected.
    connect(m_download, &QPushButton::clicked, this, &ClientReviewHeader::downloadRequested);
    QWidget *logo = clientReviewLogo(defaults, narrow);
    if (narrow) {
        column->addWidget(logo);
        column->addWidget(texts);
        column->addWidget(m_download);
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(space::sections);
        row->addWidget(logo, 0, Qt::AlignTop);
        row->addWidget(texts, 1);
        row->addWidget(m_download, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    if (totals) {
        auto *figures = new QWidget;
        figures->setObjectName(QStringLiteral("clientReviewFigures"));
        auto *flow = new FlowLayout(figures, space::items);
        flow->setContentsMargins(insets::flush);
        flow->addWidget(
            reviewMetric(QStringLiteral("Contract sum net"), commercial::moneyText(totals->contractSum), false));
        flow->addWidget(
            reviewMetric(QStringLiteral("Approved movement"), commercial::moneyText(totals->approvedMovement), false));
        flow->addWidget(reviewMetric(QStringLiteral("Pending review value"),
                                     commercial::moneyText(totals->pendingMovement), false));
        // The gross total is the one highlighted figure of the four.
        flow->addWidget(
            reviewMetric(QStringLiteral("Gross incl. VAT"), commercial::moneyText(totals->grossTotal()), true));
        column->addWidget(figures);
    }
}

// A band tinted with the notice's colour: 12% for the fill, 45% for the border and full strength
// for the symbol. The texts keep the ink for dark ground whatever the colour, so the colour marks
// the kind of notice and does not affect reading.
QWidget *clientReviewNotice(const QString &symbol, const QString &title, const QString &message, QColor colour) {
    auto *band = new ClientReviewBox(withAlpha(colour, 0.12), withAlpha(colour, 0.45), 12);
    band->setObjectName(QStringLiteral("clientReviewNotice"));
    band->setProperty("noticeTitle", title);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(insets::panel);
    row->setSpacing(space::items);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(symbol, colour, 22));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(clientReviewText(title, 15, true, reviewColour(crp::darkInk)));
    QLabel *text = clientReviewText(message, 13, false, reviewColour(crp::darkInk));
    text->setObjectName(QStringLiteral("clientReviewNoticeText"));
    texts->addWidget(text);
    row->addLayout(texts, 1);
    auto *key = new PellorinValueKeyButton(false);
    key->setObjectName(QStringLiteral("clientReviewNoticeValueKey"));
    row->addWidget(key, 0, Qt::AlignTop);
    return band;
}

QWidget *pellorinFooterNote() {
    QLabel *note = clientReviewText(QStringLiteral("Produced with Pellorin"), 12, false, reviewColour(crp::darkMuted));
    note->setObjectName(QStringLiteral("pellorinFooterNote"));
    note->setAlignment(Qt::AlignCenter);
    return note;
}

// --- Registers -----------------------------------------------------------------------------------

struct ClientReviewSection::Slot {
    // The section's own copy, taken at construction and not updated by edits. What the client
    // typed lives in the card's widgets, which is one reason why setAside() hides a card and does
    // not delete it.
    CommercialLine line;
    // Always in the cards layout and never hidden (showing a widget lays out every layout above it
    // at once); of no height while the card is in its place.
    QWidget *placeholder = nullptr;
    ClientReviewLineCard *card = nullptr; // once built, after its placeholder
    bool shown = false;                   // the card in its place
};

// Makes a placeholder for each line and no cards, so a long register opens quickly. The context
// and section name are kept as members because card() needs them later.
ClientReviewSection::ClientReviewSection(const QString &title, const QString &subtitle, QList<CommercialLine> lines,
                                         QColor accent, const QString &section, ClientReviewCardContext context,
                                         QWidget *parent)
    : ClientReviewBox(reviewColour(crp::card), reviewColour(crp::cardRule), 16, parent), m_context(std::move(context)),
      m_section(section) {
    setObjectName(QStringLiteral("clientReviewSection"));
    setProperty("section", section);
    auto *column = new QVBoxLayout(this);
    // There are no side margins here, so the cards and their rules run the full width of the box;
    // the heading brings its own.
    column->setContentsMargins(space::none, space::groups, space::none, space::tight);
    column->setSpacing(space::none);
    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(space::groups, space::none, space::groups, space::groups);
    heading->setSpacing(space::items);
    auto *bar = new ClientReviewBox(accent, accent, 4);
    bar->setFixedSize(8, 42);
    heading->addWidget(bar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(clientReviewText(title, 18, true, reviewColour(crp::ink)));
    texts->addWidget(clientReviewText(subtitle, 13, false, reviewColour(crp::muted)));
    heading->addLayout(texts, 1);
    column->addLayout(heading);
    auto *divider = new ClientReviewBox(reviewColour(crp::cardRule), reviewColour(crp::cardRule), 0);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    m_cards = new QVBoxLayout;
    m_cards->setContentsMargins(insets::flush);
    m_cards->setSpacing(space::none);
    column->addLayout(m_cards);
    m_slots.reserve(lines.size());
    for (CommercialLine &line : lines) {
        // The line is moved out of `lines`, which this constructor owns as a by-value parameter.
        // The placeholder gets its parent when it is added to the layout; the slot itself is freed
        // by the destructor.
        auto *slot = new Slot{std::move(line), new QWidget, nullptr, false};
        slot->placeholder->setObjectName(QStringLiteral("clientReviewCardPlaceholder"));
        // An estimate, as the real height is known only once the card has been built and laid out.
        slot->placeholder->setFixedHeight(ClientReviewLineCard::expectedHeight(slot->line, m_context.narrow));
        m_cards->addWidget(slot->placeholder);
        m_slots.append(slot);
    }
}

// Frees the slots alone. Placeholders and cards are child widgets of the section and are deleted
// by Qt. The destructor has to stand below the definition of Slot, as deleting an incomplete type
// would not run its destructor.
ClientReviewSection::~ClientReviewSection() { qDeleteAll(m_slots); }

qsizetype ClientReviewSection::lineCount() const { return m_slots.size(); }

qint64 ClientReviewSection::lineId(qsizetype index) const { return m_slots.at(index)->line.id; }

bool ClientReviewSection::isShown(qsizetype index) const { return m_slots.at(index)->shown; }

// Gives the place in the section's coordinates, of the card when it is shown and of its
// placeholder otherwise. It is as current as the last layout pass, so a change of height shows
// here after the layout has run.
QRect ClientReviewSection::placeOf(qsizetype index) const {
    const Slot &slot = *m_slots.at(index);
    return slot.shown ? slot.card->geometry() : slot.placeholder->geometry();
}

// The estimate for the present width, even when the card is already built; placeOf() gives the
// room a line really takes.
int ClientReviewSection::expectedHeight(qsizetype index) const {
    return ClientReviewLineCard::expectedHeight(m_slots.at(index)->line, m_context.narrow);
}

// Returns the card of a line, built on the first call and put in place of its placeholder. Calling
// it again for a shown card changes nothing. The index must be within lineCount().
ClientReviewLineCard *ClientReviewSection::card(qsizetype index) {
    Slot &slot = *m_slots[index];
    if (!slot.card) {
        slot.card = new ClientReviewLineCard(slot.line, m_section, m_context);
        m_cards->insertWidget(m_cards->indexOf(slot.placeholder) + 1, slot.card);
    }
    if (!slot.shown) {
        // Collapsed before the card is shown. Showing it lays out the page at once, and the line
        // would otherwise take up both heights for that moment and push the lines below it down.
        slot.placeholder->setFixedHeight(0);
        // Shown with the register, even when built while the register itself is being shown.
        slot.card->show();
        slot.shown = true;
    }
    return slot.card;
}

// Hides a shown card and holds its place. The card keeps its contents and returns as it was
// through card(); a line that is not shown is left alone.
void ClientReviewSection::setAside(qsizetype index) {
    Slot &slot = *m_slots[index];
    if (!slot.shown) {
        return;
    }
    // The card's real height and not the estimate, so the lines below stay where they are and the
    // page does not jump.
    slot.placeholder->setFixedHeight(slot.card->height());
    slot.card->hide();
    slot.shown = false;
}

// Turns the register to the other arrangement; a call with the present one does nothing. Cards
// that are set aside are turned too, so they are right when they come back.
void ClientReviewSection::setNarrow(bool narrow) {
    if (m_context.narrow == narrow) {
        return;
    }
    // Stored before the loop and used by card() later, so a card built after the change starts in
    // the new arrangement.
    m_context.narrow = narrow;
    for (Slot *slot : std::as_const(m_slots)) {
        if (slot->card) {
            slot->card->setNarrow(narrow);
        }
        // The placeholder of a shown card must stay at height 0. For the others the new estimate
        // replaces a height that belonged to the former width, including one recorded by
        // setAside().
        if (!slot->shown) {
            slot->placeholder->setFixedHeight(ClientReviewLineCard::expectedHeight(slot->line, narrow));
        }
    }
}

// Builds the whole card from the line, top to bottom, leaving out the panels that have nothing to
// show. The line and the context are read here and not kept, so later changes to them do not reach
// a card that is already built.
ClientReviewLineCard::ClientReviewLineCard(const CommercialLine &line, const QString &section,
                                           const ClientReviewCardContext &context, QWidget *parent)
    : QFrame(parent), m_flagged(commercial::hasContractorUpdateSinceClientResponse(line)) {
    setObjectName(QStringLiteral("commercialClientReviewCard"));
    setProperty("section", section);
    setProperty("lineId", line.id);
    setProperty("flagged", m_flagged);
    QList<CommercialJournalEntry> history = commercial::journalEntriesForDisplay(line);
    // Turned round before it is cut, so that the newest entries are the ones kept: of entries 1 to
    // 7, oldest first, it leaves 7, 6, 5, 4 and 3. Cutting first would keep the five oldest.
    std::reverse(history.begin(), history.end());
    history = history.mid(0, 5);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::items);

    auto *identity = new QWidget;
    m_identity = identity;
    auto *identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(insets::flush);
    identityRow->setSpacing(space::items);
    QLabel *item = clientReviewText(line.item.trimmed().isEmpty() ? QStringLiteral("-") : line.item.trimmed(), 15, true,
                                    reviewColour(crp::ink));
    item->setObjectName(QStringLiteral("clientReviewItem"));
    // A fixed column, so the descriptions of all the cards begin at the same distance from the
    // edge.
    item->setFixedWidth(42);
    item->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    identityRow->addWidget(item, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    QLabel *description = clientReviewText(
        line.description.trimmed().isEmpty() ? QStringLiteral("No description recorded") : line.description.trimmed(),
        15, true, reviewColour(crp::ink));
    description->setObjectName(QStringLiteral("clientReviewDescription"));
    texts->addWidget(description);
    // Only the parts that are filled in are joined: a requester and a B/Q reference without a date
    // read "Requested by Site team | B/Q 4.2". With none of the three, the line is left out.
    QStringList request;
    if (!line.requestedBy.trimmed().isEmpty()) {
        request << QStringLiteral("Requested by ") + line.requestedBy.trimmed();
    }
    if (!line.requestedDate.trimmed().isEmpty()) {
        request << QStringLiteral("on ") + line.requestedDate.trimmed();
    }
    if (!line.bqRef.trimmed().isEmpty()) {
        request << QStringLiteral("B/Q ") + line.bqRef.trimmed();
    }
    if (!request.isEmpty()) {
        texts->addWidget(clientReviewText(request.join(QStringLiteral(" | ")), 12, false, reviewColour(crp::muted)));
    }
    if (m_flagged) {
        auto *tag = new ClientReviewBox(withAlpha(reviewColour(crp::amber), 0.14), reviewColour(crp::amber), 999);
        tag->setObjectName(QStringLiteral("clientReviewUpdatedTag"));
        auto *tagRow = new QHBoxLayout(tag);
        tagRow->setContentsMargins(insets::chip);
        // The tag appears on flagged cards only, so its tint is laid over the flagged card's
        // colour to find the ground its ink has to be readable on.
        const QColor tagGround =
            contrast::laidOver(withAlpha(reviewColour(crp::amber), 0.14), reviewColour(crp::flaggedCard));
        tagRow->addWidget(clientReviewText(QStringLiteral("Updated since latest client response"), 12, true,
                                           contrast::readableInk(reviewColour(crp::darkAmber), tagGround), false));
        texts->addWidget(tag, 0, Qt::AlignLeft);
    }
    identityRow->addLayout(texts, 1);

    auto *chips = new QWidget;
    m_chips = chips;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(insets::flush);
    chipRow->setSpacing(space::related);
    chipRow->addWidget(moneyChip(QStringLiteral("Value"), commercial::lineValue(line)));
    chipRow->addWidget(moneyChip(QStringLiteral("Omit"), commercial::moneyValue(QJsonValue(line.omit))));
    chipRow->addWidget(moneyChip(QStringLiteral("Add"), commercial::moneyValue(QJsonValue(line.add))));
    // A QBoxLayout and not a QHBoxLayout, so that setNarrow() can turn its direction without
    // building the widgets again.
    m_top = new QBoxLayout(QBoxLayout::LeftToRight);
    m_top->addWidget(identity);
    m_top->addWidget(chips);
    column->addLayout(m_top);

    // The panel also appears for a flagged line with no entries to show, as it carries the notice
    // of the contractor's update.
    if (!history.isEmpty() || m_flagged) {
        column->addWidget(historyPanel(history, m_flagged));
    }
    if (commercial::hasIssuedBreakdown(line)) {
        column->addWidget(breakdownPanel(line, context));
    }
    // Tests what could be read from the references, not the references themselves: a line whose
    // photos are all blank or undecodable gets no evidence panel.
    if (const EvidenceReferences evidence = evidenceReferences(line.photoUrls);
        !evidence.images.isEmpty() || !evidence.others.isEmpty()) {
        column->addWidget(evidencePanel(evidence, context.photoTiles.get()));
    }

    m_comment = new QPlainTextEdit;
    m_comment->setObjectName(QStringLiteral("clientReviewComment"));
    m_comment->setPlaceholderText(QStringLiteral("Client comment / dispute"));
    m_comment->setAccessibleName(QStringLiteral("Client comment / dispute"));
    // Set before the signal is connected further down, so that loading the stored comment does not
    // count as an edit by the client. The same goes for the response chosen below.
    m_comment->setPlainText(line.clientComment);
    const int lineHeight = m_comment->fontMetrics().lineSpacing();
    // Room for two to four lines of the box's font plus 20 pixels: a line spacing of 17 gives 54
    // to 88.
    m_comment->setMinimumHeight(2 * lineHeight + 20);
    m_comment->setMaximumHeight(4 * lineHeight + 20);
    m_response = new QComboBox;
    m_response->setObjectName(QStringLiteral("clientReviewResponse"));
    m_response->setAccessibleName(QStringLiteral("RAG response"));
    m_response->setItemDelegate(new RagOptionDelegate(m_response));
    for (const QString &value : commercial::clientResponseValues()) {
        // The third argument is the item's user data. The delegate and the change handler read the
        // plain value from there and do not have to take the label apart.
        m_response->addItem(ragDot(value), review_cards::ragLabel(value), value);
    }
    // The stored status is first turned into one of the response values, so the list and the
    // colour start from the same value.
    const QString current = commercial::clientResponseValue(line.clientStatus);
    m_response->setCurrentIndex(int(commercial::clientResponseValues().indexOf(current)));
    styleResponse(current);

    auto *responseBox = new QWidget;
    m_responseBox = responseBox;
    auto *responseColumn = new QVBoxLayout(responseBox);
    responseColumn->setContentsMargins(insets::flush);
    responseColumn->setSpacing(space::tight);
    responseColumn->addWidget(clientReviewText(QStringLiteral("RAG response"), 12, true, reviewColour(crp::muted)));
    responseColumn->addWidget(m_response);
    auto *commentBox = new QWidget;
    m_commentBox = commentBox;
    auto *commentColumn = new QVBoxLayout(commentBox);
    commentColumn->setContentsMargins(insets::flush);
    commentColumn->setSpacing(space::tight);
    commentColumn->addWidget(
        clientReviewText(QStringLiteral("Client comment / dispute"), 12, true, reviewColour(crp::muted)));
    commentColumn->addWidget(m_comment);
    m_inputs = new QBoxLayout(QBoxLayout::LeftToRight);
    m_inputs->addWidget(commentBox);
    m_inputs->addWidget(responseBox);
    column->addLayout(m_inputs);
    // setNarrow() returns early when nothing changes. Starting from the opposite value makes the
    // first call set directions, spacing and stretch in full.
    m_narrow = !context.narrow;
    setNarrow(context.narrow);

    // The handlers run long after `line` and `context` may have gone, so they hold copies of the
    // callback, the section name and the line's id.
    const auto edit = context.edit;
    const qint64 id = line.id;
    // Runs on every change of the text and sends the whole comment, not the difference. The
    // function passed on carries its own copy of the text, so it does not need the card when it is
    // applied.
    connect(m_comment, &QPlainTextEdit::textChanged, this, [this, edit, section, id] {
        const QString typed = m_comment->toPlainText();
        if (edit) {
            edit(section, id, [typed](CommercialLine &target) { target.clientComment = typed; });
        }
    });
    // The colour follows the choice first and does so even without an edit callback. An index
    // below 0 means that nothing is chosen and is treated as an empty response.
    connect(m_response, &QComboBox::currentIndexChanged, this, [this, edit, section, id](int index) {
        const QString chosen = index < 0 ? QString() : m_response->itemData(index).toString();
        styleResponse(chosen);
        if (edit) {
            // The choice goes through the domain function and is not written to a field here, so
            // the rules for a client's response stay in one place.
            edit(section, id, [chosen](CommercialLine &target) { commercial::chooseClientResponse(target, chosen); });
        }
    });
}

void ClientReviewLineCard::setNarrow(bool narrow) {
    if (m_narrow == narrow) {
        return;
    }
    m_narrow = narrow;
    // Narrow: the identity over the chips and the comment over the response, spaced as the card's
    // own column spaces its parts; otherwise side by side.
    const QBoxLayout::Direction direction = narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    m_top->setDirection(direction);
    m_top->setSpacing(narrow ? space::items : space::groups);
    m_top->setStretchFactor(m_identity, narrow ? 0 : 1);
    m_top->setAlignment(m_chips, narrow ? Qt::AlignLeft : Qt::AlignTop);
    m_inputs->setDirection(direction);
    m_inputs->setSpacing(space::items);
    // Side by side, the comment gets three parts of the width and the response one: 800 pixels to
    // share become 600 and 200. Stacked, the stretch would act on the height, so it is taken away.
    m_inputs->setStretchFactor(m_commentBox, narrow ? 0 : 3);
    m_inputs->setStretchFactor(m_responseBox, narrow ? 0 : 1);
    // Without an alignment the response fills the width of the narrow card; with one it stays at
    // the top beside the taller comment.
    m_inputs->setAlignment(m_responseBox, narrow ? Qt::Alignment() : Qt::AlignTop);
}

int ClientReviewLineCard::expectedHeight(const CommercialLine &line, bool narrow) {
    // About what a card's parts take at the two widths; only the scroll bar's first length and the
    // places of cards not built yet depend on it, never what a built card shows.
    int height = narrow ? 330 : 200;
    // Capped at five, as the card shows no more entries than that.
    const qsizetype history = std::min<qsizetype>(commercial::journalEntriesForDisplay(line).size(), 5);
    // The same test as the card's constructor uses for the history panel. A wide card with two
    // entries and an issued breakdown of three rows comes to 200 + 60 + 180 + 150 + 90 = 680.
    if (history > 0 || commercial::hasContractorUpdateSinceClientResponse(line)) {
        height += 60 + int(history) * 90;
    }
    if (commercial::hasIssuedBreakdown(line)) {
        height += 150 + int(line.breakdownItems.size()) * 30;
    }
    // A flat allowance, whatever the number of photos. It is made as soon as the line has a
    // reference, without decoding it, which would cost too much for an estimate.
    if (!line.photoUrls.isEmpty()) {
        height += 200;
    }
    return height;
}

// Gives the response box the colour of its answer. Called once while the card is built and again
// on each change of the choice.
void ClientReviewLineCard::styleResponse(const QString &response) {
    const QColor colour = review_cards::ragColour(response);
    m_response->setProperty("responseColour", colour.name());
    // The page's style sheet colours the frame by this property.
    m_response->setProperty("rag", review_cards::ragLabel(response).section(QLatin1Char(' '), 0, 0).toLower());
    // Qt does not apply the style sheet's property selectors again when a dynamic property
    // changes. Without this pair of calls the box would keep the colour of the previous response.
    m_response->style()->unpolish(m_response);
    m_response->style()->polish(m_response);
}

// Fills the card and draws a rule along its last row of pixels, which parts it from the next one,
// as the cards are stacked without spacing.
void ClientReviewLineCard::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.fillRect(rect(), reviewColour(m_flagged ? crp::flaggedCard : crp::card));
    painter.fillRect(QRect(0, height() - 1, width(), 1), reviewColour(crp::cardRule));
    QFrame::paintEvent(event);
}

// --- Files and photos ----------------------------------------------------------------------------

ClientBreakdownAttachmentButton::ClientBreakdownAttachmentButton(
    CommercialAttachment attachment, std::function<void(QWidget *, CommercialAttachment)> open, QWidget *parent)
    : PellorinButton(PellorinButton::Kind::outlined, attachment.fileName,
                     attachment.contentType == QLatin1String("application/pdf") ? QStringLiteral("picture_as_pdf")
                                                                                : QStringLiteral("image"),
                     parent),
      m_attachment(std::move(attachment)) {
    // The file name and content type are read for the base class first; bases are initialised
    // before members, so the attachment is moved into m_attachment only after that.
    setObjectName(QStringLiteral("clientBreakdownAttachment"));
    connect(this, &QPushButton::clicked, this, [this, open] {
        // A context without a callback leaves the button in place, and a click on it does nothing.
        // The button passes itself along as the widget the request came from.
        if (open) {
            open(this, m_attachment);
        }
    });
}

namespace {

constexpr QSize photoTile(178, 112);
// Beyond these the picture is not decoded at all: a hostile or broken file must not make the page
// allocate without bound.
constexpr int longestPhotoSide = 12000;
// Applies together with the limit on the sides: 12000 by 4000 is exactly at the bound and passes,
// while 12000 by 4001 is within the side limit but has 48,012,000 pixels and is refused.
constexpr qint64 largestPhotoPixels = 48'000'000;

// Asks for the stored size first and decodes only within the bounds; otherwise it returns a null
// image. It works with QImage and touches no widget or pixmap, because tile() runs it on a worker
// thread.
QImage decodePhotoTile(const QByteArray &bytes) {
    const QSize stored = records::uprightImageSize(bytes);
    const bool bounded = stored.isValid() && stored.width() <= longestPhotoSide &&
                         stored.height() <= longestPhotoSide &&
                         qint64(stored.width()) * stored.height() <= largestPhotoPixels;
    return bounded ? records::decodeCoverTile(bytes, photoTile) : QImage();
}

// Turns a decoded tile into what the button shows, on the GUI thread, where pixmaps belong. A null
// image becomes a plain face of the same size with a centred symbol, so a picture that cannot be
// shown does not alter the layout.
QPixmap photoTilePicture(const QImage &tile) {
    if (!tile.isNull()) {
        return QPixmap::fromImage(tile);
    }
    QPixmap broken(photoTile);
    broken.fill(reviewColour(crp::brokenFill));
    QPainter painter(&broken);
    const QPixmap icon = materialPixmap(u"broken_image", reviewColour(crp::muted), 28);
    painter.drawPixmap((photoTile.width() - icon.width()) / 2, (photoTile.height() - icon.height()) / 2, icon);
    return broken;
}

} // namespace

// Starts one decode for each reference and hands the same future to whoever asks again, whether it
// has finished or not. A failed decode is remembered too and is not tried twice. The map has no
// lock, so calls must come from one thread.
QFuture<QImage> ClientReviewPhotoTiles::tile(const QString &reference, const QByteArray &bytes) {
    const auto found = m_tiles.constFind(reference);
    if (found != m_tiles.constEnd()) {
        return *found;
    }
    ++m_decodes;
    // The bytes are passed to the worker as an implicitly shared copy, so the caller's array may
    // go before the decode ends.
    return *m_tiles.insert(reference, QtConcurrent::run(decodePhotoTile, bytes));
}

// Decodes here and now on the calling thread. decoded() is emitted before the constructor returns,
// so nobody can have connected to it yet; the tile's state tells the same.
CommercialClientPhotoTile::CommercialClientPhotoTile(QByteArray bytes, QString caption, QWidget *parent)
    : CommercialClientPhotoTile(std::move(bytes), std::move(caption), parent, 0) {
    showTile(decodePhotoTile(m_bytes));
}

CommercialClientPhotoTile::CommercialClientPhotoTile(QByteArray bytes, QString caption, QFuture<QImage> tile,
                                                     QWidget *parent)
    : CommercialClientPhotoTile(std::move(bytes), std::move(caption), parent, 0) {
    // A picture decoded earlier is shown at once, without first showing the waiting face and
    // without a coroutine.
    if (tile.isFinished()) {
        showTile(tile.result());
    } else {
        async::detach(showWhenDecoded(std::move(tile)), this, lcCommercial);
    }
}

// The common part of the other two constructors, ending with the waiting face in place. The
// unnamed int carries no value of use; it merely tells this overload apart.
CommercialClientPhotoTile::CommercialClientPhotoTile(QByteArray bytes, QString caption, QWidget *parent, int)
    : ClientReviewBox(reviewColour(crp::card), reviewColour(crp::greyBorder), 10, parent), m_bytes(std::move(bytes)),
      m_caption(std::move(caption)) {
    setObjectName(QStringLiteral("clientPhotoTile"));
    setProperty("caption", m_caption);
    setFixedWidth(photoTile.width() + 2 * space::tight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space::tight, space::tight, space::tight, space::tight);
    column->setSpacing(space::tight);
    // A plain face of the tile's size until its picture is decoded.
    QPixmap waiting(photoTile);
    waiting.fill(reviewColour(crp::evidencePanel));
    m_picture = new PictureButton(waiting, photoTile);
    m_picture->setObjectName(QStringLiteral("clientPhotoTilePicture"));
    m_picture->setToolTip(m_caption);
    // A child of the picture and in no layout, so it lies on top and is placed by hand: it starts
    // at 178 - 30 = 148, is 24 wide, and so ends 6 pixels from the right edge, as far as it is
    // from the top.
    auto *enlarge = new QLabel(m_picture);
    enlarge->setPixmap(materialPixmap(u"open_in_full", QColor::fromRgba(overlaypalette::onColour), 14));
    enlarge->setFixedSize(24, 24);
    enlarge->setAlignment(Qt::AlignCenter);
    enlarge->setObjectName(QStringLiteral("clientPhotoEnlarge"));
    enlarge->move(photoTile.width() - 30, 6);
    connect(m_picture, &QAbstractButton::clicked, this, [this] { preview(); });
    column->addWidget(m_picture);
    column->addWidget(
        clientReviewText(m_caption + QStringLiteral(" - click to enlarge"), 11, false, reviewColour(crp::muted)));
}

// Takes the end of a decode, good or bad. m_decoded is set in both cases, m_shown only for a real
// picture. The signal comes last, so that a listener finds the tile already up to date.
void CommercialClientPhotoTile::showTile(const QImage &tile) {
    m_picture->setPicture(photoTilePicture(tile));
    m_shown = !tile.isNull();
    m_decoded = true;
    Q_EMIT decoded();
}

// Waits for the worker without blocking the page. The future is taken by value, because the
// coroutine goes on after the constructor that started it has returned.
QCoro::Task<> CommercialClientPhotoTile::showWhenDecoded(QFuture<QImage> decoding) {
    QPointer<CommercialClientPhotoTile> self(this);
    const QImage tile = co_await decoding;
    // The tile may be deleted while its picture is still being decoded; the result is then dropped
    // and no member is touched.
    if (!self) {
        co_return;
    }
    self->showTile(tile);
}

// Returns null and opens nothing while the tile still waits for its picture, and also when the
// picture could not be decoded.
QDialog *CommercialClientPhotoTile::preview() {
    // A picture beyond the bounds is not decoded whole for the preview either.
    return m_shown ? showClientPhotoPreview(this, m_bytes, m_caption) : nullptr;
}

} // namespace pellorin::commercial
