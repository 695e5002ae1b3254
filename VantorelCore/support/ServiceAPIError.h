#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "support/LocalizedError.h"

namespace vantorel {

// The JSON problem body of a failed call to the maker's web service. A key that is missing or
// null is absent; one of another type fails the decoding, and the response check then trusts
// neither key.
struct APIProblem {
    std::optional<std::string> title;
    std::optional<std::string> detail;
};
void from_json(const nlohmann::json& j, APIProblem& problem);

// The failure of the maker's web-service clients. Its key and arguments name the user's text
// (rendered by the account folder's serviceErrorMessage, which can read the catalogues); what()
// is an English sentence for the log.
class ServiceAPIError : public LocalizedError {
public:
    enum class Kind { http, badResponse, signedOut };

    static ServiceAPIError http(long status, std::optional<std::string> title, std::optional<std::string> detail);
    static ServiceAPIError badResponse();
    static ServiceAPIError signedOut();

    Kind kind() const { return kind_; }
    // The service's status, machine-readable code and explanation. A signed-out session reads
    // like the service's own refusal of it: 401, "unauthorized", no detail.
    std::optional<long> status() const;
    std::optional<std::string> code() const;
    const std::optional<std::string>& detail() const { return detail_; }
    // The title of the error body as sent; absent for the other kinds.
    const std::optional<std::string>& title() const { return title_; }

private:
    ServiceAPIError(Kind kind, long status, std::optional<std::string> title, std::optional<std::string> detail);

    Kind kind_;
    long status_ = 0;
    std::optional<std::string> title_;
    std::optional<std::string> detail_;
};

} // namespace vantorel
