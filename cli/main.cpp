// klztool: the console companion of the editor, on the same core.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <iostream>

#include "cli/ArgumentScan.h"
#include "cli/Commands.h"
#include "cli/UsageError.h"
#include "model/FormatError.h"
#include "model/ProcessSetup.h"

namespace {

using namespace velkar::cli;

constexpr const char* kUsage =
    "usage: klztool COMMAND FILE [ARGS...] [OPTIONS]\n"
    "commands: info, names, find, delete, add-cube, set-size-limit, check, sample "
    "(klztool COMMAND --help for more)\n";

struct Parsed {
    InfoOptions info;
    NamesOptions names;
    FindOptions find;
    DeleteOptions del;
    AddCubeOptions addCube;
    SizeLimitOptions sizeLimit;
    CheckOptions check;
    SampleOptions sample;
    std::string codePage;
};

// Declares the commands on `app`; each sets `run` when chosen.
void DeclareCommands(CLI::App& app, Parsed& p, std::function<int()>& run) {
    auto file = [](CLI::App* command, std::string& target) {
        command->add_option("FILE", target, "the collision file")->required();
    };
    auto codePage = [&p](CLI::App* command) {
        return command->add_option("--codepage", p.codePage,
                                   "code page of the names in the file (default: the locale's, e.g. windows-1251)");
    };
    // The code page asked for, or nothing for the locale's default.
    auto optionalCodePage = [&p](CLI::Option* option) -> std::optional<std::string> {
        if (option->count() == 0) return std::nullopt;
        return p.codePage;
    };

    auto* info = app.add_subcommand("info", "the header, counts, section starts and grid of the file");
    file(info, p.info.file);
    info->add_flag("--json", p.info.json, "write JSON");
    info->callback([&] { run = [&] { return RunInfo(p.info, std::cout); }; });

    auto* names = app.add_subcommand("names", "the object names, one per line, in file order");
    file(names, p.names.file);
    CLI::Option* namesCodePage = codePage(names);
    names->callback([&, optionalCodePage, namesCodePage] {
        run = [&, optionalCodePage, namesCodePage] {
            p.names.codePage = optionalCodePage(namesCodePage);
            return RunNames(p.names, std::cout);
        };
    });

    auto* find = app.add_subcommand("find", "the references of the cell that holds the point (X, Z)");
    file(find, p.find.file);
    find->add_option("X", p.find.x)->required();
    find->add_option("Z", p.find.z)->required();
    find->add_flag("--json", p.find.json, "write JSON");
    find->callback([&] { run = [&] { return RunFind(p.find, std::cout, std::cerr); }; });

    auto* del = app.add_subcommand("delete", "blanks the record of entry ENTRY of list KIND at (X, Z)");
    file(del, p.del.file);
    del->add_option("X", p.del.x)->required();
    del->add_option("Z", p.del.z)->required();
    del->add_option("KIND", p.del.kind, "Mesh4ds, RotationalCube, Cube, Sphere, Plane or Cylinder")->required();
    del->add_option("ENTRY", p.del.entry, "the entry's number in its list, from 1")->required();
    del->callback([&] { run = [&] { return RunDelete(p.del, std::cout, std::cerr); }; });

    auto* add = app.add_subcommand("add-cube", "inserts a cube as the editor's CREATE CUBE does");
    file(add, p.addCube.file);
    add->add_option("--center", p.addCube.center, "X,Y,Z of the centre")->required();
    add->add_option("--size", p.addCube.size, "L,H,B: the extents along X, Y and Z")->required();
    add->add_option("--name", p.addCube.name, "the object's name")->required();
    add->add_option("--material", p.addCube.material, "surface material code, 0 ... 45")->required();
    CLI::Option* addCodePage = codePage(add);
    add->callback([&, optionalCodePage, addCodePage] {
        run = [&, optionalCodePage, addCodePage] {
            p.addCube.codePage = optionalCodePage(addCodePage);
            return RunAddCube(p.addCube, std::cout);
        };
    });

    auto* limit = app.add_subcommand("set-size-limit", "writes SizeLimit read from TEXT as the editor does");
    file(limit, p.sizeLimit.file);
    limit->add_option("TEXT", p.sizeLimit.text)->required();
    limit->callback([&] { run = [&] { return RunSetSizeLimit(p.sizeLimit, std::cout); }; });

    auto* check = app.add_subcommand("check", "looks for problems in the file; exit 1 when it finds any");
    file(check, p.check.file);
    check->add_flag("--json", p.check.json, "write JSON");
    check->callback([&] { run = [&] { return RunCheck(p.check, std::cout); }; });

    auto* sample = app.add_subcommand("sample", "writes a made-up collision file that looks like a level");
    file(sample, p.sample.file);
    sample->add_option("--cells", p.sample.cells, "W,H cells along X and Z (default 16,16)");
    sample->add_option("--objects", p.sample.objects, "number of objects (default 200)");
    sample->add_option("--seed", p.sample.seed, "seed of the made-up contents (default 1)");
    sample->add_flag("--force", p.sample.force, "overwrite an existing file");
    sample->callback([&] { run = [&] { return RunSample(p.sample, std::cout); }; });
}

} // namespace

int main(int argc, char** argv) {
    velkar::PrepareProcessForWrites();
    CLI::App app{"klztool: reads and edits the collision file of a level (tree.klz)", "klztool"};
    app.require_subcommand(1, 1);
    Parsed parsed;
    std::function<int()> run;
    DeclareCommands(app, parsed, run);

    std::vector<std::string> args;
    try {
        args = SortArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << "klztool: " << e.what() << '\n' << kUsage;
        return 2;
    }
    if (!args.empty() && args[0].rfind("-", 0) != 0 && app.get_subcommands([&](CLI::App* command) { return command->get_name() == args[0]; }).empty()) {
        std::cerr << "klztool: unknown command \"" << args[0] << "\"\n" << kUsage;
        return 2;
    }
    std::reverse(args.begin(), args.end());  // CLI11 takes its arguments back to front
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ExtrasError& e) {
        // The sorting put a "--" before the positional arguments; it is not the user's.
        std::string extras;
        for (const std::string& a : app.remaining(true))
            if (a != "--") extras += " " + a;
        std::cerr << "klztool: unexpected argument(s):" << extras << '\n' << kUsage;
        return 2;
    } catch (const CLI::ParseError& e) {
        std::cerr << "klztool: " << e.what() << '\n' << kUsage;
        return 2;
    }

    try {
        return run();
    } catch (const UsageError& e) {
        std::cerr << "klztool: " << e.what() << '\n' << kUsage;
        return 2;
    } catch (const velkar::FormatError& e) {
        std::cerr << "klztool: " << e.what() << '\n';
        return 1;
    } catch (const velkar::FileError& e) {
        std::cerr << "klztool: " << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "klztool: not enough memory\n";
        return 1;
    }
}
