#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace pellorin {

// What the user typed into a form since a point: the text of every line, text and plain-text edit
// under a root, taken at that point and compared later. A field that appeared afterwards counts as
// typed into when it holds text; a field that went away counts for nothing.
class TypedInputWatch {
public:
    // Takes the texts under `root` as the unchanged state (when the form opens, after a save).
    void take(const QWidget *root);
    // Whether a text under `root` differs from what take() found.
    bool changed(const QWidget *root) const;
    // Leaves `field` out: what it holds is no entry of the form (a search, a filter).
    static void exclude(QWidget *field);
    static bool excluded(const QWidget *field);

private:
    struct Taken {
        QPointer<const QWidget> field; // gone: the address was freed and may be another field's now
        QString text;
    };
    QHash<const QWidget *, Taken> m_texts;
    bool m_taken = false;
};

} // namespace pellorin
