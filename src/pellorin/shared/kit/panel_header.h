#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

namespace pellorin {

// A material symbol in a rounded tile of one tone ("accent", "success", "neutral", "danger").
class IconTile : public QWidget {
    Q_OBJECT

public:
    explicit IconTile(const QString &symbol, const QString &tone = QStringLiteral("accent"), int size = 40,
                      QWidget *parent = nullptr);
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_tone;
    int m_size;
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
