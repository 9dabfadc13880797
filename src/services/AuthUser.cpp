/*
 * Converts the signed-in user to and from its JSON record; both directions spell the keys the same
 * way, so fromMap can read back what toMap writes.
 */
#include "AuthUser.h"

#include "core/Errors.h"

#include <nlohmann/json.hpp>

Json AuthUser::toMap() const {
    Json map = Json::object();
    map["uid"] = uid.toStdString();
    map["email"] = email.toStdString();
    map["displayName"] = displayName.toStdString();
    map["idToken"] = idToken.toStdString();
    return map;
}

AuthUser AuthUser::fromMap(const Json& map) {
    // Checked first because find on an array or a number simply finds nothing and would blame a
    // missing "uid".
    if (!map.is_object())
        throw RecordError(QStringLiteral("A saved sign-in must be a JSON object"));
    const auto required = [&map](const char* key) {
        const auto it = map.find(key);
        if (it == map.end() || !it->is_string())
            throw RecordError(
                QStringLiteral("A saved sign-in needs the text \"%1\"").arg(QLatin1String(key)));
        return QString::fromStdString(it->get<std::string>());
    };
    // A value of another kind, such as null or a number, also reads as empty here.
    const auto optional = [&map](const char* key) {
        const auto it = map.find(key);
        return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                  : QString();
    };
    return AuthUser{.uid = required("uid"),
                    .email = required("email"),
                    .displayName = optional("displayName"),
                    .idToken = optional("idToken")};
}
