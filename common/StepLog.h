// How far a procedural operation got, and its one error line when it fails:
// prefix + step + ") - [" + operation + "]" + tail. The provider writes
// "LSP ERROR (EN:" lines with it, the user interface "Ruv err (en:" lines.
#pragma once

#include <functional>
#include <string>
#include <utility>

class TStepLog {
public:
    using Writer = std::function<void(const std::wstring&)>;

    TStepLog(std::wstring prefix, std::wstring operation, std::wstring tail, Writer write)
        : prefix_(std::move(prefix)), operation_(std::move(operation)), tail_(std::move(tail)),
          write_(std::move(write)) {}

    void Step(int step) { step_ = std::to_wstring(step); }
    // Some operations mark their steps with words ("try4", "finall").
    void Step(std::wstring step) { step_ = std::move(step); }
    const std::wstring& Current() const { return step_; }

    std::wstring Line(const std::wstring& detail = L"") const {
        return prefix_ + step_ + L") - [" + operation_ + L"]" + tail_ + detail;
    }

    // Writes the line for the step reached. Returns false, so that a failed
    // step reads `return log.Fail();`. Never throws: it runs in the handlers
    // of operations that must not let anything escape.
    bool Fail(const std::wstring& detail = L"") const noexcept {
        try {
            if (write_) write_(Line(detail));
        } catch (...) {
        }
        return false;
    }

private:
    std::wstring prefix_;
    std::wstring operation_;
    std::wstring tail_;
    std::wstring step_ = L"0";
    Writer write_;
};
