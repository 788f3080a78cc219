/*
 * Lays out the supplier rows of a procurement schedule as two panes side by side: a fixed strip
 * with each row's trade, and a band of editable fields that scrolls sideways. One column table
 * decides the fields for both the project and the tender form, and header and rows read it through
 * the same filter, so they stay in step. A row keeps only its id: each field or date edit looks
 * the live row up again, writes to it, repaints the critical order date and then reports the
 * change. Choosing a status, adding a supplier and deleting a row are not done here but passed to
 * callbacks in the options.
 */
#include "features/procurement/presentation/procurement_schedule_table.h"
#include <QCoreApplication>
#include "features/procurement/data/procurement_logging.h"
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/theme/pellorin_theme.h"
#include "features/procurement/domain/procurement_schedule_view.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::procurement {

namespace {

enum class PtColumn {
    company,
    contact,
    number,
    email,
    quoteRequested,
    quoteRequired,
    quoteReceived,
    quotedValue,
    programmeStart,
    leadTime,
    critical,
    orderValue,
    orderNumber,
    status,
    notes,
    actions
};

// The two flags say in which form of the schedule the column appears; the weight is its share of
// the width relative to the other columns shown.
struct PtColumnInfo {
    PtColumn column;
    const char *label;
    int weight;
    bool project;
    bool tender;
};

// The order here is the order on screen. Weights need not add up to a round number: the project
// form shows 14 columns weighing 170 in total and the tender form 11 weighing 131, so the company
// column takes 13/170 of the room in one and 13/131 in the other. A new column also needs a case
// in PtRow::cell, or it shows as an empty widget.
constexpr PtColumnInfo ptColumns[] = {
    {PtColumn::company, "COMPANY NAME", 13, true, true},
    {PtColumn::contact, "CONTACT NAME", 11, true, true},
    {PtColumn::number, "CONTACT NUMBER", 11, true, true},
    {PtColumn::email, "CONTACT EMAIL", 16, true, true},
    {PtColumn::quoteRequested, "QUOTE REQUESTED", 10, false, true},
    {PtColumn::quoteRequired, "QUOTE REQUIRED BY", 10, false, true},
    {PtColumn::quoteReceived, "QUOTE RECEIVED", 10, true, true},
    {PtColumn::quotedValue, "QUOTED VALUE", 11, true, true},
    {PtColumn::programmeStart, "PROGRAMME SOS", 10, true, false},
    {PtColumn::leadTime, "LEAD TIME", 15, true, false},
    {PtColumn::critical, "CRITICAL ORDER", 12, true, false},
    {PtColumn::orderValue, "ORDER VALUE", 11, true, false},
    {PtColumn::orderNumber, "ORDER NUMBER", 11, true, false},
    {PtColumn::status, "STATUS", 15, true, true},
    {PtColumn::notes, "NOTES", 16, true, true},
    {PtColumn::actions, "ACTIONS", 8, true, true},
};

// Header labels, row cells and columnLabels all go through this filter. Taking columns from
// anywhere else could leave a heading above the wrong field.
QList<PtColumnInfo> ptColumnsOf(bool tender) {
    QList<PtColumnInfo> out;
    for (const PtColumnInfo &info : ptColumns) {
        if (tender ? info.tender : info.project) {
            out.append(info);
        }
    }
    return out;
}

constexpr int ptCellHeight = 48;
constexpr int ptGap = 8;
constexpr int ptMargin = 12;

QString ptDateText(const std::optional<QDate> &date, const QString &none) {
    return date ? formatDateMedium(*date) : none;
}

// Lays its cells side by side in proportion to their weights, each cell followed by a gap.
class PtColumnsRow : public QWidget {
public:
    // The row's own height and the height of its cells are separate, so that cells can sit centred
    // in a taller row. The header passes the same value for both and its labels fill it.
    PtColumnsRow(int height, int cellHeight, QWidget *parent = nullptr) : QWidget(parent), m_cellHeight(cellHeight) {
        setFixedHeight(height);
        // A QWidget subclass does not paint a style sheet background by itself; this attribute
        // makes it do so.
        setAttribute(Qt::WA_StyledBackground);
    }
    // Takes ownership of the cell through its parent but does not position it. Positions are set
    // in resizeEvent, so cells are to be added before the row gets its size.
    void add(QWidget *cell, int weight) {
        cell->setParent(this);
        m_cells.append({cell, weight});
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        int total = 0;
        for (const auto &cell : m_cells) {
            total += cell.second;
        }
        // A gap is counted for every cell, the last one included. With a width of 1000 and two
        // cells of weights 1 and 3, room is 1000 - 24 - 16 = 960; the cells become 240 and 720
        // wide and start at 12 and 260.
        const int room = width() - 2 * ptMargin - ptGap * int(m_cells.size());
        double x = ptMargin;
        for (const auto &cell : m_cells) {
            // Position and width stay fractional and are cut to whole pixels only when set, so
            // rounding does not add up across a long row. The test on total avoids dividing by
            // zero when there are no weights.
            const double w = total > 0 ? double(room) * cell.second / total : 0;
            cell.first->setGeometry(int(x), (height() - m_cellHeight) / 2, qMax(0, int(w)), m_cellHeight);
            x += w + ptGap;
        }
    }

private:
    int m_cellHeight;
    QList<QPair<QWidget *, int>> m_cells;
};

// A box tinted with a meaning colour, a dot of it and a date in it.
class PtCriticalCell : public QWidget {
public:
    explicit PtCriticalCell(QWidget *parent = nullptr) : QWidget(parent) { setObjectName("criticalOrder"); }
    // The text is painted rather than held in a label, so it is also set as the accessible name
    // for assistive tools to read.
    void set(const QString &text, const QColor &colour) {
        m_text = text;
        m_colour = colour;
        setAccessibleName(text);
        update();
    }
    QString text() const { return m_text; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One colour gives three strengths: a 12% fill, a 42% outline, and the full colour for dot
        // and text.
        QColor fill = m_colour;
        fill.setAlphaF(0.12);
        QColor edge = m_colour;
        edge.setAlphaF(0.42);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        // The half-pixel inset centres the one-pixel outline on the pixels at the edge, which
        // keeps it sharp and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QPointF(14, height() / 2.0), 4, 4);
        painter.setPen(m_colour);
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        // The dot is centred at 14 with radius 4 and so ends at 18; starting the text at 26 leaves
        // 8 pixels between them.
        painter.drawText(rect().adjusted(26, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
    QColor m_colour;
};

// One supplier row of the band. Cells show the row as it was when built; edits go to the row found
// by id at the time of the edit.
class PtRow : public PtColumnsRow {
public:
    // The row argument is read only while the cells are being built. What handlers need later is
    // copied, such as the id and the trade, or fetched again through target().
    PtRow(const ProcurementScheduleTable::Options &options, const ProcurementScheduleRow &row, bool onlyRow,
          bool programmePackage, QWidget *parent)
        : PtColumnsRow(ProcurementScheduleTable::rowHeight, ptCellHeight, parent), m_options(options), m_id(row.id),
          m_tender(options.tender) {
        setObjectName(row.id);
        setStyleRole(this, "surface", QStringLiteral("procurementRow"));
        setProperty("placed", row.isPlaced());
        for (const PtColumnInfo &info : ptColumnsOf(m_tender)) {
            add(cell(info.column, row, onlyRow, programmePackage), info.weight);
        }
        // Has to follow the loop, because m_critical is set only when the critical column's cell
        // is made.
        refreshCritical();
    }

private:
    // Null when there is no lookup or the lookup finds no row for this id. Callers then drop the
    // edit and do not report a change.
    ProcurementScheduleRow *target() const { return m_options.rowById ? m_options.rowById(m_id) : nullptr; }
    // Call after the new value has been stored: the critical order date is worked out from the
    // live row, and only then is the change passed on.
    void edited() {
        refreshCritical();
        if (m_options.changed) {
            m_options.changed();
        }
    }

    QLineEdit *textField(const QString &name, const QString &text, const QString &hint,
                         std::function<void(ProcurementScheduleRow &, const QString &)> store) {
        auto *field = new QLineEdit(text);
        field->setObjectName(name + u'-' + m_id);
        field->setPlaceholderText(hint);
        // textEdited fires for typing but not for setText, so filling a field from code does not
        // count as an edit. Each keystroke is stored at once. The field is the connection's
        // context object, so the handler goes when the field does.
        QObject::connect(field, &QLineEdit::textEdited, field, [this, store](const QString &typed) {
            if (ProcurementScheduleRow *row = target()) {
                store(*row, typed);
                edited();
            }
        });
        return field;
    }

    // The member pointer lets one function serve both the quoted value and the order value. The
    // typed text is parsed again on each keystroke, and an optional result lets the row hold no
    // amount at all.
    QLineEdit *moneyField(const QString &name, const std::optional<double> &value,
                          std::optional<double> ProcurementScheduleRow::*member) {
        QLineEdit *field = textField(name, procurementMoneyFieldText(value), QStringLiteral("GBP 0.00"),
                                     [member](ProcurementScheduleRow &row, const QString &typed) {
                                         row.*member = procurementMoneyFromText(typed);
                                     });
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return field;
    }

    QPushButton *dateField(const QString &keyPrefix, const QString &helpText, const std::optional<QDate> &value,
                           std::function<void(ProcurementScheduleRow &, QDate)> store) {
        auto *button = new QPushButton(ptDateText(value, QStringLiteral("Select date")));
        button->setObjectName(keyPrefix + u'-' + m_id);
        button->setIcon(materialIcon(u"calendar_today", seriesColour(SeriesHue::Graphite), 16));
        setStyleRole(button, "variant", QStringLiteral("outlined"));
        QObject::connect(button, &QPushButton::clicked, button, [this, button, helpText, value, store] {
            async::detach(pick(button, helpText, value, store), QCoreApplication::instance(), lcProcurement);
        });
        return button;
    }

    // Runs across the time the date picker is open. The arguments are taken by value because the
    // coroutine goes on using them after the click handler has returned.
    QCoro::Task<> pick(QPushButton *button, QString helpText, std::optional<QDate> value,
                       std::function<void(ProcurementScheduleRow &, QDate)> store) {
        // The row or its button may be destroyed while the picker is open, for instance when the
        // table is rebuilt. Both are checked after the wait, before this object's members or the
        // button are used again.
        QPointer<QPushButton> guard(button);
        QPointer<QWidget> self(this);
        const int year = QDate::currentDate().year();
        DatePickerOptions options;
        options.helpText = helpText;
        const QDate initial = value.value_or(QDate::currentDate());
        // The range runs from 1 January ten years back to 1 January twenty years ahead: in 2025
        // that is 2015-01-01 to 2045-01-01.
        const QDate first(year - 10, 1, 1);
        const QDate last(year + 20, 1, 1);
        const std::optional<QDate> chosen =
            co_await showPellorinDatePicker(button, initial, first, last, std::move(options));
        if (!chosen || !guard || !self) {
            co_return;
        }
        // The row is looked up only now, after the wait, since it may have moved or gone in the
        // meantime. If it is gone, the button keeps its old text.
        if (ProcurementScheduleRow *row = target()) {
            store(*row, QDate(chosen->year(), chosen->month(), chosen->day()));
            guard->setText(ptDateText(*chosen, QStringLiteral("Select date")));
            edited();
        }
    }

    // Builds the editor for one column, without a parent; add() then gives it to the row. The
    // columns differ mainly in the small store function that writes the value into the live row.
    QWidget *cell(PtColumn column, const ProcurementScheduleRow &row, bool onlyRow, bool programmePackage) {
        switch (column) {
        case PtColumn::company:
            return textField("company", row.companyName, {},
                             [](ProcurementScheduleRow &r, const QString &t) { r.companyName = t; });
        case PtColumn::contact:
            return textField("contact", row.contactName, {},
                             [](ProcurementScheduleRow &r, const QString &t) { r.contactName = t; });
        case PtColumn::number:
            return textField("number", row.contactNumber, {},
                             [](ProcurementScheduleRow &r, const QString &t) { r.contactNumber = t; });
        case PtColumn::email:
            return textField("email", row.contactEmail, {},
                             [](ProcurementScheduleRow &r, const QString &t) { r.contactEmail = t; });
        case PtColumn::orderNumber:
            return textField("orderNumber", row.orderNumber, QStringLiteral("Order no."),
                             [](ProcurementScheduleRow &r, const QString &t) { r.orderNumber = t; });
        case PtColumn::notes:
            return textField("notes", row.notes, QStringLiteral("Add notes"),
                             [](ProcurementScheduleRow &r, const QString &t) { r.notes = t; });
        case PtColumn::quotedValue:
            return moneyField("quotedValue", row.quotedValue, &ProcurementScheduleRow::quotedValue);
        case PtColumn::orderValue: return moneyField("orderValue", row.orderValue, &ProcurementScheduleRow::orderValue);
        case PtColumn::quoteRequested:
            return dateField("quote-requested", QStringLiteral("Select date quote was requested"),
                             row.quoteRequestedDate, [](ProcurementScheduleRow &r, QDate d) {
                                 r.quoteRequestedDate = d;
                                 // Recording a request moves an outstanding row on to contacted. A
                                 // row with any other status keeps it, so correcting the date
                                 // later does not set the row back.
                                 if (r.status == ProcurementQuoteStatus::outstanding) {
                                     r.status = ProcurementQuoteStatus::contacted;
                                 }
                             });
        case PtColumn::quoteRequired:
            return dateField("quote-required", QStringLiteral("Select date quote is required"), row.quoteRequiredBy,
                             [](ProcurementScheduleRow &r, QDate d) { r.quoteRequiredBy = d; });
        case PtColumn::quoteReceived: {
            const bool tender = m_tender;
            return dateField("quote-received", QStringLiteral("Select date quote was received"), row.quoteReceivedDate,
                             [tender](ProcurementScheduleRow &r, QDate d) {
                                 r.quoteReceivedDate = d;
                                 // On a project an order already placed keeps its status when the
                                 // received date is entered or changed. On a tender the date sets
                                 // quote received whatever the status was.
                                 if (tender || r.status != ProcurementQuoteStatus::orderPlaced) {
                                     r.status = ProcurementQuoteStatus::quoteReceived;
                                 }
                             });
        }
        case PtColumn::programmeStart: {
            // When the trade is one of the programme's packages, the start date is shown as a
            // plain label and cannot be changed here. Other packages get a date button.
            if (programmePackage) {
                auto *label = new QLabel(ptDateText(row.programmeStartDate, QStringLiteral("Not set")));
                label->setObjectName(QStringLiteral("programmeStart-") + m_id);
                label->setWordWrap(true);
                return label;
            }
            return dateField("procurement-date", QStringLiteral("Select proposed programme start"),
                             row.programmeStartDate,
                             [](ProcurementScheduleRow &r, QDate d) { r.programmeStartDate = d; });
        }
        case PtColumn::leadTime: {
            auto *box = new QWidget;
            auto *layout = new QHBoxLayout(box);
            layout->setContentsMargins(insets::flush);
            layout->setSpacing(space::tight);
            // Zero is shown as an empty field with a 0 placeholder, which matches the way back:
            // clearing the field makes toInt() return 0.
            auto *number = new QLineEdit(row.leadTime == 0 ? QString() : QString::number(row.leadTime));
            number->setObjectName(QStringLiteral("leadTime-") + m_id);
            number->setPlaceholderText(QStringLiteral("0"));
            // At most four digits are accepted, so the lead time stays between 0 and 9999 and
            // cannot overflow the conversion.
            number->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), number));
            QObject::connect(number, &QLineEdit::textEdited, number, [this](const QString &typed) {
                if (ProcurementScheduleRow *r = target()) {
                    r->leadTime = typed.toInt();
                    edited();
                }
            });
            auto *unit = new QComboBox;
            unit->setObjectName(QStringLiteral("leadTimeUnit-") + m_id);
            unit->addItem(procurementunit::label(ProcurementLeadTimeUnit::days), int(ProcurementLeadTimeUnit::days));
            unit->addItem(procurementunit::label(ProcurementLeadTimeUnit::weeks), int(ProcurementLeadTimeUnit::weeks));
            // The indexes follow the order in which the two units were added above: days is 0,
            // weeks is 1.
            unit->setCurrentIndex(row.leadTimeUnit == ProcurementLeadTimeUnit::weeks ? 1 : 0);
            // activated is sent only for a choice made by the user, so setting the index from code
            // does not store anything.
            QObject::connect(unit, &QComboBox::activated, unit, [this, unit](int index) {
                if (ProcurementScheduleRow *r = target()) {
                    r->leadTimeUnit = ProcurementLeadTimeUnit(unit->itemData(index).toInt());
                    edited();
                }
            });
            layout->addWidget(number, 2);
            layout->addWidget(unit, 3);
            return box;
        }
        case PtColumn::critical: m_critical = new PtCriticalCell; return m_critical;
        case PtColumn::status: {
            auto *status = new QComboBox;
            status->setObjectName(QStringLiteral("status-") + m_id);
            for (ProcurementQuoteStatus value : procurementstatus::all()) {
                // A tender offers "Order Placed" only to a row that is already placed.
                if (m_tender && value == ProcurementQuoteStatus::orderPlaced && !row.isPlaced()) {
                    continue;
                }
                status->addItem(dotIcon(seriesColour(procurementStatusHue(value)), 12, 8),
                                procurementstatus::label(value), int(value));
            }
            // Found by its stored value rather than by position, because leaving out an entry for
            // a tender shifts the ones after it.
            status->setCurrentIndex(status->findData(int(row.status)));
            const ProcurementQuoteStatus shown = row.status;
            QObject::connect(status, &QComboBox::activated, status, [this, status, shown](int index) {
                const auto chosen = ProcurementQuoteStatus(status->itemData(index).toInt());
                // The control keeps showing the row's status until the page has carried out the choice.
                status->setCurrentIndex(status->findData(int(shown)));
                // Choosing the status already shown does nothing. The callback comes last, after
                // the control has been put back, so nothing in this handler depends on the row
                // once the page has acted.
                if (chosen != shown && m_options.statusChosen) {
                    m_options.statusChosen(m_id, chosen);
                }
            });
            return status;
        }
        case PtColumn::actions: {
            auto *box = new QWidget;
            auto *layout = new QHBoxLayout(box);
            layout->setContentsMargins(insets::flush);
            layout->setSpacing(space::tight);
            QToolButton *add = symbolButton(QStringLiteral("add"),
                                            QStringLiteral("Add another ") + row.trade + QStringLiteral(" supplier"));
            add->setObjectName(QStringLiteral("addSupplier-") + m_id);
            // Copied because the handler outlives the row reference passed in for building.
            const QString trade = row.trade;
            QObject::connect(add, &QToolButton::clicked, add, [this, trade] {
                if (m_options.addSupplier) {
                    m_options.addSupplier(trade);
                }
            });
            // The flags change only the tooltip: the last supplier of a programme package reads as
            // removing the package, any other as deleting a row. The click passes the same id
            // either way.
            QToolButton *remove =
                symbolButton(QStringLiteral("delete"), onlyRow && programmePackage
                                                           ? QStringLiteral("Remove package from procurement schedule")
                                                           : QStringLiteral("Delete supplier row"));
            remove->setObjectName(QStringLiteral("deleteSupplier-") + m_id);
            QObject::connect(remove, &QToolButton::clicked, remove, [this] {
                if (m_options.deleteRow) {
                    m_options.deleteRow(m_id);
                }
            });
            layout->addWidget(add);
            layout->addWidget(remove);
            layout->addStretch(1);
            return box;
        }
        }
        // Every listed column returns from the switch, so this is reached only by a value outside
        // the enum. It keeps the result from ever being null.
        return new QWidget;
    }

    // Does nothing on a tender, which has no critical column. If the row cannot be found, the cell
    // keeps what it last showed.
    void refreshCritical() {
        if (!m_critical) {
            return;
        }
        if (const ProcurementScheduleRow *row = target()) {
            const std::optional<QDate> date = row->criticalOrderDate();
            m_critical->set(ptDateText(date, QStringLiteral("Not set")),
                            statusToneDeepColour(procurementCriticalTone(date, row->isPlaced(), m_options.today)));
        }
    }

    // A reference to the table's own options, not a copy, so that every row shares one set of
    // callbacks. The rows are children of the table and must not be used beyond its life.
    const ProcurementScheduleTable::Options &m_options;
    QString m_id;
    bool m_tender;
    PtCriticalCell *m_critical = nullptr;
};

// The left-hand half of a row. Its height must equal that of PtRow, since the two panes are laid
// out separately and only equal heights keep them level.
QWidget *ptFrozenCell(const ProcurementScheduleRow &row) {
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("frozen-trade-") + row.id);
    cell->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(cell, "surface", QStringLiteral("procurementTrade"));
    cell->setProperty("placed", row.isPlaced());
    cell->setFixedHeight(ProcurementScheduleTable::rowHeight);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(space::items, space::related, space::related, space::related);
    layout->setSpacing(space::hairline);
    auto *trade = new QLabel(cell);
    trade->setWordWrap(true);
    QFont bold = trade->font();
    bold.setBold(true);
    trade->setFont(bold);
    // At most two lines: what would run past them is cut with an ellipsis.
    const QFontMetrics metrics(bold);
    const int line = ProcurementScheduleTable::frozenWidth - 24;
    // The limit is two line widths less about six characters, because word wrap breaks at spaces
    // and seldom fills the first line. With an average character of 7 pixels, 42 are held back.
    // The tooltip carries the full trade name.
    trade->setText(metrics.elidedText(row.trade, Qt::ElideRight, 2 * line - metrics.averageCharWidth() * 6));
    trade->setToolTip(row.trade);
    auto *status = new QLabel(procurementstatus::label(row.status), cell);
    layout->addStretch(1);
    layout->addWidget(trade);
    layout->addWidget(status);
    layout->addStretch(1);
    return cell;
}

} // namespace

QStringList ProcurementScheduleTable::columnLabels(bool tender) {
    QStringList out;
    for (const PtColumnInfo &info : ptColumnsOf(tender)) {
        out.append(QString::fromLatin1(info.label));
    }
    return out;
}

ProcurementScheduleTable::ProcurementScheduleTable(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("procurementScheduleTable"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::none);

    // The row flags come from the whole schedule, not the rows on show.
    QHash<QString, int> countByKey;
    for (const ProcurementScheduleRow &row : std::as_const(m_options.all)) {
        // Keyed by the normalised trade, so spellings that normalise alike count as one package.
        // If a filter shows one of a package's two suppliers, the count is still 2 and that row is
        // not treated as the only one.
        ++countByKey[normaliseProcurementTrade(row.trade)];
    }

    auto *frozen = new QWidget(this);
    frozen->setObjectName(QStringLiteral("procurement-frozen-trades"));
    frozen->setFixedWidth(frozenWidth);
    auto *frozenLayout = new QVBoxLayout(frozen);
    frozenLayout->setContentsMargins(insets::flush);
    frozenLayout->setSpacing(space::none);
    auto *frozenHeader = new QWidget(frozen);
    frozenHeader->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(frozenHeader, "surface", QStringLiteral("procurementHeader"));
    frozenHeader->setFixedHeight(headerHeight);
    auto *frozenHeaderLayout = new QHBoxLayout(frozenHeader);
    frozenHeaderLayout->setContentsMargins(space::items, space::none, space::related, space::none);
    auto *pin = new QLabel(frozenHeader);
    pin->setPixmap(materialIcon(u"view_column", seriesColour(SeriesHue::Graphite), 14).pixmap(14, 14));
    frozenHeaderLayout->addWidget(pin);
    frozenHeaderLayout->addWidget(new QLabel(QStringLiteral("TRADE / PACKAGE"), frozenHeader), 1);
    frozenLayout->addWidget(frozenHeader);

    auto *bandBody = new QWidget;
    bandBody->setObjectName(QStringLiteral("procurement-scrollable-fields"));
    // The figures are the least width of the whole table, so the frozen strip is taken off. A
    // narrower window makes the band scroll; a wider one stretches the columns, since the scroll
    // area resizes its body.
    bandBody->setMinimumWidth((m_options.tender ? 2220 : 2680) - frozenWidth);
    auto *bandLayout = new QVBoxLayout(bandBody);
    bandLayout->setContentsMargins(insets::flush);
    bandLayout->setSpacing(space::none);
    auto *header = new PtColumnsRow(headerHeight, headerHeight, bandBody);
    setStyleRole(header, "surface", QStringLiteral("procurementHeader"));
    for (const PtColumnInfo &info : ptColumnsOf(m_options.tender)) {
        auto *label = new QLabel(QString::fromLatin1(info.label));
        label->setWordWrap(false);
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        header->add(label, info.weight);
    }
    bandLayout->addWidget(header);

    // Each pass adds one cell to the strip and one row to the band. Both layouts have no spacing,
    // so the nth entries sit at the same height; anything added to one needs a counterpart in the
    // other.
    for (const ProcurementScheduleRow &row : std::as_const(m_options.visible)) {
        const QString key = normaliseProcurementTrade(row.trade);
        const bool onlyRow = countByKey.value(key) == 1;
        // Looked up by the normalised key, so programmeTradeKeys has to hold keys normalised in
        // the same way.
        const bool programmePackage = m_options.programmeTradeKeys.contains(key);
        frozenLayout->addWidget(ptFrozenCell(row));
        bandLayout->addWidget(new PtRow(m_options, row, onlyRow, programmePackage, bandBody));
    }
    if (m_options.visible.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No supplier rows match this filter."), bandBody);
        none->setObjectName(QStringLiteral("procurementNoRows"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(rowHeight);
        bandLayout->addWidget(none);
        // Leaves the same space in the strip as the message takes in the band.
        frozenLayout->addSpacing(rowHeight);
    }
    frozenLayout->addStretch(1);
    bandLayout->addStretch(1);

    m_band = new QScrollArea(this);
    m_band->setObjectName(QStringLiteral("procurementBand"));
    m_band->setWidget(bandBody);
    m_band->setWidgetResizable(true);
    m_band->setFrameShape(QFrame::NoFrame);
    m_band->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_band->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An empty list counts as one row, which makes room for the message.
    const int rows = qMax<int>(1, int(m_options.visible.size()));
    const int bandHeight = headerHeight + rows * rowHeight;
    // The band never shows a vertical scroll bar, so it must be tall enough for the header and all
    // rows. The horizontal bar is always on and its height is added; otherwise it would cover part
    // of the last row.
    m_band->setFixedHeight(bandHeight + m_band->horizontalScrollBar()->sizeHint().height());
    // The strip takes the band's full height, scroll bar included. The stretch at the end of its
    // layout takes up the extra, so its rows keep their height and stay level with the fields.
    frozen->setFixedHeight(m_band->height());

    layout->addWidget(frozen, 0, Qt::AlignTop);
    layout->addWidget(m_band, 1, Qt::AlignTop);
}

} // namespace pellorin::procurement
