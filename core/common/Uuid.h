#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace tovik {

// The canonical 36-character form "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", either case, no
// braces; anything else is no UUID.
std::optional<QUuid> parseUuid(const QString& text);
// The canonical form with upper-case digits, as files, links and the command line use it.
QString uuidText(const QUuid& uuid);

} // namespace tovik
