#pragma once

#include "model/records/domain/project_action_item.h"

#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QString>

#include <functional>

namespace pellorin::project_records {

// A rounded box tinted with one colour: the fill and the border take the colour at their own
// opacities. The register's pills, badges, tiles and cards are drawn on it.
class TintedBox : public QFrame {
    Q_OBJECT

public:
    TintedBox(QColor colour, qreal fillOpacity, qreal borderOpacity, qreal radius, QWidget *parent = nullptr);
    void setTint(QColor colour, qreal fillOpacity, qreal borderOpacity);
    QColor tint() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    qreal m_fillOpacity;
    qreal m_borderOpacity;
    qreal m_radius;
};

// A small pill: the text in small heavy type on the colour at 10% with a 28% border.
class RecordPill : public TintedBox {
    Q_OBJECT

public:
    RecordPill(const QString &text, QColor colour, bool blackText = false, QWidget *parent = nullptr);
    QString text() const { return m_label->text(); }
    void setText(const QString &text) { m_label->setText(text); }

private:
    QLabel *m_label;
};

// The category icon above the record's display reference, tinted in the category colour.
QWidget *recordReferenceBadge(const ProjectActionItem &record);
// A category as a pill in its colour.
RecordPill *recordCategoryPill(const QString &category);
// "Owner: Unassigned" with an icon in the colour.
QWidget *recordMetaItem(const QString &icon, const QString &label, const QString &value, QColor colour);
// A material symbol as a label in one colour.
QLabel *registerSymbol(const QString &symbol, QColor colour, int size);
// A metric tile of the command bar: a dot and the label, the value below.
QWidget *actionMetricTile(const QString &label, const QString &value, QColor colour);

// The status selector of a record row: the seven register statuses, each with a dot in its colour;
// an unknown status shows "Open". Choosing one calls `onChanged` with its text.
class ActionStatusSelectField : public QComboBox {
    Q_OBJECT

public:
    ActionStatusSelectField(const QString &status, std::function<void(QString)> onChanged, QWidget *parent = nullptr);

private:
    std::function<void(QString)> m_onChanged;
};

} // namespace pellorin::project_records
