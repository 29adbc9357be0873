// The speed-button handler: the control's WindowProc taken over through a
// relay the control owns, the face painted into the skin data's cache and
// the control's handler for everything else.
#include "skin/hooks/SpeedButtonHandler.h"

#include <algorithm>
#include <utility>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/ButtonHooks.h"
#include "skin/painting/ItemPainting.h"
#include "skin/painting/SkinnedText.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/WinControl.h"

// Stands between the control's WindowProc and the handler. The control owns
// it, so a handler that goes while another handler sits over it (and keeps
// calling the one it replaced) leaves a pass-through behind, never a call
// into freed memory.
class TacSpeedButtonRelay : public TComponent {
public:
    // Passing the control to TComponent makes the control the relay's owner, so the relay is freed
    // along with the control.
    TacSpeedButtonRelay(TControl* control, TacSpeedButtonHandler* handler) : TComponent(control), Handler(handler) {}
    // The control goes: the handler forgets it and the relay.
    ~TacSpeedButtonRelay() override {
        // The handler is told first, so it drops its pointers to the relay and the control and its
        // own destructor does not touch either.
        if (Handler) Handler->ControlGone();
    }
    // While a handler is attached, every message goes to it. Once the handler has detached itself,
    // messages go straight to the WindowProc that was in place before the relay.
    void WndProc(TMessage& Message) {
        if (Handler)
            Handler->acWndProc(Message);
        else
            Old(Message);
    }
    // Binds WndProc to this relay. Comparing the control's WindowProc with this value shows
    // whether the relay is still the outermost handler.
    TWndMethod Method() { return TWndMethod::Of<&TacSpeedButtonRelay::WndProc>(this); }

    // Set to null by the handler's destructor or by GiveBack. After that the relay only passes
    // messages through.
    TacSpeedButtonHandler* Handler;
    // The control's WindowProc as it was when the relay was installed.
    TWndMethod Old;
};

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Null counts as not destroying.
bool Destroying(const TControl* control) { return control && control->HasState(csDestroying); }

// What lies behind the button at `at` of its parent, for a skin that has no
// face for it: the parent's painted background, else its colour.
void PaintBehind(TBitmap* cache, const TCacheInfo& ci, POINT at) {
    // The parent's cached bitmap is read at the button's own offset (ci.X + at.x, ci.Y + at.y), so
    // the copied strip lines up with what is behind the button.
    if (ci.Ready && ci.Bmp)
        BitBlt(cache->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), ci.Bmp->Canvas()->Handle(),
               ci.X + at.x, ci.Y + at.y, SRCCOPY);
    else
        FillRect32(cache, RECT{0, 0, cache->Width(), cache->Height()}, ColorToRGB(ci.FillColor));
}

}  // namespace

TacSpeedButtonHandler::TacSpeedButtonHandler(TControl* Btn, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                                             const std::wstring& SkinSection, bool Repaint)
    : Ctrl(Btn), SkinData(ASkinData) {
    // An explicit manager wins; otherwise the skin data's manager is used; otherwise there is
    // none.
    SkinManager = ASkinManager ? ASkinManager : (ASkinData ? ASkinData->SkinManager() : nullptr);
    // The given section only fills an empty one and never overwrites a section the skin data
    // already has.
    if (SkinData && SkinData->SkinSection().empty()) SkinData->SetSkinSection(SkinSection);
    // Without a control, nothing is hooked and relay_ stays null, so the destructor and GiveBack
    // do nothing.
    if (!Ctrl) return;
    relay_ = new TacSpeedButtonRelay(Ctrl, this);  // owned by the control
    // The old WindowProc must be saved before it is replaced. OldWndProc keeps a copy for
    // CallPrevWndProc.
    relay_->Old = Ctrl->WindowProc;
    OldWndProc = relay_->Old;
    Ctrl->WindowProc = relay_->Method();
    // The handler paints the whole face from its cache.
    Ctrl->ControlStyle().Include(csOpaque);
    if (Repaint && Ctrl->Visible()) Ctrl->Repaint();
}

TacSpeedButtonHandler::~TacSpeedButtonHandler() {
    // Clearing the manager first makes later SM_SKINCMD messages count as not this manager's own.
    SkinManager = nullptr;
    if (!relay_) return;
    TacSpeedButtonRelay* relay = std::exchange(relay_, nullptr);
    relay->Handler = nullptr;
    // A handler freed while it still holds the control's WindowProc gives
    // the control its own back; a control being destroyed stays as it is,
    // and behind a later handler the relay passes messages through.
    if (Ctrl && !Destroying(Ctrl) && Ctrl->WindowProc == relay->Method()) {
        Ctrl->WindowProc = relay->Old;
        relay->Free();
    }
}

void TacSpeedButtonHandler::GiveBack() {
    // Does nothing when the relay was already released or the control is gone.
    if (!relay_) return;
    TacSpeedButtonRelay* relay = std::exchange(relay_, nullptr);
    relay->Handler = nullptr;
    // As in the destructor, the old WindowProc comes back only when nothing was hooked over the
    // relay. In either case Destroyed marks the handler as detached.
    if (Ctrl->WindowProc == relay->Method()) {
        Ctrl->WindowProc = OldWndProc;
        relay->Free();
    }
    Destroyed = true;
}

void TacSpeedButtonHandler::ControlGone() {
    // The relay is already being freed by the control, so it must not be freed again.
    relay_ = nullptr;
    Ctrl = nullptr;
}

bool TacSpeedButtonHandler::HandlerInstalled() const { return relay_ && Ctrl && Ctrl->WindowProc == relay_->Method(); }

// Wraps the message in a TMessage, passes it to the saved WindowProc, and copies LParam back
// through the reference. It returns 0 when there was no previous WindowProc.
LRESULT TacSpeedButtonHandler::CallPrevWndProc(TControl*, UINT Msg, WPARAM WParam, LPARAM& LParam) {
    if (!OldWndProc) return 0;
    TMessage m{Msg, WParam, LParam, 0};
    OldWndProc(m);
    LParam = m.LParam;
    return m.Result;
}

void TacSpeedButtonHandler::CallPrevious(TMessage& Message) {
    Message.Result = CallPrevWndProc(Ctrl, Message.Msg, Message.WParam, Message.LParam);
}

void TacSpeedButtonHandler::RepaintVisible() {
    if (Ctrl && Ctrl->Visible()) Ctrl->Repaint();
}

// Skin commands apply only to this handler's manager, which the message names in LParam; the
// command code is in WParam's high word. Consumed commands return without reaching the control's
// own handler.
void TacSpeedButtonHandler::acWndProc(TMessage& Message) {
    if (Message.Msg == SM_SKINCMD && SkinData) {
        const WORD command = HIWORD(Message.WParam);
        const bool own = SkinManager && Message.LParam == reinterpret_cast<LPARAM>(SkinManager);
        switch (command) {
            case scmSkinChanged:
                if (own) {
                    HandleCommonMessage(Message, SkinData);
                    return;
                }
                break;
            case scmRemoveSkin:
                if (own && !Destroying(Ctrl)) {
                    HandleCommonMessage(Message, SkinData);
                    RepaintVisible();
                    // Must come last. After GiveBack the control's own WindowProc is back and this
                    // handler gets no more messages.
                    GiveBack();
                    return;
                }
                break;
            case scmRefresh:
                if (own) {
                    HandleCommonMessage(Message, SkinData);
                    RepaintVisible();
                    return;
                }
                break;
            case scmStopUpdating:
                // Consumed only while an update is pending; otherwise the command goes on to the
                // previous handler.
                if (SkinData->FUpdating) {
                    SkinData->FUpdating = false;
                    RepaintVisible();
                    return;
                }
                break;
            case scmIsSkinned: Message.Result = 1; return;
            case scmGetApplication: Message.Result = reinterpret_cast<LRESULT>(Application); return;
            // Unlike the commands above, this one repaints and is still passed on.
            case scmUpdateExBorders:
                SkinData->FUpdating = false;
                SkinData->BGChanged = true;
                RepaintVisible();
                break;
            default: break;
        }
    }
    switch (Message.Msg) {
        // Paint is never passed on, because the cache already holds the whole face.
        case WM_PAINT: AC_WMPaint(Message); return;
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            if (SkinData) {
                // Hover is recorded before the message goes on, so the next paint shows it.
                SkinData->FMouseAbove = Message.Msg == CM_MOUSEENTER;
                SkinData->BGChanged = true;
            }
            break;
        default: break;
    }
    CallPrevious(Message);
}

void TacSpeedButtonHandler::AC_WMPaint(TMessage& Message) {
    // The DC comes in WParam. With no DC the message is consumed and nothing is painted.
    const auto dc = reinterpret_cast<HDC>(Message.WParam);
    if (!dc || !SkinData || !Ctrl) return;
    const SavedDcState saved(dc);
    PrepareCache();
    // Corners are painted in state 0 again just before the blit, whatever state PrepareCache used.
    SkinData->PaintCorners(0);
    if (TBitmap* cache = SkinData->FCacheBmp.get())
        BitBlt(dc, 0, 0, Ctrl->Width(), Ctrl->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Returns 0 for normal, 1 for active and 2 for pressed. For example, a published State of bsUp (0)
// is not below zero, so "Down" is never read and the result depends only on IsActiveState.
int TacSpeedButtonHandler::CurrentState() const {
    if (!Ctrl) return 0;
    // "State" where the button publishes it, else what "Down" says.
    const int64_t state = ReadOrdProp(Ctrl, L"State", -1);
    if (state == bsDown || state == bsExclusive) return 2;
    if (state < 0 && ReadOrdProp(Ctrl, L"Down", 0) != 0) return 2;
    return SkinData && SkinData->IsActiveState() ? 1 : 0;
}

void TacSpeedButtonHandler::PrepareCache() {
    SkinData->SizeCacheBmp();
    TBitmap* cache = SkinData->FCacheBmp.get();
    // An empty cache leaves BGChanged as it was and nothing is drawn.
    if (!cache || cache->Width() <= 0 || cache->Height() <= 0) return;
    cache->Canvas()->Font()->Assign(Ctrl->Font());
    TBackgroundInfo info;
    TCacheInfo ci;
    if (TWinControl* parent = Ctrl->Parent()) {
        GetBgInfoFromControl(info, parent, false);
        BgInfoToCacheInfo(info, ci);
    } else {
        // Without a parent there is no background bitmap, so the skin's normal-state colour is the
        // fill.
        ci.FillColor = SkinData->StateBgColor(0, nullptr);
    }
    // A parent bitmap with zero width means there is nothing to take a background from, so the
    // whole paint is skipped.
    if (ci.Ready && ci.Bmp && ci.Bmp->Width() == 0) return;
    const int state = CurrentState();
    const RECT all{0, 0, Ctrl->Width(), Ctrl->Height()};
    // The button's position in its parent is where its background is taken from.
    const POINT at{Ctrl->Left(), Ctrl->Top()};
    std::wstring section;
    const int face = FaceIndex(section);
    if (face >= 0)
        PaintItemToBitmap(face, section, ci, state, all, at, cache, SkinData->SkinManager());
    else
        PaintBehind(cache, ci, at);
    SkinData->PaintCorners(state);
    // The caption is drawn before the glyph, so the glyph covers the text where they overlap.
    DrawCaption();
    DrawGlyph();
    // A disabled button is blended toward its background after everything else is drawn.
    if (!Ctrl->Enabled()) BlendToBackground(cache, 1, Ctrl->Parent(), ci, POINT{Ctrl->Left(), Ctrl->Top()});
    SkinData->BGChanged = false;
}

std::wstring TacSpeedButtonHandler::Caption() const { return Ctrl ? Ctrl->Caption() : std::wstring(); }

TBitmap* TacSpeedButtonHandler::Glyph() const {
    // The glyph is read through the published "Glyph" property. A missing property, a non-bitmap
    // object or an empty bitmap all give null.
    auto* glyph = Ctrl ? dynamic_cast<TBitmap*>(ReadObjectProp(Ctrl, L"Glyph")) : nullptr;
    return glyph && !glyph->Empty() ? glyph : nullptr;
}

int TacSpeedButtonHandler::IntProp(const wchar_t* Name, int Missing) const {
    return static_cast<int>(ReadOrdProp(Ctrl, Name, Missing));
}

int TacSpeedButtonHandler::GlyphWidth() const {
    TBitmap* glyph = Glyph();
    // The glyph bitmap is a strip of NumGlyphs images side by side. For example, a 64-pixel strip
    // with NumGlyphs 4 gives 16. A missing or zero NumGlyphs counts as 1, giving 64.
    return glyph ? glyph->Width() / std::max(IntProp(L"NumGlyphs", 1), 1) : 0;
}

int TacSpeedButtonHandler::GlyphHeight() const {
    TBitmap* glyph = Glyph();
    return glyph ? glyph->Height() : 0;
}

SIZE TacSpeedButtonHandler::TextRectSize() {
    const std::wstring caption = Caption();
    if (caption.empty() || !SkinData->FCacheBmp) return SIZE{0, 0};
    TCanvas* canvas = SkinData->FCacheBmp->Canvas();
    // The font is assigned first so the measured size matches the font the caption is drawn with.
    canvas->Font()->Assign(Ctrl->Font());
    // DT_CALCRECT with a 255-pixel wide rectangle wraps longer captions into several lines and
    // returns the wrapped height.
    RECT r{0, 0, 255, 0};
    DrawTextW(canvas->Handle(), caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK);
    return SIZE{Width(r), Height(r)};
}

// For example, w=100, h=30, a 16x16 glyph, a 40x14 caption, Spacing 4, Margin -1 and glyph-left
// layout give sh=4 and cx=(100-60)/2=20, so the result is {20,7,36,23}. A pressed button shifts it
// by one pixel to {21,8,37,24}.
RECT TacSpeedButtonHandler::ImgRect() {
    const int w = Ctrl->Width(), h = Ctrl->Height();
    const int gw = GlyphWidth(), gh = GlyphHeight();
    const SIZE t = TextRectSize();
    const int p = CurrentState() == 2 ? 1 : 0;
    const int margin = IntProp(L"Margin", -1), spacing = IntProp(L"Spacing", 4);
    const bool caption = !Caption().empty();
    // The spacing counts only when there is both a glyph and a caption. Without one of them, the
    // other is centred alone.
    const int sh = gw > 0 && caption ? spacing : 0, sv = gh > 0 && caption ? spacing : 0;
    const int cx = (w - (gw + sh + t.cx)) / 2, cy = (h - (gh + sv + t.cy)) / 2;
    int x = 0, y = 0;
    switch (IntProp(L"Layout", blGlyphLeft)) {
        case blGlyphRight:
            // Margin -1 centres the glyph-and-text block; any other margin is measured from the
            // edge the glyph sits on.
            x = margin == -1 ? w - cx - gw : w - gw - margin;
            y = (h - gh) / 2;
            break;
        case blGlyphTop:
            x = (w - gw) / 2;
            y = margin == -1 ? cy : margin;
            break;
        case blGlyphBottom:
            x = (w - gw) / 2;
            y = margin == -1 ? h - cy - gh : h - gh - margin;
            break;
        default:
            x = margin == -1 ? cx : margin;
            y = (h - gh) / 2;
            break;
    }
    x += p;
    y += p;
    return RECT{x, y, x + gw, y + gh};
}

// With the numbers from ImgRect, a glyph-left layout gives left=36+4=40 and top=0+(30-14)/2=8, so
// {40,8,80,22}. The pressed shift reaches the caption both through ImgRect and through p.
RECT TacSpeedButtonHandler::CaptionRect() {
    const int w = Ctrl->Width(), h = Ctrl->Height();
    const SIZE t = TextRectSize();
    const int p = CurrentState() == 2 ? 1 : 0;
    const int margin = IntProp(L"Margin", -1), spacing = IntProp(L"Spacing", 4);
    const int layout = IntProp(L"Layout", blGlyphLeft);
    const int centred = p + (w - t.cx) / 2;
    const int middle = p + (h - t.cy) / 2;
    int left = centred, top = middle;
    // Without a glyph the caption is centred, unless a margin pins it to the layout's edge.
    if (GlyphWidth() == 0 || GlyphHeight() == 0) {
        if (margin != -1) {
            switch (layout) {
                case blGlyphRight: left = w - margin - t.cx; break;
                case blGlyphTop: top = margin; break;
                case blGlyphBottom: top = h - margin - t.cy; break;
                default: left = margin; break;
            }
        }
    } else {
        const RECT i = ImgRect();
        switch (layout) {
            case blGlyphRight: left = i.left - spacing - t.cx; break;
            case blGlyphTop: top = i.bottom + spacing; break;
            case blGlyphBottom: top = i.top - spacing - t.cy; break;
            default: left = i.right + spacing; break;
        }
    }
    return RECT{left, top, left + t.cx, top + t.cy};
}

void TacSpeedButtonHandler::DrawCaption() {
    if (Caption().empty() || !SkinData->FCacheBmp) return;
    TCanvas* canvas = SkinData->FCacheBmp->Canvas();
    canvas->Font()->Assign(Ctrl->Font());
    // A clear brush leaves the painted face visible behind the text.
    canvas->Brush()->SetStyle(bsClear);
    RECT r = CaptionRect();
    DoDrawText(r, AlignmentTextFlags(Ctrl, taLeftJustify) | DT_EXPANDTABS | DT_WORDBREAK);
}

void TacSpeedButtonHandler::DoDrawText(RECT& Rect, UINT Flags) {
    // DT_SINGLELINE is removed so the DT_WORDBREAK lines measured in TextRectSize are kept. The
    // bidi-mode flags come from the control.
    Flags = Ctrl->DrawTextBiDiModeFlags(Flags) & ~static_cast<UINT>(DT_SINGLELINE);
    TCanvas* canvas = SkinData->FCacheBmp->Canvas();
    // Any non-normal state, pressed included, uses the hot text colours.
    const bool hot = CurrentState() != 0;
    std::wstring section;
    const int face = FaceIndex(section);
    // On the fallback face the caption takes that face's font colours.
    if (face >= 0 && face != SkinData->SkinIndex && !SkinData->CustomFont())
        WriteSectionText(canvas, Caption(), Ctrl->Enabled(), Rect, Flags, face, hot ? 1 : 0, SkinData->SkinManager());
    else
        WriteControlText(canvas, Caption(), Ctrl->Enabled(), Rect, Flags, SkinData, hot);
    // Flushes the thread's batched GDI calls, so the text is in the cache bitmap before it is
    // copied to the screen.
    GdiFlush();
}

int TacSpeedButtonHandler::FaceIndex(std::wstring& Section) const {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    // Cleared first, so every -1 result leaves the name empty.
    Section.clear();
    if (!manager) return -1;
    if (manager->IsValidSkinIndex(SkinData->SkinIndex)) {
        Section = SkinData->SkinSection();
        return SkinData->SkinIndex;
    }
    const int button = manager->GetSkinIndex(L"BUTTON");
    if (button >= 0) Section = L"BUTTON";
    return button;
}

void TacSpeedButtonHandler::DrawGlyph() {
    TBitmap* glyph = Glyph();
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!glyph || !cache) return;
    const RECT r = ImgRect();
    const int numGlyphs = std::max(IntProp(L"NumGlyphs", 1), 1);
    // A single 32-bit glyph is alpha-composited over the cache itself, using its whole bitmap.
    if (numGlyphs == 1 && glyph->PixelFormat() == pf32bit) {
        TCacheInfo self;
        self.Bmp = cache;
        self.Ready = true;
        DrawAlphaImage(r, RECT{0, 0, glyph->Width(), glyph->Height()}, cache, glyph, self, false);
        return;
    }
    // Any other strip draws the image chosen for the pressed flag and the image count, dimmed when
    // the control is disabled.
    const TGlyphStripImage image = GlyphStripImage(CurrentState() == 2, numGlyphs);
    DrawGlyphImage(glyph, cache, r, numGlyphs, Ctrl->Enabled(), 0, image.kind, 0, image.state);
}
