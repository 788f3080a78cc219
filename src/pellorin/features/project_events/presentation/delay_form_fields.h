#pragma once

#include <QCoroTask>
#include <QDate>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace pellorin {
class Dropdown;
class TextField;
} // namespace pellorin

namespace pellorin::project_events {

// The input pieces of the delay log's submission editor. Each holds no value of the caller's: it
// starts from what it is given and hands every change to the caller's callback.

// Fields in columns: as many of the minimum width as fit, at least one and never more than the
// fields, each (width - (n - 1) x 10) / n wide; 10 between columns and rows.
class DelayResponsiveFields : public QWidget {
    Q_OBJECT

public:
    static constexpr int gap = 10;
    DelayResponsiveFields(QList<QWidget *> fields, int minimumFieldWidth, QWidget *parent = nullptr);
    int columns() const { return m_columns; }
    QList<QWidget *> fields() const { return m_fields; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);
    QList<QWidget *> m_fields;
    int m_minimum;
    QGridLayout *m_grid;
    int m_columns = 0;
};

// symbolButton drawn for a light surface (the delay log's editors stay light in the dark app).
QToolButton *delayLightSymbolButton(const QString &symbol, const QString &tooltip);

// A label in heavy 13-point text above its field, 7 apart.
QWidget *delayFieldWithLabel(const QString &label, QWidget *field);

// A drop-down of the options under its label; a value outside them shows the first. Choosing calls
// the change callback.
class DelayChoiceField : public QWidget {
    Q_OBJECT

public:
    DelayChoiceField(const QString &label, const QString &value, QStringList options,
                     std::function<void(QString)> onChange, QWidget *parent = nullptr);
    QString shownValue() const;
    // What choosing an option does.
    void choose(const QString &option);
    Dropdown *dropdown() const { return m_dropdown; }

private:
    QStringList m_options;
    std::function<void(QString)> m_onChange;
    Dropdown *m_dropdown;
};

// A text input named by its key (one per event and field), calling back on every change. One line
// without the label-above flag shows its label inside the field; otherwise the label stands above.
class DelayTextField : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString key;
        QString label;
        QString initial;
        std::function<void(QString)> onChange;
        std::optional<QString> help;
        std::optional<QString> hint;
        int maxLines = 1;
        bool labelAbove = false;
    };
    explicit DelayTextField(Options options, QWidget *parent = nullptr);
    TextField *input() const { return m_input; }
    bool labelShownAbove() const { return m_above; }
    int minimumLines() const { return m_minLines; }

private:
    TextField *m_input;
    bool m_above;
    int m_minLines;
};

// A number typed as text (the raw text goes to the callback on every change), with its prefix (a
// currency sign) before it and its label above.
class DelayNumberField : public QWidget {
    Q_OBJECT

public:
    DelayNumberField(const QString &key, const QString &label, const QString &initial,
                     std::function<void(QString)> onChange, const std::optional<QString> &prefix = std::nullopt,
                     const std::optional<QString> &hint = std::nullopt, QWidget *parent = nullptr);
    QLineEdit *editor() const { return m_editor; }

private:
    QLineEdit *m_editor;
};

// A date on an outlined button: a calendar icon, the label small over the date (or "Not set"), red
// when alerting. Pressing it opens the date picker from 1 January eight years back to 1 January eight
// years on, at the field's date or today; a chosen day goes to the callback, a cancel changes nothing.
class DelayDateField : public QPushButton {
    Q_OBJECT

public:
    using Picker = std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate initial, QDate first, QDate last)>;
    DelayDateField(const QString &label, std::optional<QDate> date, QString format, std::function<void(QDate)> onChange,
                   bool alert = false, QWidget *parent = nullptr);
    QString dateText() const;
    const QString &label() const { return m_label; }
    bool isAlert() const { return m_alert; }
    void setPicker(Picker picker) { m_picker = std::move(picker); }
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    QCoro::Task<> choose();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    std::optional<QDate> m_date;
    QString m_format;
    std::function<void(QDate)> m_onChange;
    bool m_alert;
    Picker m_picker;
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };
};

} // namespace pellorin::project_events
