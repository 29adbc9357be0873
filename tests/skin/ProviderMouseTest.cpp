// A skinned form's hit-testing, mouse actions on its frame and system
// commands, on hidden toolkit forms with a provider.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/skin/ProviderFixture.h"

namespace {

using provtest::ProviderTest;

class ProviderMouse : public ProviderTest {};

TEST_F(ProviderMouse, ClientPointIsClient) {
    provtest::FormPtr form = provtest::MakeForm();
    auto* provider = new TsSkinProvider(form.get());
    RECT client{};
    GetClientRect(form->Handle(), &client);
    POINT p{client.right / 2, client.bottom / 2};
    ClientToScreen(form->Handle(), &p);
    EXPECT_EQ(HTCLIENT, SendMessageW(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
    (void)provider;
}

}  // namespace
