/*
 * Runs a Python script as a child process on a worker thread and turns its raw output into lines
 * and a final result. While the worker waits for the child, output chunks pass through one Stream
 * per channel, which hands finished lines to the caller and keeps a bounded copy. The same wait
 * loop watches the time limit, ending the run with SIGTERM and later SIGKILL. Once the child is
 * gone, leftovers are killed before the streams are closed off, and the kept text then serves the
 * search for an error message.
 */
#include "engines/assistant/EngineProcess.h"

#include <filesystem>
#include <csignal>

#include <QProcess>
#include <QProcessEnvironment>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrent>

#include "services/AppLanguage.h"
#include "support/ProcessGroup.h"
#include "support/TextDecoding.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

constexpr const char* kModelFile = "/models/rf-detr-small.pth";
constexpr int kPollMs = 100;
constexpr const char* kRunMarkerName = "VANTOREL_ENGINE_RUN";

constexpr int kEndGraceMs = 5000; // after SIGTERM, before SIGKILL

// The bytes of a character the end of `line` cuts short: a line cut at its cap ends inside one.
size_t cutCharacterBytes(std::string_view line) {
    // Steps back over at most three continuation bytes to the lead byte, whose value tells the
    // full length. A line ending in E2 80 has one trailing byte and a lead of length 3; 3 > 2, so
    // both bytes are reported as cut.
    size_t trailing = 0;
    while (trailing < 3 && trailing < line.size() &&
           (static_cast<unsigned char>(line[line.size() - 1 - trailing]) & 0xC0) == 0x80)
        ++trailing;
    // Empty, or continuation bytes alone: there is no lead byte to judge by.
    if (trailing == line.size()) return 0;
    const unsigned char lead = static_cast<unsigned char>(line[line.size() - 1 - trailing]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > trailing + 1 ? trailing + 1 : 0;
}

std::optional<std::string> lastErrorLine(const std::string& text) {
    const auto all = EngineProcess::lines(text);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->rfind("ERROR:", 0) != 0) continue;
        // The engine's words reach the screen: no terminal control of theirs goes with them.
        std::string message = withoutControlCharacters(it->substr(6));
        const auto first = message.find_first_not_of(" \t");
        // A bare "ERROR:" gives an empty string, not nullopt, so errorMessage() stops here and
        // doesn't go on to standard output.
        if (first == std::string::npos) return std::string();
        return message.substr(first, message.find_last_not_of(" \t") - first + 1);
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> EngineProcess::lines(std::string_view text) {
    std::vector<std::string> found;
    std::string current;
    // Skipping empty pieces also makes CR LF count as one break: the LF finds nothing collected.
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

std::vector<std::string> EngineProcess::Stream::feed(std::string_view bytes, bool atEnd) {
    std::vector<std::string> found;
    // Declared outside the block because `bytes` may view it for the rest of the call.
    std::string joined;
    if (!carry_.empty()) {
        joined = std::move(carry_) + std::string(bytes);
        carry_.clear();
        bytes = joined;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const size_t left = bytes.size() - i;
        size_t lineBreak = 0;
        if (c == '\r') {
            if (left == 1 && !atEnd) {
                carry_ = "\r"; // the LF of a CR LF may come with the next chunk
                break;
            }
            lineBreak = left > 1 && bytes[i + 1] == '\n' ? 2 : 1;
        } else if (c == '\n' || c == '\v' || c == '\f') {
            lineBreak = 1;
        } else if (c == 0xC2 || c == 0xE2) {
            // C2 starts a two-byte character and E2 a three-byte one; these are the leads of
            // U+0085 and of U+2028 and U+2029, so other characters need no joining here.
            const size_t length = c == 0xC2 ? 2 : 3;
            if (left < length && !atEnd) {
                carry_ = std::string(bytes.substr(i)); // a character the chunk cut in two
                break;
            }
            // Reads 0 past the end, which matters at the end of the stream, where a character may
            // stay incomplete.
            const auto next = [&](size_t k) { return k < left ? static_cast<unsigned char>(bytes[i + k]) : 0; };
            if ((c == 0xC2 && next(1) == 0x85) || (c == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)))
                lineBreak = length;
        }
        if (lineBreak > 0) {
            // Reached even when the line has hit its cap, so an overlong line loses its tail but
            // the next one starts clean.
            finishLine(bytes.substr(i, lineBreak), found);
            i += lineBreak - 1;
        } else if (line_.size() < lineCap_) {
            line_.push_back(static_cast<char>(c));
        }
    }
    if (atEnd) finishLine({}, found);
    return found;
}

void EngineProcess::Stream::finishLine(std::string_view lineBreak, std::vector<std::string>& lines) {
    // Without this, a character cut by the cap would decode to a stray U+FFFD at the line's end.
    line_.resize(line_.size() - cutCharacterBytes(line_));
    // Bytes that are no UTF-8 read as U+FFFD.
    const std::string text = QString::fromUtf8(line_).toStdString();
    line_.clear();
    // Blank lines and the original breaks go into the kept text, though blank lines are not handed
    // out.
    kept_ += text;
    kept_ += lineBreak;
    if (!text.empty()) lines.push_back(text);
    if (kept_.size() <= keptCap_) return;
    // Half the cap goes at once, up to a line's end, so that keeping the text stays linear.
    size_t from = kept_.size() - keptCap_ / 2;
    const size_t end = kept_.find_first_of("\n\r", from);
    // With no line end to cut at, the cut falls inside a line and moves past continuation bytes,
    // so the text doesn't start mid-character.
    from = end == std::string::npos ? from : end + 1;
    while (from < kept_.size() && (static_cast<unsigned char>(kept_[from]) & 0xC0) == 0x80) ++from;
    kept_.erase(0, from);
}

// Sends SIGTERM and returns without waiting; run() kills what is left of the group once the child
// has exited.
void EngineProcess::end(long long pid) { signalProcessGroup(pid, SIGTERM); }

bool EngineProcess::isOwnMessage(const std::string& message) {
    // Adding 7 to the literal's pointer skips "ERROR: ", matching what lastErrorLine() returns
    // after stripping the prefix and the space.
    constexpr size_t prefix = std::string_view("ERROR: ").size();
    return message == kLaunchFailed + prefix || message == kTimedOut + prefix;
}

std::string EngineProcess::shownMessage(const std::string& message) {
    return isOwnMessage(message) ? AppLanguage::utf8(message.c_str()) : message;
}

std::optional<std::string> EngineProcess::Output::errorMessage() const {
    if (auto message = lastErrorLine(stderrText)) return message;
    return lastErrorLine(stdoutText);
}

QFuture<EngineProcess::Output> EngineProcess::run(const std::string& engineDir, const std::string& script,
                                                  const std::vector<std::string>& arguments,
                                                  const std::map<std::string, std::string>& environment,
                                                  Register onLaunch, OnLine onLine, Limits limits) {
    // Everything is captured by value, since the caller's references may be gone before the worker
    // gets to run.
    return QtConcurrent::run([=]() -> Output {
        QProcess process;
        process.setProgram(QString::fromStdString((std::filesystem::path(engineDir) / ".venv/bin/python").string()));
        // "-u" turns off Python's output buffering; otherwise lines written to a pipe would arrive
        // in late blocks.
        QStringList args{QStringLiteral("-u"), QString::fromStdString(engineDir + "/" + script)};
        for (const auto& argument : arguments) args << QString::fromStdString(argument);
        process.setArguments(args);
        process.setWorkingDirectory(QString::fromStdString(engineDir));
        // Runs in the child between fork and exec, so the group exists before the script can start
        // anything.
        process.setChildProcessModifier([] { leadOwnProcessGroup(); });

        std::map<std::string, std::string> added = environment;
        std::error_code error;
        // The error_code overload keeps a failed lookup from throwing; when the file exists, this
        // replaces an RF_HOME the caller passed.
        if (std::filesystem::exists(engineDir + kModelFile, error)) added["RF_HOME"] = engineDir + "/models";
        // Whatever the run starts carries this, even once it has left the group (setsid).
        const std::string runId = newUuidString();
        added[kRunMarkerName] = runId;
        const std::string marker = std::string(kRunMarkerName) + "=" + runId;
        const auto signalRun = [&marker](long long pid, int signal) {
            signalProcessGroup(pid, signal);
            signalMarkedProcesses(marker, signal);
        };
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : added) env.insert(QString::fromStdString(name), QString::fromStdString(value));
        process.setProcessEnvironment(env);

        Output output;
        Stream out(limits), err(limits);
        const auto take = [&](QProcess::ProcessChannel channel, Stream& stream, bool atEnd) {
            process.setReadChannel(channel);
            const QByteArray chunk = process.readAll();
            for (const auto& line : stream.feed(std::string_view(chunk.constData(), size_t(chunk.size())), atEnd))
                if (onLine) onLine(line);
        };
        // These fire on this worker thread from inside the waitFor calls, with no event loop
        // needed.
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] { take(QProcess::StandardOutput, out, false); });
        QObject::connect(&process, &QProcess::readyReadStandardError, [&] { take(QProcess::StandardError, err, false); });

        process.start(QIODevice::ReadOnly);
        // The message lands in stderrText, where errorMessage() looks first.
        if (!process.waitForStarted(-1)) return {false, {}, kLaunchFailed};
        const long long pid = process.processId();
        if (onLaunch) onLaunch(pid);
        QElapsedTimer clock;
        clock.start();
        std::optional<qint64> endedAt;
        while (!process.waitForFinished(kPollMs)) {
            // waitForFinished() also returns false for a process that has already ended, which
            // would otherwise keep the loop going.
            if (process.state() == QProcess::NotRunning) break;
            // The first pass over the limit sends SIGTERM and notes the time. If the child is
            // still there more than 5000 ms later, SIGKILL follows on every poll until it goes.
            if (!endedAt && clock.elapsed() > limits.time.count()) {
                output.timedOut = true;
                endedAt = clock.elapsed();
                signalRun(pid, SIGTERM);
            } else if (endedAt && clock.elapsed() - *endedAt > kEndGraceMs) {
                signalRun(pid, SIGKILL);
            }
        }
        // Whatever the engine started and left running ends with it.
        signalRun(pid, SIGKILL);
        // Picks up output still in the pipes and, with atEnd set, a last line without a break.
        take(QProcess::StandardOutput, out, true);
        take(QProcess::StandardError, err, true);
        output.stdoutText = out.text();
        output.stderrText = err.text();
        // Added last, so the backward search finds it before any error the script itself wrote.
        if (output.timedOut) output.stderrText += std::string("\n") + kTimedOut + "\n";
        // The exit code means something only after a normal exit; a timed-out run fails even if it
        // answered SIGTERM with status 0.
        output.ok = !output.timedOut && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        return output;
    });
}

} // namespace vantorel
