#include "engines/assistant/EngineProcess.h"

#include <filesystem>
#include <mutex>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrent>

namespace vantorel {

namespace {

constexpr const char* kModelFile = "/models/rf-detr-small.pth";
constexpr int kPollMs = 100;

// The chunk as UTF-8, or none when it does not decode (a multi-byte character cut in two).
std::optional<std::string> decoded(const QByteArray& chunk) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(chunk);
    if (decoder.hasError() || text.isEmpty()) return std::nullopt;
    return text.toStdString();
}

std::optional<std::string> lastErrorLine(const std::string& text) {
    const auto all = EngineProcess::lines(text);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->rfind("ERROR:", 0) != 0) continue;
        std::string message = it->substr(6);
        const auto first = message.find_first_not_of(" \t");
        if (first == std::string::npos) return std::string();
        return message.substr(first, message.find_last_not_of(" \t") - first + 1);
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> EngineProcess::lines(std::string_view text) {
    std::vector<std::string> found;
    std::string current;
    const auto flush = [&] {
        if (!current.empty()) found.push_back(std::move(current));
        current.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            flush();
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            flush();
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            flush();
            i += 2;
        } else {
            current.push_back(static_cast<char>(c));
        }
    }
    flush();
    return found;
}

std::optional<std::string> EngineProcess::Output::errorMessage() const {
    if (auto message = lastErrorLine(stderrText)) return message;
    return lastErrorLine(stdoutText);
}

QFuture<EngineProcess::Output> EngineProcess::run(const std::string& engineDir, const std::string& script,
                                                  const std::vector<std::string>& arguments,
                                                  const std::map<std::string, std::string>& environment,
                                                  Register onLaunch, OnLine onLine) {
    return QtConcurrent::run([=]() -> Output {
        QProcess process;
        process.setProgram(QString::fromStdString((std::filesystem::path(engineDir) / ".venv/bin/python").string()));
        QStringList args{QStringLiteral("-u"), QString::fromStdString(engineDir + "/" + script)};
        for (const auto& argument : arguments) args << QString::fromStdString(argument);
        process.setArguments(args);
        process.setWorkingDirectory(QString::fromStdString(engineDir));

        std::map<std::string, std::string> added = environment;
        std::error_code error;
        if (std::filesystem::exists(engineDir + kModelFile, error)) added["RF_HOME"] = engineDir + "/models";
        if (!added.empty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const auto& [name, value] : added) env.insert(QString::fromStdString(name), QString::fromStdString(value));
            process.setProcessEnvironment(env);
        }

        Output output;
        std::mutex lock;
        bool streaming = true;
        const auto take = [&](QProcess::ProcessChannel channel, std::string& into) {
            process.setReadChannel(channel);
            const auto text = decoded(process.readAll());
            if (!text) return;
            {
                std::lock_guard guard(lock);
                into += *text;
            }
            if (onLine && streaming)
                for (const auto& line : lines(*text)) onLine(line);
        };
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] { take(QProcess::StandardOutput, output.stdoutText); });
        QObject::connect(&process, &QProcess::readyReadStandardError, [&] { take(QProcess::StandardError, output.stderrText); });

        process.start(QIODevice::ReadOnly);
        if (!process.waitForStarted(-1)) return {false, {}, kLaunchFailed};
        if (onLaunch) onLaunch(process.processId());
        while (!process.waitForFinished(kPollMs))
            if (process.state() == QProcess::NotRunning) break;
        // What was still in the pipes at the exit belongs to the output, not to the lines.
        streaming = false;
        take(QProcess::StandardOutput, output.stdoutText);
        take(QProcess::StandardError, output.stderrText);
        output.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        return output;
    });
}

} // namespace vantorel
