#pragma once

#include "core/session/access_records.h"
#include "model/preconstruction/domain/retained_record.h"
#include "state/async_value.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace pellorin {
class DesktopPortalShell;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::preconstruction {

// The tender a delivery project came from ("/projects/:id/pre-construction-record"): the tender as
// submitted and, when one was captured, its award-time programme and labour model. Read-only; the
// record loads each time the page opens.
class RetainedPreconstructionRecordPage : public QWidget {
    Q_OBJECT

public:
    explicit RetainedPreconstructionRecordPage(QString projectId, QWidget *parent = nullptr);

    DesktopPortalShell *shell() const { return m_shell; }
    // The title of the message shown in place of the record, or empty while the record is shown.
    QString messageTitle() const { return m_messageTitle; }
    bool showsLoading() const { return m_loading; }

private:
    void attach(state::ProviderContainer &container);
    void render();
    void clearBody();
    void showMessage(const QString &symbol, const QString &title, const QString &text);
    void showRecord(const RetainedPreconstructionRecord &record);

    QString m_projectId;
    DesktopPortalShell *m_shell = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    state::AsyncValue<std::optional<WorkspaceMember>> m_member;
    state::AsyncValue<std::optional<RetainedPreconstructionRecord>> m_record;
    QString m_messageTitle;
    bool m_loading = false;
};

} // namespace pellorin::preconstruction
