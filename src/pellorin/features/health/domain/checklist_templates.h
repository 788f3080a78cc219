#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::health {

// A company's standard list of items for one sheet of its projects (a bid/no-bid gate, a design
// register, a health check for a procurement route). The sheet decides what an item holds; a
// template only keeps the list in order. A template read from older design sheets has no version
// of its own and is never replaced: saving there creates the sheet's own template.
struct CompanyChecklistTemplate {
    QList<QJsonObject> entries;
    // The stored revision; none for a legacy template, or when the row's version is missing or not a
    // whole number (such a template cannot be replaced).
    std::optional<qint64> version;
    bool legacy = false;

    // A stored row of `company_checklist_templates`; entries that are not objects are left out.
    static CompanyChecklistTemplate fromRow(const QJsonObject &row);
};

namespace checklist_templates {

inline const char *const designManagementSheet = "design:management";
inline const char *const designTeamRegisterSheet = "design:team-register";
inline const char *const bidNoBidSheet = "tender:bid-no-bid";

inline const char *const appliedMessage = "Company template applied. These items belong to this project.";
inline const char *const applyFailedMessage =
    "Some items could not be added. Check your connection/access and retry; existing items will be kept.";
inline const char *const savedMessage = "Company template saved. Other projects can apply their own copy.";
inline const char *const saveFailedMessage =
    "Template was not saved. Check your connection and company permissions, then refresh and retry.";

// The legacy template of the team register: the entries of the old team and deliverable sheets,
// joined in the order the rows came; none when there were no rows.
std::optional<CompanyChecklistTemplate> joinedLegacyTemplate(const QJsonArray &rows);
// The legacy template of the design management sheet from the workspace's other design sheets:
// rows in ordinal order of their sheet key, entries collected by kind and title, where a later entry
// replaces an earlier one at the earlier one's place; none when nothing was collected.
std::optional<CompanyChecklistTemplate> mergedLegacyDesignTemplate(const QJsonArray &rows);

// The text shown for an entry in choice lists: its title, else "Question".
QString entryLabel(const QJsonObject &entry);

// The save dialog's wording for `count` items, replacing a stored template or not.
QString saveDialogTitle(bool replacing);
QString saveDialogText(int count);
QString saveDialogAction(bool replacing);
QString applyDialogText(bool replacesResponse);

} // namespace checklist_templates

// Which entries of a list are chosen, in the order they were chosen: "Select all" appends every
// entry not chosen yet, ticking appends, unticking removes. Used by every dialog that lets the user
// pick template or standard items.
class EntrySelection {
public:
    // Every one of `count` entries chosen, in list order.
    static EntrySelection all(int count);

    bool contains(int index) const { return m_order.contains(index); }
    void setChosen(int index, bool chosen);
    void selectAll(int count);
    void clear() { m_order.clear(); }
    int size() const { return int(m_order.size()); }
    bool isEmpty() const { return m_order.isEmpty(); }
    // The chosen indices in the order they were chosen.
    const QList<int> &order() const { return m_order; }
    // The chosen entries of `entries` in the order they were chosen.
    template<typename T>
    QList<T> pick(const QList<T> &entries) const {
        QList<T> picked;
        for (int index : m_order) {
            if (index >= 0 && index < entries.size()) {
                picked.append(entries.at(index));
            }
        }
        return picked;
    }

private:
    QList<int> m_order;
};

} // namespace pellorin::health
