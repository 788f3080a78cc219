#pragma once

#include "model/projects/domain/project_status.h"
#include "shared/kit/dialog_frame.h"

#include <QColor>
#include <QDate>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;

namespace pellorin::projects {

// A drop-down of the project form: closed it reads "<label>: <choice>" (with the choice's dot when it
// has a colour); open it lists the choices. Picking one calls back with its value.
class FormMenuPicker : public QPushButton {
    Q_OBJECT

public:
    struct Choice {
        QVariant value;
        QString menuText;
        QString closedText;
        std::optional<QColor> colour;
    };

    FormMenuPicker(QString label, QList<Choice> choices, std::function<void(const QVariant &)> onPick,
                   QWidget *parent = nullptr);
    void setCurrent(const QVariant &value);
    QVariant current() const { return m_current; }
    QString closedText() const { return text(); }
    QStringList menuTexts() const;
    // As a user picking the entry with this value.
    void pick(const QVariant &value);

private:
    QString m_label;
    QList<Choice> m_choices;
    std::function<void(const QVariant &)> m_onPick;
    QVariant m_current;
};

// "Order received status": "Awaiting PO", "LOI Received", "PO Received".
FormMenuPicker *orderReceivedPicker(const QString &status, std::function<void(const QString &)> onPick);
// "Project status": every status in picker order, with its colour.
FormMenuPicker *projectStatusPicker(ProjectStatus status, std::function<void(ProjectStatus)> onPick);
// "Defects / retention period": -1, 0 (custom), 6 and 12.
FormMenuPicker *defectsPeriodPicker(std::optional<int> months, bool customSelected, std::function<void(int)> onPick);

// A bordered box 56 high with a text and a calendar icon; the whole box is one button.
QPushButton *formDateButton(const QString &text);

// The tinted summary of the defects dates and the retention.
class DefectsPeriodSummaryView : public QWidget {
    Q_OBJECT

public:
    explicit DefectsPeriodSummaryView(QWidget *parent = nullptr);
    void showValues(const std::optional<QDate> &start, const std::optional<QDate> &end,
                    const std::optional<QDate> &inspection, const std::optional<double> &retention);
    QStringList entries() const; // "Defects start: 05/03/2026", ...

private:
    QList<QLabel *> m_entries;
};

// "Retention release date" with its value and caption lines.
class RetentionReleasePreview : public QWidget {
    Q_OBJECT

public:
    explicit RetentionReleasePreview(QWidget *parent = nullptr);
    void showValues(const std::optional<QDate> &basis, const std::optional<QDate> &release, bool fromActualHandover,
                    bool hasDefectsPeriod);
    QString valueText() const;
    QString captionText() const;

private:
    QLabel *m_value;
    QLabel *m_caption;
};

// Fields side by side from 600 wide, stacked below that.
class ProjectFormResponsiveRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int sideBySideWidth = 600;
    explicit ProjectFormResponsiveRow(QList<QPair<QWidget *, int>> children, QWidget *parent = nullptr);
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_layout;
    QList<QPair<QWidget *, int>> m_children;
};

// "Enter LOI value" / "Enter PO value": the entered amount above 0, none when cancelled.
class AuthorisedValueDialog : public DialogFrame {
    Q_OBJECT

public:
    AuthorisedValueDialog(bool purchaseOrder, std::optional<double> current, std::optional<double> letterOfIntent,
                          QWidget *parent = nullptr);
    std::optional<double> value() const { return m_value; }
    QLineEdit *field() const { return m_field; }
    QString errorText() const;
    QString promptText() const;
    QPushButton *saveButton() const { return m_save; }

private:
    void trySave();

    QLineEdit *m_field;
    QLabel *m_prompt;
    QLabel *m_error;
    PellorinButton *m_save;
    std::optional<double> m_value;
};

QCoro::Task<std::optional<double>> requestAuthorisedValue(QWidget *context, bool purchaseOrder,
                                                          std::optional<double> current,
                                                          std::optional<double> letterOfIntent);

} // namespace pellorin::projects
