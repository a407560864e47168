// The option parser of both programs. A program registers its usage lines,
// group headings and options in help order, parses argc/argv into results in
// command-line order and walks them with a cyclic cursor. Bad options throw
// std::runtime_error. The parser owns its record; it is not copyable.
#pragma once

#include <memory>
#include <string>

struct CommandLineImpl;

class CommandLine {
public:
    // Result key of an argument that is no option.
    static constexpr int non_option_key = -2;
    // Table keys of the help lines.
    static constexpr int group_key = -3;
    static constexpr int text_key = -4;
    static constexpr int usage_key = -5;

    CommandLine();
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    void add_usage(const std::string& text);
    void add_group(const std::string& title);
    void add_text(const std::string& text);
    // key: the short letter as an unsigned byte (0 to 255), or any other value
    // that is no special key for an option with only a long name. An empty
    // argument_name means the option takes no argument.
    void add_option(int key, const std::string& long_name, const std::string& argument_name,
                    const std::string& help, bool visible);
    void set_help_indent(int width);

    // Appends the results of argv[1..argc-1] and puts the cursor at their end.
    // With argc 0 (no program name) it records an empty name and adds nothing.
    void parse(int argc, char** argv);

    // Moves the cursor on; true when it stands on a result. After the last
    // result it answers false once, then starts again at the first.
    bool next();
    // The result under the cursor; throw std::out_of_range unless the last
    // next() returned true.
    int get_key();
    std::string get_argument();

    void print_help();

private:
    std::unique_ptr<CommandLineImpl> impl;
};
