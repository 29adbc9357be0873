/*
 * Sets up the trusted-rules page by handing one constant page description, kTrusted, to the shared
 * rules page base.
 */
#include "ui/lists/uFrmRulesTrust.h"

#include "common/StoreContract.h"
#include "ui/app/uLang.h"

TFrmRulesTrust* frmRulesTrust = nullptr;

namespace {

// The column pointer starts at TrustColumns[1], skipping that table's first entry.
const TRulesPageKind kTrusted = {
    kRuleAllowedText,
    5,
    L"page5",
    true,
    &TrustTitle,
    &TrustColumns[1],
    L"Ruv err - [Add Trusted rules to table failed] [ptype=",
};

}  // namespace

TFrmRulesTrust::TFrmRulesTrust(TComponent* owner) : TFrmRulesPage(owner, kTrusted) {}
