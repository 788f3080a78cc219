/*
 * Wraps one shared in-memory hash in the four callbacks of a LocalTextStore: read, write, remove
 * and list by prefix.
 */
#pragma once

// A local text store held in memory, for the live tests that run the defects workflow storage.

#include "model/projects/data/local_text_store.h"

#include <QHash>

#include <memory>

namespace pellorin::testing {

// Each callback holds its own copy of the pointer, so the hash lives as long as the store, and a
// test that keeps `texts` can seed or inspect it directly. It must not be null.
inline LocalTextStore memoryTextStore(std::shared_ptr<QHash<QString, QString>> texts) {
    return LocalTextStore{[texts](const QString &key) -> std::optional<QString> {
                              // Checked with contains() so that a stored empty text stays distinct
                              // from a missing key.
                              return texts->contains(key) ? std::optional<QString>(texts->value(key)) : std::nullopt;
                          },
                          [texts](QString key, QString text) -> QCoro::Task<> {
                              texts->insert(key, text);
                              co_return;
                          },
                          [texts](QString key) -> QCoro::Task<> {
                              texts->remove(key);
                              co_return;
                          },
                          [texts](const QString &prefix) {
                              QStringList keys;
                              for (auto it = texts->cbegin(); it != texts->cend(); ++it) {
                                  if (it.key().startsWith(prefix)) {
                                      keys << it.key();
                                  }
                              }
                              // QHash keeps no order, so callers must not rely on one.
                              return keys;
                          }};
}

} // namespace pellorin::testing
