// What the skin manager's tests share: generated skins written into a
// scratch skin directory, a manager pointed at it, the message boxes the
// library would show (caught instead of shown) and spy forms that note the
// skin commands they receive.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/LibMessageBox.h"
#include "imaging/sMessages.h"
#include "skin/data/sSkinManager.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Application.h"
#include "toolkit/windows/Forms.h"

namespace mgrtest {

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The texts of the boxes the library showed since the last Clear.
struct BoxLog {
    static std::vector<std::wstring>& Texts() {
        static std::vector<std::wstring> texts;
        return texts;
    }
    static int Catch(const MSGBOXPARAMSW* params) {
        Texts().push_back(params && params->lpszText ? params->lpszText : L"");
        return IDOK;
    }
};

// Catches the library's message boxes for its lifetime.
class CaughtBoxes {
public:
    CaughtBoxes() : saved_(LibMessageBoxIndirect) {
        LibMessageBoxIndirect = &BoxLog::Catch;
        BoxLog::Texts().clear();
    }
    ~CaughtBoxes() { LibMessageBoxIndirect = saved_; }
    CaughtBoxes(const CaughtBoxes&) = delete;
    CaughtBoxes& operator=(const CaughtBoxes&) = delete;
    const std::vector<std::wstring>& Texts() const { return BoxLog::Texts(); }
    void Clear() { BoxLog::Texts().clear(); }

private:
    int (*saved_)(const MSGBOXPARAMSW*);
};

// A form of the application that notes every skin command it gets.
class CommandSpyForm : public TForm {
public:
    using TForm::TForm;
    std::vector<WORD> commands;
    std::vector<std::string>* journal = nullptr;  // shared order of events, when set
    void Dispatch(TMessage& msg) override {
        if (SM_SKINCMD != 0 && msg.Msg == SM_SKINCMD) {
            const WORD command = HIWORD(msg.WParam);
            commands.push_back(command);
            if (journal) journal->push_back("command " + std::to_string(command));
            return;
        }
        TForm::Dispatch(msg);
    }
    int Count(WORD command) const {
        int n = 0;
        for (WORD c : commands) n += c == command;
        return n;
    }
};

struct FormDeleter {
    void operator()(TCustomForm* form) const {
        if (form) form->Free();
    }
};
using SpyFormPtr = std::unique_ptr<CommandSpyForm, FormDeleter>;

inline SpyFormPtr MakeSpyForm() {
    SpyFormPtr form(TCustomForm::New<CommandSpyForm>(Application));
    form->Handle();
    return form;
}

// A scratch skin directory with a manager pointed at it.
class ManagerTest : public ::testing::Test {
protected:
    ScratchDir dir{L"skins"};
    CaughtBoxes boxes;
    std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();

    void SetUp() override { manager->SetSkinDirectory(dir.path()); }

    void WriteFolder(const skingen::SkinGenerator& skin, const std::wstring& name) {
        ASSERT_TRUE(skin.WriteFolder(dir / name));
    }
    void WritePacked(const skingen::SkinGenerator& skin, const std::wstring& name,
                     skingen::PackVariant variant = skingen::PackVariant::Sound) {
        ASSERT_TRUE(skin.WritePacked(dir / (name + L".asz"), variant));
    }
    // The skin written as folder or pack and loaded.
    void Load(const skingen::SkinGenerator& skin, bool packed, const std::wstring& name = L"Test") {
        if (packed)
            WritePacked(skin, name);
        else
            WriteFolder(skin, name);
        manager->SetSkinName(name);
    }
    const TsGeneralData& Section(const std::string& name) const {
        const int i = manager->GetSkinIndex(Wide(name));
        EXPECT_GE(i, 0) << name;
        static const TsGeneralData none;
        return i >= 0 ? manager->gd[static_cast<size_t>(i)] : none;
    }
    const TsMaskData* Mask(const std::string& section, const std::string& key) const {
        const int i = manager->GetMaskIndex(Wide(section), Wide(key));
        return i >= 0 ? &manager->ma[static_cast<size_t>(i)] : nullptr;
    }
};

}  // namespace mgrtest
