/*
 * Sets up the blocked-rules page by handing one constant page description, kBlocked, to the shared
 * rules page base.
 */
#include "ui/lists/uFrmRulesBlock.h"

#include "common/StoreContract.h"
#include "ui/app/uLang.h"

TFrmRulesBlock* frmRulesBlock = nullptr;

namespace {

// The column pointer starts at BlockColumns[1], skipping that table's first entry.
const TRulesPageKind kBlocked = {
    kRuleBlockedText,
    6,
    L"page6",
    false,
    &BlockTitle,
    &BlockColumns[1],
    L"Ruv err - [Add Blocked rules to table failed] [ptype=",
};

}  // namespace

TFrmRulesBlock::TFrmRulesBlock(TComponent* owner) : TFrmRulesPage(owner, kBlocked) {}
