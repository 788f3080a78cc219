#pragma once

class QWidget;

namespace pellorin {

// Shows the user the field a refused submit is about: scrolls every scroll area it sits in so that
// the field is in view (the innermost first, so each outer area scrolls to where the field now is)
// and gives it the keyboard focus, or the first widget inside it that takes focus when the field
// takes none itself. Call it once the form has laid out its messages.
void revealField(QWidget *field);

} // namespace pellorin
