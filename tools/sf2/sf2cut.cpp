/*
 * Command-line tool built on the sf2 library that lists a font's presets, cuts one preset out into
 * a file of its own, or writes a sine font. main picks the command from the first argument. parse
 * turns the remaining arguments into positional values plus optional renumbering values, and each
 * command checks its own argument count. Command-line mistakes end with exit code 2, and other
 * std::exception errors end with exit code 1.
 */
#include "SoundFont.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

constexpr const char* usage = "usage: sf2cut list IN.sf2\n"
                              "       sf2cut extract IN.sf2 BANK PROGRAM OUT.sf2 [--as-bank B] [--as-program P]\n"
                              "       sf2cut sine OUT.sf2 [--as-program P]\n";

// A problem with the command line rather than with a file.
struct UsageError {
    std::string message;
    bool showUsage = false;
};

// Accepts only a whole unsigned decimal with nothing after it. For example, "12x" fails the end
// check and is reported as not a number, while program "200" parses but exceeds 127. Because every
// max is at most 16383, the cast to uint16_t never truncates.
uint16_t number(std::string_view text, const char* what, unsigned max)
{
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size())
        throw UsageError { std::string(what) + " '" + std::string(text) + "' is not a number" };
    if (value > max)
        throw UsageError { std::string(what) + " " + std::string(text) + " is out of range 0.." + std::to_string(max) };
    return static_cast<uint16_t>(value);
}

// 16383 is the largest 14-bit value.
constexpr unsigned maxBank = 16383;
constexpr unsigned maxProgram = 127;

struct Options {
    std::vector<std::string_view> positional;
    std::optional<uint16_t> asBank;
    std::optional<uint16_t> asProgram;
};

Options parse(int argc, char** argv, bool allowBank)
{
    Options options;
    // Starts at 2 to skip the program name and the command. Options may sit anywhere among the
    // positionals, and a repeated option keeps its last value. When allowBank is false,
    // "--as-bank" falls through to the unknown-option error.
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool isBank = arg == "--as-bank" && allowBank;
        if (isBank || arg == "--as-program") {
            if (i + 1 >= argc)
                throw UsageError { std::string(arg) + " needs a value" };
            std::string_view value = argv[++i];
            if (isBank)
                options.asBank = number(value, "bank", maxBank);
            else
                options.asProgram = number(value, "program", maxProgram);
        } else if (arg.starts_with("--")) {
            throw UsageError { "unknown option " + std::string(arg) };
        } else {
            options.positional.push_back(arg);
        }
    }
    return options;
}

// Runs one step that touches `file`, so that an error names it.
template <typename Step> auto on(const std::string& file, Step step)
{
    try {
        return step();
    } catch (const sf2::Error& error) {
        throw sf2::Error(file + ": " + error.what());
    }
}

int list(const Options& options)
{
    if (options.positional.size() != 1)
        throw UsageError { "list takes one file" };
    std::string in(options.positional[0]);
    auto font = on(in, [&] { return sf2::readFile(in); });
    for (const auto& preset : font.presets)
        std::cout << preset.bank << '\t' << preset.program << '\t' << preset.name << '\n';
    return 0;
}

int extract(const Options& options)
{
    if (options.positional.size() != 4)
        throw UsageError { "extract takes IN.sf2 BANK PROGRAM OUT.sf2" };
    std::string in(options.positional[0]);
    auto bank = number(options.positional[1], "bank", maxBank);
    auto program = number(options.positional[2], "program", maxProgram);
    std::string out(options.positional[3]);
    // Reading, extracting and tagging all run under the input's name, so their failures are
    // reported against IN.sf2. INAM becomes "old name: preset name", or just the preset name when
    // the old one is empty. front() requires extractPreset to leave at least one preset.
    auto cut = on(in, [&] {
        auto font = sf2::extractPreset(sf2::readFile(in), bank, program);
        auto name = sf2::infoText(font, { 'I', 'N', 'A', 'M' });
        sf2::setInfoText(font, { 'I', 'N', 'A', 'M' }, (name.empty() ? "" : name + ": ") + font.presets.front().name);
        sf2::setInfoText(font, { 'I', 'S', 'F', 'T' }, "velk sf2cut");
        return font;
    });
    // Runs outside on(), after tagging, and falls back to the original numbers. Without options it
    // is called with identical old and new numbers.
    sf2::renumberPreset(cut, bank, program, options.asBank.value_or(bank), options.asProgram.value_or(program));
    on(out, [&] { sf2::writeFileAtomically(out, cut); });
    return 0;
}

int sine(const Options& options)
{
    if (options.positional.size() != 1)
        throw UsageError { "sine takes OUT.sf2" };
    std::string out(options.positional[0]);
    // The program defaults to 0, and --as-bank is rejected for this command by parse.
    on(out, [&] { sf2::writeFileAtomically(out, sf2::makeSineFont(options.asProgram.value_or(0))); });
    return 0;
}

}

int main(int argc, char** argv)
{
    try {
        if (argc < 2)
            throw UsageError { "missing command", true };
        std::string_view command = argv[1];
        if (command == "list")
            return list(parse(argc, argv, false));
        if (command == "extract")
            return extract(parse(argc, argv, true));
        if (command == "sine")
            return sine(parse(argc, argv, false));
        throw UsageError { "unknown command '" + std::string(command) + "'", true };
    } catch (const UsageError& error) {
        // The usage text is appended only for a missing or unknown command.
        std::cerr << "sf2cut: " << error.message << '\n' << (error.showUsage ? usage : "");
        return exitUsage;
    } catch (const std::exception& error) {
        std::cerr << "sf2cut: " << error.what() << '\n';
        return exitFailure;
    }
}
