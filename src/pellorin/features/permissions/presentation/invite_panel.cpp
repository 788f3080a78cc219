/*
 * Shows the invitation form and rearranges it to the width it is given. Every change to a field,
 * the role or a tile is announced through draftChanged, and form() then reads the widgets afresh,
 * so no second copy of the draft is kept. A click on the button only raises saveRequested; the
 * owner does the sending and reports it through setSending. Each resize runs arrange(), which
 * picks the direction of the two sections and then the number of columns inside each.
 */
#include "features/permissions/presentation/invite_panel.h"

#include "core/theme/pellorin_theme.h"
#include "features/permissions/presentation/team_panel_kit.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::permissions::detail {

namespace {

// The first width is compared with the whole panel, the other two with the section that holds the
// controls or the tiles.
constexpr int kSideBySideWidth = 1050;
constexpr int kTwoControlsWidth = 500;
constexpr int kTwoTilesWidth = 440;

QLineEdit *inviteField(const QString &hint, Qt::InputMethodHints hints = {}) {
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(hint);
    // The field's own hints are added to the two that every field gets, so names and addresses are
    // not corrected or capitalised while typing.
    edit->setInputMethodHints(hints | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    return edit;
}

QLabel *sectionTitle(const QString &text) { return roleLabel(text, QStringLiteral("section"), false); }

} // namespace

InvitePanel::InvitePanel(QWidget *parent) : QWidget(parent) {
    m_name = inviteField(QStringLiteral("Full name"));
    m_email = inviteField(QStringLiteral("name@company.co.uk"), Qt::ImhEmailCharactersOnly);
    m_phone = inviteField(QStringLiteral("Required"), Qt::ImhDialableCharactersOnly);
    m_jobTitle = inviteField(QStringLiteral("e.g. Contracts Manager"));
    m_role = companyRolePicker();
    // Chosen before the signal is connected, so the starting role is not announced as a change to
    // the draft.
    m_role->setCurrentIndex(m_role->findData(int(CompanyRole::user)));
    for (QLineEdit *field : {m_name, m_email, m_phone, m_jobTitle}) {
        connect(field, &QLineEdit::textChanged, this, &InvitePanel::draftChanged);
    }
    connect(m_role, &QComboBox::currentIndexChanged, this, &InvitePanel::draftChanged);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::groups);
    layout->addWidget(new PanelHeader(QStringLiteral("person_add"), QStringLiteral("Invite team member"),
                                      QStringLiteral("Add their details and choose their company access and project "
                                                     "functions.")));

    m_personSection = new QWidget;
    auto *person = new QVBoxLayout(m_personSection);
    person->setContentsMargins(insets::flush);
    person->addWidget(sectionTitle(QStringLiteral("PERSON & ACCESS")));
    m_controlGrid = new QGridLayout;
    m_controlGrid->setHorizontalSpacing(space::items);
    m_controlGrid->setVerticalSpacing(space::related);
    person->addLayout(m_controlGrid);
    person->addStretch();
    // The order here is the order on screen: placeControls fills the grid row by row from this
    // list.
    m_controlBlocks = {fieldBlock(QStringLiteral("Name"), m_name), fieldBlock(QStringLiteral("Email address"), m_email),
                       fieldBlock(QStringLiteral("Contact phone number"), m_phone),
                       fieldBlock(QStringLiteral("Job title"), m_jobTitle),
                       fieldBlock(QStringLiteral("Company role"), m_role)};

    m_functionSection = new QWidget;
    auto *functions = new QVBoxLayout(m_functionSection);
    functions->setContentsMargins(insets::flush);
    functions->addWidget(sectionTitle(QStringLiteral("PROJECT FUNCTIONS")));
    functions->addWidget(roleLabel(QStringLiteral("Select all that apply."), QStringLiteral("muted")));
    m_functionGrid = new QGridLayout;
    m_functionGrid->setSpacing(space::related);
    functions->addLayout(m_functionGrid);
    functions->addStretch();
    // One tile for each function, kept under its enumerator; form() and placeFunctions rely on
    // every function having one.
    for (TeamSpecialism specialism : allSpecialisms()) {
        auto *tile = new QCheckBox(label(specialism));
        tile->setCursor(Qt::PointingHandCursor);
        setStyleRole(tile, "variant", QStringLiteral("tile")); // ticked tiles stand out from the others
        connect(tile, &QCheckBox::toggled, this, &InvitePanel::draftChanged);
        m_functions.insert(specialism, tile);
    }

    m_sections = new QBoxLayout(QBoxLayout::TopToBottom);
    m_sections->setSpacing(space::sections);
    // The stretches 6 and 5 are the shares arrange() calculates with (6/11 and 5/11); change them
    // together.
    m_sections->addWidget(m_personSection, 6);
    m_sections->addWidget(m_functionSection, 5);
    layout->addLayout(m_sections);

    auto *footer = new QHBoxLayout;
    footer->addWidget(
        roleLabel(QStringLiteral("Project allocations are managed in Master Programme."), QStringLiteral("muted")), 1);
    m_save = primaryButton(QStringLiteral("Save invitation"), QStringLiteral("send"));
    // While sending, a small progress indicator stands where the icon was.
    auto *saveLayout = new QHBoxLayout(m_save);
    saveLayout->setContentsMargins(space::related, space::none, space::none, space::none);
    m_spinner = new PellorinSpinner(16, 2);
    m_spinner->hide();
    saveLayout->addWidget(m_spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    saveLayout->addStretch();
    connect(m_save, &QPushButton::clicked, this, &InvitePanel::saveRequested);
    footer->addWidget(m_save);
    layout->addLayout(footer);

    // The controls and tiles have been created but are in no grid yet; this call places them.
    arrange();
}

// The buddy ties the caption to its field, which gives a shortcut in the caption and assistive
// tools something to go by.
QWidget *InvitePanel::fieldBlock(const QString &title, QWidget *field) {
    auto *block = new QWidget;
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    auto *caption = roleLabel(title, QStringLiteral("caption"), false);
    caption->setBuddy(field);
    layout->addWidget(caption);
    layout->addWidget(field);
    return block;
}

// Texts are passed on as typed; trimming and lower case are left to inviteRefusal and
// invitationDraft. The role travels as an integer in the picker's item data, hence the cast.
InviteForm InvitePanel::form() const {
    InviteForm form;
    form.email = m_email->text();
    form.name = m_name->text();
    form.phone = m_phone->text();
    form.jobTitle = m_jobTitle->text();
    form.companyRole = CompanyRole(m_role->currentData().toInt());
    for (auto it = m_functions.cbegin(); it != m_functions.cend(); ++it) {
        if (it.value()->isChecked()) {
            form.functions.insert(it.key());
        }
    }
    return form;
}

// The company role stays as chosen. Each field or tile that really changes emits draftChanged, so
// listeners may see the form half cleared.
void InvitePanel::clearForm() {
    for (QLineEdit *field : {m_name, m_email, m_phone, m_jobTitle}) {
        field->clear();
    }
    for (QCheckBox *tile : std::as_const(m_functions)) {
        tile->setChecked(false);
    }
}

void InvitePanel::setViewerIsAdmin(bool admin) { setAdminChoosable(m_role, admin); }

// Repeating the current state does nothing, so the button is not touched and no signal is sent
// twice.
void InvitePanel::setSending(bool sending) {
    if (m_sending == sending) {
        return;
    }
    m_sending = sending;
    m_save->setEnabled(!sending);
    m_save->setSymbol(sending ? QString() : QStringLiteral("send")); // the progress indicator stands in its place
    m_spinner->setVisible(sending);
    // The draft itself is unchanged, but whoever listens can take the new sending state into
    // account.
    Q_EMIT draftChanged();
}

void InvitePanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Below 1050 the sections are stacked and each has the full width: at 470 the tiles get two
// columns and the controls one. From 1050 on they share it: with a spacing of 24, say, 1026 splits
// into 559 and 466, enough for two columns in both.
void InvitePanel::arrange() {
    const int width = this->width();
    const bool sideBySide = width >= kSideBySideWidth;
    if (sideBySide != m_sideBySide) {
        m_sideBySide = sideBySide;
        m_sections->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
    const int spacing = m_sections->spacing();
    // Multiplied before dividing, as 6 / 11 alone would be zero in whole numbers.
    const int personWidth = sideBySide ? (width - spacing) * 6 / 11 : width;
    const int functionWidth = sideBySide ? (width - spacing) * 5 / 11 : width;
    placeControls(personWidth >= kTwoControlsWidth ? 2 : 1);
    placeFunctions(functionWidth >= kTwoTilesWidth ? 2 : 1);
}

// Resizing calls this constantly, so the grid is rebuilt only when the number of columns changes.
void InvitePanel::placeControls(int columns) {
    if (columns == m_controlColumns) {
        return;
    }
    m_controlColumns = columns;
    // Every block leaves the grid before any returns, so none is placed in a cell that another
    // still holds. On the first run there is nothing to remove and this has no effect.
    for (QWidget *block : std::as_const(m_controlBlocks)) {
        m_controlGrid->removeWidget(block);
    }
    for (int i = 0; i < m_controlBlocks.size(); ++i) {
        // Row is the quotient, column the remainder: with two columns the fifth block, index 4,
        // goes to row 2, column 0.
        m_controlGrid->addWidget(m_controlBlocks[i], i / columns, i % columns);
    }
}

// Works like placeControls, but takes the order from allSpecialisms: six tiles make three rows of
// two or six rows of one.
void InvitePanel::placeFunctions(int columns) {
    if (columns == m_functionColumns) {
        return;
    }
    m_functionColumns = columns;
    const QList<TeamSpecialism> &all = allSpecialisms();
    for (TeamSpecialism specialism : all) {
        m_functionGrid->removeWidget(m_functions.value(specialism));
    }
    for (int i = 0; i < all.size(); ++i) {
        m_functionGrid->addWidget(m_functions.value(all[i]), i / columns, i % columns);
    }
}

} // namespace pellorin::permissions::detail
