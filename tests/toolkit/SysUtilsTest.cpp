/*
 * Checks the toolkit's string, number, date, path, file and system helpers against fixed expected
 * values, most of them in tables whose failing row is printed with its input. Tests that depend on
 * locale separators or formats change the global FormatSettings and put it back, either through
 * SeparatorScope or through a saved copy. This keeps later tests independent of earlier ones. The
 * file tests create, rename, date-stamp, hide and delete files inside a ScratchDir.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/Scratch.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/Streams.h"
#include "toolkit/core/SysUtils.h"

namespace {
// Injects the locale separators for one test.
struct SeparatorScope {
    // Member initializers run before the constructor body, so this copy holds the settings from
    // before the separators change.
    TFormatSettings saved = FormatSettings;
    SeparatorScope(wchar_t decimal, wchar_t thousand) {
        FormatSettings.DecimalSeparator = decimal;
        FormatSettings.ThousandSeparator = thousand;
    }
    // Restores the whole structure, so any other field changed while the scope lives is undone
    // too, as with the DecimalSeparator set directly in FloatToStrAndBack.
    ~SeparatorScope() { FormatSettings = saved; }
};
}  // namespace

TEST(Strings, TrimCaseAndReplace) {
    EXPECT_EQ(L"a b", Trim(L" \t a b\r\n"));
    EXPECT_EQ(L"ABC\u00e9", UpperCase(L"abc\u00e9"));  // ASCII only
    EXPECT_EQ(L"ABC\u00c9", AnsiUpperCase(L"abc\u00e9"));
    EXPECT_TRUE(SameText(L"Hello", L"hELLO"));
    EXPECT_EQ(L"axax", StringReplace(L"abcabc", L"bc", L"x", rfReplaceAll));
    // Without rfReplaceAll only the first match is replaced, and rfIgnoreCase lets "BC" match
    // "bc".
    EXPECT_EQ(L"axabc", StringReplace(L"abcabc", L"BC", L"x", rfIgnoreCase));
    // Matches do not overlap: "aa" at the start becomes "b" and the last "a" stays, giving "ba".
    EXPECT_EQ(L"ba", StringReplace(L"aaa", L"aa", L"b", rfReplaceAll));
}

TEST(Strings, IntegerText) {
    // -99 is the fallback, so it marks rejected text: letters, an empty string, a leading space,
    // one past the int maximum, and exponent form. "$" and "0x" read hex, and "$FFFFFFFF" wraps to
    // -1 instead of failing.
    struct Case {
        const wchar_t* text;
        int expected;
    } cases[] = {{L"12", 12},      {L"-7", -7},        {L"$1F", 31},   {L"0x10", 16},
                 {L"$FFFFFFFF", -1}, {L"abc", -99},      {L"", -99},     {L" 1", -99},
                 {L"2147483648", -99}, {L"-2147483648", INT32_MIN}, {L"1e3", -99}};
    for (const Case& c : cases) EXPECT_EQ(c.expected, StrToIntDef(c.text, -99)) << c.text;
    EXPECT_THROW(StrToInt(L"x1"), EConvertError);
    // The digit count pads with zeros: 255 in 4 digits is "00FF".
    EXPECT_EQ(L"00FF", IntToHex(255, 4));
}

TEST(Strings, FormatFollowsTheToolkitRules) {
    EXPECT_EQ(L"Invalid property index 7.", Format(L"Invalid property index %d.", 7));
    EXPECT_EQ(L"a=1", Format(L"%s=%d", L"a", 1));
    // Width right-aligns, '-' left-aligns, and precision on %d sets the fewest digits, so 42
    // becomes "  42", "42  " and "0042".
    EXPECT_EQ(L"[  42|42  |0042]", Format(L"[%4d|%-4d|%.4d]", 42, 42, 42));
    EXPECT_EQ(L"FF 100%", Format(L"%x %d%%", 255, 100));
    // "%1:s" takes the argument at index 1, so the two come out swapped.
    EXPECT_EQ(L"b a", Format(L"%1:s %0:s", L"a", L"b"));
    EXPECT_EQ(L"1.50", Format(L"%.2f", 1.5));
    EXPECT_EQ(L"abc", Format(L"%.3s", std::wstring(L"abcdef")));
    // A wrong argument type and too few arguments both throw instead of printing.
    EXPECT_THROW(Format(L"%d", L"text"), EConvertError);
    EXPECT_THROW(Format(L"%s %s", L"one"), EConvertError);
}

TEST(Numbers, RoundTakesHalvesToEven) {
    // Exact halves go to the even neighbour (2.5 to 2, 3.5 to 4, 0.5 to 0), while Trunc cuts
    // toward zero, so -3.9 gives -3.
    EXPECT_EQ(2, Round(2.5));
    EXPECT_EQ(4, Round(3.5));
    EXPECT_EQ(-2, Round(-2.5));
    EXPECT_EQ(3, Round(2.6));
    EXPECT_EQ(0, Round(0.5));
    EXPECT_EQ(-3, Trunc(-3.9));
}

TEST(Numbers, FormatFloatTable) {
    SeparatorScope scope(L',', L'.');  // a locale with swapped separators
    // Sections split by ';' serve positive, negative and zero values; ',' asks for grouping and
    // '.' for the decimal point, printed as the swapped locale characters. Unlike Round, halves go
    // away from zero. -0.4 prints as plain "0", and 0.01 under "0.0" reaches the zero section.
    // Quoted text is copied, "E+" always signs the exponent while "E-" signs only negative ones,
    // and an empty format falls back to general form.
    struct Case {
        const wchar_t* format;
        double value;
        const wchar_t* expected;
    } cases[] = {
        {L",0;(,0)", 1234567, L"1.234.567"},
        {L",0;(,0)", -1234567, L"(1.234.567)"},
        {L",0;(,0)", 0, L"0"},
        {L",0;(,0)", -0.4, L"0"},
        {L",0;(,0)", 2.5, L"3"},  // halves away from zero
        {L",0;(,0)", -2.5, L"(3)"},
        {L"0.00", 1.005, L"1,00"},  // the binary value lies below the half
        {L"0.00", 0.125, L"0,13"},
        {L"#,##0.00", 1234.5, L"1.234,50"},
        {L"#.##", 0.5, L",5"},
        {L"0.##", 2, L"2"},
        {L"000", 7, L"007"},
        {L"0", -3.2, L"-3"},
        {L"0.0;-0.0;\"zero\"", 0.01, L"zero"},
        {L"\"Total: \"0", 12, L"Total: 12"},
        {L"0.00E+00", 1234.5, L"1,23E+03"},
        {L"0.0E-0", 0.00012, L"1,2E-4"},
        {L"0.0E-0", 12000, L"1,2E4"},
        {L"00-00", 1234, L"12-34"},
        {L"", 1.5, L"1,5"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, FormatFloat(c.format, c.value)) << c.format << " " << c.value;
}

TEST(Numbers, FloatToStrAndBack) {
    // The reverse of the separators above, so '.' is the decimal point here.
    SeparatorScope scope(L'.', L',');
    struct Case {
        double value;
        const wchar_t* expected;
    } cases[] = {{0, L"0"},         {1.5, L"1.5"},          {-2, L"-2"},  {0.1 + 0.2, L"0.3"},
                 {1e20, L"1E20"},   {123456789012345.0, L"123456789012345"}, {1e15, L"1E15"},
                 {0.0001, L"0.0001"}, {0.00001, L"1E-5"},  {1.0 / 3, L"0.333333333333333"}};
    // At most 15 significant digits are kept, so 0.1 + 0.2 and 1/3 print rounded. 123456789012345
    // has 15 digits and stays plain, while 1e15 needs 16 and switches to exponent form, as does
    // anything below 0.0001.
    for (const Case& c : cases) EXPECT_EQ(c.expected, FloatToStr(c.value)) << c.value;
    EXPECT_EQ(L"3.14", FloatToStrF(3.14159, ffFixed, 15, 2));
    EXPECT_EQ(L"1,234.50", FloatToStrF(1234.5, ffNumber, 15, 2));
    // -0.499 rounds to two digits as -0.50 and keeps its sign.
    EXPECT_EQ(L"-0.50", FloatToStrF(-0.499, ffFixed, 15, 2));
    // Five significant digits, with the exponent padded to three digits and signed.
    EXPECT_EQ(L"1.2345E+003", FloatToStrF(1234.5, ffExponent, 5, 3));

    // Spaces around the number and exponent form are accepted; a ',' is rejected while the
    // separator is '.', so the default comes back.
    EXPECT_DOUBLE_EQ(-12.5, StrToFloatDef(L" -12.5 ", 0));
    EXPECT_DOUBLE_EQ(1500, StrToFloatDef(L"1.5e3", 0));
    EXPECT_DOUBLE_EQ(0, StrToFloatDef(L"1,5", 0));
    EXPECT_DOUBLE_EQ(7, StrToFloatDef(L"abc", 7));
    FormatSettings.DecimalSeparator = L',';
    EXPECT_DOUBLE_EQ(1.5, StrToFloatDef(L"1,5", 0));
    // A value beyond the double range gives the default rather than infinity.
    EXPECT_DOUBLE_EQ(0, StrToFloatDef(L"1e999", 0));  // out of range
}

TEST(Dates, DaysSince18991230) {
    EXPECT_DOUBLE_EQ(0, EncodeDate(1899, 12, 30));
    EXPECT_DOUBLE_EQ(2, EncodeDate(1900, 1, 1));
    EXPECT_DOUBLE_EQ(36526, EncodeDate(2000, 1, 1));
    // Dates before day 0 are negative: 1 January of year 1 lies 693593 days back.
    EXPECT_DOUBLE_EQ(-693593, EncodeDate(1, 1, 1));
    // 2023 is no leap year, so 29 February throws, while 2024 allows it.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
    int y, m, d, h, n, s, ms;
    // Each value is split and rebuilt. For a negative value the time fraction counts away from
    // zero, so it is subtracted: -1.25 decodes to day -1 at 6:00, and -1 - 0.25 gives -1.25 back.
    for (TDateTime value : {0.0, 36526.75, 45351.5, -1.25, 2958465.0}) {
        DecodeDate(value, y, m, d);
        DecodeTime(value, h, n, s, ms);
        TDateTime back = EncodeDate(y, m, d);
        back += back >= 0 ? EncodeTime(h, n, s, ms) : -EncodeTime(h, n, s, ms);
        EXPECT_DOUBLE_EQ(value, back);
    }
    DecodeDate(45351.5, y, m, d);
    EXPECT_EQ(2024, y);
    EXPECT_EQ(2, m);
    EXPECT_EQ(29, d);
    DecodeTime(36526.75, h, n, s, ms);
    // 0.75 of a day is 18 hours.
    EXPECT_EQ(18, h);
    EXPECT_EQ(7, DayOfWeek(EncodeDate(2000, 1, 1)));  // a Saturday
}

TEST(Dates, DosDateTimes) {
    TDateTime t = EncodeDate(2021, 6, 15) + EncodeTime(13, 45, 31, 0);
    int32_t dos = DateTimeToFileDate(t);
    // Years since 1980 sit in the top bits, then month, day, hour and minute, with seconds halved
    // in the low five bits, so 31 seconds is stored as 15.
    EXPECT_EQ(((2021 - 1980) << 25) | (6 << 21) | (15 << 16) | (13 << 11) | (45 << 5) | 15, dos);
    // Halving loses the odd second, so 13:45:31 reads back as 13:45:30.
    EXPECT_DOUBLE_EQ(EncodeDate(2021, 6, 15) + EncodeTime(13, 45, 30, 0), FileDateToDateTime(dos));
    EXPECT_EQ(-1, DateTimeToFileDate(EncodeDate(1979, 12, 31)));
    // Year 0, month 1, day 1: (1 << 21) | (1 << 16) is 0x00210000.
    EXPECT_EQ(0x00210000, DateTimeToFileDate(EncodeDate(1980, 1, 1)));
    EXPECT_THROW(FileDateToDateTime(0), EConvertError);  // month 0

    SYSTEMTIME st = DateTimeToSystemTime(t);
    EXPECT_EQ(2021, st.wYear);
    EXPECT_EQ(31, st.wSecond);
    EXPECT_DOUBLE_EQ(t, SystemTimeToDateTime(st));
    FILETIME ft = DateTimeToFileTime(t);
    // FILETIME counts 100-nanosecond steps, so the round trip may differ slightly from the double.
    EXPECT_NEAR(t, FileTimeToDateTime(ft), 1e-9);
    EXPECT_EQ(0, FileTimeToDateTime(FILETIME{0xFFFFFFFF, 0xFFFFFFFF}));  // beyond what the system converts
}

TEST(Paths, Parts) {
    // ExtractFilePath keeps the trailing delimiter and ExtractFileDir drops it, except at a drive
    // root.
    EXPECT_EQ(L"C:\\dir\\", ExtractFilePath(L"C:\\dir\\name.ext"));
    EXPECT_EQ(L"C:\\dir", ExtractFileDir(L"C:\\dir\\name.ext"));
    EXPECT_EQ(L"C:\\", ExtractFileDir(L"C:\\name.ext"));
    EXPECT_EQ(L"name.ext", ExtractFileName(L"C:\\dir\\name.ext"));
    EXPECT_EQ(L"file", ExtractFileName(L"C:file"));
    // Only the last dot counts, and a dot in a directory name is no extension, so ChangeFileExt
    // appends there.
    EXPECT_EQ(L".ext", ExtractFileExt(L"C:\\dir\\name.tar.ext"));
    EXPECT_EQ(L"", ExtractFileExt(L"C:\\dir.d\\name"));
    EXPECT_EQ(L"C:\\dir.d\\name.ini", ChangeFileExt(L"C:\\dir.d\\name", L".ini"));
    EXPECT_EQ(L"settings.ini", ChangeFileExt(L"settings.cfg", L".ini"));
    EXPECT_EQ(L"C:", ExtractFileDrive(L"C:\\x"));
    EXPECT_EQ(L"\\\\srv\\share", ExtractFileDrive(L"\\\\srv\\share\\dir\\f"));
    EXPECT_EQ(L"a\\", IncludeTrailingPathDelimiter(L"a"));
    EXPECT_EQ(L"a\\", IncludeTrailingPathDelimiter(L"a\\"));
    EXPECT_EQ(L"a", ExcludeTrailingPathDelimiter(L"a\\"));
    // The base's last part counts as a directory only with a trailing delimiter, so "base.zip" is
    // dropped; case is ignored, and another drive gives the target unchanged.
    EXPECT_EQ(L"..\\b\\x.txt", ExtractRelativePath(L"C:\\root\\a\\", L"C:\\root\\b\\x.txt"));
    EXPECT_EQ(L"sub\\x.txt", ExtractRelativePath(L"c:\\Root\\base.zip", L"C:\\root\\sub\\x.txt"));
    EXPECT_EQ(L"D:\\x.txt", ExtractRelativePath(L"C:\\root\\", L"D:\\x.txt"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(GetCurrentDir()) + L"rel.txt", ExpandFileName(L"rel.txt"));
    EXPECT_EQ(L"C:\\a\\c", ExpandFileName(L"C:\\a\\b\\..\\c"));
}

TEST(Files, AttributesDatesAndSearch) {
    ScratchDir dir;
    EXPECT_TRUE(ForceDirectories(dir / L"x\\y\\z"));
    EXPECT_TRUE(DirectoryExists(dir / L"x\\y\\z"));
    // FileExists is false for a directory.
    EXPECT_FALSE(FileExists(dir / L"x"));
    {
        TFileStream f(dir / L"a.txt", fmCreate);
        f.WriteBuffer("abc", 3);
    }
    { TFileStream f(dir / L"b.dat", fmCreate); }
    EXPECT_TRUE(FileExists(dir / L"a.txt"));
    EXPECT_TRUE(RenameFile(dir / L"b.dat", dir / L"c.dat"));
    EXPECT_FALSE(FileExists(dir / L"b.dat"));

    // The stamp uses an even second, since DOS times keep seconds in steps of two, so FileAge can
    // return it exactly.
    int32_t stamp = DateTimeToFileDate(EncodeDate(2020, 3, 4) + EncodeTime(5, 6, 8, 0));
    // FileSetDate returns 0 on success, while FileAge and FileGetAttr give -1 for a missing path.
    EXPECT_EQ(0, FileSetDate(dir / L"a.txt", stamp));
    EXPECT_EQ(stamp, FileAge(dir / L"a.txt"));
    TDateTime when;
    EXPECT_TRUE(FileAge(dir / L"a.txt", when));
    EXPECT_NEAR(EncodeDate(2020, 3, 4) + EncodeTime(5, 6, 8, 0), when, 1e-6);
    EXPECT_EQ(-1, FileAge(dir / L"missing"));
    EXPECT_EQ(-1, FileAge(dir / L"x"));  // a directory has no file age

    EXPECT_EQ(0, FileSetAttr(dir / L"c.dat", faHidden | faReadOnly));
    // Only the two set bits are compared, so other attribute bits on the file do not matter.
    EXPECT_EQ(faHidden | faReadOnly, FileGetAttr(dir / L"c.dat") & (faHidden | faReadOnly));
    EXPECT_EQ(-1, FileGetAttr(dir / L"missing"));

    // Hidden files and directories only when asked for.
    auto names = [&](int attr) {
        // Gathers names with ';' after each, skipping "." and ".."; FindFirst and FindNext return
        // 0 while there is a match.
        std::wstring found;
        TSearchRec rec;
        for (int r = FindFirst(dir / L"*", attr, rec); r == 0; r = FindNext(rec))
            if (rec.Name != L"." && rec.Name != L"..") found += rec.Name + L";";
        FindClose(rec);
        return found;
    };
    // The hidden c.dat appears only when faHidden is asked for, and the directory x only with
    // faAnyFile.
    EXPECT_EQ(L"a.txt;", names(faArchive | faReadOnly));
    EXPECT_EQ(L"a.txt;c.dat;", names(faArchive | faHidden));
    EXPECT_EQ(L"a.txt;c.dat;x;", names(faAnyFile));
    TSearchRec rec;
    ASSERT_EQ(0, FindFirst(dir / L"a.*", faAnyFile, rec));
    EXPECT_EQ(3, rec.Size);
    EXPECT_EQ(stamp, rec.Time);
    EXPECT_NE(0, FindNext(rec));
    FindClose(rec);
    EXPECT_NE(0, FindFirst(dir / L"*.none", faAnyFile, rec));

    // The read-only bit is cleared first, since it would make the delete fail.
    FileSetAttr(dir / L"c.dat", 0);
    EXPECT_TRUE(DeleteFile(dir / L"c.dat"));
    EXPECT_FALSE(DeleteFile(dir / L"c.dat"));
}

TEST(System, ProgramPathAndVersion) {
    EXPECT_TRUE(FileExists(ParamStr(0)));
    EXPECT_EQ(L".exe", LowerCase(ExtractFileExt(ParamStr(0))));
    EXPECT_EQ(2, Win32Platform);
    EXPECT_GE(Win32MajorVersion, 5);
}

TEST(System, RandomIsTheSeededGenerator) {
    RandSeed = 0;
    EXPECT_EQ(0, Random(100));  // seed 1 after the first step
    // The same seed repeats the same sequence, results stay in [0, range), and a range of 0
    // returns 0.
    RandSeed = 12345;
    int first = Random(255);
    RandSeed = 12345;
    EXPECT_EQ(first, Random(255));
    for (int i = 0; i < 1000; ++i) {
        int r = Random(255);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 255);
    }
    EXPECT_EQ(0, Random(0));
}

TEST(Dates, TextInTheLocaleFormats) {
    TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = L"dd.mm.yyyy";
    FormatSettings.DateSeparator = L'.';
    FormatSettings.LongTimeFormat = L"hh:nn:ss";
    FormatSettings.TimeSeparator = L':';
    TDateTime t = EncodeDate(2024, 2, 9) + EncodeTime(7, 5, 3, 0);
    EXPECT_EQ(L"09.02.2024", DateToStr(t));
    EXPECT_EQ(L"07:05:03", TimeToStr(t));
    EXPECT_EQ(L"09.02.2024 07:05:03", DateTimeToStr(t));
    EXPECT_EQ(L"09.02.2024", DateTimeToStr(EncodeDate(2024, 2, 9)));  // midnight: no time
    // Double-quoted parts are copied as they stand, so "h" and 'x' inside quotes are not format
    // letters; a lone h gives the hour without a leading zero.
    EXPECT_EQ(L"2024-02-09 7h05 'x'", FormatDateTime(L"yyyy\"-\"mm\"-\"dd h\"h\"nn \"'x'\"", t));
    // "mm" right after "h" means minutes, and AMPM gives 12-hour time with AM or PM.
    EXPECT_EQ(L"7:05 AM", FormatDateTime(L"h:mm AMPM", t));
    EXPECT_DOUBLE_EQ(t, StrToDateTime(L"09.02.2024 07:05:03"));
    EXPECT_DOUBLE_EQ(EncodeDate(2024, 2, 9), StrToDate(L"9.2.2024"));
    EXPECT_DOUBLE_EQ(EncodeTime(19, 5, 0, 0), StrToTime(L"7:05 PM"));
    EXPECT_THROW(StrToDate(L"31.02.2024"), EConvertError);
    EXPECT_THROW(StrToDate(L"x"), EConvertError);

    // Under "m/d/yy" the two-digit year 24 reads as 2024.
    FormatSettings.ShortDateFormat = L"m/d/yy";
    FormatSettings.DateSeparator = L'/';
    TDateTime d;
    ASSERT_TRUE(TryStrToDate(L"2/9/24", d));
    EXPECT_DOUBLE_EQ(EncodeDate(2024, 2, 9), d);
    FormatSettings = saved;
}
