#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace pellorin {
class TextField;
} // namespace pellorin

namespace pellorin::admin {

// The owner portal's display pieces. They hold no state, read no data and call nothing: each lays
// out its inputs on the portal's surfaces, in the colours of PortalTheme and the accent it is given.

// A square tinted with the accent, with an accent border, holding a symbol in the accent.
class AdminIconSquare : public QWidget {
    Q_OBJECT

public:
    AdminIconSquare(const QString &symbol, const QColor &accent, int side, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_accent;
};

// A panel of the portal: the icon square and the title (18 pt, heaviest) over the subtitle, then the
// body at the panel's full width.
class AdminPanel : public QWidget {
    Q_OBJECT

public:
    AdminPanel(const QString &symbol, const QString &title, const QString &subtitle, QWidget *body,
               const QColor &accent, QWidget *parent = nullptr);
    QWidget *body() const { return m_body; }
    QString subtitle() const;
    void setSubtitle(const QString &subtitle);

private:
    QWidget *m_body;
    QLabel *m_subtitle;
};

// One line of a figure: the label filling the line (wrapping when long) and the value at its right
// end, 18 pt heaviest, in the given colour or the title colour.
class SplitStat : public QWidget {
    Q_OBJECT

public:
    SplitStat(const QString &label, const QString &value, std::optional<QColor> valueColour = std::nullopt,
              QWidget *parent = nullptr);
    QLabel *labelText() const { return m_label; }
    QLabel *valueText() const { return m_value; }

private:
    QLabel *m_label;
    QLabel *m_value;
};

// A role and what it may do: a green check, then the role and ": " in bold title colour followed by
// the description.
class RoleLine : public QWidget {
    Q_OBJECT

public:
    RoleLine(const QString &role, const QString &description, QWidget *parent = nullptr);
    QString plainText() const;

protected:
    bool event(QEvent *event) override;

private:
    QString m_role;
    QString m_description;
    QLabel *m_text;
};

// A full-width box tinted cyan with a cyan border, holding the text.
class NoticeBox : public QWidget {
    Q_OBJECT

public:
    explicit NoticeBox(const QString &text, QWidget *parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
};

// The portal's empty state: a notice box with the text.
NoticeBox *emptyLine(const QString &text);

// A full-width state of the portal in a panel 260 high: the symbol (46, violet), the title (22 pt,
// heaviest) and the message, centred within 560.
class AdminStatePanel : public QWidget {
    Q_OBJECT

public:
    AdminStatePanel(const QString &symbol, const QString &title, const QString &message, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString message() const { return m_message; }

private:
    QString m_title;
    QString m_message;
};

// A label of one line that cuts what does not fit with an ellipsis; the full text stays its tooltip.
class ElidedLine : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLine(const QString &text, QWidget *parent = nullptr);
    QString fullText() const { return m_full; }
    void setFullText(const QString &text);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString m_full;
};

// An ElidedLine in the given size and weight and the text role ("primary", "muted").
ElidedLine *elidedLine(const QString &text, int points, QFont::Weight weight, const QString &role);

// A figure's card: the tinted icon square, the label, the value (25 pt, heaviest) and a caption of
// one line (12 pt, muted); an empty caption shows nothing.
class MetricCard : public QWidget {
    Q_OBJECT

public:
    MetricCard(const QString &symbol, const QString &label, const QString &value, const QString &caption,
               const QColor &accent, QWidget *parent = nullptr);
    QLabel *valueText() const { return m_value; }
    ElidedLine *captionText() const { return m_caption; } // null without a caption

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    QLabel *m_value;
    ElidedLine *m_caption = nullptr;
};

// An input of the portal's forms: the hint and a leading symbol. Without a keyboard kind it takes
// plain text on one line, and line breaks when it has several lines.
class AdminTextField : public QWidget {
    Q_OBJECT

public:
    AdminTextField(const QString &hint, const QString &symbol,
                   std::optional<Qt::InputMethodHints> keyboard = std::nullopt, int lines = 1,
                   QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    TextField *field() const { return m_field; }

private:
    TextField *m_field;
};

} // namespace pellorin::admin
