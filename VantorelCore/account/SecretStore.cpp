#include "account/SecretStore.h"

#include <nlohmann/json.hpp>

#include "support/JsonReading.h"

namespace vantorel {

std::vector<std::optional<std::string>> SecretStore::readSeveral(const std::vector<std::string>& keys) {
    std::vector<std::optional<std::string>> values;
    for (const std::string& key : keys) values.push_back(read(key));
    return values;
}

std::optional<std::string> EphemeralSecretStore::read(const std::string& key) {
    std::lock_guard guard(lock_);
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool EphemeralSecretStore::write(const std::string& value, const std::string& key) {
    std::lock_guard guard(lock_);
    values_[key] = value;
    return true;
}

void EphemeralSecretStore::remove(const std::string& key) {
    std::lock_guard guard(lock_);
    values_.erase(key);
}

std::optional<SharedAppleName> SharedAppleName::decode(const std::string& text) {
    const auto json = parseJson(text);
    if (!json || !json->is_object()) return std::nullopt;
    const auto user = json->find("user");
    const auto name = json->find("name");
    if (user == json->end() || name == json->end() || !user->is_string() || !name->is_string()) return std::nullopt;
    return SharedAppleName{user->get<std::string>(), name->get<std::string>()};
}

std::string SharedAppleName::encoded() const {
    return nlohmann::json{{"user", user}, {"name", name}}.dump();
}

} // namespace vantorel
