#pragma once

#include "model/projects/domain/project.h"
#include "model/records/domain/drawing_register.h"
#include "model/records/domain/project_action_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QVBoxLayout;
class QLabel;

namespace pellorin::project_records {

// A file the user chose for a drawing: its name and its bytes.
struct ChosenDrawingFile {
    QString name;
    QByteArray bytes;
};

// The register's drawing commands: add a drawing from a file, rename it, and delete it after every
// record placed on it has been taken off it (each saved, in list order, before the delete).
class DrawingCommands {
public:
    struct Services {
        // One PDF, PNG, JPG, JPEG or WEBP file; none when nothing was chosen.
        std::function<QCoro::Task<std::optional<ChosenDrawingFile>>(QWidget *)> pickFile;
        std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem)> create;
        std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem)> update;
        std::function<QCoro::Task<>(QString)> deleteRecord;
        // (context, title, text) -> confirmed.
        std::function<QCoro::Task<bool>(QWidget *, QString, QString)> confirm;
        // (context, dialog title, current name) -> the entered text, none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QWidget *, QString, QString)> askName;
        std::function<void(QWidget *, QString)> message;
        std::function<Instant()> now = [] { return Instant::now(); };

        // The app's: the file dialog, the repository and providers above `context`.
        static Services standard(QWidget *context);
    };

    DrawingCommands(QWidget *context, Services services);

    QCoro::Task<std::optional<ProjectActionItem>> add(records::DrawingShelf shelf, Project project,
                                                      QList<ProjectActionItem> allRecords);
    QCoro::Task<std::optional<ProjectActionItem>> rename(records::DrawingShelf shelf, ProjectActionItem drawing);
    QCoro::Task<bool> remove(records::DrawingShelf shelf, ProjectActionItem drawing,
                             QList<ProjectActionItem> allRecords);

private:
    QPointer<QWidget> m_context;
    Services m_services;
};

// What a drawing panel and its dialog run: the page's drawing commands for one shelf.
struct DrawingShelfActions {
    std::function<QCoro::Task<std::optional<ProjectActionItem>>()> add;
    std::function<QCoro::Task<std::optional<ProjectActionItem>>(ProjectActionItem)> rename;
    std::function<QCoro::Task<bool>(ProjectActionItem)> remove;
    // Opens a drawing's image full size: (context, bytes, title).
    std::function<void(QWidget *, QByteArray, QString)> preview;
};

// The panel over a shelf's drawings: their count and the button that opens the drawings dialog.
class DrawingShelfPanel : public QWidget {
    Q_OBJECT

public:
    DrawingShelfPanel(records::DrawingShelf shelf, QList<ProjectActionItem> drawings, DrawingShelfActions actions,
                      QWidget *parent = nullptr);
    // Opens the dialog (what "Add / view drawings" does); returns it.
    QDialog *showDrawings();

private:
    records::DrawingShelf m_shelf;
    QList<ProjectActionItem> m_drawings;
    DrawingShelfActions m_actions;
};

// The drawings dialog: works on its own copy of the list, taken when it opens, and redraws after
// each change made from it while it is open.
class DrawingShelfDialog : public QWidget {
    Q_OBJECT

public:
    DrawingShelfDialog(records::DrawingShelf shelf, QList<ProjectActionItem> drawings, DrawingShelfActions actions,
                       QWidget *parent = nullptr);
    QList<ProjectActionItem> drawings() const { return m_drawings; }

    void addDrawing();
    void renameDrawing(const ProjectActionItem &drawing);
    void deleteDrawing(const ProjectActionItem &drawing);

private:
    void redraw();

    records::DrawingShelf m_shelf;
    QList<ProjectActionItem> m_drawings;
    DrawingShelfActions m_actions;
    QLabel *m_count = nullptr;
    QVBoxLayout *m_tiles = nullptr;
    QWidget *m_tileBox = nullptr;
};

// One drawing: its plan cropped to fill (a map symbol without a displayable image), rename and
// delete over the image's corner, the title and display reference below.
class DrawingTile : public QWidget {
    Q_OBJECT

public:
    DrawingTile(const ProjectActionItem &drawing, std::function<void()> open, std::function<void()> rename,
                std::function<void()> remove, QWidget *parent = nullptr);
    bool hasImage() const { return m_hasImage; }

private:
    bool m_hasImage = false;
};

} // namespace pellorin::project_records
