/*
 * Builds an editor for optional labour, material and plant lines plus one notes field, working
 * directly on lists that the caller owns. Typing goes straight into those lists, so they hold the
 * current text without a separate save step. Adding or removing a line changes the list first,
 * then rebuilds all the cards from it, then runs the caller's change callback; typing does not run
 * that callback. Cards find their line by type and index, which is why the cards have to be
 * rebuilt whenever a list changes length.
 */
#include "features/site/presentation/variation_resources_panel.h"

#include "core/theme/metrics.h"
#include "core/theme/site_palette.h"
#include "core/widgets/clear_layout.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_status_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// The texts of a line card by its type.
struct ResourceLineTexts {
    QString heading;
    QString descriptionLabel;
    QString descriptionHint;
    // The left field edits `quantity` for every type; for labour the label presents it as a number
    // of people.
    QString leftLabel;
    QString leftHint;
    // The right field edits `hoursPerPerson` for labour and `unit` for the other two types.
    QString rightLabel;
    QString rightHint;
};

// The initialisers are positional, so their order must follow the members of ResourceLineTexts;
// swapping two strings still compiles and shows the wrong label.
ResourceLineTexts resourceLineTexts(VariationResourceType type) {
    switch (type) {
    case VariationResourceType::labour:
        return {QStringLiteral("Labour"),     QStringLiteral("Trade / Labour Type"),
                QStringLiteral("e.g. Tiler"), QStringLiteral("People"),
                QStringLiteral("e.g. 2"),     QStringLiteral("Hours per Person"),
                QStringLiteral("e.g. 8")};
    case VariationResourceType::material:
        return {QStringLiteral("Material"),         QStringLiteral("Material Description"),
                QStringLiteral("e.g. Floor tiles"), QStringLiteral("Quantity"),
                QStringLiteral("e.g. 20"),          QStringLiteral("Unit"),
                QStringLiteral("e.g. m² / bags")};
    // Plant leaves the switch for the return below, which gives the function a result on every
    // path while the switch still names each type.
    case VariationResourceType::plant: break;
    }
    return {QStringLiteral("Plant"),    QStringLiteral("Plant Description"), QStringLiteral("e.g. Scissor lift"),
            QStringLiteral("Quantity"), QStringLiteral("e.g. 20"),           QStringLiteral("Unit"),
            QStringLiteral("e.g. days")};
}

// Runs `changed` with the field's text on every edit.
void followText(TextField *field, QObject *context, std::function<void(const QString &)> changed) {
    if (auto *line = qobject_cast<QLineEdit *>(field->editor())) {
        QObject::connect(line, &QLineEdit::textChanged, context, changed);
    } else if (auto *box = qobject_cast<QPlainTextEdit *>(field->editor())) {
        // Unlike the QLineEdit signal, this one carries no text, so the box is read when it fires.
        QObject::connect(box, &QPlainTextEdit::textChanged, context, [box, changed] { changed(box->toPlainText()); });
    }
}

// Returns a box without a parent; the layout makes the label and field its children, and the
// caller takes on the box by adding it to a layout of its own.
QWidget *resourceLabelled(const QString &label, QWidget *field) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    column->addWidget(fieldLabel(label));
    column->addWidget(field);
    return box;
}

// The header row: tapping anywhere on it runs `onTap`.
class ResourcesHeader : public QWidget {
public:
    explicit ResourcesHeader(std::function<void()> onTap) : m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The position test lets the user cancel by dragging off the header before letting go.
        // Presses on the labels inside arrive here too, since a plain QLabel ignores mouse events
        // and they pass up to the parent.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
};

// Returns a reference into `lists`, so appending or removing through it changes the caller's data.
// Plant is the result after the switch.
QList<site::MobileVariationResourceDraft> &linesOfType(site::MobileVariationResourceLists &lists,
                                                       VariationResourceType type) {
    switch (type) {
    case VariationResourceType::labour: return lists.labour;
    case VariationResourceType::material: return lists.materials;
    case VariationResourceType::plant: break;
    }
    return lists.plant;
}

} // namespace

// `lists` is kept as a plain pointer and is read during construction, so it must not be null and
// must outlive the editor.
MobileVariationResourcesEditor::MobileVariationResourcesEditor(site::MobileVariationResourceLists *lists,
                                                               std::function<void()> onChanged, QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(siteColour(siteRole::groupCard), siteColour(siteRole::onSurface, 0.075)),
                 parent),
      m_lists(lists), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("variationResourcesPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::items);

    // The header takes a bare callback with no connection context to end it, so the guarded
    // pointer is what stops it from acting on an editor that is gone.
    QPointer<MobileVariationResourcesEditor> self(this);
    auto *header = new ResourcesHeader([self] {
        if (self) {
            self->setExpanded(!self->m_expanded);
        }
    });
    header->setObjectName(QStringLiteral("variationResourcesHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(insets::flush);
    headerRow->setSpacing(space::related);
    headerRow->addWidget(mobileSymbol(QStringLiteral("engineering"), siteColour(siteRole::variationsTile), 22));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::hairline);
    titles->addWidget(sizedLabel(QStringLiteral("Resources (optional)"), 15, QFont::Black, QStringLiteral("primary")));
    m_subtitle = tintedLabel(QString(), 12, QFont::Normal, siteColour(siteRole::mutedText));
    m_subtitle->setObjectName(QStringLiteral("variationResourcesSubtitle"));
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles, 1);
    m_arrow = mobileSymbol(QStringLiteral("expand_less"), siteColour(siteRole::mutedText), 22);
    headerRow->addWidget(m_arrow);
    column->addWidget(header);

    m_body = new QWidget;
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(insets::flush);
    body->setSpacing(space::items);
    body->addWidget(tintedLabel(QStringLiteral("PM / Site Manager: if known, add the expected labour, "
                                               "materials and plant to help the QS price "
                                               "this variation. All resource fields are optional. "
                                               "Internal only — excluded from client links "
                                               "and reports."),
                                12, QFont::Normal, siteColour(siteRole::supportingText)));
    // Holds just the line cards, so a rebuild can empty it without touching the add buttons or the
    // notes field.
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(space::related);
    body->addLayout(m_lines);
    auto *addBox = new QWidget;
    auto *adds = new FlowLayout(addBox, space::related);
    for (const auto &[type, label] : {std::pair{VariationResourceType::labour, QStringLiteral("Add labour")},
                                      std::pair{VariationResourceType::material, QStringLiteral("Add material")},
                                      std::pair{VariationResourceType::plant, QStringLiteral("Add plant")}}) {
        auto *add = outlinedButton(label, QStringLiteral("add"));
        add->setObjectName(QStringLiteral("variationResourceAdd"));
        // The type is copied into the closure because the loop's pair no longer exists when the
        // button is clicked.
        connect(add, &QPushButton::clicked, this, [self, type = type] {
            if (self) {
                self->addLine(type);
            }
        });
        adds->addWidget(add);
    }
    body->addWidget(addBox);
    m_notes = new TextField(QStringLiteral("Resource notes for the QS"), 2, 4, std::nullopt, true);
    m_notes->setObjectName(QStringLiteral("siteNoteResourceNotes"));
    // Filled before followText connects it, so the first text is not written back as an edit.
    m_notes->setText(m_lists->notes);
    followText(m_notes, this, [self](const QString &text) {
        if (self) {
            self->m_lists->notes = text;
        }
    });
    body->addWidget(m_notes);
    column->addWidget(m_body);
    // Has to come after `m_subtitle` and `m_lines` are created, as rebuild uses both.
    rebuild();
}

// Collapsing just hides the body; the cards and their text stay in place.
void MobileVariationResourcesEditor::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_body->setVisible(expanded);
    const QString arrow = expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more");
    // Drawn at the label's device pixel ratio so the icon stays sharp on high-density screens.
    m_arrow->setPixmap(materialPixmap(arrow, siteColour(siteRole::mutedText), 22, m_arrow->devicePixelRatioF()));
}

QString MobileVariationResourcesEditor::subtitle() const { return m_subtitle->text(); }

void MobileVariationResourcesEditor::addLine(VariationResourceType type) {
    // The new line goes to the end of its own type, not of the whole panel: with two labour lines
    // and one plant line, a new labour line becomes the third card and plant moves to fourth.
    linesOfType(*m_lists, type).append(site::MobileVariationResourceDraft(type));
    rebuild();
    if (m_onChanged) {
        m_onChanged();
    }
}

void MobileVariationResourcesEditor::removeLine(VariationResourceType type, int index) {
    QList<site::MobileVariationResourceDraft> &lines = linesOfType(*m_lists, type);
    // An index outside the list changes nothing and does not run the callback.
    if (index < 0 || index >= lines.size()) {
        return;
    }
    lines.removeAt(index);
    rebuild();
    if (m_onChanged) {
        m_onChanged();
    }
}

// Recreates the cards from the lists. Typed text survives because each edit is already stored
// there, but focus and cursor position in a card do not.
void MobileVariationResourcesEditor::rebuild() {
    m_subtitle->setText(site::resourcesSubtitle(m_lists->lineCount()));
    clearLayout(m_lines);
    for (const VariationResourceType type :
         {VariationResourceType::labour, VariationResourceType::material, VariationResourceType::plant}) {
        for (int index = 0; index < linesOfType(*m_lists, type).size(); ++index) {
            m_lines->addWidget(lineCard(type, index));
        }
    }
}

QWidget *MobileVariationResourcesEditor::lineCard(VariationResourceType type, int index) {
    const ResourceLineTexts texts = resourceLineTexts(type);
    // This reference serves only to fill the fields while the card is built; the edit handlers
    // look the line up again, since a later append may move the list's storage.
    const site::MobileVariationResourceDraft &line = linesOfType(*m_lists, type).at(index);
    auto *card = new PanelFrame(
        site::mobilePanelDecoration(siteColour(siteRole::rowCard), siteColour(siteRole::onSurface, 0.08)));
    // The name tells the types apart but not the lines: two labour cards are both
    // "variationResourceLine-Labour".
    card->setObjectName(QStringLiteral("variationResourceLine-") + texts.heading);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);
    auto *heading = new QHBoxLayout;
    heading->addWidget(sizedLabel(texts.heading, 14, QFont::Black, QStringLiteral("primary")), 1);
    QPointer<MobileVariationResourcesEditor> self(this);
    auto *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Remove resource"));
    remove->setObjectName(QStringLiteral("variationResourceRemove"));
    connect(remove, &QToolButton::clicked, this, [self, type, index] {
        if (self) {
            self->removeLine(type, index);
        }
    });
    heading->addWidget(remove);
    column->addLayout(heading);

    // Each field writes its text into the caller's line as it changes.
    const auto edits = [self, type, index](QString site::MobileVariationResourceDraft::*member) {
        return [self, type, index, member](const QString &text) {
            if (!self) {
                return;
            }
            QList<site::MobileVariationResourceDraft> &lines = linesOfType(*self->m_lists, type);
            // Text for an index past the end of the list is dropped.
            if (index < lines.size()) {
                lines[index].*member = text;
            }
        };
    };
    auto *description = new TextField(texts.descriptionHint, 1, 1, std::nullopt, true);
    description->setObjectName(QStringLiteral("variationResourceDescription"));
    description->setText(line.description);
    // The card is the context here, so its handlers are disconnected once a rebuild destroys it.
    followText(description, card, edits(&site::MobileVariationResourceDraft::description));
    column->addWidget(resourceLabelled(texts.descriptionLabel, description));

    const bool labour = type == VariationResourceType::labour;
    auto *pair = new QHBoxLayout;
    pair->setSpacing(space::related);
    // The hint picks a numeric on-screen keyboard but does not validate; the text is stored as
    // typed.
    auto *left = new TextField(texts.leftHint, 1, 1, Qt::ImhFormattedNumbersOnly);
    left->setObjectName(QStringLiteral("variationResourceQuantity"));
    left->setText(line.quantity);
    followText(left, card, edits(&site::MobileVariationResourceDraft::quantity));
    pair->addWidget(resourceLabelled(texts.leftLabel, left), 1);
    auto *right =
        new TextField(texts.rightHint, 1, 1,
                      labour ? std::optional<Qt::InputMethodHints>(Qt::ImhFormattedNumbersOnly) : std::nullopt);
    right->setObjectName(labour ? QStringLiteral("variationResourceHours") : QStringLiteral("variationResourceUnit"));
    // This choice of member must match the one passed to `edits` below, or the field would show
    // one value and overwrite another.
    right->setText(labour ? line.hoursPerPerson : line.unit);
    followText(right, card,
               edits(labour ? &site::MobileVariationResourceDraft::hoursPerPerson
                            : &site::MobileVariationResourceDraft::unit));
    pair->addWidget(resourceLabelled(texts.rightLabel, right), 1);
    column->addLayout(pair);
    return card;
}

} // namespace pellorin::site
