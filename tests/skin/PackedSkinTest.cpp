// Packed skins: the reader over sound, odd and broken ".asz" files, and a
// manager that keeps its skin when a packed one cannot be read.
#include <gtest/gtest.h>

#include <algorithm>

#include "skin/data/acSkinPack.h"
#include "tests/skin/ManagerFixture.h"
#include "toolkit/core/SysUtils.h"

namespace {

using namespace skingen;
using mgrtest::Wide;

// Wraps the bytes in a fresh memory stream. For empty input the write is skipped, and the stream
// stays empty.
std::unique_ptr<TacSkinConvertor> ConvertorOf(const std::vector<uint8_t>& bytes) {
    auto c = std::make_unique<TacSkinConvertor>();
    c->PackedData = std::make_unique<TMemoryStream>();
    if (!bytes.empty()) c->PackedData->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    return c;
}

// The whole stream is read from position 0, whatever position it was left at.
std::vector<uint8_t> Content(TMemoryStream& s) {
    std::vector<uint8_t> out(static_cast<size_t>(s.Size()));
    s.SetPosition(0);
    if (!out.empty()) s.ReadBuffer(out.data(), static_cast<int32_t>(out.size()));
    return out;
}

enum class Outcome { Whole, OptionsOnly, NotPacked, Damaged, NoOptions };

// The mixed-case options name and lower-case image names still read whole. The default branch
// makes every other damage (a cut stream, wrong sizes, counts or lengths) an error.
Outcome Expected(PackVariant v) {
    switch (v) {
        case PackVariant::Sound:
        case PackVariant::OptionsMixedCase:
        case PackVariant::LowerCaseImageName: return Outcome::Whole;
        case PackVariant::OptionsOnly: return Outcome::OptionsOnly;
        case PackVariant::WrongMagic: return Outcome::NotPacked;
        case PackVariant::NoOptions: return Outcome::NoOptions;
        default: return Outcome::Damaged;
    }
}

class PackVariants : public ::testing::TestWithParam<PackVariant> {};

// For an error outcome the reader must throw and leave the convertor null. Only the not-packed
// case checks the exact message. For the other outcomes the options must come back byte for byte.
TEST_P(PackVariants, ReadWithoutReadingPastTheData) {
    const SkinGenerator skin;
    const PackVariant variant = GetParam();
    const PackLayout layout = MakeVariant(skin.Layout(), variant);
    auto convertor = ConvertorOf(BuildPack(layout));
    const Outcome outcome = Expected(variant);
    if (outcome == Outcome::NotPacked || outcome == Outcome::Damaged || outcome == Outcome::NoOptions) {
        try {
            UnpackSkinData(convertor);
            FAIL() << "no error";
        } catch (const Exception& e) {
            if (outcome == Outcome::NotPacked) {
                EXPECT_EQ(e.Message(), L"Loaded data is not a packed AlphaSkin file");
            }
            EXPECT_FALSE(e.Message().empty());
        }
        // The convertor is released on error, not left half filled.
        EXPECT_EQ(convertor, nullptr);
        return;
    }
    UnpackSkinData(convertor);
    ASSERT_NE(convertor, nullptr);
    ASSERT_NE(convertor->Options, nullptr);
    EXPECT_EQ(Content(*convertor->Options), skin.OptionsBytes());
    if (outcome == Outcome::OptionsOnly) {
        EXPECT_EQ(convertor->ImageCount, 0);
        EXPECT_TRUE(convertor->Files.empty());
        return;
    }
    // Every entry starts where the previous zlib stream ended.
    EXPECT_EQ(convertor->ImageCount, static_cast<int>(layout.entries.size()) - 1);
    ASSERT_EQ(convertor->Files.size(), layout.entries.size() - 1);
    using Entry = std::pair<std::wstring, std::vector<uint8_t>>;
    std::vector<Entry> written, read;
    // Names are compared in upper case and both lists are sorted, so neither the reader's order
    // nor its letter case affects the match.
    for (const PackEntry& e : layout.entries)
        if (UpperCase(Wide(e.name)) != L"OPTIONS.DAT") written.emplace_back(UpperCase(Wide(e.name)), e.content);
    for (const TacImageItem& item : convertor->Files) {
        const std::wstring upper = UpperCase(item.FileName);
        // IsBitmap follows the ".BMP" suffix: "BUTTON.BMP" is a bitmap, and a name of four
        // characters or fewer never is.
        EXPECT_EQ(item.IsBitmap, upper.size() > 4 && upper.substr(upper.size() - 4) == L".BMP") << upper;
        if (variant == PackVariant::LowerCaseImageName) {
            EXPECT_EQ(item.FileName, LowerCase(item.FileName));
        }
        read.emplace_back(upper, Content(*item.FileStream));
    }
    std::sort(written.begin(), written.end());
    std::sort(read.begin(), read.end());
    EXPECT_TRUE(read == written) << "the entries' names or contents differ from what was packed";
}

// Each case is named by PackVariantName, e.g.
// "All/PackVariants.ReadWithoutReadingPastTheData/HugeSize".
INSTANTIATE_TEST_SUITE_P(All, PackVariants, ::testing::ValuesIn(AllPackVariants()),
                         [](const auto& info) { return std::string(PackVariantName(info.param)); });

// A missing file must not throw here, and the convertor stays null.
TEST(PackedSkinFileTest, AMissingFileLeavesTheConvertorAsItWas) {
    std::unique_ptr<TacSkinConvertor> convertor;
    LoadPackedSkinFile(L"Z:\\no\\such\\skin.asz", convertor, true);
    EXPECT_EQ(convertor, nullptr);
}

// With the flag true, the packed bytes are dropped after unpacking while the files stay. With
// false, PackedData keeps the file's bytes.
TEST(PackedSkinFileTest, FreePackedDataKeepsTheUnpackedFiles) {
    ScratchDir dir(L"pack");
    const SkinGenerator skin;
    ASSERT_TRUE(skin.WritePacked(dir / L"S.asz"));
    std::unique_ptr<TacSkinConvertor> convertor;
    LoadPackedSkinFile(dir / L"S.asz", convertor, true);
    ASSERT_NE(convertor, nullptr);
    EXPECT_EQ(convertor->PackedData, nullptr);
    EXPECT_EQ(convertor->Files.size(), skin.Files().size() - 1);
    LoadPackedSkinFile(dir / L"S.asz", convertor, false);
    ASSERT_NE(convertor->PackedData, nullptr);
    EXPECT_GT(convertor->PackedData->Size(), 0);
}

// A packed skin that cannot be read is reported, and the skin in use stays.
class BrokenPackLoad : public mgrtest::ManagerTest, public ::testing::WithParamInterface<PackVariant> {};

// The good pack loads without a box. The bad pack differs in description and button colour, so a
// partial load would show. Exactly one box must report it, and the skin's name, data, masks,
// sections and button colour must all stay as they were.
TEST_P(BrokenPackLoad, KeepsThePreviousSkin) {
    SkinGenerator good;
    good.Set("GLOBALINFO", "DESCRIPTION", "good");
    Load(good, true, L"Good");
    ASSERT_TRUE(boxes.Texts().empty());
    const size_t masks = manager->ma.size(), sections = manager->gd.size();
    const TColor button = Section("BUTTON").Color;

    SkinGenerator bad;
    bad.Set("GLOBALINFO", "DESCRIPTION", "bad");
    bad.Set("BUTTON", "COLOR", 0x010203);
    WritePacked(bad, L"Bad", GetParam());
    manager->SetSkinName(L"Bad");

    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_FALSE(boxes.Texts()[0].empty());
    EXPECT_EQ(manager->SkinName(), L"Good");
    EXPECT_TRUE(manager->SkinData->Active);
    EXPECT_EQ(manager->SkinData->Description, L"good");
    EXPECT_EQ(manager->ma.size(), masks);
    EXPECT_EQ(manager->gd.size(), sections);
    EXPECT_EQ(Section("BUTTON").Color, button);
}

// These are the variants the reader test expects to throw.
std::vector<PackVariant> BrokenVariants() {
    std::vector<PackVariant> out;
    for (PackVariant v : AllPackVariants()) {
        const Outcome o = Expected(v);
        if (o == Outcome::NotPacked || o == Outcome::Damaged || o == Outcome::NoOptions) out.push_back(v);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(All, BrokenPackLoad, ::testing::ValuesIn(BrokenVariants()),
                         [](const auto& info) { return std::string(PackVariantName(info.param)); });

}  // namespace
