#pragma once

#include "model/records/domain/project_action_item.h"

#include <QString>

#include <optional>

namespace pellorin {

// Records are typed quickly on site. Before a save the three free texts a person writes are
// tidied: white space, line breaks and spacing around punctuation, typographic quotes, text typed
// in capitals, site shorthand and misspellings, trade acronyms, sentence capitals and a closing
// full stop on block texts. Only texts the user changed since the record was read are touched, so
// other people's stored wording is never rewritten.
//
// Numbers, times and references keep their marks ("2.5m", "10:30", "RFI-1.2": a mark with a digit
// on both sides is left alone), and e-mail and web addresses and file names ("ground-floor-plan.png")
// are left exactly as typed.

// The record with its changed title, details and evidence note tidied.
ProjectActionItem tidyProjectRecordText(const ProjectActionItem &record);
// One-line tidy for titles; empty text for a blank input; one trailing full stop removed.
QString tidyProjectRecordLine(const std::optional<QString> &text);
// Multi-line tidy for details and notes; none when nothing is left.
std::optional<QString> tidyProjectRecordBlock(const std::optional<QString> &text);

} // namespace pellorin
