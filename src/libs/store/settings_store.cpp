#include "store/settings_store.h"

#include "store/sqlite_file.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

namespace pellorin::store {

void detail::Completion::finish(std::exception_ptr failure) {
    done = true;
    error = failure;
    auto resume = std::move(waiters);
    waiters.clear();
    for (auto handle : resume) {
        handle.resume();
    }
}

std::unique_ptr<SettingsStore> SettingsStore::open(const QString &filePath) {
    const QFileInfo info(filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        throw StoreError(QStringLiteral("Could not create the folder %1").arg(info.absolutePath()));
    }
    // This connection makes the file and reads it; the writer writes over a connection of its own.
    const SqliteFile file(filePath);
    file.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS settings ("
                             "key TEXT PRIMARY KEY NOT NULL, is_flag INTEGER NOT NULL, value TEXT NOT NULL)"),
              {}, QStringLiteral("create the settings table"));
    // The settings hold cached company data and the last review links a user shared (bearer links for
    // a client): readable by this account only. The database's journal files take its mode.
    if (!QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw StoreError(QStringLiteral("Could not make the settings file %1 private to this account").arg(filePath));
    }
    std::unique_ptr<SettingsStore> store(new SettingsStore(filePath));
    store->load(file);
    return store;
}

SettingsStore::SettingsStore(QString filePath)
    : m_filePath(std::move(filePath)),
      m_writer(std::make_unique<SettingsWriter>(m_filePath, [this](std::exception_ptr failure) {
          {
              const std::lock_guard lock(m_outcomesMutex);
              m_outcomes.push_back(failure);
          }
          QMetaObject::invokeMethod(
              &m_context, [this] { finishCommitted(); }, Qt::QueuedConnection);
      })) { }

SettingsStore::~SettingsStore() {
    // Nothing acknowledged may be lost, and nothing started should be either: the writer commits
    // everything handed to it before it stops, and every task completes here.
    handOver();
    m_writer.reset();
    finishCommitted();
}

void SettingsStore::load(const SqliteFile &file) {
    auto query =
        file.exec(QStringLiteral("SELECT key, is_flag, value FROM settings"), {}, QStringLiteral("read the settings"));
    while (query.next()) {
        Value value;
        value.isFlag = query.value(1).toInt() != 0;
        if (value.isFlag) {
            value.flag = query.value(2).toString() == QLatin1String("1");
        } else {
            value.text = query.value(2).toString();
        }
        m_values.insert(query.value(0).toString(), value);
    }
}

std::optional<QString> SettingsStore::readText(const QString &key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->isFlag) {
        return std::nullopt;
    }
    return it->text;
}

std::optional<bool> SettingsStore::readFlag(const QString &key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !it->isFlag) {
        return std::nullopt;
    }
    return it->flag;
}

QStringList SettingsStore::keys() const {
    QStringList keys = m_values.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::shared_ptr<detail::Completion> SettingsStore::enqueue(const QString &key, std::optional<Value> value) {
    SettingsWrite write{key, false, std::nullopt};
    if (value) {
        write.isFlag = value->isFlag;
        write.stored = value->isFlag ? (value->flag ? QStringLiteral("1") : QStringLiteral("0")) : value->text;
        m_values.insert(key, *value);
    } else {
        m_values.remove(key);
    }
    m_pending.push_back(std::move(write));
    if (!m_batch) {
        m_batch = std::make_shared<detail::Completion>();
        QMetaObject::invokeMethod(
            &m_context, [this] { handOver(); }, Qt::QueuedConnection);
    }
    return m_batch;
}

void SettingsStore::handOver() {
    if (!m_batch) {
        return;
    }
    m_inFlight.push_back(std::exchange(m_batch, nullptr));
    m_writer->hand(std::exchange(m_pending, {}));
}

void SettingsStore::finishCommitted() {
    for (;;) {
        std::exception_ptr failure;
        {
            const std::lock_guard lock(m_outcomesMutex);
            if (m_outcomes.empty() || m_inFlight.empty()) {
                return;
            }
            failure = m_outcomes.front();
            m_outcomes.pop_front();
        }
        const auto batch = m_inFlight.front();
        m_inFlight.pop_front();
        // Resuming a waiter may start writes of its own: they join the next batch.
        batch->finish(failure);
    }
}

void SettingsStore::flush() {
    handOver();
    m_writer->waitUntilIdle();
    finishCommitted();
}

QCoro::Task<> SettingsStore::writeText(QString key, QString value) {
    Value stored;
    stored.text = value;
    auto completion = enqueue(key, stored);
    detail::Completion::Awaiter awaiter{completion};
    co_await awaiter;
}

QCoro::Task<> SettingsStore::writeFlag(QString key, bool value) {
    Value stored;
    stored.isFlag = true;
    stored.flag = value;
    auto completion = enqueue(key, stored);
    detail::Completion::Awaiter awaiter{completion};
    co_await awaiter;
}

QCoro::Task<> SettingsStore::remove(QString key) {
    auto completion = enqueue(key, std::nullopt);
    detail::Completion::Awaiter awaiter{completion};
    co_await awaiter;
}

} // namespace pellorin::store
