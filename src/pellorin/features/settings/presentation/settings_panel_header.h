#pragma once

#include <QString>
#include <QWidget>

namespace pellorin::settings {

// A portal panel with a header (icon tile, title, a line of text) above its padded content (none: the
// header alone).
QWidget *settingsPanel(const QString &symbol, const QString &title, const QString &text, QWidget *content);

} // namespace pellorin::settings
