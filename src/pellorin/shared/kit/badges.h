#pragma once

#include "shared/kit/sector_classification.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

namespace pellorin {

// A header button with a red count pill over its top-right corner while the count is above 0.
class HeaderCountBadge : public QWidget {
    Q_OBJECT

public:
    HeaderCountBadge(int count, QWidget *child, QWidget *parent = nullptr);
    void setCount(int count);
    int count() const { return m_count; }
    QString countText() const; // "" at 0, the number up to 99, "99+" from 100
    bool badgeShown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBadge();
    QWidget *m_child;
    QLabel *m_badge;
    int m_count = 0;
};

// A pill in a status colour with its label; with a tap action it ends in a chevron and is clickable.
class StatusBadge : public QWidget {
    Q_OBJECT

public:
    StatusBadge(QColor colour, QString label, std::function<void()> onTap = {}, QWidget *parent = nullptr);
    QColor labelColour() const;
    // Dark text on a light colour, white on a dark one: light when (L + 0.05)^2 > 0.15, L the relative
    // luminance.
    static QColor labelColourFor(const QColor &background);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_colour;
    QString m_label;
    std::function<void()> m_onTap;
};

// A square tile with the project's sector icon in its colour; the tooltip names the sector.
class ProjectSectorBadge : public QWidget {
    Q_OBJECT

public:
    ProjectSectorBadge(QColor colour, QString name, std::optional<QString> client = std::nullopt,
                       std::optional<QString> projectType = std::nullopt, std::optional<QString> sector = std::nullopt,
                       int size = 44, int radius = 12, QWidget *parent = nullptr);
    ProjectSectorClassification classification() const { return m_classification; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    ProjectSectorClassification m_classification;
    int m_size;
    int m_radius;
};

// The material symbol that stands for a sector.
QString sectorIconGlyph(SectorIcon icon);

} // namespace pellorin
