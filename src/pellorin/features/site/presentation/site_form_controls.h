#pragma once

#include "features/site/presentation/site_status_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "core/theme/site_palette.h"

#include <QCoroTask>
#include <QDate>
#include <QPushButton>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace pellorin {

// The kit every site-app sheet and editor is built from. The controls keep no data: text lives in
// their editors, choices and photos with the caller, and every action is the caller's callback.

// The row that opens and closes a capture form's optional part: "Add evidence, impact or photos", or
// what was added ("Added 2 photos / impact").
class MobileOptionalDetailsToggle : public PanelFrame {
    Q_OBJECT

public:
    MobileOptionalDetailsToggle(bool expanded, int photoCount, bool evidenceEntered, bool impactEntered,
                                std::function<void()> onTap, QWidget *parent = nullptr);
    QString text() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_text;
    std::function<void()> m_onTap;
};

// A white filled text box (one line, or several); with voice input, the microphone sits at its end.
class MobileTextField : public QWidget {
    Q_OBJECT

public:
    MobileTextField(QString hint, int minLines, int maxLines,
                    std::optional<Qt::InputMethodHints> keyboard = std::nullopt, bool voiceInput = false,
                    QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    // The editor: a QLineEdit for one line, else a QPlainTextEdit.
    QWidget *editor() const { return m_editor; }
    Qt::InputMethodHints keyboard() const;
    bool multiLine() const { return m_multiLine; }

private:
    QWidget *m_editor;
    bool m_multiLine;
};

// A tappable date box: the label, then the date as "dd MMM yyyy" or "Select date". The picker opens on
// the date (today when none), between 1 January 2020 and 1 January 2100; a chosen date goes to the
// change action, a cancelled picker changes nothing.
class MobileDateSelect : public QPushButton {
    Q_OBJECT

public:
    using Picker = std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate initial, QDate first, QDate last)>;
    MobileDateSelect(QString label, std::optional<QDate> selected, std::function<void(QDate)> onChanged,
                     QWidget *parent = nullptr);
    QString dateText() const;
    // The date picker the box opens (the app's, unless a test puts another in).
    void setPicker(Picker picker) { m_picker = std::move(picker); }
    QCoro::Task<> choose();

private:
    std::optional<QDate> m_selected;
    std::function<void(QDate)> m_onChanged;
    Picker m_picker;
};

// A white drop-down of values shown by the label function (else their text); the hint while none
// is chosen. Choosing calls the change action with the value.
class MobileDropdown : public QWidget {
    Q_OBJECT

public:
    MobileDropdown(std::optional<QVariant> selected, QList<QVariant> values, std::function<void(QVariant)> onChanged,
                   std::function<QString(const QVariant &)> label = {}, std::optional<QString> hint = std::nullopt,
                   QWidget *parent = nullptr);
    QComboBox *box() const { return m_box; }

private:
    QComboBox *m_box;
    QList<QVariant> m_values;
};

// The white 13-point bold label above a field.
QLabel *mobileFieldLabel(const QString &text);

// The filled action of sheets and screens: the kit's button at full width in the site's accent, or
// the hue given (tonal: the hue at 10 % with the hue as ink), as tall and with as large a label as
// the touch density gives the form it is in (wide, compact, compact phone; see
// site::primaryButtonMetrics). Without an action it is disabled.
PellorinButton *siteActionButton(const QString &label, const QString &symbol, std::function<void()> action,
                                 bool compact = false, const QColor &accent = siteColour(siteRole::accent),
                                 bool tonal = false);
// Gives a site action the size of the form it is in now (it takes it itself when shown or moved to
// another parent; a container whose form changes later calls this).
void remeasureSiteAction(PellorinButton *button);

// A photo thumbnail: the decoded image cropped square, or a broken-image icon, with a remove badge.
class MobilePhotoThumbnail : public QWidget {
    Q_OBJECT

public:
    MobilePhotoThumbnail(const QString &entry, int side, int radius, bool tile, int badgeOffset,
                         std::function<void()> onOpen, std::function<void()> onRemove, QWidget *parent = nullptr);
    bool decoded() const { return !m_image.isNull(); }
    QWidget *removeBadge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    int m_side;
    int m_radius;
    bool m_tile;
    QWidget *m_badge;
    std::function<void()> m_onOpen;
};

// The photos of a capture form: the summary, the caller's add button and a strip of 92-pixel
// thumbnails (tap: gallery at that photo; badge: remove without asking).
class MobilePhotoPicker : public PanelFrame {
    Q_OBJECT

public:
    MobilePhotoPicker(QStringList photos, std::function<void()> onAdd, std::function<void(QString)> onRemove,
                      QString addLabel, QWidget *parent = nullptr);
    QString summary() const;
    QList<MobilePhotoThumbnail *> thumbnails() const;
    QPushButton *addButton() const { return m_add; }

private:
    QLabel *m_summary;
    QPushButton *m_add;
};

// The photos of a stored record: the summary, "Add" (or "Saving" while busy; disabled without an add
// action) and 78-pixel tiles whose remove badge does nothing without a remove action.
class MobileEvidencePhotoPanel : public PanelFrame {
    Q_OBJECT

public:
    MobileEvidencePhotoPanel(QStringList photos, bool busy, std::function<void()> onAdd,
                             std::function<void(QString)> onRemove, QWidget *parent = nullptr);
    QString summary() const;
    QList<MobilePhotoThumbnail *> thumbnails() const;
    QPushButton *addButton() const { return m_add; }

private:
    QLabel *m_summary;
    QPushButton *m_add;
};

// The error box of a sheet whose save was refused or failed.
class MobileInlineSaveMessage : public PanelFrame {
    Q_OBJECT

public:
    explicit MobileInlineSaveMessage(QString message, QWidget *parent = nullptr);
    QString message() const;

private:
    QLabel *m_text;
};

// The colour at 12 % inside, 32 % round, 11.5-point heavy ink.
Pill *mobileMiniChip(const QString &text, const QColor &colour);
// Counts: the colour at 16 % and 45 %, 11 points.
Pill *mobileMiniCountPill(const QString &text, const QColor &colour);
// Record metadata: white at 5.5 % and 8 %, white 11-point heavy.
Pill *mobileMiniMetaChip(const QString &text);
// Dates, client and author lines: white at 6 % and 10 %, white 12-point bold.
Pill *mobileDetailPill(const QString &text);

// A panel with a label above a long value (record texts) or a short one.
PanelFrame *mobileRecordDetailBlock(const QString &label, const QString &value);
PanelFrame *mobileDetailBlock(const QString &label, const QString &value);

// A one-line text prompt over `context` (an autofocused field under `fieldLabel`, "Cancel" and the
// accepting button; Return accepts): the trimmed text, or none when cancelled or dismissed. The
// dialog is named `objectName` and its field `objectName` + "Field".
QCoro::Task<std::optional<QString>> askMobileText(QWidget *context, QString title, QString fieldLabel,
                                                  QString placeholder, QString acceptText, QString objectName);

} // namespace pellorin
