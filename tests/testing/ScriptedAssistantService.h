#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "testing/LocalHttpServer.h"

namespace vantorel::test {

// The assistant service on 127.0.0.1: each "METHOD /path" route answers from its own script in
// order (the last answer repeats; an unscripted route answers 404) and every request is recorded.
// UUIDs in a path are written as <ID> in its route, so a script need not know the ids handed out.
class ScriptedAssistantService {
public:
    struct Answer {
        int status = 200;
        nlohmann::json body;
        int delayMs = 0;        // for an answer that must arrive late
        std::string rawBody{};  // sent as it stands when `body` is null (text that is no JSON)
    };
    struct Seen {
        std::string route;
        std::string authorization;
        nlohmann::json body; // null when the request had none or it was no JSON
        std::string path;    // as requested, ids in their own letter case
        std::string contentType;
        std::string rawBody;
    };

    ScriptedAssistantService() {
        const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            static const std::regex uuid("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
            const std::string route = req.method + " " + std::regex_replace(req.path, uuid, "<ID>");
            Answer answer{404, nullptr};
            {
                std::lock_guard lock(mutex_);
                seen_.push_back({route, req.get_header_value("Authorization"),
                                 req.body.empty() ? nlohmann::json()
                                                  : nlohmann::json::parse(req.body, nullptr, false),
                                 req.path, req.get_header_value("Content-Type"), req.body});
                if (auto& script = scripts_[route]; !script.empty()) {
                    answer = script.front();
                    if (script.size() > 1) script.pop_front();
                }
            }
            if (answer.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
            res.status = answer.status;
            if (!answer.body.is_null())
                res.set_content(answer.body.dump(), "application/json");
            else if (!answer.rawBody.empty())
                res.set_content(answer.rawBody, "text/plain");
            std::lock_guard lock(mutex_);
            ++answered_;
        };
        http_.server().Get(R"(/v1/.*)", handle);
        http_.server().Post(R"(/v1/.*)", handle);
        http_.server().Put(R"(/v1/.*)", handle);
        http_.server().Patch(R"(/v1/.*)", handle);
    }

    void on(const std::string& route, std::vector<Answer> script) {
        std::lock_guard lock(mutex_);
        scripts_[route].assign(script.begin(), script.end());
    }
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<std::string> routes() {
        std::vector<std::string> routes;
        for (const auto& s : seen()) routes.push_back(s.route);
        return routes;
    }
    // How many requests have had their answer.
    int answered() {
        std::lock_guard lock(mutex_);
        return answered_;
    }
    // Drops the record of requests seen so far; the scripts stay.
    void forget() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }
    std::string base() const { return http_.url("/"); }

private:
    LocalHttpServer http_;
    std::mutex mutex_;
    std::map<std::string, std::deque<Answer>> scripts_;
    std::vector<Seen> seen_;
    int answered_ = 0;
};

} // namespace vantorel::test
