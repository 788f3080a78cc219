#pragma once

#include "features/admin/domain/storage_usage.h"

#include "state/async_value.h"

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::admin {

// The bar of the stored bytes against the quota, in its warning colour.
class StorageUsageBar : public QWidget {
    Q_OBJECT

public:
    StorageUsageBar(double ratio, QColor colour, QWidget *parent = nullptr);
    double ratio() const { return m_ratio; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override { return {240, 10}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_ratio;
    QColor m_colour;
};

// The platform's file storage against its quota, with a month-by-month history.
class AdminStorageUsagePanel : public QWidget {
    Q_OBJECT

public:
    explicit AdminStorageUsagePanel(QWidget *parent = nullptr);
    // The bar's colour for a fill ratio: the error colour from 0.95, amber from 0.8, else the primary.
    static QColor barColour(double ratio, const QWidget *context);

private:
    void render(const state::AsyncValue<StorageUsage> &usage);

    state::ProviderContainer *m_container = nullptr;
    QVBoxLayout *m_state = nullptr;
};

} // namespace pellorin::admin
