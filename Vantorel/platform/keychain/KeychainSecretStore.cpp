#include "platform/keychain/KeychainSecretStore.h"

#include <future>

#include <libsecret/secret.h>

namespace vantorel {

namespace {

const SecretSchema* accountSchema() {
    static const SecretSchema schema = {
        "app.vantorel.desktop.Secret",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// GError's code, or -1 for a failure that came without one.
int32_t takeCode(GError* error) {
    const int32_t code = error->code != 0 ? error->code : -1;
    g_error_free(error);
    return code;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(std::string service, Report report)
    : service_(std::move(service)), report_(std::move(report)) {}

void KeychainSecretStore::tell(const char* verb, const std::string& key, int32_t code) const {
    if (report_) report_(std::string("keychain ") + verb + " failed for " + key + " (" + std::to_string(code) + ")");
}

KeychainOutcome KeychainSecretStore::lookup(const std::string& key) {
    std::lock_guard guard(lock_);
    return lookupHeld(key);
}

KeychainOutcome KeychainSecretStore::lookupHeld(const std::string& key) const {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(accountSchema(), nullptr, &error, "service", service_.c_str(),
                                                "account", key.c_str(), nullptr);
    if (error) return {KeychainOutcome::Kind::failed, {}, takeCode(error)};
    if (!secret) return {KeychainOutcome::Kind::absent, {}, 0};
    KeychainOutcome outcome{KeychainOutcome::Kind::found, secret, 0};
    if (!g_utf8_validate(secret, -1, nullptr)) outcome = {KeychainOutcome::Kind::failed, {}, -26275};
    secret_password_free(secret);
    return outcome;
}

std::optional<std::string> KeychainSecretStore::found(KeychainOutcome outcome, const std::string& key) const {
    if (outcome.kind == KeychainOutcome::Kind::failed) tell("read", key, outcome.code);
    if (outcome.kind != KeychainOutcome::Kind::found) return std::nullopt;
    return std::move(outcome.value);
}

std::optional<std::string> KeychainSecretStore::read(const std::string& key) {
    return found(lookup(key), key);
}

std::vector<std::optional<std::string>> KeychainSecretStore::readSeveral(const std::vector<std::string>& keys) {
    std::lock_guard guard(lock_);
    // The service's proxy and its session are made here, once, before the look-ups share them.
    GError* error = nullptr;
    if (SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error))
        g_object_unref(service);
    if (error) g_error_free(error); // each look-up then fails and reports on its own
    std::vector<std::future<KeychainOutcome>> others;
    for (size_t i = 1; i < keys.size(); ++i)
        others.push_back(std::async(std::launch::async, [this, &key = keys[i]] { return lookupHeld(key); }));
    std::vector<std::optional<std::string>> values;
    if (!keys.empty()) values.push_back(found(lookupHeld(keys.front()), keys.front()));
    for (size_t i = 1; i < keys.size(); ++i) values.push_back(found(others[i - 1].get(), keys[i]));
    return values;
}

bool KeychainSecretStore::write(const std::string& value, const std::string& key) {
    std::lock_guard guard(lock_);
    GError* error = nullptr;
    const std::string label = "Vantorel " + key;
    // Storing under the same attributes replaces the item: never a second one.
    secret_password_store_sync(accountSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                               &error, "service", service_.c_str(), "account", key.c_str(), nullptr);
    if (!error) return true;
    tell("write", key, takeCode(error));
    return false;
}

void KeychainSecretStore::remove(const std::string& key) {
    std::lock_guard guard(lock_);
    GError* error = nullptr;
    // A missing item is no failure: clearing gives false without an error.
    secret_password_clear_sync(accountSchema(), nullptr, &error, "service", service_.c_str(), "account", key.c_str(),
                               nullptr);
    if (error) tell("delete", key, takeCode(error));
}

} // namespace vantorel
