#pragma once

namespace pellorin {

// Hands the record documents to the screens that print them (site diary and survey, snag lists)
// and gives the documents the workspace's report defaults through the process's backend client.
void bindRecordPdfs();

} // namespace pellorin
