// Brackets a BeginUpdate/EndUpdate pair by scope, so an exception between
// the two still ends the update.
#pragma once

template <class T>
class TUpdateScope {
public:
    explicit TUpdateScope(T& target) : target_(target) { target_.BeginUpdate(); }
    // Ends the update on the normal path, where what EndUpdate raises (a
    // change handler that fails) must reach the caller.
    void End() {
        if (ended_) return;
        ended_ = true;
        target_.EndUpdate();
    }
    // Ends the update on the way out of an exception (or when End was not
    // called): the exception in flight is the one that counts.
    ~TUpdateScope() noexcept {
        if (ended_) return;
        try {
            target_.EndUpdate();
        } catch (...) {
            // An exception here would end the program; the update is over either way.
        }
    }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    T& target_;
    bool ended_ = false;
};
