#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include "services/NotificationCenter.h"
#include "testing/LocalHttpServer.h"
#include "ui/GlobalToast.h"

namespace vantorel::test {

// The assistant service on 127.0.0.1: each "METHOD /path" route answers from its own script in
// order (the last answer repeats; an unscripted route answers 404) and every request is recorded.
// UUIDs in a path are written as <ID> in its route, so a script need not know the ids handed out.
class ScriptedAssistantService {
public:
    struct Answer {
        int status = 200;
        nlohmann::json body;
        int delayMs = 0; // for an answer that must arrive late
    };
    struct Seen {
        std::string route;
        std::string authorization;
        nlohmann::json body;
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
                                                  : nlohmann::json::parse(req.body, nullptr, false)});
                if (auto& script = scripts_[route]; !script.empty()) {
                    answer = script.front();
                    if (script.size() > 1) script.pop_front();
                }
            }
            if (answer.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
            res.status = answer.status;
            if (!answer.body.is_null()) res.set_content(answer.body.dump(), "application/json");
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

// Runs the event loop until `done` holds, for at most 30 seconds (answers cross a local server).
inline bool waitForAssistant(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 30'000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The texts of the global toasts posted while it lives.
struct PostedToasts {
    PostedToasts() {
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                         [this](const QString& name, const QVariantMap& info) {
                             if (name == QLatin1String(kGlobalToastNotification))
                                 texts.push_back(info.value("message").toString().toStdString());
                         });
    }
    // Lets queued posts arrive.
    std::vector<std::string> settled() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return texts;
    }
    QObject receiver;
    std::vector<std::string> texts;
};

} // namespace vantorel::test
