/*
 * Builds the dialog that turns one site visit's PDFs into a saved ZIP or a client link.
 * showDesktopVisitReportPackBuilder asks the store whether it takes packs, opens the dialog with
 * that answer, waits for it to close and shares the link if there is one. Inside the dialog,
 * m_available is settled at construction, while m_selected and m_busy change and reach the widgets
 * through applyState. makeZip and makeLink build files from the selection and log them only once
 * the ZIP is written or the pack created. Both may resume after the dialog is gone, so they keep
 * copies and test a QPointer first.
 */
#include "features/reports/presentation/visit_report_pack_builder.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "features/reports/domain/site_visit_selection.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "archive/zip_archive.h"
#include "async/detach.h"
#include "features/reports/data/reports_logging.h"

#include <QCheckBox>
#include <QLabel>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <chrono>

namespace pellorin::reports {

namespace {

// Rethrows the stored exception, since an exception_ptr gives no direct access to its type or
// text. The pointer must not be null, because rethrowing a null one is undefined; makeLink calls
// this only after testing it.
QString packFailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return failureMessage(error);
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

// An unset isAvailable and a check that ends in a std::exception both come out as false, so the
// dialog still opens with the ZIP on offer and the caller needs no error handling of its own.
QCoro::Task<bool> packStoreAnswer(VisitReportPackStore store) {
    bool available = false;
    try {
        if (store.isAvailable) {
            // The dialog is not built until this answers, so the wait has a limit.
            available = co_await async::withTimeout(store.isAvailable(), std::chrono::seconds(3),
                                                    QStringLiteral("The client-link service did not answer."));
        }
    } catch (const std::exception &) {
        available = false;
    }
    co_return available;
}

} // namespace

QString visitPackLink(const QUrl &backendAddress, const QString &token) {
    QUrl link = backendAddress;
    QString path = link.path();
    // Trailing slashes go first so the join has exactly one: a path of "/base//" becomes "/base"
    // and then "/base/functions/v1/client-report-pack", and a bare "/" becomes empty.
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    link.setPath(path + QStringLiteral("/functions/v1/client-report-pack"));
    QUrlQuery query;
    // Encoding the token beforehand keeps its reserved characters from being read as query syntax:
    // "a+b&c" travels as "a%2Bb%26c", where a raw "&" would end the value early.
    query.addQueryItem(QStringLiteral("token"), QString::fromUtf8(QUrl::toPercentEncoding(token)));
    link.setQuery(query);
    return link.toString(QUrl::FullyEncoded);
}

VisitReportPackBuilder::VisitReportPackBuilder(QWidget *parent, VisitPackServices services, Project project,
                                               ProjectActionItem visit, QList<ProjectActionItem> records,
                                               bool linkAvailable)
    : DialogFrame(parent, QStringLiteral("Visit report pack"), 520), m_services(std::move(services)),
      m_project(std::move(project)), m_visit(std::move(visit)), m_records(std::move(records)),
      m_linkAvailable(linkAvailable) {
    setObjectName(QStringLiteral("visitReportPackBuilder"));
    // Both answers come from the records handed in, so they are worked out once here and the list
    // of available types does not change while the dialog lives.
    const bool hasSnapshot = site_visit_selection::programmeSnapshotSource(m_visit, m_records).has_value();
    const bool hasPhotos =
        !site_visit_selection::photoEntriesForVisit(m_visit, desktop_photo_log::entries(m_records), m_records)
             .isEmpty();
    for (const site_visit_exports::VisitReportType type : site_visit_exports::visitReportTypes) {
        // Only the programme and photo log depend on the visit's data; any other type is always
        // available.
        if ((type == site_visit_exports::VisitReportType::programme && !hasSnapshot) ||
            (type == site_visit_exports::VisitReportType::photoLog && !hasPhotos)) {
            continue;
        }
        m_available.append(type);
    }
    // Everything available starts selected. The check boxes are made unchecked below and take this
    // state from applyState at the end.
    m_selected = m_available;

    auto *lead =
        wrappedLabel(m_visit.title + QStringLiteral("\nChoose the PDFs to include in the ZIP file or client link."));
    lead->setTextFormat(Qt::PlainText);
    lead->setObjectName(QStringLiteral("visitPackLead"));
    content()->addWidget(lead);
    for (const site_visit_exports::VisitReportType type : site_visit_exports::visitReportTypes) {
        auto *check = new QCheckBox(site_visit_pack_files::packLabel(type));
        check->setObjectName(QStringLiteral("visitPackRow-") + site_visit_pack_files::packReportKey(type));
        connect(check, &QCheckBox::toggled, this, [this, type](bool on) { setSelected(type, on); });
        content()->addWidget(check);
        // An unavailable type keeps its row, disabled by applyState, with the reason beneath it.
        if (!m_available.contains(type)) {
            auto *second = roleLabel(site_visit_pack_files::packUnavailableText(type), QStringLiteral("muted"));
            second->setObjectName(QStringLiteral("visitPackUnavailable-") + site_visit_pack_files::packReportKey(type));
            second->setContentsMargins(space::sections, space::none, space::none, space::none);
            content()->addWidget(second);
        }
        m_rows.append({type, check});
    }
    if (!m_linkAvailable) {
        auto *warning = roleLabel(QStringLiteral("The client-link service is not available in this environment. The "
                                                 "ZIP download is still available."),
                                  QStringLiteral("warning"));
        warning->setObjectName(QStringLiteral("visitPackLinkWarning"));
        content()->addWidget(warning);
    }
    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("visitPackCancel"));
    m_linkButton = addButton(PellorinButton::Kind::outlined, QStringLiteral("Client link"), QStringLiteral("link"));
    m_linkButton->setObjectName(QStringLiteral("visitPackLink"));
    connect(m_linkButton, &QPushButton::clicked, this, [this] { async::detach(makeLink(), this, lcReports); });
    m_zip = addButton(PellorinButton::Kind::primary, QStringLiteral("PDF ZIP"), QStringLiteral("archive"));
    m_zip->setObjectName(QStringLiteral("visitPackZip"));
    connect(m_zip, &QPushButton::clicked, this, [this] { async::detach(makeZip(), this, lcReports); });
    // Has to come after the rows and all three buttons exist, because applyState dereferences the
    // buttons without testing them.
    applyState();
}

// Keeps two rules for m_selected: it holds only available types, and each at most once. A type
// that is unticked and ticked again moves to the end of the list.
void VisitReportPackBuilder::setSelected(site_visit_exports::VisitReportType type, bool on) {
    if (m_busy || !m_available.contains(type) || on == m_selected.contains(type)) {
        // A refused change may come from a box the user has already toggled, so the widgets are
        // set back to match m_selected.
        applyState();
        return;
    }
    if (on) {
        m_selected.append(type);
    } else {
        m_selected.removeAll(type);
    }
    applyState();
}

void VisitReportPackBuilder::setBusy(bool busy) {
    m_busy = busy;
    applyState();
}

void VisitReportPackBuilder::applyState() {
    for (const auto &[type, check] : m_rows) {
        if (!check) {
            continue;
        }
        // Without the blocker, setChecked would emit toggled, which calls setSelected and so
        // enters applyState again from inside this loop.
        const QSignalBlocker quiet(check);
        check->setChecked(m_selected.contains(type));
        check->setEnabled(!m_busy && m_available.contains(type));
    }
    const bool any = !m_selected.isEmpty();
    m_cancel->setEnabled(!m_busy);
    m_zip->setEnabled(!m_busy && any);
    m_zip->setSymbol(m_busy ? QStringLiteral("hourglass_empty") : QStringLiteral("archive"));
    // The link needs one condition more than the ZIP: with the store unavailable and one PDF
    // ticked, the ZIP button is enabled and this one is not.
    m_linkButton->setEnabled(!m_busy && any && m_linkAvailable);
}

// Disabling Cancel does not stop a rejection that arrives another way, such as the Escape key, so
// a running pack also holds the dialog open here.
void VisitReportPackBuilder::reject() {
    if (!m_busy) {
        DialogFrame::reject();
    }
}

// Builds the selected PDFs, zips them and offers the archive for saving. The dialog stays open
// afterwards whatever the outcome, so the user can still make a link or another ZIP.
QCoro::Task<> VisitReportPackBuilder::makeZip() {
    if (m_busy || m_selected.isEmpty()) {
        co_return;
    }
    // The awaits below can outlast the dialog. The copies live in the coroutine frame and stay
    // valid then, while members may be used again only after self has been tested.
    const QPointer<VisitReportPackBuilder> self(this);
    const VisitPackServices services = m_services;
    const Project project = m_project;
    const ProjectActionItem visit = m_visit;
    setBusy(true);
    std::exception_ptr failure;
    try {
        const QList<site_visit_pack_files::VisitPackFile> files = co_await site_visit_pack_files::buildVisitPackFiles(
            services.builders, m_records, project, visit, m_selected);
        QList<archive::ZipEntry> entries;
        for (const site_visit_pack_files::VisitPackFile &file : files) {
            entries.append(archive::ZipEntry{file.fileName, file.bytes});
        }
        const QByteArray zip = archive::writeZip(entries, 6);
        const bool written = co_await services.saveZip(zip, site_visit_pack_files::packZipName(project, visit));
        // Only a written archive reached anyone: a dismissed save panel issues nothing.
        if (written) {
            for (const site_visit_pack_files::VisitPackFile &file : files) {
                co_await services.record(site_visit_pack_files::packFileExport(file, project, visit));
            }
            if (services.refreshLog) {
                services.refreshLog();
            }
        }
    } catch (...) {
        // Keeping the failure rather than reporting it here lets success and failure share the
        // self test and the release of the busy state below.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (failure) {
        showTransientMessage(this, QString::fromUtf8(visitZipFailedMessage));
    }
}

// Follows makeZip as far as the built files, then stores them as a pack and closes the dialog with
// the link. Any failure before the link exists leaves the dialog open with a message.
QCoro::Task<> VisitReportPackBuilder::makeLink() {
    if (m_busy || m_selected.isEmpty() || !m_linkAvailable) {
        co_return;
    }
    const QPointer<VisitReportPackBuilder> self(this);
    const VisitPackServices services = m_services;
    const Project project = m_project;
    const ProjectActionItem visit = m_visit;
    setBusy(true);
    std::exception_ptr failure;
    std::optional<QString> link;
    try {
        const QList<site_visit_pack_files::VisitPackFile> files = co_await site_visit_pack_files::buildVisitPackFiles(
            services.builders, m_records, project, visit, m_selected);
        const QString workspaceId = project.workspaceId.value_or(QString()).trimmed();
        // The id was trimmed, so one made only of spaces counts as missing. This error and the
        // unset port below both end up as text after visitLinkFailedPrefix.
        if (workspaceId.isEmpty()) {
            throw AppError(QString::fromUtf8(visitNoWorkspaceMessage));
        }
        if (!services.store.createPack) {
            throw UnboundPortError(visitReportPackStorePort.name());
        }
        const QString token = co_await services.store.createPack(
            files, project.id, visit.id, visit.title, site_visit_pack_files::packWeekLabel(visit), workspaceId);
        link = visitPackLink(services.backendAddress, token);
        // The pack exists from here on: a failed log entry no longer takes the link away.
        std::exception_ptr logFailure;
        // The inner try keeps a logging error from reaching the outer catch. Logging stops at the
        // first file that fails, and the link is kept.
        try {
            for (const site_visit_pack_files::VisitPackFile &file : files) {
                co_await services.record(site_visit_pack_files::packFileExport(file, project, visit));
            }
        } catch (...) {
            logFailure = std::current_exception();
        }
        if (logFailure && self) {
            // The dialog is about to close through accept, so the message goes on its parent when
            // there is one.
            showTransientMessage(parentWidget() ? parentWidget() : this,
                                 QString::fromUtf8(visitLinkLogFailedPrefix) + packFailureText(logFailure));
        }
        if (services.refreshLog) {
            services.refreshLog();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    setBusy(false);
    // The link is tested before the failure: once it is set the dialog closes with it, even if
    // refreshLog threw. m_link is filled before accept because the opener reads it after the
    // close.
    if (link) {
        m_link = link;
        accept();
        co_return;
    }
    if (failure) {
        showTransientMessage(this, QString::fromUtf8(visitLinkFailedPrefix) + packFailureText(failure));
    }
}

QCoro::Task<> showDesktopVisitReportPackBuilder(QWidget *context, VisitPackServices services, Project project,
                                                ProjectActionItem visit, QList<ProjectActionItem> records) {
    const QPointer<QWidget> page(context);
    const bool linkAvailable = co_await packStoreAnswer(services.store);
    // The page may have been destroyed while the store was answering, and it is about to become
    // the dialog's parent.
    if (!page) {
        co_return;
    }
    QPointer<VisitReportPackBuilder> dialog =
        new VisitReportPackBuilder(context, services, project, visit, std::move(records), linkAvailable);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    DialogResult finished(dialog);
    co_await finished;
    std::optional<QString> link;
    // The dialog does not delete itself on closing, so its link can still be read here; it is null
    // if its parent took it down meanwhile.
    if (dialog) {
        link = dialog->link();
        dialog->deleteLater();
    }
    // A cancelled dialog, or one used only for a ZIP, has no link and ends here.
    if (!link || !page || !services.shareLink) {
        co_return;
    }
    co_await services.shareLink(page, project.projectName + QStringLiteral(" - Progress reports"),
                                project.projectName + QStringLiteral(" - Progress report pack\n") + *link);
}

} // namespace pellorin::reports
