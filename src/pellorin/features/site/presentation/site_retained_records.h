#pragma once

#include "features/site/domain/retained_list.h"
#include "model/records/domain/project_action_item.h"

#include <QCoroTask>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace pellorin::site {

// The frame of a retained record list: the warning strip with "Retry" above the
// content (objectName "records-content"), which fills the rest of the height.
class MobileRetainedRecordsFrame : public QWidget {
    Q_OBJECT

public:
    explicit MobileRetainedRecordsFrame(std::function<void()> retry, QWidget *parent = nullptr);
    bool stripShown() const;
    QWidget *content() const { return m_content; }
    QPushButton *retryButton() const { return m_retryButton; }

protected:
    // Replaces the content with `view`, with or without the strip.
    void present(QWidget *view, bool strip);

private:
    QWidget *m_strip;
    QPushButton *m_retryButton;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};

// Wraps a screen's record list: a refresh that fails after an earlier one
// succeeded keeps the last good list on screen under "Showing saved records.
// The latest refresh failed." and "Retry"; a first failure shows the error
// view. The list retained lives as long as this view.
template<typename T>
class MobileRetainedRecords : public MobileRetainedRecordsFrame {
public:
    using DataBuilder = std::function<QWidget *(const QList<T> &)>;
    using ViewBuilder = std::function<QWidget *()>;

    MobileRetainedRecords(std::function<void()> retry, ViewBuilder loading, ViewBuilder error, DataBuilder data,
                          QWidget *parent = nullptr)
        : MobileRetainedRecordsFrame(std::move(retry), parent), m_loading(std::move(loading)),
          m_error(std::move(error)), m_data(std::move(data)) {
        setState(state::AsyncValue<QList<T>>::loading());
    }

    void setState(const state::AsyncValue<QList<T>> &value) {
        const site::RetainedListView<T> shown = site::retainedListView(value, m_retained);
        m_shown = shown.view;
        switch (shown.view) {
        case site::RetainedView::loading: present(m_loading(), false); break;
        case site::RetainedView::error: present(m_error(), false); break;
        case site::RetainedView::data: present(m_data(shown.records), false); break;
        case site::RetainedView::retained: present(m_data(shown.records), true); break;
        }
    }
    site::RetainedView shownView() const { return m_shown; }

private:
    ViewBuilder m_loading;
    ViewBuilder m_error;
    DataBuilder m_data;
    std::optional<QList<T>> m_retained;
    site::RetainedView m_shown = site::RetainedView::loading;
};

using MobileRetainedActionRecords = MobileRetainedRecords<ProjectActionItem>;

// The button of a visit's report pack card: "Choose Reports & Share"; while the
// builder prepares it reads "Opening report pack…" with a ring and is disabled.
// A press while opening does nothing; a failed open says "The report pack could
// not be opened. Please try again." for 4 s.
class MobileReportPackButton : public QPushButton {
    Q_OBJECT

public:
    // The open action gets a "ready" callback that the builder calls just before
    // its sheet opens.
    using OpenAction = std::function<QCoro::Task<>(std::function<void()> ready)>;
    explicit MobileReportPackButton(OpenAction open, QWidget *parent = nullptr);
    bool opening() const { return m_opening; }
    QCoro::Task<> openPack();

private:
    void setOpening(bool opening);

    OpenAction m_open;
    bool m_opening = false;
    QWidget *m_ring = nullptr;
};

} // namespace pellorin::site
