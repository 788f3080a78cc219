#pragma once

#include "shared/kit/dialog_frame.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QPixmap>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QScrollArea;

namespace pellorin {

// Renders one page of a PDF as a PNG preview off the UI thread; an empty result means the page
// could not be rendered.
using DrawingPagePreviewer = std::function<QFuture<QByteArray>(int pageIndex)>;

// The pages of a drawing pack rendered at 28 dots per inch with poppler, one page at a time on a
// worker of their own.
DrawingPagePreviewer popplerPagePreviewer(const QByteArray &pdfBytes);

// The sheet that chooses which pages of a drawing pack become drawings: one row per page with a
// small preview (rendered once, when the row first comes into view), "Select all" and "Clear", and
// "Add N pages" that closes it with the chosen page indexes.
class DrawingPageSelectionSheet : public DialogFrame {
    Q_OBJECT

public:
    static constexpr int previewSide = 72;

    DrawingPageSelectionSheet(QByteArray pdfBytes, int pageCount, QWidget *parent = nullptr,
                              DrawingPagePreviewer previewer = {});

    // The chosen page indexes (0-based), ascending.
    QList<int> selectedPages() const;
    void setPageSelected(int pageIndex, bool selected);
    void selectAll();
    void clearSelection();
    QString addButtonText() const;
    bool addEnabled() const;

    enum class PreviewState { notAsked, pending, ready, failed };
    PreviewState previewState(int pageIndex) const;
    QScrollArea *pageList() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Preview {
        PreviewState state = PreviewState::pending;
        QPixmap image;
    };
    void requestVisiblePreviews();
    void requestPreview(int pageIndex);
    void refresh();

    QByteArray m_pdf;
    int m_pageCount;
    DrawingPagePreviewer m_previewer;
    QSet<int> m_selected;
    QHash<int, Preview> m_previews;
    QList<QWidget *> m_rows;
    QList<QCheckBox *> m_checks;
    QList<QWidget *> m_boxes;
    QScrollArea *m_list = nullptr;
    PellorinButton *m_add = nullptr;
};

// Opens the sheet; answers the chosen page indexes in ascending order, or none when it was cancelled.
QCoro::Task<std::optional<QList<int>>> showDrawingPageSelectionSheet(QWidget *context, QByteArray pdfBytes,
                                                                     int pageCount);

namespace detail {
// "Add " + the count with its noun in agreement: "Add 1 page", "Add 3 pages".
QString addDrawingPagesText(int count);
} // namespace detail

} // namespace pellorin
