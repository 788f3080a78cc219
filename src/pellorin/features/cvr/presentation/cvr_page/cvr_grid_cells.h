#pragma once

#include <QColor>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace pellorin {
struct PellorinTheme;
} // namespace pellorin

namespace pellorin::cvr {

// A read-only figure of the CVR grid, painted: the main text, an optional second line, a fill that
// says what the figure is, an optional leading symbol and a hover feedback when it opens something.
class CvrFigureCell : public QWidget {
    Q_OBJECT

public:
    enum class Tone {
        plain,    // unsigned figure on a very light fill
        positive, // signed and at least 0: green on pale green
        negative, // signed and below 0: red on pale red
        linked,   // an opening total on pale green (variations, adjustments)
        warning,  // an opening total that needs attention, on pale red
        entries,  // an opening total on white (cost entries)
    };
    explicit CvrFigureCell(int height, QWidget *parent = nullptr);

    void setContent(const QString &main, const QString &subtitle, Tone tone, const QString &symbol = {});
    // A cell that opens something shows a hand and feedback and sends tapped().
    void setTappable(bool tappable);
    const QString &mainText() const { return m_main; }
    const QString &subtitle() const { return m_subtitle; }
    Tone tone() const { return m_tone; }
    bool isTappable() const { return m_tappable; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_main;
    QString m_subtitle;
    QString m_symbol;
    Tone m_tone = Tone::plain;
    bool m_tappable = false;
    bool m_hovered = false;
    int m_height;
};

// The colours of a figure of `tone`: its fill, its outline (and symbol) and its text.
struct CvrFigureLook {
    QColor fill;
    QColor border;
    QColor ink;
};
CvrFigureLook cvrFigureLook(const PellorinTheme &theme, CvrFigureCell::Tone tone);

// A text field of the grid whose text follows the value it is given: a new value that differs from
// the one of the previous build replaces the text (caret to the start, so that it reads from its
// first word) while the field has no focus; a focused field keeps what is typed, and an unchanged
// value never rewrites the text.
class CvrFollowingField : public QLineEdit {
    Q_OBJECT

public:
    explicit CvrFollowingField(const QString &text, QWidget *parent = nullptr);
    // The value as it is to be shown; `text` is its text.
    void follow(const QString &value, const QString &text);
    // The user typed: the typed value is the one the next build will bring back.
    void typed(const QString &value) { m_value = value; }

private:
    QString m_value;
};

} // namespace pellorin::cvr
