// The chosen record of a copybook laid out byte by byte: group items give their place and their
// USAGE and SIGN to what lies below them; each elementary item becomes the host field that holds
// its bytes exactly, or is refused by name.
#include "copybook_layout.h"

#include <algorithm>
#include <set>

#include "copybook_items.h"
#include "codec/decimal_codec.h"

namespace vxfr {
namespace {

using vxfrpcs::hostdb::FieldKind;
using vxfrpcs::hostdb::HostField;

// Turns copybook text into a flat list of host fields with fixed offsets. ReadCopybookLayout reads
// the tokens and the item tree, picks one record and gives it to a Flattener, which measures it
// with Length and then walks it with Occurrences. Occurrences repeats an item for its OCCURS and
// passes each repetition to Group, which calls Occurrences again for the children, or to
// Elementary, which adds a field. What a group hands down travels by value in Inherited; the
// Flattener itself holds the layout being filled and the set of REDEFINES names used so far.
constexpr size_t kMaxRecordLength = 32767;

// What an item receives from the groups around it. Each level works on its own copy, so a sibling
// never sees what another one added.
struct Inherited {
    CopybookUsage usage = CopybookUsage::Display;
    // Points into the item tree, which must stay alive while the record is being laid out; null
    // when no SIGN clause applies.
    const CopybookItem* sign = nullptr;  // the item whose SIGN clause applies
    std::vector<std::string> names;
    // One part for each OCCURS around the field, outermost first: the first element inside the
    // second occurrence gives `_2_1`.
    std::string subscripts;
    std::string path;
};

std::string ItemName(const CopybookItem& item) { return item.name.empty() ? "FILLER" : item.name; }

// The nearest USAGE wins: an item's own replaces the group's, and DISPLAY holds when nothing on
// the way down gives one.
CopybookUsage UsageOf(const CopybookItem& item, const Inherited& above) {
    return item.usage == CopybookUsage::Inherited ? above.usage : item.usage;
}

// Bytes of one occurrence of an elementary item; 0 when its description is refused later.
size_t ElementaryLength(const CopybookItem& item, CopybookUsage usage, const CopybookItem* sign) {
    // For DISPLAY, V takes no byte and S takes one only with SEPARATE: `S9(5)V99` is 7 bytes, or 8
    // with a separate sign. COMP-1 and COMP-2 have a fixed size whatever the picture.
    const CopybookPicture& picture = item.picture;
    switch (usage) {
        case CopybookUsage::Float4: return 4;
        case CopybookUsage::Float8: return 8;
        case CopybookUsage::Packed: return static_cast<size_t>(vxfrpcs::codec::PackedLength(picture.digits));
        case CopybookUsage::Binary:
        case CopybookUsage::NativeBinary: return static_cast<size_t>(vxfrpcs::codec::BinaryLength(picture.digits));
        default:
            if (!picture.numeric) return static_cast<size_t>(picture.length);
            // A SIGN clause (its own or a group's) applies to signed items only.
            return static_cast<size_t>(picture.digits) + (sign && sign->signSeparate && picture.isSigned ? 1 : 0);
    }
}

// Serves one record: the names of the REDEFINES forms taken are gathered over the whole walk and
// never cleared. The choice and the layout are held by reference and must outlive it.
class Flattener {
public:
    Flattener(const CopybookChoice& choice, CopybookLayout& layout) : choice_(choice), layout_(layout) {}

    CopybookError Record(const CopybookItem& record) {
        layout_.record = ItemName(record);
        Inherited above;
        if (record.usage != CopybookUsage::Inherited) above.usage = record.usage;
        if (record.signGiven) above.sign = &record;
        size_t length = 0;
        // Measured before any field is made, so a record that is too long, say a `PIC X` item with
        // `OCCURS 99999`, is refused before its occurrences are expanded.
        if (CopybookError error = Length(record, above, length)) return error;
        // The items first: one without a PICTURE takes no bytes and is named as such.
        if (CopybookError error = Occurrences(record, above, 0, true)) return error;
        if (length == 0 || length > kMaxRecordLength) {
            return {record.at, "record " + layout_.record + " takes " + std::to_string(length) + " bytes (1 to 32767)"};
        }
        layout_.length = length;
        // Can only be asked after the walk, which fills the set. A name that was not used is
        // refused, so a misspelt choice does not quietly give the base form.
        for (const std::string& name : choice_.redefines) {
            if (redefinesTaken_.count(name) == 0) {
                return {record.at, "record " + layout_.record + " has no item " + name + " that redefines another"};
            }
        }
        return {};
    }

private:
    // Applies the item's own USAGE and SIGN over what came from above and adds its name to the
    // path. The record itself (`top`) is left out, so names start with the items below it.
    Inherited Below(const CopybookItem& item, const Inherited& above, bool top) const {
        Inherited below = above;
        below.usage = UsageOf(item, above);
        if (item.signGiven) below.sign = &item;
        if (!top) {
            below.names.push_back(ItemName(item));
            below.path += (below.path.empty() ? "" : ".") + ItemName(item);
        }
        return below;
    }

    // Bytes of the item with its OCCURS; a REDEFINES takes none of its own.
    CopybookError Length(const CopybookItem& item, const Inherited& above, size_t& length) const {
        // Works out one occurrence, then multiplies. A group of a 3-byte and a 5-byte item with
        // `OCCURS 4` takes 32 bytes.
        size_t one = 0;
        Inherited below = Below(item, above, false);
        if (item.children.empty()) {
            one = ElementaryLength(item, below.usage, below.sign);
        } else {
            for (const auto& child : item.children) {
                // The skip is made by the parent. Called directly on a redefining item, Length
                // gives that item's full size, which Group needs in order to compare forms.
                if (!child->redefines.empty()) continue;
                size_t part = 0;
                if (CopybookError error = Length(*child, below, part)) return error;
                one += part;
                // Checked after each child, so a group's sum is within the limit before it is
                // multiplied by the OCCURS count.
                if (one > kMaxRecordLength) return {child->at, "the record takes more than 32767 bytes"};
            }
        }
        length = one * static_cast<size_t>(item.occurs == 0 ? 1 : item.occurs);
        if (length > kMaxRecordLength) return {item.at, ItemName(item) + " takes more than 32767 bytes"};
        return {};
    }

    CopybookError Occurrences(const CopybookItem& item, const Inherited& above, size_t offset, bool top) {
        Inherited below = Below(item, above, top);
        int count = item.occurs == 0 ? 1 : item.occurs;
        size_t one = 0;
        if (CopybookError error = Length(item, above, one)) return error;
        // Length multiplied by this same count, so the division is exact and gives the distance
        // from one occurrence to the next.
        one /= static_cast<size_t>(count);
        for (int n = 1; n <= count; ++n) {
            Inherited occurrence = below;
            if (item.occurs != 0) {
                occurrence.subscripts += "_" + std::to_string(n);
                occurrence.path += "(" + std::to_string(n) + ")";
            }
            // A 4-byte item with `OCCURS 3` at offset 10 is placed at 10, 14 and 18.
            size_t at = offset + static_cast<size_t>(n - 1) * one;
            CopybookError error = item.children.empty() ? Elementary(item, occurrence, at) : Group(item, occurrence, at);
            if (error) return error;
        }
        return {};
    }

    // The children in their places; of an item and those that redefine it, one form.
    CopybookError Group(const CopybookItem& group, const Inherited& below, size_t offset) {
        const auto& children = group.children;
        for (size_t k = 0; k < children.size();) {
            const CopybookItem& base = *children[k];
            // The inner loop takes in the forms that directly follow their base, so one met here
            // names something else. With B redefining A and C redefining B, C ends up here.
            if (!base.redefines.empty()) {
                return {base.at, ItemName(base) + " redefines " + base.redefines + ", which is not the item before it"};
            }
            // The base form is used unless the choice names another. Forms that are not chosen are
            // passed over without a look at what they contain.
            const CopybookItem* chosen = &base;
            size_t next = k + 1;
            // The test for an empty name matters: an ordinary item has an empty `redefines`, which
            // would equal the name of a FILLER base and make the next item look like one of its
            // forms.
            for (; next < children.size() && children[next]->redefines == base.name && !base.name.empty(); ++next) {
                const std::string& name = children[next]->name;
                if (std::find(choice_.redefines.begin(), choice_.redefines.end(), name) != choice_.redefines.end()) {
                    if (chosen != &base) return {children[next]->at, "--redefine names both " + chosen->name + " and " + name + ", forms of one area"};
                    chosen = children[next].get();
                    redefinesTaken_.insert(name);
                }
            }
            size_t area = 0, taken = 0;
            if (CopybookError error = Length(base, below, area)) return error;
            if (CopybookError error = Length(*chosen, below, taken)) return error;
            if (taken > area) {
                return {chosen->at, ItemName(*chosen) + " takes " + std::to_string(taken) + " bytes, more than the " +
                                        std::to_string(area) + " of " + base.name + ", which it redefines"};
            }
            if (CopybookError error = Occurrences(*chosen, below, offset, false)) return error;
            // The fields have to cover the whole area. If A takes 10 bytes and the chosen form 6,
            // a 4-byte filler follows at offset + 6.
            if (taken < area) Filler(below, offset + taken, area - taken, chosen->at);
            // Moves on by the base's size and not by the chosen form's, so the items after the
            // area keep their offsets whichever form is taken.
            offset += area;
            k = next;
        }
        return {};
    }

    // The bytes of a shorter REDEFINES form's tail, kept as they are.
    void Filler(const Inherited& below, size_t offset, size_t length, CopybookPosition at) {
        CopybookField filler;
        // The cast loses nothing, since the area was already held to 32767 bytes by Length.
        filler.field = {"", FieldKind::Hex, static_cast<uint16_t>(length), 0};
        filler.names = below.names;
        filler.names.push_back("FILLER");
        filler.path = below.path + (below.path.empty() ? "" : ".") + "FILLER";
        filler.filler = true;
        filler.offset = offset;
        filler.at = at;
        Push(filler);
    }

    // A FILLER area longer than a hex field holds takes several, one after another.
    void Push(CopybookField field) {
        // Only fillers are split; a named character field that is too long is refused in
        // HostFieldOf. With pieces of 4096 bytes, a filler of 10000 becomes 4096, 4096 and 1808,
        // each offset following on from the last.
        while (field.filler && field.field.length > vxfrpcs::hostdb::kMaxCharacterLength) {
            CopybookField piece = field;
            piece.field.length = vxfrpcs::hostdb::kMaxCharacterLength;
            layout_.fields.push_back(piece);
            field.offset += piece.field.length;
            field.field.length = static_cast<uint16_t>(field.field.length - piece.field.length);
        }
        layout_.fields.push_back(field);
    }

    CopybookError Elementary(const CopybookItem& item, const Inherited& below, size_t offset) {
        CopybookField out;
        out.names = below.names;
        out.subscripts = below.subscripts;
        out.path = below.path;
        out.filler = item.name.empty();
        out.offset = offset;
        out.at = item.at;
        // The record's name is kept out of `names`, so an empty list means that the record itself
        // is the elementary item, and its own name is used.
        if (out.names.empty()) {  // an elementary 01 record
            out.names.push_back(ItemName(item));
            out.path = ItemName(item);
        }
        if (CopybookError error = HostFieldOf(item, below, out.filler, out.field)) return error;
        Push(out);
        return {};
    }

    // Picks the host field type or refuses the item; the order of the tests decides which message
    // the user gets. The field's name stays empty here, as the names travel in the CopybookField.
    static CopybookError HostFieldOf(const CopybookItem& item, const Inherited& below, bool filler, HostField& field) {
        const CopybookPicture& picture = item.picture;
        const std::string name = ItemName(item);
        // A usage that came from a group has no position in this item, so the error then points at
        // the item itself.
        const CopybookPosition usageAt = item.usage == CopybookUsage::Inherited ? item.at : item.usageAt;
        const bool floating = below.usage == CopybookUsage::Float4 || below.usage == CopybookUsage::Float8;
        // Comes before the refusals below, so a FILLER of a type that a named item may not have,
        // such as COMP-1, still passes as raw bytes.
        if (filler && (picture.present || floating)) {  // bytes nobody names: kept as they are
            field = {"", FieldKind::Hex, static_cast<uint16_t>(ElementaryLength(item, below.usage, below.sign)), 0};
            return {};
        }
        // Tested before the missing PICTURE, because COMP-1 and COMP-2 items are written without
        // one and would otherwise get the wrong message.
        if (below.usage == CopybookUsage::Float4 || below.usage == CopybookUsage::Float8) {
            return {usageAt, name + ": " + (below.usage == CopybookUsage::Float4 ? "COMP-1" : "COMP-2") +
                                 " (IBM hexadecimal floating point) is not held; no host field type holds its values exactly"};
        }
        if (!picture.present) return {item.at, name + " has no PICTURE"};
        const size_t length = ElementaryLength(item, below.usage, below.sign);
        if (!picture.numeric) {
            if (below.usage != CopybookUsage::Display) return {usageAt, name + ": a PIC X or A item is DISPLAY"};
            if (length > vxfrpcs::hostdb::kMaxCharacterLength) return {item.at, name + " is longer than 4096 characters"};
            field = {"", FieldKind::Character, static_cast<uint16_t>(length), 0};
            return {};
        }
        // A picture may have up to 99999 digits; the cap keeps the narrowing from wrapping. The
        // limits below test `picture.digits`, not this value, so an oversized item is refused and
        // neither narrowed number gets used.
        const uint8_t digits = static_cast<uint8_t>(std::min(picture.digits, 255));
        const uint8_t decimals = static_cast<uint8_t>(picture.decimals);
        // Goes into packed and zoned fields only; the binary field is built without it.
        const uint8_t positive = picture.isSigned ? vxfrpcs::hostdb::kSignedPositiveSign : vxfrpcs::hostdb::kPreferredPositiveSign;
        switch (below.usage) {
            case CopybookUsage::Binary:
            case CopybookUsage::NativeBinary:
                if (picture.digits > vxfrpcs::codec::kMaxBinaryDigits) return {item.at, name + ": a binary item holds 1 to 18 digits"};
                if (below.usage == CopybookUsage::NativeBinary && !picture.isSigned) {
                    return {usageAt, name + ": an unsigned COMP-5 item may use its bytes' whole unsigned range, which a host "
                                            "binary field (two's complement) does not hold; make it PIC S9"};
                }
                field = {"", FieldKind::Binary, digits, decimals};
                return {};
            case CopybookUsage::Packed:
                if (picture.digits > vxfrpcs::codec::kMaxDecimalDigits) return {item.at, name + ": a packed item holds 1 to 31 digits"};
                field = {"", FieldKind::Packed, digits, decimals, positive};
                return {};
            default: break;
        }
        if (picture.digits > vxfrpcs::codec::kMaxDecimalDigits) return {item.at, name + ": a zoned item holds 1 to 31 digits"};
        // Must come before the LEADING test, as `SIGN LEADING SEPARATE` is accepted. `S9(5)` with
        // a separate sign becomes a character field of 6 bytes, at whichever end the sign stands.
        if (below.sign && picture.isSigned && below.sign->signSeparate) {
            field = {"", FieldKind::Character, static_cast<uint16_t>(length), 0};  // the sign character and the digits
            return {};
        }
        if (below.sign && picture.isSigned && below.sign->signLeading) {
            return {below.sign->at, name + ": SIGN LEADING without SEPARATE is not held (the host's zoned sign is in the last byte)"};
        }
        // What remains is unsigned, or signed with the sign in the last byte, the default when no
        // SIGN clause applies.
        field = {"", FieldKind::Zoned, digits, decimals, positive};
        return {};
    }

    const CopybookChoice& choice_;
    CopybookLayout& layout_;
    std::set<std::string> redefinesTaken_;
};

}  // namespace

// Each stage runs only if the one before it succeeded. The caller's layout is untouched until a
// record has been chosen; an error after that can leave it partly filled.
CopybookError ReadCopybookLayout(std::string_view source, const CopybookChoice& choice, CopybookLayout& layout) {
    std::vector<CopybookToken> tokens;
    if (CopybookError error = ReadCopybookTokens(source, choice.form, tokens)) return error;
    std::vector<std::unique_ptr<CopybookItem>> records;
    if (CopybookError error = ReadCopybookItems(tokens, records)) return error;
    // Without a name in the choice the first record is taken; ReadCopybookItems has already
    // refused an empty list.
    const CopybookItem* record = records.front().get();
    if (!choice.record.empty()) {
        record = nullptr;
        std::string names;
        for (const auto& candidate : records) {
            // The loop does not stop at a match, because the names of all the records are gathered
            // for the error text; of two records with the same name, the later one is taken.
            if (candidate->name == choice.record) record = candidate.get();
            names += (names.empty() ? "" : ", ") + ItemName(*candidate);
        }
        if (!record) return {{1, 1}, "the copybook has no record " + choice.record + " (its records: " + names + ")"};
    }
    // Cleared first because the Flattener appends to the fields, so anything left from an earlier
    // call would stay in front of them.
    layout = CopybookLayout{};
    return Flattener(choice, layout).Record(*record);
}

}  // namespace vxfr
