#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace pellorin::site {

// A long column of a scroll area whose items are built only as far as the user
// can see: a first batch at once, then a batch whenever less than a screen of
// built items is left below what the area shows. A column made again over the
// same list can start as far as the one it replaces reached, so the area keeps
// its scroll.
class MobileLazyColumn : public QWidget {
    Q_OBJECT

public:
    using Factory = std::function<QWidget *(qsizetype index)>;
    static constexpr qsizetype batch = 12;

    // Builds the first `atLeast` items of `count` (a batch at least) and follows
    // `area`'s scroll.
    MobileLazyColumn(qsizetype count, Factory factory, QScrollArea *area, qsizetype atLeast = 0, int spacing = 0,
                     QWidget *parent = nullptr);

    qsizetype count() const { return m_count; }
    qsizetype builtCount() const { return m_built; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildThrough(qsizetype end);
    // Once the items just built are laid out, so where the column ends is known.
    void fillSoon();
    void fill();

    QVBoxLayout *m_layout;
    Factory m_factory;
    QPointer<QScrollArea> m_area;
    qsizetype m_count;
    qsizetype m_built = 0;
    bool m_fillPending = false;
};

} // namespace pellorin::site
