#pragma once

#include "model/preconstruction/domain/preconstruction_programme.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QToolButton;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::preconstruction {

// A date field of the programme's dialogs: "label · d MMM yyyy" (or " · Not set"), a clear button
// while a date is set, and the app's date picker (1 Jan 2020 to 1 Jan 2100) when pressed.
class ProgrammeDateButton : public QWidget {
    Q_OBJECT

public:
    ProgrammeDateButton(QString label, std::optional<QDate> date, QString symbol, QWidget *parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    void setDate(std::optional<QDate> date);
    PellorinButton *button() const { return m_button; }
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void changed(std::optional<QDate> date);

private:
    QCoro::Task<> pick();
    void refresh();

    QString m_label;
    std::optional<QDate> m_date;
    PellorinButton *m_button;
    QToolButton *m_clear;
};

// The four figures over all rows; the tiles wrap onto two lines below 850 pixels.
class ProgrammeSummaryTiles : public QWidget {
    Q_OBJECT

public:
    static constexpr int wrapWidth = 850;
    explicit ProgrammeSummaryTiles(QWidget *parent = nullptr);
    void setSummary(const ProgrammeSummary &summary);
    // The tiles' values, left to right (tests).
    QStringList values() const;
    bool wrapped() const { return m_wrapped; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool wrapped);

    QList<QWidget *> m_tiles;
    QList<QLabel *> m_values;
    QGridLayout *m_grid;
    bool m_wrapped = false;
};

// The estimator workload of ten weeks: one line per estimator (and "Unallocated"), counts in the
// estimator's colour. Painted; as wide as its columns need, so that it scrolls sideways.
class EstimatorWorkloadTable : public QWidget {
    Q_OBJECT

public:
    explicit EstimatorWorkloadTable(QWidget *parent = nullptr);
    void setRows(QList<PreconstructionProgrammeRow> rows, const QDateTime &windowStart);
    QStringList names() const { return m_names; }
    // The count shown for a line and week (tests).
    int count(int line, int week) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<PreconstructionProgrammeRow> m_rows;
    QList<QDate> m_weeks;
    QStringList m_names;
    bool m_unallocatedLast = false;
    QList<QList<int>> m_counts;
};

// The tender cards with their bars, painted for the rows in view only; each card's edit and archive
// buttons report clicks by row.
class ProgrammeTableView : public QWidget {
    Q_OBJECT

public:
    static constexpr int headerHeight = 36;
    static constexpr int cardHeight = 124;
    static constexpr int minimumBarWidth = 5;

    explicit ProgrammeTableView(QWidget *parent = nullptr);
    void setRows(QList<PreconstructionProgrammeRow> rows, const QDateTime &windowStart,
                 const EstimatorColours &colours);
    void setActionsEnabled(bool enabled);
    const QList<PreconstructionProgrammeRow> &rows() const { return m_rows; }

    // Where things are painted, in the view's coordinates (tests and hit testing).
    QRect cardRect(int index) const;
    QRect barArea(int index) const;
    std::optional<QRectF> barRect(int index) const;
    QRect editButtonRect(int index) const;
    QRect archiveButtonRect(int index) const;
    QString barTooltip(int index) const;
    // How many cards the last paint drew (tests).
    int lastPaintedCards() const { return m_lastPainted; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    void editRequested(int index);
    void archiveRequested(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void paintCard(QPainter &painter, int index) const;
    void paintBar(QPainter &painter, int index) const;

    QList<PreconstructionProgrammeRow> m_rows;
    QDateTime m_windowStart;
    QList<QColor> m_colours;
    bool m_actionsEnabled = true;
    mutable int m_lastPainted = 0;
};

// The status pill's colour for a label.
QColor programmeStatusColour(const QString &label);

} // namespace pellorin::preconstruction
