// Micro benchmarks of the record conversions on the ORDERS layout, through the real PC Support
// procedures: host record to each text type, the display and the fixed binary record; each text
// type and the fixed binary record back to a host record; the code-page translation and every
// numeric procedure. Rates are records (or fields) per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_host.h"
#include "core/transfer_client.h"
#include "fields/field_description.h"
#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "fields/record_plan.h"
#include "codec/host_charset.h"
#include "hostdb/host_field.h"
#include "hostdb/record_codec.h"
#include "link/procedure_table.h"
#include "orders_rows.h"
#include "plain_orders_loop.h"
#include "codec/decimal_codec.h"
#include "pcsupport/pcsupport_modules.h"
#include "send/host_record_from_pc.h"
#include "send/line_plan.h"
#include "send/one_pass_line.h"

namespace vxfrpcs::bench {
namespace {

// A refused conversion is a fault, not a skipped figure: the run exits nonzero (the suite's
// run of every benchmark once relies on it).
int refusals = 0;
void Refused(benchmark::State& state, const char* what) {
    ++refusals;
    state.SkipWithError(what);
}

constexpr uint16_t kDisplay = 0xFFFF;  // receive to the text display
constexpr int kRecords = 1024;         // distinct records cycled through
constexpr int32_t kRouterLinkMode = 2;
constexpr size_t kAmount = 4, kPrice = 6;  // fields of kOrdersFields

template <typename Proc>
Proc Bind(ModuleLookup lookup, const char* name) {
    return reinterpret_cast<Proc>(lookup(name));
}

// Binds the real translations and transforms as the link start would.
void BindPcSupport() {
    using namespace pcsupport;
    ProcedureTable& t = procedureTable;
    t.ebcdicToAscii = Bind<TranslateTextProc>(LookupRouterProcedure, procname::kEbcdicToAscii);
    t.ebcdicToAnsi = Bind<TranslateTextProc>(LookupRouterProcedure, procname::kEbcdicToAnsi);
    t.asciiToEbcdic = Bind<TranslateTextProc>(LookupRouterProcedure, procname::kAsciiToEbcdic);
    t.ansiToEbcdic = Bind<TranslateTextProc>(LookupRouterProcedure, procname::kAnsiToEbcdic);
    ModuleLookup transform = LookupTransformProcedure;
    t.ascii11ToBin4 = Bind<TextToBinaryProc>(transform, procname::kAscii11ToBin4);
    t.asciiToHex = Bind<TextToHexProc>(transform, procname::kAsciiToHex);
    t.asciiToPacked = Bind<TextToDecimalProc>(transform, procname::kAsciiToPacked);
    t.asciiToZoned = Bind<TextToDecimalProc>(transform, procname::kAsciiToZoned);
    t.packedToAscii = Bind<DecimalToTextProc>(transform, procname::kPackedToAscii);
    t.zonedToAscii = Bind<DecimalToTextProc>(transform, procname::kZonedToAscii);
    t.dosToZoned = Bind<DosToHostProc>(transform, procname::kDosToZoned);
    t.zonedToDos = Bind<HostToDosProc>(transform, procname::kZonedToDos);
    t.dosToPacked = Bind<DosToHostProc>(transform, procname::kDosToPacked);
    t.packedToDos = Bind<HostToDosProc>(transform, procname::kPackedToDos);
    t.decimalToEditedText = Bind<DecimalToEditedTextProc>(transform, procname::kDecimalToEditedText);
    t.textToDecimal = Bind<TextToDecimalFieldProc>(transform, procname::kTextToDecimal);
    t.ebcdicToPc = Bind<TranslateFieldProc>(LookupRouterProcedure, procname::kEbcdicToPc);
}

// The ORDERS field list as the host describes it, and kRecords host records of its rows.
struct Workload {
    std::vector<hostdb::HostField> hostFields;
    std::vector<FieldDescription> fields;
    std::vector<std::string> records;
    std::vector<OrderRow> rows;

    Workload() {
        if (hostdb::ParseFieldSpecs(kOrdersFields, hostFields)) std::abort();
        fields.resize(hostFields.size());
        for (size_t i = 0; i < hostFields.size(); ++i) {
            hostdb::BuildFieldDescription(hostFields[i], hostFields[i].name, {},
                                          fields[i].description);
            fields[i].next = i + 1 < hostFields.size() ? &fields[i + 1] : nullptr;
            fields[i].columnWidth = 0;
        }
        // Each field's place comes from the field list itself, so that the records are always
        // the layout the conversions are told about.
        offset.assign(hostFields.size() + 1, 0);
        for (size_t i = 0; i < fields.size(); ++i) {
            int16_t decimals = 0;
            offset[i + 1] = offset[i] + FieldByteLength(fields[i], decimals);
        }
        if (offset.back() != kOrdersRecordLength) std::abort();
        const codec::HostCharset* charset = codec::HostCharset::For(37);
        Random random{400};
        for (int row = 1; row <= kRecords; ++row) {
            OrderRow order = NextOrder(random, static_cast<uint64_t>(row));
            std::string record(kOrdersRecordLength, '\0');
            auto* out = reinterpret_cast<uint8_t*>(record.data());
            auto at = [&](size_t field) { return out + offset[field]; };
            auto width = [&](size_t field) { return offset[field + 1] - offset[field]; };
            bool ok = codec::EncodeZoned(order.ordno, 9, 0, at(0)) &&
                      codec::EncodePacked(order.custno, 7, 0, at(1)) &&
                      charset->Encode(order.name, at(2), width(2)) &&
                      charset->Encode(order.city, at(3), width(3)) &&
                      codec::EncodePacked(order.amount, 11, 2, at(4)) &&
                      codec::EncodeBinary(order.qty, 0, static_cast<int>(width(5)), at(5)) &&
                      codec::EncodeZoned(order.price, 9, 2, at(6)) &&
                      charset->Encode(order.status, at(7), width(7)) &&
                      charset->Encode(order.orddate, at(8), width(8)) &&
                      codec::EncodeHex(order.tag, at(9), width(9));
            if (!ok) std::abort();
            records.push_back(std::move(record));
            rows.push_back(std::move(order));
        }
    }
    std::vector<size_t> offset;  // of each field in a record, and the record length last
    const FieldDescription* List() const { return fields.data(); }
};

const Workload& Orders() {
    static const Workload workload;
    return workload;
}

struct Setup {
    BenchHost host;
    TransferClient client{};
    char buffer[kTransferBufferSize] = {};

    Setup() {
        InstallHostServices(&host);
        BindPcSupport();
        client.linkMode = kRouterLinkMode;
        client.transferBuffer = buffer;
        client.hState = 1;
        client.hwndFrame = 1;
        client.hwndOwner = 1;
    }
    ~Setup() { InstallHostServices(nullptr); }
    void Receive(uint16_t fileType) {
        client.receiveToFile = fileType == kDisplay ? 0 : 1;
        client.receiveFileType = fileType == kDisplay ? 0 : fileType;
    }
};

// `seed`: through the seed's transforms and the library's edit, as with another PC Support.
void RecordToText(benchmark::State& state, uint16_t fileType, bool seed = false) {
    const Workload& orders = Orders();
    Setup setup;
    setup.Receive(fileType);
    if (seed) procedureTable.decimalToEditedText = nullptr;
    size_t next = 0;
    for (auto _ : state) {
        const std::string& record = orders.records[next++ % kRecords];
        std::memcpy(setup.buffer, record.data(), record.size());
        auto length = static_cast<uint16_t>(record.size());
        if (ConvertRecordToText(setup.client, length, setup.buffer, orders.List()) != 1) {
            Refused(state, "conversion refused");
            break;
        }
        benchmark::DoNotOptimize(setup.buffer);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(RecordToText, fixed_0, 0);
BENCHMARK_CAPTURE(RecordToText, quoted_csv_1, 1);
BENCHMARK_CAPTURE(RecordToText, csv_2, 2);
BENCHMARK_CAPTURE(RecordToText, tsv_5, 5);
BENCHMARK_CAPTURE(RecordToText, display, kDisplay);
BENCHMARK_CAPTURE(RecordToText, seed_fixed_0, 0, true);
BENCHMARK_CAPTURE(RecordToText, seed_csv_2, 2, true);

// The receive driver's path: the file's plan made once, then each record written into its line
// in one pass, read where it stands. Before timing, every record's line is checked against
// ConvertRecordToText's and to have been the one pass's own.
bool OnePassMatches(Setup& setup, RecordPlan& plan, std::vector<std::string>& records) {
    const Workload& orders = Orders();
    for (std::string& record : records) {
        std::memcpy(setup.buffer, record.data(), record.size());
        auto length = static_cast<uint16_t>(record.size());
        if (ConvertRecordToText(setup.client, length, setup.buffer, orders.List()) != 1) return false;
        const std::string want(setup.buffer, length);
        length = static_cast<uint16_t>(record.size());
        const char* line = ConvertPlannedRecord(setup.client, plan, length, record.data(), 0);
        if (line != plan.line.data() || std::string(line, length) != want) return false;
    }
    return true;
}

void RecordToTextOnePass(benchmark::State& state, uint16_t fileType) {
    const Workload& orders = Orders();
    Setup setup;
    setup.Receive(fileType);
    std::unique_ptr<RecordPlan> plan = MakeRecordPlan(setup.client, orders.List());
    std::vector<std::string> records = orders.records;
    if (plan == nullptr || !OnePassMatches(setup, *plan, records)) {
        Refused(state, "no plan, or its lines are not ConvertRecordToText's");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        std::string& record = records[next++ % kRecords];
        auto length = static_cast<uint16_t>(record.size());
        benchmark::DoNotOptimize(ConvertPlannedRecord(setup.client, *plan, length, record.data(), 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(RecordToTextOnePass, fixed_0, 0);
BENCHMARK_CAPTURE(RecordToTextOnePass, quoted_csv_1, 1);
BENCHMARK_CAPTURE(RecordToTextOnePass, csv_2, 2);
BENCHMARK_CAPTURE(RecordToTextOnePass, tsv_5, 5);

void RecordToFixedFields(benchmark::State& state) {
    const Workload& orders = Orders();
    Setup setup;
    setup.Receive(3);
    size_t next = 0;
    for (auto _ : state) {
        const std::string& record = orders.records[next++ % kRecords];
        std::memcpy(setup.buffer, record.data(), record.size());
        auto length = static_cast<uint16_t>(record.size());
        if (ConvertRecordToFixedFields(setup.client, length, setup.buffer, orders.List()) != 1) {
            Refused(state, "conversion refused");
            break;
        }
        benchmark::DoNotOptimize(setup.buffer);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RecordToFixedFields);

// The PC side of `records` in `fileType`, as the receive writes it: text lines without their
// CR LF, or fixed binary records.
std::vector<std::string> PcForms(Setup& setup, uint16_t fileType) {
    const Workload& orders = Orders();
    std::vector<std::string> forms;
    setup.Receive(fileType);
    for (const std::string& record : orders.records) {
        std::memcpy(setup.buffer, record.data(), record.size());
        auto length = static_cast<uint16_t>(record.size());
        uint16_t done = fileType == 3
                            ? ConvertRecordToFixedFields(setup.client, length, setup.buffer,
                                                         orders.List())
                            : ConvertRecordToText(setup.client, length, setup.buffer,
                                                  orders.List());
        if (done != 1) std::abort();
        if (fileType != 3) length = static_cast<uint16_t>(length - 2);
        forms.emplace_back(setup.buffer, length);
    }
    return forms;
}

// The records of `lines` field by field (ConvertPlannedLine), as the one pass must give them.
std::vector<std::string> FieldByFieldRecords(LinePlan& plan, char* buffer, const std::vector<std::string>& lines) {
    std::vector<std::string> records;
    for (const std::string& line : lines) {
        std::memcpy(buffer, line.data(), line.size());
        if (ConvertPlannedLine(plan, buffer, static_cast<uint16_t>(line.size()), 0, nullptr) != 1) std::abort();
        records.emplace_back(buffer, plan.recordLength);
    }
    return records;
}

// As the send driver converts: the one pass where our PC Support is bound (its records checked
// against the field-by-field conversion's before timing, and each plain line checked to take
// it), else field by field. `seed`: the library reads each number and the seed's transforms
// convert it, as with another PC Support.
void LineToHost(benchmark::State& state, uint16_t fileType, bool seed = false) {
    const Workload& orders = Orders();
    Setup setup;
    const std::vector<std::string> lines = PcForms(setup, fileType);
    setup.client.sendFileType = fileType;
    procedureTable.pcToEbcdic = Bind<TranslateFieldProc>(pcsupport::LookupRouterProcedure, procname::kPcToEbcdic);
    if (seed) procedureTable.textToDecimal = nullptr;
    // The field list read once for the file, as the send driver does.
    LinePlan plan(setup.client, orders.List(), kOrdersRecordLength);
    const std::vector<std::string> expected = FieldByFieldRecords(plan, setup.buffer, lines);
    plan.onePass = MakeOnePassLine(plan);
    if ((plan.onePass == nullptr) != seed) return Refused(state, "the one pass is not where our PC Support is");
    for (int i = 0; i < kRecords; ++i) {
        const std::string& line = lines[static_cast<size_t>(i)];
        // A doubled quote in a name takes the field-by-field way, as in the driver.
        const bool plain = fileType == 0 || orders.rows[static_cast<size_t>(i)].name.find('"') == std::string::npos;
        if (plan.onePass != nullptr && plain &&
            !WriteOnePassRecord(plan, *plan.onePass, line.data(), static_cast<uint16_t>(line.size()), setup.buffer)) {
            return Refused(state, "a plain line left the one pass");
        }
        if (ConvertLineToRecord(plan, line.data(), static_cast<uint16_t>(line.size()), 0, nullptr) != 1 ||
            std::memcmp(setup.buffer, expected[static_cast<size_t>(i)].data(), kOrdersRecordLength) != 0) {
            return Refused(state, "the one pass gave another record");
        }
    }
    size_t next = 0;
    for (auto _ : state) {
        const std::string& line = lines[next++ % kRecords];
        if (ConvertLineToRecord(plan, line.data(), static_cast<uint16_t>(line.size()), 0, nullptr) != 1) {
            Refused(state, "line refused");
            break;
        }
        benchmark::DoNotOptimize(setup.buffer);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(LineToHost, fixed_0, 0);
BENCHMARK_CAPTURE(LineToHost, quoted_csv_1, 1);
BENCHMARK_CAPTURE(LineToHost, csv_2, 2);
BENCHMARK_CAPTURE(LineToHost, tsv_5, 5);
BENCHMARK_CAPTURE(LineToHost, seed_fixed_0, 0, true);
BENCHMARK_CAPTURE(LineToHost, seed_quoted_csv_1, 1, true);
BENCHMARK_CAPTURE(LineToHost, seed_csv_2, 2, true);
BENCHMARK_CAPTURE(LineToHost, seed_tsv_5, 5, true);

// The field-by-field conversion with our PC Support, the way before the one pass: old against
// new in one run.
void LineToHostFieldByField(benchmark::State& state, uint16_t fileType) {
    const Workload& orders = Orders();
    Setup setup;
    const std::vector<std::string> lines = PcForms(setup, fileType);
    setup.client.sendFileType = fileType;
    LinePlan plan(setup.client, orders.List(), kOrdersRecordLength);
    size_t next = 0;
    for (auto _ : state) {
        const std::string& line = lines[next++ % kRecords];
        std::memcpy(setup.buffer, line.data(), line.size());
        if (ConvertPlannedLine(plan, setup.buffer, static_cast<uint16_t>(line.size()), 0, nullptr) != 1) {
            Refused(state, "line refused");
            break;
        }
        benchmark::DoNotOptimize(setup.buffer);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(LineToHostFieldByField, fixed_0, 0);
BENCHMARK_CAPTURE(LineToHostFieldByField, csv_2, 2);
BENCHMARK_CAPTURE(LineToHostFieldByField, tsv_5, 5);

void DosRecordToHost(benchmark::State& state) {
    const Workload& orders = Orders();
    Setup setup;
    const std::vector<std::string> records = PcForms(setup, 3);
    setup.client.sendFileType = 3;
    size_t next = 0;
    for (auto _ : state) {
        const std::string& record = records[next++ % kRecords];
        std::memcpy(setup.buffer, record.data(), record.size());
        if (ConvertDosRecordToHost(setup.client, setup.buffer, kOrdersRecordLength,
                                   orders.List()) != 1) {
            Refused(state, "record refused");
            break;
        }
        benchmark::DoNotOptimize(setup.buffer);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DosRecordToHost);

// A whole 97-byte record through one translation, as a character field would go.
void Translate(benchmark::State& state, bool toHost) {
    const Workload& orders = Orders();
    Setup setup;
    std::vector<std::string> texts;
    for (const std::string& record : orders.records) {
        std::string text(record.size(), '\0');
        uint16_t count = 0;
        procedureTable.ebcdicToAnsi(1, record.data(), text.data(),
                                    static_cast<uint16_t>(record.size()), &count);
        texts.push_back(toHost ? text : record);
    }
    TranslateTextProc translate = toHost ? procedureTable.ansiToEbcdic : procedureTable.ebcdicToAnsi;
    char out[kOrdersRecordLength];
    size_t next = 0;
    for (auto _ : state) {
        const std::string& text = texts[next++ % kRecords];
        uint16_t count = 0;
        benchmark::DoNotOptimize(
            translate(1, text.data(), out, static_cast<uint16_t>(text.size()), &count));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * kOrdersRecordLength);
}
BENCHMARK_CAPTURE(Translate, ebcdic_to_ansi, false);
BENCHMARK_CAPTURE(Translate, ansi_to_ebcdic, true);

// One numeric procedure over the field of every record at `offset`; `call` gets the field's
// bytes (or prepared text) and an output area.
template <typename Call>
void Numeric(benchmark::State& state, const std::vector<std::string>& inputs, Call call) {
    char out[64];
    size_t next = 0;
    for (auto _ : state) {
        const std::string& input = inputs[next++ % inputs.size()];
        benchmark::DoNotOptimize(call(input.c_str(), out));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

// The bytes of field `field` (0-based, as kOrdersFields lists them) of every record.
std::vector<std::string> HostBytes(size_t field) {
    const Workload& orders = Orders();
    std::vector<std::string> out;
    size_t offset = orders.offset[field], length = orders.offset[field + 1] - offset;
    for (const std::string& record : orders.records) out.push_back(record.substr(offset, length));
    return out;
}

// Texts as the send prepares them: right-aligned in the conversion's width.
std::vector<std::string> Texts(std::string OrderRow::*member, size_t width) {
    std::vector<std::string> out;
    for (const OrderRow& row : Orders().rows) {
        std::string text = row.*member;
        if (text.size() < width) text.insert(0, width - text.size(), ' ');
        out.push_back(text);
    }
    return out;
}

void ZonedToAscii(benchmark::State& state) {
    Setup setup;
    Numeric(state, HostBytes(kPrice), [](const char* in, char* out) {
        return procedureTable.zonedToAscii(1, out, in, 9, 2);
    });
}
BENCHMARK(ZonedToAscii);

void PackedToAscii(benchmark::State& state) {
    Setup setup;
    Numeric(state, HostBytes(kAmount), [](const char* in, char* out) {
        return procedureTable.packedToAscii(1, out, in, 6, 2);
    });
}
BENCHMARK(PackedToAscii);

void AsciiToZoned(benchmark::State& state) {
    Setup setup;
    Numeric(state, Texts(&OrderRow::price, 11), [](const char* in, char* out) {
        return procedureTable.asciiToZoned(1, out, in, 9, 2);
    });
}
BENCHMARK(AsciiToZoned);

void AsciiToPacked(benchmark::State& state) {
    Setup setup;
    Numeric(state, Texts(&OrderRow::amount, 13), [](const char* in, char* out) {
        return procedureTable.asciiToPacked(1, out, in, 6, 2);
    });
}
BENCHMARK(AsciiToPacked);

// Our PC Support's text-to-decimal procedure on the texts as a delimited line's split leaves
// them: the one reading that takes a send's zoned and packed fields to host bytes.
void TextToZoned(benchmark::State& state) {
    Setup setup;
    Numeric(state, Texts(&OrderRow::price, 0), [](const char* in, char* out) {
        return procedureTable.textToDecimal(1, out, in, static_cast<uint16_t>(std::strlen(in)), kEditedZoned, 9, 2, '.');
    });
}
BENCHMARK(TextToZoned);

void TextToPacked(benchmark::State& state) {
    Setup setup;
    Numeric(state, Texts(&OrderRow::amount, 0), [](const char* in, char* out) {
        return procedureTable.textToDecimal(1, out, in, static_cast<uint16_t>(std::strlen(in)), kEditedPacked, 6, 2, '.');
    });
}
BENCHMARK(TextToPacked);

void Ascii11ToBin4(benchmark::State& state) {
    Setup setup;
    Numeric(state, Texts(&OrderRow::qty, 11), [](const char* in, char* out) {
        return procedureTable.ascii11ToBin4(1, out, in);
    });
}
BENCHMARK(Ascii11ToBin4);

void AsciiToHex(benchmark::State& state) {
    Setup setup;
    Numeric(state, Texts(&OrderRow::tag, 8), [](const char* in, char* out) {
        return procedureTable.asciiToHex(1, out, in, 4);
    });
}
BENCHMARK(AsciiToHex);

void ZonedToDos(benchmark::State& state) {
    Setup setup;
    Numeric(state, HostBytes(kPrice), [](const char* in, char* out) {
        return procedureTable.zonedToDos(1, out, in, 9);
    });
}
BENCHMARK(ZonedToDos);

void DosToZoned(benchmark::State& state) {
    Setup setup;
    std::vector<std::string> dos;
    for (const std::string& zoned : HostBytes(kPrice)) {
        char out[9];
        procedureTable.zonedToDos(1, out, zoned.data(), 9);
        dos.emplace_back(out, 9);
    }
    Numeric(state, dos, [](const char* in, char* out) {
        return procedureTable.dosToZoned(1, out, in, 9);
    });
}
BENCHMARK(DosToZoned);

void PackedToDos(benchmark::State& state) {
    Setup setup;
    Numeric(state, HostBytes(kAmount), [](const char* in, char* out) {
        return procedureTable.packedToDos(1, out, in, 6);
    });
}
BENCHMARK(PackedToDos);

// The plain loops' translation tables: the single-byte page of the real translations.
const plain::Tables& PlainTables() {
    static const plain::Tables tables = [] {
        Setup setup;
        plain::Tables t{};
        char all[256], out[256];
        for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
        uint16_t count = 0;
        procedureTable.ebcdicToAnsi(1, all, out, 256, &count);
        std::memcpy(t.toPc, out, 256);
        procedureTable.ansiToEbcdic(1, all, out, 256, &count);
        std::memcpy(t.toHost, out, 256);
        return t;
    }();
    return tables;
}

// The same rows as comma-separated lines, as the ORDERS generator writes them.
std::vector<std::string> GeneratorLines() {
    std::vector<std::string> lines;
    for (const OrderRow& row : Orders().rows) {
        std::string line;
        for (const std::string* field : {&row.ordno, &row.custno, &row.name, &row.city, &row.amount,
                                         &row.qty, &row.price, &row.status, &row.orddate, &row.tag}) {
            if (!line.empty()) line += ',';
            if (field->find_first_of(",\"") == std::string::npos) {
                line += *field;
                continue;
            }
            line += '"';
            for (char c : *field) line += c == '"' ? std::string("\"\"") : std::string(1, c);
            line += '"';
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The limits of this machine: a record copied, translated through one 256-byte table, and
// converted to and from a comma-separated line by the plain loop of this one layout.
void LimitCopy(benchmark::State& state) {
    const Workload& orders = Orders();
    char out[kOrdersRecordLength];
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(out, orders.records[next++ % kRecords].data(), kOrdersRecordLength);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LimitCopy);

void LimitTableTranslation(benchmark::State& state) {
    const Workload& orders = Orders();
    const plain::Tables& tables = PlainTables();
    uint8_t out[kOrdersRecordLength];
    size_t next = 0;
    for (auto _ : state) {
        const auto* in = reinterpret_cast<const uint8_t*>(orders.records[next++ % kRecords].data());
        for (size_t i = 0; i < kOrdersRecordLength; ++i) out[i] = tables.toPc[in[i]];
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LimitTableTranslation);

// The plain loop is a limit of the same work only while it writes the library's csv lines:
// trimmed and quoted text, edited decimals, the line end.
bool PlainLinesAreTheLibrarys() {
    const Workload& orders = Orders();
    const plain::Tables& tables = PlainTables();
    Setup setup;
    const std::vector<std::string> lines = PcForms(setup, 2);
    for (size_t row = 0; row < lines.size(); ++row) {
        char line[256];
        const size_t length =
            plain::RecordToCsvLine(reinterpret_cast<const uint8_t*>(orders.records[row].data()), line, tables);
        if (std::string(line, length) != lines[row] + "\r\n") return false;
    }
    return true;
}

void LimitRecordToCsv(benchmark::State& state) {
    const Workload& orders = Orders();
    const plain::Tables& tables = PlainTables();
    if (!PlainLinesAreTheLibrarys()) {
        Refused(state, "the plain loop's lines are not ConvertRecordToText's");
        return;
    }
    char line[256];
    size_t next = 0;
    for (auto _ : state) {
        const auto* in = reinterpret_cast<const uint8_t*>(orders.records[next++ % kRecords].data());
        benchmark::DoNotOptimize(plain::RecordToCsvLine(in, line, tables));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LimitRecordToCsv);

void LimitCsvToRecord(benchmark::State& state) {
    const std::vector<std::string> lines = GeneratorLines();
    const plain::Tables& tables = PlainTables();
    uint8_t out[kOrdersRecordLength];
    size_t next = 0;
    for (auto _ : state) {
        const std::string& line = lines[next++ % kRecords];
        if (!plain::CsvToRecord(line.data(), line.size(), out, tables)) {
            Refused(state, "line refused");
            break;
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LimitCsvToRecord);

// The plain loops do the whole work: the generator's lines give the library's records, and the
// lines they write give those records back.
bool PlainLoopsMatch() {
    const Workload& orders = Orders();
    const plain::Tables& tables = PlainTables();
    const std::vector<std::string> lines = GeneratorLines();
    for (size_t row = 0; row < lines.size(); ++row) {
        uint8_t record[kOrdersRecordLength], again[kOrdersRecordLength];
        char line[256];
        bool same = plain::CsvToRecord(lines[row].data(), lines[row].size(), record, tables) &&
                    std::memcmp(record, orders.records[row].data(), kOrdersRecordLength) == 0;
        size_t length = plain::RecordToCsv(record, line, tables);
        same = same && plain::CsvToRecord(line, length, again, tables) &&
               std::memcmp(again, record, kOrdersRecordLength) == 0;
        if (!same) {
            std::fprintf(stderr, "plain loop: record %zu (%s) does not come back\n", row + 1,
                         lines[row].c_str());
            return false;
        }
    }
    return true;
}

// A number's text without its form: sign, digits without leading zeros before the point and
// trailing zeros after it ("-.750" and "-0.75" are the same).
std::string CanonicalNumber(std::string text) {
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.erase(0, 1);
    size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    whole.erase(0, whole.find_first_not_of('0') == std::string::npos ? whole.size()
                                                                      : whole.find_first_not_of('0'));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (whole.empty() && fraction.empty()) return "0";
    return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

// Before anything is timed: the first records, received as tab-separated text, give back the
// values of the rows they were made from. A field list that does not describe the records
// (a field of another length shifts every field after it) fails here instead of timing garbage.
bool ReceivedRowsMatch() {
    const Workload& orders = Orders();
    Setup setup;
    std::vector<std::string> lines = PcForms(setup, 5);
    for (size_t row = 0; row < 16; ++row) {
        const OrderRow& want = orders.rows[row];
        std::vector<std::string> got;
        std::string field;
        for (char c : lines[row] + '\t') {
            if (c != '\t') {
                field += c;
                continue;
            }
            field.erase(field.find_last_not_of(' ') + 1);
            got.push_back(field);
            field.clear();
        }
        const std::string* texts[] = {&want.ordno, &want.custno, &want.name, &want.city,
                                      &want.amount, &want.qty, &want.price, &want.status,
                                      &want.orddate, &want.tag};
        constexpr bool kNumber[] = {true, true, false, false, true, true, true, false, false, false};
        if (got.size() != std::size(texts)) return false;
        for (size_t i = 0; i < got.size(); ++i) {
            bool same = kNumber[i] ? CanonicalNumber(got[i]) == CanonicalNumber(*texts[i])
                                   : got[i] == *texts[i];
            if (!same) {
                std::fprintf(stderr, "record %zu, field %zu: received \"%s\", made from \"%s\"\n",
                             row + 1, i + 1, got[i].c_str(), texts[i]->c_str());
                return false;
            }
        }
    }
    return true;
}

}  // namespace
}  // namespace vxfrpcs::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!vxfrpcs::bench::ReceivedRowsMatch() || !vxfrpcs::bench::PlainLoopsMatch()) {
        std::fprintf(stderr, "conversion_bench: the ORDERS records do not match their field list\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return vxfrpcs::bench::refusals == 0 ? 0 : 1;
}
