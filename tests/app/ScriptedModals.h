#pragma once
// The modal windows answered by the test: every message is recorded and
// closed at once; the save-file dialog gives the next queued answer.

#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Modals.h"

namespace korimba::testing {

class ScriptedModals final : public Modals {
public:
    void message(QWidget* parent, const MessageRequest& request) override {
        messages.push_back(request);
        message_parents.emplace_back(parent);
        if (while_open) while_open(request);
    }

    /// Runs while each message is open, as the user's actions then would.
    std::function<void(const MessageRequest&)> while_open;

    std::optional<std::string> save_file_name(QWidget* parent, const SaveFileRequest& request) override {
        save_requests.push_back(request);
        save_parents.emplace_back(parent);
        if (save_answers.empty()) {
            unexpected_save_dialog = true;
            return std::nullopt;
        }
        std::optional<std::string> answer = save_answers.front();
        save_answers.pop_front();
        return answer;
    }

    /// The next save-file dialog returns `answer` (nothing: the user cancels).
    void set_next_save_answer(std::optional<std::string> answer) {
        save_answers.push_back(std::move(answer));
    }

    /// The texts of the messages shown so far, then forgets them.
    std::vector<std::string> take_texts() {
        std::vector<std::string> texts;
        for (const auto& m : messages) texts.push_back(m.text);
        messages.clear();
        message_parents.clear();
        return texts;
    }

    std::vector<MessageRequest> messages;        ///< every message shown, in order
    std::vector<QPointer<QWidget>> message_parents;  ///< the window each message was shown over
    std::vector<SaveFileRequest> save_requests;  ///< every save-file dialog asked for
    std::vector<QPointer<QWidget>> save_parents;     ///< the window each dialog was shown over
    std::deque<std::optional<std::string>> save_answers;
    bool unexpected_save_dialog = false;  ///< a dialog opened with no answer queued
};

}  // namespace korimba::testing
