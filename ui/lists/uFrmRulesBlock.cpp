#include "ui/lists/uFrmRulesBlock.h"

#include "ui/app/uLang.h"

TFrmRulesBlock* frmRulesBlock = nullptr;

namespace {

const TRulesPageKind kBlocked = {
    L"2", 6, L"page6", false, &BlockTitle, &BlockColumns[1], L"Ruv err - [Add Blocked rules to table failed] [ptype=",
};

}  // namespace

TFrmRulesBlock::TFrmRulesBlock(TComponent* owner) : TFrmRulesPage(owner, kBlocked) {}
