#pragma once

#include "state/container.h"
#include "state/provider.h"
#include "state/ref.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace pellorin::state {

class ChangeNotifier;

// How a concept's stores tell the concept's readers that they wrote, so that no caller of a store
// invalidates another's cache by hand.
//
// A concept (the projects, a project's records) declares one notice beside its providers, as it
// declares a provider:
//
//     inline const state::ChangeNotice projectsChanged{QStringLiteral("projects")};
//
// Its readers, the providers that read the concept from the backend, watch the notice in their
// build: `projectsChanged.watch(ref)` reads again after any write to the concept (the register),
// `projectsChanged.watch(ref, projectId)` after a write to that part of it or to the whole (one
// project). The provider that builds a store hands it `projectsChanged.notifier(ref)`, bound to the
// container the store is built in, and the store calls `notifyChanged(projectId)` (one part) or
// `notifyChanged()` (the whole) once a write has succeeded. The contract:
//
// - each reader of the concept in that container reads again, once per write however many of its
//   inputs moved: a watched reader after the current event-loop turn, an unwatched one on its next
//   read (as after ProviderContainer::invalidate). notifyChanged(key) reaches the readers of the
//   whole and of that key, never those of another key; notifyChanged() reaches them all;
// - a write that failed notifies nothing, so its readers keep what they hold;
// - readers in another container are never touched, and a default notifier (a store a test built
//   without a container) tells nobody;
// - a reader that reads again settles on equal data quietly, as any reload does: its own watchers
//   hear only of a value that differs.
//
// A notice is a declaration: it holds no state (each container keeps its own revisions) and is
// copied freely.
class ChangeNotice {
public:
    explicit ChangeNotice(QString name = {});

    // In a reader's build: read again after every write to the concept.
    void watch(Ref &ref) const;
    // In a reader's build: read again after a write to `key` or to the whole concept.
    void watch(Ref &ref, const QString &key) const;

    // For a store built in `ref`'s (or `container`'s) container.
    ChangeNotifier notifier(Ref &ref) const;
    ChangeNotifier notifier(ProviderContainer &container) const;

    struct Revisions;

private:
    std::shared_ptr<const Revisions> m_revisions;
};

// A store's end of a ChangeNotice: bound to one container, copied freely, outlived safely by the
// container (a notifier of a container that is gone tells nobody).
class ChangeNotifier {
public:
    ChangeNotifier() = default;

    // After a successful write to the whole concept: every reader reads again.
    void notifyChanged() const;
    // After a successful write to one part (a project's id): its readers and those of the whole.
    void notifyChanged(const QString &key) const;

    // Whether a container hears this notifier.
    bool isBound() const { return m_revisions && m_container; }

private:
    friend class ChangeNotice;
    ChangeNotifier(std::shared_ptr<const ChangeNotice::Revisions> revisions, ProviderContainer &container);

    std::shared_ptr<const ChangeNotice::Revisions> m_revisions;
    QPointer<ProviderContainer> m_container;
};

} // namespace pellorin::state
