// The text display of a receive: created with the library's notifications, given a heading and
// underline, then paged with the user, who acknowledges each page or closes the window. The
// flags it waits on are set by the notification entry points while the host runs in a yield.
#include "receive/receive_display.h"

#include <algorithm>
#include <cstring>

#include "core/host.h"
#include "core/message_ids.h"
#include "fields/field_list.h"
#include "link/report.h"
#include "link/stf_requests.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs {

namespace {

constexpr uint16_t kTextPcSide = 386;
constexpr uint16_t kHeadingNameWidth = 30;

bool IsNumericType(uint8_t type) {
    return type == kFieldHex || type == kFieldBinary || type == kFieldZoned ||
           type == kFieldPacked;
}

uint16_t NameLength(const FieldDescription& field) {
    const auto* name = field.description + kFieldNameOffset;
    uint16_t length = 0;
    while (length < kHeadingNameWidth && name[length] != ' ') ++length;
    return length;
}

}  // namespace

uint16_t CreateReceiveDisplay(TransferClient& client) {
    HostServices& host = Host();
    DisplayTexts& displayTexts = TheDisplayTexts();
    host.StringLoad(kTextTitle, displayTexts.title, sizeof displayTexts.title);
    displayTexts.morePrompt[0] = '\0';
    const TextDisplayCreateRecord record{client.hwndOwner,
                                         client.hConnection,
                                         displayTexts.title,
                                         &TEXTDISPLAYMORENOTIFICATION,
                                         0,
                                         &TEXTDISPLAYCLOSENOTIFICATION,
                                         ToHandle(&client),
                                         0};
    client.hTextDisplay = host.TextDisplayCreate(&record);
    host.StringLoad(kTextPcSide, client.pcFileName, sizeof client.pcFileName);
    if (client.hTextDisplay == 0) {
        ReportMessage(client, kMessageNoMemory, FramePopup(client));
        return 0;
    }
    return 1;
}

uint16_t BuildColumnHeading(FieldDescription* fieldList, char* buffer, uint16_t size) {
    if (fieldList == nullptr || size == 0) return 0;
    std::memset(buffer, ' ', size);
    uint32_t position = 0;
    for (FieldDescription* field = fieldList; field != nullptr; field = field->next) {
        int16_t decimals = 0;
        uint32_t width = FieldDisplayWidth(*field, decimals);
        if (decimals > 0) ++width;
        // Room for the widest of the column and a full name, and the blank after it.
        if (std::max<uint32_t>(width, kHeadingNameWidth) + position + 1 >= size) break;
        const uint16_t nameLength = NameLength(*field);
        width = std::max<uint32_t>(width, nameLength);
        field->columnWidth = static_cast<uint16_t>(width);
        // A graphic field's hex fills its column, its characters start it: its name stands left.
        const bool rightAligned = IsNumericType(FieldType(*field)) && !IsGraphicField(*field);
        const uint32_t start = rightAligned ? position + width - nameLength : position;
        std::memcpy(buffer + start, field->description + kFieldNameOffset, nameLength);
        position += width + 1;
    }
    buffer[position] = '\0';
    return static_cast<uint16_t>(position);
}

void ShowColumnHeading(TransferClient& client, FieldDescription* fieldList, uint16_t& lineCount) {
    HostServices& host = Host();
    char* buffer = client.transferBuffer;
    const uint16_t length = BuildColumnHeading(fieldList, buffer, kTransferBufferSize);
    host.TextDisplaySetWidth(client.hTextDisplay, kDisplayPageLines, length);
    host.TextDisplayAppend(client.hTextDisplay, buffer, length);
    std::memset(buffer, '-', length);
    host.TextDisplayAppend(client.hTextDisplay, buffer, length);
    lineCount = static_cast<uint16_t>(lineCount + 2);
    client.displayClosed = 0;
    client.moreAcknowledged = 1;
    DisplayTexts& displayTexts = TheDisplayTexts();
    host.StringLoad(kTextMorePrompt, displayTexts.morePrompt, sizeof displayTexts.morePrompt);
}

}  // namespace vxfrpcs
