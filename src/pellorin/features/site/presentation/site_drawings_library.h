#pragma once

#include "core/ports/port.h"
#include "features/site/data/site_notes_port.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/site_drawings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace pellorin::site {

// One file the user chose for a drawing: its name and bytes.
struct DrawingFile {
    QString name;
    QByteArray bytes;
};

// Where drawing files and PDF page choices come from: the composition root
// binds the platform's file dialog (pickDrawingFileFromDisk) and the page
// chooser sheet (showDrawingPageSelectionSheet).
using DrawingFilePicker = std::function<QCoro::Task<std::optional<DrawingFile>>(QWidget *context)>;
using DrawingPageChooser =
    std::function<QCoro::Task<std::optional<QList<int>>>(QWidget *context, QByteArray pdf, int pageCount)>;
inline const Port<DrawingFilePicker> drawingFilePickerPort = declarePort<DrawingFilePicker>("drawingFilePickerPort");
inline const Port<DrawingPageChooser> drawingPageChooserPort =
    declarePort<DrawingPageChooser>("drawingPageChooserPort");
QCoro::Task<std::optional<DrawingFile>> pickDrawingFileFromDisk(QWidget *context);

inline constexpr auto drawingPackUnreadableMessage =
    "This drawing pack could not be opened. Check that the PDF is valid and is "
    "not password protected.";
inline constexpr auto drawingPagesFailedMessage =
    "The selected PDF pages could not be prepared. Please try a different "
    "drawing pack.";
inline constexpr auto drawingSaveFailedMessage = "The drawing could not be saved. Check your connection and try again.";
inline constexpr auto drawingDeleteFailedMessage =
    "The drawing could not be deleted. Check your connection and try again.";

// One chosen file as drawings: a raster file as it is; a PDF's page (a one-page
// pack without asking) or chosen pages rendered on a worker under "Preparing
// selected drawings…". Empty when nothing usable was chosen, the pack could not
// be read (a message says so) or `context` went away.
QCoro::Task<QList<site::PickedDrawing>> pickDrawingImageDataUrls(QWidget *context);

// Picks and saves drawings of the library's kind one after another, numbered on
// from the records and each other; says how many were added. A failed save says
// so and keeps those saved before it.
QCoro::Task<QList<ProjectActionItem>> addMobileDrawings(QWidget *context, std::shared_ptr<SiteNotesPort> port,
                                                        Project project, QList<ProjectActionItem> records,
                                                        site::DrawingLibraryKind kind);
// Asks for a new name; the stored drawing, or none when cancelled, left blank
// or not saved.
QCoro::Task<std::optional<ProjectActionItem>>
renameMobileSnagDrawing(QWidget *context, std::shared_ptr<SiteNotesPort> port, ProjectActionItem drawing);
// Asks to confirm, saves each record placed on the drawing unlinked, then
// deletes the drawing. True when it was deleted; a failed delete says so (the
// records already unlinked stay so).
QCoro::Task<bool> deleteMobileDrawing(QWidget *context, std::shared_ptr<SiteNotesPort> port,
                                      site::DrawingLibraryKind kind, ProjectActionItem drawing,
                                      QList<ProjectActionItem> records);

// The library's content: one tile per drawing (thumbnail, title, linked count,
// options), or the empty panel, and the add button.
class MobileSnagDrawingLibrary : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> add;
        std::function<void(ProjectActionItem)> rename;
        std::function<void(ProjectActionItem)> remove;
        std::function<void(QByteArray, QString)> preview;
    };
    MobileSnagDrawingLibrary(site::DrawingLibraryKind kind, Actions actions, QWidget *parent = nullptr);
    void show(const QList<site::MobileSnagDrawing> &drawings, const QList<ProjectActionItem> &linkedRecords);
    QStringList tileTitles() const { return m_titles; }
    QStringList tileCounts() const { return m_counts; }
    QString addText() const;

private:
    site::DrawingLibraryKind m_kind;
    Actions m_actions;
    QWidget *m_tiles = nullptr;
    QPushButton *m_add = nullptr;
    QStringList m_titles;
    QStringList m_counts;
};

// The "Floor Plans" or "Site Survey drawings" library over `context`, on the
// given records; its own copies change after each operation. `linked` are the
// snags or survey items it counts and unlinks.
QCoro::Task<> showMobileDrawingManager(QWidget *context, std::shared_ptr<SiteNotesPort> port, Project project,
                                       QList<ProjectActionItem> records, site::DrawingLibraryKind kind);

// The project hub's "Project Floor Plans": the project's records read, then the
// Floor Plans library.
QCoro::Task<> openProjectFloorPlans(QWidget *context, Project project);

} // namespace pellorin::site
