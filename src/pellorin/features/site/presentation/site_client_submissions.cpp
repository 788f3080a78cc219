/*
 * Shows the submissions that clients have returned on a project and sends out a link for reviewing
 * its open RFIs. The panel builds one tappable row per submission and passes the tapped one to its
 * callback, while clientSubmissionScreen maps a submission to the screen that deals with it.
 * Sharing the link is a coroutine with a fixed order: filter the open RFIs, get a token, share,
 * then stamp each RFI. The context widget may be destroyed during a wait, so a QPointer holds it
 * and is tested before each use.
 */
#include "features/site/presentation/site_client_submissions.h"
#include "core/theme/site_palette.h"
#include "shared/kit/text_labels.h"

#include "core/errors/app_error.h"
#include "features/site/domain/site_layout.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/transient_message.h"

#include "core/theme/metrics.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

const QColor submissionMuted = QColor::fromRgba(siteRole::mutedText);

} // namespace

MobileClientSubmissionRow::MobileClientSubmissionRow(const site::ClientSubmission &submission,
                                                     std::function<void()> onTap, QWidget *parent)
    : MobileTapRow(parent) {
    // One colour derived from the status tints both the icon tile and the kind label, so the two
    // cannot disagree.
    const QColor status = QColor::fromRgba(site::clientSubmissionStatusColor(submission.status));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::related, space::related, space::related, space::related);
    row->setSpacing(space::related);
    row->addWidget(new IconTile(submission.icon, status, 38, 20), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    auto *first = new QHBoxLayout;
    auto *kind = tintedLabel(submission.kindLabel, 12, QFont::Bold, status, false);
    kind->setObjectName(QStringLiteral("clientSubmissionKind"));
    first->addWidget(kind);
    first->addStretch();
    first->addWidget(sizedLabel(submission.timeLabel(), 11, QFont::Normal, QStringLiteral("muted"), false));
    texts->addLayout(first);
    auto *title = sizedLabel(submission.title, 14, QFont::Bold, QStringLiteral("primary"));
    title->setObjectName(QStringLiteral("clientSubmissionTitle"));
    texts->addWidget(title);
    auto *by = sizedLabel(QStringLiteral("Returned by ") + submission.responder, 12, QFont::Normal,
                          QStringLiteral("muted"), false);
    by->setObjectName(QStringLiteral("clientSubmissionResponder"));
    texts->addWidget(by);
    row->addLayout(texts, 1);
    row->addWidget(mobileSymbol(QStringLiteral("chevron_right"), submissionMuted, 20), 0, Qt::AlignVCenter);
    connect(this, &MobileTapRow::clicked, this, [onTap] {
        if (onTap) {
            onTap();
        }
    });
}

MobileClientSubmissionsPanel::MobileClientSubmissionsPanel(const QList<site::ClientSubmission> &submissions,
                                                           std::function<void(const site::ClientSubmission &)> onOpen,
                                                           QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(), parent) {
    setObjectName(QStringLiteral("clientSubmissionsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    auto *heading = new QHBoxLayout;
    heading->addWidget(new IconTile(QStringLiteral("mark_email_read"), siteColour(siteRole::information), 40, 22));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::none);
    titles->addWidget(
        sizedLabel(QStringLiteral("Client submissions"), 16, QFont::Black, QStringLiteral("primary"), false));
    auto *count = sizedLabel(QString::number(submissions.size()) + QStringLiteral(" returned for review"), 12,
                             QFont::Normal, QStringLiteral("muted"), false);
    count->setObjectName(QStringLiteral("clientSubmissionsCount"));
    titles->addWidget(count);
    heading->addLayout(titles, 1);
    column->addLayout(heading);
    // Each row's callback keeps its own copy of the submission, because the loop variable refers
    // into the caller's list, which may be gone when the row is tapped.
    for (const site::ClientSubmission &submission : submissions) {
        auto *row = new MobileClientSubmissionRow(submission, [onOpen, submission] {
            if (onOpen) {
                onOpen(submission);
            }
        });
        row->setObjectName(QStringLiteral("clientSubmissionRow"));
        column->addWidget(row);
    }
}

site::SiteScreen clientSubmissionScreen(const site::ClientSubmission &submission) {
    // The snag test comes first and wins: a submission with both isSnag and isCommercial set opens
    // the snag list, not the variations.
    if (submission.isSnag) {
        return site::SiteScreen::snagList;
    }
    return submission.isCommercial ? site::SiteScreen::variations : site::SiteScreen::siteNotes;
}

QCoro::Task<> shareMobileRfiClientLink(std::shared_ptr<ClientSubmissionServices> services, QWidget *context,
                                       QList<ProjectActionItem> records, Project project) {
    const QPointer<QWidget> at(context);
    const QList<ProjectActionItem> open = site::openRfiSubmissions(records);
    if (open.isEmpty()) {
        if (at) {
            showTransientMessage(at, QString::fromUtf8(site::noOpenRfisMessage));
        }
        co_return;
    }
    // Errors are gathered here and shown after the try block, so a missing token and a failed save
    // end in the same message.
    QString failure;
    bool copied = false;
    try {
        auto asking = services->rfiReviewToken(project.id);
        const std::optional<QString> token = co_await std::move(asking);
        // An absent token and a blank one count as the same failure, and the AppError is caught
        // below. A token with spaces around it passes and goes into the link trimmed.
        if (!token || token->trimmed().isEmpty()) {
            throw AppError(QString::fromUtf8(site::rfiTokenMissingMessage));
        }
        const QUrl link = site::rfiClientReviewLink(services->webAppAddress, project.id, token->trimmed());
        // The fixed locale keeps the month name in English whatever language the device uses.
        const QString subject = project.projectName + QStringLiteral(" - RFI Review - ") +
                                QLocale(QLocale::English, QLocale::UnitedKingdom)
                                    .toString(QDate::currentDate(), QStringLiteral("dd MMM yyyy"));
        const QString text = subject + QLatin1Char('\n') + link.toString(QUrl::FullyEncoded);
        if (!at) {
            co_return;
        }
        auto sharing = services->shareLink(at, subject, text);
        // The result only chooses the wording of the closing message; it does not decide whether
        // the RFIs are stamped.
        copied = co_await std::move(sharing);
        // The link may already be on its way: the RFIs are stamped whatever the
        // share did.
        const Instant now = services->now();
        // One instant and one journal entry serve the whole batch, so three open RFIs all carry
        // the same issue time.
        const QCborMap entry = site::rfiLinkIssuedEntry(site::rfiIssuingParty(project), now);
        // The records are saved one after another. If the second of three fails, the first stays
        // stamped, the third is not reached and the failure message is shown.
        for (const ProjectActionItem &rfi : open) {
            ProjectActionItem stamped = rfi.editedCopy();
            stamped.clientJournal.append(entry);
            stamped.updatedAt = now;
            auto saving = services->updateRecord(stamped);
            co_await std::move(saving);
        }
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    if (!at) {
        co_return;
    }
    if (!failure.isEmpty()) {
        showTransientMessage(at, QString::fromUtf8(site::rfiLinkFailedPrefix) + failure);
        co_return;
    }
    showTransientMessage(at, site::rfiLinkReadyMessage(int(open.size()), copied));
}

} // namespace pellorin::site
