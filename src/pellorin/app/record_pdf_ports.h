#pragma once

namespace pellorin {

namespace state {
class ProviderContainer;
}

// Binds the record documents the other features print (part of composeApp): the report defaults
// loader and the site app's diary, survey and snag list PDFs.
void bindRecordPdfPorts(state::ProviderContainer &container);

} // namespace pellorin
