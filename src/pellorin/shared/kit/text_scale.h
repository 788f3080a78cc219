#pragma once

namespace pellorin {

// How much larger than normal the user's text is: the pixel height of the app's body font at 13
// points divided by 13, held between 1 and 2. Sizes that must grow with the text (row and tile
// heights) are multiplied by it. Reads the application font, so call it from the UI thread.
double pellorinTextScale();
// `scale` held between 1 and 2, as above.
double clampedTextScale(double scale);

} // namespace pellorin
