#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// The JSON problem body of a failed call to the maker's web service; both keys lenient.
struct APIProblem {
    std::optional<std::string> title;
    std::optional<std::string> detail;
};
void from_json(const nlohmann::json& j, APIProblem& problem);

// The failure of the maker's web-service clients.
class ServiceAPIError : public std::runtime_error {
public:
    enum class Kind { http, badResponse, signedOut };

    static ServiceAPIError http(long status, std::optional<std::string> title, std::optional<std::string> detail);
    static ServiceAPIError badResponse();
    static ServiceAPIError signedOut();

    Kind kind() const { return kind_; }
    long status() const { return status_; }
    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& detail() const { return detail_; }

private:
    ServiceAPIError(Kind kind, long status, std::optional<std::string> title, std::optional<std::string> detail);

    Kind kind_;
    long status_ = 0;
    std::optional<std::string> title_;
    std::optional<std::string> detail_;
};

} // namespace vantorel
