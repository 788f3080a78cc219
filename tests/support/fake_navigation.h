#pragma once

// Stands in for the app's navigation: logs every move ("go /x", "replace /x", "push /x", "pop").

#include "core/navigation/app_navigation.h"

#include <QStringList>

namespace pellorin::testing {

struct FakeNavigation : AppNavigation {
    QString at = QStringLiteral("/"); // what location() answers
    bool poppable = false;
    QStringList log;

    QString location() const override { return at; }
    void go(const QString &l) override { log << "go " + l; }
    void replace(const QString &l) override { log << "replace " + l; }
    void push(const QString &l) override { log << "push " + l; }
    bool canPop() const override { return poppable; }
    void pop() override { log << "pop"; }
};

} // namespace pellorin::testing
