#pragma once

// A dependency-tracked state container.
//
// Providers are declared once, usually as `inline const` globals, and hold no state themselves;
// a ProviderContainer holds the state of every provider it has been asked about (one container
// per app view). A provider computes its value from a Ref, through which it watches other
// providers: when one of them changes, the provider recomputes (once per change, after the
// current event-loop turn, upstream providers first) and tells its own watchers and listeners.
//
//     inline const StateProvider<int> pulseProvider{[](Ref &) { return 0; }};
//     inline const FutureProvider<Workspace> workspaceProvider{
//         [](Ref &ref) -> QCoro::Task<Workspace> {
//             ref.watch(pulseProvider);
//             co_return co_await loadWorkspace();
//         }};
//     inline const FutureProviderFamily<QList<Member>, QString> membersProvider{
//         [](Ref &ref, QString workspaceId) -> QCoro::Task<QList<Member>> { ... },
//         Lifetime::AutoDispose};
//
//     container.listen(membersProvider(id), this, [this](const AsyncValue<QList<Member>> &members) {...});
//
// Kinds: Provider<T> (computed), StateProvider<T> (set from outside), FutureProvider<T> (a
// QCoro::Task computation seen as AsyncValue<T>), StreamProvider<T> (values pushed through a
// StreamSink), NotifierProvider<N> / AsyncNotifierProvider<N> (a Notifier<T> / AsyncNotifier<T>
// object with methods that set its state), and a family of each (`XFamily<T, Arg>`), one provider
// per argument; arguments need == and qHash.
//
// Operations: container.read / listen / invalidate / invalidateFamily / future; the free
// functions setState(container, p, v), updateState(container, p, fn) for state providers and
// notifierOf(container, p) for notifiers; inside a provider, the same through its Ref (watch,
// read, listen, watchFuture, invalidate, invalidateSelf, onDispose, onCancel, onResume,
// keepAlive, isLoading). Tests replace providers per container with overrideProvider() /
// overrideFamily(). Everything runs on the thread of the container (the UI thread).
//
// Change notices: a concept's stores tell the concept's readers that they wrote (ChangeNotice,
// watched by the readers; ChangeNotifier, held by the stores), so that callers of a store never
// invalidate its readers by hand.
//
// Lifetimes: KeepAlive providers stay until the container goes. AutoDispose providers are disposed
// once nothing watches or listens to them and no keepAlive() link holds them, checked after the
// current event-loop turn; their value is then gone.
//
// Coroutines: a FutureProvider's computation receives `Ref &`; the container keeps that Ref and
// the computation's function alive until the task ends, even when the provider is rebuilt or
// disposed in the meantime (its late result is then discarded). Take every other parameter by
// value; awaited statements follow the co_await rule of docs/layout.md.
//
// This header gathers the whole library; code that uses a part includes that part's header:
//   lifetime.h, errors.h                  Lifetime, CircularDependencyError, ProviderDisposedError
//   container.h, ref.h                    ProviderContainer; Ref (a provider's view of its container)
//   subscription.h                        Subscription, KeepAliveLink
//   provider.h                            Provider, StateProvider, setState, updateState
//   future_provider.h, stream_provider.h  FutureProvider; StreamProvider and StreamSink
//   notifier_provider.h                   Notifier, NotifierProvider, notifierOf
//   async_notifier_provider.h             AsyncNotifier, AsyncNotifierProvider, notifierOf
//   family.h                              Family (each kind's header names its XFamily)
//   change_notice.h                       ChangeNotice, ChangeNotifier
//   async_value.h                         AsyncValue, errorMessageOf
// Internal: provider_key.h (identity), provider_handle.h (what a declaration holds), element.h
// (what a container holds per provider).

#include "state/async_notifier_provider.h"
#include "state/async_value.h"
#include "state/change_notice.h"
#include "state/container.h"
#include "state/provider_errors.h"
#include "state/family.h"
#include "state/future_provider.h"
#include "state/lifetime.h"
#include "state/notifier_provider.h"
#include "state/provider.h"
#include "state/ref.h"
#include "state/stream_provider.h"
#include "state/subscription.h"
