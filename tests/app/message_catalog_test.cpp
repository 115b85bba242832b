// The catalog has a text for every message and text id the library passes, and renders each
// message as one line "vxfr: TEXT [ID]" with the arguments of its call.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "message_catalog.h"

namespace vxfr::test {
namespace {

// The ids the library is known to use.
const std::set<uint16_t> kLibraryMessages = {
    2002, 3368, 4001, 4266, 4315, 4400, 4402, 4403, 4405, 4406, 4407, 4408, 4410, 4411, 4412, 4414, 4415,
    4416, 4417, 4418, 4419, 4420, 4421, 4422, 4423, 4424, 4425, 4426, 4427, 4428, 4429, 4430, 4431,
    4432, 4433, 4434};
const std::set<uint16_t> kLibraryTexts = {88, 350, 351, 354, 355, 370, 384, 386};

// Ids written in the library's sources: named message, context and text constants, ids passed
// straight to the reporting calls, and the text ids of the return-code table.
std::set<uint16_t> IdsInLibrarySources() {
    // Message ids have four digits, text ids two or three (kTextWindow and the like are sizes).
    const std::regex constant(R"(k(Message\w*\s*=\s*(\d{4})|(Context|Text)\w*\s*=\s*(\d{2,3}))\b)");
    const std::regex call(R"((ReportMessage\w*|LoadModule|MessageById\w*)\([^;]*?\b(\d{2,4})\b)");
    const std::regex codeTable(R"(\{0x[0-9A-Fa-f]{4},\s*(\d{3})\})");
    std::set<uint16_t> ids;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(VXFRPCS_SOURCE_DIR) + "/src")) {
        std::string path = entry.path().string();
        if (path.find("/pcsupport/") != std::string::npos || path.find("/hostdb/") != std::string::npos)
            continue;  // the other end of the link has no messages of ours
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            for (const std::regex* pattern : {&constant, &call, &codeTable}) {
                for (std::sregex_iterator it(line.begin(), line.end(), *pattern), end; it != end; ++it) {
                    std::string digits;
                    for (size_t group = it->size() - 1; group > 0 && digits.empty(); --group)
                        digits = (*it)[group].str();
                    int id = std::stoi(digits);
                    if (id >= 80 && id != 4096) ids.insert(static_cast<uint16_t>(id));
                }
            }
        }
    }
    return ids;
}

TEST(MessageCatalogTest, EveryIdTheLibraryUsesHasAText) {
    std::set<uint16_t> ids = IdsInLibrarySources();
    ids.insert(kLibraryMessages.begin(), kLibraryMessages.end());
    ids.insert(kLibraryTexts.begin(), kLibraryTexts.end());
    for (uint16_t id = 500; id <= 548; ++id) ids.insert(id);
    for (uint16_t id : ids)
        EXPECT_TRUE(MessageTemplate(id) || CatalogText(id)) << "no text for id " << id;
    EXPECT_GT(ids.size(), kLibraryMessages.size() + kLibraryTexts.size() + 49 - 1);
}

TEST(MessageCatalogTest, MessagesRenderTheirArgumentsOnOneLine) {
    MessageArgs dll;
    dll.text = "EHNTFW.DLL";
    EXPECT_EQ(FormatMessageLine(4400, dll), "vxfr: the PC Support module EHNTFW.DLL was not found (reinstall vxfr: the module is part of it) [4400]");

    MessageArgs reply;
    reply.code = 0x2003;
    reply.codeText = "the host file was not found";
    reply.hostText = "DEMO/NOPE";
    EXPECT_EQ(FormatMessageLine(4408, reply),
              "vxfr: the host refused the request: return code 0x2003 (the host file was not found): "
              "DEMO/NOPE [4408]");

    MessageArgs context;
    context.context = "the request";
    context.code = 0x7777;
    EXPECT_EQ(FormatMessageLine(4406, context),
              "vxfr: the request failed: host return code 0x7777 [4406]");

    EXPECT_EQ(FormatMessageLine(4999, dll), "vxfr: message 4999: EHNTFW.DLL [4999]");
    for (uint16_t id : CatalogMessageIds()) {
        std::string line = FormatMessageLine(id, dll);
        EXPECT_EQ(line.find('\n'), std::string::npos) << id;
        EXPECT_EQ(line.find('{'), std::string::npos) << id;
    }
}

TEST(MessageCatalogTest, IdsAreUnique) {
    for (auto ids : {CatalogMessageIds(), CatalogTextIds()}) {
        std::set<uint16_t> unique(ids.begin(), ids.end());
        EXPECT_EQ(unique.size(), ids.size());
    }
}

}  // namespace
}  // namespace vxfr::test
