#pragma once

#include <QString>

class QLabel;

namespace pellorin {

// A panel's or dialog's heading: the body font, bold and two points larger.
QLabel *headingLabel(const QString &text);

// Body text that wraps to the width it is given.
QLabel *wrappedLabel(const QString &text);

} // namespace pellorin
