/*
 * Builds a demonstration skin in a SkinGenerator, writes it to disk, and predicts the colours that
 * skin should paint at given points. DemoSkin fills sections through the Section and Gradients
 * helpers. It adds pictures painted pixel by pixel: a Painter callback goes through Draw into a
 * strip of states, with an optional grey mask row below, and is wrapped in a MaskRequest by Bang,
 * InMasterBorder or InMasterGlyph. The description functions read the stored values back through
 * LookOf, Steps and BorderOf. They sample the border masks, then blend gradient, flat colour and
 * transparency into a ColorProbe with a tolerance. MarkPoint keeps its own DemoSkin, built on
 * first use, and searches its pictures for a solid patch of a mark colour.
 */
#include "tests/skin/DemoSkin.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "imaging/records/GradientSteps.h"

namespace skingen {

namespace {

// ---- The palette ----------------------------------------------------------

constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

// Colours are packed as Rgb builds them: red in the low byte, green in bits 8 to 15, blue in bits
// 16 to 23. Channel and Mix unpack them in that same order.
constexpr TColor kWindow = Rgb(236, 240, 245);  // form and dialog client
constexpr TColor kInk = Rgb(24, 36, 48);        // text
constexpr TColor kWhite = Rgb(255, 255, 255);
constexpr TColor kNavyTop = Rgb(40, 88, 130);  // active title
constexpr TColor kNavyBottom = Rgb(20, 52, 86);
constexpr TColor kSlateTop = Rgb(132, 150, 170);  // inactive title
constexpr TColor kSlateBottom = Rgb(104, 122, 142);
constexpr TColor kFrameActive = Rgb(26, 60, 94);
constexpr TColor kFrameInactive = Rgb(112, 130, 150);
constexpr TColor kFrameLine = Rgb(12, 30, 50);
constexpr TColor kTeal = Rgb(0, 128, 140);  // marks, focus, selection
constexpr TColor kTealDark = Rgb(0, 92, 104);
constexpr TColor kOutline = Rgb(132, 150, 170);  // control outlines
constexpr TColor kOutlineHot = Rgb(0, 140, 160);
constexpr TColor kOutlinePressed = Rgb(0, 96, 110);
constexpr TColor kOutlineOff = Rgb(180, 188, 196);
constexpr TColor kFaceTop = Rgb(252, 253, 254);  // button faces
constexpr TColor kFaceBottom = Rgb(224, 230, 238);
constexpr TColor kHotTop = Rgb(236, 250, 250);
constexpr TColor kHotBottom = Rgb(186, 226, 232);
constexpr TColor kLineTop = Rgb(248, 250, 252);  // menu line, tool bar, status bar
constexpr TColor kLineBottom = Rgb(222, 229, 237);
constexpr TColor kMenu = Rgb(251, 252, 253);
constexpr TColor kMenuHot = Rgb(200, 234, 238);
constexpr TColor kPanel = Rgb(229, 235, 242);
constexpr TColor kCloseHot = Rgb(204, 62, 52);
constexpr TColor kClosePressed = Rgb(150, 36, 30);
constexpr TColor kCaptionHot = Rgb(70, 120, 164);
constexpr TColor kCaptionPressed = Rgb(14, 40, 68);
constexpr TColor kTrack = Rgb(214, 222, 231);  // scroll-bar tracks
constexpr TColor kTrackHot = Rgb(202, 212, 224);
constexpr TColor kThumb = Rgb(176, 190, 206);
constexpr TColor kThumbHot = Rgb(140, 164, 190);

// ---- Pictures drawn by code -------------------------------------------------

// One pixel of a state picture: its colour and the grey of the mask row
// (0 shows the colour, 255 what lies under it); key: the magenta key colour.
struct Px {
    // The defaults are a keyed pixel with a fully see-through mask, which is exactly what Clear
    // returns.
    Argb color = kKeyPixel;
    uint8_t mask = 255;
    bool key = true;
};
// Clears the key and converts the colour. The default mask 0 shows the colour fully; callers pass
// 255 to leave what lies under it.
Px Solid(TColor c, uint8_t mask = 0) { return {ArgbOfColor(c), mask, false}; }
Px Clear() { return {}; }

using Painter = std::function<Px(int state, int x, int y)>;

// States side by side, each w x h, the mask row below when maskType is 1.
std::shared_ptr<const Image> Draw(int states, int w, int h, int maskType, const Painter& paint) {
    // The strip is states*w wide and (maskType+1)*h tall, filled with the key first. For example,
    // 4 states of 28 x 20 with a mask row give 112 x 40. With maskType 0 only the colour row
    // exists.
    auto image = std::make_shared<Image>(states * w, (maskType + 1) * h, kKeyPixel);
    for (int s = 0; s < states; ++s)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Px p = paint(s, x, y);
                // A keyed pixel gets the key colour in both rows, so the mask row is keyed at the
                // same places.
                image->At(s * w + x, y) = p.key ? kKeyPixel : p.color;
                if (maskType >= 1) image->At(s * w + x, h + y) = p.key ? kKeyPixel : GreyPixel(p.mask);
            }
    return image;
}

// How far the pixel's centre lies inside a w x h rectangle with corners
// rounded by radius r: 0 ... 1 on the outline row, negative outside.
double Inset(int x, int y, int w, int h, double r) {
    // The distance from the pixel centre to the nearest straight edge, used as it is when there is
    // no rounding or the point is beside an edge.
    const double px = x + 0.5, py = y + 0.5;
    const double straight = std::min({px, py, w - px, h - py});
    if (r <= 0) return straight;
    // Clamping the centre into the inner rectangle, inset by r, finds the nearest corner-circle
    // centre. If a coordinate is unchanged, the point lies beside a straight edge.
    const double cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
    if (cx == px || cy == py) return straight;
    // In a corner the inset is measured from the corner circle. Take w = h = 10 and r = 4. Pixel
    // (0,0) gives 4 - hypot(3.5, 3.5) = -0.95, which is outside and keyed. Pixel (1,1) gives 4 -
    // 3.54 = 0.46, which is ring 0.
    return r - std::hypot(px - cx, py - cy);
}
int Ring(int x, int y, int w, int h, double r) {
    const double inset = Inset(x, y, w, h, r);
    // Truncation makes ring 0 the first row inside the outline, with inset in [0, 1). Ring 1 is
    // the next row, and -1 means outside.
    return inset < 0 ? -1 : static_cast<int>(inset);
}

// Distance of a point from the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    // Projects the point onto the line through a and b.
    const double dx = bx - ax, dy = by - ay;
    const double len = dx * dx + dy * dy;
    // t is clamped to 0...1 so the nearest point stays on the segment. A segment of zero length
    // measures from a.
    const double t = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TColor Pick(int state, std::initializer_list<TColor> colors) {
    const auto* p = colors.begin();
    // A state past the end of the list takes the last colour. For example, state 2 with two
    // colours uses the second.
    return p[std::min<int>(state, static_cast<int>(colors.size()) - 1)];
}

// A rounded outline of one pixel (colour by state) over a body left to what
// lies under it (mask 255), the rounding outside keyed.
Painter OutlinePainter(int w, int h, double radius, std::initializer_list<TColor> outline) {
    // The lambda keeps its own copy, because the array behind an initializer_list does not outlive
    // the call that made it.
    std::vector<TColor> colors(outline);
    return [=](int s, int x, int y) {
        const int ring = Ring(x, y, w, h, radius);
        if (ring < 0) return Clear();
        const TColor c = colors[static_cast<size_t>(std::min<int>(s, static_cast<int>(colors.size()) - 1))];
        if (ring == 0) return Solid(c);
        // The second ring is white at mask 176, so it only partly covers what lies underneath.
        if (ring == 1) return Solid(kWhite, 176);  // a soft inner light
        return Solid(kWhite, 255);
    };
}

// Caption-button glyphs, white (or ink) on a face that shows by state.
enum class Glyph { Close, Max, Min, Norm };
bool OnGlyph(Glyph g, int x, int y, int w, int h) {
    const double px = x + 0.5, py = y + 0.5;
    const double cx = w / 2.0, cy = h / 2.0;
    // half is 22% of the smaller side and thick is at least one pixel. At 28 x 20 that gives half
    // 4.4 and thick 1.5; at 16 x 14 it gives 3.08 and 1.05.
    const double half = std::min(w, h) * 0.22;
    const double thick = std::max(1.0, std::min(w, h) * 0.075);  // half the stroke
    switch (g) {
        case Glyph::Close:
            // Two diagonals of the glyph square form a cross.
            return SegmentDistance(px, py, cx - half, cy - half, cx + half, cy + half) < thick ||
                   SegmentDistance(px, py, cx - half, cy + half, cx + half, cy - half) < thick;
        // A bar about two pixels tall along the bottom of the glyph square, as wide as the square.
        case Glyph::Min: return std::abs(py - (cy + half - 0.5)) < 1.0 && std::abs(px - cx) <= half + 0.5;
        case Glyph::Max: {
            const double l = cx - half, r = cx + half, t = cy - half, b = cy + half;
            if (px < l - 0.5 || px > r + 0.5 || py < t - 0.5 || py > b + 0.5) return false;
            // The square's outline. Its top edge reaches one pixel further inwards, so it is drawn
            // thicker than the other sides.
            return px < l + 0.5 || px > r - 0.5 || py < t + 1.5 || py > b - 0.5;
        }
        case Glyph::Norm: {
            auto box = [&](double l, double t, double size) {
                const double r = l + size, b = t + size;
                if (px < l - 0.5 || px > r + 0.5 || py < t - 0.5 || py > b + 0.5) return false;
                return px < l + 0.5 || px > r - 0.5 || py < t + 1.5 || py > b - 0.5;
            };
            const double size = half * 1.5;
            // Two outlines of 1.5*half, offset three pixels from each other along both axes, so
            // they overlap.
            return box(cx - half + 2, cy - half - 1, size) || box(cx - half - 1, cy - half + 2, size);
        }
    }
    return false;
}

// Big caption buttons: normal (glyph only), hot, pressed, disabled.
std::shared_ptr<const Image> CaptionButton(Glyph g, int w, int h) {
    // Only the close button uses the red hot and pressed faces.
    const TColor hot = g == Glyph::Close ? kCloseHot : kCaptionHot;
    const TColor pressed = g == Glyph::Close ? kClosePressed : kCaptionPressed;
    return Draw(4, w, h, 1, [=](int s, int x, int y) {
        // The glyph is tested first, so it draws over every state's face. It is slate in the
        // disabled state 3 and white otherwise.
        if (OnGlyph(g, x, y, w, h)) return Solid(s == 3 ? kSlateTop : kWhite);
        const int ring = Ring(x, y, w, h, 4);
        if (ring < 0) return Clear();
        if (s == 1) return Solid(hot);
        if (s == 2) return Solid(pressed);
        // The normal and disabled states leave the face to what lies under it. The radius-4
        // corners outside it are keyed.
        return Solid(kWhite, 255);
    });
}

// Check boxes: normal, hot, pressed, disabled; mark 0 none, 1 tick, 2 grey square.
std::shared_ptr<const Image> CheckBox(int mark, int size, int maskType) {
    return Draw(4, size, size, maskType, [=](int s, int x, int y) {
        const int ring = Ring(x, y, size, size, 2.5);
        if (ring < 0) return maskType >= 1 ? Px{kKeyPixel, 255, true} : Clear();
        const TColor outline = Pick(s, {kOutline, kOutlineHot, kOutlinePressed, kOutlineOff});
        if (ring == 0) return Solid(outline);
        // k scales a tick designed on a 13-pixel box; at size 15, k is about 1.15 and the
        // half-width of each stroke is 1.5k.
        const double px = x + 0.5, py = y + 0.5, k = size / 13.0;
        if (mark == 1 && (SegmentDistance(px, py, 3.2 * k, 6.6 * k, 5.6 * k, 9.2 * k) < 1.5 * k ||
                          SegmentDistance(px, py, 5.6 * k, 9.2 * k, 10.0 * k, 3.6 * k) < 1.5 * k))
            return Solid(s == 3 ? kOutlineOff : kTeal);
        // The grey square fills the pixels at least three rings in.
        if (mark == 2 && ring >= 3) return Solid(s == 3 ? kOutlineOff : kOutline);
        // The fill follows the state: white, the two hot tints, then the window colour when
        // disabled.
        return Solid(Pick(s, {kWhite, kHotTop, kHotBottom, kWindow}));
    });
}

// Radio buttons (PNG, alpha outside the circle): normal, hot, pressed, disabled.
std::shared_ptr<const Image> Radio(bool dot, int size) {
    return Draw(4, size, size, 0, [=](int s, int x, int y) {
        const double c = size / 2.0, d = std::hypot(x + 0.5 - c, y + 0.5 - c);
        // key is false here, but the colour is kKeyPixel, so Draw stores the same value as it
        // would for a keyed pixel. With maskType 0 there is no mask row.
        if (d > c) return Px{kKeyPixel, 255, false};
        const TColor outline = Pick(s, {kOutline, kOutlineHot, kOutlinePressed, kOutlineOff});
        // The outline is the outermost 1.2 pixels of the circle.
        if (d > c - 1.2) return Solid(outline);
        // The dot is 45% of the radius, and grey when disabled.
        if (dot && d < c * 0.45) return Solid(s == 3 ? kOutlineOff : kTeal);
        return Solid(Pick(s, {kWhite, kHotTop, kHotBottom, kWindow}));
    });
}

// Arrow glyphs of the scroll buttons: a filled triangle pointing by dir
// (0 up, 1 down, 2 left, 3 right), three states.
std::shared_ptr<const Image> Arrow(int dir, int w, int h) {
    return Draw(3, w, h, 1, [=](int s, int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        double along, across, length, span;
        // Directions 0 and 1 measure along the height, from the wide end towards the point.
        // Directions 2 and 3 do the same along the width.
        if (dir < 2) {
            along = dir == 0 ? h - py : py;
            across = std::abs(px - w / 2.0);
            length = h;
            span = w / 2.0;
        } else {
            along = dir == 2 ? w - px : px;
            across = std::abs(py - h / 2.0);
            length = w;
            span = h / 2.0;
        }
        // Wide at along = 0, a point at along = length.
        if (across <= span * (1.0 - along / length) + 0.25)
            return Solid(Pick(s, {Rgb(70, 86, 104), kTealDark, kCaptionPressed}));
        // Pixels off the triangle are left to what lies under them.
        return Solid(kWhite, 255);
    });
}

// The shadow around the form: alpha falling from the form's edge outwards.
std::shared_ptr<const Image> Shadow(int size, int band, uint8_t strongest) {
    return Draw(2, size, size, 0, [=](int s, int x, int y) {
        // The band is also the corner radius, so the shadow's corners round off.
        const double inset = Inset(x, y, size, size, band);  // from the picture's edge inwards
        // t is 0 at the picture's edge and reaches 1 at the band's depth.
        const double t = std::clamp(inset / band, 0.0, 1.0);
        // The state 0 peak is two thirds of strongest in integer arithmetic; for 0x70 (112) that
        // is 74.
        const uint8_t peak = s == 1 ? strongest : static_cast<uint8_t>(strongest * 2 / 3);
        // The fall-off is quadratic: halfway into the band, state 1 gets lround(112 * 0.25) = 28.
        const auto a = static_cast<uint8_t>(std::lround(peak * t * t));
        // Pixels deeper than the band are fully transparent, so the form itself is not darkened.
        if (inset >= band) return Px{MakeArgb(0, 0, 0, 0), 255, false};  // the form's place
        return Px{MakeArgb(a, 0, 0, 0), 255, false};
    });
}

// A texture for panels: soft diagonal lines on the panel colour.
std::shared_ptr<const Image> PanelTexture(int size) {
    return Draw(1, size, size, 0,
                [=](int, int x, int y) { return Solid((x + y) % 8 == 0 ? Rgb(214, 222, 232) : Rgb(236, 241, 246)); });
}

// A track-bar thumb: a rounded body in three states.
std::shared_ptr<const Image> Thumb(int w, int h) {
    return Draw(3, w, h, 1, [=](int s, int x, int y) {
        const int ring = Ring(x, y, w, h, 3);
        // The rounded corners are keyed.
        if (ring < 0) return Px{kKeyPixel, 255, true};
        if (ring == 0) return Solid(Pick(s, {kOutline, kOutlineHot, kOutlinePressed}));
        return Solid(Pick(s, {kFaceTop, kHotTop, kHotBottom}));
    });
}

std::string Gradient(TColor from, TColor to, bool horizontal = false) {
    // One gradient step in five fields: from; to; a share of 100; the mode (1 horizontal, 0
    // vertical, as ItemColorAt reads it); and a last field that Steps does not read.
    return std::to_string(from) + ";" + std::to_string(to) + ";100;" + (horizontal ? "1" : "0") + ";0";
}

// Describes a picture stored as its own file of the given kind. A widths value above 0 sets all
// four border widths and giveWidths; 0 leaves both unset.
MaskRequest Bang(FileKind file, int states, int maskType, int w, int h, std::shared_ptr<const Image> picture,
                 int widths, int imgType = 0) {
    MaskRequest r;
    r.form = ImageForm::Bang;
    r.file = file;
    r.imageCount = states;
    r.maskType = maskType;
    r.imgType = imgType;
    r.stateWidth = w;
    r.stateHeight = h;
    r.picture = std::move(picture);
    if (widths > 0) {
        r.giveWidths = true;
        r.wl = r.wt = r.wr = r.wb = widths;
    }
    return r;
}

// Always uses maskType 1 and sets all four widths, but unlike Bang it does not set giveWidths.
MaskRequest InMasterBorder(int states, int w, int h, int widths, std::shared_ptr<const Image> picture) {
    MaskRequest r;
    r.form = ImageForm::Caret;
    r.imageCount = states;
    r.maskType = 1;
    r.stateWidth = w;
    r.stateHeight = h;
    r.wl = r.wt = r.wr = r.wb = widths;
    r.picture = std::move(picture);
    return r;
}

// Sets no border widths, so the picture is used whole.
MaskRequest InMasterGlyph(int states, int maskType, int w, int h, std::shared_ptr<const Image> picture) {
    MaskRequest r;
    r.form = ImageForm::At;
    r.imageCount = states;
    r.maskType = maskType;
    r.stateWidth = w;
    r.stateHeight = h;
    r.picture = std::move(picture);
    return r;
}

// STATES is written only when states is positive. Both transparencies are reset to 0, so a caller
// that wants 100 must Set it after this call.
void Section(SkinGenerator& skin, const std::string& name, int states, TColor color, TColor hot, TColor font,
             TColor hotFont) {
    if (states > 0) skin.Set(name, "STATES", states);
    skin.Set(name, "COLOR", static_cast<long long>(color));
    skin.Set(name, "HOTCOLOR", static_cast<long long>(hot));
    skin.Set(name, "FONTCOLOR", static_cast<long long>(font));
    skin.Set(name, "HOTFONTCOLOR", static_cast<long long>(hotFont));
    skin.Set(name, "TRANSPARENCY", 0);
    skin.Set(name, "HOTTRANSPARENCY", 0);
}

// Each percent is 100 when its data is given and 0 when the string is empty.
void Gradients(SkinGenerator& skin, const std::string& name, const std::string& normal, const std::string& hot) {
    skin.Set(name, "GRADIENTDATA", normal);
    skin.Set(name, "GRADIENTPERCENT", normal.empty() ? 0 : 100);
    skin.Set(name, "HOTGRADIENTDATA", hot);
    skin.Set(name, "HOTGRADIENTPERCENT", hot.empty() ? 0 : 100);
}

// ---- What the skin paints -------------------------------------------------

// A section's values as the skin writes them (no parents: every section
// the descriptions read carries its own).
struct Look {
    // transparency, gradient and image are percentages as read from the skin.
    TColor color = 0;
    int transparency = 0, gradient = 0, image = 0;
    std::vector<TsGradPie> steps;
};

// Splits the data at ';' and converts each field with std::stoll, which throws on a field that is
// not a number. Empty data yields no steps.
std::vector<TsGradPie> Steps(const std::string& data) {
    std::vector<long long> words;
    size_t start = 0;
    while (start <= data.size() && !data.empty()) {
        const size_t end = data.find(';', start);
        words.push_back(std::stoll(data.substr(start, end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<TsGradPie> steps;
    // Reads the words in groups of five, one step each. A trailing group of fewer than five words
    // is dropped.
    for (size_t i = 0; i + 5 <= words.size(); i += 5) {
        TsGradPie p;
        p.Color1 = static_cast<TColor>(words[i]);
        p.Color2 = static_cast<TColor>(words[i + 1]);
        p.Percent = static_cast<uint8_t>(words[i + 2]);
        p.Mode1 = static_cast<int32_t>(words[i + 3]);
        steps.push_back(p);
    }
    return steps;
}

// Any nonzero state reads the HOT keys, so states 1, 2 and 3 all look the same here.
Look LookOf(const SkinGenerator& skin, const std::string& section, int state) {
    const bool hot = state != 0;
    const std::string prefix = hot ? "HOT" : "";
    Look look;
    look.color = skin.Color(section, prefix + "COLOR");
    look.transparency = static_cast<int>(skin.Int(section, prefix + "TRANSPARENCY"));
    look.gradient = static_cast<int>(skin.Int(section, prefix + "GRADIENTPERCENT"));
    look.image = static_cast<int>(skin.Int(section, prefix + "IMAGEPERCENT"));
    look.steps = Steps(skin.Value(section, prefix + "GRADIENTDATA"));
    // With no steps the gradient is cancelled, so a caller can read steps[0] whenever gradient is
    // above 0.
    if (look.steps.empty()) look.gradient = 0;
    // A fully see-through section paints neither gradient nor image.
    if (look.transparency == 100) look.gradient = look.image = 0;
    return look;
}

// Extracts the byte at the given shift: 0 for red, 8 for green, 16 for blue.
int Channel(TColor c, int shift) { return static_cast<int>((static_cast<uint32_t>(c) >> shift) & 0xFF); }

TColor Mix(TColor a, TColor b, double t) {  // a at 0, b at 1
    int out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<int>(std::lround(Channel(a, 8 * i) + (Channel(b, 8 * i) - Channel(a, 8 * i)) * t));
    return Rgb(out[0], out[1], out[2]);
}

// The gradient's colour at position pos of length n (rows for the
// vertical kind, columns for the horizontal one): the step that holds it,
// walked linearly from its first to its last pixel.
TColor GradientAt(const std::vector<TsGradPie>& steps, int pos, int n) {
    // Each step covers n*Percent/100 positions, in integer arithmetic, and the last step always
    // runs to n-1. With two 50% steps and n = 10, step 0 covers 0...5 and step 1 covers 5...9.
    // Position 7 is then t = 2/4 = 0.5 into step 1.
    int first = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        int last = std::min(first + n * steps[i].Percent / 100, n - 1);
        if (i + 1 == steps.size()) last = n - 1;
        if (pos <= last || i + 1 == steps.size()) {
            const double t = last > first ? static_cast<double>(pos - first) / (last - first) : 0.0;
            return Mix(steps[i].Color1, steps[i].Color2, std::clamp(t, 0.0, 1.0));
        }
        // Consecutive steps share their boundary position, and the earlier step claims it.
        first = last;
    }
    // Reached only with no steps at all, giving black. ItemColorAt calls this only when steps
    // exist.
    return 0;
}

// A border mask with its four band widths, after they have been fitted to the target size.
struct Border {
    const MaskExpect* mask = nullptr;
    int wl = 0, wt = 0, wr = 0, wb = 0;
};

// A missing mask leaves every width at 0, so BorderColorAt treats no point as inside a band.
Border BorderOf(const SkinGenerator& skin, const std::string& section, const std::string& key, SIZE size) {
    Border b;
    b.mask = skin.Mask(section, key);
    if (!b.mask) return b;
    b.wl = b.mask->wl;
    b.wt = b.mask->wt;
    b.wr = b.mask->wr;
    b.wb = b.mask->wb;
    // Bands wider than half the rectangle are shared out.
    if (b.wl + b.wr > size.cx) b.wl = b.wr = size.cx / 2;
    if (b.wt + b.wb > size.cy) b.wt = b.wb = size.cy / 2;
    return b;
}

// The border mask's colour at `at` of size: only on the outer row or
// column in the middle of a band (a straight part of the outline), where
// the picture is opaque.
std::optional<TColor> BorderColorAt(const Border& b, int state, SIZE size, POINT at, bool* inBand) {
    *inBand = false;
    if (!b.mask) return std::nullopt;
    const MaskExpect& m = *b.mask;
    // A mask with no count is treated as one state, and the state is clamped to the ones that
    // exist.
    const int states = std::max(1, m.imageCount);
    state = std::clamp(state, 0, states - 1);
    const int sw = m.StateWidth(), sh = m.StateHeight();
    const bool left = at.x < b.wl, right = at.x >= size.cx - b.wr;
    const bool top = at.y < b.wt, bottom = at.y >= size.cy - b.wb;
    // Outside every band inBand stays false, and the caller goes on to the content colour.
    if (!left && !right && !top && !bottom) return std::nullopt;
    *inBand = true;
    // Corners are not predicted, because the picture may be rounded there.
    if ((left || right) && (top || bottom)) return std::nullopt;  // a corner
    int sx, sy;
    if (left || right) {
        // The right band maps to the picture's rightmost columns: with sw 18 and a width of 100, x
        // = 99 reads column 17. The middle row is sampled because it is a straight part of the
        // outline.
        sx = left ? at.x : sw - (size.cx - at.x);
        sy = sh / 2;
        // Only the outermost column is checked. Inner band pixels count as in the band but give no
        // colour.
        if (at.x != 0 && at.x != size.cx - 1) return std::nullopt;
    } else {
        sy = top ? at.y : sh - (size.cy - at.y);
        sx = sw / 2;
        if (at.y != 0 && at.y != size.cy - 1) return std::nullopt;
    }
    // The state pictures sit side by side, so a state's column is offset by state*sw.
    const Argb p = m.PixelAt(state * sw + sx, sy);
    // A keyed pixel, or one whose alpha byte is not 255, is not a colour the outline surely shows.
    if (p == kKeyPixel || (p >> 24) != 255) return std::nullopt;
    // With a mask row, the pixel counts only if its mask is grey 0, meaning fully shown.
    if (m.maskType >= 1 && m.PixelAt(state * sw + sx, sh + sy) != GreyPixel(0)) return std::nullopt;
    return ColorOfArgb(p);
}

std::string Label(const std::string& section, int state, const char* where) {
    return section + " state " + std::to_string(state) + " " + where;
}

}  // namespace

// ---- The skin ---------------------------------------------------------------

SkinGenerator DemoSkin() {
    // Starts from an empty generator and writes the global section first.
    SkinGenerator skin = SkinGenerator::Empty();
    const std::string g = "GLOBALINFO";
    skin.Set(g, "VERSION", "7.5");
    skin.Set(g, "AUTHOR", "Vantrelix");
    skin.Set(g, "DESCRIPTION", "Harbour: the demonstration skin");
    skin.Set(g, "BORDERWIDTH", 4);
    skin.Set(g, "TITLEHEIGHT", 28);
    skin.Set(g, "MAXHEIGHT", 22);
    skin.Set(g, "FORMOFFSET", 4);
    skin.Set(g, "ALIGNOFFSET", 1);
    skin.Set(g, "CENTEROFFSET", 2);
    skin.Set(g, "BORDERMODE", 0);
    skin.Set(g, "SHADOW1COLOR", static_cast<long long>(Rgb(0, 0, 0)));
    skin.Set(g, "SHADOW1OFFSET", 1);
    skin.Set(g, "SHADOW1BLUR", 2);
    skin.Set(g, "SHADOW1TRANSPARENCY", 60);
    skin.Set(g, "BISPACE", 1);
    skin.Set(g, "BIVALIGN", 1);
    skin.Set(g, "BIRIGHT", 4);
    skin.Set(g, "BILEFT", 6);
    skin.Set(g, "BITOP", 3);
    skin.Set(g, "BORDERCOLOR", static_cast<long long>(kOutline));
    skin.Set(g, "BIKEEPHUE", 0);
    // Names the generator's master file, which holds the pictures the comments call "in the master
    // bitmap".
    skin.Set(g, "MASTERBITMAP", skin.MasterFileName());
    skin.Set(g, "COLOR", static_cast<long long>(kWindow));
    skin.Set(g, "FONTCOLOR", static_cast<long long>(kInk));
    skin.Set(g, "HOTCOLOR", static_cast<long long>(kMenuHot));

    // Caption buttons: big ones as files, small ones in the master bitmap.
    const int bw = 28, bh = 20;
    const struct {
        const char* big;
        const char* small;
        Glyph glyph;
    } captionButtons[] = {{"BICONCLOSE", "SICONCLOSE", Glyph::Close},
                          {"BICONMAX", "SICONMAX", Glyph::Max},
                          {"BICONMIN", "SICONMIN", Glyph::Min},
                          {"BICONNORM", "SICONNORM", Glyph::Norm}};
    const int sw = 16, sh = 14;
    for (const auto& b : captionButtons) {
        // The big buttons are 32-bit files of four states with a mask row, no band widths and
        // imgType 2. The small ones are the same glyphs drawn at 16 x 14.
        skin.AddImage(g, b.big, Bang(FileKind::Bmp32, 4, 1, bw, bh, CaptionButton(b.glyph, bw, bh), 0, 2));
        skin.AddImage(g, b.small, InMasterGlyph(4, 1, sw, sh, CaptionButton(b.glyph, sw, sh)));
    }

    // Check boxes and radio buttons.
    const int boxSize = 15, smallSize = 11;
    const struct {
        const char *box, *radio, *small;
        int mark;  // 0 none, 1 tick, 2 grey square
    } checks[] = {{"BOXCHECKED", "RADIOCHECKED", "SMALLCHECKED", 1},
                  {"BOXUNCHECKED", "RADIOUNCHECKED", "SMALLUNCHECKED", 0},
                  {"BOXGRAYED", "RADIOGRAYED", "SMALLGRAYED", 2}};
    for (const auto& c : checks) {
        // The box is a 24-bit file and the radio a PNG without a mask row, using imgType 4. The
        // radio gets a dot only for the tick mark, so its grayed form is an empty circle. The
        // small boxes are 11 pixels.
        skin.AddImage(g, c.box, Bang(FileKind::Bmp24, 4, 1, boxSize, boxSize, CheckBox(c.mark, boxSize, 1), 0, 2));
        skin.AddImage(g, c.radio, Bang(FileKind::Png, 4, 0, boxSize, boxSize, Radio(c.mark == 1, boxSize), 0, 4));
        skin.AddImage(g, c.small, InMasterGlyph(4, 1, smallSize, smallSize, CheckBox(c.mark, smallSize, 1)));
    }

    // The form's shadow: inactive and active.
    {
        const int size = 40, band = 12;
        // Two states, with band widths equal to the shadow band, so each border band spans exactly
        // the alpha ramp.
        MaskRequest ex = Bang(FileKind::Png, 2, 0, size, size, Shadow(size, band, 0x70), band);
        skin.AddImage(g, "EXBORDER", ex);
    }

    // The form: the window colour, a frame of two states with rounded top
    // corners; the title a gradient band (inactive slate, active navy).
    Section(skin, "FORM", 2, kWindow, kWindow, kInk, kInk);
    {
        const int size = 30, w = 4;
        // The upper half rounds its corners with radius 6, and the lower half keeps square
        // corners.
        auto frame = Draw(2, size, size, 1, [=](int s, int x, int y) {
            const bool topCorner = y < size / 2;
            const int ring = Ring(x, y, size, size, topCorner ? 6.0 : 0.0);
            if (ring < 0) return Clear();
            if (ring == 0) return Solid(kFrameLine);
            // Rings 1 to 3 take the frame colour by state, inside the dark line, so the frame is 4
            // pixels wide, matching the widths passed to Bang.
            if (ring < w) return Solid(s == 1 ? kFrameActive : kFrameInactive);
            return Solid(kWindow, 255);
        });
        skin.AddImage("FORM", "BORDERSMASK", Bang(FileKind::Bmp24, 2, 1, size, size, frame, w));
    }
    // The inactive state 0 reads the slate keys and the active hot state reads the navy ones.
    Section(skin, "FORMTITLE", 2, kSlateBottom, kNavyBottom, kWhite, kWhite);
    Gradients(skin, "FORMTITLE", Gradient(kSlateTop, kSlateBottom), Gradient(kNavyTop, kNavyBottom));
    Section(skin, "DIALOG", 2, kWindow, kWindow, kInk, kInk);
    // The caption's plate lets the title show through.
    Section(skin, "CAPTION", 2, kNavyBottom, kNavyBottom, Rgb(236, 242, 248), kWhite);
    // Set after Section, which wrote 0, so ItemColorAt reports the caption as see-through.
    skin.Set("CAPTION", "TRANSPARENCY", 100);
    skin.Set("CAPTION", "HOTTRANSPARENCY", 100);
    skin.Set("CAPTION", "GLOW", 0);

    // Menus: the menu line a soft gradient, items white with a teal-tinted
    // hot state in a rounded outline.
    Section(skin, "MENULINE", 1, kLineTop, kLineTop, kInk, kInk);
    Gradients(skin, "MENULINE", Gradient(kLineTop, kLineBottom), Gradient(kLineTop, kLineBottom));
    // A popup menu: the item colour in a slate outline with a white inner line.
    Section(skin, "MAINMENU", 2, kMenu, kMenuHot, kInk, kInk);
    skin.AddImage("MAINMENU", "BORDERSMASK",
                  Bang(FileKind::Bmp24, 1, 1, 12, 12,
                       Draw(1, 12, 12, 1,
                            [](int, int x, int y) {
                                // With radius 0 the inset inside the picture is at least 0.5, so
                                // no pixel is outside and none is keyed.
                                const int ring = Ring(x, y, 12, 12, 0);
                                if (ring == 0) return Solid(kOutline);
                                if (ring == 1) return Solid(kWhite);
                                return Solid(kMenu, 255);
                            }),
                       2));
    Section(skin, "MENUITEM", 2, kMenu, kMenuHot, kInk, kInk);
    skin.AddImage("MENUITEM", "BORDERSMASK",
                  Bang(FileKind::Bmp24, 2, 1, 18, 18,
                       Draw(2, 18, 18, 1,
                            [](int s, int x, int y) {
                                const int ring = Ring(x, y, 18, 18, 3);
                                if (ring < 0) return Clear();
                                // Only the hot state draws the outline. Elsewhere the outline row,
                                // like the body, shows what lies under it.
                                if (ring == 0 && s == 1) return Solid(kOutlineHot);
                                return Solid(kMenu, 255);
                            }),
                       3));
    Section(skin, "SELECTION", 2, kTeal, kTealDark, kWhite, kWhite);

    // Buttons and their relatives: a gradient face in a rounded outline.
    auto buttonBorder = [](int w, int h) {
        // Three states with 3-pixel bands, an outline of radius 3 and a soft inner light.
        return InMasterBorder(3, w, h, 3,
                              Draw(3, w, h, 1, OutlinePainter(w, h, 3, {kOutline, kOutlineHot, kOutlinePressed})));
    };
    const std::string face = Gradient(kFaceTop, kFaceBottom), hotFace = Gradient(kHotTop, kHotBottom);
    // All five sections share one face, one hot face and one outline.
    for (const char* name : {"BUTTON", "TOOLBUTTON", "COLHEADER", "UPDOWNBTN", "COMBOBTN"}) {
        Section(skin, name, 3, kFaceBottom, kHotBottom, kInk, kInk);
        Gradients(skin, name, face, hotFace);
        skin.AddImage(name, "BORDERSMASK", buttonBorder(22, 20));
    }
    skin.Set("BUTTON", "SHOWFOCUS", "true");
    skin.Set("BUTTON", "FADINGENABLED", "1");
    skin.Set("BUTTON", "FADINGITERATIONS", 5);

    // Edits and lists: white in a one-pixel outline that turns teal.
    for (const char* name : {"EDIT", "COMBOBOX"}) {
        Section(skin, name, 3, kWhite, kWhite, kInk, kInk);
        skin.AddImage(name, "BORDERSMASK",
                      Bang(FileKind::Bmp32, 3, 1, 18, 18,
                           Draw(3, 18, 18, 1, OutlinePainter(18, 18, 2, {kOutline, kOutlineHot, kOutlineHot})), 2));
    }
    skin.Set("EDIT", "SHOWFOCUS", "yes");
    // A down-pointing arrow, 9 x 5, in three states.
    skin.AddImage("COMBOBOX", "GLYPHMASK", InMasterGlyph(3, 1, 9, 5, Arrow(1, 9, 5)));

    // States 0 means STATES is not written.
    Section(skin, "CHECKBOX", 0, kWindow, kWindow, kInk, kInk);
    skin.Set("CHECKBOX", "TRANSPARENCY", 100);
    skin.Set("CHECKBOX", "HOTTRANSPARENCY", 100);

    // Panels: the panel colour over a texture of soft diagonal lines.
    Section(skin, "PANEL", 1, kPanel, kPanel, kInk, kInk);
    // With an image percent above 0, ItemColorAt returns no colour for the panel's content.
    skin.Set("PANEL", "IMAGEPERCENT", 40);
    skin.Set("PANEL", "HOTIMAGEPERCENT", 40);
    {
        MaskRequest tex;
        // The same 16 x 16 texture request is added for both the normal and the hot pattern.
        tex.form = ImageForm::Tilde;
        tex.stateWidth = 16;
        tex.stateHeight = 16;
        tex.drawMode = 0;
        tex.picture = PanelTexture(16);
        skin.AddImage("PANEL", "PATTERN", tex);
        skin.AddImage("PANEL", "HOTPATTERN", tex);
    }
    skin.AddImage(
        "PANEL", "BORDERSMASK",
        Bang(FileKind::Bmp24, 1, 1, 24, 24, Draw(1, 24, 24, 1, OutlinePainter(24, 24, 4, {Rgb(170, 184, 200)})), 4));
    // PANEL_LOW carries only a parent, so ItemColorAt refuses to describe it.
    skin.Set("PANEL_LOW", "PARENTCLASS", "PANEL");
    Section(skin, "GROUPBOX", 1, kWindow, kWindow, kTealDark, kTealDark);
    skin.Set("GROUPBOX", "TRANSPARENCY", 100);
    skin.Set("GROUPBOX", "HOTTRANSPARENCY", 100);
    skin.AddImage("GROUPBOX", "BORDERSMASK",
                  Bang(FileKind::Bmp32, 1, 1, 21, 21, Draw(1, 21, 21, 1, OutlinePainter(21, 21, 4, {kOutline})), 4));

    // Scroll bars: arrows and sliders as buttons, tracks a flat colour.
    const char* arrows[] = {"SCROLLBTNTOP", "SCROLLBTNBOTTOM", "SCROLLBTNLEFT", "SCROLLBTNRIGHT"};
    // The index matches Arrow's order: 0 up, 1 down, 2 left, 3 right. In state 0 the outline takes
    // the track colour, so the button's edge blends into the track.
    for (int dir = 0; dir < 4; ++dir) {
        Section(skin, arrows[dir], 3, kTrack, kTrackHot, kInk, kInk);
        skin.AddImage(
            arrows[dir], "BORDERSMASK",
            InMasterBorder(3, 16, 16, 3,
                           Draw(3, 16, 16, 1, OutlinePainter(16, 16, 3, {kTrack, kOutline, kOutlinePressed}))));
        // Vertical arrows are 9 wide by 5 tall; horizontal ones are turned to 5 by 9.
        const bool vertical = dir < 2;
        skin.AddImage(
            arrows[dir], "GLYPHMASK",
            InMasterGlyph(3, 1, vertical ? 9 : 5, vertical ? 5 : 9, Arrow(dir, vertical ? 9 : 5, vertical ? 5 : 9)));
    }
    for (const char* name : {"SCROLLSLIDERV", "SCROLLSLIDERH"}) {
        Section(skin, name, 3, kThumb, kThumbHot, kInk, kInk);
        skin.AddImage(
            name, "BORDERSMASK",
            InMasterBorder(3, 16, 16, 3,
                           Draw(3, 16, 16, 1, OutlinePainter(16, 16, 4, {kThumb, kThumbHot, kOutlinePressed}))));
    }
    // The tracks are flat colours with no pictures.
    for (const char* name : {"SCROLLBAR1H", "SCROLLBAR1V", "SCROLLBAR2H", "SCROLLBAR2V"})
        Section(skin, name, 2, kTrack, kTrackHot, kInk, kInk);

    // Tabs: rounded tops, the selected one joined to the page.
    Section(skin, "TABTOP", 4, kFaceBottom, kWhite, kInk, kInk);
    // The hot gradient runs white to white, a flat white face.
    Gradients(skin, "TABTOP", face, Gradient(kWhite, kWhite));
    skin.AddImage("TABTOP", "BORDERSMASK",
                  Bang(FileKind::Bmp24, 4, 1, 18, 18,
                       Draw(4, 18, 18, 1,
                            [](int s, int x, int y) {
                                // The lower half is measured as if the picture were 30 tall. Its
                                // bottom edge and corners then lie beyond the picture, so the
                                // bottom row stays open to the page.
                                const int ring = Ring(x, y, 18, y < 9 ? 18 : 30, 4);
                                if (ring < 0) return Clear();
                                // Only the hot state 1 draws a teal outline; the other three use
                                // the slate outline.
                                if (ring == 0) return Solid(Pick(s, {kOutline, kOutlineHot, kOutline, kOutline}));
                                return Solid(kWhite, 255);
                            }),
                       3));
    Section(skin, "PAGECONTROL", 1, kWhite, kWhite, kInk, kInk);
    skin.AddImage("PAGECONTROL", "BORDERSMASK",
                  Bang(FileKind::Bmp24, 1, 1, 18, 18, Draw(1, 18, 18, 1, OutlinePainter(18, 18, 0, {kOutline})), 2));
    Section(skin, "TABSHEET", 1, kWhite, kWhite, kInk, kInk);

    // Track bar: a sunken channel and a rounded thumb.
    Section(skin, "TRACKBAR", 2, kWindow, kWindow, kInk, kInk);
    skin.Set("TRACKBAR", "TRANSPARENCY", 100);
    skin.Set("TRACKBAR", "HOTTRANSPARENCY", 100);
    skin.AddImage("TRACKBAR", "SLIDERCHANNEL",
                  Bang(FileKind::Bmp32, 2, 1, 12, 6,
                       Draw(2, 12, 6, 1,
                            [](int s, int x, int y) {
                                // A 12 x 6 channel with radius-2 corners and 2-pixel bands,
                                // outlined in teal when hot.
                                const int ring = Ring(x, y, 12, 6, 2);
                                if (ring < 0) return Clear();
                                if (ring == 0) return Solid(s == 1 ? kOutlineHot : kOutline);
                                return Solid(kTrack);
                            }),
                       2));
    // The same thumb is drawn 11 x 21 and turned to 21 x 11.
    skin.AddImage("TRACKBAR", "SLIDERMASK", Bang(FileKind::Bmp32, 3, 1, 11, 21, Thumb(11, 21), 0, 2));
    skin.AddImage("TRACKBAR", "SLIDERVMASK", Bang(FileKind::Bmp32, 3, 1, 21, 11, Thumb(21, 11), 0, 2));

    // Bars: the tool bar and the status bar in the menu line's gradient.
    for (const char* name : {"TOOLBAR", "STATUSBAR"}) {
        Section(skin, name, 1, kLineBottom, kLineBottom, kInk, kInk);
        Gradients(skin, name, Gradient(kLineTop, kLineBottom), Gradient(kLineTop, kLineBottom));
    }
    return skin;
}

// Appends a backslash when the directory lacks one. An empty directory gives a name relative to
// the working directory.
bool WriteDemoSkin(const SkinGenerator& skin, const std::wstring& skinDirectory, bool packed) {
    std::wstring dir = skinDirectory;
    if (!dir.empty() && dir.back() != L'\\') dir.push_back(L'\\');
    // The packed form is one .asz file; otherwise the skin goes to a folder of that name.
    if (packed) return skin.WritePacked(dir + kDemoSkinName + L".asz");
    return skin.WriteFolder(dir + kDemoSkinName);
}

// ---- Descriptions ---------------------------------------------------------

std::optional<ColorProbe> ItemColorAt(const SkinGenerator& skin, const std::string& section, int state, SIZE size,
                                      POINT at, TColor background) {
    // Points outside the item give no probe.
    if (at.x < 0 || at.y < 0 || at.x >= size.cx || at.y >= size.cy) return std::nullopt;
    // Sections the skin does not have, or that name a parent, are not predicted.
    if (!skin.Options().HasSection(section) || !skin.Value(section, "PARENTCLASS").empty()) return std::nullopt;
    bool inBand = false;
    const Border border = BorderOf(skin, section, "BORDERSMASK", size);
    // A readable outline pixel wins over the content colour.
    if (auto c = BorderColorAt(border, state, size, at, &inBand))
        return ColorProbe{at, *c, 0, Label(section, state, "outline")};
    // Band pixels that give no outline colour are left undescribed.
    if (inBand) return std::nullopt;
    // Any corner picture makes the item's edges unpredictable, so no point is described.
    for (const char* corner : {"IMGTOPLEFT", "IMGTOPRIGHT", "IMGBTMLEFT", "IMGBTMRIGHT"})
        if (skin.Mask(section, corner)) return std::nullopt;

    // A colour the skin does not write is the loader's to choose.
    if (skin.Value(section, state != 0 ? "HOTCOLOR" : "COLOR").empty()) return std::nullopt;
    const Look look = LookOf(skin, section, state);
    // A texture's colours are not predicted.
    if (look.image > 0) return std::nullopt;  // a texture
    TColor content = look.color;
    int tolerance = 0;
    if (look.gradient > 0) {
        // Only mode 1 (horizontal) and mode 0 (vertical) are followed, and both are read from the
        // first step.
        const bool horizontal = look.steps[0].Mode1 == 1;
        if (look.steps[0].Mode1 != 0 && !horizontal) return std::nullopt;
        const TColor g = horizontal ? GradientAt(look.steps, at.x, size.cx) : GradientAt(look.steps, at.y, size.cy);
        // Below 100 the gradient only tints the flat colour. At 40, for example, the result is 60%
        // colour and 40% gradient.
        content = look.gradient >= 100 ? g : Mix(look.color, g, look.gradient / 100.0);
        // Tolerance 2 allows for rounding along the gradient.
        tolerance = 2;
    }
    // A fully see-through item shows its background, with no tolerance.
    if (look.transparency == 100) return ColorProbe{at, background, 0, Label(section, state, "see-through")};
    if (look.transparency != 0) {
        // The transparency is the background's share: at 30, the result is 70% content and 30%
        // background. Each such blend adds 2 to the tolerance.
        content = Mix(content, background, look.transparency / 100.0);
        tolerance += 2;
    }
    return ColorProbe{at, content, tolerance, Label(section, state, look.gradient > 0 ? "gradient" : "face")};
}

std::vector<ColorProbe> DescribeItem(const SkinGenerator& skin, const std::string& section, int state, SIZE size,
                                     TColor background) {
    // Probes seven points: the centre, the middle of each edge, and the centre column at a quarter
    // and at three quarters of the height. Points that give no colour are dropped, so a zero size
    // yields nothing.
    const int cx = size.cx / 2, cy = size.cy / 2;
    const POINT points[] = {{cx, cy},          {cx, 0},           {cx, size.cy - 1},    {0, cy},
                            {size.cx - 1, cy}, {cx, size.cy / 4}, {cx, size.cy * 3 / 4}};
    std::vector<ColorProbe> probes;
    for (const POINT& p : points)
        if (auto probe = ItemColorAt(skin, section, state, size, p, background)) probes.push_back(*probe);
    return probes;
}

// Unlike DescribeItem, only the four edge midpoints are tried, and only outline pixels are
// reported.
std::vector<ColorProbe> DescribeMask(const SkinGenerator& skin, const std::string& section, const std::string& key,
                                     int state, SIZE size, TColor background) {
    (void)background;  // the chosen points are opaque
    const Border border = BorderOf(skin, section, key, size);
    std::vector<ColorProbe> probes;
    if (!border.mask) return probes;
    const int cx = size.cx / 2, cy = size.cy / 2;
    for (const POINT p : {POINT{cx, 0}, POINT{cx, size.cy - 1}, POINT{0, cy}, POINT{size.cx - 1, cy}}) {
        bool inBand = false;
        if (auto c = BorderColorAt(border, state, size, p, &inBand))
            probes.push_back({p, *c, 0, section + "." + key + " state " + std::to_string(state) + " outline"});
    }
    return probes;
}

// Reads the state picture directly at picture coordinates, without the band mapping BorderColorAt
// uses. The opacity and mask rules are the same.
std::optional<ColorProbe> PictureColorAt(const SkinGenerator& skin, const std::string& section, const std::string& key,
                                         int state, POINT at) {
    const MaskExpect* e = skin.Mask(section, key);
    if (!e || at.x < 0 || at.y < 0 || at.x >= e->StateWidth() || at.y >= e->StateHeight()) return std::nullopt;
    const int sx = std::clamp(state, 0, std::max(1, e->imageCount) - 1) * e->StateWidth() + at.x;
    const Argb p = e->PixelAt(sx, at.y);
    if (p == kKeyPixel || (p >> 24) != 255) return std::nullopt;
    if (e->maskType >= 1 && e->PixelAt(sx, e->StateHeight() + at.y) != GreyPixel(0)) return std::nullopt;
    return ColorProbe{at, ColorOfArgb(p), 0, section + "." + key + " state " + std::to_string(state)};
}

namespace {

// The first point of the state picture whose 3 x 3 neighbourhood is all
// the colour `mark`.
POINT MarkPoint(const std::string& key, TColor mark) {
    // Built once, on the first call, and shared by every later call.
    static const SkinGenerator skin = DemoSkin();
    const MaskExpect* e = skin.Mask("GLOBALINFO", key);
    if (!e) return {0, 0};
    // The outermost rows and columns are skipped, so the 3 x 3 neighbourhood stays inside the
    // state picture.
    for (int y = 1; y + 1 < e->StateHeight(); ++y)
        for (int x = 1; x + 1 < e->StateWidth(); ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1 && all; ++dy)
                for (int dx = -1; dx <= 1 && all; ++dx) {
                    // Only state 0 is searched, and a neighbour that is keyed, not opaque or
                    // masked breaks the patch.
                    const auto c = PictureColorAt(skin, "GLOBALINFO", key, 0, {x + dx, y + dy});
                    all = c && c->color == mark;
                }
            if (all) return {x, y};
        }
    // {0,0} is returned both when the mask is missing and when no patch is found.
    return {0, 0};
}

}  // namespace

// The tick and the dot are teal in state 0.
POINT DemoCheckMarkPoint() { return MarkPoint("BOXCHECKED", kTeal); }
POINT DemoRadioDotPoint() { return MarkPoint("RADIOCHECKED", kTeal); }
// The close cross is white in state 0, so a white 3 x 3 patch lies on one of its strokes.
POINT DemoCloseCrossPoint() { return MarkPoint("BICONCLOSE", kWhite); }

}  // namespace skingen
