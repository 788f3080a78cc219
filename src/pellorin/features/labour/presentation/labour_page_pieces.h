#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace pellorin::labour {

// The display pieces both views of the labour model page are built from.

// A money amount in pounds from whole pence: "£1,234.50", "-£1,234.50".
QString labourMoney(qint64 pence);

// An icon on a square tinted with the accent, a large bold title and the explanatory text.
class LabourIntroPanel : public QWidget {
    Q_OBJECT

public:
    LabourIntroPanel(const QString &symbol, const QString &title, const QString &text, QColor accent,
                     QWidget *parent = nullptr);
};

// A card at least 190 wide: the icon, the label in small grey type above the value in large bold
// type; with an explanation, hovering shows the label, a line break and the explanation.
class LabourMetric : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumCardWidth = 190;
    LabourMetric(const QString &label, const QString &value, const QString &symbol, const QString &explanation = {},
                 QWidget *parent = nullptr);
    QString label() const;
    QString value() const;
    void setValue(const QString &value);

private:
    QLabel *m_label;
    QLabel *m_value;
};

// A title and subtitle with an action control: to their right, or below them when the heading is
// narrower than 600.
class LabourTableHeading : public QWidget {
    Q_OBJECT

public:
    static constexpr int stackBelowWidth = 600;
    LabourTableHeading(const QString &title, const QString &subtitle, QWidget *action, QWidget *parent = nullptr);
    bool actionBelow() const { return m_below; }
    void setSubtitle(const QString &subtitle);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int width);
    QBoxLayout *m_layout;
    QLabel *m_subtitle;
    bool m_below = false;
};

// An icon and a message centred in a row, for an empty list.
class LabourEmptyState : public QWidget {
    Q_OBJECT

public:
    LabourEmptyState(const QString &symbol, const QString &text, QWidget *parent = nullptr);
};

} // namespace pellorin::labour
