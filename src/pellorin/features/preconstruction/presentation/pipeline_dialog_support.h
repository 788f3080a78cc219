#pragma once

#include <QDialog>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace pellorin {
class DialogFrame;
class TextField;
} // namespace pellorin

namespace pellorin::preconstruction {

// What every dialog of the pipeline page shares: the light theme over the page, text fields let go
// a moment after the dialog closed (whatever closed it), and the label above a field.

// Text fields are let go this long after their dialog closed.
inline constexpr int dialogReleaseDelayMs = 350;

void lightDialog(DialogFrame *dialog, const QString &name);
void releaseLater(QDialog *dialog);
// `field` under its bold label, with a muted line below when `below` is given.
QWidget *labelled(const QString &label, QWidget *field, const QString &below = {});

// A one-line field named `name` holding `text`.
TextField *pipelineTextField(const QString &name, const QString &text,
                             std::optional<Qt::InputMethodHints> keyboard = std::nullopt);
// Two fields side by side, in equal halves; one above the other when either would be cut at half the width.
QWidget *sideBySide(QWidget *left, QWidget *right);
// A field with a unit before or after it ("£ ", "%").
QWidget *withUnit(QWidget *field, const QString &before, const QString &after = {});

// Whether the dialog was destroyed (with its parent) while it was open: then it is left alone. Made
// before the dialog's DialogResult, so that it knows before the waiter resumes.
class DialogGone {
public:
    explicit DialogGone(QObject *dialog) {
        QObject::connect(dialog, &QObject::destroyed, [gone = m_gone] { *gone = true; });
    }
    bool operator()() const { return *m_gone; }

private:
    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);
};

} // namespace pellorin::preconstruction
