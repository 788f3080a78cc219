#pragma once

// Stands in for the app's navigation: logs every move ("go /x", "replace /x", "push /x", "pop").

#include "core/navigation/app_navigation.h"

#include <QStringList>

#include <functional>

namespace pellorin::testing {

struct FakeNavigation : AppNavigation {
    QString at = QStringLiteral("/"); // what location() answers
    bool poppable = false;
    QStringList log;

    QString location() const override { return at; }
    void go(const QString &l) override { log << "go " + l; }
    void replace(const QString &l) override { log << "replace " + l; }
    void replaceKeepingPage(const QString &l) override { log << "replace keeping the page " + l; }
    void push(const QString &l) override { log << "push " + l; }
    // Logged with " with " and the type of what was handed over ("push /x with pellorin::Project").
    void pushWith(const QString &l, const QVariant &extra) override { log << "push " + l + handed(extra); }
    // Logged as pushWith; `closed` waits in `openPages` until a test closes the page.
    void pushWithUntilClosed(const QString &l, const QVariant &extra, std::function<void()> closed) override {
        log << "push " + l + handed(extra);
        openPages << std::move(closed);
    }
    void replaceWith(const QString &l, const QVariant &extra) override { log << "replace " + l + handed(extra); }
    bool canPop() const override { return poppable; }
    void pop() override { log << "pop"; }
    QList<QVariant> handedOver;             // what each pushWith and replaceWith carried, in order
    QList<std::function<void()>> openPages; // the close calls of pages pushed until closed, in order

private:
    QString handed(const QVariant &extra) {
        handedOver << extra;
        return extra.isValid() ? QStringLiteral(" with ") + QString::fromUtf8(extra.typeName()) : QString();
    }
};

} // namespace pellorin::testing
