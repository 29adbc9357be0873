// One change to an archive: BeginUpdate now, EndUpdate (the commit) on the
// normal path, CancelUpdate when an exception leaves first.
#pragma once

#include "zip/ZipArchiver.h"

namespace zc {

class TZcUpdateScope {
public:
    explicit TZcUpdateScope(TZcBaseArchiver& arc) : arc_(arc) { arc.BeginUpdate(); }
    ~TZcUpdateScope() {
        if (!ended_) arc_.CancelUpdate();
    }
    TZcUpdateScope(const TZcUpdateScope&) = delete;
    TZcUpdateScope& operator=(const TZcUpdateScope&) = delete;
    void End() {
        ended_ = true;
        arc_.EndUpdate();
    }

private:
    TZcBaseArchiver& arc_;
    bool ended_ = false;
};

}  // namespace zc
