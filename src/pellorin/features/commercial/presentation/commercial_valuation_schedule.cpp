/*
 * Shows the valuation and invoice entries of a statement as editable rows with a running total,
 * and supplies the date picker they use. CommercialValuationSchedule keeps one
 * CommercialValuationRow per entry id, and setEntries() adds, moves, fills and drops rows to match
 * the list it is given. A row never changes an entry itself: it sends a small function that sets
 * one field, which the schedule passes on with the entry's id. The new value then returns through
 * setEntries(), which also works out the total again.
 */
#include "features/commercial/presentation/commercial_valuation_schedule.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/commercial/data/commercial_logging.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "async/detach.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <set>

namespace pellorin::commercial {

namespace valuation_schedule {
namespace {

// The table never gets narrower than this; in a smaller window the scroll area moves it sideways
// instead of squeezing the fields.
constexpr int kScheduleMinimumWidth = 760;
// Used by both the heading labels and the rows, so that the two change together.
constexpr int kColumnGap = 20;
constexpr int kRemoveWidth = 44;

QLabel *columnLabel(const QString &text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto *label = new QLabel(text);
    setStyleRole(label, "textRole", QStringLiteral("caption"));
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// The shown form of a stored date: typed forms first, then ISO; "dd MMM yyyy" when it reads.
QString dateText(const QString &stored) {
    // A stored "2024-03-05" shows as "05 Mar 2024". Text that cannot be read as a date is shown as
    // it stands, so nothing the user stored is hidden, and only an empty value gives the "Select
    // date" prompt.
    std::optional<QDate> date = commercial::parseStatementDate(stored);
    if (!date) {
        const QDate iso = QDate::fromString(stored.trimmed(), Qt::ISODate);
        if (iso.isValid()) {
            date = iso;
        }
    }
    if (date) {
        // The locale is fixed so that month names stay English whatever the system language is.
        return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(*date, QStringLiteral("dd MMM yyyy"));
    }
    return stored.isEmpty() ? QStringLiteral("Select date") : stored;
}

} // namespace
} // namespace valuation_schedule

// The returned function holds its own copy of the help text, so it can be kept and called long
// after this call has ended.
CommercialDatePicker commercialDatePicker(const QString &helpText) {
    return [helpText](QWidget *context, QDate initial, QDate first, QDate last) {
        DatePickerOptions options;
        options.helpText = helpText;
        return showPellorinDatePicker(context, initial, first, last, options);
    };
}

// Limits a date to the range, both ends included. With a range starting on 1 January 2000, 31
// December 1999 becomes 1 January 2000, while a date inside the range comes back unchanged. It
// expects first to be no later than last.
QDate commercialDateInRange(QDate date, QDate first, QDate last) {
    if (date < first) {
        return first;
    }
    return date > last ? last : date;
}

// The row knows its entry only through the callbacks it is given; it holds no pointer to the
// entry, so the list may be replaced while the row lives.
CommercialValuationRow::CommercialValuationRow(
    qint64 entryId, std::function<void(std::function<void(CommercialValuationEntry &)>)> change,
    std::function<void()> remove, CommercialDatePicker pickDate, QWidget *parent)
    : QWidget(parent), m_id(entryId), m_change(std::move(change)), m_pickDate(std::move(pickDate)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::none, space::tight, space::none, space::tight);
    row->setSpacing(valuation_schedule::kColumnGap);
    m_description = new QLineEdit;
    m_description->setObjectName(QStringLiteral("valuationDescription"));
    m_description->setPlaceholderText(QStringLiteral("Description"));
    // textEdited fires for the user's typing but not for setText(). With textChanged, setEntry()
    // would send each value it shows straight back as a new edit. The text is captured by value
    // because the change may be applied after this handler has returned.
    connect(m_description, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_change([text](CommercialValuationEntry &entry) { entry.description = text; });
    });
    m_date = textButton(QStringLiteral("Select date"), QStringLiteral("calendar_today"));
    m_date->setObjectName(QStringLiteral("valuationDate"));
    connect(m_date, &QPushButton::clicked, this, [this] { async::detach(chooseDate(), this, lcCommercial); });
    m_value = new QLineEdit;
    m_value->setObjectName(QStringLiteral("valuationValue"));
    m_value->setAlignment(Qt::AlignRight);
    // This limits the characters, not the form of the number: "1,250.50" passes, and so does a
    // lone "-" while a negative amount is being typed. The empty text matches as well, so the
    // field can be cleared.
    m_value->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\-]*")), m_value));
    auto *prefix = new QAction(QStringLiteral("\u00A3 "), m_value);
    m_value->addAction(prefix, QLineEdit::LeadingPosition);
    connect(m_value, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_change([text](CommercialValuationEntry &entry) { entry.value = text; }); });
    m_remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Remove valuation / invoice"));
    m_remove->setObjectName(QStringLiteral("valuationRemove"));
    m_remove->setFixedWidth(valuation_schedule::kRemoveWidth);
    connect(m_remove, &QAbstractButton::clicked, this, std::move(remove));
    // The stretches 5, 2 and 3 are those of the heading labels in the schedule; change them in
    // both places or the headings drift away from their fields.
    row->addWidget(m_description, 5);
    row->addWidget(m_date, 2);
    row->addWidget(m_value, 3);
    row->addWidget(m_remove);
}

// Each text is set only when it differs, because setText() moves the caret to the end and would
// disturb someone typing in the middle of the field.
void CommercialValuationRow::setEntry(const CommercialValuationEntry &entry) {
    if (m_description->text() != entry.description) {
        m_description->setText(entry.description);
    }
    if (m_value->text() != entry.value) {
        m_value->setText(entry.value);
    }
    // The stored text is kept apart from the button's text, since the button shows a formatted
    // date or a prompt, and chooseDate() needs the original.
    m_storedDate = entry.date;
    const QString shown = valuation_schedule::dateText(entry.date);
    if (m_date->text() != shown) {
        m_date->setText(shown);
    }
}

// A coroutine that waits while the picker is open. The entry list can change in that time and this
// row can be deleted, so the guard is taken before the wait.
QCoro::Task<> CommercialValuationRow::chooseDate() {
    QPointer<CommercialValuationRow> guard(this);
    const QDate today = QDate::currentDate();
    const QDate first(2000, 1, 1);
    // The range runs to the end of the tenth year after this one: in 2025 the last date offered is
    // 31 December 2035.
    const QDate last(today.year() + 10, 12, 31);
    // Opens on today when the stored text does not parse, and on the nearest end of the range when
    // it lies outside.
    const QDate initial =
        commercialDateInRange(commercial::parseStatementDate(m_storedDate).value_or(today), first, last);
    const std::optional<QDate> picked = co_await m_pickDate(this, initial, first, last);
    // The guard is tested before any member is used, since after the row's deletion m_change is
    // gone too. No picked date means the entry stays as it was.
    if (!guard || !picked) {
        co_return;
    }
    // Stored as "05/03/2024", although the button shows "05 Mar 2024". The button's text is not
    // touched here; it follows when setEntry() gets the changed entry.
    const QString text = picked->toString(QStringLiteral("dd/MM/yyyy"));
    m_change([text](CommercialValuationEntry &entry) { entry.date = text; });
}

CommercialValuationSchedule::CommercialValuationSchedule(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)),
      m_pickDate(commercialDatePicker(QStringLiteral("Select valuation / invoice date"))) {
    setObjectName(QStringLiteral("commercialValuationSchedule"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);

    auto *heading = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Applications, valuations & invoices"));
    setStyleRole(title, "textRole", QStringLiteral("section"));
    auto *line = new QLabel(QStringLiteral("Net applications and invoices for this financial statement."));
    setStyleRole(line, "textRole", QStringLiteral("muted"));
    titles->addWidget(title);
    titles->addWidget(line);
    heading->addLayout(titles, 1);
    auto *totals = new QVBoxLayout;
    totals->addWidget(valuation_schedule::columnLabel(QStringLiteral("SCHEDULE TOTAL"), Qt::AlignRight));
    m_total = new QLabel(QStringLiteral("Not set"));
    m_total->setObjectName(QStringLiteral("valuationScheduleTotal"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setStyleRole(m_total, "textRole", QStringLiteral("title"));
    totals->addWidget(m_total);
    heading->addLayout(totals);
    column->addLayout(heading);

    auto *table = new QWidget;
    table->setMinimumWidth(valuation_schedule::kScheduleMinimumWidth);
    auto *tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(insets::flush);
    tableColumn->setSpacing(space::none);
    auto *labels = new QHBoxLayout;
    labels->setSpacing(valuation_schedule::kColumnGap);
    labels->addWidget(valuation_schedule::columnLabel(QStringLiteral("APPLICATION / INVOICE")), 5);
    labels->addWidget(valuation_schedule::columnLabel(QStringLiteral("DATE")), 2);
    labels->addWidget(valuation_schedule::columnLabel(QStringLiteral("NET VALUE"), Qt::AlignRight), 3);
    labels->addSpacing(52 - valuation_schedule::kColumnGap);
    tableColumn->addLayout(labels);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    tableColumn->addWidget(divider);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(space::none);
    tableColumn->addLayout(m_rowsLayout);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("valuationScheduleScroll"));
    // Lets the table widen with the scroll area while its minimum width still holds. The vertical
    // bar can stay off because setEntries() fixes the area's height to fit the rows.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleRole(scroll, "surface", QStringLiteral("clear"));
    scroll->setWidget(table);
    column->addWidget(scroll);

    m_add = textButton(QStringLiteral("Add valuation / invoice"), QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("valuationAdd"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_callbacks.addEntry) {
            m_callbacks.addEntry();
        }
    });
    column->addWidget(m_add, 0, Qt::AlignLeft);
    m_scroll = scroll;
}

// Matches the rows to the entries by id, so an entry that stays keeps its row with its focus and
// caret. The first loop puts rows in list order and adds up the total; the second removes rows
// whose ids are no longer present. Ids are expected to be unique within the list.
void CommercialValuationSchedule::setEntries(const QList<CommercialValuationEntry> &entries, bool canAdd) {
    m_add->setEnabled(canAdd);
    std::set<qint64> present;
    double total = 0;
    for (int index = 0; index < entries.size(); ++index) {
        const CommercialValuationEntry &entry = entries[index];
        present.insert(entry.id);
        total += commercial::moneyValue(QJsonValue(entry.value));
        QPointer<CommercialValuationRow> row = m_rows.value(entry.id);
        if (!row) {
            // The id is copied because entry refers into the caller's list, which need not outlive
            // this call, while the row's callbacks do.
            const qint64 id = entry.id;
            row = new CommercialValuationRow(
                id,
                [this, id](std::function<void(CommercialValuationEntry &)> change) {
                    m_callbacks.updateEntry(id, std::move(change));
                },
                [this, id] { m_callbacks.removeEntry(id); },
                [this](QWidget *context, QDate initial, QDate first, QDate last) {
                    // The picker is looked up in m_pickDate at each click, so rows already built
                    // use whatever picker the schedule holds at that time.
                    return m_pickDate(context, initial, first, last);
                });
            m_rows.insert(id, row);
        }
        // A row is moved only when another item holds its place. With rows A, B, C and entries A,
        // C, A stays, C is taken out and put in at 1, which pushes B to 2, and the second loop
        // then removes B.
        QLayoutItem *atIndex = m_rowsLayout->itemAt(index);
        if (!atIndex || atIndex->widget() != row) {
            m_rowsLayout->removeWidget(row);
            m_rowsLayout->insertWidget(index, row);
        }
        row->setEntry(entry);
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!present.contains(it.key())) {
            if (it.value()) {
                m_rowsLayout->removeWidget(it.value());
                it.value()->hide();
                // Deletion waits for the event loop, because the removal may stem from this row's
                // own button, whose click handler is still running. Until then the row is still a
                // child widget, so it is hidden first.
                it.value()->deleteLater();
            }
            // erase() returns the next position, so the iterator must not be advanced as well, or
            // the row after a removed one would be skipped.
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    // "Not set" means there are no entries at all; entries that add up to zero still show an
    // amount.
    const QString shown = entries.isEmpty() ? QStringLiteral("Not set") : commercial::moneyText(total);
    if (m_total->text() != shown) {
        m_total->setText(shown);
    }
    // The scroll area is as high as its rows.
    m_scroll->setFixedHeight(m_scroll->widget()->sizeHint().height() + (m_scroll->horizontalScrollBar()->isVisible()
                                                                            ? m_scroll->horizontalScrollBar()->height()
                                                                            : 0));
}

QString CommercialValuationSchedule::totalText() const { return m_total->text(); }

} // namespace pellorin::commercial
