#pragma once

// Whether a rendered widget tree can be read: every visible text is measured on the pixels it was
// drawn with, against the pixels behind it.
//
//  - contrast: the WCAG ratio between a text's ink and its background is at least 4.5:1, or 3:1 for
//    large text (18 pt, or bold from 14 pt) and for symbols drawn from the icon font;
//  - room: a label that does not wrap shows all of its text, or ends it with an ellipsis; a field
//    the user is not typing in shows its text from its start (not the tail of a text too long for it);
//  - mnemonics: a text shown by a button, tab, group box, menu action or a label with a buddy holds
//    no single "&" (the app gives none of its texts a shortcut letter, so a single "&" came from data
//    and would be drawn as an underline with the "&" lost), nor "&&&&" (a text written with "&&"
//    that the kit doubled again, shown as "&&");
//  - settled look: what the first paint shows is what the window shows 500 ms later.
//
// Texts are found on labels, buttons (their text only, not their icon), combo boxes' current text,
// tab bars, group boxes, header views and the visible cells of item views (calendars included);
// and every text the window paints, whoever paints it (a widget's own paintEvent, a delegate, a
// style drawing a cell, a header or a field's text or placeholder) is recorded as it is painted
// (text_recorder.h) and judged too:
//  - painted contrast: the text's pen over the background it lands on, which is the commonest
//    colour of its box in the window as shown once the ink's own pixels are left out, at the same
//    4.5:1, or 3:1 for text from 24 px, or bold from 18.66 px;
//  - painted overlap: no two texts one widget paints lie over each other (a text drawn again at its
//    own place, as a shadow or a selection is, is one text).
// Labels' and buttons' own texts are left to the first checks, and a text those found too faint is
// not named again.
// Disabled widgets are left out, as WCAG leaves out inactive controls, and so is the contrast of a
// text cut by a scroll area so that less than a line of it shows.
//
// Each problem names the widget (class, objectName, text), what was measured and where: the caller
// passes `where` (the page or dialog and the window size) to prefix it.

#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace pellorin::testing {

struct ContrastReading {
    double ratio = 1.0; // 1 when no ink was found: text drawn in its background's colour
    bool large = false; // held to 3:1
};

// The WCAG contrast ratio of two opaque colours (1 to 21).
double contrastRatio(QRgb a, QRgb b);

// Contrast, room and mnemonic problems of every visible text inside `root` (which must be shown).
QStringList legibilityProblems(QWidget *root, const QString &where);

// The window as it is painted now, and where each of its widgets stands.
struct PaintSnapshot {
    QImage image;
    QHash<const QWidget *, QRect> places; // the visible widgets, in window coordinates
};
// Lets the window finish what it has already begun, so that what a paint shows does not depend on
// how busy the machine is: every event already posted (layout requests, polish, queued results)
// delivered, work running in the thread pool finished and its results delivered, round after round
// until a round delivers nothing new.
void settle(QWidget *window);
// The window's first paint, taken settled.
PaintSnapshot firstPaint(QWidget *window);
// Waits 500 ms, settles the window again and names the widgets that were shown at the first paint
// and since changed their size or place, or their pixels where they stand (a style or size applied
// after the first paint). Widgets shown only since (a message that arrived) are new content, not a
// late style; widgets marked with the dynamic property "animated" (spinners, pulses) and Qt's own
// fading icon buttons of line edits are allowed to change.
QStringList lateStyleProblems(QWidget *window, const PaintSnapshot &first, const QString &where);

} // namespace pellorin::testing
