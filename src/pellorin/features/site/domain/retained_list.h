#pragma once

#include "state/async_value.h"

#include <QList>

#include <optional>

namespace pellorin::site {

// What a record list shows while its provider refreshes: the loading, error or
// data view of the provider's state, except that a failed refresh after a
// settled list keeps that list on show (with a warning) instead of the error
// view.
enum class RetainedView { loading, error, data, retained };

template<typename T>
struct RetainedListView {
    RetainedView view = RetainedView::loading;
    QList<T> records; // for data and retained
};

// `retained` is the holder's memory of the last settled list: updated from a
// settled state.
template<typename T>
RetainedListView<T> retainedListView(const state::AsyncValue<QList<T>> &state, std::optional<QList<T>> &retained) {
    if (state.isData()) {
        retained = state.value();
    }
    if (state.hasError() && retained) {
        return {RetainedView::retained, *retained};
    }
    if (state.hasError()) {
        return {RetainedView::error, {}};
    }
    if (state.hasValue()) {
        return {RetainedView::data, state.value()};
    }
    return {RetainedView::loading, {}};
}

} // namespace pellorin::site
