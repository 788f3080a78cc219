#pragma once

#include "model/commercial/domain/commercial_document.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QAbstractButton;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::commercial {

// The date picker a statement view opens: context, initial, first and last date; none when cancelled.
using CommercialDatePicker =
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate initial, QDate first, QDate last)>;
// The app's date picker with the given help text.
CommercialDatePicker commercialDatePicker(const QString &helpText);
// `date` brought into [first, last].
QDate commercialDateInRange(QDate date, QDate first, QDate last);

// One valuation / invoice entry: description, date (picked) and net value, and its remove button.
// Fields take a new value only when their text differs, so typing is not disturbed.
class CommercialValuationRow : public QWidget {
    Q_OBJECT

public:
    CommercialValuationRow(qint64 entryId, std::function<void(std::function<void(CommercialValuationEntry &)>)> change,
                           std::function<void()> remove, CommercialDatePicker pickDate, QWidget *parent = nullptr);
    void setEntry(const CommercialValuationEntry &entry);
    QLineEdit *descriptionField() const { return m_description; }
    QLineEdit *valueField() const { return m_value; }
    PellorinButton *dateButton() const { return m_date; }
    QAbstractButton *removeButton() const { return m_remove; }
    QCoro::Task<> chooseDate();

private:
    qint64 m_id;
    std::function<void(std::function<void(CommercialValuationEntry &)>)> m_change;
    CommercialDatePicker m_pickDate;
    QString m_storedDate;
    QLineEdit *m_description;
    PellorinButton *m_date;
    QLineEdit *m_value;
    QAbstractButton *m_remove;
};

// The schedule of applications, valuations and invoices of the shown statement, with its total.
// Rows are kept by entry id: one is made or removed only when its entry comes or goes. The table is
// never narrower than 760 and scrolls sideways below that.
class CommercialValuationSchedule : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void()> addEntry;
        std::function<void(qint64, std::function<void(CommercialValuationEntry &)>)> updateEntry;
        std::function<void(qint64)> removeEntry;
    };
    explicit CommercialValuationSchedule(Callbacks callbacks, QWidget *parent = nullptr);
    void setEntries(const QList<CommercialValuationEntry> &entries, bool canAdd);
    void setDatePicker(CommercialDatePicker pickDate) { m_pickDate = std::move(pickDate); }

    QString totalText() const;
    QPushButton *addButton() const { return m_add; }
    CommercialValuationRow *row(qint64 entryId) const { return m_rows.value(entryId); }
    int rowCount() const { return int(m_rows.size()); }

private:
    Callbacks m_callbacks;
    CommercialDatePicker m_pickDate;
    QLabel *m_total;
    QVBoxLayout *m_rowsLayout;
    QPushButton *m_add;
    QScrollArea *m_scroll = nullptr;
    QHash<qint64, QPointer<CommercialValuationRow>> m_rows;
};

} // namespace pellorin::commercial
