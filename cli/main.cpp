// klztool: the console companion of the editor, on the same core.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "cli/Commands.h"
#include "cli/HelpText.h"
#include "cli/Output.h"
#include "cli/StandardOutput.h"
#include "cli/UsageError.h"
#include "model/FormatError.h"
#include "storage/Notice.h"
#include "storage/ProcessSetup.h"

namespace {

using namespace velkar::cli;

// Printed under the message of every usage error, by Usage.
constexpr const char* kUsage =
    "usage: klztool COMMAND FILE [ARGS...] [OPTIONS]\n"
    "commands: info, names, find, check, delete, restore, add-cube, set-cube, remove-cube, set-size-limit, apply, "
    "history, undo, redo, sample, materials "
    "(klztool COMMAND --help for more)\n";

constexpr const char* kKindHelp =
    "the kind's list: Mesh4ds, RotationalCube, Cube, Sphere, Plane or Cylinder (case-sensitive)";
// The FILE... help shared by info, names, find and check.
constexpr const char* kFilesHelp = "one or more collision files (tree.klz); - reads standard input";
// Shared by find and delete for X, while Z only points back to it.
constexpr const char* kPointHelp = "a point on the level's ground plane: X and Z, plain decimals with \".\"";

// Holds every command's options in one place. CLI11 fills them while parsing and the chosen
// command's run reads them afterwards. All commands that declare --codepage share codePage, and
// each one checks its own Option to learn whether the user gave it.
struct Parsed {
    InfoOptions info;
    NamesOptions names;
    FindOptions find;
    CheckOptions check;
    DeleteOptions del;
    RestoreOptions restore;
    AddCubeOptions addCube;
    SetCubeOptions setCube;
    RemoveCubeOptions removeCube;
    SizeLimitOptions sizeLimit;
    ApplyOptions apply;
    HistoryOptions history;
    HistoryMoveOptions undo, redo;
    SampleOptions sample;
    MaterialsOptions materials;
    std::string codePage;
};

// For example, Footer("klztool info tree.klz") gives a blank line, "Example:", the example
// indented by two spaces, a blank line and then the exit-code help.
std::string Footer(const std::string& example) { return "\nExample:\n  " + example + "\n\n" + kExitCodeHelp; }

// Declares the commands on `app`, or only the one named `only` when that is
// not empty; each sets `run` when chosen. A writing command sets `change`
// once its change is written.
void DeclareCommands(CLI::App& app, HelpFormatter& help, Parsed& p, std::function<int()>& run,
                     std::optional<WrittenChange>& change, std::string_view only) {
    // Declaring every command's options is a tenth of a millisecond, as much
    // as some commands take on a small file: a run that names its command
    // declares that one alone.
    const auto wanted = [only](std::string_view name) { return only.empty() || name == only; };
    // Runs `write`, a writing command on `file` that may set the undo line.
    auto writer = [&change](const std::string& file, const std::function<int(std::string & undo)>& write) {
        KeepRunningWhenOutputCloses();
        std::string undo;
        const int code = write(undo);
        // `change` is set only on kExitOk. `undo` stays empty for every command except delete, the
        // one lambda that hands the string on to its run function.
        if (code == kExitOk) change = WrittenChange{file, undo};
        return code;
    };
    auto command = [&](const char* name, const char* description, const std::string& usage,
                       std::vector<PositionalHelp> positionals, const std::string& example) {
        // Each subcommand gets its usage line and positionals registered with the help formatter,
        // and a footer with one example and the exit codes.
        CLI::App* c = app.add_subcommand(name, description);
        help.describe(c, usage, std::move(positionals));
        c->footer(Footer(example));
        return c;
    };
    auto json = [](CLI::App* c, bool& target, const char* what) { c->add_flag("--json", target, what); };
    // Every --codepage writes into the same p.codePage. Only one subcommand is parsed per run, so
    // the values never collide.
    auto codePage = [&p](CLI::App* c) {
        return c->add_option("--codepage", p.codePage,
                             "code page of the names in the file: auto (the default) picks it from the names' "
                             "letters; or e.g. windows-1251");
    };
    // The code page asked for, or nothing for the default.
    auto optionalCodePage = [&p](CLI::Option* option) -> std::optional<std::string> {
        // count() separates an option left out from one typed, so even "--codepage auto" is passed
        // on as typed, while no option gives nullopt.
        if (option->count() == 0) return std::nullopt;
        return p.codePage;
    };
    const PositionalHelp files{"FILE...", kFilesHelp};
    const PositionalHelp file{"FILE", "the collision file (tree.klz)"};

    if (wanted("info")) {
        auto* info = command("info", "the header, counts, section starts and grid of each file", "[OPTIONS] FILE...",
                             {files}, "klztool info tree.klz other/tree.klz");
        info->add_option("FILE", p.info.files)->required();
        CLI::Option* infoCodePage = codePage(info);
        json(info, p.info.json, "write one JSON object per file, one per line");
        // The callback only records what to run. The command runs after parsing has finished and
        // every option holds its value, which is also when the code page is read.
        info->callback([&, optionalCodePage, infoCodePage] {
            // The helper lambda and the Option pointer are captured by value because they are
            // locals of DeclareCommands, which has returned by the time Run calls `run`. `p` and
            // `run` belong to Run and live on.
            run = [&, optionalCodePage, infoCodePage] {
                p.info.codePage = optionalCodePage(infoCodePage);
                return RunInfo(p.info, std::cout, std::cerr);
            };
        });
    }
    if (wanted("names")) {
        auto* names = command("names",
                              "the object names in file order, one per line, control characters and the backslash "
                              "escaped (\\n, \\xNN, \\\\)",
                              "[OPTIONS] FILE...", {files}, "klztool names --codepage windows-1251 tree.klz");
        names->add_option("FILE", p.names.files)->required();
        CLI::Option* namesCodePage = codePage(names);
        json(names, p.names.json, "write {\"index\", \"name\", \"bytes\"} for every name, one JSON object per file");
        names->add_flag("-0", p.names.nul,
                        "end each name, and with several files each header and part, with NUL instead of a "
                        "line feed, and escape nothing");
        names->callback([&, optionalCodePage, namesCodePage] {
            run = [&, optionalCodePage, namesCodePage] {
                p.names.codePage = optionalCodePage(namesCodePage);
                return RunNames(p.names, std::cout, std::cerr);
            };
        });
    }
    if (wanted("find")) {
        auto* find = command("find", "the references of the cell that holds the point (X, Z), by kind",
                             "[OPTIONS] FILE... X Z", {files, {"X", kPointHelp}, {"Z", "see X"}},
                             "klztool find tree.klz -5 35");
        // FILE..., X and Z are all taken as the single list `arguments`.
        find->add_option("FILE", p.find.arguments)->required();
        json(find, p.find.json, "write one JSON object per file, one per line");
        find->callback([&] { run = [&] { return RunFind(p.find, std::cout, std::cerr); }; });
    }
    if (wanted("check")) {
        auto* check = command("check", "looks for problems in each file; exit 3 when it finds any", "[OPTIONS] FILE...",
                              {files}, "klztool check levels/*/tree.klz");
        check->add_option("FILE", p.check.files)->required();
        json(check, p.check.json, "write one JSON object per file, one per line");
        check->callback([&] { run = [&] { return RunCheck(p.check, std::cout, std::cerr); }; });
    }
    if (wanted("delete")) {
        auto* del = command("delete",
                            "blanks the record of entry ENTRY of list KIND at (X, Z), as \"Delete collision\"; "
                            "prints the restore command that undoes it",
                            "[OPTIONS] FILE X Z KIND ENTRY",
                            {file,
                             {"X", kPointHelp},
                             {"Z", "see X"},
                             {"KIND", kKindHelp},
                             {"ENTRY", "the entry's number in its list, as find shows it, from 1"}},
                            "klztool delete tree.klz -5 35 Cylinder 1");
        // The positionals are declared in the order they are typed: FILE, X, Z, KIND, ENTRY.
        del->add_option("FILE", p.del.file)->required();
        del->add_option("X", p.del.x)->required();
        del->add_option("Z", p.del.z)->required();
        del->add_option("KIND", p.del.kind)->required();
        del->add_option("ENTRY", p.del.entry)->required();
        json(del, p.del.json, "write what was written, and the restore arguments, as JSON");
        // `writer` is captured by value for the same reason as the helper lambdas: it is a local
        // of DeclareCommands.
        del->callback([&, writer] {
            run = [&, writer] {
                return writer(p.del.file,
                              [&](std::string& undo) { return RunDelete(p.del, std::cout, std::cerr, undo); });
            };
        });
    }
    if (wanted("restore")) {
        auto* restore = command("restore",
                                "writes a blanked record back, as delete's undo line says; refuses unless the record "
                                "is still blank where delete blanked it",
                                "[OPTIONS] FILE KIND INDEX HEX",
                                {file,
                                 {"KIND", kKindHelp},
                                 {"INDEX", "the record's index in its kind's section, from 0"},
                                 {"HEX", "the record's old bytes in hexadecimal, as delete printed them"}},
                                "klztool restore tree.klz Cylinder 0 000000840000000000002041000000000000a040");
        restore->add_option("FILE", p.restore.file)->required();
        restore->add_option("KIND", p.restore.kind)->required();
        restore->add_option("INDEX", p.restore.index)->required();
        restore->add_option("HEX", p.restore.hex)->required();
        json(restore, p.restore.json, "write what was written as JSON");
        restore->callback([&, writer] {
            run = [&, writer] {
                return writer(p.restore.file,
                              [&](std::string&) { return RunRestore(p.restore, std::cout, std::cerr); });
            };
        });
    }
    if (wanted("add-cube")) {
        auto* add = command("add-cube", "inserts a cube as the editor's CREATE CUBE does and prints a summary",
                            "[OPTIONS] FILE", {file},
                            "klztool add-cube tree.klz --center -5,1,5 --size 4,2,4 --name wall --material 3");
        add->add_option("FILE", p.addCube.file)->required();
        add->add_option("--center", p.addCube.center, "X,Y,Z of the centre (Y is up)")->required();
        add->add_option("--size", p.addCube.size, "L,H,B: the extents along X, Y and Z")->required();
        add->add_option("--name", p.addCube.name,
                        "the object's name; a name of even length is stored with \"1\" appended (ab as ab1)")
            ->required();
        add->add_option("--material", p.addCube.material, "surface material code, 0 ... 45 (klztool materials)")
            ->required();
        CLI::Option* addCodePage = codePage(add);
        add->add_flag("--cells", p.addCube.cells, "list the footprint cells in the text too");
        // A command line that gives both --no-cells and --clip-to-grid is refused at parsing,
        // through excludes.
        CLI::Option* noCells = add->add_flag(
            "--no-cells", p.addCube.noCells,
            "when the footprint reaches the grid's far edge, enter the cube into no cell (it never collides)");
        add->add_flag(
               "--clip-to-grid", p.addCube.clipToGrid,
               "when the footprint reaches the grid's far edge, enter the cube into the cells the box does cover")
            ->excludes(noCells);
        json(add, p.addCube.json, "write what was written, the box and the footprint cells as JSON");
        add->callback([&, writer, optionalCodePage, addCodePage] {
            run = [&, writer, optionalCodePage, addCodePage] {
                p.addCube.codePage = optionalCodePage(addCodePage);
                return writer(p.addCube.file,
                              [&](std::string&) { return RunAddCube(p.addCube, std::cout, std::cerr); });
            };
        });
    }
    // The RECORD help shared by set-cube and remove-cube.
    const PositionalHelp record{"RECORD", "the Cube record's number in its section, from 0, as add-cube printed it"};
    if (wanted("set-cube")) {
        auto* set = command("set-cube",
                            "gives a Cube record a new box and material and moves its cell references to the new "
                            "footprint, as add-cube enters them",
                            "[OPTIONS] FILE RECORD", {file, record},
                            "klztool set-cube tree.klz 62 --center -5,1,5 --size 4,2,4 --material 3");
        set->add_option("FILE", p.setCube.file)->required();
        set->add_option("RECORD", p.setCube.record)->required();
        set->add_option("--center", p.setCube.center, "X,Y,Z of the new centre (Y is up)")->required();
        set->add_option("--size", p.setCube.size, "L,H,B: the new extents along X, Y and Z")->required();
        set->add_option("--material", p.setCube.material, "surface material code, 0 ... 45 (klztool materials)")
            ->required();
        set->add_flag("--cells", p.setCube.cells, "list the footprint cells in the text too");
        json(set, p.setCube.json, "write the box, the footprint cells and the cells entered and left as JSON");
        set->callback([&, writer] {
            run = [&, writer] {
                return writer(p.setCube.file, [&](std::string&) { return RunSetCube(p.setCube, std::cout); });
            };
        });
    }
    if (wanted("remove-cube")) {
        auto* remove = command("remove-cube",
                               "takes a Cube record out of every cell that lists it and blanks it as delete does; "
                               "the name table stays as it is",
                               "[OPTIONS] FILE RECORD", {file, record}, "klztool remove-cube tree.klz 62");
        remove->add_option("FILE", p.removeCube.file)->required();
        remove->add_option("RECORD", p.removeCube.record)->required();
        json(remove, p.removeCube.json, "write the cells it was taken out of as JSON");
        remove->callback([&, writer] {
            run = [&, writer] {
                return writer(p.removeCube.file, [&](std::string&) { return RunRemoveCube(p.removeCube, std::cout); });
            };
        });
    }
    if (wanted("set-size-limit")) {
        auto* limit = command("set-size-limit",
                              "writes SizeLimit read from TEXT as the editor's information panel does, and says "
                              "what number it read",
                              "[OPTIONS] FILE TEXT",
                              {file,
                               {"TEXT", "the number's text: blanks skipped, \".\" the decimal point, &H and &O "
                                        "for hex and octal; a text without a number reads as 0"}},
                              "klztool set-size-limit tree.klz 12.5");
        limit->add_option("FILE", p.sizeLimit.file)->required();
        limit->add_option("TEXT", p.sizeLimit.text)->required();
        json(limit, p.sizeLimit.json, "write what was read and written as JSON");
        limit->callback([&, writer] {
            run = [&, writer] {
                return writer(p.sizeLimit.file,
                              [&](std::string&) { return RunSetSizeLimit(p.sizeLimit, std::cout, std::cerr); });
            };
        });
    }
    if (wanted("apply")) {
        auto* apply = command("apply",
                              "makes the edits of EDITS, one JSON object a line, in one pass: checks them all first, "
                              "then writes them all or none, as one edit of the history",
                              "[OPTIONS] FILE EDITS",
                              {file,
                               {"EDITS", "JSON Lines, one edit a line: {\"op\": add-cube, set-cube, remove-cube, "
                                         "delete, restore or set-size-limit, and its inputs under their option names}; "
                                         "- reads standard input"}},
                              "klztool apply tree.klz edits.jsonl");
        apply->add_option("FILE", p.apply.file)->required();
        apply->add_option("EDITS", p.apply.edits)->required();
        CLI::Option* applyCodePage = codePage(apply);
        json(apply, p.apply.json, "write the counts and the cubes added as JSON");
        apply->callback([&, writer, optionalCodePage, applyCodePage] {
            run = [&, writer, optionalCodePage, applyCodePage] {
                p.apply.codePage = optionalCodePage(applyCodePage);
                return writer(p.apply.file, [&](std::string&) { return RunApply(p.apply, std::cout, std::cerr); });
            };
        });
    }
    if (wanted("history")) {
        auto* history = command("history",
                                "lists the edits of FILE that klztool and the editor recorded, oldest first, and which "
                                "of them are done",
                                "[OPTIONS] FILE", {file}, "klztool history tree.klz");
        history->add_option("FILE", p.history.file)->required();
        json(history, p.history.json, "write the edits, and what undo and redo would do, as JSON");
        history->callback([&] { run = [&] { return RunHistory(p.history, std::cout, std::cerr); }; });
    }
    // undo and redo differ only in name, description, options target and run function. runMove is
    // copied into the callbacks so that it outlives this helper.
    auto moves = [&](const char* name, const char* description, HistoryMoveOptions& target, auto runMove) {
        auto* c = command(name, description, "[OPTIONS] FILE", {file}, std::string("klztool ") + name + " tree.klz");
        c->add_option("FILE", target.file)->required();
        c->add_option("--steps", target.steps, "how many edits, 1 by default");
        json(c, target.json, "write the edits as JSON");
        // `target` refers to p.undo or p.redo, which Run owns, so it can be captured by reference.
        c->callback([&run, &target, runMove, writer] {
            run = [&target, runMove, writer] {
                return writer(target.file, [&](std::string&) { return runMove(target, std::cout, std::cerr); });
            };
        });
    };
    if (wanted("undo")) {
        moves("undo",
              "takes back the last done edit of FILE (or the last N) exactly; refuses when FILE was changed since",
              p.undo, RunUndo);
    }
    if (wanted("redo")) {
        moves("redo", "makes the last undone edit of FILE (or the next N) again; refuses when FILE was changed since",
              p.redo, RunRedo);
    }
    if (wanted("sample")) {
        auto* sample = command("sample", "writes a made-up collision file that looks like a level", "[OPTIONS] FILE",
                               {{"FILE", "the file to write: a new file, or with --force a regular file"}},
                               "klztool sample big.klz --cells 500,500 --objects 100000");
        sample->add_option("FILE", p.sample.file)->required();
        sample->add_option("--cells", p.sample.cells, "W,H cells along X and Z (default 16,16)");
        sample->add_option("--objects", p.sample.objects, "number of objects (default 200)");
        sample->add_option("--seed", p.sample.seed, "seed of the made-up contents (default 1)");
        sample->add_flag("--force", p.sample.force, "overwrite an existing regular file");
        json(sample, p.sample.json, "write what was written as JSON");
        sample->callback([&, writer] {
            run = [&, writer] {
                return writer(p.sample.file, [&](std::string&) { return RunSample(p.sample, std::cout); });
            };
        });
    }
    if (wanted("materials")) {
        // materials takes no FILE and writes nothing, so it does not go through writer.
        auto* materials = command("materials", "the 46 surface materials with their codes", "[OPTIONS]", {},
                                  "klztool materials");
        json(materials, p.materials.json, "write the table as JSON");
        materials->callback([&] { run = [&] { return RunMaterials(p.materials, std::cout); }; });
    }
}

// True when `text` is a whole number such as -5, -2.5 or -1e3.
bool IsNumber(const std::string& text) {
    // strtod must consume the whole text: "-5", "-.5" and "-1e3" pass, while "-x" and "" do not.
    // strtod also accepts forms such as "inf", "nan" and hexadecimal, so these count as numbers
    // too.
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

// Where set-size-limit's TEXT stands in `args` (the command, then its
// arguments): the second argument that is neither one of its options nor
// such an option's value, or 0 when there is none. `quoted` says whether it
// follows "--", after which CLI11 takes every argument as it is.
std::size_t SizeLimitText(const CLI::App& command, const std::vector<std::string>& args, bool& quoted) {
    int positionals = 0;
    quoted = false;
    // Index 0 is the command name, so counting starts at 1. For example, in "set-size-limit
    // tree.klz --json -3", tree.klz is the first positional and "-3" the second, so 3 is returned.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!quoted && args[i] == "--") {
            quoted = true;
            continue;
        }
        // After "--" no argument is looked up as an option, so each counts as a positional.
        const CLI::Option* option = quoted ? nullptr : command.get_option_no_throw(args[i]);
        if (option) {
            // An option that needs a value takes the next argument with it, so that value is not
            // counted as a positional.
            if (option->get_items_expected_min() > 0) ++i;
            continue;
        }
        if (++positionals == 2) return i;
    }
    return 0;
}

// The forms CLI11 misreads, rewritten before it sees them: it takes "-.5"
// for an option (written "-0.5" it is a value, as "-5" already is; the value
// of an option is left as typed), and "--name=" for an option that takes the
// next argument as its value (split as "--name" "" it is the empty value
// that was typed). set-size-limit's TEXT is any text: one that begins with
// "-" (which CLI11 takes for an option unless a number follows it) is set
// aside and returned, to be taken as typed, and CLI11 sees a stand-in.
std::optional<std::string> RewriteForCli11(const CLI::App& app, std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    const CLI::App* command = nullptr;
    // When args[0] names a command, only that one was declared, so this loop finds it or nothing.
    // A leading "--help" matches no command.
    for (const CLI::App* c : app.get_subcommands({}))
        if (c->get_name() == args[0]) command = c;
    if (!command) return std::nullopt;
    bool quoted = false;
    std::size_t text = command->get_name() == "set-size-limit" ? SizeLimitText(*command, args, quoted) : 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // TEXT is left exactly as typed, so "-.5" or "--x=" given as TEXT is not rewritten here.
        if (i == text) continue;
        // For example, "--name=" becomes "--name" followed by an empty argument. The inserted
        // element is skipped, and TEXT's index moves by one when it lay after the split. A size
        // above 3 leaves "--=" alone.
        if (args[i].size() > 3 && args[i].rfind("--", 0) == 0 && args[i].back() == '=') {
            args[i].pop_back();
            args.insert(args.begin() + static_cast<long>(i) + 1, "");
            if (text > i) ++text;
            ++i;
            continue;
        }
        // Only arguments that start with "-." and read whole as numbers are touched.
        if (args[i].rfind("-.", 0) != 0 || !IsNumber(args[i])) continue;
        const CLI::Option* previous = command->get_option_no_throw(args[i - 1]);
        // An argument that follows an option taking a value is that option's value and stays as
        // typed. After a flag or a positional, "-.5" becomes "-0.5".
        if (previous && previous->get_type_size() != 0) continue;
        args[i].insert(1, "0");
    }
    // Only a TEXT that begins with "-" and does not follow "--" is taken out. For example,
    // "set-size-limit tree.klz -.5" returns "-.5" and leaves "TEXT" in args for CLI11 to place as
    // the positional. Run then puts the original text back.
    if (text == 0 || quoted || args[text].rfind('-', 0) != 0) return std::nullopt;
    return std::exchange(args[text], "TEXT");
}

int Usage(const std::string& message) {
    // Control characters in the message are escaped before it reaches the terminal, and the usage
    // summary follows it.
    std::cerr << "klztool: " << EscapeControls(message) << '\n' << kUsage;
    return kExitUsage;
}

// The arguments CLI11 could not place, said as the user would look for them.
std::string Unplaced(const std::vector<std::string>& extras) {
    std::string message;
    for (const std::string& a : extras) {
        if (a == "--") continue;
        // "--foo" is reported as an unknown option and "-5" as an unexpected argument. For
        // example, the extras {"--foo", "7"} give: unknown option "--foo"; unexpected argument
        // "7".
        const bool option = a.size() > 1 && a[0] == '-' && !IsNumber(a);
        message += (message.empty() ? "" : "; ") + std::string(option ? "unknown option " : "unexpected argument ") +
                   "\"" + a + "\"";
    }
    return message;
}

int Run(int argc, char** argv, std::optional<WrittenChange>& change) {
    CLI::App app{"klztool: reads and edits the collision file of a level (tree.klz)", "klztool"};
    auto help = std::make_shared<HelpFormatter>();
    app.formatter(help);
    // Exactly one subcommand must be given, so a parse that succeeds has run exactly one command
    // callback.
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", std::string("klztool ") + VELKAR_VERSION);
    app.footer(std::string("\nklztool COMMAND --help shows a command's arguments and an example.\n\n") + kExitCodeHelp);
    Parsed parsed;
    std::function<int()> run;
    std::vector<std::string> args(argv + 1, argv + argc);
    // A leading option other than help or version is refused before CLI11 sees it. For example,
    // "klztool --json info" gives unknown option "--json".
    if (!args.empty() && args[0].rfind('-', 0) == 0 && args[0] != "-h" && args[0] != "--help" && args[0] != "--version")
        return Usage("unknown option \"" + args[0] + "\"");
    const bool named = !args.empty() && args[0].rfind('-', 0) != 0;
    // A named command declares only itself. With no arguments, or with --help or --version first,
    // every command is declared so the top-level help lists them all.
    DeclareCommands(app, *help, parsed, run, change, named ? std::string_view(args[0]) : std::string_view());
    // When args[0] is no command's name, nothing was declared, and the run stops here with
    // "unknown command".
    if (named && app.get_subcommands({}).empty()) return Usage("unknown command \"" + args[0] + "\"");
    const std::optional<std::string> sizeLimitText = RewriteForCli11(app, args);
    std::reverse(args.begin(), args.end()); // CLI11 takes its arguments back to front
    try {
        app.parse(args);
    } catch (const CLI::Success& e) {
        // app.exit prints the help or version text and returns CLI11's exit code for it.
        return app.exit(e, std::cout, std::cerr); // help or version
    } catch (const CLI::ExtrasError& e) {
        std::vector<std::string> extras = app.remaining(true);
        // When CLI11 names no leftover arguments, its own message is used instead.
        return Usage(extras.empty() ? e.what() : Unplaced(extras));
    } catch (const CLI::ParseError& e) {
        return Usage(e.what());
    }
    // The TEXT set aside before parsing replaces the "TEXT" that CLI11 stored.
    if (sizeLimitText) parsed.sizeLimit.text = *sizeLimitText;

    try {
        // The chosen subcommand's callback has set `run` by now, because parsing succeeded with
        // exactly one subcommand.
        return run();
    } catch (const UsageError& e) {
        // UsageError derives from velkar::Error, so it must be caught first to exit with
        // kExitUsage. Other errors and std::bad_alloc end with kExitRefused.
        return Usage(e.what());
    } catch (const velkar::Error& e) {
        std::cerr << "klztool: " << EscapeControls(e.what()) << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "klztool: not enough memory\n";
    }
    return kExitRefused;
}

} // namespace

int main(int argc, char** argv) {
    // Process setup and the notice handler come first, so a warning raised anywhere in the run
    // goes to stderr as a "klztool: warning:" line.
    velkar::PrepareProcessForWrites();
    velkar::SetNoticeHandler(
        [](const std::string& text) { std::cerr << "klztool: warning: " << EscapeControls(text) << '\n'; });
    // `output` is made before Run, so every std::cout write of the command passes through it.
    // FinishOutput receives it together with the code and any written change, and its result
    // becomes the exit code.
    StandardOutput output;
    std::optional<WrittenChange> change;
    try {
        const int code = Run(argc, argv, change);
        return FinishOutput(code, output, change);
    } catch (...) {
        // Only memory can run out this late; a change that was written must not look refused.
        return change ? kExitUnreported : kExitRefused;
    }
}
