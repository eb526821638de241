#pragma once
// Stands in for the options dialog's window side: answers the save-file
// dialog from a queue and records messages and the form's lifecycle.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/OptionsForm.h"
#include "core/settings/OptionsHost.h"

namespace korimba::testing {

class ScriptedOptionsHost : public OptionsHost {
public:
    std::string desktop = "/home/user/Desktop";         ///< what the desktop lookup gives
    std::deque<std::optional<std::string>> answers;     ///< next answers of the save-file dialog
    std::vector<SaveFileRequest> requests;              ///< the requests it was shown with
    std::vector<std::pair<std::string, std::string>> messages;  ///< (text, title) of each message box
    int created = 0;                                    ///< forms created
    int destroyed = 0;                                  ///< forms destroyed
    int changes = 0;                                    ///< on_change calls of all forms

    std::optional<std::string> get_save_file_name(const SaveFileRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void show_message(const std::string& text, const std::string& title) override {
        messages.emplace_back(text, title);
    }
    std::string desktop_folder() override { return desktop; }
    void form_created(OptionsForm& form) override {
        ++created;
        form.on_change = [this] { ++changes; };
    }
    void form_destroyed() override { ++destroyed; }
};

}  // namespace korimba::testing
