#pragma once

#include <QString>

class QLabel;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::project_records {

// The text and command pieces the register's overviews (snag lists, site surveys) are made of.
namespace overview_labels {

// Bold, word-wrapped text, `grow` points larger than the default font.
QLabel *boldLabel(const QString &text, qreal grow);
// Plain word-wrapped text.
QLabel *plainLabel(const QString &text);
// An outlined (or primary) command button found by `name`.
PellorinButton *commandButton(const QString &name, const QString &text, bool primary = false);

} // namespace overview_labels
} // namespace pellorin::project_records
