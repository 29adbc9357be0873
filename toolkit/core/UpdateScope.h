// Brackets a BeginUpdate/EndUpdate pair by scope, so an exception between
// the two still ends the update.
#pragma once

template <class T>
class TUpdateScope {
public:
    explicit TUpdateScope(T& target) : target_(target) { target_.BeginUpdate(); }
    ~TUpdateScope() noexcept {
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
};
