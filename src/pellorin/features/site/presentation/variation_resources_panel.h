#pragma once

#include "model/projects/domain/variation_resources.h"
#include "shared/kit/panel_frame.h"

#include <functional>

class QLabel;
class QVBoxLayout;

namespace pellorin {
class TextField;
} // namespace pellorin

namespace pellorin::site {

// "Resources (optional)": the collapsible panel in which the site team
// estimates a variation's labour, materials and plant for the QS. It edits the
// caller's lists in place (they outlive the panel); `onChanged` runs after a
// line is added or removed, not on typing. Internal only.
class MobileVariationResourcesEditor : public PanelFrame {
    Q_OBJECT

public:
    MobileVariationResourcesEditor(site::MobileVariationResourceLists *lists, std::function<void()> onChanged,
                                   QWidget *parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QString subtitle() const;
    void addLine(VariationResourceType type);
    // Takes the line out of the list of its type.
    void removeLine(VariationResourceType type, int index);
    // The notes field, so a caller can show or clear it.
    TextField *notesField() const { return m_notes; }

private:
    void rebuild();
    QWidget *lineCard(VariationResourceType type, int index);

    site::MobileVariationResourceLists *m_lists;
    std::function<void()> m_onChanged;
    bool m_expanded = true;
    QLabel *m_subtitle;
    QLabel *m_arrow;
    QWidget *m_body;
    QVBoxLayout *m_lines;
    TextField *m_notes;
};

} // namespace pellorin::site
