/*
 * Lets a user edit the team sheet's site resources in a working copy, in two nested modal dialogs.
 * ManageOperativesDialog holds the list, and every change to it ends in redraw(), which sorts the
 * list again and rebuilds the rows. Adding and editing open OperativeDetailsDialog, wait for its
 * answer in a coroutine and put the returned person into the list. The details dialog reads its
 * fields by object name, has them checked, and closes only when the check yields a person. The two
 * free functions at the end show each dialog and turn its outcome into an optional value.
 */
#include "features/team_plan/presentation/team_sheet_operative_dialogs.h"
#include "shared/kit/typed_input_guard.h"

#include "core/theme/pellorin_theme.h"
#include "async/detach.h"
#include "core/theme/metrics.h"
#include "model/programme/data/programme_logging.h"
#include "features/planner/presentation/planner_dialog_run.h"
#include "features/team_plan/presentation/team_sheet_pool.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pellorin::team_plan {

namespace {

// Key of the dynamic property in which a details field carries its own name, the same text as its
// object name.
constexpr auto fieldNameProperty = "teamSheetField";

// Makes one text field of the details dialog. OperativeDetailsDialog::field() finds it by the
// object name given here, so a name changed in the constructor must be changed in save() and in
// the type handler too.
QLineEdit *detailsField(const QString &name, const QString &value, const QString &hint) {
    auto *field = new QLineEdit(value);
    field->setObjectName(name);
    field->setProperty(fieldNameProperty, name);
    field->setPlaceholderText(hint);
    return field;
}

} // namespace

// Both lists are taken by value and moved into members, so edits here touch this dialog's own list
// and reach the caller only through items(). The members are kept just for working out the team's
// email addresses.
ManageOperativesDialog::ManageOperativesDialog(QList<TeamSheetOperative> operatives, QList<WorkspaceMember> members,
                                               QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Manage site resources"), 620), m_items(std::move(operatives)),
      m_members(std::move(members)) {
    setObjectName(QStringLiteral("manageOperativesDialog"));
    // In the team sheet's own light look, as the page it is opened from.
    PellorinTheme::applyTo(this, PellorinTheme::teamSheet());
    QVBoxLayout *column = content();
    column->addWidget(wrappedLabel(QStringLiteral(
        "Add non-login Site Managers, direct operatives and agency labour. Save the supplying agency and its "
        "contact details so office teams can arrange project backfill.")));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("operativeSearch"));
    TypedInputGuard::exclude(m_search);
    m_search->setPlaceholderText(QStringLiteral("Search person, trade, agency, location, phone or email"));
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    auto *actions = new QHBoxLayout;
    auto *add = outlinedButton(QStringLiteral("Add site resource"), QStringLiteral("person_add"));
    add->setObjectName(QStringLiteral("addSiteResource"));
    // The button starts without text, because redraw() writes its label with the current count of
    // addresses.
    m_copy = outlinedButton(QString(), QStringLiteral("content_copy"));
    m_copy->setObjectName(QStringLiteral("copyTeamEmails"));
    actions->addWidget(add);
    actions->addWidget(m_copy);
    actions->addStretch(1);
    column->addLayout(actions);
    column->addWidget(roleLabel(
        QStringLiteral("Copies every saved email for Site Managers and operatives, including eligible Pellorin "
                       "login users."),
        QStringLiteral("note")));
    // The rows live in a widget of their own, so redraw() can empty m_rows without touching the
    // search field and the buttons above.
    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(insets::flush);
    m_rows->setSpacing(space::related);
    column->addWidget(m_list);

    addRejectButton(QStringLiteral("Cancel"));
    addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save site resources"), QStringLiteral("save"));
    // Each change of the search text rebuilds the rows. The list itself is not filtered, so
    // clearing the search brings everyone back.
    connect(m_search, &QLineEdit::textChanged, this, [this] { redraw(); });
    connect(add, &QPushButton::clicked, this, [this] { async::detach(this->add(), this, lcProgramme); });
    connect(m_copy, &QPushButton::clicked, this, [this] { copyAllEmails(); });
    // The first fill happens before the dialog is visible, so the resizing step in redraw() is
    // skipped here.
    redraw();
}

// Brings the window in line with m_items. Anything that changes the list must call this
// afterwards, or the rows' buttons would point at the wrong people.
void ManageOperativesDialog::redraw() {
    // Sorting comes before the rows are built, since each row remembers its person's position in
    // m_items. Sorting later would leave Edit and Remove acting on somebody else.
    m_items = teamSheetOperativesSorted(m_items);
    // The count is taken from the whole working list and the members, not from the rows that match
    // the search, just as copyAllEmails() does.
    const qsizetype emails = teamSheetTeamEmails(m_items, m_members).size();
    m_copy->setText(emails > 0 ? QStringLiteral("Copy all team emails (%1)").arg(emails)
                               : QStringLiteral("Copy all team emails"));
    // takeAt() returns null once the layout is empty, which ends the loop. It hands over the
    // layout item but not the widget inside, so the two are disposed of separately.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion is put off because redraw() can run from a click on a button inside this
            // very row. Until the event loop deletes it, the old row is still a child of m_list,
            // which listedNames() and emptyText() allow for.
            widget->deleteLater();
        }
        delete item;
    }
    int listed = 0;
    // The index passed to entry() counts positions in the full list, not among the matches. If
    // only the third of three people matches, its row gets index 2 while listed is still 0, so no
    // divider goes above it.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (!teamSheetOperativeMatches(m_items.at(i), m_search->text())) {
            continue;
        }
        // A divider goes in before every match but the first, so three matches get two dividers
        // and a single match gets none.
        if (listed > 0) {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            m_rows->addWidget(divider);
        }
        m_rows->addWidget(entry(m_items.at(i), i));
        ++listed;
    }
    // An empty list and a search without matches get different texts under the same object name,
    // by which emptyText() finds either.
    if (listed == 0) {
        QLabel *empty = roleLabel(m_items.isEmpty() ? QStringLiteral("No additional site resources added.")
                                                    : QStringLiteral("No site resources match this search."),
                                  QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("operativesEmpty"));
        m_rows->addWidget(empty);
    }
    // A different number of rows changes the height needed, so a dialog already on screen is
    // fitted again.
    if (isVisible()) {
        fitToContent();
    }
}

// Builds one person's row. The index is captured by value in the button handlers and holds only
// until the next redraw(), which replaces every row.
QWidget *ManageOperativesDialog::entry(const TeamSheetOperative &person, qsizetype index) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("operativeEntry"));
    // listedNames() reads the name back from this property, so it need not search the labels.
    box->setProperty("operativeName", person.name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    QLabel *name = headingLabel(person.name);
    column->addWidget(name);
    const QString location = person.homeLocation.trimmed().isEmpty() ? QStringLiteral("Location not recorded")
                                                                     : person.homeLocation.trimmed();
    column->addWidget(
        roleLabel(teamSheetOperativeTypeLabel(person) + QStringLiteral(" · ") + location, QStringLiteral("muted")));
    // Agency details appear for agency labour only; the person's own phone and email below are
    // shown for every type.
    if (person.isAgencyLabour()) {
        // A missing agency name and one made of spaces are treated alike. With no agency but the
        // contact "Sam", the line reads "Agency not recorded · Sam"; with neither, it stops after
        // "recorded".
        QString agency = person.agencyName.value_or(QString()).trimmed();
        if (agency.isEmpty()) {
            agency = QStringLiteral("Agency not recorded");
        }
        const QString contact = person.agencyContactName.value_or(QString()).trimmed();
        if (!contact.isEmpty()) {
            agency += QStringLiteral(" · ") + contact;
        }
        column->addWidget(wrappedLabel(agency));
        column->addWidget(new TeamSheetContactLine(QStringLiteral("call"), person.agencyPhone,
                                                   QStringLiteral("Agency phone not recorded")));
        column->addWidget(new TeamSheetContactLine(QStringLiteral("mail"), person.agencyEmail,
                                                   QStringLiteral("Agency email not recorded")));
    }
    column->addWidget(
        new TeamSheetContactLine(QStringLiteral("call"), person.contactPhone, QStringLiteral("Phone not recorded")));
    column->addWidget(
        new TeamSheetContactLine(QStringLiteral("mail"), person.contactEmail, QStringLiteral("Email not recorded")));
    auto *buttons = new QHBoxLayout;
    auto *edit = textButton(QStringLiteral("Edit site resource"), QStringLiteral("edit"));
    edit->setObjectName(QStringLiteral("editSiteResource"));
    auto *remove = textButton(QStringLiteral("Remove site resource"), QStringLiteral("delete"));
    remove->setObjectName(QStringLiteral("removeSiteResource"));
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The local button named edit hides the method of the same name, hence this->edit; the same
    // goes for remove below.
    connect(edit, &QPushButton::clicked, this, [this, index] { async::detach(this->edit(index), this, lcProgramme); });
    connect(remove, &QPushButton::clicked, this, [this, index] { this->remove(index); });
    return box;
}

// Reports the rows now in the layout. findChildren() alone is not enough, as rows taken out by
// redraw() stay children of m_list until their delayed deletion.
QStringList ManageOperativesDialog::listedNames() const {
    QStringList names;
    for (QWidget *entry : m_list->findChildren<QWidget *>(QStringLiteral("operativeEntry"))) {
        // indexOf() gives -1 for a widget no longer in the layout, which filters out the rows
        // waiting to be deleted.
        if (!entry->property("operativeName").isNull() && m_rows->indexOf(entry) >= 0) {
            names << entry->property("operativeName").toString();
        }
    }
    return names;
}

// Uses the same layout test as listedNames(), so a leftover label from the previous redraw() is
// not reported as current.
QString ManageOperativesDialog::emptyText() const {
    for (QLabel *label : m_list->findChildren<QLabel *>(QStringLiteral("operativesEmpty"))) {
        if (m_rows->indexOf(label) >= 0) {
            return label->text();
        }
    }
    return {};
}

// Waits for the details dialog, then appends the new person; redraw() moves them to their sorted
// place.
QCoro::Task<> ManageOperativesDialog::add() {
    // The dialog may be destroyed while the coroutine is suspended. The guarded pointer turns null
    // then, and it is tested before any member is touched.
    const QPointer<ManageOperativesDialog> self(this);
    // The id is made now, so a cancelled addition leaves no id behind in the stored list.
    const QString id =
        QStringLiteral("pellorin-team-sheet-operative-") + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
    // Passing no person makes the details dialog start with blank fields and take the id given
    // here.
    const std::optional<TeamSheetOperative> added = co_await showOperativeDetailsDialog(this, std::nullopt, id);
    if (!self || !added) {
        co_return;
    }
    m_items << *added;
    redraw();
}

// Checks the index before anything is opened, then replaces the person once the details dialog has
// answered. An index outside the list does nothing.
QCoro::Task<> ManageOperativesDialog::edit(qsizetype index) {
    if (index < 0 || index >= m_items.size()) {
        co_return;
    }
    const QPointer<ManageOperativesDialog> self(this);
    // The id is copied before the wait because the index may no longer fit afterwards: any
    // redraw() in between sorts the list again.
    const QString id = m_items.at(index).id;
    // The last argument plays no part here, as the details dialog keeps the id of the person it is
    // given.
    const std::optional<TeamSheetOperative> edited =
        co_await showOperativeDetailsDialog(this, m_items.at(index), QString());
    if (!self || !edited) {
        co_return;
    }
    // The person is looked up by id, not by the old index. If nobody in the list has that id any
    // more, the list stays as it is.
    for (TeamSheetOperative &person : m_items) {
        if (person.id == id) {
            person = *edited;
        }
    }
    redraw();
}

// Takes the person out of the working copy at once. The caller sees the removal only if the dialog
// is later accepted; an index outside the list is ignored.
void ManageOperativesDialog::remove(qsizetype index) {
    if (index >= 0 && index < m_items.size()) {
        m_items.removeAt(index);
        redraw();
    }
}

// Works from the whole working list, so unsaved additions count and the current search does not
// matter. With no address at all the clipboard is left alone.
void ManageOperativesDialog::copyAllEmails() {
    const QStringList emails = teamSheetTeamEmails(m_items, m_members);
    if (emails.isEmpty()) {
        showTransientMessage(this, QStringLiteral("No Site Manager or operative email addresses saved."));
        return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(emails.join(QStringLiteral("; ")));
    }
    showTransientMessage(this, teamSheetEmailsCopiedMessage(emails.size()));
}

// Serves both adding and editing: a given person decides the title and keeps their id, otherwise
// newId is used. The id is never shown as a field.
OperativeDetailsDialog::OperativeDetailsDialog(std::optional<TeamSheetOperative> operative, QString newId,
                                               QWidget *parent)
    : DialogFrame(parent, operative ? QStringLiteral("Edit site resource") : QStringLiteral("Add site resource"), 560),
      m_id(operative ? operative->id : std::move(newId)) {
    setObjectName(QStringLiteral("operativeDetailsDialog"));
    // In the team sheet's own light look, as the page it is opened from.
    PellorinTheme::applyTo(this, PellorinTheme::teamSheet());
    // When adding, a default person stands in, so the fields below are filled the same way in both
    // cases.
    const TeamSheetOperative person = operative.value_or(TeamSheetOperative());
    QVBoxLayout *column = content();
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("resourceType"));
    // Each entry pairs the text shown with a stored value. The code compares the stored value, so
    // the wording can change without affecting showType() or save().
    m_type->addItem(QStringLiteral("Site operative"), QStringLiteral("site_operative"));
    m_type->addItem(QStringLiteral("Site Manager — no Pellorin login"), QStringLiteral("site_manager"));
    m_type->addItem(QStringLiteral("Agency labour / agency Site Manager"), QStringLiteral("agency_labour"));
    // findData() gives -1 for a type that is not in the box, and max() turns that into 0, the site
    // operative. The index is set before the change handler is connected, so opening a person does
    // not fill in their job.
    m_type->setCurrentIndex(std::max(0, m_type->findData(person.resourceType)));
    column->addWidget(captionedControl(QStringLiteral("Resource type"), m_type));
    column->addWidget(captionedControl(QStringLiteral("Name"), detailsField(QStringLiteral("name"), person.name,
                                                                            QStringLiteral("Person’s full name"))));
    column->addWidget(captionedControl(QStringLiteral("Job description / trade"),
                                       detailsField(QStringLiteral("job"), person.jobDescription,
                                                    QStringLiteral("Site Manager, joiner, labourer, electrician..."))));
    column->addWidget(
        captionedControl(QStringLiteral("Home location"), detailsField(QStringLiteral("location"), person.homeLocation,
                                                                       QStringLiteral("Town or postcode area"))));
    QLineEdit *phone = detailsField(QStringLiteral("phone"), person.contactPhone.value_or(QString()),
                                    QStringLiteral("Contact phone number"));
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QWidget *phoneBox = captionedControl(QString(), phone);
    // The caption is left blank at first and kept here for showType() to write. showType() uses
    // the pointer without a test, so the box must hold a QLabel even when its caption is empty.
    m_phoneCaption = phoneBox->findChild<QLabel *>();
    column->addWidget(phoneBox);
    QLineEdit *email = detailsField(QStringLiteral("email"), person.contactEmail.value_or(QString()),
                                    QStringLiteral("name@example.com"));
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QWidget *emailBox = captionedControl(QString(), email);
    m_emailCaption = emailBox->findChild<QLabel *>();
    column->addWidget(emailBox);

    // The agency fields share one container so that showType() can show or hide them together.
    // Hidden fields still exist and keep their text.
    m_agency = new QWidget;
    auto *agency = new QVBoxLayout(m_agency);
    agency->setContentsMargins(insets::flush);
    agency->addWidget(headingLabel(QStringLiteral("Supplying agency")));
    agency->addWidget(captionedControl(QStringLiteral("Agency company name (required)"),
                                       detailsField(QStringLiteral("agencyName"), person.agencyName.value_or(QString()),
                                                    QStringLiteral("Agency the office should contact"))));
    agency->addWidget(
        captionedControl(QStringLiteral("Agency contact name"),
                         detailsField(QStringLiteral("agencyContact"), person.agencyContactName.value_or(QString()),
                                      QStringLiteral("Account manager or labour coordinator"))));
    auto *agencyContacts = new QHBoxLayout;
    agencyContacts->addWidget(captionedControl(
        QStringLiteral("Agency phone"),
        detailsField(QStringLiteral("agencyPhone"), person.agencyPhone.value_or(QString()), QString())));
    agencyContacts->addWidget(captionedControl(
        QStringLiteral("Agency email"),
        detailsField(QStringLiteral("agencyEmail"), person.agencyEmail.value_or(QString()), QString())));
    agency->addLayout(agencyContacts);
    column->addWidget(m_agency);

    addRejectButton(QStringLiteral("Cancel"));
    // This is a plain button, not an accept button, because a click must run save() first; the
    // dialog stays open when the check finds a problem.
    PellorinButton *save =
        addButton(PellorinButton::Kind::primary, QStringLiteral("Save site resource"), QStringLiteral("save"));
    save->setObjectName(QStringLiteral("saveSiteResource"));
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    // Choosing the Site Manager type fills in the job only when it is blank, so a trade already
    // typed is kept. Switching to another type afterwards does not clear it.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        QLineEdit *job = field(QStringLiteral("job"));
        if (m_type->currentData().toString() == QLatin1String("site_manager") && job->text().trimmed().isEmpty()) {
            job->setText(QStringLiteral("Site Manager"));
        }
        showType();
    });
    // Sets the captions and the agency block for the starting type, which the handler above has
    // not seen.
    showType();
}

// Finds a field by the object name set in detailsField(). An unknown name gives null, and save()
// uses the result without testing it.
QLineEdit *OperativeDetailsDialog::field(const QString &name) const { return findChild<QLineEdit *>(name); }

// Adapts the form to the chosen type. For site_manager both captions gain "(required)" and the
// agency block is hidden; for agency_labour the block shows and the captions are plain. This
// changes the display only, as the checking is done from save().
void OperativeDetailsDialog::showType() {
    const QString type = m_type->currentData().toString();
    const bool manager = type == QLatin1String("site_manager");
    m_phoneCaption->setText(manager ? QStringLiteral("Phone number (required)") : QStringLiteral("Phone number"));
    m_emailCaption->setText(manager ? QStringLiteral("Email address (required)") : QStringLiteral("Email address"));
    m_agency->setVisible(type == QLatin1String("agency_labour"));
    if (isVisible()) {
        fitToContent();
    }
}

// Collects the raw texts, agency fields included even while hidden, and leaves judging them to
// teamSheetOperativeFromFields().
void OperativeDetailsDialog::save() {
    TeamSheetOperativeFields fields;
    fields.resourceType = m_type->currentData().toString();
    fields.name = field(QStringLiteral("name"))->text();
    fields.job = field(QStringLiteral("job"))->text();
    fields.location = field(QStringLiteral("location"))->text();
    fields.phone = field(QStringLiteral("phone"))->text();
    fields.email = field(QStringLiteral("email"))->text();
    fields.agencyName = field(QStringLiteral("agencyName"))->text();
    fields.agencyContact = field(QStringLiteral("agencyContact"))->text();
    fields.agencyPhone = field(QStringLiteral("agencyPhone"))->text();
    fields.agencyEmail = field(QStringLiteral("agencyEmail"))->text();
    // The answer is either a finished person or the text of a problem. On a problem the text is
    // shown for four seconds, m_result is untouched and the user can correct the fields.
    const std::variant<TeamSheetOperative, QString> checked = teamSheetOperativeFromFields(fields, m_id);
    if (const QString *problem = std::get_if<QString>(&checked)) {
        showTransientMessage(this, *problem, std::chrono::seconds(4));
        return;
    }
    // The result is stored before accept(), so it is in place when the waiting caller reads the
    // dialog. After a cancel it is still empty.
    m_result = std::get<TeamSheetOperative>(checked);
    accept();
}

QCoro::Task<std::optional<QList<TeamSheetOperative>>>
showManageOperativesDialog(QWidget *parent, QList<TeamSheetOperative> operatives, QList<WorkspaceMember> members) {
    QPointer<ManageOperativesDialog> dialog =
        new ManageOperativesDialog(std::move(operatives), std::move(members), parent);
    dialog->setWindowModality(Qt::WindowModal);
    // items() holds a list whether the user saved or cancelled, so the dialog's result has to tell
    // the two apart. An accepted empty list is a real answer, different from none.
    const auto read = [](ManageOperativesDialog &shown) -> std::optional<QList<TeamSheetOperative>> {
        if (shown.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return shown.items();
    };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

QCoro::Task<std::optional<TeamSheetOperative>>
showOperativeDetailsDialog(QWidget *parent, std::optional<TeamSheetOperative> operative, QString newId) {
    QPointer<OperativeDetailsDialog> dialog =
        new OperativeDetailsDialog(std::move(operative), std::move(newId), parent);
    dialog->setWindowModality(Qt::WindowModal);
    // No test of the dialog's result is needed here, since savedOperative() has a value only after
    // save() has succeeded.
    const auto read = [](OperativeDetailsDialog &shown) { return shown.savedOperative(); };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

} // namespace pellorin::team_plan
