#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// Where the account session keeps its texts between launches. Operations may block (a keyring
// answers over D-Bus): call them off the main thread. Each store runs its operations one at a
// time. Nothing fails towards the caller: a failed read is a value never stored, and a failed
// write or delete goes unnoticed (the store may report it).
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual std::optional<std::string> read(const std::string& key) = 0;
    // Replaces what `key` held; false when the store failed to.
    virtual bool write(const std::string& value, const std::string& key) = 0;
    // Removing a key that holds nothing is no failure.
    virtual void remove(const std::string& key) = 0;
    // Each key's value, in the order given, at the cost of about one read where the store can.
    virtual std::vector<std::optional<std::string>> readSeveral(const std::vector<std::string>& keys);
};

namespace SecretKey {
inline constexpr const char* refreshToken = "refresh_token";
inline constexpr const char* accountProfile = "account_profile";
inline constexpr const char* appleSharedName = "apple_shared_name";
} // namespace SecretKey

// Kept in memory for the store's lifetime: tests, and callers that want no keyring.
class EphemeralSecretStore final : public SecretStore {
public:
    explicit EphemeralSecretStore(std::map<std::string, std::string> values = {}) : values_(std::move(values)) {}

    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& value, const std::string& key) override;
    void remove(const std::string& key) override;

private:
    std::mutex lock_;
    std::map<std::string, std::string> values_;
};

// The name an Apple identity shares on its first authorisation only, kept until that user's
// sign-in has gone through.
struct SharedAppleName {
    std::string user;
    std::string name;

    bool operator==(const SharedAppleName&) const = default;
    // Nothing when `text` is not {"user": …, "name": …}.
    static std::optional<SharedAppleName> decode(const std::string& text);
    std::string encoded() const;
};

} // namespace vantorel
