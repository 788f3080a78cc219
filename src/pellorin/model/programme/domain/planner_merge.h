#pragma once

#include <QJsonValue>

namespace pellorin {

// Three-way merge of a programme state document: the local edit laid over the server's copy,
// member by member, with lists of objects that carry an "id" merged element by element (deleted on
// either side stays deleted, added on either side is kept).
//
// Rows take their ids from the document's "nextId", so two machines that add a row at the same time
// give both the same id. A row added locally whose id the server's copy also added, with other
// content, is kept as a second row: the local one takes a fresh id, and every local reference to it
// (links, sections, the start-on-site anchor, selections, collapsed sections, movements) follows.
QJsonValue mergeProgrammeDocuments(const QJsonValue &base, const QJsonValue &local, const QJsonValue &remote);

namespace detail {
// The member-by-member merge without the programme's row rule.
QJsonValue mergeJsonChanges(const QJsonValue &base, const QJsonValue &local, const QJsonValue &remote);
// The local document with its rows that collide with rows the server added renumbered.
QJsonValue separateRowsAddedOnBothSides(const QJsonValue &base, const QJsonValue &local, const QJsonValue &remote);
} // namespace detail

} // namespace pellorin
