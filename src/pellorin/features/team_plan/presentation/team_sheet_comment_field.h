#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace pellorin::team_plan {

// A text field of the team sheet's rows that saves itself: the trimmed text goes to `save` when the
// field loses focus (and on Enter in a one-line field), and only when it differs from what was last
// saved. While the user is typing, a new stored text leaves the typed one alone.
class LabourCommentField : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString text;
        QString hint;
        bool multiLine = false;
        int maxLength = 400;
        bool enabled = true;
        std::function<void(const QString &)> save;
    };

    explicit LabourCommentField(Options options, QWidget *parent = nullptr);

    // The stored text changed: shown unless the field is being edited.
    void setInitialText(const QString &text);
    void setSaveAction(std::function<void(const QString &)> save) { m_saveAction = std::move(save); }
    void setEditable(bool enabled);
    QString text() const;
    QWidget *editor() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();
    void display(const QString &text);
    bool hasEditorFocus() const;

    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_lines = nullptr;
    int m_maxLength;
    QString m_savedValue;
    std::function<void(const QString &)> m_saveAction;
};

} // namespace pellorin::team_plan
