// The page of allowed applications and addresses (tab 5).
#pragma once

#include "ui/lists/RulesPage.h"

class TFrmRulesTrust : public TFrmRulesPage {
public:
    explicit TFrmRulesTrust(TComponent* owner);
};

extern TFrmRulesTrust* frmRulesTrust;
