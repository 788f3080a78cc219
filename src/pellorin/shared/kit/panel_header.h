#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <optional>

namespace pellorin {

// A material symbol in a rounded tile of one tone ("accent", "success", "neutral", "danger"), or of a
// hue of its own (a record kind's or a screen's colour from core/theme): the hue at 18 % behind the
// symbol drawn in the hue, at the symbol size and rounding given.
class IconTile : public QWidget {
    Q_OBJECT

public:
    explicit IconTile(const QString &symbol, const QString &tone = QStringLiteral("accent"), int size = 40,
                      QWidget *parent = nullptr);
    IconTile(const QString &symbol, const QColor &hue, int size, int glyph, int rounding = 12,
             QWidget *parent = nullptr);
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_tone;
    std::optional<QColor> m_hue;
    int m_size;
    int m_glyph;
    int m_rounding;
};

// The head of a panel: an icon tile, a title and, under it, a line that wraps.
class PanelHeader : public QWidget {
    Q_OBJECT

public:
    PanelHeader(const QString &symbol, const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    QString title() const { return m_title->text(); }
    QString subtitle() const { return m_subtitle->text(); }
    QLabel *titleLabel() const { return m_title; }

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};

} // namespace pellorin
