// The state of a CommandLine: its option table (options and help lines in the
// order they were added), its parse results and the result cursor. Created and
// deleted by CommandLine alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct CommandLineOption {
    int key;
    std::string help;
    std::string long_name;  // without "--"; empty: no long form
    std::string argument;   // argument name for the help; empty: takes none
    bool visible;
};

struct CommandLineResult {
    int key;
    std::string argument;
};

struct CommandLineImpl {
    int help_indent = 18;
    std::string program_name;
    std::vector<CommandLineOption> options;
    std::vector<CommandLineResult> results;
    // An index, not an iterator: a later parse may reallocate the results.
    // Unset until the first parse that returns normally.
    std::optional<std::size_t> current;

    void add_usage(const std::string& text);
    void add_group(const std::string& title);
    void add_text(const std::string& text);
    void add_option(int key, const std::string& long_name, const std::string& argument_name,
                    const std::string& help, bool visible);
    void parse(int argc, char** argv);
    bool next();
    int get_key() const;
    std::string get_argument() const;
    void print_help() const;

    void add_result(int key, const std::string& argument);
    // The first entry with this key, or null.
    const CommandLineOption* find_option(int key) const;
    // The first entry whose non-empty long name equals name exactly, or null.
    const CommandLineOption* find_long_option(const std::string& name) const;
};
