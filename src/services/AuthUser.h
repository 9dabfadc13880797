#pragma once

#include "core/Json.h"

#include <QString>

// The signed-in user. `uid` names the user's database file and cloud area.
struct AuthUser {
    QString uid;
    QString email;
    QString displayName;
    QString idToken;

    // {"uid", "email", "displayName", "idToken"} in this order.
    Json toMap() const;
    // Requires "uid" and "email" as texts (RecordError otherwise); a missing "displayName" or
    // "idToken" reads as empty text.
    static AuthUser fromMap(const Json& map);

    bool operator==(const AuthUser&) const = default;
};
