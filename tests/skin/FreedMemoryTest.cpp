// The watch over freed memory that every skin test runs under: a write into
// a freed block is found, by the check after a test and when the block
// leaves the quarantine, with its block, size and first changed byte; a
// clean run finds nothing.
#include "tests/skin/FreedMemory.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using freedmem::FreedWrite;

struct Probe {
    unsigned char bytes[40];
};

// A probe made and freed; the pointer goes through a volatile so that the
// compiler keeps the allocation and the writes after the free.
unsigned char* FreedProbe() {
    Probe* volatile probe = new Probe{};
    unsigned char* bytes = probe->bytes;
    delete probe;
    return bytes;
}

void WriteInto(unsigned char* freed, size_t offset, unsigned char value) {
    static_cast<volatile unsigned char*>(freed)[offset] = value;
}

// Frees blocks until the quarantine's bound has pushed every earlier block
// out.
void PushOut(size_t bound) {
    for (size_t freed = 0; freed <= 2 * bound; freed += 256) {
        unsigned char* volatile block = new unsigned char[256];
        delete[] block;
    }
}

class FreedMemoryTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(freedmem::TakeFreedWrites().empty()); }
};

TEST_F(FreedMemoryTest, AFreedBlockIsFilledAndKept) {
    unsigned char* freed = FreedProbe();
    for (size_t i = 0; i < sizeof(Probe); ++i) ASSERT_EQ(freed[i], freedmem::kFreedByte) << i;
    EXPECT_GE(freedmem::KeptBytes(), sizeof(Probe));
    EXPECT_TRUE(freedmem::TakeFreedWrites().empty());
}

TEST_F(FreedMemoryTest, AWriteIsFoundWithItsBlockSizeAndFirstChangedByte) {
    unsigned char* freed = FreedProbe();
    WriteInto(freed, 29, 0x00);
    WriteInto(freed, 13, 0x7F);
    const std::vector<FreedWrite> writes = freedmem::TakeFreedWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].block, freed);
    EXPECT_EQ(writes[0].size, sizeof(Probe));
    EXPECT_EQ(writes[0].offset, 13u);
    EXPECT_EQ(writes[0].value, 0x7F);
    EXPECT_FALSE(writes[0].leaving);
    // Found once: the block holds the fill again.
    EXPECT_EQ(freed[29], freedmem::kFreedByte);
    EXPECT_TRUE(freedmem::TakeFreedWrites().empty());
}

TEST_F(FreedMemoryTest, AWriteIsFoundWhenTheBlockLeavesTheQuarantine) {
    constexpr size_t kBound = 16 * 1024;
    const size_t bound = freedmem::SetQuarantineBytes(kBound);
    unsigned char* freed = FreedProbe();
    WriteInto(freed, sizeof(Probe) - 1, 0x01);
    PushOut(kBound);
    EXPECT_LE(freedmem::KeptBytes(), kBound);
    freedmem::SetQuarantineBytes(bound);
    const std::vector<FreedWrite> writes = freedmem::TakeFreedWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].block, freed);
    EXPECT_EQ(writes[0].size, sizeof(Probe));
    EXPECT_EQ(writes[0].offset, sizeof(Probe) - 1);
    EXPECT_TRUE(writes[0].leaving);
}

TEST_F(FreedMemoryTest, ACleanRunFindsNothing) {
    constexpr size_t kBound = 16 * 1024;
    const size_t bound = freedmem::SetQuarantineBytes(kBound);
    for (int i = 0; i < 100; ++i) {
        std::vector<std::wstring>* volatile texts = new std::vector<std::wstring>(10, std::wstring(50, L'x'));
        texts->push_back(L"more");
        delete texts;
    }
    PushOut(kBound);
    freedmem::SetQuarantineBytes(bound);
    EXPECT_TRUE(freedmem::TakeFreedWrites().empty());
}

TEST_F(FreedMemoryTest, AWatchKeepsEveryBlockPastTheBound) {
    constexpr size_t kBound = 4 * 1024;
    const size_t bound = freedmem::SetQuarantineBytes(kBound);
    {
        freedmem::FreedMemoryWatch watch;
        PushOut(kBound);
        EXPECT_GT(freedmem::KeptBytes(), kBound);
        EXPECT_GT(freedmem::FreedMemoryWatch::FreedBlocks(), kBound / 256);
    }
    EXPECT_LE(freedmem::KeptBytes(), kBound);
    freedmem::SetQuarantineBytes(bound);
}

// What the listener runs after each test: the test that made the write
// fails, and the failure names the block.
void WriteAfterFreeAndReport() {
    WriteInto(FreedProbe(), 5, 0x42);
    freedmem::ReportFreedWrites();
}

TEST_F(FreedMemoryTest, TheReportFailsTheTestThatWrote) {
    EXPECT_NONFATAL_FAILURE(WriteAfterFreeAndReport(), "of 40 bytes was written after it was freed: byte 5 holds 0x42");
    freedmem::ReportFreedWrites();
}

TEST(FreedMemoryDescribe, SaysBlockSizeOffsetAndWhere) {
    int somewhere = 0;
    const std::string text = freedmem::Describe(FreedWrite{&somewhere, 24, 8, 0x00, true});
    EXPECT_NE(text.find("of 24 bytes was written after it was freed: byte 8 holds 0x00 instead of the fill 0xDD"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("when the block left the quarantine"), std::string::npos) << text;
}

}  // namespace
