// The coder framework: chains and their reference counts, live-object checks,
// text formats and the stream, file and string operations.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "tests/zip/crypto/CryptoTestUtil.h"
#include "zip/crypto/ZipHashes.h"
#include "zip/crypto/ZipRijndael.h"

using namespace zc;
using cryptotest::Hex;

namespace {

// Runs the call and checks the Message of the Exception it throws; a normal return is recorded as
// a failure without ending the test, and any other exception type is left to gtest.
void ExpectMessage(const std::function<void()>& call, const std::wstring& text) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), text);
    }
}

// The message expected whenever SetProtection would close a loop.
const wchar_t* kCircular = L"Circular Protection detected, Protection Object is invalid.";

// SetProtection links a coder to the next one; a link that would make a loop must throw and keep
// the old link.
TEST(ProtectionChainTest, CircularChainsAreRefusedAndNothingChanges) {
    auto a = MakeProtection<TProtection>();
    auto b = MakeProtection<TProtection>();
    a->SetProtection(b.get());
    // a already points to b, so b to a would be a loop of two.
    ExpectMessage([&] { b->SetProtection(a.get()); }, kCircular);
    EXPECT_EQ(b->Protection(), nullptr);
    // A link to itself is a loop of one, and a must still point to b.
    ExpectMessage([&] { a->SetProtection(a.get()); }, kCircular);
    EXPECT_EQ(a->Protection(), b.get());
    // Longer rings too: A -> B -> C, then C -> A.
    auto c = MakeProtection<TProtection>();
    b->SetProtection(c.get());
    ExpectMessage([&] { c->SetProtection(a.get()); }, kCircular);
}

// The count for next is 2 in the inner scope, its own reference plus head's link; AddRef raises it
// to 3 and Release brings it back to 2.
TEST(ProtectionChainTest, CountedReferencesFreeTheCoderWithTheLastOne) {
    TProtection* raw = nullptr;
    {
        auto head = MakeProtection<TProtection>();
        {
            auto next = MakeProtection<TProtection>();
            raw = next.get();
            head->SetProtection(raw);
            EXPECT_EQ(raw->AddRef(), 3);
            EXPECT_EQ(raw->Release(), 2);
        }
        // After next leaves scope, only head's link holds the last reference.
        EXPECT_TRUE(IsObjectOfClass<TProtection>(raw));  // the chain still holds it
        // Unlinking drops that last reference, so the coder is freed and its address is no longer
        // seen as a live TProtection.
        head->SetProtection(nullptr);
        EXPECT_FALSE(IsObjectOfClass<TProtection>(raw));
    }
    // Not a live coder: counts are 0 and nothing is touched.
    EXPECT_EQ(raw->AddRef(), 0);
    EXPECT_EQ(raw->Release(), 0);
}

// A coder on the stack is linked by address; when it is destroyed, the head's link must become
// null.
TEST(ProtectionChainTest, ACoderThatIsGoneDropsOutOfTheChain) {
    TProtection head;
    {
        TProtection owned;  // owned by this scope, not by its count
        head.SetProtection(&owned);
        EXPECT_EQ(head.Protection(), &owned);
    }
    EXPECT_EQ(head.Protection(), nullptr);
    TObject plain;
    // The check must reject a plain TObject and null, and it matches base classes: MD4 counts as a
    // THash but not as a TCipher.
    EXPECT_FALSE(IsObjectOfClass<TProtection>(&plain));
    EXPECT_FALSE(IsObjectOfClass<TProtection>(nullptr));
    THash_MD4 md4;
    EXPECT_TRUE(IsObjectOfClass<THash>(&md4));
    EXPECT_FALSE(IsObjectOfClass<TCipher>(&md4));
}

// The callback is tied to owner; once owner is destroyed, ReportProgress must not call it.
TEST(ProtectionChainTest, ProgressGoesOnlyToALiveOwner) {
    int calls = 0;
    {
        TProtection owner;
        SetProgressCallback([&](TObject*, int64_t, int64_t) { ++calls; }, &owner);
        ReportProgress(nullptr, 1, 2);
        EXPECT_EQ(calls, 1);
    }
    ReportProgress(nullptr, 1, 2);
    EXPECT_EQ(calls, 1);
    // Clears the global callback so that later tests do not call a lambda holding a reference to
    // the dead local.
    SetProgressCallback(nullptr);
}

// Format 1 copies bytes, format 0 gives an empty result, an unknown number throws, and
// kUseDefaultFormat resolves to 4196, whose placeholder throws.
TEST(TextFormatTest, RegistryNamesAndConversions) {
    const std::string bytes("a\0b", 3);
    EXPECT_EQ(BytesToText(bytes, 1), bytes);
    EXPECT_EQ(TextToBytes(bytes, 1), bytes);
    EXPECT_EQ(BytesToText(bytes, 0), "");
    // A null pointer gives an empty result, and length -1 stops at the first zero byte, so
    // "abc\0def" gives "abc".
    EXPECT_EQ(BytesToText(nullptr, 5, 1), "");
    EXPECT_EQ(BytesToText("abc\0def", -1, 1), "abc");
    ExpectMessage([&] { BytesToText(bytes, 7); }, L"String Format \"7\" not exists.");
    ExpectMessage([&] { BytesToText(bytes, kUseDefaultFormat); }, L"Not Implemented 4");
    // Empty input with the default format returns empty without reaching the placeholder.
    EXPECT_EQ(BytesToText("", 0, kUseDefaultFormat), "");

    struct Row {
        int format;
        const wchar_t* name;
        const wchar_t* failure;
    };
    const Row rows[] = {{1, L"copy Input to Output", nullptr},
                        {16, L"Hexadecimal", L"Not Implemented 2"},
                        {1016, L"Hexadecimal lowercase", L"Not implemented 3"},
                        {4196, L"MIME Base 64", L"Not Implemented 4"},
                        {21845, L"UU Coding", L"Not implemented 5"},
                        {22616, L"XX Coding", L"Not implemented 6"}};
    std::vector<const TStringFormat*> registered = RegisteredTextFormats();
    ASSERT_EQ(registered.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.format);
        const TStringFormat* f = FindTextFormat(r.format);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(registered[i], f);  // in the order of the table
        EXPECT_EQ(f->Name(), r.name);
        // IsValid with a false third argument must return true even for placeholders; with true it
        // must throw.
        EXPECT_TRUE(f->IsValid("x", 1, false));
        if (!r.failure) continue;
        ExpectMessage([&] { f->ToStr("x", 1); }, r.failure);
        ExpectMessage([&] { f->StrTo("x", 1); }, r.failure);
        ExpectMessage([&] { f->IsValid("x", 1, true); }, r.failure);
        ExpectMessage([&] { TextToBytes("x", 1, r.format); }, r.failure);
        // A placeholder's ToStr with zero length returns empty instead of throwing.
        EXPECT_EQ(f->ToStr(nullptr, 0), "");
    }
    EXPECT_EQ(FindTextFormat(kUseDefaultFormat), FindTextFormat(4196));
    EXPECT_EQ(DefaultTextFormat(), 4196);
}

// A format of the caller's that takes number 16: it replaces the placeholder
// in its place, and is named after its class.
class TStringFormat_Reversed : public TStringFormat {
public:
    // Reverses the bytes; BytesToText with format 16 must reach this method.
    std::string StrTo(const void* value, size_t len) const override {
        std::string s(static_cast<const char*>(value), len);
        return std::string(s.rbegin(), s.rend());
    }
    int Format() const override { return 16; }
    // Values starting with "!" are not taken, either way.
    bool IsValid(const void* value, size_t len, bool) const override {
        // Zero length is accepted before value[0] is read, so empty input never touches the
        // pointer.
        return len == 0 || static_cast<const char*>(value)[0] != '!';
    }
};

TEST(TextFormatTest, RegisteringReplacesByNumber) {
    // Static, so the pointer kept by the registry stays valid after the test ends.
    static const TStringFormat_Reversed reversed;
    RegisterTextFormats({&reversed});
    EXPECT_EQ(FindTextFormat(16), &reversed);
    EXPECT_EQ(RegisteredTextFormats().size(), 6u);
    // Replacement keeps its place: the table still holds 6 entries, and index 1 is where format 16
    // sits.
    EXPECT_EQ(RegisteredTextFormats()[1], &reversed);
    EXPECT_EQ(reversed.Name(), L"Reversed");
    EXPECT_EQ(BytesToText("abc", 3, 16), "cba");
    // The failure messages name the format and differ by direction: to text versus from text.
    ExpectMessage([] { BytesToText("!x", 2, 16); }, L"Input can not be convert to Reversed Format.");
    ExpectMessage([] { TextToBytes("!x", 2, 16); }, L"Input is not an valid Reversed Format.");
    // Puts the hex placeholder back so later tests see the original table.
    RegisterTextFormats({&TStringFormat_HEX::Class()});
    EXPECT_EQ(FindTextFormat(16), &TStringFormat_HEX::Class());
}

TEST(CoderStreamTest, CodeStreamInPlaceOnOneStream) {
    std::string data(10000, '\0');
    // data[i] = 31i mod 256, so the bytes vary across blocks.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31);
    TMemoryStream ms;
    ms.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
    TCipher_Rijndael enc("key");
    enc.SetMode(cmCTR);
    // A null destination codes in place, and size -1 covers all 10000 bytes even though the write
    // left the position at the end.
    enc.CodeStream(&ms, nullptr, -1, paEncode);
    EXPECT_EQ(ms.Size(), 10000);
    std::string coded(static_cast<const char*>(ms.Memory()), 10000);
    EXPECT_NE(coded, data);
    TCipher_Rijndael dec("key");
    dec.SetMode(cmCTR);
    dec.CodeStream(&ms, &ms, -1, paDecode);
    EXPECT_EQ(std::string(static_cast<const char*>(ms.Memory()), 10000), data);

    // A part of the stream from its position, into another stream.
    TMemoryStream out;
    // With size 50, coding starts at the current position, 100; the expected bytes come from a
    // fresh CTR cipher, so the counter starts from the beginning for the slice and not from its
    // offset in the stream.
    ms.SetPosition(100);
    TCipher_Rijndael part("key");
    part.SetMode(cmCTR);
    part.CodeStream(&ms, &out, 50, paEncode);
    EXPECT_EQ(out.Size(), 50);
    std::string expect = data.substr(100, 50);
    TCipher_Rijndael k("key");
    k.SetMode(cmCTR);
    k.EncodeBuffer(expect.data(), expect.data(), 50);
    EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), 50), expect);
}

// A stream of 3 GiB that holds nothing: a byte reads as the low byte of its
// position, and writes are only recorded.
class TSparseStream : public TStream {
public:
    int32_t Read(void* buffer, int32_t count) override {
        auto* p = static_cast<uint8_t*>(buffer);
        // Byte i gets the low 8 bits of position_ + i; at 2^31 + 16 the first byte is 16.
        for (int32_t i = 0; i < count; ++i) p[i] = static_cast<uint8_t>(position_ + i);
        position_ += count;
        return count;
    }
    int32_t Write(const void* buffer, int32_t count) override {
        writes.emplace_back(position_, std::string(static_cast<const char*>(buffer), count));
        position_ += count;
        return count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        // Any origin other than beginning or current is taken relative to the 3 GiB end.
        position_ = origin == soBeginning ? offset : origin == soCurrent ? position_ + offset : Size() + offset;
        return position_;
    }
    int64_t Size() override { return int64_t{3} << 30; }
    std::vector<std::pair<int64_t, std::string>> writes;

private:
    int64_t position_ = 0;
};

TEST(CoderStreamTest, PositionsPast2GiBStayWhereTheyAre) {
    TSparseStream s;
    // 2^31 + 16 is past the int32 range, so a position cut to 32 bits would show up in the
    // recorded writes.
    const int64_t start = (int64_t{1} << 31) + 16;
    s.SetPosition(start);
    TCipher_Rijndael enc("key");
    enc.SetMode(cmCTR);
    enc.CodeStream(&s, &s, 5000, paEncode);
    // 5000 bytes must arrive as two writes, 4096 then 904, with the second starting exactly 4096
    // bytes later.
    ASSERT_EQ(s.writes.size(), 2u);
    EXPECT_EQ(s.writes[0].first, start);
    EXPECT_EQ(s.writes[1].first, start + 4096);
    std::string coded = s.writes[0].second + s.writes[1].second;
    TCipher_Rijndael dec("key");
    dec.SetMode(cmCTR);
    // Decoding with a fresh CTR cipher must give back the fill pattern, the low byte of start + i.
    dec.DecodeBuffer(coded.data(), coded.data(), coded.size());
    for (size_t i = 0; i < coded.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(coded[i]), static_cast<uint8_t>(start + static_cast<int64_t>(i))) << i;
}

TEST(CoderStreamTest, CodeStringAndCodeFile) {
    TCipher_Rijndael enc("k"), dec("k");
    // Format 1 returns raw bytes, so the coded string keeps the input length of 11.
    std::string coded = enc.CodeString("hello world", paEncode, 1);
    EXPECT_EQ(coded.size(), 11u);
    EXPECT_NE(coded, "hello world");
    EXPECT_EQ(dec.CodeString(coded, paDecode, 1), "hello world");
    EXPECT_EQ(enc.CodeString("", paEncode, 1), "");
    // The default format is the 4196 placeholder, so it throws.
    ExpectMessage([&] { enc.CodeString("abc", paEncode, kUseDefaultFormat); }, L"Not Implemented 4");

    wchar_t tmp[MAX_PATH];
    // GetTempPathW returns the path with a trailing backslash, so the file names are appended
    // directly.
    GetTempPathW(MAX_PATH, tmp);
    std::wstring src = std::wstring(tmp) + L"vx_coder_src.bin", dst = std::wstring(tmp) + L"vx_coder_dst.bin";
    {
        TFileStream f(src, fmCreate);
        std::string data(5000, 'r');
        f.WriteBuffer(data.data(), 5000);
    }
    {
        // An old, longer file at the destination is cut to the coded size.
        TFileStream f(dst, fmCreate);
        std::string junk(9000, 'j');
        f.WriteBuffer(junk.data(), 9000);
    }
    TCipher_Rijndael fileEnc("k");
    // The 9000-byte destination must be cut to the 5000 coded bytes.
    fileEnc.CodeFile(src, dst, paEncode);
    {
        TFileStream f(dst, fmOpenRead);
        EXPECT_EQ(f.Size(), 5000);
    }
    TCipher_Rijndael fileDec("k");
    fileDec.CodeFile(dst, dst, paDecode);  // the same name: in place
    {
        TFileStream f(dst, fmOpenRead);
        std::string back(5000, '\0');
        f.ReadBuffer(back.data(), 5000);
        EXPECT_EQ(back, std::string(5000, 'r'));
    }
    // Calculating reads the file and writes nothing.
    THash_MD4 md4;
    // paCalc with an empty destination name only feeds the hash; the digest must equal CalcString
    // over the same 5000 bytes.
    md4.CodeFile(src, L"", paCalc);
    EXPECT_EQ(Hex(md4.DigestKey(), 16), Hex(THash_MD4::CalcString(std::string(5000, 'r'), nullptr, 1)));
    DeleteFileW(src.c_str());
    DeleteFileW(dst.c_str());
}

TEST(CoderUnitTest, SmallRoutinesAndPlaceholders) {
    // Rotating 0x80000001 left by 1 wraps the top bit to bit 0 and moves bit 0 to bit 1, giving 3.
    EXPECT_EQ(RotateLeft(0x80000001u, 1), 3u);
    EXPECT_EQ(ByteSwap32(0x11223344u), 0x44332211u);
    // CompareBytes returns the difference of the first unequal bytes, here 'c' - 'd' = -1.
    EXPECT_EQ(CompareBytes("abc", "abd", 3), 'c' - 'd');
    EXPECT_EQ(CompareBytes("abc", "abc", 3), 0);
    uint8_t x[3];
    // 01^03 = 02, 02^02 = 00 and 03^01 = 02, so the result is "020002".
    XorBytes("\x01\x02\x03", "\x03\x02\x01", 3, x);
    EXPECT_EQ(Hex(x, 3), "020002");
    EXPECT_GE(ProcessorClass(), 4);
    // Each placeholder must throw its exact message.
    ExpectMessage([] { TProtection::Identity(); }, L"Not implemented 13");
    ExpectMessage([] { ByteSwapBlock(nullptr, 0); }, L"Not implemented 8");
    ExpectMessage([] { SwapIntegerOld(1); }, L"Not implemented: SwapInt");
    ExpectMessage([] { SwapIntegerBlockOld(nullptr, 0); }, L"Not implemented 7");
}

}  // namespace
