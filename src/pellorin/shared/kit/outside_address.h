#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace pellorin {

// Opens an outside address (the legal pages, the maker's site) in the application the platform
// chooses for it. Nothing opens when that fails: the address is put on the clipboard and a transient
// message over `screen` says so and shows it. Answers whether it opened.
using OutsideAddressOpener = std::function<QCoro::Task<bool>(QString address)>;
QCoro::Task<bool> openOutsideAddress(QWidget *screen, QString address, OutsideAddressOpener opener = {});

namespace detail {
QString outsideAddressFailure(const QString &address);
} // namespace detail

} // namespace pellorin
