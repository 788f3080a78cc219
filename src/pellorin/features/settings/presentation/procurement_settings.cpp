/*
 * Shows the company's default procurement route in a drop-down and stores a new choice. Two
 * listeners drive the widget: the membership decides whether the drop-down is unlocked, and the
 * stored mode decides whether the loading bar, the retry button or the drop-down is on show. A
 * user's choice runs through saveMode, which writes it and then has the stored mode read again, so
 * the display follows the store and not the click. The saving flag locks the drop-down in the
 * meantime.
 */
#include "features/settings/presentation/procurement_settings.h"
#include <QCoreApplication>
#include "features/settings/data/settings_logging.h"
#include "async/detach.h"

#include "model/projects/data/company_procurement_providers.h"
#include "core/session/current_member.h"
#include "shared/kit/buttons.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_panel.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::settings {

namespace {

// A range of 0 to 0 makes Qt draw a moving bar with no percentage, as the length of the wait is
// unknown.
QProgressBar *busyBar() {
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    return bar;
}

} // namespace

ProcurementSettings::ProcurementSettings(QWidget *parent) : QWidget(parent) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);

    auto *title = headingLabel(QStringLiteral("Company project workflow"));
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral(
        "Choose the default procurement route for new leads and projects. Existing projects keep their route. "
        "An authorised person can override it on an individual project."));
    text->setWordWrap(true);
    column->addWidget(text);

    m_loading = busyBar();
    column->addWidget(m_loading);

    m_retry =
        textButton(QString::fromUtf8("Could not load company preference \u2014 retry"), QStringLiteral("refresh"));
    // The container is looked up at the time of the click. Invalidating the provider has the mode
    // read again, and the listener set up in follow shows the result.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (auto *container = state::providerContainerOf(this)) {
            container->invalidate(companyProcurementProvider);
        }
    });
    column->addWidget(m_retry, 0, Qt::AlignLeft);

    m_modeRow = new QWidget;
    auto *modeColumn = new QVBoxLayout(m_modeRow);
    modeColumn->setContentsMargins(insets::flush);
    modeColumn->setSpacing(space::tight);
    auto *modeLabel = roleLabel(QStringLiteral("Default procurement route"), QStringLiteral("caption"), false);
    m_modeBox = new QComboBox;
    for (const CompanyProcurementMode mode : companyprocurement::allModes()) {
        // The mode travels as item data, so the code finds a row by its value and does not depend
        // on the order of the list.
        m_modeBox->addItem(companyprocurement::label(mode), static_cast<int>(mode));
    }
    modeLabel->setBuddy(m_modeBox);
    modeColumn->addWidget(modeLabel);
    modeColumn->addWidget(m_modeBox);
    // activated fires when the user picks a row, even the current one, but not for
    // setCurrentIndex. Showing the stored mode therefore cannot start a save.
    connect(m_modeBox, &QComboBox::activated, this, [this](int index) {
        const auto mode = static_cast<CompanyProcurementMode>(m_modeBox->itemData(index).toInt());
        if (m_stored && mode == *m_stored) {
            return; // nothing to change
        }
        async::detach(saveMode(mode), QCoreApplication::instance(), lcSettings);
    });
    m_savingBar = busyBar();
    modeColumn->addWidget(m_savingBar);
    m_adminOnly = new QLabel(QStringLiteral("Only company administrators can change this preference."));
    m_adminOnly->setWordWrap(true);
    modeColumn->addWidget(m_adminOnly);
    column->addWidget(m_modeRow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(new PortalPanel(content, insets::panel));

    // Leaves the loading bar as the only control on show until the listeners report.
    m_retry->hide();
    m_modeRow->hide();
    m_savingBar->hide();
    m_adminOnly->hide();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { follow(container); });
}

void ProcurementSettings::follow(state::ProviderContainer &container) {
    container.listen(
        currentWorkspaceMemberProvider, this,
        [this](const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
            // Loading: no notice yet, the drop-down stays locked. A membership that cannot be read
            // counts as not an administrator.
            m_memberKnown = !member.isLoading() || member.hasValue() || member.hasError();
            // A failed read counts even if an older value is still there. The pointer is null
            // without a value and the optional is empty without a membership, so both are checked
            // before the role is asked.
            const auto *value = member.hasError() ? nullptr : member.valuePtr();
            m_isAdmin = value && value->has_value() && (*value)->isCompanyAdmin();
            refresh();
        },
        true);
    container.listen(
        companyProcurementProvider, this,
        [this](const state::AsyncValue<CompanyProcurementMode> &mode) {
            // Only a first load, or a retry with nothing to show, brings back the loading bar. A
            // reload that still has a value leaves the drop-down in place.
            if (mode.isLoading() && !mode.hasValue()) {
                m_loading->show();
                m_retry->hide();
                m_modeRow->hide();
                return;
            }
            m_loading->hide();
            if (mode.hasError() && !mode.isLoading()) {
                // Forgotten along with the failed read, so a later pick is not compared with a
                // mode that may be out of date.
                m_stored.reset();
                m_retry->show();
                m_modeRow->hide();
                return;
            }
            if (!mode.hasValue()) {
                return;
            }
            m_stored = mode.value();
            m_retry->hide();
            m_modeRow->show();
            m_modeBox->setCurrentIndex(m_modeBox->findData(static_cast<int>(*m_stored)));
        },
        true);
}

void ProcurementSettings::refresh() {
    // A viewer still loading gets a locked drop-down without the notice; a known member who is no
    // administrator gets both. An administrator is locked out only during a save.
    m_modeBox->setEnabled(m_isAdmin && !m_saving);
    m_adminOnly->setVisible(m_memberKnown && !m_isAdmin);
    m_savingBar->setVisible(m_saving);
}

void ProcurementSettings::setSaving(bool saving) {
    m_saving = saving;
    refresh();
}

QCoro::Task<> ProcurementSettings::saveMode(CompanyProcurementMode mode) {
    // Both pointers are taken before the first wait, because the widget or the container can be
    // destroyed while the coroutine is suspended.
    QPointer<ProcurementSettings> self(this);
    QPointer<state::ProviderContainer> container(state::providerContainerOf(this));
    // The control is locked for others; the action checks again.
    if (!container || !m_isAdmin || m_saving) {
        co_return;
    }
    // Set before the first wait, so a second call arriving meanwhile stops at the check above.
    setSaving(true);
    bool saved = false;
    try {
        const std::optional<Workspace> workspace = co_await container->future(activeWorkspaceProvider);
        if (!workspace) {
            // Thrown to join the other failures in the catch below, which lead to the same
            // message.
            throw std::runtime_error("No company selected.");
        }
        const auto repository = container->read(companyProcurementRepositoryProvider);
        const QString workspaceId = workspace->id;
        co_await repository->saveCompanyMode(workspaceId, mode);
        saved = true;
    } catch (const std::exception &) {
        saved = false;
    }
    // Either way the stored value is read again, so the drop-down shows what is really stored.
    if (container) {
        // Done before the widget is checked: other listeners need the fresh value even if this
        // widget has gone.
        container->invalidate(companyProcurementProvider);
    }
    // From here on the code touches members, which is allowed only while the widget exists.
    if (!self) {
        co_return;
    }
    showTransientMessage(this, saved
                                   ? QStringLiteral("Company preference saved. Existing projects are unchanged.")
                                   : QStringLiteral("Could not save. Check your connection and company-admin access."));
    setSaving(false);
}

} // namespace pellorin::settings
