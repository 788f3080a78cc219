/*
 * Compares and hashes provider identities, so that containers can look providers up by key. A key
 * pairs an address with an optional argument whose type is hidden behind ArgBase.
 */
#pragma once

#include <QHash>

#include <functional>
#include <memory>

namespace pellorin::state {

namespace detail {

struct ArgBase {
    virtual ~ArgBase() = default;
    virtual bool equals(const ArgBase &other) const = 0;
    virtual size_t hash() const = 0;
};

template<typename A>
struct Arg final : ArgBase {
    explicit Arg(A v) : value(std::move(v)) { }
    bool equals(const ArgBase &other) const override {
        const auto *o = dynamic_cast<const Arg *>(&other);
        // A failed cast gives null, so arguments of different types compare unequal.
        return o && o->value == value;
    }
    size_t hash() const override { return size_t(qHash(value)); }
    A value;
};

// Identity of a provider: the declaration it comes from, plus the argument for family members.
struct ProviderKey {
    const void *origin = nullptr;
    std::shared_ptr<const ArgBase> arg;

    bool operator==(const ProviderKey &other) const {
        if (origin != other.origin) {
            return false;
        }
        // Covers two null arguments and two keys sharing one Arg, without calling the argument's
        // ==.
        if (arg == other.arg) {
            return true;
        }
        return arg && other.arg && arg->equals(*other.arg);
    }
};

struct ProviderKeyHash {
    size_t operator()(const ProviderKey &key) const {
        // Equal arguments must have equal qHash results, or equal keys would hash apart.
        return std::hash<const void *>()(key.origin) ^ (key.arg ? key.arg->hash() * 0x9E3779B97F4A7C15ull : 0);
    }
};

} // namespace detail

} // namespace pellorin::state
