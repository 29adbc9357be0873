// Turns the error log on for one test, with the data folder in a scratch
// folder, and reads back the lines without their time stamps.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/Folders.h"
#include "common/LogWriter.h"
#include "common/Text.h"
#include "tests/support/Scratch.h"

class LogCapture {
public:
    LogCapture() {
        Docs() = scratch_.path() + L"Documents";
        SetShellFolderSource([](int) { return Docs(); });
        ResetLogFileNames();
        SetLoggingForTests(true);
    }
    ~LogCapture() {
        SetLoggingForTests(kLoggingSwitch);
        SetShellFolderSource(nullptr);
        ResetLogFileNames();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines written so far, "[dd.mm hh:nn:ss] " cut off.
    std::vector<std::wstring> Lines() const {
        std::ifstream in(WideToCodePage(Docs() + L"\\VantrelixFirewall\\Error.log", CP_ACP), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::vector<std::wstring> lines;
        std::string text = ss.str();
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find("\r\n", pos);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(pos, end - pos);
            if (line.size() >= 17 && line[0] == '[') line = line.substr(17);
            lines.push_back(CodePageToWide(line, CP_ACP));
            pos = end + 2;
        }
        return lines;
    }

private:
    static std::wstring& Docs() {
        static std::wstring docs;
        return docs;
    }
    ScratchDir scratch_{L"vxinstlog"};
};
