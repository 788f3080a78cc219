#pragma once

#include <QObject>
#include <QString>

namespace pellorin {

// Tells whoever shows the user where a file went: every file written where the user chose to save
// it (saveBytesToChosenFile).
class SavedFiles : public QObject {
    Q_OBJECT

public:
    static SavedFiles &instance();

Q_SIGNALS:
    void saved(const QString &path);
};

} // namespace pellorin
