#pragma once

#include "model/projects/domain/company_procurement_mode.h"
#include "state/container.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace pellorin::settings {

// The company's default procurement route for new leads and projects. Manages its own loading,
// saving and administrator check: every member sees the stored mode, only a company administrator
// may change it.
class ProcurementSettings : public QWidget {
    Q_OBJECT

public:
    explicit ProcurementSettings(QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }
    QComboBox *modeBox() const { return m_modeBox; }
    QLabel *adminOnlyNote() const { return m_adminOnly; }
    QPushButton *retryButton() const { return m_retry; }
    QProgressBar *loadingBar() const { return m_loading; }
    QProgressBar *savingBar() const { return m_savingBar; }

    // Stores `mode` for the active workspace and reports the outcome.
    QCoro::Task<> saveMode(CompanyProcurementMode mode);

private:
    void follow(state::ProviderContainer &container);
    void refresh();
    void setSaving(bool saving);

    bool m_saving = false;
    bool m_isAdmin = false;
    bool m_memberKnown = false;
    std::optional<CompanyProcurementMode> m_stored;
    QComboBox *m_modeBox = nullptr;
    QWidget *m_modeRow = nullptr;
    QLabel *m_adminOnly = nullptr;
    QPushButton *m_retry = nullptr;
    QProgressBar *m_loading = nullptr;
    QProgressBar *m_savingBar = nullptr;
};

} // namespace pellorin::settings
