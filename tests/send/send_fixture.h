// What the send tests share: a client whose link is up on our own PC Support procedures (the
// transfer function stays scripted), a PC data file, host field descriptions as the transfer
// function returns them, and a hand-made field list for the conversions.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fields/field_description.h"
#include "link/procedure_table.h"
#include "pcsupport/pcsupport_modules.h"
#include "support/library_fixture.h"

namespace vxfrpcs::test {

// One 40-byte description: type, length (and decimals for binary, zoned, packed), name.
inline std::string FieldRecord(uint8_t type, uint16_t length, uint8_t decimals,
                               const std::string& name) {
    std::string record(kFieldDescriptionSize, '\0');
    record[0] = static_cast<char>(type);
    if (type == kFieldBinary || type == kFieldZoned || type == kFieldPacked) {
        record[1] = static_cast<char>(length);
        record[2] = static_cast<char>(decimals);
    } else {
        record[1] = static_cast<char>(length & 0xFF);
        record[2] = static_cast<char>(length >> 8);
    }
    std::string padded = name;
    padded.resize(kFieldNameSize, ' ');
    record.replace(kFieldNameOffset, kFieldNameSize, padded);
    return record;
}

// A field list made by hand, in the order given.
class FieldList {
public:
    explicit FieldList(const std::vector<std::string>& records) : nodes_(records.size()) {
        for (size_t i = 0; i < records.size(); ++i) {
            std::memcpy(nodes_[i].description, records[i].data(), kFieldDescriptionSize);
            nodes_[i].next = i + 1 < records.size() ? &nodes_[i + 1] : nullptr;
        }
    }
    const FieldDescription* head() const { return nodes_.empty() ? nullptr : &nodes_[0]; }

private:
    std::vector<FieldDescription> nodes_;
};

template <size_t N>
std::map<std::string, ProcAddress> RealProcs(const std::array<const char*, N>& names,
                                             ProcAddress (*lookup)(const char*)) {
    std::map<std::string, ProcAddress> procs;
    for (const char* name : names) procs[name] = lookup(name);
    return procs;
}

inline std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

class SendTest : public LibraryTest {
protected:
    static constexpr Handle kDialog = 0xD1;

    void SetUp() override {
        LibraryTest::SetUp();
        auto router = RealProcs(pcsupport::kRouterProcedures, pcsupport::LookupRouterProcedure);
        router[procname::kIsRouterLoaded] = FakeRouterProcs()[procname::kIsRouterLoaded];
        platform.AddModule("EHNAPPC.DLL", router);
        platform.AddModule("EHNDTW.DLL", RealProcs(pcsupport::kTransformProcedures,
                                                   pcsupport::LookupTransformProcedure));
        platform.AddModule("NSDTW.DLL", RealProcs(pcsupport::kTransformProcedures,
                                                  pcsupport::LookupNsTransformProcedure));
    }

    // A client with its link up in `linkMode` (4 NS Router, 2 PC Support router), its PC file
    // object made and named with `contents`, and the send settings of a source member without
    // description. A second call starts a fresh send on the same client.
    TransferClient& Client(int32_t linkMode, const std::string& contents = "") {
        host.Set(39, linkMode);
        host.Set(40, std::string("sys1"));
        if (client_ == nullptr) {
            client_ = ClientWithLink();
            EXPECT_NE(client_, nullptr);
            std::strcpy(client_->pcFileName, "/data/in.txt");
            client_->hPcFile = host.FileCreate(kConnection);
            host.FileSetName(client_->hPcFile, client_->pcFileName);
        }
        TransferClient& c = *client_;
        std::strcpy(c.hostFileName, "QGPL/QCLSRC(HELLO)");
        host.files[c.pcFileName] = contents;
        host.fileObjects[c.hPcFile].position = 0;
        c.linkMode = linkMode;
        c.hwndOwner = RecordingHost::kFrame;
        c.sendUsesDescription = 0;
        c.sendFileType = 0;
        c.hostFileType = 1;
        c.recordLength = 92;
        c.createMode = 2;
        c.asciiTranslation = 1;
        c.cancelRequested = 0;
        stf.log.clear();
        stf.script.clear();
        stf.onRequest = nullptr;
        host.questionAnswers.clear();
        faults.count = 0;
        faults.failAt = 0;
        host.ClearCalls();
        return c;
    }

    // The replies up to the data phase: options, statement, the field descriptions, their end.
    void ScriptFields(const std::vector<std::string>& fields, uint16_t statementCode = 0,
                      const std::string& statementReply = "") {
        stf.ThenCode(0);
        stf.Then({statementCode, {}, statementReply, {}, {}});
        for (const std::string& field : fields) stf.Then({0, {}, field, {}, {}});
        stf.ThenCode(kEndOfData);
    }

    std::vector<std::string> Statuses() const {
        std::vector<std::string> out;
        for (const std::string& call : host.CallsTo({"ProgressSetStatus"})) {
            out.push_back(call.substr(call.find(", ") + 2, call.size() - call.find(", ") - 3));
        }
        return out;
    }

    // Makes the send a data-file send: the field names, PC file type and nothing else come from
    // a description file with the "PCFT" code given.
    void DescribedBy(int pcftCode, const std::vector<std::string>& names) {
        client_->sendUsesDescription = 1;
        std::strcpy(client_->sendDescriptionName, "/data/items.fdf");
        std::string text = "PCFDF\r\nPCFT " + std::to_string(pcftCode) + "\r\n";
        for (const std::string& name : names) text += "PCFL " + name + " 1 1\r\n";
        host.files["/data/items.fdf"] = text;
    }

    static constexpr uint16_t kEndOfData = 0x1FFF;
    static constexpr const char* kClause = "SYSTEM(SYS1    )";
    TransferClient* client_ = nullptr;
};

}  // namespace vxfrpcs::test
