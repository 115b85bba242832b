// Description files: the name beside the PC data file, the file a receive writes for every PC
// file type, reading it back into a send's settings, and every read error from a small file.
#include <gmock/gmock.h>

#include "fields/description_file.h"
#include "fields/field_builders.h"
#include "support/library_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The fixture runs the description file code against the fake host. The PC data file is
// /data/sales.txt, so the name "*.fdf" leads to /data/sales.fdf in each test. The host records
// calls and messages until ClearCalls, so a check sees only what happened since the last clear.
class DescriptionFileTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        client = NewClient();
        ASSERT_NE(client, nullptr);
        // A "*" in a description name takes its base name and directory from this path; the
        // expected names in the tests below depend on it.
        std::strcpy(client->pcFileName, "/data/sales.txt");
        host.ClearCalls();
    }
    // Reads `text` as the send's description file "/data/sales.fdf".
    uint16_t Read(const std::string& text) {
        // The file is stored under its full name, while the client gets only "*.fdf": a read
        // succeeds only if the name is worked out from the PC data file.
        host.files["/data/sales.fdf"] = text;
        std::strcpy(client->sendDescriptionName, "*.fdf");
        client->sendUsesDescription = 1;
        // Loops call this helper many times, so the messages of the round before must go, or the
        // checks for exactly one message would fail.
        host.ClearCalls();
        return ReadDescriptionFile(*client, names);
    }
    std::vector<std::string> Shown() const { return host.Messages(); }
    // The calls of `names` with the handle of the last file object made shown as "F".
    std::vector<std::string> FileCalls(std::initializer_list<const char*> wanted) const {
        // The handle varies with what was created before, so it is replaced by "F" to keep the
        // expected texts fixed. This relies on the file object being the last handle given out.
        // Calls that do not show the handle, such as "MemFree()", stay as they are.
        std::string handle = std::to_string(host.nextHandle - 1);
        std::vector<std::string> calls = host.CallsTo(wanted);
        for (std::string& call : calls) {
            size_t at = call.find(handle);
            if (at != std::string::npos) call.replace(at, handle.size(), "F");
        }
        return calls;
    }
    // The expected text of a message that carries the file's full name, to compare with the
    // recorded ones from the overload without arguments. Shown(4417) gives MessageByIdText(7, 256,
    // 4417, 48, 1, "/data/sales.fdf").
    static std::string Shown(uint16_t id) {
        return "MessageByIdText(7, 256, " + std::to_string(id) + ", 48, 1, \"/data/sales.fdf\")";
    }

    TransferClient* client = nullptr;
    // The area that receives the comma-separated field names. It is kept between reads of one
    // test, so a check after a second read could see leftovers of the first.
    char names[kDescriptionNamesSize] = {};
};

TEST_F(DescriptionFileTest, NamesGoBesideThePcDataFile) {
    struct Case {
        const char* name;
        const char* full;
    };
    // "*" stands for the data file's base name, and the extension is cut to three characters:
    // ".toolong" becomes ".too". A bare name gets the data file's directory. A name with a slash,
    // a backslash or a colon already says where it lies and is used unchanged.
    const Case cases[] = {
        {"*.FDF", "/data/sales.FDF"},
        {"*.toolong", "/data/sales.too"},
        {"LAYOUT.FDF", "/data/LAYOUT.FDF"},
        {"/other/LAYOUT.FDF", "/other/LAYOUT.FDF"},
        {"C:LAYOUT.FDF", "C:LAYOUT.FDF"},
        {"dir\\LAYOUT.FDF", "dir\\LAYOUT.FDF"},
    };
    for (const Case& c : cases) {
        char full[kDescriptionFullNameSize];
        // A result of 0 means no file. Otherwise the caller owns the object, which is why each
        // round destroys it.
        Handle file = OpenDescriptionFile(*client, c.name, full);
        ASSERT_NE(file, 0) << c.name;
        EXPECT_STREQ(full, c.full);
        EXPECT_EQ(host.fileObjects[file].name, c.full);
        host.FileDestroy(file);
    }
}

TEST_F(DescriptionFileTest, FullNameBeyond256CharactersIsRefusedNotCut) {
    // The directory has 1 + 240 + 1 = 242 characters. A name of 12 brings the full name to 254,
    // one of 15 to 257, just past the limit of 256.
    std::string directory = "/" + std::string(240, 'd') + "/";
    std::strcpy(client->pcFileName, (directory + "sales.txt").c_str());
    char full[kDescriptionFullNameSize];
    EXPECT_NE(OpenDescriptionFile(*client, "twelve.chars", full), 0);  // 254 characters: fits
    host.ClearCalls();
    EXPECT_EQ(OpenDescriptionFile(*client, "fifteen.charsxx", full), 0);  // 257: does not
    EXPECT_STREQ(full, "");
    // The message shows the name as it was given, since the full name was refused and its area
    // left empty.
    EXPECT_THAT(Shown(), ElementsAre("MessageByIdText(7, 256, 4411, 48, 1, \"fifteen.charsxx\")"));
    // FileSetName is in the filter to prove its absence: the object is destroyed without ever
    // getting a name.
    EXPECT_THAT(FileCalls({"FileSetName", "FileDestroy"}), ElementsAre("FileDestroy(F)"));
}

TEST_F(DescriptionFileTest, NoFileObjectReports4001OwnedByThePopup) {
    host.fileCreateFails = true;
    char full[kDescriptionFullNameSize];
    EXPECT_EQ(OpenDescriptionFile(*client, "*.fdf", full), 0);
    EXPECT_THAT(Shown(), ElementsAre("MessageById(7, 257, 4001, 48, 1)"));
}

// The example receive: a 20-character NAME and a zoned AMOUNT 7,2 into PC file type 2.
class WrittenDescription : public DescriptionFileTest {
protected:
    // Runs one receive-side write and returns what the fake host holds for the file afterwards.
    // Clearing the calls first means that FileCalls and Shown describe the last write only.
    std::string Write(uint16_t fileType) {
        client->receiveFileType = fileType;
        std::strcpy(client->receiveDescriptionName, "*.fdf");
        host.ClearCalls();
        WriteDescriptionFile(*client, Linked(fields));
        return host.files["/data/sales.fdf"];
    }
    // The settings are not the codes in the file: 4, 1, 4, 3, 6 are written as "PCFO 2,1,5,2,1",
    // in the order time format, time separator, date format, date separator, decimal separator.
    // Copying the settings straight through would fail the tests.
    void SetUp() override {
        DescriptionFileTest::SetUp();
        client->timeFormat = 4;
        client->timeSeparator = 1;
        client->dateFormat = 4;
        client->dateSeparator = 3;
        client->decimalSeparator = 6;
        host.Set(176, 0x10005);
    }
    // The list is linked by pointers into this vector, so it has to live as long as the fixture.
    // Type 7 stands for a field type without a code, and the last name has 30 characters, of which
    // the file keeps 29.
    std::vector<FieldDescription> fields = {
        Field(kFieldCharacter, 20, 0, "NAME"), Field(kFieldZoned, 7, 2, "AMOUNT"),
        Field(kFieldPacked, 5, 0, "QTY"), Field(kFieldBinary, 4, 0, "CODE"),
        Field(kFieldHex, 3, 0, "FLAGS"), Field(kFieldDate, 10, 0, "SHIPPED"),
        Field(7, 6, 0, "ODDTYPE"),
        Field(kFieldCharacter, 1, 0, "A_NAME_OF_THIRTY_CHARACTERS_XY")};
};

TEST_F(WrittenDescription, EveryPcFileTypeWritesItsCodesAndLengths) {
    const std::string header = "PCFDF\r\nPCFT %d\r\nPCFO 2,1,5,2,1\r\n";
    struct Case {
        uint16_t fileType;
        const char* text;
    };
    // For PC file types 0, 1, 2 and 5 the lengths are those of the text: AMOUNT 7,2 becomes 7 + 1
    // + 1 = 9 and is written "9/2", while QTY 5 becomes 6. Types 3 and 4 keep the host lengths, so
    // AMOUNT stays 7. An unknown field type gets code -1, but under the unknown file type 9 each
    // field gets code 0.
    const Case cases[] = {
        {0, "PCFDF\r\nPCFT 1\r\nPCFO 2,1,5,2,1\r\n"
            "PCFL NAME 1 20\r\nPCFL AMOUNT 2 9/2\r\nPCFL QTY 2 6\r\nPCFL CODE 2 5\r\n"
            "PCFL FLAGS 2 4\r\nPCFL SHIPPED 1 10\r\nPCFL ODDTYPE -1 6\r\n"
            "PCFL A_NAME_OF_THIRTY_CHARACTERS_X 1 1\r\n"},
        {1, "PCFDF\r\nPCFT 3\r\nPCFO 2,1,5,2,1\r\n"
            "PCFL NAME 1 20\r\nPCFL AMOUNT 2 9/2\r\nPCFL QTY 2 6\r\nPCFL CODE 2 5\r\n"
            "PCFL FLAGS 2 4\r\nPCFL SHIPPED 1 10\r\nPCFL ODDTYPE -1 6\r\n"
            "PCFL A_NAME_OF_THIRTY_CHARACTERS_X 1 1\r\n"},
        {2, "PCFDF\r\nPCFT 99\r\nPCFO 2,1,5,2,1\r\n"
            "PCFL NAME 1 20\r\nPCFL AMOUNT 2 9/2\r\nPCFL QTY 2 6\r\nPCFL CODE 2 5\r\n"
            "PCFL FLAGS 2 4\r\nPCFL SHIPPED 1 10\r\nPCFL ODDTYPE -1 6\r\n"
            "PCFL A_NAME_OF_THIRTY_CHARACTERS_X 1 1\r\n"},
        {3, "PCFDF\r\nPCFT 2\r\nPCFO 2,1,5,2,1\r\n"
            "PCFL NAME 1 20\r\nPCFL AMOUNT 5 7\r\nPCFL QTY 6 5\r\nPCFL CODE 4 4\r\n"
            "PCFL FLAGS 3 3\r\nPCFL SHIPPED 1 10\r\nPCFL ODDTYPE -1 6\r\n"
            "PCFL A_NAME_OF_THIRTY_CHARACTERS_X 1 1\r\n"},
        {4, "PCFDF\r\nPCFT 6\r\nPCFO 2,1,5,2,1\r\n"
            "PCFL NAME 10 20\r\nPCFL AMOUNT 11 7\r\nPCFL QTY 12 5\r\nPCFL CODE 4 4\r\n"
            "PCFL FLAGS 3 3\r\nPCFL SHIPPED 10 10\r\nPCFL ODDTYPE -1 6\r\n"
            "PCFL A_NAME_OF_THIRTY_CHARACTERS_X 10 1\r\n"},
        {5, "PCFDF\r\nPCFT 98\r\nPCFO 2,1,5,2,1\r\n"
            "PCFL NAME 1 20\r\nPCFL AMOUNT 2 9/2\r\nPCFL QTY 2 6\r\nPCFL CODE 2 5\r\n"
            "PCFL FLAGS 2 4\r\nPCFL SHIPPED 1 10\r\nPCFL ODDTYPE -1 6\r\n"
            "PCFL A_NAME_OF_THIRTY_CHARACTERS_X 1 1\r\n"},
        {9, "PCFDF\r\nPCFT -1\r\nPCFO 2,1,5,2,1\r\n"
            "PCFL NAME 0 20\r\nPCFL AMOUNT 0 7\r\nPCFL QTY 0 5\r\nPCFL CODE 0 4\r\n"
            "PCFL FLAGS 0 3\r\nPCFL SHIPPED 0 10\r\nPCFL ODDTYPE 0 6\r\n"
            "PCFL A_NAME_OF_THIRTY_CHARACTERS_X 0 1\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Printable(Write(c.fileType)), Printable(c.text)) << "type " << c.fileType;
    }
    // Each Write clears the calls, so this is the sequence of the last case alone: translation,
    // mode and option are set before the open, and the object is closed before it is destroyed.
    EXPECT_THAT(FileCalls({"FileSetTranslate", "FileSetMode", "FileSetOption", "FileOpen",
                           "FileClose", "FileDestroy"}),
                ElementsAre("FileSetTranslate(F, 0)", "FileSetMode(F, 11)", "FileSetOption(F, 5)",
                            "FileOpen(F)", "FileClose(F)", "FileDestroy(F)"));
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(WrittenDescription, UnknownOptionsAreWrittenAsMinusOneAndStar) {
    // Neither value has a code. A time format without one is written as -1, a decimal separator as
    // "*". The reader takes the "*" back but refuses the -1 with 4424, as the read tests below
    // show.
    client->decimalSeparator = 4;
    client->timeFormat = 9;
    // Write links the list anew, so the remaining field ends it and no pointer to a removed field
    // is followed.
    fields.resize(1);
    EXPECT_EQ(Write(2), "PCFDF\r\nPCFT 99\r\nPCFO -1,1,5,2,*\r\nPCFL NAME 1 20\r\n");
}

TEST_F(WrittenDescription, EveryWrittenFileReadsBackIntoTheSendSettings) {
    for (uint16_t fileType = 0; fileType < 6; ++fileType) {
        std::string text = Write(fileType);
        // Values that no written file gives back, so that a setting the read leaves alone is
        // noticed. The next round writes from the settings this read restored, which is why a
        // failed read must stop the test.
        client->sendFileType = 77;
        client->timeFormat = client->timeSeparator = client->dateFormat = 0;
        client->dateSeparator = client->decimalSeparator = 0;
        ASSERT_EQ(Read(text), 1) << fileType;
        EXPECT_EQ(client->sendFileType, fileType);
        EXPECT_EQ(client->timeFormat, 4);
        EXPECT_EQ(client->timeSeparator, 1);
        EXPECT_EQ(client->dateFormat, 4);
        EXPECT_EQ(client->dateSeparator, 3);
        EXPECT_EQ(client->decimalSeparator, 6);
        EXPECT_STREQ(names,
                     "NAME,AMOUNT,QTY,CODE,FLAGS,SHIPPED,ODDTYPE,A_NAME_OF_THIRTY_CHARACTERS_X");
    }
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(WrittenDescription, UnopenableFileIsSkippedAndFailedWriteIsReportedByTheFileService) {
    // The open fails: nothing is written and no error is reported, yet the object is still closed
    // and destroyed.
    host.unopenable.insert("/data/sales.fdf");
    Write(2);
    EXPECT_THAT(FileCalls({"FileWrite", "FileReportError", "FileClose", "FileDestroy"}),
                ElementsAre("FileClose(F)", "FileDestroy(F)"));
    host.unopenable.clear();
    // Now the open succeeds and the first write fails. The file object reports that error itself,
    // so no message of the library may appear.
    host.unwritable.insert("/data/sales.fdf");
    Write(2);
    EXPECT_EQ(host.CallsTo({"FileWrite"}).size(), 1u);  // nothing after the failed header
    EXPECT_THAT(FileCalls({"FileReportError", "FileClose", "FileDestroy"}),
                ElementsAre("FileReportError(F)", "FileClose(F)", "FileDestroy(F)"));
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(DescriptionFileTest, SmallFileGivesNamesAndFileTypeAndLeavesOptions) {
    // The file has no PCFO line, so both options must keep the values set here. The file type does
    // change: PCFT 1 is type 0.
    client->timeFormat = 3;
    client->decimalSeparator = 2;
    ASSERT_EQ(Read("PCFDF\r\nPCFT 1\r\nPCFL NAME1 1 20\r\nPCFL NAME2 2 9/2\r\n"), 1);
    EXPECT_STREQ(names, "NAME1,NAME2");
    EXPECT_EQ(client->sendFileType, 0);
    EXPECT_EQ(client->timeFormat, 3);
    EXPECT_EQ(client->decimalSeparator, 2);
    // The size is asked before the load, and the loaded text is freed before the file object is
    // destroyed.
    EXPECT_THAT(FileCalls({"FileSetTranslate", "FileSetMode", "FileGetSize", "FileLoad",
                           "MemFree", "FileDestroy"}),
                ElementsAre("FileSetTranslate(F, 0)", "FileSetMode(F, 11)", "FileGetSize(F)",
                            "FileLoad(F)", "MemFree()", "FileDestroy(F)"));
    EXPECT_TRUE(host.liveBlocks.empty());
}

TEST_F(DescriptionFileTest, LinesSplitAtEveryLineEnd) {
    // CR, LF and both together end a line, empty lines are skipped even before the header, and a
    // line without a keyword is ignored.
    ASSERT_EQ(Read("\n\nPCFDF\rPCFT 98\n\r\nPCFL A 1 2\rPCFL C -1 9/2\rremark\nPCFL PCFT 1 3\r\n"),
              1);
    EXPECT_EQ(client->sendFileType, 5);
    EXPECT_STREQ(names, "A,C,PCFT");  // a line with PCFL and PCFT is a field line
}

// A field line is read as a receive's reader reads it: the name between the first blank and the
// next one, the code and the length left unread, since the host describes the fields.
TEST_F(DescriptionFileTest, FieldLinesGiveTheNameAfterTheFirstBlank) {
    struct Case {
        std::string line;
        const char* names;
    } cases[] = {
        {"PCFL NAME PCFT 12", "NAME"},  // PCFL and PCFT in one line: a field line
        {"PCFL NAME 1 20 ", "NAME"},    // a blank after the length
        {"PCFL NAME 1", "NAME"},        // no length
        {"PCFL C ", "C"},               // neither code nor length
        {"PCFL N x 5", "N"},            // codes and lengths are not read
        {"PCFL N 1 5/", "N"},
        {"PCFL N 1 5 6", "N"},
        {"xPCFL N 1 5", "N"},           // the keyword anywhere in the line
        {"PCFL LONGESTNAM 1 10", "LONGESTNAM"},
    };
    for (const Case& c : cases) {
        // The LAST line after the odd one shows that reading resumes at the next line, whatever
        // was left unread on this one.
        ASSERT_EQ(Read("PCFDF\r\nPCFT 1\r\n" + c.line + "\r\nPCFL LAST 1 1\r\n"), 1) << c.line;
        EXPECT_EQ(std::string(names), std::string(c.names) + ",LAST") << c.line;
        EXPECT_THAT(Shown(), IsEmpty()) << c.line;
    }
}

// A file cut short, or a field line without a name, used to be read as far as it went (a PCFL
// line without its name was skipped): the send then put the columns under the wrong names.
TEST_F(DescriptionFileTest, LinesTheReaderCannotHoldAreRefusedWithTheirLine) {
    // A valid file whose separators and date format are the highest accepted: 6, 10 and 7, where
    // the error table below refuses 7, 11 and 8.
    const std::string whole = "PCFDF\r\nPCFT 99\r\nPCFO 7,6,10,7,1\r\nPCFL ITEM 1 8\r\nPCFL WEIGHT 2 9/3\r\n";
    struct Case {
        std::string text;
        const char* says;  // line and reason
    } cases[] = {
        {"PCFDF\r\nPCFT 1\r\nPCFL B\r\n", "line 3: a field line names its field after the first blank"},
        {"PCFDF\r\nPCFT 1\r\nPCFL\r\n", "line 3: a field line names its field"},
        {"PCFDF\r\nPCFT 1\r\nPCFL  1 5\r\n", "line 3: a field line names its field"},
        {"PCFDF\r\nPCFT 1\r\n\r\nxPCFL\r\n", "line 4: a field line names its field"},
        {"PCFDF\r\nPCFT 1\r\nPCFL N 1 5",
         "line 3: the file ends inside this line: end the line with a line end (CR LF), or write the file again with a receive"},
        // The names reach the replace statement as one list separated by commas: a comma in a
        // name would make two fields of it (found by fuzz_description_file).
        {"PCFDF\r\nPCFT 1\r\nPCFL A,B 1 5\r\n", "line 3: a field name holds a comma"},
        {"PCFDF\r\nPCFT 1\r\nPCFL , 1 5\r\n", "line 3: a field name holds a comma"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text), 0) << c.text;
        EXPECT_THAT(Shown(), ElementsAre(AllOf(HasSubstr("4434"), HasSubstr("/data/sales.fdf, line"),
                                               HasSubstr(c.says))))
            << c.text;
    }
    // Cut at any byte, the file is refused, except where the cut leaves only whole lines.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        std::string text = whole.substr(0, cut);
        // A cut right after a line end is left out, because what remains is a shorter file of
        // whole lines that may well be valid, for example with ITEM alone.
        if (text.back() != '\n' && text.back() != '\r') {
            EXPECT_EQ(Read(text), 0) << cut;
        }
    }
    EXPECT_EQ(Read(whole), 1);
    EXPECT_STREQ(names, "ITEM,WEIGHT");
}

TEST_F(DescriptionFileTest, FileTypeCodesAndOptionItems) {
    struct Case {
        const char* pcft;
        int32_t fileType;  // -1: error 4417
    };
    // Codes 1, 4 and 8 all read as file type 0, so the code in a file cannot be told from the
    // setting afterwards.
    const Case types[] = {{"1", 0}, {"4", 0}, {"8", 0}, {"98", 5}, {"99", 2}, {"6", 4},
                          {"0", -1}, {"9", -1}, {"300", -1}, {"x", -1}, {"", -1}};
    for (const Case& c : types) {
        uint16_t result = Read(std::string("PCFDF\r\nPCFT ") + c.pcft + "\r\nPCFL N 1 1\r\n");
        EXPECT_EQ(result, c.fileType < 0 ? 0 : 1) << c.pcft;
        // A refused code still changes the setting: -1 converted to 16 bits is 0xFFFF, and the
        // test expects exactly that.
        EXPECT_EQ(client->sendFileType, static_cast<uint16_t>(c.fileType)) << c.pcft;
        if (c.fileType < 0) {
            EXPECT_THAT(Shown(), ElementsAre(Shown(4417))) << c.pcft;
        }
    }
    EXPECT_EQ(Read("PCFDF\r\nPCFT\r\nPCFL N 1 1\r\n"), 0);  // no blank
    EXPECT_THAT(Shown(), ElementsAre(Shown(4417)));

    ASSERT_EQ(Read("PCFDF\r\nPCFT 1\r\nPCFO 2,1,10,2,1\r\nPCFL N 1 1\r\n"), 1);
    EXPECT_EQ(client->dateFormat, 1);
    EXPECT_EQ(client->dateSeparator, 3);
    EXPECT_EQ(client->decimalSeparator, 6);
    // A value other than the expected 0xFFFF, so that the check proves "*" was stored and not
    // skipped.
    client->decimalSeparator = 2;
    ASSERT_EQ(Read("PCFDF\r\nPCFT 1\r\nPCFO 2,1,5,2,*\r\nPCFL N 1 1\r\n"), 1);
    EXPECT_EQ(client->decimalSeparator, 0xFFFF);
    client->timeFormat = 3;
    ASSERT_EQ(Read("PCFDF\r\nPCFT 1\r\nPCFO\r\nPCFL N 1 1\r\n"), 1);  // no items: no change
    EXPECT_EQ(client->timeFormat, 3);
}

TEST_F(DescriptionFileTest, EveryReadErrorFromASmallFile) {
    struct Case {
        uint16_t id;
        const char* text;
    };
    // Errors 4424 to 4428 belong to the five PCFO items in order. A missing item counts as a wrong
    // one: "2,1,5" lacks the fourth and gives 4427, an empty fifth gives 4428. A blank before PCFO
    // gives 4423, and a file without a field line gives 4421 even when its type and options are
    // right.
    const Case cases[] = {
        {4411, ""},
        {4419, "PCFX\r\nPCFT 1\r\nPCFL N 1 1\r\n"},
        {4421, "\r\n\r\n"},
        {4430, "PCFDF\r\nPCFDF\r\n"},
        {4420, "PCFDF\r\nPCFL N 1 1\r\nPCFT 1\r\n"},
        {4422, "PCFDF\r\nPCFT 1\r\nPCFL N 1 PCFL\r\n"},
        {4429, "PCFDF\r\nPCFT 1\r\nPCFT 1\r\n"},
        {4417, "PCFDF\r\nPCFT 300\r\n"},
        {4431, "PCFDF\r\nPCFT 1\r\nPCFO 2,1,5,2,1\r\nPCFO 2,1,5,2,1\r\n"},
        {4423, "PCFDF\r\nPCFT 1\r\n PCFO 2,1,5,2,1\r\n"},
        {4424, "PCFDF\r\nPCFT 1\r\nPCFO *,1,5,2,1\r\n"},
        {4424, "PCFDF\r\nPCFT 1\r\nPCFO -1,1,5,2,*\r\n"},
        {4425, "PCFDF\r\nPCFT 1\r\nPCFO 2,7,5,2,1\r\n"},
        {4426, "PCFDF\r\nPCFT 1\r\nPCFO 2,1,11,2,1\r\n"},
        {4427, "PCFDF\r\nPCFT 1\r\nPCFO 2,1,5,8,1\r\n"},
        {4427, "PCFDF\r\nPCFT 1\r\nPCFO 2,1,5\r\n"},
        {4428, "PCFDF\r\nPCFT 1\r\nPCFO 2,1,5,2,3\r\n"},
        {4428, "PCFDF\r\nPCFT 1\r\nPCFO 2,1,5,2,\r\n"},
        {4421, "PCFDF\r\nPCFT 1\r\nPCFO 2,1,5,2,1\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text), 0) << c.text;
        EXPECT_THAT(Shown(), ElementsAre(Shown(c.id))) << c.text;
        // Wherever the read stops, the loaded text must be freed and the file object destroyed
        // exactly once.
        EXPECT_TRUE(host.liveBlocks.empty()) << c.text;
        EXPECT_EQ(host.CallsTo({"FileDestroy"}).size(), 1u) << c.text;
    }
}

TEST_F(DescriptionFileTest, SendWithoutDescriptionsRefusesWithoutTheName) {
    client->sendUsesDescription = 0;
    // Old content shows that the names are emptied even when the read is refused before any file
    // object is created.
    std::strcpy(names, "stale");
    EXPECT_EQ(ReadDescriptionFile(*client, names), 0);
    EXPECT_STREQ(names, "");
    EXPECT_THAT(Shown(), ElementsAre("MessageById(7, 256, 4412, 48, 1)"));
    EXPECT_THAT(host.CallsTo({"FileCreate"}), IsEmpty());
}

TEST_F(DescriptionFileTest, MissingFileAndRefusedLoadGive4411) {
    client->sendUsesDescription = 1;
    std::strcpy(client->sendDescriptionName, "*.fdf");
    EXPECT_EQ(ReadDescriptionFile(*client, names), 0);
    EXPECT_THAT(Shown(), ElementsAre(Shown(4411)));

    // The file exists this time, so 4411 can only come from the failure injected below.
    host.files["/data/sales.fdf"] = "PCFDF\r\nPCFT 1\r\nPCFL N 1 1\r\n";
    host.ClearCalls();
    faults.count = 0;
    faults.failAt = 1;
    EXPECT_EQ(ReadDescriptionFile(*client, names), 0);
    EXPECT_THAT(Shown(), ElementsAre(Shown(4411)));
}

TEST_F(DescriptionFileTest, NamesBeyondTheCallersAreaAreRefusedNotCut) {
    // 29-character names and commas: 94 names take 2819 characters, one more than fit.
    auto file = [](int count) {
        std::string text = "PCFDF\r\nPCFT 1\r\n";
        for (int i = 0; i < count; ++i) {
            char name[32];
            // "N" and 28 digits make 29 characters, and the zero padding keeps each name the same
            // length and different from the others.
            std::snprintf(name, sizeof name, "N%028d", i);
            text += std::string("PCFL ") + name + " 1 1\r\n";
        }
        return text;
    };
    ASSERT_EQ(Read(file(93)), 1);
    // 93 names of 29 characters with 92 commas between them: 93 * 30 - 1 = 2789, as no comma
    // follows the last name.
    EXPECT_EQ(std::strlen(names), 93u * 30 - 1);
    EXPECT_EQ(Read(file(94)), 0);
    EXPECT_THAT(Shown(), ElementsAre(Shown(4411)));
    // Even after the refusal the area must hold a terminated string within its size.
    EXPECT_LT(std::strlen(names), kDescriptionNamesSize);
}

}  // namespace
}  // namespace vxfrpcs::test
