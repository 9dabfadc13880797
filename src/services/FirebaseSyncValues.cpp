// How records travel: JSON values as the document store's typed values, and back.
#include "FirebaseSyncService.h"
#include "FirestoreRest.h"

#include <QString>
#include <stdexcept>

namespace {

// ---- Conversion of records to typed values ----

Json elementValue(const Json& element);

Json recordValue(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return Json{{"nullValue", nullptr}};
    case Json::value_t::boolean:
        return Json{{"booleanValue", value.get<bool>()}};
    case Json::value_t::number_integer:
        return Json{{"integerValue", std::to_string(value.get<std::int64_t>())}};
    case Json::value_t::number_unsigned:
        return Json{{"integerValue", std::to_string(value.get<std::uint64_t>())}};
    case Json::value_t::number_float:
        return Json{{"doubleValue", value.get<double>()}};
    case Json::value_t::string:
        return Json{{"stringValue", value.get<std::string>()}};
    case Json::value_t::object:
        return Json{{"mapValue", Json{{"fields", FirebaseSyncService::convertToFirestoreFields(value)}}}};
    case Json::value_t::array: {
        Json values = Json::array();
        for (const Json& element : value)
            values.push_back(elementValue(element));
        return Json{{"arrayValue", Json{{"values", values}}}};
    }
    default:
        return Json{{"stringValue", value.dump()}};
    }
}

// Elements of a list take the same typed values as fields (integers stay integers, booleans and
// nulls keep their kinds), except that Firestore allows no list directly inside a list.
Json elementValue(const Json& element) {
    if (element.is_array())
        throw std::invalid_argument("a list cannot hold another list directly");
    return recordValue(element);
}

// ---- Conversion of typed values to record values; none: the field is left out ----

std::optional<Json> plainValue(const Json& typed) {
    if (!typed.is_object())
        return std::nullopt;
    const auto refuse = [&](const char* why) -> std::optional<Json> {
        throw FirestoreRest::UnreadableValue(std::string(why) + ": " + typed.dump().substr(0, 80));
    };
    if (auto it = typed.find("stringValue"); it != typed.end())
        return it->is_string() ? std::optional<Json>(*it) : refuse("stringValue is not text");
    if (auto it = typed.find("integerValue"); it != typed.end()) {
        if (it->is_number_integer())
            return *it;
        if (it->is_string()) {
            // The whole text must be a decimal int64: "12abc" is not 12, nor 0.
            bool ok = false;
            const qlonglong number = QString::fromStdString(it->get<std::string>()).toLongLong(&ok, 10);
            if (ok)
                return Json(static_cast<std::int64_t>(number));
        }
        return refuse("integerValue is not a whole number");
    }
    if (auto it = typed.find("doubleValue"); it != typed.end())
        return it->is_number() ? std::optional<Json>(Json(it->get<double>()))
                               : refuse("doubleValue is not a finite number");
    if (auto it = typed.find("booleanValue"); it != typed.end())
        return it->is_boolean() ? std::optional<Json>(*it) : refuse("booleanValue is not true or false");
    if (typed.contains("nullValue"))
        return Json(nullptr);
    if (auto it = typed.find("timestampValue"); it != typed.end())
        return it->is_string() ? std::optional<Json>(*it) : refuse("timestampValue is not text");
    if (auto it = typed.find("mapValue"); it != typed.end()) {
        if (!it->is_object())
            return refuse("mapValue is not an object");
        // Firestore leaves "fields" out of an empty map: it is still a map.
        if (!it->contains("fields"))
            return Json::object();
        return FirebaseSyncService::convertFromFirestoreFields(it->at("fields"));
    }
    if (auto it = typed.find("arrayValue"); it != typed.end()) {
        if (!it->is_object())
            return refuse("arrayValue is not an object");
        // Firestore leaves "values" out of an empty list.
        Json list = Json::array();
        if (auto values = it->find("values"); values != it->end()) {
            if (!values->is_array())
                return refuse("arrayValue.values is not a list");
            for (const Json& element : *values) {
                auto value = plainValue(element);
                if (!value)
                    return refuse("a list element has no value the program reads");
                list.push_back(std::move(*value));
            }
        }
        return list;
    }
    return refuse("a value of a kind the program does not read");
}

} // namespace

Json FirebaseSyncService::convertToFirestoreFields(const Json& record) {
    if (!record.is_object())
        throw std::invalid_argument("a record must be a JSON object");
    Json fields = Json::object();
    for (auto it = record.begin(); it != record.end(); ++it)
        fields[it.key()] = recordValue(it.value());
    return fields;
}

Json FirebaseSyncService::convertFromFirestoreFields(const Json& fields) {
    if (!fields.is_object())
        throw std::invalid_argument("\"fields\" must be a JSON object");
    Json record = Json::object();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (auto value = plainValue(it.value()))
            record[it.key()] = std::move(*value);
    }
    return record;
}
