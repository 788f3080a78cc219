#include "state/change_notice.h"

#include <utility>

namespace pellorin::state {

// A container's revisions of one notice: moved on by every write (read by the readers of the
// whole), by writes to the whole, and by writes to one key (read by the readers of that key).
struct ChangeNotice::Revisions {
    explicit Revisions(const QString &name)
        : any([](Ref &) -> quint64 { return 0; }, Lifetime::KeepAlive, name + QStringLiteral(".any")),
          whole([](Ref &) -> quint64 { return 0; }, Lifetime::KeepAlive, name + QStringLiteral(".whole")),
          part([](Ref &, QString) -> quint64 { return 0; }, Lifetime::AutoDispose, name + QStringLiteral(".part")) { }

    StateProvider<quint64> any;
    StateProvider<quint64> whole;
    StateProviderFamily<quint64, QString> part;
};

namespace {

// Moves a revision on where a reader watches it; a revision nobody watched has nobody to tell.
void moveOn(ProviderContainer &container, const StateProvider<quint64> &revision) {
    if (container.contains(revision)) {
        updateState(container, revision, [](quint64 seen) { return seen + 1; });
    }
}

} // namespace

ChangeNotice::ChangeNotice(QString name)
    : m_revisions(std::make_shared<const Revisions>(name.isEmpty() ? QStringLiteral("changeNotice") : name)) { }

void ChangeNotice::watch(Ref &ref) const { ref.watch(m_revisions->any); }

void ChangeNotice::watch(Ref &ref, const QString &key) const {
    ref.watch(m_revisions->whole);
    ref.watch(m_revisions->part(key));
}

ChangeNotifier ChangeNotice::notifier(Ref &ref) const { return notifier(ref.container()); }

ChangeNotifier ChangeNotice::notifier(ProviderContainer &container) const { return {m_revisions, container}; }

ChangeNotifier::ChangeNotifier(std::shared_ptr<const ChangeNotice::Revisions> revisions, ProviderContainer &container)
    : m_revisions(std::move(revisions)), m_container(&container) { }

void ChangeNotifier::notifyChanged() const {
    if (!isBound()) {
        return;
    }
    moveOn(*m_container, m_revisions->any);
    moveOn(*m_container, m_revisions->whole);
}

void ChangeNotifier::notifyChanged(const QString &key) const {
    if (!isBound()) {
        return;
    }
    moveOn(*m_container, m_revisions->any);
    moveOn(*m_container, m_revisions->part(key));
}

} // namespace pellorin::state
