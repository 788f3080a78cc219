#include "features/settings/presentation/settings_panel_header.h"

#include "shared/portal/portal_panel.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pellorin {

SettingsPanelHeader::SettingsPanelHeader(const QString &glyph, const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *tile = new QLabel(glyph);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(40, 40);
    tile->setStyleSheet(QStringLiteral("QLabel { background: rgba(108, 99, 255, 0.14); color: #6C63FF; "
                                       "border-radius: 10px; font-size: 18px; }"));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = headingLabel(title);
    m_text = new QLabel(text);
    m_text->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_text);
    row->addLayout(column, 1);
}

QWidget *settingsPanel(const QString &glyph, const QString &title, const QString &text, QWidget *content) {
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new SettingsPanelHeader(glyph, title, text));
    column->addWidget(content);
    return new PortalPanel(inner, QMargins(22, 20, 22, 22));
}

} // namespace pellorin
