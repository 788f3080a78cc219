/*
 * Sets the interface the planner stores through apart from the implementation that hands the work
 * to the two stores. Programme text is addressed by project and template text by workspace. One
 * read answers at once, while everything else is a coroutine to be awaited.
 */
#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace pellorin {
// Declared in the outer namespace, unlike TradeTemplateStorage, and must stay there to name the
// same class as the store's own header.
class ProgrammeStateStorage;
} // namespace pellorin

namespace pellorin::planner {

class TradeTemplateStorage;

// Where the planner keeps its programme and the company trade template.
class PlannerStorage {
public:
    virtual ~PlannerStorage() = default;
    virtual std::optional<QString> readCachedProgrammeStateJson(const QString &projectId) = 0;
    // The coroutines take their strings by value, because a reference could dangle once the call
    // has suspended.
    virtual QCoro::Task<std::optional<QString>> loadProgrammeStateJson(QString projectId) = 0;
    virtual QCoro::Task<> saveProgrammeStateJson(QString projectId, QString text, std::optional<QString> base) = 0;
    virtual QCoro::Task<> clearProgrammeStateJson(QString projectId) = 0;
    virtual QCoro::Task<std::optional<QString>> loadTradeTemplateJson(QString workspaceId) = 0;
    virtual QCoro::Task<> saveTradeTemplateJson(QString json, QString workspaceId) = 0;
};

// The programme storage of the app.
class ProgrammePlannerStorage : public PlannerStorage {
public:
    ProgrammePlannerStorage(std::shared_ptr<ProgrammeStateStorage> states,
                            std::shared_ptr<TradeTemplateStorage> trades);
    std::optional<QString> readCachedProgrammeStateJson(const QString &projectId) override;
    QCoro::Task<std::optional<QString>> loadProgrammeStateJson(QString projectId) override;
    QCoro::Task<> saveProgrammeStateJson(QString projectId, QString text, std::optional<QString> base) override;
    QCoro::Task<> clearProgrammeStateJson(QString projectId) override;
    QCoro::Task<std::optional<QString>> loadTradeTemplateJson(QString workspaceId) override;
    QCoro::Task<> saveTradeTemplateJson(QString json, QString workspaceId) override;

private:
    // Shared pointers can be held and destroyed with the store types only declared, which keeps
    // the stores' headers out of this one.
    std::shared_ptr<ProgrammeStateStorage> m_states;
    std::shared_ptr<TradeTemplateStorage> m_trades;
};

} // namespace pellorin::planner
