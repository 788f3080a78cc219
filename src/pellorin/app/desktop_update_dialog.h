#pragma once

#include "core/updates/app_update_service.h"

#include "shared/kit/dialog_frame.h"

#include <optional>

class QLabel;

namespace pellorin {

// "Pellorin Updates": checks the feed when it opens and on "Check again", and offers the download
// link of a newer release (opened in the browser, never fetched by the app).
class DesktopUpdateDialog : public DialogFrame {
    Q_OBJECT

public:
    static inline const QString failureText =
        QStringLiteral("We couldn’t check for updates. Check your connection and try again.");
    static inline const QString noFeedText =
        QStringLiteral("This build of Pellorin does not check for updates: it was built without an update feed.");

    explicit DesktopUpdateDialog(QWidget *parent, std::unique_ptr<AppUpdateService> service = nullptr);
    ~DesktopUpdateDialog() override;

    QCoro::Task<> check();
    bool loading() const { return m_loading; }
    QString headline() const;

Q_SIGNALS:
    void checked();

private:
    void showState();

    std::unique_ptr<AppUpdateService> m_service;
    std::optional<InstalledAppVersion> m_installed;
    std::optional<UpdateCheck> m_result;
    bool m_loading = true;
    QString m_error;
    QLabel *m_installedLine = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_latest = nullptr;
    QLabel *m_notes = nullptr;
    QLabel *m_checkedAt = nullptr;
    PellorinButton *m_again = nullptr;
    PellorinButton *m_download = nullptr;
};

// Opens the dialog over `parent` (not modal to the caller's code: it returns at once).
DesktopUpdateDialog *showDesktopUpdateDialog(QWidget *parent);

} // namespace pellorin
