/*
 * Builds the updates dialog and runs its asynchronous check. check() sets the loading flag, the
 * error text and the stored result, then calls showState(), which derives the labels and the two
 * action buttons from those fields and the installed version. The installed version is read once
 * and kept, while the result is replaced by each successful check. The dialog can be destroyed
 * during a wait, so check() tests a guarded pointer after each co_await before it touches a
 * member. showDesktopUpdateDialog() opens the dialog and starts the first check.
 */
#include "app/desktop_update_dialog.h"
#include <QCoreApplication>
#include "core/errors/app_logging.h"
#include "async/detach.h"

#include "core/platform/app_settings.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/kit_views.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin {

namespace {

QLabel *updateLine(const char *name, const char *role = nullptr) {
    auto *label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    if (role) {
        setStyleRole(label, "textRole", QString::fromLatin1(role));
    }
    return label;
}

} // namespace

// A null service is replaced by a default one, so check() can use m_service without testing it. No
// check starts here: m_loading begins as true, so the closing showState() shows the progress text
// and hides both action buttons until check() has run.
DesktopUpdateDialog::DesktopUpdateDialog(QWidget *parent, std::unique_ptr<AppUpdateService> service)
    : DialogFrame(parent, QStringLiteral("Pellorin Updates"), 450),
      m_service(service ? std::move(service) : std::make_unique<AppUpdateService>()) {
    setObjectName(QStringLiteral("desktopUpdateDialog"));
    content()->addWidget(new PellorinLogo(150), 0, Qt::AlignLeft);
    m_installedLine = updateLine("updateInstalled", "muted");
    m_status = updateLine("updateStatus", "muted");
    m_headline = updateLine("updateHeadline", "section");
    m_latest = updateLine("updateLatest");
    m_notes = updateLine("updateNotes", "muted");
    m_checkedAt = updateLine("updateCheckedAt", "caption");
    for (QLabel *line : {m_installedLine, m_status, m_headline, m_latest, m_notes, m_checkedAt}) {
        content()->addWidget(line);
    }
    addRejectButton(QStringLiteral("Close"));
    m_again = addButton(PellorinButton::Kind::outlined, QStringLiteral("Check again"));
    m_download =
        addButton(PellorinButton::Kind::primary, QStringLiteral("Download update"), QStringLiteral("download"));
    // The button is hidden while a check is loading, so a click on it does not start a second
    // check over a running one.
    connect(m_again, &QPushButton::clicked, this, [this] { async::detach(check(), this, lcApp); });
    connect(m_download, &QPushButton::clicked, this, [this] {
        // The result is read at the click, not captured, so the link belongs to the latest
        // successful check.
        if (m_result && m_result->release) {
            async::detach(openExternalUrl(m_result->release->url.toString()), this, lcApp);
        }
    });
    showState();
}

DesktopUpdateDialog::~DesktopUpdateDialog() {
    if (m_service) {
        m_service->close();
    }
}

// isHidden() tells whether the label itself was hidden, so this also works before the dialog is on
// screen, when isVisible() would be false.
QString DesktopUpdateDialog::headline() const { return m_headline->isHidden() ? QString() : m_headline->text(); }

QCoro::Task<> DesktopUpdateDialog::check() {
    // Turns null if the dialog is destroyed while the coroutine is suspended; from then on no
    // member may be touched, nor checked() emitted.
    QPointer<DesktopUpdateDialog> guard(this);
    if (!m_service->hasFeed()) {
        // Said as it is rather than as a failed check that "Check again" could never mend.
        m_loading = false;
        m_error = noFeedText;
        showState();
        // Must follow showState(), which makes this button visible whenever nothing is loading.
        m_again->setVisible(false);
        Q_EMIT checked();
        co_return;
    }
    m_loading = true;
    m_error.clear();
    // Shown before the first wait, so that the progress text replaces the outcome of the previous
    // check.
    showState();
    try {
        // If reading the version throws, m_installed stays empty and the next check reads it
        // again.
        if (!m_installed) {
            const InstalledAppVersion installed = co_await InstalledAppVersion::read();
            if (!guard) {
                co_return;
            }
            m_installed = installed;
        }
        // The outcome goes into a local first, because m_result may be gone by the time the wait
        // ends.
        const UpdateCheck result = co_await m_service->check(*m_installed, desktopPlatformKey());
        if (!guard) {
            co_return;
        }
        m_result = result;
    } catch (...) {
        // An exception can also arrive after the dialog has gone, so the guard is tested here too.
        if (!guard) {
            co_return;
        }
        m_error = failureText; // every failure reads the same: the feed's details are not the user's
    }
    m_loading = false;
    showState();
    // Emitted last, after success and failure alike, so a listener sees the finished state.
    Q_EMIT checked();
}

void DesktopUpdateDialog::showState() {
    m_installedLine->setVisible(m_installed.has_value());
    if (m_installed) {
        m_installedLine->setText(
            QStringLiteral("Installed: %1 · Build %2").arg(m_installed->version).arg(m_installed->build));
    }
    // An earlier result survives a failed check but is not shown. After one success and one
    // failure m_result is set and m_error is not empty, so only the error appears in place of the
    // result lines.
    const bool showResult = !m_loading && m_error.isEmpty() && m_result;
    m_status->setVisible(m_loading || !m_error.isEmpty());
    m_status->setText(m_loading ? QStringLiteral("Checking for updates…") : m_error);
    m_headline->setVisible(showResult);
    // showResult comes first in these conditions because it proves that m_result holds a value.
    // When the app is up to date the latest version is still listed, but the notes and the
    // download button stay hidden.
    m_latest->setVisible(showResult && m_result->release);
    m_notes->setVisible(showResult && m_result->updateAvailable());
    m_checkedAt->setVisible(showResult);
    if (showResult) {
        m_headline->setText(m_result->updateAvailable() ? QStringLiteral("A new Pellorin update is ready")
                            : !m_result->release
                                ? QStringLiteral("No desktop release is published for this channel yet")
                                : QStringLiteral("You’re using the latest available version"));
        if (m_result->release) {
            m_latest->setText(QStringLiteral("Latest: %1 · Build %2")
                                  .arg(m_result->release->version.version)
                                  .arg(m_result->release->version.build));
            m_notes->setText(m_result->release->notes);
        }
        m_checkedAt->setText(QStringLiteral("Checked ") +
                             QLocale().toString(m_result->checkedAt.time(), QLocale::ShortFormat));
    }
    m_again->setVisible(!m_loading);
    m_download->setVisible(showResult && m_result->updateAvailable());
    fitToContent();
}

DesktopUpdateDialog *showDesktopUpdateDialog(QWidget *parent) {
    auto *dialog = new DesktopUpdateDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // A QCoro task runs at once up to its first suspension, so without a feed checked() has
    // already been emitted when the caller receives the pointer. The dialog deletes itself on
    // close, so a caller that keeps the pointer needs a QPointer.
    async::detach(dialog->check(), QCoreApplication::instance(), lcApp);
    return dialog;
}

} // namespace pellorin
