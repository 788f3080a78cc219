#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace pellorin::settings {

// A labelled single-line field: the label above `edit`, which gets `hint` as its placeholder.
QWidget *settingsField(QLineEdit *edit, const QString &label, const QString &hint);

// A muted explanatory line under a field.
QWidget *settingsNote(const QString &text);

} // namespace pellorin::settings
