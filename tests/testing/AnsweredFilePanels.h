#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "ui/Alerts.h"

namespace vantorel::test {

// While it lives, the shell's open and save panels are answered by the test: each is kept in
// `asked` and answered at once with `answer` (none cancels).
class AnsweredFilePanels {
public:
    std::vector<FilePanel> asked;
    std::optional<std::filesystem::path> answer;

    AnsweredFilePanels() {
        FilePanels::present = [this](const FilePanel& panel, auto done) {
            asked.push_back(panel);
            done(answer);
        };
    }
    ~AnsweredFilePanels() { FilePanels::present = previous_; }
    AnsweredFilePanels(const AnsweredFilePanels&) = delete;
    AnsweredFilePanels& operator=(const AnsweredFilePanels&) = delete;

private:
    decltype(FilePanels::present) previous_ = FilePanels::present;
};

} // namespace vantorel::test
