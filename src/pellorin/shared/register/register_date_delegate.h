#pragma once

#include "shared/register/register_text_delegate.h"

#include <QDate>

#include <functional>

namespace pellorin {

// The register kit's date cell: the cell's date (its EditRole, a QDate) written by the dates'
// `format`, in the cell's ForegroundRole or the look's ink, at the top of the cell as a text cell
// stands; a cell without a valid date shows `empty` in the muted ink, or `emptyToOpen` when the cell
// is one the register opens (registerrole::opens: a date picker, say), and such a cell carries a
// calendar symbol at its trailing edge. A cell whose model gives no EditRole value at all (not even
// an empty date) holds no date field - a heading row's, say - and shows nothing. The date is never
// edited in the cell.
class RegisterDateDelegate : public RegisterTextDelegate {
    Q_OBJECT

public:
    struct Dates {
        std::function<QString(const QDate &)> format = [](const QDate &date) {
            return date.toString(QStringLiteral("d/M/yyyy"));
        };
        QString empty = QString::fromUtf8("\u2014");
        QString emptyToOpen; // `empty` when not given
        QColor mutedInk;     // the empty text's colour (the look's ink when not given)
        int symbolSize = 16;
    };

    RegisterDateDelegate(Look look, Dates dates, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // What the cell reads: the formatted date, or the empty text that applies.
    QString textOf(const QModelIndex &index) const;

private:
    Dates m_dates;
};

} // namespace pellorin
