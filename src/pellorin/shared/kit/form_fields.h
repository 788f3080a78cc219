#pragma once

#include "core/theme/density.h"
#include "core/theme/panel_look.h"
#include "shared/kit/panel_frame.h"

#include <QCoroTask>
#include <QDate>
#include <QImage>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

namespace pellorin {

// The kit's form fields. They keep no data of the caller's: text lives in their editors, choices and
// photos with the caller, and every action is the caller's callback. Each takes the size of the
// density it is placed in (see core/theme/density.h) when it is shown or moved: in the touch density
// the larger type and heights of `touchField`, elsewhere the theme's own.

// A text box of one line, or of several; with voice input, the microphone sits at its end.
class TextField : public QWidget {
    Q_OBJECT

public:
    // `maxLines` 1 gives one line; 0 lets a box of several lines grow without a limit.
    TextField(QString hint, int minLines, int maxLines, std::optional<Qt::InputMethodHints> keyboard = std::nullopt,
              bool voiceInput = false, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    // The editor: a QLineEdit for one line, else a QPlainTextEdit.
    QWidget *editor() const { return m_editor; }
    Qt::InputMethodHints keyboard() const;
    bool multiLine() const { return m_multiLine; }
    // Sizes the editor for the density of the place it is in now.
    void applyDensity();

private:
    QWidget *m_editor;
    bool m_multiLine;
    int m_minLines;
    int m_maxLines;
    QFont m_baseFont;
};

// A tappable date box on a field's face: a calendar symbol, the label over the date (in the form
// given; "dd MMM yyyy" unless told) or "Select date", and an edit symbol. The picker opens on the date
// (today when none), between 1 January 2020 and 1 January 2100; a chosen date is shown and goes to the
// change action, a cancelled picker changes nothing. In the touch density it stands `dateHeight` tall.
class DateSelect : public QPushButton {
    Q_OBJECT

public:
    using Picker = std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate initial, QDate first, QDate last)>;
    using Form = QString (*)(const QDate &);
    DateSelect(QString label, std::optional<QDate> selected, std::function<void(QDate)> onChanged, Form form = nullptr,
               QWidget *parent = nullptr);
    QString label() const { return m_label; }
    std::optional<QDate> date() const { return m_selected; }
    QString dateText() const;
    // The date picker the box opens (the app's, unless a test puts another in).
    void setPicker(Picker picker) { m_picker = std::move(picker); }
    QCoro::Task<> choose();
    void applyDensity();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QString m_label;
    std::optional<QDate> m_selected;
    std::function<void(QDate)> m_onChanged;
    Form m_form;
    Picker m_picker;
    QLabel *m_dateLabel;
};

// A drop-down of values shown by the label function (else their text); the hint while none is
// chosen. Choosing calls the change action with the value. In the touch density it is at least the
// touch target high.
class Dropdown : public QWidget {
    Q_OBJECT

public:
    Dropdown(std::optional<QVariant> selected, QList<QVariant> values, std::function<void(QVariant)> onChanged,
             std::function<QString(const QVariant &)> label = {}, std::optional<QString> hint = std::nullopt,
             QWidget *parent = nullptr);
    QComboBox *box() const { return m_box; }
    void applyDensity();

private:
    QComboBox *m_box;
    QList<QVariant> m_values;
};

// An event filter, owned by `owner`, that selects a text field's whole text just after focus arrives
// (a click would otherwise place the caret), so a prefilled value is typed over. Install it on each
// line or text edit that wants it.
QObject *selectAllOnFocus(QObject *owner);

// The bold label above a field, in the surface's main ink (the touch density's label type).
QLabel *fieldLabel(const QString &text);

// A form's inline error on a dark surface (a save that was refused or failed): a rose panel with the
// error symbol and the message, wrapped.
class InlineErrorMessage : public PanelFrame {
    Q_OBJECT

public:
    explicit InlineErrorMessage(QString message, QWidget *parent = nullptr);
    QString message() const;

private:
    QLabel *m_text;
};

// A photo's square tile: the picture cropped square, or a broken-image symbol when it could not be
// read, with a remove badge in its corner. A tap on the picture opens it, a tap on the badge removes
// it (each only when the caller gave the action).
class PhotoThumbnail : public QWidget {
    Q_OBJECT

public:
    PhotoThumbnail(QImage image, PhotoTileSize size, std::function<void()> onOpen, std::function<void()> onRemove,
                   QWidget *parent = nullptr);
    bool decoded() const { return !m_image.isNull(); }
    QWidget *removeBadge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    PhotoTileSize m_size;
    QWidget *m_badge;
    std::function<void()> m_onOpen;
};

// The photos of a form or a record on a panel: the summary beside the add button, and under them a
// strip of the photos' tiles, by their place in the list (none when there are no photos).
class PhotoPanel : public PanelFrame {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> add;       // the add button; disabled without one
        std::function<void(int)> open;   // a tile tapped
        std::function<void(int)> remove; // a tile's badge tapped
    };
    PhotoPanel(PanelLook look, QString summary, QList<QImage> photos, PhotoTileSize size, QPushButton *addButton,
               Actions actions, QWidget *parent = nullptr);
    QString summary() const;
    QList<PhotoThumbnail *> thumbnails() const;
    QPushButton *addButton() const { return m_add; }

private:
    QLabel *m_summary;
    QPushButton *m_add;
};

} // namespace pellorin
