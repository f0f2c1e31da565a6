// Drives a modal dialog from inside its own loop: one step per idle turn, each
// given the top dialog. A dialog still open when the steps have run out is
// ended by `last` (Cancel by default), so that no test can wait for ever.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/hooks.h"
#include "platform/user.h"

namespace testsupport {

class DialogSteps {
public:
    typedef std::function<void(HWND)> Step;

    explicit DialogSteps(std::vector<Step> steps,
                         Step last = [](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDCANCEL, 0); })
        : steps_(std::move(steps)), last_(std::move(last)) {
        cwHookWhenIdle([this] {
            HWND dlg = cwHookTopDialog();
            if (!dlg)
                return false;
            if (next_ < steps_.size())
                steps_[next_++](dlg);
            else
                last_(dlg);
            return true;
        });
    }
    ~DialogSteps() { cwHookWhenIdle(nullptr); }
    DialogSteps(const DialogSteps &) = delete;
    DialogSteps &operator=(const DialogSteps &) = delete;

    // How many steps have run.
    size_t done() const { return next_; }

private:
    std::vector<Step> steps_;
    Step last_;
    size_t next_ = 0;
};

}  // namespace testsupport
