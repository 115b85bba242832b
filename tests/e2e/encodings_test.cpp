// vxfr with PC files in UTF-8 and in code page 1252, against host files of single-byte, euro,
// national and mixed double-byte CCSIDs: every text a CCSID holds comes back identical in every
// text type, every other one is refused naming its line, field and character; typed texts reach
// the host as the same characters; setting 197 alone gives the bytes it always gave.
#include <gmock/gmock.h>

#include <array>
#include <optional>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

constexpr const char* kFields = "NAME:char(20),QTY:zoned(5,0)";

struct Text {
    const char* what;
    const char* utf8;
};
constexpr std::array<Text, 8> kTexts = {{
    {"accented Latin", "Müller Jürgen"},
    {"German", "Ärger Öl Übel ß"},
    {"euro", "€ 100"},
    {"Nordic", "Åse Øvre Æble"},
    {"Polish", "Łódź Żółć"},
    {"Greek", "Ελλάδα"},
    {"Japanese", "日本語テキスト"},
    {"Chinese", "中文資料"},
}};

// For each text, the first character the CCSID lacks; null when it holds the whole text.
struct CcsidCase {
    int ccsid;
    std::array<const char*, kTexts.size()> refused;
};
constexpr std::array<CcsidCase, 6> kCcsids = {{
    {37, {nullptr, nullptr, "U+20AC", nullptr, "U+0141", "U+0395", "U+65E5", "U+4E2D"}},
    {1140, {nullptr, nullptr, nullptr, nullptr, "U+0141", "U+0395", "U+65E5", "U+4E2D"}},
    {273, {nullptr, nullptr, "U+20AC", nullptr, "U+0141", "U+0395", "U+65E5", "U+4E2D"}},
    {277, {nullptr, nullptr, "U+20AC", nullptr, "U+0141", "U+0395", "U+65E5", "U+4E2D"}},
    {930, {"U+00FC", "U+00C4", "U+20AC", "U+00C5", "U+0141", "U+03AC", nullptr, nullptr}},
    {937, {"U+00FC", "U+00C4", "U+20AC", "U+00C5", "U+0141", "U+03AC", nullptr, nullptr}},
}};

// The text in code page 1252, when that page holds it (Latin-1 and the euro sign).
std::optional<std::string> Windows1252(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        auto first = static_cast<unsigned char>(utf8[i]);
        char32_t c = first;
        size_t extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
        c = extra ? first & (0x3F >> extra) : first;
        for (size_t k = 1; k <= extra; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += extra + 1;
        if (c == 0x20AC) {
            out.push_back('\x80');
        } else if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            out.push_back(static_cast<char>(c));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

class VxfrEncodingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Run({"host", "init"}).status, 0);
        for (const CcsidCase& c : kCcsids) {
            RunResult create = Run({"host", "create", File(c.ccsid), "--fields", kFields, "--ccsid", std::to_string(c.ccsid)});
            ASSERT_EQ(create.status, 0) << create.err;
        }
        RunResult fdf = Run({"receive", File(37), "empty.csv", "--fdf", "csv.fdf"});
        ASSERT_EQ(fdf.status, 0) << fdf.err;
    }
    static std::string File(int ccsid) { return "LIB/T" + std::to_string(ccsid); }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db"), "--yes"});
        return RunVxfr(args, folder.path());
    }
    test::ScratchFolder folder;
};

TEST_F(VxfrEncodingsTest, TextsComeBackIdenticalInEveryTypeOrAreRefusedWithLineFieldAndCharacter) {
    for (const CcsidCase& c : kCcsids) {
        for (const char* encoding : {"utf-8", "windows-1252"}) {
            SCOPED_TRACE(std::to_string(c.ccsid) + " from " + encoding);
            const bool utf8 = std::string(encoding) == "utf-8";
            // Every file starts with a line that every CCSID holds.
            std::string kept = "ABC,9\r\n";
            std::vector<std::pair<std::string, const char*>> refused;
            for (size_t i = 0; i < kTexts.size(); ++i) {
                std::optional<std::string> text = utf8 ? std::optional<std::string>(kTexts[i].utf8) : Windows1252(kTexts[i].utf8);
                if (!text) continue;  // a 1252 file cannot hold it
                std::string line = *text + "," + std::to_string(i + 1) + "\r\n";
                if (c.refused[i]) {
                    refused.emplace_back(line, c.refused[i]);
                } else {
                    kept += line;
                }
            }
            folder.Write("kept.csv", kept);
            RunResult sent = Run({"send", "kept.csv", File(c.ccsid), "--fdf", "csv.fdf", "--pc-encoding", encoding});
            ASSERT_EQ(sent.status, 0) << sent.err;
            for (const auto& [line, character] : refused) {
                folder.Write("refused.csv", "ABC,9\r\n" + line);
                RunResult refusal = Run({"send", "refused.csv", File(c.ccsid), "--fdf", "csv.fdf", "--pc-encoding", encoding});
                EXPECT_EQ(refusal.status, 1) << line;
                EXPECT_THAT(refusal.err, HasSubstr(std::string("line 2, field NAME: character ") + character +
                                                   " has no equivalent in the host's CCSID"))
                    << line;
            }
            // The refused sends left the member as the last complete send made it.
            RunResult back = Run({"receive", File(c.ccsid), "back.csv", "--pc-encoding", encoding});
            ASSERT_EQ(back.status, 0) << back.err;
            EXPECT_EQ(folder.Read("back.csv"), kept + "\x1A");
            for (const char* type : {"fixed", "quoted-csv", "csv", "tsv"}) {
                SCOPED_TRACE(type);
                std::string data = std::string("r.") + type, fdf = std::string("r-") + type + ".fdf";
                RunResult out = Run({"receive", File(c.ccsid), data, "--type", type, "--fdf", fdf, "--pc-encoding", encoding});
                ASSERT_EQ(out.status, 0) << out.err;
                for (const std::string& line : Lines(kept)) {
                    EXPECT_THAT(folder.Read(data), HasSubstr(line.substr(0, line.find(','))));
                }
                RunResult in = Run({"send", data, File(c.ccsid), "--fdf", fdf, "--pc-encoding", encoding});
                ASSERT_EQ(in.status, 0) << in.err;
                RunResult again = Run({"receive", File(c.ccsid), "again.csv", "--pc-encoding", encoding});
                ASSERT_EQ(again.status, 0) << again.err;
                EXPECT_EQ(folder.Read("again.csv"), kept + "\x1A");
            }
        }
    }
}

TEST_F(VxfrEncodingsTest, FixedColumnsCountCharactersAndTheDisplayAlignsThem) {
    folder.Write("names.csv", "Müller,1\r\n日本語,2\r\nABC,3\r\n");
    ASSERT_EQ(Run({"send", "names.csv", File(930), "--fdf", "csv.fdf", "--pc-encoding", "utf-8"}).status, 1);
    folder.Write("names.csv", "Müller,1\r\nABC,3\r\n");
    ASSERT_EQ(Run({"send", "names.csv", File(37), "--fdf", "csv.fdf", "--pc-encoding", "utf-8"}).status, 0);
    RunResult fixed = Run({"receive", File(37), "-", "--type", "fixed", "--pc-encoding", "utf-8"});
    ASSERT_EQ(fixed.status, 0) << fixed.err;
    // 20 characters of NAME (Müller has 7 bytes in its 6 characters), 6 of QTY.
    EXPECT_EQ(fixed.out, "Müller                   1\r\nABC                      3\r\n\x1A");
    // A double-byte field: its shifts take bytes but no characters, so more blanks pad it.
    folder.Write("jp.csv", "日本語,1\r\nABC,2\r\n");
    ASSERT_EQ(Run({"send", "jp.csv", File(930), "--fdf", "csv.fdf", "--pc-encoding", "utf-8"}).status, 0);
    RunResult mixed = Run({"receive", File(930), "-", "--type", "fixed", "--pc-encoding", "utf-8"});
    EXPECT_EQ(mixed.out, "日本語                      1\r\nABC                      2\r\n\x1A");
}

TEST_F(VxfrEncodingsTest, DoubleByteTextIsRefusedWholeWhenItsShiftsDoNotFit) {
    // Nine double-byte characters take 2 x 9 + 2 = 20 bytes: they fit; ten do not.
    folder.Write("nine.csv", "日本語日本語日本語,1\r\n");
    EXPECT_EQ(Run({"send", "nine.csv", File(930), "--fdf", "csv.fdf", "--pc-encoding", "utf-8"}).status, 0);
    folder.Write("ten.csv", "日本語日本語日本語日,1\r\n");
    RunResult ten = Run({"send", "ten.csv", File(930), "--fdf", "csv.fdf", "--pc-encoding", "utf-8"});
    EXPECT_EQ(ten.status, 1);
    EXPECT_THAT(ten.err, HasSubstr("line 1, field NAME: the text takes more than the field's 20 bytes"));
    EXPECT_THAT(ten.err, HasSubstr("[4462]"));
    RunResult kept = Run({"receive", File(930), "-", "--pc-encoding", "utf-8"});
    EXPECT_EQ(kept.out, "日本語日本語日本語,1\r\n\x1A");
}

TEST_F(VxfrEncodingsTest, AHostCharacterThePcEncodingLacksIsRefusedOrSubstituted) {
    folder.Write("jp.csv", "ABC,1\r\n日本,2\r\n");
    ASSERT_EQ(Run({"send", "jp.csv", File(930), "--fdf", "csv.fdf", "--pc-encoding", "utf-8"}).status, 0);
    folder.Write("old.csv", "precious\n");
    RunResult refused = Run({"receive", File(930), "old.csv", "--pc-encoding", "windows-1252"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("record 2, field NAME: character U+65E5 has no equivalent in the PC encoding (--substitute replaces such characters) [4460]"));
    EXPECT_EQ(folder.Read("old.csv"), "precious\n");
    RunResult substituted = Run({"receive", File(930), "old.csv", "--pc-encoding", "windows-1252", "--substitute"});
    EXPECT_EQ(substituted.status, 0) << substituted.err;
    // Not 0x1A, the page's own substitute: it would end the text file where it stands.
    EXPECT_EQ(folder.Read("old.csv"), "ABC,1\r\n??,2\r\n\x1A");
    EXPECT_THAT(substituted.err, HasSubstr("2 to the PC: characters without an equivalent were replaced"));
}

TEST_F(VxfrEncodingsTest, SubstitutionOnSendIsCountedAndExitsZero) {
    folder.Write("euro.csv", "€ 5 €,1\r\n");
    RunResult sent = Run({"send", "euro.csv", File(37), "--fdf", "csv.fdf", "--pc-encoding", "utf-8", "--substitute"});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_THAT(sent.err, HasSubstr("2 to the host: characters without an equivalent were replaced"));
    // The host holds its substitute 0x3F, the control character SUB, which no PC text file keeps.
    RunResult back = Run({"receive", File(37), "-", "--pc-encoding", "utf-8"});
    EXPECT_EQ(back.status, 1);
    EXPECT_THAT(back.err, HasSubstr("record 1, field NAME: \"\\x1A 5 \\x1A\" holds the substitute character"));
}

TEST_F(VxfrEncodingsTest, ByteOrderMarkIsWrittenOnRequestAndSkippedOnRead) {
    folder.Write("bom.csv", "\xEF\xBB\xBFMüller,1\r\n");
    ASSERT_EQ(Run({"send", "bom.csv", File(273), "--fdf", "csv.fdf", "--pc-encoding", "utf-8"}).status, 0);
    RunResult plain = Run({"receive", File(273), "-", "--pc-encoding", "utf-8"});
    EXPECT_EQ(plain.out, "Müller,1\r\n\x1A");
    RunResult marked = Run({"receive", File(273), "-", "--pc-encoding", "utf-8", "--byte-order-mark"});
    EXPECT_EQ(marked.out, "\xEF\xBB\xBFMüller,1\r\n\x1A");
}

TEST_F(VxfrEncodingsTest, AUtf8LineThatDoesNotFitItsBufferIsRefusedNotCut) {
    ASSERT_EQ(Run({"host", "create", "LIB/WIDE", "--fields", "A:char(3500),B:char(1)", "--ccsid", "1140"}).status, 0);
    ASSERT_EQ(Run({"receive", "LIB/WIDE", "wide-empty.csv", "--fdf", "wide.fdf"}).status, 0);
    auto umlauts = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "ü";
        return text;
    };
    // 2100 characters fit field A, but their 4200 bytes do not fit the send's line window.
    folder.Write("long.csv", umlauts(2100) + ",x\r\n");
    RunResult sent = Run({"send", "long.csv", "LIB/WIDE", "--fdf", "wide.fdf", "--pc-encoding", "utf-8"});
    EXPECT_EQ(sent.status, 1);
    EXPECT_THAT(sent.err, HasSubstr("[4410]"));
    folder.Write("short.csv", umlauts(1000) + ",x\r\n");
    ASSERT_EQ(Run({"send", "short.csv", "LIB/WIDE", "--fdf", "wide.fdf", "--pc-encoding", "utf-8"}).status, 0);
    RunResult back = Run({"receive", "LIB/WIDE", "-", "--pc-encoding", "utf-8"});
    EXPECT_EQ(back.out, umlauts(1000) + ",x\r\n\x1A");
    // In fixed text A takes 3500 characters, 4500 bytes: more than the transfer buffer holds.
    folder.Write("old.txt", "precious\n");
    RunResult fixed = Run({"receive", "LIB/WIDE", "old.txt", "--type", "fixed", "--pc-encoding", "utf-8"});
    EXPECT_EQ(fixed.status, 1);
    EXPECT_THAT(fixed.err, HasSubstr("[4410]"));
    EXPECT_EQ(folder.Read("old.txt"), "precious\n");
}

// JSON lines and workbooks are written from the same text, which a PC encoding makes UTF-8.
TEST_F(VxfrEncodingsTest, JsonLinesTakeTheCharactersInEveryPcEncoding) {
    folder.Write("names.csv", "Jürgen Müller,1\r\n");
    ASSERT_EQ(Run({"send", "names.csv", File(273), "--fdf", "csv.fdf", "--pc-encoding", "utf-8"}).status, 0);
    for (const char* encoding : {"utf-8", "cp850", "windows-1252"}) {
        SCOPED_TRACE(encoding);
        RunResult run = Run({"receive", File(273), "-", "--type", "jsonl", "--pc-encoding", encoding});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "{\"NAME\": \"Jürgen Müller\", \"QTY\": 1}\n");
    }
}

TEST_F(VxfrEncodingsTest, AWhereTypedInUtf8FindsTheRows) {
    for (int ccsid : {37, 273}) {
        SCOPED_TRACE(ccsid);
        folder.Write("names.csv", "Hans Müller,1\r\nMüllerin,2\r\nMueller,3\r\n");
        ASSERT_EQ(Run({"send", "names.csv", File(ccsid), "--fdf", "csv.fdf", "--pc-encoding", "utf-8"}).status, 0);
        for (const char* locale : {"C.UTF-8", "C"}) {
            SCOPED_TRACE(locale);
            RunResult found = RunVxfrInLocale({"--host-db", folder.File("host.db"), "receive", File(ccsid), "-",
                                               "--where", "NAME LIKE '%Müller%'", "--order-by", "QTY"},
                                              folder.path(), locale);
            ASSERT_EQ(found.status, 0) << found.err;
            if (std::string(locale) == "C") {
                // Under the C locale setting 197 decides: typed bytes and the PC file are taken as page 1252.
                EXPECT_EQ(found.out, "\x1A");
            } else {
                EXPECT_EQ(found.out, "Hans Müller,1\r\nMüllerin,2\r\n\x1A");
            }
        }
    }
}

TEST_F(VxfrEncodingsTest, Setting197AloneGivesItsOwnBytes) {
    // A file of 1252 text: the ANSI page of setting 197 alone and the same page chosen as
    // a PC encoding write the same bytes in every type, and so do ASCII and cp437.
    folder.Write("latin.csv", std::string("M\xFCller \xC5se,1\r\n\xC4rger,2\r\n"));
    ASSERT_EQ(Run({"send", "latin.csv", File(273), "--fdf", "csv.fdf", "--translation", "ansi"}).status, 0);
    for (const char* type : {"fixed", "quoted-csv", "csv", "tsv", "binary"}) {
        SCOPED_TRACE(type);
        RunResult ansi = Run({"receive", File(273), "-", "--type", type, "--translation", "ansi"});
        RunResult chosen = Run({"receive", File(273), "-", "--type", type, "--pc-encoding", "windows-1252"});
        ASSERT_EQ(ansi.status, 0) << ansi.err;
        EXPECT_EQ(chosen.out, ansi.out);
        RunResult ascii = Run({"receive", File(273), "-", "--type", type, "--set", "197=1"});
        RunResult cp437 = Run({"receive", File(273), "-", "--type", type, "--pc-encoding", "cp437"});
        EXPECT_EQ(cp437.out, ascii.out);
        EXPECT_NE(ascii.out, ansi.out);  // 437 puts the accented letters elsewhere
    }
    RunResult ansi = Run({"receive", File(273), "-", "--translation", "ansi"});
    EXPECT_EQ(ansi.out, std::string("M\xFCller \xC5se,1\r\n\xC4rger,2\r\n\x1A"));
}

TEST_F(VxfrEncodingsTest, FilesWithoutACcsidOfTheirOwnTakeTheHostSystems) {
    ASSERT_EQ(Run({"host", "create", "LIB/PLAIN", "--fields", kFields}).status, 0);
    folder.Write("euro.csv", "€ 5,1\r\n");
    ASSERT_EQ(Run({"--ccsid", "1140", "send", "euro.csv", "LIB/PLAIN", "--fdf", "csv.fdf", "--pc-encoding", "utf-8"}).status, 0);
    RunResult euro = Run({"--ccsid", "1140", "receive", "LIB/PLAIN", "-", "--pc-encoding", "utf-8"});
    EXPECT_EQ(euro.out, "€ 5,1\r\n\x1A");
    folder.Write("profile.toml", "host-ccsid = 1140\n");
    RunResult profiled = Run({"--profile", folder.File("profile.toml"), "receive", "LIB/PLAIN", "-", "--pc-encoding", "utf-8"});
    EXPECT_EQ(profiled.out, "€ 5,1\r\n\x1A");
    // CCSID 37 by default, which lacks the euro sign: the host names record, field and character.
    RunResult plain = Run({"receive", "LIB/PLAIN", "-", "--pc-encoding", "utf-8"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_THAT(plain.err, HasSubstr("Record 1, field NAME: character U+20AC has no equivalent in CCSID 37."));
    // A mixed system CCSID works as well: its request texts use the single-byte part.
    folder.Write("jp.csv", "日本語,1\r\n");
    ASSERT_EQ(Run({"--ccsid", "930", "send", "jp.csv", "LIB/PLAIN", "--fdf", "csv.fdf", "--pc-encoding", "utf-8"}).status, 0);
    EXPECT_EQ(Run({"--ccsid", "930", "receive", "LIB/PLAIN", "-", "--pc-encoding", "utf-8"}).out, "日本語,1\r\n\x1A");
}

TEST_F(VxfrEncodingsTest, HostFilesShowTheirCcsidAndRefuseUnknownOnes) {
    RunResult described = Run({"host", "describe", File(1140)});
    EXPECT_THAT(described.out, HasSubstr("LIB/T1140  data file  authority ALL  ccsid 1140"));
    RunResult unknown = Run({"host", "create", "LIB/BAD", "--fields", kFields, "--ccsid", "4242"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_THAT(unknown.err, HasSubstr("CCSID 4242 is not known"));
    RunResult encoding = Run({"receive", File(37), "-", "--pc-encoding", "klingon"});
    EXPECT_EQ(encoding.status, 1);
    EXPECT_THAT(encoding.err, HasSubstr("unknown PC encoding 'klingon'"));
}

// A graphic field's UTF-16BE (blank-padded to `characters`), as hex digits: the text form the
// library gives a graphic field, whose bytes it carries as hexadecimal.
std::string Utf16BeHex(std::u16string_view text, size_t characters) {
    std::string hex;
    char unit[8];
    for (size_t k = 0; k < characters; ++k) {
        std::snprintf(unit, sizeof unit, "%04X", k < text.size() ? static_cast<unsigned>(text[k]) : 0x20u);
        hex += unit;
    }
    return hex;
}

TEST_F(VxfrEncodingsTest, GraphicFieldsHoldUtf16AndComeBackExactlyInEveryType) {
    RunResult create = Run({"host", "create", "LIB/GRAF", "--fields", "NAME:graphic(10),QTY:zoned(5,0)"});
    ASSERT_EQ(create.status, 0) << create.err;
    EXPECT_THAT(Run({"host", "describe", "LIB/GRAF"}).out, HasSubstr("NAME:graphic(10)"));
    ASSERT_EQ(Run({"receive", "LIB/GRAF", "empty.csv", "--fdf", "graf.fdf"}).status, 0);
    const std::u16string texts[] = {u"Müller Ärger", u"Ελλάδα", u"日本語テキスト", u"€ 100"};
    std::string csv;
    for (size_t i = 0; i < std::size(texts); ++i) csv += Utf16BeHex(texts[i].substr(0, 10), 10) + "," + std::to_string(i + 1) + "\r\n";
    folder.Write("graf.csv", csv);
    RunResult sent = Run({"send", "graf.csv", "LIB/GRAF", "--fdf", "graf.fdf", "--pc-encoding", "utf-8"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    // The host record: ten big-endian units, U+0020 as padding, then the zoned number.
    ASSERT_EQ(Run({"receive", "LIB/GRAF", "graf.bin", "--type", "host"}).status, 0);
    const std::string records = folder.Read("graf.bin");
    EXPECT_EQ(records.substr(25, 25), std::string("\x03\x95\x03\xBB\x03\xBB\x03\xAC\x03\xB4\x03\xB1", 12) +
                                          std::string("\x00\x20\x00\x20\x00\x20\x00\x20", 8) + "\xF0\xF0\xF0\xF0\xF2");
    for (const char* type : {"fixed", "quoted-csv", "csv", "tsv", "binary", "host"}) {
        SCOPED_TRACE(type);
        std::string data = std::string("g.") + type, fdf = std::string("g-") + type + ".fdf";
        RunResult out = Run({"receive", "LIB/GRAF", data, "--type", type, "--fdf", fdf, "--pc-encoding", "utf-8"});
        ASSERT_EQ(out.status, 0) << out.err;
        RunResult in = Run({"send", data, "LIB/GRAF", "--fdf", fdf, "--pc-encoding", "utf-8"});
        ASSERT_EQ(in.status, 0) << in.err;
        EXPECT_EQ(Run({"receive", "LIB/GRAF", "-", "--pc-encoding", "utf-8"}).out, csv + "\x1A");
        EXPECT_EQ(Run({"receive", "LIB/GRAF", "again.bin", "--type", "host"}).status, 0);
        EXPECT_EQ(folder.Read("again.bin"), records);
    }
    // 13488 has no surrogate pairs: the host names the record, the field and the code.
    folder.Write("emoji.csv", Utf16BeHex(u"ok", 10) + ",1\r\n" + Utf16BeHex(u"a\xD83D\xDE00", 10) + ",2\r\n");
    RunResult emoji = Run({"send", "emoji.csv", "LIB/GRAF", "--fdf", "graf.fdf"});
    EXPECT_EQ(emoji.status, 1);
    EXPECT_THAT(emoji.err, HasSubstr("Record 2, field NAME: the code U+D83D at position 2 is not a character of CCSID 13488."));
    EXPECT_EQ(Run({"receive", "LIB/GRAF", "-", "--pc-encoding", "utf-8"}).out, csv + "\x1A");
}

}  // namespace
}  // namespace vxfr::e2e
