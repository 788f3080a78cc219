#pragma once

#include "state/async_value.h"

#include <QCoroTask>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::admin {

// The small round mark of a reserve pot's funding status.
class ReserveStatusMark : public QWidget {
    Q_OBJECT

public:
    ReserveStatusMark(QString status, QColor colour, QWidget *parent = nullptr);
    QString status() const { return m_status; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_status;
    QColor m_colour;
};

// One collapsible section of the records panel: a title that opens and closes its body.
class RecordsSection : public QWidget {
    Q_OBJECT

public:
    RecordsSection(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_bodyLayout; }
    bool expanded() const;
    void setExpanded(bool expanded);
    PellorinButton *toggle() const { return m_toggle; }

private:
    PellorinButton *m_toggle;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
};

// The platform company's expenses and supplier credits and its reserve pots, each in a section of
// its own, with the buttons that add and edit them. Both lists follow what a dialog stored (the
// accounting repository tells them), and `onChanged` runs after every dialog, whatever it answered.
class AdminBusinessRecordsPanel : public QWidget {
    Q_OBJECT

public:
    explicit AdminBusinessRecordsPanel(std::function<void()> onChanged = {}, QWidget *parent = nullptr);
    RecordsSection *expensesSection() const { return m_expenses; }
    RecordsSection *potsSection() const { return m_pots; }
    PellorinButton *addExpenseButton() const { return m_addExpense; }
    PellorinButton *addPotButton() const { return m_addPot; }
    // Opens the record dialog over the row (none: a new record) and reloads once it closes.
    QCoro::Task<> edit(bool potMode, std::optional<QJsonObject> row);

    // "£" and the amount, or `missing` without one.
    static QString moneyOr(const QJsonValue &pence, const QString &missing);
    static QColor statusColour(const QString &status);

private:
    void renderExpenses(const state::AsyncValue<QList<QJsonObject>> &rows);
    void renderPots(const state::AsyncValue<QList<QJsonObject>> &rows);
    QWidget *recordLine(const QString &title, const QString &subtitle, const QString &tooltip, QWidget *lead,
                        std::function<void()> onEdit);

    std::function<void()> m_onChanged;
    state::ProviderContainer *m_container = nullptr;
    RecordsSection *m_expenses;
    RecordsSection *m_pots;
    PellorinButton *m_addExpense;
    PellorinButton *m_addPot;
    QVBoxLayout *m_expenseList;
    QVBoxLayout *m_potList;
};

} // namespace pellorin::admin
