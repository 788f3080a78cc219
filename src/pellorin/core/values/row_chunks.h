#pragma once

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <exception>
#include <vector>

namespace pellorin::rows {

// Runs `work(from, to)` over [0, count) in chunks of `chunk` items on the global thread pool, the
// calling thread taking its share, and returns when every chunk is done. Chunks must touch
// disjoint data and read nothing that is not safe to read from several threads (the row readers
// and date parsers are). An exception thrown by a chunk is thrown again here: that of the
// earliest chunk, so a list read in chunks fails on the same row as one read in order.
//
// Reading thousands of rows (and decoding stored documents) is independent per row and is most
// of what a screen waits for once the data has arrived, so it is spread over the cores.
template<typename Work>
void inParallelChunks(qsizetype count, qsizetype chunk, Work work) {
    struct Range {
        qsizetype from = 0;
        qsizetype to = 0;
        std::exception_ptr error;
    };
    std::vector<Range> ranges;
    for (qsizetype from = 0; from < count; from += std::max<qsizetype>(chunk, 1)) {
        ranges.push_back(Range{from, std::min(count, from + std::max<qsizetype>(chunk, 1)), nullptr});
    }
    if (ranges.size() <= 1) {
        if (!ranges.empty()) {
            work(ranges.front().from, ranges.front().to);
        }
        return;
    }
    QtConcurrent::blockingMap(ranges, [&work](Range &range) {
        try {
            work(range.from, range.to);
        } catch (...) {
            range.error = std::current_exception();
        }
    });
    for (const Range &range : ranges) {
        if (range.error) {
            std::rethrow_exception(range.error);
        }
    }
}

} // namespace pellorin::rows
