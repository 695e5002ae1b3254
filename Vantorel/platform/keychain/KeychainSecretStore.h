#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "account/SecretStore.h"

namespace vantorel {

// The result of one keyring lookup.
struct KeychainOutcome {
    enum class Kind { found, failed, absent };
    Kind kind = Kind::absent;
    std::string value; // found
    int32_t code = 0;  // failed: the keyring's error code
};

// Secrets in the desktop's Secret Service keyring (GNOME Keyring, KWallet): one item per
// (service, key), the key as the item's "account" attribute, the value as its UTF-8 secret.
// Nothing is kept in this process and nothing is ever written to a file of ours: without a
// session bus or a keyring every call fails, reports, and reads as nothing. Calls block on D-Bus.
class KeychainSecretStore final : public SecretStore {
public:
    using Report = std::function<void(const std::string&)>; // any thread; never given a value

    explicit KeychainSecretStore(std::string service, Report report = {});

    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& value, const std::string& key) override;
    void remove(const std::string& key) override;
    // One search per key, all sent before any answer is awaited, then one fetch of every secret
    // found: two round trips on the bus, however many keys.
    std::vector<std::optional<std::string>> readSeveral(const std::vector<std::string>& keys) override;

    KeychainOutcome lookup(const std::string& key);
    const std::string& service() const { return service_; }

private:
    void tell(const char* verb, const std::string& key, int32_t code) const;
    KeychainOutcome lookupHeld(const std::string& key) const; // under `lock_`
    std::vector<KeychainOutcome> searchAndFetchHeld(const std::vector<std::string>& keys) const; // under `lock_`
    std::optional<std::string> found(KeychainOutcome outcome, const std::string& key) const;

    std::string service_;
    Report report_;
    std::mutex lock_;
};

} // namespace vantorel
