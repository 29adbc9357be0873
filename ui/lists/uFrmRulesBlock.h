// The page of blocked applications and addresses (tab 6).
#pragma once

#include "ui/lists/RulesPage.h"

class TFrmRulesBlock : public TFrmRulesPage {
public:
    explicit TFrmRulesBlock(TComponent* owner);
};

extern TFrmRulesBlock* frmRulesBlock;
