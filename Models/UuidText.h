#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>
#include <string_view>

// Upper-case canonical text of a UUID ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
QString uuidText(const QUuid &uuid);
// Strict reading of the canonical form (either letter case); no braces, no other lengths.
std::optional<QUuid> uuidFromText(QStringView text);
std::optional<QUuid> uuidFromText(std::string_view text);
