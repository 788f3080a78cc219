#pragma once

// A labour model server in memory for the page and session tests: the stored document, the saves
// it took, and reads and saves that fail or take a while on request.

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "model/labour/data/project_labour_model_remote.h"

#include <QJsonObject>
#include <QList>

#include <chrono>

namespace pellorin::testing {

class InMemoryLabourRemote : public ProjectLabourModelRemote {
public:
    bool failRead = false;
    bool commercial = true;
    QJsonValue stored = QJsonValue::Null;
    int refuseSaves = 0; // the next saves refused
    std::chrono::milliseconds readTakes{0};
    std::chrono::milliseconds saveTakes{0};
    QList<QJsonObject> saved;

    QCoro::Task<QJsonObject> read(QString) override {
        if (readTakes.count() > 0) {
            co_await async::delay(readTakes);
        }
        if (failRead) {
            throw AppError(QStringLiteral("offline"));
        }
        co_return QJsonObject{{QStringLiteral("model_json"), stored}, {QStringLiteral("commercial"), commercial}};
    }
    QCoro::Task<QJsonObject> save(QString, QJsonObject model) override {
        if (saveTakes.count() > 0) {
            co_await async::delay(saveTakes);
        }
        if (refuseSaves > 0) {
            --refuseSaves;
            throw AppError(QStringLiteral("connection lost"));
        }
        saved.append(model);
        co_return QJsonObject{{QStringLiteral("updated_at"), QStringLiteral("2026-12-18T13:00:00+00:00")},
                              {QStringLiteral("commercial"), commercial}};
    }
    std::unique_ptr<LabourModelChangesFeed> watch(QString, std::function<void()>,
                                                  std::function<void(const QString &)>) override {
        return nullptr;
    }
};

} // namespace pellorin::testing
