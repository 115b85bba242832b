// The CLI11 definition of vxfr's command line, and the settings it builds.
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <initializer_list>
#include <set>

#include "terminal_encoding.h"

namespace vxfr {
namespace {

// Builds a CLI11 parser for the whole command line, runs it once, and later turns what it
// collected into a Settings object. ParseCommandLine registers the global options and the seven
// commands on one app whose callbacks fill the Invocation; named setting options become name and
// value pairs in invocation.options, while --set texts stay unsplit. BuildSettings then lays these
// over the profile in a fixed order, so a later layer can replace an earlier one, and refuses
// combinations that cannot work together. It must run after a parse that returned -1, because it
// depends on the command name stored at the end of parsing.
constexpr std::initializer_list<uint16_t> kGlobalSettings = {
    VXFR_SETTING_LINK_MODE, VXFR_SETTING_FILE_OPTION, VXFR_SETTING_TRANSLATION,
    VXFR_SETTING_PC_ENCODING, VXFR_SETTING_SUBSTITUTE, VXFR_SETTING_GRAPHIC_FORM};
// Shared by receive and show. Receive registers the type apart from the rest to give it a second
// name, and show leaves out the type and both description file settings.
constexpr std::initializer_list<uint16_t> kReceiveSettings = {
    VXFR_SETTING_RECEIVE_WRITES_FDF, VXFR_SETTING_RECEIVE_TYPE, VXFR_SETTING_TIME_FORMAT,
    VXFR_SETTING_DATE_FORMAT, VXFR_SETTING_TIME_SEPARATOR, VXFR_SETTING_DATE_SEPARATOR,
    VXFR_SETTING_IGNORE_DECIMAL_ERRORS, VXFR_SETTING_DECIMAL_SEPARATOR, VXFR_SETTING_SELECT,
    VXFR_SETTING_WHERE, VXFR_SETTING_GROUP_BY, VXFR_SETTING_ORDER_BY, VXFR_SETTING_LEADING_WHERE,
    VXFR_SETTING_HAVING, VXFR_SETTING_RECEIVE_FDF, VXFR_SETTING_SORT_SEQUENCE,
    VXFR_SETTING_COUNT_ROWS, VXFR_SETTING_BYTE_ORDER_MARK};
// The time, date, separator, decimal and sort numbers also stand in the receive list. That causes
// no clash, because each command registers its options on its own subcommand.
constexpr std::initializer_list<uint16_t> kSendSettings = {
    VXFR_SETTING_SEND_USES_FDF, VXFR_SETTING_SEND_TYPE, VXFR_SETTING_HOST_FILE_TYPE,
    VXFR_SETTING_AUTHORITY, VXFR_SETTING_RECORD_LENGTH, VXFR_SETTING_TIME_FORMAT,
    VXFR_SETTING_DATE_FORMAT, VXFR_SETTING_TIME_SEPARATOR, VXFR_SETTING_DATE_SEPARATOR,
    VXFR_SETTING_IGNORE_DECIMAL_ERRORS, VXFR_SETTING_DECIMAL_SEPARATOR, VXFR_SETTING_FILE_TEXT,
    VXFR_SETTING_MEMBER_TEXT, VXFR_SETTING_SEND_FDF, VXFR_SETTING_SORT_SEQUENCE,
    VXFR_SETTING_CREATE, VXFR_SETTING_REFFILE};
// The text form of PC files (settings beyond the seed's), by direction.
constexpr std::initializer_list<uint16_t> kReceiveFormSettings = {
    VXFR_SETTING_HEADER, VXFR_SETTING_FIELD_DELIMITER, VXFR_SETTING_STRING_DELIMITER,
    VXFR_SETTING_QUOTE, VXFR_SETTING_TRIM, VXFR_SETTING_NUMBERS, VXFR_SETTING_EOL,
    VXFR_SETTING_RECORD_FORMAT, VXFR_SETTING_RDW_ORDER};
// Skipped lines, append and field selection have no counterpart in the receive list, just as
// trimming, number form and line ends have none here.
constexpr std::initializer_list<uint16_t> kSendFormSettings = {
    VXFR_SETTING_HEADER, VXFR_SETTING_SKIP_LINES, VXFR_SETTING_APPEND,
    VXFR_SETTING_FIELD_DELIMITER, VXFR_SETTING_STRING_DELIMITER, VXFR_SETTING_QUOTE,
    VXFR_SETTING_SEND_FIELDS, VXFR_SETTING_STRICT_FIELDS, VXFR_SETTING_RECORD_FORMAT,
    VXFR_SETTING_RDW_ORDER, VXFR_SETTING_BLANK_NUMBERS};

// The order matters: "no" must be choice 0 and "yes" choice 1. A two-way setting with other words,
// or with these two swapped, gets an option that takes a value instead of a flag pair.
bool IsYesNo(const SettingDef& def) {
    return def.choices.size() == 2 && std::string(def.choices[0].name) == "no" &&
           std::string(def.choices[1].name) == "yes";
}

std::string DefaultText(const SettingDef& def) {
    // An empty default is spelled out as the word "empty", so the help does not end in a bare
    // "default: ". The pointer is dereferenced, so a text setting needs a default string even when
    // it is empty.
    if (def.kind == SettingKind::Text) return *def.defaultText ? def.defaultText : "empty";
    return DescribeNumber(def, def.defaultNumber);
}

// Puts the help line together as text, number, choices, default and classic value. With number 7,
// choices a and b and default a, it reads "text [7] (a|b); default: a".
std::string Describe(const SettingDef& def) {
    std::string help = std::string(def.help) + " [" + std::to_string(def.number) + "]";
    // Yes/no settings list no choices, since their two flags already show them.
    if (!def.choices.empty() && !IsYesNo(def)) {
        help += " (";
        for (size_t i = 0; i < def.choices.size(); ++i)
            help += (i ? "|" : "") + std::string(def.choices[i].name);
        // These extra type names each bring their own leading bar, which fits because at least one
        // choice has been written before them.
        for (const char* name : TypeNamesOfVxfr(def.number)) help += std::string("|") + name;
        help += ")";
    }
    // The table's default for the PC encoding is not what a run ends up with: BuildSettings
    // replaces it by the locale's encoding when nothing was chosen.
    help += "; default: " + DefaultText(def) + (def.number == VXFR_SETTING_PC_ENCODING ? " (the locale's)" : "");
    if (std::optional<int32_t> classic = ClassicForm(def.number))
        help += " (--classic: " + DescribeNumber(def, *classic) + ")";
    return help;
}

// --NAME for a setting; yes/no settings are flags with a --no-NAME.
void AddSettingOption(CLI::App& app, const SettingDef& def, Invocation& invocation,
                      const std::string& names = {}) {
    // Copied into the callbacks by value, since they run during the parse, long after this
    // function has returned. The options list is captured by reference, so the invocation must
    // outlive the parse.
    std::string name = def.name;
    auto& options = invocation.options;
    if (IsYesNo(def)) {
        // Two flags rather than CLI11's --NAME,!--no-NAME, whose help reads "{false}" whatever
        // the default is.
        // --NAME=false counts as -1: the flag's value, not its presence, decides.
        app.add_flag_function(names.empty() ? "--" + name : names, [&options, name](int64_t count) {
               options.emplace_back(name, count > 0 ? "yes" : "no");
           }, Describe(def))->group("Settings");
        // The count is read the other way round here, so --no-NAME=false queues "yes". The
        // negative flag is built from the table's name even when other names were passed in.
        app.add_flag_function("--no-" + name, [&options, name](int64_t count) {
               options.emplace_back(name, count > 0 ? "no" : "yes");
           }, std::string("the opposite of --") + name)->group("Settings");
        return;
    }
    // The value is queued as typed, with no check against the choices. A wrong one therefore
    // passes the parse and is reported when BuildSettings applies it.
    app.add_option_function<std::string>(names.empty() ? "--" + name : names,
                                         [&options, name](const std::string& value) {
                                             options.emplace_back(name, value);
                                         },
                                         Describe(def))
        ->type_name(def.kind == SettingKind::Text ? "TEXT" : "VALUE")
        ->group("Settings");
}

void AddSettings(CLI::App& app, std::initializer_list<uint16_t> numbers, Invocation& invocation) {
    // The lookup result is dereferenced at once, so a number put into one of the lists above must
    // exist in the setting table.
    for (uint16_t number : numbers) AddSettingOption(app, *FindSetting(number), invocation);
}

void AddSaveOption(CLI::App& app, Invocation& invocation) {
    // Bound straight to its field rather than queued, because it is not a setting. Only receive
    // and send offer it.
    app.add_option("--save", invocation.saveFile,
                   "also write the whole request to FILE (TOML), for vxfr run FILE")
        ->type_name("FILE");
}

void AddSetOption(CLI::App& app, Invocation& invocation) {
    // Repeatable, and kept in the order typed. Each text is split at BuildSettings, so a malformed
    // one such as "--set csv" is not a parse error. The host command does not offer it.
    app.add_option("--set", invocation.sets, "any setting by number or name: --set 120=csv")
        ->type_name("NUMBER=VALUE")
        ->group("Settings");
}

// Shown below the help of each of the seven commands, whose own option lists do not contain the
// options registered on the app.
const char* kFooter =
    "Global options (--profile, --system, --host-db, --link-mode, --yes, --progress, ...) may "
    "come before or after the command; see vxfr --help.";

// The first word that is neither an option nor a global option's value, when it names no
// command; CLI11 would only say that a command is missing.
std::string UnknownCommand(int argc, const char* const* argv) {
    // Must agree with the names registered in the Add...Command functions: a command added there
    // but not here would be refused before CLI11 sees it.
    const std::set<std::string> commands = {"list", "receive", "show", "send", "run", "host", "settings"};
    // The word after one of these is stepped over as its value. In "vxfr --system PROD lst",
    // --system and PROD are passed by and lst is returned. Written as --system=PROD, the option is
    // a single word, matches nothing here and skips nothing more.
    const std::set<std::string> withValue = {"--profile", "--system", "--host-db", "--link-mode",
                                             "--file-option", "--translation", "--ccsid",
                                             "--pc-encoding"};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.empty() || arg[0] == '-') {
            if (withValue.count(arg)) ++i;
            continue;
        }
        // Only the first plain word is judged, as the later ones are arguments. An empty result
        // means either that the command is known or, at the end of the loop, that there was no
        // such word, which is left to CLI11 to report.
        return commands.count(arg) ? std::string() : arg;
    }
    return {};
}

// What a send's description file sets in place of a setting: its PCFT line the PC file type,
// its PCFO line the date, time and decimal options. Given on the command line as well, the option would
// be overruled without a word, so it is refused.
struct DescribedSetting {
    // Looks up the setting's value and source, and appears in the message when the value came from
    // --set.
    uint16_t number;
    // The spelling the user would have typed for send, so the type stands here as --type.
    const char* option;
    const char* sets;  // what the file's line sets
};
constexpr DescribedSetting kDescribedSettings[] = {
    {VXFR_SETTING_SEND_TYPE, "--type", "PCFT line sets the PC file type"},
    {VXFR_SETTING_TIME_FORMAT, "--time-format", "PCFO line sets the time format"},
    {VXFR_SETTING_DATE_FORMAT, "--date-format", "PCFO line sets the date format"},
    {VXFR_SETTING_TIME_SEPARATOR, "--time-separator", "PCFO line sets the time separator"},
    {VXFR_SETTING_DATE_SEPARATOR, "--date-separator", "PCFO line sets the date separator"},
    {VXFR_SETTING_DECIMAL_SEPARATOR, "--decimal-separator", "PCFO line sets the decimal separator"},
};

// Stops at the first conflict in table order. With --type given, the error reads "--type conflicts
// with --fdf: the description file's PCFT line sets the PC file type of a send; leave --type out".
bool RefuseOverruledOptions(const Settings& settings, std::string& error) {
    for (const DescribedSetting& described : kDescribedSettings) {
        const SettingValue* value = settings.Find(described.number);
        // Only values from this command line count. The same setting from the profile or a
        // system's section is let through, since the user did not ask for it in this run.
        if (value->source != SettingSource::Option && value->source != SettingSource::Set) continue;
        // A setting given both ways carries the source of the later layer, --set, and is named by
        // its number even if the user typed its name.
        std::string given = value->source == SettingSource::Set
                                ? "--set " + std::to_string(described.number)
                                : std::string(described.option);
        error = given + " conflicts with --fdf: the description file's " + described.sets +
                " of a send; leave " + given + " out";
        return false;
    }
    return true;
}

// The options before (or after) any command.
void AddGlobalOptions(CLI::App& app, Invocation& invocation) {
    // Exactly one command is required, so at most one of the seven can be marked as parsed
    // afterwards.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("vxfr ") + VXFR_VERSION, "print the version and exit");
    app.add_option("--profile", invocation.profilePath, "TOML profile (default: $VXFR_PROFILE or ~/.config/vxfr/profile.toml)")
        ->type_name("PATH");
    app.add_option("--system", invocation.systemName,
                   "host system: a [systems.NAME] of the profile, named in the SYSTEM clause [40]")
        ->type_name("NAME");
    app.add_option("--host-db", invocation.hostDb,
                   "database file of the default host system (default: ~/.local/share/vxfr/host.db)")
        ->type_name("PATH");
    app.add_flag("--yes,-y", invocation.assumeYes, "answer yes to questions (replace a member's data)");
    app.add_flag("--progress", invocation.progress, "show progress on stderr even without a terminal");
    // Only remembered here. BuildSettings applies the classic forms before every other layer,
    // which is how an explicit option can still win.
    app.add_flag("--classic", invocation.classic,
                 "the library's historic text forms: no header row, short numbers (98000. .15, a zoned "
                 "zero an empty field), CR LF and a final 0x1A; an option given as well still wins "
                 "(profile: forms = \"classic\")");
    // The range check runs only on a value that was typed, so the field's initial 0 survives and
    // means that no CCSID was given.
    app.add_option("--ccsid", invocation.ccsid, "CCSID of the default host system's files that have none of their own (default 37)")
        ->type_name("CCSID")
        ->check(CLI::Range(1, 65535));
    // Registered on the app itself, so every command reaches these through fallthrough without
    // registering them again.
    AddSettings(app, kGlobalSettings, invocation);
}

// vxfr list [--fields [--long]] [PATTERN]
CLI::App* AddListCommand(CLI::App& app, Invocation& invocation) {
    CLI::App* list = app.add_subcommand("list", "list host files, or the fields of a file, one name a line");
    // The handle is kept because --long depends on it: list --long without --fields is a usage
    // error.
    CLI::Option* fieldsFlag = list->add_flag("--fields", invocation.fields, "list the fields of the file PATTERN names");
    list->add_flag("--long,-l", invocation.longListing,
                   "with --fields: each field with its type, NAME:TYPE as host create --fields takes it")
        ->needs(fieldsFlag);
    // Not required; without it the pattern stays empty.
    list->add_option("PATTERN", invocation.pattern, "LIB/, LIB/FILE, or a file whose fields to list");
    AddSetOption(*list, invocation);
    return list;
}

// vxfr receive HOSTFILE PCFILE and its options
CLI::App* AddReceiveCommand(CLI::App& app, Invocation& invocation) {
    CLI::App* receive = app.add_subcommand("receive", "receive the rows of a host file query into a PC file");
    receive->add_option("HOSTFILE", invocation.hostFile, "LIB/FILE or LIB/FILE(MEMBER)")->required();
    receive->add_option("PCFILE", invocation.pcFile, "PC file to write; - writes to standard output")->required();
    // Registered apart from the loop below to give it the short name --type. The loop must then
    // skip it, because CLI11 throws when an option name is added twice to the same command.
    AddSettingOption(*receive, *FindSetting(VXFR_SETTING_RECEIVE_TYPE), invocation, "--type,--receive-type");
    // One option queues two settings: "--fdf out.fdf" gives receive-fdf=out.fdf and
    // receive-writes-fdf=yes. A name alone would not turn the writing on.
    receive->add_option_function<std::string>("--fdf", [&invocation](const std::string& name) {
        invocation.options.emplace_back("receive-fdf", name);
        invocation.options.emplace_back("receive-writes-fdf", "yes");
    }, "write a PC file description file NAME (*.fdf: the PC file's name with .fdf); a relative NAME goes in the PC file's folder, beside its data")->type_name("NAME");
    for (uint16_t number : kReceiveSettings)
        if (number != VXFR_SETTING_RECEIVE_TYPE) AddSettingOption(*receive, *FindSetting(number), invocation);
    AddSettings(*receive, kReceiveFormSettings, invocation);
    // This setting takes the words mark and none rather than yes and no, so its flag pair is made
    // by hand. The same count rule holds: --eof-mark=false queues "none".
    receive->add_flag_function("--eof-mark", [&invocation](int64_t count) {
        invocation.options.emplace_back("eof-mark", count > 0 ? "mark" : "none");
    }, "end received text with a 0x1A byte [210]; default: none (--classic: mark)")->group("Settings");
    receive->add_flag_function("--no-eof-mark", [&invocation](int64_t count) {
        invocation.options.emplace_back("eof-mark", count > 0 ? "none" : "mark");
    }, "no 0x1A byte at the end of received text (the default)")->group("Settings");
    AddSaveOption(*receive, invocation);
    AddSetOption(*receive, invocation);
    return receive;
}

// vxfr show HOSTFILE
CLI::App* AddShowCommand(CLI::App& app, Invocation& invocation) {
    CLI::App* show = app.add_subcommand("show", "show the rows of a host file query, page by page");
    show->add_option("HOSTFILE", invocation.hostFile, "LIB/FILE or LIB/FILE(MEMBER)")->required();
    // A display writes no PC file, so the settings for its type and description file are left out,
    // and the text form settings are not added either.
    for (uint16_t number : kReceiveSettings)
        if (number != VXFR_SETTING_RECEIVE_WRITES_FDF && number != VXFR_SETTING_RECEIVE_TYPE &&
            number != VXFR_SETTING_RECEIVE_FDF)
            AddSettingOption(*show, *FindSetting(number), invocation);
    AddSetOption(*show, invocation);
    return show;
}

// vxfr send PCFILE HOSTFILE and its options
CLI::App* AddSendCommand(CLI::App& app, Invocation& invocation) {
    CLI::App* send = app.add_subcommand("send", "send a PC file into a host file member");
    // The name must exist already at parse time, so a mistyped file ends with status 2 before any
    // settings are built. The second check lets "-" through, which need not exist as a file.
    send->add_option("PCFILE", invocation.pcFile, "PC file to read; - reads standard input")
        ->required()
        ->check(CLI::ExistingFile | CLI::IsMember({"-"}));
    send->add_option("HOSTFILE", invocation.hostFile, "LIB/FILE or LIB/FILE(MEMBER)")->required();
    // The same short name as for receive, bound to a different setting; the two never meet because
    // they sit on separate commands.
    AddSettingOption(*send, *FindSetting(VXFR_SETTING_SEND_TYPE), invocation, "--type,--send-type");
    // As with receive, the name and the switch are queued together. The switch is what later makes
    // BuildSettings look for options the description file would overrule.
    send->add_option_function<std::string>("--fdf", [&invocation](const std::string& name) {
        invocation.options.emplace_back("send-fdf", name);
        invocation.options.emplace_back("send-uses-fdf", "yes");
    }, "take fields and options from the PC file description file NAME; a relative NAME is looked for in the PC file's folder")->type_name("NAME");
    // A shorthand that queues an ordinary setting, so it needs no field of its own in the
    // invocation.
    send->add_flag_function("--source", [&invocation](int64_t) {
        invocation.options.emplace_back("host-file-type", "source");
    }, "the host file is a source file");
    for (uint16_t number : kSendSettings)
        if (number != VXFR_SETTING_SEND_TYPE) AddSettingOption(*send, *FindSetting(number), invocation);
    AddSettings(*send, kSendFormSettings, invocation);
    send->add_option("--sheet", invocation.sheet,
                     "an xlsx workbook's sheet to send (default: the first); row 1 names the fields")
        ->type_name("NAME");
    // Must be registered before --max-errors, because needs looks the option up by name at once
    // and throws if it is not there yet.
    send->add_option("--errors", invocation.errorsFile,
                     "send the good lines and write each refused line's number, field and reason to FILE")
        ->type_name("FILE");
    // The field starts at 65535, so --errors alone already has a limit. BuildSettings passes the
    // limit on only when an errors file was named.
    send->add_option("--max-errors", invocation.maxErrors,
                     "with --errors: stop, adding nothing, after more than N refused lines (default 65535)")
        ->type_name("N")
        ->check(CLI::Range(1, 65535))
        ->needs("--errors");
    // Collected as raw texts in the order given; the FIELD=VALUE:LIB/FILE form is not checked
    // during the parse.
    send->add_option("--segment", invocation.segments,
                     "with --type host: records whose FIELD holds VALUE go to LIB/FILE (repeatable); a record no rule takes is refused")
        ->type_name("FIELD=VALUE:LIB/FILE");
    AddSaveOption(*send, invocation);
    AddSetOption(*send, invocation);
    return send;
}

// vxfr run JOB
CLI::App* AddRunCommand(CLI::App& app, Invocation& invocation) {
    // No named setting options are registered here. One that the app does not know either ends up
    // as an extra argument, which ParseCommandLine answers with a hint to use --set.
    CLI::App* run = app.add_subcommand("run", "run a saved transfer request: a file written by --save, or a [jobs.NAME] of the profile");
    run->add_option("JOB", invocation.job, "the saved request's file, or the name of a profile job")->required();
    AddSetOption(*run, invocation);
    return run;
}

// vxfr host init|create|describe|drop|demo
CLI::App* AddHostCommand(CLI::App& app, Invocation& invocation) {
    CLI::App* host = app.add_subcommand("host", "manage a host system (the embedded one, or --system NAME)");
    // A bare "vxfr host" is a usage error, and only one action can be given. That is why create,
    // describe and drop can share the reference field.
    host->require_subcommand(1);
    host->add_subcommand("init", "create an empty host database (PostgreSQL: the host catalog in it)");
    CLI::App* create = host->add_subcommand("create", "create a host file");
    create->add_option("FILE", invocation.reference, "LIB/FILE")->required();
    create->add_option("--fields", invocation.fieldList,
                       "the fields, NAME:TYPE separated by commas, quoted for the shell: "
                       "--fields 'NAME:char(20),AMOUNT:packed(11,2),QTY:binary,WHEN:date'. Types: "
                       "char(N) (also character), graphic(N) (UTF-16, N characters), hex(N), "
                       "zoned(N,D), packed(N,D), binary(N,D) (binary alone: binary(9,0)), date, time, timestamp")
        ->type_name("LIST");
    create->add_option("--text", invocation.fileText, "description text of the file");
    create->add_flag("--source", invocation.sourceFile, "a source file instead of a data file");
    // Only a typed length is checked; without the option the field keeps its initial 92.
    create->add_option("--record-length", invocation.recordLength, "record length of a source file")
        ->check(CLI::Range(1, 32767));
    // As with the global --ccsid, the lower bound keeps 0 free to mean that none was given.
    create->add_option("--ccsid", invocation.fileCcsid, "the file's own CCSID (37, 273, 277, 1140-1149, 930, 937, ...)")
        ->type_name("CCSID")
        ->check(CLI::Range(1, 65535));
    // The fields come either from a list or from a copybook, never both, and a copybook cannot
    // describe a source file. Both excluded options have to be registered above this one, since
    // they are looked up by name here.
    create->add_option("--copybook", invocation.copybook, "describe the fields from a COBOL copybook")
        ->type_name("FILE")
        ->check(CLI::ExistingFile)
        ->excludes("--fields")
        ->excludes("--source");
    create->add_option("--record", invocation.copybookRecord, "with --copybook: the 01 record to take (default: the first)")
        ->type_name("NAME")
        ->needs("--copybook");
    // Repeatable, one item name for each redefinition to take; the other copybook options hold a
    // single value.
    create->add_option("--redefine", invocation.copybookRedefines, "with --copybook: a REDEFINES item to take instead of the item it redefines (repeatable)")
        ->type_name("NAME")
        ->needs("--copybook");
    create->add_option("--mapping", invocation.copybookMapping, "with --copybook: the file of host names (default: COPYBOOK.map; written when missing)")
        ->type_name("FILE")
        ->needs("--copybook");
    create->add_flag("--free-form", invocation.copybookFreeForm, "with --copybook: the copybook is free-form COBOL (no sequence area, no column 72)")
        ->needs("--copybook");
    CLI::App* describe = host->add_subcommand("describe", "list libraries and files, or describe one file");
    // Optional, unlike the reference of drop: an empty one asks for the list of libraries and
    // files.
    describe->add_option("REFERENCE", invocation.reference, "LIB or LIB/FILE");
    CLI::App* drop = host->add_subcommand("drop", "drop a library, file or member");
    drop->add_option("REFERENCE", invocation.reference, "LIB, LIB/FILE or LIB/FILE(MBR)")->required();
    host->add_subcommand("demo", "create the DEMO library with files of every field type and rows");
    return host;
}

// vxfr settings
CLI::App* AddSettingsCommand(CLI::App& app, Invocation& invocation) {
    CLI::App* settings = app.add_subcommand("settings", "show the effective settings and where each came from");
    // Goes through the whole table, so receive and send settings stand side by side under their
    // table names. There is no --type here, as both directions would claim it.
    for (const SettingDef& def : SettingTable()) {
        bool global = false;
        for (uint16_t number : kGlobalSettings) global = global || number == def.number;
        // Global settings already belong to the app and arrive by fallthrough, and the system is
        // chosen with --system, so neither is registered a second time.
        if (!global && def.number != VXFR_SETTING_SYSTEM) AddSettingOption(*settings, def, invocation);
    }
    AddSetOption(*settings, invocation);
    return settings;
}

}  // namespace

// Registers everything, rejects an unknown command word, parses, then records which command was
// used. Callbacks write to the invocation while the parse runs, so after a status other than -1 it
// may be partly filled.
int ParseCommandLine(int argc, const char* const* argv, Invocation& invocation) {
    CLI::App app{"vxfr moves data between PC files and an AS/400 style host: it lists host "
                 "files, receives query results into PC files or onto the screen, and sends "
                 "PC files into host file members.",
                 "vxfr"};
    AddGlobalOptions(app, invocation);
    CLI::App* list = AddListCommand(app, invocation);
    CLI::App* receive = AddReceiveCommand(app, invocation);
    CLI::App* show = AddShowCommand(app, invocation);
    CLI::App* send = AddSendCommand(app, invocation);
    CLI::App* run = AddRunCommand(app, invocation);
    CLI::App* host = AddHostCommand(app, invocation);
    CLI::App* settings = AddSettingsCommand(app, invocation);

    for (CLI::App* sub : {list, receive, show, send, run, host, settings}) {
        // Hands an option the command does not know up to the app, which is what allows "vxfr list
        // --system PROD" as well as the other order.
        sub->fallthrough();
        sub->footer(kFooter);
    }
    // The empty filter returns all defined subcommands; without an argument only the parsed ones
    // would come back. They need their own call because they were created before host was given
    // fallthrough. Options after "host create" then climb through host to the app.
    for (CLI::App* sub : host->get_subcommands({})) sub->fallthrough();

    // Comes before the parse so the message can name the wrong word. It also takes precedence over
    // help: "vxfr lst --help" reports lst and returns 2.
    if (std::string unknown = UnknownCommand(argc, argv); !unknown.empty()) {
        std::fprintf(stderr, "vxfr: unknown command '%s' (commands: list, receive, show, send, run, host, settings)\n",
                     unknown.c_str());
        return 2;
    }
    // CLI11 reports help and version by throwing as well. Those types derive from ParseError, so
    // they must be caught first, or a request for help would be printed as an error with status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        // Keeps the promise of one line on stderr: everything from the first line break on is cut
        // off.
        if (size_t nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
        // run takes its options from the saved request; only --set changes one of them.
        if (run->parsed() && dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
            // The example repeats the job the user named, so it can be copied; the word JOB stands
            // in when none was stored.
            std::fprintf(stderr, "vxfr: %s: vxfr run takes the saved request's options; change one with "
                                 "--set NAME=VALUE, e.g. vxfr run %s --set 'where=QTY > 5'\n",
                         what.c_str(), invocation.job.empty() ? "JOB" : invocation.job.c_str());
            return 2;
        }
        std::fprintf(stderr, "vxfr: %s (see vxfr --help)\n", what.c_str());
        return 2;
    }
    for (CLI::App* sub : {list, receive, show, send, run, host, settings})
        if (sub->parsed()) invocation.command = sub->get_name();
    // Stays empty for every command but host, since no nested action was parsed.
    for (CLI::App* sub : host->get_subcommands({}))
        if (sub->parsed()) invocation.hostCommand = sub->get_name();
    return -1;
}

// Applies the layers from weakest to strongest: classic forms, profile defaults, system, command,
// named options, --set. It stops at the first failure with error filled in, and settings may then
// hold only some of the layers.
bool BuildSettings(const Invocation& invocation, const Profile& profile, Settings& settings,
                   std::string& error) {
    if (invocation.classic || profile.classicForms) SetClassicForms(settings);
    if (!ApplyAssignments(profile.defaults, SettingSource::Profile, settings, error)) return false;
    if (!invocation.systemName.empty()) {
        const SettingDef& system = *FindSetting(kSystemName);
        // The name itself counts as an option the user gave, while the values found under it are
        // marked as the system's. A name missing from the profile is no error here; it just brings
        // no settings.
        if (!settings.Assign(system, invocation.systemName, SettingSource::Option, error))
            return false;
        auto it = profile.systems.find(invocation.systemName);
        if (it != profile.systems.end() &&
            !ApplyAssignments(it->second.settings, SettingSource::System, settings, error))
            return false;
    }
    const std::string& command = invocation.command;
    if (command == "receive" || command == "show" || command == "send") {
        settings.SetText(kHostFileName, invocation.hostFile, SettingSource::Command);
        // Show has no PC file argument, so the name is set to empty, replacing whatever the
        // profile may have put there.
        settings.SetText(kPcFileName, command == "show" ? "" : invocation.pcFile,
                         SettingSource::Command);
        // 1 sends the rows to the PC file, 0 to the screen. A send leaves the setting alone.
        if (command != "send")
            settings.SetNumber(kReceiveToFile, command == "receive" ? 1 : 0, SettingSource::Command);
        for (uint16_t number : {kHostFileName, kPcFileName}) {
            const SettingDef& def = *FindSetting(number);
            // The table's size is one more than the longest text allowed. With a size of 10, nine
            // bytes pass and ten are refused as "longer than 9 characters".
            if (settings.Text(number).size() >= def.size) {
                error = std::string(def.name) + " is longer than " + std::to_string(def.size - 1) +
                        " characters";
                return false;
            }
        }
    }
    if (!ApplyAssignments(invocation.options, SettingSource::Option, settings, error)) return false;
    // Placed between the named options and --set, so a --set of the same setting is applied after
    // it.
    if (!invocation.errorsFile.empty())
        settings.SetNumber(kErrorLimit, invocation.maxErrors, SettingSource::Option);
    // All texts are split before any is applied, so one malformed --set means that none of them
    // takes effect.
    std::vector<SettingAssignment> sets;
    for (const std::string& text : invocation.sets) {
        SettingAssignment assignment;
        if (!SplitAssignment(text, assignment, error)) return false;
        sets.push_back(assignment);
    }
    if (!ApplyAssignments(sets, SettingSource::Set, settings, error)) return false;
    // The PC encoding follows the locale unless one was chosen, or the ASCII or ANSI page was
    // asked for by setting 197 (the way back to their exact bytes).
    if (settings.Find(kPcEncoding)->source == SettingSource::Default &&
        settings.Find(kTranslation)->source == SettingSource::Default) {
        // Stored with the source Default on purpose: the value changes, but it still counts as not
        // chosen by anyone.
        settings.SetText(kPcEncoding, LocaleEncodingName(), SettingSource::Default);
    }
    // receive writes its PC file and show the screen; another output would leave the PC file
    // unwritten or write nothing at all.
    if ((command == "receive" || command == "show") &&
        settings.Number(kReceiveToFile) != (command == "receive" ? 1 : 0)) {
        // The command's own value was set above, so a difference here means that a named option or
        // --set changed it afterwards.
        error = "receive-output is set by the command: vxfr receive writes the PC file, vxfr show "
                "the screen";
        return false;
    }
    // Looks at the final value, so a description file switched on by the profile or by --set is
    // checked just like one from --fdf.
    if (command == "send" && settings.Number(kSendUsesFdf) == 1 &&
        !RefuseOverruledOptions(settings, error))
        return false;
    // A description file named after the PC file needs a PC file to name it after.
    if (command == "receive" && invocation.pcFile == "-" && settings.Number(kReceiveWritesFdf) == 1 &&
        settings.Text(kReceiveFdfName).rfind("*.", 0) == 0) {
        // Only a name beginning with "*." depends on the PC file's name: "*.fdf" is refused with
        // standard output, "out.fdf" is accepted.
        error = "--fdf " + settings.Text(kReceiveFdfName) +
                " takes its name from the PC file; with - give the description file a name";
        return false;
    }
    return true;
}

}  // namespace vxfr
