/*
 * Reads, writes and deletes secrets through libsecret, finding each item by its service and
 * account attributes. Keyring calls run under lock_; the methods ending in Held expect it taken
 * already, since one thread cannot lock the mutex twice. Single reads use the password lookup,
 * while readSeveral runs its searches side by side, fetches the unlocked items together and falls
 * back to the single lookup for locked ones. Both ways give a KeychainOutcome, which found turns
 * into an optional, reporting failures but not absent items.
 */
#include "platform/keychain/KeychainSecretStore.h"

#include <cstring>

// The calls on items' D-Bus paths (one search without item proxies, several secrets in one
// fetch) are marked unstable by libsecret, though unchanged since its first release.
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <libsecret/secret.h>

namespace vantorel {

namespace {

// Static, so the returned pointer stays valid for the whole process, also while searches are under
// way. SECRET_SCHEMA_DONT_MATCH_NAME lets the two attributes alone decide a match, so an item
// stored under another schema name is found too.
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
    // A zero code becomes -1, because searchAndFetchHeld takes 0 to mean that the fetch went
    // through. The error is freed here, so the caller must not touch it again.
    const int32_t code = error->code != 0 ? error->code : -1;
    g_error_free(error);
    return code;
}

// A stored secret as the text a password lookup gives: text, or an untyped value that is valid
// UTF-8 (older keyrings store passwords so); anything else reads as nothing stored.
KeychainOutcome passwordOutcome(SecretValue* value) {
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    const gchar* type = secret_value_get_content_type(value);
    const bool text = type && std::strcmp(type, "text/plain") == 0;
    const bool untyped = !type || std::strcmp(type, "application/octet-stream") == 0;
    // A value of another type, or untyped bytes that are not UTF-8, gives a default outcome, which
    // is absent and so goes unreported.
    if (!data || !(text || (untyped && g_utf8_validate(data, gssize(length), nullptr)))) return {};
    // Cut at the first NUL, as a C string would be: ten bytes with a NUL at index 4 give four
    // characters. A text/plain value was not validated above, so the next check covers it and
    // gives failed, not absent.
    std::string password(data, strnlen(data, length));
    if (!g_utf8_validate(password.data(), gssize(password.size()), nullptr)) return {KeychainOutcome::Kind::failed, {}, -26275};
    return {KeychainOutcome::Kind::found, std::move(password), 0};
}

} // namespace

KeychainSecretStore::KeychainSecretStore(std::string service, Report report)
    : service_(std::move(service)), report_(std::move(report)) {}

// Runs under lock_ when called from write, remove or readSeveral, so the report callback must not
// call back into this store, or it would deadlock. The message names the key and the code, never
// the value.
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
    std::vector<KeychainOutcome> outcomes = searchAndFetchHeld(keys);
    std::vector<std::optional<std::string>> values;
    for (size_t i = 0; i < keys.size(); ++i) values.push_back(found(std::move(outcomes[i]), keys[i]));
    return values;
}

std::vector<KeychainOutcome> KeychainSecretStore::searchAndFetchHeld(const std::vector<std::string>& keys) const {
    std::vector<KeychainOutcome> outcomes(keys.size());
    if (keys.empty()) return outcomes;
    // The proxy and its session are made once per process and kept by libsecret.
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        const int32_t code = error ? takeCode(error) : -1;
        for (auto& outcome : outcomes) outcome = {KeychainOutcome::Kind::failed, {}, code};
        return outcomes;
    }
    if (error) g_error_free(error);

    // Every search goes out before the first answer is awaited: the bus carries them together.
    struct Search {
        int* left = nullptr;
        gchar** unlocked = nullptr;
        gchar** locked = nullptr;
        GError* error = nullptr;
    };
    // Sized up front and not resized afterwards, because the callbacks hold pointers to its
    // elements.
    std::vector<Search> searches(keys.size());
    // The callbacks run on this thread inside the waiting loop, so a plain int is enough. At zero,
    // no callback can still write to these locals.
    int left = int(keys.size());
    // Answers are delivered to the context that is the thread default when a search starts, so a
    // private one is pushed first. The waiting loop then handles these searches without running
    // handlers of the application's own main loop.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    for (size_t i = 0; i < keys.size(); ++i) {
        searches[i].left = &left;
        GHashTable* attributes =
            secret_attributes_build(accountSchema(), "service", service_.c_str(), "account", keys[i].c_str(), nullptr);
        secret_service_search_for_dbus_paths(
            service, accountSchema(), attributes, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* search = static_cast<Search*>(data);
                secret_service_search_for_dbus_paths_finish(SECRET_SERVICE(source), result, &search->unlocked,
                                                            &search->locked, &search->error);
                --*search->left;
            },
            &searches[i]);
        g_hash_table_unref(attributes);
    }
    while (left > 0) g_main_context_iteration(context, TRUE);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);

    // One GetSecrets for every item found unlocked; a key found only locked goes through the
    // ordinary lookup, which asks the keyring to unlock it.
    std::vector<const gchar*> paths;
    // Indexes into keys, so that answers find their way back. With three keys, the first unlocked,
    // the second locked and the third not stored, fetched is {0}, viaLookup is {1} and outcomes[2]
    // keeps its initial absent.
    std::vector<size_t> fetched;
    std::vector<size_t> viaLookup;
    for (size_t i = 0; i < keys.size(); ++i) {
        Search& search = searches[i];
        if (search.error) outcomes[i] = {KeychainOutcome::Kind::failed, {}, takeCode(search.error)};
        else if (search.unlocked && search.unlocked[0]) {
            paths.push_back(search.unlocked[0]);
            fetched.push_back(i);
        } else if (search.locked && search.locked[0]) viaLookup.push_back(i);
    }
    if (!paths.empty()) {
        // The call expects a null-terminated array. The extra entry has no partner in fetched, so
        // paths[n] and fetched[n] still belong together.
        paths.push_back(nullptr);
        GHashTable* secrets = secret_service_get_secrets_for_dbus_paths_sync(service, paths.data(), nullptr, &error);
        // An error here fails every key in the joint fetch, whereas a failed search fails only its
        // own key. A path missing from the answer leaves its key absent.
        const int32_t code = error ? takeCode(error) : 0;
        for (size_t n = 0; n < fetched.size(); ++n) {
            KeychainOutcome& outcome = outcomes[fetched[n]];
            if (code != 0) outcome = {KeychainOutcome::Kind::failed, {}, code};
            else if (auto* value = secrets ? static_cast<SecretValue*>(g_hash_table_lookup(secrets, paths[n])) : nullptr)
                outcome = passwordOutcome(value);
        }
        if (secrets) g_hash_table_unref(secrets);
    }
    // Freed only after the fetch, because paths borrows its strings from these arrays.
    for (Search& search : searches) {
        g_strfreev(search.unlocked);
        g_strfreev(search.locked);
    }
    g_object_unref(service);
    for (size_t i : viaLookup) outcomes[i] = lookupHeld(keys[i]);
    return outcomes;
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
