#pragma once

#include <QString>

namespace pellorin::preconstruction {

// The pipeline's money text. From 1,000,000 up: millions with one decimal, worked on whole tenths
// so that a tie goes up (1,250,000 -> "£1.3m", never a binary-rounding "£1.2m"). Below that, and for
// every negative amount: whole pounds rounded half away from zero with en-GB grouping ("-£1,500").
QString pipelineMoney(double amount);

} // namespace pellorin::preconstruction
